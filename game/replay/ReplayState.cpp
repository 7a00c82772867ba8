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
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Replay {
namespace {

constexpr char FieldLetters[] = ".RGBPYK";

// Numbers as the JSON and the lines write them: the shortest text that
// reads back as the same float.
std::string Num(float value) { return std::isfinite(value) ? FormatFloat(value) : "null"; }

const char* JsonBool(bool value) { return value ? "true" : "false"; }

std::string FieldRow(const TPlayGround& playground, size_t row)
{
    std::string text;
    for (const auto& column : playground) {
        if (row >= column.size())
            continue;
        const TCell& cell = column[row];
        char letter = cell.Colour < sizeof FieldLetters - 1 ? FieldLetters[cell.Colour] : '?';
        if (cell.Colour != 0 && cell.Vanish > 0.0f)
            letter = static_cast<char>(letter - 'A' + 'a');
        text += letter;
    }
    return text;
}

void Line(std::ostringstream& out, std::initializer_list<std::string> words)
{
    bool first = true;
    for (const std::string& w : words) {
        if (!first)
            out << ' ';
        out << w;
        first = false;
    }
    out << '\n';
}

std::string Str(int64_t value) { return std::to_string(value); }

void ScoreLine(std::ostringstream& out, int list, const THighScoreList* scores)
{
    if (!scores || scores->EntryScores.size() != 20)
        return;
    out << "scores " << list;
    for (int32_t s : scores->EntryScores)
        out << ' ' << s;
    out << '\n';
}

void EffectLines(std::ostringstream& out, int p)
{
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

void BlinkLines(std::ostringstream& out, const TDworpatron& game)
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
                out << "blink " << p << ' ' << r << values << '\n';
        }
}

TCell* CellOf(TDworpatron& game, int64_t p, int64_t column, int64_t row)
{
    TPlayGround& well = game.FPlayground[p];
    if (column >= static_cast<int64_t>(well.size()) || row >= static_cast<int64_t>(well[column].size()))
        return nullptr;
    return &well[column][row];
}

void ClearEffects(TDworpatron& game)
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

void ApplyStoryState(TDworpatron& game, const Command& c)
{
    TStoryState& story = game.FStory;
    const int64_t index = c.Ints[4];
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

void ApplyEffect(const Command& c)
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
    std::string path = inData.empty() ? gamePath : inData;
    for (char& ch : path)
        if (ch == '\\')
            ch = '/';
    return path;
}

std::string CarriedStateLines(const TDworpatron& game, bool newGame, const std::string& storyFile)
{
    std::ostringstream out;
    Line(out, {"seed", Str(Rng::Seed())});
    Line(out, {"twoplayer", TwoPlayer ? "1" : "0"});
    for (int p = 0; p < 2; ++p) {
        const TPlayerKeys& k = PlayerKeys[p];
        Line(out, {"keys", Str(p), Str(k.Left), Str(k.Right), Str(k.Drop), Str(k.Rotate), Str(k.InstaDrop),
                      Str(k.RotateBack)});
    }
    if (const TDworpScenarioSet* set = game.CurrentScenarioSet())
        Line(out, {"scenario", set->ScenarioName});
    for (int p = 0; p < 2; ++p)
        Line(out, {"next", Str(p), Str(game.FNextColours[p][0]), Str(game.FNextColours[p][1])});
    Line(out, {"paused", Paused ? "1" : "0"});
    // Which sides the computer played: the keyboard's presses of their keys did nothing.
    Line(out, {"computer", game.FComputerPlays[0] ? "1" : "0", game.FComputerPlays[1] ? "1" : "0"});
    Line(out, {"loser", Str(Loser)});
    Line(out, {"lastframe", Num(game.FFrameTime)});
    if (game.FBannerTexture.empty())
        Line(out, {"banner", Num(game.FBannerFade)});
    else
        Line(out, {"banner", Num(game.FBannerFade), game.FBannerTexture});
    Line(out, {"endtime", Num(game.FEndTime)});
    Line(out, {"settling", game.FSettling[0] ? "1" : "0", game.FSettling[1] ? "1" : "0"});
    Line(out, {"cleareffects"});
    BlinkLines(out, game);
    EffectLines(out, 0);
    EffectLines(out, 1);
    out << "name";
    for (char ch : NameText)
        out << ' ' << static_cast<int>(static_cast<unsigned char>(ch));
    out << '\n';
    if (Menu)
        Line(out, {"menu", Str(Menu->FScreen), Str(Menu->FMainItem), Menu->FStoryEntryQualifies ? "1" : "0"});
    ScoreLine(out, 0, HighScores);
    ScoreLine(out, 1, StoryScores);
    if (newGame && !storyFile.empty()) {
        const TStoryState& s = game.FStory;
        Line(out, {"storyfile", RecordedPath(storyFile)});
        Line(out, {"storystate", s.Active ? "1" : "0", s.LevelDone ? "1" : "0", Num(s.FadeAlpha), Str(s.DworpsLeft),
            Str(s.DworpsGoal), Num(s.Score), Num(s.TimeLeft), Num(s.TimeLimit), Str(s.LevelIndex)});
    }
    return out.str();
}

std::string MenuLines(const TDworpatron& game)
{
    std::ostringstream out;
    Line(out, {"twoplayer", TwoPlayer ? "1" : "0"});
    if (const TDworpScenarioSet* set = game.CurrentScenarioSet())
        Line(out, {"scenario", set->ScenarioName});
    if (Menu)
        Line(out, {"menu", Str(Menu->FScreen), Str(Menu->FMainItem), Menu->FStoryEntryQualifies ? "1" : "0"});
    return out.str();
}

std::string StartLine(bool story, int startLevel, int difficulty, const std::string& storyFile)
{
    if (story)
        return "story " + RecordedPath(storyFile) + "\n";
    return "newgame " + Str(startLevel) + " " + Str(difficulty) + "\n";
}

namespace {

// A refusal that names a file or scenario of the line quotes at most the
// beginning of a long name.
std::string Mentioning(const std::string& message, const std::string& name)
{
    const size_t at = name.size() > MaxQuotedLength ? message.find(name) : std::string::npos;
    if (at == std::string::npos)
        return message;
    return message.substr(0, at) + Quoted(name) + message.substr(at + name.size());
}

} // namespace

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
            if (!started)
                throw ReplayError(script.LineAt(i), "this happens before the recording starts a game");
            break;
        default:
            break;
        }
        if (kind != Op::Scenario && kind != Op::StoryFile && kind != Op::Story)
            continue;
        const Command c = script.At(i);
        try {
            if (c.Kind == Op::Scenario)
                environment.ScenarioSet(c.Text);
            if ((c.Kind == Op::StoryFile || c.Kind == Op::Story) && !c.Text.empty())
                environment.StoryFile(c.Text);
        } catch (const ReplayError&) {
            throw;
        } catch (const DworpError& error) {
            throw ReplayError(c.Line, Mentioning(error.what(), c.Text));
        }
    }
    if (!started)
        throw ReplayError(script.Count() == 0 ? 1 : script.LineAt(script.Count() - 1), "the recording starts no game");
}

