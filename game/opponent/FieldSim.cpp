#include "FieldSim.h"

namespace {

constexpr uint8_t Black = 6;
// The fall in the top rows, where a pair can top out, is followed in
// steps this size; a frame's fall is smaller at every level.
constexpr float TopRowsStep = 0.25f;
// Below them a pair can no longer top out.
constexpr float TopRowsEnd = 2.0f;
// What a frame adds after instant drop before the pair lands.
constexpr float LandingStep = 1.0f / 16.0f;

} // namespace

int EmptyVanishing(TPlayGround& well)
{
    int blacks = 0;
    for (auto& column : well)
        for (TCell& cell : column)
            if (cell.Vanish > 0.0f) {
                if (cell.Colour == Black)
                    ++blacks;
                cell.Colour = 0;
                cell.Vanish = 0.0f;
            }
    return blacks;
}

FieldSim::FieldSim()
{
    countGroup_ = [this](const std::vector<TGroupCell>&, const std::vector<TGroupCell>&) { ++groupsMarked_; };
}

Outcome FieldSim::Resolve(TPlayGround& well)
{
    Outcome outcome;
    EmptyVanishing(well);
    PlayOut(well, outcome);
    return outcome;
}

Outcome FieldSim::Place(TPlayGround& well, TFallingPair pair)
{
    Outcome outcome;
    pair.Appear = 1.0f;
    bool landed = false;
    while (!landed && pair.Y < TopRowsEnd) {
        pair.Y += TopRowsStep;
        if (Well::PairTopsOut(pair, well))
            outcome.ToppedOut = true;
        landed = Well::PairLands(pair, well);
    }
    if (!landed) {
        Well::DropPair(pair, well);
        pair.Y += LandingStep;
        for (int guard = 0; !landed && guard < 4 * PlaygroundRows; ++guard) {
            landed = Well::PairLands(pair, well);
            if (!landed)
                pair.Y += TopRowsStep;
        }
    }
    if (!landed)
        return outcome;
    Well::WritePair(pair, well);
    PlayOut(well, outcome);
    return outcome;
}

void FieldSim::PlayOut(TPlayGround& well, Outcome& outcome)
{
    // Each round is one look for groups, as the frame's check makes it,
    // then the gravity passes until nothing moves.
    for (int round = 0; round < 4 * PlaygroundRows; ++round) {
        groupsMarked_ = 0;
        const int32_t cleared = Well::MarkGroups(well, group_, blacks_, countGroup_);
        if (cleared > 0) {
            ++outcome.Chain;
            outcome.Groups += groupsMarked_;
            outcome.Dworps += cleared;
            outcome.Blacks += EmptyVanishing(well);
        }
        bool moved = false;
        while (Well::GravityPass(well))
            moved = true;
        if (cleared == 0 && !moved)
            return;
    }
}
