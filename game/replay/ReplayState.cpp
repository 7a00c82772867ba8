/*
 * Turns the play state into text and back: as JSON for showing it, and as script lines that carry
 * it into the start of a recorded game. Both directions run from one table, StateFields, whose
 * entries hold either a slot, a function returning a reference to a plain value, or their own
 * write and apply functions. Writers walk the table, in table order for the JSON and by LineOrder
 * for the lines; ApplyState finds the entry that reads a command and hands it over. Much of the
 * state is global, such as Menu, PlayFlags and the particle lists, so applying a line changes the
 * running program.
 */
#include "ReplayState.h"

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "GamePaths.h"
#include "HighScores.h"
#include "Menu.h"
#include "Random.h"
#include "ScenarioSet.h"
#include "TextCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <variant>

namespace Replay {
namespace {

// Indexed by a cell's colour, with 0 as the dot of an empty cell. The array's size counts the
// closing zero, so FieldRow takes one off and accepts colours 0 to 6.
constexpr char FieldLetters[] = ".RGBPYK";

// Numbers as the JSON and the lines write them: the shortest text that
// reads back as the same float.
std::string Num(float value) { return std::isfinite(value) ? FormatFloat(value) : "null"; }

std::string Str(int64_t value) { return std::to_string(value); }

const char* JsonBool(bool value) { return value ? "true" : "false"; }

// A refusal that names a file or scenario of the line quotes at most the
// beginning of a long name.
std::string Mentioning(const std::string& message, const std::string& name)
{
    // Only the first place where the name stands is shortened; a message that does not contain the
    // name comes back unchanged.
    const size_t at = name.size() > MaxQuotedLength ? message.find(name) : std::string::npos;
    if (at == std::string::npos)
        return message;
    return message.substr(0, at) + Quoted(name) + message.substr(at + name.size());
}

// A line of words separated by single spaces.
void Line(std::string& out, std::initializer_list<std::string> words)
{
    bool first = true;
    for (const std::string& w : words) {
        if (!first)
            out += ' ';
        out += w;
        first = false;
    }
    out += '\n';
}

// The next key of the JSON object being written.
void Key(std::string& j, const char* name)
{
    // The last character tells whether this is the first entry, so j must not be empty. After "{"
    // the key follows directly; after a finished value such as 1 or ] a comma goes first. The name
    // is written unescaped and must need no escaping.
    if (j.back() != '{' && j.back() != '[')
        j += ',';
    j += '"';
    j += name;
    j += "\":";
}

// The entries of the state table below that are more than one plain value.

std::string FieldRow(const TPlayGround& playground, size_t row)
{
    // The well is stored column by column, so a row is gathered across the columns. A column too
    // short to reach the row adds no letter, which makes the text shorter.
    std::string text;
    for (const auto& column : playground) {
        if (row >= column.size())
            continue;
        const TCell& cell = column[row];
        // Colour 3 gives B, and 7 or more gives a question mark instead of reading past the
        // letters. A dworp that is vanishing is shown in lower case, so R becomes r; the empty
        // cell is left out of this because its dot has no lower case.
        char letter = cell.Colour < sizeof FieldLetters - 1 ? FieldLetters[cell.Colour] : '?';
        if (cell.Colour != 0 && cell.Vanish > 0.0f)
            letter = static_cast<char>(letter - 'A' + 'a');
        text += letter;
    }
    return text;
}

// The well: its dworps in the JSON, the eyes' blink timers in the lines.
void FieldJson(std::string& j, const TDworpatron& g, int p)
{
    Key(j, "field");
    j += '[';
    for (size_t r = 0; r < PlaygroundRows; ++r) {
        if (r)
            j += ',';
        j += '"';
        j += FieldRow(g.FPlayground[p], r);
        j += '"';
    }
    j += ']';
}

// Writes a row only if some cell in it has a blink timer other than zero. The rows left out count
// as zero because cleareffects, which comes earlier by LineOrder, has reset them. A written row
// has a value for each of the PlaygroundColumns columns, with 0 for a cell the well does not have,
// so that a value's position gives its column.
void BlinkLines(std::string& out, const TDworpatron& game, bool)
{
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < PlaygroundRows; ++r) {
            bool any = false;
            std::string values;
            for (int c = 0; c < PlaygroundColumns; ++c) {
                const float blink = game.FPlayground[p].size() > static_cast<size_t>(c) &&
                        game.FPlayground[p][c].size() > static_cast<size_t>(r)
                    ? game.FPlayground[p][c][r].Blink
                    : 0.0f;
                any = any || blink != 0.0f;
                values += ' ' + Num(blink);
            }
            if (any)
                out += "blink " + Str(p) + ' ' + Str(r) + values + '\n';
        }
}

// Gives null for a column or row past the end of the well, which may hold fewer cells than the
// full size. Only the upper ends are checked here: p must be 0 or 1, and the column and row must
// not be negative.
TCell* CellOf(TDworpatron& game, int64_t p, int64_t column, int64_t row)
{
    TPlayGround& well = game.FPlayground[p];
    if (column >= static_cast<int64_t>(well.size()) || row >= static_cast<int64_t>(well[column].size()))
        return nullptr;
    return &well[column][row];
}

// Ints holds the player and the row, Floats one timer per column, as BlinkLines wrote them. Cells
// the well does not have are passed over.
void ApplyBlink(TDworpatron& game, const Command& c, Environment&)
{
    for (int64_t column = 0; column < PlaygroundColumns; ++column)
        if (TCell* cell = CellOf(game, c.Ints[0], column, c.Ints[1]))
            cell->Blink = c.Floats[column];
}

// Shown but not carried: the table gives this entry no line, since a start sets the pair anew.
void PairJson(std::string& j, const TDworpatron& g, int p)
{
    const TFallingPair& pair = g.FPair[p];
    Key(j, "pair");
    j += "{\"x\":" + Num(pair.X) + ",\"y\":" + Num(pair.Y) + ",\"o\":" + Str(pair.Orientation) + ",\"c\":[" +
        Str(pair.Colours[0]) + ',' + Str(pair.Colours[1]) + "],\"appear\":" + Num(pair.Appear) + '}';
}

void NextJson(std::string& j, const TDworpatron& g, int p)
{
    Key(j, "next");
    j += '[' + Str(g.FNextColours[p][0]) + ',' + Str(g.FNextColours[p][1]) + ']';
}

// One line for each player with the two colours after the number: "next 1 3 5" gives player 1 the
// colours 3 and 5.
void NextLines(std::string& out, const TDworpatron& game, bool)
{
    for (int p = 0; p < 2; ++p)
        Line(out, {"next", Str(p), Str(game.FNextColours[p][0]), Str(game.FNextColours[p][1])});
}

void ApplyNext(TDworpatron& game, const Command& c, Environment&)
{
    game.FNextColours[c.Ints[0]][0] = static_cast<uint8_t>(c.Ints[1]);
    game.FNextColours[c.Ints[0]][1] = static_cast<uint8_t>(c.Ints[2]);
}

void ComboJson(std::string& j, const TDworpatron& g, int p)
{
    Key(j, "combo");
    j += "{\"count\":" + Str(g.FComboCount[p]) + ",\"timer\":" + Num(g.FComboTimer[p]) + '}';
}

// The players' effects still flying: the texts and the number of stars in
// the JSON, every effect whole in the lines.
void EffectsJson(std::string& j, const TDworpatron&, int p)
{
    // A player without a list of texts or stars still gets both keys, as an empty array and a
    // count of 0, so the shape of the JSON does not change.
    Key(j, "texts");
    j += '[';
    if (TextParticles[p]) {
        const auto& texts = TextParticles[p]->FParticles;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i)
                j += ',';
            j += JsonString(texts[i].Text);
        }
    }
    j += ']';
    Key(j, "stars");
    j += Str(StarParticles[p] ? static_cast<int64_t>(StarParticles[p]->FParticles.size()) : 0);
}

