/*
 * Checks TTextureManager with a live OpenGL context: pictures made from gradients are written as
 * files or package entries, added under a name and looked up again by it. The manager keeps name,
 * texture id and picture info at the same index, so a test can read an id from TexIDs() and
 * compare it with what OpenGL has bound or still knows. Drawing is checked by capturing the quads
 * a call sends. Events and message boxes are recorded to tell a missing file from a picture that
 * fails to load. ExtensionListed is tested on plain strings at the end.
 */
#include "EngineTestData.h"
#include "GLTestContext.h"

#include "Error.h"
#include "FileSystem.h"
#include "MessageBox.h"
#include "PackageUnit.h"
#include "Textures.h"
#include "glMisc.h"
#include "glTextureManager.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <regex>

using namespace TestData;

namespace {

class TextureManagerTest : public ::testing::Test {
protected:
    // Uploading and glIsTexture need a current context, so it has to exist before the first test
    // of the suite runs.
    static void SetUpTestSuite() { EnsureGLContext(); }
    void SetUp() override
    {
        MessageBox::SetHook([this](const std::string& text) { messages.push_back(text); });
        // The two pictures differ in size and channels, 8 x 8 RGB against 4 x 4 RGBA, so a lookup
        // that returns the wrong one shows.
        jpg = Write("title.jpg", Jpeg(Gradient(8, 8, 3)));
        tga = Write("glyphs.tga", Tga(Gradient(4, 4, 4), true));
    }
    void TearDown() override { MessageBox::SetHook(nullptr); }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        WriteFile(dir.Path() / name, bytes);
        return dir.File(name);
    }

    static GLint Integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // The event lines without their time of day, which must look like hh:mm:ss.
    std::vector<std::string> Events(const TTextureManager& manager)
    {
        std::vector<std::string> lines;
        // A line of the form "12:34:56 : text" is reduced to its text; one without a time gets the
        // prefix "untimed", so the expected lists show which lines carry a time.
        static const std::regex timed(R"(^\d\d:\d\d:\d\d : (.*)$)");
        for (const auto& line : manager.Events()) {
            std::smatch m;
            lines.push_back(std::regex_match(line, m, timed) ? m[1].str() : "untimed " + line);
        }
        return lines;
    }

    TTempDir dir;
    std::string jpg, tga;
    std::vector<std::string> messages;
};

TEST_F(TextureManagerTest, SameNameTwiceLoadsOnceAndAnswersTheFirstIndex)
{
    TTextureManager manager;
    EXPECT_EQ(manager.AddTexture(tga, "glyphs", false), 0);
    EXPECT_EQ(manager.AddTexture(jpg, "title", false), 1);
    // LastUpload is overwritten by an upload, so an unchanged texture id shows that the next call
    // stopped at the name, although it passes another file.
    const uint32_t lastTexture = LastUpload.TextureID;
    EXPECT_EQ(manager.AddTexture(tga, "TITLE", false), 1);
    EXPECT_EQ(LastUpload.TextureID, lastTexture); // nothing uploaded
    EXPECT_EQ(manager.Count(), 2u);
    EXPECT_EQ(Events(manager),
        (std::vector<std::string>{"untimed glyphs", "TextureManager->AddTexture->\"glyphs\"", "untimed title",
            "TextureManager->AddTexture->\"title\"", "untimed TITLE",
            "TextureManager->AddTexture->\"TITLE\"->Already in list"}));
}

TEST_F(TextureManagerTest, InfoComesFromTheUpload)
{
    TTextureManager manager;
    manager.AddTexture(tga, "glyphs", false);
    manager.AddTexture(jpg, "title", false);
    // Selector 1 is the format, 2 the width, 3 the height and 4 the texture id; the other
    // selectors tried and unknown names answer -1.
    EXPECT_EQ(manager.GetTextureInfo("Glyphs", 1), GL_RGBA);
    EXPECT_EQ(manager.GetTextureInfo("title", 1), GL_RGB);
    EXPECT_EQ(manager.GetTextureInfo("title", 2), 8);
    EXPECT_EQ(manager.GetTextureInfo("title", 3), 8);
    EXPECT_EQ(manager.GetTextureInfo("title", 4), manager.TexIDs()[1]);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(manager.GetTextureInfo("title", 4))));
    EXPECT_EQ(manager.GetTextureInfo("title", 5), -1);
    EXPECT_EQ(manager.GetTextureInfo("title", 0), -1);
    EXPECT_EQ(manager.GetTextureInfo("nothing", 1), -1);
}

