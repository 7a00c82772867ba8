/*
 * Renders still pictures of the baked models with the software rasteriser: a line-up and close-ups
 * of the dworps, and a whole scenario with a filled well. Models and reflection maps are read back
 * from disk, placed through a chain of matrices that starts with the camera, and drawn by
 * DrawDworp in layers. In a scenario the dworps come first, then the backdrops, then the scenery,
 * and the backdrops write no depth so that they cannot hide what is drawn after them.
 */
#include "WorldPreview.h"

#include "Bake.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bake {

namespace {

// The game's dworp colours.
const Colour4 DworpColours[5] = {{255 / 255.f, 0, 0, 1},
                                 {39 / 255.f, 213 / 255.f, 150 / 255.f, 1},
                                 {89 / 255.f, 118 / 255.f, 244 / 255.f, 1},
                                 {142 / 255.f, 0, 163 / 255.f, 1},
                                 {252 / 255.f, 1, 0, 1}};

// Index 0 holds the high detail models and index 1 the low detail ones. There is a single black
// model for both.
struct DworpModels {
    LoadedModel body[2], eyes[2], eyesClosed[2], black;
};

DworpModels ReadDworps(const std::string& dir)
{
    DworpModels d;
    const char* prefix[2] = {"high", "low"};
    for (int i = 0; i < 2; ++i) {
        d.body[i] = ReadModel(dir + "/" + prefix[i] + "_dworp_body.3ds");
        d.eyes[i] = ReadModel(dir + "/" + prefix[i] + "_dworp_eyes.3ds");
        d.eyesClosed[i] = ReadModel(dir + "/" + prefix[i] + "_dworp_eyesc.3ds");
    }
    d.black = ReadModel(dir + "/dworp_black.3ds");
    return d;
}

// One dworp at the origin of `place`, as the game's DrawDworp does it.
void DrawDworp(Raster& r, const DworpModels& d, const Mat4& place, int colour, bool closed, int detail,
               const Picture& refmap)
{
    // The models are stored with z up; this turn brings them to the scene's y up.
    const Mat4 mv = place * Mat4::RotateX(-90);
    // Colour 5 is the black dworp, which is drawn with its own materials. It must not reach
    // DworpColours, whose indices end at 4.
    if (colour == 5) {
        r.DrawModel(d.black, mv, DrawState{});
    } else {
        DrawState body;
        body.useMaterials = false;
        body.colour = DworpColours[colour];
        r.DrawModel(d.body[detail], mv, body);
        r.DrawModel(closed ? d.eyesClosed[detail] : d.eyes[detail], mv, DrawState{});
    }
    // The reflection is a second, half transparent pass over the body, for the black dworp too.
    // The shell is 5 percent larger so that it lies outside the surface already drawn.
    DrawState shine;
    shine.useMaterials = false;
    shine.lighting = false;
    shine.colour = {1, 1, 1, 0.5f};
    shine.alpha = 0.5f;
    shine.sphereMap = &refmap;
    r.DrawModel(d.body[detail], mv * Mat4::Scale(1.05f), shine);
}

// Stands in for a reflection map that cannot be read: a vertical gradient, brightest at the top,
// with a round highlight up and to the left of the middle.
Picture GradientRefmap()
{
    Picture p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = (x - 32) / 32.0f, dy = (y - 32) / 32.0f;
            const float h = std::exp(-((dx + 0.3f) * (dx + 0.3f) + (dy + 0.4f) * (dy + 0.4f)) * 8);
            const float sky = 1 - y / 64.0f;
            std::uint8_t* px = p.At(x, y);
            // The sum passes 255 near the highlight and is capped before the cast. In the bottom
            // right corner sky is 1/64 and h almost 0, which leaves about 91, 111, 141.
            px[0] = static_cast<std::uint8_t>(std::min(255.0f, 90 + 100 * sky + 200 * h));
            px[1] = static_cast<std::uint8_t>(std::min(255.0f, 110 + 100 * sky + 200 * h));
            px[2] = static_cast<std::uint8_t>(std::min(255.0f, 140 + 100 * sky + 200 * h));
        }
    return p;
}

} // namespace