// The order of the numbers is a contract with ApplyEffect, which reads them by index: position in
// 0 to 2, velocity in 3 to 5, then life, full life and scale or size, and for a star the angle. A
// text's words stand last, after all its numbers.
void EffectLines(std::string& out, const TDworpatron&, bool)
{
    for (int p = 0; p < 2; ++p) {
        if (TextParticles[p])
            for (const TTextParticle& t : TextParticles[p]->FParticles)
                Line(out, {"text", Str(p), Num(t.Position.x), Num(t.Position.y), Num(t.Position.z), Num(t.Velocity.x),
                    Num(t.Velocity.y), Num(t.Velocity.z), Num(t.Life), Num(t.MaxLife), Num(t.Scale), t.Text});
        if (StarParticles[p])
            for (const TStarParticle& s : StarParticles[p]->FParticles)
                Line(out, {"star", Str(p), Num(s.Position.x), Num(s.Position.y), Num(s.Position.z), Num(s.Velocity.x),
                    Num(s.Velocity.y), Num(s.Velocity.z), Num(s.Life), Num(s.MaxLife), Num(s.Size), Num(s.Angle),
                    Str(s.Variant)});
    }
}

// Adds one effect to the end of the player's list, so the order of the lines becomes the order in
// the list. An effect whose list does not exist is dropped without an error. A star's variant is
// Ints[1], behind the player's number, because whole numbers and floats are kept apart in the
// command.
void ApplyEffect(TDworpatron&, const Command& c, Environment&)
{
    const auto p = static_cast<size_t>(c.Ints[0]);
    const auto& f = c.Floats;
    if (c.Kind == Op::Text) {
        if (!TextParticles[p])
            return;
        TTextParticle t;
        t.Position = MakeVector(f[0], f[1], f[2]);
        t.Velocity = MakeVector(f[3], f[4], f[5]);
        t.Life = f[6];
        t.MaxLife = f[7];
        t.Scale = f[8];
        t.Text = c.Text;
        TextParticles[p]->FParticles.push_back(std::move(t));
        return;
    }
    if (!StarParticles[p])
        return;
    TStarParticle s;
    s.Position = MakeVector(f[0], f[1], f[2]);
    s.Velocity = MakeVector(f[3], f[4], f[5]);
    s.Life = f[6];
    s.MaxLife = f[7];
    s.Size = f[8];
    s.Angle = f[9];
    s.Variant = static_cast<int32_t>(c.Ints[1]);
    StarParticles[p]->FParticles.push_back(s);
}

