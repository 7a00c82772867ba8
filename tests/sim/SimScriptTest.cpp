// dworpsim scripts and what their last print must show. Each case sets up
// a field by hand, runs frames, gravity passes or keys, and checks values
// of the JSON state line by path.
#include "common/MiniJson.h"
#include "Sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// One expectation on the printed state. A missing path and a wrong value fail differently in
// LastPrintShows, so a mistyped path shows up as missing rather than as a mismatch.
struct Check {
    // Dotted path from the root of the state, with array positions as numbers:
    // "players.0.field.13" is row 13 of the first player's field, counted from 0 at the top.
    std::string path;
    // Compared as text against MiniJson::Compact, so a JSON string needs its own quotes inside the
    // C++ literal, as in "\"..R...\"". Numbers must match the printed digits too, down to float
    // rounding such as 0.040000003.
    std::string expected; // compact JSON
};

// One row of the tables below. The name becomes part of the gtest name, the script runs in a fresh
// runner, and the checks and the optional extra function look at the state it printed last.
struct ScriptCase {
    std::string name;
    // Commands, one per line. A field line gives player, row and six cells: a dot is empty,
    // capitals are resting dworps with K for black, and small letters are vanishing ones. A pair
    // line gives player, column, row, orientation and two colours. Orientation 0 puts the second
    // dworp below the first, 1 left, 2 above and 3 right. An optional last number starts the pair
    // part way through appearing.
    std::string script;
    // May be empty when the extra function does the whole test, as in
    // BlackDworpReplacesTheTopCell. LastPrintShows still needs the script to end with a printed
    // state.
    std::vector<Check> checks;
    // Checks that need more than a value comparison.
    std::function<void(const MiniJson::Value&)> extra = {};
};

// Picks out the final state from a script's output. Blank lines are skipped, so the newline after
// the last print does not hide it, and output without any text gives an empty string, which the
// caller tests for.
std::string LastLine(const std::string& output)
{
    std::istringstream in(output);
    std::string line;
    std::string last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
}

// Runs a script from start to end in memory and returns what it printed. Each call makes its own
// runner, so no game state carries over from one case to the next. A Sim::ScriptError is not
// caught here, because StopsAndNamesTheLine relies on it coming through.
std::string RunScript(const std::string& script)
{
    Sim::Runner runner;
    std::istringstream in(script);
    std::ostringstream out;
    runner.Run(in, out);
    return out.str();
}

// Counts one letter in the text of a single value, such as the black dworps in a field row. A path
// that is not in the state gives -1 rather than 0, so a wrong path cannot pass for an empty row in
// a check for an exact count.
int CountIn(const MiniJson::Value& root, const std::string& path, char letter)
{
    const MiniJson::Value* v = MiniJson::Find(root, path);
    return v ? static_cast<int>(std::count(v->text.begin(), v->text.end(), letter)) : -1;
}

// A story file in the test's temporary directory.
std::string StoryFile(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. The script that opens the path afterwards therefore finds the complete text. An
    // existing file of that name is overwritten.
    std::ofstream(path) << text;
    return path;
}

// "story FILE" followed by the rest of a script.
std::string StoryScript(const std::string& file, const std::string& rest)
{
    std::string script = "story ";
    script += file;
    script += '\n';
    script += rest;
    return script;
}

// Carries no state of its own; it ties the ScriptCase tables to one test body. Every table is
// instantiated with its own prefix (Fall, Move, Groups and so on), which gtest needs to keep apart
// several instantiations of one fixture.
class SimScript : public testing::TestWithParam<ScriptCase> {};

// Runs a case's script and compares the state in its last line with the checks, then hands the
// same state to the extra function if there is one. Earlier prints in a script are not looked at,
// so a case has to print after the step it is about.
TEST_P(SimScript, LastPrintShows)
{
    const ScriptCase& c = GetParam();
    const std::string line = LastLine(RunScript(c.script));
    ASSERT_FALSE(line.empty()) << "the script printed nothing";
    const MiniJson::Value state = MiniJson::Parse(line);
    for (const Check& check : c.checks) {
        const MiniJson::Value* v = MiniJson::Find(state, check.path);
        // Fatal on purpose, since the next line dereferences the pointer. A wrong value is
        // reported without stopping, so one run can show several mismatches of a case.
        ASSERT_NE(v, nullptr) << check.path << " missing in " << line;
        EXPECT_EQ(MiniJson::Compact(*v), check.expected) << check.path;
    }
    // An empty std::function throws when called, so cases without an extra function must be
    // skipped here. It also runs after value mismatches, but not after a missing path, which has
    // already left the test.
    if (c.extra)
        c.extra(state);
}

// Gives a case its readable name in place of an index. gtest accepts letters, digits and
// underscores in it and wants it unique within one table, so a new case must not reuse a name from
// its own table.
std::string Name(const testing::TestParamInfo<ScriptCase>& info) { return info.param.name; }

// Falling, landing and the end of a game.
const ScriptCase FallCases[] = {
    {"PopInGrowsAndHoldsThePair", "newgame 0 0\npair 0 2 3 0 0 1 0\nframe\nprint\n",
        {{"players.0.pair.appear", "0.032"}, {"players.0.pair.y", "3"}}},
    {"PairFallsByFallSpeedTimesFrameTime", "newgame 0 0\npair 0 2 3 0 0 1\nframe\nprint\n", {{"players.0.pair.y", "3.04"}}},
    {"VerticalPairLandsInTheBottomRows", "newgame 0 0\npair 0 2 11.99 0 0 1\nframe\nprint\n",
        {{"players.0.field.12", "\"..R...\""}, {"players.0.field.13", "\"..G...\""}, {"players.0.pair.y", "0"},
            {"players.0.pair.appear", "0"}, {"sounds", "[\"drop\"]"}}},
    {"UpsideDownPairLandsFirstDworpBelow", "newgame 0 0\npair 0 2 11.99 2 0 1\nframe\nprint\n",
        {{"players.0.field.12", "\"..G...\""}, {"players.0.field.13", "\"..R...\""}}},
    {"HorizontalPairLandsInRow13", "newgame 0 0\npair 0 2 12.99 3 2 4\nframe\nprint\n", {{"players.0.field.13", "\"..BY..\""}}},
    {"LeftPointingPairLandsOnTheLeft", "newgame 0 0\npair 0 2 12.99 1 2 4\nframe\nprint\n", {{"players.0.field.13", "\".YB...\""}}},
    {"HorizontalPairLandsOnTheHigherColumn", "newgame 0 0\nfield 0 13 ...K..\npair 0 2 11.99 3 0 0\nframe\nprint\n",
        {{"players.0.field.12", "\"..RR..\""}, {"players.0.field.13", "\"...K..\""}}},
    {"VerticalPairToppingOutEndsTheGameAndStillLands", "newgame 0 0\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\nprint\n",
        {{"gameover", "true"}, {"loser", "0"}, {"entering_name", "false"}, {"players.0.field.0", "\"..R...\""},
            {"players.0.field.1", "\"..G...\""}}},
    {"TopOutWithARankingScoreAsksForAName", "newgame 0 0\nscore 0 100\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\nprint\n",
        {{"gameover", "true"}, {"entering_name", "true"}, {"name", "\"\""}}},
    {"HorizontalPairInRowZeroLandsWithoutToppingOut", "newgame 0 0\nfield 0 1 ..KK..\npair 0 2 0 3 1 1\nframe\nprint\n",
        {{"gameover", "false"}, {"players.0.field.0", "\"..GG..\""}}},
    {"HorizontalTopOutTestsTheCellBelowTheFirstDworp", "newgame 0 0\nfield 0 2 ..K...\npair 0 2 0.5 3 1 1\nframe\nprint\n",
        {{"gameover", "true"}, {"players.0.field.0", "\"......\""}, {"players.0.pair.y", "0.54"}}},
    {"NothingFallsAfterGameOver", "newgame 0 0\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\npair 0 4 3 0 0 1\nframe 5\nprint\n",
        {{"players.0.pair.y", "3"}}},
    {"PairWaitsWhileAGroupVanishes", "newgame 0 0\nfield 0 13 r.....\npair 0 3 5 0 0 1\nframe\nprint\n", {{"players.0.pair.y", "5"}}},
    {"VanishingInRowZeroDoesNotHoldThePair", "newgame 0 0\nfield 0 0 r.....\npair 0 3 5 0 0 1\nframe\nprint\n",
        {{"players.0.pair.y", "5.04"}}},
    {"VanishingGoesOnWhilePaused", "newgame 0 0\nfield 0 13 r.....\nkey 80\nframe 100\nprint\n",
        {{"players.0.field.13", "\"......\""}}},
    {"PausedPairStandsStill", "newgame 0 0\npair 0 3 5 0 0 1\nkey 80\nframe 3\nprint\n", {{"paused", "true"}, {"players.0.pair.y", "5"}}},
    // One frame of a second at the top speed: the step is split so the pair lands on the stack.
    {"LongFrameAtTopSpeedLandsOnTheStack",
        "newgame 0 0\nscore 0 250000\nfield 0 7 ..K...\nfield 0 8 ..K...\nfield 0 9 ..K...\nfield 0 10 ..K...\n"
        "field 0 11 ..K...\nfield 0 12 ..K...\nfield 0 13 ..K...\npair 0 2 0 0 0 1\nframetime 100\nframe 2\nprint\n",
        {{"level", "25"}, {"players.0.field.5", "\"..R...\""}, {"players.0.field.6", "\"..G...\""}}},
};
// A default frame lasts 16 ms, which the game counts as 1.6 hundredths of a second. At level 0 the
// fall speed is 0.025 rows per hundredth, so one frame moves a pair by 0.025 × 1.6 = 0.04 rows,
// from 3 to 3.04. Landing cases start just above the target row: 11.99 passes 12 within one frame,
// and a vertical pair then fills rows 12 and 13.
INSTANTIATE_TEST_SUITE_P(Fall, SimScript, testing::ValuesIn(FallCases), Name);

