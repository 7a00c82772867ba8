/*
 * Draws the menu's frames with immediate-mode GL in a virtual screen of 1024 x 768 units.
 * RenderMenu sets the projection, lays down the title picture, lets FScreen pick the page, puts
 * the abandon question on top when one is pending, and presents the result. The pages share one GL
 * state, so the helpers differ in what they leave switched on, and callers set blending and
 * texturing again after them. Row positions come from tables indexed by the menu's selection
 * fields.
 */
#include "Menu.h"

#include "Clock.h"
#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "Dworpatron_MainForm.h"
#include "PictureArea.h"
#include "Player2Choices.h"
#include "ScenarioSet.h"
#include "Window.h"
#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>

namespace {

struct MenuRow {
    const char* Texture;
    float CentreY;
};

constexpr MenuRow MainRows[] = {
    {"continue", 350}, {"ngame", 450}, {"storymode", 500}, {"splitscreen", 550}, {"hiscore", 600}, {"quit", 700},
    {"options", 650},
};

// Indexed by FNewGameItem 0..4; the heights are repeated in MenuMouse.cpp as well.
constexpr MenuRow NewGameRows[] = {
    {"choosescenario", 450}, {"difficulty", 500}, {"startlevel", 550}, {"startgame", 650}, {"back", 700},
};

constexpr const char* DifficultyTextures[] = {"easy", "middle", "hard"};
constexpr const char* StartLevelTextures[] = {"number_0", "number_1", "number_2", "number_3", "number_4", "number_5"};

constexpr float RowTextX = 242;
constexpr float ArrowsX = 800;
constexpr float ValueX = 600;
// A match's "Player 2" row sits in the gap above "Start Game"; its longer
// values are centred a little further left, clear of the arrows.
constexpr MenuRow Player2RowPlace = {"player2", 600};
constexpr float Player2ValueX = 560;

// Fragments with an alpha of 0.1 or less are dropped whole, so the clear parts of a picture write
// no depth either.
void AlphaTest(bool on)
{
    if (on) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.1f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void NormalBlending()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The marked row: the band and the arrows on the right.
void MarkRow(float centreY)
{
    // The band lies at z 0.05, behind the row pictures at 0.1.
    TDworpMenu::DrawHighlightBar(centreY, 40, 1024, 0, 0.05f);
    // DrawHighlightBar returns with texturing off and additive blending set; without these two
    // lines the arrows and the row's text would be drawn that way.
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TextureManager->DrawTextureCentered("menuarrows", ArrowsX, centreY, 0.1f, 1);
}

void DrawRowTexture(const char* name, float x, float centreY)
{
    // The row loops switch blending off after each row, so it is switched on again here.
    glEnable(GL_BLEND);
    TextureManager->DrawTextureCentered(name, x, centreY, 0.1f, 1);
}

// A dark area, wound like the pictures so that the pages' culling keeps it.
void Shade(float x0, float y0, float x1, float y1, float alpha)
{
    // Texturing must be off already. White is restored at the end because the current colour tints
    // the textures drawn next.
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_QUADS);
    glVertex3f(x0, y1, 0.2f);
    glVertex3f(x0, y0, 0.2f);
    glVertex3f(x1, y0, 0.2f);
    glVertex3f(x1, y1, 0.2f);
    glEnd();
    glColor4f(1, 1, 1, 1);
}

// The question's rows, Yes above No.
constexpr MenuRow AbandonRows[] = {{"yes", 475}, {"no", 530}};

} // namespace

void TDworpMenu::RenderMenu()
{
    const int64_t start = Clock::Counter();
    SetMenuProjection();
    // Only depth is cleared; except on page 3, the title picture then covers the whole virtual
    // screen.
    glClear(GL_DEPTH_BUFFER_BIT);

    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    // The title writes no depth, so pictures that a page draws at the same z of 0, such as the
    // captions, do not compete with it.
    glDepthMask(GL_FALSE);
    if (FScreen != 3)
        TextureManager->DrawTextureSized("title", 0, 0, 0, 1024, 768);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    // The pictures face away in this projection; every page is drawn with
    // the front faces culled, whichever frame drew last.
    glCullFace(GL_FRONT);

    switch (FScreen) {
    case 0:
        DrawMainMenu();
        break;
    case 1:
        DrawNewGameMenu();
        break;
    case 2:
        DrawHighScores();
        break;
    case 3:
        DrawStoryEnd();
        break;
    case 4:
        if (ReplaysPage)
            ReplaysPage->Draw();
        break;
    case AddressPage:
        DrawAddressPage();
        break;
    case WaitingPage:
        DrawWaitingPage();
        break;
    case NoticePage:
        DrawNoticePage();
        break;
    case OptionsPage:
        DrawOptionsPage();
        break;
    default:
        break;
    }
    if (FAbandonAsked != Abandoning::Nothing)
        DrawAbandonQuestion();

    glColor4f(1, 1, 1, 1);
    // Paced like the game's frames; the loading screens show at once.
    if (Game != nullptr && Game->FForm != nullptr)
        Game->FForm->Present();

    // Only the story-end page moves by itself. Its step is the time this call took, presenting
    // included: 0.02 s moves the stars on by 0.4 and FEndTime by 2.
    if (FScreen == 3 && StarParticles[0] != nullptr) {
        const int64_t frequency = PerfFrequency > 0 ? PerfFrequency : Clock::Frequency();
        const double seconds = static_cast<double>(Clock::Counter() - start) / static_cast<double>(frequency);
        StarParticles[0]->Update(static_cast<float>(seconds * 20.0));
        Game->FEndTime = static_cast<float>(Game->FEndTime + seconds * 100.0);
    }
}

