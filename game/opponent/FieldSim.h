#pragma once

#include "Well.h"

#include <vector>

// What playing a well out came to.
struct Outcome {
    bool ToppedOut = false; // the pair ended the game on its way down
    int Chain = 0;          // passes that cleared groups, one after another
    int Groups = 0;         // groups cleared; each sends a black dworp
    int Dworps = 0;         // coloured dworps cleared
    int Blacks = 0;         // black dworps cleared
};

// Plays wells out on copies with the game's own rule functions: a pair's
// way down and landing, the gravity passes and the clearing of groups pass
// after pass, without scores, effects, sounds or random numbers.
class FieldSim {
public:
    FieldSim();

    // Lets the well come to rest as the game will: the vanishing dworps
    // gone, gravity until nothing moves, and each pass of groups that forms
    // cleared in turn.
    Outcome Resolve(TPlayGround& well);
    // Brings the pair down its column from where it stands, as its fall
    // and instant drop do, lands it and lets the well come to rest.
    Outcome Place(TPlayGround& well, TFallingPair pair);

private:
    // A landed well: clears and settles until nothing changes.
    void PlayOut(TPlayGround& well, Outcome& outcome);

    std::vector<TGroupCell> group_;
    std::vector<TGroupCell> blacks_;
    int groupsMarked_ = 0;
    Well::GroupMarked countGroup_;
};

// Empties the cells of vanishing dworps, as their shrinking ends; returns
// how many of them were black.
int EmptyVanishing(TPlayGround& well);
