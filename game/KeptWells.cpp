// The wells of a large frame: kept as a picture at the screen's size and
// drawn anew only where a dworp changed; the effects, the seam and the
// bands' texts at the screen's size over it. Where the window's back buffer
// still holds the frame shown last, only what changed goes into it. The
// cells animate exactly as on the other paths.
#include "Dworpatron_Global.h"

#include "BackBuffer.h"
#include "Dworpatron_FX.h"
#include "FastQuads.h"
#include "FrameCaches.h"
#include "FrameViews.h"
#include "ScenarioSet.h"
#include "glFont.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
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

// The pixels of the view a flat square of the well's space covers: around
// (x, y) at z, `reach` to each side, and `down` further below.
TPixelRect Covered(const TWellView& view, double x, double y, double z, double reach, double down)
{
    double left = view.Width, bottom = view.Height, right = 0, top = 0;
    for (const double cx : {x - reach, x + reach})
        for (const double cy : {y - reach - down, y + reach}) {
            const TWindowPoint p = ProjectWellPoint(view, cx, cy, z);
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            bottom = std::min(bottom, p.Y);
            top = std::max(top, p.Y);
        }
    // A pixel around for the edges.
    return ClipRect({static_cast<int>(std::floor(left)) - 2 + view.X, static_cast<int>(std::floor(bottom)) - 2 + view.Y,
                        static_cast<int>(std::ceil(right)) + 2 + view.X, static_cast<int>(std::ceil(top)) + 2 + view.Y},
        view.X, view.Y, view.X + view.Width, view.Y + view.Height);
}

// Where a player's effects draw, relative to the picture.
void EffectRects(int p, const TWellView& view, std::vector<TPixelRect>& rects)
{
    for (const TStarParticle& s : StarParticles[p]->FParticles)
        // Turned, the square reaches its half diagonal.
        if (const TPixelRect r = Covered(view, s.Position.x, s.Position.y, 0.0, s.Size * 0.71, 0.0); !r.Empty())
            rects.push_back(r);
    const TTexFont* font = TextParticles[p]->FFont;
    if (!font)
        return;
    for (const TTextParticle& t : TextParticles[p]->FParticles) {
        // Glyphs 16 units high, drawn downwards from the position.
        const double size = 0.06 * t.Scale;
        const double width = font->TextWidth(t.Text) * size;
        const TPixelRect r = Covered(view, t.Position.x + width / 2, t.Position.y, t.Position.z,
            std::max(width / 2, 8 * size) + 0.1, 16 * size);
        if (!r.Empty())
            rects.push_back(r);
    }
}

// The seam's columns from `bottom` to before `top`, with a pixel around.
TPixelRect SeamColumns(int width, int bottom, int top)
{
    return {static_cast<int>(std::floor(width * 312.0 / 640.0)) - 1, bottom,
        static_cast<int>(std::ceil(width * 328.0 / 640.0)) + 1, top};
}

// The single player's panel of scores (and story): from x 475 and y 430
// (385 with the story) of the display's 640 × 480 to its corner, with a
// pixel around.
TPixelRect PanelRect(int width, int height, bool story)
{
    const double top = story ? 385.0 : 430.0;
    return {static_cast<int>(std::floor(width * 475.0 / 640.0)) - 2, 0, width,
        std::min(height, static_cast<int>(std::ceil(height * (480.0 - top) / 480.0)) + 2)};
}

} // namespace

TBackBuffer& TDworpatron::WindowBackBuffer()
{
    if (!FBackBuffer)
        FBackBuffer = DrawingPtr<TBackBuffer>(new TBackBuffer(), [](TBackBuffer* buffer) { delete buffer; });
    return *FBackBuffer;
}

bool TDworpatron::KeepsWells(const TPictureArea& area) const
{
    return FastDraw && static_cast<long long>(area.Width) * area.Height > KeptWellsAbove;
}

