#pragma once
// Raw-data file (".rawvo3"): a plain sequence of 4512-byte records. Record 0 is the text
// header written by the main program; records 1.. are board frames byte for byte as read.
// Every call opens and closes the file and allocates nothing.

#include <cstddef>
#include <cstdint>

namespace rawfile {

inline constexpr std::size_t kRecordSize = 4512;

struct ReadResult {
    bool opened = false;      // the file could be opened and is a regular file
    int64_t recordCount = 0;  // complete records; a trailing partial record does not count
    std::size_t bytes = 0;    // bytes placed into the record buffer (kRecordSize when complete)
};

// Reads record `index` into `record` (kRecordSize bytes). Bytes past what the file holds are
// left as they were.
ReadResult readRecord(const char* path, uint32_t index, uint8_t* record);

// Complete records in the file; -1 when it cannot be opened.
int64_t recordCount(const char* path);

// Appends one record at the end of the file, creating it when missing.
bool appendRecord(const char* path, const uint8_t* record);

// Where a file simulation goes after reading record `index` of a file of `recordCount`
// records: after the last record (or beyond it) back to record 1, `last` set; otherwise the
// next record for a step of 0, else index + step, never below record 1.
struct SimStep {
    uint32_t next = 1;
    bool last = false;
};
SimStep nextSimRecord(uint32_t index, int64_t recordCount, int32_t step);

}  // namespace rawfile
