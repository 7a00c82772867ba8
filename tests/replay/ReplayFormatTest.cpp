// What a recording may hold: damaged and hand-edited recordings are refused
// with the line they fail in, by the game's reader and by dworpsim alike;
// frame times come back bit for bit; the check names the first difference.
#include "ReplayFiles.h"
#include "ReplayFormat.h"
#include "ReplayState.h"
#include "Sim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A recording as the game starts one, before its events.
const std::string Start = "# Dworpatron recording\n# mode: single\nseed 5\ntwoplayer 0\nnewgame 0 0\n";

std::string Repeat(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

struct Damaged {
    std::string name;
    std::string text;
    int line;            // the line the game's reader names
    std::string message; // part of its message
    int simExitCode;     // dworpsim's exit code at the same line; 0: dworpsim runs it
};

// The game's reader with the checks it makes before playing: scenarios
// "a.ini" only, story files inside a data directory that holds none.
void ReadAsTheGame(const std::string& text)
{
    const Replay::Script script = Replay::ParseScript(text);
    Replay::Environment environment;
    environment.ScenarioSet = [](const std::string& name) {
        if (name != "a.ini")
            throw DworpError("there is no scenario " + name);
        return 0;
    };
    environment.StoryFile = [](const std::string& name) {
        return Replay::StoryFileInData(name, testing::TempDir() + "/no-data");
    };
    Replay::CheckPlayable(script, environment);
}

class DamagedRecording : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedRecording, IsRefusedNamingItsLine)
{
    const Damaged& c = GetParam();
    try {
        ReadAsTheGame(c.text);
        FAIL() << "the game would play it";
    } catch (const Replay::ReplayError& error) {
        EXPECT_EQ(error.Line, c.line) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error.what();
    }
    if (c.simExitCode == 0)
        return;
    try {
        Sim::Runner runner;
        std::istringstream in(c.text);
        std::ostringstream out;
        runner.Run(in, out);
        FAIL() << "dworpsim ran it";
    } catch (const Sim::ScriptError& error) {
        EXPECT_EQ(error.Line, c.line) << error.what();
        EXPECT_EQ(error.ExitCode, c.simExitCode) << error.what();
    }
}

const Damaged DamagedRecordings[] = {
    {"CutShortInTheMiddleOfALine", Start + "frames 1.6\nke", 7, "cut short", 2},
    {"ALineOfGarbage", Start + "frames 1.6\n\x01\x7f#garbage !!\nframes 1.6\n", 7, "not a command", 2},
    {"KeyCodeOutOfRange", Start + "key 70000\n", 6, "from 0 to 65535", 2},
    {"KeyWithAStrayWord", Start + "key 37 twice\n", 6, "'repeat'", 2},
    {"StoryFileMissing", "seed 1\nstory data/nowhere.txt\n", 2, "is missing", 1},
    {"StoryFileOutsideTheData", "seed 1\nstory /etc/passwd\n", 2, "data directory", 0},
    {"StoryFileClimbingOut", "seed 1\nstoryfile data/../../story.txt\nnewgame 0 0\n", 2, "data directory", 0},
    {"TenMillionFramesInOneRun", Start + "frames 1.6667*10000000\n", 6, "1000000 times", 2},
    {"TenMillionFramesInRuns", Start + "frames" + Repeat(" 1.6667*1000000", 10) + "\n", 6, "more than 2000000 frames", 2},
    {"TenMillionFramesTheOldWay", Start + "frame 10000000\n", 6, "more than 2000000 frames", 2},
    {"HundredMillionGravityPassesTheOldWay", Start + "gravity 100000000\n", 6, "more than 4000000 events", 2},
    {"NegativeFrameTime", Start + "frames 1.6 -1\n", 6, "below 0", 2},
    {"FrameTimeNotANumber", Start + "frames 1.6 nan\n", 6, "not a number", 2},
    {"LineTooLong", Start + "frames" + Repeat(" 1.6", 20000) + "\n", 6, "longer than", 2},
    {"ZeroByte", Start + std::string("key 37\0\n", 8), 6, "zero byte", 2},
    {"ATestOnlyCommand", Start + "field 0 13 RRRRRR\n", 6, "not a command of a recording", 0},
    {"ColourOutOfRange", "next 0 7 1\nnewgame 0 0\n", 1, "from 0 to 4", 2},
    {"UnknownScenario", "scenario nowhere.ini\nnewgame 0 0\n", 1, "no scenario nowhere.ini", 0},
    {"EffectTextNotPrintable", "text 0 0 0 0 0 0 0 1 1 1 a\tb\x02\nnewgame 0 0\n", 1, "not printable", 2},
    {"TooManyEffects", Repeat("star 0 0 0 0 0 0 0 1 1 1 0 1\n", 4097) + "newgame 0 0\n", 4097, "effects", 0},
    {"KeysBeforeAnyStart", "seed 1\nkey 37\nnewgame 0 0\n", 2, "before the recording starts", 0},
    {"NoGameAtAll", "# just a comment\n", 1, "starts no game", 0},
};
INSTANTIATE_TEST_SUITE_P(Replay, DamagedRecording, testing::ValuesIn(DamagedRecordings),
    [](const testing::TestParamInfo<Damaged>& info) { return info.param.name; });

