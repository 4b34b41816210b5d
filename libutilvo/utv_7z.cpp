// 7z archive jobs over libarchive: one job state in the process; a job runs on the caller's
// thread or on a detached worker, and each progress report becomes one text line in the
// message buffer and at the registered callback.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "libutilvo.h"
#include "utv_internal.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPath = 2047;
constexpr size_t kChunk = 1 << 20;

struct Job {
    std::atomic<bool> completed{false};
    std::atomic<int32_t> code{0};
    std::atomic<bool> running{false};  // a job holds the state
    std::atomic<UTV_7zProgressCallback> callback{nullptr};
    char message[1024] = {};
    std::string first, second;  // the job's paths (Windows-1252, as given)
    uint64_t total = 0, processed = 0;
    std::string item;  // the item being processed (UTF-8)
};
// Never destroyed: a detached worker may still use it while the process ends.
Job& gJob = *new Job;

// A failure of a job: errno value and the text for the message buffer.
struct JobError : std::runtime_error {
    int err;
    JobError(int e, const std::string& text) : std::runtime_error(text), err(e) {}
};

JobError archiveError(archive* a, const std::string& context = {}) {
    const int e = archive_errno(a);
    const char* text = archive_error_string(a);
    std::string s = text && *text ? text : "archive error";
    if (!context.empty()) s = context + ": " + s;
    return JobError(e > 0 ? e : EIO, s);
}

JobError systemError(const std::string& context, int e) {
    return JobError(e, context + ": " + std::strerror(e));
}

// libarchive converts entry names with the thread's character set: UTF-8 while a job runs.
class Utf8Names {
  public:
    Utf8Names() {
        loc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (loc_) old_ = uselocale(loc_);
    }
    ~Utf8Names() {
        if (!loc_) return;
        uselocale(old_);
        freelocale(loc_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

  private:
    locale_t loc_ = static_cast<locale_t>(nullptr);
    locale_t old_ = static_cast<locale_t>(nullptr);
};

void setMessage(const std::string& cp1252) {
    std::memset(gJob.message, 0, sizeof gJob.message);
    std::memcpy(gJob.message, cp1252.data(), std::min(cp1252.size(), sizeof gJob.message - 1));
}

// One progress report: "[12.3%] a.rvdf".
void progress(uint64_t processed) {
    gJob.processed = processed;
    const double pct = gJob.total ? static_cast<double>(processed) * 100.0 / gJob.total : 0.0;
    char line[sizeof gJob.message];
    std::snprintf(line, sizeof line, "[%.1f%%] %s", pct, sys::utf8ToCp1252(gJob.item).c_str());
    setMessage(line);
    if (UTV_7zProgressCallback cb = gJob.callback.load()) cb(gJob.message);
}

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

void check(archive* a, int r, const std::string& context = {}) {
    if (r < ARCHIVE_WARN) throw archiveError(a, context);
}

// The archive is written under a name of its own beside its path and renamed on success.
class TempArchive {
  public:
    explicit TempArchive(const fs::path& target) : target_(target) {
        for (int i = 0; i < 100 && fd_ < 0; ++i) {
            path_ = target;
            path_ += ".~" + std::to_string(::getpid()) + "_" + std::to_string(i) + ".tmp";
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) throw systemError(sys::pathToCp1252(target_), errno);
    }
    ~TempArchive() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;
    int fd() const { return fd_; }

    void commit() {
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            throw systemError(sys::pathToCp1252(target_), errno);
        }
        fd_ = -1;
        // Never replaces what appeared at the path meanwhile.
        int r = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
        if (r != 0 && errno == EINVAL) {
            r = ::link(path_.c_str(), target_.c_str());
            if (r == 0) ::unlink(path_.c_str());
        }
        if (r != 0) throw systemError(sys::pathToCp1252(target_), errno);
        kept_ = true;
    }

  private:
    fs::path target_, path_;
    int fd_ = -1;
    bool kept_ = false;
};

struct SourceFile {
    fs::path path;
    std::string name;  // relative, "/" separated (UTF-8)
};

// Regular files below the folder, links not followed, in name order.
std::vector<SourceFile> listSources(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw systemError(sys::pathToCp1252(folder), ENOTDIR);
    std::vector<SourceFile> files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!fs::is_regular_file(it->symlink_status(ec))) continue;
        files.push_back({it->path(), it->path().lexically_relative(folder).generic_string()});
    }
    if (ec) throw systemError(sys::pathToCp1252(folder), ec.value());
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
    return files;
}

