/*
 * Produces repeatable random numbers from a seeded state and smooth noise from hashed grid points.
 * The noise keeps no state: the same position, seed and period give the same value, whatever the
 * order of calls.
 */
#include "Noise.h"

#include <cmath>

uint32_t BakeRandom::Next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float BakeRandom::Uniform()
{
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return (Next() >> 8) / 16777216.0f;
}

float BakeRandom::Range(float lo, float hi)
{
    return lo + (hi - lo) * Uniform();
}

int BakeRandom::Below(int n)
{
    return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0;
}

namespace {

float Lattice(int x, int y, uint32_t seed, int period)
{
    if (period > 0) {
        // The second modulo brings negative coordinates into range: with period 4, x = -1 gives 3.
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
    }
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0f;
}

float Smooth(float t)
{
    return t * t * (3 - 2 * t);
}

} // namespace

float ValueNoise(float x, float y, uint32_t seed, int period)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    const float a = Lattice(ix, iy, seed, period), b = Lattice(ix + 1, iy, seed, period);
    const float c = Lattice(ix, iy + 1, seed, period), d = Lattice(ix + 1, iy + 1, seed, period);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float FractalNoise(float x, float y, int octaves, uint32_t seed, int period)
{
    float sum = 0, weight = 1, total = 0, scale = 1;
    for (int o = 0; o < octaves; ++o) {
        // The period grows with the frequency, so each octave still tiles over the same distance:
        // period 4 at scale 2 is 8 lattice steps.
        sum += ValueNoise(x * scale, y * scale, seed + static_cast<uint32_t>(o) * 101u, period > 0 ? period * static_cast<int>(scale) : 0) * weight;
        total += weight;
        weight *= 0.5f;
        scale *= 2;
    }
    return sum / total;
}
