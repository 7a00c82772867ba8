// The play state's one table: every field of the records shows in the JSON
// state or in the lines a recording carries into a start, and the carried
// lines read back into a fresh game write the same lines again.
#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "HighScores.h"
#include "Menu.h"
#include "Random.h"
#include "ReplayFormat.h"
#include "ReplayState.h"
#include "ScenarioSet.h"
#include "Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

struct Change {
    const char* field;
    std::function<void(TDworpatron&)> apply;
};

// One change to a value other than the fresh one for every field of both
// records. The bindings name every member: a field added to a record stops
// this from compiling until it is named here, and the count below fails
// until it has its change.
constexpr size_t RecordFields = 17 + 8;

std::vector<Change> ChangeOfEveryField()
{
    using S = TPlayState;
    [[maybe_unused]] auto bindState = [](S& s) {
        auto& [pair, next, score, settling, comboTimer, comboCount, computer, level, fallSpeed, frameTime, bannerFade,
            bannerTexture, story, storyFile, playground, scenarioIndex, endTime] = s;
        (void)pair;
    };
    [[maybe_unused]] auto bindFlags = [](TPlayFlags& f) {
        auto& [inProgress, over, loser, paused, entering, name, twoPlayer, keys] = f;
        (void)over;
    };
    return {
        {"FPair", [](TDworpatron& g) { g.FPair[1].Appear = 0.5f; }},
        {"FNextColours", [](TDworpatron& g) { g.FNextColours[1][0] = 3; }},
        {"FScore", [](TDworpatron& g) { g.FScore[0] = 1200; }},
        {"FSettling", [](TDworpatron& g) { g.FSettling[1] = true; }},
        {"FComboTimer", [](TDworpatron& g) { g.FComboTimer[0] = 12.5f; }},
        {"FComboCount", [](TDworpatron& g) { g.FComboCount[1] = 2; }},
        {"FComputerPlays", [](TDworpatron& g) { g.FComputerPlays[1] = true; }},
        {"FLevel", [](TDworpatron& g) { g.FLevel = 3; }},
        {"FFallSpeed", [](TDworpatron& g) { g.FFallSpeed = 0.125f; }},
        {"FFrameTime", [](TDworpatron& g) { g.FFrameTime = 1.75f; }},
        {"FBannerFade", [](TDworpatron& g) { g.FBannerFade = 0.5f; }},
        {"FBannerTexture", [](TDworpatron& g) { g.FBannerTexture = "levelup"; }},
        {"FStory", [](TDworpatron& g) {
             g.FStory.Active = true;
             g.FStory.DworpsLeft = 5;
             g.FStory.TimeLeft = 2500.0f;
             g.FStory.LevelIndex = 1;
         }},
        {"FStoryFile", [](TDworpatron& g) { g.FStoryFile = "story.txt"; }},
        {"FPlayground", [](TDworpatron& g) {
             g.FPlayground[1][2][13].Colour = 4;
             g.FPlayground[1][2][13].Blink = 7.5f;
         }},
        {"FScenarioIndex", [](TDworpatron& g) { g.FScenarioIndex = 1; }},
        {"FEndTime", [](TDworpatron& g) { g.FEndTime = 42.25f; }},
        {"GameInProgress", [](TDworpatron&) { GameInProgress = true; }},
        {"GameOver", [](TDworpatron&) { GameOver = true; }},
        {"Loser", [](TDworpatron&) { Loser = 1; }},
        {"Paused", [](TDworpatron&) { Paused = true; }},
        {"EnteringName", [](TDworpatron&) { EnteringName = true; }},
        {"NameText", [](TDworpatron&) { NameText = "J\xf6rg"; }},
        {"TwoPlayer", [](TDworpatron&) { TwoPlayer = true; }},
        {"PlayerKeys", [](TDworpatron&) { PlayerKeys[1].RotateBack = 90; }},
    };
}

class PlayStateTable : public testing::Test {
protected:
    void SetUp() override
    {
        story = testing::TempDir() + "/state_table_story.txt";
        std::ofstream(story) << "2\na.ini\n40000\n8\nb.ini\n30000\n8\n";
        environment.StoryFile = [](const std::string& name) { return name; };
        environment.ScenarioSet = [this](const std::string& name) {
            for (size_t i = 0; i < game->FScenarioSets.size(); ++i)
                if (game->FScenarioSets[i]->ScenarioName == name)
                    return static_cast<int32_t>(i);
            throw DworpError("there is no scenario " + name);
        };
    }

