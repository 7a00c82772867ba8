// The fast drawing path against the models drawn in full: the same picture
// for every state a dworp can be in, pictures made anew when what they show
// changes, and no texture left behind over many scenario changes.
#include "SceneSetup.h"

#include "BackBuffer.h"
#include "FrameCaches.h"
#include "PictureArea.h"
#include "game/GameFixture.h"
#include "glTextureManager.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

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
double WorstBlock(const TPixels& a, const TPixels& b, int width = Width, int height = Height)
{
    constexpr int Block = 16;
    double worst = 0;
    for (int by = 0; by < height; by += Block)
        for (int bx = 0; bx < width; bx += Block) {
            double sum = 0;
            int count = 0;
            for (int y = by; y < std::min(by + Block, height); ++y)
                for (int x = bx; x < std::min(bx + Block, width); ++x) {
                    const size_t i = static_cast<size_t>(y * width + x);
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

// On a screen larger than 800 × 600 the wells are kept as a picture from
// frame to frame and drawn anew only where a dworp changed: whatever
// changes, the frame looks like the reference one, and exactly like the
// fast frame with nothing kept.
struct TKeptCase {
    const char* Name;
    bool TwoPlayer;
    int Width, Height; // of the framebuffer; the picture is letter-boxed in it
    double WorstBlock; // per cent
    std::function<void(FastDrawing&, TDworpatron&)> Change;
};

void PrintTo(const TKeptCase& c, std::ostream* out) { *out << c.Name; }

class KeptWells : public FastDrawing, public testing::WithParamInterface<TKeptCase> {
protected:
    // With the pictures the frames show over the wells (banner, pause,
    // results), which the other drawing tests do without.
    void SetUp() override
    {
        FastDrawing::SetUp();
        shared = TextureManager;
        for (const char* star : {"star0", "star1", "star2", "star3", "star4", "star5"})
            pictures.AddTexture(std::string("data\\textures\\") + star + ".tga", star, false);
        pictures.AddTexturesFromDir("data\\language\\English", "*.tga", false, "");
        TextureManager = &pictures;
    }
    void TearDown() override
    {
        TextureManager = shared;
        FastDrawing::TearDown();
    }

    TTextureManager pictures;
    TTextureManager* shared = nullptr;

    // A frame of the state as it is now in `target`, fast or in full; the
    // state and the random generator are put back afterwards.
    TPixels DrawAt(PlayScene::TOffscreen& target, bool fast, const char* suffix)
    {
        const TPlayGround wells[2] = {game->FPlayground[0], game->FPlayground[1]};
        Rng::SetSeed(5);
        FastDraw = fast;
        target.Bind();
        const TPictureArea area = LetterBox(target.Width(), target.Height());
        if (TwoPlayer)
            game->DrawTwoPlayerScene(area);
        else
            game->DrawSinglePlayerScene(area);
        target.Read();
        game->FPlayground[0] = wells[0];
        game->FPlayground[1] = wells[1];
        if (const char* dir = std::getenv("DWORP_PICTURES")) {
            std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '_');
            target.SavePpm(std::string(dir) + "/" + name + suffix + ".ppm");
        }
        TPixels pixels;
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x)
                pixels.push_back(target.Pixel(x, y));
        return pixels;
    }
};

int LargestDifference(const TPixels& a, const TPixels& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (const int d : {a[i].R - b[i].R, a[i].G - b[i].G, a[i].B - b[i].B})
            largest = std::max(largest, std::abs(d));
    return largest;
}

TEST_P(KeptWells, LookLikeTheReferenceAndExactlyLikeTheWellsDrawnInFull)
{
    const TKeptCase& c = GetParam();
    PlayScene::TOffscreen large(c.Width, c.Height);
    ASSERT_GT(static_cast<long long>(LetterBox(c.Width, c.Height).Width) * LetterBox(c.Width, c.Height).Height,
        KeptWellsAbove);
    TwoPlayer = c.TwoPlayer;
    GameOver = true;
    Resting(*this, *game);
    DrawAt(large, true, "_before");
    c.Change(*this, *game);
    const TPixels kept = DrawAt(large, true, "_fast");
    const TPixels reference = DrawAt(large, false, "_reference");
    EXPECT_LT(WorstBlock(reference, kept, c.Width, c.Height), c.WorstBlock);
    const long long above = KeptWellsAbove;
    KeptWellsAbove = std::numeric_limits<long long>::max();
    const TPixels full = DrawAt(large, true, "_full");
    KeptWellsAbove = above;
    // Drawn into a picture of their own at no offset, the bands' texts may
    // round a level differently where the frame has bars beside them.
    EXPECT_LE(LargestDifference(full, kept), 1);
}

// What the changes change, to put back.
struct TSnapshot {
    TPlayGround Wells[2];
    TFallingPair Pairs[2];
    int32_t Scores[2], Level;
    float Banner;
    bool Paused, GameOver;
    uint8_t Loser;
    std::vector<TTextParticle> Texts[2];
    std::vector<TStarParticle> Stars[2];

    explicit TSnapshot(TDworpatron& game)
        : Wells{game.FPlayground[0], game.FPlayground[1]}, Pairs{game.FPair[0], game.FPair[1]},
          Scores{game.FScore[0], game.FScore[1]}, Level(game.FLevel), Banner(game.FBannerFade), Paused(::Paused),
          GameOver(::GameOver), Loser(::Loser), Texts{TextParticles[0]->FParticles, TextParticles[1]->FParticles},
          Stars{StarParticles[0]->FParticles, StarParticles[1]->FParticles}
    {
    }
    void Restore(TDworpatron& game) const
    {
        for (int p = 0; p < 2; ++p) {
            game.FPlayground[p] = Wells[p];
            game.FPair[p] = Pairs[p];
            game.FScore[p] = Scores[p];
            TextParticles[p]->FParticles = Texts[p];
            StarParticles[p]->FParticles = Stars[p];
        }
        game.FLevel = Level;
        game.FBannerFade = Banner;
        ::Paused = Paused;
        ::GameOver = GameOver;
        ::Loser = Loser;
    }
};

// A window whose swap keeps its picture gets only what changed from one
// frame to the next, what appears and what goes away: each frame is the one
// drawn into a cleared window.
TEST_P(KeptWells, InAWindowThatKeepsItsPictureEachFrameIsWhole)
{
    const TKeptCase& c = GetParam();
    PlayScene::TOffscreen window(c.Width, c.Height), cleared(c.Width, c.Height);
    TBackBuffer& backBuffer = game->WindowBackBuffer();
    auto show = [&](const char* suffix) {
        backBuffer.Assume(true);
        const TPixels shown = DrawAt(window, true, suffix);
        backBuffer.BeforeSwap();
        backBuffer.AfterSwap();
        return shown;
    };
    auto whole = [&](const char* suffix) {
        backBuffer.Assume(false);
        return DrawAt(cleared, true, suffix);
    };
    // A game going on, with nothing over the wells.
    TwoPlayer = c.TwoPlayer;
    GameOver = false;
    game->FBannerFade = -1.0f;
    Resting(*this, *game);
    show("_first");
    const TSnapshot before(*game);
    auto compare = [&](const char* name) {
        const TPixels shown = show(name);
        return LargestDifference(shown, whole((name + std::string("Whole")).c_str()));
    };
    EXPECT_LE(compare("_again"), 1);
    c.Change(*this, *game);
    EXPECT_LE(compare("_changed"), 1) << "what appeared";
    before.Restore(*game);
    EXPECT_LE(compare("_back"), 1) << "what went away";
}

// Black dworps into the first row, two cleared from the bottom, a blinking one.
void ClearSome(FastDrawing& f, TDworpatron& game)
{
    for (int p = 0; p < 2; ++p) {
        f.Field(p, {"KKK.KK"});
        game.FPlayground[p][0][13].Colour = 0;
        game.FPlayground[p][5][13].Colour = 0;
        game.FPlayground[p][3][12].Blink = 2.0f;
    }
}

void ScoresChange(FastDrawing&, TDworpatron& game)
{
    game.FScore[0] = 123450;
    game.FScore[1] = 980;
    game.FLevel = 7;
}

// A score wider than its board, over the well beside it.
void ScoreOverTheWell(FastDrawing&, TDworpatron& game)
{
    game.FScore[0] = 987654321;
    game.FLevel = 12;
}

void PauseTheGame(FastDrawing&, TDworpatron&)
{
    GameOver = false;
    Paused = true;
}

void PlayerOneLoses(FastDrawing&, TDworpatron&)
{
    GameOver = true;
    Loser = 0;
}

// Stars and texts flying over the wells, nothing else.
void EffectsFly(FastDrawing& f, TDworpatron& game)
{
    const float banner = game.FBannerFade;
    Effects(f, game);
    game.FBannerFade = banner;
    for (int p = 0; p < 2; ++p) {
        TextParticles[p]->Update(20);
        StarParticles[p]->Update(20);
    }
}

// At sizes other than 800 × 600 a dworp's picture may differ from its
// model's by a pixel here and there (up to 6 % in its block); a missing or
// misplaced dworp, text or band is far more.
INSTANTIATE_TEST_SUITE_P(Changes, KeptWells,
    testing::Values(TKeptCase{"PairsFallTwoPlayers", true, 1024, 768, 16.0, Falling},
        TKeptCase{"PairFalls", false, 1024, 768, 16.0, Falling},
        TKeptCase{"CellsVanishTwoPlayersOddWidth", true, 1201, 901, 16.0, Vanishing},
        TKeptCase{"CellsClearedTwoPlayers", true, 1024, 768, 8.0, ClearSome},
        TKeptCase{"CellsClearedWithBars", false, 1280, 720, 8.0, ClearSome},
        TKeptCase{"EffectsAndBannerTwoPlayers", true, 1280, 720, 8.0, Effects},
        TKeptCase{"EffectsAndBanner", false, 1024, 768, 8.0, Effects},
        TKeptCase{"EffectsFlyTwoPlayers", true, 1201, 901, 8.0, EffectsFly},
        TKeptCase{"ScoresTwoPlayers", true, 1024, 768, 8.0, ScoresChange},
        TKeptCase{"ScoreOverTheWell", false, 1024, 768, 8.0, ScoreOverTheWell},
        TKeptCase{"PausedTwoPlayers", true, 1201, 901, 8.0, PauseTheGame},
        TKeptCase{"WonTwoPlayers", true, 1024, 768, 8.0, PlayerOneLoses}),
    [](const testing::TestParamInfo<TKeptCase>& info) { return info.param.Name; });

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
