#include "Planner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Lost = -1e9;
constexpr double Unreached = -std::numeric_limits<double>::infinity();

// How many of the next pair's placements after each of the pair's get
// the chain potential weighed: it is the costly part of a decision.
constexpr size_t LeavesPerFirst = 3;

} // namespace

struct PlayStyle {
    bool lookAhead = true;       // searches the next pair's placements too
    bool buildsChains = false;   // weighs the chain being built and holds small ones back
    int fireAt = 1;              // a chain this long is fired whatever the situation
    double groupWorth = 25;      // per group fired: each sends a black dworp
    double chainWorth = 10;      // times the fired chain's length squared
    double blackWorth = 3;       // per black dworp cleared, and (as a cost) left in the well
    double wasteCost = 0;        // per dworp past four in a group, which sends nothing more
    double pairWorth = 2;        // two of a colour touching
    double tripleWorth = 5;      // three of a colour touching
    double bumpCost = 2;         // per row of height step between neighbouring columns
    double heightCost = 0.5;     // per row of all columns together
    double potentialWorth = 0;   // times the length squared of the chain being built
    int highWell = 9;            // from this height on it clears what it can rather than build
    int dangerAt = 9;            // the opponent's well this high is in danger: time to fire
    double noise = 0;            // spread of a random worth added to each placement
    double mistakes = 0;         // share of pairs put at a random placement that survives
};

namespace {

// Found by playing the strengths against each other (bench_opponent).
const PlayStyle EasyStyle{.lookAhead = false, .groupWorth = 25, .chainWorth = 4, .blackWorth = 2, .pairWorth = 1,
    .tripleWorth = 3, .noise = 30, .mistakes = 0.10};
const PlayStyle NormalStyle{.noise = 15};
const PlayStyle HardStyle{.buildsChains = true, .fireAt = 4, .chainWorth = 20, .wasteCost = 5, .potentialWorth = 20,
    .highWell = 7, .dangerAt = 8};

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
    return style_.chainWorth * chain + style_.groupWorth * o.Groups + style_.blackWorth * o.Blacks -
        style_.wasteCost * (o.Dworps - 4 * o.Groups);
}

double Planner::ShapeWorth(const WellShape& shape) const
{
    double worth = style_.pairWorth * shape.Pairs + style_.tripleWorth * shape.Triples -
        style_.bumpCost * shape.Bumps - style_.blackWorth * shape.Blacks;
    for (int h : shape.Heights)
        worth -= HeightDanger(h) + style_.heightCost * h;
    return worth;
}

double Planner::PotentialWorth(const TPlayGround& well, const WellShape& shape)
{
    const ChainPotential potential = FindPotential(well, sim_, scratch_);
    // A second dworp needed makes it a little less sure; a high well has
    // no time to wait for its chain.
    const double sure = potential.Dworps == 1 ? 1.0 : 0.8;
    const double patience = shape.MaxHeight >= style_.highWell ? 0.5 : 1.0;
    return style_.potentialWorth * sure * patience * potential.Chain * potential.Chain;
}

double Planner::WeighNext(int first, const uint8_t (&next)[2], bool attacking)
{
    const TPlayGround& well = firsts_[static_cast<size_t>(first)];
    double best = Lost;
    candidates_.clear();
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
        const bool urgent = attacking || shape.MaxHeight >= style_.highWell;
        const double worth = 0.9 * FireWorth(o, urgent) + ShapeWorth(shape);
        best = std::max(best, worth);
        if (!style_.buildsChains)
            continue;
        // Keep the best few, with their wells.
        if (candidates_.size() < LeavesPerFirst) {
            const int slot = first * static_cast<int>(LeavesPerFirst) + static_cast<int>(candidates_.size());
            kept_[static_cast<size_t>(slot)] = second_;
            candidates_.push_back({worth, first, slot});
        } else {
            auto worst = std::min_element(candidates_.begin(), candidates_.end(),
                [](const Leaf& a, const Leaf& b) { return a.worth < b.worth; });
            if (worth > worst->worth) {
                kept_[static_cast<size_t>(worst->well)] = second_;
                worst->worth = worth;
            }
        }
    }
    leaves_.insert(leaves_.end(), candidates_.begin(), candidates_.end());
    return best;
}

void Planner::AddPotentials(std::vector<double>& worths)
{
    std::vector<double> without(worths.size(), Lost);
    std::vector<double> with(worths.size(), Lost);
    for (const Leaf& leaf : leaves_) {
        const auto i = static_cast<size_t>(leaf.first);
        const TPlayGround& well = kept_[static_cast<size_t>(leaf.well)];
        without[i] = std::max(without[i], leaf.worth);
        with[i] = std::max(with[i], leaf.worth + PotentialWorth(well, ReadShape(well)));
    }
    for (size_t i = 0; i < worths.size(); ++i)
        if (without[i] > Lost)
            worths[i] += with[i] - without[i];
}

Decision Planner::Decide(const TPlayGround& own, const TPlayGround& other, const TFallingPair& pair,
    const uint8_t (&next)[2])
{
    Decision decision;
    decision.Worth.fill(Unreached);
    rest_ = own;
    sim_.Resolve(rest_);
    const auto otherHeights = ColumnHeights(other);
    const bool opponentInDanger = *std::max_element(otherHeights.begin(), otherHeights.end()) >= style_.dangerAt;
    const bool restHigh = ReadShape(rest_).MaxHeight >= style_.highWell;

    const std::vector<ReachablePlacement> reachable = ReachablePlacements(pair, rest_);
    if (reachable.empty())
        return decision;
    decision.Target = reachable.front().Where;
    firsts_.resize(reachable.size());
    kept_.resize(reachable.size() * LeavesPerFirst);
    leaves_.clear();
    std::vector<double> worths(reachable.size(), Lost);
    std::vector<int> survivors;
    for (size_t i = 0; i < reachable.size(); ++i) {
        TFallingPair placed = pair;
        placed.X = static_cast<float>(reachable[i].Where.X);
        placed.Orientation = reachable[i].Where.Orientation;
        firsts_[i] = rest_;
        const Outcome o = sim_.Place(firsts_[i], placed);
        if (o.ToppedOut)
            continue;
        survivors.push_back(static_cast<int>(i));
        const WellShape shape = ReadShape(firsts_[i]);
        const bool attacking = opponentInDanger || restHigh || shape.MaxHeight >= style_.highWell;
        worths[i] = FireWorth(o, attacking) +
            (style_.lookAhead ? WeighNext(static_cast<int>(i), next, attacking) : ShapeWorth(shape));
        if (style_.noise > 0)
            worths[i] += std::uniform_real_distribution<double>(-style_.noise, style_.noise)(random_);
    }
    if (style_.buildsChains)
        AddPotentials(worths);
    for (size_t i = 0; i < reachable.size(); ++i)
        decision.Worth[static_cast<size_t>(SlotOf(reachable[i].Where))] = worths[i];

    if (!survivors.empty() && style_.mistakes > 0 &&
        std::uniform_real_distribution<double>(0, 1)(random_) < style_.mistakes) {
        const size_t pick = std::uniform_int_distribution<size_t>(0, survivors.size() - 1)(random_);
        decision.Target = reachable[static_cast<size_t>(survivors[pick])].Where;
        return decision;
    }
    for (const ReachablePlacement& r : reachable)
        if (decision.Worth[static_cast<size_t>(SlotOf(r.Where))] > decision.Worth[static_cast<size_t>(SlotOf(decision.Target))])
            decision.Target = r.Where;
    return decision;
}
