// 7z archive jobs over libarchive: one job state in the process; a job runs on the caller's
// thread or on a detached worker, and each progress report becomes one text line in the
// message buffer and at the registered callback.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "libutilvo.h"
#include "ui.h"
#include "utv_7z_entries.h"
#include "utv_internal.h"

namespace fs = std::filesystem;

namespace {

// Counted in bytes of the Windows-1252 path: 2047 are accepted, 2048 are refused with
// ENAMETOOLONG.
constexpr size_t kMaxPath = 2047;
// 1 MiB per read, and one progress report for each read: a file of 2.5 MiB read in full chunks
// gives three reports.
constexpr size_t kChunk = 1 << 20;

// running works as the lock: whoever set it owns the plain fields until finish() clears it. The
// atomics can be read or set from outside while a job runs.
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

using utv::archiveError;
using utv::ArchivePtr;
using utv::check;
using utv::JobError;
using utv::systemError;
using utv::writeCheck;

// libarchive converts entry names with the thread's character set: UTF-8 while a job runs.
class Utf8Names {
  public:
    // uselocale() changes the calling thread only, so the rest of the process keeps its locale. If
    // the locale cannot be made, the thread's own stays in force.
    Utf8Names() {
        loc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (loc_) old_ = uselocale(loc_);
    }
    ~Utf8Names() {
        if (!loc_) return;
        // The old locale goes back before the new one is freed, since a locale in use must not be
        // freed.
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
    // At most 1023 bytes are copied into the zeroed buffer, so the text always ends in a null
    // byte; longer text is cut.
    std::memcpy(gJob.message, cp1252.data(), std::min(cp1252.size(), sizeof gJob.message - 1));
}

// One progress report: "[12.3%] a.rvdf".
void progress(uint64_t processed) {
    gJob.processed = processed;
    // With nothing to process the total is 0 and the report says 0.0 %. Otherwise 1 MiB of 3 gives
    // "[33.3%]".
    const double pct = gJob.total ? static_cast<double>(processed) * 100.0 / gJob.total : 0.0;
    char line[sizeof gJob.message];
    std::snprintf(line, sizeof line, "[%.1f%%] %s", pct, sys::utf8ToCp1252(gJob.item).c_str());
    setMessage(line);
    // Loaded once into a local, so a callback cleared by another thread between the test and the
    // call cannot turn into a null call. It runs on the thread that carries out the job.
    if (UTV_7zProgressCallback cb = gJob.callback.load()) cb(gJob.message);
}

// The archive is written under a name of its own beside its path and renamed on success.
class TempArchive {
  public:
    // For a target "a.7z" and process 4711 the first try is "a.7z.~4711_0.tmp". O_EXCL makes the
    // name this job's own; only a name already taken leads to the next number, up to 100 tries.
    // The same folder keeps the later rename within one file system.
    explicit TempArchive(const fs::path& target) : target_(target) {
        for (int i = 0; i < 100 && fd_ < 0; ++i) {
            path_ = target;
            path_ += ".~" + std::to_string(::getpid()) + "_" + std::to_string(i) + ".tmp";
            fd_ = sys::openWrite(path_, O_WRONLY | O_CREAT | O_EXCL);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) throw systemError(sys::pathToCp1252(target_), errno);
    }
    ~TempArchive() {
        if (fd_ >= 0) ::close(fd_);
        // Until commit() has succeeded, every way out, exceptions included, removes the partial
        // file.
        if (!kept_) ::unlink(path_.c_str());
    }
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;
    int fd() const { return fd_; }

