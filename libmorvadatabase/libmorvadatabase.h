// libMorvaDatabase: a patient and measurement-record database browser for a host program.
// Texts are zero-terminated Windows-1252 texts; the caller passes "" where it has nothing to say.
// The std::string arguments and std::vector<std::string> results cross as they are, so a host
// that uses them must be built with the same compiler and standard library.
//
// Calling order: optionally DBL_FileHandleCallback and the services that need no database
// (MD5, date and time texts, versions, file lists, folder and pattern setters); then DBL_DBInit;
// every other export does nothing (or returns an empty result) until a DBL_DBInit returned 1.
// All exports run on the host's GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mv_export.h"

// Host callback: event 1 (a patient and all its records deleted: pid, "*") or 2 (a record
// deleted: pid or "*", mid); called before the rows are deleted.
typedef void (*DBL_HostCallback)(int event, const char* pid, const char* mid);

// 100 slots of 256 bytes: byte 0 the length L (0 to 255), bytes 1 to L the text.
constexpr int DBL_ResultSlotCount = 100;
constexpr int DBL_ResultSlotSize = 256;

// 1 opened; 0 for a missing file, a file that is no SQLite database, or one that lacks a table
// or a column (the last two after the library's message box).
MV_API int DBL_DBInit(const char* databaseFolder, const char* databaseFileName,
                      const char* patientTable, const char* recordTable, const char* sourceFolder,
                      const char* archiveFolder, const char* archivePatterns);
MV_API void DBL_DBDeinit();
MV_API void DBL_SetTablesName(const char* patientTable, const char* recordTable);
MV_API void DBL_SetDBPath(const char* folder);
MV_API void DBL_SetSourceFilesPath(const char* folder);
MV_API void DBL_SetArchivePath(const char* folder);
// Entries each ended by ";": "a*;b*;" gives two, "a*;b*" one, "a*" none.
MV_API void DBL_SetArchiveFilePattern(const char* patterns);
MV_API void DBL_FileHandleCallback(DBL_HostCallback callback);
MV_API void DBL_UiConfig(const char* layoutFileName);
MV_API void DBL_SetOnlineMode(bool online);
MV_API bool DBL_IsExportMode();
MV_API void DBL_DisableImportExport();
MV_API void DBL_EnableImportExport();
// Shows the browser modally; after "Next" the patient's then the record's columns, else empty.
MV_API std::vector<std::string> DBL_DBExplorer(bool online, const char* okCaption,
                                               const char* backCaption, bool okVisible,
                                               bool backVisible, bool archiveFolderEditable);
// As DBL_DBExplorer, packed into the library's result slots (valid until the next call).
MV_API const uint8_t* DBL_DBExplorer2R(bool online, const char* okCaption, const char* backCaption,
                                       bool okVisible, bool backVisible,
                                       bool archiveFolderEditable);
MV_API std::vector<std::string> DBL_GetLastRecord();
MV_API void DBL_InsertRecord();
MV_API void DBL_CreateRecord(std::string pid, std::string mid);
MV_API void DBL_CreateNew(const char* patExport, const char* pid, const char* name,
                          const char* dateBirth, const char* sex, const char* patIdent,
                          const char* diagnosis, const char* recExport, const char* mid,
                          const char* number, const char* date, const char* observer,
                          const char* recIdent, const char* note, const char* recPid,
                          const char* path);
MV_API void DBL_DeleteLastRecord(int32_t unused);
// Runs the host's own statement on the browser's connection, then refreshes both tables.
MV_API void DBL_ExecSql(const char* statement);
MV_API std::vector<std::string> DBL_GetListFiles(const char* folder, const char* pattern);
MV_API void DBL_GenMD5(const void* data, unsigned length, unsigned char* digest16);
// UTC.
MV_API void DBL_GetCurrentDateTime(int* year, int* month, int* day, int* hour, int* minute,
                                   int* second, int* millisecond);
// Local "%Y-%m-%d" and "%c".
MV_API const char* DBL_GetCurrentDate();
MV_API const char* DBL_GetCurrentTime();
// A date and time text made from the file's version number.
MV_API const char* GetFileCreatedDateTime(const char* fileName);
MV_API const char* DBL_GetVersion();
