/*
 * Plays key presses into the menu's HandleKey and checks which page, row and value they leave, and
 * what they do to the running game. The shared fixture starts on the main page with no game in
 * progress; a test then sets further menu fields, the GameInProgress and TwoPlayer flags or the
 * game's story directly, sends its keys and reads the same state back. Value tables drive the
 * wrap-around, Player 2, abandon and story-end checks, so a new case there is one more row. The
 * test that ends the application must stay last, because the termination flag stays set for the
 * rest of the program.
 */
#include "GameFixture.h"

#include "Application.h"
#include "Player2Choices.h"
#include "VirtualKeys.h"
#include "opponent/Opponent.h"
#include "opponent/Opponents.h"

#include <fstream>

namespace Vk = VirtualKeys;

namespace {

class MenuKeyTest : public GameFixture {
protected:
    // The base set-up runs first so that nothing it sets can replace the starting values below.
    void SetUp() override
    {
        GameFixture::SetUp();
        GameInProgress = false;
        TwoPlayer = false;
        Menu->FVisible = true;
        Menu->FScreen = 0;
        // Row 1 is the first listed row while no game is in progress; row 0, "continue", is listed
        // only during one.
        Menu->FMainItem = 1;
    }

    // Sends the keys in order as fresh presses. A held key needs HandleKey's second argument, so
    // tests of a repeated Enter call HandleKey themselves.
    void Keys(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys)
            Menu->HandleKey(key);
    }
};

// One press on the main menu: the row it starts from and the row it must end on.
struct MainMoveCase {
    const char* name;
    bool inProgress;
    int32_t from;
    uint16_t key;
    int32_t to;
};

// WithParamInterface adds the table's parameter while keeping MenuKeyTest's set-up, which
// TestWithParam could not do because it brings its own Test base.
class MainMenuMoveTest : public MenuKeyTest, public testing::WithParamInterface<MainMoveCase> {};

TEST_P(MainMenuMoveTest, MovesAndWrapsOverTheListedRows)
{
    // Written after SetUp has run, so each case replaces the fixture's default state.
    GameInProgress = GetParam().inProgress;
    Menu->FMainItem = GetParam().from;
    Menu->HandleKey(GetParam().key);
    EXPECT_EQ(Menu->FMainItem, GetParam().to);
    EXPECT_EQ(Menu->FScreen, 0);
}

// Row 0 takes part only while a game is in progress: Up from row 1 gives 5 without a game and 0
// with one, and Down from 5 gives 1 or 0 in the same way.
const MainMoveCase MainMoves[] = {
    {"UpFromNewGameWithoutGameGoesToQuit", false, 1, Vk::Up, 5},
    {"DownFromQuitWithoutGameGoesToNewGame", false, 5, Vk::Down, 1},
    {"UpFromContinueGoesToQuit", true, 0, Vk::Up, 5},
    {"DownFromQuitWithGameGoesToContinue", true, 5, Vk::Down, 0},
    {"UpFromNewGameWithGameGoesToContinue", true, 1, Vk::Up, 0},
    {"DownFromNewGame", false, 1, Vk::Down, 2},
    {"UpFromHighScores", false, 4, Vk::Up, 3},
    {"LeftDoesNothing", false, 3, Vk::Left, 3},
};
// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Menu, MainMenuMoveTest, testing::ValuesIn(MainMoves),
    [](const testing::TestParamInfo<MainMoveCase>& info) { return std::string(info.param.name); });

TEST_F(MenuKeyTest, NewGameAndTwoPlayersOpenTheNewGamePage)
{
    // Set to true first, so that the check below proves that row 1 switches two-player mode off
    // and does not merely find it off.
    TwoPlayer = true;
    Keys({Vk::Return});
    EXPECT_EQ(Menu->FScreen, 1);
    EXPECT_FALSE(TwoPlayer);

    // Escape returns to the main page with the cursor still on row 1; two Downs reach row 3, which
    // opens the same page for two players.
    Keys({Vk::Escape, Vk::Down, Vk::Down, Vk::Return});
    EXPECT_EQ(Menu->FScreen, 1);
    EXPECT_TRUE(TwoPlayer);
    EXPECT_TRUE(Menu->FVisible);
}