    void commit() {
        // The data is forced to disk before the final name appears, so that name does not stand
        // for an archive that is still only in memory.
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            throw systemError(sys::pathToCp1252(target_), errno);
        }
        fd_ = -1;
        // Never replaces what appeared at the path meanwhile.
        int r = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
        // EINVAL means the file system does not know the no-replace flag. A hard link keeps the
        // rule, as link() fails when the target exists; the temporary name is then dropped.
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

// path opens the file, name goes into the archive: below "/data", the file "/data/sub/a.rvdf" is
// named "sub/a.rvdf".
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
        // The status is that of the link itself, so links are left out, and so are folders: an
        // empty folder leaves no trace in the archive.
        if (!fs::is_regular_file(it->symlink_status(ec))) continue;
        files.push_back({it->path(), it->path().lexically_relative(folder).generic_string()});
    }
    // A walk that breaks off fails the job instead of giving an archive with files left out.
    if (ec) throw systemError(sys::pathToCp1252(folder), ec.value());
    // The order of a directory walk is unspecified; sorting gives the same entry order for the
    // same set of names.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
    return files;
}

void compressJob(const fs::path& source, const fs::path& archivePath, int level) {
    Utf8Names utf8;
    // Listed before the temporary file is created, so an archive written inside the source folder
    // does not pack itself.
    const std::vector<SourceFile> files = listSources(source);
    gJob.total = 0;
    for (const SourceFile& f : files) {
        std::error_code ec;
        gJob.total += fs::file_size(f.path, ec);
    }
    // Declared before the writer, so on an exception the writer is freed while its descriptor is
    // still open, and only then is the file closed and removed.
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
    // Counts across all files, to match gJob.total, which is their summed size.
    uint64_t done = 0;
    for (const SourceFile& f : files) {
        gJob.item = f.name;
        // O_NOFOLLOW makes the open fail if the file was swapped for a link after the listing.
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) throw systemError(sys::pathToCp1252(f.path), errno);
        std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
            ::close(*p);
            delete p;
        });
        struct stat st {};
        // Asked of the open descriptor, so size, time and permissions belong to the very file that
        // is read below.
        if (::fstat(fd, &st) != 0) throw systemError(sys::pathToCp1252(f.path), errno);
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(),
                                                                   archive_entry_free);
        archive_entry_set_pathname(e.get(), f.name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        // Only the nine permission bits are kept: 04755 is stored as 0755.
        archive_entry_set_perm(e.get(), st.st_mode & 0777);
        archive_entry_set_size(e.get(), st.st_size);
        archive_entry_set_mtime(e.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        writeCheck(a.get(), archive_write_header(a.get(), e.get()), f.name);
        bool reported = false;
        for (;;) {
            const ssize_t n = ::read(fd, buf.data(), buf.size());
            if (n < 0) throw systemError(sys::pathToCp1252(f.path), errno);
            if (n == 0) break;
            // A short count is a failure too. That covers a file that grew after fstat(), because
            // the entry takes no more than the size in its header.
            if (archive_write_data(a.get(), buf.data(), size_t(n)) != n)
                throw archiveError(a.get(), f.name);
            done += uint64_t(n);
            progress(done);
            reported = true;
        }
        // An empty file has no read to report, so it gets one report here with the byte count
        // unchanged.
        if (!reported) progress(done);
    }
    // Closing completes the archive's contents, so it has to come before commit() syncs and
    // renames the file.
    writeCheck(a.get(), archive_write_close(a.get()));
    out.commit();
}

// ---- extraction
// It runs in a child process, so a reader that never ends can be stopped; the child tells the
// job what it made, and a failed extraction removes that again.

// Records of the child: a kind byte, a 4-byte length and the payload.
enum RecordKind : char {
    kTotal = 'T',     // the entries' size (8 bytes)
    kMade = 'M',      // a file or folder about to be made (its path)
    kProgress = 'P',  // bytes written so far (8 bytes), then the entry's name
    kFailure = 'F'    // errno (4 bytes), then the text
};