// Player 1's default keys: 37 left, 39 right, 40 down, 38 rotate, 13 instant drop.
const ScriptCase MoveCases[] = {
    {"LeftMovesOneColumn", "newgame 0 0\npair 0 2 5 0 0 1\nkey 37\nprint\n", {{"players.0.pair.x", "1"}}},
    {"RightMovesOneColumn", "newgame 0 0\npair 0 2 5 0 0 1\nkey 39\nprint\n", {{"players.0.pair.x", "3"}}},
    {"WallStopsTheMove", "newgame 0 0\npair 0 0 5 0 0 1\nkey 37\nprint\n", {{"players.0.pair.x", "0"}}},
    {"VerticalSideTestUsesTheLowerHalves", "newgame 0 0\nfield 0 7 .K....\npair 0 2 5.4 0 0 1\nkey 37\nprint\n",
        {{"players.0.pair.x", "2"}}},
    {"CellBesideTheUpperHalfDoesNotBlock", "newgame 0 0\nfield 0 5 .K....\npair 0 2 5.4 0 0 1\nkey 37\nprint\n",
        {{"players.0.pair.x", "1"}}},
    {"LeftPointingPairTestsTwoColumnsLeft", "newgame 0 0\nfield 0 5 K.....\npair 0 2 5.4 1 0 1\nkey 37\nprint\n",
        {{"players.0.pair.x", "2"}}},
    {"RightPointingPairTestsTwoColumnsRight", "newgame 0 0\nfield 0 5 ....K.\npair 0 2 5.4 3 0 1\nkey 39\nprint\n",
        {{"players.0.pair.x", "2"}}},
    {"DownStepsToTheNextWholeRow", "newgame 0 0\npair 0 2 5.4 0 0 1\nkey 40\nprint\n", {{"players.0.pair.y", "6"}}},
    {"DownRefusedAboveAStack", "newgame 0 0\nfield 0 7 ..K...\npair 0 2 5.4 0 0 1\nkey 40\nprint\n", {{"players.0.pair.y", "5.4"}}},
    {"HorizontalDownTestsTwoRowsBelow", "newgame 0 0\nfield 0 7 ...K..\npair 0 2 5.4 3 0 1\nkey 40\nprint\n",
        {{"players.0.pair.y", "5.4"}}},
    {"DownRefusedFromRow12", "newgame 0 0\npair 0 2 12 3 0 1\nkey 40\nprint\n", {{"players.0.pair.y", "12"}}},
    {"AppearingPairIgnoresMoves", "newgame 0 0\npair 0 2 5 0 0 1 0.5\nkey 37\nkey 40\nkey 13\nprint\n",
        {{"players.0.pair.x", "2"}, {"players.0.pair.y", "5"}}},
    {"AppearingPairStillRotates", "newgame 0 0\npair 0 2 5 0 0 1 0.5\nkey 38\nprint\n", {{"players.0.pair.o", "1"}}},
    {"PausedPairRotatesButDoesNotMove", "newgame 0 0\npair 0 2 5 0 0 1\nkey 80\nkey 37\nkey 38\nprint\n",
        {{"players.0.pair.x", "2"}, {"players.0.pair.o", "1"}}},
    {"RotationStepsThroughAllFour", "newgame 0 0\npair 0 2 5 0 0 1\nkey 38\nkey 38\nkey 38\nprint\n", {{"players.0.pair.o", "3"}}},
    {"RotationBackToBelow", "newgame 0 0\npair 0 2 5 3 0 1\nkey 38\nprint\n", {{"players.0.pair.o", "0"}}},
    {"RotationAtTheLeftWallRefused", "newgame 0 0\npair 0 0 5 0 0 1\nkey 38\nprint\n", {{"players.0.pair.o", "0"}}},
    {"RotationAtTheRightWallRefused", "newgame 0 0\npair 0 5 5 2 0 1\nkey 38\nprint\n", {{"players.0.pair.o", "2"}}},
    {"RotationIntoATakenCellRefused", "newgame 0 0\nfield 0 6 ..K...\npair 0 2 5 1 0 1\nkey 38\nprint\n", {{"players.0.pair.o", "1"}}},
    {"InstantDropLandsOnTheTallerStack",
        "newgame 0 0\nfield 0 7 ..K...\nfield 0 8 ..K...\nfield 0 9 ..K...\nfield 0 10 ..K...\nfield 0 11 ..KK..\n"
        "field 0 12 ..KK..\nfield 0 13 ..KK..\npair 0 2 0 3 0 1\nkey 13\nprint\n",
        {{"players.0.pair.y", "6"}}},
    {"InstantDropThenGravityPullsTheHangingDworp",
        "newgame 0 0\nfield 0 7 ..K...\nfield 0 8 ..K...\nfield 0 9 ..K...\nfield 0 10 ..K...\nfield 0 11 ..KK..\n"
        "field 0 12 ..KK..\nfield 0 13 ..KK..\npair 0 2 0 3 0 1\nkey 13\nframe\ngravity 4\nprint\n",
        {{"players.0.field.6", "\"..R...\""}, {"players.0.field.10", "\"..KG..\""}, {"players.0.settling", "true"}}},
    {"GravitySettlesAndStops",
        "newgame 0 0\nfield 0 11 ...K..\nfield 0 12 ...K..\nfield 0 13 ..K...\ngravity 3\nprint\n",
        {{"players.0.field.12", "\"...K..\""}, {"players.0.field.13", "\"..KK..\""}, {"players.0.settling", "false"}}},
    {"InstantDropOfAVerticalPair",
        "newgame 0 1\nfield 0 5 ..K...\nfield 0 6 ..K...\nfield 0 7 ..K...\nfield 0 8 ..K...\nfield 0 9 ..K...\n"
        "field 0 10 ..K...\npair 0 2 0 0 0 1\nkey 13\nprint\n",
        {{"players.0.pair.y", "3"}}},
    // A column full up to row 1 leaves the pair where it is.
    {"InstantDropOverAFullColumnKeepsThePair",
        "newgame 0 2\nfield 0 1 ..K...\nfield 0 2 ..K...\nfield 0 3 ..K...\nfield 0 4 ..K...\nfield 0 5 ..K...\n"
        "field 0 6 ..K...\nfield 0 7 ..K...\npair 0 2 0 0 0 1\nkey 13\nprint\n",
        {{"players.0.pair.y", "0"}}},
    {"InstantDropRefusedWhileSettling", "newgame 0 0\nfield 0 5 K.....\ngravity\npair 0 3 0 0 0 1\nkey 13\nprint\n",
        {{"players.0.settling", "true"}, {"players.0.pair.y", "0"}}},
    {"SettlingPairStandsButMoves", "newgame 0 0\nfield 0 5 K.....\ngravity\npair 0 3 2 0 0 1\nframe\nkey 39\nkey 40\nprint\n",
        {{"players.0.pair.x", "4"}, {"players.0.pair.y", "3"}}},
    {"GravityPullsOneRowPerPass", "newgame 0 0\nfield 0 10 R.....\nfield 0 11 G.....\ngravity\nprint\n",
        {{"players.0.field.10", "\"......\""}, {"players.0.field.11", "\"R.....\""}, {"players.0.field.12", "\"G.....\""},
            {"players.0.settling", "true"}}},
    {"GravityRunsWhilePaused", "newgame 0 0\nfield 0 10 R.....\nkey 80\ngravity\nprint\n", {{"players.0.field.11", "\"R.....\""}}},
    {"GravityStopsAfterGameOver", "newgame 0 0\nfield 0 2 ..K...\nfield 0 5 K.....\npair 0 2 0 0 0 1\nframe\ngravity\nprint\n",
        {{"players.0.field.5", "\"K.....\""}}},
    // Frames of 16 ms: the 125 ms timer fires between frames, at 128, 256, ... 896 ms.
    {"RunFiresGravityBetweenFrames", "newgame 0 0\nfield 0 0 .....K\nrun 1000\nprint\n", {{"players.0.field.7", "\".....K\""}}},
};
// A gravity pass moves hanging dworps down by one row, and settling stays true until a pass finds
// nothing to move. In InstantDropThenGravityPullsTheHangingDworp the pair lands in row 6 on the
// taller column. The green half then needs four passes from row 6 to row 10, and with no fifth,
// empty pass settling is still true. The frame command makes no gravity passes itself; gravity and
// run do.
INSTANTIATE_TEST_SUITE_P(Move, SimScript, testing::ValuesIn(MoveCases), Name);