void TDworpatron::ClearForFrame(const TPictureArea& area)
{
    FStillShown = KeepsWells(area) && FFrameCaches && FFrameCaches->Usable() && FBackBuffer && FBackBuffer->Kept() &&
        FFrameCaches->Kept().ShownBefore(FBackBuffer->Serial(), area.X, area.Y) && !FBackBuffer->DrewOverLastFrame();
    // A whole clear is the software renderer's cheapest: clearing only the
    // bars would cost more than the picture it spares.
    if (!FStillShown)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void TDworpatron::CountOverlays()
{
    if (FKeptThisFrame && FBackBuffer)
        FBackBuffer->CountFromHere();
}

bool TDworpatron::DrawWellsKept(const TPictureArea& area)
{
    FBandsComposed = false;
    FKeptThisFrame = false;
    // A frame that kept the window's picture has not cleared it: whatever
    // else draws the frame needs it cleared.
    const bool shown = FStillShown;
    FStillShown = false;
    auto drawnElsewhere = [shown] {
        if (shown)
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return false;
    };
    if (!KeepsWells(area))
        return drawnElsewhere();
    TWellPlace wells[2];
    const int count = WellPlaces({0, 0, area.Width, area.Height}, TwoPlayer, wells);
    TFrameCaches& caches = DrawCaches();
    TWellsPicture& kept = caches.Kept();
    if (!Seen(wells, count) || !caches.Usable() || !kept.Prepare(area.Width, area.Height))
        return drawnElsewhere();
    kept.Begin();
    // What can fail comes before the cells animate, so that a context
    // without the pictures draws the frame the usual way instead.
    const TWellView& first = wells[0].View;
    if (!PrepareFastWell(first) || (caches.CopyUnchecked() && !caches.CopyScenery(first.X, first.Y))) {
        kept.Cancel();
        return drawnElsewhere();
    }
    FKeptChanges.clear();
    for (int i = 0; i < count; ++i)
        DrawKeptWell(i, wells[i]);
    caches.AfterScenery().Apply();
    int bottom = 0, top = area.Height;
    const bool bands = TwoPlayer && kept.BetweenBands(bottom, top);
    FEffectRects.clear();
    for (int i = 0; i < count; ++i)
        EffectRects(wells[i].Player, wells[i].View, FEffectRects);
    if (shown) {
        // What the wells, the effects of this frame and those of the frame
        // shown last changed, between the bands.
        FKeptChanges.insert(FKeptChanges.end(), FEffectRects.begin(), FEffectRects.end());
        FKeptChanges.insert(FKeptChanges.end(), FLastEffectRects.begin(), FLastEffectRects.end());
        // The seam goes over the effects, which may leave its faintest edge
        // tested away now and not before: it is drawn anew each frame.
        if (bands)
            FKeptChanges.push_back(SeamColumns(area.Width, bottom, top));
        // The single player's panel is drawn over the well each frame.
        if (!TwoPlayer)
            FKeptChanges.push_back(PanelRect(area.Width, area.Height, FStory.Active));
        for (TPixelRect& r : FKeptChanges)
            r = ClipRect(r, 0, bottom, area.Width, top);
        std::erase_if(FKeptChanges, [](const TPixelRect& r) { return r.Empty(); });
        MergeOverlapping(FKeptChanges);
        kept.Finish(area.X, area.Y, &FKeptChanges);
        if (!TwoPlayer) {
            // The panel is depth-tested against the depth it left last time.
            const TPixelRect panel = PanelRect(area.Width, area.Height, FStory.Active);
            glEnable(GL_SCISSOR_TEST);
            glScissor(area.X + panel.Left, area.Y + panel.Bottom, panel.Right - panel.Left, panel.Top - panel.Bottom);
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
    } else {
        kept.Finish(area.X, area.Y);
    }

    // The effects hold text: drawn at the screen's size each frame, under
    // the bands as they always were.
    if (bands) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.X, area.Y + bottom, area.Width, top - bottom);
    }
    for (int i = 0; i < count; ++i) {
        SetView(wells[i].View, area.X, area.Y);
        PlaceCamera(wells[i].View.Aspect);
        DrawWellEffects(wells[i].Player);
        glEnable(GL_CULL_FACE);
    }
    glDisable(GL_SCISSOR_TEST);
    if (TwoPlayer)
        DrawKeptBands(area, shown);
    FKeptThisFrame = FBackBuffer && FBackBuffer->Kept();
    if (FKeptThisFrame) {
        kept.Shown(FBackBuffer->Serial(), area.X, area.Y);
        FLastEffectRects.swap(FEffectRects);
        // The single player's head-up display starts counting after its panel.
        if (TwoPlayer)
            FBackBuffer->CountFromHere();
    }
    return true;
}

// The well's dworps collected (the cells animating), and drawn where they
// changed over the scenery put back there; the parts, relative to the
// picture, go to FKeptChanges.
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
        FKeptChanges.push_back({view.X + part.Left, view.Y + part.Bottom, view.X + part.Right, view.Y + part.Top});
    }
}

// The bands with the scores come from their picture, drawn anew when what
// they show changes. The seam goes over them and the wells each frame, as
// the effects leave it to be drawn, where the frame is drawn anew
// (`shown`: the seam's columns).
void TDworpatron::DrawKeptBands(const TPictureArea& area, bool shown)
{
    TWellsPicture& kept = DrawCaches().Kept();
    const TDworpScenarioSet* set = CurrentScenarioSet();
    const std::string stripsKey = std::to_string(set ? set->TwoPlayerBackground : 0);
    FBandsKey.clear();
    FBandsKey += stripsKey;
    FBandsKey += ' ';
    FBandsKey += std::to_string(reinterpret_cast<uintptr_t>(MainFont));
    FBandsKey += '\n';
    BandTextsKey(FBandsKey);
    auto hud = [](int width, int height) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glViewport(0, 0, width, height);
        glCullFace(GL_FRONT);
        BeginHud();
    };
    bool drawn = false;
    if (!kept.BandsShow(FBandsKey)) {
        kept.DrawBands(
            stripsKey, FBandsKey,
            [&] {
                hud(area.Width, area.Height);
                return DrawStrips();
            },
            [&] {
                hud(area.Width, area.Height);
                DrawBandTexts();
            });
        drawn = true;
    }
    int bottom = 0, top = 0;
    if (!kept.BetweenBands(bottom, top))
        return;
    const TPixelRect seam = SeamColumns(area.Width, 0, area.Height);
    if (drawn || !shown)
        kept.CopyBands(area.X, area.Y);
    else
        kept.CopyBands(area.X, area.Y, seam.Left, seam.Right);
    hud(area.Width, area.Height);
    glViewport(area.X, area.Y, area.Width, area.Height);
    if (shown) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.X + seam.Left, area.Y, seam.Right - seam.Left, area.Height);
    }
    DrawSeam();
    glDisable(GL_SCISSOR_TEST);
    FBandsComposed = true;
}