// Row 3 of the new-game page is "Start Game", so a key handled by both pages would hide the menu
// and set GameInProgress.
TEST_F(MenuKeyTest, EnterOnMainMenuDoesNotReachTheNewGamePage)
{
    // Enter opens page 1 and stops there: the same key must not also act on
    // the new-game page's first row or start anything.
    Menu->FNewGameItem = 3;
    Keys({Vk::Return});
    EXPECT_EQ(Menu->FScreen, 1);
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_FALSE(GameInProgress);
}

TEST_F(MenuKeyTest, HighScoresPageLeavesOnEnterOrEscapeAndForgetsTheMarks)
{
    // The second round starts from the main page only because the first one has left the high
    // scores, so each leaving key is tested on a fresh visit.
    for (uint16_t leave : {Vk::Return, Vk::Escape}) {
        Menu->FMainItem = 4;
        // Any index from 0 up marks an entry, and -1 means no mark. Index 0 is used for one list
        // to show that the first place is cleared too.
        HighScores->HighlightIndex = 3;
        StoryScores->HighlightIndex = 0;
        Keys({Vk::Return});
        ASSERT_EQ(Menu->FScreen, 2);
        // On the main page E would open the story end page, so it is worth showing that it does
        // nothing here.
        Keys({Vk::Up, Vk::Char('E')});
        EXPECT_EQ(Menu->FScreen, 2) << "other keys do nothing there";
        Keys({leave});
        EXPECT_EQ(Menu->FScreen, 0);
        EXPECT_EQ(HighScores->HighlightIndex, -1);
        EXPECT_EQ(StoryScores->HighlightIndex, -1);
    }
}

TEST_F(MenuKeyTest, ContinueHidesTheMenuEvenWhenNoLongerListed)
{
    // The fixture has no game in progress, so row 0 is not listed and the cursor can only be put
    // there by hand. Enter must still hide the menu.
    Menu->FMainItem = 0;
    Keys({Vk::Return});
    EXPECT_FALSE(Menu->FVisible);
}

TEST_F(MenuKeyTest, NewGameRowsWrapBothWays)
{
    // Without a second player the rows are 0 to 4: Up from 0 wraps to 4 and Down from 4 wraps to
    // 0.
    Menu->FScreen = 1;
    Keys({Vk::Up});
    EXPECT_EQ(Menu->FNewGameItem, 4);
    Keys({Vk::Down});
    EXPECT_EQ(Menu->FNewGameItem, 0);
    Keys({Vk::Down, Vk::Down});
    EXPECT_EQ(Menu->FNewGameItem, 2);
}

// A number of equal presses on one row of the new-game page, and the value that row must then
// have.
struct ValueCase {
    const char* name;
    int8_t row;
    uint16_t key;
    int presses;
    int expected; // difficulty, start level or scenario index
};

class NewGameValueTest : public MenuKeyTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(NewGameValueTest, ChangesTheSelectedRowsValueWithWrapAround)
{
    // With the fixture's own set these make three scenarios, so the index runs from 0 to 2 and a
    // third Right wraps to 0.
    AddSet("b.ini");
    AddSet("c.ini");
    Menu->FScreen = 1;
    Menu->FNewGameItem = GetParam().row;
    for (int i = 0; i < GetParam().presses; ++i)
        Menu->HandleKey(GetParam().key);
    // The order must match the row numbers, because row indexes this array: 0 scenario, 1
    // difficulty, 2 start level.
    const int values[] = {game->FScenarioIndex, Menu->FDifficulty, Menu->FStartLevel};
    EXPECT_EQ(values[GetParam().row], GetParam().expected);
    EXPECT_EQ(Menu->FScreen, 1);
    EXPECT_TRUE(Menu->FVisible);
}

