// The wells drawn into an offscreen picture of the game's default window
// size, checked where the camera puts each cell. Every model is drawn in
// full here; FastDrawingTest holds the fast path to these pictures.
#include "SceneSetup.h"

#include "game/GameFixture.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

using PlayScene::TRgb;

namespace {

constexpr int Width = 800;
constexpr int Height = 600;
const TRgb Wall = {0, 0, 255};

struct TView {
    int X, Y, W, H;
    double Aspect;
};
const TView SinglePlayerView = {0, 0, Width, Height, double(Width) / Height};

// Window position of a point of the well (column, row as the cells count
// them), through the fixed camera.
void OnScreen(const TView& view, float column, float row, int& x, int& y)
{
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    const double ex = column - 2.5, ey = 6.0 - row, distance = 20.0;
    x = view.X + static_cast<int>((f / view.Aspect * ex / distance + 1.0) / 2.0 * view.W);
    y = view.Y + static_cast<int>((f * ey / distance + 1.0) / 2.0 * view.H);
}

// Share of the pixels within `radius` of a point of the well that pass `test`.
double Share(const PlayScene::TOffscreen& picture, const TView& view, float column, float row, int radius,
    const std::function<bool(TRgb)>& test)
{
    int cx = 0, cy = 0, hits = 0, all = 0;
    OnScreen(view, column, row, cx, cy);
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            ++all;
            hits += test(picture.Pixel(x, y)) ? 1 : 0;
        }
    return static_cast<double>(hits) / all;
}

bool IsWall(TRgb p) { return p.R < 30 && p.G < 30 && p.B > 220; }
bool NotWall(TRgb p) { return !IsWall(p); }

class PlaygroundDrawing : public GameFixture {
protected:
    void SetUp() override
    {
        PlayScene::EnsureContext();
        PlayScene::LoadGameData(DWORP_TEST_BIN_DIR);
        GameFixture::SetUp();
        PlayScene::FillScenarioSet(*game->FScenarioSets[0], Wall);
        game->FFrameTime = 0.0f;
        GameOver = true; // no falling pair unless a test asks for one
        DetailSP = "high";
        FastDraw = false;
        picture = std::make_unique<PlayScene::TOffscreen>(Width, Height);
        SetStartUpGLState();
    }

    void TearDown() override
    {
        picture.reset();
        GameFixture::TearDown();
    }

