#include "Opponent.h"

#include "Clock.h"
#include "Menu.h"

#include <algorithm>
#include <limits>

namespace {

struct Pace {
    float startMs;      // the pause before its first move of a match
    float reactionMs;   // the pause after a new pair pops in
    float pressMs;      // between two key presses
    float spread;       // each pause varies by up to this share
    bool instantDrop;   // drops the pair at once rather than row by row
};

Pace PaceOf(Strength strength)
{
    switch (strength) {
    case Strength::Easy:
        return {2000, 400, 333, 0.2f, false};
    case Strength::Normal:
        return {1000, 200, 167, 0.1f, true};
    case Strength::Hard:
        break;
    }
    return {500, 0, 83, 0.0f, true};
}

// Nothing shrinks and nothing hangs over a gap, so that instant drop, which
// looks for the lowest free row, finds the one on top of the column.
bool AtRest(const TPlayGround& well)
{
    for (const auto& column : well)
        for (size_t r = 0; r < column.size(); ++r) {
            if (column[r].Vanish > 0.0f)
                return false;
            if (r + 1 < column.size() && column[r].Colour != 0 && column[r + 1].Colour == 0)
                return false;
        }
    return true;
}

} // namespace

TOpponent::TOpponent(int player, Strength strength, uint32_t seed)
    : player_(player), strength_(strength), planner_(strength, seed), random_(seed ^ 0x9E3779B9u)
{
    readyAtMs_ = PaceOf(strength).startMs * RandomFactor(PaceOf(strength).spread);
    nextPressMs_ = PaceOf(strength).pressMs;
}

float TOpponent::RandomFactor(float spread)
{
    if (spread <= 0.0f)
        return 1.0f;
    return std::uniform_real_distribution<float>(1.0f - spread, 1.0f + spread)(random_);
}

bool TOpponent::InPlay(const TDworpatron& game) const
{
    return TwoPlayer && !Paused && game.GameRunning() && game.FComputerPlays[player_];
}

void TOpponent::Act(TDworpatron& game)
{
    if (!InPlay(game))
        return;
    const Pace pace = PaceOf(strength_);
    const float frameMs = 10.0f * game.FFrameTime;
    clockMs_ += frameMs;
    const TFallingPair& pair = game.FPair[player_];
    if (pair.Appear < lastAppear_) {
        // A new pair has popped in.
        decided_ = false;
        readyAtMs_ = std::max(readyAtMs_, clockMs_ + pace.reactionMs * RandomFactor(pace.spread));
    }
    lastAppear_ = pair.Appear;
    if (!decided_)
        Decide(game);
    if (clockMs_ < readyAtMs_)
        return;
    // Time waited with nothing to press is not saved up for a burst.
    budgetMs_ = std::min(budgetMs_ + frameMs, nextPressMs_);
    if (budgetMs_ < nextPressMs_)
        return;
    const std::optional<Action> key = NextKey(game);
    if (!key)
        return;
    Press(game, *key);
    budgetMs_ = 0.0f;
    nextPressMs_ = pace.pressMs * RandomFactor(pace.spread);
}

void TOpponent::Decide(const TDworpatron& game)
{
    const double start = DecisionTimes ? Clock::ThreadSeconds() : 0.0;
    decision_ = planner_.Decide(game.FPlayground[player_], game.FPlayground[1 - player_], game.FPair[player_],
        game.FNextColours[player_]);
    if (DecisionTimes)
        DecisionTimes->push_back(Clock::ThreadSeconds() - start);
    decided_ = true;
    rest_ = game.FPlayground[player_];
    sim_.Resolve(rest_);
    for (int c = 0; c < PlaygroundColumns; ++c)
        for (int r = 0; r < PlaygroundRows; ++r)
            decidedOn_[static_cast<size_t>(c * PlaygroundRows + r)] = rest_[c][r].Colour;
}

bool TOpponent::WellChanged(const TDworpatron& game)
{
    rest_ = game.FPlayground[player_];
    sim_.Resolve(rest_);
    for (int c = 0; c < PlaygroundColumns; ++c)
        for (int r = 0; r < PlaygroundRows; ++r)
            if (decidedOn_[static_cast<size_t>(c * PlaygroundRows + r)] != rest_[c][r].Colour)
                return true;
    return false;
}

bool TOpponent::Retarget(const TFallingPair& pair, const TPlayGround& well)
{
    bool found = false;
    double best = 0.0;
    for (const ReachablePlacement& r : ReachablePlacements(pair, well)) {
        const double worth = decision_.Worth[SlotOf(r.Where)];
        if (worth == -std::numeric_limits<double>::infinity() || (found && worth <= best))
            continue;
        found = true;
        best = worth;
        decision_.Target = r.Where;
    }
    return found;
}

std::optional<Action> TOpponent::NextKey(const TDworpatron& game)
{
    const TFallingPair& pair = game.FPair[player_];
    const TPlayGround& well = game.FPlayground[player_];
    const bool quiet = !game.FSettling[player_] && AtRest(well);
    if (quiet && WellChanged(game))
        Decide(game);
    std::optional<std::vector<Action>> keys = ActionsTo(pair, well, decision_.Target);
    if (!keys) {
        // Dworps still on their way may block it for a moment; once the
        // well is quiet the pair has fallen past it.
        if (!quiet)
            return std::nullopt;
        if (!Retarget(pair, well))
            Decide(game);
        keys = ActionsTo(pair, well, decision_.Target);
        if (!keys)
            return std::nullopt;
    }
    if (keys->empty()) {
        if (pair.Appear < 1.0f || !quiet)
            return std::nullopt;
        return PaceOf(strength_).instantDrop ? Action::InstantDrop : Action::Drop;
    }
    // A pair still popping in only turns.
    if (pair.Appear < 1.0f && keys->front() != Action::Rotate)
        return std::nullopt;
    return keys->front();
}

void TOpponent::Press(TDworpatron& game, Action action) const
{
    const TPlayerKeys& keys = PlayerKeys[player_];
    uint16_t code = keys.Left;
    switch (action) {
    case Action::Left:
        code = keys.Left;
        break;
    case Action::Right:
        code = keys.Right;
        break;
    case Action::Rotate:
        code = keys.Rotate;
        break;
    case Action::Drop:
        code = keys.Drop;
        break;
    case Action::InstantDrop:
        code = keys.InstaDrop;
        break;
    }
    game.KeyDown(code, false, KeySource::Computer(player_));
}