// Each case starts from value 0. Difficulty has three values and start level six, so three Enters
// on the difficulty or six Rights on the start level come back to 0. Enter steps those two rows
// like Right but leaves the scenario alone.
const ValueCase Values[] = {
    {"LeftOnFirstScenarioSelectsTheLast", 0, Vk::Left, 1, 2},
    {"RightPastTheLastScenarioSelectsTheFirst", 0, Vk::Right, 3, 0},
    {"EnterOnScenarioDoesNothing", 0, Vk::Return, 1, 0},
    {"RightRaisesDifficulty", 1, Vk::Right, 2, 2},
    {"LeftFromEasyIsHard", 1, Vk::Left, 1, 2},
    {"EnterThreeTimesReturnsToTheStartingDifficulty", 1, Vk::Return, 3, 0},
    {"RightRaisesStartLevel", 2, Vk::Right, 5, 5},
    {"RightPastFiveIsZero", 2, Vk::Right, 6, 0},
    {"LeftFromZeroIsFive", 2, Vk::Left, 1, 5},
    {"EnterRaisesStartLevel", 2, Vk::Return, 4, 4},
};
INSTANTIATE_TEST_SUITE_P(Menu, NewGameValueTest, testing::ValuesIn(Values),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST_F(MenuKeyTest, SingleScenarioStaysSelected)
{
    // The fixture's one scenario is both first and last, so a step either way wraps back to index
    // 0.
    Menu->FScreen = 1;
    Keys({Vk::Left, Vk::Right, Vk::Right});
    EXPECT_EQ(game->FScenarioIndex, 0);
}

TEST_F(MenuKeyTest, StartGameStartsTheChosenGameAndHidesTheMenu)
{
    TDworpScenarioSet& second = AddSet("b.ini");
    // An active story is left behind on purpose: starting an ordinary game has to switch it off.
    game->FStory.Active = true;
    // Page 1 for two players, the second scenario, middle difficulty, start
    // level 3, past the "Player 2" row (a person) to "Start Game".
    Keys({Vk::Down, Vk::Down, Vk::Return, Vk::Right, Vk::Down, Vk::Right, Vk::Down, Vk::Right, Vk::Right, Vk::Right,
        Vk::Down, Vk::Down, Vk::Return});
    // The first set must see no calls at all, which shows that the scenario index picked with
    // Right decides which set is generated.
    EXPECT_TRUE(game->FScenarioSets[0]->Calls.empty());
    EXPECT_EQ(second.Calls, std::vector<std::string>{"Generate 1"});
    EXPECT_FALSE(Menu->FVisible);
    EXPECT_TRUE(TwoPlayer);
    EXPECT_TRUE(GameInProgress);
    EXPECT_FALSE(game->FStory.Active);
    EXPECT_EQ(game->FScore[0], 30000) << "start level 3";
    // Middle difficulty fills the lowest three rows with black dworps.
    EXPECT_EQ(Row(0, 10), "......");
    // Row 13 is the bottom one, so the fill covers rows 11 to 13 and row 10 above it stays empty.
    // The two wells are sampled at opposite ends of the fill.
    EXPECT_EQ(Row(0, 11), "KKKKKK");
    EXPECT_EQ(Row(1, 13), "KKKKKK");
    EXPECT_FALSE(game->FComputerPlays[1]) << "a match between two people";
}

// One press on the new-game page, with or without the extra row of a match.
struct RowMoveCase {
    const char* name;
    bool twoPlayer;
    int8_t from;
    uint16_t key;
    int8_t to;
};

class NewGameRowMoveTest : public MenuKeyTest, public testing::WithParamInterface<RowMoveCase> {};

TEST_P(NewGameRowMoveTest, AMatchHasThePlayer2RowAboveStartGame)
{
    // The flag decides whether the Player 2 row is listed, so it must be set before the key is
    // handled.
    TwoPlayer = GetParam().twoPlayer;
    Menu->FScreen = 1;
    Menu->FNewGameItem = GetParam().from;
    Keys({GetParam().key});
    EXPECT_EQ(Menu->FNewGameItem, GetParam().to);
}

// "Start Game" keeps number 3 and "Back" number 4 whether or not this row is listed. The Player 2
// row stands between rows 2 and 3, so stepping through a match is not plain counting.
constexpr int8_t Player2 = TDworpMenu::Player2Row;
// The first two cases step straight between 2 and 3. The match cases go through the extra row in
// both directions, and the last two check that wrapping between 0 and 4 is unchanged by it.
const RowMoveCase RowMoves[] = {
    {"SinglePlayerStartLevelDownIsStartGame", false, 2, Vk::Down, 3},
    {"SinglePlayerStartGameUpIsStartLevel", false, 3, Vk::Up, 2},
    {"MatchStartLevelDownIsPlayer2", true, 2, Vk::Down, Player2},
    {"MatchPlayer2DownIsStartGame", true, Player2, Vk::Down, 3},
    {"MatchStartGameUpIsPlayer2", true, 3, Vk::Up, Player2},
    {"MatchPlayer2UpIsStartLevel", true, Player2, Vk::Up, 2},
    {"MatchBackDownWrapsToTheScenario", true, 4, Vk::Down, 0},
    {"MatchScenarioUpWrapsToBack", true, 0, Vk::Up, 4},
};
INSTANTIATE_TEST_SUITE_P(Menu, NewGameRowMoveTest, testing::ValuesIn(RowMoves),
    [](const testing::TestParamInfo<RowMoveCase>& info) { return std::string(info.param.name); });

// Equal presses on the Player 2 row, counted from value 0, a person.
struct Player2ValueCase {
    const char* name;
    uint16_t key;
    int presses;
    int8_t expected;
};

class Player2ValueTest : public MenuKeyTest, public testing::WithParamInterface<Player2ValueCase> {};

TEST_P(Player2ValueTest, CyclesLikeTheDifficulty)
{
    // The Player 2 row belongs to the two-player page, so the cursor may stand on it only with
    // this flag set.
    TwoPlayer = true;
    Menu->FScreen = 1;
    Menu->FNewGameItem = Player2;
    for (int i = 0; i < GetParam().presses; ++i)
        Keys({GetParam().key});
    EXPECT_EQ(Menu->FPlayer2, GetParam().expected);
    EXPECT_EQ(Menu->FScreen, 1);
    EXPECT_EQ(Menu->FDifficulty, 0) << "no other row's value changes";
}

// The six values run from 0, a person, over three computer strengths to online host at 4 and
// online join at 5. Six Rights therefore return to 0, and one Left from 0 gives 5.
const Player2ValueCase Player2Values[] = {
    {"RightIsComputerEasy", Vk::Right, 1, 1},
    {"ThreeRightsIsComputerHard", Vk::Right, 3, 3},
    {"RightPastHardIsOnlineHost", Vk::Right, 4, 4},
    {"RightPastOnlineJoinIsAPersonAgain", Vk::Right, 6, 0},
    {"LeftFromAPersonIsOnlineJoin", Vk::Left, 1, 5},
    {"EnterStepsOn", Vk::Return, 2, 2},
};
INSTANTIATE_TEST_SUITE_P(Menu, Player2ValueTest, testing::ValuesIn(Player2Values),
    [](const testing::TestParamInfo<Player2ValueCase>& info) { return std::string(info.param.name); });

TEST_F(MenuKeyTest, StartingAMatchSeatsTheChosenPlayer2)
{
    TwoPlayer = true;
    Menu->FScreen = 1;
    Menu->FNewGameItem = 3;
    // Listed in the order of the row's values 0 to 3, since the loop uses the value as index. The
    // online choices 4 and 5 are not started here.
    const Player2Control expected[] = {Player2Control::Person, Player2Control::ComputerEasy,
        Player2Control::ComputerNormal, Player2Control::ComputerHard};
    // Page and row are set only once, above, so each further round relies on a started game
    // leaving the menu on page 1 with the cursor on "Start Game".
    for (int8_t choice = 0; choice < 4; ++choice) {
        // Checks the menu's choice table against the list above first; if their order differed,
        // the later checks would compare the wrong strengths.
        ASSERT_EQ(Player2Choices()[static_cast<size_t>(choice)].Control, expected[choice]);
        Menu->FPlayer2 = choice;
        Menu->FVisible = true;
        GameInProgress = false; // the last match is over: nothing to ask
        Keys({Vk::Return});
        EXPECT_FALSE(Menu->FVisible);
        EXPECT_EQ(game->FComputerPlays[1], choice > 0);
        const TOpponent* seated = Opponents::At(1);
        // An assertion rather than an expectation, so that the strength below is only compared
        // when a computer player was really expected.
        ASSERT_EQ(seated != nullptr, choice > 0);
        if (seated) {
            EXPECT_EQ(seated->Level(), *StrengthFor(expected[choice]));
        }
        EXPECT_EQ(Opponents::At(0), nullptr) << "player 1 stays the keyboard's";
    }
    // A single-player game gives player 2's keys back.
    TwoPlayer = false;
    // The hard computer is still chosen and still seated from the last round, so this shows that a
    // single-player game ignores the choice and also clears the seat.
    Menu->FPlayer2 = 3;
    Menu->FVisible = true;
    GameInProgress = false;
    Keys({Vk::Return});
    EXPECT_FALSE(game->FComputerPlays[1]);
    EXPECT_EQ(Opponents::At(1), nullptr);
}

TEST_F(MenuKeyTest, TheSettingIsThePlayer2RowsFirstValue)
{
    GameSettings settings;
    settings.Player2 = 2;
    // One call must fill both the row's current value and the copy the game keeps.
    game->ApplySettings(settings);
    EXPECT_EQ(Menu->FPlayer2, 2);
    EXPECT_EQ(game->FPlayer2Setting, 2);
}

TEST_F(MenuKeyTest, LeavingFromThePlayer2RowComesBackToStartGame)
{
    TwoPlayer = true;
    Menu->FScreen = 1;
    Menu->FNewGameItem = Player2;
    // Escape goes to the main page with the cursor on row 1, and Enter there opens the
    // single-player page. The Player 2 row is not listed on it, so the cursor has to move to
    // "Start Game".
    Keys({Vk::Escape, Vk::Return});
    EXPECT_EQ(Menu->FScreen, 1);
    EXPECT_FALSE(TwoPlayer) << "the single-player page";
    EXPECT_EQ(Menu->FNewGameItem, 3);
}

TEST_F(MenuKeyTest, BackAndEscapeReturnToTheMainMenu)
{
    Menu->FScreen = 1;
    // Up from row 0 wraps to "Back" at row 4. If the main page also handled that Enter, it would
    // open page 1 again.
    Keys({Vk::Up, Vk::Return});
    EXPECT_EQ(Menu->FScreen, 0);
    EXPECT_EQ(Menu->FMainItem, 1) << "the key is not seen again by the main page";
    Menu->FScreen = 1;
    Keys({Vk::Escape});
    EXPECT_EQ(Menu->FScreen, 0);
    Keys({Vk::Escape});
    EXPECT_EQ(Menu->FScreen, 0) << "Escape on the main page does nothing";
    EXPECT_TRUE(Menu->FVisible);
}

TEST_F(MenuKeyTest, StoryItemStartsARunFromTheFirstLevel)
{
    const std::string path = testing::TempDir() + "/menu-story.txt";
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before LoadStoryMode reads it. The first line is the number of levels; each level then
        // takes three lines.
        std::ofstream(path) << "2\na.ini\n60000\n40\na.ini\n90000\n50\n";
    }
    game->LoadStoryMode(path);
    // Leftovers of an earlier run, all different from a fresh start, so that a missing reset
    // shows. Index 1 is valid because the file has two levels.
    game->FStory.LevelIndex = 1;
    game->FStory.Score = 12345.0f;
    game->FStory.TimeLeft = 50.0f;
    int waits = 0;
    // Stands in for the keyboard at the level's intro screen. The count shows that exactly one
    // intro is waited for before play begins.
    game->FIntroKeyPoller = [&] {
        ++waits;
        return IntroKey::Enter;
    };
    Keys({Vk::Down, Vk::Return});
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(game->FStory.LevelIndex, 0);
    EXPECT_EQ(game->FStory.Score, 0.0f);
    EXPECT_TRUE(game->FStory.Active);
    EXPECT_TRUE(GameInProgress);
    EXPECT_FALSE(Menu->FVisible);
}

