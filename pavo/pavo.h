#pragma once
/* Pavo: the main program's way to the device SDK. The pavo_DSK_ wrappers forward to the SDK
   function of the same name (bound by name from libPlovkit.so beside this library; an unbound
   function leaves the call without effect and gives pavo_unbound). A null device handle stands
   for a virtual device: a board slot without a board.
   Texts cross as 8-bit characters with a separate length and no terminating zero.

   Besides the wrappers Pavo carries an acquisition path of its own (pavo_init, the starts and
   stops, the per-second result rings): one reading thread per board slot reads frames from
   the boards or from raw-data files, passes them through the bubble detector and condenses
   each second of the board clock into one result entry. Slots are 0, 1, 2; a slot outside
   them gives pavo_wrong_slot, a call before pavo_init pavo_not_initialised (null for pointer
   results). */

#include <stdbool.h>
#include <stdint.h>

#include "mv_export.h"

/* Result of a wrapper whose SDK function is not bound. */
#define pavo_unbound (-2889)
/* Size of the text buffer the main program passes; a serial prefixed by pavo_DSK_GetSN is
   never written beyond it. */
#define pavo_textbuffer 513

/* Pavo's result codes (texts: pavo_get_error_code_string). */
#define pavo_ok 0
#define pavo_system_error (-2899)
#define pavo_file_not_found (-2898)
#define pavo_not_initialised (-2897)
#define pavo_wrong_slot (-2896)
#define pavo_stop_failed (-2895)
#define pavo_no_handles (-2894)
#define pavo_no_new_data (-2893)
#define pavo_copy_busy (-2892)
#define pavo_thread_timeout (-2891)
#define pavo_usb_failed (-2890)

/* Sizes of the per-second results. */
#define pavo_classes 2010         /* histogram classes */
#define pavo_header_bytes 512     /* frame head of an entry */
#define pavo_flow_copy_bytes 2000 /* flow bytes handed out by pavo_copy_data */
#define pavo_ovap_values 2048     /* summed result-library output */
#define pavo_result_values 9      /* result record of pavo_copy_data */
#define pavo_bubble_copy_max 2048 /* most bubble records pavo_copy_data hands out */

typedef void (*pavo_log_cb)(const char* line);
/* Frame callback: slot, the detector's channel buffers, the 512-value frame result area, the
   detector's found bubbles, the result library's output list. */
typedef void (*pavo_frame_cb)(uint8_t slot, float** channels, float* result, void* bubbles,
                              float** ovapOutputs);

/* ---- SDK wrappers: plain forwards ---- */
MV_API int32_t pavo_DSK_Init(void);
MV_API int32_t pavo_DSK_Deinit(void);
MV_API void pavo_DSK_Test(void);
MV_API int32_t pavo_DSK_ScanDevice(void);
MV_API int32_t pavo_DSK_DisconnectAndClose(void);
MV_API int32_t pavo_DSK_GetErrorCode(void);
/* Text of the last probe status; empty when the SDK function is missing. */
MV_API const char* pavo_DSK_GetLastProbeStatus(void);
MV_API int32_t pavo_DSK_Mute(uint8_t quiet);
MV_API int32_t pavo_DSK_SetWatchDogAvailable(uint8_t available);
MV_API int32_t pavo_DSK_SetStmFirmwareIdent(int32_t identity);
MV_API int32_t pavo_DSK_SetUsbTimeoutMilliSec(uint32_t milliseconds);
MV_API int32_t pavo_DSK_SetLoggingCallback(pavo_log_cb callback);
MV_API void* pavo_DSK_GetUi(int32_t panel);
/* pavo_unbound as a value when the SDK function is missing. */
MV_API float pavo_DSK_GetParam(int32_t index);
MV_API int32_t pavo_DSK_GetParams(float* values);
MV_API int32_t pavo_DSK_SetParams(float* values);
MV_API int32_t pavo_DSK_AutoConfig(int32_t mode);
MV_API int32_t pavo_DSK_SelectConnector(int32_t connector);
MV_API int32_t pavo_DSK_SetWorkingBoard(int32_t board);
MV_API void* pavo_DSK_GetDeviceHandle(int32_t index);
MV_API int32_t pavo_DSK_Connect(void* device);
MV_API int32_t pavo_DSK_StartMeasuring(void* device);
MV_API int32_t pavo_DSK_StopMeasuring(void* device);
MV_API int32_t pavo_DSK_ResetWatchDog(void* device);
MV_API int32_t pavo_DSK_PurgeDevice(void* device);
MV_API int32_t pavo_DSK_IndentifyBoard(void* device);
MV_API int32_t pavo_DSK_WriteProbe(void* device);
MV_API int32_t pavo_DSK_WriteBoard(void* device);
MV_API int32_t pavo_DSK_WriteBoardStd(void* device);
MV_API int32_t pavo_DSK_WriteBoardCalib(void* device);
MV_API int32_t pavo_DSK_SetWatchDogInterval(void* device, uint16_t interval);
MV_API int32_t pavo_DSK_SetAudioEnabled(void* device, uint8_t on, uint8_t loop);
MV_API int32_t pavo_DSK_FlowSensorAutoZeroAdjust(void* device, uint8_t mode, int32_t waitMs);
MV_API int32_t pavo_DSK_StartSimulatedMeasuring(void* device, uint16_t amplitude, uint16_t slope,
                                                uint16_t bubbleFrequency,
                                                uint16_t dopplerFrequency);