// The points per dworp depend on how many groups one pass clears. A single group of four pays 4 ×
// 100 = 400, while two groups of 4 and 5 pay 9 × 600 = 5400. Stars come at 12 per vanishing dworp,
// 48 for four. A black neighbour adds 12 stars but no points, so BlackNeighbourVanishesUncounted
// expects 60 stars and still 400 points.
const ScriptCase GroupCases[] = {
    {"FourInARowVanish", "newgame 0 0\nfield 0 13 RRRR..\nframe\nprint\n",
        {{"players.0.field.13", "\"rrrr..\""}, {"players.0.score", "400"}, {"players.0.combo.count", "1"},
            {"players.0.combo.timer", "1500"}, {"players.0.texts", "[\"x4\"]"}, {"players.0.stars", "48"},
            {"sounds", "[\"shrink\"]"}}},
    {"GroupWaitsWhileTheFieldSettles", "newgame 0 0\nfield 0 13 RRR...\nfield 0 11 ...R..\ngravity 2\nframe\nprint\n",
        {{"players.0.field.13", "\"RRRR..\""}, {"players.0.settling", "true"}, {"players.0.score", "0"}}},
    {"ThreeDoNot", "newgame 0 0\nfield 0 13 RRR...\nframe\nprint\n", {{"players.0.field.13", "\"RRR...\""}, {"players.0.score", "0"}}},
    {"HangingDworpJoinsOnlyAfterSettling", "newgame 0 0\nfield 0 13 RRR...\nfield 0 11 ...R..\nframe\nprint\n",
        {{"players.0.field.13", "\"RRR...\""}, {"players.0.score", "0"}}},
    // Two passes move the dworp down; the third moves nothing and ends the settling.
    {"SettledDworpCompletesTheGroup", "newgame 0 0\nfield 0 13 RRR...\nfield 0 11 ...R..\ngravity 3\nframe\nprint\n",
        {{"players.0.field.13", "\"rrrr..\""}, {"players.0.score", "400"}}},
    {"BlackNeighbourVanishesUncounted", "newgame 0 0\nfield 0 12 K....K\nfield 0 13 RRRR.K\nframe\nprint\n",
        {{"players.0.field.12", "\"k....K\""}, {"players.0.field.13", "\"rrrr.K\""}, {"players.0.score", "400"},
            {"players.0.stars", "60"}}},
    // A black dworp between two cleared groups is marked from both sides: 12 black stars each time.
    {"BlackBetweenTwoGroupsIsMarkedPerTouch",
        "newgame 0 0\nfield 0 10 .....B\nfield 0 11 .....B\nfield 0 12 .....B\nfield 0 13 RRRRKB\nframe\nprint\n",
        {{"players.0.field.13", "\"rrrrkb\""}, {"players.0.stars", "120"}, {"players.0.score", "4800"}}},
    {"RowZeroIsNoStartCell",
        "newgame 0 0\nfield 0 0 RRRR..\nfield 0 1 KKKK..\nfield 0 2 KKKK..\nfield 0 3 KKKK..\nfield 0 4 KKKK..\n"
        "field 0 5 KKKK..\nfield 0 6 KKKK..\nfield 0 7 KKKK..\nfield 0 8 KKKK..\nfield 0 9 KKKK..\nfield 0 10 KKKK..\n"
        "field 0 11 KKKK..\nfield 0 12 KKKK..\nfield 0 13 KKKK..\nframe\nprint\n",
        {{"players.0.field.0", "\"RRRR..\""}, {"players.0.score", "0"}}},
    {"GroupReachingRowZeroFromRow1Clears",
        "newgame 0 0\nfield 0 0 R.....\nfield 0 1 R.....\nfield 0 2 R.....\nfield 0 3 R.....\nfield 0 4 K.....\n"
        "field 0 5 K.....\nfield 0 6 K.....\nfield 0 7 K.....\nfield 0 8 K.....\nfield 0 9 K.....\nfield 0 10 K.....\n"
        "field 0 11 K.....\nfield 0 12 K.....\nfield 0 13 K.....\nframe\nprint\n",
        {{"players.0.field.0", "\"r.....\""}, {"players.0.field.4", "\"k.....\""}, {"players.0.score", "400"}}},
    // Red 4 and blue 5 in one pass: 9 dworps at 600 points, then 2 × 500 when the window closes.
    {"TwoGroupsInOnePassScoreTogether", "newgame 0 0\nfield 0 11 .....B\nfield 0 12 ....BB\nfield 0 13 RRRRBB\nframe\nprint\n",
        {{"players.0.score", "5400"}, {"players.0.combo.count", "2"}, {"players.0.texts", "[\"x4\",\"x5\"]"}}},
    {"ComboWindowPaysWhenItCloses",
        "newgame 0 0\nfield 0 11 .....B\nfield 0 12 ....BB\nfield 0 13 RRRRBB\nframe 100\nprint\n",
        {{"players.0.score", "6400"}, {"players.0.combo.count", "0"}, {"players.0.combo.timer", "0"},
            {"players.0.texts", "[\"x4\",\"x5\",\"Combo x 2\"]"}, {"players.0.field.13", "\"......\""}}},
    {"SingleGroupPaysNoComboBonus", "newgame 0 0\nfield 0 13 RRRR..\nframe 100\nprint\n",
        {{"players.0.score", "400"}, {"players.0.combo.count", "0"}, {"players.0.texts", "[\"x4\"]"}}},
    {"ComboWindowStandsStillWhilePaused", "newgame 0 0\nfield 0 13 RRRR..\nframe\nkey 80\nframe 100\nprint\n",
        {{"players.0.combo.timer", "1500"}, {"players.0.combo.count", "1"}}},
    {"NewGameClosesAnOpenCombo", "newgame 0 0\nfield 0 13 RRRR..\nframe\nnewgame 0 0\nprint\n",
        {{"players.0.combo.count", "0"}, {"players.0.combo.timer", "0"}}},
    {"Score9999IsLevel0", "newgame 0 0\nscore 0 9999\nframe\nprint\n", {{"level", "0"}, {"fallspeed", "0.025"}}},
    {"Score10000IsLevel1", "newgame 0 0\nscore 0 10000\nframe\nprint\n",
        {{"level", "1"}, {"fallspeed", "0.03"}, {"banner", "1"}, {"banner_texture", "\"levelup\""}}},
    {"Level25IsTheTop", "newgame 0 0\nscore 0 999999\nframe\nprint\n", {{"level", "25"}, {"fallspeed", "0.15"}}},
    {"StartLevelShowsTheBannerInTheFirstFrame", "newgame 3 0\nframe\nprint\n",
        {{"level", "3"}, {"banner", "1"}, {"players.0.score", "30000"}}},
    {"BannerFadesByFrameTime", "newgame 0 0\nscore 0 10000\nframe 2\nprint\n", {{"banner", "0.992"}}},
    {"HardGameStartsWithBlackRows", "newgame 0 2\nprint\n",
        {{"players.0.field.7", "\"......\""}, {"players.0.field.8", "\"KKKKKK\""}, {"players.1.field.13", "\"KKKKKK\""}}},
    {"MiddleGameStartsWithThreeBlackRows", "newgame 0 1\nprint\n",
        {{"players.0.field.10", "\"......\""}, {"players.0.field.11", "\"KKKKKK\""}}},
};
// The level is the score divided by 10000 and capped at 25: 9999 gives 0, 10000 gives 1 and 999999
// stays at 25. Fall speed is 0.025 plus 0.005 per level, hence 0.03 at level 1 and 0.15 at the
// top. The clearing frame sets the combo window to 1500 ms. The other 99 frames of a "frame 100"
// last 1584 ms, enough to close it and pay the bonus of two groups: 5400 + 1000 = 6400.
INSTANTIATE_TEST_SUITE_P(Groups, SimScript, testing::ValuesIn(GroupCases), Name);

