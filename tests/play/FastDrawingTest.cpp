// The fast drawing path against the models drawn in full: the same picture
// for every state a dworp can be in, pictures made anew when what they show
// changes, and no texture left behind over many scenario changes.
#include "SceneSetup.h"

#include "FrameCaches.h"
#include "game/GameFixture.h"
#include "glTextureManager.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

using TPixels = std::vector<PlayScene::TRgb>;

class FastDrawing : public GameFixture {
public:
    using GameFixture::Field;
    using GameFixture::Pair;

protected:
    void SetUp() override
    {
        PlayScene::EnsureContext();
        PlayScene::LoadGameData(DWORP_TEST_BIN_DIR);
        GameFixture::SetUp();
        ScenarioTextures = &scenarioTextures;
        game->FScenarioSets.clear();
        for (const char* name : {"forest", "ice"}) {
            TDworpScenarioSet& set = AddSet(std::string(name) + ".ini");
            set.LoadFromFile(std::string("data\\scenarios\\") + name + ".ini");
        }
        game->FScenarioSets[0]->Generate(false);
        game->FScenarioIndex = 0;
        game->FFrameTime = 0.0f;
        DetailSP = DetailMP = "high";
        picture = std::make_unique<PlayScene::TOffscreen>(Width, Height);
        SetStartUpGLState();
    }

    void TearDown() override
    {
        picture.reset();
        // The pictures go while the sets' textures are still there.
        game->ReleaseDrawCaches();
        game->FScenarioSets.clear();
        ScenarioTextures = nullptr;
        GameFixture::TearDown();
    }

    // One frame of the state as it is now, drawn fast or in full; the
    // state and the random generator are put back afterwards, so that
    // both ways draw the same.
    TPixels Draw(bool fast, int width = Width, int height = Height)
    {
        const TPlayGround wells[2] = {game->FPlayground[0], game->FPlayground[1]};
        Rng::SetSeed(5);
        FastDraw = fast;
        if (TwoPlayer)
            game->DrawTwoPlayerScene(width, height);
        else
            game->DrawSinglePlayerScene(width, height);
        picture->Read();
        game->FPlayground[0] = wells[0];
        game->FPlayground[1] = wells[1];
        if (const char* dir = std::getenv("DWORP_PICTURES")) {
            std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '_');
            picture->SavePpm(std::string(dir) + "/" + name + (fast ? "_fast.ppm" : "_reference.ppm"));
        }
        TPixels pixels;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                pixels.push_back(picture->Pixel(x, y));
        return pixels;
    }

    TDworpScenarioSet& Set(int index) { return *game->FScenarioSets[static_cast<size_t>(index)]; }

    TTextureManager scenarioTextures;
    std::unique_ptr<PlayScene::TOffscreen> picture;
};

// The largest root mean square difference, in per cent of full scale, of
// any 16 × 16 block: a missing dworp, a seam or a halo shows in its block
// however small it is against the whole frame.
double WorstBlock(const TPixels& a, const TPixels& b)
{
    constexpr int Block = 16;
    double worst = 0;
    for (int by = 0; by < Height; by += Block)
        for (int bx = 0; bx < Width; bx += Block) {
            double sum = 0;
            int count = 0;
            for (int y = by; y < std::min(by + Block, Height); ++y)
                for (int x = bx; x < std::min(bx + Block, Width); ++x) {
                    const size_t i = static_cast<size_t>(y * Width + x);
                    for (const int d : {a[i].R - b[i].R, a[i].G - b[i].G, a[i].B - b[i].B})
                        sum += static_cast<double>(d * d);
                    count += 3;
                }
            worst = std::max(worst, 100.0 * std::sqrt(sum / count) / 255.0);
        }
    return worst;
}

struct TStateCase {
    const char* Name;
    bool TwoPlayer;
    double WorstBlock; // per cent
    std::function<void(FastDrawing&, TDworpatron&)> Make;
};

void PrintTo(const TStateCase& c, std::ostream* out) { *out << c.Name; }

class FastPicture : public FastDrawing, public testing::WithParamInterface<TStateCase> {};

// Dworps standing on their cells are pixel for pixel the models' picture
// but where two rims touch (the frame blends one's reflection layer over
// the other); shrinking, popping in and gliding ones are their picture
// scaled or moved, which may differ at their edges but never lose a part.
TEST_P(FastPicture, LooksLikeTheModelsDrawnInFull)
{
    const TStateCase& c = GetParam();
    TwoPlayer = c.TwoPlayer;
    GameOver = true; // no falling pair unless the case sets one going
    c.Make(*this, *game);
    const TPixels reference = Draw(false);
    const TPixels fast = Draw(true);
    EXPECT_LT(WorstBlock(reference, fast), c.WorstBlock);
}

