// The scenarios: settings file, pictures, backdrops and the scenery model of
// each look; one of them is shipped packed as scenario.bms.
#include "Bake.h"
#include "Looks.h"
#include "Noise.h"
#include "Output.h"
#include "Package.h"
#include "Paint.h"
#include "Scenery.h"
#include "WorldPreview.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

namespace bake {

namespace {

using Textures = std::map<std::string, Canvas>;

// The numbers go into the settings file as they stand and are scaled only for the renderer: start
// 200 and end 800 reach the view as 20.0 and 80.0 units. A default Fog is off, and its zeros are
// still written.
struct Fog {
    bool enabled = false;
    int red = 0, green = 0, blue = 0, start = 0, end = 0; // colour bytes, tenths of a unit
};

// One row of the table built by Looks(). The rows are filled by position, so a member added or
// moved here has to be added or moved in each push_back there as well.
struct WorldLook {
    const char* id;
    const char* english;
    const char* deutsch; // Windows-1252
    Fog fog;
    paint::Panorama panorama;
    bool top;
    int stripKind;
    Color stripBack, stripMotif;
    const char* boardSurface; // one of the look's textures
    float boardBrightness;
    Color boardEdge;
    // The texture names in the materials of the model have to match the keys of the texture map,
    // because the renderer gets the pictures under those keys.
    std::function<Model3ds()> scenery;
    std::function<Textures()> textures;
    // True collects the files of the look in one scenario.bms instead of writing them loose; the
    // settings file stays outside in both cases.
    bool packaged;
};

constexpr int T = 256; // texture size

// The keys become file names and the names under which the renderer gets the pictures, and
// ForestScenery repeats them in its materials. A rename here needs the same rename there.
Textures ForestTextures()
{
    using namespace paint;
    return {
        {"grass.jpg", Grass(T, 1, Hex(0x2f5a1e), Hex(0x8cc14a))},
        {"planks.jpg", Planks(T, Hex(0x9a6a3c), 4, 2)},
        {"bark.jpg", Bark(T, Hex(0x3a2616), Hex(0x8a6440), 3)},
        {"stone.jpg", Blocks(T, Hex(0x9a9a92), Hex(0x4a4a44), 4, 3, 4)},
        {"rock.jpg", Speckled(T, Hex(0x5e5c58), Hex(0xb0aca2), 6, 5)},
        {"leaves.jpg", Speckled(T, Hex(0x1f4a1a), Hex(0x7fbf40), 14, 6, 1.3f)},
        {"needles.jpg", Speckled(T, Hex(0x123a26), Hex(0x4f8a4a), 20, 7, 1.2f)},
        {"mushroom.jpg", Spots(T, Hex(0xd8262a), Hex(0xfaf4e8), 8)},
        {"stem.jpg", Speckled(T, Hex(0xd8ccb0), Hex(0xfff8e8), 8, 9)},
    };
}

Textures IceTextures()
{
    using namespace paint;
    return {
        {"snow.jpg", Speckled(T, Hex(0xc8d8ea), Hex(0xffffff), 8, 21, 0.8f)},
        {"ice.jpg", Ice(T, Hex(0x4f86c0), Hex(0xbfe4ff), 22)},
        {"iceblock.jpg", Blocks(T, Hex(0xc4e0f6), Hex(0x7fa6cc), 4, 2, 23)},
        {"crystal.jpg", Ice(T, Hex(0x7fc8f0), Hex(0xf0fcff), 24)},
        {"snowpine.jpg", Speckled(T, Hex(0x1d4a3a), Hex(0xf4faff), 16, 25, 1.6f)},
        {"bark.jpg", Bark(T, Hex(0x3a2a20), Hex(0x7a6250), 26)},
        {"coal.jpg", Speckled(T, Hex(0x101010), Hex(0x3a3a3a), 8, 27)},
    };
}

// Stone blocks with a carved sign on each: eyes, suns, waves, dworps.
Canvas Carved(int size, Color stone, Color mortar, Color ink, std::uint32_t seed)
{
    Canvas c = paint::Blocks(size, stone, mortar, 4, 2, seed);
    BakeRandom rng(seed);
    // These have to agree with the 4 rows and 2 columns asked of Blocks. At size 256 a block is
    // 128 wide and 64 high.
    const float bh = size / 4.0f, bw = size / 2.0f;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            // Odd rows are shifted by half a block. At size 256 the centres are at 64 and 192 in
            // even rows and at 128 and 256 in odd ones.
            const float cx = (col + 0.5f + (row % 2) * 0.5f) * bw, cy = (row + 0.5f) * bh;
            // The centre at 256 lies on the right edge, where the sign would be cut in half, so it
            // is left out. The skip comes before the draw from rng, so a skipped block uses up no
            // random number.
            if (cx > size - 8)
                continue;
            const Color line = WithAlpha(ink, 0.6f);
            // The signs are drawn in fixed pixels and do not grow with size. The widest, the
            // waves, reach about 25 pixels to each side of the centre, which fits a block of 128
            // by 64.
            switch (rng.Below(4)) {
            case 0: // an eye
                c.Arc(cx, cy + 6, 16, 200, 340, 3, line);
                c.Arc(cx, cy - 10, 16, 20, 160, 3, line);
                c.FillCircle(cx, cy - 2, 5, line);
                break;
            case 1: // a sun
                c.StrokeCircle(cx, cy, 9, 3, line);
                for (int k = 0; k < 8; ++k) {
                    const float a = k * 0.785f;
                    c.Line(cx + std::cos(a) * 13, cy + std::sin(a) * 13, cx + std::cos(a) * 19, cy + std::sin(a) * 19, 2.5f, line);
                }
                break;
            case 2: // waves
                for (int k = 0; k < 2; ++k)
                    for (int w = 0; w < 3; ++w)
                        c.Arc(cx - 16 + w * 16, cy - 6 + k * 12, 8, 180, 360, 2.5f, line);
                break;
            default: // a dworp
                c.StrokeCircle(cx, cy, 15, 3, line);
                c.FillCircle(cx - 5, cy - 3, 3, line);
                c.FillCircle(cx + 5, cy - 3, 3, line);
                c.Arc(cx, cy + 2, 7, 30, 150, 2.5f, line);
                break;
            }
        }
    return c;
}

Textures DesertTextures()
{
    using namespace paint;
    return {
        {"sand.jpg", Speckled(T, Hex(0xc8a068), Hex(0xf4dcaa), 10, 41, 0.9f)},
        {"sandstone.jpg", Blocks(T, Hex(0xd6b07a), Hex(0x8a6a44), 5, 3, 42)},
        {"carved.jpg", Carved(T, Hex(0xd6b07a), Hex(0x8a6a44), Hex(0x5a3a1c), 43)},
        {"cactus.jpg", Ribbed(T, Hex(0x2d5a24), Hex(0x6aa04a), 8, 44)},
        {"redrock.jpg", Speckled(T, Hex(0x7a3a22), Hex(0xd08050), 7, 45)},
        {"clay.jpg", Blocks(T, Hex(0xc0683a), Hex(0x7a3a1a), 6, 1, 46)},
    };
}

// runes.jpg shares its stone and mortar colours with slate.jpg, so the panel fits the pillars, but
// its ink is lighter than the stone and the signs look lit.
Textures NightTextures()
{
    using namespace paint;
    return {
        {"moss.jpg", Grass(T, 61, Hex(0x0e2230), Hex(0x3a6a6a))},
        {"slate.jpg", Blocks(T, Hex(0x4a5470), Hex(0x1a1e2c), 4, 3, 62)},
        {"runes.jpg", Carved(T, Hex(0x4a5470), Hex(0x1a1e2c), Hex(0x7ff0ff), 63)},
        {"lantern.jpg", Lantern(T, Hex(0xffa63a), Hex(0x3a2a1a))},
        {"glowcrystal.jpg", Ice(T, Hex(0x9a4ae0), Hex(0xffd0ff), 64)},
        {"bark.jpg", Bark(T, Hex(0x1a1410), Hex(0x4a4036), 65)},
        {"darkleaves.jpg", Speckled(T, Hex(0x0a1e22), Hex(0x2f5a56), 14, 66, 1.3f)},
        {"glowcap.jpg", Spots(T, Hex(0x3050c8), Hex(0x9ff8ff), 67)},
        {"stem.jpg", Speckled(T, Hex(0xa8b0c8), Hex(0xe0e8ff), 8, 68)},
    };
}

// The order here is the baking order. Each look has its own block with a fresh Panorama, so a
// value left unset is the Panorama default and not that of the look before.
std::vector<WorldLook> Looks()
{
    std::vector<WorldLook> looks;
    {
        paint::Panorama p;
        p.sky = {{0, Hex(0x3f86d4)}, {0.6f, Hex(0x8cc4ee)}, {1, Hex(0xdcefe8)}};
        p.far = Hex(0x7f9bb8);
        p.near = Hex(0x2a5230);
        p.ground = Hex(0x4a7434);
        p.farHeight = 0.3f;
        p.nearHeight = 0.2f;
        p.nearKind = 1;
        p.clouds = 0.45f;
        p.sun = Hex(0xfff4c0);
        p.sunX = 0.8f;
        p.sunY = 0.12f;
        p.sunRadius = 20;
        p.seed = 100;
        looks.push_back({"forest", "Forest Glade", "Waldlichtung", {}, p, true, 0, Hex(0x2c4a26), Hex(0x7cbf4a),
                         "planks.jpg", 0.7f, Hex(0x3e2a18), ForestScenery, ForestTextures, false});
    }
    {
        paint::Panorama p;
        p.sky = {{0, Hex(0x6c9ed2)}, {0.6f, Hex(0xb2d2ee)}, {1, Hex(0xeef6fb)}};
        p.far = Hex(0xdce8f4);
        p.near = Hex(0x9cbcdc);
        p.ground = Hex(0xe4ecf4);
        p.farHeight = 0.3f;
        p.farRough = 1.6f;
        p.nearHeight = 0.08f;
        p.nearKind = 3;
        p.clouds = 0.3f;
        p.seed = 200;
        looks.push_back({"ice", "Frozen Peaks", "Eisgipfel", {true, 205, 222, 240, 200, 800}, p, true, 1,
                         Hex(0x5c86b8), Hex(0xffffff), "ice.jpg", 0.6f, Hex(0xd8ecfa), IceScenery,
                         IceTextures, true});
    }
    {
        paint::Panorama p;
        p.sky = {{0, Hex(0x2a70c4)}, {0.55f, Hex(0x7fb4e0)}, {1, Hex(0xf6e2b8)}};
        p.far = Hex(0xc48e5c);
        p.near = Hex(0xe0b57a);
        p.ground = Hex(0xe0bc86);
        p.farHeight = 0.2f;
        p.farRough = 0.7f;
        p.nearHeight = 0.12f;
        p.nearRough = 1.8f;
        p.sun = Hex(0xfffbe8);
        p.sunX = 0.12f;
        p.sunY = 0.14f;
        p.sunRadius = 26;
        p.seed = 300;
        // The hex escape ends at the s because s is no hex digit. A letter from a to f right after
        // it would be read as part of the escape.
        looks.push_back({"desert", "Desert Sun", "W\xFCstensonne", {}, p, true, 2, Hex(0xc8955a), Hex(0xf6e0a8),
                         "sandstone.jpg", 0.55f, Hex(0x6e4a26), DesertScenery, DesertTextures, false});
    }
    {
        paint::Panorama p;
        p.sky = {{0, Hex(0x03040a)}, {0.6f, Hex(0x0e1634)}, {1, Hex(0x2a3262)}};
        p.far = Hex(0x151b36);
        p.near = Hex(0x0a0e1c);
        p.ground = Hex(0x10182a);
        p.farHeight = 0.22f;
        p.nearHeight = 0.2f;
        p.nearKind = 1;
        p.stars = 2.5f;
        p.sun = Hex(0xf2f0dc);
        p.sunX = 0.86f;
        p.sunY = 0.12f;
        p.sunRadius = 22;
        p.seed = 400;
        // The false after p turns the top backdrop off, so this look gets neither a top.jpg nor a
        // top entry in the backdrops.
        looks.push_back({"night", "Moonlit Garden", "Mondgarten", {true, 18, 22, 48, 250, 900}, p, false, 3,
                         Hex(0x141a3a), Hex(0xf5d76e), "slate.jpg", 0.8f, Hex(0x8a84d8), NightScenery,
                         NightTextures, false});
    }
    return looks;
}

const ScenarioLook& Names(const std::string& id)
{
    for (const ScenarioLook& look : kScenarioLooks)
        if (id == look.id)
            return look;
    // Without an entry there is no refmap and no settings file name. BakeScenario asks for the
    // names first, so this stops a look before its first file is written.
    throw std::runtime_error("no shared names for the scenario look " + id);
}

std::string Ini(const WorldLook& look, const ScenarioLook& names)
{
    std::string s = "[scenario]\r\ndirectory=" + std::string(look.id) + "\r\ndworpmap=" + names.refmap +
                    "\r\nAuthor=Dworpatron Team\r\n\r\n[fog]\r\n";
    s += "enabled=" + std::to_string(look.fog.enabled ? 1 : 0) + "\r\n";
    s += "red=" + std::to_string(look.fog.red) + "\r\ngreen=" + std::to_string(look.fog.green) + "\r\nblue=" +
         std::to_string(look.fog.blue) + "\r\n";
    s += "start=" + std::to_string(look.fog.start) + "\r\nend=" + std::to_string(look.fog.end) + "\r\n\r\n";
    s += "[language]\r\nEnglish=" + std::string(look.english) + "\r\nDeutsch=" + look.deutsch + "\r\n";
    return s;
}

// Copies byte for byte without a change of encoding, so a Windows-1252 letter in a name stays one
// byte.
Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Picture ToPicture(const Canvas& c)
{
    Picture p(c.Width(), c.Height());
    p.rgba = c.Rgba8();
    return p;
}

// Alpha is dropped and set to 1, so what the renderer left there cannot make a saved picture
// see-through.
Canvas ToCanvas(const Picture& p)
{
    Canvas c(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.At(x, y);
            c.Ref(x, y) = {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1};
        }
    return c;
}

void BakeScenario(const BakeContext& ctx, const WorldLook& look)
{
    // The steps build on each other: the scoreboard needs the textures, the menu picture needs
    // textures, backdrops and scenery, and the package needs the menu picture.
    const ScenarioLook& names = Names(look.id);
    const std::string dir = std::string("scenarios/") + look.id + "/";
    std::vector<PackageEntry> entries;
    // Sends one finished file to the package list or to disk, depending on the look. The preview
    // name loses its extension, so grass.jpg becomes scenarios/forest/grass. previewOf may be
    // null, as for the scenery model.
    const auto put = [&](const std::string& name, const Bytes& bytes, const Canvas* previewOf) {
        if (look.packaged)
            entries.push_back({name, bytes, ""});
        else
            WriteData(ctx, dir + name, bytes);
        if (previewOf)
            SavePreview(ctx, dir + name.substr(0, name.rfind('.')), *previewOf);
    };

    const Textures textures = look.textures();
    std::map<std::string, Picture> texturePictures;
    for (const auto& [name, canvas] : textures) {
        put(name, EncodeJpeg(canvas, 88), &canvas);
        // The renderer gets the painted pixels and not the decoded JPEG, so losses from
        // compression do not show in the rendered pictures.
        texturePictures[name] = ToPicture(canvas);
    }
    std::map<std::string, Picture> backdrops;
    const char* sides[3] = {"left", "front", "right"};
    for (int side = 0; side < 3; ++side) {
        const Canvas c = paint::PanoramaSide(look.panorama, side, 512);
        put(std::string(sides[side]) + ".jpg", EncodeJpeg(c, 90), &c);
        backdrops[sides[side]] = ToPicture(c);
    }
    if (look.top) {
        const Canvas c = paint::PanoramaTop(look.panorama, 256);
        put("top.jpg", EncodeJpeg(c, 90), &c);
        backdrops["top"] = ToPicture(c);
    }
    const Canvas strip = paint::StripTile(64, look.stripBack, look.stripMotif, look.stripKind, 7);
    put("2playerbg.jpg", EncodeJpeg(strip, 92), &strip);
    // at() throws when boardSurface is not among the textures of the look, so a misspelt name ends
    // the bake.
    const Canvas board = paint::Scoreboard(textures.at(look.boardSurface), look.boardEdge, look.boardBrightness);
    put("scoreboard.jpg", EncodeJpeg(board, 92), &board);

    const Model3ds scenery = look.scenery();
    const std::vector<std::uint8_t> sceneryBytes = Encode3ds(scenery);
    put("scenery.3ds", Bytes(sceneryBytes.begin(), sceneryBytes.end()), nullptr);

    ScenarioView view;
    // The model is read back from the encoded bytes, so the pictures show what the file holds and
    // not what the builder had in memory.
    view.scenery = Decode3ds(sceneryBytes);
    // The view only points to these maps, so both have to live until the last RenderScenario call.
    view.textures = &texturePictures;
    view.backdrops = &backdrops;
    view.fog = look.fog.enabled;
    view.fogColour = {look.fog.red / 255.0f, look.fog.green / 255.0f, look.fog.blue / 255.0f, 1};
    view.fogStart = look.fog.start / 10.0f;
    view.fogEnd = look.fog.end / 10.0f;
    view.refmap = LoadRefmap(ctx, names.refmap);
    view.modelsDir = ctx.dataDir + "/models";
    // These two renders are for previews alone and are skipped without a preview directory. They
    // have to come before the camera is changed below, as they use the default one.
    if (!ctx.previewDir.empty()) {
        SavePreview(ctx, std::string("scenarios/") + look.id + "_game", ToCanvas(RenderScenario(view, 800, 600)));
        // A two-player half: the same camera with a square picture.
        SavePreview(ctx, std::string("scenarios/") + look.id + "_2player", ToCanvas(RenderScenario(view, 400, 400)));
    }
    // The menu picture: the same scene from further back, so more of the look shows.
    view.camera = Mat4::RotateX(4) * Mat4::Translate(0, 5.5f, -31);
    Canvas preview = ToCanvas(RenderScenario(view, 256, 256));
    // Each pass draws one vertical and one horizontal bar 2 pixels wide: first 0 to 2, then 254 to
    // 256, the last pixels of the picture.
    for (const float edge : {0.0f, 254.0f}) { // a thin light frame
        preview.FillRect(edge, 0, edge + 2, 256, Hex(0xffffff, 0.7f));
        preview.FillRect(0, edge, 256, edge + 2, Hex(0xffffff, 0.7f));
    }
    put("preview.tga", EncodeTga(preview, 24), &preview);

    // Only now are the entries complete, since preview.tga was the last to be added.
    if (look.packaged)
        WriteData(ctx, dir + "scenario.bms", EncodePackage(entries));
    // Written loose into scenarios for a packaged look too, beside the directory of the look and
    // not inside it.
    WriteData(ctx, std::string("scenarios/") + names.iniFile, ToBytes(Ini(look, names)));
}

} // namespace

} // namespace bake

void BakeScenarios(const BakeContext& ctx)
{
    for (const bake::WorldLook& look : bake::Looks())
        bake::BakeScenario(ctx, look);
}