void ApplyState(TDworpatron& game, const Command& c, Environment& env)
{
    switch (c.Kind) {
    case Op::Seed:
        Rng::SetSeed(static_cast<uint32_t>(c.Ints[0]));
        break;
    case Op::TwoPlayer:
        TwoPlayer = c.Ints[0] == 1;
        break;
    case Op::Keys:
        PlayerKeys[c.Ints[0]] = {static_cast<uint16_t>(c.Ints[1]), static_cast<uint16_t>(c.Ints[2]),
            static_cast<uint16_t>(c.Ints[3]), static_cast<uint16_t>(c.Ints[4]), static_cast<uint16_t>(c.Ints[5]),
            static_cast<uint16_t>(c.Ints.size() > 6 ? c.Ints[6] : 0)};
        break;
    case Op::Scenario:
        try {
            game.FScenarioIndex = env.ScenarioSet(c.Text);
        } catch (const DworpError& error) {
            throw ReplayError(c.Line, Mentioning(error.what(), c.Text));
        }
        break;
    case Op::Next:
        game.FNextColours[c.Ints[0]][0] = static_cast<uint8_t>(c.Ints[1]);
        game.FNextColours[c.Ints[0]][1] = static_cast<uint8_t>(c.Ints[2]);
        break;
    case Op::Paused:
        Paused = c.Ints[0] == 1;
        break;
    case Op::Computer:
        game.FComputerPlays[0] = c.Ints[0] == 1;
        game.FComputerPlays[1] = c.Ints[1] == 1;
        break;
    case Op::Loser:
        Loser = static_cast<uint8_t>(c.Ints[0]);
        break;
    case Op::LastFrame:
        game.FFrameTime = c.Floats[0];
        break;
    case Op::Banner:
        game.FBannerFade = c.Floats[0];
        game.FBannerTexture = c.Text;
        break;
    case Op::EndTime:
        game.FEndTime = c.Floats[0];
        break;
    case Op::Settling:
        game.FSettling[0] = c.Ints[0] == 1;
        game.FSettling[1] = c.Ints[1] == 1;
        break;
    case Op::Blink:
        for (int64_t column = 0; column < PlaygroundColumns; ++column)
            if (TCell* cell = CellOf(game, c.Ints[0], column, c.Ints[1]))
                cell->Blink = c.Floats[column];
        break;
    case Op::Text:
    case Op::Star:
        ApplyEffect(c);
        break;
    case Op::Name:
        NameText.clear();
        for (int64_t ch : c.Ints)
            NameText += static_cast<char>(static_cast<unsigned char>(ch));
        break;
    case Op::Menu:
        if (Menu) {
            Menu->FScreen = static_cast<int32_t>(c.Ints[0]);
            Menu->FMainItem = static_cast<int32_t>(c.Ints[1]);
            Menu->FStoryEntryQualifies = c.Ints[2] == 1;
        }
        break;
    case Op::Scores:
        if (THighScoreList* list = c.Ints[0] == 0 ? HighScores : StoryScores) {
            list->EntryScores.assign(c.Ints.begin() + 1, c.Ints.end());
            list->EntryNames.resize(list->EntryScores.size());
        }
        break;
    case Op::StoryFile:
        try {
            game.LoadStoryMode(env.StoryFile(c.Text));
        } catch (const DworpError& error) {
            throw ReplayError(c.Line, Mentioning(error.what(), c.Text));
        }
        break;
    case Op::StoryState:
        ApplyStoryState(game, c);
        break;
    case Op::ClearEffects:
        ClearEffects(game);
        break;
    case Op::Intro:
        env.IntroAnswers.push_back(IntroOf(c.Ints[0]));
        break;
    case Op::Resume:
        if (Menu)
            Menu->FVisible = false;
        break;
    default:
        throw ReplayError(c.Line, "this line does not set state");
    }
}

