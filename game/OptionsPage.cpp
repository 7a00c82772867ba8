// The menu's options page: music, volumes, full screen, fast drawing and
// colour marks, changed while the game runs.
#include "Menu.h"

#include "Dworpatron_Global.h"
#include "glTextureManager.h"

#include <GL/gl.h>

namespace {

struct OptionPlace {
    const char* Texture;
    float CentreY;
};

// The table is indexed by row number, so its order must follow the row constants of TDworpMenu;
// otherwise a label would stand beside another row's value. The larger gap before the last entry
// sets it apart.
constexpr OptionPlace OptionRows[TDworpMenu::OptionRowCount] = {
    {"option_music", 300}, {"option_musicvolume", 350}, {"option_effectsvolume", 400}, {"option_fullscreen", 450},
    {"option_fastdraw", 500}, {"option_colourmarks", 550}, {"back", 650},
};

} // namespace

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
            // Texturing and the blend function are set again after the bar, so the arrows do not
            // depend on the state it leaves.
            glEnable(GL_TEXTURE_2D);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            TextureManager->DrawTextureCentered("menuarrows", 800, place.CentreY, 0.1f, 1);
        }
        // The end of each pass turns blending off, so every row has to turn it on again for its
        // label.
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        TextureManager->DrawTextureCentered(place.Texture, 242, place.CentreY, 0.1f, 1);
        if (IsOptionVolumeRow(row)) {
            glDisable(GL_ALPHA_TEST);
            // Subtracting 9, half of 18, centres the bar on its row: for a centre of 350 it starts
            // at 341. The volume is shown out of 100.
            DrawProgressBar(MakeVector(520, place.CentreY - 9, 0.1f), 160, 18, 100, static_cast<float>(OptionVolume(row)));
            glEnable(GL_ALPHA_TEST);
            glEnable(GL_TEXTURE_2D);
        } else if (row != OptionsBackRow) {
            glEnable(GL_BLEND);
            TextureManager->DrawTextureCentered(OptionSwitch(row) ? "value_on" : "value_off", 600, place.CentreY, 0.1f, 1);
        }
        glDisable(GL_BLEND);
    }
    // The loop leaves the alpha test on, so it is switched off here for whatever is drawn next.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}
