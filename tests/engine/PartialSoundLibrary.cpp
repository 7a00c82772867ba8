// A sound library that lacks FSOUND_Stream_Close, for the missing-call error.
#include "fsound.h"

extern "C" {
// Default visibility keeps these functions findable by name even in a build that hides symbols by
// default.
__attribute__((visibility("default"))) signed char FSOUND_Init(int, int, unsigned) { return 1; }
__attribute__((visibility("default"))) FSoundSample* FSOUND_Sample_Load(int, const char*, unsigned, int, int)
{
    return nullptr;
}
__attribute__((visibility("default"))) int FSOUND_PlaySound(int, FSoundSample*) { return -1; }
__attribute__((visibility("default"))) signed char FSOUND_SetLoopMode(int, unsigned) { return 0; }
__attribute__((visibility("default"))) FSoundStream* FSOUND_Stream_Open(const char*, unsigned, int, int)
{
    return nullptr;
}
__attribute__((visibility("default"))) int FSOUND_Stream_Play(int, FSoundStream*) { return -1; }
__attribute__((visibility("default"))) signed char FSOUND_Stream_Stop(FSoundStream*) { return 0; }
// FSOUND_Stream_Close has to stay the one missing call: with a second gap the error could name
// that one instead, and the test compares the whole text.
__attribute__((visibility("default"))) void FSOUND_Close() {}
}
