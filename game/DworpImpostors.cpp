#include "DworpImpostors.h"

#include "SceneryPicture.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

int TileSizeFor(const std::vector<TDworpImpostors::TPixelBox>& boxes)
{
    int reach = 1;
    for (const TDworpImpostors::TPixelBox& box : boxes)
        reach = std::max({reach, -box.Left, -box.Bottom, box.Right, box.Top});
    return 2 * reach + 2;
}

} // namespace

TDworpImpostors::TDworpImpostors(
    const TWellView& view, const std::vector<TPixelBox>& boxes, const TSceneryPicture& scenery)
    : FView(view), FBoxes(boxes), FScenery(scenery), FTileSize(TileSizeFor(boxes)), FTilesPerRow(PageSize / FTileSize),
      FTiles(static_cast<size_t>(SlotCount * MostKinds)), FFramebuffer(GLHandles::NewFramebuffer()),
      FDepth(GLHandles::NewRenderbuffer())
{
    glBindRenderbuffer(GL_RENDERBUFFER, FDepth.Name());
    // The scenery's depth is copied in, which needs the same format.
    const GLenum format = scenery.DepthFormat();
    glRenderbufferStorage(GL_RENDERBUFFER, format, PageSize, PageSize);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const TFramebufferScope scope;
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer.Name());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
        format == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
        FDepth.Name());
}

const TDworpImpostors::TTile& TDworpImpostors::Tile(int slot, int kind, const DrawDworpFunction& draw)
{
    TTile& tile = FTiles[static_cast<size_t>(slot * MostKinds + kind)];
    if (tile.Page < 0)
        DrawTile(tile, slot, kind, draw);
    return tile;
}

void TDworpImpostors::DrawTile(TTile& tile, int slot, int kind, const DrawDworpFunction& draw)
{
    const int perPage = FTilesPerRow * FTilesPerRow;
    const int index = FTileCount++;
    const TFramebufferScope scope;
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer.Name());
    if (index / perPage >= PageCount()) {
        FPages.push_back(GLHandles::NewTexture());
        glBindTexture(GL_TEXTURE_2D, FPages.back().Name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, PageSize, PageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FPages.back().Name(), 0);
        // Filtering at a tile's edge reaches into its neighbours: keep them clear.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    tile.Page = index / perPage;
    const int left = index % perPage % FTilesPerRow * FTileSize;
    const int bottom = index % perPage / FTilesPerRow * FTileSize;
    tile.CentreX = left + FTileSize / 2;
    tile.CentreY = bottom + FTileSize / 2;
    tile.Box = FBoxes[static_cast<size_t>(slot)];
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, PageTexture(tile.Page), 0);

    float x = 0, y = 0, scale = 0;
    SlotPlace(slot, x, y, scale);
    const TWindowPoint origin = ProjectWellPoint(FView, x, y, 0.0);
    tile.OriginX = origin.X;
    tile.OriginY = origin.Y;
    // The frame's pixel (px, py) lands on the page's (px + dx, py + dy).
    const int dx = tile.CentreX - static_cast<int>(std::floor(origin.X));
    const int dy = tile.CentreY - static_cast<int>(std::floor(origin.Y));

    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, FTileSize, FTileSize);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CopySceneryDepth(left, bottom, dx, dy);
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
    MarkCovered(left, bottom);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_SCISSOR_TEST);
}

// The frame draws the scenery after the dworps, so that what of it stands
// in front of a dworp hides that part: its depth is where the tile lies in
// the frame.
void TDworpImpostors::CopySceneryDepth(int left, int bottom, int dx, int dy)
{
    const int x0 = std::max(left - dx, 0), y0 = std::max(bottom - dy, 0);
    const int x1 = std::min(left - dx + FTileSize, FScenery.Width());
    const int y1 = std::min(bottom - dy + FTileSize, FScenery.Height());
    if (x0 >= x1 || y0 >= y1)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FScenery.Framebuffer());
    glBlitFramebuffer(x0, y0, x1, y1, x0 + dx, y0 + dy, x1 + dx, y1 + dy, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FFramebuffer.Name());
}

// Alpha 1 wherever the dworp was drawn. Every fragment of it leaves an
// alpha above 0 (its reflection layer alone a quarter), so three doublings
// of the alpha make its coverage.
void TDworpImpostors::MarkCovered(int left, int bottom)
{
    glViewport(left, bottom, FTileSize, FTileSize);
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
    glBlendFunc(GL_DST_ALPHA, GL_ONE);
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
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}
