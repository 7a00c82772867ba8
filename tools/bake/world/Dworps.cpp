/*
 * Builds the dworp models from formulas and writes them as 3DS files into the models folder below
 * the data directory. BodyPoint defines the body's surface; the body mesh samples it directly, and
 * the face parts are placed through FrameAt and Local on that same surface, so a change to the
 * formula moves the faces along with the skin. The detail level changes only how finely the shapes
 * are divided, not their size or place. BakeModels writes the files first and then passes their
 * folder to the preview, if one is wanted.
 */
#include "Dworps.h"

#include "Bake.h"
#include "Shapes.h"
#include "WorldPreview.h"

#include <cmath>
#include <filesystem>

namespace bake {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Deg = Pi / 180.0f;

// The blob: a sphere 66 units across, a little lower than wide, with a
// flatter, fuller bottom so it sits on the dworp below.
Vec3 BodyPoint(float lon, float lat)
{
    // The latitude counts from the top: 0 is the crown, half of pi the widest region and pi the
    // underside.
    const float s = std::sin(lat), c = std::cos(lat);
    // The bulge peaks at 5 percent where c is -0.4, a little below the middle. Dividing by 1.05
    // further down keeps the bulged body within the radii of 33 and 31.
    const float belly = 1.0f + 0.05f * std::exp(-std::pow((c + 0.4f) / 0.45f, 2.0f));
    // With the shift of -2 the body reaches from 29 at the top to -28 at the bottom. Both halves
    // give 0 at c = 0, so they meet without a step.
    const float z = c > 0 ? 31.0f * c : 26.0f * c;
    return {33.0f / 1.05f * belly * s * std::cos(lon), 31.0f / 1.05f * belly * s * std::sin(lon), z - 2.0f};
}

// A point on the body with directions for placing things around it, all of unit length.
struct SurfaceFrame {
    Vec3 point, normal, right, up;
};

// Where the face sits: lon -90 degrees is the front (-y).
SurfaceFrame FrameAt(float lonDeg, float latDeg)
{
    const float lon = lonDeg * Deg, lat = latDeg * Deg, h = 0.01f;
    const Vec3 p = BodyPoint(lon, lat);
    // The surface directions come from points 0.01 radians to either side. At the poles all
    // longitudes coincide and du vanishes, so the latitude must stay clear of 0 and 180 degrees.
    const Vec3 du = BodyPoint(lon + h, lat) - BodyPoint(lon - h, lat);
    const Vec3 dv = BodyPoint(lon, lat + h) - BodyPoint(lon, lat - h);
    SurfaceFrame f;
    f.point = p;
    f.normal = Normalised(Cross(du, dv));
    // The origin lies inside the body, so a normal pointing against p points inwards and is turned
    // round.
    if (Dot(f.normal, p) < 0)
        f.normal = f.normal * -1.0f;
    f.right = Normalised(Cross(Vec3{0, 0, 1}, f.normal)) * -1.0f; // screen right when seen from the front
    f.up = Normalised(Cross(f.normal, f.right)) * -1.0f;
    if (f.up.z < 0)
        f.up = f.up * -1.0f;
    return f;
}

// Moves along the frame's straight axes and not along the curved skin, so larger sideways offsets
// drift away from the body. A negative out sinks into it.
Vec3 Local(const SurfaceFrame& f, float right, float up, float out)
{
    return f.point + f.right * right + f.up * up + f.normal * out;
}

// The first three are indices into the model's material list, which differ between the models.
struct EyeLook {
    int white, pupil, shine;
    float lookInward; // pupils turned toward the middle of the face
};

void AddOpenEye(Mesh3ds& mesh, const SurfaceFrame& f, float side, const EyeLook& look, Detail detail)
{
    const bool high = detail == Detail::High;
    const float ra = 7.0f, rb = 9.0f, rn = 6.0f;
    // The eyeball sinks 1.5 units into the body and, being 6 deep, stands out by 4.5.
    const Vec3 centre = Local(f, 0, 0, -1.5f);
    AddEllipsoid(mesh, look.white, centre, f.right * ra, f.up * rb, f.normal * rn, high ? 14 : 10, high ? 8 : 6);
    // Pupil: a flat lens resting on the white, turned inward and down a little.
    const float a = -side * look.lookInward, b = -1.2f;
    // Solves the ellipsoid for its height above (a, b). An offset of 1.3 and -1.2 gives about
    // 5.84, so the pupil's centre ends up 5.34 out. Offsets beyond the white would make the root
    // negative.
    const float n = rn * std::sqrt(1 - (a / ra) * (a / ra) - (b / rb) * (b / rb));
    const Vec3 pupil = centre + f.right * a + f.up * b + f.normal * (n - 0.5f);
    AddEllipsoid(mesh, look.pupil, pupil, f.right * 4.0f, f.up * 5.2f, f.normal * 1.5f, high ? 12 : 8, high ? 5 : 4);
    // The lens is about 1.28 high at this spot; the shine reaches 1.65 and so stays visible on it.
    const Vec3 shine = pupil + f.right * -1.4f + f.up * 2.0f + f.normal * 1.15f;
    AddEllipsoid(mesh, look.shine, shine, f.right * 1.3f, f.up * 1.5f, f.normal * 0.5f, high ? 8 : 6, 3);
}

// A curve lying on the body: lon/lat in degrees as functions of s in [-1, 1].
std::vector<Vec3> SurfacePath(int steps, float out, float (*lon)(float, float), float (*lat)(float, float), float side)
{
    // Yields steps + 1 points, both ends included, so steps must be at least 1. The curves are
    // plain function pointers, which only lambdas without captures convert to; that is why side
    // travels as an argument.
    std::vector<Vec3> path;
    for (int i = 0; i <= steps; ++i) {
        const float s = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(steps);
        const SurfaceFrame f = FrameAt(lon(s, side), lat(s, side));
        path.push_back(Local(f, 0, 0, out));
    }
    return path;
}

// Degrees to either side of the front and degrees down from the crown, shared by open eyes, lids
// and brows so that they stay aligned.
constexpr float EyeLon = 24.0f, EyeLat = 64.0f;

void AddClosedEye(Mesh3ds& mesh, float side, int material, Detail detail)
{
    // Lids shut: a line sagging in the middle, just below where the eye was.
    const auto lon = [](float s, float sd) { return -90.0f + sd * (EyeLon + 13.0f * s); };
    // A larger latitude is lower: the ends lie at 65 degrees and the middle at 70.
    const auto lat = [](float s, float) { return EyeLat + 1.0f + 5.0f * (1 - s * s); };
    AddTube(mesh, material, SurfacePath(detail == Detail::High ? 7 : 5, 1.9f, lon, lat, side), 1.4f,
            detail == Detail::High ? 6 : 5);
}

void AddMouth(Mesh3ds& mesh, int material, Detail detail)
{
    const auto lon = [](float s, float) { return -90.0f + 11.0f * s; };
    // The corners are at 97 degrees and the middle at 103, which curves the mouth into a smile.
    const auto lat = [](float s, float) { return 97.0f + 6.0f * (1 - s * s); };
    AddTube(mesh, material, SurfacePath(detail == Detail::High ? 6 : 4, 1.6f, lon, lat, 0), 1.2f,
            detail == Detail::High ? 6 : 5);
}

void AddBrow(Mesh3ds& mesh, int material, float side)
{
    // Slanted down toward the nose: a cross look.
    const auto lon = [](float s, float sd) { return -90.0f + sd * (EyeLon + 1.0f + 14.0f * s); };
    // The inner end, 11 degrees from the front, lies at latitude 49 and the outer end at 39, which
    // is higher.
    const auto lat = [](float s, float) { return EyeLat - 20.0f - 5.0f * s; };
    AddTube(mesh, material, SurfacePath(5, 1.8f, lon, lat, side), 1.8f, 7);
}

Material3ds Plain(const std::string& name, Rgb colour, Rgb specular = {64, 64, 64})
{
    Material3ds m;
    m.name = name;
    m.ambient = colour;
    m.diffuse = colour;
    m.specular = specular;
    return m;
}

void AddBody(Mesh3ds& mesh, int material, Detail detail)
{
    GridSpec grid{detail == Detail::High ? 26 : 14, detail == Detail::High ? 14 : 10, 0, 0};
    // The last point is the body's centre and matches the shift of -2 in BodyPoint; the two belong
    // together.
    AddSurface(mesh, material, [](float u, float v) { return BodyPoint(2 * Pi * u, Pi * v); }, grid, Vec3{0, 0, -2});
}

} // namespace

