/*
 * Models the scenery of the four looks from simple shapes. Each look function fills a Scene: it
 * registers its materials first, because the shape helpers need the returned indices, then adds
 * the ground, the frame around the well and the props. The helpers append to meshes looked up by
 * name, so related shapes collect in one mesh. Everything is laid out in scene units with y up and
 * z towards the viewer, and ToModelUnits turns the finished model into the units and axes of the
 * file.
 */
#include "Scenery.h"

#include "Noise.h"
#include "Shapes.h"

#include <cmath>
#include <functional>

namespace bake {

namespace {

constexpr float Pi = 3.14159265f;
constexpr float GroundY = -14.0f;
constexpr float FloorY = -13.55f; // where the bottom row of dworps rests

class Scene {
public:
    // Appends without looking for an equal name and returns the index, 0 for the first. The
    // texture has to be a key of the look's texture map. Ambient and diffuse get the same colour.
    int Material(const std::string& name, const std::string& texture, Rgb colour = {205, 205, 205},
                 int transparency = 0)
    {
        Material3ds m;
        m.name = name;
        m.ambient = m.diffuse = colour;
        m.specular = {40, 40, 40};
        m.transparencyPercent = transparency;
        m.textureFile = texture;
        model_.materials.push_back(m);
        return static_cast<int>(model_.materials.size()) - 1;
    }
    // Each object group gets its own mesh to stay well inside 16-bit indices.
    Mesh3ds& Mesh(const std::string& name)
    {
        // An unknown name adds an empty mesh. Adding one can move the others, so a reference from
        // an earlier call should not be used after a call with a new name.
        for (Mesh3ds& mesh : model_.meshes)
            if (mesh.name == name)
                return mesh;
        model_.meshes.push_back({name, {}, {}, {}, {}});
        model_.meshes.back().texCoords.reserve(1024);
        return model_.meshes.back();
    }
    Model3ds Take() { return std::move(model_); }

private:
    Model3ds model_;
};

// Meshes of the scenery always carry texture coordinates.
void Ensure(Mesh3ds& mesh)
{
    // Only pads and does not shorten. The helpers call it before they add vertices, so texture
    // coordinate i keeps belonging to vertex i.
    if (mesh.texCoords.size() < mesh.vertices.size())
        mesh.texCoords.resize(mesh.vertices.size(), {0, 0});
}

// tile is the length of one texture repeat: 64 units across with tile 2 give 32 repeats. The plane
// is flat but still cut into 24 by 20 cells, because light is computed per vertex and one big quad
// would lose the falloff of a point light.
void Ground(Mesh3ds& mesh, int material, float x0, float x1, float z0, float z1, float y, float tile)
{
    Ensure(mesh);
    GridSpec grid{24, 20, (x1 - x0) / tile, (z1 - z0) / tile};
    AddOpenSurface(mesh, material, [=](float u, float v) { return Vec3{x0 + (x1 - x0) * u, y, z0 + (z1 - z0) * v}; },
                   grid, {0, 1, 0});
}

void Box(Mesh3ds& mesh, int material, Vec3 lo, Vec3 hi, float texPerUnit)
{
    Ensure(mesh);
    AddBox(mesh, material, lo, hi, texPerUnit);
}

// A surface of revolution about the vertical axis through base: radius(v) and
// height(v) for v from 0 (bottom) to 1 (top).
void Lathe(Mesh3ds& mesh, int material, Vec3 base, const std::function<float(float)>& radius,
           const std::function<float(float)>& height, int around, int along, float uTile, float vTile)
{
    Ensure(mesh);
    GridSpec grid{around, along, uTile, vTile};
    const Vec3 inside = base + Vec3{0, height(0.5f), 0};
    AddSurface(mesh, material,
               [&](float u, float v) {
                   const float a = 2 * Pi * u, r = radius(v);
                   return base + Vec3{r * std::cos(a), height(v), r * std::sin(a)};
               },
               grid, inside);
}

// A capsule: a cylinder between a and b with round ends.
void Capsule(Mesh3ds& mesh, int material, Vec3 a, Vec3 b, float r, float uTile, float vTile)
{
    Ensure(mesh);
    // a and b must differ, or there is no direction to normalise.
    const Vec3 axis = Normalised(b - a);
    // The cross product with z has next to no length when the axis runs along z, so x takes over
    // below 0.1. The nose of the snowman slopes just enough to stay with z, at about 0.11.
    Vec3 side = Cross(axis, Vec3{0, 0, 1});
    if (Length(side) < 0.1f)
        side = Cross(axis, Vec3{1, 0, 0});
    side = Normalised(side);
    const Vec3 other = Cross(axis, side);
    const float len = Length(b - a);
    GridSpec grid{12, 10, uTile, vTile};
    AddSurface(mesh, material,
               [&](float u, float v) {
                   // v: 0..0.25 lower cap, 0.25..0.75 body, 0.75..1 upper cap
                   float along, rr;
                   // At v = 0, t is a quarter turn, so along is -r and the ring shrinks to a
                   // point; at v = 0.25 along is 0 and the ring has its full radius. The upper cap
                   // mirrors this, so the whole shape is 2r longer than the distance from a to b.
                   if (v < 0.25f) {
                       const float t = (0.25f - v) / 0.25f * Pi / 2;
                       along = -r * std::sin(t);
                       rr = r * std::cos(t);
                   } else if (v > 0.75f) {
                       const float t = (v - 0.75f) / 0.25f * Pi / 2;
                       along = len + r * std::sin(t);
                       rr = r * std::cos(t);
                   } else {
                       along = (v - 0.25f) / 0.5f * len;
                       rr = r;
                   }
                   const float ang = 2 * Pi * u;
                   return a + axis * along + side * (rr * std::cos(ang)) + other * (rr * std::sin(ang));
               },
               grid, a + axis * (len / 2));
}

// An ellipsoid whose radii are scaled by noise. A noise value of 0.5 changes nothing, a value of 1
// with lumpiness 0.15 gives a factor of 1.075, and lumpiness 0 gives the exact ellipsoid.
void Blob(Mesh3ds& mesh, int material, Vec3 centre, Vec3 radii, float uTile, float vTile, std::uint32_t seed,
          float lumpiness = 0.15f)
{
    Ensure(mesh);
    GridSpec grid{14, 8, uTile, vTile};
    AddSurface(mesh, material,
               [&](float u, float v) {
                   // v runs from the top pole to the bottom one, the other way round than in
                   // Lathe.
                   const float lon = 2 * Pi * u, lat = Pi * v;
                   // Lumps tile around the seam so it closes.
                   const float bump = 1 + lumpiness * (FractalNoise(u * 4, v * 3, 2, seed, 4) - 0.5f);
                   return centre + Vec3{radii.x * std::sin(lat) * std::cos(lon) * bump, radii.y * std::cos(lat) * bump,
                                        radii.z * std::sin(lat) * std::sin(lon) * bump};
               },
               grid, centre);
}

// The mantle comes from Lathe, with a radius that falls to 0 at the tip. Its open bottom gets a
// disc with the same number of sides, so the two rims meet.
void Cone(Mesh3ds& mesh, int material, Vec3 base, float r, float h, int sides, float uTile, float vTile)
{
    Lathe(mesh, material, base, [r](float v) { return r * (1 - v); }, [h](float v) { return h * v; }, sides, 3,
          uTile, vTile);
    // Underside, seen when a layer of a tree hangs above the eye.
    Ensure(mesh);
    GridSpec grid{sides, 1, uTile, 1};
    AddOpenSurface(mesh, material,
                   [&](float u, float v) {
                       const float a = 2 * Pi * u;
                       return base + Vec3{r * (1 - v) * std::cos(a), 0, r * (1 - v) * std::sin(a)};
                   },
                   grid, {0, -1, 0});
}

// The frame shared by every scenery: floor slab, back panel, two pillars with
// bases, a lintel above the well, and the stand of the next-pair preview.
struct FrameLook {
    // Indices returned by Material() of the same Scene. The look functions fill the struct by
    // position, so the order matters.
    int slab, panel, pillar, lintel, stand;
    float panelTile = 0.5f, pillarTile = 0.8f;
};

void Frame(Scene& scene, const FrameLook& look)
{
    Mesh3ds& m = scene.Mesh("frame");
    Box(m, look.slab, {-4.3f, GroundY, -1.4f}, {4.3f, FloorY, 1.1f}, 0.5f);
    Box(m, look.panel, {-3.05f, FloorY, -1.0f}, {3.05f, 0.95f, -0.62f}, look.panelTile);
    for (float side : {-1.0f, 1.0f}) {
        // On the left side out is smaller than in, -3.85 against -3.05, so min and max are needed
        // to keep the first corner the lower one.
        const float in = 3.05f * side, out = 3.85f * side;
        Box(m, look.pillar, {std::min(in, out), FloorY, -1.0f}, {std::max(in, out), 0.95f, 0.65f}, look.pillarTile);
        // The bases stick out past the pillars, 2.95 to 4.0 against 3.05 to 3.85, so their upright
        // faces do not share a plane and flicker.
        Box(m, look.slab, {std::min(2.95f * side, 4.0f * side), FloorY, -1.12f},
            {std::max(2.95f * side, 4.0f * side), -12.95f, 0.78f}, 0.5f);
    }
    Box(m, look.lintel, {-4.15f, 0.95f, -1.15f}, {4.15f, 1.7f, 0.8f}, 0.5f);
    Box(m, look.stand, {-7.7f, GroundY, -0.7f}, {-6.3f, -12.0f, 0.7f}, 0.6f);
    Box(m, look.slab, {-7.9f, -12.0f, -0.85f}, {-6.1f, -11.82f, 0.85f}, 0.5f);
}

Vec3 At(float x, float z, float lift = 0) { return {x, GroundY + lift, z}; }

// For height 10 the cones start at 2.2, 4.4 and 6.6 and are 4.2, 3.7 and 3.2 high, so each one
// hides the tip of the one below and the top is at 9.8. The trunk ends at 5, inside the second
// cone.
void Conifer(Scene& scene, int bark, int needles, Vec3 base, float height, std::uint32_t seed)
{
    Mesh3ds& m = scene.Mesh("trees");
    BakeRandom rng(seed);
    Lathe(m, bark, base, [height](float v) { return height * (0.06f - 0.03f * v); },
          [height](float v) { return height * 0.5f * v; }, 8, 2, 2, height * 0.25f);
    const int layers = 3;
    for (int k = 0; k < layers; ++k) {
        const float y = height * (0.22f + 0.22f * k);
        const float r = height * (0.33f - 0.08f * k) * rng.Range(0.9f, 1.1f);
        Cone(m, needles, base + Vec3{0, y, 0}, r, height * (0.42f - 0.05f * k), 10, 3, 1);
    }
}

// For height 10 the trunk ends at 6, inside the main crown, which reaches from 3.8 to 9.8 before
// lumps.
void RoundTree(Scene& scene, int bark, int leaves, Vec3 base, float height, std::uint32_t seed)
{
    Mesh3ds& m = scene.Mesh("trees");
    Lathe(m, bark, base, [height](float v) { return height * (0.07f - 0.035f * v); },
          [height](float v) { return height * 0.6f * v; }, 8, 2, 2, height * 0.3f);
    BakeRandom rng(seed);
    Blob(m, leaves, base + Vec3{0, height * 0.68f, 0}, Vec3{height * 0.3f, height * 0.3f, height * 0.3f}, 3, 2, seed);
    for (int k = 0; k < 3; ++k) {
        const float a = rng.Range(0, 2 * Pi);
        Blob(m, leaves, base + Vec3{std::cos(a) * height * 0.22f, height * rng.Range(0.55f, 0.8f), std::sin(a) * height * 0.22f},
             Vec3{height * 0.2f, height * 0.18f, height * 0.2f}, 2, 1, seed + 1 + k);
    }
}

void Mushroom(Scene& scene, int stem, int cap, Vec3 base, float size)
{
    Mesh3ds& m = scene.Mesh("props");
    Lathe(m, stem, base, [size](float v) { return size * (0.22f - 0.06f * v); }, [size](float v) { return size * 0.7f * v; },
          10, 2, 2, 1);
    // The cap starts at 0.6 of size and the stem ends at 0.7, so the open top of the stem is
    // hidden. The cap adds 0.5, which makes the mushroom 1.1 times size high.
    Lathe(m, cap, base + Vec3{0, size * 0.6f, 0},
          [size](float v) { return size * 0.62f * std::sin((0.08f + 0.92f * (1 - v)) * Pi / 2) + 0.001f; },
          [size](float v) { return size * 0.5f * (v < 0.999f ? 1 - std::cos(v * Pi / 2) : 1.0f); }, 16, 6, 3, 1);
    // The gills underneath.
    Ensure(m);
    AddOpenSurface(m, stem,
                   [&](float u, float v) {
                       // The sine is 1 here, as in the cap at v = 0, so the disc meets the rim of
                       // the cap at 0.62 of size and shrinks to the centre.
                       const float a = 2 * Pi * u, r = size * 0.62f * std::sin((0.08f + 0.92f) * Pi / 2) * (1 - v);
                       return base + Vec3{r * std::cos(a), size * 0.6f, r * std::sin(a)};
                   },
                   GridSpec{16, 1, 2, 1}, {0, -1, 0});
}

void Rock(Scene& scene, int stone, Vec3 centre, Vec3 radii, std::uint32_t seed)
{
    Blob(scene.Mesh("props"), stone, centre, radii, 2, 1, seed, 0.35f);
}

void Crystal(Scene& scene, int material, Vec3 base, float height, float radius, float tiltX, float tiltZ)
{
    // A hexagonal prism with a pointed tip, leaning a little.
    Mesh3ds& m = scene.Mesh("crystals");
    Ensure(m);
    const Vec3 lean = {tiltX, 1, tiltZ};
    const Vec3 axis = Normalised(lean);
    Vec3 side = Normalised(Cross(axis, Vec3{0, 0, 1}));
    const Vec3 other = Cross(axis, side);
    GridSpec grid{6, 3, 1, 1};
    AddSurface(m, material,
               [&](float u, float v) {
                   const float a = 2 * Pi * u;
                   // With 3 steps along, the rows lie at v = 0, 1/3, 2/3 and 1. The limit 0.67 is
                   // just above 2/3, so that row still has the full radius and ends the prism at
                   // about 0.8 of height; the last row is the tip. A limit below 2/3 would narrow
                   // the shoulder.
                   const float along = v < 0.67f ? height * 0.8f * v / 0.67f : height * (0.8f + 0.2f * (v - 0.67f) / 0.33f);
                   const float r = v < 0.67f ? radius : radius * (1 - (v - 0.67f) / 0.33f);
                   return base + axis * along + side * (r * std::cos(a)) + other * (r * std::sin(a));
               },
               grid, base + axis * (height * 0.4f));
}

// The round ends of the trunk stick out by r, so a cactus of height 5 reaches 0.55 into the ground
// and 0.55 above its height.
void Cactus(Scene& scene, int skin, Vec3 base, float height, std::uint32_t seed)
{
    Mesh3ds& m = scene.Mesh("props");
    BakeRandom rng(seed);
    const float r = height * 0.11f;
    Capsule(m, skin, base, base + Vec3{0, height, 0}, r, 1, height * 0.6f);
    for (float side : {-1.0f, 1.0f}) {
        const float y = height * rng.Range(0.35f, 0.55f), reach = height * rng.Range(0.22f, 0.3f);
        const float ar = r * 0.7f;
        const Vec3 elbow = base + Vec3{side * reach, y, 0};
        // The two capsules of an arm share the elbow point, and their round ends close the bend.
        // The arm starts on the axis of the trunk, so its inner end is hidden.
        Capsule(m, skin, base + Vec3{0, y, 0}, elbow, ar, 1, 0.5f);
        Capsule(m, skin, elbow, elbow + Vec3{0, height * rng.Range(0.25f, 0.4f), 0}, ar, 1, 0.5f);
    }
}

void Pyramid(Scene& scene, int blocks, Vec3 base, float halfWidth, float height)
{
    Mesh3ds& m = scene.Mesh("buildings");
    Ensure(m);
    for (int k = 0; k < 4; ++k) {
        // Starting at an eighth of a turn puts the corners on the diagonals. With r longer by the
        // root of 2 they land at plus and minus halfWidth: for 7, r is 9.9 and the first corner is
        // at 7, 7.
        const float a0 = Pi / 4 + k * Pi / 2, a1 = a0 + Pi / 2;
        const float r = halfWidth * std::sqrt(2.0f);
        const Vec3 p0 = base + Vec3{r * std::cos(a0), 0, r * std::sin(a0)};
        const Vec3 p1 = base + Vec3{r * std::cos(a1), 0, r * std::sin(a1)};
        const Vec3 top = base + Vec3{0, height, 0};
        const Vec3 outward = Normalised(Vec3{std::cos(a0 + Pi / 4), 0.5f, std::sin(a0 + Pi / 4)});
        // At v = 0 the row runs from p0 to p1, and at v = 1 the factor 1 - v folds it into the
        // top, which makes a triangle out of the grid.
        AddOpenSurface(m, blocks, [&](float u, float v) { return p0 + (p1 - p0) * u * (1 - v) + (top - p0) * v; },
                       GridSpec{4, 4, halfWidth, height * 0.8f}, outward);
    }
}

void Urn(Scene& scene, int clay, Vec3 base, float size)
{
    Lathe(scene.Mesh("props"), clay, base,
          [size](float v) { return size * (0.22f + 0.28f * std::sin(v * Pi * 0.95f) - (v > 0.85f ? 0.0f : 0.0f)); },
          [size](float v) { return size * v; }, 14, 8, 2, 1);
}

void StoneLantern(Scene& scene, int stone, int glow, Vec3 base, float size)
{
    Mesh3ds& m = scene.Mesh("props");
    Lathe(m, stone, base, [size](float v) { return size * (0.2f - 0.08f * v); }, [size](float v) { return size * 0.9f * v; },
          10, 2, 2, 1);
    const float w = size * 0.28f;
    Box(m, stone, base + Vec3{-w * 1.2f, size * 0.9f, -w * 1.2f}, base + Vec3{w * 1.2f, size * 0.98f, w * 1.2f}, 1);
    Box(m, glow, base + Vec3{-w, size * 0.98f, -w}, base + Vec3{w, size * 0.98f + 2 * w, w}, 1.0f / (2 * w));
    // Comes last because Pyramid can add the buildings mesh, after which m should no longer be
    // used.
    Pyramid(scene, stone, base + Vec3{0, size * 0.98f + 2 * w, 0}, w * 1.5f, w * 1.2f);
}

void Snowman(Scene& scene, int snow, int coal, Vec3 base, float size)
{
    Mesh3ds& m = scene.Mesh("props");
    const float r[3] = {0.5f, 0.37f, 0.27f};
    float y = 0;
    for (int k = 0; k < 3; ++k) {
        // The factors let the balls overlap. In parts of size, the centres come out at 0.45, then
        // 0.45 - 0.25 + 0.629 = 0.829, then 1.288, and the lowest ball sinks 0.05 into the ground.
        y += r[k] * size * (k == 0 ? 0.9f : 1.7f);
        Blob(m, snow, base + Vec3{0, y, 0}, Vec3{r[k] * size, r[k] * size, r[k] * size}, 1, 1, 300u + k, 0.05f);
        if (k == 0)
            y -= r[0] * size * 0.5f;
    }
    const Vec3 head = base + Vec3{0, y, 0};
    for (float side : {-1.0f, 1.0f})
        Blob(m, coal, head + Vec3{side * 0.09f * size, 0.06f * size, 0.23f * size}, Vec3{0.035f * size, 0.035f * size, 0.03f * size},
             1, 1, 9, 0);
    Capsule(m, coal, head + Vec3{0, 0, 0.24f * size}, head + Vec3{0, -0.02f * size, 0.42f * size}, 0.03f * size, 1, 1);
}

void Igloo(Scene& scene, int blocks, Vec3 base, float radius)
{
    Lathe(scene.Mesh("buildings"), blocks, base, [radius](float v) { return radius * std::cos(v * Pi / 2) + 0.001f; },
          [radius](float v) { return radius * std::sin(v * Pi / 2); }, 20, 8, 6, 3);
}

} // namespace

Model3ds ForestScenery()
{
    Scene s;
    const int grass = s.Material("grass", "grass.jpg", {190, 205, 180});
    const int planks = s.Material("planks", "planks.jpg", {200, 190, 180});
    const int bark = s.Material("bark", "bark.jpg");
    const int stone = s.Material("stone", "stone.jpg");
    const int rock = s.Material("rock", "rock.jpg");
    const int leaves = s.Material("leaves", "leaves.jpg");
    const int needles = s.Material("needles", "needles.jpg");
    const int cap = s.Material("cap", "mushroom.jpg");
    const int stem = s.Material("stem", "stem.jpg");
    Ground(s.Mesh("ground"), grass, -32, 32, -42, 16, GroundY, 2.0f);
    Frame(s, {stone, planks, bark, bark, stone, 0.4f, 0.7f});
    const struct { float x, z, h; bool round; } trees[] = {
        {-10.5f, -5, 8.5f, false}, {-15, -12, 11, true}, {-7, -15, 10, false}, {9.5f, -6, 9, true},
        {14, -11, 11.5f, false}, {5.5f, -16, 10, false}, {-1.5f, -22, 12, true}, {-20, -20, 13, false},
        {19, -21, 12, true}, {12, -28, 14, false},
    };
    // Each tree takes the next seed, so a tree put into the middle of the table changes the shapes
    // of those after it.
    std::uint32_t seed = 10;
    for (const auto& t : trees) {
        if (t.round)
            RoundTree(s, bark, leaves, At(t.x, t.z), t.h, seed++);
        else
            Conifer(s, bark, needles, At(t.x, t.z), t.h, seed++);
    }
    Mushroom(s, stem, cap, At(5.6f, -2.4f), 1.0f);
    Mushroom(s, stem, cap, At(6.5f, -3.4f), 0.6f);
    Mushroom(s, stem, cap, At(-9.0f, -2.5f), 1.4f);
    Rock(s, rock, At(-5.0f, -3.0f, 0.1f), {0.9f, 0.6f, 0.8f}, 41);
    Rock(s, rock, At(11.0f, -3.5f, 0.1f), {1.3f, 0.8f, 1.0f}, 42);
    Blob(s.Mesh("props"), leaves, At(-12.5f, -2.5f, 0.3f), {1.6f, 1.0f, 1.2f}, 2, 1, 43);
    Blob(s.Mesh("props"), leaves, At(8.0f, -9.5f, 0.3f), {1.8f, 1.2f, 1.3f}, 2, 1, 44);
    return ToModelUnits(s.Take());
}

Model3ds IceScenery()
{
    Scene s;
    const int snow = s.Material("snow", "snow.jpg", {225, 228, 235});
    // This is also the material of the back panel, so at 25 per cent transparency the panel is
    // partly see-through.
    const int ice = s.Material("ice", "ice.jpg", {210, 220, 235}, 25);
    const int iceBlock = s.Material("iceblock", "iceblock.jpg", {215, 220, 235});
    const int crystal = s.Material("crystal", "crystal.jpg", {200, 225, 255}, 30);
    const int pine = s.Material("pine", "snowpine.jpg");
    const int bark = s.Material("bark", "bark.jpg");
    const int coal = s.Material("coal", "coal.jpg", {120, 120, 120});
    Ground(s.Mesh("ground"), snow, -32, 32, -42, 16, GroundY, 2.5f);
    Frame(s, {iceBlock, ice, iceBlock, iceBlock, iceBlock, 0.35f, 0.6f});
    const struct { float x, z, h; } pines[] = {{-10, -6, 8}, {-14.5f, -13, 11}, {10.5f, -8, 9.5f}, {15, -15, 12},
                                               {-4, -20, 11}, {6, -24, 13}, {-20, -24, 14}};
    std::uint32_t seed = 60;
    for (const auto& p : pines)
        Conifer(s, bark, pine, At(p.x, p.z), p.h, seed++);
    Igloo(s, iceBlock, At(-11.5f, -17), 3.2f);
    Snowman(s, snow, coal, At(8.5f, -3.5f), 2.6f);
    // The last two values are the lean. In the first group the left crystal leans left and the
    // right one right, -0.45 and 0.35, so they spread like a cluster.
    const struct { float x, z, h, r, tx, tz; } crystals[] = {
        {-5.3f, -2.6f, 2.4f, 0.32f, -0.15f, 0.1f}, {-5.9f, -2.2f, 1.5f, 0.25f, -0.45f, 0.2f},
        {-4.7f, -3.0f, 1.3f, 0.22f, 0.35f, -0.1f}, {5.4f, -2.6f, 1.8f, 0.28f, 0.2f, 0.1f},
        {6.0f, -2.2f, 1.1f, 0.2f, 0.5f, 0.2f},     {12, -5, 3.2f, 0.45f, 0.1f, 0},
        {12.8f, -4.4f, 2.0f, 0.3f, 0.45f, 0.2f},   {-12.5f, -4.5f, 2.8f, 0.4f, -0.2f, 0.1f},
    };
    for (const auto& c : crystals)
        Crystal(s, crystal, At(c.x, c.z), c.h, c.r, c.tx, c.tz);
    // The centre is below the ground, so of a radius of 0.9 only about 0.6 shows as a low drift.
    Blob(s.Mesh("props"), snow, At(-8.5f, -2.5f, -0.3f), {2.0f, 0.9f, 1.4f}, 2, 1, 71, 0.2f);
    Blob(s.Mesh("props"), snow, At(13.5f, -2.5f, -0.3f), {2.4f, 1.0f, 1.6f}, 2, 1, 72, 0.2f);
    return ToModelUnits(s.Take());
}

Model3ds DesertScenery()
{
    Scene s;
    const int sand = s.Material("sand", "sand.jpg", {230, 215, 190});
    const int sandstone = s.Material("sandstone", "sandstone.jpg");
    const int carved = s.Material("carved", "carved.jpg");
    const int cactus = s.Material("cactus", "cactus.jpg");
    const int rock = s.Material("rock", "redrock.jpg");
    const int clay = s.Material("clay", "clay.jpg");
    Ground(s.Mesh("ground"), sand, -32, 32, -42, 16, GroundY, 3.0f);
    Frame(s, {sandstone, carved, sandstone, sandstone, sandstone, 0.25f, 0.6f});
    // Covers x from -20 to -6 and z from -29 to -15, well behind the frame.
    Pyramid(s, sandstone, At(-13, -22), 7, 8);
    Pyramid(s, sandstone, At(10, -27), 9, 10);
    Pyramid(s, sandstone, At(-24, -32), 6, 6);
    Cactus(s, cactus, At(-10.5f, -5), 4.2f, 81);
    Cactus(s, cactus, At(11, -7), 5.0f, 82);
    Cactus(s, cactus, At(5.6f, -12), 3.5f, 83);
    Cactus(s, cactus, At(-16, -12), 5.5f, 84);
    Rock(s, rock, At(-5.2f, -2.8f, 0.2f), {1.0f, 0.7f, 0.8f}, 85);
    Rock(s, rock, At(13.5f, -3.5f, 0.4f), {2.2f, 1.4f, 1.5f}, 86);
    Rock(s, rock, At(-19, -8, 0.6f), {3.0f, 2.2f, 2.0f}, 87);
    Urn(s, clay, At(5.3f, -2.3f), 1.3f);
    Urn(s, clay, At(6.5f, -3.2f), 0.9f);
    return ToModelUnits(s.Take());
}

Model3ds NightScenery()
{
    Scene s;
    const int moss = s.Material("moss", "moss.jpg", {170, 180, 200});
    const int slate = s.Material("slate", "slate.jpg", {185, 190, 210});
    const int runes = s.Material("runes", "runes.jpg", {185, 190, 210});
    // Full white instead of the default 205 leaves the lamp brighter than the dimmed materials
    // around it.
    const int glow = s.Material("glow", "lantern.jpg", {255, 255, 255});
    const int crystal = s.Material("crystal", "glowcrystal.jpg", {230, 200, 255}, 25);
    const int bark = s.Material("bark", "bark.jpg", {150, 150, 170});
    const int leaves = s.Material("leaves", "darkleaves.jpg", {160, 170, 200});
    const int cap = s.Material("cap", "glowcap.jpg", {230, 230, 255});
    const int stem = s.Material("stem", "stem.jpg", {180, 180, 210});
    Ground(s.Mesh("ground"), moss, -32, 32, -42, 16, GroundY, 2.0f);
    Frame(s, {slate, runes, slate, slate, slate, 0.25f, 0.6f});
    StoneLantern(s, slate, glow, At(5.4f, -2.2f), 2.4f);
    StoneLantern(s, slate, glow, At(-10.5f, -5.5f), 2.8f);
    StoneLantern(s, slate, glow, At(11.5f, -9), 3.0f);
    const struct { float x, z, h; } trees[] = {{-14, -11, 10}, {9, -15, 11}, {16, -7, 9}, {-6, -19, 12}, {-19, -22, 13}};
    std::uint32_t seed = 90;
    for (const auto& t : trees)
        RoundTree(s, bark, leaves, At(t.x, t.z), t.h, seed++);
    Crystal(s, crystal, At(-5.2f, -2.5f), 2.0f, 0.3f, -0.2f, 0.1f);
    Crystal(s, crystal, At(-4.6f, -3.1f), 1.3f, 0.22f, 0.35f, 0);
    Crystal(s, crystal, At(13, -3.5f), 2.6f, 0.38f, 0.15f, 0.1f);
    Mushroom(s, stem, cap, At(7.2f, -3.0f), 0.8f);
    Mushroom(s, stem, cap, At(-9.0f, -2.6f), 1.1f);
    Rock(s, slate, At(-12.5f, -3.0f, 0.2f), {1.4f, 0.9f, 1.1f}, 95);
    return ToModelUnits(s.Take());
}

// Turns y up into z up and divides by 0.015, so (3, -13.5, 0.75) becomes (200, -50, -900). The
// change of axes is a rotation and not a mirror image, so triangles keep their winding. It works
// on a copy and has to be applied once to a model, as each call scales again.
Model3ds ToModelUnits(const Model3ds& scene)
{
    constexpr float s = 0.015f;
    Model3ds model = scene;
    for (Mesh3ds& mesh : model.meshes)
        for (Vec3& v : mesh.vertices)
            v = {v.x / s, -v.z / s, v.y / s};
    return model;
}

} // namespace bake