TEST_F(TextureManagerTest, MissingFileAnswersZeroAndEntersNothing)
{
    TTextureManager manager;
    // 0 is also the index of a first texture, so the return value can't tell the two apart;
    // Count() can.
    EXPECT_EQ(manager.AddTexture(dir.File("gone.jpg"), "gone", false), 0);
    EXPECT_EQ(manager.Count(), 0u);
    EXPECT_EQ(Events(manager),
        (std::vector<std::string>{"untimed gone", "TextureManager->AddTexture->\"gone\"->File not found"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(TextureManagerTest, FailedLoadKeepsTheNameWithNoTexture)
{
    TTextureManager manager;
    manager.AddTexture(jpg, "title", false);
    // The name is entered although the load fails, so it takes index 1 and answers 0 for id and
    // width, where an unknown name answers -1.
    EXPECT_EQ(manager.AddTexture(Write("bad.tga", "not a picture at all"), "bad", false), 1);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(manager.GetTextureInfo("bad", 4), 0);
    EXPECT_EQ(manager.GetTextureInfo("bad", 2), 0);
    EXPECT_EQ(manager.TexIDs()[1], 0u);
}

TEST_F(TextureManagerTest, BindCutsAtTheFirstDotAndSwitchesAlphaTesting)
{
    TTextureManager manager;
    manager.AddTexture(tga, "glyphs", false);
    manager.AddTexture(jpg, "title", false);
    // Alpha testing follows the bound texture's format: on for the RGBA glyphs, off again for the
    // RGB title.
    manager.BindTexture("glyphs", GL_TEXTURE0_ARB);
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)), manager.TexIDs()[0]);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
    GLfloat reference = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 0.1f);

    manager.BindTexture("title.jpg", GL_TEXTURE0_ARB);
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)), manager.TexIDs()[1]);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    manager.BindTexture("glyphs.x.y", GL_TEXTURE0_ARB);
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)), manager.TexIDs()[0]);
    manager.BindTexture("other.jpg", GL_TEXTURE0_ARB); // not there: nothing changes
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)), manager.TexIDs()[0]);
}

TEST_F(TextureManagerTest, ClearDeletesTexturesAndForgetsNamesButKeepsEvents)
{
    TTextureManager manager;
    manager.AddTexture(tga, "glyphs", false);
    manager.AddTexture(jpg, "title", false);
    const std::vector<uint32_t> ids = manager.TexIDs();
    const size_t events = manager.Events().size();
    manager.Clear();
    EXPECT_EQ(manager.GetTextureInfo("glyphs", 4), -1);
    EXPECT_EQ(manager.GetTextureInfo("title", 1), -1);
    for (const uint32_t id : ids)
        EXPECT_FALSE(glIsTexture(id));
    EXPECT_EQ(manager.Events().size(), events);
    // Indexes start again at 0 after Clear, so an index kept from before no longer fits.
    EXPECT_EQ(manager.AddTexture(jpg, "title", false), 0);
}

TEST_F(TextureManagerTest, DestructorDeletesItsTextures)
{
    std::vector<uint32_t> ids;
    {
        TTextureManager manager;
        manager.AddTexture(tga, "glyphs", false);
        ids = manager.TexIDs();
        EXPECT_TRUE(glIsTexture(ids[0]));
    }
    EXPECT_FALSE(glIsTexture(ids[0]));
}

TEST_F(TextureManagerTest, DirectoryNamesStopAtTheFirstDot)
{
    const std::filesystem::path textures = dir.Path() / "Textures";
    std::filesystem::create_directory(textures);
    WriteFile(textures / "wood.dark.jpg", Jpeg(Gradient(8, 8, 3)));
    WriteFile(textures / "STONE.JPG", Jpeg(Gradient(8, 8, 3)));
    WriteFile(textures / "skip_me.jpg", Jpeg(Gradient(8, 8, 3)));
    WriteFile(textures / "alpha.tga", Tga(Gradient(4, 4, 4), false));
    const std::string before = Fs::CurrentDirectory();
    TTextureManager manager;
    // The directory exists as "Textures" and is asked for as "textures", so the path has to be
    // found without regard to case. "skip" leaves out skip_me.jpg, and the mask leaves out
    // alpha.tga.
    manager.AddTexturesFromDir((dir.Path() / "textures").string(), "*.jpg", false, "skip");
    EXPECT_EQ(Fs::CurrentDirectory(), before);
    EXPECT_EQ(manager.Names(), (std::vector<std::string>{"STONE", "wood"}));
    EXPECT_EQ(manager.GetTextureInfo("stone", 2), 8);
    EXPECT_THROW(manager.AddTexturesFromDir(dir.File("nowhere"), "*.jpg", false, ""), InOutError);
}

