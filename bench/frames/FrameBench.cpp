// Cost of a whole two-player frame (both wells two-thirds full, both pairs
// falling, scenery, effects and head-up display) drawn offscreen at 800 × 600,
// with the dworps in high and in low detail, in processor time, printed as
// a ratio. Rounds alternate the details so that machine noise hits both alike.
//   bench_frames [frames per round] [rounds]
#include "SceneSetup.h"

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "Menu.h"
#include "Random.h"
#include "ScenarioSet.h"
#include "Services.h"
#include "glTextureManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

void FillWells(TDworpatron& game)
{
    Rng::SetSeed(7);
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < PlaygroundColumns; ++c)
            for (int r = 5; r < PlaygroundRows; ++r)
                game.FPlayground[p][c][r].Colour = static_cast<uint8_t>(Rng::Random(7));
        game.FPair[p].X = 2;
        game.FPair[p].Y = 1.5f;
        game.FPair[p].Appear = 1.0f;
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

// Processor time of the whole process (llvmpipe's threads included) per
// frame: steadier than wall time on a machine that other work shares.
double FrameMilliseconds(TDworpatron& game, int frames)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    for (int frame = 0; frame < frames; ++frame)
        game.DrawTwoPlayerScene(Width, Height);
    glFinish();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    const double spent = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    return spent / frames;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 30;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    try {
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
        TwoPlayer = true;
        game->FFrameTime = 0.0f; // nothing shrinks or fades between frames
        PlayScene::TOffscreen picture(Width, Height);
        SetStartUpGLState();

        std::vector<double> high, low;
        for (int round = 0; round < rounds; ++round) {
            DetailMP = "high";
            high.push_back(FrameMilliseconds(*game, frames));
            DetailMP = "low";
            low.push_back(FrameMilliseconds(*game, frames));
        }
        // DWORP_PICTURES=dir keeps the frame to look at.
        if (const char* dir = std::getenv("DWORP_PICTURES")) {
            picture.Read();
            picture.SavePpm(std::string(dir) + "/bench_frames.ppm");
        }
        const double h = Median(high), l = Median(low);
        std::printf("two-player frame 800x600, %d frames x %d rounds (median)\n", frames, rounds);
        std::printf("  DetailMP high: %.2f ms processor time/frame\n", h);
        std::printf("  DetailMP low : %.2f ms processor time/frame\n", l);
        std::printf("  high / low   : %.2f\n", h / l);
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
