/*
 * Keeps one 32-bit state for the whole program, which SetSeed and Randomize replace and each draw
 * advances.
 */
#include "Random.h"

#include <chrono>

namespace Rng {
namespace {
uint32_t state = 0;
}

void SetSeed(uint32_t seed) { state = seed; }

uint32_t Seed() { return state; }

void Randomize()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    state = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int Random(int n)
{
    // Advances before the test of n, so a draw with n <= 0 still uses up one step of the sequence.
    state = state * 134775813u + 1u;
    if (n <= 0)
        return 0;
    // Scales the state by its high bits: 0x80000000 with n = 6 gives 3.
    return static_cast<int>((static_cast<uint64_t>(state) * static_cast<uint64_t>(n)) >> 32);
}

} // namespace Rng
