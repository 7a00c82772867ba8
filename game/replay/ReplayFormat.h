#pragma once

#include "Error.h"
#include "ScriptWords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines of a recording: a dworpsim script. Every line is read here, so
// that the game, dworpsim and the tests agree on what a recording may hold.
namespace Replay {

// What a damaged or hand-made recording may cost at most: more than any
// real game needs, far less than would hold the game up.
constexpr int64_t MaxFrames = 2'000'000;  // over nine hours at 60 frames a second
constexpr int64_t MaxEvents = 4'000'000;  // keys, characters, gravity passes, other lines
constexpr size_t MaxLineLength = 64 * 1024;
constexpr size_t MaxFileSize = 64 * 1024 * 1024;
constexpr int MaxEffects = 4096;          // text and star lines together
constexpr size_t MaxTextLength = 64;
constexpr int MaxRunLength = 1'000'000;   // frames or passes in one T*N token

// One run of a frames line: count frames of one frame time, or count gravity passes.
struct FrameStep {
    bool Gravity = false;
    float Time = 0.0f;
    uint32_t Count = 1;
};

struct Command {
    Op Kind = Op::Print;
    int Line = 0;
    std::vector<int64_t> Ints;
    std::vector<float> Floats;
    std::string Text;             // file, scenario or effect text
    std::vector<FrameStep> Steps; // frames
    bool Repeat = false;          // key
    int Computer = -1;            // key: the computer player who pressed it, -1 the keyboard

    // Frames this line runs, gravity passes it makes.
    int64_t FrameCount() const;
    int64_t GravityCount() const;
};

// The command on one line; false for a blank line or a comment. Throws
// ReplayError for anything else that is not a command of a recording.
bool ParseLine(std::string_view text, int line, Command& out);
// Whether dworpsim leaves this command word to the recordings' reader.
bool IsRecordingOnlyCommand(std::string_view word);

// What a script has used of the limits above so far, counted line by line
// alike in the game's reader and in dworpsim. Each Add throws ReplayError
// naming the line once a limit is passed.
class Tally {
public:
    // `what` names the text in messages: "recording" or "script".
    explicit Tally(std::string what = "recording") : what_(std::move(what)) {}

    void Count(const Command& command);
    // One line that runs `frames` frames and `gravity` gravity passes.
    void Add(int line, int64_t frames, int64_t gravity, bool effect = false);
    int64_t Frames() const { return frames_; }

private:
    [[noreturn]] void Refuse(int line, int64_t limit, const char* things) const;

    std::string what_;
    int64_t frames_ = 0;
    int64_t gravity_ = 0;
    int64_t events_ = 0;
    int effects_ = 0;
};

// A whole recording, read and checked before any of it runs. Its commands
// are kept as the text they came from and read again when they run, so a
// recording takes little more memory than its file.
struct Script {
    std::string Text;
    // "# key: value" lines before the first command.
    std::vector<std::pair<std::string, std::string>> Header;
    // The JSON of the last "# final" line; empty when there is none.
    std::string FinalState;
    int64_t Frames = 0;

    size_t Count() const { return Places.size(); }
    Op KindAt(size_t i) const { return Kinds[i]; }
    int LineAt(size_t i) const { return Places[i].Line; }
    // Command i, read again from its line.
    Command At(size_t i) const;

    // Where each command's line starts in Text.
    struct Place {
        uint32_t Offset;
        int32_t Line;
    };
    std::vector<Place> Places;
    std::vector<Op> Kinds;
};

Script ParseScript(std::string text);
// The "# key: value" lines a text starts with.
std::vector<std::pair<std::string, std::string>> ParseHeader(std::string_view text);

// The header value of key, or empty.
std::string HeaderValue(const Script& script, const std::string& key);

// The JSON values by path ("players.0.score"), in the order written.
// Throws DworpError when the text is not JSON.
std::vector<std::pair<std::string, std::string>> FlattenJson(const std::string& json);
// The first field whose value differs, "path: recorded A, replayed B"; a
// field only one side has differs too. Fields in ignored are skipped.
std::optional<std::string> FirstDifference(const std::string& recorded, const std::string& replayed,
    const std::vector<std::string>& ignored = {"sounds"});

constexpr const char* FinalPrefix = "# final ";
constexpr const char* FirstHeaderLine = "# Dworpatron recording";

} // namespace Replay
