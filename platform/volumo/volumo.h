#pragma once
/* The PC's loudspeaker: volume 0..100 and mute over the sound card's playback mixer.
   Every call returns a negative value when there is no mixer to work on (no sound card, or
   rvaudio_init did not run or failed). */
#include <stdint.h>

#include "mv_export.h"

/* Opens the default card's mixer and chooses its master playback control: 0, or -1. */
MV_API int32_t rvaudio_init(void);
/* Closes the mixer: 0. */
MV_API int32_t rvaudio_free(void);
/* The volume in percent, 0..100; -1 without a mixer. */
MV_API int32_t rvaudio_get_volume(void);
/* Sets the volume (clamped to 0..100): 0, or -1. */
MV_API int32_t rvaudio_set_volume(int32_t volume);
/* 1 muted, 0 not; -1 without a mixer. */
MV_API int32_t rvaudio_get_mute(void);
/* mute 1 silences the loudspeaker, 0 unmutes it: 0, or -1. */
MV_API int32_t rvaudio_set_mute(int32_t mute);
