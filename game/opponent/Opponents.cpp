/*
 * Owns the computer opponents, one place per player, and passes each frame on to them. Seat and
 * Unseat also tell the game, while Clear only drops the opponents.
 */
#include "Opponents.h"

#include "Clock.h"
#include "Opponent.h"

#include <memory>

namespace {

std::unique_ptr<TOpponent> seated[2];

bool ValidPlayer(int p) { return p == 0 || p == 1; }

} // namespace

namespace Opponents {

void Seat(TDworpatron& game, int p, Strength strength, uint32_t seed)
{
    if (!ValidPlayer(p))
        return;
    // Replaces an opponent already seated here, which starts afresh.
    seated[p] = std::make_unique<TOpponent>(p, strength, seed);
    game.SeatComputer(p, true);
}

void Unseat(TDworpatron& game, int p)
{
    if (!ValidPlayer(p))
        return;
    seated[p].reset();
    game.SeatComputer(p, false);
}

void Clear()
{
    for (auto& opponent : seated)
        opponent.reset();
}

TOpponent* At(int p) { return ValidPlayer(p) ? seated[p].get() : nullptr; }

void Act(TDworpatron& game)
{
    for (auto& opponent : seated)
        if (opponent)
            opponent->Act(game);
}

uint32_t FreshSeed()
{
    const auto counter = static_cast<uint64_t>(Clock::Counter());
    // Folds the counter's upper half into the lower, then multiplies, wrapping at 32 bits, to
    // spread close readings apart.
    return static_cast<uint32_t>(counter ^ (counter >> 32)) * 2654435761u;
}

} // namespace Opponents
