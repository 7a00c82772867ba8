#include "SoundSystem.h"

TfmodSoundSystem* SoundSystem = nullptr;

void TfmodSoundSystem::PlaySample(const std::string& name, bool loop)
{
    if (FDisabled)
        return;
    Calls.push_back("PlaySample " + name + (loop ? " 1" : " 0"));
}
