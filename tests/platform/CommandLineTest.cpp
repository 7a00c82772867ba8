/*
 * Checks command lines at two levels: the parser against a small table of options made here, and
 * the option readers of the game and the setup program built for real use. Most checks are rows of
 * a table, run once per row, with the row's name as the end of the test's name, so names must be
 * unique within a table and hold only letters, digits and underscores. The readers write to string
 * streams instead of the console, and return no value when the program should run or an exit code
 * when it should stop.
 */
#include "CommandLine.h"
#include "ProgramOptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using CommandLine::Option;
using CommandLine::Value;

// Only -resetscore sets the fifth field, and only it is expected to match in any case: -RESETSCORE
// is found and stored under the table's spelling, while --HELP is unknown.
const std::vector<Option> Table = {
    {"--help", Value::None, "", "help"},
    {"--datadir", Value::Required, "DIR", "data"},
    {"--host", Value::Optional, "PORT", "host"},
    {"-resetscore", Value::None, "", "reset", true},
};

// An option given without a value is still a key in values, with an empty string, so being present
// and having a value are told apart. For a row with an error the values are not compared.
struct ParseCase {
    const char* name;
    std::vector<std::string> words;
    std::map<std::string, std::string> values;
    const char* error; // a part of the message, or "" for none
};

// GoogleTest finds this by the argument's namespace and shows the row's name when a test fails,
// not its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ValuesOrError)
{
    const ParseCase& c = GetParam();
    const CommandLine::Parsed parsed = CommandLine::Parse(Table, c.words);
    // The first character decides: an empty literal starts with the closing zero, which is false.
    // The field must therefore never be null.
    if (*c.error) {
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    } else {
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.values, c.values);
    }
}

