/*
 * Sets fields of the fixture's game object by hand, calls one step of the rules and looks at what
 * that step leaves behind. The grid is indexed as FPlayground[player][column][row], with row 0 at
 * the top and row 13 at the bottom. Where random numbers matter, the seed is set twice: once to
 * take the expected draws from the generator, and again before the code under test runs. The
 * number and order of draws is therefore part of what is checked.
 */
#include "GameFixture.h"

#include "Error.h"

#include <random>

namespace {

// The expected value is the colour in the cell found, 0 for an empty cell and -1 for a point
// outside the well.
struct CellCase {
    const char* name;
    CellMode mode;
    float x;
    float y;
    int expected;
};

class CellAtTest : public GameFixture, public testing::WithParamInterface<CellCase> {};

// Column 2 holds red in row 2 and green in row 3; row 13 is blue everywhere.
TEST_P(CellAtTest, Answers)
{
    game->FPlayground[0][2][2].Colour = 1;
    game->FPlayground[0][2][3].Colour = 2;
    for (auto& column : game->FPlayground[0])
        column[13].Colour = 3;
    const CellCase& c = GetParam();
    EXPECT_EQ(game->CellAt(c.mode, game->FPlayground[0], c.x, c.y), c.expected);
}

// The modes part at fractions: row 2.9 truncates to 2 and finds the red, while row 3.49 rounds to
// 3 and finds the green. Rounding takes halves to the even neighbour, so 2.5 is row 2 but 3.5 is
// row 4, which is empty. Column -0.5 becomes column 0 in both modes.
const CellCase CellCases[] = {
    {"TruncDropsTheFraction", CellMode::Truncating, 2.9f, 2.9f, 1},
    {"TruncOfMinusHalfIsColumnZero", CellMode::Truncating, -0.5f, 13.0f, 3},
    {"TruncLeftOfTheWell", CellMode::Truncating, -1.0f, 13.0f, -1},
    {"TruncRightOfTheWell", CellMode::Truncating, 6.0f, 13.0f, -1},
    {"TruncBelowTheWell", CellMode::Truncating, 2.0f, 14.0f, -1},
    {"TruncLastRow", CellMode::Truncating, 2.0f, 13.99f, 3},
    {"RoundHalfGoesToEvenDown", CellMode::Rounding, 2.0f, 2.5f, 1},
    {"RoundHalfGoesToEvenUp", CellMode::Rounding, 2.0f, 3.5f, 0},
    {"RoundOneAndAHalfIsTwo", CellMode::Rounding, 2.0f, 1.5f, 1},
    {"RoundBelowHalf", CellMode::Rounding, 2.0f, 3.49f, 2},
    {"RoundPastTheBottom", CellMode::Rounding, 2.0f, 13.5f, -1},
    {"RoundMinusHalfIsColumnZero", CellMode::Rounding, -0.5f, 13.0f, 3},
    {"RoundEmptyCell", CellMode::Rounding, 4.0f, 5.0f, 0},
};
INSTANTIATE_TEST_SUITE_P(CellAt, CellAtTest, testing::ValuesIn(CellCases),
    [](const testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

using PlaygroundTest = GameFixture;

// Gravity never leaves a dworp over a gap once a pass moves nothing, and
// keeps the order of each column.
TEST_F(PlaygroundTest, GravitySettlesEveryColumnInOrder)
{
    std::mt19937 random(5);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<std::vector<uint8_t>> before(PlaygroundColumns);
        for (int c = 0; c < PlaygroundColumns; ++c)
            for (int r = 0; r < PlaygroundRows; ++r) {
                const uint8_t colour = random() % 3 == 0 ? static_cast<uint8_t>(1 + random() % 6) : 0;
                game->FPlayground[0][c][r].Colour = colour;
                if (colour)
                    before[c].push_back(colour);
            }
        int passes = 0;
        do {
            game->ApplyGravity(game->FPlayground[0], game->FSettling[0]);
            // FSettling is read after the pass, so a field already at rest still gets one. The
            // limit turns gravity that never reports rest into a failure instead of an endless
            // loop.
            ASSERT_LT(++passes, 20);
        } while (game->FSettling[0]);
        for (int c = 0; c < PlaygroundColumns; ++c) {
            std::vector<uint8_t> after;
            for (int r = 0; r < PlaygroundRows; ++r) {
                const uint8_t colour = game->FPlayground[0][c][r].Colour;
                if (colour) {
                    after.push_back(colour);
                    if (r < PlaygroundRows - 1) {
                        EXPECT_NE(game->FPlayground[0][c][r + 1].Colour, 0) << "gap under column " << c << " row " << r;
                    }
                }
            }
            // The lists leave out empty cells, so equality means that no dworp was lost, added or
            // moved past another colour in its column.
            EXPECT_EQ(after, before[c]);
        }
    }
}

// However long the frame, a falling pair comes to rest on the stack below it.
TEST_F(PlaygroundTest, LongFramesNeverCarryAPairThroughTheStack)
{
    for (float frameTime : {40.0f, 100.0f, 400.0f, 5000.0f})
        for (int height = 0; height <= 11; ++height)
            for (int orientation = 0; orientation < 4; ++orientation) {
                // The framework runs SetUp and TearDown once around the whole test, so the loop
                // calls them itself to give each combination a fresh game. The SetUp after the
                // loops leaves one for the framework's own TearDown.
                SetUp();
                game->FFallSpeed = 0.15f;
                game->FFrameTime = frameTime;
                for (int r = PlaygroundRows - height; r < PlaygroundRows; ++r) {
                    game->FPlayground[0][2][r].Colour = 6;
                    game->FPlayground[0][3][r].Colour = 6;
                }
                Pair(0, 2.0f, 0.0f, orientation);
                // Until the next pair comes in.
                for (int frame = 0; frame < 50 && game->FPair[0].Appear == 1.0f; ++frame)
                    game->UpdateFallingPair(game->FPair[0], game->FNextColours[0], 0, game->FPlayground[0]);
                const int top = PlaygroundRows - height; // first black row
                const bool vertical = orientation % 2 == 0;
                // With height 4, top is 10 and the pair must fill row 9, and row 8 too if it
                // stands upright. Colour 6 marks the stack, so any other colour here came from the
                // pair.
                EXPECT_NE(game->FPlayground[0][2][top - 1].Colour, 0) << frameTime << " " << height << " " << orientation;
                EXPECT_NE(game->FPlayground[0][2][top - 1].Colour, 6);
                if (vertical) {
                    EXPECT_NE(game->FPlayground[0][2][top - 2].Colour, 0);
                }
                // With no stack, top is 14 and would index past the last row.
                if (height > 0) {
                    EXPECT_EQ(game->FPlayground[0][2][top].Colour, 6);
                }
                TearDown();
            }
    SetUp();
}

TEST_F(PlaygroundTest, SettlingFieldCannotTopOut)
{
    game->FSettling[0] = true;
    game->ToppedOut(0);
    EXPECT_FALSE(GameOver);
    game->FSettling[0] = false;
    game->ToppedOut(0);
    EXPECT_TRUE(GameOver);
}

TEST_F(PlaygroundTest, NewGameGeneratesTheChosenScenario)
{
    // The new set lands at index 1, behind the one the fixture holds, so the recorded calls show
    // which of the two was asked to generate.
    TDworpScenarioSet& second = AddSet("b.ini");
    game->FScenarioIndex = 1;
    game->NewGame(0, 0);
    EXPECT_TRUE(game->FScenarioSets[0]->Calls.empty());
    EXPECT_EQ(second.Calls, std::vector<std::string>{"Generate 1"});
}

TEST_F(PlaygroundTest, NewGameWithoutItsScenarioSetIsARangeError)
{
    game->FScenarioIndex = 3;
    EXPECT_THROW(game->NewGame(0, 0), RangeError);
}

TEST_F(PlaygroundTest, NewGameDrawsPairsThenNextColoursInOrder)
{
    // Two pairs of three draws each (column, two colours), then four colours.
    Rng::SetSeed(77);
    // draws[0] to draws[2] belong to the first pair, draws[3] to draws[5] to the second, and
    // draws[6] to draws[9] to the next colours of both players.
    std::vector<int> draws;
    for (int n : {6, 5, 5, 6, 5, 5, 5, 5, 5, 5})
        draws.push_back(Rng::Random(n));
    // The first pair takes the next colours already waiting, not the ones drawn during NewGame, so
    // this 3 and 4 must turn up in it.
    game->FNextColours[0][0] = 3;
    game->FNextColours[0][1] = 4;
    Rng::SetSeed(77);
    game->NewGame(0, 0);
    EXPECT_EQ(game->FPair[0].X, draws[0]);
    EXPECT_EQ(game->FPair[0].Colours[0], 3);
    EXPECT_EQ(game->FPair[0].Colours[1], 4);
    EXPECT_EQ(game->FPair[1].X, draws[3]);
    EXPECT_EQ(game->FNextColours[0][0], draws[6]);
    EXPECT_EQ(game->FNextColours[0][1], draws[7]);
    EXPECT_EQ(game->FNextColours[1][0], draws[8]);
    EXPECT_EQ(game->FNextColours[1][1], draws[9]);
}

TEST_F(PlaygroundTest, KeyBoundTwiceDoesBothActions)
{
    PlayerKeys[1].Left = PlayerKeys[0].Left;
    Pair(0, 2.0f, 5.0f, 0);
    Pair(1, 4.0f, 5.0f, 0);
    game->KeyDown(PlayerKeys[0].Left);
    EXPECT_EQ(game->FPair[0].X, 1.0f);
    EXPECT_EQ(game->FPair[1].X, 3.0f);
}

TEST_F(PlaygroundTest, NameEnteredGoesIntoTheHighScores)
{
    game->FScore[0] = 1500;
    EnteringName = true;
    for (char ch : std::string(" Ada "))
        game->KeyPress(static_cast<uint8_t>(ch));
    game->KeyDown(13);
    EXPECT_EQ(HighScores->HighlightIndex, 5); // after 1900 .. 1500, the equal score first
    EXPECT_EQ(HighScores->EntryNames[5], "Ada") << "stored without its blanks";
    EXPECT_EQ(HighScores->EntryScores[5], 1500);
    EXPECT_EQ(Menu->FScreen, 2);
    EXPECT_TRUE(Menu->FVisible);
}

// A dworp with nothing to show still draws from the generator once per
// frame, so replays stay in step whatever is on screen.
TEST_F(PlaygroundTest, EveryDworpDrawsOnceForItsBlinkPerFrame)
{
    Field(0, {"RGBPYK"});
    game->FFrameTime = 1.6f;
    Rng::SetSeed(1234);
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(Rng::Random(10000));
    // The seed has to give six draws of 10 or more; another seed must meet this condition too.
    ASSERT_TRUE(std::all_of(expected.begin(), expected.end(), [](int v) { return v >= 10; }));
    // The seventh draw serves as a marker. It comes up again after AnimateCells only if the six
    // dworps drew once each and the empty cells drew nothing.
    const int following = Rng::Random(100);
    Rng::SetSeed(1234);
    game->AnimateCells(game->FPlayground[0]);
    EXPECT_EQ(Rng::Random(100), following);
}

TEST_F(PlaygroundTest, VanishingDworpEmptiesItsCellAfterOneSecond)
{
    Field(0, {"R....."});
    game->FPlayground[0][0][13].Vanish = 1.0f;
    game->FFrameTime = 2.5f; // 25 ms frames take 0.025 each
    // Each frame takes a hundredth of FFrameTime off Vanish, so 1.0 lasts 1 / 0.025 = 40 frames.
    // The bound of 1000 ends the loop if the cell never empties.
    int frames = 0;
    while (game->FPlayground[0][0][13].Colour != 0 && frames < 1000) {
        game->AnimateCells(game->FPlayground[0]);
        ++frames;
    }
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(game->FPlayground[0][0][13].Vanish, 0.0f);
}

} // namespace