// These cases switch to two players before newgame, so that both wells are set up. Player numbers
// in the scripts start at 0, and so does loser: a loser of 1 means the second player topped out.
const ScriptCase TwoPlayerCases[] = {
    {"EachGroupSendsABlackDworp",
        "twoplayer 1\nnewgame 0 0\nfield 0 11 .....B\nfield 0 12 ....BB\nfield 0 13 RRRRBB\nframe\nprint\n",
        {{"players.0.score", "5400"}, {"sounds", "[\"shrink\",\"blackdworp\",\"shrink\",\"blackdworp\"]"}},
        [](const MiniJson::Value& s) {
            // Two groups send two black dworps, yet one K is a correct result too. A black dworp
            // replaces whatever the top cell holds, so when both fall into the same column the
            // second one covers the first. The sounds check above still proves that two were sent.
            const int black = CountIn(s, "players.1.field.0", 'K');
            EXPECT_TRUE(black == 1 || black == 2) << black;
        }},
    {"BlackDworpReplacesTheTopCell", "twoplayer 1\nnewgame 0 0\nfield 1 0 RRRRRR\nfield 0 13 RRRR..\nframe\nprint\n",
        {}, [](const MiniJson::Value& s) { EXPECT_EQ(CountIn(s, "players.1.field.0", 'K'), 1); }},
    {"BothPairsFall", "twoplayer 1\nnewgame 0 0\npair 0 1 3 0 0 1\npair 1 4 5 0 0 1\nframe\nprint\n",
        {{"players.0.pair.y", "3.04"}, {"players.1.pair.y", "5.04"}}},
    {"SettlingFieldHoldsOnlyItsOwnPair",
        "twoplayer 1\nnewgame 0 0\nfield 1 5 K.....\ngravity\npair 0 1 3 0 0 1\npair 1 4 5 0 0 1\nframe\nprint\n",
        {{"players.0.pair.y", "3.04"}, {"players.1.pair.y", "5"}}},
    {"PlayerOneToppingOutFirstLoses",
        "twoplayer 1\nnewgame 0 0\nfield 0 2 ..K...\nfield 1 2 ..K...\npair 0 2 0 0 0 1\npair 1 2 0 0 0 1\nframe\nprint\n",
        {{"gameover", "true"}, {"loser", "0"}, {"entering_name", "false"}}},
    {"PlayerTwoToppingOutLoses", "twoplayer 1\nnewgame 0 0\nfield 1 2 ..K...\npair 1 2 0 0 0 1\nframe\nprint\n",
        {{"gameover", "true"}, {"loser", "1"}}},
    {"BetterScoreSetsTheSharedLevel", "twoplayer 1\nnewgame 0 0\nscore 1 20000\nframe\nprint\n", {{"level", "2"}}},
    {"ComboClosesWhilePausedInAMatch",
        "twoplayer 1\nnewgame 0 0\nfield 0 11 .....B\nfield 0 12 ....BB\nfield 0 13 RRRRBB\nframe\nkey 80\nframe 100\nprint\n",
        {{"players.0.score", "6400"}, {"players.0.texts", "[\"x4\",\"x5\",\"Combo x 2\"]"}}},
    {"PlayerTwoKeysMoveTheRightPair", "twoplayer 1\nnewgame 0 0\npair 1 2 5 0 0 1\nkey 65\nkey 87\nprint\n",
        {{"players.1.pair.x", "1"}, {"players.1.pair.o", "1"}}},
    {"EnterAfterAMatchOpensTheMainMenu", "twoplayer 1\nnewgame 0 0\nfield 1 2 ..K...\npair 1 2 0 0 0 1\nframe 48\nkey 13\nprint\n",
        {{"menu.visible", "true"}, {"menu.screen", "0"}, {"game_in_progress", "false"}}},
};
// Two rules differ from what one might expect. When both players top out in the same frame, the
// first player is the loser. And the combo window runs on while a match is paused, whereas
// ComboWindowStandsStillWhilePaused shows it frozen in a single-player game, so the same 100
// paused frames lead to 6400 points here.
INSTANTIATE_TEST_SUITE_P(TwoPlayer, SimScript, testing::ValuesIn(TwoPlayerCases), Name);

