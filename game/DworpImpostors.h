#pragma once

#include "GLHandles.h"
#include "WellSpace.h"

class TSceneryPicture;

#include <functional>
#include <vector>

// Pictures of single dworps for one well view: for each place a dworp can
// stand (slot) and each kind, the dworp drawn from its model exactly where
// the frame would draw it, shifted by whole pixels into a tile of a texture
// page, behind whatever of the scenery stands in front of it there. Tiles
// are drawn when first asked for. Where the dworp shows its alpha is 1,
// elsewhere 0.
class TDworpImpostors {
public:
    // Pixels a dworp covers around the pixel of its origin, at one slot.
    struct TPixelBox {
        int Left = 0, Bottom = 0, Right = 0, Top = 0; // inclusive, relative
    };
    // `boxes` holds each slot's box; the tiles are square and hold the
    // largest of them with the origin's pixel in the middle. `scenery` is
    // the well's scenery picture; it must outlive the pictures.
    TDworpImpostors(const TWellView& view, const std::vector<TPixelBox>& boxes, const TSceneryPicture& scenery);

    // A tile: its texture page, the page's pixel of the dworp's origin,
    // the box the dworp covers around it, and the window position
    // (relative to the viewport) of the dworp's origin as the frame draws
    // it at the tile's slot.
    struct TTile {
        int Page = -1;
        int CentreX = 0, CentreY = 0;
        TPixelBox Box;
        double OriginX = 0, OriginY = 0;
    };

    // Draws the dworp of one slot and kind in the well's space, with the
    // camera's model-view current and the projection set.
    using DrawDworpFunction = std::function<void(int slot, int kind)>;
    // The tile of (slot, kind), drawn first if it is new.
    const TTile& Tile(int slot, int kind, const DrawDworpFunction& draw);

    int TileSize() const { return FTileSize; }
    static constexpr int PageSize = 1024;
    uint32_t PageTexture(int page) const { return FPages[static_cast<size_t>(page)].Name(); }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    int TileCount() const { return FTileCount; }

private:
    void DrawTile(TTile& tile, int slot, int kind, const DrawDworpFunction& draw);
    void CopySceneryDepth(int left, int bottom, int dx, int dy);
    void MarkCovered(int left, int bottom);

    TWellView FView;
    std::vector<TPixelBox> FBoxes;
    const TSceneryPicture& FScenery;
    int FTileSize;
    int FTilesPerRow;
    int FTileCount = 0;
    std::vector<TTile> FTiles; // by slot * MostKinds + kind
    std::vector<GLHandles::TTexture> FPages;
    GLHandles::TFramebuffer FFramebuffer;
    GLHandles::TRenderbuffer FDepth;
};
