// The menu is drawn when something may have changed on it, and not again
// while it stands still.
#include "MenuRedraw.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TRedrawCase {
    const char* Name;
    std::string Events; // k key, e window exposed, g a game frame drawn, 0..7 the page now, d a menu frame drawn,
                        // p the page's picture moved on by itself
    bool Needed;
};

void PrintTo(const TRedrawCase& c, std::ostream* out) { *out << c.Name; }

class MenuRedraw : public testing::TestWithParam<TRedrawCase> {};

TEST_P(MenuRedraw, DrawsOnlyWhatMayHaveChanged)
{
    TMenuRedraw redraw;
    int32_t screen = 0;
    int64_t picture = 0;
    for (const char event : GetParam().Events) {
        if (event == 'k' || event == 'e' || event == 'g')
            redraw.Invalidate();
        else if (event == 'd')
            redraw.Drawn(screen, picture);
        else if (event == 'p')
            ++picture;
        else
            screen = event - '0';
    }
    EXPECT_EQ(redraw.Needed(screen, picture), GetParam().Needed);
}

INSTANTIATE_TEST_SUITE_P(Events, MenuRedraw,
    testing::Values(TRedrawCase{"FirstFrame", "0", true},
        TRedrawCase{"StandingStill", "0d", false},
        TRedrawCase{"StillAfterManyFrames", "0ddd", false},
        TRedrawCase{"KeyPressed", "0dk", true},
        TRedrawCase{"WindowExposed", "0de", true},
        TRedrawCase{"GameFramesDrawnOverIt", "0dg", true},
        TRedrawCase{"PageChangedWithoutAKey", "0d2", true},
        TRedrawCase{"NewPageDrawn", "0d2d", false},
        TRedrawCase{"StoryEndStarsFly", "3d", true},
        TRedrawCase{"LeavingTheStoryEnd", "3d2d", false},
        TRedrawCase{"WaitingPageStandsBetweenSteps", "6dd", false},
        TRedrawCase{"WaitingPageBarMovesOn", "6dp", true},
        TRedrawCase{"WaitingPageDrawnAtItsStep", "6dpd", false}),
    [](const testing::TestParamInfo<TRedrawCase>& info) { return info.param.Name; });

} // namespace
