#pragma once
/* Quen: per-frame calculation for the three board slots (0, 1, 2).
 * Every function takes the slot as devid; a devid outside 0..2 is refused (-1, or nothing
 * done for the functions without a result). */

#include <stdbool.h>
#include <stdint.h>

#include "mv_export.h"
#include "trxrb.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called on the slot's reading thread after every frame of that slot handed to _quen_calc,
 * with the slot's output matrix: 33 rows of 2049 singles, valid until its next frame. */
typedef void (*p_callbackproc)(uint8_t devid, float* outarr);

/* Creates and sets up the three instances and their ring buffers. 0 when all succeeded,
 * otherwise the sum over the failed slots of (slot + 1) x 1000. It and _quen_free wait for the
 * calculations (and callbacks) in progress, so the callback must not call either. */
MV_API int32_t _quen_init(void);
MV_API void _quen_free(void);
/* Resets the detection and per-second state of the slot's instance. */
MV_API int32_t _quen_reset(int32_t devid);
MV_API void _quen_setvirtualdevice(int32_t devid, bool virtualdev);
/* Hands over 512 singles (copied before the call returns). 0 when the vector waits for the
 * reading thread; 3 when the reading thread held the previous one too long, 2 after an error. */
MV_API int32_t _quen_setpara(int32_t devid, const float* Pin);
/* Stores the callback; null clears it and gives 1, else 0. */
MV_API int32_t _quen_setCallbackproc(p_callbackproc CBP);
/* Ring-buffer handle of the slot (TrxRb, read by the host); writes the record count (100) and
 * the record length in bytes (24,988) through the non-null pointers. */
MV_API RB_Handle _quen_RBhandle(int32_t devid, uint32_t* Pseclen, uint32_t* Pbytelen);
/* Block offsets of a per-second record, counted in singles: 0, 2011, 4060, 6109. */
MV_API int32_t _quen_RBPosi(int32_t devid, int32_t* phise, int32_t* psumsec, int32_t* psumhead,
                            int32_t* phead);
/* Computes one frame: Ph = the 513 head bytes, PI and PQ = 1000 little-endian 16-bit sample
 * words each (12-bit, centred on 2048). Result 0 computed, -100 frame number does not follow
 * (online), another negative decoder value (counted, not computed), a positive decoder value
 * (neither counted nor computed), 1 a calculation stage failed, 200 refused (no instance,
 * devid outside 0..2 or a null pointer). */
MV_API int32_t _quen_calc(int32_t devid, bool simul, const uint8_t* Ph, const uint16_t* PI,
                          const uint16_t* PQ);

typedef int32_t (*quen_calc_fn)(int32_t, bool, const uint8_t*, const uint16_t*, const uint16_t*);

#ifdef __cplusplus
}
#endif
