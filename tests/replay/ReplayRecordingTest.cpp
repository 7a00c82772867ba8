// Games played headless with the recorder listening, from the menu as a
// player would, one after another so that each starts from what the last
// one left: every recording, run by dworpsim, must end in the state the game
// wrote into it.
#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "HighScores.h"
#include "Menu.h"
#include "Player2Choices.h"
#include "Random.h"
#include "ReplayFormat.h"
#include "ReplayRecorder.h"
#include "ReplayState.h"
#include "ScenarioSet.h"
#include "Services.h"
#include "Sim.h"
#include "VirtualKeys.h"
#include "opponent/Opponents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace {

namespace Vk = VirtualKeys;

// Keeps the finished recordings and checks that the lines sent along the
// way are the start of what is finished.
class MemorySink : public Replay::Sink {
public:
    void Begin(const Replay::RecordingInfo&, const std::string& head) override { partial = head; }
    void Append(std::string_view lines) override { partial += lines; }
    void End(const Replay::RecordingInfo& info, const std::string& text) override
    {
        const size_t seed = partial.find("\nseed ");
        if (seed != std::string::npos) {
            EXPECT_NE(text.find(partial.substr(seed + 1)), std::string::npos) << "the lines sent early are not the recording's";
        }
        finished.push_back(text);
        modes.push_back(info.Kind);
    }
    void Discard() override
    {
        partial.clear();
        ++discarded;
    }
    std::string partial;
    int discarded = 0;
    std::vector<std::string> finished;
    std::vector<Replay::Mode> modes;
};

std::string FinalLine(const std::string& text)
{
    const size_t at = text.rfind(Replay::FinalPrefix);
    if (at == std::string::npos)
        return {};
    const size_t start = at + std::string(Replay::FinalPrefix).size();
    return text.substr(start, text.find('\n', start) - start);
}

// dworpsim's last print for a recording.
std::string Replayed(const std::string& text)
{
    Sim::Runner runner;
    std::istringstream in(text);
    std::ostringstream out;
    runner.Run(in, out);
    std::istringstream lines(out.str());
    std::string line, last;
    while (std::getline(lines, line))
        last = line;
    return last;
}

// A headless game in the window game's set-up: three scenario sets, a story
// of two short levels, the recorder listening, the menu open.
class RecordedGames : public testing::Test {
protected:
    void SetUp() override
    {
        ResetGameGlobals();
        DestroyServices();
        CreateServices();
        Rng::SetSeed(7);
        game = std::make_unique<TDworpatron>(nullptr);
        Game = game.get();
        for (const char* name : {"a.ini", "b.ini", "c.ini"}) {
            game->FScenarioSets.push_back(std::make_unique<TDworpScenarioSet>());
            game->FScenarioSets.back()->ScenarioName = name;
        }
        game->SetUpPlayState();
        const std::string story = testing::TempDir() + "/recorded_story.txt";
        std::ofstream(story) << "2\nb.ini\n40000\n8\nc.ini\n30000\n8\n";
        game->LoadStoryMode(story);
        game->FIntroKeyPoller = [this] {
            const IntroKey answer = introAnswers.empty() ? IntroKey::Enter : introAnswers.front();
            if (!introAnswers.empty())
                introAnswers.erase(introAnswers.begin());
            return answer;
        };
        recorder = std::make_unique<Replay::Recorder>(*game, sink, [] { return std::time_t(1700000000); });
        game->FObserver = recorder.get();
        Menu->Show(0);
    }

    void TearDown() override
    {
        Opponents::Clear();
        if (game)
            game->FObserver = nullptr;
        recorder.reset();
        Game = nullptr;
        game.reset();
        DestroyServices();
    }

