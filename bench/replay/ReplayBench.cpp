// What recording costs: the recorder's work per frame as a share of a 60 Hz
// frame, the rules' frame with and without it, and the size of a recorded
// 10-minute game. Prints figures only; nothing here passes or fails.
#include "Dworpatron_Global.h"
#include "Menu.h"
#include "Random.h"
#include "ReplayRecorder.h"
#include "ScenarioSet.h"
#include "Services.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double FrameAt60HzNs = 1e9 / 60.0;

class CountingSink : public Replay::Sink {
public:
    void Begin(const Replay::RecordingInfo&, const std::string& head) override { sent = head.size(); }
    void Append(std::string_view lines) override { sent += lines.size(); }
    void End(const Replay::RecordingInfo&, const std::string& text) override { size = text.size(); }
    void Discard() override {}
    size_t sent = 0;
    size_t size = 0;
};

// Frame times as a machine measures them: around 1/fps of a second, never
// quite the same twice. Made before the clock starts.
class MeasuredFrames {
public:
    MeasuredFrames(double fps, long count)
    {
        std::mt19937 rng(42);
        std::normal_distribution<double> jitter(0.0, 0.02);
        for (long i = 0; i < count; ++i)
            times_.push_back(static_cast<float>(100.0 / fps * (1.0 + jitter(rng))));
    }
    float Next() { return times_[next_++ % times_.size()]; }

private:
    std::vector<float> times_;
    size_t next_ = 0;
};

void HoldPairs(TDworpatron& game)
{
    for (TFallingPair& pair : game.FPair) {
        pair.Y = 0.0f;
        pair.Appear = 1.0f;
    }
}

// Plays `seconds` of a game at `fps` with a key every third of a second
// and the gravity pass every 125 ms; returns nanoseconds per frame.
double PlayFrames(TDworpatron& game, double seconds, double fps)
{
    MeasuredFrames frames(fps, static_cast<long>(seconds * fps));
    const uint16_t keys[] = {37, 39, 38, 40};
    double clockMs = 0.0, gravityMs = 125.0, keyMs = 333.0;
    int keyIndex = 0;
    const long count = static_cast<long>(seconds * fps);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
        HoldPairs(game);
        const float t = frames.Next();
        game.RunSinglePlayerFrameRules(t);
        clockMs += t * 10.0;
        for (; gravityMs <= clockMs; gravityMs += 125.0)
            game.GravityTimerTick();
        for (; keyMs <= clockMs; keyMs += 333.0)
            game.KeyDown(keys[keyIndex++ % 4]);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / count;
}

// Only the recorder: what it does for each frame, gravity pass and key.
double RecorderAlone(Replay::Recorder& recorder, double seconds, double fps)
{
    MeasuredFrames frames(fps, static_cast<long>(seconds * fps));
    double clockMs = 0.0, gravityMs = 125.0, keyMs = 333.0;
    const long count = static_cast<long>(seconds * fps);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
        const float t = frames.Next();
        recorder.FrameAdvanced(t);
        recorder.Handled();
        clockMs += t * 10.0;
        for (; gravityMs <= clockMs; gravityMs += 125.0) {
            recorder.GravityPass();
            recorder.Handled();
        }
        for (; keyMs <= clockMs; keyMs += 333.0) {
            recorder.KeyDown(37, false, -1);
            recorder.Handled();
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / count;
}

struct Bench {
    Bench()
    {
        CreateServices();
        Rng::SetSeed(1);
        game = std::make_unique<TDworpatron>(nullptr);
        Game = game.get();
        game->FScenarioSets.push_back(std::make_unique<TDworpScenarioSet>());
        game->SetUpPlayState();
        recorder = std::make_unique<Replay::Recorder>(*game, sink, [] { return std::time_t(0); });
    }
    ~Bench()
    {
        game->FObserver = nullptr;
        recorder.reset();
        Game = nullptr;
        game.reset();
        DestroyServices();
    }
    // The same start each time, so that runs with and without recording play the same game.
    void Start(bool recorded)
    {
        game->FObserver = recorded ? recorder.get() : nullptr;
        Rng::SetSeed(1);
        game->NewGame(0, 0);
        Menu->FVisible = false;
    }
    std::unique_ptr<TDworpatron> game;
    CountingSink sink;
    std::unique_ptr<Replay::Recorder> recorder;
};

} // namespace

int main()
{
    const double minutes = 10.0;
    Bench bench;
    for (const double fps : {60.0, 144.0}) {
        bench.Start(true);
        PlayFrames(*bench.game, minutes * 60.0, fps);
        bench.recorder->Shutdown();
        std::printf("recording of a %.0f-minute game at %.0f frames a second: %zu bytes = %.2f MB\n", minutes, fps,
            bench.sink.size, bench.sink.size / (1024.0 * 1024.0));
    }

    // Side by side, the best of five rounds each.
    double plain = 1e18, recorded = 1e18;
    for (int round = 0; round < 5; ++round) {
        bench.Start(false);
        plain = std::min(plain, PlayFrames(*bench.game, minutes * 60.0, 60.0));
        bench.Start(true);
        recorded = std::min(recorded, PlayFrames(*bench.game, minutes * 60.0, 60.0));
        bench.recorder->Shutdown();
    }
    bench.Start(true);
    const double alone = RecorderAlone(*bench.recorder, minutes * 60.0, 60.0);
    bench.recorder->Shutdown();
    std::printf("recorder alone per frame (with its gravity passes and keys): %.0f ns = %.5f%% of a 60 Hz frame\n", alone,
        100.0 * alone / FrameAt60HzNs);
    std::printf("rules per frame without recording: %.0f ns, with: %.0f ns (ratio %.3f); the difference is %.5f%% of a 60 Hz frame\n",
        plain, recorded, recorded / plain, 100.0 * (recorded - plain) / FrameAt60HzNs);
    return 0;
}