    void TearDown() override
    {
        Game = nullptr;
        game.reset();
        DestroyServices();
    }

    // A fresh headless game of two scenario sets: the flags as at program
    // start, the services made anew.
    TDworpatron& Fresh()
    {
        Game = nullptr;
        game.reset();
        ResetGameGlobals();
        DestroyServices();
        CreateServices();
        Rng::SetSeed(3);
        game = std::make_unique<TDworpatron>(nullptr);
        Game = game.get();
        for (const char* name : {"a.ini", "b.ini"}) {
            game->FScenarioSets.push_back(std::make_unique<TDworpScenarioSet>());
            game->FScenarioSets.back()->ScenarioName = name;
        }
        game->SetUpPlayState();
        return *game;
    }

    std::string Shown() const { return Replay::GameStateJson(*game) + "\n" + Replay::CarriedStateLines(*game, true); }

    void Apply(const std::string& lines)
    {
        std::istringstream in(lines);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            Replay::Command command;
            ASSERT_TRUE(Replay::ParseLine(line, number, command)) << line;
            Replay::ApplyState(*game, command, environment);
        }
    }

    std::unique_ptr<TDworpatron> game;
    Replay::Environment environment;
    std::string story;
};

TEST_F(PlayStateTable, EveryFieldOfTheRecordsIsShownOrCarried)
{
    const std::vector<Change> changes = ChangeOfEveryField();
    ASSERT_EQ(changes.size(), RecordFields) << "a field of TPlayState or TPlayFlags has no change here";
    for (const Change& change : changes) {
        Fresh();
        const std::string before = Shown();
        change.apply(*game);
        EXPECT_NE(Shown(), before) << change.field << " is in neither the JSON state nor the carried lines";
    }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every field changed at once, the lines written, read into a fresh game
// that differs in every line and written again: the reader sets what the
// writer wrote.
TEST_F(PlayStateTable, CarriedLinesReadBackAsWritten)
{
    Fresh();
    game->LoadStoryMode(story);
    for (const Change& change : ChangeOfEveryField())
        if (std::string(change.field) != "FStoryFile")
            change.apply(*game);
    PlayerKeys[0].Left = 75;
    TextParticles[0]->AddText("Combo x 2", MakeVector(8, -12, 0), MakeVector(0, 0.04f, 0));
    StarParticles[1]->Emit(MakeVector(1.0f, -2.0f, 0.0f), 3, false);
    Menu->FMainItem = 2;
    Menu->FStoryEntryQualifies = true;
    HighScores->EntryScores[3] = 1650;
    StoryScores->EntryScores[0] = 900000;
    Rng::SetSeed(12345);
    const std::string written = Replay::CarriedStateLines(*game, true);
    for (const char* word : {"\nstoryfile ", "\nstorystate 1 ", "\nblink 1 13 ", "\ntext 0 ", "\nstar 1 ",
             "\nname 74 246 114 103\n", "\nscenario b.ini\n"})
        EXPECT_NE(written.find(word), std::string::npos) << word << " missing from\n" << written;

    Fresh();
    for (auto& next : game->FNextColours)
        next[0] = next[1] = 0;
    const std::vector<std::string> before = Lines(Replay::CarriedStateLines(*game, true));
    for (const std::string& line : Lines(written)) {
        if (line != "cleareffects") {
            EXPECT_EQ(std::find(before.begin(), before.end(), line), before.end()) << line << " is the fresh game's already";
        }
    }
    ASSERT_NO_FATAL_FAILURE(Apply(written));
    EXPECT_EQ(Replay::CarriedStateLines(*game, true), written);
}

// What the menu hands back to a game left running is the carried lines' part.
TEST_F(PlayStateTable, MenuLinesAreTheCarriedLinesOfTheMenu)
{
    Fresh();
    TwoPlayer = true;
    game->FScenarioIndex = 1;
    Menu->FMainItem = 2;
    EXPECT_EQ(Replay::MenuLines(*game), "twoplayer 1\nscenario b.ini\nmenu 0 2 0\n");
}

} // namespace
