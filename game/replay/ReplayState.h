#pragma once

#include "ReplayFormat.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDworpatron;
enum class IntroKey;

// The state a game carries from one start to the next, written as lines of
// a recording and applied back; and the state a recording ends in.
namespace Replay {

// What applying lines needs from the program that runs them.
struct Environment {
    // A readable path for a story file a recording names; throws a
    // DworpError when it may not be read.
    std::function<std::string(const std::string& name)> StoryFile;
    // The index of the scenario set of that name; throws when there is none.
    std::function<int32_t(const std::string& name)> ScenarioSet;
    // The answers of the story intros still to come, in order.
    std::deque<IntroKey> IntroAnswers;
};

// Everything a start leaves as it was, so that a fresh game given these
// lines goes on exactly as this one will: the generator, the bindings, the
// next colours, pause, the eyes' blink timers, effects still flying, the
// high score lists, and with newGame the story the game loaded and the
// state a new game keeps of it. Written from the same table as the JSON
// state and read back by ApplyState.
std::string CarriedStateLines(const TDworpatron& game, bool newGame);
// The menu's changes that a game left running sees when it goes on:
// two-player, the scenario and the menu's own page and row.
std::string MenuLines(const TDworpatron& game);
// The line that starts the game as GameStarting announced it.
std::string StartLine(bool story, int startLevel, int difficulty, const std::string& storyFile);
// A story file as recordings name it: a file of the data directory as
// "data/" and its path there, any other as given; forward slashes.
std::string RecordedPath(const std::string& gamePath);

// Whether a recording can be played: it starts a game before anything
// happens in one, and every scenario and story file it names is there.
// Throws ReplayError naming the line.
void CheckPlayable(const Script& script, const Environment& environment);

// Applies a line that sets state (every kind but the start, frames, keys,
// characters and print). Throws ReplayError naming the line.
void ApplyState(TDworpatron& game, const Command& command, Environment& environment);

// A Windows-1252 text as a JSON string in UTF-8: quotes and backslashes
// escaped, control characters as \u00XX, so every text reads back whole.
std::string JsonString(const std::string& cp1252);

// The state as one JSON object without a line break, as dworpsim prints it;
// extraFields ("," + fields) go in before the closing brace. A player's
// "computer" tells whether the computer plays that side.
std::string GameStateJson(const TDworpatron& game, const std::string& extraFields = {});

} // namespace Replay
