// The wells of a large frame: kept as a picture at the screen's size and
// drawn anew only where a dworp changed; the effects, the seam and the
// bands' texts at the screen's size over it. The cells animate exactly as
// on the other paths.
#include "Dworpatron_Global.h"

#include "FastQuads.h"
#include "FrameCaches.h"
#include "FrameViews.h"
#include "ScenarioSet.h"
#include "glFont.h"

#include <GL/gl.h>

#include <string>

namespace {

void SetView(const TWellView& view, int x, int y)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(view.X + x, view.Y + y, view.Width, view.Height);
}

bool Seen(const TWellPlace (&places)[2], int wells)
{
    for (int i = 0; i < wells; ++i)
        if (places[i].View.Width <= 0 || places[i].View.Height <= 0)
            return false;
    return true;
}

} // namespace

bool TDworpatron::DrawWellsKept(const TPictureArea& area)
{
    FBandsComposed = false;
    if (!FastDraw || static_cast<long long>(area.Width) * area.Height <= KeptWellsAbove)
        return false;
    TWellPlace wells[2];
    const int count = WellPlaces({0, 0, area.Width, area.Height}, TwoPlayer, wells);
    TFrameCaches& caches = DrawCaches();
    TWellsPicture& kept = caches.Kept();
    if (!Seen(wells, count) || !caches.Usable() || !kept.Prepare(area.Width, area.Height))
        return false;
    kept.Begin();
    // What can fail comes before the cells animate, so that a context
    // without the pictures draws the frame the usual way instead.
    const TWellView& first = wells[0].View;
    if (!PrepareFastWell(first) || (caches.CopyUnchecked() && !caches.CopyScenery(first.X, first.Y))) {
        kept.Cancel();
        return false;
    }
    for (int i = 0; i < count; ++i)
        DrawKeptWell(i, wells[i]);
    caches.AfterScenery().Apply();
    kept.Finish(area.X, area.Y);

    // The effects hold text: drawn at the screen's size each frame.
    for (int i = 0; i < count; ++i) {
        SetView(wells[i].View, area.X, area.Y);
        PlaceCamera(wells[i].View.Aspect);
        DrawWellEffects(wells[i].Player);
        glEnable(GL_CULL_FACE);
    }
    if (TwoPlayer)
        DrawKeptBands(area);
    return true;
}

// The well's dworps collected (the cells animating), and drawn where they
// changed over the scenery put back there.
void TDworpatron::DrawKeptWell(int i, const TWellPlace& well)
{
    const TWellView& view = well.View;
    SetView(view, 0, 0);
    PlaceCamera(view.Aspect);
    const int p = well.Player;
    CollectWellPictures(FPlayground[p], FPair[p], FNextColours[p], view);
    TFrameCaches& caches = DrawCaches();
    for (const TPixelRect& part : caches.Kept().Changes(i, view, WellQuads(), caches.Builds())) {
        caches.CopyScenery(view.X, view.Y, &part);
        glEnable(GL_SCISSOR_TEST);
        glScissor(view.X + part.Left, view.Y + part.Bottom, part.Right - part.Left, part.Top - part.Bottom);
        DrawWellQuads(view, caches.Impostors(), &part);
        glDisable(GL_SCISSOR_TEST);
    }
}

// The bands with the scores come from their picture, drawn anew when what
// they show changes; the seam goes over the wells between them.
void TDworpatron::DrawKeptBands(const TPictureArea& area)
{
    TWellsPicture& kept = DrawCaches().Kept();
    const TDworpScenarioSet* set = CurrentScenarioSet();
    FBandsKey.clear();
    FBandsKey += std::to_string(set ? set->TwoPlayerBackground : 0);
    FBandsKey += ' ';
    FBandsKey += std::to_string(reinterpret_cast<uintptr_t>(MainFont));
    // The seam's faintest edge is tested away while the effects leave alpha
    // testing on.
    GLint alphaFunc = 0;
    GLfloat alphaRef = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
    FBandsKey += glIsEnabled(GL_ALPHA_TEST) ? " alpha " + std::to_string(alphaFunc) + ' ' + std::to_string(alphaRef)
                                           : " opaque";
    FBandsKey += '\n';
    BandTextsKey(FBandsKey);
    auto hud = [](int width, int height) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glViewport(0, 0, width, height);
        glCullFace(GL_FRONT);
        BeginHud();
    };
    if (!kept.BandsShow(FBandsKey))
        kept.DrawBands(
            FBandsKey,
            [&] {
                hud(area.Width, area.Height);
                return DrawStrips();
            },
            [&] {
                DrawSeam();
                DrawBandTexts();
            });
    int bottom = 0, top = 0;
    if (!kept.BetweenBands(bottom, top))
        return;
    kept.CopyBands(area.X, area.Y);
    hud(area.Width, area.Height);
    glViewport(area.X, area.Y, area.Width, area.Height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.X, area.Y + bottom, area.Width, top - bottom);
    DrawSeam();
    glDisable(GL_SCISSOR_TEST);
    FBandsComposed = true;
}