// Backing out of the first intro with Escape only looked at the story: the
// main menu, no run waiting behind it, the cursor still on "storymode".
TEST_F(MenuKeyTest, EscapeAtTheFirstIntroLeavesNoRunWaiting)
{
    const std::string path = testing::TempDir() + "/menu-story-escape.txt";
    {
        std::ofstream(path) << "1\na.ini\n60000\n40\n";
    }
    game->LoadStoryMode(path);
    // Closed has to be treated like Escape: neither answer may leave a story active or a game in
    // progress.
    for (IntroKey answer : {IntroKey::Escape, IntroKey::Closed}) {
        game->FIntroKeyPoller = [answer] { return answer; };
        // Row 2 is "storymode"; the check below expects the cursor to be there still after the
        // intro was left.
        Menu->FMainItem = 2;
        Keys({Vk::Return});
        EXPECT_TRUE(Menu->FVisible);
        EXPECT_EQ(Menu->FScreen, 0);
        EXPECT_EQ(Menu->FMainItem, 2);
        EXPECT_FALSE(GameInProgress);
        EXPECT_FALSE(game->FStory.Active);
    }
}

// A choice that would end the game in progress asks first; No and Escape
// leave everything as it was, Yes goes ahead. (Quit: the last test.)
struct AbandonCase {
    const char* name;
    int32_t screen;        // the page the choice is made on
    int32_t item;          // its row there
    // Keys sent once the question is up; the Enter that raises it is not among them.
    std::vector<uint16_t> answer;
    bool goesAhead;
};