// Holds JPG, TGA and BMP pictures, an entry that is no picture, and one whose name starts with
// "pre_" for the name filter. Only the BMP is in g2, and the sprite is wider than high, so swapped
// sizes show.
Bytes TestPackage()
{
    return Package({{"photo.jpg", Jpeg(Gradient(8, 8, 3)), "g1"}, {"sprite.tga", Tga(Gradient(4, 2, 4), true), "g1"},
                       {"brick.bmp", Bmp(Gradient(4, 4, 3)), "g2"}, {"notes.txt", "text", "g1"},
                       {"pre_view.jpg", Jpeg(Gradient(8, 8, 3)), "g1"}},
        3);
}

TEST_F(TextureManagerTest, PackageTexturesCarryUpperCaseNamesAndLeaveNoTemporaryFile)
{
    TPackage package;
    package.LoadFromFile(Write("pack.dat", TestPackage()));
    const std::string before = Fs::CurrentDirectory();
    // _tmp.bmp is looked for in the test's own directory, so that has to be the current one while
    // the package is read.
    Fs::ChangeDirectory(dir.Path().string());
    TTextureManager manager;
    manager.AddTexturesFromPackage(package, "pre_", "");
    Fs::ChangeDirectory(before);
    // JPG and TGA names lose their extension and turn upper case, while the BMP keeps its own
    // case. The text entry is passed over, and "pre_" removes pre_view.
    EXPECT_EQ(manager.Names(), (std::vector<std::string>{"PHOTO", "SPRITE", "brick"}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "_tmp.bmp"));
    EXPECT_EQ(manager.GetTextureInfo("sprite", 1), GL_RGBA);
    EXPECT_EQ(manager.GetTextureInfo("photo", 1), GL_RGB);
    EXPECT_EQ(manager.GetTextureInfo("Brick", 3), 4);
    const auto events = Events(manager);
    EXPECT_EQ(events[0], "TextureManager->AddTextureByID->\"PHOTO(ID=" + std::to_string(manager.TexIDs()[0]) + ")\"");
    EXPECT_TRUE(messages.empty());
}

TEST_F(TextureManagerTest, RefusedPackagePictureIsEnteredWithoutTexture)
{
    Bytes grey = Tga(Gradient(2, 2, 3), false);
    // Byte 2 of a TGA header is the image type, and 3 means greyscale, which the loader refuses.
    grey[2] = 3;
    TPackage package;
    package.LoadFromFile(Write("pack.dat", Package({{"fine.tga", Tga(Gradient(8, 4, 4), false), ""}, {"grey.tga", grey, ""}})));
    TTextureManager manager;
    manager.AddTexturesFromPackage(package, "", "");
    EXPECT_EQ(messages, std::vector<std::string>{"Couldn't load TGA. Only 24 and 32bit TGA supported."});
    EXPECT_EQ(manager.GetTextureInfo("grey", 4), 0);
    // "fine" is loaded first, so a size left over from it would show here as 8.
    EXPECT_EQ(manager.GetTextureInfo("grey", 2), 0); // not the size of "fine"
    EXPECT_EQ(manager.GetTextureInfo("fine", 2), 8);
}

