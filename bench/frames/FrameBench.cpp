// Whole frames drawn offscreen at 800 × 600 with the baked data, both wells
// full (every colour, black dworps, closed eyes, shrinking dworps, a
// falling pair), with effects and head-up display, side by side in one run:
// - the reference frames (every model drawn) and the fast ones (cached
//   scenery and dworp pictures), for two players and for one;
// - the plainest loop over the same triangles as the reference two-player
//   frame: one vertex buffer of the triangles as OpenGL's feedback mode
//   reports them, drawn with one call and no state changes;
// - how much the fast pictures differ from the reference ones of the same
//   state (root mean square over all pixels and channels, and the largest
//   difference of one channel of one pixel).
// Costs are processor time of the whole process (llvmpipe's threads
// included) per frame, the median of rounds that alternate the ways.
// With --size WxH, two-player frames at that size, letter-boxed as the game
// shows them, side by side with the same frames at 800 × 600, and how much
// the fast picture differs from the reference one at that size. These
// frames move as a game's do: the falling pairs glide and the effects fly,
// while the rest of the wells stands still.
//   bench_frames [--size WxH] [frames per round] [rounds]
// DWORP_PICTURES=dir keeps the reference and the fast pictures (PPM).
#include "SceneSetup.h"

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "Menu.h"
#include "PictureArea.h"
#include "Random.h"
#include "ScenarioSet.h"
#include "Services.h"
#include "glTextureManager.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

double ProcessMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Both wells full below the falling pairs, with a bit of everything a well
// shows.
void FillWells(TDworpatron& game)
{
    Rng::SetSeed(7);
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < PlaygroundColumns; ++c)
            for (int r = 3; r < PlaygroundRows; ++r) {
                TCell& cell = game.FPlayground[p][c][r];
                cell = TCell{};
                cell.Colour = static_cast<uint8_t>(1 + Rng::Random(6));
                if (Rng::Random(6) == 0)
                    cell.Blink = 1.0f;
                if (Rng::Random(20) == 0)
                    cell.Vanish = 0.3f + 0.1f * static_cast<float>(Rng::Random(7));
            }
        game.FPair[p].X = 2;
        game.FPair[p].Y = 0.6f; // between rows, as a falling pair is
        game.FPair[p].Orientation = p == 0 ? 3 : 0;
        game.FPair[p].Colours[0] = static_cast<uint8_t>(p);
        game.FPair[p].Colours[1] = 4;
        game.FPair[p].Appear = 1.0f;
        game.FNextColours[p][0] = 2;
        game.FNextColours[p][1] = static_cast<uint8_t>(3 - p);
        StarParticles[p]->Emit(MakeVector(2.5f, -8, 0), 24, false);
        StarParticles[p]->Update(15); // the burst spread out
        TextParticles[p]->AddText("Combo x 3", MakeVector(0, -10, 0), MakeVector(0, 0.04f, 0));
    }
}

// A real scenario as the game generates it; the stand-in wall when there is none.
void ChooseScenery(TDworpatron& game)
{
    game.FScenarioSets.push_back(std::make_unique<TDworpScenarioSet>());
    TDworpScenarioSet& set = *game.FScenarioSets.back();
    try {
        set.LoadFromFile("data\\scenarios\\forest.ini");
        set.Generate(false);
        if (set.SceneryList != 0)
            return;
    } catch (const std::exception& error) {
        std::printf("scenario not generated (%s); a plain wall stands in\n", error.what());
    }
    PlayScene::FillScenarioSet(set, {40, 90, 60});
}

// The same state before every frame that is compared or timed: the wells
// as filled and the random generator at the same point; when moving, the
// pairs and effects where they are in frame k of a game's frames.
struct TFrames {
    TDworpatron& game;
    TPlayGround wells[2];
    // Where the frames are drawn: the framebuffer bound, and the picture's
    // place in it.
    TPictureArea area{0, 0, Width, Height};
    bool moving = false;
    float pairY[2] = {0, 0};
    std::vector<TTextParticle> texts[2] = {};
    std::vector<TStarParticle> stars[2] = {};

    void Keep()
    {
        for (int p = 0; p < 2; ++p) {
            pairY[p] = game.FPair[p].Y;
            texts[p] = TextParticles[p]->FParticles;
            stars[p] = StarParticles[p]->FParticles;
        }
    }