class AbandonTest : public MenuKeyTest, public testing::WithParamInterface<AbandonCase> {};

TEST_P(AbandonTest, AsksBeforeTheGameInProgressIsLost)
{
    const AbandonCase& c = GetParam();
    const std::string path = testing::TempDir() + "/menu-abandon.txt";
    {
        std::ofstream(path) << "1\na.ini\n60000\n40\n";
    }
    game->LoadStoryMode(path);
    // Needed by the case that says Yes to the story, which passes through a level intro before
    // play starts.
    game->FIntroKeyPoller = [] { return IntroKey::Enter; };
    game->NewGame(2, 1);
    // A marker score: it is still there after No or Escape, and a newly started game replaces it.
    game->FScore[0] = 777;
    // Show picks the page and puts the cursor on "continue", so the case's own page and row must
    // be written after it.
    Menu->Show(0, true);
    Menu->FScreen = c.screen;
    Menu->FMainItem = c.item;
    // The same number goes to both cursors, and only the one belonging to the chosen page matters
    // to the Enter below.
    Menu->FNewGameItem = static_cast<int8_t>(c.item);
    const std::string well = Row(0, 11);
    Keys({Vk::Return});
    // Stops here if no question came up, since the answer keys would otherwise act on the page
    // itself.
    ASSERT_NE(Menu->FAbandonAsked, TDworpMenu::Abandoning::Nothing);
    EXPECT_FALSE(Menu->FAbandonYes) << "No is marked first";
    Menu->HandleKey(Vk::Return, true);
    EXPECT_NE(Menu->FAbandonAsked, TDworpMenu::Abandoning::Nothing) << "a held Enter answers nothing";
    for (uint16_t key : c.answer)
        Menu->HandleKey(key);
    EXPECT_EQ(Menu->FAbandonAsked, TDworpMenu::Abandoning::Nothing);
    if (c.goesAhead) {
        EXPECT_NE(game->FScore[0], 777);
        EXPECT_FALSE(Menu->FVisible);
        return;
    }
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_EQ(Menu->FScreen, c.screen);
    EXPECT_TRUE(GameInProgress);
    EXPECT_EQ(game->FScore[0], 777);
    EXPECT_EQ(Row(0, 11), well);
    EXPECT_FALSE(game->FStory.Active);
}

