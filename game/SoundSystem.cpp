/*
 * Defines the shared sound system pointer, null until a system is made.
 */
#include "SoundSystem.h"

TfmodSoundSystem* SoundSystem = nullptr;
