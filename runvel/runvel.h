#pragma once
/* Runvel: dialogs, message boards, the busy, text, exception and plot windows, local time and
   file functions. Texts are zero-terminated 8-bit (Windows-1252). Texts returned by a
   function live in a buffer of the calling thread until its next call of that function. */
#include <stdint.h>

#include "mv_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- types ------------------------------------------------------------------------------ */
typedef struct RvDateTime {
    int32_t year;  /* with century */
    int32_t month; /* 1..12 */
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t millisecond;
} RvDateTime;

/* Element types of typed arrays, numbered as the MAT-file data types. */
typedef enum RvDataType {
    rvInt8 = 1,
    rvUInt8 = 2,
    rvInt16 = 3,
    rvUInt16 = 4,
    rvInt32 = 5,
    rvUInt32 = 6,
    rvSingle = 7,
    rvNoType = 8,
    rvDouble = 9,
    rvText = 14
} RvDataType;

/* Colours are 0x00BBGGRR. */
#define RV_RGB(r, g, b) ((uint32_t)(r) | ((uint32_t)(g) << 8) | ((uint32_t)(b) << 16))

typedef struct TRvMsgBox* RvMsgBoxHandle;

/* Modal results returned by the dialogs. */
#define RV_MR_NONE 0
#define RV_MR_OK 1
#define RV_MR_CANCEL 2
#define RV_MR_ABORT 3
#define RV_MR_RETRY 4
#define RV_MR_IGNORE 5
#define RV_MR_YES 6
#define RV_MR_NO 7

/* Icons and buttons of AdMsgDlg. */
#define RV_ICON_NONE 0
#define RV_ICON_INFORMATION 1
#define RV_ICON_WARNING 2
#define RV_ICON_ERROR 3
#define RV_ICON_CONFIRMATION 4
#define RV_BTN_OK 0x01
#define RV_BTN_CANCEL 0x02
#define RV_BTN_YES 0x04
#define RV_BTN_NO 0x08
#define RV_BTN_ABORT 0x10
#define RV_BTN_RETRY 0x20
#define RV_BTN_IGNORE 0x40

/* ---- time ------------------------------------------------------------------------------- */
/* The date-and-time record, refilled from the local clock at every call. Each thread has its
   own record, so a reader never sees one half-written by another thread. */
MV_API RvDateTime* RvNow(void);
/* Current local date and time in a 64-byte buffer; style 10 (and any other style):
   "ddmmyy_hhnnss". */
MV_API const char* RvDateTimeAsStr(int32_t style);

/* ---- message dialogs (modal) ------------------------------------------------------------- */
MV_API void ErrDlg(const char* text);
MV_API void WarnDlg(const char* text);
MV_API void InfoDlg(const char* text);
/* Yes/No question; 1 for Yes, 0 otherwise. */
MV_API int32_t CfmDlg(const char* text);
/* Free message box: caption, text, RV_ICON_*, RV_BTN_* mask (0 = OK); returns RV_MR_*. */
MV_API int32_t AdMsgDlg(const char* caption, const char* text, int32_t icon, int32_t buttons);
/* Input line; `value` holds the default and receives the answer (at most capacity - 1
   characters). 1 when confirmed with OK, else 0 and `value` unchanged. */
MV_API int32_t InputQuery(const char* caption, const char* prompt, char* value, int32_t capacity);
/* File and folder choosers; `fileName`/`dir` hold the start and receive the choice.
   `filter` as "Text files (*.txt)|*.txt|All files (*.*)|*.*". 1 when chosen, else 0. */
MV_API int32_t OpenDlg(const char* title, const char* filter, char* fileName, int32_t capacity);
MV_API int32_t SaveDlg(const char* title, const char* filter, char* fileName, int32_t capacity);
MV_API int32_t SelectDir(const char* caption, char* dir, int32_t capacity);

/* ---- busy, wait, splash and exception windows ------------------------------------------- */
/* show 1: shows the one busy window (made on first use) with the two texts and image `icon`
   (0..2; beyond the list image 0), or updates the open one, and returns at once. show 0:
   closes it. -1 once Break was pressed and confirmed or the user closed the window (until
   the next show 0), else 0. */
MV_API int32_t RvBusyDlg(int32_t show, const char* topText, const char* bottomText, int32_t icon);
/* Wait bar: show 1 shows/updates caption and position of max; show 0 closes. -1 once its
   Cancel button was pressed (until the next show 0), else 0. */
MV_API int32_t RvWait(int32_t show, const char* caption, int32_t position, int32_t max);
MV_API int32_t RvSplashScreenOpen(const char* title, const char* text);
MV_API int32_t RvSplashScreenUpdate(const char* text, int32_t percent);
MV_API int32_t RvSplashScreenClose(void);
/* The one exception dialog, modal: message and a collapsible detail panel. Returns the
   dialog's modal result. */
MV_API int32_t RvExceptionDlg(const char* message, const char* detail);

/* ---- text window and hex viewer (modeless) ---------------------------------------------- */
#define RV_ASCII_LINE_LIMIT 5000
/* Sets the caption; empties the text when the low byte of keep is 0 or the line limit is
   reached; appends `text` (CR LF separates lines); scrolls to the end; shows the window. */
MV_API void RvAsciiDlg(const char* caption, const char* text, int32_t keep);
/* Shows `count` bytes as a hex dump (16 bytes a line) in a window of its own. */
MV_API int32_t RvHexViewer(const char* caption, const uint8_t* data, int32_t count);

