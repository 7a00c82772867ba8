#pragma once

#include "GameObserver.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

class TDworpatron;

namespace Replay {

// The kinds of game a recording holds, as its header names them.
enum class Mode { Single, Story, TwoPlayer, Computer };
const char* ModeName(Mode mode);

struct RecordingInfo {
    std::time_t Date = 0;
    Mode Kind = Mode::Single;
};

// Where recordings go as they grow.
class Sink {
public:
    virtual ~Sink() = default;
    // A recording begins; head is its first lines, a header for a recording
    // that never ends normally.
    virtual void Begin(const RecordingInfo& info, const std::string& head) = 0;
    // More whole lines of the recording, in order, now and then, so that a
    // game that ends in a crash leaves all but its last second.
    virtual void Append(std::string_view lines) = 0;
    // The recording is complete: its whole text, final header first.
    virtual void End(const RecordingInfo& info, const std::string& text) = 0;
    // The recording is not kept: no pair was placed in its game.
    virtual void Discard() = 0;
};

// Records every game from its start until it is left (after its end, or
// when a new one starts or the program ends) as a dworpsim script: the state
// the game carries into its start, the start, and then each key, character,
// gravity pass, intro answer and frame time in order, and every change of
// the pause, whoever made it. A game in which no pair was placed (a story
// looked at and left, a game started and given up at once) is not kept. It
// only watches.
class Recorder : public TGameObserver {
public:
    Recorder(TDworpatron& game, Sink& sink, std::function<std::time_t()> now);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The program ends: a recording still open ends here.
    void Shutdown();
    bool Recording() const { return state_ == State::Open; }
    // Told when a recording stops taking events, before it is written.
    std::function<void()> OnClosed;

    void GameStarting(GameStart start, int startLevel, int difficulty) override;
    void KeyDown(uint16_t key, bool repeated, int computerPlayer) override;
    void KeyPress(uint8_t ch) override;
    void GravityPass() override;
    void IntroAnswered(IntroKey key) override;
    void FrameAdvanced(float frameTime) override;
    void Handled() override;

private:
    enum class State { Idle, Open, Closed };

    void CommitStart();
    void EndRun();
    void EndLine();
    void WriteLine(const std::string& line);
    void AddRun(bool gravity, float time);
    void Close(const char* reason);
    void Finish();
    void SendNewLines();
    std::string Header(bool finished) const;

    TDworpatron& game_;
    Sink& sink_;
    std::function<std::time_t()> now_;
    State state_ = State::Idle;
    RecordingInfo info_;

    std::string body_;       // whole lines
    std::string startLine_;  // written once the start has finished
    std::string framesLine_; // the frames line being built
    int lineTokens_ = 0;
    bool runOpen_ = false;
    bool runGravity_ = false;
    float runTime_ = 0.0f;
    uint32_t runCount_ = 0;

    size_t sent_ = 0;        // bytes of body_ the sink has
    double sentAt_ = 0.0;    // game time of the last send
    double gameTime_ = 0.0;  // hundredths of a second of recorded frames
    int64_t frames_ = 0;
    int64_t events_ = 0;

    // Pairs landed when the game started, and whether one has since.
    uint64_t pairsAtStart_ = 0;
    bool pairPlaced_ = false;
    // The pause as the lines so far leave it: a change made outside the
    // recorded keys (the window losing the focus, a pad coming or going)
    // is written before the next line.
    bool paused_ = false;
    void NotePause();

    bool menuWasVisible_ = false;
    bool startedInEvent_ = false;
    bool enteringAtKey_ = false;
    bool storyQualified_ = false;
    std::string scenario_;
    std::string endReason_;
    std::string finalState_;
    std::string player_;
};

} // namespace Replay