Model3ds DworpBody(Detail detail)
{
    Model3ds model;
    model.materials.push_back(Plain("dworp_skin", {200, 200, 200}));
    model.meshes.push_back({"body", {}, {}, {}, {}});
    AddBody(model.meshes.back(), 0, detail);
    return model;
}

// Makes the face alone, without a body. All five materials are added in both states, so the
// indices used below hold whether the eyes are open or closed.
Model3ds DworpEyes(Detail detail, bool closed)
{
    Model3ds model;
    model.materials.push_back(Plain("eye_white", {250, 250, 246}));
    model.materials.push_back(Plain("eye_pupil", {22, 24, 44}));
    model.materials.push_back(Plain("eye_shine", {255, 255, 255}));
    model.materials.push_back(Plain("eye_line", {34, 26, 40}));
    model.materials.push_back(Plain("mouth", {92, 28, 44}));
    model.meshes.push_back({closed ? "eyes_closed" : "eyes", {}, {}, {}, {}});
    // This reference lasts only while no further mesh is added to the vector.
    Mesh3ds& mesh = model.meshes.back();
    for (float side : {-1.0f, 1.0f}) {
        const SurfaceFrame f = FrameAt(-90.0f + side * EyeLon, EyeLat);
        if (closed)
            AddClosedEye(mesh, side, 3, detail);
        else
            AddOpenEye(mesh, f, side, EyeLook{0, 1, 2, 1.3f}, detail);
    }
    AddMouth(mesh, 4, detail);
    return model;
}

