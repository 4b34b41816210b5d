#pragma once
/* libVexDopplerConvert.so, the older SDK build's parameter conversion library. It owns four
   arrays: the float record (56 singles), the byte record (56 bytes), the board parameter array
   (256 bytes) and the calibration array (31 bytes). They live as long as the library is loaded;
   their addresses stay the same across ConvertDeinit and a later ConvertInit.

   Direction 1 converts towards the board, 0 back:
   - ConvertRecord(1): float record to byte record; ConvertRecord(0): byte record to float record;
   - ConvertArrays(1): byte record to parameter and calibration array; ConvertArrays(0): back.
     Result: 0 success, > 0 converted with changes, < 0 not converted.

   The three gain adjustments (float record 36 NF, 37 HF bubble, 38 HF reference, in dB) travel
   in the calibration array (bytes 19-20 NF, 17-18 HF bubble, 15-16 HF reference) in the 2-byte
   gain form: bit 7 of the first byte the sign, bits 0-6 the whole dB, the second byte the
   hundredths (NF up to +-100 dB, HF up to +-5 dB). The byte record holds them in the shared
   conversion's own encodings at 0 dB; the library keeps the 2-byte form beside it. */
#include <stdint.h>

#include "mv_export.h"

#define VEXCONVERT_FLOATS 56
#define VEXCONVERT_RECORD_BYTES 56
#define VEXCONVERT_PARAM_BYTES 256
#define VEXCONVERT_CALIB_BYTES 31

/* Zeroes the four arrays and starts the library; returns 0. */
MV_API int32_t ConvertInit(void);
/* Pointers to the float record, the byte record, the parameter array and the calibration array. */
MV_API float* ConvertFloatRecordPtr(void);
MV_API uint8_t* ConvertByteRecordPtr(void);
MV_API uint8_t* ConvertParamArrayPtr(void);
MV_API uint8_t* ConvertCalibArrayPtr(void);
/* Float record and byte record, by direction; returns 0. */
MV_API int32_t ConvertRecord(int32_t direction);
/* Byte record and the two board arrays, by direction; the conversion's result code. */
MV_API int32_t ConvertArrays(int32_t direction);
/* As ConvertArrays; with `show` not 0 a message box then names the direction and the result. */
MV_API int32_t ConvertArraysWithMessages(int32_t direction, int32_t show);
/* With `show` not 0: opens (or refreshes) a window that lists the four arrays. Returns 0. */
MV_API int32_t ConvertShowWindow(int32_t show);
/* Releases the library's window; the arrays stay. Returns 0. */
MV_API int32_t ConvertDeinit(void);
