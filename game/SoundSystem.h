#pragma once

#include "fmodSoundSystem.h"

// The game's one sound system.
extern TfmodSoundSystem* SoundSystem;
