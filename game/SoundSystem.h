#pragma once

#include <string>
#include <vector>

// The sound system as the rules see it: samples played by name. The real
// one plays through the sound library; this one records what it was asked.
class TfmodSoundSystem {
public:
    explicit TfmodSoundSystem(bool noSound) : FDisabled(noSound) {}

    void PlaySample(const std::string& name, bool loop);

    bool FDisabled;
    // Calls received, one line each ("PlaySample drop 0").
    std::vector<std::string> Calls;
};

extern TfmodSoundSystem* SoundSystem;
