#pragma once

// Where the dworps of a well stand and how the fixed camera sees them, and
// which picture of itself each dworp shows. Plain arithmetic, no GL: the
// fast drawing path and its tests share it.

#include <cstdint>

struct TFallingPair;

constexpr float DworpScale = 0.015f;
constexpr float PreviewScale = 0.02f;

// The places of the next pair's two dworps, left of the well.
constexpr float PreviewX = -4.5f;
constexpr float PreviewY[2] = {-10.2f, -11.2f};

// Where the pair's two dworps stand in the well's space (column c at
// x = c, row r at y = -r), by orientation; false for an unknown one, which
// leaves both at the origin.
bool PairOffsets(const TFallingPair& pair, float (&at)[2][2]);

// One well's 3-D picture: its viewport in window pixels and the
// projection's aspect ratio.
struct TWellView {
    int X = 0, Y = 0, Width = 0, Height = 0;
    double Aspect = 1.0;
    bool operator==(const TWellView&) const = default;
};

// A rectangle of pixels: [Left, Right) × [Bottom, Top).
struct TPixelRect {
    int Left = 0, Bottom = 0, Right = 0, Top = 0;
    bool Empty() const { return Right <= Left || Top <= Bottom; }
};

// Window position of a point of the well's space through the fixed camera,
// in pixels from the viewport's lower left corner, and its depth 0..1.
struct TWindowPoint {
    double X, Y, Depth;
};
TWindowPoint ProjectWellPoint(const TWellView& view, double x, double y, double z);

// Places a picture is made for: every cell of the well, then the next
// pair, whose two dworps overlap and so share one picture.
constexpr int CellSlots = 6 * 14;
constexpr int PreviewSlot = CellSlots;
constexpr int SlotCount = CellSlots + 1;
int CellSlot(int column, int row);
// The nearest cell's slot for a dworp standing anywhere in the well.
int NearestSlot(float x, float y);
// The slot's place in the well's space (for the next pair, its first
// dworp's) and the dworps' scale there.
void SlotPlace(int slot, float& x, float& y, float& scale);

// The pictures of one dworp kind: colour index 0..4 with open or closed
// eyes, and the black dworp, whose eyes never close.
constexpr int ImpostorKinds = 11;
constexpr int BlackImpostor = 10;
inline int ColourImpostor(int colourIndex, bool closedEyes) { return colourIndex * 2 + (closedEyes ? 1 : 0); }
// The colour index (0..5) and the eyes a kind is drawn with.
void ImpostorLook(int kind, int& colourIndex, bool& closedEyes);
// The next pair's pictures: one for each two colour indices 0..5.
constexpr int PreviewKinds = 36;
inline int PreviewImpostor(int first, int second) { return first * 6 + second; }
void PreviewLook(int kind, int& first, int& second);
// Kinds a slot can have at most.
constexpr int MostKinds = PreviewKinds;

// Which picture a dworp shows and at what share of its full size; Kind -1
// draws nothing.
struct TImpostorPick {
    int Kind = -1;
    float Scale = 0.0f;
};
// A resting dworp: cell colour 1..6, its blink timer after this frame's
// blink step, and its size (the vanish value before this frame's shrink,
// or 1 for a dworp that is not vanishing).
TImpostorPick PickCellImpostor(uint8_t colour, float blink, float size);
// A dworp of the falling pair: colour index 0..4 (5 black), eyes open,
// popping in at `appear`.
TImpostorPick PickPairImpostor(uint8_t colourIndex, float appear);
// The next pair's two dworps, colour indices 0..4 (5 black).
TImpostorPick PickPreviewImpostor(const uint8_t (&next)[2]);
