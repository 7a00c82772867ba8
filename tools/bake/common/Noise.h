#pragma once

// Deterministic randomness for generated pictures: a small seeded generator
// (independent of the game's global one) and smooth value noise.

#include <cstdint>

class BakeRandom {
public:
    explicit BakeRandom(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next(); // xorshift32
    float Uniform();                  // 0..1
    float Range(float lo, float hi);  // lo..hi
    int Below(int n);                 // 0..n-1

private:
    uint32_t state_;
};

// Smooth value noise in 0..1; period > 0 makes it tile every period units.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
// Sum of octaves of value noise (each twice the frequency, half the weight), 0..1.
float FractalNoise(float x, float y, int octaves, uint32_t seed, int period = 0);