// A refusal quotes at most 80 characters of the line it refuses, whatever
// the line holds; the game shows the message in a window.
TEST(Refusal, QuotesAtMostEightyCharactersOfTheLine)
{
    const std::string longWord(5000, '7');
    const std::string lines[] = {
        "key " + longWord,
        "frames 1.6 " + longWord + "x",
        "frames 1.6*" + longWord,
        std::string(5000, 'z') + " 1",
        "banner 0.5 " + std::string(5000, 'b'),
        "key 37 " + std::string(3000, '\x01'),
        "scenario " + std::string(3000, 'n') + ".ini",
        "storyfile data/" + std::string(3000, 's') + ".txt",
    };
    for (const std::string& line : lines) {
        std::string message;
        try {
            ReadAsTheGame("seed 1\n" + line + "\nnewgame 0 0\n");
        } catch (const Replay::ReplayError& error) {
            message = error.what();
        }
        ASSERT_FALSE(message.empty()) << line.substr(0, 40);
        EXPECT_LT(message.size(), 200u) << message.substr(0, 200);
        // Every quote: its opening mark, at most 80 characters, its closing mark.
        for (size_t open = message.find('\''); open != std::string::npos;) {
            const size_t close = message.find('\'', open + 1);
            ASSERT_NE(close, std::string::npos) << message;
            EXPECT_LE(close - open - 1, Replay::MaxQuotedLength) << message;
            open = message.find('\'', close + 1);
        }
        for (const char c : message)
            EXPECT_GE(static_cast<unsigned char>(c), 32) << message;
    }
}

// Frame times are read back as the very floats that were written, in runs
// and with the gravity passes between them in place.
TEST(FramesLine, RunsAndGravityComeBackInOrder)
{
    const float odd[] = {1.6666666f, 0.1f, 3.4028235e+38f, 1e-45f, 16.66f};
    std::string line = "frames";
    for (float t : odd)
        line += " " + Replay::FormatFloat(t);
    line += " 1.5*3 g g*2 2";
    Replay::Command c;
    ASSERT_TRUE(Replay::ParseLine(line, 1, c));
    ASSERT_EQ(c.Steps.size(), std::size(odd) + 4);
    for (size_t i = 0; i < std::size(odd); ++i)
        EXPECT_EQ(std::memcmp(&c.Steps[i].Time, &odd[i], sizeof(float)), 0) << Replay::FormatFloat(odd[i]);
    EXPECT_EQ(c.Steps[5].Count, 3u);
    EXPECT_FALSE(c.Steps[5].Gravity);
    EXPECT_TRUE(c.Steps[6].Gravity);
    EXPECT_TRUE(c.Steps[7].Gravity);
    EXPECT_EQ(c.Steps[7].Count, 2u);
    EXPECT_EQ(c.FrameCount(), 5 + 3 + 1);
    EXPECT_EQ(c.GravityCount(), 3);
}