// Before the blink and effect lines: what the game had is gone.
void ClearEffectsLine(std::string& out, const TDworpatron&, bool) { Line(out, {"cleareffects"}); }

// Must run before the blink, text and star lines. Those only add effects and set the rows they
// name, so without this step the effects and timers of the game before would mix with the recorded
// ones. LineOrder 13 against 14 and 15 keeps that order.
void ApplyClearEffects(TDworpatron& game, const Command&, Environment&)
{
    for (int p = 0; p < 2; ++p) {
        if (TextParticles[p])
            TextParticles[p]->FParticles.clear();
        if (StarParticles[p])
            StarParticles[p]->FParticles.clear();
        for (auto& column : game.FPlayground[p])
            for (TCell& cell : column)
                cell.Blink = 0.0f;
    }
}

void NameJson(std::string& j, const TDworpatron&, int)
{
    Key(j, "name");
    j += JsonString(NameText);
}

// The name typed so far as character codes: any Windows-1252 text reads back whole.
void NameLine(std::string& out, const TDworpatron&, bool)
{
    out += "name";
    // Through unsigned char, so that a character above 127 is written as 228 and not as -28. "AB"
    // becomes "name 65 66", and an empty name leaves the word alone on its line.
    for (char ch : NameText)
        out += ' ' + Str(static_cast<unsigned char>(ch));
    out += '\n';
}

// Clears the old name first, so a line without codes sets an empty name.
void ApplyName(TDworpatron&, const Command& c, Environment&)
{
    NameText.clear();
    for (int64_t ch : c.Ints)
        NameText += static_cast<char>(static_cast<unsigned char>(ch));
}

void BannerJson(std::string& j, const TDworpatron& g, int)
{
    Key(j, "banner");
    j += Num(g.FBannerFade);
    Key(j, "banner_texture");
    j += JsonString(g.FBannerTexture);
}

void BannerLine(std::string& out, const TDworpatron& game, bool)
{
    // An empty texture name is left out, as it would otherwise leave a space at the end of the
    // line.
    if (game.FBannerTexture.empty())
        Line(out, {"banner", Num(game.FBannerFade)});
    else
        Line(out, {"banner", Num(game.FBannerFade), game.FBannerTexture});
}

void ApplyBanner(TDworpatron& game, const Command& c, Environment&)
{
    game.FBannerFade = c.Floats[0];
    game.FBannerTexture = c.Text;
}

// Without a menu the key is missing altogether. The JSON shows whether the menu is visible, but
// MenuLine does not carry that.
void MenuJson(std::string& j, const TDworpatron&, int)
{
    if (!Menu)
        return;
    Key(j, "menu");
    j += std::string("{\"visible\":") + JsonBool(Menu->FVisible) + ",\"screen\":" + Str(Menu->FScreen) +
        ",\"main_item\":" + Str(Menu->FMainItem) +
        ",\"story_entry_qualifies\":" + JsonBool(Menu->FStoryEntryQualifies) + '}';
}

void MenuLine(std::string& out, const TDworpatron&, bool)
{
    if (Menu)
        Line(out, {"menu", Str(Menu->FScreen), Str(Menu->FMainItem), Menu->FStoryEntryQualifies ? "1" : "0"});
}

// Leaves FVisible alone: among the commands handled here, resume is the one that hides the menu.
void ApplyMenu(TDworpatron&, const Command& c, Environment&)
{
    if (!Menu)
        return;
    Menu->FScreen = static_cast<int32_t>(c.Ints[0]);
    Menu->FMainItem = static_cast<int32_t>(c.Ints[1]);
    Menu->FStoryEntryQualifies = c.Ints[2] == 1;
}

