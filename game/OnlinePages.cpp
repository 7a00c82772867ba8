// The menu's online pages: the address to join, the wait for the other
// side, and the notice of why a match did not start or ended.
#include "Menu.h"

#include "Clock.h"
#include "Dworpatron_Global.h"
#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>

namespace {

const char* NoticeTexture(OnlineNotice notice)
{
    switch (notice) {
    case OnlineNotice::ConnectionLost: return "online_lost";
    case OnlineNotice::VersionMismatch: return "online_mismatch";
    case OnlineNotice::HostBusy: return "online_busy";
    case OnlineNotice::NoAnswer: return "online_noanswer";
    case OnlineNotice::OpponentLeft: return "online_left";
    case OnlineNotice::PortInUse: return "online_portinuse";
    case OnlineNotice::BadAddress: return "online_badaddress";
    case OnlineNotice::NotLocalAddress: return "online_notlocal";
    case OnlineNotice::None: break;
    }
    return nullptr;
}

const char* ReachTexture(OnlineReach reach)
{
    switch (reach) {
    case OnlineReach::Mapping: return "online_mapping";
    case OnlineReach::Mapped: return "online_mapped";
    case OnlineReach::Unmapped: return "online_unmapped";
    case OnlineReach::Meeting: return "online_meeting";
    case OnlineReach::Relayed: return "online_relayed";
    case OnlineReach::None: break;
    }
    return nullptr;
}

void DrawCaption()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    TextureManager->DrawTexture("caption_online", 10, 10, 0);
    glDisable(GL_ALPHA_TEST);
}

// A line the player typed or the game filled in, white on a dark field
// framed in white, readable over any part of the title picture.
void DrawTypedLine(const std::string& text, float centreY)
{
    const float left = 212, right = 812, top = centreY - 28, bottom = centreY + 28;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.9f);
    glBegin(GL_QUADS);
    glVertex3f(left - 2, bottom + 2, 0.05f);
    glVertex3f(left - 2, top - 2, 0.05f);
    glVertex3f(right + 2, top - 2, 0.05f);
    glVertex3f(right + 2, bottom + 2, 0.05f);
    glColor4f(0.02f, 0.04f, 0.12f, 0.85f);
    glVertex3f(left, bottom, 0.08f);
    glVertex3f(left, top, 0.08f);
    glVertex3f(right, top, 0.08f);
    glVertex3f(right, bottom, 0.08f);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    if (MainFont != nullptr)
        MainFont->DrawTextCentered(text, {512, centreY - 14, 0.1f}, 2.2f, true);
}

} // namespace

void TDworpMenu::DrawAddressPage()
{
    DrawCaption();
    TextureManager->DrawTextureCentered("online_address", 512, 330, 0.1f, 1);
    const bool lookingUp = LookingUp();
    DrawTypedLine(lookingUp ? FAddressText : FAddressText + "_", 440);
    if (lookingUp) {
        glColor4f(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        TextureManager->DrawTextureCentered("online_lookup", 512, 540, 0.1f, 1);
    }
    glDisable(GL_BLEND);
}

void TDworpMenu::DrawWaitingPage()
{
    DrawCaption();
    const TOnlineView& view = Game->FOnlineView;
    const char* reach = ReachTexture(view.Reach);
    // With a code or a word on how the match is reached, the page makes room for them.
    const bool more = !view.Code.empty() || reach != nullptr;
    const float top = more ? 200 : 330;
    TextureManager->DrawTextureCentered(FOnlineHosting ? "online_waiting" : "online_connecting", 512, top, 0.1f, 1);
    DrawTypedLine(FOnlineTarget, top + 110);
    if (!view.Code.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        TextureManager->DrawTextureCentered("online_code", 512, 400, 0.1f, 1);
        DrawTypedLine(view.Code, 470);
    }
    if (reach != nullptr) {
        glColor4f(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        TextureManager->DrawTextureCentered(reach, 512, 545, 0.1f, 1);
    }
    // A bar that keeps filling, step by step, shows the game has not stopped while it waits.
    const int64_t step = PictureState(Clock::Milliseconds()) % 4;
    const float phase = static_cast<float>(step + 1) / 4.0f;
    DrawProgressBar(MakeVector(412, more ? 590 : 520, 0.1f), 200, 12, 1.0f, phase);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TextureManager->DrawTextureCentered("online_cancel", 512, more ? 650 : 600, 0.1f, 1);
    glDisable(GL_BLEND);
}

void TDworpMenu::DrawNoticePage()
{
    DrawCaption();
    if (const char* texture = NoticeTexture(FNotice))
        TextureManager->DrawTextureCentered(texture, 512, 384, 0.1f, 1);
    glDisable(GL_BLEND);
}
