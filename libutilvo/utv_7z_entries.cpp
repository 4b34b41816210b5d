#include "utv_7z_entries.h"

#include <cerrno>
#include <cstring>

#include "sys.h"

namespace fs = std::filesystem;

namespace utv {

JobError archiveError(archive* a, const std::string& context) {
    const int e = archive_errno(a);
    const char* text = archive_error_string(a);
    std::string s = text && *text ? text : "archive error";
    if (!context.empty()) s = context + ": " + s;
    return JobError(e > 0 ? e : EIO, s);
}

JobError systemError(const std::string& context, int e) {
    return JobError(e, context + ": " + std::strerror(e));
}

void check(archive* a, int r, const std::string& context) {
    if (r < ARCHIVE_WARN) throw archiveError(a, context);
}

void checkEntry(archive_entry* e) {
    const char* raw = archive_entry_pathname(e);
    const std::string name = raw ? raw : "";
    auto refuse = [&](const char* why) {
        throw JobError(EPERM, "entry \"" + name + "\" refused: " + why);
    };
    if (name.empty()) refuse("it has no name");
    if (name.front() == '/') refuse("absolute path");
    for (const auto& part : fs::path(name))
        if (part == "..") refuse("it leads outside the target folder");
    if (archive_entry_hardlink(e) || archive_entry_symlink(e)) refuse("links are not extracted");
    const auto type = archive_entry_filetype(e);
    if (type != AE_IFREG && type != AE_IFDIR) refuse("not a file or folder");
}

ArchivePtr openArchive(const fs::path& path) {
    ArchivePtr a(archive_read_new(), archive_read_free);
    if (!a) throw JobError(ENOMEM, "archive reader");
    check(a.get(), archive_read_support_format_7zip(a.get()));
    check(a.get(), archive_read_open_filename(a.get(), path.c_str(), 1 << 16),
          sys::pathToCp1252(path));
    return a;
}

uint64_t checkedEntriesSize(const fs::path& archivePath, const std::string& archiveName) {
    uint64_t total = 0;
    ArchivePtr a = openArchive(archivePath);
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        checkEntry(e);
        const la_int64_t size = archive_entry_size(e);
        if (archive_entry_filetype(e) == AE_IFREG && size > 0) {
            if (uint64_t(size) > UINT64_MAX / 2 - total)
                throw JobError(EFBIG, archiveName + ": entry sizes out of range");
            total += uint64_t(size);
        }
    }
    if (r != ARCHIVE_EOF) throw archiveError(a.get());
    return total;
}

}  // namespace utv
