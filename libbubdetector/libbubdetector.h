#pragma once
/* The bubble detector: one detector data object per board slot finds the gas bubbles of a
   bubble-probe frame and sizes them; flow frames are only decoded. A host creates an object,
   hands it each frame (BDT_ProcessBubbleRawData or BDT_ProcessFlowRawData), runs the
   detection (BDT_Execute) and reads the bubbles (BDT_GetBubble). Every export refuses a null
   handle: -2989, a null pointer or nothing. */
#include <stdint.h>

#include "mv_export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void* BDT_HANDLE;

#define BDT_OK 0
#define BDT_ERR_LAST_ERROR (-2999)
#define BDT_ERR_CHECK_OPTION (-2994) /* minus the index of the first option out of range */
#define BDT_ERR_RAW_FORMAT (-2993)
#define BDT_ERR_UNDEFINED (-2990)
#define BDT_ERR_NOT_INITIALISED (-2989)

#define BDT_OPTION_COUNT 512
#define BDT_SIGNAL_LENGTH 1024
#define BDT_OUTPUT_COUNT 28
#define BDT_ERROR_TEXT_SIZE 256
#define BDT_VERSION_TEXT_SIZE 128

/* One found bubble: 15 words of 32 bits. */
typedef struct BDBubble {
    float frameCounter;
    float peakIndex;  /* sample 0..1023 */
    float size;       /* um */
    float halfWindow; /* samples */
    float medianKHz;  /* median Doppler frequency of the frame */
    float reserved[10];
} BDBubble;

/* What a bubble frame reports: 30 singles. */
typedef struct BDBubbleOutput {
    float count; /* written by BDT_Execute */
    float frameCounter;
    float timeMs;
    float meanRef1, meanRef2;
    float stmTemp;
    float probeTemp;
    float probeSN;
    float gainBub, gainRef, gainNFI, gainNFQ;
    float measureType[3];
    float iStat[5]; /* sum, sum of squares, mean, maximum, minimum; 0 (not computed) */
    float qStat[5];
    float mStat[5];
} BDBubbleOutput;

/* What a flow frame reports: 40 words; the words not named keep what the caller put there. */
typedef struct BDFlowOutput {
    float word0;
    float frameCounter;
    float timeMs;
    float words3to4[2];
    float stmTemp;
    float sensorTemp;
    float words7to11[5];
    float measureType[3];
    float words15to29[15];
    float flow;
    float flowZeroAdj;
    float sizeLargestBubble;
    float sensorTemp2;
    float valid;         /* 1.0 when the flow part reports no error, else 0.0 */
    uint8_t errCode[20]; /* the flow part's error bytes, the rest 0 */
} BDFlowOutput;

typedef void (*BDT_LOG_CALLBACK)(const char* line);

MV_API BDT_HANDLE BDT_CreateDataObj(void);
MV_API void BDT_DestroyDataObj(BDT_HANDLE h);
MV_API void BDT_SetID(BDT_HANDLE h, int32_t id);
/* frame: 4512 bytes. 0, or -2993 when the header is refused (record untouched). */
MV_API int32_t BDT_ProcessBubbleRawData(BDT_HANDLE h, const uint8_t* frame, BDBubbleOutput* out);
/* 0, or -2990 for a frame that is no flow frame or has bad sync bytes (record untouched). */
MV_API int32_t BDT_ProcessFlowRawData(BDT_HANDLE h, const uint8_t* frame, BDFlowOutput* out);
/* Runs the detection mode of option 27 with the 512 options (not checked) and stores the
   number of bubbles found in *count. 0. */
MV_API int32_t BDT_Execute(BDT_HANDLE h, const float* options, float* count);
/* Checks and takes the options and rebuilds what depends on them: 0 or -2994 - i. */
MV_API int32_t BDT_ReinitOpts(BDT_HANDLE h, const float* options);
MV_API void BDT_ClearBubbleCurrentFrame(BDT_HANDLE h);
MV_API BDBubble* BDT_GetBubble(BDT_HANDLE h, int32_t index);
MV_API BDBubble* BDT_GetFndBubDataPtr(BDT_HANDLE h);
MV_API float** BDT_GetOutputDataPtr(BDT_HANDLE h);
MV_API float* BDT_GetOptDataAsArray(BDT_HANDLE h);
MV_API float* BDT_GetIPtr(BDT_HANDLE h);
MV_API float* BDT_GetQPtr(BDT_HANDLE h);
MV_API void BDT_InitOvapOutputDataPtr(BDT_HANDLE h, float** pointers, int32_t count);
MV_API float** BDT_GetOvapOutputDataPtr(BDT_HANDLE h);
/* Text of a result code into 256 bytes (zero-filled first); its length. */
MV_API int32_t BDT_GetErrorString(int32_t code, char* text, int32_t* length);
/* Version text into 128 bytes (zero-filled first); its length. */
MV_API int32_t BDT_Version(char* text);
MV_API void BDT_SetLogCallback(BDT_LOG_CALLBACK callback);

#ifdef __cplusplus
}
#endif
