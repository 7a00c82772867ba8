#pragma once

// The sound library's calls: samples played by handle on free channels and
// one music stream. The game loads libfsound.so at run time and finds each
// call by name; this header only documents the calls' shapes.

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FSoundSample FSoundSample;
typedef struct FSoundStream FSoundStream;

#define FSOUND_FREE (-1)      /* any free index or channel */
#define FSOUND_LOOP_OFF 1
#define FSOUND_LOOP_NORMAL 2

/* Opens the output (44100 Hz, 32 channels in the game). Without an audio
   device the output runs on SDL's dummy driver. Nonzero when started. */
signed char FSOUND_Init(int mixRate, int maxChannels, unsigned int flags);
/* A WAV (or other SDL_mixer sample) file; index, mode, offset and length are
   accepted and ignored. Null when the file can't be loaded, and for a WAV
   whose chunks claim more bytes than the file holds. */
FSoundSample* FSOUND_Sample_Load(int index, const char* fileName, unsigned int mode, int offset, int length);
/* Channel number, or -1 (null sample, no free channel, not started). */
int FSOUND_PlaySound(int channel, FSoundSample* sample);
/* FSOUND_LOOP_NORMAL makes the channel's sample repeat until stopped. */
signed char FSOUND_SetLoopMode(int channel, unsigned int mode);
/* A compressed music file (MP3, OGG, WAV); FSOUND_LOOP_NORMAL repeats it. */
FSoundStream* FSOUND_Stream_Open(const char* fileName, unsigned int mode, int offset, int length);
int FSOUND_Stream_Play(int channel, FSoundStream* stream);
signed char FSOUND_Stream_Stop(FSoundStream* stream);   /* null is allowed */
signed char FSOUND_Stream_Close(FSoundStream* stream);  /* null is allowed */
/* Stops everything, frees every sample and stream, closes the output. */
void FSOUND_Close(void);

/* Channels playing a sample, plus one while the music plays. */
int FSOUND_GetChannelsPlaying(void);

#ifdef __cplusplus
}
#endif