// No is marked first, so a plain Enter refuses. Up or Right moves the mark to Yes, and Up followed
// by Down brings it back to No.
const AbandonCase AbandonCases[] = {
    {"StoryModeNo", 0, 2, {Vk::Return}, false},
    {"StoryModeEscape", 0, 2, {Vk::Escape}, false},
    {"StoryModeYesThenNo", 0, 2, {Vk::Up, Vk::Down, Vk::Return}, false},
    {"StoryModeYes", 0, 2, {Vk::Up, Vk::Return}, true},
    {"StartGameNo", 1, 3, {Vk::Return}, false},
    {"StartGameEscape", 1, 3, {Vk::Escape}, false},
    {"StartGameYes", 1, 3, {Vk::Right, Vk::Return}, true},
};
INSTANTIATE_TEST_SUITE_P(Menu, AbandonTest, testing::ValuesIn(AbandonCases),
    [](const testing::TestParamInfo<AbandonCase>& info) { return std::string(info.param.name); });

TEST_F(MenuKeyTest, KeyEOpensTheStoryEndPageWhichOnlyEnterLeaves)
{
    Keys({Vk::Char('E')});
    EXPECT_EQ(Menu->FScreen, 3);
    // Neither Escape, an arrow nor a second E may leave page 3; leaving it with Enter is checked
    // by the story-end tests below.
    Keys({Vk::Escape, Vk::Up, Vk::Char('E')});
    EXPECT_EQ(Menu->FScreen, 3);
}