// Totals the resting dworps of one player by counting each of the six capital letters in all 14
// rows. Vanishing dworps are printed as small letters and are not included. CountIn gives -1 for a
// missing row, so a wrong player number makes the total negative instead of zero.
int DworpsIn(const MiniJson::Value& state, int p)
{
    int count = 0;
    for (int r = 0; r < 14; ++r)
        for (char letter : std::string("RGBPYK"))
            count += CountIn(state, "players." + std::to_string(p) + ".field." + std::to_string(r), letter);
    return count;
}

// The computer at player 2's side, acting as the frames advance.
const ScriptCase OpponentCases[] = {
    {"ComputerFillsAndClearsPlayerTwosWell", "seed 3\ntwoplayer 1\nnewgame 0 0\nopponent 1 normal\nrun 40000\nprint\n",
        {{"players.0.computer", "false"}, {"players.1.computer", "true"}},
        [](const MiniJson::Value& s) {
            EXPECT_GE(DworpsIn(s, 1), 4);
            // With newgame 0 0 the score starts at 0, so anything above that was earned during the
            // run. A start level would break this test, because level 3, for instance, begins with
            // 30000 points.
            EXPECT_GT(std::stoi(MiniJson::Find(s, "players.1.score")->text), 0) << "it cleared groups";
            // This start has no black rows, so a K in the first player's bottom two rows must have
            // been sent by the computer and then pulled down by gravity. A start with black rows
            // would make the check pass without any play.
            EXPECT_GT(CountIn(s, "players.0.field.13", 'K') + CountIn(s, "players.0.field.12", 'K'), 0)
                << "and sent black dworps";
        }},
    {"KeyboardCannotMoveTheComputersPair",
        "twoplayer 1\nnewgame 0 0\nopponent 1 hard\npair 1 2 5 0 0 1\nkey 65\nkey 87\nkey 70\nprint\n",
        {{"players.1.pair.x", "2"}, {"players.1.pair.o", "0"}, {"players.1.pair.y", "5"}}},
    {"OffGivesTheKeysBack", "twoplayer 1\nnewgame 0 0\nopponent 1 hard\nopponent 1 off\npair 1 2 5 0 0 1\nkey 65\nprint\n",
        {{"players.1.pair.x", "1"}, {"players.1.computer", "false"}}},
    {"ComputerStandsStillWhilePaused", "twoplayer 1\nnewgame 0 0\nopponent 1 hard\npair 1 2 0 0 0 1\nkey 80\nrun 5000\nprint\n",
        {{"players.1.pair.x", "2"}, {"players.1.pair.o", "0"}, {"players.1.pair.y", "0"}}},
    {"ComputerOnBothSidesPlaysToTheEnd",
        "seed 8\ntwoplayer 1\nnewgame 0 0\nopponent 0 hard\nopponent 1 easy\nrun 300000\nprint\n",
        {{"gameover", "true"}, {"loser", "1"}}},
};
// The long runs depend on their seed line. ComputerOnBothSidesPlaysToTheEnd expects the easy side
// to lose within 300000 ms of game time with seed 8, and the other seeded case expects cleared
// groups after 40 seconds. A change to the random draws or to how the computer chooses its moves
// can call for new seeds or new expectations. The cases without a seed check outcomes that do not
// depend on chance.
INSTANTIATE_TEST_SUITE_P(Opponent, SimScript, testing::ValuesIn(OpponentCases), Name);

// The key command is a key press and char is a typed character, and the two take separate routes.
// In PWhileNamingTypesAndDoesNotPause the press of 80 must not pause, while the character 80 adds
// the P to the name.
const ScriptCase KeyCases[] = {
    {"EscapeAtGameOverOpensTheMainMenu", "newgame 0 0\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe 48\nkey 27\nprint\n",
        {{"menu.visible", "true"}, {"menu.screen", "0"}, {"game_in_progress", "false"}}},
    {"EnterAtGameOverOpensTheHighScores", "newgame 0 0\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe 48\nkey 13\nprint\n",
        {{"menu.visible", "true"}, {"menu.screen", "2"}}},
    {"EscapeDuringAGameKeepsItInProgress", "newgame 0 0\nkey 80\nkey 27\nprint\n",
        {{"menu.visible", "true"}, {"menu.screen", "0"}, {"game_in_progress", "true"}, {"paused", "true"}}},
    {"KeysGoToTheMenuWhileItShows", "newgame 0 0\npair 0 2 5 0 0 1\nkey 27\nkey 37\nkey 80\nprint\n",
        {{"players.0.pair.x", "2"}, {"paused", "false"}}},
    {"FramesStandStillWhileTheMenuShows", "newgame 0 0\npair 0 2 5 0 0 1\nkey 27\nframe 10\nprint\n", {{"players.0.pair.y", "5"}}},
    {"NameTakesLettersDigitsBlanksAndUmlauts",
        "newgame 0 0\nscore 0 100\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\nchar 65\nchar 98\nchar 32\nchar 57\nchar 228\n"
        "char 223\nchar 33\nchar 46\nprint\n",
        {{"name", "\"Ab 9\xC3\xA4\""}}},
    {"PWhileNamingTypesAndDoesNotPause",
        "newgame 0 0\nscore 0 100\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\nkey 80\nchar 80\nprint\n",
        {{"name", "\"P\""}, {"paused", "false"}}},
    {"NameStopsAtFifteen",
        "newgame 0 0\nscore 0 100\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\n"
        "char 65\nchar 66\nchar 67\nchar 68\nchar 69\nchar 70\nchar 71\nchar 72\nchar 73\nchar 74\nchar 75\nchar 76\n"
        "char 77\nchar 78\nchar 79\nchar 80\nprint\n",
        {{"name", "\"ABCDEFGHIJKLMNO\""}}},
    {"BackspaceRemovesTheLastCharacter", "char 8\nchar 65\nchar 66\nchar 8\nprint\n", {{"name", "\"A\""}}},
    {"EnterEndsTheNameEntry",
        "newgame 0 0\nscore 0 100\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe 48\nchar 65\nkey 13\nprint\n",
        {{"entering_name", "false"}, {"game_in_progress", "false"}, {"menu.visible", "true"}, {"menu.screen", "2"}}},
};
// Leaving the end picture needs "frame 48": the first frame tops out, and the 47 after it cover
// the wait. Names hold 15 characters, so of the 16 letters A to P the last is dropped. Character
// 228 is accepted and printed as the two UTF-8 bytes C3 A4, while 223, the exclamation mark and
// the full stop leave the name as it was.
INSTANTIATE_TEST_SUITE_P(Keys, SimScript, testing::ValuesIn(KeyCases), Name);

// The second rotate key, bound through a settings file (Z for player 1,
// X for player 2): the other way round, with the forward step's tests.
std::string RotateBackSettings()
{
    // Static, so the file is written once, on the first call, and later calls reuse its path. It
    // has to stay in place until the cases have run, because each script opens it again through
    // its settings line.
    static const std::string file = StoryFile("rotateback.ini", "[player1]\nkeyrotateback=90\n[player2]\nkeyrotateback=88\n");
    // The settings line comes before newgame, and the text ends with a newline so that cases can
    // append their commands directly. A two-player case puts its twoplayer line in front of the
    // whole text.
    return "settings " + file + "\nnewgame 0 0\n";
}

