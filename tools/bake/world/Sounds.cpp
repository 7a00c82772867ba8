// The sound effects: short, soft and tuned, so that they sit on top of the music.
#include "Bake.h"
#include "Music.h"
#include "Synth.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bake::synth {

void WriteWav(const std::string& path, const std::vector<double>& samples)
{
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(Rate);
    u32(Rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (double s : samples)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767))));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

namespace {

std::vector<double> Buffer(double seconds) { return std::vector<double>(static_cast<std::size_t>(seconds * Rate)); }

// Fades the last few milliseconds so no sound ends with a click.
void FadeTail(std::vector<double>& s)
{
    const std::size_t n = std::min<std::size_t>(s.size(), Rate / 100);
    for (std::size_t i = 0; i < n; ++i)
        s[s.size() - 1 - i] *= static_cast<double>(i) / n;
}

// A soft, round "plop": a sine gliding down, with a tiny click of air.
std::vector<double> Drop()
{
    std::vector<double> s = Buffer(0.22);
    Noise noise(11);
    LowPass air(2500);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = 180 + 420 * std::exp(-t / 0.025);
        phase += TwoPi * f / Rate;
        const double body = std::sin(phase) * Pluck(t, 0.003, 0.06);
        const double puff = air(noise.Next()) * Pluck(t, 0.001, 0.008);
        s[i] = 0.62 * body + 0.25 * puff;
    }
    FadeTail(s);
    return s;
}

// A bright, happy sparkle: a quick rising arpeggio of bell tones over a
// bubbling glide.
std::vector<double> Shrink()
{
    std::vector<double> s = Buffer(0.7);
    const double notes[4] = {76, 79, 84, 88}; // E5 G5 C6 E6
    for (int n = 0; n < 4; ++n) {
        const double start = n * 0.055, f = MidiToHz(notes[n]);
        for (std::size_t i = static_cast<std::size_t>(start * Rate); i < s.size(); ++i) {
            const double t = static_cast<double>(i) / Rate - start;
            const double index = 1.6 * std::exp(-t / 0.05);
            const double bell = std::sin(TwoPi * f * t + index * std::sin(TwoPi * f * 3.5 * t));
            s[i] += 0.22 * bell * Pluck(t, 0.002, 0.16);
        }
    }
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = 300 + 900 * (1 - std::exp(-t / 0.08)) + 30 * std::sin(TwoPi * 28 * t);
        phase += TwoPi * f / Rate;
        s[i] += 0.18 * std::sin(phase) * Pluck(t, 0.004, 0.07);
    }
    FadeTail(s);
    return s;
}

// A black dworp lands: a deep, bouncy "boing" with a muffled thump.
std::vector<double> BlackDworp()
{
    std::vector<double> s = Buffer(0.55);
    Noise noise(29);
    LowPass thud(400);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = 75 + 140 * std::exp(-t / 0.05) + 12 * std::sin(TwoPi * 11 * t) * std::exp(-t / 0.2);
        phase += TwoPi * f / Rate;
        const double boing = (std::sin(phase) + 0.25 * std::sin(2 * phase)) * Pluck(t, 0.004, 0.16);
        const double hit = thud(noise.Next()) * Pluck(t, 0.001, 0.03);
        s[i] = 0.6 * boing + 0.9 * hit;
    }
    FadeTail(s);
    return s;
}

} // namespace
} // namespace bake::synth

void BakeSounds(const BakeContext& ctx)
{
    using namespace bake::synth;
    const std::filesystem::path dir = std::filesystem::path(ctx.dataDir) / "sounds";
    std::filesystem::create_directories(dir);
    WriteWav((dir / "drop.wav").string(), Drop());
    WriteWav((dir / "shrink.wav").string(), Shrink());
    WriteWav((dir / "blackdworp.wav").string(), BlackDworp());
    bake::WriteThemeMp3((dir / "dworp_theme.mp3").string(), ctx.previewDir);
}