TEST_F(MenuKeyTest, KeyEDoesNothingWhileAGameIsInProgress)
{
    GameInProgress = true;
    // Had E opened page 3, the Enter would not have led to page 1. Opening the new-game page asks
    // nothing, because the game in progress is not lost until a new one starts.
    Keys({Vk::Char('E'), Vk::Return});
    EXPECT_EQ(Menu->FScreen, 1) << "Enter acted on the main menu's row";
    EXPECT_TRUE(GameInProgress);
}

// Enter on the page after a finished run: not while the drop key is still
// hammered, not with an empty name when the run made the list.
TEST_F(MenuKeyTest, StoryEndWaitsForADeliberateEnterAndAName)
{
    StoryScores->Order = 1;
    StoryScores->SetDefaults();
    GameInProgress = true;
    game->FStory.Score = 60000.0f;
    Menu->FScreen = 3;
    Menu->FStoryFinished = true;
    Menu->FStoryEntryQualifies = true;
    NameText = "  ";
    // One unit before Enter is accepted: 74 is refused, while at 75 the last press below goes
    // through.
    game->FEndTime = 74.0f;
    Keys({Vk::Return});
    EXPECT_EQ(Menu->FScreen, 3) << "too early";
    game->FEndTime = 75.0f;
    Menu->HandleKey(Vk::Return, true);
    EXPECT_EQ(Menu->FScreen, 3) << "a repeated Enter";
    Keys({Vk::Return});
    EXPECT_EQ(Menu->FScreen, 3) << "a blank name";
    // Blanks around the name are cut off before it is stored, which is also why a name of two
    // blanks counts as empty.
    NameText = " Ann ";
    Keys({Vk::Return});
    EXPECT_EQ(Menu->FScreen, 2);
    EXPECT_EQ(StoryScores->EntryNames[0], "Ann");
}

// Escape from play puts the cursor on "continue"; a cursor left there after
// the game ended goes back to the first listed row.
TEST_F(MenuKeyTest, ShowKeepsTheCursorOnAListedRow)
{
    GameInProgress = true;
    Menu->FVisible = false;
    // Row 3 is listed during a game, so the move to row 0 comes from the second argument of Show
    // and not from a correction of the cursor.
    Menu->FMainItem = 3;
    Menu->Show(0, true);
    EXPECT_EQ(Menu->FMainItem, 0);
    Keys({Vk::Return});
    EXPECT_FALSE(Menu->FVisible) << "Escape, Enter continues the game";

    GameInProgress = false;
    // The cursor still stands on row 0 from above. With no game in progress that row is not
    // listed, so Show moves it to 1 even though it opens page 2.
    Menu->Show(2);
    EXPECT_EQ(Menu->FMainItem, 1);
    Keys({Vk::Escape, Vk::Return});
    EXPECT_EQ(Menu->FScreen, 1) << "Enter starts a new game rather than the finished one";
}

// One way of reaching the story end page, and what Enter must store and mark. The stored score is
// compared only when highlight is 0 or more.
struct StoryEndCase {
    const char* name;
    bool finished;       // a run ended here (not the "E" key)
    bool qualifies;      // as the end of the run decided
    float score;
    int32_t stored;      // the rounded score
    int32_t highlight;   // place after Enter
};

class StoryEndTest : public MenuKeyTest, public testing::WithParamInterface<StoryEndCase> {};

