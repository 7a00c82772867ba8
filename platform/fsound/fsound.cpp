// libfsound.so on SDL2_mixer.
#include "fsound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

struct FSoundSample {
    Mix_Chunk* chunk;
};

struct FSoundStream {
    Mix_Music* music;
    bool loop;
};

namespace {

bool started = false;
bool ownAudioInit = false;
std::vector<std::unique_ptr<FSoundSample>> samples;
std::vector<std::unique_ptr<FSoundStream>> streams;
FSoundStream* playing = nullptr;
int sampleVolume = 255;
int musicVolume = 255;
bool muted = false;

int Clamped(int volume) { return volume < 0 ? 0 : (volume > 255 ? 255 : volume); }

// The library's 0..255 on the mixer's 0..128.
int MixerVolume(int volume) { return muted ? 0 : (volume * MIX_MAX_VOLUME + 127) / 255; }

void ApplyVolumes()
{
    if (!started)
        return;
    Mix_Volume(-1, MixerVolume(sampleVolume));
    Mix_VolumeMusic(MixerVolume(musicVolume));
}

// A machine without a sound device still runs, silently.
bool StartAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        return true;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void FreeStream(FSoundStream* stream)
{
    if (playing == stream) {
        Mix_HaltMusic();
        playing = nullptr;
    }
    if (stream->music)
        Mix_FreeMusic(stream->music);
    streams.erase(std::remove_if(streams.begin(), streams.end(), [&](const auto& s) { return s.get() == stream; }),
        streams.end());
}

uint32_t Little32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The sample rates a sound of the game may have. SDL converts every sample to
// the output's rate, so a header claiming 1 Hz turns 16 KB of file into
// gigabytes of output and seconds of work.
constexpr uint32_t LowestRate = 1000, HighestRate = 384000;

// True for a RIFF WAVE file whose chunks fit in the file and whose format
// has channels and a rate in LowestRate..HighestRate. Anything else is
// refused before SDL sees it: it allocates what a header claims (up to 4 GB
// for a few bytes of file), and hands a sample that is not WAV to every
// music decoder it has, the MIDI synthesiser among them. Leaves the file at
// its start.
bool Plausible(SDL_RWops* file)
{
    const Sint64 size = SDL_RWsize(file);
    uint8_t header[12];
    bool fit = size >= 12 && SDL_RWread(file, header, 1, sizeof header) == sizeof header &&
        std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
    for (Sint64 pos = 12; fit && pos + 8 <= size;) {
        uint8_t chunk[16];
        if (SDL_RWseek(file, pos, RW_SEEK_SET) < 0 || SDL_RWread(file, chunk, 1, 8) != 8)
            break;
        const Sint64 length = Little32(chunk + 4);
        fit = length <= size - pos - 8;
        if (fit && std::memcmp(chunk, "fmt ", 4) == 0 && length >= 8 && SDL_RWread(file, chunk + 8, 1, 8) == 8) {
            const uint32_t rate = Little32(chunk + 12);
            fit = Little16(chunk + 10) > 0 && rate >= LowestRate && rate <= HighestRate;
        }
        pos += 8 + length + (length & 1);
    }
    SDL_RWseek(file, 0, RW_SEEK_SET);
    return fit;
}

// The mix is made in floating point, where sounds starting together may add
// up beyond full scale; SDL would clip them on the way to the device. This
// limiter brings every peak under the ceiling at once and lets the gain
// come back over a tenth of a second: loud moments get quieter instead of
// cracking.
struct Limiter {
    static constexpr float Ceiling = 0.97f;
    static constexpr float ReleaseSeconds = 0.1f;
    int channels = 2;
    float release = 0.0f; // share of the way back to the target gain per frame
    float gain = 1.0f;

    void Start(int rate, int channelCount)
    {
        channels = std::max(1, channelCount);
        release = 1.0f - std::exp(-1.0f / (ReleaseSeconds * static_cast<float>(std::max(rate, 1))));
        gain = 1.0f;
    }

    void Apply(float* samples, size_t count)
    {
        for (size_t frame = 0; frame + static_cast<size_t>(channels) <= count; frame += static_cast<size_t>(channels)) {
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(samples[frame + c]));
            const float target = peak > Ceiling ? Ceiling / peak : 1.0f;
            gain = target < gain ? target : gain + (target - gain) * release;
            for (int c = 0; c < channels; ++c)
                samples[frame + c] *= gain;
        }
    }
};

Limiter limiter;

void LimitMix(void*, Uint8* stream, int length)
{
    limiter.Apply(reinterpret_cast<float*>(stream), static_cast<size_t>(length) / sizeof(float));
}

// Mixing in floats, so that nothing is clipped before the limiter sees it.
int OpenMixer(int mixRate) { return Mix_OpenAudio(mixRate, AUDIO_F32SYS, 2, 1024); }

void StartLimiter()
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_F32SYS)
        return;
    limiter.Start(rate, channels);
    Mix_SetPostMix(LimitMix, nullptr);
}