    // Every recording finished so far ends as dworpsim ends it.
    void ExpectReproduced()
    {
        ASSERT_FALSE(sink.finished.empty());
        const std::vector<std::string> texts = sink.finished;
        if (const char* dump = std::getenv("DWORP_DUMP_RECORDINGS"))
            for (size_t i = 0; i < texts.size(); ++i)
                std::ofstream(std::string(dump) + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                    std::to_string(i) + ".sim") << texts[i];
        // dworpsim takes over the globals; the game is done by now.
        game->FObserver = nullptr;
        recorder.reset();
        Game = nullptr;
        game.reset();
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string recorded = FinalLine(texts[i]);
            ASSERT_FALSE(recorded.empty()) << "recording " << i << " has no final line";
            const auto difference = Replay::FirstDifference(recorded, Replayed(texts[i]));
            EXPECT_FALSE(difference) << "recording " << i << ": " << *difference << "\n" << texts[i].substr(0, 3000);
        }
    }

    void Key(uint16_t key, bool repeated = false) { game->KeyDown(key, repeated); }

    // One frame of the main loop: the gravity timer and keys come between frames.
    void Frame(float time)
    {
        if (TwoPlayer)
            game->RunTwoPlayerFrameRules(time);
        else
            game->RunSinglePlayerFrameRules(time);
        // The main loop lets a seated computer act after each frame.
        Opponents::Act(*game);
        clockMs += time * 10.0;
        while (clockMs >= gravityDueMs) {
            game->GravityTimerTick();
            gravityDueMs += 125.0;
        }
    }

    // Frames of uneven length, as a real machine measures them; now and
    // then two in a row alike.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            const float time = random() % 4 == 0 ? 1.6667f : 1.2f + static_cast<float>(random() % 1000) / 1000.0f;
            Frame(time);
        }
    }

    // Places each pair next to dworps of its colours and drops it, pressing
    // the keys a player would press, for `frames` frames.
    void Play(int frames, int p = 0)
    {
        const TPlayerKeys& keys = PlayerKeys[p];
        for (int i = 0; i < frames && !GameOver && !Menu->FVisible; ++i) {
            Frames(1 + static_cast<int>(random() % 3));
            const TFallingPair& pair = game->FPair[p];
            if (pair.Appear < 1.0f || random() % 3 != 0)
                continue;
            const auto [column, orientation] = BestPlace(p);
            if (pair.Orientation != orientation && tries++ < 6)
                Key(keys.Rotate, random() % 5 == 0);
            else if (static_cast<int>(pair.X) > column && tries++ < 12)
                Key(keys.Left);
            else if (static_cast<int>(pair.X) < column && tries++ < 12)
                Key(keys.Right);
            else {
                Key(keys.InstaDrop);
                tries = 0;
            }
        }
    }

    // Both players at once.
    void PlayBoth(int frames)
    {
        for (int i = 0; i < frames && !GameOver; ++i) {
            Play(1, 0);
            Play(1, 1);
        }
    }

    // Stacks every pair in the leftmost column until the well is full.
    void Lose(int p = 0)
    {
        for (int i = 0; i < 20000 && !GameOver; ++i) {
            Frames(1);
            if (game->FPair[p].Appear < 1.0f || Menu->FVisible)
                continue;
            Key(game->FPair[p].X > 0.0f ? PlayerKeys[p].Left : PlayerKeys[p].InstaDrop);
        }
    }

    std::pair<int, int> BestPlace(int p) const
    {
        const TPlayGround& well = game->FPlayground[p];
        const TFallingPair& pair = game->FPair[p];
        int best = -1;
        std::pair<int, int> place{static_cast<int>(pair.X), 0};
        for (int o : {0, 3}) {
            for (int c = 0; c < PlaygroundColumns - (o == 3 ? 1 : 0); ++c) {
                const int second = o == 3 ? c + 1 : c;
                const int r1 = Lowest(well, c);
                const int r2 = o == 3 ? Lowest(well, second) : r1 - 1;
                const int row = o == 3 ? std::min(r1, r2) : r1;
                if (row < 1)
                    continue;
                const int score = Likes(well, c, row, pair.Colours[o == 0 ? 1 : 0] + 1) +
                    Likes(well, second, o == 3 ? row : row - 1, pair.Colours[o == 0 ? 0 : 1] + 1);
                if (score > best) {
                    best = score;
                    place = {c, o};
                }
            }
        }
        return place;
    }

    static int Lowest(const TPlayGround& well, int c)
    {
        for (int r = PlaygroundRows - 1; r >= 0; --r)
            if (well[c][r].Colour == 0)
                return r;
        return -1;
    }

    static int Likes(const TPlayGround& well, int c, int r, int colour)
    {
        int n = 0;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int nc = c + s[0], nr = r + s[1];
            if (nc >= 0 && nc < PlaygroundColumns && nr >= 0 && nr < PlaygroundRows && well[nc][nr].Colour == colour)
                ++n;
        }
        return n;
    }

    // From the main menu: a row, then the new-game page's start row.
    void StartFromMenu(int mainRow, int difficulty = 0)
    {
        Menu->FMainItem = mainRow;
        Menu->FDifficulty = static_cast<int8_t>(difficulty);
        Menu->FNewGameItem = 0;
        Key(Vk::Return);
        if (mainRow == 2)
            return;
        Key(Vk::Right); // the next scenario
        // A match's page has the "Player 2" row above "Start Game".
        for (int i = 0; i < (mainRow == 3 ? 4 : 3); ++i)
            Key(Vk::Down);
        Key(Vk::Return);
    }

    // Until the end picture takes Enter, then Enter; with a name when asked.
    void Leave(const std::string& name)
    {
        for (int i = 0; i < 200 && !game->EndKeysAccepted(); ++i)
            Frames(1);
        Key(Vk::Return, true); // held from the last drop: no effect
        for (char ch : name)
            game->KeyPress(static_cast<uint8_t>(ch));
        Key(Vk::Return);
    }

    uint32_t random() const { return static_cast<uint32_t>(rng()); }

    std::unique_ptr<TDworpatron> game;
    MemorySink sink;
    std::unique_ptr<Replay::Recorder> recorder;
    std::vector<IntroKey> introAnswers;
    double clockMs = 0.0;
    double gravityDueMs = 125.0;
    int tries = 0;
    mutable std::mt19937 rng{12345};
};