void StoryJson(std::string& j, const TDworpatron& g, int)
{
    const TStoryState& s = g.FStory;
    Key(j, "story");
    j += std::string("{\"active\":") + JsonBool(s.Active) + ",\"level_done\":" + JsonBool(s.LevelDone) +
        ",\"fade\":" + Num(s.FadeAlpha) + ",\"left\":" + Str(s.DworpsLeft) + ",\"goal\":" + Str(s.DworpsGoal) +
        ",\"score\":" + Num(s.Score) + ",\"time_left\":" + Num(s.TimeLeft) + ",\"time_limit\":" + Num(s.TimeLimit) +
        ",\"level_index\":" + Str(s.LevelIndex) + ",\"levels\":" + Str(static_cast<int64_t>(s.Levels.size())) + '}';
}

// A new game keeps the story loaded and where it stood; a story start sets both anew.
void StoryLines(std::string& out, const TDworpatron& game, bool newGame)
{
    // A story start writes nothing here, and neither does a new game with no story loaded.
    if (!newGame || game.FStoryFile.empty())
        return;
    const TStoryState& s = game.FStory;
    // The file goes before the state, because ApplyStory checks the level index in the state line
    // against the levels of the story loaded by then.
    Line(out, {"storyfile", RecordedPath(game.FStoryFile)});
    Line(out, {"storystate", s.Active ? "1" : "0", s.LevelDone ? "1" : "0", Num(s.FadeAlpha), Str(s.DworpsLeft),
        Str(s.DworpsGoal), Num(s.Score), Num(s.TimeLeft), Num(s.TimeLimit), Str(s.LevelIndex)});
}

// Serves two commands. The state line mixes whole numbers and floats, which the command holds in
// separate lists: "storystate 1 0 0.5 12 30 100 45 60 2" gives Ints 1, 0, 12, 30, 2 and Floats
// 0.5, 100, 45, 60. A field added to the line therefore shifts the indexes of the later ones of
// its own kind only.
void ApplyStory(TDworpatron& game, const Command& c, Environment& env)
{
    if (c.Kind == Op::StoryFile) {
        try {
            game.LoadStoryMode(env.StoryFile(c.Text));
        } catch (const DworpError& error) {
            // Thrown again as a ReplayError, so that the message gains the line of the recording
            // it came from.
            throw ReplayError(c.Line, Mentioning(error.what(), c.Text));
        }
        return;
    }
    TStoryState& story = game.FStory;
    const int64_t index = c.Ints[4];
    // An index equal to the number of levels is accepted: with five levels 5 passes and 6 is
    // refused. The check stands before the first assignment, so a refused line leaves the story
    // state as it was.
    if (index > static_cast<int64_t>(story.Levels.size()))
        throw ReplayError(c.Line, "the level index " + Str(index) + " is beyond the story's " +
            Str(static_cast<int64_t>(story.Levels.size())) + " levels");
    story.Active = c.Ints[0] == 1;
    story.LevelDone = c.Ints[1] == 1;
    story.FadeAlpha = c.Floats[0];
    story.DworpsLeft = static_cast<int32_t>(c.Ints[2]);
    story.DworpsGoal = static_cast<int32_t>(c.Ints[3]);
    story.Score = c.Floats[1];
    story.TimeLeft = c.Floats[2];
    story.TimeLimit = c.Floats[3];
    story.LevelIndex = static_cast<int8_t>(index);
}

// The scenario by name: recordings outlive the order of the settings files.
void ScenarioJson(std::string& j, const TDworpatron& g, int)
{
    const TDworpScenarioSet* set = g.CurrentScenarioSet();
    Key(j, "scenario");
    j += JsonString(set ? set->ScenarioName : std::string());
}

// Writes no line when there is no current set; the scenario index then stays as the reader's game
// has it.
void ScenarioLine(std::string& out, const TDworpatron& game, bool)
{
    if (const TDworpScenarioSet* set = game.CurrentScenarioSet())
        Line(out, {"scenario", set->ScenarioName});
}

void ApplyScenario(TDworpatron& game, const Command& c, Environment& env)
{
    try {
        // The name is turned into an index in the sets the environment knows, which may differ
        // from the index it had when recorded.
        game.FScenarioIndex = env.ScenarioSet(c.Text);
    } catch (const DworpError& error) {
        throw ReplayError(c.Line, Mentioning(error.what(), c.Text));
    }
}

// The seed has LineOrder 1 and so comes first among the carried lines.
void SeedLine(std::string& out, const TDworpatron&, bool) { Line(out, {"seed", Str(Rng::Seed())}); }

