// Where the fast path finds a dworp's picture: its kind and size for each
// state a dworp can be in, and the slot it is drawn from.
#include "Dworpatron_Global.h"
#include "WellSpace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TPickCase {
    const char* Name;
    bool Pair;        // a dworp of the falling pair (colour index) or a resting one (cell colour)
    uint8_t Colour;
    float Blink;      // resting dworps: the blink timer
    float Size;       // resting: vanish size; pair: appear
    int Kind;         // -1: nothing drawn
    float Scale;
};

void PrintTo(const TPickCase& c, std::ostream* out) { *out << c.Name; }

class ImpostorPick : public testing::TestWithParam<TPickCase> {};

TEST_P(ImpostorPick, ChoosesThePictureAndSizeTheModelWouldShow)
{
    const TPickCase& c = GetParam();
    const TImpostorPick pick = c.Pair ? PickPairImpostor(c.Colour, c.Size) : PickCellImpostor(c.Colour, c.Blink, c.Size);
    EXPECT_EQ(pick.Kind, c.Kind);
    if (c.Kind >= 0) {
        EXPECT_FLOAT_EQ(pick.Scale, c.Scale);
        // The kind draws the model the reference would draw.
        int colourIndex = -1;
        bool closed = false;
        ImpostorLook(pick.Kind, colourIndex, closed);
        EXPECT_EQ(colourIndex, c.Pair ? c.Colour : c.Colour - 1);
        EXPECT_EQ(closed, !c.Pair && c.Colour != 6 && c.Blink > 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(States, ImpostorPick,
    testing::Values(
        TPickCase{"RedEyesOpen", false, 1, 0.0f, 1.0f, ColourImpostor(0, false), 1.0f},
        TPickCase{"RedEyesClosed", false, 1, 1.2f, 1.0f, ColourImpostor(0, true), 1.0f},
        TPickCase{"YellowBlinkAlmostOver", false, 5, 0.01f, 1.0f, ColourImpostor(4, true), 1.0f},
        TPickCase{"BlinkTimerRunOutOpensTheEyes", false, 3, -0.02f, 1.0f, ColourImpostor(2, false), 1.0f},
        TPickCase{"VanishingHalfWay", false, 3, 0.0f, 0.5f, ColourImpostor(2, false), 0.5f},
        TPickCase{"VanishingWithClosedEyes", false, 2, 2.0f, 0.3f, ColourImpostor(1, true), 0.3f},
        TPickCase{"Black", false, 6, 0.0f, 1.0f, BlackImpostor, 1.0f},
        TPickCase{"BlackNeverClosesItsEyes", false, 6, 3.0f, 1.0f, BlackImpostor, 1.0f},
        TPickCase{"BlackVanishing", false, 6, 0.0f, 0.25f, BlackImpostor, 0.25f},
        TPickCase{"EmptyCell", false, 0, 0.0f, 1.0f, -1, 0.0f},
        TPickCase{"PairPoppingIn", true, 2, 0.0f, 0.4f, ColourImpostor(2, false), 0.4f},
        TPickCase{"PairFullyIn", true, 4, 0.0f, 1.0f, ColourImpostor(4, false), 1.0f},
        TPickCase{"PairNotYetThere", true, 1, 0.0f, 0.0f, -1, 0.0f}),
    [](const testing::TestParamInfo<TPickCase>& info) { return info.param.Name; });

TEST(ImpostorKinds, EveryKindIsItsOwnLook)
{
    for (int kind = 0; kind < ImpostorKinds; ++kind) {
        int colourIndex = -1;
        bool closed = false;
        ImpostorLook(kind, colourIndex, closed);
        EXPECT_EQ(colourIndex == 5 ? BlackImpostor : ColourImpostor(colourIndex, closed), kind);
    }
}

TEST(WellSlots, EveryDworpIsDrawnFromTheNearestCellsPicture)
{
    struct {
        float X, Y;
        int Column, Row;
    } const cases[] = {
        {2.0f, -4.4f, 2, 4}, {2.0f, -4.6f, 2, 5}, {0.0f, 0.5f, 0, 0}, {-1.0f, 0.0f, 0, 0}, {7.0f, -20.0f, 5, 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestSlot(c.X, c.Y), CellSlot(c.Column, c.Row)) << c.X << ", " << c.Y;

    // Slots cover every cell once, and the next pair, at the places drawn.
    for (int slot = 0; slot < SlotCount; ++slot) {
        float x = 0, y = 0, scale = 0;
        SlotPlace(slot, x, y, scale);
        if (slot < CellSlots) {
            EXPECT_EQ(NearestSlot(x, y), slot);
            EXPECT_FLOAT_EQ(scale, DworpScale);
        } else {
            EXPECT_FLOAT_EQ(x, PreviewX);
            EXPECT_FLOAT_EQ(y, PreviewY[0]);
            EXPECT_FLOAT_EQ(scale, PreviewScale);
        }
    }
}

TEST(ImpostorKinds, TheNextPairShowsItsTwoColoursTogether)
{
    for (uint8_t first = 0; first <= 5; ++first)
        for (uint8_t second = 0; second <= 5; ++second) {
            const uint8_t next[2] = {first, second};
            const TImpostorPick pick = PickPreviewImpostor(next);
            ASSERT_GE(pick.Kind, 0);
            EXPECT_LT(pick.Kind, PreviewKinds);
            EXPECT_FLOAT_EQ(pick.Scale, 1.0f);
            int a = -1, b = -1;
            PreviewLook(pick.Kind, a, b);
            EXPECT_EQ(a, first);
            EXPECT_EQ(b, second);
        }
    const uint8_t unknown[2] = {6, 0};
    EXPECT_EQ(PickPreviewImpostor(unknown).Kind, -1);
}

TEST(WellProjection, TheCameraLooksAtTheWellsMiddleColumnAndRowSix)
{
    const TWellView view{0, 60, 400, 480, 1.0};
    const TWindowPoint centre = ProjectWellPoint(view, 2.5, -6.0, 0.0);
    EXPECT_NEAR(centre.X, 200.0, 1e-9);
    EXPECT_NEAR(centre.Y, 240.0, 1e-9);
    // One cell is 1 / (2 · 20 · tan 22.5°) of the view's height.
    const TWindowPoint below = ProjectWellPoint(view, 2.5, -7.0, 0.0);
    EXPECT_NEAR(centre.Y - below.Y, 480.0 / (40.0 * std::tan(M_PI / 8.0)), 1e-9);
    // Nearer the camera is nearer in depth.
    EXPECT_LT(ProjectWellPoint(view, 2.5, -6.0, 0.5).Depth, centre.Depth);
}

} // namespace