// A file that cannot be opened reaches Decode3ds as an empty byte list.
LoadedModel ReadModel(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode3ds(bytes);
}

Picture ReadTga(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only uncompressed true-colour images with at least 24 bits per pixel are read; the header
    // takes 18 bytes.
    if (b.size() < 18 || b[2] != 2 || b[16] < 24)
        return {};
    const int w = b[12] | b[13] << 8, h = b[14] | b[15] << 8, bpp = b[16] / 8;
    // The pixels start after the header and an identification field of b[0] bytes. A 64 by 64
    // image at 24 bits without that field needs 18 + 12288 = 12306 bytes.
    if (b.size() < 18 + b[0] + static_cast<std::size_t>(w) * h * bpp)
        return {};
    Picture p(w, h);
    // Rows run bottom to top unless this descriptor bit is set, so the usual image is turned over
    // while copying.
    const bool topFirst = (b[17] & 0x20) != 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = &b[18 + b[0] + (static_cast<std::size_t>(y) * w + x) * bpp];
            std::uint8_t* d = p.At(x, topFirst ? y : h - 1 - y);
            // TGA stores blue, green, red; the picture wants red first.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = bpp == 4 ? s[3] : 255;
        }
    return p;
}

Picture LoadRefmap(const BakeContext& ctx, const std::string& name)
{
    Picture p = ReadTga(ctx.dataDir + "/textures/refmaps/" + name + ".tga");
    return p.width > 0 ? p : GradientRefmap();
}

void PreviewDworps(const BakeContext& ctx, const std::string& modelsDir)
{
    const DworpModels d = ReadDworps(modelsDir);
    const Picture refmap = LoadRefmap(ctx, "refmap_1");
    // A line-up: high detail on top, low detail below, with closed eyes and a black one.
    Raster r(960, 480, 2);
    r.Perspective(45, 2.0f, 1, 256);
    r.Clear({0.18f, 0.2f, 0.26f, 1});
    const Mat4 camera = Mat4::Translate(0, 0.5f, -4.2f);
    // The light is fixed in the scene, so its position goes through the camera to reach eye space.
    r.SetLightEyePosition(camera.Point({0, 0, 40}));
    for (int detail = 0; detail < 2; ++detail)
        for (int i = 0; i < 6; ++i) {
            // Six dworps stand one unit apart from x -2.5 to 2.5, and i serves as the colour too,
            // with 5 the black one.
            const Mat4 place = camera * Mat4::Translate(-2.5f + i, -detail * 1.05f, 0) * Mat4::Scale(0.015f);
            DrawDworp(r, d, place, i, detail == 1 && i == 2, detail, refmap);
        }
    WritePreviewImage(r.Resolve(), ctx.previewDir + "/dworps_lineup");

    // Close-ups: front, three-quarter and side.
    Raster c(900, 300, 2);
    c.Perspective(30, 3.0f, 1, 256);
    c.Clear({0.18f, 0.2f, 0.26f, 1});
    const Mat4 cam2 = Mat4::Translate(0, 0, -3.2f);
    c.SetLightEyePosition(cam2.Point({0, 0, 40}));
    const float angles[3] = {0, 35, -30};
    for (int i = 0; i < 3; ++i) {
        const Mat4 place = cam2 * Mat4::Translate(-1.6f + 1.6f * i, 0, 0) * Mat4::RotateY(angles[i]) *
                           Mat4::Scale(0.015f * 1.3f);
        // The three views show colours 1, 2 and the black 5.
        DrawDworp(c, d, place, i == 2 ? 5 : 1 + i, false, 0, refmap);
    }
    WritePreviewImage(c.Resolve(), ctx.previewDir + "/dworps_closeup");
}