// With the depth test off, drawing order alone decides what is in front: the shades at z 0.2 would
// otherwise hide the texts at 0.1. The test is switched on again at the end for the pages that
// rely on it.
void TDworpMenu::DrawAbandonQuestion()
{
    // Over the page, which stays in view behind it, dimmed.
    glDisable(GL_DEPTH_TEST);
    glCullFace(GL_FRONT);
    glDisable(GL_TEXTURE_2D);
    NormalBlending();
    Shade(0, 0, 1024, 768, 0.55f);
    // The darker band from 345 to 585 holds the question at 405 and both answers, at 475 and 530.
    Shade(0, 345, 1024, 585, 0.93f);
    glEnable(GL_TEXTURE_2D);
    AlphaTest(true);
    DrawRowTexture("abandon_question", 512, 405);
    for (int row = 0; row < 2; ++row) {
        const MenuRow& item = AbandonRows[row];
        // Row 0 is Yes: with FAbandonYes false the comparison holds for row 1, so No is marked.
        if ((row == 0) == FAbandonYes)
            MarkRow(item.CentreY);
        DrawRowTexture(item.Texture, 512, item.CentreY);
    }
    AlphaTest(false);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void TDworpMenu::DrawMainMenu()
{
    glCullFace(GL_FRONT);
    NormalBlending();
    AlphaTest(true);
    // Without a game in progress row 0, "continue", is left out, and the other rows keep their
    // numbers and places.
    for (int row = GameInProgress ? 0 : 1; row <= OptionsRow; ++row) {
        const MenuRow& item = MainRows[row];
        if (row == FMainItem)
            MarkRow(item.CentreY);
        DrawRowTexture(item.Texture, RowTextX, item.CentreY);
        glDisable(GL_BLEND);
    }
    glDisable(GL_BLEND);
}

void TDworpMenu::DrawNewGameMenu()
{
    NormalBlending();
    AlphaTest(true);
    TextureManager->DrawTexture(TwoPlayer ? "caption_splitscreen" : "caption_freeplay", 10, 10, 0);
    AlphaTest(false);

    const int index = Game->FScenarioIndex;
    // An index outside the list leaves out the preview and its texts; the rows are still drawn.
    if (index >= 0 && index < static_cast<int>(Game->FScenarioSets.size())) {
        const TDworpScenarioSet& set = *Game->FScenarioSets[static_cast<size_t>(index)];
        TextureManager->DrawTextureID(set.PreviewTexture, 124, 165, 0, 256, 256);
        if (MainFont != nullptr) {
            // 252 is the middle of the preview above: 124 + 256 / 2.
            MainFont->DrawTextCentered(set.DisplayName, {252, 350, 0.1f}, 1.5f, true);
            MainFont->DrawTextCentered(set.Author, {252, 370, 0.1f}, 1.5f, true);
        }
    }

    AlphaTest(true);
    glDisable(GL_BLEND);
    for (int row = 0; row <= 4; ++row) {
        const MenuRow& item = NewGameRows[row];
        if (row == FNewGameItem)
            MarkRow(item.CentreY);
        DrawRowTexture(item.Texture, RowTextX, item.CentreY);
        // The range checks guard the texture tables; a value outside them leaves the row without a
        // value picture.
        if (row == 1 && FDifficulty >= 0 && FDifficulty < 3)
            TextureManager->DrawTextureCentered(DifficultyTextures[FDifficulty], ValueX, item.CentreY, 0.1f, 1);
        if (row == 2 && FStartLevel >= 0 && FStartLevel < 6)
            TextureManager->DrawTextureCentered(StartLevelTextures[FStartLevel], ValueX, item.CentreY, 0.1f, 1);
        glDisable(GL_BLEND);
    }
    // Row 5 has no entry in NewGameRows, so it is drawn apart from the loop.
    if (TwoPlayer) {
        if (FNewGameItem == TDworpMenu::Player2Row)
            MarkRow(Player2RowPlace.CentreY);
        DrawRowTexture(Player2RowPlace.Texture, RowTextX, Player2RowPlace.CentreY);
        const auto choices = Player2Choices();
        if (FPlayer2 >= 0 && FPlayer2 < static_cast<int>(choices.size()))
            TextureManager->DrawTextureCentered(choices[static_cast<size_t>(FPlayer2)].Texture, Player2ValueX,
                Player2RowPlace.CentreY, 0.1f, 1);
        glDisable(GL_BLEND);
    }
}

void TDworpMenu::DrawHighlightBar(float y, float height, float width, float x, float z)
{
    glEnable(GL_BLEND);
    // Colours are added to the picture behind: black changes nothing and 0.3 grey brightens, while
    // alpha plays no part. For y 450 and height 40 the band runs from 430 to 470.
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_TEXTURE_2D);
    const float half = height / 2;
    glBegin(GL_QUADS);
    // Upper half: black along the centre, grey at the edge.
    glColor4f(0, 0, 0, 1);
    glVertex3f(x, y, z);
    glColor4f(0.3f, 0.3f, 0.3f, 0);
    glVertex3f(x, y - half, z);
    glVertex3f(x + width, y - half, z);
    glColor4f(0, 0, 0, 1);
    glVertex3f(x + width, y, z);
    // Lower half.
    glColor4f(0.3f, 0.3f, 0.3f, 0);
    glVertex3f(x, y + half, z);
    glColor4f(0, 0, 0, 1);
    glVertex3f(x, y, z);
    glVertex3f(x + width, y, z);
    glColor4f(0.3f, 0.3f, 0.3f, 0);
    glVertex3f(x + width, y + half, z);
    glEnd();

    glLineWidth(2);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_LINES);
    // The dark lines run one unit inside the edges, and 0.1 nearer than the band.
    glVertex3f(x, y - half + 1, z + 0.1f);
    glVertex3f(x + width, y - half + 1, z + 0.1f);
    glVertex3f(x, y + half - 1, z + 0.1f);
    glVertex3f(x + width, y + half - 1, z + 0.1f);
    glEnd();

    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
}

