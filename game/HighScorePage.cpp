/*
 * Draws the high score page with immediate-mode OpenGL: title, translucent panels, a column for
 * each score list and, where there is a replays page, two selectable rows. DrawHighScores switches
 * blending, alpha test and texturing between its steps, so their order matters. DrawList gets the
 * list, the column's positions and a function that turns a score into text, which lets points and
 * story times share it. The lists and MainFont may be null, but TextureManager must exist.
 */
#include "Menu.h"

#include "Dworpatron_Global.h"
#include "HighScores.h"
#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

const float White[] = {1, 1, 1};

// Wound like the pictures, so the page's front-face culling keeps it.
void Panel(float x0, float x1, float y0, float y1)
{
    glVertex3f(x0, y1, 0.04f);
    glVertex3f(x0, y0, 0.04f);
    glVertex3f(x1, y0, 0.04f);
    glVertex3f(x1, y1, 0.04f);
}

// Where one list's column of the page stands.
struct ListColumn {
    float IconX, BarX, BarWidth, PlaceX, NameX, ScoreX;
};

template <typename ScoreText>
void DrawList(const THighScoreList& list, const ListColumn& column, ScoreText scoreText)
{
    // Names and scores are separate vectors, so only places that have both are drawn.
    const size_t count = std::min(list.EntryNames.size(), list.EntryScores.size());
    for (size_t i = 0; i < count; ++i) {
        // Entries stand 22 units apart: the first text is at y = 165 and the twentieth at 165 + 19
        // * 22 = 583, inside the panel that ends at 620.
        const float row = 22.0f * static_cast<float>(i);
        const float y = 165 + row;
        // A HighlightIndex of -1 equals no place, so nothing is marked.
        if (static_cast<int32_t>(i) == list.HighlightIndex) {
            TextureManager->DrawTextureSized("dworp", column.IconX, 170 + row, 0, 16, 16);
            TDworpMenu::DrawHighlightBar(178 + row, 24, column.BarWidth, column.BarX, 0.05f);
        }
        if (MainFont != nullptr) {
            MainFont->DrawText(std::to_string(i + 1), {column.PlaceX, y, 0.1f}, White, 1.0f, 1.5f, true);
            MainFont->DrawText(list.EntryNames[i], {column.NameX, y, 0.1f}, White, 1.0f, 1.5f, true);
            MainFont->DrawText(scoreText(list.EntryScores[i]), {column.ScoreX, y, 0.1f}, White, 1.0f, 1.5f, true);
        }
        // Sets the blend function again for the next entry, whatever the drawing calls above left
        // set.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

} // namespace

void TDworpMenu::DrawHighScores()
{
    glCullFace(GL_FRONT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    TextureManager->DrawTexture("hiscoretitle", 30, 30, 0);
    glDisable(GL_ALPHA_TEST);

    // The panels are plain colour; with texturing on, the last bound picture would be mixed into
    // them.
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 0.5f);
    glBegin(GL_QUADS);
    Panel(50, 490, 105, 145);
    Panel(50, 490, 155, 620);
    Panel(520, 960, 105, 145);
    Panel(520, 960, 155, 620);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    // The current colour outlasts glEnd, so the panels' half-transparent black is replaced with
    // opaque white before the pictures.
    glColor4f(1, 1, 1, 1);
    TextureManager->DrawTexture("hiscore_title1", 52, 102, 0.1f);
    TextureManager->DrawTexture("hiscore_title2", 522, 102, 0.1f);

    if (HighScores != nullptr)
        DrawList(*HighScores, {30, 0, 490, 60, 110, 370}, [](int32_t score) { return std::to_string(score); });
    if (StoryScores != nullptr)
        DrawList(*StoryScores, {500, 490, 470, 530, 580, 850}, [](int32_t score) { return ScoreTimeText(score); });

    // With a replays page the rows below the lists lead back or on to it.
    if (ReplaysPage != nullptr) {
        constexpr float RowY[2] = {665, 715};
        const char* const rows[2] = {"back", "replays"};
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.1f);
        for (int row = 0; row < 2; ++row) {
            if (row == FHighScoreItem) {
                DrawHighlightBar(RowY[row], 40, 1024, 0, 0.05f);
                // Texturing and the blend function are set again after the bar, as the arrows need
                // both.
                glEnable(GL_TEXTURE_2D);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                TextureManager->DrawTextureCentered("menuarrows", 800, RowY[row], 0.1f, 1);
            }
            glEnable(GL_BLEND);
            TextureManager->DrawTextureCentered(rows[row], 242, RowY[row], 0.1f, 1);
        }
    }
    glDisable(GL_BLEND);
}
