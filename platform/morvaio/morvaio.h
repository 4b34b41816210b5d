#pragma once
/* The Excel writer: one workbook open at a time, written to its file when it is destroyed; cells
   go to the sheet created last, at zero-based rows and columns. Texts are zero-terminated
   Windows-1252 strings. Every call returns 0 on success or one of the negative codes below;
   no call crashes when made out of order. */
#include <stdint.h>

#include "mv_export.h"

enum {
    IOX_OK = 0,
    IOX_NO_WORKBOOK = -1,  /* no workbook is open */
    IOX_NO_SHEET = -2,     /* the workbook has no sheet yet */
    IOX_ALREADY_OPEN = -3, /* a workbook is open already */
    IOX_BAD_ARGUMENT = -4, /* a missing text, an empty file name, a cell outside the sheet */
    IOX_WRITE_FAILED = -5, /* the writer refused the cell or the file could not be written */
    IOX_INTERNAL = -6      /* an unexpected failure */
};

/* Opens a new workbook that will be written to the file. */
MV_API int32_t IOX_XlsCreateWorkbook(const char* fileName);
/* Adds a sheet that becomes the target of the following writes. */
MV_API int32_t IOX_XlsCreateNewWorksheet(const char* sheetName);
MV_API int32_t IOX_XlsWriteStringData(uint32_t row, uint32_t col, const char* text);
/* A numeric cell with an Excel number format ("" or null: the general format). */
MV_API int32_t IOX_XlsWriteNumericData(uint32_t row, uint32_t col, float value,
                                       const char* numberFormat);
/* Writes the workbook to its file and closes it. */
MV_API int32_t IOX_XlsDestroyWorkbook(void);
