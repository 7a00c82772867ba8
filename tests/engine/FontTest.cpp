/*
 * Draws text with a textured bitmap font into OpenGL's feedback buffer and checks the vertices,
 * colours and texture coordinates that come back, along with the GL state left behind. Before each
 * test the fixture writes a small sheet into its own temporary directory and points the global
 * texture manager at one of its own; metrics files are written when a test asks for them. The GL
 * context is shared, so state set by one test reaches the next unless it is put back.
 */
#include "EngineTestData.h"
#include "GLTestContext.h"

#include "Error.h"
#include "MessageBox.h"
#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

using namespace TestData;

namespace {

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGLContext(); }
    void SetUp() override
    {
        MessageBox::SetHook([](const std::string&) {});
        sheet = dir.File("font.tga");
        WriteFile(sheet, Tga(Gradient(32, 32, 4), false)); // cells of 2 x 2 pixels
        // The font registers its sheet through this global, so it must point to the fixture's
        // manager before a TTexFont is built, and go back before that manager is destroyed.
        previous = TextureManager;
        TextureManager = &manager;
    }
    void TearDown() override
    {
        TextureManager = previous;
        MessageBox::SetHook(nullptr);
    }

    // Metrics with every glyph `width` wide except the given ones.
    std::string Metrics(uint8_t width, std::initializer_list<std::pair<int, uint8_t>> special = {}, size_t size = 256)
    {
        // One byte per glyph, indexed by character code. Each call overwrites the same font.fnt,
        // and codes in special must be below size.
        Bytes bytes(size, static_cast<char>(width));
        for (const auto& [c, w] : special)
            bytes[static_cast<size_t>(c)] = static_cast<char>(w);
        WriteFile(dir.Path() / "font.fnt", bytes);
        return dir.File("font.fnt");
    }

    static GLint Integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    TTempDir dir;
    std::string sheet;
    TTextureManager manager;
    TTextureManager* previous = nullptr;
};

TEST_F(FontTest, WidthsComeFromTheMetricsDividedByScale)
{
    // The scale divides the stored width: 20 / 2 = 10. TextWidth adds one unit of spacing after
    // each glyph, so "A" measures 11.
    TTexFont font(sheet, Metrics(8, {{'A', 20}}), 2);
    EXPECT_FLOAT_EQ(font.Widths()['A'], 10);
    EXPECT_FLOAT_EQ(font.Widths()['B'], 4);
    EXPECT_FLOAT_EQ(font.TextWidth(""), 0);
    EXPECT_FLOAT_EQ(font.TextWidth("A"), 11);
    EXPECT_FLOAT_EQ(font.TextWidth("AB\xE4"), 11 + 5 + 5); // bytes above 127 are glyphs too
    EXPECT_EQ(font.TextureName(), "font.tga");
    EXPECT_EQ(manager.IndexOf("font.tga"), 0);
}

TEST_F(FontTest, WithoutMetricsEveryGlyphIsSixteenWide)
{
    // The scale of 2 leaves the fallback width alone: two glyphs measure 2 * (16 + 1) = 34, and
    // the pen moves 17 for a quad 16 wide.
    TTexFont font(sheet, dir.File("missing.fnt"), 2);
    EXPECT_FLOAT_EQ(font.Widths()[0], 16);
    EXPECT_FLOAT_EQ(font.Widths()[255], 16);
    EXPECT_FLOAT_EQ(font.TextWidth("ab"), 34);
    const auto quads = CaptureQuads([&] { font.DrawTextWhite("ab", {0, 0, 0}, 1, false); });
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[1][0].X - quads[0][0].X, 17);
    EXPECT_FLOAT_EQ(quads[0][2].X - quads[0][0].X, 16);
}

TEST_F(FontTest, ShortMetricsFileIsAReadErrorNamingTheFile)
{
    const std::string metrics = Metrics(8, {}, 255);
    try {
        TTexFont font(sheet, metrics, 1);
        FAIL() << "a 255-byte metrics file was taken";
    } catch (const InOutError& error) {
        EXPECT_EQ(std::string(error.what()), metrics + ": Stream read error");
    }
}