void ApplySeed(TDworpatron&, const Command& c, Environment&) { Rng::SetSeed(static_cast<uint32_t>(c.Ints[0])); }

// Recorded key events are bare key codes, so the bindings in force at the start are carried along
// to give them the same meaning.
void KeysLines(std::string& out, const TDworpatron&, bool)
{
    for (int p = 0; p < 2; ++p) {
        const TPlayerKeys& k = PlayerKeys[p];
        Line(out, {"keys", Str(p), Str(k.Left), Str(k.Right), Str(k.Drop), Str(k.Rotate), Str(k.InstaDrop),
                      Str(k.RotateBack)});
    }
}

// Replaces the player's live bindings as a whole. The last number may be missing: a line with the
// player and five keys sets the sixth, RotateBack, to 0.
void ApplyKeys(TDworpatron&, const Command& c, Environment&)
{
    PlayerKeys[c.Ints[0]] = {static_cast<uint16_t>(c.Ints[1]), static_cast<uint16_t>(c.Ints[2]),
        static_cast<uint16_t>(c.Ints[3]), static_cast<uint16_t>(c.Ints[4]), static_cast<uint16_t>(c.Ints[5]),
        static_cast<uint16_t>(c.Ints.size() > 6 ? c.Ints[6] : 0)};
}

// The high score lists decide who may enter a name at the end.
void ScoreLines(std::string& out, const TDworpatron&, bool)
{
    // The position in this array is the list number on the line, and ApplyScores must read it the
    // same way: 0 for HighScores, 1 for StoryScores.
    const THighScoreList* lists[2] = {HighScores, StoryScores};
    for (int list = 0; list < 2; ++list) {
        // A list that does not exist or does not hold exactly 20 scores gets no line, and a
        // playback then keeps the scores it finds.
        if (!lists[list] || lists[list]->EntryScores.size() != 20)
            continue;
        out += "scores " + Str(list);
        for (int32_t s : lists[list]->EntryScores)
            out += ' ' + Str(s);
        out += '\n';
    }
}

void ApplyScores(TDworpatron&, const Command& c, Environment&)
{
    if (THighScoreList* list = c.Ints[0] == 0 ? HighScores : StoryScores) {
        // Skips the first number, which names the list. The names are only brought to the same
        // length as the scores; those already there stay and are not the recorded ones.
        list->EntryScores.assign(c.Ints.begin() + 1, c.Ints.end());
        list->EntryNames.resize(list->EntryScores.size());
    }
}

// The state table.

// A plain value of the play state, for player p where the state has one per player.
template <typename T>
using Slot = T& (*)(TDworpatron& game, int p);
using Plain = std::variant<std::monostate, Slot<bool>, Slot<uint8_t>, Slot<int32_t>, Slot<float>>;

enum class Scope : uint8_t {
    Match,  // one value: JSON at the top, line "word v"
    Player, // one per player: JSON in each player's object, line "word v0 v1"
};

// One entry of the play state: how the JSON shows it and how a recording
// carries it into the next start. Most are one plain value; the rest write
// and read themselves.
struct StateField {
    const char* Json = nullptr; // the key in the JSON state; null: not shown
    Scope Where = Scope::Match;
    const char* Word = nullptr; // the carried line; null: a start sets it anew
    int LineOrder = 0;          // where the line goes among the carried lines
    std::optional<Op> Reads = {}; // the line's command
    std::optional<Op> AlsoReads = {};
    bool MenuChange = false;    // also written when the menu hands a game back
    Plain Value = {};
    void (*WriteJson)(std::string& j, const TDworpatron& game, int p) = nullptr;
    void (*WriteLines)(std::string& out, const TDworpatron& game, bool newGame) = nullptr;
    void (*Apply)(TDworpatron& game, const Command& c, Environment& env) = nullptr;
};

