#pragma once

#include <cstdint>

// The game's one random generator: a 32-bit linear congruential sequence,
// so that a seed replays the same game.
namespace Rng {

void SetSeed(uint32_t seed);
uint32_t Seed();
// Seeds from the clock, as the game does at start-up.
void Randomize();
// A whole number in 0 .. n - 1; 0 when n <= 0.
int Random(int n);

} // namespace Rng