// Expects max above 0 and value within 0..max, since nothing is clamped. With width 200, max 1 and
// value 0.25 the filled part is 50 long and its right end has the colour (0.75, 0.25, 0).
// Texturing and blending are off on return.
void TDworpMenu::DrawProgressBar(const TVector3& position, float width, float height, float max, float value)
{
    const float x = position.x, y = position.y, z = position.z;
    const float f = value / max;
    const float length = f * width;

    glDisable(GL_TEXTURE_2D);
    NormalBlending();

    // The translucent field is drawn before the white quad behind it. With the depth test on, its
    // depth keeps the white out of the inside, and only a frame one unit wide remains.
    glColor4f(0, 0, 0, 0.3f);
    glBegin(GL_QUADS);
    glVertex3f(x, y + height, z + 0.1f);
    glVertex3f(x, y, z + 0.1f);
    glVertex3f(x + width, y, z + 0.1f);
    glVertex3f(x + width, y + height, z + 0.1f);
    glEnd();

    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(x - 1, y + height + 1, z);
    glVertex3f(x - 1, y - 1, z);
    glVertex3f(x + width + 1, y - 1, z);
    glVertex3f(x + width + 1, y + height + 1, z);
    glEnd();

    glDisable(GL_BLEND);

    // The fill is nearest of the three; GL blends from red at the left end to the colour at the
    // right.
    glBegin(GL_QUADS);
    glColor3f(1, 0, 0);
    glVertex3f(x, y + height, z + 0.2f);
    glVertex3f(x, y, z + 0.2f);
    glColor3f(1 - f, f, 0);
    glVertex3f(x + length, y, z + 0.2f);
    glVertex3f(x + length, y + height, z + 0.2f);
    glEnd();

    glColor4f(1, 1, 1, 1);
}

void TDworpMenu::SetMenuProjection()
{
    BeginWindowPicture();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downwards, which also reverses the winding. A
    // larger z is nearer to the viewer, and anything above 1 is clipped.
    glOrtho(0, 1024, 768, 0, -1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TDworpMenu::PresentFrame()
{
    if (Game != nullptr && Game->FForm != nullptr)
        Game->FForm->Present(false);
}
