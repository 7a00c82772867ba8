#pragma once

// The fast path's dworps of one well and frame, each a picture and where it
// goes: filled by TDworpatron::CollectWellPictures, put into the frame by
// the direct fast path and by the kept wells picture alike.

#include "DworpImpostors.h"
#include "WellSpace.h"

#include <vector>

struct TImpostorQuad {
    const TDworpImpostors::TTile* Tile;
    double X, Y;  // the dworp's origin in the window, relative to the viewport
    float Scale;
    double Depth; // of its front
    double Off;   // distance from the camera's axis, in the well's units
};

// The dworps of the well collected last.
const std::vector<TImpostorQuad>& WellQuads();

// The pixels a dworp's picture covers, relative to its viewport, with one
// around it.
TPixelRect QuadRect(const TImpostorQuad& quad);

// Draws the dworps collected last into the viewport of `view` (the
// viewport must be set), over what is there, depth-tested; only those
// reaching into `part` when it is given.
void DrawWellQuads(const TWellView& view, const TDworpImpostors& impostors, const TPixelRect* part = nullptr);