// dworpsim runs a frames line like the single commands it stands for.
TEST(FramesLine, RunsAsFramesAndGravityPasses)
{
    const std::string setUp = "seed 3\nnewgame 0 0\nfield 0 10 R.....\n";
    const auto last = [](const std::string& script) {
        Sim::Runner runner;
        std::istringstream in(script);
        std::ostringstream out;
        runner.Run(in, out);
        return out.str();
    };
    EXPECT_EQ(last(setUp + "frames 1.5*3 g*2 1.25\nprint\n"),
        last(setUp + "frametime 1.5\nframe 3\ngravity 2\nframetime 1.25\nframe\nprint\n"));
}

TEST(Header, KeyValueLinesBeforeTheFirstCommand)
{
    const Replay::Script script = Replay::ParseScript(
        "# Dworpatron recording\n# mode: story\n# player: Anna Lena\nseed 1\n# score: 99\nnewgame 0 0\n# final {}\n");
    EXPECT_EQ(Replay::HeaderValue(script, "mode"), "story");
    EXPECT_EQ(Replay::HeaderValue(script, "player"), "Anna Lena");
    EXPECT_EQ(Replay::HeaderValue(script, "score"), "");
    EXPECT_EQ(script.FinalState, "{}");
}

struct Difference {
    const char* name;
    std::string recorded;
    std::string replayed;
    std::string first; // empty: none
};

class FinalStateCheck : public testing::TestWithParam<Difference> {};

TEST_P(FinalStateCheck, NamesTheFirstDifferingField)
{
    const auto found = Replay::FirstDifference(GetParam().recorded, GetParam().replayed);
    EXPECT_EQ(found.value_or(""), GetParam().first);
}

const std::string State = R"({"players":[{"score":10,"texts":["x4"]},{"score":0,"texts":[]}],"gameover":true,"name":"A"})";

const Difference Differences[] = {
    {"Same", State, State, ""},
    {"SoundsAreNotState", State, State.substr(0, State.size() - 1) + R"(,"sounds":["drop"]})", ""},
    {"AScore", State, R"({"players":[{"score":11,"texts":["x4"]},{"score":0,"texts":[]}],"gameover":true,"name":"A"})",
        "players.0.score: recorded 10, replayed 11"},
    {"AnEffectMore", State, R"({"players":[{"score":10,"texts":["x4","x5"]},{"score":0,"texts":[]}],"gameover":true,"name":"A"})",
        "players.0.texts.1: recorded nothing, replayed \"x5\""},
    {"AFieldMissing", State, R"({"players":[{"score":10,"texts":["x4"]},{"score":0,"texts":[]}],"gameover":true})",
        "name: recorded \"A\", replayed nothing"},
};
INSTANTIATE_TEST_SUITE_P(Replay, FinalStateCheck, testing::ValuesIn(Differences),
    [](const testing::TestParamInfo<Difference>& info) { return info.param.name; });

TEST(FinalStateCheckInput, NotJsonIsAnError)
{
    EXPECT_THROW(Replay::FirstDifference("{\"a\":1", "{\"a\":1}"), DworpError);
    EXPECT_THROW(Replay::FirstDifference(std::string(100, '['), "{}"), DworpError);
}

// The one JSON string writer of the state, dworpsim's net object included:
// every Windows-1252 text comes out as valid JSON in UTF-8, nothing dropped,
// and the state reader takes it.
TEST(JsonStringWriter, EscapesWhatJsonAsksAndKeepsTheRest)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Anna", R"("Anna")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"tab\there\x01", R"("tab\u0009here\u0001")"},
        {"J\xe4ger \x80", "\"J\xc3\xa4ger \xe2\x82\xac\""},
        {"", R"("")"},
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(Replay::JsonString(text), json) << text;
        const std::string object = "{\"name\":" + Replay::JsonString(text) + "}";
        EXPECT_FALSE(Replay::FirstDifference(object, object).has_value()) << object;
    }
}

// Inputs kept from fuzzing the reader are read or refused, never more.
TEST(FuzzInputs, AreAnsweredCleanly)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DWORP_REPLAY_FUZZ_INPUTS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        try {
            const Replay::Script script = Replay::ParseScript(text);
            if (!script.FinalState.empty())
                Replay::FirstDifference(script.FinalState, script.FinalState);
        } catch (const DworpError&) {
        }
        ++count;
    }
    EXPECT_GT(count, 0);
}

} // namespace
