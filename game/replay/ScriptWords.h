#pragma once

#include "Error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The grammar dworpsim's scripts and the recordings share: the command
// words, how a line splits into words and how a word reads as a number.
// Both readers take their words from here, so they cannot drift apart.
namespace Replay {

// A line that cannot be read; the message names the line.
class ReplayError : public DworpError {
public:
    ReplayError(int line, const std::string& message)
        : DworpError("line " + std::to_string(line) + ": " + message), Line(line), Detail(message) {}
    int Line;
    std::string Detail;
};

// A line whose words do not fit its command: a fault of the text, never of
// the game that runs it.
class WordError : public ReplayError {
public:
    using ReplayError::ReplayError;
};

enum class Op : uint8_t {
    // The state a game carries into its start.
    Seed, TwoPlayer, Keys, Scenario, Next, Paused, Loser, LastFrame, Banner, EndTime, Settling, Blink, Text, Star,
    Name, Menu, Scores, StoryFile, StoryState, ClearEffects, Computer,
    // The start.
    NewGame, Story,
    // What happens between and in frames.
    Key, Char, Gravity, Frame, FrameTime, Frames, Intro, Resume, Print,
    // dworpsim's own, never in a recording.
    Settings, Field, Pair, Score, Run, Net, Opponent,
};

// The most frames or gravity passes one "frame N" or "gravity N" line runs.
constexpr int64_t MaxRepeat = 100'000'000;

// Which reader knows a word.
enum class WordUse : uint8_t {
    Shared,        // a recording may hold it; dworpsim runs it itself
    RecordingOnly, // dworpsim leaves it to the recordings' reader
    ScriptOnly,    // dworpsim's own; a recording never holds it
};

struct CommandWord {
    std::string_view Name;
    Op Kind;
    WordUse Use;
};

// Every command word of the grammar.
inline constexpr CommandWord CommandWords[] = {
    {"seed", Op::Seed, WordUse::Shared}, {"twoplayer", Op::TwoPlayer, WordUse::Shared},
    {"keys", Op::Keys, WordUse::RecordingOnly}, {"scenario", Op::Scenario, WordUse::RecordingOnly},
    {"next", Op::Next, WordUse::Shared}, {"paused", Op::Paused, WordUse::RecordingOnly},
    {"loser", Op::Loser, WordUse::RecordingOnly}, {"lastframe", Op::LastFrame, WordUse::RecordingOnly},
    {"banner", Op::Banner, WordUse::RecordingOnly}, {"endtime", Op::EndTime, WordUse::RecordingOnly},
    {"settling", Op::Settling, WordUse::RecordingOnly}, {"blink", Op::Blink, WordUse::RecordingOnly},
    {"text", Op::Text, WordUse::RecordingOnly}, {"star", Op::Star, WordUse::RecordingOnly},
    {"name", Op::Name, WordUse::RecordingOnly}, {"menu", Op::Menu, WordUse::RecordingOnly},
    {"scores", Op::Scores, WordUse::RecordingOnly}, {"storyfile", Op::StoryFile, WordUse::RecordingOnly},
    {"storystate", Op::StoryState, WordUse::RecordingOnly}, {"cleareffects", Op::ClearEffects, WordUse::RecordingOnly},
    {"computer", Op::Computer, WordUse::RecordingOnly},
    {"newgame", Op::NewGame, WordUse::Shared}, {"story", Op::Story, WordUse::Shared},
    {"key", Op::Key, WordUse::Shared}, {"char", Op::Char, WordUse::Shared},
    {"gravity", Op::Gravity, WordUse::Shared}, {"frame", Op::Frame, WordUse::Shared},
    {"frametime", Op::FrameTime, WordUse::Shared}, {"frames", Op::Frames, WordUse::RecordingOnly},
    {"intro", Op::Intro, WordUse::RecordingOnly}, {"resume", Op::Resume, WordUse::RecordingOnly},
    {"print", Op::Print, WordUse::Shared},
    {"settings", Op::Settings, WordUse::ScriptOnly}, {"field", Op::Field, WordUse::ScriptOnly},
    {"pair", Op::Pair, WordUse::ScriptOnly}, {"score", Op::Score, WordUse::ScriptOnly},
    {"run", Op::Run, WordUse::ScriptOnly}, {"net", Op::Net, WordUse::ScriptOnly},
    {"opponent", Op::Opponent, WordUse::ScriptOnly},
};
// The word of that name; null when there is none.
const CommandWord* FindWord(std::string_view name);

// The answers to an intro screen, in the order of their codes (0 Enter, 1 Escape, 2 closed).
constexpr std::string_view IntroAnswers[] = {"enter", "escape", "closed"};

// Where a line's words end and its comment starts.
constexpr char CommentSign = '#';
// What separates words; any other byte belongs to a word.
bool IsBlank(char c);

// A piece of a line in single quotes for a message: at most MaxQuotedLength
// characters of it, ending in "..." when cut, control characters as '?'.
constexpr size_t MaxQuotedLength = 80;
std::string Quoted(std::string_view text);

// Shortest decimal that reads back as the same float.
std::string FormatFloat(float value);

// The words of one line before its comment, with the line number for
// messages; the text must outlive them. Every reading fault throws
// WordError naming the line.
class Words {
public:
    Words(std::string_view text, int line);

    size_t Count() const { return words_.size(); }
    std::string_view operator[](size_t i) const { return text_.substr(words_[i].first, words_[i].second); }
    int Line() const { return line_; }

    [[noreturn]] void Fail(const std::string& message) const;
    void ExpectCount(size_t least, size_t most) const;

    // Word i as a whole number in low..high.
    int64_t Integer(size_t i, int64_t low, int64_t high) const;
    // The same, or fallback when the line has no word i.
    int64_t Integer(size_t i, int64_t low, int64_t high, int64_t fallback) const;
    // Word i read straight as a single-precision number, so that the value
    // the game wrote comes back bit for bit; at least low.
    float Number(size_t i, float low) const;
    float Number(size_t i) const;
    // Any word as such a number.
    float ParseNumber(std::string_view word, float low) const;
    // Word i as a finite double-precision number.
    double Real(size_t i) const;
    // Everything from word i to the last word; fails when there is no word i.
    std::string Rest(size_t i) const;

private:
    std::string_view text_;
    int line_;
    std::vector<std::pair<size_t, size_t>> words_;
};

// The arguments of "key VK [repeat] [computer P]".
struct KeyArguments {
    uint16_t Code = 0;
    bool Repeat = false;
    int Computer = -1; // the computer player who pressed it, -1 the keyboard
};
KeyArguments ReadKeyArguments(const Words& words);

} // namespace Replay
