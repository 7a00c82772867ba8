// Generating the baked scenarios: pictures, scenery list and the scenario
// textures, from a directory and from a package.
#include "Dworpatron_Global.h"
#include "Error.h"
#include "FileSystem.h"
#include "GLTestContext.h"
#include "ScenarioSet.h"
#include "glTextureManager.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A game directory whose data are the baked ones, plus "notop": the desert
// without its top picture.
class ScenarioGenerateTest : public testing::Test {
protected:
    // Builds a private game directory out of links to the baked data, so a test can remove or add
    // files without touching the originals. The process id in its name keeps test programs running
    // at the same time apart.
    void SetUp() override
    {
        EnsureGLContext();
        before = fs::current_path();
        root = fs::temp_directory_path() / ("dworp_scenarios_" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path baked = DWORP_DATA_DIR;
        fs::create_directories(root / "data" / "scenarios" / "notop");
        fs::create_directory_symlink(baked / "textures", root / "data" / "textures");
        for (const char* name : {"ice", "desert"})
            fs::create_directory_symlink(baked / "scenarios" / name, root / "data" / "scenarios" / name);
        // Unlike ice and desert, which are links to whole directories, notop is a real directory
        // with one link per file. Removing a picture from it therefore removes only the link.
        for (const auto& entry : fs::directory_iterator(baked / "scenarios" / "desert"))
            if (entry.path().filename() != "top.jpg")
                fs::create_symlink(entry.path(), root / "data" / "scenarios" / "notop" / entry.path().filename());
        WriteIni("ice", "[scenario]\ndirectory=ice\ndworpmap=refmap_ice\n[fog]\nenabled=1\nstart=200\nend=800\n");
        WriteIni("desert", "[scenario]\ndirectory=desert\ndworpmap=refmap_desert\n");
        // Sharing the desert's reflection map leaves the missing top picture as the only
        // difference between the two scenarios.
        WriteIni("notop", "[scenario]\ndirectory=notop\ndworpmap=refmap_desert\n");
        // Scenario paths are relative, starting at data, so they resolve only from inside this
        // directory.
        fs::current_path(root);
        textures = std::make_unique<TTextureManager>();
        scenarioTextures = std::make_unique<TTextureManager>();
        // The globals only borrow the managers; the fixture owns them. They must be set before a
        // test loads or generates a scenario.
        TextureManager = textures.get();
        ScenarioTextures = scenarioTextures.get();
    }

    // Undoes SetUp in an order that matters: the globals are cleared before their managers go, so
    // they never point at a destroyed object, and the working directory is left before it is
    // deleted.
    void TearDown() override
    {
        ScenarioTextures = nullptr;
        TextureManager = nullptr;
        scenarioTextures.reset();
        textures.reset();
        fs::current_path(before);
        fs::remove_all(root);
    }

    void WriteIni(const std::string& name, const std::string& text)
    {
        std::ofstream(root / "data" / "scenarios" / (name + ".ini")) << text;
    }

    static std::unique_ptr<TDworpScenarioSet> Load(const std::string& name)
    {
        auto set = std::make_unique<TDworpScenarioSet>();
        set->LoadFromFile("data\\scenarios\\" + name + ".ini");
        return set;
    }

    // Polygons of the scenery list in window coordinates of a 1024 x 1024
    // viewport: one scene unit is 20 pixels around (512, 512) and 1/25 of
    // the depth range. The landscape needs a big feedback buffer.
    static std::vector<std::vector<TFeedbackVertex>> Scenery(const TDworpScenarioSet& set)
    {
        // Culled polygons would never reach the feedback buffer, and those facing away have to be
        // counted too.
        glDisable(GL_CULL_FACE);
        return CapturePolygons(
            [&] {
                // OpenGL applies the call nearest the drawing first, so a point is scaled and then
                // moved: y = 3 becomes 3 * 20 + 512 = 572.
                glTranslatef(512.0f, 512.0f, 0.0f);
                glScalef(20.0f, 20.0f, 1.0f / 25.0f);
                glCallList(set.SceneryList);
            },
            1 << 23);
    }

    // Polygons lying in the backdrop's top plane (y = 3) with corner texture coordinates.
    static int TopPolygons(const std::vector<std::vector<TFeedbackVertex>>& polygons)
    {
        int count = 0;
        for (const auto& polygon : polygons) {
            bool top = true;
            // Every corner has to pass, so a polygon that only touches this height with one edge
            // is not counted.
            for (const auto& v : polygon)
                top = top && std::abs(v.Y - 572.0f) < 0.01f && (v.S == 0.0f || v.S == 1.0f) &&
                    (v.T == 0.0f || v.T == 1.0f);
            count += top ? 1 : 0;
        }
        return count;
    }

    fs::path before, root;
    std::unique_ptr<TTextureManager> textures, scenarioTextures;
};

TEST_F(ScenarioGenerateTest, DirectoryAndPackageBuildEverything)
{
    for (const char* name : {"desert", "ice"}) {
        SCOPED_TRACE(name);
        auto set = Load(name);
        // The preview and the two player background exist after loading alone; the scenery and the
        // remaining textures come with Generate.
        EXPECT_TRUE(glIsTexture(set->PreviewTexture));
        EXPECT_TRUE(glIsTexture(set->TwoPlayerBackground));
        set->Generate(false);
        EXPECT_TRUE(glIsList(set->SceneryList));
        EXPECT_TRUE(glIsTexture(set->ScoreboardTexture));
        EXPECT_TRUE(glIsTexture(set->ReflectionTexture));
        for (uint32_t side : set->BackdropTextures)
            EXPECT_TRUE(glIsTexture(side));
        EXPECT_GT(ScenarioTextures->Count(), 0u);
        for (uint32_t id : ScenarioTextures->TexIDs())
            EXPECT_NE(id, 0u);
        EXPECT_EQ(TopPolygons(Scenery(*set)) > 0, true);
        // OpenGL keeps an error until it is asked for, so a failure here may come from any call
        // above, the drawing in Scenery included.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(ScenarioGenerateTest, MissingTopPictureLeavesNoTopQuad)
{
    auto desert = Load("desert");
    auto notop = Load("notop");
    desert->Generate(false);
    // Captured before notop is generated, because Generate replaces what the shared
    // ScenarioTextures holds.
    const auto withTop = Scenery(*desert);
    notop->Generate(true);
    const auto withoutTop = Scenery(*notop);
    EXPECT_EQ(notop->BackdropTextures[TDworpScenarioSet::Top], 0u);
    // Without a top in the desert, finding none in notop would prove nothing.
    EXPECT_GT(TopPolygons(withTop), 0);
    EXPECT_EQ(TopPolygons(withoutTop), 0);
    // The same scenery otherwise: only the top quad is gone.
    EXPECT_EQ(withTop.size() - withoutTop.size(), static_cast<size_t>(TopPolygons(withTop)));
}

TEST_F(ScenarioGenerateTest, OnlyTheLastGeneratedSetsTexturesStay)
{
    auto desert = Load("desert");
    auto ice = Load("ice");
    desert->Generate(false);
    // Names are compared rather than texture ids, since OpenGL may hand out different ids when the
    // same pictures are loaded again.
    const auto desertNames = ScenarioTextures->Names();
    ice->Generate(false);
    EXPECT_NE(ScenarioTextures->Names(), desertNames);
    // Going back to the desert must give exactly its first names; leftovers from ice would make
    // the lists differ.
    desert->Generate(false);
    EXPECT_EQ(ScenarioTextures->Names(), desertNames);
}

TEST_F(ScenarioGenerateTest, MissingPicturesRaiseTheirErrors)
{
    fs::remove(root / "data" / "scenarios" / "notop" / "scoreboard.jpg");
    // Loading still succeeds without the scoreboard, as that picture is first needed by Generate.
    auto notop = Load("notop");
    try {
        notop->Generate(false);
        FAIL() << "no error";
    } catch (const DworpError& error) {
        EXPECT_STREQ(error.what(), "Scenario data\\scenarios\\notop->Could not load scoreboard!");
    }
    // The scoreboard is still gone too, but the preview is read while loading, so its error comes
    // first and Generate is never reached.
    fs::remove(root / "data" / "scenarios" / "notop" / "preview.tga");
    try {
        Load("notop");
        FAIL() << "no error";
    } catch (const DworpError& error) {
        EXPECT_STREQ(error.what(), "Scenario data\\scenarios\\notop->Could not load preview picture!");
    }
    // All the desert's pictures are there, so only the map name can fail. The message gives the
    // picture directory, desert, and not the name of the ini.
    WriteIni("badmap", "[scenario]\ndirectory=desert\ndworpmap=nosuchmap\n");
    auto badmap = Load("badmap");
    try {
        badmap->Generate(false);
        FAIL() << "no error";
    } catch (const DworpError& error) {
        EXPECT_STREQ(error.what(), "Scenario data\\scenarios\\desert->Could not load reflection map!");
    }
}

} // namespace
