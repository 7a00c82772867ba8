#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TSoundLibrary;
struct FSoundSample;
struct FSoundStream;

// Sound effects by name and one looping music stream, played through the
// sound library libfsound.so, which is loaded at run time and stays loaded
// until the program ends.
//
// Without the library (not found, or not loadable) the sound system runs
// disabled: every operation does nothing, as when created with NoSound.
class TfmodSoundSystem {
public:
    // NoSound: disabled from the start; the library is not touched.
    // Throws DworpError "Failed to find <call> in libfsound.so" when the
    // library lacks one of its calls.
    explicit TfmodSoundSystem(bool NoSound);
    ~TfmodSoundSystem();
    TfmodSoundSystem(const TfmodSoundSystem&) = delete;
    TfmodSoundSystem& operator=(const TfmodSoundSystem&) = delete;

    void LoadSample(const std::string& FileName, const std::string& Name);
    // LoadSample for every file of Dir matching Mask, named up to its first ".".
    void LoadSamplesFromDir(const std::string& Dir, const std::string& Mask);
    // A name not loaded (case ignored) plays nothing.
    void PlaySample(const std::string& Name, bool Loop);
    // Replaces the stream without closing the previous one.
    void OpenStream(const std::string& FileName);
    void PlayStream();
    // Stops and closes the stream; PlayStream then does nothing until the
    // next OpenStream.
    void CloseStream();
    bool HasStream() const { return FStream != nullptr; }

    bool Disabled() const { return FDisabled; }

    // Volumes of the music and of the samples, 0..100 as the settings hold
    // them; they hold for what plays later too. A library without the
    // volume calls plays at full volume.
    void SetVolumes(int MusicPercent, int EffectsPercent);
    // Silences everything or brings it back at the set volumes.
    void SetMuted(bool Muted);
    bool Muted() const { return FMuted; }

    // Told of every PlaySample call, enabled or not, so that the headless
    // rules driver and the tests can see what the game asked to hear.
    std::function<void(const std::string& Name, bool Loop)> OnPlaySample;
    const std::vector<std::string>& Events() const { return FEvents; }
    const std::vector<std::string>& SampleNames() const { return FSampleNames; }

private:
    std::vector<FSoundSample*> FSamples;
    std::vector<std::string> FSampleNames;
    FSoundStream* FStream = nullptr;
    std::vector<std::string> FEvents;
    bool FDisabled = false;
    bool FMuted = false;
    const TSoundLibrary* FLibrary = nullptr;
};

// A volume setting 0..100 as the library's 0..255, on a square curve: the
// ear hears loudness roughly by the logarithm of the amplitude, so a linear
// scale would do all its work in the top quarter. 0 is silence, 100 full.
int LibraryVolume(int percent);

// Where the sound library is looked for: a bare name is searched in the
// executable's directory first, then by the system's library search.
// Tests point it at a library of their own.
extern std::string SoundLibraryName;