// Every colour with eyes open and closed, black dworps, in the corners and
// the middle of the well, and the next pair beside it.
void Resting(FastDrawing& f, TDworpatron& game)
{
    for (int p = 0; p < 2; ++p) {
        f.Field(p, {"RGBPYK", "K.YPBG", "GRKKRP", "YYBBGG"});
        game.FPlayground[p][0][0].Colour = 3;
        game.FPlayground[p][5][0].Colour = 6;
        game.FPlayground[p][2][6].Colour = 4;
        for (int c = 0; c < PlaygroundColumns; c += 2)
            game.FPlayground[p][c][11].Blink = 1.5f;
        game.FNextColours[p][0] = 1;
        game.FNextColours[p][1] = 4;
    }
}

void Vanishing(FastDrawing& f, TDworpatron& game)
{
    Resting(f, game);
    for (int p = 0; p < 2; ++p) {
        game.FPlayground[p][1][10].Vanish = 0.7f;
        game.FPlayground[p][3][11].Vanish = 0.35f;
        game.FPlayground[p][5][0].Vanish = 0.5f; // a black one
    }
}

void Falling(FastDrawing& f, TDworpatron& game)
{
    Resting(f, game);
    GameOver = false;
    f.Pair(0, 2, 3.4f, 3, 0, 2);
    f.Pair(1, 4, 5.0f, 2, 4, 3);
    game.FPair[0].Appear = 0.55f;
}

void Effects(FastDrawing& f, TDworpatron& game)
{
    Resting(f, game);
    for (int p = 0; p < 2; ++p) {
        TextParticles[p]->FFont = MainFont;
        TextParticles[p]->AddText("Combo x 4", MakeVector(0, -9, 0), MakeVector(0, 0.04f, 0));
        StarParticles[p]->Emit(MakeVector(2.5f, -9, 0), 24, p == 1);
        StarParticles[p]->Update(10);
    }
    game.FBannerFade = 0.2f;
}

void Marked(FastDrawing& f, TDworpatron& game)
{
    Resting(f, game);
    ColourMarks = true;
}

void MarkedFalling(FastDrawing& f, TDworpatron& game)
{
    Falling(f, game);
    ColourMarks = true;
}

// The share of pixels, in per cent, that differ by more than a faint shade.
double Changed(const TPixels& a, const TPixels& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].R - b[i].R) + std::abs(a[i].G - b[i].G) + std::abs(a[i].B - b[i].B) > 60)
            ++count;
    return 100.0 * static_cast<double>(count) / static_cast<double>(a.size());
}

// The marks are drawn on both paths: switching them on changes each
// path's picture, where the dworps stand.
TEST_F(FastDrawing, ColourMarksShowOnBothPaths)
{
    GameOver = true;
    Resting(*this, *game);
    for (const bool fast : {false, true}) {
        ColourMarks = false;
        const TPixels plain = Draw(fast);
        ColourMarks = true;
        const TPixels marked = Draw(fast);
        EXPECT_GT(Changed(plain, marked), 0.5) << (fast ? "fast" : "reference");
    }
    ColourMarks = false;
}

INSTANTIATE_TEST_SUITE_P(States, FastPicture,
    testing::Values(TStateCase{"EmptyWell", false, 0.5, [](FastDrawing&, TDworpatron&) {}},
        TStateCase{"RestingDworps", false, 3.0, Resting},
        TStateCase{"RestingDworpsTwoPlayers", true, 3.0, Resting},
        TStateCase{"VanishingDworps", false, 16.0, Vanishing},
        TStateCase{"VanishingDworpsTwoPlayers", true, 16.0, Vanishing},
        TStateCase{"FallingPairs", false, 16.0, Falling},
        TStateCase{"FallingPairsTwoPlayers", true, 16.0, Falling},
        TStateCase{"EffectsAndBanner", false, 3.0, Effects},
        TStateCase{"EffectsAndBannerTwoPlayers", true, 3.0, Effects},
        TStateCase{"ColourMarks", false, 3.0, Marked},
        TStateCase{"ColourMarksTwoPlayers", true, 3.0, Marked},
        TStateCase{"ColourMarksOnFallingPairs", false, 16.0, MarkedFalling}),
    [](const testing::TestParamInfo<TStateCase>& info) { return info.param.Name; });

TEST_F(FastDrawing, FoggedSceneryIsCachedWithItsFog)
{
    game->FScenarioIndex = 1; // ice: fog on
    Set(1).Generate(false);
    ASSERT_TRUE(Set(1).FogEnabled);
    Resting(*this, *game);
    GameOver = true;
    EXPECT_LT(WorstBlock(Draw(false), Draw(true)), 3.0);
}