TEST_F(RecordedGames, SinglePlayerWithPauseMenuVisitAndName)
{
    // Things a new game carries over: a pause, typed characters, effects.
    game->KeyPress('x');
    StarParticles[0]->Emit(MakeVector(1, -2, 0), 5, false);
    TextParticles[1]->AddText("left over", MakeVector(0, 0, 0), MakeVector(0, 0.04f, 0));
    game->FPlayground[0][2][5].Blink = 1.5f;
    StartFromMenu(1, 1);
    Play(400);
    Key(Vk::Char('P'));
    Frames(30);
    Key(Vk::Char('P'));
    // The menu in the middle: to the new-game page and its scenarios, back, continue.
    Key(Vk::Escape);
    Key(Vk::Down);
    Key(Vk::Return);
    Key(Vk::Left);
    Key(Vk::Escape);
    Key(Vk::Up);
    game->GravityTimerTick();
    Key(Vk::Return);
    ASSERT_FALSE(Menu->FVisible);
    Play(300);
    Lose();
    ASSERT_TRUE(GameOver);
    Leave("Anna");
    ASSERT_EQ(sink.finished.size(), 1u);
    EXPECT_NE(sink.finished[0].find("# player: Anna\n"), std::string::npos);
    EXPECT_NE(sink.finished[0].find("\nkey 80\n"), std::string::npos);
    EXPECT_NE(sink.finished[0].find("\nresume\n"), std::string::npos);
    ExpectReproduced();
}