MV_API int32_t pavo_DSK_SendExCommand(void* device, uint8_t command);
MV_API int32_t pavo_DSK_SendConfigData(void* device, uint8_t* block64);
MV_API void pavo_DSK_PerformUiFunction(int32_t function, const char* access);
MV_API int32_t pavo_DSK_ShowUi(uint8_t modal, int32_t mode);
MV_API int32_t pavo_DSK_Version(char* buffer, int32_t* length);
MV_API int32_t pavo_DSK_GetErrorMessage(int32_t code, char* buffer, int32_t* length);
MV_API int32_t pavo_DSK_SetParam(int32_t index, float value);
MV_API int32_t pavo_DSK_SetUsbRawDataSize(int32_t i, int32_t q, int32_t ref, int32_t hdr);
MV_API int32_t pavo_DSK_Read(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                             int32_t timeoutMs, uint8_t log);
MV_API int32_t pavo_DSK_Write(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                              int32_t timeoutMs, uint8_t log);
MV_API int32_t pavo_DSK_Request(void* device, uint8_t* request, int32_t requestLength,
                                uint8_t* answer, int32_t answerLength, int32_t timeoutMs,
                                uint8_t log);

/* ---- SDK wrappers with behaviour of their own ----
   Text buffers are pavo_textbuffer bytes; no text written here is longer. */
/* 3 when at least one board was connected (the missing slots are virtual); 0 or the SDK's
   negative code otherwise. */
MV_API int32_t pavo_DSK_ScanAndConnect(void);
/* A serial beginning "KLV_D" gets "TRX_A_", "TRX_B_" or "TRX_C_" for SDK index 0, 1, 2. */
MV_API int32_t pavo_DSK_GetSN(void* device, char* buffer, int32_t* length);
/* "TRX_x_KLV_D_VIRTUAL_DEVICE_SN" for slot 0..2; another index writes nothing. Always 0. */
MV_API int32_t pavo_DSK_GetVirtualSN(int32_t index, char* buffer, int32_t* length);
/* Null handle: "VirtualDevice" and 0 without an SDK call. */
MV_API int32_t pavo_DSK_GetFirmwareVersion(void* device, char* buffer, int32_t* length);
/* The SDK first; a null handle then gets "VirtualDevice" and the SDK's result. */
MV_API int32_t pavo_DSK_GetBoardSerialNumber(void* device, char* buffer, int32_t* length);
MV_API int32_t pavo_DSK_GetUsbDescriptors(void* device, char* manufacturer,
                                          int32_t* manufacturerLength, char* product,
                                          int32_t* productLength, char* serialNumber,
                                          int32_t* serialNumberLength);
/* Null handle: the virtual header, min(count, 512) bytes, and 0. */
MV_API int32_t pavo_DSK_ReadHeaderData(void* device, uint8_t requestId, int32_t count,
                                       uint8_t* buffer);
