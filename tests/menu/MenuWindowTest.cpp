// The menu pages and screens drawn offscreen with the baked pictures; the
// checks read pixels of a 1024 x 768 framebuffer, so one unit is one pixel.
#define GL_GLEXT_PROTOTYPES 1

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "FileSystem.h"
#include "GLTestContext.h"
#include "HighScores.h"
#include "Menu.h"
#include "PackageUnit.h"
#include "ScenarioSet.h"
#include "Services.h"
#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Plain ints rather than bytes, so that differences between two pixels can be negative and sums
// can pass 255.
struct Rgb {
    int R, G, B;
    int Sum() const { return R + G + B; }
};

// Framebuffer, textures and font are loaded once for the suite, while services, game and preview
// texture are made anew for each test. The framebuffer stays bound throughout, so drawing and
// pixel reads use the same picture.
class MenuWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The context must exist before the first GL call below.
        EnsureGLContext();
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        GLuint buffers[2];
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1024, 768);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        // The tests draw with depth testing on, which needs a depth buffer of the same size as the
        // colour buffer.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 1024, 768);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

        // Remembered before the change of directory, so that TearDownTestSuite can put it back.
        before = std::filesystem::current_path();
        Fs::ChangeDirectory(std::filesystem::path(DWORP_DATA_DIR).parent_path().string());
        textures = std::make_unique<TTextureManager>();
        // The global only borrows the object; the unique_ptr owns it. TearDownTestSuite therefore
        // clears the globals before it frees the font and the textures.
        TextureManager = textures.get();
        textures->AddTexturesFromDir("data\\textures", "*.*", false, "");
        textures->AddTexturesFromDir("data\\language\\English", "*.tga", false, "");
        font = std::make_unique<TTexFont>("data\\font.tga", "data\\font.fnt", 1.95f);
        MainFont = font.get();

    }

    static void TearDownTestSuite()
    {
        MainFont = nullptr;
        TextureManager = nullptr;
        font.reset();
        textures.reset();
        std::filesystem::current_path(before);
    }

    void SetUp() override
    {
        ResetGameGlobals();
        DestroyServices();
        // Made afresh after the reset, so that scores, marks and menu fields changed by one test
        // do not reach the next.
        CreateServices();
        game = std::make_unique<TDworpatron>(nullptr);
        Game = game.get();
        game->FScenarioSets.push_back(std::make_unique<TDworpScenarioSet>());
        // A plain green preview, easy to find on the screen; the set owns it.
        const std::vector<unsigned char> green = [] {
            std::vector<unsigned char> texels;
            // Sixteen opaque green texels of four bytes each, as many as the 4 x 4 upload below
            // reads.
            for (int i = 0; i < 16; ++i)
                texels.insert(texels.end(), {0, 255, 0, 255});
            return texels;
        }();
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &greenPreview);
        glBindTexture(GL_TEXTURE_2D, greenPreview);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, green.data());
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps; without
        // this line the texture would be incomplete and would not show.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        game->FScenarioSets.back()->PreviewTexture = greenPreview;
        game->FScenarioSets.back()->DisplayName = "Green Valley";
        HighScores->SetDefaults();
        StoryScores->Order = 1;
        StoryScores->SetDefaults();
        // No marks to begin with, so that a first rendering can serve as the unmarked picture.
        HighScores->HighlightIndex = -1;
        StoryScores->HighlightIndex = -1;
        Language = "English";
        GameInProgress = false;
        Menu->FScreen = 0;
        Menu->FMainItem = 1;

        // The game's start-up state.
        glViewport(0, 0, 1024, 768);
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a later picture at the same depth cover an earlier one.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        ClearTo(1, 0, 1);
    }

    void TearDown() override
    {
        // The global is cleared before its object goes, and the game is destroyed while the
        // services still exist.
        Game = nullptr;
        game.reset();
        DestroyServices();
    }

    static void ClearTo(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The pixel at (x, y) of the virtual screen, y downwards.
    static Rgb Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        // GL counts rows from the bottom, so y 0 on the virtual screen is row 767 of the
        // framebuffer.
        glReadPixels(x, 767 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    // Magenta is the colour Render clears to, so a pixel still close to it was not drawn over. The
    // limits leave room for small rounding.
    static bool IsMagenta(Rgb c) { return c.R > 240 && c.G < 15 && c.B > 240; }

    // Returns the rows as GL delivers them, bottom row first; Differences and SaveForLooking turn
    // them round.
    static std::vector<unsigned char> Grab()
    {
        std::vector<unsigned char> pixels(1024 * 768 * 4);
        glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        SaveForLooking(pixels);
        return pixels;
    }

    // How many pixels of a box differ between two renderings.
    static int Differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x0, int y0,
        int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Boxes are given with y downwards, hence the flip: y 0 is the last row of the
                // array. The right and lower edges are not part of the box, and alpha is not
                // compared.
                const size_t i = (static_cast<size_t>(767 - y) * 1024 + static_cast<size_t>(x)) * 4;
                if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
                    ++count;
            }
        return count;
    }

    // Clears, draws the current page once and waits for GL to finish. The picture stays in the
    // framebuffer, so Pixel reads from this rendering until the next one.
    std::vector<unsigned char> Render()
    {
        ClearTo(1, 0, 1);
        Menu->RenderMenu();
        glFinish();
        return Grab();
    }

    // With DWORP_MENU_SHOTS set to a directory, every rendering is kept there
    // as a PPM picture to look at.
    static void SaveForLooking(const std::vector<unsigned char>& pixels)
    {
        const char* dir = std::getenv("DWORP_MENU_SHOTS");
        if (dir == nullptr)
            return;
        // Counts on across the tests of a run, so that several renderings in one test get
        // different file names.
        static int number = 0;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ofstream out(std::string(dir) + "/" + name + "_" + std::to_string(number++) + ".ppm", std::ios::binary);
        out << "P6\n1024 768\n255\n";
        // PPM wants the top row first, so the rows are written from the last to the first. Three
        // of the four bytes are written, because the format has no alpha.
        for (int y = 767; y >= 0; --y)
            for (int x = 0; x < 1024; ++x)
                out.write(reinterpret_cast<const char*>(&pixels[(static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)) * 4]), 3);
    }

    static inline GLuint frameBuffer = 0;
    static inline GLuint greenPreview = 0;
    static inline std::unique_ptr<TTextureManager> textures;
    static inline std::unique_ptr<TTexFont> font;
    static inline std::filesystem::path before;
    std::unique_ptr<TDworpatron> game;
};

