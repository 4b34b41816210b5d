#pragma once
/* USB transport to the measurement boards (vendor 0x0483, product 0x5740). C-compatible. */

#include <stdint.h>

#include "mv_export.h"

/* Device object of one board found by the last scan; null means no board. Opaque: Linkvex
   looks every handle up in its own registry and refuses one it did not issue or that an
   earlier scan issued. */
typedef struct LvxDevice_* RvUSB_Device;

/* 0 success; Linkvex's own codes -1999..-1976; the USB library's codes -1..-12 and -99. */
typedef int32_t LVX_ErrorCode;

/* Host sink of one finished 8-bit trace record (no line break); valid during the call. */
typedef void (*LoggingCallback)(const char* record);

enum {
    LVX_SUCCESS = 0,
    /* USB library codes */
    LVX_USB_ERROR_IO = -1,
    LVX_USB_ERROR_INVALID_PARAM = -2,
    LVX_USB_ERROR_ACCESS = -3,
    LVX_USB_ERROR_NO_DEVICE = -4,
    LVX_USB_ERROR_NOT_FOUND = -5,
    LVX_USB_ERROR_BUSY = -6,
    LVX_USB_ERROR_TIMEOUT = -7,
    LVX_USB_ERROR_OVERFLOW = -8,
    LVX_USB_ERROR_PIPE = -9,
    LVX_USB_ERROR_INTERRUPTED = -10,
    LVX_USB_ERROR_NO_MEM = -11,
    LVX_USB_ERROR_NOT_SUPPORTED = -12,
    LVX_USB_ERROR_OTHER = -99,
    /* Linkvex's own codes */
    LVX_ERR_FIRST = -1999,
    LVX_ERR_INIT_FAILED = -1998,       /* USB context cannot be made */
    LVX_ERR_NO_DEVICE_LIST = -1996,    /* USB device list not obtainable */
    LVX_ERR_DEVICE_NOT_OPEN = -1995,   /* device not open */
    LVX_ERR_OPEN_FAILED = -1994,       /* open failed, or no handle */
    LVX_ERR_INVALID_HANDLE = -1993,    /* handle not issued by the last scan */
    LVX_ERR_DEVICE_DESCRIPTOR = -1992, /* device descriptor not readable */
    LVX_ERR_INVALID_ARGUMENT = -1991,  /* null buffer with a length, negative length */
    LVX_ERR_OPEN_NO_DEVICE = -1977,    /* open: no such device */
    LVX_ERR_OPEN_ACCESS = -1978,       /* open: access denied */
    LVX_ERR_OPEN_NO_MEM = -1979,       /* open: out of memory */
    LVX_ERR_LAST = -1976
};

MV_API int32_t LVX_Init(void);
MV_API int32_t LVX_Deinit(void);
MV_API int32_t LVX_ResetDevice(void);
MV_API int32_t LVX_ScanDevice(uint16_t vendorId, uint16_t productId);
MV_API RvUSB_Device LVX_GetDeviceHandle(uint8_t index);
MV_API int32_t LVX_SetOpenStatus(RvUSB_Device device, uint8_t flag);
MV_API int32_t LVX_Open(RvUSB_Device device);
MV_API int32_t LVX_Close(RvUSB_Device device);
MV_API int32_t LVX_SetConnectStatus(RvUSB_Device device, uint8_t flag);

MV_API int32_t LVX_Write(RvUSB_Device device, const uint8_t* buffer, int32_t length,
                         int32_t* transferred, int32_t timeoutMs, uint8_t logFlag);
MV_API int32_t LVX_Read(RvUSB_Device device, uint8_t* buffer, int32_t length, int32_t* transferred,
                        int32_t timeoutMs, uint8_t logFlag);
MV_API int32_t LVX_Request(RvUSB_Device device, const uint8_t* request, int32_t requestLength,
                           uint8_t* answer, int32_t answerLength, int32_t timeoutMs,
                           uint8_t logFlag);

/* The text of code in a buffer of the calling thread's, valid until its next call. */
MV_API const char* LVX_CvtErrMsg(int32_t code);
MV_API int32_t LVX_GetErrorMessage(int32_t code, char* buffer, int32_t* length);
MV_API int32_t LVX_GetUsbDescriptors(RvUSB_Device device, char* manufacturer,
                                     int32_t* manufacturerLength, char* product,
                                     int32_t* productLength, char* serialNumber,
                                     int32_t* serialNumberLength);
MV_API int32_t LVX_SetLoggingOutputStreamCallback(LoggingCallback callback);