    void Draw(bool twoPlayer, bool fast, int k = 0)
    {
        game.FPlayground[0] = wells[0];
        game.FPlayground[1] = wells[1];
        if (moving)
            for (int p = 0; p < 2; ++p) {
                // A pair falls a row in 20 frames; the effects move as at 60 frames a second.
                game.FPair[p].Y = pairY[p] + 0.05f * static_cast<float>(k % 20);
                TextParticles[p]->FParticles = texts[p];
                StarParticles[p]->FParticles = stars[p];
                TextParticles[p]->Update(0.67f * static_cast<float>(k % 40));
                StarParticles[p]->Update(0.67f * static_cast<float>(k % 40));
            }
        Rng::SetSeed(3);
        TwoPlayer = twoPlayer;
        FastDraw = fast;
        if (twoPlayer)
            game.DrawTwoPlayerScene(area);
        else
            game.DrawSinglePlayerScene(area);
    }

    double Milliseconds(bool twoPlayer, bool fast, int frames)
    {
        Draw(twoPlayer, fast, frames - 1); // pictures the frames need are made before timing
        glFinish();
        const double start = ProcessMilliseconds();
        for (int frame = 0; frame < frames; ++frame)
            Draw(twoPlayer, fast, frame);
        glFinish();
        return (ProcessMilliseconds() - start) / frames;
    }
};

struct TDifference {
    double Rmse = 0; // per cent of full scale
    int Largest = 0; // of one channel, 0..255
};

// The pixels of the picture's area, without the bars beside it.
std::vector<PlayScene::TRgb> Pixels(const PlayScene::TOffscreen& picture, const TPictureArea& area)
{
    std::vector<PlayScene::TRgb> pixels;
    for (int y = area.Y; y < area.Y + area.Height; ++y)
        for (int x = area.X; x < area.X + area.Width; ++x)
            pixels.push_back(picture.Pixel(x, y));
    return pixels;
}

TDifference Compare(const std::vector<PlayScene::TRgb>& a, const std::vector<PlayScene::TRgb>& b)
{
    double sum = 0;
    TDifference d;
    for (size_t i = 0; i < a.size(); ++i)
        for (const int delta : {a[i].R - b[i].R, a[i].G - b[i].G, a[i].B - b[i].B}) {
            sum += static_cast<double>(delta * delta);
            d.Largest = std::max(d.Largest, std::abs(delta));
        }
    d.Rmse = 100.0 * std::sqrt(sum / (3.0 * static_cast<double>(a.size()))) / 255.0;
    return d;
}

// The reference and the fast picture of the same state (frame k), drawn
// into `picture`.
TDifference ComparePictures(
    TFrames& frames, PlayScene::TOffscreen& picture, bool twoPlayer, const char* name, int k = 0)
{
    const char* dir = std::getenv("DWORP_PICTURES");
    frames.Draw(twoPlayer, false, k);

    picture.Read();
    if (dir)
        picture.SavePpm(std::string(dir) + "/bench_" + name + "_reference.ppm");
    const std::vector<PlayScene::TRgb> reference = Pixels(picture, frames.area);
    frames.Draw(twoPlayer, true, k);
    picture.Read();
    if (dir)
        picture.SavePpm(std::string(dir) + "/bench_" + name + "_fast.ppm");
    return Compare(reference, Pixels(picture, frames.area));
}

// The triangles of one frame as feedback mode reports them: window x, y,
// depth and colour per vertex.
std::vector<float> CaptureTriangles(const std::function<void()>& draw)
{
    for (size_t floats = size_t(1) << 23; floats <= size_t(1) << 27; floats *= 2) {
        std::vector<GLfloat> buffer(floats);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint count = glRenderMode(GL_RENDER);
        if (count < 0)
            continue;
        std::vector<float> triangles;
        for (GLint i = 0; i < count;) {
            const auto token = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
            if (token == GL_POLYGON_TOKEN) {
                const auto n = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
                const float* first = &buffer[static_cast<size_t>(i)];
                // A clipped polygon comes whole; fan it into triangles.
                for (GLint k = 1; k + 1 < n; ++k)
                    for (const float* v : {first, first + 7 * k, first + 7 * (k + 1)})
                        triangles.insert(triangles.end(), v, v + 7);
                i += 7 * n;
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                ++i;
            } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                token == GL_COPY_PIXEL_TOKEN) {
                i += 7;
            } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                i += 14;
            } else {
                break;
            }
        }
        return triangles;
    }
    throw std::runtime_error("the frame does not fit a feedback buffer");
}