// A function rather than a constant table, because the scripts contain the path of a settings file
// that must first be written to the temporary directory.
std::vector<ScriptCase> RotateBackCases()
{
    const std::string s = RotateBackSettings();
    // Rotating back runs 0, 3, 2, 1 and then 0 again, so three presses end at 1 and four come
    // round. Each step needs the cell the second dworp would move into: to the right for 3, to the
    // left for 1, below for 0. A pair in column 0 with orientation 2 therefore stays at 2, as the
    // step to 1 would need a column left of the wall.
    return {
        {"RotateBackFromZeroGivesThree", s + "pair 0 2 5 0 0 1\nkey 90\nprint\n", {{"players.0.pair.o", "3"}}},
        {"RotateBackStepsZeroThreeTwoOne", s + "pair 0 2 5 0 0 1\nkey 90\nkey 90\nkey 90\nprint\n",
            {{"players.0.pair.o", "1"}}},
        {"FourStepsBackComeRound", s + "pair 0 2 5 0 0 1\nkey 90\nkey 90\nkey 90\nkey 90\nprint\n",
            {{"players.0.pair.o", "0"}}},
        {"ForwardAndBackCancel", s + "pair 0 2 5 0 0 1\nkey 38\nkey 90\nprint\n", {{"players.0.pair.o", "0"}}},
        // Into orientation 3 the forward step from 2 and the back step from 0
        // both need the cell right of the pair.
        {"RightWallRefusesBackFromZero", s + "pair 0 5 5 0 0 1\nkey 90\nprint\n", {{"players.0.pair.o", "0"}}},
        {"RightWallRefusesForwardFromTwo", s + "pair 0 5 5 2 0 1\nkey 38\nprint\n", {{"players.0.pair.o", "2"}}},
        {"DworpOnTheRightRefusesBackFromZero", s + "field 0 5 ...K..\npair 0 2 5 0 0 1\nkey 90\nprint\n",
            {{"players.0.pair.o", "0"}}},
        {"DworpOnTheRightRefusesForwardFromTwo", s + "field 0 5 ...K..\npair 0 2 5 2 0 1\nkey 38\nprint\n",
            {{"players.0.pair.o", "2"}}},
        {"LeftWallRefusesBackFromThreeToOne", s + "pair 0 0 5 2 0 1\nkey 90\nprint\n", {{"players.0.pair.o", "2"}}},
        {"DworpBelowRefusesBackFromOneToZero", s + "field 0 6 ..K...\npair 0 2 5 1 0 1\nkey 90\nprint\n",
            {{"players.0.pair.o", "1"}}},
        {"RotatesBackWhileAppearing", s + "pair 0 2 5 0 0 1 0\nkey 90\nprint\n", {{"players.0.pair.o", "3"}}},
        {"PlayerTwosKeyTurnsTheRightPair", "twoplayer 1\n" + s + "pair 1 2 5 0 0 1\nkey 88\nprint\n",
            {{"players.1.pair.o", "3"}, {"players.0.pair.o", "0"}}},
        // Without a settings file: Delete for player 1, Q for player 2.
        {"DefaultKeysRotateBack", "twoplayer 1\nnewgame 0 0\npair 0 2 5 0 0 1\npair 1 2 5 0 0 1\nkey 46\nkey 81\nprint\n",
            {{"players.0.pair.o", "3"}, {"players.1.pair.o", "3"}}},
    };
}
INSTANTIATE_TEST_SUITE_P(RotateBack, SimScript, testing::ValuesIn(RotateBackCases()), Name);

// R at the end picture of a match plays it again with the same start.
const std::string MatchLost = "twoplayer 1\nnewgame 2 1\nfield 0 5 RGBRGB\nfield 1 2 ..K...\npair 1 2 0 0 0 1\nframe\n";
// MatchLost starts at level 2 with three black rows and paints row 5 of the first player as a
// marker. An empty row 5 after R proves that the well was built anew, while RGBRGB proves that the
// key was ignored. The restarted game shows the start values again: 20000 points each, row 10
// empty and row 11 black.
const ScriptCase RematchCases[] = {
    {"RAfterTheEndKeyWaitStartsTheSameMatch", MatchLost + "frame 47\nkey 82\nprint\n",
        {{"gameover", "false"}, {"game_in_progress", "true"}, {"menu.visible", "false"}, {"players.0.score", "20000"},
            {"players.1.score", "20000"}, {"players.0.field.5", "\"......\""}, {"players.0.field.10", "\"......\""},
            {"players.0.field.11", "\"KKKKKK\""}, {"players.1.field.13", "\"KKKKKK\""}, {"players.1.field.2", "\"......\""}}},
    {"RBeforeTheEndKeyWaitKeepsTheResult", MatchLost + "frame 10\nkey 82\nprint\n",
        {{"gameover", "true"}, {"players.0.field.5", "\"RGBRGB\""}}},
    {"HeldRKeepsTheResult", MatchLost + "frame 47\nkey 82 repeat\nprint\n", {{"gameover", "true"}}},
    {"RematchIsPlayable", MatchLost + "frame 47\nkey 82\npair 0 2 5 0 0 1\nkey 37\nframe\nprint\n",
        {{"players.0.pair.x", "1"}, {"players.0.pair.y", "5.04"}}},
    {"RAfterASinglePlayerGameDoesNothing", "newgame 0 0\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe 48\nkey 82\nprint\n",
        {{"gameover", "true"}, {"menu.visible", "false"}}},
    {"RDuringAMatchDoesNothing", "twoplayer 1\nnewgame 0 0\nfield 0 5 RGBRGB\nkey 82\nprint\n",
        {{"players.0.field.5", "\"RGBRGB\""}, {"gameover", "false"}}},
    {"ComputerStaysSeatedForTheRematch",
        "twoplayer 1\nnewgame 0 0\nopponent 1 hard\nfield 1 2 ..K...\npair 1 2 0 0 0 1\nframe 48\nkey 82\nprint\n",
        {{"gameover", "false"}, {"players.1.computer", "true"}}},
};
// In RematchIsPlayable the pair moves to 5.04, the level 0 step, although the match starts at
// level 2, where one frame would add 0.035 × 1.6 = 0.056. The first frame after a start moves the
// pair before the score has raised the fall speed.
INSTANTIATE_TEST_SUITE_P(Rematch, SimScript, testing::ValuesIn(RematchCases), Name);

