// What each strength decides in wells made for it.
#include "OpponentFixture.h"
#include "opponent/FieldSim.h"
#include "opponent/Planner.h"

namespace {

// Red, then green, then blue: a red dworp on column 3 sets it off.
const std::vector<std::string> ThreeLinkChain = {"..B...", "..B...", "..G...", "..G...", "BBR...", "GGRR.."};

// The pair and its wells are those of player 1 in the game's arrays, and well 0 is the opponent's.
// A test fills the wells, lets a planner decide, then judges the decision by playing it out on
// copies, so several strengths can be asked about one position.
class PlannerTest : public OpponentFixture {
protected:
    // The chain the strength fires with a yellow-over-red pair.
    int ChainFired(Strength strength)
    {
        Planner planner(strength, 7);
        Pair(1, 2.0f, 0.0f, 0, 4, 0);
        const uint8_t next[2] = {3, 3};
        const Decision d = planner.Decide(game->FPlayground[1], game->FPlayground[0], game->FPair[1], next);
        return PlayedOut(d.Target).Chain;
    }

    Outcome PlayedOut(Placement target)
    {
        // Placing changes the well, so the drop happens on copies of the well and the pair. The
        // game's own stay as they were for the next strength.
        TPlayGround copy = game->FPlayground[1];
        TFallingPair pair = game->FPair[1];
        pair.X = static_cast<float>(target.X);
        pair.Orientation = target.Orientation;
        FieldSim sim;
        return sim.Place(copy, pair);
    }
};

// With a red on column 3 the four reds clear, the greens above column 2 fall beside the two on the
// floor, and after them the blues meet: a chain of 3.
TEST_F(PlannerTest, HardHoldsAShortChainUntilTheOpponentIsInDanger)
{
    Field(1, ThreeLinkChain);
    EXPECT_EQ(ChainFired(Strength::Hard), 0) << "both wells low: it builds on";
    EXPECT_EQ(ChainFired(Strength::Normal), 3) << "normal fires what it has";

    // Each row is the one above it shifted by one colour, so no two touching dworps match and the
    // well stays nine high.
    Field(0, {"RGBPYR", "GBPYRG", "BPYRGB", "PYRGBP", "YRGBPY", "RGBPYR", "GBPYRG", "BPYRGB", "PYRGBP"});
    EXPECT_EQ(ChainFired(Strength::Hard), 3) << "the opponent's well is nine high";
}

TEST_F(PlannerTest, HardFiresAShortChainWhenItsOwnWellIsHigh)
{
    Field(1, ThreeLinkChain);
    // Column 5 takes two colours in turn from row 6 to the floor, and column 4 beside it is empty,
    // so nothing here forms a group or touches the chain.
    for (int r = 6; r < PlaygroundRows; ++r)
        game->FPlayground[1][5][r].Colour = static_cast<uint8_t>(r % 2 ? 4 : 5);
    EXPECT_EQ(ChainFired(Strength::Hard), 3);
}

// Columns 0 to 4 full to row 2, in colours that never make a group: a
// pair standing in any of them ends the game.
TEST_F(PlannerTest, EveryStrengthTakesThePlacementThatSurvives)
{
    Field(1, std::vector<std::string>(6, "RGBPY."));
    Field(1, std::vector<std::string>(6, "GBPYR."));
    for (int r = 2; r < PlaygroundRows; ++r)
        for (int c = 0; c < 5; ++c)
            game->FPlayground[1][c][r].Colour = static_cast<uint8_t>(1 + (c + r) % 5);
    // The pair starts in column 5, the one open column, so a surviving placement needs no key at
    // all.
    Pair(1, 5.0f, 0.0f, 0, 0, 1);
    const uint8_t next[2] = {2, 3};
    for (Strength strength : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        Planner planner(strength, 3);
        const Decision d = planner.Decide(game->FPlayground[1], game->FPlayground[0], game->FPair[1], next);
        EXPECT_FALSE(PlayedOut(d.Target).ToppedOut) << StrengthName(strength);
        // Easy has only to survive. The others must choose column 5 upright, and orientations 0
        // and 2 are both upright, hence the remainder by 2.
        if (strength != Strength::Easy) {
            EXPECT_EQ(d.Target.X, 5) << StrengthName(strength);
            EXPECT_EQ(d.Target.Orientation % 2, 0) << StrengthName(strength) << " stands the pair up";
        }
    }
}

TEST_F(PlannerTest, ThePairGoesNowhereItCannotReach)
{
    Field(1, std::vector<std::string>(PlaygroundRows, "...K.."));
    Pair(1, 1.0f, 0.0f, 0, 0, 0);
    const uint8_t next[2] = {0, 0};
    for (Strength strength : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        Planner planner(strength, 5);
        const Decision d = planner.Decide(game->FPlayground[1], game->FPlayground[0], game->FPair[1], next);
        EXPECT_LT(d.Target.X, 3) << StrengthName(strength);
        // All four orientations in columns 3 to 5 are checked, even those that would not fit in
        // the well: each slot must hold minus infinity, not just lose to a better one.
        for (int x = 3; x < PlaygroundColumns; ++x)
            for (int o = 0; o < 4; ++o)
                EXPECT_EQ(d.Worth[static_cast<size_t>(SlotOf({x, o}))], -std::numeric_limits<double>::infinity());
    }
}

} // namespace
