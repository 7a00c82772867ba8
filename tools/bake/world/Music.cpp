/*
 * Synthesises a 16-bar stereo loop, 32 seconds long, and encodes it as an MP3. WriteThemeMp3 calls
 * ThemeSamples, which has drum hits, chord tones and melody notes rendered to mono buffers and
 * summed into a Mix at sample offsets. The voice functions set level and shape; their callers
 * decide time and pan. The lead stays in a separate Mix until AddEcho has read it, so drums and
 * harmony get no echo. The sum is brought into range only at the end, from its measured peak.
 */
#include "Music.h"

#include "Raster.h"
#include "Synth.h"

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace bake {

namespace {

using namespace synth;

constexpr int Bars = 16;
// Times are counted in samples: a beat is half a second and a bar two seconds. PadVoice has those
// two seconds written in, so a new tempo must change it too.
constexpr int Beat = Rate / 2;     // 120 beats per minute
constexpr int Eighth = Beat / 2;
constexpr std::size_t LoopLength = Bars * 4 * Beat;

// Chords as MIDI notes (root first), one per bar: C Am F G C Am Dm G F G Em Am F G C G7.
const std::array<std::array<int, 4>, Bars> Chords = {{{48, 64, 67, 72},
                                                      {45, 64, 69, 72},
                                                      {41, 65, 69, 72},
                                                      {43, 62, 67, 71},
                                                      {48, 64, 67, 72},
                                                      {45, 64, 69, 72},
                                                      {50, 65, 69, 74},
                                                      {43, 62, 67, 71},
                                                      {41, 65, 69, 72},
                                                      {43, 62, 67, 71},
                                                      {40, 64, 67, 71},
                                                      {45, 64, 69, 72},
                                                      {41, 65, 69, 72},
                                                      {43, 62, 67, 71},
                                                      {48, 64, 67, 72},
                                                      {43, 65, 67, 71}}};

// The tune, eight slots of an eighth note per bar: a note, "-" holds, "." rests.
const char* const Melody[Bars] = {
    "E5 . G5 . C6 - B5 .", "A5 - - G5 E5 - . .", "F5 . A5 . C6 - A5 .", "B5 - - A5 G5 - D5 .",
    "E5 . G5 . C6 - E6 .", "D6 - C6 - A5 - . .", "F5 . A5 . D6 - C6 .", "B5 - A5 - G5 - - .",
    "A5 - C6 - F6 - E6 .", "D6 - B5 - G5 - . .", "G5 . B5 . E6 - D6 .", "C6 - B5 - A5 - . .",
    "A5 . C6 . F6 - E6 D6", "D6 - C6 - B5 - D6 .", "C6 - - - G5 - E5 .", "D5 - E5 - F5 - G5 -",
};

// Takes a letter A to G and one octave digit, unchecked and without sharps or flats. Octaves start
// at C, so E5 is 12 * 6 + 4 = 76 and A5 is 12 * 6 + 9 = 81.
int ParseNote(const std::string& token)
{
    static const int Offsets[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    return 12 * (token[1] - '0' + 1) + Offsets[token[0] - 'A'];
}

struct Note {
    int start, length, midi;
};

// Bar 0 gives E5 at slot 0 and G5 at slot 2, one eighth each, then C6 at slot 4 with two eighths
// because of the hold. A ninth token in a bar would start together with the next bar.
std::vector<Note> MelodyNotes()
{
    std::vector<Note> notes;
    for (int bar = 0; bar < Bars; ++bar) {
        std::istringstream in(Melody[bar]);
        std::string token;
        for (int slot = 0; in >> token; ++slot) {
            const int at = (bar * 8 + slot) * Eighth;
            // A hold lengthens the last note even across a bar line; before the first note it does
            // nothing.
            if (token == "-" && !notes.empty())
                notes.back().length += Eighth;
            else if (token != "." && token != "-")
                notes.push_back({at, Eighth, ParseNote(token)});
        }
    }
    return notes;
}

class Mix {
public:
    Mix() : left_(LoopLength), right_(LoopLength) {}
    // Adds a mono voice with a pan from -1 (left) to 1 (right); time wraps
    // around, so the tail of the last bar sounds at the start of the loop.
    void Add(int at, const std::vector<double>& voice, double pan)
    {
        // Equal-power pan: the squares of l and r add up to 1. Pan 0 gives 0.71 on both sides, and
        // 0.5 gives 0.5 left and 0.87 right. Beyond -1 or 1 one root would be of a negative
        // number.
        const double l = std::sqrt(0.5 * (1 - pan)), r = std::sqrt(0.5 * (1 + pan));
        for (std::size_t i = 0; i < voice.size(); ++i) {
            const std::size_t k = (static_cast<std::size_t>(at) + i) % LoopLength;
            left_[k] += voice[i] * l;
            right_[k] += voice[i] * r;
        }
    }
    std::vector<double>& Left() { return left_; }
    std::vector<double>& Right() { return right_; }

private:
    std::vector<double> left_, right_;
};

// The buffer runs a quarter second past the held length for the release, which has faded to
// exp(-5), under 1 percent, by its end.
std::vector<double> LeadVoice(const Note& n)
{
    const double f = MidiToHz(n.midi), held = static_cast<double>(n.length) / Rate;
    std::vector<double> v(static_cast<std::size_t>(n.length + Rate / 4));
    // Summed step by step because the vibrato changes the frequency; the wave then stays
    // continuous.
    double phase = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double vibrato = t > 0.18 ? 0.004 * std::sin(TwoPi * 5.5 * t) : 0;
        phase += TwoPi * f * (1 + vibrato) / Rate;
        const double bright = 0.8 * std::exp(-t / 0.04);
        const double tone = std::sin(phase + bright * std::sin(2 * phase)) + 0.3 * std::sin(2 * phase) +
                            0.12 * std::sin(3 * phase);
        // Rises to 1 in 8 ms, then settles towards 0.7. Both parts give 1 where they meet, so the
        // level does not jump.
        double env = t < 0.008 ? t / 0.008 : 0.7 + 0.3 * std::exp(-(t - 0.008) / 0.12);
        if (t > held)
            env *= std::exp(-(t - held) / 0.05);
        v[i] = 0.16 * tone * env;
    }
    return v;
}

// Lasts a bar plus half a second. The fade starts at 2.0 seconds, just as the next bar's pad
// begins its quarter-second rise, so the chords overlap.
std::vector<double> PadVoice(int midi)
{
    const double f = MidiToHz(midi);
    std::vector<double> v(static_cast<std::size_t>(4 * Beat + Rate / 2));
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        double s = 0;
        // Two oscillators 0.3 percent either side of the pitch drift against each other and beat
        // slowly. Each swings from -1 at p = 0 to 1 at p = 0.5.
        for (double detune : {0.997, 1.003}) {
            const double p = std::fmod(f * detune * t, 1.0);
            s += 1 - 4 * std::abs(p - 0.5); // triangle
        }
        double env = std::min(1.0, t / 0.25);
        if (t > 2.0)
            env *= std::exp(-(t - 2.0) / 0.15);
        v[i] = 0.028 * s * env;
    }
    return v;
}

// The buffer is a whole beat long while notes can follow after an eighth, so neighbours may
// overlap and Mix sums them.
std::vector<double> BassVoice(int midi)
{
    const double f = MidiToHz(midi);
    std::vector<double> v(static_cast<std::size_t>(Beat));
    LowPass soften(900);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double p = std::fmod(f * t, 1.0);
        const double tone = 0.6 * (1 - 4 * std::abs(p - 0.5)) + 0.7 * std::sin(TwoPi * f * t);
        v[i] = 0.26 * soften(tone) * Pluck(t, 0.004, 0.16);
    }
    return v;
}

