#pragma once
/* Ovap, the result library: per board slot a small bubble detector of its own that works on
   the bubble detector's current I and Q samples and fills 32 output arrays for its host.

   Use: _ovap_init once; per slot _ovap_define_inout with the slot's descriptor, which returns
   the slot's output list; then _ovap_calc (slot) once per bubble frame; _ovap_free at the end.
   _ovap_start and _ovap_stop bracket a measurement.

   Descriptor: six pointers, in this order: the option array (512 singles, positions as the
   bubble detector's options), the host's I copy and Q copy (1024 singles each, one frame
   behind; not read), the detector's I and Q samples of the current frame (1024 singles
   each), the frame buffer (a 4512-byte board frame).

   Output list: OVAP_OUTPUTS arrays of OVAP_ARRAY_SIZE singles each; those not named stay 0.
   - entry 0: the result vector; element 10 holds the number of bubbles of the last frame;
   - entry 3: elements 512..1535 the magnitude sqrt(I^2 + Q^2) of the current frame;
   - entry 8: elements 512..1535 its envelope (the magnitude, smoothed over 9 samples);
   - entry 25: one row of OVAP_ROW_WORDS words per bubble, at most OVAP_MAX_ROWS rows, in
     the order of falling envelope peak: frame counter, peak sample, size in um, half
     window in samples, mean Doppler frequency of the bubble in kHz, ten zero words.
   Options read: 1 half window in ms (1..40, else 5), 2 size threshold in um (at least 1,
   else 10), 7 and 8 calibration a (> 0, else 1) and b (<= 0, else 0): size = a x + b of an
   envelope peak x, so the threshold in envelope units is (option 2 - b) / a.

   Slots are 0..OVAP_SLOTS - 1; any other slot, a slot without a descriptor and every call
   before _ovap_init or after _ovap_free are refused. */
#include <stdint.h>

#include "mv_export.h"

#define OVAP_SLOTS 3
#define OVAP_DESCRIPTOR_SIZE 6
#define OVAP_OUTPUTS 32
#define OVAP_ARRAY_SIZE 2048
#define OVAP_ROW_WORDS 15
#define OVAP_MAX_ROWS (OVAP_ARRAY_SIZE / OVAP_ROW_WORDS)
#define OVAP_COUNT_ELEMENT 10

#define OVAP_OK 0
#define OVAP_REFUSED (-1)

#ifdef __cplusplus
extern "C" {
#endif

/* Allocates the output arrays of every slot (all zero) and writes OVAP_OK to *status when
   given. A second call keeps what is there. Returns OVAP_OK. */
MV_API int32_t _ovap_init(int32_t* status);
/* Stores the slot's descriptor (the six pointers are copied) and returns the slot's output
   list of OVAP_OUTPUTS pointers, valid until _ovap_free; null when refused. */
MV_API float** _ovap_define_inout(int32_t slot, void** descriptor);
/* Runs the slot's detector on its current frame. The number of bubbles, or OVAP_REFUSED. */
MV_API int32_t _ovap_calc(int32_t slot);
/* Start clears the slot's output arrays for a new measurement; stop ends it and keeps them
   readable. _ovap_calc runs whether a measurement is on or not. OVAP_OK or OVAP_REFUSED. */
MV_API int32_t _ovap_start(int32_t slot);
MV_API int32_t _ovap_stop(int32_t slot);
/* Releases every slot; the output lists become invalid. */
MV_API void _ovap_free(void);

#ifdef __cplusplus
}
#endif
