#pragma once
// What the 7z extraction checks before it writes anything: each entry's name and kind, and the
// entries' sizes. A unit of its own so that its checks can also run without a child process.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace utv {

// A failure of a job: errno value and the text for the message buffer.
struct JobError : std::runtime_error {
    int err;
    JobError(int e, const std::string& text) : std::runtime_error(text), err(e) {}
};

JobError archiveError(archive* a, const std::string& context = {});
JobError systemError(const std::string& context, int e);

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// A read step: anything worse than a warning fails.
void check(archive* a, int r, const std::string& context = {});

// An entry is written below the target folder only: no absolute names, no "..", no links
// and nothing but files and folders (JobError EPERM otherwise).
void checkEntry(archive_entry* e);

ArchivePtr openArchive(const std::filesystem::path& path);

// Every entry of the archive checked; the sum of the files' sizes (JobError on a refused entry,
// a damaged archive or sizes out of range).
uint64_t checkedEntriesSize(const std::filesystem::path& archivePath,
                            const std::string& archiveName);

}  // namespace utv