// The end of a game: Enter is also player 1's drop key, so a player still
// hammering it must not skip the end picture or the name (frames of 1.6
// hundredths: 47 after the top-out make the 75 the end waits).
const std::string TopOut = "newgame 0 0\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\n";
// The 100 points are what makes the game ask for a name; TopOut, with a score of 0, ends without
// the prompt. Both strings must stay above EndCases, since globals in one file are initialised
// from top to bottom and the table is built from them. One case also cuts this text at the word
// "field" to get just the newgame and score lines.
const std::string TopOutRanking = "newgame 0 0\nscore 0 100\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\n";
// TopOut already contains the frame that ends the game. "frame 46" then brings the end time to 46
// × 1.6 = 73.6, printed as 73.59997 after repeated float addition and still under 75, so Enter and
// Escape are ignored. With "frame 47" it is 75.2 and the keys work. Presses marked repeat are
// ignored even after the wait, and a name of blanks is not accepted.
const ScriptCase EndCases[] = {
    {"EnterRightAfterTheTopOutKeepsTheEndPicture", TopOut + "frame 46\nkey 13\nkey 27\nprint\n",
        {{"menu.visible", "false"}, {"gameover", "true"}, {"end_time", "73.59997"}}},
    {"RepeatedEnterNeverLeavesTheEndPicture", TopOut + "frame 100\nkey 13 repeat\nkey 27 repeat\nprint\n",
        {{"menu.visible", "false"}}},
    {"EnterRightAfterTheTopOutKeepsTheNamePrompt", TopOutRanking + "char 65\nkey 13\nprint\n",
        {{"entering_name", "true"}, {"menu.visible", "false"}}},
    {"BlankNameKeepsThePromptOpen", TopOutRanking + "frame 47\nchar 32\nchar 32\nkey 13\nprint\n",
        {{"entering_name", "true"}, {"name", "\"  \""}}},
    {"EnterRightAfterAMatchKeepsTheResult",
        "twoplayer 1\nnewgame 0 0\nfield 1 2 ..K...\npair 1 2 0 0 0 1\nframe 10\nkey 13\nprint\n",
        {{"menu.visible", "false"}, {"gameover", "true"}}},
    // Escape, Continue, game over, name, Escape: the cursor is on a listed row.
    {"EscapeDuringPlayPutsTheCursorOnContinue",
        "newgame 0 0\nkey 27\nprint\n",
        {{"menu.main_item", "0"}}},
    {"CursorMovesOffContinueOnceTheGameEnded",
        TopOutRanking.substr(0, TopOutRanking.find("field")) + "key 27\nkey 13\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe 48\n"
        "char 65\nkey 13\nkey 27\nprint\n",
        {{"menu.visible", "true"}, {"menu.screen", "0"}, {"menu.main_item", "1"}, {"game_in_progress", "false"}}},
    // The column over a cleared group hangs until gravity pulls it down; the
    // pair arriving above must wait for that rather than land and top out.
    {"PairWaitsForTheWellToSettleAfterAGroupVanished",
        "newgame 0 0\nfield 0 2 ..K...\nfield 0 3 ..K...\nfield 0 4 ..K...\nfield 0 5 ..K...\nfield 0 6 ..K...\n"
        "field 0 7 ..K...\nfield 0 8 ..K...\nfield 0 9 ..K...\nfield 0 10 ..K...\nfield 0 11 ..K...\nfield 0 12 ..K...\n"
        "field 0 13 rrrr..\npair 0 2 0 0 0 1\nframe 65\nprint\n",
        {{"gameover", "false"}, {"players.0.settling", "true"}, {"players.0.field.13", "\"......\""},
            {"players.0.pair.y", "0"}}},
    {"SettledWellLetsThePairGoOn",
        "newgame 0 0\nfield 0 2 ..K...\nfield 0 3 ..K...\nfield 0 4 ..K...\nfield 0 5 ..K...\nfield 0 6 ..K...\n"
        "field 0 7 ..K...\nfield 0 8 ..K...\nfield 0 9 ..K...\nfield 0 10 ..K...\nfield 0 11 ..K...\nfield 0 12 ..K...\n"
        "field 0 13 rrrr..\npair 0 2 0 0 0 1\nframe 65\ngravity 2\nframe\nprint\n",
        {{"gameover", "false"}, {"players.0.settling", "false"}, {"players.0.field.2", "\"......\""},
            {"players.0.field.13", "\"..K...\""},
            {"players.0.pair.y", "0.040000003"}}},
};
// The last two cases share one well: black dworps in rows 2 to 12 above a vanishing row 13. After
// 65 frames row 13 is empty, but the column still hangs and the pair must stay at 0, since landing
// on row 2 would end the game. The first gravity pass moves the column to rows 3 to 13, the second
// finds nothing to move and ends the settling, and the next frame lets the pair fall to 0.04.
INSTANTIATE_TEST_SUITE_P(End, SimScript, testing::ValuesIn(EndCases), Name);

// Builds the table at run time because the scripts need the paths of story files written here.
// Several cases share a file, so changing a time or goal in one affects the expected numbers of
// all cases that use it.
std::vector<ScriptCase> StoryCases()
{
    // A story file begins with the number of levels. Three lines follow for each level: the
    // scenario file, the time limit in milliseconds and the number of dworps to clear. The words
    // after 120000.5 are there to show that text behind the number is ignored, and the fraction
    // must survive into story.time_limit.
    const std::string two = StoryFile("two.txt", "2\nforest.ini\n60000\n4\ndesert.ini\n120000.5 two minutes\n10\n");
    // A story without levels has nothing to play and goes straight to the story end screen.
    const std::string none = StoryFile("none.txt", "0\n");
    // 100 ms is shorter than seven frames, so the clock runs out at 100 - 7 × 16 = -12. The clock
    // is not clamped at zero, and the case expects the negative value.
    const std::string quick = StoryFile("quick.txt", "1\nforest.ini\n100\n40\n");
    // The goal of 40 is far above the 9 dworps cleared in StoryComboAddsTime. With the goal of 4
    // from the other file, the level would be done in the clearing frame and the fade would stop
    // the clock before the combo window closes.
    const std::string long_ = StoryFile("long.txt", "1\nforest.ini\n60000\n40\n");
    // The clock loses 16 ms per frame and gains time from play. LevelUpAddsFiveSeconds gives 60000
    // - 16 + 5000 = 64984, and StoryComboAddsTime gives 60000 - 1600 + 2000 = 60400. Clearing the
    // goal stops the clock and starts a fade of 0.0112 per frame, beginning with the next frame:
    // 89 steps reach 0.9968 and the 90th passes 1, which is why FullFadeStartsTheNextLevel runs 91
    // frames.
    return {
        {"StoryStartsTheFirstLevel", StoryScript(two, "print\n"),
            {{"story.active", "true"}, {"story.level_index", "0"}, {"story.time_left", "60000"}, {"story.time_limit", "60000"},
                {"story.goal", "4"}, {"story.left", "4"}, {"story.score", "0"}, {"menu.visible", "false"},
                {"game_in_progress", "true"}, {"scenario", "\"forest.ini\""}, {"players.0.score", "0"}}},
        {"StoryClockRunsWithFrames", StoryScript(two, "frame\nprint\n"), {{"story.time_left", "59984"}}},
        {"StoryClockStopsWhilePaused", StoryScript(two, "key 80\nframe 5\nprint\n"), {{"story.time_left", "60000"}}},
        {"ClearingTheGoalEndsTheLevel", StoryScript(two, "field 0 13 RRRR..\nframe\nprint\n"),
            {{"story.left", "0"}, {"story.level_done", "true"}, {"story.fade", "0"}}},
        {"FadeStopsTheClock", StoryScript(two, "field 0 13 RRRR..\nframe 2\nprint\n"),
            {{"story.time_left", "59984"}, {"story.fade", "0.0112000005"}}},
        // 90 fade frames pass full black; the second level starts with 16 ms + 16 ms used of the first.
        {"FullFadeStartsTheNextLevel", StoryScript(two, "field 0 13 RRRR..\nframe 91\nprint\n"),
            {{"story.level_index", "1"}, {"story.level_done", "false"}, {"story.time_limit", "120000.5"},
                {"story.goal", "10"}, {"scenario", "\"desert.ini\""}, {"story.score", "16"}, {"players.0.score", "0"},
                {"players.0.field.13", "\"......\""}}},
        {"EmptyStoryGoesToTheStoryEnd", StoryScript(none, "print\n"),
            {{"menu.visible", "true"}, {"menu.screen", "3"}, {"story.score", "0"}, {"menu.story_entry_qualifies", "true"}}},
        {"TimeOutEndsTheGameWithoutAName", StoryScript(quick, "frame 7\nprint\n"),
            {{"gameover", "true"}, {"entering_name", "false"}, {"story.time_left", "-12"}}},
        {"LevelUpAddsFiveSeconds", StoryScript(two, "score 0 10000\nframe\nprint\n"),
            {{"story.time_left", "64984"}, {"players.0.texts", "[\"Time + 5s\"]"}}},
        {"LastPassMayOvershootTheGoal",
            StoryScript(two, "field 0 11 .....B\nfield 0 12 ....BB\nfield 0 13 RRRRBB\nframe\nprint\n"),
            {{"story.left", "-5"}, {"story.level_done", "true"}}},
        {"StoryComboAddsTime",
            StoryScript(long_, "field 0 11 .....B\nfield 0 12 ....BB\nfield 0 13 RRRRBB\nframe 100\nprint\n"),
            {{"story.left", "31"}, {"story.time_left", "60400"}, {"players.0.score", "6400"},
                {"players.0.texts", "[\"x4\",\"x5\",\"Combo x 2\",\"Time + 2s\"]"}}},
        {"StoryTopOutAsksForNoName", StoryScript(two, "score 0 100\nfield 0 2 ..K...\npair 0 2 0 0 0 1\nframe\nprint\n"),
            {{"gameover", "true"}, {"entering_name", "false"}}},
    };
}
// The goal is tested after a whole pass and not per dworp. LastPassMayOvershootTheGoal clears 9
// against a goal of 4, so story.left goes to -5, and the level still counts as done.
INSTANTIATE_TEST_SUITE_P(Story, SimScript, testing::ValuesIn(StoryCases()), Name);