bool Known(FSoundStream* stream)
{
    return std::any_of(streams.begin(), streams.end(), [&](const auto& s) { return s.get() == stream; });
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) signed char FSOUND_Init(int mixRate, int maxChannels, unsigned int)
{
    if (started)
        return 1;
    if (!StartAudio())
        return 0;
    ownAudioInit = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (OpenMixer(mixRate) != 0) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || OpenMixer(mixRate) != 0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ownAudioInit = false;
            return 0;
        }
    }
    Mix_AllocateChannels(std::max(1, maxChannels));
    StartLimiter();
    started = true;
    ApplyVolumes();
    return 1;
}

__attribute__((visibility("default"))) FSoundSample* FSOUND_Sample_Load(int, const char* fileName, unsigned int, int,
    int)
{
    if (!started || !fileName)
        return nullptr;
    // The file is closed here, whatever the decoder thinks of it: SDL_mixer
    // leaves it open when it does not recognise the data.
    SDL_RWops* file = SDL_RWFromFile(fileName, "rb");
    if (!file)
        return nullptr;
    Mix_Chunk* chunk = Plausible(file) ? Mix_LoadWAV_RW(file, 0) : nullptr;
    SDL_RWclose(file);
    if (!chunk)
        return nullptr;
    samples.push_back(std::make_unique<FSoundSample>(FSoundSample{chunk}));
    return samples.back().get();
}

__attribute__((visibility("default"))) int FSOUND_PlaySound(int channel, FSoundSample* sample)
{
    if (!started || !sample)
        return -1;
    return Mix_PlayChannel(channel < 0 ? -1 : channel, sample->chunk, 0);
}

__attribute__((visibility("default"))) signed char FSOUND_SetLoopMode(int channel, unsigned int mode)
{
    if (!started || channel < 0 || !Mix_Playing(channel))
        return 0;
    // SDL_mixer fixes the loop count when a channel starts; start it again
    // on the same channel, which the ear cannot tell from the first start.
    Mix_Chunk* chunk = Mix_GetChunk(channel);
    if (!chunk)
        return 0;
    return Mix_PlayChannel(channel, chunk, mode == FSOUND_LOOP_NORMAL ? -1 : 0) == channel;
}

__attribute__((visibility("default"))) FSoundStream* FSOUND_Stream_Open(const char* fileName, unsigned int mode, int,
    int)
{
    if (!started || !fileName)
        return nullptr;
    Mix_Music* music = Mix_LoadMUS(fileName);
    if (!music)
        return nullptr;
    streams.push_back(std::make_unique<FSoundStream>(FSoundStream{music, (mode & FSOUND_LOOP_NORMAL) != 0}));
    return streams.back().get();
}

__attribute__((visibility("default"))) int FSOUND_Stream_Play(int, FSoundStream* stream)
{
    if (!started || !stream || !Known(stream))
        return -1;
    if (Mix_PlayMusic(stream->music, stream->loop ? -1 : 1) != 0)
        return -1;
    playing = stream;
    return 0;
}

__attribute__((visibility("default"))) signed char FSOUND_Stream_Stop(FSoundStream* stream)
{
    if (!started || !stream || playing != stream)
        return 0;
    Mix_HaltMusic();
    playing = nullptr;
    return 1;
}

__attribute__((visibility("default"))) signed char FSOUND_Stream_Close(FSoundStream* stream)
{
    if (!started || !stream || !Known(stream))
        return 0;
    FreeStream(stream);
    return 1;
}

__attribute__((visibility("default"))) void FSOUND_Close(void)
{
    if (!started)
        return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_SetPostMix(nullptr, nullptr);
    playing = nullptr;
    while (!streams.empty())
        FreeStream(streams.back().get());
    for (const auto& sample : samples)
        Mix_FreeChunk(sample->chunk);
    samples.clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (ownAudioInit)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownAudioInit = false;
    started = false;
    sampleVolume = musicVolume = 255;
    muted = false;
}

__attribute__((visibility("default"))) signed char FSOUND_SetSFXMasterVolume(int volume)
{
    sampleVolume = Clamped(volume);
    ApplyVolumes();
    return 1;
}

__attribute__((visibility("default"))) int FSOUND_GetSFXMasterVolume(void) { return sampleVolume; }

__attribute__((visibility("default"))) signed char FSOUND_SetMusicVolume(int volume)
{
    musicVolume = Clamped(volume);
    ApplyVolumes();
    return 1;
}

__attribute__((visibility("default"))) int FSOUND_GetMusicVolume(void) { return musicVolume; }

__attribute__((visibility("default"))) signed char FSOUND_SetMute(int channel, signed char mute)
{
    if (channel != FSOUND_ALL)
        return 0;
    muted = mute != 0;
    ApplyVolumes();
    return 1;
}

__attribute__((visibility("default"))) signed char FSOUND_GetMute(int channel)
{
    return channel == FSOUND_ALL && muted ? 1 : 0;
}

__attribute__((visibility("default"))) void FSOUND_GetMixerVolumes(int* samples, int* music)
{
    if (samples)
        *samples = started ? Mix_Volume(-1, -1) : 0;
    if (music)
        *music = started ? Mix_VolumeMusic(-1) : 0;
}

__attribute__((visibility("default"))) int FSOUND_GetChannelsPlaying(void)
{
    if (!started)
        return 0;
    return Mix_Playing(-1) + (Mix_PlayingMusic() ? 1 : 0);
}

} // extern "C"
