/*
 * Renders single dworps into an offscreen scratch buffer and packs the results into shared texture
 * pages. Reset fixes the view, the boxes and the scenery, and has to come before the first Tile
 * call. Tile then draws on demand: Place reserves room, the scenery's depth is copied in, the
 * caller's function draws the dworp, MarkCovered turns its alpha into a mask, and the scratch is
 * copied to the page. Later calls for the same slot and kind return the stored tile.
 */
#include "DworpImpostors.h"

#include "SceneryPicture.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

void TDworpImpostors::Reset(const TWellView& view, const std::vector<TPixelBox>& boxes, const TSceneryPicture& scenery)
{
    FView = view;
    FBoxes = boxes;
    FScenery = &scenery;
    // A fresh TTile has Page -1, which Tile reads as not yet drawn. The vector changes size
    // nowhere else, so references from Tile hold until the next Reset.
    FTiles.assign(static_cast<size_t>(SlotCount * MostKinds), TTile{});
    FTileCount = 0;
    FPage = FShelfX = FShelfY = FShelfHeight = 0;
    PrepareScratch();
}

// Big enough for the largest tile, with the scenery's depth format (its
// depth is copied in).
void TDworpImpostors::PrepareScratch()
{
    // Starting at 1 keeps the buffers from having no size when there are no boxes.
    int width = 1, height = 1;
    for (const TPixelBox& box : FBoxes) {
        width = std::max(width, box.Width());
        height = std::max(height, box.Height());
    }
    const unsigned format = FScenery->DepthFormat();
    // A scratch that is larger than needed is kept, since DrawTile uses only its lower left
    // corner. A change of depth format forces a new one even if the size fits.
    if (FScratch.Name() != 0 && width <= FScratchWidth && height <= FScratchHeight && format == FScratchDepthFormat)
        return;
    FScratchWidth = width;
    FScratchHeight = height;
    FScratchDepthFormat = format;
    FScratch = GLHandles::NewFramebuffer();
    FScratchColour = GLHandles::NewRenderbuffer();
    FScratchDepth = GLHandles::NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, FScratchColour.Name());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, FScratchDepth.Name());
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const TFramebufferScope scope;
    glBindFramebuffer(GL_FRAMEBUFFER, FScratch.Name());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FScratchColour.Name());
    // A packed depth and stencil format goes to the combined attachment point; a pure depth format
    // goes to the depth point.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
        format == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
        FScratchDepth.Name());
}

const TDworpImpostors::TTile& TDworpImpostors::Tile(int slot, int kind, const DrawDworpFunction& draw)
{
    TTile& tile = FTiles[static_cast<size_t>(slot * MostKinds + kind)];
    if (tile.Page < 0)
        DrawTile(tile, slot, kind, draw);
    return tile;
}