namespace {

void DrawBackdrops(Raster& r, const ScenarioView& view, const Mat4& camera)
{
    // The corners run bottom left, bottom right, top right, top left as seen from inside the box.
    // The side behind the camera and the floor have no picture.
    const std::pair<const char*, std::array<Vec3, 4>> sides[4] = {
        {"front", {{{-15, -20, -20}, {15, -20, -20}, {15, 3, -20}, {-15, 3, -20}}}},
        {"left", {{{-15, -20, 20}, {-15, -20, -20}, {-15, 3, -20}, {-15, 3, 20}}}},
        {"right", {{{15, -20, -20}, {15, -20, 20}, {15, 3, 20}, {15, 3, -20}}}},
        {"top", {{{-15, 3, -20}, {15, 3, -20}, {15, 3, 20}, {-15, 3, 20}}}},
    };
    DrawState quad;
    quad.lighting = false;
    quad.cullFront = false;
    quad.depthWrite = false;
    quad.fog = view.fog;
    for (const auto& [name, corners] : sides) {
        // A backdrop missing from the map is skipped, but the map itself must be set.
        const auto it = view.backdrops->find(name);
        if (it != view.backdrops->end())
            r.DrawQuad(corners, it->second, camera, quad);
    }
}

} // namespace

// Both view.backdrops and the models directory must be filled in by the caller; the camera has a
// default.
Picture RenderScenario(const ScenarioView& view, int width, int height)
{
    const DworpModels d = ReadDworps(view.modelsDir);
    Raster r(width, height, 2);
    r.Perspective(45, static_cast<float>(width) / height, 1, 256);
    r.Clear({0, 0, 0, 1});
    r.SetTextures(view.textures);
    r.SetFog(view.fogColour, view.fogStart, view.fogEnd);
    const Mat4& camera = view.camera;
    r.SetLightEyePosition(camera.Point({0, 0, 40}));
    // A settled pile, bottom row first: R G B P Y, K black, '.' empty.
    const char* rows[] = {"RGGBYP", "RBGKYP", "YB.KPP", "Y...G.", "....G."};
    // A letter's position here is its colour number for DrawDworp, so K gives 5. A '.' is not
    // found and leaves the cell empty.
    const std::string code = "RGBPYK";
    const Mat4 well = camera * Mat4::Translate(-2.5f, 0, 0);
    for (int k = 0; k < 5; ++k)
        for (int c = 0; c < 6; ++c) {
            const auto colour = code.find(rows[k][c]);
            if (colour != std::string::npos)
                DrawDworp(r, d, well * Mat4::Translate(static_cast<float>(c), -13.0f + k, 0) * Mat4::Scale(0.015f),
                          static_cast<int>(colour), c == 1 && k == 1, 0, view.refmap);
        }
    // A pair in mid-fall in column 3, its lower dworp one unit below the upper.
    DrawDworp(r, d, well * Mat4::Translate(3, -4.3f, 0) * Mat4::Scale(0.015f), 2, false, 0, view.refmap);
    DrawDworp(r, d, well * Mat4::Translate(3, -5.3f, 0) * Mat4::Scale(0.015f), 4, false, 0, view.refmap);
    // Another pair stands left of the well at x -7, drawn a third larger than those inside.
    DrawDworp(r, d, well * Mat4::Translate(-4.5f, -10.2f, 0) * Mat4::Scale(0.02f), 0, false, 0, view.refmap);
    DrawDworp(r, d, well * Mat4::Translate(-4.5f, -11.2f, 0) * Mat4::Scale(0.02f), 3, false, 0, view.refmap);

    DrawBackdrops(r, view, camera);
    DrawState model;
    model.fog = view.fog;
    r.DrawModel(view.scenery, camera * Mat4::Scale(0.015f) * Mat4::RotateX(-90), model);
    return r.Resolve();
}

} // namespace bake
