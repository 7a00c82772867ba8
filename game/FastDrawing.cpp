// The fast way to draw a well: the scenery copied from a picture drawn
// once, and every dworp a textured quad cut from a picture of its kind
// drawn once at its place from the real model. The cells animate exactly
// as in DrawPlayground, so the rules never see which way a frame was drawn.
#include "Dworpatron_Global.h"
#include "Well.h"

#include "BackBuffer.h"
#include "FastQuads.h"
#include "FrameCaches.h"
#include "ScenarioSet.h"
#include "WellSpace.h"
#include "glModelManager.h"
#include "gl3ds.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Reach of a dworp around its origin, in the well's units at scale 1 (the
// model's units), over every model a dworp is drawn with.
struct TDworpReach {
    float Min[3] = {-40.0f, -40.0f, -40.0f};
    float Max[3] = {40.0f, 40.0f, 40.0f};
};

TDworpReach MeasureReach(const std::string& detail)
{
    TDworpReach reach;
    if (!ModelManager)
        return reach;
    bool any = false;
    auto add = [&](const std::string& name, float grow) {
        const int index = ModelManager->IndexOf(name);
        if (index < 0)
            return;
        const TAll3DSMesh& model = ModelManager->Model(static_cast<size_t>(index));
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = model.FBoundsMin[axis] * grow, hi = model.FBoundsMax[axis] * grow;
            reach.Min[axis] = any ? std::min(reach.Min[axis], lo) : lo;
            reach.Max[axis] = any ? std::max(reach.Max[axis], hi) : hi;
        }
        any = true;
    };
    // The reflection layer is the body 5 % larger.
    add(detail + "_dworp_body", 1.05f);
    add(detail + "_dworp_eyes", 1.0f);
    add(detail + "_dworp_eyesc", 1.0f);
    add("dworp_black", 1.0f);
    return reach;
}

// Measured once per detail and set of models, not every frame.
const TDworpReach& ReachOf(const std::string& detail)
{
    static const TModelManager* manager = nullptr;
    static size_t count = 0;
    static std::string measured;
    static TDworpReach reach;
    const size_t models = ModelManager ? ModelManager->Count() : 0;
    if (manager != ModelManager || count != models || measured != detail) {
        manager = ModelManager;
        count = models;
        measured = detail;
        reach = MeasureReach(detail);
    }
    return reach;
}

// The model stands z up; the well is y up (a turn of -90° about x).
void ToWell(const TDworpReach& reach, int corner, float scale, double& x, double& y, double& z)
{
    const float mx = corner & 1 ? reach.Max[0] : reach.Min[0];
    const float my = corner & 2 ? reach.Max[1] : reach.Min[1];
    const float mz = corner & 4 ? reach.Max[2] : reach.Min[2];
    x = mx * scale;
    y = mz * scale;
    z = -my * scale;
}

// The pixels a dworp covers at each slot, around its origin's pixel, with
// one clear pixel around.
std::vector<TDworpImpostors::TPixelBox> SlotBoxes(const TWellView& view, const TDworpReach& reach)
{
    std::vector<TDworpImpostors::TPixelBox> boxes;
    for (int slot = 0; slot < SlotCount; ++slot) {
        float sx = 0, sy = 0, scale = 0;
        SlotPlace(slot, sx, sy, scale);
        const TWindowPoint origin = ProjectWellPoint(view, sx, sy, 0.0);
        const double ox = std::floor(origin.X), oy = std::floor(origin.Y);
        double left = 0, bottom = 0, right = 0, top = 0;
        // The next pair's picture holds both its dworps.
        const int dworps = slot == PreviewSlot ? 2 : 1;
        for (int k = 0; k < dworps; ++k)
            for (int corner = 0; corner < 8; ++corner) {
                double x = 0, y = 0, z = 0;
                ToWell(reach, corner, scale, x, y, z);
                const double dy = k == 0 ? 0.0 : PreviewY[1] - PreviewY[0];
                const TWindowPoint p = ProjectWellPoint(view, sx + x, sy + dy + y, z);
                left = std::min(left, p.X - ox);
                right = std::max(right, p.X - ox);
                bottom = std::min(bottom, p.Y - oy);
                top = std::max(top, p.Y - oy);
            }
        boxes.push_back({static_cast<int>(std::floor(left)) - 1, static_cast<int>(std::floor(bottom)) - 1,
            static_cast<int>(std::ceil(right)) + 1, static_cast<int>(std::ceil(top)) + 1});
    }
    return boxes;
}

// How near the camera a dworp of scale 1 reaches, in the well's units.
float FrontOf(const TDworpReach& reach) { return -reach.Min[1]; }

std::vector<TImpostorQuad> quads;
std::vector<size_t> order;

// Where two dworps overlap on screen, the one nearer the camera's axis is
// in front, and of two as near the one drawn later. The pictures are flat,
// so that one is moved nearer by a step of the depth buffer for each dworp
// farther out.
void LayerByAxisDistance()
{
    order.resize(quads.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return quads[a].Off > quads[b].Off; });
    for (size_t rank = 0; rank < order.size(); ++rank)
        quads[order[rank]].Depth -= 2e-7 * static_cast<double>(rank);
}

