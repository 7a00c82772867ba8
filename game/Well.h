#pragma once

// The well and its falling pair: the types and the rule functions that need
// nothing but a pair and a well, so that the game, the computer opponent's
// copies of a well and the drawing share them. Includes nothing of the game.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// One cell of a well. Colour: 0 empty, 1 red, 2 green, 3 blue, 4 purple, 5 yellow, 6 black.
struct TCell {
    uint8_t Colour = 0;
    float Vanish = 0.0f; // above 0 while the dworp shrinks away
    float Blink = 0.0f;  // eye-blink timer of the drawing
};

// A well, indexed [column][row], row 0 at the top; 6 × 14 in the game.
using TPlayGround = std::vector<std::vector<TCell>>;

struct TFallingPair {
    float X = 0.0f;       // column of the first dworp, always whole
    float Y = 0.0f;       // row position, continuous while falling
    float Appear = 0.0f;  // pop-in progress 0..1
    int32_t Orientation = 0; // 0 second below, 1 left, 2 above, 3 right
    uint8_t Colours[2] = {0, 0}; // colour indices 0..4; the cell code is index + 1
};

struct TGroupCell {
    int32_t Column;
    int32_t Row;
};

enum class CellMode { Truncating, Rounding };

constexpr int PlaygroundColumns = 6;
constexpr int PlaygroundRows = 14;

namespace Well {

inline bool IsVertical(const TFallingPair& pair) { return pair.Orientation == 0 || pair.Orientation == 2; }
inline bool IsHorizontal(const TFallingPair& pair) { return pair.Orientation == 1 || pair.Orientation == 3; }

// A cell's colour, or -1 outside the well.
int CellAt(CellMode mode, const TPlayGround& playground, float x, float y);

// The move tests and step of a pair that may move: dx -1 or 1 a column,
// down 1 a row.
void ShiftPair(int dx, int down, TFallingPair& pair, const TPlayGround& playground);
// A quarter turn when the cell the second dworp moves into is free; no wall kick.
void RotatePair(TFallingPair& pair, const TPlayGround& playground);
// One step the other way, 0 -> 3 -> 2 -> 1 -> 0, each refused where the cell
// the second dworp moves into is taken.
void RotatePairBack(TFallingPair& pair, const TPlayGround& playground);
// The instant drop's scan: the pair to its landing row; unchanged when no row fits.
void DropPair(TFallingPair& pair, const TPlayGround& playground);
// The top-out test of a falling pair at its row.
bool PairTopsOut(const TFallingPair& pair, const TPlayGround& playground);
// Whether a falling pair at its row is blocked and lands there.
bool PairLands(const TFallingPair& pair, const TPlayGround& playground);
// Writes a landing pair's dworps into the well.
void WritePair(const TFallingPair& pair, TPlayGround& playground);
// One gravity pass; true when it moved a dworp.
bool GravityPass(TPlayGround& playground);

// Collects into group the resting dworps of the colour at (column, row)
// that touch it, one after another.
void FloodFill(std::vector<TGroupCell>& group, int column, int row, const TPlayGround& playground);
// Told of each group as it is marked: its members in the order found, and
// the black dworps next to them, once per touch.
using GroupMarked = std::function<void(const std::vector<TGroupCell>& members, const std::vector<TGroupCell>& blacks)>;
// Marks every group of four or more resting dworps and the black dworps
// touching them for vanishing; returns the number of dworps in the groups.
// group and blacks are scratch space.
int32_t MarkGroups(TPlayGround& playground, std::vector<TGroupCell>& group, std::vector<TGroupCell>& blacks,
    const GroupMarked& marked);

namespace Detail {

// Index of a coordinate truncated toward zero or rounded halves to even
// (rint in the default rounding mode), or false outside 0..size-1.
inline bool IndexOf(CellMode mode, float value, size_t size, int64_t& index)
{
    const double v = value;
    if (mode == CellMode::Truncating) {
        // Everything above -1 truncates to 0 or more; NaN fails both tests.
        if (!(v > -1.0 && v < static_cast<double>(size)))
            return false;
        index = static_cast<int64_t>(v);
        return true;
    }
    const double rounded = std::rint(v);
    if (!(rounded >= 0.0 && rounded < static_cast<double>(size)))
        return false;
    index = static_cast<int64_t>(rounded);
    return true;
}

} // namespace Detail

// Inline, as the group search asks it several times for every dworp.
inline int CellAt(CellMode mode, const TPlayGround& playground, float x, float y)
{
    int64_t column = 0;
    int64_t row = 0;
    if (!Detail::IndexOf(mode, x, playground.size(), column))
        return -1;
    if (!Detail::IndexOf(mode, y, playground[column].size(), row))
        return -1;
    return playground[column][row].Colour;
}

} // namespace Well