TEST_F(TextureManagerTest, PackageGroupFilterComparesExactly)
{
    TPackage package;
    package.LoadFromFile(Write("pack.dat", TestPackage()));
    TTextureManager manager;
    manager.AddTexturesFromPackage(package, "", "g1");
    EXPECT_EQ(manager.Names(), (std::vector<std::string>{"PHOTO", "SPRITE", "PRE_VIEW"}));
    TTextureManager none;
    // Names ignore case but groups don't: "G1" selects nothing.
    none.AddTexturesFromPackage(package, "", "G1");
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(TextureManagerTest, SinglePackageEntriesLoadAsTgaOrJpgOnly)
{
    TPackage package;
    package.LoadFromFile(Write("pack.dat", TestPackage()));
    TTextureManager manager;
    // The entry is found without regard to case, and the given name is kept with its extension,
    // unlike names taken from a directory.
    EXPECT_EQ(manager.AddTexture("SPRITE.TGA", "sprite.tga", package, false), 0);
    EXPECT_EQ(manager.GetTextureInfo("sprite.tga", 2), 4);
    EXPECT_EQ(manager.GetTextureInfo("sprite.tga", 3), 2);
    EXPECT_EQ(manager.AddTexture("photo.jpg", "photo.jpg", package, false), 1);
    EXPECT_EQ(manager.AddTexture("photo.jpg", "PHOTO.JPG", package, false), 1);
    try {
        manager.AddTexture("brick.bmp", "brick.bmp", package, false);
        FAIL() << "a bitmap entry must be refused";
    } catch (const DworpError& e) {
        EXPECT_STREQ(e.what(), "TTextureManager->AddTexture->Only JPG or TGA can be loaded from package!");
    }
    // The name was entered before the error was raised and stays, with an info entry beside it so
    // that both lists keep the same length. No event is logged for it.
    EXPECT_EQ(manager.IndexOf("brick.bmp"), 2);
    EXPECT_EQ(manager.Info().size(), 3u);
    EXPECT_EQ(Events(manager), (std::vector<std::string>{"TextureManager->AddTexture->\"sprite\"",
                                   "TextureManager->AddTexture->\"photo\"",
                                   "TextureManager->AddTexture->\"PHOTO.JPG\"->Already in list"}));
}

TEST_F(TextureManagerTest, DrawingPutsTheBottomRowAtTheLargerY)
{
    TTextureManager manager;
    manager.AddTexture(tga, "glyphs", false); // 4 x 4
    struct TCase {
        std::function<void()> Draw;
        float X0, Y0, X1, Y1, S0, S1, T0, T1;
    };
    // Centred with scale 2, the 4 x 4 picture is 8 wide and runs from 100 - 4 to 100 + 4. The
    // centred part of 20 x 10 at (50, 60) runs from 40 to 60 and from 55 to 65. The four texture
    // bounds are passed as S0, S1, T0, T1 and all differ, so mixed-up arguments show.
    const std::vector<TCase> cases = {
        {[&] { manager.DrawTexture("glyphs", 10, 20, 0); }, 10, 20, 14, 24, 0, 1, 0, 1},
        {[&] { manager.DrawTextureCentered("glyphs", 100, 100, 0, 2); }, 96, 96, 104, 104, 0, 1, 0, 1},
        {[&] { manager.DrawTextureSized("glyphs", 10, 20, 0, 30, 40); }, 10, 20, 40, 60, 0, 1, 0, 1},
        {[&] { manager.DrawTextureID(manager.TexIDs()[0], 1, 2, 0, 3, 4); }, 1, 2, 4, 6, 0, 1, 0, 1},
        {[&] { manager.DrawTextureIDPart(manager.TexIDs()[0], 1, 2, 0, 3, 4, 0.25f, 0.5f, 0.125f, 0.75f); }, 1, 2, 4,
            6, 0.25f, 0.5f, 0.125f, 0.75f},
        {[&] { manager.DrawTexturePartCentered("glyphs", 50, 60, 0, 20, 10, 0.25f, 0.5f, 0.125f, 0.75f); }, 40, 55,
            60, 65, 0.25f, 0.5f, 0.125f, 0.75f},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        const auto quads = CaptureQuads(c.Draw);
        ASSERT_EQ(quads.size(), 1u) << "case " << i;
        const auto& q = quads[0];
        // (S0,T0) at (X, Y+H), (S0,T1) at (X, Y), (S1,T1) at (X+W, Y), (S1,T0) at (X+W, Y+H).
        const float expected[4][4] = {
            {c.X0, c.Y1, c.S0, c.T0}, {c.X0, c.Y0, c.S0, c.T1}, {c.X1, c.Y0, c.S1, c.T1}, {c.X1, c.Y1, c.S1, c.T0}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(q[k].X, expected[k][0]) << "case " << i << " vertex " << k;
            EXPECT_FLOAT_EQ(q[k].Y, expected[k][1]) << "case " << i << " vertex " << k;
            EXPECT_FLOAT_EQ(q[k].S, expected[k][2]) << "case " << i << " vertex " << k;
            EXPECT_FLOAT_EQ(q[k].T, expected[k][3]) << "case " << i << " vertex " << k;
        }
    }
    EXPECT_TRUE(CaptureQuads([&] { manager.DrawTexture("unknown", 0, 0, 0); }).empty());
}

TEST(ExtensionListTest, MatchesWholeNamesIgnoringCase)
{
    // The double space leaves an empty name between two others, which must not make the empty
    // query match.
    const char* list = "GL_ARB_multitexture GL_EXT_abgr  GL_ARB_texture_compression";
    EXPECT_TRUE(ExtensionListed(list, "gl_arb_texture_compression"));
    EXPECT_TRUE(ExtensionListed(list, "GL_ARB_multitexture"));
    EXPECT_FALSE(ExtensionListed(list, "GL_ARB_texture"));
    EXPECT_FALSE(ExtensionListed(list, ""));
    EXPECT_FALSE(ExtensionListed(nullptr, "GL_EXT_abgr"));
    std::string many;
    for (int i = 0; i < 600; ++i)
        many += "GL_X_" + std::to_string(i) + " ";
    // Numbering starts at 0, so GL_X_511 is the 512th name and the last one kept; the remaining 88
    // are dropped.
    EXPECT_TRUE(ExtensionListed(many.c_str(), "GL_X_511"));
    EXPECT_FALSE(ExtensionListed(many.c_str(), "GL_X_512")); // the table holds 512 names
}

} // namespace