// The JSON keys in the order dworpsim prints them, each player's first;
// LineOrder orders the carried lines, which older recordings fixed.
const StateField StateFields[] = {
    {.Json = "field", .Where = Scope::Player, .Word = "blink", .LineOrder = 14, .Reads = Op::Blink,
        .WriteJson = FieldJson, .WriteLines = BlinkLines, .Apply = ApplyBlink},
    {.Json = "pair", .Where = Scope::Player, .WriteJson = PairJson},
    {.Json = "next", .Where = Scope::Player, .Word = "next", .LineOrder = 5, .Reads = Op::Next,
        .WriteJson = NextJson, .WriteLines = NextLines, .Apply = ApplyNext},
    {.Json = "score", .Where = Scope::Player,
        .Value = +[](TDworpatron& g, int p) -> int32_t& { return g.FScore[p]; }},
    {.Json = "combo", .Where = Scope::Player, .WriteJson = ComboJson},
    {.Json = "settling", .Where = Scope::Player, .Word = "settling", .LineOrder = 12, .Reads = Op::Settling,
        .Value = +[](TDworpatron& g, int p) -> bool& { return g.FSettling[p]; }},
    {.Json = "texts", .Where = Scope::Player, .Word = "text", .LineOrder = 15, .Reads = Op::Text,
        .AlsoReads = Op::Star, .WriteJson = EffectsJson, .WriteLines = EffectLines, .Apply = ApplyEffect},
    {.Json = "computer", .Where = Scope::Player, .Word = "computer", .LineOrder = 7, .Reads = Op::Computer,
        .Value = +[](TDworpatron& g, int p) -> bool& { return g.FComputerPlays[p]; }},

    {.Json = "level", .Value = +[](TDworpatron& g, int) -> int32_t& { return g.FLevel; }},
    {.Json = "fallspeed", .Value = +[](TDworpatron& g, int) -> float& { return g.FFallSpeed; }},
    {.Json = "frametime", .Word = "lastframe", .LineOrder = 9, .Reads = Op::LastFrame,
        .Value = +[](TDworpatron& g, int) -> float& { return g.FFrameTime; }},
    {.Json = "gameover", .Value = +[](TDworpatron&, int) -> bool& { return PlayFlags.GameOver; }},
    {.Json = "loser", .Word = "loser", .LineOrder = 8, .Reads = Op::Loser,
        .Value = +[](TDworpatron&, int) -> uint8_t& { return PlayFlags.Loser; }},
    {.Json = "paused", .Word = "paused", .LineOrder = 6, .Reads = Op::Paused,
        .Value = +[](TDworpatron&, int) -> bool& { return PlayFlags.Paused; }},
    {.Json = "entering_name", .Value = +[](TDworpatron&, int) -> bool& { return PlayFlags.EnteringName; }},
    {.Json = "name", .Word = "name", .LineOrder = 16, .Reads = Op::Name,
        .WriteJson = NameJson, .WriteLines = NameLine, .Apply = ApplyName},
    {.Json = "game_in_progress", .Value = +[](TDworpatron&, int) -> bool& { return PlayFlags.GameInProgress; }},
    {.Json = "two_player", .Word = "twoplayer", .LineOrder = 2, .Reads = Op::TwoPlayer, .MenuChange = true,
        .Value = +[](TDworpatron&, int) -> bool& { return PlayFlags.TwoPlayer; }},
    {.Json = "banner", .Word = "banner", .LineOrder = 10, .Reads = Op::Banner,
        .WriteJson = BannerJson, .WriteLines = BannerLine, .Apply = ApplyBanner},
    {.Json = "end_time", .Word = "endtime", .LineOrder = 11, .Reads = Op::EndTime,
        .Value = +[](TDworpatron& g, int) -> float& { return g.FEndTime; }},
    {.Json = "menu", .Word = "menu", .LineOrder = 17, .Reads = Op::Menu, .MenuChange = true,
        .WriteJson = MenuJson, .WriteLines = MenuLine, .Apply = ApplyMenu},
    {.Json = "story", .Word = "storystate", .LineOrder = 19, .Reads = Op::StoryState, .AlsoReads = Op::StoryFile,
        .WriteJson = StoryJson, .WriteLines = StoryLines, .Apply = ApplyStory},
    {.Json = "scenario", .Word = "scenario", .LineOrder = 4, .Reads = Op::Scenario, .MenuChange = true,
        .WriteJson = ScenarioJson, .WriteLines = ScenarioLine, .Apply = ApplyScenario},

    // Carried but not shown.
    {.Word = "seed", .LineOrder = 1, .Reads = Op::Seed, .WriteLines = SeedLine, .Apply = ApplySeed},
    {.Word = "keys", .LineOrder = 3, .Reads = Op::Keys, .WriteLines = KeysLines, .Apply = ApplyKeys},
    {.Word = "cleareffects", .LineOrder = 13, .Reads = Op::ClearEffects, .WriteLines = ClearEffectsLine,
        .Apply = ApplyClearEffects},
    {.Word = "scores", .LineOrder = 18, .Reads = Op::Scores, .WriteLines = ScoreLines, .Apply = ApplyScores},
};

TDworpatron& Writable(const TDworpatron& game)
{
    // The slots serve the writers and the reader alike; the writers only read through them.
    return const_cast<TDworpatron&>(game);
}

