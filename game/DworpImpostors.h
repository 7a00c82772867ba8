#pragma once

#include "GLHandles.h"
#include "WellSpace.h"

#include <functional>
#include <vector>

class TSceneryPicture;

// Pictures of single dworps for one well view: for each place a dworp can
// stand (slot) and each kind, the dworp drawn from its model exactly where
// the frame would draw it, behind whatever of the scenery stands in front
// of it there, and copied into a tile of a texture page. Tiles are drawn
// when first asked for. Where the dworp shows, its alpha is 1, elsewhere 0.
class TDworpImpostors {
public:
    // Pixels a dworp covers around the pixel of its origin, at one slot.
    struct TPixelBox {
        int Left = 0, Bottom = 0, Right = 0, Top = 0; // inclusive, relative
        int Width() const { return Right - Left + 1; }
        int Height() const { return Bottom > Top ? 0 : Top - Bottom + 1; }
    };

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

    // Forgets every tile: from now on they are drawn for this view, with
    // `boxes` holding each slot's box, behind `scenery` (the well's scenery
    // picture, which must outlive the tiles). The pages stay, to be drawn
    // over, so that making the pictures anew allocates nothing.
    void Reset(const TWellView& view, const std::vector<TPixelBox>& boxes, const TSceneryPicture& scenery);

    // The tile of (slot, kind), drawn first if it is new.
    const TTile& Tile(int slot, int kind, const DrawDworpFunction& draw);

    static constexpr int PageSize = 512;
    uint32_t PageTexture(int page) const { return FPages[static_cast<size_t>(page)].Name(); }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    int TileCount() const { return FTileCount; }

private:
    void Place(TTile& tile, const TPixelBox& box);
    void PrepareScratch();
    void DrawTile(TTile& tile, int slot, int kind, const DrawDworpFunction& draw);
    void CopySceneryDepth(const TPixelBox& box, int dx, int dy);
    void MarkCovered(const TPixelBox& box);

    TWellView FView;
    std::vector<TPixelBox> FBoxes;
    const TSceneryPicture* FScenery = nullptr;
    std::vector<TTile> FTiles; // by slot * MostKinds + kind
    int FTileCount = 0;
    // Where the next tile goes: a page, and shelves of tiles side by side.
    int FPage = 0, FShelfX = 0, FShelfY = 0, FShelfHeight = 0;
    std::vector<GLHandles::TTexture> FPages;
    // A tile is drawn here, then copied into its page.
    int FScratchWidth = 0, FScratchHeight = 0;
    unsigned FScratchDepthFormat = 0;
    GLHandles::TFramebuffer FScratch;
    GLHandles::TRenderbuffer FScratchColour, FScratchDepth;
};