// A second sine at twice the pitch pushes the phase and adds overtones; its depth stays fixed,
// unlike the fading one in LeadVoice.
std::vector<double> ArpVoice(int midi)
{
    const double f = MidiToHz(midi);
    std::vector<double> v(static_cast<std::size_t>(Beat));
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        v[i] = 0.05 * std::sin(TwoPi * f * t + 0.5 * std::sin(TwoPi * 2 * f * t)) * Pluck(t, 0.002, 0.09);
    }
    return v;
}

std::vector<double> Kick()
{
    std::vector<double> v(static_cast<std::size_t>(0.25 * Rate));
    double phase = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        // The pitch falls from 138 Hz towards 48, passing about 81 after 30 ms.
        phase += TwoPi * (48 + 90 * std::exp(-t / 0.03)) / Rate;
        v[i] = 0.55 * std::sin(phase) * Pluck(t, 0.002, 0.09);
    }
    return v;
}

std::vector<double> Snare(std::uint32_t seed)
{
    std::vector<double> v(static_cast<std::size_t>(0.2 * Rate));
    Noise noise(seed);
    LowPass band(5000), low(900);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double n = band(noise.Next());
        // Taking the filtered copy away from the noise leaves its upper part for the rattle; the
        // 190 Hz sine below adds the body.
        const double crisp = n - low(n);
        v[i] = 0.28 * crisp * Pluck(t, 0.001, 0.06) + 0.12 * std::sin(TwoPi * 190 * t) * Pluck(t, 0.001, 0.04);
    }
    return v;
}

