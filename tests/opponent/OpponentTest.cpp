// The computer at player 2's side of a match: it presses only that side's
// keys, the keyboard can no longer press them, it stands still while the
// game does, and it keeps playing in awkward wells.
#include "OpponentFixture.h"
#include "VirtualKeys.h"
#include "opponent/Opponent.h"

#include <functional>

namespace {

class SeatedTest : public OpponentFixture {
protected:
    void Seat(Strength strength = Strength::Hard, int p = 1) { Opponents::Seat(*game, p, strength, 11); }

    // Frames until player p's pair has landed `count` times; false when
    // `frames` run out first.
    bool RunUntilLandings(int p, int count, int frames, const std::function<void(int)>& eachFrame = {})
    {
        float lastAppear = game->FPair[p].Appear;
        for (int frame = 0; frame < frames; ++frame) {
            if (eachFrame)
                eachFrame(frame);
            Frame();
            if (game->FPair[p].Appear < lastAppear && --count == 0)
                return true;
            lastAppear = game->FPair[p].Appear;
        }
        return false;
    }
};

TEST_F(SeatedTest, TheKeyboardNoLongerMovesTheComputersPair)
{
    Seat();
    Pair(0, 2.0f, 3.0f, 0);
    Pair(1, 2.0f, 3.0f, 0);
    const TPlayerKeys& second = PlayerKeys[1];
    for (uint16_t key : {second.Left, second.Right, second.Rotate, second.Drop, second.InstaDrop})
        game->KeyDown(key);
    EXPECT_EQ(PlacementOf(1), (Placement{2, 0}));
    EXPECT_EQ(game->FPair[1].Y, 3.0f);

    game->KeyDown(PlayerKeys[0].Left);
    EXPECT_EQ(PlacementOf(0), (Placement{1, 0})) << "player 1 plays on";

    // A key bound to both sides: the computer's press turns its own pair only.
    PlayerKeys[0].Rotate = second.Rotate;
    Press(1, Action::Rotate);
    EXPECT_EQ(game->FPair[1].Orientation, 1);
    EXPECT_EQ(game->FPair[0].Orientation, 0);

    // Its presses of the keys that pause or leave do nothing.
    game->KeyDown(VirtualKeys::Char('P'), false, KeySource::Computer(1));
    game->KeyDown(VirtualKeys::Escape, false, KeySource::Computer(1));
    EXPECT_FALSE(Paused);
    EXPECT_FALSE(Menu->FVisible);
}

TEST_F(SeatedTest, OutsideAMatchTheKeyboardStillHasBothSides)
{
    Seat();
    TwoPlayer = false;
    Pair(1, 2.0f, 3.0f, 0);
    game->KeyDown(PlayerKeys[1].Left);
    EXPECT_EQ(PlacementOf(1), (Placement{1, 0}));
    Opponents::Unseat(*game, 1);
    TwoPlayer = true;
    game->KeyDown(PlayerKeys[1].Left);
    EXPECT_EQ(PlacementOf(1), (Placement{0, 0})) << "unseated, the side is the keyboard's again";
}

TEST_F(SeatedTest, StandsStillWhileTheGameDoesAndGoesOnAfterwards)
{
    Seat();
    struct Stop {
        const char* what;
        std::function<void(bool)> set;
    };
    const Stop stops[] = {
        {"paused", [](bool on) { Paused = on; }},
        {"menu", [](bool on) { Menu->FVisible = on; }},
        {"game over", [](bool on) { GameOver = on; }},
    };
    for (const Stop& stop : stops) {
        Pair(1, 2.0f, 0.0f, 0, 0, 1);
        game->FPair[1].Appear = 0.5f;
        const TFallingPair before = game->FPair[1];
        stop.set(true);
        for (int frame = 0; frame < 300; ++frame)
            Frame();
        EXPECT_EQ(PlacementOf(1), (Placement{2, 0})) << stop.what;
        EXPECT_EQ(game->FPair[1].Y, before.Y) << stop.what;
        stop.set(false);
        EXPECT_TRUE(RunUntilLandings(1, 1, 60 * 6)) << "it goes on after " << stop.what;
    }
}

struct AwkwardCase {
    const char* name;
    Strength strength;
    std::function<void(SeatedTest&, TDworpatron&)> setUp;
    std::function<void(TDworpatron&, int frame)> eachFrame; // may be empty
    int landings;                                           // within 30 s
};

void PrintTo(const AwkwardCase& c, std::ostream* out) { *out << c.name; }

class AwkwardWellTest : public SeatedTest, public testing::WithParamInterface<AwkwardCase> {};

TEST_P(AwkwardWellTest, KeepsPlaying)
{
    const AwkwardCase& c = GetParam();
    c.setUp(*this, *game);
    Seat(c.strength);
    const bool landed = RunUntilLandings(1, c.landings, 60 * 30, [&](int frame) {
        game->FPair[0].Appear = 0.0f; // player 1 looks on
        if (c.eachFrame)
            c.eachFrame(*game, frame);
    });
    EXPECT_TRUE(landed || GameOver);
    ASSERT_NE(Opponents::At(1), nullptr);
    EXPECT_EQ(Opponents::At(1)->Level(), c.strength);
}

// Columns 0 to 5 filled to the given height in colours that make no group.
void FillTo(TDworpatron& game, int height)
{
    for (int c = 0; c < PlaygroundColumns; ++c)
        for (int r = PlaygroundRows - height; r < PlaygroundRows; ++r)
            game.FPlayground[1][c][r].Colour = static_cast<uint8_t>(1 + (c + 2 * r) % 5);
}

INSTANTIATE_TEST_SUITE_P(Wells, AwkwardWellTest,
    testing::Values(
        AwkwardCase{"BlackDworpsLandOnItsPath", Strength::Hard, [](SeatedTest&, TDworpatron&) {},
            [](TDworpatron& g, int frame) {
                // A black dworp every three seconds, above the pair.
                if (frame % 180 == 0)
                    g.FPlayground[1][static_cast<int>(g.FPair[1].X)][0].Colour = 6;
            },
            5},
        AwkwardCase{"NearlyFullWell", Strength::Hard, [](SeatedTest&, TDworpatron& g) { FillTo(g, 10); }, {}, 3},
        AwkwardCase{"NearlyFullWellAtEasy", Strength::Easy, [](SeatedTest&, TDworpatron& g) { FillTo(g, 10); }, {}, 2},
        AwkwardCase{"HighestFallSpeed", Strength::Hard,
            [](SeatedTest&, TDworpatron& g) {
                g.FScore[1] = 250000;
                g.UpdateLevel();
            },
            {}, 20},
        AwkwardCase{"PairAppearsWhereItCannotMove", Strength::Normal,
            [](SeatedTest& t, TDworpatron& g) {
                for (int r = 0; r < PlaygroundRows; ++r)
                    g.FPlayground[1][1][r].Colour = g.FPlayground[1][3][r].Colour = 6;
                g.FPair[1].X = 2.0f;
                (void)t;
            },
            {}, 2}),
    [](const testing::TestParamInfo<AwkwardCase>& info) { return std::string(info.param.name); });

TEST_F(SeatedTest, HighestFallSpeedIsReached)
{
    game->FScore[1] = 250000;
    game->UpdateLevel();
    EXPECT_EQ(game->FLevel, 25);
}

// Hard against easy from the same seed every time: a whole match played
// through the key path, ending with easy's well full.
TEST_F(SeatedTest, HardBeatsEasyInAWholeMatch)
{
    Rng::SetSeed(1234);
    game->NewGame(0, 0);
    Seat(Strength::Hard, 1);
    Seat(Strength::Easy, 0);
    for (int frame = 0; frame < 60 * 60 * 5 && !GameOver; ++frame)
        Frame();
    ASSERT_TRUE(GameOver);
    EXPECT_EQ(Loser, 0);
}

} // namespace