// One overload for each type a slot can refer to, chosen inside std::visit. A type added to Plain
// needs its overload here, in JsonText and in Assign. The two texts differ for bool: 1 or 0 on a
// line, true or false in the JSON.
std::string LineText(bool value) { return value ? "1" : "0"; }
std::string LineText(uint8_t value) { return Str(value); }
std::string LineText(int32_t value) { return Str(value); }
std::string LineText(float value) { return Num(value); }

std::string JsonText(bool value) { return JsonBool(value); }
std::string JsonText(uint8_t value) { return Str(value); }
std::string JsonText(int32_t value) { return Str(value); }
std::string JsonText(float value) { return Num(value); }

// The index counts within the Ints or the Floats. The values of a plain entry share one type, so
// the index is also the player's number. For a bool, 1 means true and any other number false.
void Assign(bool& to, const Command& c, size_t i) { to = c.Ints[i] == 1; }
void Assign(uint8_t& to, const Command& c, size_t i) { to = static_cast<uint8_t>(c.Ints[i]); }
void Assign(int32_t& to, const Command& c, size_t i) { to = static_cast<int32_t>(c.Ints[i]); }
void Assign(float& to, const Command& c, size_t i) { to = c.Floats[i]; }

// An entry's own function goes before its slot. The slot's type selects the matching JsonText at
// compile time, and an entry with neither writes nothing.
void WriteJson(std::string& j, const StateField& f, const TDworpatron& game, int p)
{
    if (f.WriteJson)
        return f.WriteJson(j, game, p);
    std::visit(
        [&](auto slot) {
            if constexpr (!std::is_same_v<decltype(slot), std::monostate>) {
                Key(j, f.Json);
                j += JsonText(slot(Writable(game), p));
            }
        },
        f.Value);
}

// The line of a plain entry is its word and then one value, or two for an entry per player:
// "settling 0 1" says that only player 1 is settling. An entry with a slot and a LineOrder
// therefore needs a Word as well.
void WriteLines(std::string& out, const StateField& f, const TDworpatron& game, bool newGame)
{
    if (f.WriteLines)
        return f.WriteLines(out, game, newGame);
    std::visit(
        [&](auto slot) {
            if constexpr (!std::is_same_v<decltype(slot), std::monostate>) {
                out += f.Word;
                for (int p = 0; p < (f.Where == Scope::Player ? 2 : 1); ++p)
                    out += ' ' + LineText(slot(Writable(game), p));
                out += '\n';
            }
        },
        f.Value);
}

// The counterpart of WriteLines, with the same preference for the entry's own function. An entry
// per player takes two values from the command, so both must be there.
void ApplyField(const StateField& f, TDworpatron& game, const Command& c, Environment& env)
{
    if (f.Apply)
        return f.Apply(game, c, env);
    std::visit(
        [&](auto slot) {
            if constexpr (!std::is_same_v<decltype(slot), std::monostate>)
                for (int p = 0; p < (f.Where == Scope::Player ? 2 : 1); ++p)
                    Assign(slot(game, p), c, static_cast<size_t>(p));
        },
        f.Value);
}

// The carried entries in the order of their lines.
const std::vector<const StateField*>& CarriedFields()
{
    // Built and sorted at the first call and then shared. The pointers lead into StateFields,
    // which lives as long as the program.
    static const std::vector<const StateField*> fields = [] {
        std::vector<const StateField*> list;
        for (const StateField& f : StateFields)
            if (f.LineOrder > 0)
                list.push_back(&f);
        // std::sort does not keep the order of equal entries, so no two carried entries may share
        // a LineOrder. A value of 0 means not carried.
        std::sort(list.begin(), list.end(), [](const StateField* a, const StateField* b) { return a->LineOrder < b->LineOrder; });
        return list;
    }();
    return fields;
}

// An entry can read two commands: star leads to the entry for texts, and storyfile to the one for
// story. An empty optional equals no command, so entries that are only shown are never found.
const StateField* FieldReading(Op kind)
{
    for (const StateField& f : StateFields)
        if (f.Reads == kind || f.AlsoReads == kind)
            return &f;
    return nullptr;
}

// Codes other than 1 and 2 count as Enter.
IntroKey IntroOf(int64_t code)
{
    switch (code) {
    case 1: return IntroKey::Escape;
    case 2: return IntroKey::Closed;
    default: return IntroKey::Enter;
    }
}

} // namespace

