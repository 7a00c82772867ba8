// The game's frames: the picture of one or two wells with their effects
// and head-up display, then the advance of everything that takes time.
#include "Dworpatron_Global.h"

#include "Clock.h"
#include "Dworpatron_FX.h"
#include "Dworpatron_MainForm.h"
#include "FrameViews.h"
#include "Menu.h"
#include "PictureArea.h"
#include "RuleMath.h"
#include "ScenarioSet.h"
#include "Window.h"
#include "glFont.h"
#include "glMath.h"
#include "glTextureManager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Hundredths of a second between two counter readings.
float FrameTimeSince(int64_t start)
{
    const int64_t frequency = PerfFrequency > 0 ? PerfFrequency : Clock::Frequency();
    return static_cast<float>(static_cast<double>(Clock::Counter() - start) / static_cast<double>(frequency) * 100.0);
}

void BlendNormally()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

bool German() { return Language == "Deutsch"; }

// The line under a two-player result: R plays again; online it says where
// the rematch both players must agree to stands.
const char* RematchPicture(bool online, OnlineRematch state)
{
    if (!online)
        return "rematch_hint";
    switch (state) {
    case OnlineRematch::None: return "rematch_hint";
    case OnlineRematch::Asked:
    case OnlineRematch::Agreed: return "rematch_wait";
    case OnlineRematch::Offered: return "rematch_offered";
    case OnlineRematch::Gone: return "rematch_gone";
    }
    return "rematch_gone";
}

// Label and number in a buffer kept from frame to frame, so that the
// texts of a frame allocate nothing once the buffers have grown.
const std::string& Labelled(std::string& buffer, const char* label, long long number)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", number);
    buffer.assign(label);
    buffer.append(digits);
    return buffer;
}

std::string scoreText[2];
std::string levelText[2];
std::string nameLine;

const float White[3] = {1.0f, 1.0f, 1.0f};

void DrawScoreLines(int32_t score, int32_t level, float x, float y, float levelY, std::string& scoreBuffer,
    std::string& levelBuffer)
{
    if (!MainFont)
        return;
    MainFont->DrawText(Labelled(scoreBuffer, German() ? "Punkte : " : "Score : ", score), {x, y, 0.1f}, White, 1.0f,
        1.2f, true);
    BlendNormally();
    MainFont->DrawText(Labelled(levelBuffer, "Level : ", level), {x, levelY, 0.1f}, White, 1.0f, 1.2f, true);
    BlendNormally();
}

} // namespace

// The playground's top row 6 units above the eye line, 20 units in front of it.
void PlaceCamera(double aspect)
{
    gluPerspective(45.0, aspect, 1.0, 256.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 6.0f, -20.0f);
}

void BeginHud()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 640.0, 480.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
}

