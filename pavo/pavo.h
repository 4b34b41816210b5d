#pragma once
/* Pavo: the main program's way to the device SDK. The pavo_DSK_ wrappers forward to the SDK
   function of the same name (bound by name from libPlovkit.so beside this library; an unbound
   function leaves the call without effect and gives pavo_unbound). A null device handle stands
   for a virtual device: a board slot without a board.
   Texts cross as 8-bit characters with a separate length and no terminating zero. */

#include <stdbool.h>
#include <stdint.h>

#include "mv_export.h"

/* Result of a wrapper whose SDK function is not bound. */
#define pavo_unbound (-2889)
/* Size of the text buffer the main program passes; a serial prefixed by pavo_DSK_GetSN is
   never written beyond it. */
#define pavo_textbuffer 513

MV_API int32_t pavo_DSK_Init(void);
MV_API int32_t pavo_DSK_Deinit(void);
MV_API int32_t pavo_DSK_Mute(uint8_t quiet);
MV_API int32_t pavo_DSK_SetStmFirmwareIdent(int32_t identity);
MV_API int32_t pavo_DSK_SetWatchDogAvailable(uint8_t available);
MV_API int32_t pavo_DSK_SetUsbRawDataSize(int32_t i, int32_t q, int32_t ref, int32_t hdr);
MV_API int32_t pavo_DSK_SetUsbTimeoutMilliSec(uint32_t milliseconds);
MV_API int32_t pavo_DSK_Version(char* buffer, int32_t* length);
/* 3 when at least one board was connected (the missing slots are virtual); 0 or the SDK's
   negative code otherwise. */
MV_API int32_t pavo_DSK_ScanAndConnect(void);
MV_API int32_t pavo_DSK_DisconnectAndClose(void);
MV_API void* pavo_DSK_GetDeviceHandle(int32_t index);
MV_API int32_t pavo_DSK_PurgeDevice(void* device);
MV_API int32_t pavo_DSK_SetWatchDogInterval(void* device, uint16_t interval);
/* A serial beginning "KLV_D" gets "TRX_A_", "TRX_B_" or "TRX_C_" for SDK index 0, 1, 2. */
MV_API int32_t pavo_DSK_GetSN(void* device, char* buffer, int32_t* length);
/* "TRX_x_KLV_D_VIRTUAL_DEVICE_SN" for slot 0..2; another index writes nothing. Always 0. */
MV_API int32_t pavo_DSK_GetVirtualSN(int32_t index, char* buffer, int32_t* length);
MV_API int32_t pavo_DSK_GetFirmwareVersion(void* device, char* buffer, int32_t* length);
MV_API int32_t pavo_DSK_GetUsbDescriptors(void* device, char* manufacturer,
                                          int32_t* manufacturerLength, char* product,
                                          int32_t* productLength, char* serialNumber,
                                          int32_t* serialNumberLength);
/* Null handle: the virtual header (at most 512 bytes) and 0. */
MV_API int32_t pavo_DSK_ReadHeaderData(void* device, uint8_t requestId, int32_t count,
                                       uint8_t* buffer);
/* Null handle: count 49, the 49 virtual values and 0. */
MV_API int32_t pavo_DSK_ReadBoard(void* device, float* values, int32_t* count);
MV_API int32_t pavo_DSK_ReadProbe(void* device, float* values, int32_t* count);
MV_API int32_t pavo_DSK_ReadBoardCalib(void* device, float* values, int32_t* count);
MV_API int32_t pavo_DSK_Read(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                             int32_t timeoutMs, uint8_t log);
MV_API int32_t pavo_DSK_SetAudioEnabled(void* device, uint8_t on, uint8_t loop);
MV_API int32_t pavo_DSK_FlowSensorAutoZeroAdjust(void* device, uint8_t mode, int32_t waitMs);
MV_API int32_t pavo_DSK_GetErrorMessage(int32_t code, char* buffer, int32_t* length);

/* Pavo's own text of a code into a 256-byte buffer (cleared first); returns its length. */
MV_API int32_t pavo_get_error_code_string(int32_t code, char* buffer, int32_t* length);
/* Stores the three handles as slots 0, 1, 2 and logs them. Always 0. */
MV_API int32_t pavo_assign_usb_handles(void* h0, void* h1, void* h2);
/* Releases the acquisition objects of pavo_init; without it nothing. Always 0. */
MV_API int32_t pavo_deinit(void);
