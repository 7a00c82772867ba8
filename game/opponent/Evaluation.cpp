/*
 * Turns a well into numbers: the steps and heights of its columns, its groups of touching dworps,
 * the chain one more drop could set off and the cost of a height. ReadShape and FindPotential both
 * rest on Label and ColumnHeights; FindPotential then adds up the labelled sizes around a landing
 * cell and plays out only the drops that bring four together. Row 0 is the top and Rows - 1 the
 * floor. The well passed in stays as it is, since drops are played out in the caller's scratch.
 */
#include "Evaluation.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint8_t Black = 6;
constexpr int Columns = PlaygroundColumns;
constexpr int Rows = PlaygroundRows;

// Same-coloured dworps that touch, labelled: the label of each cell (-1
// for none) and the size and colour of each label.
struct Components {
    std::array<std::array<int8_t, Rows>, Columns> label;
    std::array<int8_t, Columns * Rows> size;
    std::array<uint8_t, Columns * Rows> colour;
    int count = 0;
};

bool IsColour(uint8_t c) { return c >= 1 && c <= 5; }

// Numbers the groups from 0 in the order their first cell is met. Only the first count entries of
// size and colour are filled in; those after them must not be read.
void Label(const TPlayGround& well, Components& parts)
{
    for (auto& column : parts.label)
        column.fill(-1);
    parts.count = 0;
    // A cell is labelled when it is pushed, not when it is popped, so it goes on the stack at most
    // once and one place per cell is enough.
    std::array<std::pair<int8_t, int8_t>, Columns * Rows> stack;
    for (int c = 0; c < Columns; ++c)
        for (int r = 0; r < Rows; ++r) {
            const uint8_t colour = well[c][r].Colour;
            if (!IsColour(colour) || parts.label[c][r] >= 0)
                continue;
            const int id = parts.count++;
            int top = 0;
            int members = 0;
            stack[top++] = {static_cast<int8_t>(c), static_cast<int8_t>(r)};
            parts.label[c][r] = static_cast<int8_t>(id);
            while (top > 0) {
                const auto [x, y] = stack[--top];
                ++members;
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& s : steps) {
                    const int nx = x + s[0];
                    const int ny = y + s[1];
                    if (nx < 0 || nx >= Columns || ny < 0 || ny >= Rows || parts.label[nx][ny] >= 0 ||
                        well[nx][ny].Colour != colour)
                        continue;
                    parts.label[nx][ny] = static_cast<int8_t>(id);
                    stack[top++] = {static_cast<int8_t>(nx), static_cast<int8_t>(ny)};
                }
            }
            parts.size[id] = static_cast<int8_t>(std::min(members, 127));
            parts.colour[id] = colour;
        }
}

// Adds the labels of colour next to (c, r) that are not yet in seen.
int AddNeighbours(const Components& parts, int c, int r, uint8_t colour, std::array<int8_t, 8>& seen, int& seenCount)
{
    int added = 0;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
        const int nx = c + s[0];
        const int ny = r + s[1];
        if (nx < 0 || nx >= Columns || ny < 0 || ny >= Rows)
            continue;
        const int id = parts.label[nx][ny];
        if (id < 0 || parts.colour[id] != colour)
            continue;
        // A group that touches on several sides counts once. The caller hands the same seen to a
        // second call for the cell above, so a group beside both cells is not added twice; two
        // calls meet at most eight labels, the room seen has.
        if (std::find(seen.begin(), seen.begin() + seenCount, id) != seen.begin() + seenCount)
            continue;
        seen[seenCount++] = static_cast<int8_t>(id);
        added += parts.size[id];
    }
    return added;
}

// Writes the dworps straight into their resting cells, from row upwards, and returns the length of
// the chain that follows. The caller makes sure that row - count + 1 is not above the top.
int TryDrop(const TPlayGround& well, FieldSim& sim, TPlayGround& scratch, int c, int row, uint8_t colour, int count)
{
    scratch = well;
    for (int i = 0; i < count; ++i)
        scratch[c][row - i].Colour = colour;
    return sim.Resolve(scratch).Chain;
}

} // namespace