// Puts body and face into one file as two meshes. The skin takes material 0, so the eye materials
// start at 1 here instead of 0.
Model3ds BlackDworp()
{
    Model3ds model;
    model.materials.push_back(Plain("black_skin", {30, 30, 40}, {140, 140, 160}));
    model.materials.push_back(Plain("black_eye", {236, 232, 220}));
    model.materials.push_back(Plain("black_pupil", {200, 36, 28}));
    model.materials.push_back(Plain("black_shine", {255, 255, 255}));
    model.materials.push_back(Plain("black_brow", {160, 160, 178}));
    model.meshes.push_back({"black_body", {}, {}, {}, {}});
    AddBody(model.meshes.back(), 0, Detail::High);
    model.meshes.push_back({"black_face", {}, {}, {}, {}});
    // Taken after the second push_back, which may move the meshes in memory.
    Mesh3ds& face = model.meshes.back();
    for (float side : {-1.0f, 1.0f}) {
        const SurfaceFrame f = FrameAt(-90.0f + side * EyeLon, EyeLat);
        AddOpenEye(face, f, side, EyeLook{1, 2, 3, 2.0f}, Detail::High);
        AddBrow(face, 4, side);
    }
    return model;
}

} // namespace bake

void BakeModels(const BakeContext& ctx)
{
    using namespace bake;
    const std::filesystem::path dir = std::filesystem::path(ctx.dataDir) / "models";
    // Has to precede the writes; an existing folder is no error.
    std::filesystem::create_directories(dir);
    const auto write = [&](const Model3ds& model, const char* name) {
        Write3ds(model, (dir / (std::string(name) + ".3ds")).string());
    };
    write(DworpBody(Detail::High), "high_dworp_body");
    write(DworpBody(Detail::Low), "low_dworp_body");
    write(DworpEyes(Detail::High, false), "high_dworp_eyes");
    write(DworpEyes(Detail::Low, false), "low_dworp_eyes");
    write(DworpEyes(Detail::High, true), "high_dworp_eyesc");
    write(DworpEyes(Detail::Low, true), "low_dworp_eyesc");
    write(BlackDworp(), "dworp_black");
    if (!ctx.previewDir.empty())
        PreviewDworps(ctx, dir.string());
}
