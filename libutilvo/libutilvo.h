/* libUtilvo: 7z archive jobs, a modal wait bar driven by a worker thread, a busy overlay
 * dialog, and file, folder, path, time and version functions. Plain C exports, listed in the
 * order of their ordinals. Texts are zero-terminated Windows-1252 texts, except the wait bar's
 * caption and status text (UTF-16). */
#pragma once

#include <stdbool.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "mv_export.h"

/* Result codes (UTV_ErrorCode). */
enum {
    UTV_OK = 0,
    UTV_ERR_SYSTEM = -64999, /* a system call failed; errno holds the cause */
    UTV_ERR_FILE_NOT_FOUND = -64998,
    UTV_ERR_FILE_EXISTS = -64997,
    UTV_ERR_NO_VERSION = -64996,    /* the file carries no version record */
    UTV_ERR_VERSION_FAILED = -64995 /* its version record cannot be read */
};

/* Receives each progress line of a 7z job (the message buffer, read during the call only). */
typedef void (*UTV_7zProgressCallback)(const char* text);
/* One step of the host's work for the wait bar; the result is ignored. */
typedef int32_t (*UTV_WaitbarExecCallback)(int32_t userData);

MV_API bool UTV_7zCompleted(void); /* 1 */
MV_API int32_t UTV_7zCompress(const char* sourceFolder, const char* archivePath, int32_t level,
                              bool asynchronous); /* 2 */
/* Extraction runs in a child process: refused (ENOSPC) before writing when the entries exceed the
 * free space of the target's disc less 32 MiB, stopped (ETIMEDOUT) after 5 s plus 1 s per MiB of
 * archive and entries (UTV_7Z_TIME_LIMIT_MS in the environment sets the limit in ms). A failed
 * extraction removes what it made; a synchronous call on the GUI thread serves its messages. */
MV_API int32_t UTV_7zDecompress(const char* archivePath, const char* targetFolder,
                                bool asynchronous);                /* 3 */
MV_API const char* UTV_7zMessage(void);                            /* 4 */
MV_API int32_t UTV_7zSetCallback(UTV_7zProgressCallback callback); /* 5 */
/* owner: the model form (ui::TWinControl*) the busy dialog covers, or null. */
MV_API int32_t UTV_BusyDlgCreate(void* owner);    /* 6 */
MV_API void UTV_BusyDlgDestroy(void);             /* 7 */
MV_API void UTV_BusyDlgSetText(const char* text); /* 8 */
MV_API void UTV_DateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                         int32_t* minute, int32_t* second, int32_t* millisecond); /* 9 */
MV_API bool UTV_DirCreate(const char* folder); /* 10: true when creation FAILED */
MV_API bool UTV_DirExists(const char* folder); /* 11 */
MV_API bool UTV_DirRemove(const char* folder); /* 12: true when removal FAILED */
MV_API bool UTV_FileCopy(const char* source, const char* target, bool failIfExists); /* 13 */
MV_API int32_t UTV_FileCopyEx(const char* sourceFolder, const char* targetFolder,
                              const char* mask);                                    /* 14 */
MV_API bool UTV_FileExists(const char* path);                                       /* 15 */
MV_API const char* UTV_FileGetExt(const char* path);                                /* 16 */
MV_API const char* UTV_FileGetName(const char* path, int32_t unused);               /* 17 */
MV_API const char* UTV_FileGetPath(const char* path);                               /* 18 */
MV_API bool UTV_FileRemove(const char* path);                                       /* 19 */
MV_API int64_t UTV_FileSize(const char* path);                                      /* 20 */
MV_API bool UTV_GetCurrentDirectory(char* buffer260);                               /* 21 */
MV_API int32_t UTV_GetErrorMessage(int32_t code, char* buffer256, int32_t* length); /* 22 */
MV_API void UTV_GetFileMTime(const char* path, int32_t* year, int32_t* month, int32_t* day,
                             int32_t* hour, int32_t* minute, int32_t* second);              /* 23 */
MV_API int32_t UTV_GetFileVersion(const char* path, char* buffer24);                        /* 24 */
MV_API const char* UTV_GetLastSystemError(void);                                            /* 25 */
MV_API const char* UTV_GetLibVersion(void);                                                 /* 26 */
MV_API bool UTV_SetCurrentDirectory(const char* folder);                                    /* 27 */
MV_API double UTV_TimerEnd(void);                                                           /* 28 */
MV_API void UTV_TimerStart(void);                                                           /* 29 */
MV_API void UTV_WaitbarAllowCancel(bool allow);                                             /* 30 */
MV_API void UTV_WaitbarCreate(void);                                                        /* 31 */
MV_API void UTV_WaitbarDestroy(void);                                                       /* 32 */
MV_API void UTV_WaitbarSetCaption(const char16_t* caption);                                 /* 33 */
MV_API void UTV_WaitbarSetExecCallback(UTV_WaitbarExecCallback callback, int32_t userData); /* 34 */
MV_API void UTV_WaitbarSetProgress(int32_t current, int32_t total);                         /* 35 */
MV_API void UTV_WaitbarSetStatusText(const char16_t* text);                                 /* 36 */
MV_API int32_t UTV_WaitbarShowModal(void);                                                  /* 37 */