TEST_F(MenuWindowTest, EveryPageCoversTheWholeScreen)
{
    for (int32_t screen : {0, 1, 2, 3}) {
        Menu->FScreen = screen;
        Render();
        // The four corners and the middle: a page picture that is too small or shifted would leave
        // magenta at one of them.
        for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
            EXPECT_FALSE(IsMagenta(Pixel(x, y))) << "page " << screen << " at " << x << "," << y;
    }
}

TEST_F(MenuWindowTest, MainMenuMarksTheSelectedRow)
{
    // At x 1000 no row picture lies over the band; a quarter of the way to
    // the row's edge the band adds about 0.15 to the title picture.
    for (int32_t item : {1, 3, 5}) {
        // The centre line of each main menu row, indexed by row number.
        const float centres[] = {350, 450, 500, 550, 600, 700};
        Menu->FMainItem = item;
        Render();
        const Rgb marked = Pixel(1000, static_cast<int>(centres[item]) - 12);
        // The same pixel is compared with another row marked. Row 1 needs a different partner,
        // since it would otherwise be compared with itself.
        Menu->FMainItem = item == 1 ? 2 : 1;
        Render();
        const Rgb plain = Pixel(1000, static_cast<int>(centres[item]) - 12);
        // An increase of 0.15 is about 38 of 255 in each channel, or 115 over the three, so the
        // limit of 60 leaves a good margin.
        EXPECT_GT(marked.Sum() - plain.Sum(), 3 * 20) << "row " << item;
        // The black edge line.
        Menu->FMainItem = item;
        Render();
        EXPECT_LT(Pixel(1000, static_cast<int>(centres[item]) - 19).Sum(), 30) << "row " << item;
    }
}

TEST_F(MenuWindowTest, ContinueIsListedOnlyWhileAGameRuns)
{
    Menu->FMainItem = 1;
    const auto without = Render();
    GameInProgress = true;
    const auto with = Render();
    // The row's centre line is 350, so the box spans 32 units above and below it.
    EXPECT_GT(Differences(without, with, 0, 318, 700, 382), 200);
    // The rows from "new game" down must keep their places when "continue" appears above them.
    EXPECT_EQ(Differences(without, with, 0, 400, 1024, 768), 0);
}

TEST_F(MenuWindowTest, NewGamePageShowsPreviewAndChoices)
{
    Menu->FScreen = 1;
    const auto easy = Render();
    // A point inside the preview, which has to show the green texture of the selected scenario
    // set.
    const Rgb preview = Pixel(252, 250);
    EXPECT_LT(preview.R, 20);
    EXPECT_GT(preview.G, 235);
    EXPECT_LT(preview.B, 20);

    Menu->FDifficulty = 2;
    const auto hard = Render();
    // Each choice is changed alone and compared with the rendering just before it, so a difference
    // outside that choice's row means that something else moved.
    EXPECT_GT(Differences(easy, hard, 400, 470, 800, 530), 100);
    EXPECT_EQ(Differences(easy, hard, 0, 530, 1024, 768), 0);

    Menu->FStartLevel = 4;
    const auto level4 = Render();
    EXPECT_GT(Differences(hard, level4, 400, 520, 800, 580), 20);
    EXPECT_EQ(Differences(hard, level4, 0, 0, 1024, 520), 0);

    // The start level is kept, so the caption area compared below differs only because of the
    // player count.
    TwoPlayer = true;
    const auto two = Render();
    EXPECT_GT(Differences(level4, two, 0, 0, 1024, 160), 100) << "the caption names the game";
}