/* ---- message board ----------------------------------------------------------------------- */
MV_API RvMsgBoxHandle RvMbCreate(void);
MV_API void RvMbShowGrid(RvMsgBoxHandle h, int32_t rows, int32_t cols);
MV_API void RvMbSetGrid(RvMsgBoxHandle h, int32_t row, int32_t col, const char* text);
MV_API void RvMbSetMsg(RvMsgBoxHandle h, const char* caption, const char* message,
                       const char* detail);
MV_API void RvMbShow(RvMsgBoxHandle h, int32_t moreVisible, int32_t modal);
MV_API void RvMbDestroy(RvMsgBoxHandle h);

/* ---- plot window: one scope with five channels (0..4) ------------------------------------ */
#define RV_PLOT_CHANNELS 5
/* Names and colours a channel, sets its data from a typed array (RvDataType 1..7, 9),
   refreshes and shows the window. Unknown channels and types are ignored (result -1). */
MV_API int32_t RvPlotYData(int32_t channel, const char* name, uint32_t colour, const void* y,
                           int32_t count, int32_t type);
MV_API int32_t RvPlotXYData(int32_t channel, const char* name, uint32_t colour, const void* x,
                            const void* y, int32_t count, int32_t type);
/* Clears one channel, or all for -1. */
MV_API int32_t RvPlotClear(int32_t channel);
/* Names the first unnamed channel; its index, or -1 when all five are named. */
MV_API int32_t RvPlotAddChannel(const char* name, uint32_t colour);
MV_API int32_t RvPlotXYPoint(int32_t channel, double x, double y);
MV_API int32_t RvPlotYPoint(int32_t channel, double y);
/* Status line under the plot. */
MV_API int32_t RvPlotStatus(const char* text);
/* Most points a channel keeps when points are appended (0 = no limit). */
MV_API int32_t RvPlotSizeLimit(int32_t channel, int32_t limit);
/* Shows or hides the cursor. */
MV_API int32_t RvPlotCursor(int32_t on);

/* ---- files and screens -------------------------------------------------------------------- */
/* Saves the active window as an image; -1 when there is none to save. */
MV_API int32_t RvScreenshotToBmp(const char* fileName);
/* Sets the file's modification time to now (creates an empty file when missing); 1 = done. */
MV_API int32_t RvTouch(const char* fileName);
/* Delimited text files of doubles: rows x cols. Read returns the values read (at most
   capacity) and the column count of the first line; write returns 0. -1 on failure. */
MV_API int32_t Rvdlmread(const char* fileName, char delimiter, double* data, int32_t capacity,
                         int32_t* cols);
MV_API int32_t Rvdlmwrite(const char* fileName, char delimiter, const double* data, int32_t rows,
                          int32_t cols);
/* Raw binary files: bytes read (at most capacity) or 0 written; -1 on failure. */
MV_API int32_t Rvbinread(const char* fileName, void* data, int32_t capacity);
MV_API int32_t Rvbinwrite(const char* fileName, const void* data, int32_t bytes);
/* Writes `count` values of a typed array, one per line, with a printf format for one
   value ("%g" when null or empty). 0, or -1 on failure. */
MV_API int32_t Rvfmtwrite(const char* fileName, const char* format, const void* data, int32_t count,
                          int32_t type);

/* File functions. Flags are 1 true, 0 false; text results are per-thread buffers. */
MV_API int64_t FileSize(const char* path);
MV_API int64_t FileAge(const char* path); /* modification time, Unix seconds; -1 missing */
MV_API int32_t FileExists(const char* path);
MV_API int32_t DirectoryExists(const char* path);
MV_API int32_t ForceDirectories(const char* path);
MV_API int32_t FileGetAttr(const char* path); /* 1 read-only, 0x10 folder, 0x20 file; -1 */
MV_API int32_t FileIsReadOnly(const char* path);
MV_API int32_t DelFile(const char* path);
MV_API int32_t RenameFile(const char* oldName, const char* newName);
MV_API int32_t SetCurrentDir(const char* dir);
MV_API int32_t CreateDir(const char* dir);
MV_API int32_t RemoveDir(const char* dir);
MV_API int32_t IsRelativePath(const char* path);
MV_API const char* LowerCase(const char* text);
MV_API const char* UpperCase(const char* text);
MV_API const char* ChangeFileExt(const char* fileName, const char* ext);
MV_API const char* ChangeFilePath(const char* fileName, const char* path);
MV_API const char* ExtractFilePath(const char* fileName);  /* with the trailing '/' */
MV_API const char* ExtractFileDir(const char* fileName);   /* without it */
MV_API const char* ExtractFileDrive(const char* fileName); /* "" on this platform */
MV_API const char* ExtractFileName(const char* fileName);
MV_API const char* ExtractFileExt(const char* fileName); /* with the dot */
MV_API const char* ExpandFileName(const char* fileName);
MV_API const char* ExpandUNCFileName(const char* fileName);
MV_API const char* ExtractRelativePath(const char* baseName, const char* destName);
MV_API const char* ExtractShortPathName(const char* fileName);
/* First folder of the ';'- or ':'-separated list holding `name`; "" when none does. */
MV_API const char* FileSearch(const char* name, const char* dirList);

#ifdef __cplusplus
}
#endif