TEST_F(RecordedGames, TwoPlayerMatchThenANewGameLeftForTheMenu)
{
    Paused = true;
    StartFromMenu(3, 2);
    Key(Vk::Char('P'));
    PlayBoth(500);
    Lose(1);
    ASSERT_TRUE(GameOver);
    Leave("");
    // A second game, given up for a new one from the menu.
    StartFromMenu(1, 0);
    Play(300);
    Key(Vk::Escape);
    Menu->FMainItem = 1;
    StartFromMenu(1, 2);
    Key(Vk::Up); // yes, give the game in progress up
    Key(Vk::Return);
    Play(200);
    recorder->Shutdown(); // the program closes
    ASSERT_EQ(sink.finished.size(), 3u);
    EXPECT_EQ(sink.modes[0], Replay::Mode::TwoPlayer);
    EXPECT_NE(sink.finished[1].find("# end: new game\n"), std::string::npos);
    EXPECT_NE(sink.finished[2].find("# end: quit\n"), std::string::npos);
    ExpectReproduced();
}

// The game pauses by itself when the window loses the focus or a pad comes
// or goes; the recording holds each change, so the replay pauses as well.
TEST_F(RecordedGames, PausesTheDesktopMakesAreRecorded)
{
    StartFromMenu(1, 1);
    Play(200);
    game->FocusLost();
    ASSERT_TRUE(Paused);
    Frames(20);
    Key(Vk::Char('P'));
    Play(200);
    game->ControllersChanged();
    ASSERT_TRUE(Paused);
    game->GravityTimerTick();
    Frames(10);
    Key(Vk::Char('P'));
    Play(100);
    game->FocusLost(); // paused as the program closes
    recorder->Shutdown();
    ASSERT_EQ(sink.finished.size(), 1u);
    const std::string& text = sink.finished[0];
    EXPECT_NE(text.find("\npaused 1\nframes"), std::string::npos) << "a frame after the focus loss";
    EXPECT_NE(text.find("\npaused 1\nframes g"), std::string::npos) << "a gravity pass after a pad came";
    EXPECT_NE(text.find("\npaused 1\nprint\n"), std::string::npos) << "paused at the end";
    ExpectReproduced();
}

// Looking at the story and backing out, or starting a game and giving it up
// at once, places no pair: such a recording is not kept.
TEST_F(RecordedGames, GamesWithoutAPlacedPairAreNotKept)
{
    introAnswers = {IntroKey::Escape};
    StartFromMenu(2);
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_EQ(Menu->FScreen, 0);
    EXPECT_FALSE(GameInProgress) << "no story run waits behind the menu";
    EXPECT_EQ(sink.discarded, 1);

    StartFromMenu(1);
    Frames(20);
    Key(Vk::Escape);
    StartFromMenu(1, 2); // asks first: the game in progress is given up
    ASSERT_NE(Menu->FAbandonAsked, TDworpMenu::Abandoning::Nothing);
    Key(Vk::Up);
    Key(Vk::Return);
    ASSERT_FALSE(Menu->FVisible);
    EXPECT_EQ(sink.discarded, 2);
    Play(300);
    Lose();
    Leave("Cy");
    EXPECT_EQ(sink.discarded, 2);
    ASSERT_EQ(sink.finished.size(), 1u);
    ExpectReproduced();
}

// Half of an online match happens on the other computer: no recording could
// play it back, so none is made, and the game before it is closed as usual.
TEST_F(RecordedGames, AnOnlineMatchIsNotRecorded)
{
    struct : TMatchOutbox {
        void BlackDworpSent(int) override {}
        void ToppedOut() override {}
        void RematchWanted() override {}
    } outbox;
    StartFromMenu(1, 0);
    Play(100);
    TwoPlayer = true;
    game->FOutbox = &outbox; // as the match sets it up before its start
    game->NewGame(0, 0);
    Menu->FVisible = false;
    PlayBoth(200);
    EXPECT_FALSE(recorder->Recording());
    ASSERT_EQ(sink.finished.size(), 1u);
    EXPECT_NE(sink.finished[0].find("# end: new game\n"), std::string::npos);
    game->FOutbox = nullptr;
    GameInProgress = false;
    Menu->Show(0);
    StartFromMenu(1, 0);
    EXPECT_TRUE(recorder->Recording()) << "the next game here is recorded again";
}

