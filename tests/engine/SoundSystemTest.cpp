/*
 * Checks TfmodSoundSystem by running it against a sound library and asking that same library what
 * it is doing. The fixture points the global SoundLibraryName at the library before a test and
 * opens it itself to look up two query calls, the number of playing channels and the mixer
 * volumes. A sound system loads the library by that name in its constructor, so a test that wants
 * another library changes the name first. WAV files are generated as bytes; the last test reads
 * the finished mix back from a file.
 */
#include "EngineTestData.h"

#include "Error.h"
#include "FileSystem.h"
#include "fmodSoundSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace TestData;

namespace {

// Seconds of a 440 Hz tone as 16-bit mono WAV.
Bytes Wav(double seconds, int amplitude = 8000)
{
    const uint32_t rate = 44100, count = static_cast<uint32_t>(seconds * rate);
    // Low byte first, as WAV stores numbers: 44100 is 0xAC44 and becomes 44 AC 00 00.
    auto little = [](uint32_t v, int n) {
        Bytes b;
        for (int i = 0; i < n; ++i)
            b += static_cast<char>(v >> (8 * i));
        return b;
    };
    Bytes data;
    // The sine goes through int16_t before uint16_t, because converting a negative double straight
    // to an unsigned type is undefined; -2 becomes FE FF.
    for (uint32_t i = 0; i < count; ++i)
        data += little(static_cast<uint16_t>(static_cast<int16_t>(amplitude * std::sin(i * 2 * M_PI * 440 / rate))), 2);
    // 36 is what follows the RIFF size besides the samples: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header.
    return "RIFF" + little(36 + data.size(), 4) + "WAVEfmt " + little(16, 4) + little(1, 2) + little(1, 2) +
        little(rate, 4) + little(rate * 2, 4) + little(2, 2) + little(16, 2) + "data" + little(data.size(), 4) + data;
}

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousName = SoundLibraryName;
        SoundLibraryName = DWORP_FSOUND_LIBRARY;
        // Opening the same file again yields the library instance that the sound system uses, so
        // the query calls see its channels. RTLD_NODELETE keeps the code and its state loaded
        // after the last dlclose.
        library = dlopen(DWORP_FSOUND_LIBRARY, RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(library, nullptr);
        channelsPlaying = reinterpret_cast<int (*)()>(dlsym(library, "FSOUND_GetChannelsPlaying"));
        ASSERT_NE(channelsPlaying, nullptr);
        mixerVolumes = reinterpret_cast<void (*)(int*, int*)>(dlsym(library, "FSOUND_GetMixerVolumes"));
        ASSERT_NE(mixerVolumes, nullptr);
        // Five seconds, so that a sound is still playing when its channel is counted.
        WriteFile(dir.Path() / "drop.wav", Wav(5));
        WriteFile(dir.Path() / "Shrink.x.WAV", Wav(5));
        WriteFile(dir.Path() / "broken.wav", "not a sound");
        WriteFile(dir.Path() / "notes.txt", "text");
    }
    void TearDown() override
    {
        SoundLibraryName = previousName;
        dlclose(library);
    }

    TTempDir dir;
    std::string previousName;
    void* library = nullptr;
    int (*channelsPlaying)() = nullptr;
    void (*mixerVolumes)(int*, int*) = nullptr;

    // The mixer's volumes now, 0..128: samples, then music.
    std::pair<int, int> Mixer() const
    {
        int samples = -1, music = -1;
        mixerVolumes(&samples, &music);
        return {samples, music};
    }
};

TEST_F(SoundSystemTest, StartsAndRecordsItsEvents)
{
    std::vector<std::string> events;
    {
        TfmodSoundSystem sound(false);
        EXPECT_FALSE(sound.Disabled());
        events = sound.Events();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"TfmodSoundSystem->Initializing...", "TfmodSoundSystem->FMOD initialized"}));
}

TEST_F(SoundSystemTest, SampleNamesIgnoreCase)
{
    TfmodSoundSystem sound(false);
    sound.LoadSample(dir.File("drop.wav"), "drop");
    EXPECT_EQ(channelsPlaying(), 0);
    sound.PlaySample("DROP", false);
    EXPECT_EQ(channelsPlaying(), 1);
    // A second play of the same sample takes a channel of its own instead of restarting the first.
    sound.PlaySample("Drop", true);
    EXPECT_EQ(channelsPlaying(), 2);
    sound.PlaySample("dro", false);
    sound.PlaySample("never loaded", false);
    EXPECT_EQ(channelsPlaying(), 2);
}