std::vector<double> Hat(std::uint32_t seed, double level)
{
    std::vector<double> v(static_cast<std::size_t>(0.06 * Rate));
    Noise noise(seed);
    LowPass low(7000);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double n = noise.Next();
        v[i] = level * (n - low(n)) * Pluck(t, 0.0005, 0.015);
    }
    return v;
}

// Seeds come from the position: 1 to 32 for the regular snares, 91 to 93 for the fill and 500 to
// 627 for the hats, so no two hits share one.
void AddDrums(Mix& mix)
{
    const std::vector<double> kick = Kick();
    for (int bar = 0; bar < Bars; ++bar) {
        const int at = bar * 4 * Beat;
        mix.Add(at, kick, 0);
        mix.Add(at + 2 * Beat, kick, 0);
        if (bar % 2 == 1)
            mix.Add(at + 3 * Beat + Eighth, kick, 0);
        mix.Add(at + Beat, Snare(static_cast<std::uint32_t>(bar * 2 + 1)), 0.1);
        mix.Add(at + 3 * Beat, Snare(static_cast<std::uint32_t>(bar * 2 + 2)), 0.1);
        // The hits fall 1, 1.5 and 2 eighths after the fourth beat. The last is at the end of the
        // loop, give or take rounding, so Add wraps it round to the first bar.
        if (bar == Bars - 1) // a little fill back into the top
            for (int k = 1; k < 4; ++k)
                mix.Add(at + 3 * Beat + k * Eighth / 2 + Eighth / 2, Snare(static_cast<std::uint32_t>(90 + k)), 0.1);
        for (int e = 0; e < 8; ++e)
            mix.Add(at + e * Eighth, Hat(static_cast<std::uint32_t>(bar * 8 + e + 500), e % 2 ? 0.11 : 0.06), 0.35);
    }
}

void AddHarmony(Mix& mix)
{
    for (int bar = 0; bar < Bars; ++bar) {
        const auto& chord = Chords[bar];
        const int at = bar * 4 * Beat;
        for (int k = 1; k < 4; ++k)
            mix.Add(at, PadVoice(chord[k] - 12), k == 1 ? -0.5 : k == 2 ? 0.0 : 0.5);
        // Roots above 45 drop an octave, which puts them all between 36 and 45: C at 48 becomes
        // 36, A at 45 stays.
        const int root = chord[0] - 12 * (chord[0] > 45 ? 1 : 0);
        // Semitones above the root for each eighth; -1 is a rest.
        const int pattern[8] = {0, -1, 0, 12, -1, 0, 7, 12};
        for (int e = 0; e < 8; ++e)
            if (pattern[e] >= 0)
                mix.Add(at + e * Eighth, BassVoice(root + pattern[e]), 0);
        // The index cycles through the three upper notes, an octave up: 76, 79, 84 and round again
        // in a C bar.
        if (bar >= 8) // the second half gets a rippling arpeggio
            for (int e = 0; e < 8; ++e)
                mix.Add(at + e * Eighth, ArpVoice(chord[1 + e % 3] + 12), e % 2 ? 0.6 : -0.6);
    }
}

// A ping-pong echo on the lead, run twice over the loop so its tail wraps.
void AddEcho(Mix& mix, const std::vector<double>& leadL, const std::vector<double>& leadR)
{
    const std::size_t delay = 3 * Eighth;
    std::vector<double> dl(delay), dr(delay);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < LoopLength; ++i) {
            // Slot k is read before it is overwritten, so it still holds what was stored earlier.
            // A sound on the left returns on the right at 0.35 after three eighths, then on the
            // left at about 0.12.
            const std::size_t k = i % delay;
            const double outL = dr[k] * 0.35, outR = dl[k] * 0.35; // swap sides each repeat
            dl[k] = leadL[i] + outL;
            dr[k] = leadR[i] + outR;
            // The first pass only fills the buffers. Just the repeats go into mix here;
            // ThemeSamples adds the dry lead afterwards.
            if (pass == 1) {
                mix.Left()[i] += outL;
                mix.Right()[i] += outR;
            }
        }
}

} // namespace

