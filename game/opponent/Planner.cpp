#include "Planner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Lost = -1e9;
constexpr double Unreached = -std::numeric_limits<double>::infinity();

// From this height on, the computer clears what it can rather than build.
constexpr int HighWell = 9;

// The opponent's well at this height is in danger: time to fire.
constexpr int OpponentInDanger = 9;

} // namespace

struct PlayStyle {
    bool lookAhead;       // searches the next pair's placements too
    bool buildsChains;    // weighs the chain being built and holds small ones back
    int fireAt;           // a chain this long is fired whatever the situation
    double groupWorth;    // per group fired
    double chainWorth;    // times the chain's length squared
    double blackWorth;    // per black dworp cleared or (negative) left in the well
    double pairWorth;
    double tripleWorth;
    double bumpCost;
    double heightCost;    // per row of all columns together
    double noise;         // spread of a random worth added to each placement
    double mistakes;      // share of pairs put at a random placement that survives
};

// Weights found by playing the strengths against each other (bench_opponent).
namespace {

const PlayStyle EasyStyle{false, false, 1, 25, 4, 2, 1, 3, 2, 0.5, 30, 0.10};
const PlayStyle NormalStyle{true, false, 1, 25, 10, 3, 2, 5, 2, 0.5, 0, 0};
const PlayStyle HardStyle{true, true, 5, 15, 40, 4, 3, 8, 1.5, 0, 0, 0};

const PlayStyle& StyleOf(Strength strength)
{
    switch (strength) {
    case Strength::Easy:
        return EasyStyle;
    case Strength::Normal:
        return NormalStyle;
    case Strength::Hard:
        break;
    }
    return HardStyle;
}

} // namespace

Planner::Planner(Strength strength, uint32_t seed) : style_(StyleOf(strength)), random_(seed) {}

double Planner::FireWorth(const Outcome& o, bool attacking) const
{
    if (o.Chain == 0)
        return 0.0;
    const double chain = static_cast<double>(o.Chain) * o.Chain;
    if (style_.buildsChains && !attacking && o.Chain < style_.fireAt)
        // A small chain fired spends the material of the one being built.
        return 3.0 * chain + style_.blackWorth * o.Blacks - 30.0;
    return style_.chainWorth * chain + style_.groupWorth * o.Groups + style_.blackWorth * o.Blacks;
}

double Planner::WellWorth(const TPlayGround& well, const WellShape& shape)
{
    double worth = style_.pairWorth * shape.Pairs + style_.tripleWorth * shape.Triples -
        style_.bumpCost * shape.Bumps - style_.blackWorth * shape.Blacks;
    for (int h : shape.Heights)
        worth -= HeightDanger(h) + style_.heightCost * h;
    if (style_.buildsChains) {
        const ChainPotential potential = FindPotential(well, sim_, scratch_);
        const double weight = potential.Dworps == 1 ? 25.0 : 20.0;
        // A high well has no time to wait for its chain.
        const double patience = shape.MaxHeight >= HighWell ? 0.5 : 1.0;
        worth += patience * weight * potential.Chain * potential.Chain;
    }
    return worth;
}

double Planner::BestNext(const TPlayGround& well, const uint8_t (&next)[2], bool attacking)
{
    double best = Lost;
    TFallingPair pair;
    pair.Colours[0] = next[0];
    pair.Colours[1] = next[1];
    const bool twins = next[0] == next[1];
    for (const Placement& p : AllPlacements()) {
        // Twins look the same turned round.
        if (twins && (p.Orientation == 2 || p.Orientation == 1))
            continue;
        pair.X = static_cast<float>(p.X);
        pair.Y = 0.0f;
        pair.Orientation = p.Orientation;
        second_ = well;
        const Outcome o = sim_.Place(second_, pair);
        if (o.ToppedOut)
            continue;
        const WellShape shape = ReadShape(second_);
        const bool urgent = attacking || shape.MaxHeight >= HighWell;
        best = std::max(best, 0.9 * FireWorth(o, urgent) + WellWorth(second_, shape));
    }
    return best;
}

Decision Planner::Decide(const TPlayGround& own, const TPlayGround& other, const TFallingPair& pair,
    const uint8_t (&next)[2])
{
    Decision decision;
    decision.Worth.fill(Unreached);
    rest_ = own;
    sim_.Resolve(rest_);
    const auto otherHeights = ColumnHeights(other);
    const bool opponentInDanger = *std::max_element(otherHeights.begin(), otherHeights.end()) >= OpponentInDanger;

    const std::vector<ReachablePlacement> reachable = ReachablePlacements(pair, rest_);
    if (reachable.empty())
        return decision;
    decision.Target = reachable.front().Where;
    std::vector<int> survivors;
    for (const ReachablePlacement& r : reachable) {
        TFallingPair placed = pair;
        placed.X = static_cast<float>(r.Where.X);
        placed.Orientation = r.Where.Orientation;
        first_ = rest_;
        const Outcome o = sim_.Place(first_, placed);
        double worth = Lost;
        if (!o.ToppedOut) {
            const WellShape shape = ReadShape(first_);
            const bool attacking = opponentInDanger || shape.MaxHeight >= HighWell || ReadShape(rest_).MaxHeight >= HighWell;
            worth = FireWorth(o, attacking);
            worth += style_.lookAhead ? BestNext(first_, next, attacking) : WellWorth(first_, shape);
            if (style_.noise > 0)
                worth += std::uniform_real_distribution<double>(-style_.noise, style_.noise)(random_);
            survivors.push_back(SlotOf(r.Where));
        }
        decision.Worth[SlotOf(r.Where)] = worth;
    }
    if (!survivors.empty() && style_.mistakes > 0 &&
        std::uniform_real_distribution<double>(0, 1)(random_) < style_.mistakes) {
        const int slot = survivors[std::uniform_int_distribution<size_t>(0, survivors.size() - 1)(random_)];
        decision.Target = {slot / 4, slot % 4};
        return decision;
    }
    for (const ReachablePlacement& r : reachable)
        if (decision.Worth[SlotOf(r.Where)] > decision.Worth[SlotOf(decision.Target)])
            decision.Target = r.Where;
    return decision;
}