TEST_F(SoundSystemTest, DirectoryNamesStopAtTheFirstDotAndBrokenFilesKeepTheirName)
{
    const std::string before = Fs::CurrentDirectory();
    TfmodSoundSystem sound(false);
    sound.LoadSamplesFromDir(dir.Path().string(), "*.wav");
    EXPECT_EQ(Fs::CurrentDirectory(), before);
    // Upper case sorts before lower case, and the mask matches "WAV" as well. "broken" is listed
    // although it couldn't be loaded.
    EXPECT_EQ(sound.SampleNames(), (std::vector<std::string>{"Shrink", "broken", "drop"}));
    sound.PlaySample("broken", true); // an empty handle goes to the library and plays nothing
    EXPECT_EQ(channelsPlaying(), 0);
    sound.PlaySample("shrink", false);
    EXPECT_EQ(channelsPlaying(), 1);
}

// A header that is not WAV, or would make the sound layer allocate far more
// than the file holds: refused and logged, and the next sample still plays.
TEST_F(SoundSystemTest, WavWithAnImplausibleHeaderIsRefusedAndLogged)
{
    const Bytes good = Wav(0.01);
    // data points at the data chunk's size field, fmt at the first format field; the channel count
    // lies 2 and the sample rate 4 bytes further on.
    const size_t data = good.find("data") + 4, fmt = good.find("fmt ") + 8;
    const struct {
        const char* name;
        size_t at;
        Bytes bytes;
    } damages[] = {
        {"chunk", data, "\xF0\xFF\xFF\xFF"},     // 4 GB of samples in a small file
        {"rate1", fmt + 4, Bytes("\x01\0\0\0", 4)}, // 1 Hz, converted to the output's 44100
        {"rate_huge", fmt + 4, "\xFF\xFF\xFF\x7F"},
        {"channels0", fmt + 2, Bytes("\0\0", 2)},
        {"not_wave", 8, "MThd"}, // any other kind would go to the music decoders
    };
    TfmodSoundSystem sound(false);
    for (const auto& damage : damages) {
        Bytes bad = good;
        bad.replace(damage.at, damage.bytes.size(), damage.bytes);
        const std::string file = std::string(damage.name) + ".wav";
        WriteFile(dir.Path() / file, bad);
        sound.LoadSample(dir.File(file), damage.name);
        EXPECT_EQ(sound.Events().back(), "TfmodSoundSystem->Could not load sample " + dir.File(file)) << damage.name;
        sound.PlaySample(damage.name, false);
        EXPECT_EQ(channelsPlaying(), 0) << damage.name;
    }
    sound.LoadSample(dir.File("drop.wav"), "drop");
    sound.PlaySample("drop", false);
    EXPECT_EQ(channelsPlaying(), 1);
}

TEST_F(SoundSystemTest, StreamPlaysOnlyAfterOpening)
{
    TfmodSoundSystem sound(false);
    sound.PlayStream();
    EXPECT_EQ(channelsPlaying(), 0);
    sound.OpenStream(dir.File("missing.mp3"));
    sound.PlayStream();
    EXPECT_EQ(channelsPlaying(), 0);
    sound.OpenStream(dir.File("drop.wav"));
    sound.PlayStream();
    EXPECT_EQ(channelsPlaying(), 1);
}

TEST_F(SoundSystemTest, NoSoundAnswersEverythingWithoutTheLibrary)
{
    // The path doesn't exist: a constructor that tried to open it would record an event, so the
    // empty event list below shows that it didn't try.
    SoundLibraryName = dir.File("nowhere/libfsound.so");
    TfmodSoundSystem sound(true);
    EXPECT_TRUE(sound.Disabled());
    sound.LoadSample(dir.File("drop.wav"), "drop");
    sound.LoadSamplesFromDir(dir.File("no such dir"), "*.wav");
    sound.OpenStream(dir.File("drop.wav"));
    sound.PlayStream();
    sound.PlaySample("drop", true);
    EXPECT_TRUE(sound.SampleNames().empty());
    EXPECT_TRUE(sound.Events().empty());
    EXPECT_EQ(channelsPlaying(), 0);
}

// A library that can't be opened only turns the sound off, while one that opens but lacks a call
// raises an error.
TEST_F(SoundSystemTest, MissingLibraryDisablesTheSound)
{
    SoundLibraryName = dir.File("nowhere/libfsound.so");
    TfmodSoundSystem sound(false);
    EXPECT_TRUE(sound.Disabled());
    sound.LoadSample(dir.File("drop.wav"), "drop");
    sound.PlaySample("drop", false);
    EXPECT_TRUE(sound.SampleNames().empty());
    ASSERT_EQ(sound.Events().size(), 1u);
    EXPECT_NE(sound.Events()[0].find("sound disabled"), std::string::npos);
}