std::string GameStateJson(const TDworpatron& g, const std::string& extraFields)
{
    std::ostringstream j;
    j << "{\"players\":[";
    for (int p = 0; p < 2; ++p) {
        const TFallingPair& pair = g.FPair[p];
        j << (p ? "," : "") << "{\"field\":[";
        for (size_t r = 0; r < PlaygroundRows; ++r)
            j << (r ? "," : "") << '"' << FieldRow(g.FPlayground[p], r) << '"';
        j << "],\"pair\":{\"x\":" << Num(pair.X) << ",\"y\":" << Num(pair.Y) << ",\"o\":" << pair.Orientation
          << ",\"c\":[" << int(pair.Colours[0]) << ',' << int(pair.Colours[1]) << "],\"appear\":" << Num(pair.Appear)
          << "},\"next\":[" << int(g.FNextColours[p][0]) << ',' << int(g.FNextColours[p][1]) << "],\"score\":" << g.FScore[p]
          << ",\"combo\":{\"count\":" << g.FComboCount[p] << ",\"timer\":" << Num(g.FComboTimer[p])
          << "},\"settling\":" << JsonBool(g.FSettling[p]) << ",\"texts\":[";
        if (TextParticles[p]) {
            const auto& texts = TextParticles[p]->FParticles;
            for (size_t i = 0; i < texts.size(); ++i)
                j << (i ? "," : "") << JsonString(texts[i].Text);
        }
        j << "],\"stars\":" << (StarParticles[p] ? StarParticles[p]->FParticles.size() : 0)
          << ",\"computer\":" << JsonBool(g.FComputerPlays[p]) << '}';
    }
    j << "],\"level\":" << g.FLevel << ",\"fallspeed\":" << Num(g.FFallSpeed) << ",\"frametime\":" << Num(g.FFrameTime)
      << ",\"gameover\":" << JsonBool(GameOver) << ",\"loser\":" << int(Loser) << ",\"paused\":" << JsonBool(Paused)
      << ",\"entering_name\":" << JsonBool(EnteringName) << ",\"name\":" << JsonString(NameText)
      << ",\"game_in_progress\":" << JsonBool(GameInProgress) << ",\"two_player\":" << JsonBool(TwoPlayer)
      << ",\"banner\":" << Num(g.FBannerFade) << ",\"banner_texture\":" << JsonString(g.FBannerTexture)
      << ",\"end_time\":" << Num(g.FEndTime);
    if (Menu)
        j << ",\"menu\":{\"visible\":" << JsonBool(Menu->FVisible) << ",\"screen\":" << Menu->FScreen
          << ",\"main_item\":" << Menu->FMainItem
          << ",\"story_entry_qualifies\":" << JsonBool(Menu->FStoryEntryQualifies) << '}';
    j << ",\"story\":{\"active\":" << JsonBool(g.FStory.Active) << ",\"level_done\":" << JsonBool(g.FStory.LevelDone)
      << ",\"fade\":" << Num(g.FStory.FadeAlpha) << ",\"left\":" << g.FStory.DworpsLeft << ",\"goal\":" << g.FStory.DworpsGoal
      << ",\"score\":" << Num(g.FStory.Score) << ",\"time_left\":" << Num(g.FStory.TimeLeft)
      << ",\"time_limit\":" << Num(g.FStory.TimeLimit) << ",\"level_index\":" << int(g.FStory.LevelIndex)
      << ",\"levels\":" << g.FStory.Levels.size() << '}';
    const TDworpScenarioSet* set = g.CurrentScenarioSet();
    j << ",\"scenario\":" << JsonString(set ? set->ScenarioName : std::string()) << extraFields << '}';
    return j.str();
}

} // namespace Replay