struct TTriggerCase {
    const char* Name;
    int Builds; // pictures made anew by the change
    std::function<void(FastDrawing&, TDworpatron&, int& width, int& height)> Change;
};

void PrintTo(const TTriggerCase& c, std::ostream* out) { *out << c.Name; }

class CacheTrigger : public FastDrawing, public testing::WithParamInterface<TTriggerCase> {};

TEST_P(CacheTrigger, PicturesAreMadeAnewOnlyWhenWhatTheyShowChanged)
{
    const TTriggerCase& c = GetParam();
    int width = Width, height = Height;
    Draw(true);
    TFrameCaches& caches = game->DrawCaches();
    const int before = caches.Builds();
    Draw(true);
    ASSERT_EQ(caches.Builds(), before) << "another frame of the same";
    c.Change(*this, *game, width, height);
    Draw(true, width, height);
    EXPECT_EQ(caches.Builds(), before + c.Builds);
    Draw(true, width, height);
    EXPECT_EQ(caches.Builds(), before + c.Builds) << "and then kept";
}

INSTANTIATE_TEST_SUITE_P(Changes, CacheTrigger,
    testing::Values(
        TTriggerCase{"DworpsMove", 0,
            [](FastDrawing& f, TDworpatron& game, int&, int&) {
                f.Field(0, {"RRGGBB", "KPYKPY"});
                game.FPlayground[0][0][13].Vanish = 0.5f;
            }},
        TTriggerCase{"ScenarioGeneratedAgain", 1,
            [](FastDrawing&, TDworpatron& game, int&, int&) { game.FScenarioSets[0]->Generate(false); }},
        TTriggerCase{"OtherScenario", 1,
            [](FastDrawing&, TDworpatron& game, int&, int&) {
                game.FScenarioIndex = 1;
                game.FScenarioSets[1]->Generate(false);
            }},
        TTriggerCase{"WindowSize", 1,
            [](FastDrawing&, TDworpatron&, int& width, int& height) {
                width = 640;
                height = 480;
            }},
        TTriggerCase{"Detail", 1, [](FastDrawing&, TDworpatron&, int&, int&) { DetailSP = "low"; }},
        TTriggerCase{"OtherPlayersDetail", 0, [](FastDrawing&, TDworpatron&, int&, int&) { DetailMP = "low"; }},
        TTriggerCase{"Language", 1, [](FastDrawing&, TDworpatron&, int&, int&) { Language = "Deutsch"; }},
        TTriggerCase{"FullScreen", 1, [](FastDrawing&, TDworpatron&, int&, int&) { FullScreen = true; }},
        TTriggerCase{"ColourMarks", 1, [](FastDrawing&, TDworpatron&, int&, int&) { ColourMarks = true; }},
        TTriggerCase{"TwoPlayers", 1, [](FastDrawing&, TDworpatron&, int&, int&) { TwoPlayer = true; }},
        TTriggerCase{"AskedFor", 1,
            [](FastDrawing&, TDworpatron& game, int&, int&) { game.InvalidateDrawCaches(); }}),
    [](const testing::TestParamInfo<TTriggerCase>& info) { return info.param.Name; });

// Names of the live objects of one kind among the first names handed out.
int LiveNames(GLboolean (*is)(GLuint))
{
    int live = 0;
    for (GLuint name = 1; name < 20000; ++name)
        live += is(name) ? 1 : 0;
    return live;
}

TEST_F(FastDrawing, NothingIsLeftBehindOverTwentyScenarioChanges)
{
    Resting(*this, *game);
    int textures = 0, framebuffers = 0, renderbuffers = 0;
    for (int change = 0; change < 20; ++change) {
        game->FScenarioIndex = change % 2;
        Set(change % 2).Generate(false);
        for (const bool twoPlayer : {false, true}) {
            TwoPlayer = twoPlayer;
            Draw(true);
        }
        if (change == 1) {
            textures = LiveNames(glIsTexture);
            framebuffers = LiveNames(glIsFramebuffer);
            renderbuffers = LiveNames(glIsRenderbuffer);
        }
    }
    EXPECT_GT(textures, 0);
    EXPECT_EQ(LiveNames(glIsTexture), textures);
    EXPECT_EQ(LiveNames(glIsFramebuffer), framebuffers);
    EXPECT_EQ(LiveNames(glIsRenderbuffer), renderbuffers);
    // Released with the game's other pictures, they are all gone.
    game->ReleaseDrawCaches();
    EXPECT_LT(LiveNames(glIsTexture), textures);
    EXPECT_EQ(LiveNames(glIsFramebuffer), 1) << "the test's own";
}

} // namespace