// Where a dworp's picture goes in the viewport.
void QuadCorners(const TImpostorQuad& q, double& x0, double& y0, double& x1, double& y1)
{
    const TDworpImpostors::TTile& tile = *q.Tile;
    // The box as the frame shows it at the tile's own slot: the origin's
    // pixel, and the texels around it.
    const double ox = std::floor(tile.OriginX), oy = std::floor(tile.OriginY);
    const TDworpImpostors::TPixelBox& box = tile.Box;
    if (q.Scale == 1.0f) {
        // Moved by whole pixels, so that texels meet pixels one to one.
        const double sx = ox + std::round(q.X - tile.OriginX), sy = oy + std::round(q.Y - tile.OriginY);
        x0 = sx + box.Left;
        y0 = sy + box.Bottom;
        x1 = sx + box.Right + 1;
        y1 = sy + box.Top + 1;
    } else {
        x0 = q.X + q.Scale * (ox + box.Left - tile.OriginX);
        y0 = q.Y + q.Scale * (oy + box.Bottom - tile.OriginY);
        x1 = q.X + q.Scale * (ox + box.Right + 1 - tile.OriginX);
        y1 = q.Y + q.Scale * (oy + box.Top + 1 - tile.OriginY);
    }
}

void EmitQuad(const TImpostorQuad& q)
{
    constexpr double Page = TDworpImpostors::PageSize;
    const TDworpImpostors::TTile& tile = *q.Tile;
    const TDworpImpostors::TPixelBox& box = tile.Box;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    QuadCorners(q, x0, y0, x1, y1);
    const auto z = static_cast<float>(1.0 - 2.0 * q.Depth);
    const auto s0 = static_cast<float>((tile.CentreX + box.Left) / Page);
    const auto s1 = static_cast<float>((tile.CentreX + box.Right + 1) / Page);
    const auto t0 = static_cast<float>((tile.CentreY + box.Bottom) / Page);
    const auto t1 = static_cast<float>((tile.CentreY + box.Top + 1) / Page);
    glTexCoord2f(s0, t0);
    glVertex3f(static_cast<float>(x0), static_cast<float>(y0), z);
    glTexCoord2f(s1, t0);
    glVertex3f(static_cast<float>(x1), static_cast<float>(y0), z);
    glTexCoord2f(s1, t1);
    glVertex3f(static_cast<float>(x1), static_cast<float>(y1), z);
    glTexCoord2f(s0, t1);
    glVertex3f(static_cast<float>(x0), static_cast<float>(y1), z);
}

bool Reaches(const TImpostorQuad& q, const TPixelRect& part)
{
    const TPixelRect r = QuadRect(q);
    return r.Left < part.Right && part.Left < r.Right && r.Bottom < part.Top && part.Bottom < r.Top;
}

} // namespace

const std::vector<TImpostorQuad>& WellQuads() { return quads; }

TPixelRect QuadRect(const TImpostorQuad& quad)
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    QuadCorners(quad, x0, y0, x1, y1);
    return {static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
        static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
}