// The captured triangles from one vertex buffer with one draw call.
double PlainMilliseconds(const std::vector<float>& triangles, int frames)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(float)), triangles.data(),
        GL_STATIC_DRAW);
    glViewport(0, 0, Width, Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, Width, 0, Height, 0, -1); // window depth 0..1 as given
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const GLenum off : {GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_FOG, GL_CULL_FACE})
        glDisable(off);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 7 * sizeof(float), nullptr);
    glColorPointer(4, GL_FLOAT, 7 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    const auto vertices = static_cast<GLsizei>(triangles.size() / 7);
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, vertices);
    };
    frame();
    glFinish();
    const double start = ProcessMilliseconds();
    for (int i = 0; i < frames; ++i)
        frame();
    glFinish();
    const double spent = (ProcessMilliseconds() - start) / frames;
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    SetStartUpGLState();
    return spent;
}

struct TOptions {
    int Frames = 30, Rounds = 5;
    int SizeWidth = 0, SizeHeight = 0; // 0: the 800 × 600 table
};

TOptions ReadOptions(int argc, char** argv)
{
    TOptions options;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.SizeWidth, &options.SizeHeight) != 2 ||
                options.SizeWidth < 16 || options.SizeHeight < 16 || options.SizeWidth > 8192 ||
                options.SizeHeight > 8192)
                throw std::runtime_error("--size takes WIDTHxHEIGHT, 16 to 8192 each");
        } else if (!arg.empty() && arg[0] != '-') {
            counts.push_back(std::max(1, std::atoi(arg.c_str())));
        } else {
            throw std::runtime_error("usage: bench_frames [--size WxH] [frames] [rounds]");
        }
    }
    if (counts.size() > 0)
        options.Frames = counts[0];
    if (counts.size() > 1)
        options.Rounds = counts[1];
    return options;
}

