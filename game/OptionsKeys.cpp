// The menu's options page: its keys, and the values its rows show. Its
// drawing is in OptionsPage.cpp.
#include "Menu.h"

#include "Dworpatron_Global.h"
#include "VirtualKeys.h"

namespace Vk = VirtualKeys;

namespace {

constexpr int VolumeStep = 10;

} // namespace

bool IsOptionVolumeRow(int row) { return row == TDworpMenu::MusicVolumeRow || row == TDworpMenu::EffectsVolumeRow; }

// The answers come from the values in force, not from the file, so a row also shows a change made
// elsewhere, such as F11. Rows that are not switches answer false.
bool OptionSwitch(int row)
{
    switch (row) {
    case TDworpMenu::MusicRow: return Game->FMusic;
    case TDworpMenu::FullScreenRow: return Game->FullScreenShown();
    case TDworpMenu::FastDrawRow: return FastDraw;
    case TDworpMenu::ColourMarksRow: return ColourMarks;
    default: return false;
    }
}

// Every row but the music volume gets the effects volume, so callers check IsOptionVolumeRow
// first.
int OptionVolume(int row)
{
    return row == TDworpMenu::MusicVolumeRow ? Game->FSettings.MusicVolume : Game->FSettings.EffectsVolume;
}

namespace {

void SetSwitch(int row, bool on)
{
    switch (row) {
    case TDworpMenu::MusicRow: Game->SetMusicOption(on); break;
    case TDworpMenu::FullScreenRow: Game->SetFullScreenOption(on); break;
    case TDworpMenu::FastDrawRow: Game->SetFastDrawOption(on); break;
    case TDworpMenu::ColourMarksRow: Game->SetColourMarksOption(on); break;
    default: break;
    }
}

// A volume step; past either end it stops there, or with wrap comes round.
void StepVolume(int row, int step, bool wrap)
{
    // The sum may leave the range here. From 95 a step up gives 105: with wrap it becomes 0,
    // without it SetVolumeOptions clamps it. Reaching exactly 100 does not wrap.
    int volume = OptionVolume(row) + step * VolumeStep;
    if (wrap && volume > 100)
        volume = 0;
    const bool music = row == TDworpMenu::MusicVolumeRow;
    // Both volumes are always passed; the one not being changed goes in as stored, so
    // SetVolumeOptions sees no difference and does not write it.
    Game->SetVolumeOptions(music ? volume : Game->FSettings.MusicVolume,
        music ? Game->FSettings.EffectsVolume : volume);
}

} // namespace

void TDworpMenu::HandleOptionsKey(uint16_t key, bool repeated)
{
    const int row = FOptionsItem;
    switch (key) {
    case Vk::Up:
        // Adding the count less one steps back without a negative remainder: with 7 rows, row 0
        // gives 6 % 7 = 6, the last row.
        FOptionsItem = static_cast<int8_t>((row + OptionRowCount - 1) % OptionRowCount);
        break;
    case Vk::Down:
        FOptionsItem = static_cast<int8_t>((row + 1) % OptionRowCount);
        break;
    case Vk::Left:
    case Vk::Right:
        // A held key keeps stepping a volume, but a switch needs a fresh press, or key repeat
        // would flip it back and forth.
        if (IsOptionVolumeRow(row))
            StepVolume(row, key == Vk::Left ? -1 : 1, false);
        else if (row != OptionsBackRow && !repeated)
            SetSwitch(row, !OptionSwitch(row));
        break;
    case Vk::Return:
        if (repeated)
            break;
        // Return can only step upwards, so it wraps to 0 past the top to reach the lower volumes.
        if (IsOptionVolumeRow(row))
            StepVolume(row, 1, true);
        else if (row != OptionsBackRow)
            SetSwitch(row, !OptionSwitch(row));
        else
            Show(0);
        // The row was copied before Show ran, so this still tells that the back row was chosen,
        // and the main menu opens with its options entry selected, as after Escape.
        if (row == OptionsBackRow)
            FMainItem = OptionsRow;
        break;
    case Vk::Escape:
        Show(0);
        FMainItem = OptionsRow;
        break;
    default:
        break;
    }
}