TEST_F(MenuWindowTest, MatchPageShowsThePlayer2RowInBothLanguages)
{
    Menu->FScreen = 1;
    const auto single = Render();
    TwoPlayer = true;
    const auto person = Render();
    EXPECT_GT(Differences(single, person, 100, 580, 380, 620), 300) << "the row's name";
    EXPECT_GT(Differences(single, person, 380, 580, 740, 620), 100) << "its value";
    // The row's pictures reach 32 units above and below its centre line.
    EXPECT_EQ(Differences(single, person, 0, 430, 1024, 568), 0) << "the rows above stay";
    EXPECT_EQ(Differences(single, person, 0, 632, 1024, 768), 0) << "the rows below stay";

    Menu->FPlayer2 = 3;
    const auto hard = Render();
    EXPECT_GT(Differences(person, hard, 380, 580, 740, 620), 200);
    // Three boxes surround the value: the page above the row, the page below it, and the row
    // itself left of x 340. Their sum is 0 only if none of them changed.
    EXPECT_EQ(Differences(person, hard, 0, 0, 1024, 568) + Differences(person, hard, 0, 632, 1024, 768) +
            Differences(person, hard, 0, 568, 340, 632),
        0)
        << "only the value changes";

    Menu->FNewGameItem = TDworpMenu::Player2Row;
    // Read before the next Render replaces the picture, while the cursor is still on another row.
    // The height is 12 above the row's centre line at 600, as in the main menu test.
    const Rgb plain = Pixel(1000, 588);
    Render();
    EXPECT_GT(Pixel(1000, 588).Sum() - plain.Sum(), 3 * 20) << "the row is marked";

    // The same page with the German pictures, which come in a package.
    TTextureManager german;
    german.AddTexturesFromDir("data\\textures", "*.*", false, "");
    TPackage package;
    package.LoadFromFile("data\\Deutsch.dat");
    german.AddTexturesFromPackage(package, "", "");
    // The menu draws through this global, so pointing it at the second manager changes the
    // language of the pictures. It must be set back before the local manager goes out of scope.
    TextureManager = &german;
    // Back to the row marked in the earlier rendering, so that the mark does not count as a
    // difference.
    Menu->FNewGameItem = 0;
    const auto deutsch = Render();
    TextureManager = textures.get();
    EXPECT_GT(Differences(hard, deutsch, 100, 580, 380, 620), 100) << "\"Spieler 2\"";
    EXPECT_GT(Differences(hard, deutsch, 380, 580, 740, 620), 100) << "\"Computer (schwer)\"";
    // Reads the German rendering, which is still in the framebuffer although the manager has been
    // set back.
    EXPECT_FALSE(IsMagenta(Pixel(242, 600)));
}

TEST_F(MenuWindowTest, HighScorePageMarksTheNewEntryInEachList)
{
    Menu->FScreen = 2;
    const auto plain = Render();
    // Entry 3 lies three rows of 22 below 178, at 244, and the point is 8 above that. Entry 10
    // comes to 178 + 220 = 398, inside the second box below.
    const Rgb plainLeft = Pixel(20, 178 + 66 - 8);
    HighScores->HighlightIndex = 3;
    StoryScores->HighlightIndex = 10;
    const auto marked = Render();
    // Left of the panels only the band lies over the title picture.
    EXPECT_GT(Pixel(20, 178 + 66 - 8).Sum() - plainLeft.Sum(), 3 * 20);
    // The left half of the page belongs to HighScores and the right half to StoryScores, so each
    // box sees only its own list's mark.
    EXPECT_GT(Differences(plain, marked, 0, 160, 490, 280), 1000);
    EXPECT_GT(Differences(plain, marked, 490, 380, 960, 420), 1000);
    EXPECT_EQ(Differences(plain, marked, 0, 600, 1024, 768), 0);
}