TEST_F(RecordedGames, StoryRunThroughBothLevelsWithAnIntroLeftForTheMenu)
{
    // Level 1 starts with Enter; level 2's intro is left with Escape and
    // the level continued from the menu.
    introAnswers = {IntroKey::Enter, IntroKey::Escape};
    StartFromMenu(2);
    for (int round = 0; round < 400 && !Menu->FStoryFinished && !GameOver; ++round) {
        Play(50);
        if (Menu->FVisible && !Menu->FStoryFinished) {
            Key(Vk::Return); // "continue"
            ASSERT_FALSE(Menu->FVisible);
        }
        // The level's fade runs without keys.
        for (int i = 0; i < 200 && game->FStory.LevelDone; ++i)
            Frames(1);
    }
    if (!Menu->FStoryFinished)
        Lose();
    ASSERT_TRUE(Menu->FStoryFinished || GameOver) << "the story run did not end";
    if (Menu->FStoryFinished) {
        for (char ch : std::string("Bo"))
            game->KeyPress(static_cast<uint8_t>(ch));
        for (int i = 0; i < 100; ++i)
            Frames(1);
        Key(Vk::Return);
    } else {
        Leave("");
    }
    ASSERT_EQ(sink.finished.size(), 1u);
    EXPECT_NE(sink.finished[0].find("\nintro escape\n"), std::string::npos);
    EXPECT_NE(sink.finished[0].find("# end: story finished\n"), std::string::npos);
    EXPECT_NE(sink.finished[0].find("# player: Bo\n"), std::string::npos);
    ExpectReproduced();
}

// Each kind of event becomes its line, in the order it happened, frame
// times of one length as one run and gravity passes between them as g.
TEST_F(RecordedGames, EventsBecomeLinesInOrder)
{
    // Effects still flying when the game starts fly on in it.
    StarParticles[0]->Emit(MakeVector(1, -2, 0), 3, true);
    TextParticles[0]->AddText("Combo x 2", MakeVector(8, -12, 0), MakeVector(0, 0.04f, 0));
    StartFromMenu(1);
    Frame(1.5f);
    Frame(1.5f);
    Frame(1.5f);
    game->GravityTimerTick();
    game->GravityTimerTick();
    Frame(1.25f);
    Key(Vk::Left);
    Key(Vk::Left, true);
    game->KeyPress('a');
    Frame(2.0f);
    Key(Vk::Escape);
    Key(Vk::Return); // continue
    Frame(2.0f);
    // A pair dropped once it has appeared: a game without one is not kept.
    Frame(50.0f);
    Key(Vk::Return);
    Frame(2.0f);
    recorder->Shutdown();
    ASSERT_EQ(sink.finished.size(), 1u);
    const std::string& text = sink.finished[0];
    const std::string events = "newgame 0 0\n"
                               "frames 1.5*3 g*2 1.25\n"
                               "key 37\n"
                               "key 37 repeat\n"
                               "char 97\n"
                               "frames 2\n"
                               "key 27\n"
                               "twoplayer 0\n"
                               "scenario b.ini\n"
                               "menu 0 0 0\n"
                               "resume\n"
                               "frames 2 50 g*4\n"
                               "key 13\n"
                               "frames 2\n"
                               "print\n";
    EXPECT_NE(text.find(events), std::string::npos) << text;
    ExpectReproduced();
}

