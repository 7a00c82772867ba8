// The rule functions of a well and its pair that need no game object.
#include "Well.h"

#include "Error.h"
#include "RuleMath.h"

#include <algorithm>
#include <string>

using RuleMath::Round;
using RuleMath::Single;
using RuleMath::Trunc;

namespace Well {

namespace {

// The column of a horizontal pair's second dworp.
float SecondColumn(const TFallingPair& pair) { return pair.Orientation == 1 ? pair.X - 1.0f : pair.X + 1.0f; }

// Cells written by whole-number index; a position outside the well is a
// range error rather than a stray write.
TCell& CellRef(TPlayGround& playground, int64_t column, int64_t row)
{
    // The column is tested first, since playground[column] may only be asked for its row count
    // once the column is known to exist.
    if (column < 0 || column >= static_cast<int64_t>(playground.size()) || row < 0 ||
        row >= static_cast<int64_t>(playground[column].size()))
        throw RangeError("TDworpatron->Cell (" + std::to_string(column) + ", " + std::to_string(row) + ") is outside the playground");
    return playground[column][row];
}

// A cell that exists and holds nothing.
bool IsEmpty(const TPlayGround& playground, int64_t column, int64_t row)
{
    // Outside the well counts as not empty, so ShiftPair and DropPair need no separate tests for
    // walls and floor.
    if (column < 0 || column >= static_cast<int64_t>(playground.size()) || row < 0 ||
        row >= static_cast<int64_t>(playground[column].size()))
        return false;
    return playground[column][row].Colour == 0;
}

constexpr int MinGroupSize = 4;
// A cell code, one above the colour index 5 that the falling pair and the pictures use for the
// same dworp.
constexpr uint8_t Black = 6;

// Neighbour order of the flood fill: right, left, down, up.
constexpr int FillSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Neighbours whose black dworps go with a cleared member: left, right, above, below.
constexpr int BlackSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

bool InGroup(const std::vector<TGroupCell>& group, int column, int row)
{
    return std::any_of(group.begin(), group.end(), [&](const TGroupCell& g) { return g.Column == column && g.Row == row; });
}

} // namespace

// A pair tops out only while still at the upper edge with a dworp right below it. The test is > 0,
// so the -1 that CellAt gives outside the well does not count, unlike in PairLands. A standing
// pair at Y 0.3 looks at 1.8, which is row 2, and tops out when that cell is filled.
bool PairTopsOut(const TFallingPair& pair, const TPlayGround& playground)
{
    const float below = Single(pair.Y + 1.5);
    if (IsVertical(pair))
        return Round(pair.Y + 1.5) == 2 && CellAt(CellMode::Rounding, playground, pair.X, below) > 0;
    if (IsHorizontal(pair))
        return Round(pair.Y) == 1 && CellAt(CellMode::Rounding, playground, pair.X, below) > 0;
    return false;
}

// Both a dworp and the floor stop the pair, as CellAt gives -1 below the last row and the test is
// != 0. With 14 rows a standing pair at Y 12.2 looks at 13.7, rounded to row 14, and lands. A
// lying pair truncates instead, so it lands on the floor only once Y reaches 13.
bool PairLands(const TFallingPair& pair, const TPlayGround& playground)
{
    if (IsVertical(pair))
        return CellAt(CellMode::Rounding, playground, pair.X, Single(pair.Y + 1.5)) != 0;
    if (IsHorizontal(pair)) {
        const float rowBelow = Single(pair.Y + 1.0);
        return CellAt(CellMode::Truncating, playground, pair.X, rowBelow) != 0 ||
            CellAt(CellMode::Truncating, playground, SecondColumn(pair), rowBelow) != 0;
    }
    return false;
}

// Fills the cells just above the row PairLands found blocked, so it has to use the same rounding.
// A standing pair at Y 12.2 gives r = 14 and fills rows 13 and 12. Any orientation other than 0 to
// 3 writes nothing.
void WritePair(const TFallingPair& pair, TPlayGround& playground)
{
    if (IsVertical(pair)) {
        const int64_t r = Round(pair.Y + 1.5);
        const int64_t c = Trunc(pair.X);
        // With orientation 0 the second dworp is the lower one, with orientation 2 the first.
        const int lower = pair.Orientation == 0 ? 1 : 0;
        // The + 1 turns a colour index into a cell code; without it index 0 would be stored as an
        // empty cell.
        CellRef(playground, c, r - 1).Colour = static_cast<uint8_t>(pair.Colours[lower] + 1);
        CellRef(playground, c, r - 2).Colour = static_cast<uint8_t>(pair.Colours[1 - lower] + 1);
    } else if (IsHorizontal(pair)) {
        const int64_t r = Trunc(pair.Y);
        CellRef(playground, Trunc(pair.X), r).Colour = static_cast<uint8_t>(pair.Colours[0] + 1);
        CellRef(playground, Trunc(SecondColumn(pair)), r).Colour = static_cast<uint8_t>(pair.Colours[1] + 1);
    }
}

void ShiftPair(int dx, int down, TFallingPair& pair, const TPlayGround& playground)
{
    // The sideways tests use the position at entry. One call may move the pair both sideways and
    // down, the sideways step first.
    const float x = pair.X;
    const float y = pair.Y;
    if (dx == -1 || dx == 1) {
        bool allowed = false;
        // A standing pair needs both of its rows free in the new column. A lying pair only needs
        // the cell beyond its leading end: with orientation 1 its dworps are at x - 1 and x, so
        // going left asks for x - 2 and going right for x + 1. Walls refuse the move because
        // CellAt gives -1 there.
        if (IsVertical(pair))
            allowed = CellAt(CellMode::Rounding, playground, x + dx, Single(y + 0.5)) == 0 &&
                CellAt(CellMode::Rounding, playground, x + dx, Single(y + 1.5)) == 0;
        else if (pair.Orientation == 1)
            allowed = CellAt(CellMode::Truncating, playground, dx < 0 ? x - 2.0f : x + 1.0f, y) == 0;
        else if (pair.Orientation == 3)
            allowed = CellAt(CellMode::Truncating, playground, dx < 0 ? x - 1.0f : x + 2.0f, y) == 0;
        if (allowed)
            pair.X = static_cast<float>(Trunc(pair.X) + dx);
    }
    // Below 12 the row t + 2 tested further on is at most 13, the last row of the well.
    if (down == 1 && pair.Y < 12.0f) {
        const int64_t t = Trunc(pair.Y);
        // Read again from the pair, as the sideways step may just have changed the column.
        const int64_t c = Trunc(pair.X);
        bool allowed = false;
        // The pair snaps to the whole row t + 1, so Y 4.3 becomes 5. For a standing pair t + 2 is
        // the row its lower dworp enters. A lying pair needs that row free as well, although it
        // only moves to t + 1, so its last row is left to the normal fall.
        if (IsVertical(pair))
            allowed = IsEmpty(playground, c, t + 2);
        else if (pair.Orientation == 1)
            allowed = IsEmpty(playground, c, t + 2) && IsEmpty(playground, c - 1, t + 2);
        else if (pair.Orientation == 3)
            allowed = IsEmpty(playground, c, t + 2) && IsEmpty(playground, c + 1, t + 2);
        if (allowed)
            pair.Y = static_cast<float>(t + 1);
    }
}

namespace {

// A quarter turn either way into `target` needs the cell the second dworp
// moves into free; the test depends on the orientation reached only.
void TurnTo(TFallingPair& pair, const TPlayGround& playground, int target)
{
    const float x = pair.X;
    const float y = pair.Y;
    bool free = false;
    switch (target) {
    case 1:
        free = CellAt(CellMode::Rounding, playground, x - 1.0f, y) == 0;
        break;
    case 3:
        free = CellAt(CellMode::Rounding, playground, x + 1.0f, y) == 0;
        break;
    // Standing either way, the pair covers rows Y and Y + 1, so both orientations need the same
    // cell below.
    default: // 0 and 2
        free = CellAt(CellMode::Rounding, playground, x, Single(y + 1.0)) == 0;
        break;
    }
    if (free)
        pair.Orientation = static_cast<decltype(pair.Orientation)>(target);
}

} // namespace

// Steps the orientation forward, 3 going back to 0. A refused turn or an unknown orientation
// leaves the pair as it was.
void RotatePair(TFallingPair& pair, const TPlayGround& playground)
{
    // No wall kick.
    if (pair.Orientation >= 0 && pair.Orientation <= 3)
        TurnTo(pair, playground, (pair.Orientation + 1) % 4);
}

void RotatePairBack(TFallingPair& pair, const TPlayGround& playground)
{
    // Adding 3 modulo 4 steps back by one without a negative remainder: 0 becomes 3, where (0 - 1)
    // % 4 would be -1.
    if (pair.Orientation >= 0 && pair.Orientation <= 3)
        TurnTo(pair, playground, (pair.Orientation + 3) % 4);
}

// Looks from the bottom up for the first row that fits, not along the pair's path, so it expects
// settled columns: an empty cell beneath a dworp would be taken as the landing row. A lying pair
// over columns filled up to rows 11 and 13 lands in row 10, the lowest one empty in both.
void DropPair(TFallingPair& pair, const TPlayGround& playground)
{
    const int64_t c = Trunc(pair.X);
    // A column outside the well gives no rows, so the loop does not run and the pair stays put.
    const int64_t rows = c >= 0 && c < static_cast<int64_t>(playground.size()) ? static_cast<int64_t>(playground[c].size()) : 0;
    for (int64_t r = rows - 1; r >= 0; --r) {
        if (IsVertical(pair)) {
            if (!IsEmpty(playground, c, r))
                continue;
            // A column full up to row 1 leaves no room for a standing pair:
            // it stays where it is and tops out as it falls.
            if (r >= 1)
                pair.Y = static_cast<float>(r - 1);
            return;
        }
        // May lie outside the well; IsEmpty then refuses every row and the pair is unchanged.
        const int64_t second = pair.Orientation == 1 ? c - 1 : c + 1;
        if ((pair.Orientation == 1 || pair.Orientation == 3) && IsEmpty(playground, c, r) && IsEmpty(playground, second, r)) {
            pair.Y = static_cast<float>(r);
            return;
        }
    }
}

// Meant to be repeated until it returns false. A dworp at row 10 over three empty cells needs
// three passes to reach row 13.
bool GravityPass(TPlayGround& playground)
{
    bool moved = false;
    // Walking up from the bottom moves a floating column by one row per pass.
    for (auto& column : playground)
        for (int r = static_cast<int>(column.size()) - 1; r >= 1; --r)
            if (column[r].Colour == 0 && column[r - 1].Colour != 0) {
                // Only the colour moves down; Vanish and Blink stay with the cell.
                column[r].Colour = column[r - 1].Colour;
                column[r - 1].Colour = 0;
                moved = true;
            }
    return moved;
}

// The caller puts the starting cell into group first, or it would be found again through its
// neighbours. The start must lie inside the well, as its colour is read without a range check.
void FloodFill(std::vector<TGroupCell>& group, int column, int row, const TPlayGround& playground)
{
    const int colour = playground[column][row].Colour;
    for (const auto& step : FillSteps) {
        const int nc = column + step[0];
        const int nr = row + step[1];
        // This test comes first because it also refuses cells outside the well: their -1 never
        // equals a colour, so the direct indexing below stays in range.
        if (CellAt(CellMode::Truncating, playground, static_cast<float>(nc), static_cast<float>(nr)) != colour)
            continue;
        if (playground[nc][nr].Vanish != 0.0f)
            continue;
        // Ends the recursion, as each cell can join only once.
        if (InGroup(group, nc, nr))
            continue;
        // Only resting dworps join; one over a gap waits for gravity.
        if (CellAt(CellMode::Truncating, playground, static_cast<float>(nc), static_cast<float>(nr + 1)) == 0)
            continue;
        group.push_back({nc, nr});
        FloodFill(group, nc, nr, playground);
    }
}

// Tries every coloured cell as the start of a group, column by column from the bottom. Row 0
// starts no group, though FloodFill can still add its cells to one.
int32_t MarkGroups(TPlayGround& playground, std::vector<TGroupCell>& group, std::vector<TGroupCell>& blacks,
    const GroupMarked& marked)
{
    int32_t total = 0;
    for (int c = 0; c < static_cast<int>(playground.size()); ++c) {
        for (int r = static_cast<int>(playground[c].size()) - 1; r >= 1; --r) {
            const uint8_t colour = playground[c][r].Colour;
            if (colour < 1 || colour > 5)
                continue;
            group.assign(1, TGroupCell{c, r});
            // The floor gives -1 rather than 0, so a dworp in the last row counts as resting.
            if (CellAt(CellMode::Truncating, playground, static_cast<float>(c), static_cast<float>(r + 1)) == 0)
                continue;
            // Members of a group marked earlier in this scan are refused here for their Vanish
            // value, so starting from another of them does not count the group a second time.
            FloodFill(group, c, r, playground);
            if (static_cast<int>(group.size()) < MinGroupSize)
                continue;

            // Marked only now that the size is known; a smaller group must stay untouched.
            for (const TGroupCell& m : group)
                playground[m.Column][m.Row].Vanish = 1.0f;
            blacks.clear();
            for (const TGroupCell& m : group)
                for (const auto& step : BlackSteps) {
                    const int nc = m.Column + step[0];
                    const int nr = m.Row + step[1];
                    if (CellAt(CellMode::Rounding, playground, static_cast<float>(nc), static_cast<float>(nr)) != Black)
                        continue;
                    playground[nc][nr].Vanish = 1.0f;
                    // A black dworp between two members is listed twice. Its mark is just set
                    // again, and it never adds to the total.
                    blacks.push_back({nc, nr});
                }
            total += static_cast<int32_t>(group.size());
            // Both lists are reused for the next group, so the callback has to copy what it wants
            // to keep.
            if (marked)
                marked(group, blacks);
        }
    }
    return total;
}

} // namespace Well