TEST_F(MenuWindowTest, LoadingScreenShowsThePreviewOnlyWhenGiven)
{
    Menu->DrawLoadingScreen({"Lade Hiscore", "Loading hiscore"}, 0);
    glFinish();
    const auto without = Grab();
    // Texture 0 means no preview. The green one would give a difference of about 255 between the
    // channels here.
    EXPECT_LT(Pixel(168, 568).G - Pixel(168, 568).R, 200);
    Menu->DrawLoadingScreen({"Lade Hiscore", "Loading hiscore"}, greenPreview);
    glFinish();
    EXPECT_GT(Pixel(168, 568).G, 235);
    EXPECT_LT(Pixel(168, 568).R, 20);
    Language = "Deutsch";
    // Again without a preview, so that this picture and the first one may differ only in the text.
    // The first string of the pair is the German one.
    Menu->DrawLoadingScreen({"Lade Hiscore", "Loading hiscore"}, 0);
    glFinish();
    const auto german = Grab();
    EXPECT_GT(Differences(without, german, 40, 680, 500, 730), 50) << "the German text is another";
    EXPECT_EQ(Differences(without, german, 0, 0, 1024, 430), 0);
}

TEST_F(MenuWindowTest, StoryStartScreenShowsTheLevel)
{
    game->FStory.Levels = {{"a.ini", 120000, 40}};
    game->FStory.LevelIndex = 0;
    // The argument selects between the loading view and the start view of the same level; the
    // second view must add or change the text compared below.
    Menu->ShowScenarioScreen(true);
    glFinish();
    const auto loading = Grab();
    EXPECT_GT(Pixel(208, 368).G, 235);
    Menu->ShowScenarioScreen(false);
    glFinish();
    const auto start = Grab();
    EXPECT_GT(Differences(loading, start, 40, 590, 700, 680), 300) << "title, time and goal";
}

TEST_F(MenuWindowTest, StoryEndOffersTheNameOnlyWhenTheRunRanks)
{
    Menu->FScreen = 3;
    Menu->FStoryEntryQualifies = false;
    const auto noEntry = Render();
    Menu->FStoryEntryQualifies = true;
    NameText = "ANN";
    const auto entry = Render();
    EXPECT_GT(Differences(noEntry, entry, 250, 410, 600, 480), 200) << "the name line";
}

TEST_F(MenuWindowTest, StoryEndStarsFall)
{
    Menu->FScreen = 3;
    StarParticles[0]->Emit(MakeVector(12.5f, 12.5f, 0), 20, false);
    // Checked before the first particle is read, since indexing an empty list would be undefined.
    ASSERT_FALSE(StarParticles[0]->FParticles.empty());
    const TVector3 start = StarParticles[0]->FParticles[0].Position;
    // Nothing but the page is drawn between the two readings, so it is the rendering itself that
    // moves the stars.
    for (int i = 0; i < 20; ++i)
        Render();
    const TVector3 later = StarParticles[0]->FParticles[0].Position;
    EXPECT_NE(start.x, later.x);
}

struct BarCase {
    float value;
    int probeX;        // a pixel inside the fill near its right end
    Rgb expected;
};

TEST_F(MenuWindowTest, ProgressBarShadesFromRedToTheFillColour)
{
    // The bar is 200 wide from x 100, so 50 of 100 ends at 200 and is probed at 198. That is 0.49
    // of the full width, and mixing red to green by this share gives about 130 and 125. For 10 the
    // probe at 118 is 0.09 along, giving 232 and 23.
    const BarCase cases[] = {
        {100, 298, {0, 255, 0}},   // full: green end
        {50, 198, {130, 125, 0}},  // half: yellow at the end
        {10, 118, {232, 23, 0}},   // nearly empty: red
    };
    for (const BarCase& c : cases) {
        // Cleared to blue, a colour the bar does not use, so the low blue value checked below
        // shows that the bar covers the pixel.
        ClearTo(0, 0, 1);
        glDisable(GL_CULL_FACE); // as in the frames' overlays
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Swapping bottom and top makes y run downwards, so the bar's position is given in pixels
        // from the upper left corner.
        glOrtho(0, 1024, 768, 0, -1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        TDworpMenu::DrawProgressBar(MakeVector(100, 100, 0.1f), 200, 20, 100, c.value);
        glFinish();
        Grab();
        // y 110 is half way down the bar, which is 20 high from y 100, clear of the frame above
        // and below.
        const Rgb end = Pixel(c.probeX, 110);
        EXPECT_NEAR(end.R, c.expected.R, 30) << c.value;
        EXPECT_NEAR(end.G, c.expected.G, 30) << c.value;
        EXPECT_LT(end.B, 20);
        EXPECT_GT(Pixel(100, 110).R, 230) << "the left end is red";
        EXPECT_GT(Pixel(99, 110).Sum(), 700) << "a white one-pixel frame";
        // A full bar has no empty part; in the other cases x 299, the last pixel inside the frame,
        // lies beyond the fill.
        if (c.value < 100) {
            const Rgb empty = Pixel(299, 110);
            EXPECT_LT(empty.R + empty.G, 20) << "the dark background over the frame";
        }
    }
}

} // namespace
