// The world half of the baked data: dworp models, scenarios and sounds, read
// from the tree the build baked, with the formats' own rules.
#include "WorldFormats.h"

#include "IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace {

// The path comes from a macro that must be defined when this is compiled.
const std::string Data = DWORP_BUILT_DATA;

Model3ds LoadModel(const std::string& name) { return ParseModel3ds(ReadWholeFile(Data + "/models/" + name + ".3ds")); }

// Both triangle limits are inclusive.
struct ModelCase {
    const char* name;
    int minTriangles, maxTriangles;
};

class DworpModel : public testing::TestWithParam<ModelCase> {};

// Runs once per listed model. The material names are collected first, because the face check below
// looks them up.
TEST_P(DworpModel, IsAVersion3TreeWithEveryFaceOnAnOpaqueMaterial)
{
    const ModelCase& c = GetParam();
    const Model3ds model = LoadModel(c.name);
    EXPECT_EQ(model.version, 3);
    EXPECT_GE(model.Triangles(), c.minTriangles);
    EXPECT_LE(model.Triangles(), c.maxTriangles);
    std::set<std::string> names;
    for (const Material3ds& m : model.materials) {
        // Without a transparency chunk the game draws the material fully transparent.
        EXPECT_TRUE(m.hasTransparency) << m.name;
        EXPECT_EQ(m.transparencyPercent, 0) << m.name;
        names.insert(m.name);
    }
    for (const Object3ds& o : model.objects) {
        // Corners index the vertices of their own object, so each object is checked against its
        // own list.
        for (std::uint16_t index : o.faces)
            ASSERT_LT(index, o.vertices.size()) << o.name;
        // A face that no group names still has an empty material name, so it fails here unless a
        // material is itself nameless.
        for (const std::string& material : o.faceMaterial)
            EXPECT_TRUE(names.count(material)) << o.name << " has a face without a known material";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, DworpModel,
    testing::Values(ModelCase{"high_dworp_body", 600, 800}, ModelCase{"low_dworp_body", 200, 300},
                    ModelCase{"high_dworp_eyes", 100, 2000}, ModelCase{"low_dworp_eyes", 50, 1000},
                    ModelCase{"high_dworp_eyesc", 50, 1000}, ModelCase{"low_dworp_eyesc", 20, 600},
                    ModelCase{"dworp_black", 600, 3000}),
    [](const testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// Starts inverted, so the first vertex sets both corners. With no vertices lo stays above hi.
struct Box {
    Vertex3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void Add(const Vertex3& v)
    {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
};

// Merges the vertices of all objects as stored, without any transform.
Box Bounds(const Model3ds& model)
{
    Box box;
    for (const Object3ds& o : model.objects)
        for (const Vertex3& v : o.vertices)
            box.Add(v);
    return box;
}

class DworpBody : public testing::TestWithParam<const char*> {};

// The game sums face normals per vertex with the corners reversed; a smooth,
// outward-lit body needs welded seams and faces wound outward.
TEST_P(DworpBody, IsAWeldedOutwardFacingBlob66UnitsAcross)
{
    const Model3ds model = LoadModel(GetParam());
    // Stops the test here, as the next line takes the first object.
    ASSERT_EQ(model.objects.size(), 1u);
    const Object3ds& body = model.objects[0];
    const Box box = Bounds(model);
    EXPECT_NEAR(box.hi.x - box.lo.x, 66, 3);
    EXPECT_NEAR(box.hi.y - box.lo.y, 62, 5);
    // The middle of the bounding box serves as the inside point for the outward check at the end.
    const Vertex3 centre{(box.lo.x + box.hi.x) / 2, (box.lo.y + box.hi.y) / 2, (box.lo.z + box.hi.z) / 2};

    // Positions are rounded to hundredths of a unit, so 1.001 and 1.004 count as the same place.
    // The insert reports false for a place already taken.
    std::set<std::tuple<long, long, long>> places;
    for (const Vertex3& v : body.vertices)
        EXPECT_TRUE(places.insert({std::lround(v.x * 100), std::lround(v.y * 100), std::lround(v.z * 100)}).second)
            << "two vertices at one place leave a shading seam";

    std::vector<Vertex3> normals(body.vertices.size(), {0, 0, 0});
    for (std::size_t f = 0; f + 2 < body.faces.size(); f += 3) {
        // The corners are taken last to first, which flips the cross product below; subtracting it
        // from the sum flips it back. For the corners (0,0,0), (1,0,0), (0,1,0), n is (0,0,-1) and
        // the vertices gain (0,0,1), so counter-clockwise faces point outward.
        const Vertex3 p0 = body.vertices[body.faces[f + 2]], p1 = body.vertices[body.faces[f + 1]],
                      p2 = body.vertices[body.faces[f]];
        const Vertex3 a{p0.x - p1.x, p0.y - p1.y, p0.z - p1.z}, b{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
        Vertex3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A face without area has no direction, and dividing by its zero length would spoil the
        // sums of its vertices.
        ASSERT_GT(len, 0) << "degenerate face " << f / 3;
        for (int k = 0; k < 3; ++k) {
            Vertex3& acc = normals[body.faces[f + k]];
            // Dividing by the length gives each face the same weight whatever its area.
            acc = {acc.x - n.x / len, acc.y - n.y / len, acc.z - n.z / len};
        }
    }
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const Vertex3 v = body.vertices[i], n = normals[i];
        // The dot product is positive when the normal points away from the centre. A vertex used
        // by no face keeps a zero normal and fails as well.
        const float outward = (v.x - centre.x) * n.x + (v.y - centre.y) * n.y + (v.z - centre.z) * n.z;
        EXPECT_GT(outward, 0) << "vertex " << i << " is lit from inside";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, DworpBody, testing::Values("high_dworp_body", "low_dworp_body"));

// The reflection layer is the body drawn 5 % larger over everything: the
// face must reach out past it on the front (-y) to stay crisp.
TEST(DworpEyes, StandOutInFrontOfTheReflectionLayer)
{
    for (const char* detail : {"high", "low"}) {
        const Box body = Bounds(LoadModel(std::string(detail) + "_dworp_body"));
        for (const char* eyes : {"_dworp_eyes", "_dworp_eyesc"}) {
            const Box face = Bounds(LoadModel(std::string(detail) + eyes));
            // The front lies at negative y, so the scaling makes the limit smaller: a body
            // reaching -31 asks for a face beyond -32.55.
            EXPECT_LT(face.lo.y, body.lo.y * 1.05f) << detail << eyes;
            EXPECT_LT(face.hi.y, 0) << detail << eyes << " must sit on the front half";
        }
    }
}

// One scenario as found on disk, with its files held in memory whether they came from a package or
// from loose files.
struct ScenarioFiles {
    std::string ini, directory;
    bool packaged = false;
    std::map<std::string, ByteString> files; // by lower-case name
};

// Each .ini names a directory beside it. If neither a package nor that directory exists, files
// stays empty and the lookups in the tests report it.
std::vector<ScenarioFiles> Scenarios()
{
    std::vector<ScenarioFiles> out;
    for (const auto& entry : std::filesystem::directory_iterator(Data + "/scenarios")) {
        if (entry.path().extension() != ".ini")
            continue;
        ScenarioFiles s;
        s.ini = entry.path().string();
        s.directory = IniFile::Load(s.ini).ReadString("scenario", "directory", "");
        const std::string dir = Data + "/scenarios/" + s.directory;
        // A package takes precedence: loose files next to it are not read.
        if (std::filesystem::exists(dir + "/scenario.bms")) {
            s.packaged = true;
            s.files = ParsePackage(ReadWholeFile(dir + "/scenario.bms"));
        } else if (std::filesystem::is_directory(dir)) {
            for (const auto& f : std::filesystem::directory_iterator(dir))
                s.files[f.path().filename().string()] = ReadWholeFile(f.path().string());
        }
        out.push_back(std::move(s));
    }
    // Directory iteration has no fixed order, so sorting by path keeps the order of failures
    // stable between runs.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.ini < b.ini; });
    return out;
}

TEST(Scenarios, FourLooksOneOfThemPackedOneWithoutATop)
{
    const std::vector<ScenarioFiles> all = Scenarios();
    ASSERT_GE(all.size(), 4u);
    int packed = 0, withoutTop = 0, foggy = 0;
    std::set<std::string> refmaps;
    for (const ScenarioFiles& s : all) {
        const IniFile ini = IniFile::Load(s.ini);
        // The flag adds 0 or 1, so this counts the packaged scenarios.
        packed += s.packaged;
        withoutTop += !s.files.count("top.jpg");
        if (ini.ReadInteger("fog", "enabled", 0) != 0) {
            ++foggy;
            EXPECT_LT(ini.ReadInteger("fog", "start", 0), ini.ReadInteger("fog", "end", 0)) << s.ini;
        }
        // A scenario that names no map falls back to refmap_1, and that fallback also counts in
        // the uniqueness check below.
        const std::string refmap = ini.ReadString("scenario", "dworpmap", "refmap_1");
        EXPECT_TRUE(std::filesystem::exists(Data + "/textures/refmaps/" + refmap + ".tga")) << s.ini;
        refmaps.insert(refmap);
        for (const char* language : {"English", "Deutsch"})
            EXPECT_NE(ini.ReadString("language", language, "- ? -"), "- ? -") << s.ini << " " << language;
    }
    EXPECT_EQ(packed, 1);
    EXPECT_GE(withoutTop, 1);
    EXPECT_GE(foggy, 1);
    // The set drops duplicates, so two scenarios sharing a map make it smaller than the list.
    EXPECT_EQ(refmaps.size(), all.size()) << "each scenario mirrors its own look";
}

// Loose and packaged scenarios go through the same checks, since both arrive as a name-to-bytes
// map.
TEST(Scenarios, HoldEveryPictureTheSceneryAndItsTextures)
{
    for (const ScenarioFiles& s : Scenarios()) {
        SCOPED_TRACE(s.ini);
        // Records a missing name as a failure and returns an empty buffer, on which the parser
        // then throws. The buffer is static because the lambda returns a reference.
        const auto file = [&](const std::string& name) -> const ByteString& {
            static const ByteString none;
            const auto it = s.files.find(name);
            EXPECT_NE(it, s.files.end()) << name;
            return it == s.files.end() ? none : it->second;
        };
        const ImageSize preview = ParseTga(file("preview.tga"));
        EXPECT_EQ(preview.width, 256);
        EXPECT_EQ(preview.height, 256);
        for (const char* jpeg : {"2playerbg.jpg", "scoreboard.jpg", "front.jpg", "left.jpg", "right.jpg"})
            EXPECT_GT(ParseJpeg(file(jpeg)).width, 0) << jpeg;
        // The top picture is optional, but it must decode when present.
        if (s.files.count("top.jpg")) {
            EXPECT_GT(ParseJpeg(file("top.jpg")).width, 0);
        }

        const Model3ds scenery = ParseModel3ds(file("scenery.3ds"));
        EXPECT_EQ(scenery.version, 3);
        EXPECT_GT(scenery.Triangles(), 500);
        for (const Material3ds& m : scenery.materials) {
            EXPECT_TRUE(m.hasTransparency) << m.name;
            // Without a name there is no file to look up, so the test stops at this material.
            ASSERT_FALSE(m.textureFile.empty()) << m.name;
            const ByteString& texture = file(m.textureFile);
            EXPECT_GT(ParseJpeg(texture).width, 0) << m.textureFile;
        }
        for (const Object3ds& o : scenery.objects)
            for (std::uint16_t index : o.faces)
                ASSERT_LT(index, o.vertices.size()) << o.name;
    }
}

// The length limits are in seconds, both inclusive.
struct SoundCase {
    const char* name;
    double minSeconds, maxSeconds;
};

class SoundEffect : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundEffect, IsShortAudibleAndUnclipped)
{
    const WavInfo wav = ParseWav(ReadWholeFile(Data + "/sounds/" + GetParam().name + ".wav"));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, 44100);
    // Samples of all channels share one list, so this division gives seconds only for the mono
    // sound expected above: 22050 samples last 0.5 s.
    const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
    EXPECT_GE(seconds, GetParam().minSeconds);
    EXPECT_LE(seconds, GetParam().maxSeconds);
    int peak = 0, clipped = 0;
    for (std::int16_t s : wav.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        // Catches both ends of the range. Widening to int first matters for -32768, whose
        // magnitude does not fit in 16 bits.
        clipped += std::abs(static_cast<int>(s)) >= 32767;
    }
    EXPECT_GT(peak, 8000) << "too quiet to hear over the music";
    EXPECT_EQ(clipped, 0);
    // The sound should fade to nearly zero, since a jump from a high last sample to silence is
    // heard as a click. ParseWav refuses files without samples, so back() has one to return.
    EXPECT_LT(std::abs(wav.samples.back()), 200) << "ends with a click";
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundEffect,
    testing::Values(SoundCase{"drop", 0.05, 0.6}, SoundCase{"shrink", 0.2, 1.5}, SoundCase{"blackdworp", 0.1, 1.0}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// ParseMp3 derives the length from the frame count: at 44100 Hz, 30 seconds take at least 1149
// frames of 1152 samples.
TEST(Music, IsAnMp3OfAtLeastHalfAMinute)
{
    const Mp3Info mp3 = ParseMp3(ReadWholeFile(Data + "/sounds/dworp_theme.mp3"));
    EXPECT_EQ(mp3.rate, 44100);
    EXPECT_GE(mp3.seconds, 30.0);
    EXPECT_LE(mp3.seconds, 120.0);
}

} // namespace