void TDworpatron::DrawSinglePlayerFrame()
{
    if (Menu->FVisible) {
        Menu->RenderMenu();
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const int64_t start = Clock::Counter();
    TPictureArea area;
    WindowPictureArea(area);
    DrawSinglePlayerScene(area);
    FForm->Present();
    FFrameTime = FrameTimeSince(start);
    AdvanceSinglePlayerFrame();
}

void TDworpatron::DrawTwoPlayerFrame()
{
    if (Menu->FVisible) {
        Menu->RenderMenu();
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const int64_t start = Clock::Counter();
    TPictureArea area;
    WindowPictureArea(area);
    DrawTwoPlayerScene(area);
    FForm->Present();
    FFrameTime = FrameTimeSince(start);
    AdvanceTwoPlayerFrame();
}

void TDworpatron::DrawSinglePlayerScene(int width, int height) { DrawSinglePlayerScene(TPictureArea{0, 0, width, height}); }

void TDworpatron::DrawSinglePlayerScene(const TPictureArea& area)
{
    glViewport(area.X, area.Y, area.Width, area.Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A minimised window has no height; its picture is never seen.
    PlaceCamera(area.Height > 0 ? static_cast<double>(area.Width) / static_cast<double>(area.Height) : 1.0);
    ClearForFrame(area);
    if (!DrawWellsKept(area)) {
        SetUpSceneLight();
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glPushMatrix();
        DrawWell(0, {area.X, area.Y, area.Width, area.Height,
            area.Height > 0 ? static_cast<double>(area.Width) / static_cast<double>(area.Height) : 1.0});
        glPopMatrix();
        DrawWellEffects(0);
    }
    // The scenery leaves back faces culled; the display's flipped y needs front culling.
    glCullFace(GL_FRONT);
    BeginHud();
    DrawSinglePlayerHud();
}

void TDworpatron::DrawSinglePlayerHud()
{
    const TDworpScenarioSet* set = CurrentScenarioSet();
    const uint32_t scoreboard = set ? set->ScoreboardTexture : 0;
    if (FStory.Active) {
        if (scoreboard != 0)
            TextureManager->DrawTextureID(scoreboard, 475, 385, 0, 145, 45);
        BlendNormally();
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.1f);
        TextureManager->DrawTextureSized("stopwatch", 485, 390, 0, 16, 16);
        Menu->DrawProgressBar(MakeVector(510, 392, 0.1f), 90, 12, FStory.TimeLimit, FStory.TimeLeft);
        TextureManager->DrawTextureSized("dworp", 485, 408, 0, 16, 16);
        Menu->DrawProgressBar(MakeVector(510, 410, 0.1f), 90, 12, static_cast<float>(FStory.DworpsGoal),
            static_cast<float>(FStory.DworpsLeft));
    }
    if (scoreboard != 0)
        TextureManager->DrawTextureID(scoreboard, 475, 430, 0, 145, 45);
    BlendNormally();
    DrawScoreLines(FScore[0], FLevel, 485, 433, 450, scoreText[0], levelText[0]);
    CountOverlays();
    DrawBanner();
    FadeBanner();

    BlendNormally();
    if (GameOver) {
        TextureManager->DrawTextureCentered("gameover", 320, 200, 1, 1);
        if (EnteringName) {
            TextureManager->DrawTextureCentered("entername", 320, 250, 1, 1);
            nameLine.assign(NameText);
            nameLine.push_back('_');
            if (MainFont)
                MainFont->DrawText(nameLine, {220.0f, 280.0f, 0.1f}, White, 1.0f, 2.0f, true);
        } else if (!FStory.Active) {
            TextureManager->DrawTextureCentered("nohiscore", 320, 280, 1, 1);
        }
    } else if (Paused) {
        TextureManager->DrawTextureCentered("pause", 320, 200, 1, 1);
    }
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);

    if (FStory.LevelDone) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glColor4f(0.0f, 0.0f, 0.0f, FStory.FadeAlpha);
        glBegin(GL_QUADS);
        glVertex3f(0, 480, 1);
        glVertex3f(0, 0, 1);
        glVertex3f(640, 0, 1);
        glVertex3f(640, 480, 1);
        glEnd();
        glDisable(GL_BLEND);
    }
}