// Tiles go side by side on shelves, shelf over shelf, page after page.
void TDworpImpostors::Place(TTile& tile, const TPixelBox& box)
{
    const int width = box.Width(), height = box.Height();
    // With tiles 100 wide, five end at 500; a sixth would reach 600, past 512, so it opens a new
    // shelf above the tallest tile of this one.
    if (FShelfX + width > PageSize) {
        FShelfY += FShelfHeight;
        FShelfX = FShelfHeight = 0;
    }
    if (FShelfY + height > PageSize) {
        ++FPage;
        FShelfX = FShelfY = FShelfHeight = 0;
    }
    // FPage moves on by at most one per call, so one new texture is enough. After a Reset it
    // starts at 0 again and existing pages are reused.
    if (FPage >= PageCount()) {
        FPages.push_back(GLHandles::NewTexture());
        glBindTexture(GL_TEXTURE_2D, FPages.back().Name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, PageSize, PageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    tile.Page = FPage;
    tile.Box = box;
    // The origin may lie inside the tile: with FShelfX 100 and Left -20 it is at 120, and adding
    // Left gives back the tile's edge at 100.
    tile.CentreX = FShelfX - box.Left;
    tile.CentreY = FShelfY - box.Bottom;
    FShelfX += width;
    FShelfHeight = std::max(FShelfHeight, height);
}

void TDworpImpostors::DrawTile(TTile& tile, int slot, int kind, const DrawDworpFunction& draw)
{
    const TPixelBox& box = FBoxes[static_cast<size_t>(slot)];
    Place(tile, box);
    ++FTileCount;
    float x = 0, y = 0, scale = 0;
    SlotPlace(slot, x, y, scale);
    const TWindowPoint origin = ProjectWellPoint(FView, x, y, 0.0);
    tile.OriginX = origin.X;
    tile.OriginY = origin.Y;
    // The frame's pixel (px, py) is the scratch's (px + dx, py + dy), so
    // that the box lies in the scratch's corner.
    const int dx = -box.Left - static_cast<int>(std::floor(origin.X));
    // With origin.Y 300.6 and Bottom -20, dy is 20 - 300 = -280, so the frame's row 280 becomes
    // row 0. The shift is whole pixels, which keeps the fraction .6 and thus the same
    // rasterisation as in the frame.
    const int dy = -box.Bottom - static_cast<int>(std::floor(origin.Y));

    const TFramebufferScope scope;
    glBindFramebuffer(GL_FRAMEBUFFER, FScratch.Name());
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, box.Width(), box.Height());
    // The clear must come before the scenery's depth is copied in, or it would wipe that out. The
    // scissor box limits it to the tile's area.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CopySceneryDepth(box, dx, dy);
    // The viewport keeps the frame's full size and is only moved, so the projection yields the
    // frame's own pixels.
    glViewport(dx, dy, FView.Width, FView.Height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, FView.Aspect, 1.0, 256.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 6.0f, -20.0f);
    draw(slot, kind);
    // MarkCovered overwrites both current matrices, so it has to run before the two pops that
    // bring the caller's back.
    MarkCovered(box);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, PageTexture(tile.Page));
    // This reads from the bound read framebuffer, which must be the scratch at this point.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, tile.CentreX + box.Left, tile.CentreY + box.Bottom, 0, 0, box.Width(),
        box.Height());
}

// The frame draws the scenery after the dworps, so that what of it stands
// in front of a dworp hides that part: its depth is where the tile lies in
// the frame.
void TDworpImpostors::CopySceneryDepth(const TPixelBox& box, int dx, int dy)
{
    // Clips to the frame pixels that both the box and the scenery picture hold. With dx -280 and a
    // box 41 wide, x runs from 280 up to 321; with dx 5 the box starts left of the picture and x0
    // stays 0.
    const int x0 = std::max(-dx, 0), y0 = std::max(-dy, 0);
    const int x1 = std::min(box.Width() - dx, FScenery->Width());
    const int y1 = std::min(box.Height() - dy, FScenery->Height());
    // Without an overlap the cleared depth stands, so nothing hides the dworp.
    if (x0 >= x1 || y0 >= y1)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FScenery->Framebuffer());
    // Depth can be blitted only with GL_NEAREST and between equal depth formats. Source and target
    // are the same size, so each value is copied unscaled.
    glBlitFramebuffer(x0, y0, x1, y1, x0 + dx, y0 + dy, x1 + dx, y1 + dy, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // The blit needed the scenery as read framebuffer; DrawTile's final copy needs the scratch
    // there again.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FScratch.Name());
}

// Alpha 1 wherever the dworp was drawn. Every fragment of it leaves an
// alpha above 0 (its reflection layer alone a quarter), so three doublings
// of the alpha make its coverage.
void TDworpImpostors::MarkCovered(const TPixelBox& box)
{
    // With this viewport and identity matrices, the quad from -1 to 1 covers exactly the box.
    glViewport(0, 0, box.Width(), box.Height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // The quad's alpha of 1 times the stored alpha is added to the stored alpha, which doubles it
    // up to the limit of 1: 0.25 becomes 0.5, then 1, and stays there. An alpha of 0 remains 0.
    glBlendFunc(GL_DST_ALPHA, GL_ONE);
    // Only alpha is written, so the dworp's colours survive the white quads.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int doubling = 0; doubling < 3; ++doubling) {
        glBegin(GL_QUADS);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(1.0f, -1.0f);
        glVertex2f(1.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Blending ends up off, depth test and culling on, whatever they were before. Lighting,
    // texturing, fog and alpha test stay off, so later drawing must enable what it needs.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}