// A required value takes the next word even if it starts with a dash, so "-odd" is a directory,
// but an optional one leaves "--help" to be read as an option. Only the first equals sign splits a
// word: "--datadir=/d=x" gives "/d=x".
INSTANTIATE_TEST_SUITE_P(CommandLine, ParseTable,
    testing::Values(ParseCase{"Nothing", {}, {}, ""},
        ParseCase{"Flag", {"--help"}, {{"--help", ""}}, ""},
        ParseCase{"ValueInNextWord", {"--datadir", "/d"}, {{"--datadir", "/d"}}, ""},
        ParseCase{"ValueAfterEquals", {"--datadir=/d=x"}, {{"--datadir", "/d=x"}}, ""},
        ParseCase{"ValueMayStartWithDash", {"--datadir", "-odd"}, {{"--datadir", "-odd"}}, ""},
        ParseCase{"LastRepeatWins", {"--datadir", "/a", "--datadir", "/b"}, {{"--datadir", "/b"}}, ""},
        ParseCase{"OptionalValueGiven", {"--host", "2000"}, {{"--host", "2000"}}, ""},
        ParseCase{"OptionalValueLeftOut", {"--host", "--help"}, {{"--host", ""}, {"--help", ""}}, ""},
        ParseCase{"OptionalValueAtTheEnd", {"--host"}, {{"--host", ""}}, ""},
        ParseCase{"OldWordInAnyCase", {"-RESETSCORE"}, {{"-resetscore", ""}}, ""},
        ParseCase{"MissingValue", {"--datadir"}, {}, "needs DIR"},
        ParseCase{"UnknownOption", {"--fulscreen"}, {}, "unknown option '--fulscreen'"},
        ParseCase{"UnknownShortOption", {"-x"}, {}, "unknown option '-x'"},
        ParseCase{"StrayWord", {"file.txt"}, {}, "unexpected argument 'file.txt'"},
        ParseCase{"ValueOnAFlag", {"--help=yes"}, {}, "takes no value"},
        ParseCase{"NewStyleNamesKeepTheirCase", {"--HELP"}, {}, "unknown option"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, UsageListsEveryOptionWithItsValue)
{
    const std::string usage = CommandLine::Usage("prog", "Does things.", Table);
    // Searching backwards from position 0 can match only at position 0, so this tests how the text
    // begins.
    EXPECT_EQ(usage.rfind("Usage: prog [OPTION]...\nDoes things.\n", 0), 0u) << usage;
    // A required value is shown bare, an optional one in square brackets.
    EXPECT_NE(usage.find("  --datadir DIR"), std::string::npos);
    EXPECT_NE(usage.find("  --host [PORT]"), std::string::npos);
}

// What each program does with a command line: run (no code), or the exit
// code and where the text went.
struct ProgramCase {
    const char* name;
    std::vector<std::string> words;
    int code; // -1: run the game
    bool printsToOut;
    bool printsToErr;
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class GameCommandLine : public testing::TestWithParam<ProgramCase> {};

TEST_P(GameCommandLine, ExitCodeAndStreams)
{
    const ProgramCase& c = GetParam();
    ProgramOptions::GameOptions options;
    std::ostringstream out, err;
    const std::optional<int> code = ProgramOptions::ReadGameOptions(c.words, options, out, err);
    // The empty optional becomes the table's -1, so one comparison covers both running and
    // stopping. This works as long as no real exit code is -1.
    EXPECT_EQ(code.value_or(-1), c.code);
    EXPECT_EQ(!out.str().empty(), c.printsToOut) << out.str();
    EXPECT_EQ(!err.str().empty(), c.printsToErr) << err.str();
    if (c.printsToErr) {
        EXPECT_NE(err.str().find("Usage: dworpatron"), std::string::npos) << "a wrong command line shows the usage";
    }
}

// Help wins even after another option. A wrong command line ends with 2 and writes only to the
// error stream, and --windowed and --fullscreen, each accepted alone, are wrong together.
INSTANTIATE_TEST_SUITE_P(ProgramOptions, GameCommandLine,
    testing::Values(ProgramCase{"NoArguments", {}, -1, false, false},
        ProgramCase{"Help", {"--help"}, 0, true, false},
        ProgramCase{"HelpWinsOverOthers", {"--windowed", "--help"}, 0, true, false},
        ProgramCase{"Version", {"--version"}, 0, true, false},
        ProgramCase{"ResetScoreFirst", {"-resetscore"}, -1, false, false},
        ProgramCase{"ResetScoreSecondStillRuns", {"--windowed", "-resetscore"}, -1, false, false},
        ProgramCase{"ResetScoreOtherCaseStillRuns", {"-ResetScore"}, -1, false, false},
        ProgramCase{"Unknown", {"--bogus"}, 2, false, true},
        ProgramCase{"StrayWord", {"bogus"}, 2, false, true},
        ProgramCase{"WindowedAndFullScreen", {"--windowed", "--fullscreen"}, 2, false, true},
        ProgramCase{"DataDirWithoutValue", {"--datadir"}, 2, false, true}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// The rows above run under the suite name ProgramOptions/GameCommandLine, so this plain test of
// the same name does not clash with them.
TEST(GameCommandLine, OptionsReachTheGame)
{
    ProgramOptions::GameOptions options;
    std::ostringstream out, err;
    // An optional holding 0 still counts as true, so this passes only when the game is to run, not
    // when it would exit with success.
    EXPECT_FALSE(ProgramOptions::ReadGameOptions({"--fullscreen", "--datadir", "/d", "--config=/c.ini"}, options, out, err));
    EXPECT_TRUE(options.fullscreen);
    EXPECT_FALSE(options.windowed);
    EXPECT_EQ(options.dataDirectory, "/d");
    EXPECT_EQ(options.settingsFile, "/c.ini");
    // A fresh stream, because the version text is compared as a whole.
    std::ostringstream version;
    ProgramOptions::ReadGameOptions({"--version"}, options, version, err);
    EXPECT_EQ(version.str(), std::string("Dworpatron ") + ProgramOptions::Version() + "\n");
}

TEST(SetupCommandLine, TakesHelpVersionAndConfigOnly)
{
    ProgramOptions::SetupOptions options;
    std::ostringstream out, err;
    EXPECT_FALSE(ProgramOptions::ReadSetupOptions({"--config", "/c.ini"}, options, out, err));
    EXPECT_EQ(options.settingsFile, "/c.ini");
    // An empty optional does not equal 0, so this also proves that help stops the program.
    EXPECT_EQ(ProgramOptions::ReadSetupOptions({"--help"}, options, out, err), 0);
    EXPECT_NE(out.str().find("Usage: dworpsetup"), std::string::npos);
    // The game takes --datadir, the setup program does not. The streams still hold what earlier
    // calls wrote, which is why the texts are searched for and not compared whole.
    EXPECT_EQ(ProgramOptions::ReadSetupOptions({"--datadir", "/d"}, options, out, err), 2);
    EXPECT_NE(err.str().find("unknown option '--datadir'"), std::string::npos);
}

} // namespace