void compressJob(const fs::path& source, const fs::path& archivePath, int level) {
    Utf8Names utf8;
    const std::vector<SourceFile> files = listSources(source);
    gJob.total = 0;
    for (const SourceFile& f : files) {
        std::error_code ec;
        gJob.total += fs::file_size(f.path, ec);
    }
    TempArchive out(archivePath);
    ArchivePtr a(archive_write_new(), archive_write_free);
    if (!a) throw JobError(ENOMEM, "archive writer");
    check(a.get(), archive_write_set_format_7zip(a.get()));
    if (level == 0) {
        check(a.get(), archive_write_set_format_option(a.get(), "7zip", "compression", "store"));
    } else {
        check(a.get(), archive_write_set_format_option(a.get(), "7zip", "compression", "lzma2"));
        check(a.get(), archive_write_set_format_option(a.get(), "7zip", "compression-level",
                                                       std::to_string(level).c_str()));
    }
    check(a.get(), archive_write_open_fd(a.get(), out.fd()));

    std::vector<char> buf(kChunk);
    uint64_t done = 0;
    for (const SourceFile& f : files) {
        gJob.item = f.name;
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) throw systemError(sys::pathToCp1252(f.path), errno);
        std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
            ::close(*p);
            delete p;
        });
        struct stat st {};
        if (::fstat(fd, &st) != 0) throw systemError(sys::pathToCp1252(f.path), errno);
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(),
                                                                   archive_entry_free);
        archive_entry_set_pathname(e.get(), f.name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), st.st_mode & 0777);
        archive_entry_set_size(e.get(), st.st_size);
        archive_entry_set_mtime(e.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        check(a.get(), archive_write_header(a.get(), e.get()), f.name);
        bool reported = false;
        for (;;) {
            const ssize_t n = ::read(fd, buf.data(), buf.size());
            if (n < 0) throw systemError(sys::pathToCp1252(f.path), errno);
            if (n == 0) break;
            if (archive_write_data(a.get(), buf.data(), size_t(n)) < 0)
                throw archiveError(a.get(), f.name);
            done += uint64_t(n);
            progress(done);
            reported = true;
        }
        if (!reported) progress(done);
    }
    check(a.get(), archive_write_close(a.get()));
    out.commit();
}

// An entry is written below the target folder only: no absolute names, no "..", no links
// and nothing but files and folders.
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

void extractJob(const fs::path& archivePath, const fs::path& target) {
    Utf8Names utf8;
    // First every entry is checked, so a refused archive writes nothing.
    {
        ArchivePtr a = openArchive(archivePath);
        uint64_t total = 0;
        archive_entry* e = nullptr;
        int r;
        while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
            checkEntry(e);
            if (archive_entry_filetype(e) == AE_IFREG && archive_entry_size(e) > 0)
                total += uint64_t(archive_entry_size(e));
        }
        if (r != ARCHIVE_EOF) throw archiveError(a.get());
        gJob.total = total;
    }
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec) throw systemError(sys::pathToCp1252(target), ec.value());

    ArchivePtr a = openArchive(archivePath);
    ArchivePtr w(archive_write_disk_new(), archive_write_free);
    if (!w) throw JobError(ENOMEM, "disk writer");
    check(w.get(), archive_write_disk_set_options(w.get(), ARCHIVE_EXTRACT_TIME |
                                                               ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                               ARCHIVE_EXTRACT_SECURE_SYMLINKS));
    uint64_t done = 0;
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        checkEntry(e);
        gJob.item = archive_entry_pathname(e);
        const std::string full = (root / gJob.item).string();
        archive_entry_set_pathname(e, full.c_str());
        check(w.get(), archive_write_header(w.get(), e), gJob.item);
        bool reported = false;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        while ((r = archive_read_data_block(a.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(w.get(), block, size, offset) < ARCHIVE_WARN)
                throw archiveError(w.get(), gJob.item);
            done += size;
            progress(done);
            reported = true;
        }
        if (r != ARCHIVE_EOF) throw archiveError(a.get(), gJob.item);
        check(w.get(), archive_write_finish_entry(w.get()), gJob.item);
        if (!reported) progress(done);
    }
    if (r != ARCHIVE_EOF) throw archiveError(a.get());
    check(w.get(), archive_write_close(w.get()));
}

