#pragma once

#include "FieldSim.h"

#include <array>

// What the computer reads off a well at rest.
struct WellShape {
    std::array<int, PlaygroundColumns> Heights{}; // occupied rows, counted from the bottom
    int MaxHeight = 0;
    int Bumps = 0;       // height steps between neighbouring columns
    int Pairs = 0;       // two of a colour touching, and no more
    int Triples = 0;     // three of a colour touching: one short of a group
    int Blacks = 0;
    int Dworps = 0;
};

// The heights alone, for a well that need not be at rest: a column
// reaches down from its highest dworp.
std::array<int, PlaygroundColumns> ColumnHeights(const TPlayGround& well);

// Reads a well at rest.
WellShape ReadShape(const TPlayGround& well);

// The longest chain that one dworp, or two of one colour stacked, dropped
// on one column of a well at rest, set off; playing each candidate out
// with sim. Only drops that complete a group are tried.
struct ChainPotential {
    int Chain = 0;
    int Dworps = 0; // how many dropped dworps it takes, 1 or 2
};
ChainPotential FindPotential(const TPlayGround& well, FieldSim& sim, TPlayGround& scratch);

// What a column's height costs in danger: a pair that appears over a
// column filled to row 2 ends the game, and pairs appear in any column.
double HeightDanger(int height);
