#pragma once

#include "Well.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Where a pair goes down: its column and orientation.
struct Placement {
    int X = 0;
    int Orientation = 0;
    bool operator==(const Placement&) const = default;
};

// The player actions the computer presses.
enum class Action : uint8_t { Left, Right, Rotate, Drop, InstantDrop };

// Every column and orientation a pair has room for in an empty well: 22.
constexpr int PlacementSlots = PlaygroundColumns * 4;
inline int SlotOf(Placement p) { return p.X * 4 + p.Orientation; }

struct ReachablePlacement {
    Placement Where;
    std::vector<Action> Keys; // a shortest way there from where the pair stands
};

// Every placement the pair can reach from where it stands with left, right
// and rotate, as the game's own move and rotation tests let it at its
// current row; the pair's own placement first.
std::vector<ReachablePlacement> ReachablePlacements(const TFallingPair& pair, const TPlayGround& well);

// A shortest key sequence that brings the pair to the placement (empty
// when it stands there), or nothing when the placement is out of reach.
std::optional<std::vector<Action>> ActionsTo(const TFallingPair& pair, const TPlayGround& well, Placement target);

// Every placement a pair has room for in an empty well.
const std::vector<Placement>& AllPlacements();