std::array<int, PlaygroundColumns> ColumnHeights(const TPlayGround& well)
{
    std::array<int, PlaygroundColumns> heights{};
    for (int c = 0; c < Columns; ++c) {
        int r = 0;
        // The search from the top stops at the first occupied cell, black or coloured, so gaps
        // further down count as filled.
        while (r < Rows && well[c][r].Colour == 0)
            ++r;
        heights[c] = Rows - r;
    }
    return heights;
}

WellShape ReadShape(const TPlayGround& well)
{
    WellShape shape;
    shape.Heights = ColumnHeights(well);
    for (int c = 0; c < Columns; ++c) {
        shape.MaxHeight = std::max(shape.MaxHeight, shape.Heights[c]);
        // Heights of 3, 5 and 4 add 2 and 1, giving 3.
        if (c > 0)
            shape.Bumps += std::abs(shape.Heights[c] - shape.Heights[c - 1]);
        for (int r = 0; r < Rows; ++r) {
            const uint8_t colour = well[c][r].Colour;
            shape.Blacks += colour == Black;
            shape.Dworps += IsColour(colour);
        }
    }
    Components parts;
    Label(well, parts);
    // Single dworps and groups of four or more count as neither pairs nor triples.
    for (int id = 0; id < parts.count; ++id) {
        shape.Pairs += parts.size[id] == 2;
        shape.Triples += parts.size[id] == 3;
    }
    return shape;
}

ChainPotential FindPotential(const TPlayGround& well, FieldSim& sim, TPlayGround& scratch)
{
    ChainPotential best;
    Components parts;
    Label(well, parts);
    const auto heights = ColumnHeights(well);
    for (int c = 0; c < Columns; ++c) {
        // A drop that stacks the column into the danger rows is no plan.
        if (heights[c] > 9)
            continue;
        // The lowest free cell of a well at rest: the floor when the column is empty, otherwise
        // the cell on top of its highest dworp.
        const int row = Rows - 1 - heights[c];
        uint8_t tried[3] = {0, 0, 0};
        const int around[3][2] = {{c - 1, row}, {c + 1, row}, {c, row + 1}};
        for (int n = 0; n < 3; ++n) {
            const int nx = around[n][0];
            const int ny = around[n][1];
            if (nx < 0 || nx >= Columns || ny >= Rows)
                continue;
            const uint8_t colour = well[nx][ny].Colour;
            // The same colour on two sides would play out the same drop twice. The zeros in tried
            // match nothing, as colours start at 1.
            if (!IsColour(colour) || std::find(tried, tried + 3, colour) != tried + 3)
                continue;
            tried[n] = colour;
            std::array<int8_t, 8> seen{};
            int seenCount = 0;
            const int below = AddNeighbours(parts, c, row, colour, seen, seenCount);
            // With a triple beside the landing cell, 3 + 1 makes four and one dworp is enough, so
            // two of that colour are not tried.
            if (below + 1 >= 4) {
                const int chain = TryDrop(well, sim, scratch, c, row, colour, 1);
                // For chains of equal length one dworp is preferred to two.
                if (chain > best.Chain || (chain == best.Chain && best.Dworps == 2))
                    best = {chain, 1};
                continue;
            }
            const int above = row >= 2 ? AddNeighbours(parts, c, row - 1, colour, seen, seenCount) : 0;
            // A single dworp beside the lower cell and another beside the upper one give 1 + 1 + 2
            // = 4. The row limit keeps the upper dworp out of row 0.
            if (row >= 2 && below + above + 2 >= 4) {
                const int chain = TryDrop(well, sim, scratch, c, row, colour, 2);
                if (chain > best.Chain)
                    best = {chain, 2};
            }
        }
    }
    return best;
}

double HeightDanger(int height)
{
    static const double danger[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 60, 400, 6000, 8000, 10000};
    // The height is the index: up to 8 costs nothing, 10 costs 60 and 12 costs 6000. The table
    // needs an entry for each height from 0 to Rows, so it has to grow with the well.
    return danger[std::clamp(height, 0, Rows)];
}
