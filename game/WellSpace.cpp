/*
 * Turns columns and rows into points of a space where y grows upward, projects such points into
 * window pixels, and numbers the places and pictures of dworps. The numbers are packed pairs:
 * SlotPlace undoes CellSlot, while ImpostorLook and PreviewLook undo the packing of the kinds. The
 * Pick functions return the default pick, which draws nothing, for colours out of range or sizes
 * not above zero. No state is kept between calls.
 */
#include "WellSpace.h"

#include "Dworpatron_Global.h"

#include <algorithm>
#include <cmath>

bool PairOffsets(const TFallingPair& pair, float (&at)[2][2])
{
    const float x = pair.X, y = -pair.Y;
    switch (pair.Orientation) {
    case 0: at[0][0] = x; at[0][1] = y; at[1][0] = x; at[1][1] = y - 1.0f; return true;
    case 1: at[0][0] = x; at[0][1] = y; at[1][0] = x - 1.0f; at[1][1] = y; return true;
    // Y is the upper row here too, so the first dworp, being the lower one, gets y - 1.
    case 2: at[0][0] = x; at[0][1] = y - 1.0f; at[1][0] = x; at[1][1] = y; return true;
    case 3: at[0][0] = x; at[0][1] = y; at[1][0] = x + 1.0f; at[1][1] = y; return true;
    default: at[0][0] = at[0][1] = at[1][0] = at[1][1] = 0.0f; return false;
    }
}

TWindowPoint ProjectWellPoint(const TWellView& view, double x, double y, double z)
{
    // The camera: the well shifted 2.5 left, 6 up and 20 away; 45° field of
    // view, near 1, far 256, as gluPerspective builds it.
    constexpr double Near = 1.0, Far = 256.0;
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    // The point (2.5, -6, 0) becomes (0, 0, -20) and so lands in the middle of the viewport.
    const double ex = x - 2.5, ey = y + 6.0, ez = z - 20.0;
    const double w = -ez;
    const double nx = f / view.Aspect * ex / w;
    const double ny = f * ey / w;
    // Depth is 0 at distance 1 and 1 at distance 256.
    const double nz = ((Far + Near) / (Near - Far) * ez + 2.0 * Far * Near / (Near - Far)) / w;
    return {(nx + 1.0) * view.Width / 2.0, (ny + 1.0) * view.Height / 2.0, (nz + 1.0) / 2.0};
}

// Column 2, row 3 is slot 2 * 14 + 3 = 31; SlotPlace gets them back as 31 / 14 and 31 % 14.
int CellSlot(int column, int row) { return column * PlaygroundRows + row; }


int NearestSlot(float x, float y)
{
    const int column = std::clamp(static_cast<int>(std::lround(x)), 0, PlaygroundColumns - 1);
    const int row = std::clamp(static_cast<int>(std::lround(-y)), 0, PlaygroundRows - 1);
    return CellSlot(column, row);
}

void SlotPlace(int slot, float& x, float& y, float& scale)
{
    if (slot == PreviewSlot) {
        x = PreviewX;
        y = PreviewY[0];
        scale = PreviewScale;
        return;
    }
    x = static_cast<float>(slot / PlaygroundRows);
    y = -static_cast<float>(slot % PlaygroundRows);
    scale = DworpScale;
}

void ImpostorLook(int kind, int& colourIndex, bool& closedEyes)
{
    // Kind 7 is colour index 3 with closed eyes.
    colourIndex = kind == BlackImpostor ? 5 : kind / 2;
    closedEyes = kind != BlackImpostor && kind % 2 == 1;
}

void PreviewLook(int kind, int& first, int& second)
{
    first = kind / 6;
    second = kind % 6;
}

TImpostorPick PickCellImpostor(uint8_t colour, float blink, float size)
{
    // Written as a negation so that a NaN size draws nothing either.
    if (colour == 0 || colour > 6 || !(size > 0.0f))
        return {};
    if (colour == 6)
        return {BlackImpostor, size};
    return {ColourImpostor(colour - 1, blink > 0.0f), size};
}

TImpostorPick PickPairImpostor(uint8_t colourIndex, float appear)
{
    if (colourIndex > 5 || !(appear > 0.0f))
        return {};
    return {colourIndex == 5 ? BlackImpostor : ColourImpostor(colourIndex, false), appear};
}

TImpostorPick PickPreviewImpostor(const uint8_t (&next)[2])
{
    if (next[0] > 5 || next[1] > 5)
        return {};
    return {PreviewImpostor(next[0], next[1]), 1.0f};
}