TEST_F(FontTest, GlyphQuadSpansItsCentredCell)
{
    TTexFont font(sheet, Metrics(8, {{'A', 20}}), 2);
    const auto quads = CaptureQuads([&] { font.DrawTextWhite("AA", {100, 200, 0}, 1, false); });
    ASSERT_EQ(quads.size(), 2u);
    // Code 65 sits in column 1, row 4 of the 16 x 16 cells, so cx is 0.0625 and cy 0.25. The glyph
    // takes 10 of the cell's 16 units and is centred, hence it starts at 3 and ends at 13; a unit
    // is 1/256 of the sheet, and the right edge reaches 1/512 further.
    const float cx = (65 % 16) / 16.0f, cy = (65 / 16) / 16.0f;
    const float s0 = cx + 3.0f / 256, s1 = cx + 13.0f / 256 + 1.0f / 512;
    const auto& q = quads[0];
    const float expected[4][4] = {{100, 200, s0, 1 - cy}, {110, 200, s1, 1 - cy}, {110, 216, s1, 1 - cy - 0.0625f},
        {100, 216, s0, 1 - cy - 0.0625f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(q[k].X, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(q[k].Y, expected[k][1]) << k;
        EXPECT_NEAR(q[k].S, expected[k][2], 1e-6) << k;
        EXPECT_NEAR(q[k].T, expected[k][3], 1e-6) << k;
    }
    EXPECT_FLOAT_EQ(quads[1][0].X, 111); // the pen moved 10 + 1
    EXPECT_FLOAT_EQ(q[0].R, 1);          // white
}

TEST_F(FontTest, CenteredTextStartsHalfItsScaledWidthLeft)
{
    // 99 plus one unit of spacing measures 100, and scaling by 2 makes 200; half of that puts the
    // start at 500 - 100 = 400. The quad is only 198 wide because it leaves out the spacing.
    TTexFont font(sheet, Metrics(8, {{'x', 99}}), 1);
    ASSERT_FLOAT_EQ(font.TextWidth("x"), 100);
    const auto quads = CaptureQuads([&] { font.DrawTextCentered("x", {500, 300, 0}, 2, false); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0][0].X, 400);
    EXPECT_FLOAT_EQ(quads[0][1].X, 400 + 99 * 2);
    EXPECT_FLOAT_EQ(quads[0][2].Y, 300 + 16 * 2);
}

TEST_F(FontTest, ShadowIsBlackAtHalfAlphaAndOffset)
{
    TTexFont font(sheet, Metrics(8), 1);
    const auto quads =
        CaptureQuads([&] { font.DrawText("a", {10, 20, 0}, {0.25f, 0.5f, 0.75f}, 0.8f, 2, true); });
    ASSERT_EQ(quads.size(), 2u);
    const auto& shadow = quads[0];
    const auto& text = quads[1];
    EXPECT_FLOAT_EQ(shadow[0].R, 0);
    EXPECT_FLOAT_EQ(shadow[0].G, 0);
    EXPECT_FLOAT_EQ(shadow[0].B, 0);
    EXPECT_FLOAT_EQ(shadow[0].A, 0.5f);
    EXPECT_FLOAT_EQ(text[0].R, 0.25f);
    EXPECT_FLOAT_EQ(text[0].G, 0.5f);
    EXPECT_FLOAT_EQ(text[0].B, 0.75f);
    EXPECT_NEAR(text[0].A, 0.8f, 1e-6);
    // 1.5 x Size inside the frame already scaled by Size.
    EXPECT_FLOAT_EQ(shadow[0].X - text[0].X, 1.5f * 2 * 2);
    EXPECT_FLOAT_EQ(shadow[0].Y - text[0].Y, 1.5f * 2 * 2);
    EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_TRUE);
}

TEST_F(FontTest, WhiteShadowIsBlackThenTextWhite)
{
    TTexFont font(sheet, Metrics(8), 1);
    const auto quads = CaptureQuads([&] { font.DrawTextWhite("a", {10, 20, 0}, 1, true); });
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0][0].R, 0);
    // Here the shadow is opaque, unlike the half-alpha one of DrawText.
    EXPECT_FLOAT_EQ(quads[0][0].A, 1);
    EXPECT_FLOAT_EQ(quads[1][0].R, 1);
    EXPECT_FLOAT_EQ(quads[0][0].X - quads[1][0].X, 1.5f);
}