// Against the computer: its presses are recorded as its own, and the
// keyboard's presses of its keys, which did nothing, do nothing again.
TEST_F(RecordedGames, MatchAgainstTheComputerReplaysItsPresses)
{
    Menu->FPlayer2 = static_cast<int8_t>(Player2ChoiceIndex("hard"));
    StartFromMenu(3);
    ASSERT_TRUE(game->FComputerPlays[1]);
    for (int i = 0; i < 400 && !GameOver; ++i) {
        Play(1, 0);
        if (i % 7 == 0)
            Key(PlayerKeys[1].Left);
    }
    Lose(0);
    ASSERT_TRUE(GameOver);
    Leave("");
    ASSERT_EQ(sink.finished.size(), 1u);
    const std::string& text = sink.finished[0];
    EXPECT_NE(text.find("# mode: computer\n"), std::string::npos);
    EXPECT_NE(text.find("\ncomputer 0 1\n"), std::string::npos);
    EXPECT_NE(text.find(" computer 1\n"), std::string::npos) << "no press of the computer's was recorded";
    ExpectReproduced();
}

// The recorder only watches: the same play with and without it ends alike.
TEST_F(RecordedGames, RecordingChangesNothing)
{
    const auto play = [this] {
        rng.seed(5);
        clockMs = 0.0;
        gravityDueMs = 125.0;
        tries = 0;
        StartFromMenu(3, 1);
        PlayBoth(300);
        Key(Vk::Escape);
        Key(Vk::Return);
        PlayBoth(300);
        return Replay::GameStateJson(*game);
    };
    const std::string recorded = play();
    ASSERT_TRUE(recorder->Recording());
    TearDown();
    SetUp();
    game->FObserver = nullptr;
    EXPECT_EQ(play(), recorded);
}

// A game longer than a recording may be ends its recording there, and
// the reader takes what was written.
TEST_F(RecordedGames, ALongGameEndsItsRecordingWhereTheReaderStops)
{
    StartFromMenu(1);
    ++game->FPairsLanded; // as if a pair had landed: the recording is kept
    for (int64_t i = 0; i <= Replay::MaxFrames && recorder->Recording(); ++i) {
        recorder->FrameAdvanced(1.6667f);
        recorder->Handled();
    }
    EXPECT_FALSE(recorder->Recording());
    ASSERT_EQ(sink.finished.size(), 1u);
    EXPECT_NE(sink.finished[0].find("# end: too long\n"), std::string::npos);
    EXPECT_EQ(Replay::ParseScript(sink.finished[0]).Frames, Replay::MaxFrames);
}

// Playback stops before a key that would leave the finished game, so it
// must know those keys exactly as the key handling does.
TEST_F(RecordedGames, KeyLeavesGameAgreesWithTheKeyHandling)
{
    struct Case {
        bool over, accepted, entering, menu;
        const char* name;
        uint16_t key;
        bool repeated;
    };
    const Case cases[] = {
        {false, true, false, false, "", Vk::Return, false},
        {true, false, false, false, "", Vk::Return, false},
        {true, true, false, false, "", Vk::Return, true},
        {true, true, false, false, "", Vk::Return, false},
        {true, true, false, false, "", Vk::Escape, false},
        {true, true, false, false, "", Vk::Left, false},
        {true, true, true, false, "", Vk::Return, false},
        {true, true, true, false, "  ", Vk::Return, false},
        {true, true, true, false, "Al", Vk::Return, false},
        {true, true, true, false, "Al", Vk::Escape, false},
        {true, true, false, true, "", Vk::Escape, false},
    };
    for (const Case& c : cases) {
        GameInProgress = true;
        GameOver = c.over;
        game->FEndTime = c.accepted ? 100.0f : 0.0f;
        EnteringName = c.entering;
        NameText = c.name;
        Menu->FVisible = c.menu;
        Menu->FScreen = 2;
        const bool leaves = game->KeyLeavesGame(c.key, c.repeated);
        game->KeyDown(c.key, c.repeated);
        EXPECT_EQ(leaves, !GameInProgress) << "over " << c.over << " accepted " << c.accepted << " entering "
                                           << c.entering << " name '" << c.name << "' key " << c.key;
    }
}

} // namespace
