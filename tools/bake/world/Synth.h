#pragma once
// Small synthesis helpers for the baked sounds and music.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bake::synth {

constexpr int Rate = 44100;
constexpr double TwoPi = 6.283185307179586;

inline double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A fixed-seed noise source, so every bake is identical.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// Attack, then exponential decay with the given time constant (seconds).
inline double Pluck(double t, double attack, double decay)
{
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// One-pole low-pass, cheap and smooth.
class LowPass {
public:
    explicit LowPass(double cutoffHz) : k_(1.0 - std::exp(-TwoPi * cutoffHz / Rate)) {}
    double operator()(double x) { return y_ += k_ * (x - y_); }

private:
    double k_, y_ = 0;
};

// Mono 16-bit PCM WAV of the samples (clipped to [-1, 1]).
void WriteWav(const std::string& path, const std::vector<double>& samples);

} // namespace bake::synth
