// The mouse in the menu: the row under the pointer is marked, a click acts
// as Enter on it, the wheel steps its value. The keys work as before.
#include "Menu.h"

#include "Dworpatron_Global.h"
#include "VirtualKeys.h"

#include <cmath>
#include <vector>

namespace Vk = VirtualKeys;

namespace {

// Rows are 50 units apart; a row takes the pointer up to halfway to the next.
constexpr float RowReach = 25.0f;

struct RowAt {
    int Item;
    float CentreY;
    float Left = 0, Right = 1024; // the band across the screen
};

std::vector<RowAt> RowsOf(const TDworpMenu& menu)
{
    if (menu.FAbandonAsked != TDworpMenu::Abandoning::Nothing)
        return {{1, 475, 384, 640}, {0, 530, 384, 640}}; // Yes, No
    switch (menu.FScreen) {
    case 0: {
        std::vector<RowAt> rows = {{1, 450}, {2, 500}, {3, 550}, {4, 600}, {TDworpMenu::OptionsRow, 650}, {5, 700}};
        if (GameInProgress)
            rows.insert(rows.begin(), {0, 350});
        return rows;
    }
    case 1: {
        std::vector<RowAt> rows = {{0, 450}, {1, 500}, {2, 550}, {3, 650}, {4, 700}};
        if (TwoPlayer)
            rows.push_back({TDworpMenu::Player2Row, 600});
        return rows;
    }
    case OptionsPage:
        return {{TDworpMenu::MusicRow, 300}, {TDworpMenu::MusicVolumeRow, 350}, {TDworpMenu::EffectsVolumeRow, 400},
            {TDworpMenu::FullScreenRow, 450}, {TDworpMenu::FastDrawRow, 500}, {TDworpMenu::ColourMarksRow, 550},
            {TDworpMenu::OptionsBackRow, 650}};
    default:
        return {};
    }
}

} // namespace

bool TDworpMenu::PointAt(float x, float y)
{
    if (!FVisible)
        return false;
    for (const RowAt& row : RowsOf(*this)) {
        if (std::fabs(y - row.CentreY) >= RowReach || x < row.Left || x >= row.Right)
            continue;
        if (FAbandonAsked != Abandoning::Nothing)
            FAbandonYes = row.Item == 1;
        else if (FScreen == 0)
            FMainItem = row.Item;
        else if (FScreen == 1)
            FNewGameItem = static_cast<int8_t>(row.Item);
        else
            FOptionsItem = static_cast<int8_t>(row.Item);
        return true;
    }
    return false;
}

uint16_t TDworpMenu::WheelKey(int steps) const
{
    if (!FVisible || steps == 0 || FAbandonAsked != Abandoning::Nothing)
        return 0;
    const bool values = (FScreen == 1 && (FNewGameItem <= 2 || (TwoPlayer && FNewGameItem == Player2Row))) ||
        (FScreen == OptionsPage && FOptionsItem != OptionsBackRow);
    if (!values)
        return 0;
    return steps > 0 ? Vk::Right : Vk::Left;
}
