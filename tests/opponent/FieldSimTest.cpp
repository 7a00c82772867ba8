// The computer's play-out of a placement against the game itself: the same
// well and pair, once through FieldSim and once through the game's frames,
// gravity passes and key path, must end in the same well after the same
// chain.
#include "OpponentFixture.h"
#include "opponent/FieldSim.h"

namespace {

struct PlayOutCase {
    const char* name;
    std::vector<std::string> rows; // player 2's bottom rows, dworpsim's letters
    int x;
    int orientation;
    uint8_t colours[2];
    Outcome expected;
    std::vector<std::string> after; // the bottom rows afterwards
};

void PrintTo(const PlayOutCase& c, std::ostream* out) { *out << c.name; }

class PlayOutTest : public OpponentFixture, public testing::WithParamInterface<PlayOutCase> {
protected:
    void SetUp() override
    {
        OpponentFixture::SetUp();
        Field(1, GetParam().rows);
        const PlayOutCase& c = GetParam();
        Pair(1, static_cast<float>(c.x), 0.0f, c.orientation, c.colours[0], c.colours[1]);
    }

    // Drops the pair with instant drop and lets the frames run until the
    // well rests; returns the frames in which the group check cleared
    // something, and the groups it cleared.
    std::pair<int, int> PlayInTheGame()
    {
        Press(1, Action::InstantDrop);
        int clearingFrames = 0;
        int groups = 0;
        bool landed = false;
        for (int frame = 0; frame < 60 * 12; ++frame) {
            const int32_t before = game->FComboCount[1];
            Frame();
            // The pairs that come next stay where they pop in.
            game->FPair[0].Appear = 0.0f;
            landed = landed || game->FPair[1].Appear < 1.0f;
            if (landed)
                game->FPair[1].Appear = 0.0f;
            if (AnyFreshlyMarked())
                ++clearingFrames;
            if (game->FComboCount[1] > before)
                groups += game->FComboCount[1] - before;
        }
        return {clearingFrames, groups};
    }

    bool AnyFreshlyMarked() const
    {
        for (const auto& column : game->FPlayground[1])
            for (const TCell& cell : column)
                if (cell.Vanish == 1.0f)
                    return true;
        return false;
    }
};

TEST_P(PlayOutTest, EndsAsTheGameEnds)
{
    const PlayOutCase& c = GetParam();
    TPlayGround copy = game->FPlayground[1];
    FieldSim sim;
    const Outcome o = sim.Place(copy, game->FPair[1]);
    EXPECT_EQ(o.ToppedOut, c.expected.ToppedOut);
    EXPECT_EQ(o.Chain, c.expected.Chain);
    EXPECT_EQ(o.Groups, c.expected.Groups);
    EXPECT_EQ(o.Dworps, c.expected.Dworps);
    EXPECT_EQ(o.Blacks, c.expected.Blacks);

    const auto [clearingFrames, groups] = PlayInTheGame();
    EXPECT_EQ(clearingFrames, o.Chain) << "one group check per link of the chain";
    EXPECT_EQ(groups, o.Groups);
    for (int r = 0; r < PlaygroundRows; ++r) {
        std::string predicted;
        for (int col = 0; col < PlaygroundColumns; ++col)
            predicted += ".RGBPYK"[copy[col][r].Colour];
        EXPECT_EQ(Row(1, r), predicted) << "row " << r;
    }
    for (size_t i = 0; i < c.after.size(); ++i)
        EXPECT_EQ(Row(1, PlaygroundRows - static_cast<int>(c.after.size()) + static_cast<int>(i)), c.after[i]);
    EXPECT_EQ(GameOver, c.expected.ToppedOut);
}

INSTANTIATE_TEST_SUITE_P(Wells, PlayOutTest,
    testing::Values(
        // Red, then the greens that fall together, then the blues.
        PlayOutCase{"ThreeLinkChain", {"..B...", "..B...", "..G...", "..G...", "BBR...", "GGRR.."}, 3, 0, {4, 0},
            {false, 3, 3, 12, 0}, {"......", "...Y.."}},
        // The lying pair's green half clears at once; its blue half hangs
        // over a gap, falls, and clears with the blues in the next check.
        PlayOutCase{"HangingHalfFallsIntoTheNextLink", {"G.B...", "G.B...", "G.B..."}, 0, 3, {1, 2},
            {false, 2, 2, 8, 0}, {"......", "......"}},
        PlayOutCase{"BlackDworpsNextToTheGroupGo", {"K.....", "RR.K.."}, 2, 0, {0, 0}, {false, 1, 1, 4, 2},
            {"......", "......"}},
        PlayOutCase{"StandingOnAColumnFullToRowTwoTopsOut", std::vector<std::string>(12, "..K..."), 2, 0, {0, 1},
            {true, 0, 0, 0, 0}, {}}),
    [](const testing::TestParamInfo<PlayOutCase>& info) { return std::string(info.param.name); });

} // namespace