TEST_P(StoryEndTest, EnterInsertsTheRoundedTimeAndShowsTheHighScores)
{
    StoryScores->Order = 1;
    StoryScores->SetDefaults();
    // A stale mark, which must be replaced by the new place or cleared to -1.
    StoryScores->HighlightIndex = 7;
    GameInProgress = true;
    EnteringName = true;
    NameText = "Ann";
    game->FStory.Score = GetParam().score;
    Menu->FStoryEntryQualifies = GetParam().qualifies;
    Menu->FStoryFinished = GetParam().finished;
    Menu->FScreen = 3;
    // Well past the time at which Enter is first accepted, so the waiting rule plays no part here.
    game->FEndTime = 100.0f;
    Keys({Vk::Return});
    EXPECT_EQ(Menu->FScreen, 2);
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_EQ(GameInProgress, !GetParam().finished) << "only a finished run ends the game in progress";
    EXPECT_FALSE(EnteringName);
    EXPECT_EQ(StoryScores->HighlightIndex, GetParam().highlight);
    EXPECT_FALSE(Menu->FStoryEntryQualifies) << "the next visit offers no entry of its own";
    if (GetParam().highlight >= 0) {
        EXPECT_EQ(StoryScores->EntryNames[0], "Ann");
        EXPECT_EQ(StoryScores->EntryScores[0], GetParam().stored);
    } else {
        // Without a ranking run the first default entry keeps its place.
        EXPECT_EQ(StoryScores->EntryNames[0], "Herr von Dworpel");
    }
}

// Halves go to the even neighbour: 60000.5 becomes 60000 and 60001.5 becomes 60002. A float holds
// both exactly, so these are true ties. The last two cases store nothing, and only the one with a
// finished run ends the game.
const StoryEndCase StoryEnds[] = {
    {"HalfRoundsDownToEven", true, true, 60000.5f, 60000, 0},
    {"HalfRoundsUpToEven", true, true, 60001.5f, 60002, 0},
    {"FractionRoundsToNearest", true, true, 70000.75f, 70001, 0},
    {"SlowRunDoesNotRank", true, false, 2000000.0f, 0, -1},
    {"PageOpenedWithoutARunEntersNothing", false, false, 0.0f, 0, -1},
};
INSTANTIATE_TEST_SUITE_P(Menu, StoryEndTest, testing::ValuesIn(StoryEnds),
    [](const testing::TestParamInfo<StoryEndCase>& info) { return std::string(info.param.name); });

// Times are in milliseconds: 90500 is 1 minute, 30 seconds and 500. StoryTimeText rounds before it
// splits, so 999.6 becomes a full second, while ScoreTimeText drops the rest, so 61999 is still
// 1:1.
TEST_F(MenuKeyTest, TimeTextsHaveNoLeadingZeros)
{
    EXPECT_EQ(StoryTimeText(90500), "1:30'500");
    EXPECT_EQ(StoryTimeText(65000), "1:5'0");
    EXPECT_EQ(StoryTimeText(120000), "2:0'0");
    EXPECT_EQ(StoryTimeText(999.6), "0:1'0");
    EXPECT_EQ(ScoreTimeText(1000000), "16:40");
    EXPECT_EQ(ScoreTimeText(65000), "1:5");
    EXPECT_EQ(ScoreTimeText(61999), "1:1");
}

// Last, because the request cannot be taken back within the program. With
// a game in progress it asks first.
TEST_F(MenuKeyTest, QuitAsksTheApplicationToEnd)
{
    GameInProgress = true;
    // From row 1, Up reaches "continue" at row 0, listed because a game is in progress, and the
    // next Up wraps to "quit" at row 5.
    Keys({Vk::Up, Vk::Up});
    ASSERT_EQ(Menu->FMainItem, 5);
    // Escape closes the question, and Enter takes No because it is marked first. The second round
    // also shows that the question starts on No again.
    for (uint16_t no : {Vk::Escape, Vk::Return}) {
        Keys({Vk::Return});
        EXPECT_EQ(Menu->FAbandonAsked, TDworpMenu::Abandoning::Quit);
        Keys({no});
        EXPECT_FALSE(Application::Terminated()) << "answered No";
        EXPECT_TRUE(GameInProgress);
    }
    // The first Enter asks, Down moves the mark from No to Yes, and the second Enter confirms.
    Keys({Vk::Return, Vk::Down, Vk::Return});
    EXPECT_TRUE(Application::Terminated());
    EXPECT_TRUE(Menu->FVisible);
}

} // namespace