// Ends the job: the code first, then the completed flag, then the state is free again.
void finish(int32_t code) {
    gJob.code.store(code);
    gJob.completed.store(true);
    gJob.running.store(false);
}

template <class F>
int32_t runJob(F&& body) {
    int32_t code = UTV_OK;
    int err = 0;
    try {
        body();
    } catch (const JobError& e) {
        setMessage(sys::utf8ToCp1252(e.what()));
        err = e.err;
        code = UTV_ERR_SYSTEM;
    } catch (const std::exception& e) {
        setMessage(sys::utf8ToCp1252(e.what()));
        err = EIO;
        code = UTV_ERR_SYSTEM;
    } catch (...) {
        setMessage("unknown failure");
        err = EIO;
        code = UTV_ERR_SYSTEM;
    }
    finish(code);
    if (code != UTV_OK) errno = err;
    return code;
}

// Takes the one job state; false while another job holds it.
bool claim() {
    for (;;) {
        bool expected = false;
        if (gJob.running.compare_exchange_strong(expected, true)) return true;
        if (!gJob.completed.load()) return false;
        std::this_thread::yield();  // the last job is just leaving
    }
}

int32_t refuse(int32_t code, int err) {
    finish(code);
    errno = err;
    return code;
}

// The common start of both jobs. job is called with the two file-system paths.
template <class F>
int32_t start(const char* firstPath, const char* secondPath, bool asynchronous, F&& job,
              bool compress) {
    if (!claim()) {
        errno = EBUSY;
        return UTV_ERR_SYSTEM;
    }
    gJob.first = utv::str(firstPath);
    gJob.second = utv::str(secondPath);
    std::memset(gJob.message, 0, sizeof gJob.message);
    if (gJob.first.size() > kMaxPath || gJob.second.size() > kMaxPath)
        return refuse(UTV_ERR_SYSTEM, ENAMETOOLONG);
    const fs::path a = sys::pathFromCp1252(gJob.first), b = sys::pathFromCp1252(gJob.second);
    struct stat st {};
    const fs::path& archivePath = compress ? b : a;
    const bool exists = ::lstat(archivePath.c_str(), &st) == 0;
    if (compress && exists) {
        std::snprintf(gJob.message, sizeof gJob.message, "[0%%] %s exists. Compression failed",
                      gJob.second.c_str());
        sys::sleepMs(100);
        return refuse(UTV_ERR_FILE_EXISTS, EEXIST);
    }
    if (!compress && !exists) return refuse(UTV_ERR_FILE_NOT_FOUND, ENOENT);

    gJob.completed.store(false);
    if (!asynchronous) return runJob([&] { job(a, b); });
    try {
        std::thread([a, b, job] { runJob([&] { job(a, b); }); }).detach();
    } catch (const std::exception&) {
        return refuse(UTV_ERR_SYSTEM, EAGAIN);
    }
    return UTV_OK;
}

}  // namespace

MV_API bool UTV_7zCompleted(void) {
    return gJob.completed.load();
}

MV_API const char* UTV_7zMessage(void) {
    return gJob.message;
}

MV_API int32_t UTV_7zSetCallback(UTV_7zProgressCallback callback) {
    gJob.callback.store(callback);
    return 0;
}

MV_API int32_t UTV_7zCompress(const char* sourceFolder, const char* archivePath, int32_t level,
                              bool asynchronous) {
    return utv::guard<int32_t>(UTV_ERR_SYSTEM, "UTV_7zCompress", [&] {
        return start(
            sourceFolder, archivePath, asynchronous,
            [level](const fs::path& src, const fs::path& arc) { compressJob(src, arc, level); },
            true);
    });
}

MV_API int32_t UTV_7zDecompress(const char* archivePath, const char* targetFolder,
                                bool asynchronous) {
    return utv::guard<int32_t>(UTV_ERR_SYSTEM, "UTV_7zDecompress", [&] {
        return start(archivePath, targetFolder, asynchronous, extractJob, false);
    });
}
