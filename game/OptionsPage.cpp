// The menu's options page: music, volumes, full screen, fast drawing and
// colour marks, changed while the game runs.
#include "Menu.h"

#include "Dworpatron_Global.h"
#include "VirtualKeys.h"
#include "glTextureManager.h"

#include <GL/gl.h>

namespace Vk = VirtualKeys;

namespace {

constexpr int VolumeStep = 10;

struct OptionPlace {
    const char* Texture;
    float CentreY;
};

constexpr OptionPlace OptionRows[TDworpMenu::OptionRowCount] = {
    {"option_music", 300}, {"option_musicvolume", 350}, {"option_effectsvolume", 400}, {"option_fullscreen", 450},
    {"option_fastdraw", 500}, {"option_colourmarks", 550}, {"back", 650},
};

bool IsVolumeRow(int row) { return row == TDworpMenu::MusicVolumeRow || row == TDworpMenu::EffectsVolumeRow; }

// The on/off value of a row, for the rows that have one.
bool Switch(int row)
{
    switch (row) {
    case TDworpMenu::MusicRow: return Game->FMusic;
    case TDworpMenu::FullScreenRow: return Game->FullScreenShown();
    case TDworpMenu::FastDrawRow: return FastDraw;
    case TDworpMenu::ColourMarksRow: return ColourMarks;
    default: return false;
    }
}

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

int Volume(int row)
{
    return row == TDworpMenu::MusicVolumeRow ? Game->FSettings.MusicVolume : Game->FSettings.EffectsVolume;
}

// A volume step; past either end it stops there, or with wrap comes round.
void StepVolume(int row, int step, bool wrap)
{
    int volume = Volume(row) + step * VolumeStep;
    if (wrap && volume > 100)
        volume = 0;
    const bool music = row == TDworpMenu::MusicVolumeRow;
    Game->SetVolumeOptions(music ? volume : Game->FSettings.MusicVolume,
        music ? Game->FSettings.EffectsVolume : volume);
}

} // namespace

void TDworpMenu::HandleOptionsKey(uint16_t key, bool repeated)
{
    const int row = FOptionsItem;
    switch (key) {
    case Vk::Up:
        FOptionsItem = static_cast<int8_t>((row + OptionRowCount - 1) % OptionRowCount);
        break;
    case Vk::Down:
        FOptionsItem = static_cast<int8_t>((row + 1) % OptionRowCount);
        break;
    case Vk::Left:
    case Vk::Right:
        if (IsVolumeRow(row))
            StepVolume(row, key == Vk::Left ? -1 : 1, false);
        else if (row != OptionsBackRow && !repeated)
            SetSwitch(row, !Switch(row));
        break;
    case Vk::Return:
        if (repeated)
            break;
        if (IsVolumeRow(row))
            StepVolume(row, 1, true);
        else if (row != OptionsBackRow)
            SetSwitch(row, !Switch(row));
        else
            Show(0);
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

void TDworpMenu::DrawOptionsPage()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    glEnable(GL_TEXTURE_2D);
    TextureManager->DrawTexture("caption_options", 10, 10, 0);
    for (int row = 0; row < OptionRowCount; ++row) {
        const OptionPlace& place = OptionRows[row];
        if (row == FOptionsItem) {
            DrawHighlightBar(place.CentreY, 40, 1024, 0, 0.05f);
            glEnable(GL_TEXTURE_2D);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            TextureManager->DrawTextureCentered("menuarrows", 800, place.CentreY, 0.1f, 1);
        }
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        TextureManager->DrawTextureCentered(place.Texture, 242, place.CentreY, 0.1f, 1);
        if (IsVolumeRow(row)) {
            glDisable(GL_ALPHA_TEST);
            DrawProgressBar(MakeVector(520, place.CentreY - 9, 0.1f), 160, 18, 100, static_cast<float>(Volume(row)));
            glEnable(GL_ALPHA_TEST);
            glEnable(GL_TEXTURE_2D);
        } else if (row != OptionsBackRow) {
            glEnable(GL_BLEND);
            TextureManager->DrawTextureCentered(Switch(row) ? "value_on" : "value_off", 600, place.CentreY, 0.1f, 1);
        }
        glDisable(GL_BLEND);
    }
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}