// The two-player frames at another size, letter-boxed as the game shows
// them, against the fast frame at 800 × 600 in the same rounds.
void MeasureSize(TFrames& scene, const TOptions& options)
{
    const int width = options.SizeWidth, height = options.SizeHeight;
    PlayScene::TOffscreen large(width, height);
    PlayScene::TOffscreen small(Width, Height);
    const TPictureArea largeArea = LetterBox(width, height);
    auto at = [&](PlayScene::TOffscreen& picture, const TPictureArea& area) {
        picture.Bind();
        scene.area = area;
    };
    scene.moving = true;
    at(large, largeArea);
    double start = ProcessMilliseconds();
    scene.Draw(true, true);
    glFinish();
    const double first = ProcessMilliseconds() - start;

    std::vector<double> fastLarge, fastSmall, referenceLarge;
    for (int round = 0; round < options.Rounds; ++round) {
        at(large, largeArea);
        fastLarge.push_back(scene.Milliseconds(true, true, options.Frames));
        at(small, {0, 0, Width, Height});
        fastSmall.push_back(scene.Milliseconds(true, true, options.Frames));
        at(large, largeArea);
        // The reference frame costs ten fast ones: fewer frames, same rounds.
        referenceLarge.push_back(scene.Milliseconds(true, false, std::max(1, options.Frames / 5)));
    }
    at(large, largeArea);
    const std::string name = "two_player_" + std::to_string(width) + "x" + std::to_string(height);
    // A frame after others, so that what the fast way keeps from frame to
    // frame is part of the picture compared.
    const TDifference difference = ComparePictures(scene, large, true, name.c_str(), 7);

    const double x = Median(fastLarge), y = Median(fastSmall), z = Median(referenceLarge);
    std::printf("frames %dx%d (picture %dx%d), two players, wells full, dworps in high detail, pairs falling and "
                "effects flying, %d frames x %d rounds\n",
        width, height, largeArea.Width, largeArea.Height, options.Frames, options.Rounds);
    std::printf("(median processor time per frame)\n");
    std::printf("  fast at %dx%d %6.1f ms, at 800x600 %6.1f ms; reference at %dx%d %6.1f ms (%.2f times the fast)\n",
        width, height, x, y, width, height, z, z / x);
    std::printf("  first fast frame at %dx%d, making its pictures: %.0f ms; largest difference %d\n", width, height,
        first, difference.Largest);
    std::printf("size %dx%d: fast two-player frame: %.1f ms, at 800x600: %.1f ms, ratio: %.2f, rmse: %.1f %%\n", width,
        height, x, y, x / y, difference.Rmse);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const TOptions options = ReadOptions(argc, argv);
        const int frames = options.Frames, rounds = options.Rounds;
        PlayScene::EnsureContext();
        PlayScene::LoadGameData(DWORP_BENCH_BIN_DIR);
        CreateServices();
        TTextureManager scenarioTextures;
        ScenarioTextures = &scenarioTextures;
        auto game = std::make_unique<TDworpatron>(nullptr);
        Game = game.get();
        game->SetUpPlayState();
        Menu->FVisible = false;
        for (int p = 0; p < 2; ++p)
            TextParticles[p]->FFont = MainFont;
        ChooseScenery(*game);
        FillWells(*game);
        DetailSP = DetailMP = "high";
        game->FFrameTime = 0.0f; // nothing shrinks or fades between frames
        TFrames scene{*game, {game->FPlayground[0], game->FPlayground[1]}};
        scene.Keep();
        if (options.SizeWidth > 0) {
            SetStartUpGLState();
            MeasureSize(scene, options);
            Game = nullptr;
            game.reset();
            ScenarioTextures = nullptr;
            DestroyServices();
            return 0;
        }
        PlayScene::TOffscreen picture(Width, Height);
        SetStartUpGLState();

        // The first fast frames make the pictures they need.
        double start = ProcessMilliseconds();
        scene.Draw(true, true);
        glFinish();
        const double firstTwo = ProcessMilliseconds() - start;
        start = ProcessMilliseconds();
        scene.Draw(false, true);
        glFinish();
        const double firstOne = ProcessMilliseconds() - start;

        std::vector<double> reference2, fast2, reference1, fast1;
        for (int round = 0; round < rounds; ++round) {
            reference2.push_back(scene.Milliseconds(true, false, frames));
            fast2.push_back(scene.Milliseconds(true, true, frames));
            reference1.push_back(scene.Milliseconds(false, false, frames));
            fast1.push_back(scene.Milliseconds(false, true, frames));
        }
        const std::vector<float> triangles = CaptureTriangles([&] { scene.Draw(true, false); });
        std::vector<double> plain;
        for (int round = 0; round < rounds; ++round)
            plain.push_back(PlainMilliseconds(triangles, frames));

        const TDifference two = ComparePictures(scene, picture, true, "two_player");
        const TDifference one = ComparePictures(scene, picture, false, "one_player");

        const double r2 = Median(reference2), f2 = Median(fast2), r1 = Median(reference1), f1 = Median(fast1);
        std::printf("frames 800x600, wells full, dworps in high detail, %d frames x %d rounds\n", frames, rounds);
        std::printf("(median processor time per frame)\n");
        std::printf("              reference       fast    ratio   rmse   largest\n");
        std::printf("  two players  %6.1f ms  %6.1f ms  %6.2f  %4.1f %%  %4d\n", r2, f2, r2 / f2, two.Rmse, two.Largest);
        std::printf("  one player   %6.1f ms  %6.1f ms  %6.2f  %4.1f %%  %4d\n", r1, f1, r1 / f1, one.Rmse, one.Largest);
        std::printf("  plain loop, the reference two-player frame's %zu triangles in one vertex buffer: %.1f ms\n",
            triangles.size() / 21, Median(plain));
        std::printf("  first fast frame, making its pictures: two players %.0f ms, one player %.0f ms\n", firstTwo,
            firstOne);
        std::printf("fast two-player frame: %.1f ms, reference: %.1f ms, ratio: %.2f, rmse: %.1f %%\n", f2, r2, r2 / f2,
            two.Rmse);
        Game = nullptr;
        game.reset();
        ScenarioTextures = nullptr;
        DestroyServices();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_frames: %s\n", error.what());
        return 1;
    }
    return 0;
}
