// What one frame's rule update costs with both wells full, as a share of a
// 60 Hz frame. Prints ratios only; nothing here passes or fails.
#include "Dworpatron_Global.h"
#include "Menu.h"
#include "Random.h"
#include "ScenarioSet.h"
#include "Services.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr double FrameAt60HzNs = 1e9 / 60.0;

// Rows 4..13 full, in vertical twins of one colour, so the group search
// follows a neighbour from every dworp but never finds four.
void FillWell(TPlayGround& well)
{
    for (int c = 0; c < PlaygroundColumns; ++c)
        for (int r = 4; r < PlaygroundRows; ++r)
            well[c][r].Colour = static_cast<uint8_t>(1 + (c + (r / 2) * 2) % 5);
}

// Nanoseconds per frame of `frames` frames, the pairs held at the top.
double MeasureFrames(TDworpatron& game, bool twoPlayer, int frames)
{
    TwoPlayer = twoPlayer;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        for (TFallingPair& pair : game.FPair) {
            pair.Y = 0.0f;
            pair.Appear = 1.0f;
        }
        if (twoPlayer)
            game.RunTwoPlayerFrameRules(1.6667f);
        else
            game.RunSinglePlayerFrameRules(1.6667f);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / frames;
}

} // namespace

int main()
{
    CreateServices();
    Rng::SetSeed(1);
    TDworpatron game(nullptr);
    Game = &game;
    game.FScenarioSets.push_back(std::make_unique<TDworpScenarioSet>());
    game.SetUpPlayState();
    game.NewGame(0, 0);
    Menu->FVisible = false;
    FillWell(game.FPlayground[0]);
    FillWell(game.FPlayground[1]);
    for (TFallingPair& pair : game.FPair)
        pair.X = 0.0f;

    const int frames = 200000;
    MeasureFrames(game, true, frames / 10); // warm up
    const double two = MeasureFrames(game, true, frames);
    const double one = MeasureFrames(game, false, frames);
    std::printf("rule update per frame, two full wells (two-player): %.0f ns = %.5f%% of a 60 Hz frame\n", two,
        100.0 * two / FrameAt60HzNs);
    std::printf("rule update per frame, one full well (single-player): %.0f ns = %.5f%% of a 60 Hz frame\n", one,
        100.0 * one / FrameAt60HzNs);
    std::printf("two-player / single-player cost ratio: %.2f\n", two / one);
    Game = nullptr;
    DestroyServices();
    return 0;
}
