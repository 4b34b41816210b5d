#pragma once
/* Measurement thread management: one reading thread per board slot (0, 1, 2 = A, B, C),
   online from the boards through the SDK or from raw-data files, with raw saving and the
   board stop sequence. The slot of a thread is the position of its handle or file among
   the three arguments. Texts are zero-terminated Windows-1252 strings.

   Results: 0 success; -1 no device handle given; -64993 not running, or the boards did not
   answer the stop sequence; -64994 reading threads did not end within 5000 ms (also a start
   while threads of an earlier run are still ending); -64995 / -64996 version information not
   readable. */

#include <stdint.h>

#include "mv_export.h"

MV_API int32_t ThrMgmt_Start(void* h0, void* h1, void* h2);
MV_API int32_t ThrMgmt_StartSimulatedMeasuring(void* h0, void* h1, void* h2, uint16_t amplitude,
                                               uint16_t slope, uint16_t bubbleFrequency,
                                               uint16_t dopplerFrequency);
/* cfg: {loop flag, frame delay in ms}. */
MV_API int32_t ThrMgmt_StartSim(const char* file0, const char* file1, const char* file2,
                                const float* cfg);
MV_API int32_t ThrMgmt_JumpSimData(uint8_t slot, int32_t step);
/* save: nonzero = on; an empty or null path does not save that slot. */
MV_API int32_t ThrMgmt_SaveRaw(uint8_t save, const char* path0, const char* path1,
                               const char* path2);
/* 0 not started, 1 running, 2 ended; -1 for a slot above 2. */
MV_API int32_t ThrMgmt_GetThrState(uint8_t slot);
/* A board that answers again joins a running start on its own slot, the others reading on:
   -64993 nothing runs or the start is a simulation, -1 no handle or a slot above 2, -64994 the
   slot's earlier thread has not ended. */
MV_API int32_t ThrMgmt_StartSlot(uint8_t slot, void* h);
MV_API int32_t ThrMgmt_Stop(void* h0, void* h1, void* h2, int32_t fast);
MV_API int32_t ThrMgmt_Kill(void);
/* Writes "a.b.c.d" (at most 23 characters and the terminating zero). */
MV_API int32_t ThrMgmt_Version(char* buffer);