// Lowest byte first: 258 becomes 2, 1 and six zero bytes.
void putU64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += char((v >> (8 * i)) & 0xff);
}
uint64_t getU64(const std::string& s, size_t at) {
    uint64_t v = 0;
    // Bytes past the end of the string count as zero, so a short payload is not read out of
    // bounds.
    for (int i = 0; i < 8 && at + i < s.size(); ++i)
        v |= uint64_t(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

class RecordWriter {
  public:
    explicit RecordWriter(int fd) : fd_(fd) {}
    // A kMade record for "/out/a.txt" is 15 bytes: 'M', then 10, 0, 0, 0 and the ten characters.
    // The pipe may take a record in parts, so writing goes on until the last byte is out.
    void send(RecordKind kind, const std::string& payload) const {
        std::string r(1, char(kind));
        const uint32_t n = uint32_t(payload.size());
        for (int i = 0; i < 4; ++i) r += char((n >> (8 * i)) & 0xff);
        r += payload;
        for (size_t off = 0; off < r.size();) {
            const ssize_t w = ::write(fd_, r.data() + off, r.size() - off);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ::_exit(3);  // the job is gone
            off += size_t(w);
        }
    }

  private:
    int fd_;
};

// The child's work; never returns.
[[noreturn]] void extractInChild(int out, const fs::path& archivePath, const fs::path& root,
                                 const std::string& archiveName) {
    const RecordWriter w(out);
    // Each report becomes a record for the job.
    class Records : public utv::ExtractReport {
      public:
        explicit Records(const RecordWriter& w) : w_(w) {}
        void total(uint64_t bytes) override {
            std::string t;
            putU64(t, bytes);
            w_.send(kTotal, t);
        }
        void made(const fs::path& path) override { w_.send(kMade, path.string()); }
        void progress(uint64_t written, const std::string& item) override {
            std::string p;
            putU64(p, written);
            p += item;
            w_.send(kProgress, p);
        }

      private:
        const RecordWriter& w_;
    };
    // The child leaves through _exit(), so the exit handlers and output buffers it inherited from
    // the parent do not run a second time.
    try {
        Utf8Names utf8;
        // The archive is opened twice because a libarchive reader only moves forward.
        utv::ArchiveEntries listing(archivePath);
        utv::ArchiveEntries data(archivePath);
        Records records(w);
        utv::extractEntries(listing, data, root, archiveName, records);
        ::_exit(0);
    } catch (const JobError& e) {
        // The error number travels in four bytes, lowest first, ahead of the text. Other standard
        // exceptions carry no number and are sent as EIO.
        std::string f;
        for (int i = 0; i < 4; ++i) f += char((uint32_t(e.err) >> (8 * i)) & 0xff);
        w.send(kFailure, f + e.what());
    } catch (const std::exception& e) {
        std::string f;
        for (int i = 0; i < 4; ++i) f += char((uint32_t(EIO) >> (8 * i)) & 0xff);
        w.send(kFailure, f + e.what());
    } catch (...) {
    }
    ::_exit(1);
}

// How long an extraction may take: five seconds, and a second per MiB of archive and entries
// (a reader stuck in a small damaged archive is given up soon).
int64_t timeLimitMs(uint64_t bytes) {
    // The variable replaces the whole calculation, but only as a complete positive number: "250"
    // means 250 ms, while "250ms", "0" and "-5" are ignored.
    if (const char* s = std::getenv("UTV_7Z_TIME_LIMIT_MS")) {
        char* end = nullptr;
        const long long v = std::strtoll(s, &end, 10);
        if (end != s && *end == '\0' && v > 0) return v;
    }
    // Whole MiB count: 3.5 MiB gives 5000 + 3 * 1000 = 8000 ms.
    return 5'000 + int64_t(std::min<uint64_t>(bytes >> 20, uint64_t(1) << 40) * 1000);
}

// Removes what a failed extraction made, newest first; the text names what stayed.
std::string removeMade(const std::vector<fs::path>& made) {
    std::string stayed;
    // Newest first, so the contents go before the folder that holds them.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        std::error_code ec;
        // A folder unpacked without write permission could not be emptied, so the owner's rights
        // are added first. Links are not followed here.
        if (fs::is_directory(fs::symlink_status(*it, ec)))
            fs::permissions(*it, fs::perms::owner_all, fs::perm_options::add, ec);
        ec.clear();
        // A path that is not there is no error, which matters because the child reports each path
        // before making it.
        fs::remove_all(*it, ec);
        if (ec) stayed += "; " + sys::pathToCp1252(*it) + " could not be removed: " + ec.message();
    }
    return stayed;
}

void extractJob(const fs::path& archivePath, const fs::path& target) {
    std::error_code ec;
    // The target need not exist yet; links in the part that does exist are resolved. This happens
    // before the fork, so a failure is thrown directly.
    const fs::path root = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec) throw systemError(sys::pathToCp1252(target), ec.value());
    const std::string archiveName = sys::pathToCp1252(archivePath);
    uint64_t archiveSize = 0;
    struct stat st {};
    if (::stat(archivePath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        archiveSize = uint64_t(st.st_size);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw systemError("pipe", errno);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        // Saved first, as close() may change errno.
        const int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw systemError("fork", e);
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before the death signal was set up, that signal would never come; a
        // changed parent id shows this case.
        if (::getppid() != parent) ::_exit(1);
        extractInChild(fds[1], archivePath, root, archiveName);
    }
    ::close(fds[1]);
    // With the parent's write end closed, the end of the child closes the pipe and shows up here
    // as end of file. Reading must not block, or the deadline could not be checked.
    const int in = fds[0];
    ::fcntl(in, F_SETFL, O_NONBLOCK);

    std::string buffer, failure;
    int failureErr = EIO;
    std::vector<fs::path> made;
    bool eof = false, exited = false, timedOut = false;
    int status = 0;
    const int64_t start = sys::monotonicMicros() / 1000;
    int64_t deadline = start + timeLimitMs(archiveSize);
    // Takes whatever the pipe holds and handles the complete records. It runs in the parent, so
    // gJob and the callback are used here; the child's copy of gJob is separate memory.
    auto drain = [&] {
        char chunk[8192];
        for (;;) {
            const ssize_t n = ::read(in, chunk, sizeof chunk);
            if (n > 0) {
                buffer.append(chunk, size_t(n));
                continue;
            }
            if (n == 0) eof = true;
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        size_t at = 0;
        while (buffer.size() - at >= 5) {
            uint32_t len = 0;
            for (int i = 0; i < 4; ++i)
                len |= uint32_t(static_cast<unsigned char>(buffer[at + 1 + i])) << (8 * i);
            // An incomplete record waits for the next call. A progress record for "a.rvdf" has 8 +
            // 6 = 14 payload bytes; with 12 bytes arrived only 7 of them are there, so nothing is
            // consumed.
            if (buffer.size() - at - 5 < len) break;
            const char kind = buffer[at];
            const std::string payload = buffer.substr(at + 5, len);
            at += 5 + len;
            if (kind == kTotal) {
                gJob.total = getU64(payload, 0);
                // Counted from the same start, not from now: 2 MiB of archive and 30 MiB of
                // entries allow 37 seconds in all.
                deadline = start + timeLimitMs(archiveSize + gJob.total);
            } else if (kind == kMade) {
                made.emplace_back(payload);
            } else if (kind == kProgress && payload.size() >= 8) {
                gJob.item = payload.substr(8);
                progress(getU64(payload, 0));
            } else if (kind == kFailure && payload.size() >= 4) {
                failureErr = int(uint32_t(getU64(payload.substr(0, 4) + std::string(4, '\0'), 0)));
                failure = payload.substr(4);
            }
        }
        buffer.erase(0, at);
    };
    ui::Application::WaitFor([&] {
        drain();
        // The child is collected only after end of file, when all its records have been read. An
        // ended child also takes precedence over a passed deadline.
        if (eof && !exited) {
            pid_t r;
            while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
            }
            exited = true;
        }
        if (exited) return true;
        if (sys::monotonicMicros() / 1000 > deadline) timedOut = true;
        return timedOut;
    });
    if (timedOut) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Records sent just before the kill may still be in the pipe; without them removeMade()
        // would miss files already made.
        drain();
    }
    ::close(in);
    // Each condition matters: a child killed by a signal, for instance, sends no failure text but
    // has no normal exit either.
    const bool good = !timedOut && failure.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (good) return;
    if (timedOut) {
        failureErr = ETIMEDOUT;
        // The limit is rounded up to whole seconds: 250 ms reads as 1 s, 8000 ms as 8 s.
        failure = archiveName + ": unpacking did not end within " +
                  std::to_string((deadline - start + 999) / 1000) + " s and was stopped";
    } else if (failure.empty()) {
        failure = archiveName + ": unpacking ended without a result";
    }
    throw JobError(failureErr, failure + removeMade(made));
}

