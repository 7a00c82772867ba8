// Which placements the computer finds within reach, and the keys it presses
// to get there, checked against the game's own key path.
#include "OpponentFixture.h"

#include <map>
#include <queue>

namespace {

struct ReachCase {
    const char* name;
    std::vector<std::string> rows; // player 2's bottom rows, dworpsim's letters
    int x;
    size_t reachable;
};

void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }

class ReachTest : public OpponentFixture, public testing::WithParamInterface<ReachCase> {
protected:
    void SetUp() override
    {
        OpponentFixture::SetUp();
        Field(1, GetParam().rows);
        Pair(1, static_cast<float>(GetParam().x), 0.0f, 0, 1, 3);
        start = game->FPair[1];
    }

    // Every placement the real key path leads to from the start, with the
    // fewest presses it takes, found by trying each key from each one.
    std::map<int, size_t> ReachedByKeys()
    {
        std::map<int, size_t> presses{{SlotOf(PlacementOf(1)), 0}};
        std::queue<Placement> open;
        open.push(PlacementOf(1));
        while (!open.empty()) {
            const Placement from = open.front();
            open.pop();
            for (Action key : {Action::Left, Action::Right, Action::Rotate}) {
                Goto(from);
                Press(1, key);
                const Placement to = PlacementOf(1);
                if (presses.emplace(SlotOf(to), presses[SlotOf(from)] + 1).second)
                    open.push(to);
            }
        }
        return presses;
    }

    void Goto(Placement p)
    {
        game->FPair[1] = start;
        game->FPair[1].X = static_cast<float>(p.X);
        game->FPair[1].Orientation = p.Orientation;
    }

    TFallingPair start;
};

TEST_P(ReachTest, FindsExactlyWhatTheKeysReachAndTheKeysGetThere)
{
    const std::vector<ReachablePlacement> found = ReachablePlacements(start, game->FPlayground[1]);
    EXPECT_EQ(found.size(), GetParam().reachable);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().Where, PlacementOf(1)) << "the pair's own placement comes first";

    const std::map<int, size_t> byKeys = ReachedByKeys();
    std::map<int, size_t> byPlanner;
    for (const ReachablePlacement& r : found)
        byPlanner[SlotOf(r.Where)] = r.Keys.size();
    EXPECT_EQ(byPlanner, byKeys) << "placement slots and the fewest presses to each";

    for (const ReachablePlacement& r : found) {
        game->FPair[1] = start;
        for (Action key : r.Keys)
            Press(1, key);
        EXPECT_EQ(PlacementOf(1), r.Where) << "keys for slot " << SlotOf(r.Where);
        const auto keys = ActionsTo(start, game->FPlayground[1], r.Where);
        ASSERT_TRUE(keys.has_value());
        EXPECT_EQ(keys->size(), r.Keys.size());
    }
}

const std::string Full = "KKKKKK";

INSTANTIATE_TEST_SUITE_P(Wells, ReachTest,
    testing::Values(ReachCase{"EmptyWellReachesAllTwentyTwo", {}, 2, 22},
        // Column 0 cannot turn: the second dworp would go left of the well.
        ReachCase{"PairAppearingBesideAFullColumnCannotMove",
            std::vector<std::string>(PlaygroundRows, ".K...."), 0, 1},
        ReachCase{"FullColumnSplitsTheWell", std::vector<std::string>(PlaygroundRows, "...K.."), 1, 10},
        ReachCase{"PairBetweenTwoFullColumns", std::vector<std::string>(PlaygroundRows, ".K..K."), 2, 6},
        // A column full to row 2 stops a standing pair, but a lying one
        // passes over it in row 0 and can stand up beyond.
        ReachCase{"LyingPairPassesOverAColumnFullToRowTwo", std::vector<std::string>(12, "...K.."), 1, 22}),
    [](const testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

struct KeysCase {
    const char* name;
    Placement target;
    std::vector<Action> keys; // nothing expected when empty and reachable is false
    bool reachable;
};

class KeysToTest : public OpponentFixture, public testing::WithParamInterface<KeysCase> {};

TEST_P(KeysToTest, ShortestWayFromTheMiddleOfAnEmptyWell)
{
    Pair(1, 2.0f, 0.0f, 0);
    const auto keys = ActionsTo(game->FPair[1], game->FPlayground[1], GetParam().target);
    ASSERT_EQ(keys.has_value(), GetParam().reachable);
    if (!keys)
        return;
    EXPECT_EQ(*keys, GetParam().keys);
    for (Action key : *keys)
        Press(1, key);
    EXPECT_EQ(PlacementOf(1), GetParam().target);
}

using A = Action;
INSTANTIATE_TEST_SUITE_P(Targets, KeysToTest,
    testing::Values(KeysCase{"StayingPutNeedsNoKey", {2, 0}, {}, true},
        KeysCase{"TwoColumnsLeft", {0, 0}, {A::Left, A::Left}, true},
        KeysCase{"TurnsBeforeItMoves", {1, 1}, {A::Rotate, A::Left}, true},
        KeysCase{"UpsideDownAtTheRightWall", {5, 2}, {A::Rotate, A::Rotate, A::Right, A::Right, A::Right}, true},
        // Standing at the left wall it cannot turn, so it turns on the way.
        KeysCase{"UpsideDownAtTheLeftWall", {0, 2}, {A::Rotate, A::Rotate, A::Left, A::Left}, true},
        KeysCase{"SecondDworpOutsideTheWell", {5, 3}, {}, false},
        KeysCase{"NoSuchColumn", {6, 0}, {}, false}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST_F(OpponentFixture, KeysToAPlacementBehindAWallAreNone)
{
    Field(1, std::vector<std::string>(PlaygroundRows, "...K.."));
    Pair(1, 1.0f, 0.0f, 0);
    EXPECT_FALSE(ActionsTo(game->FPair[1], game->FPlayground[1], {4, 0}).has_value());
    EXPECT_TRUE(ActionsTo(game->FPair[1], game->FPlayground[1], {0, 2}).has_value());
}

} // namespace