TEST_F(SoundSystemTest, VolumesReachTheMixerAndMutingKeepsThem)
{
    TfmodSoundSystem sound(false);
    EXPECT_EQ(Mixer(), std::make_pair(128, 128)) << "full volume until set";
    // Mixer() answers in the other order, samples first. 50 percent becomes 64 of 255 in
    // LibraryVolume, which is 32 on the mixer's scale of 128.
    sound.SetVolumes(100, 50); // music, effects
    EXPECT_EQ(Mixer(), std::make_pair(32, 128)) << "half on the square curve is a quarter of the amplitude";
    sound.OpenStream(dir.File("drop.wav"));
    sound.PlayStream();
    sound.LoadSample(dir.File("drop.wav"), "drop");
    sound.PlaySample("drop", false);
    EXPECT_EQ(Mixer(), std::make_pair(32, 128)) << "what starts later plays at the set volume";
    sound.SetMuted(true);
    EXPECT_TRUE(sound.Muted());
    EXPECT_EQ(Mixer(), std::make_pair(0, 0));
    // Volumes set while muted are stored and come into force when the muting ends.
    sound.SetVolumes(0, 100);
    EXPECT_EQ(Mixer(), std::make_pair(0, 0)) << "still muted";
    sound.SetMuted(false);
    EXPECT_EQ(Mixer(), std::make_pair(128, 0));
}

TEST(SoundVolume, SquareCurveFromSilenceToFull)
{
    // The values fit 255 * percent * percent / 10000, rounded: 10 gives 2.55 and so 3, 50 gives
    // 63.75 and so 64. Input outside 0 to 100 is clamped.
    const std::pair<int, int> table[] = {{-5, 0}, {0, 0}, {10, 3}, {50, 64}, {80, 163}, {100, 255}, {140, 255}};
    for (const auto& [percent, volume] : table)
        EXPECT_EQ(LibraryVolume(percent), volume) << percent << "%";
    for (int p = 1; p <= 100; ++p) {
        EXPECT_GE(LibraryVolume(p), LibraryVolume(p - 1)) << "never quieter for a higher setting";
        // Plain rounding would turn 1 percent, 0.0255, into 0, so the lowest settings have to be
        // raised to at least 1.
        EXPECT_GT(LibraryVolume(p), 0) << "only 0 is silence";
    }
}

TEST_F(SoundSystemTest, MissingCallNamesTheLibraryFile)
{
    SoundLibraryName = DWORP_PARTIAL_LIBRARY;
    try {
        TfmodSoundSystem sound(false);
        FAIL() << "a library without FSOUND_Stream_Close must be refused";
    } catch (const DworpError& e) {
        EXPECT_STREQ(e.what(), "Failed to find FSOUND_Stream_Close in libfsound.so");
    }
}

// Loud sounds that start together (a clear and a black dworp, the music
// under them) add up far beyond full scale; what reaches the device stays
// below it, and loud. SDL's disk driver writes the output as it plays.
TEST_F(SoundSystemTest, TheMixNeverClips)
{
    const std::string output = dir.File("mix.raw");
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string previousDriver = driver ? driver : "";
    // SDL reads these variables when it opens the audio, so they have to be set before the sound
    // system is created.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    // 30000 is about 0.92 of full scale; the stream and three samples together would reach about
    // 3.7. The sound outlasts the one second that is measured.
    WriteFile(dir.Path() / "loud.wav", Wav(1.5, 30000));
    const std::uintmax_t wanted = 44100 * 2 * sizeof(float); // a second of stereo floats
    {
        TfmodSoundSystem sound(false);
        sound.LoadSample(dir.File("loud.wav"), "loud");
        sound.OpenStream(dir.File("loud.wav"));
        sound.PlayStream();
        for (int i = 0; i < 3; ++i)
            sound.PlaySample("loud", false);
        std::error_code error;
        // Waits at most 200 * 50 ms, ten seconds, for the file to grow; leaving the block then
        // destroys the sound system before the file is read.
        for (int waited = 0; waited < 200 && std::filesystem::file_size(output, error) < wanted; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
    std::ifstream in(output, std::ios::binary);
    float sample = 0.0f, peak = 0.0f;
    size_t count = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        peak = std::max(peak, std::fabs(sample));
        ++count;
    }
    // Checked first, because an empty file would leave peak at 0 and pass the clipping check.
    ASSERT_GE(count * sizeof(float), wanted) << "the output was not written";
    EXPECT_LT(peak, 1.0f) << "clipped";
    EXPECT_GT(peak, 0.9f) << "limited, not silenced";
}

} // namespace