// Malformed and unknown lines stop the script and name their line.
struct BadLine {
    std::string name;
    std::string script;
    int line;
    // In these tables 2 stands for a line that is malformed or asks for too much, and 1 for a
    // story file that is missing or cannot be used.
    int exitCode;
};

// A fixture of its own, because a parameterised fixture has one parameter type and SimScript
// already takes ScriptCase.
class SimBadLine : public testing::TestWithParam<BadLine> {};

// Expects the script to end in a ScriptError that carries the line, the exit code and a message
// naming the line. Lines before the bad one do run, so they must be valid themselves or the wrong
// line is reported. An exception of another type is not caught here and fails the test through
// gtest.
TEST_P(SimBadLine, StopsAndNamesTheLine)
{
    const BadLine& c = GetParam();
    try {
        RunScript(c.script);
        // Reached when no line was refused. FAIL records the failure and returns from the test, so
        // the handler below is not involved.
        FAIL() << "the script ran to its end";
    } catch (const Sim::ScriptError& error) {
        EXPECT_EQ(error.Line, c.line) << error.what();
        EXPECT_EQ(error.ExitCode, c.exitCode) << error.what();
        EXPECT_NE(std::string(error.what()).find("line " + std::to_string(c.line)), std::string::npos);
    }
}

const BadLine BadLines[] = {
    {"UnknownCommand", "print\n# comment\n\nfly 3\n", 4, 2},
    {"MissingArgument", "newgame 0\n", 1, 2},
    {"ExtraArgument", "print now\n", 1, 2},
    {"LevelOutOfRange", "newgame 6 0\n", 1, 2},
    {"NotANumber", "frame x\n", 1, 2},
    {"ShortFieldRow", "field 0 13 RRR\n", 1, 2},
    {"UnknownCellLetter", "field 0 13 RRRQ..\n", 1, 2},
    {"PairOutsideTheWell", "pair 0 0 3 1 0 0\n", 1, 2},
    {"ColourOutOfRange", "next 0 5 0\n", 1, 2},
    {"NegativeFrameTime", "frametime -1\n", 1, 2},
    {"RunWithoutFrameTime", "frametime 0\nrun 100\n", 2, 2},
    {"MissingStoryFile", "story /nonexistent/story.txt\n", 1, 1},
    {"UnknownStrength", "twoplayer 1\nopponent 1 genius\n", 2, 2},
    {"OpponentForAThirdPlayer", "opponent 2 hard\n", 1, 2},
};
// Needs its own naming function, as Name above takes a ScriptCase parameter.
INSTANTIATE_TEST_SUITE_P(Script, SimBadLine, testing::ValuesIn(BadLines),
    [](const testing::TestParamInfo<BadLine>& info) { return info.param.name; });

// dworpsim keeps to the limits the game holds recordings to: a story file is
// a regular file of a story's size, and every frame and gravity pass counts,
// however the script asks for it. Each is refused before it runs.
const BadLine LimitLines[] = {
    {"StoryFileThatNeverEnds", "seed 1\nstoryfile /dev/zero\n", 2, 1},
    {"StoryThatNeverEnds", "story /dev/zero\n", 1, 1},
    {"StoryFileThatIsAFolder", "story /tmp\n", 1, 1},
    {"HundredMillionFrames", "newgame 0 0\nframe 100000000\n", 2, 2},
    {"HundredMillionGravityPasses", "newgame 0 0\ngravity 100000000\n", 2, 2},
    {"GravityCountsAddUp", "gravity 3000000\ngravity 1500000\n", 2, 2},
    {"RunOfMoreFramesThanAllowed", "newgame 0 0\nframetime 1.6\nrun 100000000\n", 3, 2},
    {"RunAtATinyFrameTime", "newgame 0 0\nframetime 1e-30\nrun 1000\n", 3, 2},
    {"WaitAtATinyFrameTime", "frametime 1e-30\nnet wait 1000\n", 2, 2},
    {"LineLongerThanARecordingsLine", "newgame 0 0\nprint" + std::string(70000, ' ') + "\n", 2, 2},
    {"MoreEffectsThanARecordingHolds", [] {
         std::string script;
         for (int i = 0; i < 4097; ++i)
             script += "star 0 0 0 0 0 0 0 1 1 1 0 1\n";
         return script;
     }(), 4097, 2},
};
INSTANTIATE_TEST_SUITE_P(Limits, SimBadLine, testing::ValuesIn(LimitLines),
    [](const testing::TestParamInfo<BadLine>& info) { return info.param.name; });

// Stands apart from the tables because it has to make its file first and then checks the wording
// of the message, which BadLine has no field for.
TEST(SimLimits, AStoryFileLargerThanAStoryIsNotRead)
{
    const std::string path = testing::TempDir() + "dworp_sim_big_story.txt";
    std::ofstream(path) << "1\n";
    // Extends the two bytes just written to 2^30 bytes without writing the contents out here; the
    // added part reads as zeros. The file still begins like a story with one level, so the size is
    // what has to stop it.
    std::filesystem::resize_file(path, uintmax_t{1} << 30);
    try {
        RunScript("story " + path + "\n");
        FAIL() << "a gigabyte story ran";
    } catch (const Sim::ScriptError& error) {
        EXPECT_EQ(error.ExitCode, 1);
        // The limit in the message is 2^20 bytes, so this file is 1024 times too large. A changed
        // limit or wording must be changed here as well.
        EXPECT_NE(std::string(error.what()).find("is larger than 1048576 bytes"), std::string::npos) << error.what();
    }
    std::filesystem::remove(path);
}

// Runs one seeded script twice, in two separate runners, and compares the whole output. It fails
// if a game takes anything from the clock, from an unseeded random source or from state left
// behind by an earlier runner. The key presses between the two runs bring player input into the
// comparison.
TEST(SimReplay, SameScriptSameState)
{
    const std::string script = "seed 42\nnewgame 1 1\nrun 3000\nkey 37\nkey 38\nrun 3000\nprint\n";
    EXPECT_EQ(RunScript(script), RunScript(script));
}

// The same comparison with a computer on both sides, so the choices made at both strengths must
// follow from the seed and the frames alone. The seeded cases of the Opponent table depend on
// this.
TEST(SimReplay, SameScriptSameMatchBetweenComputers)
{
    const std::string script = "seed 42\ntwoplayer 1\nnewgame 0 0\nopponent 0 hard\nopponent 1 easy\nrun 30000\nprint\n";
    EXPECT_EQ(RunScript(script), RunScript(script));
}

} // namespace
