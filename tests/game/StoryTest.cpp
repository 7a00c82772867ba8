/*
 * Writes small story files, loads them with LoadStoryMode and steps through the levels with
 * StartNewLevelStoryMode. A file holds a count and then three entries a level: scenario name, time
 * and number of dworps. Each start moves LevelIndex on, adds the time used on the level before to
 * the score, looks up the scenario set by name and then asks FIntroKeyPoller until it gets an
 * answer. A start after the last level ends the run on menu screen 3.
 */
#include "GameFixture.h"

#include "Error.h"

#include <fstream>

namespace {

std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + "/" + name;
    // Binary mode keeps the line ends as given, so a CR LF in the text reaches the loader
    // unchanged on any platform. The temporary stream closes at the end of the statement, before
    // the path is used.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string Levels(int count)
{
    std::string text = std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
        text += "a.ini\n1000\n4\n";
    return text;
}

using StoryTest = GameFixture;

TEST_F(StoryTest, ReadsNamesTimesAndCounts)
{
    // A number ends at a blank and the rest of its line is ignored, so "2 levels" is 2. Blanks and
    // an empty line before a number are skipped, and 9e3 and +7 are valid forms. The file may end
    // without a line end.
    game->LoadStoryMode(WriteFile("read.txt", "2 levels\r\nforest.ini \r\n  120000.5 ms\r\n\r\n 40 dworps\r\nsea.ini\n9e3\n+7"));
    ASSERT_EQ(game->FStory.Levels.size(), 2u);
    // The name is the whole line, trailing blank included; CR LF ends a line.
    EXPECT_EQ(game->FStory.Levels[0].Scenario, "forest.ini ");
    EXPECT_EQ(game->FStory.Levels[0].Time, 120000.5f);
    EXPECT_EQ(game->FStory.Levels[0].Dworps, 40);
    EXPECT_EQ(game->FStory.Levels[1].Scenario, "sea.ini");
    EXPECT_EQ(game->FStory.Levels[1].Time, 9000.0f);
    EXPECT_EQ(game->FStory.Levels[1].Dworps, 7);
}

struct BadStory {
    const char* name;
    std::string text;
};

class BadStoryTest : public GameFixture, public testing::WithParamInterface<BadStory> {};

TEST_P(BadStoryTest, IsAnInputOutputError)
{
    const std::string path = WriteFile(std::string(GetParam().name) + ".txt", GetParam().text);
    EXPECT_THROW(game->LoadStoryMode(path), InOutError);
}

// A unit is allowed after a blank but not attached, so 1000ms fails where "120000.5 ms" is read.
// The count must lie in 0..127 and be matched by that many complete levels.
const BadStory BadStories[] = {
    {"EmptyFile", ""},
    {"CountNotANumber", "two\na.ini\n1000\n4\n"},
    {"TimeNotANumber", "1\na.ini\nlong\n4\n"},
    {"TimeWithUnitAttached", "1\na.ini\n1000ms\n4\n"},
    {"DworpsMissing", "1\na.ini\n1000\n"},
    {"DworpsFraction", "1\na.ini\n1000\n4.5\n"},
    {"DworpsTooLarge", "1\na.ini\n1000\n99999999999\n"},
    {"NegativeCount", "-1\n"},
    {"MoreLevelsThanTheIndexCounts", Levels(128)},
    {"FewerLevelsThanCounted", "3\na.ini\n1000\n4\n"},
};
INSTANTIATE_TEST_SUITE_P(Story, BadStoryTest, testing::ValuesIn(BadStories),
    [](const testing::TestParamInfo<BadStory>& info) { return std::string(info.param.name); });

TEST_F(StoryTest, AHundredAndTwentySevenLevelsPlayToTheEnd)
{
    // 127 is the highest count the loader takes, so this runs LevelIndex up to its last value,
    // 126, and then asks for one level more.
    game->LoadStoryMode(WriteFile("many.txt", Levels(127)));
    for (int level = 0; level < 127; ++level) {
        game->StartNewLevelStoryMode();
        ASSERT_EQ(game->FStory.LevelIndex, level);
    }
    game->StartNewLevelStoryMode();
    EXPECT_EQ(Menu->FScreen, 3);
    EXPECT_TRUE(Menu->FVisible);
}

TEST_F(StoryTest, MissingFileIsAnInputOutputError)
{
    EXPECT_THROW(game->LoadStoryMode(testing::TempDir() + "/no-such-story.txt"), InOutError);
}

TEST_F(StoryTest, LevelStartShowsLoadsThenWaits)
{
    game->LoadStoryMode(WriteFile("one.txt", "1\nb.ini\n60000\n40\n"));
    TDworpScenarioSet& b = AddSet("b.ini");
    std::vector<std::string> order;
    // The poller stands in for the keyboard. Answering at once with Enter ends the wait, and the
    // list records how often it was asked.
    game->FIntroKeyPoller = [&] {
        order.push_back("wait");
        return IntroKey::Enter;
    };
    game->StartNewLevelStoryMode();
    EXPECT_EQ(b.Calls, std::vector<std::string>{"Generate 0"});
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(game->FScenarioIndex, 1);
    EXPECT_TRUE(game->FStory.Active);
    EXPECT_FALSE(Menu->FVisible);
}

TEST_F(StoryTest, LastOfSeveralSetsWithTheNameWins)
{
    // The fixture already holds a set named a.ini at index 0, so the name matches indexes 0 and 2.
    game->LoadStoryMode(WriteFile("twice.txt", "1\na.ini\n60000\n40\n"));
    AddSet("b.ini");
    AddSet("a.ini");
    game->StartNewLevelStoryMode();
    EXPECT_EQ(game->FScenarioIndex, 2);
}

struct IntroCase {
    const char* name;
    std::vector<IntroKey> keys;
    bool menuVisible;
};

class IntroTest : public GameFixture, public testing::WithParamInterface<IntroCase> {};

// The intro asks until it gets an answer; Escape, and a window closing,
// leave the level set up behind the menu.
TEST_P(IntroTest, WaitEndsOn)
{
    game->LoadStoryMode(WriteFile("intro.txt", "1\na.ini\n60000\n40\n"));
    size_t asked = 0;
    const auto keys = GetParam().keys;
    // The keys are handed out one a call, with no check for the end, so the wait must stop at its
    // first answer other than None. The count compared below shows that it used them all and asked
    // no further.
    game->FIntroKeyPoller = [&] { return keys[asked++]; };
    game->StartNewLevelStoryMode();
    EXPECT_EQ(asked, keys.size());
    EXPECT_EQ(Menu->FVisible, GetParam().menuVisible);
    EXPECT_TRUE(GameInProgress);
    // The level's clock still holds its full time, so waiting at the intro costs the player
    // nothing.
    EXPECT_EQ(game->FStory.TimeLeft, 60000.0f);
}

const IntroCase IntroCases[] = {
    {"Enter", {IntroKey::None, IntroKey::None, IntroKey::Enter}, false},
    {"Escape", {IntroKey::None, IntroKey::Escape}, true},
    {"WindowClosing", {IntroKey::Closed}, true},
};
INSTANTIATE_TEST_SUITE_P(Story, IntroTest, testing::ValuesIn(IntroCases),
    [](const testing::TestParamInfo<IntroCase>& info) { return std::string(info.param.name); });

TEST_F(StoryTest, MissingScenarioEndsTheRunWithTheError)
{
    game->LoadStoryMode(WriteFile("lost.txt", "1\nlost.ini\n60000\n40\n"));
    // Set beforehand so that the check below sees the failed start clear it.
    GameInProgress = true;
    try {
        game->StartNewLevelStoryMode();
        FAIL() << "no error";
    } catch (const DworpError& error) {
        EXPECT_STREQ(error.what(), "TDworpatron->StartNewLevelStoryMode->Scenario lost.ini not found!");
    }
    EXPECT_FALSE(game->FStory.Active);
    EXPECT_FALSE(GameInProgress);
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_EQ(Menu->FScreen, 0);
    EXPECT_EQ(game->FStory.LevelIndex, 0);
}

TEST_F(StoryTest, TimeUsedAddsToTheScore)
{
    game->LoadStoryMode(WriteFile("score.txt", "2\na.ini\n60000\n40\na.ini\n60000\n40\n"));
    game->StartNewLevelStoryMode();
    // With 10000 of 60000 left, 50000 was used and is added. The second level ends with 70000
    // left, so 60000 - 70000 = -10000 brings the score down to 40000.
    game->FStory.TimeLeft = 10000.0f;
    game->StartNewLevelStoryMode();
    EXPECT_EQ(game->FStory.Score, 50000.0f);
    // Bonus time beyond the allowance makes the score go down.
    game->FStory.TimeLeft = 70000.0f;
    game->StartNewLevelStoryMode();
    EXPECT_EQ(game->FStory.Score, 40000.0f);
    EXPECT_EQ(Menu->FScreen, 3);
}

struct RankCase {
    float score;
    bool qualifies;
};

class StoryRankTest : public GameFixture, public testing::WithParamInterface<RankCase> {};

// The run enters the list with its score rounded halves to even: against
// entries of 3, 2.5 gives 2 and ranks, 3.5 gives 4 and does not.
TEST_P(StoryRankTest, RoundedScoreDecides)
{
    StoryScores->EntryScores.assign(20, 3);
    game->FStory.Score = GetParam().score;
    // Text left over from play must be cleared, or it would appear as the start of the name for
    // the list.
    NameText = "typed during play";
    game->FinishStoryMode();
    EXPECT_EQ(Menu->FStoryEntryQualifies, GetParam().qualifies);
    EXPECT_EQ(NameText, "");
    EXPECT_EQ(Menu->FScreen, 3);
}

// A lower score is better here. 2.49 rounds to 2 and ranks, while 3.0 ties with the entries and
// does not.
INSTANTIATE_TEST_SUITE_P(Story, StoryRankTest,
    testing::Values(RankCase{2.5f, true}, RankCase{3.5f, false}, RankCase{2.49f, true}, RankCase{3.0f, false}));

TEST_F(StoryTest, FadeReachingFullBlackExactlyStartsTheNextLevel)
{
    game->LoadStoryMode(WriteFile("fade.txt", "2\na.ini\n60000\n40\na.ini\n60000\n40\n"));
    game->StartNewLevelStoryMode();
    game->FStory.LevelDone = true;
    game->FStory.FadeAlpha = 0.5f;
    game->FFrameTime = 0.5f / 0.007f;
    game->FStory.FadeAlpha = 1.0f;
    // A single frame has to be enough: the index goes from 0 to 1, and LevelDone is cleared so
    // that the new level does not count as finished.
    game->AdvanceSinglePlayerFrame();
    EXPECT_EQ(game->FStory.LevelIndex, 1);
    EXPECT_FALSE(game->FStory.LevelDone);
}

} // namespace
