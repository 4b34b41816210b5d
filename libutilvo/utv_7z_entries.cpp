#include "utv_7z_entries.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

void writeCheck(archive* a, int r, const std::string& context) {
    if (r != ARCHIVE_OK) throw archiveError(a, context);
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

archive_entry* ArchiveEntries::next() {
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(a_.get(), &e);
    if (r == ARCHIVE_EOF) return nullptr;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) throw archiveError(a_.get());
    const char* name = archive_entry_pathname(e);
    name_ = name ? name : "";
    return e;
}

bool ArchiveEntries::block(const void*& data, size_t& size, int64_t& offset) {
    la_int64_t at = 0;
    const int r = archive_read_data_block(a_.get(), &data, &size, &at);
    offset = at;
    if (r == ARCHIVE_EOF) return false;
    if (r != ARCHIVE_OK) throw archiveError(a_.get(), name_);
    return true;
}

uint64_t checkedEntriesSize(EntrySource& entries, const std::string& archiveName) {
    uint64_t total = 0;
    while (archive_entry* e = entries.next()) {
        checkEntry(e);
        const la_int64_t size = archive_entry_size(e);
        if (archive_entry_filetype(e) == AE_IFREG && size > 0) {
            if (uint64_t(size) > UINT64_MAX / 2 - total)
                throw JobError(EFBIG, archiveName + ": entry sizes out of range");
            total += uint64_t(size);
        }
    }
    return total;
}

uint64_t checkedEntriesSize(const fs::path& archivePath, const std::string& archiveName) {
    ArchiveEntries entries(archivePath);
    return checkedEntriesSize(entries, archiveName);
}

namespace {

constexpr uint64_t kDiscReserve = 32ull << 20;  // left free on the target's disc

// The first folder of path that exists.
fs::path existingAncestor(fs::path p) {
    std::error_code ec;
    while (!p.empty() && !fs::exists(p, ec) && p != p.parent_path()) p = p.parent_path();
    return p;
}

std::string bytesText(uint64_t n) {
    return std::to_string(n) + " bytes";
}

}  // namespace

void extractEntries(EntrySource& listing, EntrySource& data, const fs::path& root,
                    const std::string& archiveName, ExtractReport& report) {
    // First every entry is checked, so a refused archive writes nothing.
    const uint64_t total = checkedEntriesSize(listing, archiveName);
    report.total(total);
    const fs::path disc = existingAncestor(root);
    if (const auto avail = sys::freeDiskBytes(disc)) {
        const uint64_t usable = *avail > kDiscReserve ? *avail - kDiscReserve : 0;
        if (total > usable)
            throw JobError(ENOSPC, archiveName + " needs " + bytesText(total) +
                                       " unpacked, more than the " + bytesText(usable) +
                                       " free on the target's disc (less a reserve of " +
                                       bytesText(kDiscReserve) + ")");
    }

    // The target and each folder above an entry are made here, so each is reported.
    auto makeFolders = [&](const fs::path& folder) {
        std::vector<fs::path> missing;
        std::error_code ec;
        for (fs::path p = folder; !fs::exists(p, ec) && p != p.parent_path(); p = p.parent_path())
            missing.push_back(p);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            report.made(*it);
            if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
                throw systemError(sys::pathToCp1252(*it), errno);
        }
    };
    makeFolders(root);

    ArchivePtr d(archive_write_disk_new(), archive_write_free);
    if (!d) throw JobError(ENOMEM, "disk writer");
    // Each entry's mode as set below, not less the caller's umask.
    check(d.get(),
          archive_write_disk_set_options(d.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                      ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                      ARCHIVE_EXTRACT_SECURE_SYMLINKS));
    uint64_t done = 0;
    while (archive_entry* e = data.next()) {
        checkEntry(e);
        const std::string item = archive_entry_pathname(e);
        const fs::path full = root / item;
        makeFolders(full.parent_path());
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(full, ec))) report.made(full);
        // Owner-only whatever the umask: the owner can always enter, read and remove what is
        // made; no group or other bits, no set-id or sticky bit.
        const bool folder = archive_entry_filetype(e) == AE_IFDIR;
        archive_entry_set_perm(e, (archive_entry_perm(e) & 0700) | (folder ? 0700 : 0600));
        archive_entry_set_pathname(e, full.c_str());
        writeCheck(d.get(), archive_write_header(d.get(), e), item);
        const void* block = nullptr;
        size_t size = 0;
        int64_t offset = 0;
        bool reported = false;
        while (data.block(block, size, offset)) {
            writeCheck(d.get(), int(archive_write_data_block(d.get(), block, size, offset)), item);
            done += size;
            if (done > total)
                throw JobError(EFBIG, archiveName + ": an entry is larger than listed");
            report.progress(done, item);
            reported = true;
        }
        writeCheck(d.get(), archive_write_finish_entry(d.get()), item);
        if (!reported) report.progress(done, item);
    }
    writeCheck(d.get(), archive_write_close(d.get()));
}

}  // namespace utv
