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
#define FSOUND_ALL (-3)       /* every channel, the music included */

/* Opens the output (44100 Hz, 32 channels in the game). Without an audio
   device the output runs on SDL's dummy driver. The mix never clips: it is
   made in floating point and a limiter keeps its peaks below full scale.
   Nonzero when started. */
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

/* Volumes 0..255 of all samples and of the music; they hold for whatever
   plays later too, and may be set before FSOUND_Init. */
signed char FSOUND_SetSFXMasterVolume(int volume);
int FSOUND_GetSFXMasterVolume(void);
signed char FSOUND_SetMusicVolume(int volume);
int FSOUND_GetMusicVolume(void);
/* FSOUND_ALL silences (nonzero) or restores everything, keeping the volumes. */
signed char FSOUND_SetMute(int channel, signed char mute);
signed char FSOUND_GetMute(int channel);

/* What the mixer plays at now, 0..128 each: the samples' and the music's
   volume after muting. */
void FSOUND_GetMixerVolumes(int* samples, int* music);

/* Channels playing a sample, plus one while the music plays. */
int FSOUND_GetChannelsPlaying(void);

#ifdef __cplusplus
}
#endif
