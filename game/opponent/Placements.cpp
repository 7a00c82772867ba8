/*
 * Finds where a falling pair can be steered in a well and which keys take it there. Search tries
 * the keys breadth first over slots, a slot being a column and an orientation, and notes in steps
 * how each was first reached. KeysTo follows those notes back to the start to recover the keys.
 * ReachablePlacements and ActionsTo each run a fresh search, so their answers hold only for the
 * pair and well they were given.
 */
#include "Placements.h"

#include "RuleMath.h"

#include <algorithm>

namespace {

struct Step {
    int8_t from = -1; // the slot this one was reached from; -1 not reached
    Action key = Action::Rotate;
};

// Rotation first: it is the one key a pair still popping in takes.
constexpr Action SearchKeys[] = {Action::Rotate, Action::Left, Action::Right};

// Works on its own copy of the pair, so the pair stored for a slot stays as it was for the next
// key.
TFallingPair Moved(TFallingPair pair, Action key, const TPlayGround& well)
{
    switch (key) {
    case Action::Rotate:
        Well::RotatePair(pair, well);
        break;
    case Action::Left:
        Well::ShiftPair(-1, 0, pair, well);
        break;
    case Action::Right:
        Well::ShiftPair(1, 0, pair, well);
        break;
    default:
        break;
    }
    return pair;
}

Placement PlacementOf(const TFallingPair& pair)
{
    return {static_cast<int>(RuleMath::Trunc(pair.X)), pair.Orientation};
}

bool Valid(Placement p) { return p.X >= 0 && p.X < PlaygroundColumns && p.Orientation >= 0 && p.Orientation < 4; }

// Breadth first over the slots, so each is reached by a shortest sequence.
// Returns the slots in the order reached.
std::vector<int> Search(const TFallingPair& start, const TPlayGround& well, std::array<Step, PlacementSlots>& steps)
{
    std::vector<int> order;
    const Placement first = PlacementOf(start);
    if (!Valid(first))
        return order;
    std::array<TFallingPair, PlacementSlots> pairs{};
    const int origin = SlotOf(first);
    // The start points to itself, which marks it as reached and tells KeysTo where to stop.
    steps[origin].from = static_cast<int8_t>(origin);
    pairs[origin] = start;
    order.push_back(origin);
    for (size_t i = 0; i < order.size(); ++i) {
        const int slot = order[i];
        for (Action key : SearchKeys) {
            const TFallingPair next = Moved(pairs[slot], key, well);
            const Placement where = PlacementOf(next);
            if (!Valid(where))
                continue;
            const int nextSlot = SlotOf(where);
            // The first way to a slot is kept, as no later one is shorter. A key that leaves the
            // pair in its slot ends here too, so the search comes to an end.
            if (steps[nextSlot].from >= 0)
                continue;
            steps[nextSlot] = {static_cast<int8_t>(slot), key};
            pairs[nextSlot] = next;
            order.push_back(nextSlot);
        }
    }
    return order;
}

// The slot must have been reached: a from of -1 would be used as an index. The start itself gives
// an empty list.
std::vector<Action> KeysTo(int slot, const std::array<Step, PlacementSlots>& steps)
{
    std::vector<Action> keys;
    while (steps[slot].from != slot) {
        keys.push_back(steps[slot].key);
        // If slot 9 came from 8 and 8 from the start 4, this collects the key into 9, then the key
        // into 8; reversing puts them in pressing order.
        slot = steps[slot].from;
    }
    std::reverse(keys.begin(), keys.end());
    return keys;
}

} // namespace

std::vector<ReachablePlacement> ReachablePlacements(const TFallingPair& pair, const TPlayGround& well)
{
    std::array<Step, PlacementSlots> steps{};
    std::vector<ReachablePlacement> found;
    for (int slot : Search(pair, well, steps))
        found.push_back({{slot / 4, slot % 4}, KeysTo(slot, steps)});
    return found;
}

std::optional<std::vector<Action>> ActionsTo(const TFallingPair& pair, const TPlayGround& well, Placement target)
{
    if (!Valid(target))
        return std::nullopt;
    std::array<Step, PlacementSlots> steps{};
    Search(pair, well, steps);
    // No value means out of reach, also when the pair itself stands outside the valid slots; an
    // empty list means it is already there.
    if (steps[SlotOf(target)].from < 0)
        return std::nullopt;
    return KeysTo(SlotOf(target), steps);
}

// Looks at no well: it lists each column with each orientation, except orientation 1 in the first
// column and 3 in the last.
const std::vector<Placement>& AllPlacements()
{
    static const std::vector<Placement> all = [] {
        std::vector<Placement> list;
        for (int x = 0; x < PlaygroundColumns; ++x)
            for (int o = 0; o < 4; ++o)
                if (!(o == 1 && x == 0) && !(o == 3 && x == PlaygroundColumns - 1))
                    list.push_back({x, o});
        return list;
    }();
    return all;
}
