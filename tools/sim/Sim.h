#pragma once

#include "ReplayState.h"
#include "ScriptWords.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TDworpatron;
class TOnlineMatch;

namespace Sim {

// A script line that could not be run. ExitCode 2 for an unknown command or
// a malformed line, 1 when the game itself refused the command.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message, int exitCode)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), Line(line), ExitCode(exitCode) {}
    int Line;
    int ExitCode;
};

// A headless game driven by dworpsim's script commands. One runner at a
// time: it owns the global game object while it lives.
class Runner {
public:
    Runner();
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs the script to its end; each print writes one JSON line to out.
    // Throws ScriptError naming the line.
    void Run(std::istream& script, std::ostream& out);
    void Execute(const std::string& line, int lineNumber, std::ostream& out);

    // The state as one line of JSON, without a line break.
    std::string StateJson();
    TDworpatron& Game() { return *game_; }

private:
    void Frames(long count);
    // Frames with the gravity timer until `end` ms of game time, or until
    // `done` says so. During an online match they keep to the wall clock
    // while the local well plays, or always when alwaysPaced.
    void RunUntil(double end, const std::function<bool()>& done, bool alwaysPaced);
    int32_t AddScenarioSet(const std::string& name);
    // A line of a word dworpsim runs itself.
    void ExecuteOwnLine(Replay::Op command, const Replay::Words& words, std::ostream& out);
    // The lines only recordings use, read by the recordings' own reader.
    void ExecuteRecordingLine(const std::string& line, int lineNumber);
    void StartStory(const std::string& file);
    // The "net" commands of an online match over the loopback interface.
    void Net(const Replay::Words& words, std::ostream& out);
    // Polls between real-time pauses until the match starts; throws when it does not.
    // With codeOut, prints the host's match code there once known ("" after 10 s without one).
    void WaitForMatch(int lineNumber, std::ostream* codeOut = nullptr);
    std::string NetJson() const;

    // Counts a line of dworpsim's own against the recordings' limits.
    void CountLine(const Replay::Words& words);
    void Count(int lineNumber, double frames, double gravity, bool effect = false);

    Replay::Environment environment_;
    // Frames, gravity passes, lines and effects: no script runs more than a recording may.
    Replay::Tally tally_{"script"};

    std::unique_ptr<TDworpatron> game_;
    std::unique_ptr<TOnlineMatch> online_;
    std::chrono::steady_clock::time_point wallStart_;
    double clockAtStart_ = 0.0;
    bool pacing_ = false;
    std::vector<std::string> sounds_; // samples played since the last print
    float frameTime_ = 1.6f;
    double clockMs_ = 0.0;
    // Real time spent waiting for a match: the network's clock runs on
    // while the rules' clock stands, so its limits hold in the wait too.
    double waitedMs_ = 0.0;
    int64_t NetClock() const { return static_cast<int64_t>(clockMs_ + waitedMs_); }
    double gravityDueMs_ = 125.0;
    std::string meetService_;
    bool portMapping_ = false;
};

} // namespace Sim
