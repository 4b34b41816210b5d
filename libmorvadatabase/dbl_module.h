#pragma once
// The library's module-level state and the small routines the browser's operations share:
// its error box, local-time texts, archive extraction, file lists and the measurement files of
// a record.

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "libmorvadatabase.h"

namespace dbl {

struct ModuleState {
    std::string DatabaseFolder, DatabaseFileName, SourceFilesFolder, ArchiveFolder;
    std::vector<std::string> ArchiveFilePatterns;
    DBL_HostCallback HostCallback = nullptr;
    std::string LayoutFileName;
    std::vector<std::string> ResultRow;
    std::vector<uint8_t> ResultSlots;  // allocated by the first successful DBL_DBInit
    std::vector<std::string> FileList;
    bool Initialised = false;  // a DBL_DBInit returned 1
};
ModuleState& State();

// The module's message stream: emptied before each message is composed.
std::ostringstream& MessageStream();
// An owner-less error box captioned "libMorvaDatabase Exception" with the stream's text.
void ShowStreamMessage();
// The same for a text; the library's texts begin with one blank.
void ShowLibError(const std::string& text);

// strftime of the local time into a buffer of 128 characters.
void FormatLocalTime(const char* format, char* buffer128);

// 0 unpacked (whatever the unpacking's own result, which goes to unpacked when given), -1 no
// ".7z" name, -2 folder not made.
int ExtractArchive(const std::string& archive, const std::string& folder,
                   int32_t* unpacked = nullptr);

// A text made fit for a file name: control characters and " * / : < > ? \ | become "_".
std::string CleanFileNameText(std::string_view text);

// The 7z level an archive of that many bytes is packed with: the chosen one below 1 GiB as
// single precision counts it, else 0.
int LevelForSize(int64_t bytes, int chosenLevel);

// Copies source to target through a temporary name in the target's folder, renamed when whole.
// With keepExisting an existing target is left as it is (false returned); errors throw.
bool CopyWhole(const std::filesystem::path& source, const std::filesystem::path& target,
               bool keepExisting);

std::vector<std::string> SplitPatterns(std::string_view text);

// A folder text (Windows-1252, "\" or "/" separators) as a path, and joined with a name.
std::filesystem::path FolderPath(const std::string& folder);
std::filesystem::path JoinPath(const std::string& folder, const std::string& name);

// Names of the plain files of folder matching the mask, in the order found; the library's
// file list keeps them.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask);

// True for an identifier that may form a file name: no separator, no "..", not empty.
bool SafeId(std::string_view id);
// Removes the plain files of folder whose names begin with pid + "_" + mid, taken literally.
// Nothing for an empty or unsafe pid or mid. A file that cannot be removed is skipped.
void DeleteRecordFiles(const std::string& folder, const std::string& pid, const std::string& mid);

// The first eight hexadecimal digits of the machine id as a number (0 when unreadable); stands
// in for the system volume's serial number.
uint32_t VolumeSerial();

}  // namespace dbl
