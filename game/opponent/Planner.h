#pragma once

#include "Evaluation.h"
#include "FieldSim.h"
#include "Placements.h"
#include "Strength.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

// The weights and habits of one strength (Planner.cpp).
struct PlayStyle;

// Where the computer puts its pair, and what each placement it can reach
// is worth to it (minus infinity for those out of reach).
struct Decision {
    Placement Target;
    std::array<double, PlacementSlots> Worth;
};

// Chooses where a pair goes. It plays the placements of the pair, and at
// normal and hard also those of the next pair after each, out on copies
// of the well with FieldSim, and weighs what it fired and the wells that
// result: the chain built (hard), colours touching, the column heights and
// the danger at the top, and the black dworps.
class Planner {
public:
    Planner(Strength strength, uint32_t seed);

    // own is the computer's well as shown, dworps still vanishing or
    // falling included; other is the opponent's; next the colours shown
    // as the next pair.
    Decision Decide(const TPlayGround& own, const TPlayGround& other, const TFallingPair& pair, const uint8_t (&next)[2]);

private:
    // A placement of the next pair after one of the pair's, weighed
    // without the chain potential; the best few get it added (hard).
    struct Leaf {
        double worth;
        int first;  // index of the pair's placement
        int well;   // its well in kept_
    };

    // Worth of firing what an outcome fired, in the situation given.
    double FireWorth(const Outcome& outcome, bool attacking) const;
    // Worth of a well at rest, the chain being built aside.
    double ShapeWorth(const WellShape& shape) const;
    // Worth of the chain being built in a well at rest.
    double PotentialWorth(const TPlayGround& well, const WellShape& shape);
    // Weighs the next pair's placements on the well after the pair's
    // placement `first`: returns the best worth, and for hard keeps the
    // best few as leaves.
    double WeighNext(int first, const uint8_t (&next)[2], bool attacking);
    // Counts the best leaf of each of the pair's placements again, now with
    // the chain potential of its well; WeighNext counted it without.
    void AddPotentials(std::vector<double>& worths);

    const PlayStyle& style_;
    std::mt19937 random_;
    FieldSim sim_;
    TPlayGround rest_;                   // the own well at rest
    std::vector<TPlayGround> firsts_;    // after each of the pair's placements
    TPlayGround second_;                 // after the next pair's
    std::vector<TPlayGround> kept_;      // the wells of the leaves kept
    std::vector<Leaf> leaves_;
    std::vector<Leaf> candidates_;
    TPlayGround scratch_;                // the potential's tries
};