/* Null handle: count 49, the 49 virtual values and 0. */
MV_API int32_t pavo_DSK_ReadBoard(void* device, float* values, int32_t* count);
MV_API int32_t pavo_DSK_ReadBoardStd(void* device, float* values, int32_t* count);
MV_API int32_t pavo_DSK_ReadProbe(void* device, float* values, int32_t* count);
MV_API int32_t pavo_DSK_ReadBoardCalib(void* device, float* values, int32_t* count);
/* No check: 0. */
MV_API int32_t pavo_DSK_CheckGainsOutOfRange(void* device);

/* Pavo's own text of a code into a 256-byte buffer (cleared first); returns its length. */
MV_API int32_t pavo_get_error_code_string(int32_t code, char* buffer, int32_t* length);
/* Stores the three handles as slots 0, 1, 2 and logs them. Always 0. */
MV_API int32_t pavo_assign_usb_handles(void* h0, void* h1, void* h2);
/* pavo_init not run: the "PAVO Exception" box and pavo_not_initialised. Else Pavo's, the
   detector's and the tools library's version lines, at most 512 bytes. */
MV_API int32_t pavo_version(char* buffer, int32_t* length);
/* Pavo's, the detector's and the SDK's trace lines go to `callback`; null drops them. */
MV_API int32_t pavo_set_log_cb(pavo_log_cb callback);

/* ---- acquisition path ---- */
MV_API int32_t pavo_init(void);
/* Releases what pavo_init made; ends running threads first (pavo_thread_timeout when they do
   not end within 5 s: nothing is freed). Without pavo_init nothing, 0. */
MV_API int32_t pavo_deinit(void);
MV_API int32_t pavo_start_measuring(void);
MV_API int32_t pavo_start_simulated_measuring(int32_t amplitude, int32_t slope,
                                              int32_t bubbleFrequency, int32_t dopplerFrequency);
MV_API int32_t pavo_start_simulation(const char* file0, const char* file1, const char* file2,
                                     int32_t delayMs, uint8_t loop);
MV_API int32_t pavo_stop_measuring(void);
MV_API int32_t pavo_stop_measuring_fast(void);
MV_API int32_t pavo_kill_data_thread(int32_t slot);
/* Stored only: the threads run at the system's normal priority. */
MV_API int32_t pavo_set_thread_priority(int32_t priority);
MV_API int32_t pavo_get_data_thread_counter(int32_t slot);
MV_API int32_t pavo_jump_simdata(int32_t slot, int32_t step);
MV_API int32_t pavo_saveraw(uint8_t save, const char* file0, const char* file1, const char* file2);
MV_API int32_t pavo_set_frame_cb(pavo_frame_cb callback);
MV_API int32_t pavo_usb_send_stop(void* device);
MV_API int32_t pavo_usb_write(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                              int32_t timeoutMs);
MV_API int32_t pavo_usb_read(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                             int32_t timeoutMs);
MV_API int32_t pavo_show_rawdata(int32_t slot);
MV_API float** pavo_get_rawdata_ptr(int32_t slot);
MV_API int32_t pavo_set_algo_options(int32_t slot, float* options);

/* ---- per-second results ---- */
/* 1 when the slot's ring holds an entry not copied yet, else 0. */
MV_API int32_t pavo_check_data(int32_t slot);
MV_API int32_t pavo_get_data_read_index(int32_t slot);
MV_API int32_t pavo_get_data_write_index(int32_t slot);
/* Hands out the oldest uncopied entry: result (pavo_result_values), the first
   min(classCount, pavo_classes) classes, the header (pavo_header_bytes), the flow bytes
   (pavo_flow_copy_bytes; zero behind what the entry holds), the bubble list when not null (the
   count as a value, then up to pavo_bubble_copy_max records of five values) and the Ovap sum
   (pavo_ovap_values). The unnamed arguments are not read. pavo_no_new_data when nothing is new. */
MV_API int32_t pavo_copy_data(int32_t slot, float* result, int32_t unused1, float* histogram,
                              int32_t classCount, uint8_t* header, int32_t unused2,
                              uint8_t* flowBytes, int32_t unused3, float* bubbles, float* ovapSum);
/* Appends the oldest uncopied entry to `fileName` as a tagged record; pavo_system_error when
   the file cannot be written. */
MV_API int32_t pavo_save_data(int32_t slot, const char* fileName);
/* 0 nothing; 1, 2 the detector's channels in the plot window; 3 its options, 4 the entry copied
   last in the text window; another id an error box. */
MV_API int32_t pavo_debug_data(int32_t slot, int32_t id);