    void DrawSinglePlayer()
    {
        game->DrawSinglePlayerScene(Width, Height);
        picture->Read();
        // DWORP_PICTURES=dir keeps each test's picture to look at.
        if (const char* dir = std::getenv("DWORP_PICTURES"))
            picture->SavePpm(std::string(dir) + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm");
    }

    std::unique_ptr<PlayScene::TOffscreen> picture;
};

struct TColourCase {
    const char* Name;
    uint8_t Colour;
    std::function<bool(TRgb)> Looks;
};

class DworpColour : public PlaygroundDrawing, public testing::WithParamInterface<TColourCase> {};

TEST_P(DworpColour, ShowsItsColourAtItsCell)
{
    const TColourCase& c = GetParam();
    game->FPlayground[0][2][11].Colour = c.Colour;
    DrawSinglePlayer();
    // Body, eyes and reflection: most of the cell, not all of it, is the body's colour.
    EXPECT_GT(Share(*picture, SinglePlayerView, 2, 11, 12, c.Looks), 0.4) << c.Name;
    // The cells around it show the scenery.
    EXPECT_GT(Share(*picture, SinglePlayerView, 4, 11, 6, IsWall), 0.99) << c.Name;
    EXPECT_GT(Share(*picture, SinglePlayerView, 2, 8, 6, IsWall), 0.99) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Colours, DworpColour,
    testing::Values(
        TColourCase{"red", 1, [](TRgb p) { return p.R > 100 && p.R > 2 * p.G && p.R > 2 * p.B; }},
        TColourCase{"green", 2, [](TRgb p) { return p.G > 100 && p.G > p.R + 60 && p.G > p.B; }},
        TColourCase{"blue", 3, [](TRgb p) { return p.B > 100 && p.B > p.R + 40 && p.B > p.G + 20 && p.R + p.G > 60; }},
        TColourCase{"yellow", 5, [](TRgb p) { return p.R > 100 && p.G > 100 && p.B < p.R / 2; }},
        TColourCase{"black", 7 - 1, [](TRgb p) { return p.R < 110 && p.G < 110 && p.B < 140 && !IsWall(p); }}),
    [](const testing::TestParamInfo<TColourCase>& info) { return info.param.Name; });

TEST_F(PlaygroundDrawing, DworpMirrorsTheReflectionMap)
{
    // A map white in its upper half: what faces up mirrors white, what faces down black.
    TDworpScenarioSet& set = *game->FScenarioSets[0];
    glDeleteTextures(1, &set.ReflectionTexture);
    set.ReflectionTexture = PlayScene::SkyTexture();
    game->FPlayground[0][3][12].Colour = 1;
    DrawSinglePlayer();
    int cx = 0, cy = 0, upper = 0, lower = 0, unused = 0;
    OnScreen(SinglePlayerView, 3.35f, 12, cx, cy);
    OnScreen(SinglePlayerView, 3.35f, 11.75f, unused, upper);
    OnScreen(SinglePlayerView, 3.35f, 12.25f, unused, lower);
    const TRgb up = picture->Pixel(cx, upper), down = picture->Pixel(cx, lower);
    EXPECT_GT(up.G, down.G + 60);
    EXPECT_GT(down.R, 100); // still the red dworp below
}

TEST_F(PlaygroundDrawing, VanishingDworpIsSmaller)
{
    auto area = [&](float vanish) {
        for (auto& column : game->FPlayground[0])
            for (TCell& cell : column)
                cell = TCell{};
        game->FPlayground[0][2][10].Colour = 1;
        game->FPlayground[0][2][10].Vanish = vanish;
        DrawSinglePlayer();
        return Share(*picture, SinglePlayerView, 2, 10, 30, NotWall);
    };
    const double full = area(0.0f);
    const double half = area(0.5f);
    EXPECT_GT(full, 0.15);
    // Half the size is a quarter of the area.
    EXPECT_GT(half, full * 0.15);
    EXPECT_LT(half, full * 0.4);
    // Drawing with no time passed shrinks nothing.
    EXPECT_FLOAT_EQ(game->FPlayground[0][2][10].Vanish, 0.5f);
}

TEST_F(PlaygroundDrawing, DworpThatFinishesVanishingIsNotDrawnAndLeavesItsCell)
{
    game->FFrameTime = 1.0f;
    game->FPlayground[0][2][10].Colour = 1;
    game->FPlayground[0][2][10].Vanish = 0.015f;
    DrawSinglePlayer();
    EXPECT_GT(Share(*picture, SinglePlayerView, 2, 10, 12, IsWall), 0.99);
    EXPECT_EQ(game->FPlayground[0][2][10].Colour, 0);
    EXPECT_EQ(game->FPlayground[0][2][10].Vanish, 0.0f);
}

TEST_F(PlaygroundDrawing, WithoutSceneryAnEmptyCellIsTheClearColour)
{
    glDeleteLists(game->FScenarioSets[0]->SceneryList, 1);
    game->FScenarioSets[0]->SceneryList = 0;
    DrawSinglePlayer();
    const TRgb p = picture->Pixel(Width / 2, Height / 2);
    EXPECT_EQ(p.R + p.G + p.B, 0);
}

TEST_F(PlaygroundDrawing, FallingPairOnlyWhileTheGameIsOn)
{
    Pair(0, 1, 4.5f, 3, 0, 0); // two red dworps side by side, between rows 4 and 5
    auto red = [](TRgb p) { return p.R > 100 && p.R > 2 * p.G && p.R > 2 * p.B; };
    GameOver = false;
    DrawSinglePlayer();
    EXPECT_GT(Share(*picture, SinglePlayerView, 1, 4.5f, 10, red), 0.4);
    EXPECT_GT(Share(*picture, SinglePlayerView, 2, 4.5f, 10, red), 0.4);
    GameOver = true;
    DrawSinglePlayer();
    EXPECT_GT(Share(*picture, SinglePlayerView, 1.5f, 4.5f, 20, IsWall), 0.99);
}

TEST_F(PlaygroundDrawing, NextPairStandsLeftOfTheWell)
{
    game->FNextColours[0][0] = 1; // green over
    game->FNextColours[0][1] = 4; // yellow
    DrawSinglePlayer();
    auto green = [](TRgb p) { return p.G > 100 && p.G > p.R + 60; };
    auto yellow = [](TRgb p) { return p.R > 100 && p.G > 100 && p.B < p.R / 2; };
    EXPECT_GT(Share(*picture, SinglePlayerView, -4.5f, 10.2f, 10, green), 0.4);
    EXPECT_GT(Share(*picture, SinglePlayerView, -4.5f, 11.2f, 10, yellow), 0.4);
}

// White pixels of the display within a box of its 640 × 480 units.
int WhitePixels(const PlayScene::TOffscreen& picture, float x0, float y0, float x1, float y1)
{
    int count = 0;
    for (int y = int(Height - y1 * Height / 480); y < int(Height - y0 * Height / 480); ++y)
        for (int x = int(x0 * Width / 640); x < int(x1 * Width / 640); ++x) {
            const TRgb p = picture.Pixel(x, y);
            count += p.R > 200 && p.G > 200 && p.B > 200 ? 1 : 0;
        }
    return count;
}

TEST_F(PlaygroundDrawing, ScoreShowsOverTheScenery)
{
    DrawSinglePlayer();
    EXPECT_GT(WhitePixels(*picture, 485, 433, 600, 470), 50);
}

TEST_F(PlaygroundDrawing, TwoPlayerViewportsFor800x600)
{
    TwoPlayer = true;
    DetailMP = "low";
    game->FPlayground[1][0][13].Colour = 1; // red in player 2's well
    game->FPlayground[0][5][13].Colour = 2; // green in player 1's well
    game->DrawTwoPlayerScene(Width, Height);
    picture->Read();
    if (const char* dir = std::getenv("DWORP_PICTURES"))
        picture->SavePpm(std::string(dir) + "/two_player.ppm");
    // Square pictures of 400 × 480 pixels at y = 60, player 1 on the left.
    const TView left = {0, 60, 400, 480, 1.0}, right = {400, 60, 400, 480, 1.0};
    auto red = [](TRgb p) { return p.R > 100 && p.R > 2 * p.G && p.R > 2 * p.B; };
    auto green = [](TRgb p) { return p.G > 100 && p.G > p.R + 60; };
    EXPECT_GT(Share(*picture, right, 0, 13, 8, red), 0.4);
    EXPECT_GT(Share(*picture, left, 5, 13, 8, green), 0.4);
    EXPECT_GT(Share(*picture, left, 0, 13, 8, IsWall), 0.99);
    EXPECT_GT(Share(*picture, right, 5, 13, 8, IsWall), 0.99);
    // The bands above and below show the background picture; the seam is black.
    auto orange = [](TRgb p) { return p.R > 200 && p.G > 90 && p.G < 170 && p.B < 40; };
    EXPECT_TRUE(orange(picture->Pixel(700, 595)));
    EXPECT_TRUE(orange(picture->Pixel(700, 5)));
    EXPECT_TRUE(IsWall(picture->Pixel(700, 300)));
    EXPECT_TRUE(IsWall(picture->Pixel(100, 300)));
    const TRgb seam = picture->Pixel(400, 300);
    EXPECT_LT(seam.R + seam.G + seam.B, 30);
    EXPECT_GT(WhitePixels(*picture, 20, 440, 120, 470), 50);
    EXPECT_GT(WhitePixels(*picture, 340, 440, 440, 470), 50);
}

// Drawing a frame, in full or fast, changes the game exactly as the
// frame's rules without drawing do: the same cells blink and vanish, the
// banner fades alike, and the random generator is left at the same point.
TEST_F(PlaygroundDrawing, DrawnFrameAdvancesAsTheHeadlessOne)
{
    for (const int way : {0, 1, 2, 3}) {
        const bool twoPlayer = way / 2 == 1, fast = way % 2 == 1;
        FastDraw = fast;
        TwoPlayer = twoPlayer;
        GameOver = false;
        Field(0, {"RG.BBY", "RRGGBY"});
        Field(1, {"PY..KK", "PYYGGR"});
        game->FPlayground[0][0][13].Vanish = 0.3f;
        game->FPlayground[1][4][13].Vanish = 0.02f;
        game->FPlayground[0][5][12].Blink = 1.0f;
        game->FBannerFade = 0.5f;
        const TPlayGround before[2] = {game->FPlayground[0], game->FPlayground[1]};

        auto run = [&](bool drawn) {
            game->FPlayground[0] = before[0];
            game->FPlayground[1] = before[1];
            game->FBannerFade = 0.5f;
            game->FFrameTime = 2.0f;
            Rng::SetSeed(11);
            for (int frame = 0; frame < 40; ++frame) {
                if (drawn && twoPlayer) {
                    game->DrawTwoPlayerScene(Width, Height);
                    game->AdvanceTwoPlayerFrame();
                } else if (drawn) {
                    game->DrawSinglePlayerScene(Width, Height);
                    game->AdvanceSinglePlayerFrame();
                } else if (twoPlayer) {
                    game->RunTwoPlayerFrameRules(2.0f);
                } else {
                    game->RunSinglePlayerFrameRules(2.0f);
                }
            }
            std::ostringstream state;
            for (int p = 0; p < 2; ++p)
                for (int r = 0; r < PlaygroundRows; ++r)
                    state << Row(p, r) << '|';
            for (int p = 0; p < 2; ++p)
                for (const auto& column : game->FPlayground[p])
                    for (const TCell& cell : column)
                        state << ' ' << cell.Blink << '/' << cell.Vanish;
            state << " banner " << game->FBannerFade << " next " << Rng::Random(1000000);
            return state.str();
        };
        const std::string drawn = run(true);
        EXPECT_EQ(drawn, run(false)) << (twoPlayer ? "two players" : "one player") << (fast ? ", fast" : "");
    }
}

} // namespace