std::vector<float> ThemeSamples()
{
    Mix mix;
    AddDrums(mix);
    AddHarmony(mix);
    Mix lead;
    for (const Note& n : MelodyNotes())
        lead.Add(n.start, LeadVoice(n), 0.15);
    AddEcho(mix, lead.Left(), lead.Right());
    std::vector<float> out(2 * static_cast<std::size_t>(LoopLength));
    double peak = 0;
    for (std::size_t i = 0; i < LoopLength; ++i) {
        mix.Left()[i] += lead.Left()[i];
        mix.Right()[i] += lead.Right()[i];
        peak = std::max({peak, std::abs(mix.Left()[i]), std::abs(mix.Right()[i])});
    }
    // Gentle saturation lifts the body of the mix above the drum transients;
    // the peak stays well below full scale so the effects ring out over it.
    const auto shape = [peak](double x) { return 0.6 * std::tanh(1.6 * x / peak) / std::tanh(1.6); };
    // The peak maps to 0.6, and half the peak to about 0.43 instead of 0.3. shape copies peak when
    // it is made, so it must come after the loop that measures it.
    for (std::size_t i = 0; i < LoopLength; ++i) {
        out[2 * i] = static_cast<float>(shape(mix.Left()[i]));
        out[2 * i + 1] = static_cast<float>(shape(mix.Right()[i]));
    }
    return out;
}

namespace {

void WriteWaveformPreview(const std::vector<float>& samples, const std::string& previewDir)
{
    Picture p(1024, 200);
    // Each column covers perColumn frames of the left channel; up to 1023 frames left over at the
    // end are not drawn.
    const std::size_t frames = samples.size() / 2, perColumn = frames / 1024;
    for (int x = 0; x < 1024; ++x) {
        // Starting both at 0 keeps the centre row lit even in silence.
        float lo = 0, hi = 0;
        for (std::size_t i = x * perColumn; i < (x + 1) * perColumn; ++i) {
            lo = std::min(lo, samples[2 * i]);
            hi = std::max(hi, samples[2 * i]);
        }
        for (int y = 0; y < 200; ++y) {
            // Row 0 is 1, row 100 is 0 and row 199 is -0.99, so a peak of 0.6 reaches up to about
            // row 40.
            const float v = 1.0f - y / 100.0f;
            std::uint8_t* px = p.At(x, y);
            const bool on = v >= lo && v <= hi;
            px[0] = on ? 80 : 20;
            px[1] = on ? 200 : 24;
            px[2] = on ? 120 : 32;
        }
    }
    WritePreviewImage(p, previewDir + "/theme_waveform");
}

} // namespace

void WriteThemeMp3(const std::string& path, const std::string& previewDir)
{
    const std::vector<float> samples = ThemeSamples();
    if (!previewDir.empty())
        WriteWaveformPreview(samples, previewDir);
    // The deleter closes the encoder on the throwing paths as well.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame)
        throw std::runtime_error("LAME could not start");
    lame_set_in_samplerate(lame.get(), Rate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_brate(lame.get(), 128);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_quality(lame.get(), 7); // fast; the tune is simple
    lame_set_bWriteVbrTag(lame.get(), 1); // info frame with the encoder delay, for gapless looping
    if (lame_init_params(lame.get()) < 0)
        throw std::runtime_error("LAME rejected its settings");

    std::vector<short> pcm(samples.size());
    // Samples stay within 0.6 either way, so values reach about 19660 and fit a short.
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(samples[i] * 32767.0f));
    const int frames = static_cast<int>(samples.size() / 2);
    std::vector<unsigned char> mp3(static_cast<std::size_t>(1.25 * frames + 7200));
    int bytes = lame_encode_buffer_interleaved(lame.get(), pcm.data(), frames, mp3.data(), static_cast<int>(mp3.size()));
    if (bytes < 0)
        throw std::runtime_error("LAME failed to encode the theme");
    // Writes out what the encoder still holds, behind the bytes already there and within the room
    // left.
    const int tail = lame_encode_flush(lame.get(), mp3.data() + bytes, static_cast<int>(mp3.size()) - bytes);
    if (tail < 0)
        throw std::runtime_error("LAME failed to finish the theme");
    bytes += tail;
    unsigned char tag[2880];
    // The info frame needs totals known only after the flush. It overwrites the placeholder frame
    // at the front of the stream; a size of 0 leaves the bytes as they are.
    const std::size_t tagBytes = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagBytes > 0 && tagBytes <= static_cast<std::size_t>(bytes))
        std::copy(tag, tag + tagBytes, mp3.begin());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mp3.data()), bytes);
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace bake