// The level-up banner fades in and out around FBannerFade = 0.
void TDworpatron::DrawBanner()
{
    if (!(FBannerFade > -1.0f) || GameOver)
        return;
    BlendNormally();
    const float alpha = FBannerFade > 0.0f ? 1.0f - FBannerFade : 1.0f + FBannerFade;
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    TextureManager->DrawTextureCentered(FBannerTexture, 320, 240, 1, 1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
}

void TDworpatron::DrawTwoPlayerScene(int width, int height) { DrawTwoPlayerScene(TPictureArea{0, 0, width, height}); }

void TDworpatron::DrawTwoPlayerScene(const TPictureArea& area)
{
    // The whole window: the bars beside the picture go black.
    ClearForFrame(area);
    // Both wells in square pictures side by side, between bands at the top and bottom.
    const int width = area.Width, height = area.Height;
    const int y = static_cast<int>(RuleMath::Round(height * 0.1));
    const int viewHeight = height - static_cast<int>(RuleMath::Round(height * 0.2));
    if (!DrawWellsKept(area)) {
        DrawWellView(1, area.X + width / 2, area.Y + y, width / 2, viewHeight);
        DrawWellView(0, area.X, area.Y + y, width / 2, viewHeight);
    }
    glCullFace(GL_FRONT);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(area.X, area.Y, width, height);
    BeginHud();
    DrawTwoPlayerHud();
    glViewport(area.X, area.Y, width, height);
}

void TDworpatron::DrawWellView(int p, int x, int y, int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(x, y, width, height);
    PlaceCamera(1.0);
    DrawWell(p, {x, y, width, height, 1.0});
    DrawWellEffects(p);
    glEnable(GL_CULL_FACE);
}

// In the well's view, over its picture: the effects are never hidden.
void TDworpatron::DrawWellEffects(int p)
{
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glTranslatef(-2.5f, 0.0f, 0.0f);
    TextParticles[p]->Draw();
    StarParticles[p]->Draw();
    glPopMatrix();
}

void TDworpatron::DrawTwoPlayerHud()
{
    if (FBandsComposed)
        MatchBandsState();
    else
        DrawTwoPlayerBands();
    DrawBanner();
    FadeBanner();

    BlendNormally();
    if (GameOver && FOutbox) {
        // Online the left well is this side's: the picture says who won here.
        glEnable(GL_TEXTURE_2D);
        if (FOnlineView.ResultKnown)
            TextureManager->DrawTextureCentered(Loser == 0 ? "online_lose" : "online_win", 320, 240, 1, 1);
    } else if (GameOver) {
        // "playerwin" holds both results, one above the other.
        glEnable(GL_TEXTURE_2D);
        if (Loser == 0)
            TextureManager->DrawTexturePartCentered("playerwin", 320, 240, 1, 512, 42.5f, 0, 1, 0, 0.5f);
        else if (Loser == 1)
            TextureManager->DrawTexturePartCentered("playerwin", 320, 240, 1, 512, 42.5f, 0, 1, 0.5f, 1);
    } else if (Paused) {
        TextureManager->DrawTextureCentered("pause", 320, 200, 1, 1);
    }
    if (FOutbox && FOnlineView.LinkTrouble) {
        // Over the opponent's well, whose picture has stopped coming.
        glEnable(GL_TEXTURE_2D);
        TextureManager->DrawTextureCentered("online_trouble", 480, 120, 1, 0.75f);
    }
    // Once the end keys act: how to play the match again, or where the rematch stands.
    if (GameOver && EndKeysAccepted() && (!FOutbox || FOnlineView.ResultKnown)) {
        const char* const picture = RematchPicture(FOutbox != nullptr, FOnlineView.Rematch);
        // The pictures of two lines sit lower, clear of the result.
        const bool oneLine = picture == std::string_view("rematch_hint");
        TextureManager->DrawTextureCentered(picture, 320, oneLine ? 290.0f : 312.0f, 1, 1);
    }
    if (FOutbox && FOnlineView.LeaveAsked && !GameOver)
        TextureManager->DrawTextureCentered("online_leave", 320, 300, 1, 1);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
}

// What stands still over the two wells: the bands at the top and the
// bottom with the scores and names in them, and the seam.
void TDworpatron::DrawTwoPlayerBands()
{
    DrawStrips();
    DrawSeam();
    DrawBandTexts();
}

bool TDworpatron::DrawStrips()
{
    const TDworpScenarioSet* set = CurrentScenarioSet();
    const uint32_t background = set ? set->TwoPlayerBackground : 0;
    if (background == 0)
        return false;
    glEnable(GL_TEXTURE_2D);
    // The picture repeated across the top band and mirrored into the bottom one.
    TextureManager->DrawTextureIDPart(background, 0, 0, 0, 640, 49, 0, 13, 0, 1);
    TextureManager->DrawTextureIDPart(background, 0, 431, 0, 640, 49, 0, 13, 0, -1);
    return true;
}

// Black on the middle line, fading out to each side.
void TDworpatron::DrawSeam()
{
    BlendNormally();
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 0);
    glVertex3f(312, 480, 0.1f);
    glVertex3f(312, 0, 0.1f);
    glColor4f(0, 0, 0, 1);
    glVertex3f(320, 0, 0.1f);
    glVertex3f(320, 480, 0.1f);
    glVertex3f(320, 480, 0.1f);
    glVertex3f(320, 0, 0.1f);
    glColor4f(0, 0, 0, 0);
    glVertex3f(328, 0, 0.1f);
    glVertex3f(328, 480, 0.1f);
    glEnd();
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

void TDworpatron::DrawBandTexts()
{
    BlendNormally();
    DrawScoreLines(FScore[0], FLevel, 20, 440, 455, scoreText[0], levelText[0]);
    DrawScoreLines(FScore[1], FLevel, 340, 440, 455, scoreText[1], levelText[1]);
    if (FOutbox)
        DrawOnlineNames();
}

// Appends what the band texts say.
void TDworpatron::BandTextsKey(std::string& key)
{
    key += Labelled(scoreText[0], German() ? "Punkte : " : "Score : ", FScore[0]);
    key += '\n';
    key += Labelled(scoreText[1], German() ? "Punkte : " : "Score : ", FScore[1]);
    key += '\n';
    key += Labelled(levelText[0], "Level : ", FLevel);
    if (FOutbox)
        for (const std::string& name : FOnlineView.Names) {
            key += '\n';
            key += name;
        }
}

// The GL state drawing the bands leaves, for what is drawn after them when
// they came from their picture instead.
void TDworpatron::MatchBandsState()
{
    glDisable(GL_TEXTURE_2D);
    BlendNormally();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (MainFont) {
        MainFont->BindGlyphs();
        glDepthMask(GL_TRUE);
    }
}

// Each player's name over their well, in the top band.
void TDworpatron::DrawOnlineNames()
{
    if (!MainFont)
        return;
    for (int p = 0; p < 2; ++p)
        if (!FOnlineView.Names[p].empty()) {
            MainFont->DrawText(FOnlineView.Names[p], {p == 0 ? 20.0f : 340.0f, 16.0f, 0.1f}, White, 1.0f, 1.2f, true);
            BlendNormally();
        }
}