void DrawWellQuads(const TWellView& view, const TDworpImpostors& impostors, const TPixelRect* part)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, view.Width, 0.0, view.Height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDepthMask(GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // Dworps at full size copy their texels (the cheaper filter); shrinking
    // and popping ones are filtered. Their depth orders them, not the order drawn.
    const bool anyScaled = std::any_of(quads.begin(), quads.end(), [](const TImpostorQuad& q) { return q.Scale != 1.0f; });
    for (const bool scaled : {false, true}) {
        if (scaled && !anyScaled)
            break;
        const GLint filter = scaled ? GL_LINEAR : GL_NEAREST;
        for (int p = 0; p < impostors.PageCount(); ++p) {
            const auto drawn = [&](const TImpostorQuad& q) {
                return q.Tile->Page == p && (q.Scale != 1.0f) == scaled && (!part || Reaches(q, *part));
            };
            // Each page bound costs the software renderer a state change.
            if (std::none_of(quads.begin(), quads.end(), drawn))
                continue;
            glBindTexture(GL_TEXTURE_2D, impostors.PageTexture(p));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glBegin(GL_QUADS);
            for (const TImpostorQuad& q : quads)
                if (drawn(q))
                    EmitQuad(q);
            glEnd();
        }
    }
    glDisable(GL_ALPHA_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

TFrameCaches& TDworpatron::DrawCaches()
{
    if (!FFrameCaches)
        FFrameCaches = DrawingPtr<TFrameCaches>(new TFrameCaches(), [](TFrameCaches* caches) { delete caches; });
    return *FFrameCaches;
}

void TDworpatron::ReleaseDrawCaches()
{
    FFrameCaches.reset();
    FBackBuffer.reset();
}

void TDworpatron::InvalidateDrawCaches()
{
    if (FFrameCaches)
        FFrameCaches->Invalidate();
}

void TDworpatron::DrawWell(int p, const TWellView& view)
{
    // A minimised window shows nothing; its cells still animate.
    const bool seen = view.Width > 0 && view.Height > 0;
    if (!FastDraw || !seen || !DrawPlaygroundFast(FPlayground[p], FPair[p], FNextColours[p], view))
        DrawPlayground(FPlayground[p], FPair[p], FNextColours[p]);
}

bool TDworpatron::DrawPlaygroundFast(
    TPlayGround& playground, TFallingPair pair, const uint8_t (&next)[2], const TWellView& view)
{
    TFrameCaches& caches = DrawCaches();
    if (!PrepareFastWell(view) || !caches.CopyScenery(view.X, view.Y))
        return false;
    CollectWellPictures(playground, pair, next, view);
    DrawWellQuads(view, caches.Impostors());
    caches.AfterScenery().Apply();
    return true;
}

TFrameCacheKey TDworpatron::FastDrawKey(const TWellView& view) const
{
    const TDworpScenarioSet* set = CurrentScenarioSet();
    return {set, set ? set->Generation : 0, TwoPlayer ? DetailMP : DetailSP, Language, view.Width, view.Height,
        view.Aspect, FullScreen, ColourMarks};
}

bool TDworpatron::PrepareFastWell(const TWellView& view)
{
    const TFrameCacheKey key = FastDrawKey(view);
    const TDworpReach& reach = ReachOf(key.Detail);
    return DrawCaches().Prepare(
        key, [&] { return SlotBoxes(view, reach); }, [&] { DrawSceneryLikeAFrame(view.Aspect); });
}

void TDworpatron::CollectWellPictures(
    TPlayGround& playground, TFallingPair pair, const uint8_t (&next)[2], const TWellView& view)
{
    TFrameCaches& caches = DrawCaches();
    // The cells blink and vanish as DrawPlayground makes them, in its order.
    const float front = FrontOf(ReachOf(TwoPlayer ? DetailMP : DetailSP));
    TDworpImpostors& impostors = caches.Impostors();
    const auto draw = [this](int slot, int kind) { DrawDworpPicture(slot, kind); };
    quads.clear();
    auto add = [&](TImpostorPick pick, int slot, float x, float y, float scale) {
        if (pick.Kind < 0)
            return;
        const TWindowPoint origin = ProjectWellPoint(view, x, y, 0.0);
        const TWindowPoint nearest = ProjectWellPoint(view, x, y, front * scale * pick.Scale);
        quads.push_back({&impostors.Tile(slot, pick.Kind, draw), origin.X, origin.Y, pick.Scale, nearest.Depth,
            std::hypot(x - 2.5, y + 6.0)});
    };
    for (size_t c = 0; c < playground.size(); ++c)
        for (size_t r = 0; r < playground[c].size(); ++r) {
            TCell& cell = playground[c][r];
            if (cell.Colour == 0)
                continue;
            const float size = cell.Vanish >= 0.01 ? cell.Vanish : 1.0f;
            if (!AnimateCell(cell, PlayerOf(playground)))
                continue;
            const auto column = static_cast<int>(c), row = static_cast<int>(r);
            add(PickCellImpostor(cell.Colour, cell.Blink, size), CellSlot(column, row), static_cast<float>(c),
                -static_cast<float>(r), DworpScale);
        }
    if (!GameOver) {
        float at[2][2];
        PairOffsets(pair, at);
        for (int k = 0; k < 2; ++k)
            add(PickPairImpostor(pair.Colours[k], pair.Appear), NearestSlot(at[k][0], at[k][1]), at[k][0], at[k][1],
                DworpScale);
    }
    add(PickPreviewImpostor(next), PreviewSlot, PreviewX, PreviewY[0], PreviewScale);

    LayerByAxisDistance();
}

// The scenery as DrawPlayground leaves it to be drawn: the camera placed,
// the light set, after the last dworp's reflection layer.
void TDworpatron::DrawSceneryLikeAFrame(double aspect)
{
    const TDworpScenarioSet* set = CurrentScenarioSet();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, aspect, 1.0, 256.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 6.0f, -20.0f);
    SetUpSceneLight();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    if (set && set->SceneryList != 0)
        glCallList(set->SceneryList);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// One dworp of a kind at a slot (both of the next pair at its slot), as
// DrawPlayground draws it there.
void TDworpatron::DrawDworpPicture(int slot, int kind)
{
    SetUpSceneLight();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glDisable(GL_FOG);
    glTranslatef(-2.5f, 0.0f, 0.0f);
    auto place = [](float x, float y, float scale) {
        glTranslatef(x, y, 0.0f);
        glScalef(scale, scale, scale);
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    };
    if (slot == PreviewSlot) {
        int colours[2] = {0, 0};
        PreviewLook(kind, colours[0], colours[1]);
        for (int k = 0; k < 2; ++k) {
            glPushMatrix();
            place(PreviewX, PreviewY[k], PreviewScale);
            DrawDworp(colours[k], false);
            glPopMatrix();
        }
        return;
    }
    float x = 0, y = 0, scale = 0;
    SlotPlace(slot, x, y, scale);
    place(x, y, scale);
    int colourIndex = 0;
    bool closedEyes = false;
    ImpostorLook(kind, colourIndex, closedEyes);
    DrawDworp(colourIndex, closedEyes);
}