std::string JsonString(const std::string& cp1252)
{
    std::string out = "\"";
    for (char c : TextCodec::Cp1252ToUtf8(cp1252)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string RecordedPath(const std::string& gamePath)
{
    // Named from the data directory, a recording plays in either layout and
    // on another machine with the same data.
    const std::string inData = GamePaths::GamePathOf(gamePath);
    // A file outside the data directory keeps the path it was given. Backslashes become slashes in
    // both cases.
    std::string path = inData.empty() ? gamePath : inData;
    for (char& ch : path)
        if (ch == '\\')
            ch = '/';
    return path;
}

// Gives the lines that stand before the start line. newGame matters to the story entry alone,
// which a story start leaves out.
std::string CarriedStateLines(const TDworpatron& game, bool newGame)
{
    std::string out;
    for (const StateField* f : CarriedFields())
        WriteLines(out, *f, game, newGame);
    return out;
}

// The entries marked MenuChange, in line order: twoplayer, scenario and menu. These are the values
// that the menu may have changed when it hands a game back.
std::string MenuLines(const TDworpatron& game)
{
    std::string out;
    for (const StateField* f : CarriedFields())
        if (f->MenuChange)
            WriteLines(out, *f, game, false);
    return out;
}

// For a story the level and the difficulty are not written; otherwise the story file is ignored.
// Level 3 at difficulty 1 gives "newgame 3 1".
std::string StartLine(bool story, int startLevel, int difficulty, const std::string& storyFile)
{
    if (story)
        return "story " + RecordedPath(storyFile) + "\n";
    return "newgame " + Str(startLevel) + " " + Str(difficulty) + "\n";
}

// Goes through the whole script without touching a game, so that a recording with a missing file
// or scenario, or without a start, can be refused before anything changes. It returns normally if
// it finds none of these, and otherwise throws with the line concerned.
void CheckPlayable(const Script& script, const Environment& environment)
{
    bool started = false;
    for (size_t i = 0; i < script.Count(); ++i) {
        const Op kind = script.KindAt(i);
        switch (kind) {
        case Op::NewGame:
        case Op::Story:
            started = true;
            break;
        case Op::Key:
        case Op::Char:
        case Op::Gravity:
        case Op::Frame:
        case Op::Frames:
        case Op::Resume:
            // Input, time and resume need a running game. Lines that set state may stand before
            // the start, and pass here without a check.
            if (!started)
                throw ReplayError(script.LineAt(i), "this happens before the recording starts a game");
            break;
        default:
            break;
        }
        // The full command is fetched only for the kinds that name a scenario or a story file.
        if (kind != Op::Scenario && kind != Op::StoryFile && kind != Op::Story)
            continue;
        const Command c = script.At(i);
        try {
            // The results are not used: the lookups are made for the error they throw when the
            // name cannot be resolved. A story line with an empty name is not looked up.
            if (c.Kind == Op::Scenario)
                environment.ScenarioSet(c.Text);
            if ((c.Kind == Op::StoryFile || c.Kind == Op::Story) && !c.Text.empty())
                environment.StoryFile(c.Text);
        } catch (const ReplayError&) {
            // Already carries its line, so it goes on unchanged and is not wrapped by the next
            // handler.
            throw;
        } catch (const DworpError& error) {
            throw ReplayError(c.Line, Mentioning(error.what(), c.Text));
        }
    }
    if (!started)
        throw ReplayError(script.Count() == 0 ? 1 : script.LineAt(script.Count() - 1), "the recording starts no game");
}

// Intro and resume have no entry in the table and are handled here: an answer is added to the
// environment's list in the order of the lines, and resume hides the menu. Other commands go to
// the entry that reads them. One that no entry reads, such as a frame or a key, is an error.
void ApplyState(TDworpatron& game, const Command& c, Environment& env)
{
    switch (c.Kind) {
    case Op::Intro:
        env.IntroAnswers.push_back(IntroOf(c.Ints[0]));
        return;
    case Op::Resume:
        if (Menu)
            Menu->FVisible = false;
        return;
    default:
        break;
    }
    const StateField* field = FieldReading(c.Kind);
    if (!field)
        throw ReplayError(c.Line, "this line does not set state");
    ApplyField(*field, game, c, env);
}

std::string GameStateJson(const TDworpatron& game, const std::string& extraFields)
{
    std::string j = "{\"players\":[";
    for (int p = 0; p < 2; ++p) {
        j += p ? ",{" : "{";
        // Goes in table order, so moving an entry in StateFields changes the order of the printed
        // keys.
        for (const StateField& f : StateFields)
            if (f.Json && f.Where == Scope::Player)
                WriteJson(j, f, game, p);
        j += '}';
    }
    // Ending on this bracket makes Key put the comma before the first value of the match.
    j += ']';
    for (const StateField& f : StateFields)
        if (f.Json && f.Where == Scope::Match)
            WriteJson(j, f, game, 0);
    // The extra fields are added as they are, so they must be empty or begin with a comma and
    // already be valid JSON.
    return j + extraFields + '}';
}

} // namespace Replay