TEST_F(FontTest, BlendingStaysOnOnlyForFullAlpha)
{
    TTexFont font(sheet, Metrics(8), 1);
    // Switched off first, so the checks show what the draw calls themselves leave behind.
    glDisable(GL_BLEND);
    font.DrawText("a", {0, 0, 0}, {1, 1, 1}, 0.5f, 1, false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    font.DrawText("a", {0, 0, 0}, {1, 1, 1}, 1.0f, 1, false);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    // Put back for later tests, which use the same context.
    glDisable(GL_BLEND);
}

TEST_F(FontTest, BindsTheSheetWithAlphaTesting)
{
    TTexFont font(sheet, Metrics(8), 1);
    glDisable(GL_ALPHA_TEST);
    font.DrawTextWhite("a", {0, 0, 0}, 1, false);
    // The manager is new for each test, so the sheet is its first texture.
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D)), manager.TexIDs()[0]);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    // DrawTextWhite leaves the list base set, whereas DrawText3D resets it to 0.
    EXPECT_EQ(static_cast<uint32_t>(Integer(GL_LIST_BASE)), font.ListBase());
}

TEST_F(FontTest, Text3DFlipsYAndResetsTheListBase)
{
    TTexFont font(sheet, Metrics(8), 1);
    glColor4f(0.2f, 0.4f, 0.6f, 0.8f);
    const auto quads = CaptureQuads([&] { font.DrawText3D("a", {10, 500, 0}, 2); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0][0].Y, 500);
    // The glyph extends 16 * 2 = 32 below its position, where the other draw calls go up.
    EXPECT_FLOAT_EQ(quads[0][2].Y, 500 - 32);
    EXPECT_FLOAT_EQ(quads[0][0].G, 0.4f); // drawn in the current colour
    EXPECT_EQ(Integer(GL_LIST_BASE), 0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1);
}

TEST_F(FontTest, EmptyTextDrawsNothingAndShortPositionsAreRangeErrors)
{
    TTexFont font(sheet, Metrics(8), 1);
    EXPECT_TRUE(CaptureQuads([&] {
        font.DrawTextWhite("", {0, 0, 0}, 1, true);
        font.DrawText("", {0, 0, 0}, {1, 1, 1}, 1, 1, true);
    }).empty());
    // A call that throws must not leave a pushed matrix behind, so the stack depth is compared
    // afterwards.
    const GLint depth = Integer(GL_MODELVIEW_STACK_DEPTH);
    EXPECT_THROW(font.DrawTextWhite("a", {1, 2}, 1, false), RangeError);
    EXPECT_THROW(font.DrawText("a", {1, 2, 3}, {1, 1}, 1, 1, false), RangeError);
    EXPECT_THROW(font.DrawText3D("a", std::vector<float>{1, 2}, 1), RangeError);
    EXPECT_THROW(font.DrawTextCentered("a", {1, 2}, 1, false), RangeError);
    EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), depth);
}

TEST_F(FontTest, DestructorDeletesTheLists)
{
    uint32_t base = 0;
    {
        TTexFont font(sheet, Metrics(8), 1);
        base = font.ListBase();
        // The font owns 256 display lists, one per character code, so base + 255 is the last.
        EXPECT_TRUE(glIsList(base + 255));
    }
    EXPECT_FALSE(glIsList(base));
    EXPECT_FALSE(glIsList(base + 255));
}

TEST_F(FontTest, LargerSheetsKeepTheSameCoordinates)
{
    // Overwrites SetUp's sheet before the font loads it. Code 17 is column 1, row 1; a width of 16
    // fills the cell, so S starts at 1/16 with no inset.
    WriteFile(sheet, Tga(Gradient(512, 512, 4), false));
    TTexFont font(sheet, Metrics(16), 1);
    const auto quads = CaptureQuads([&] { font.DrawTextWhite("\x11", {0, 0, 0}, 1, false); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0][0].S, 1.0f / 16, 1e-6);
    EXPECT_NEAR(quads[0][0].T, 1 - 1.0f / 16, 1e-6);
    EXPECT_EQ(manager.GetTextureInfo("font.tga", 2), 512);
}

} // namespace