// Ends the job: the code first, then the completed flag, then the state is free again.
void finish(int32_t code) {
    // claim() relies on this order: completed set while running is still set tells it that the
    // holder is about to let go.
    gJob.code.store(code);
    gJob.completed.store(true);
    gJob.running.store(false);
}

// Turns every exception into a code and a message. On the detached worker an escaping exception
// would end the process.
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
    // Set last, so that nothing in finish() comes after it. errno belongs to the thread, so the
    // caller of an asynchronous job has to look at the message instead.
    if (code != UTV_OK) errno = err;
    return code;
}

// Takes the one job state; false while another job holds it.
bool claim() {
    for (;;) {
        // Set anew in each round, because a failed exchange overwrites it with the value found.
        bool expected = false;
        if (gJob.running.compare_exchange_strong(expected, true)) return true;
        if (!gJob.completed.load()) return false;
        std::this_thread::yield();  // the last job is just leaving
    }
}

// For a job that holds the state but will not run: it is marked completed, so a caller polling for
// the end does not wait for ever, and the state is freed.
int32_t refuse(int32_t code, int err) {
    finish(code);
    errno = err;
    return code;
}

// The common start of both jobs. job is called with the two file-system paths.
template <class F>
int32_t start(const char* firstPath, const char* secondPath, bool asynchronous, F&& job,
              bool compress) {
    // refuse() must not be used here, since the state belongs to the other job and would be freed
    // under it.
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
    // lstat() looks at the link itself, so even a link that points nowhere counts as existing.
    const bool exists = ::lstat(archivePath.c_str(), &st) == 0;
    if (compress && exists) {
        std::snprintf(gJob.message, sizeof gJob.message, "[0%%] %s exists. Compression failed",
                      gJob.second.c_str());
        sys::sleepMs(100);
        return refuse(UTV_ERR_FILE_EXISTS, EEXIST);
    }
    if (!compress && !exists) return refuse(UTV_ERR_FILE_NOT_FOUND, ENOENT);

    // Cleared only after the checks have passed and before any thread starts, so a poll right
    // after an asynchronous call does not see the last job's flag.
    gJob.completed.store(false);
    if (!asynchronous) return runJob([&] { job(a, b); });
    try {
        // Everything is captured by value, because the worker outlives this call. UTV_OK then
        // means only that the job was started.
        std::thread([a, b, job] { runJob([&] { job(a, b); }); }).detach();
    } catch (const std::exception&) {
        // No worker will call finish(), so the state has to be freed here or later jobs would be
        // refused as busy.
        return refuse(UTV_ERR_SYSTEM, EAGAIN);
    }
    return UTV_OK;
}

}  // namespace

MV_API bool UTV_7zCompleted(void) {
    return gJob.completed.load();
}

MV_API const char* UTV_7zMessage(void) {
    // The pointer stays valid for the life of the process, but the text behind it changes with
    // each report and is cleared when a new job starts.
    return gJob.message;
}

MV_API int32_t UTV_7zSetCallback(UTV_7zProgressCallback callback) {
    // Null turns the reports off; a change during a job takes effect at the next report.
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
