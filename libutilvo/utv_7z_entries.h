#pragma once
// What the 7z extraction checks before it writes anything: each entry's name and kind, and the
// entries' sizes. A unit of its own so that its checks can also run without a child process.

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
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
// A write, header, finish or close step: libarchive reports a failed write(2) as a warning.
void writeCheck(archive* a, int r, const std::string& context = {});

// An entry is written below the target folder only: no absolute names, no "..", no links
// and nothing but files and folders (JobError EPERM otherwise).
void checkEntry(archive_entry* e);

ArchivePtr openArchive(const std::filesystem::path& path);

// The entries of an archive in order, each with its data.
class EntrySource {
  public:
    EntrySource() = default;
    virtual ~EntrySource() = default;
    EntrySource(const EntrySource&) = delete;
    EntrySource& operator=(const EntrySource&) = delete;
    // The next entry; nullptr after the last (JobError on a damaged archive).
    virtual archive_entry* next() = 0;
    // The next block of the entry's data; false at its end (JobError on a damaged archive).
    virtual bool block(const void*& data, size_t& size, int64_t& offset) = 0;
};

// The entries as libarchive's 7z reader gives them.
class ArchiveEntries : public EntrySource {
  public:
    explicit ArchiveEntries(const std::filesystem::path& path) : a_(openArchive(path)) {}
    archive_entry* next() override;
    bool block(const void*& data, size_t& size, int64_t& offset) override;

  private:
    ArchivePtr a_;
    std::string name_;  // the entry's name as listed
};

// What an extraction tells as it goes.
class ExtractReport {
  public:
    ExtractReport() = default;
    virtual ~ExtractReport() = default;
    ExtractReport(const ExtractReport&) = delete;
    ExtractReport& operator=(const ExtractReport&) = delete;
    virtual void total(uint64_t bytes) = 0;
    // A file or folder about to be made, so that a failure can remove it.
    virtual void made(const std::filesystem::path& path) = 0;
    virtual void progress(uint64_t written, const std::string& item) = 0;
};

// Every entry checked; the sum of the files' sizes (JobError on a refused entry, a damaged
// archive or sizes out of range).
uint64_t checkedEntriesSize(EntrySource& entries, const std::string& archiveName);
uint64_t checkedEntriesSize(const std::filesystem::path& archivePath,
                            const std::string& archiveName);

// The extraction: every entry of listing checked and the sizes held against the free space of
// root's disc (ENOSPC), then the entries of data written below root, each folder made reported
// first; an entry that gives more than was listed is refused (EFBIG). listing and data are two
// readings of the same archive.
void extractEntries(EntrySource& listing, EntrySource& data, const std::filesystem::path& root,
                    const std::string& archiveName, ExtractReport& report);

}  // namespace utv
