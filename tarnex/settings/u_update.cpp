/*
 * Installs an update archive into the program folder and repairs an update that was cut off. apply
 * takes the lock, repairs what an earlier run left, then lists, checks and unpacks the archive,
 * backs up the files it will replace, stages new copies beside their targets and renames them into
 * place. What a later start needs to know lies on disc in the records folder: the progress record,
 * the lock, the checksums of backups and the text of a failure. The order carries the recovery:
 * the lock is held before the record is read or written, and each phase is recorded before the
 * program's files are touched for it. verify, private_copy, arguments and start serve the process
 * that launches the updater, parse and apply the updater itself.
 */
#include "u_update.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "sys.h"
#include "u_secrets.h"

// spawn hands this process's own environment on to the child, as execve takes it explicitly.
extern char** environ;

namespace fs = std::filesystem;

namespace u_update {

namespace {

// Room kept free on a disc after unpacking, and the most an archive may grow by unpacking.
constexpr uint64_t kReserve = 64ull << 20;
constexpr uint64_t kMaxRatio = 1000;

// Follows a link, unlike read_plain; inspect uses it for the listing in a folder it has just made.
// An empty file gives an empty text and true, because inserting nothing marks only the string
// stream as failed, not the file stream.
bool read_file(const std::string& name, std::string& out) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// Reads a plain file of at most limit bytes; false (errno set) otherwise.
bool read_plain(const std::string& name, std::string& out, size_t limit) {
    out.clear();
    const int fd = sys::openRegular(name);
    if (fd < 0) return false;
    char buf[4096];
    ssize_t n = 0;
    // The loop ends with n at 0 only at the end of the file. A read error or a text that would
    // pass the limit breaks out with n not 0, which is what the return value tests. A file of
    // exactly limit bytes is still taken.
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || out.size() + static_cast<size_t>(n) > limit) break;
        out.append(buf, static_cast<size_t>(n));
    }
    // close may change errno, which the caller reads after a false result.
    const int e = errno;
    ::close(fd);
    errno = e;
    return n == 0;
}

// Two lower-case digits for each byte, high half first: 0x3C gives "3c". Checksums are compared as
// text, so a change of case here would no longer match the sums in existing records.
std::string hex(const unsigned char* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// A file opened without following a link at its name; closed with the object.
struct Fd {
    // A negative value stands for no file and is never closed. That lets repair and apply keep
    // take_lock's codes -1 and -2 in an Fd, and lets verify give its descriptor away by setting
    // -1.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same number twice, and the second close could hit a file opened in
    // between.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Why others than the user (or root) could change the open file or the folder holding it.
std::string unsafe_file(int fd, const fs::path& name) {
    // An empty result means that no reason was found. The file is judged through its open
    // descriptor, so what is checked is the very file the caller goes on to read, even if the name
    // is given to another file meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return name.string() + " is not a plain file";
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return name.string() + " belongs to another user (" + std::to_string(st.st_uid) + ")";
    // Mode 0664 is refused here and 0644 passes; read access for others is no reason.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return name.string() + " can be written by group or others";
    // A bare file name has no parent path and stands for the current folder.
    return sys::othersCanChange(name.parent_path().empty() ? fs::path(".") : name.parent_path(),
                                ::geteuid(), false);
}

// Starts a program with an argument vector; standard input from a pipe that receives input,
// output appended to logfile (or discarded), in folder when given. wait: its exit code; else its
// pid. A child outside a session of its own ends with this process.
int spawn(const std::vector<std::string>& args, const std::string& input,
          const std::string& logfile, bool wait, bool session, const std::string& folder,
          int& error) {
    // A result of -1 has several causes: with error set, the program could not be started; with
    // error 0, the arguments were empty or the child was ended by a signal.
    error = 0;
    if (args.empty()) return -1;
    // The log is opened here: a FIFO or device in its place is refused, never waited on.
    const int out = logfile.empty() ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                                    : sys::openWrite(logfile, O_WRONLY | O_CREAT | O_APPEND);
    // The fallback when the log cannot be opened: the output is dropped, but the program still
    // runs.
    const int devnull = out >= 0 ? -1 : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int fds[2];
    // Both ends close on exec. The child inherits the write end by fork as well, and if that
    // survived exec, the child would never see the end of its standard input.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = errno;
        for (const int fd : {out, devnull})
            if (fd >= 0) ::close(fd);
        return -1;
    }
    // The argument vector and the path are built before the fork, since allocating memory in the
    // child could hang when another thread held the allocator's lock at the fork.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    fs::path exe;
    // execve does not search PATH, so the search is made here. A name that is not found is tried
    // as it stands, and the failure comes back through the report pipe.
    if (!sys::findInPath(args[0], &exe)) exe = args[0];
    const std::string exeName = exe.string();
    const char* dir = folder.empty() ? nullptr : folder.c_str();
    const pid_t parent = ::getpid();
    // Tells a failed start from a started program. A successful exec closes the child's write end
    // and the parent reads 0 bytes; a failure before or in exec sends the errno as one int.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        for (const int fd : {out, devnull, fds[0], fds[1]})
            if (fd >= 0) ::close(fd);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec. The children see the archive password and
        // would write it into a core dump (the no-dump flag does not survive exec).
        if (!session) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The death signal covers only a parent that ends after prctl was called. If it ended
            // between the fork and that call, the child already has another parent and leaves by
            // itself.
            if (::getppid() != parent) ::_exit(127);
        } else {
            ::setsid();
        }
        // Zero for both the soft and the hard limit, so an ordinary program cannot raise it again
        // after exec.
        struct rlimit none {};
        ::setrlimit(RLIMIT_CORE, &none);
        const int o = out >= 0 ? out : devnull;
        // dup2 makes copies without the close-on-exec flag, so 0, 1 and 2 survive exec while the
        // descriptors they came from do not. Output and error output share one target.
        if (::dup2(fds[0], 0) < 0 || (o >= 0 && (::dup2(o, 1) < 0 || ::dup2(o, 2) < 0)) ||
            (dir && ::chdir(dir) != 0)) {
            const int e = errno;
            (void)!::write(report[1], &e, sizeof e);
            ::_exit(127);
        }
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(exeName.c_str(), argv.data(), environ);
        // Reached only when execve failed, as it does not return otherwise.
        const int e = errno;
        (void)!::write(report[1], &e, sizeof e);
        ::_exit(127);
    }
    // Kept now because the closes below may change errno.
    const int forkError = pid < 0 ? errno : 0;
    // The parent must drop its copy of report[1], or the read below would never reach the end of
    // the pipe. Dropping fds[0] makes a write fail once the child has gone, where it would
    // otherwise block on a full pipe.
    for (const int fd : {out, devnull, fds[0], report[1]})
        if (fd >= 0) ::close(fd);
    int childError = 0;
    if (pid > 0) {
        ssize_t n = 0;
        // Blocks until the child has either run exec or reported an errno, so the caller learns of
        // a missing program at once and not from a strange exit code.
        while ((n = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
        }
        if (n != static_cast<ssize_t>(sizeof childError)) childError = 0;
    }
    ::close(report[0]);
    if (pid < 0 || childError != 0) {
        ::close(fds[1]);
        error = pid < 0 ? forkError : childError;
        // The child that reported a failure has ended or is about to; it is collected here so that
        // no zombie stays behind.
        if (pid > 0)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        return -1;
    }
    // The text goes through the pipe only; a reader that left early must not end us.
    struct sigaction ignore {
    }, previous{};
    // With the signal ignored, a write to a child that closed its input returns an error and the
    // loop below stops. The setting holds for the whole process, so the previous one is put back
    // right after the input is sent.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    for (size_t done = 0; done < input.size();) {
        const ssize_t n = write(fds[1], input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // A pipe may take less than it was offered; the next round goes on from the first byte not
        // yet written.
        done += static_cast<size_t>(n);
    }
    // This is the end of input for the child. It must come before waitpid, or a child that reads
    // to the end and this process would wait for each other for ever.
    close(fds[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    if (!wait) return pid;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits at both kinds of slash. "lib/..\x" gives "lib" and "..\x", and the latter gives "..", so
// it escapes; "lib/..x" does not, since only a whole piece ".." counts. An empty path, a leading
// slash and a drive such as "C:" count as escaping too.
bool component_escapes(const std::string& path) {
    if (path.empty()) return true;
    if (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':')) return true;
    std::string part;
    std::istringstream s(path);
    while (std::getline(s, part, '/')) {
        std::string piece;
        std::istringstream t(part);
        while (std::getline(t, piece, '\\'))
            if (piece == "..") return true;
    }
    return false;
}

// Whether the entry lies in one of the program's data folders (patients, measurements,
// exports, archives), which an update never replaces.
bool in_data_folder(const std::string& path) {
    // Finds the first real piece of the path and compares it with data_folders. In "./a/b.txt" the
    // "." is passed over and "a" is compared; a doubled slash gives an empty piece, which is
    // passed over as well. "b.txt" alone ends the path and returns false.
    std::string first;
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find_first_of("/\\", at);
        if (end == std::string::npos) end = path.size();
        first = path.substr(at, end - at);
        if (end == path.size()) return false;  // a file of the program folder itself
        at = end + 1;
        if (!first.empty() && first != ".") break;
    }
    for (const std::string& d : data_folders)
        if (first == d) return true;
    return false;
}

// Tests the start of the last piece in whatever folder it lies: "lib/7z.so" is skipped, "my7z.so"
// is not. inspect and apply both use it, so the files counted before unpacking and those installed
// follow one rule.
bool skipped(const fs::path& p) {
    return p.filename().string().rfind("7z.", 0) == 0;
}

// Copies from to a new file to (never over an existing one, never through a link), written
// whole and synced; mode as given.
bool copy_new(const fs::path& from, const fs::path& to, mode_t mode, std::string& why) {
    Fd in(sys::openRegular(from));
    if (in.fd < 0) {
        why = errno == EINVAL ? from.string() + " is not a plain file" : std::strerror(errno);
        return false;
    }
    // O_EXCL fails on a name that exists in any form, a link to nowhere included. Callers that use
    // a fixed name must therefore unlink a leftover first. On a later failure the half-written
    // file stays and is the caller's to remove.
    Fd out(sys::openWrite(to, O_WRONLY | O_CREAT | O_EXCL, mode));
    if (out.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        // A write may take only part of the block; the inner loop sends the rest before the next
        // read.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                why = std::strerror(errno);
                return false;
            }
            done += w;
        }
    }
    // The mode given at opening is cut by the umask, so it is set again here. The contents are
    // synced before the caller renames the file, otherwise a power loss could leave the final name
    // on an empty or partial file.
    if (::fchmod(out.fd, mode) != 0 || ::fsync(out.fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// Renames from to a name that does not exist yet; never over an existing file.
bool rename_new(const fs::path& from, const fs::path& to) {
    // The kernel makes the check and the rename one step, so a file that appears at the last
    // moment is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean that the flag is not supported. With others, such as EEXIST,
    // errno is left for the caller's message.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag.
    struct stat st {};
    // lstat looks at the name itself, so a link that points nowhere also counts as taken.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// "/p/lib/a.so" with ".part" gives "/p/lib/.a.so.part". Being in the same folder, it can be
// renamed over the target in one step. roll_back and finish build the same names again from the
// record, so the suffixes ".part" and ".old" must agree in apply and in both of them.
fs::path sibling(const fs::path& target, const std::string& suffix) {
    return target.parent_path() / ("." + target.filename().string() + suffix);
}

// Reads a small file of the records folder (never through a link).
bool read_record(const fs::path& file, std::string& text, std::string& why) {
    text.clear();
    Fd fd(sys::openRegular(file));
    if (fd.fd < 0) {
        // A missing file is the one failure that leaves why as it was. With an empty why passed
        // in, false and still empty means that there is no such record, which repair_locked relies
        // on.
        if (errno == EINVAL)
            why = file.string() + " is not a plain file";
        else if (errno != ENOENT)
            why = file.string() + ": " + std::strerror(errno);
        return false;
    }
    why = unsafe_file(fd.fd, file);
    if (!why.empty()) return false;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd.fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    return true;
}

// Appends a line to a file of the records folder, made owner-only when new.
bool append_record(const std::string& folder, const std::string& name, const std::string& line) {
    // The folder is made before the check, because records_unsafe has nothing against a folder
    // that does not exist.
    sys::makePrivateFolders(folder);
    if (!records_unsafe(folder).empty()) return false;
    const fs::path file = fs::path(folder) / name;
    Fd fd(sys::openWrite(file, O_WRONLY | O_CREAT | O_APPEND));
    if (fd.fd < 0 || !unsafe_file(fd.fd, file).empty()) return false;
    // The line goes out in a single write, and a short write counts as a failure. True means that
    // the line has been synced to disc.
    return ::write(fd.fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
           ::fsync(fd.fd) == 0;
}

// Syncs a folder, so that the renames in it outlast a power loss.
void sync_folder(const fs::path& folder) {
    // An empty path stands for the current folder. A folder that cannot be opened is passed over
    // without a word.
    Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd >= 0) ::fsync(fd.fd);
}

// Each folder is synced once. For the files a/x, a/y and z in P, the list P, P/a, P/a, P is sorted
// and cut down to P and P/a; std::unique drops only neighbours, hence the sort.
void sync_folders(const fs::path& program, const std::vector<fs::path>& files) {
    std::vector<fs::path> folders = {program};
    for (const fs::path& rel : files) folders.push_back((program / rel).parent_path());
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const fs::path& f : folders) sync_folder(f);
}

// The record of an update in progress: which files it replaces and where their old and new
// copies are, rewritten whole at each phase, so that a cut-off update can be finished or rolled
// back at the next start.
struct Progress {
    // repair_locked decides by this word alone: "replacing" may be finished, "staging" and
    // "rolling back" are undone, and in other phases no program file has been touched.
    std::string phase;  // "begun", "staging", "replacing", "rolling back"
    int pid = 0;
    // own is the folder that holds the archive and the unpacked files. backup_part is the copy of
    // the backup before it gets its final name. Both are kept so that a repair can clear them
    // away.
    fs::path program, own, backup_part;
    std::vector<fs::path> dirs;  // folders the staging makes, outermost first
    // There is no mark for each file that was replaced: roll_back and finish work that out from
    // had, sum and which of the target, .part and .old exist.
    struct File {
        fs::path rel;
        bool had = false;  // an old file is replaced
        std::string sum;   // SHA-256 of the new file
    };
    std::vector<File> files;
};

// A field of a record line: tabs, line ends and '%' are written as %XX.
std::string field(const std::string& s) {
    std::string out;
    for (const char c : s) {
        // '%' has to be written this way too, or unfield could not tell it from the start of a
        // code: a tab between a and b% gives "a%09b%25". The buffer holds the three characters and
        // the closing zero.
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            char t[4];
            std::snprintf(t, sizeof t, "%%%02X", static_cast<unsigned char>(c));
            out += t;
        } else {
            out += c;
        }
    }
    return out;
}

std::string unfield(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A '%' without two characters after it is kept as it is.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        // The line is cut at tabs first and decoded afterwards, so a tab inside a value, written
        // as %09, does not split it. n tabs give n + 1 parts, and an empty line gives one empty
        // part.
        parts.push_back(
            unfield(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at)));
        if (tab == std::string::npos) return parts;
        at = tab + 1;
    }
}

// read_progress accepts only a record with exactly this first line. Changing it makes the records
// of updates already cut off unreadable.
const char* const kProgressHead = "tarnex update in progress 1";

// Writes the record whole (a new file renamed over the old one, both synced).
bool write_progress(const std::string& folder, const Progress& p, std::string& why) {
    std::string text = std::string(kProgressHead) + "\n";
    text += "phase\t" + field(p.phase) + "\n";
    text += "pid\t" + std::to_string(p.pid) + "\n";
    text += "program\t" + field(p.program.string()) + "\n";
    text += "own\t" + field(p.own.string()) + "\n";
    text += "backup_part\t" + field(p.backup_part.string()) + "\n";
    for (const fs::path& d : p.dirs) text += "dir\t" + field(d.string()) + "\n";
    for (const Progress::File& f : p.files)
        text += "file\t" + field(f.rel.string()) + "\t" + (f.had ? "1" : "0") + "\t" + f.sum + "\n";
    // Checked before anything is written. A folder that does not exist yet passes and is made in
    // the next step.
    why = records_unsafe(folder);
    if (!why.empty()) return false;
    sys::makePrivateFolders(folder);
    const fs::path file = fs::path(folder) / progress_name,
                   part = fs::path(folder) / (progress_name + ".part");
    ::unlink(part.c_str());
    // The unlink before this clears a .part left by a write that was cut off; without it O_EXCL
    // would refuse the name each time.
    Fd fd(sys::openWrite(part, O_WRONLY | O_CREAT | O_EXCL));
    // A FIFO or device as the record itself is never replaced by the rename.
    struct stat st {};
    if (fd.fd >= 0 && ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = file.string() + " is not a plain file";
        ::unlink(part.c_str());
        return false;
    }
    // The order matters: the text is written and synced before the rename gives it the real name.
    // A cut at whatever point leaves either the previous record whole or the new one whole.
    bool ok = fd.fd >= 0 &&
              ::write(fd.fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd.fd) == 0 && ::rename(part.c_str(), file.c_str()) == 0;
    if (!ok) {
        why = file.string() + ": " + std::strerror(errno);
        ::unlink(part.c_str());
        return false;
    }
    // Makes the rename itself lasting before apply starts the phase that the record announces.
    sync_folder(folder);
    return true;
}

// A missing record is no error. The sync keeps the record from coming back after a power loss,
// which would start a repair of an update that has ended.
void remove_progress(const std::string& folder) {
    ::unlink((fs::path(folder) / progress_name).c_str());
    sync_folder(folder);
}

// Reads the record; false when there is none or it cannot be used (why then says so).
bool read_progress(const std::string& folder, Progress& p, std::string& why) {
    std::string text;
    // A records folder that others can change is treated like one without a record: why stays
    // empty.
    if (!records_unsafe(folder).empty() ||
        !read_record(fs::path(folder) / progress_name, text, why))
        return false;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kProgressHead) {
        why = "the record of the update in progress cannot be read";
        return false;
    }
    // Each line must have a known key with the right number of fields. One unknown line, or one
    // dir or file path that leads out of the program folder, refuses the whole record, because
    // these paths are later renamed and deleted below the program folder. p may then be partly
    // filled.
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split_tabs(line);
        if (f.size() == 2 && f[0] == "phase")
            p.phase = f[1];
        else if (f.size() == 2 && f[0] == "pid")
            p.pid = std::atoi(f[1].c_str());
        else if (f.size() == 2 && f[0] == "program")
            p.program = f[1];
        else if (f.size() == 2 && f[0] == "own")
            p.own = f[1];
        else if (f.size() == 2 && f[0] == "backup_part")
            p.backup_part = f[1];
        else if (f.size() == 2 && f[0] == "dir" && !component_escapes(f[1]))
            p.dirs.emplace_back(f[1]);
        else if (f.size() == 4 && f[0] == "file" && !component_escapes(f[1]))
            p.files.push_back({f[1], f[2] == "1", f[3]});
        else {
            why = "the record of the update in progress cannot be read";
            return false;
        }
    }
    // The paths of the record are joined to this folder, and a relative one would depend on the
    // current folder of whoever does the repair.
    if (p.program.empty() || !p.program.is_absolute()) {
        why = "the record of the update in progress names no program folder";
        return false;
    }
    return true;
}

// The lock an update holds while it runs: released by the system when the process ends, even
// when it is killed. -1 when another holds it; -2 (why says so) when it cannot be taken at all.
int take_lock(const std::string& folder, std::string& why) {
    why.clear();
    if (!sys::makePrivateFolders(folder)) {
        why = "the records folder " + folder + " cannot be made (" + std::strerror(errno) + ")";
        return -2;
    }
    const fs::path file = fs::path(folder) / lock_name;
    // The file stays after the update. Its existence means nothing; only the lock on the open
    // descriptor counts, so the caller must keep the returned descriptor open as long as it needs
    // the lock.
    const int fd = sys::openWrite(file, O_RDWR | O_CREAT);
    if (fd < 0) {
        why = errno == EINVAL || errno == ELOOP
                  ? file.string() + " is not a plain file"
                  : file.string() + " cannot be opened (" + std::strerror(errno) + ")";
        return -2;
    }
    // Does not wait: a lock held elsewhere gives EWOULDBLOCK at once and becomes -1, other
    // failures become -2 with a reason.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return -1;
        why = file.string() + " cannot be locked (" + std::strerror(e) + ")";
        return -2;
    }
    return fd;
}

// Looks at the name itself, so a link counts even when its target is gone.
bool exists_at(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// A step where a test stops the update process to kill it there.
void step(const std::string& name) {
    // The names are those apply passes, such as "staged" or "replacing-2", and must match exactly.
    // Without the variable this does nothing.
    if (const char* at = std::getenv("TARNEXUPD_STOP_AT"); at && name == at) ::raise(SIGSTOP);
}

// Puts every file of a cut-off update back (or away, when the update added it); the text for
// the user.
std::string roll_back(const Progress& p, const std::function<void(const std::string&)>& log) {
    size_t back = 0, removed = 0;
    std::string lost;
    for (const Progress::File& f : p.files) {
        // The names on disc tell how far each file came. A .part still there means not replaced.
        // No .part but an .old means replaced, so the old file is renamed over the new one. For a
        // file the update added, a target without a .part is the new file and is removed. Since
        // nothing but the disc is asked, a rolling back that was itself cut off can be run again.
        const fs::path target = p.program / f.rel, part = sibling(target, ".part"),
                       old = sibling(target, ".old");
        bool ok = true;
        if (exists_at(part)) {
            // Not replaced yet: the old file is at its place or, moved aside, under its other name.
            ::unlink(part.c_str());
            // When the old file was kept by a hard link, target and .old are the same file, and a
            // rename between them would do nothing. So the .old is renamed only if the target is
            // missing, and otherwise just removed.
            if (f.had && !exists_at(target))
                ok = ::rename(old.c_str(), target.c_str()) == 0;
            else
                ::unlink(old.c_str());
        } else if (f.had && exists_at(old)) {
            ok = ::rename(old.c_str(), target.c_str()) == 0;
            if (ok) ++back;
        } else if (f.had) {
            // Put back already, unless what is there is the new file.
            ok = exists_at(target) && sha256_file(target.string()) != f.sum;
        } else if (exists_at(target)) {
            ok = ::unlink(target.c_str()) == 0;
            if (ok) ++removed;
        }
        if (!ok) lost += " " + target.string();
    }
    // Inner folders go first: with "a" and "a/b" recorded, "a/b" is removed before "a". rmdir
    // refuses a folder that is not empty, so one that holds other files stays.
    for (auto it = p.dirs.rbegin(); it != p.dirs.rend(); ++it) ::rmdir((p.program / *it).c_str());
    std::vector<fs::path> rels;
    for (const Progress::File& f : p.files) rels.push_back(f.rel);
    sync_folders(p.program, rels);
    if (!lost.empty()) {
        log("cut-off update rolled back; files that could not be put back:" + lost);
        return "The last update was cut off while it replaced the program's files. It was rolled "
               "back, but these "
               "files could not be put back:" +
               lost + "\r\nPlease install the program again.";
    }
    log("cut-off update rolled back: files put back: " + std::to_string(back) +
        ", files added removed: " + std::to_string(removed));
    return "The last update was cut off while it replaced the program's files.\r\nIt was rolled "
           "back: the "
           "program is as before (files put back: " +
           std::to_string(back) + ", files added removed: " + std::to_string(removed) + ").";
}

// Finishes a cut-off update when every new file is whole (in place or staged); false when it
// cannot (a rolling back then puts back what this did too).
bool finish(const Progress& p, const std::function<void(const std::string&)>& log,
            std::string& text) {
    // The first pass only checks. One new file that is missing or damaged ends it before anything
    // has been renamed, and the caller rolls back.
    for (const Progress::File& f : p.files) {
        const fs::path target = p.program / f.rel, part = sibling(target, ".part");
        // A file still staged is checked under its .part name, one already renamed at its place.
        const fs::path now = exists_at(part) ? part : target;
        // sha256_file returns an empty text on failure. Without the test for an empty sum, a
        // missing sum and an unreadable file would count as equal.
        if (f.sum.empty() || sha256_file(now.string()) != f.sum) return false;
    }
    size_t put = 0;
    for (const Progress::File& f : p.files) {
        const fs::path target = p.program / f.rel, part = sibling(target, ".part");
        if (!exists_at(part)) continue;
        if (::rename(part.c_str(), target.c_str()) != 0) return false;
        ++put;
    }
    std::vector<fs::path> rels;
    for (const Progress::File& f : p.files) rels.push_back(f.rel);
    // The new names must be on disc before the .old copies are deleted; the other way round, a
    // power loss could cost both the old and the new file.
    sync_folders(p.program, rels);
    for (const fs::path& rel : rels) ::unlink(sibling(p.program / rel, ".old").c_str());
    sync_folders(p.program, rels);
    log("cut-off update completed: " + std::to_string(p.files.size()) + " files (" +
        std::to_string(put) + " replaced now)");
    text =
        "The last update was cut off while it replaced the program's files.\r\nIt has now been "
        "completed (" +
        std::to_string(p.files.size()) +
        " files of the update in place).\r\nPlease close the program and start it again.";
    return true;
}

// Repairs from the record, with the update lock held.
std::string repair_locked(const std::string& records, std::function<void(const std::string&)> log) {
    Progress p;
    std::string why;
    const bool read = read_progress(records, p, why);
    // The program folder is known only once the record has been read. The lambda refers to p and
    // looks it up when a line is logged; if it is still empty, log_line writes nothing.
    if (!log) log = [&p](const std::string& line) { log_line(p.program.string(), line); };
    if (!read) {
        // No reason means no record, the usual case. A record that cannot be used is reported and
        // stays where it is.
        if (why.empty()) return {};
        log(why);
        return "The record of the last update cannot be used (" + why + ")";
    }
    std::string text;
    // "replacing" is written only after every new copy was staged and synced, so going forward is
    // tried first. In the earlier phases some copies may be missing, and the only way is back.
    if (p.phase == "replacing") {
        if (!finish(p, log, text)) text = roll_back(p, log);
    } else if (p.phase == "staging" || p.phase == "rolling back") {
        text = roll_back(p, log);
        if (p.phase == "staging")
            text =
                "The last update was cut off before it replaced any file: the program is as "
                "before.";
    } else {
        log("cut-off update: no file was replaced");
        text = "The last update was cut off before it replaced any file: the program is as before.";
    }
    // The backup's own unfinished copy only (".Backup_....part").
    const std::string part = p.backup_part.filename().string();
    // The path comes from the record, so its form is tested before the file is deleted. The name
    // must be longer than ".part" itself, which leaves out a file called just ".part".
    if (part.size() > 5 && part[0] == '.' && part.ends_with(".part"))
        ::unlink(p.backup_part.c_str());
    if (!p.own.empty()) remove_private(p.own.string());
    // The record goes last: a repair that is cut off finds it again at the next start.
    remove_progress(records);
    return text;
}

}  // namespace

// The path may come from the record, so only a folder directly in the temporary folder or /tmp
// with the right start of its name is removed: "/tmp/tarnex_update_ab" is,
// "/home/tarnex_update_ab" normally is not. A path with a slash at its end has an empty last piece
// and is left alone. Errors are ignored.
void remove_private(const std::string& folder) {
    const fs::path own(folder);
    std::error_code ec;
    if ((own.parent_path() == sys::tempFolder() || own.parent_path() == "/tmp") &&
        own.filename().string().rfind("tarnex_update_", 0) == 0)
        fs::remove_all(own, ec);
}

void log_line(const std::string& program, const std::string& line) {
    if (program.empty()) return;
    const std::time_t t = std::time(nullptr);
    char when[32];
    std::tm tm{};
    // The time takes 19 characters and fits the buffer with room to spare.
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", ::localtime_r(&t, &tm));
    sys::writeFile(fs::path(program) / log_name, std::string(when) + " " + line + "\n", true);
}

std::string repair(const std::string& records) {
    if (records.empty() || !records_unsafe(records).empty()) return {};
    // Without a record it ends here, before the lock is taken, so a normal start does not create
    // the lock file.
    if (!exists_at(fs::path(records) / progress_name)) return {};
    std::string why;
    // The descriptor is held until the function returns, so the whole repair runs under the lock.
    Fd lock(take_lock(records, why));
    if (lock.fd == -2) return "The last update was cut off and cannot be repaired: " + why;
    // An update process still running keeps its record.
    if (lock.fd < 0) return {};
    return repair_locked(records, {});
}

// The key is checked before the update file is opened, so a problem with the key is reported
// first. Every return before the last one happens while no key is allocated; after that, all paths
// meet at the end, where it is freed.
Check verify(const std::string& file, const std::string& keyfile) {
    EVP_PKEY* key = nullptr;
    {
        Fd kf(sys::openRegular(keyfile));
        if (kf.fd < 0)
            return errno == ENOENT   ? Check::no_key
                   : errno == EINVAL ? Check::key_not_file
                                     : Check::unsafe_key;
        // The check and the reading use the same open file, so a key put under the name in between
        // is not read.
        if (!unsafe_file(kf.fd, keyfile).empty()) return Check::unsafe_key;
        FILE* f = ::fdopen(kf.fd, "r");
        if (!f) return Check::bad_key;
        // The stream owns the descriptor now and fclose closes it; -1 keeps Fd from closing it a
        // second time.
        kf.fd = -1;
        key = PEM_read_PUBKEY(f, nullptr, nullptr, nullptr);
        std::fclose(f);
    }
    if (!key) return Check::bad_key;
    std::string sig;
    // Starts as refused and becomes ok only where OpenSSL returns exactly 1. It reports a mismatch
    // as 0 and errors may be negative, so a test for "not 0" would let errors through.
    Check result = Check::bad_signature;
    Fd data(sys::openRegular(file, true));
    struct stat st {};
    if (data.fd < 0 || ::fstat(data.fd, &st) != 0)
        result = Check::unreadable;
    else if (!read_plain(file + ".sig", sig, 16384))
        result = errno == EINVAL ? Check::signature_not_file : Check::no_signature;
    else if (sig.empty())
        result = Check::no_signature;
    else {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const int type = EVP_PKEY_get_base_id(key);
        // For these two key types OpenSSL takes no separate digest and no data in pieces, hence
        // the null digest and the single call. Other key types are checked with SHA-256 over the
        // file read in blocks.
        const bool oneshot = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
        const auto* s = reinterpret_cast<const unsigned char*>(sig.data());
        if (ctx && EVP_DigestVerifyInit(ctx, nullptr, oneshot ? nullptr : EVP_sha256(), nullptr,
                                        key) == 1) {
            // mmap refuses a length of zero. An empty file is therefore passed as a null pointer
            // with size 0 and is not reported as unreadable.
            const size_t size = static_cast<size_t>(st.st_size);
            if (oneshot) {
                // The curve signs the whole message at once: mapped, not read into memory.
                void* m =
                    size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, data.fd, 0) : nullptr;
                if (size && m == MAP_FAILED)
                    result = Check::unreadable;
                else if (EVP_DigestVerify(ctx, s, sig.size(), static_cast<const unsigned char*>(m),
                                          size) == 1)
                    result = Check::ok;
                if (m && m != MAP_FAILED) ::munmap(m, size);
            } else {
                char buf[65536];
                bool ok = true;
                // Ends at the end of the file with ok still true. A read error or a failed digest
                // step sets ok to false, and the signature is then not evaluated at all.
                for (ssize_t n; ok && (n = ::read(data.fd, buf, sizeof buf)) != 0;) {
                    if (n < 0 && errno == EINTR) continue;
                    ok = n > 0 && EVP_DigestVerifyUpdate(ctx, buf, static_cast<size_t>(n)) == 1;
                }
                if (!ok)
                    result = Check::unreadable;
                else if (EVP_DigestVerifyFinal(ctx, s, sig.size()) == 1)
                    result = Check::ok;
            }
        }
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return result;
}

std::string check_text(Check c) {
    // There is no default label, so a compiler can warn when a new Check value has no text here.
    // The empty text at the end is for values outside the list.
    switch (c) {
        case Check::ok:
            return "signature valid";
        case Check::no_key:
            return "No update key is installed with the program: updates are refused";
        case Check::bad_key:
            return "The installed update key cannot be read: updates are refused";
        case Check::unsafe_key:
            return "The installed update key can be changed by other users (the key and the "
                   "program folder "
                   "must be writable by their owner or root only): updates are refused";
        case Check::key_not_file:
            return "The installed update key is not a plain file: updates are refused";
        case Check::no_signature:
            return "The update file has no signature (.sig): refused";
        case Check::signature_not_file:
            return "The signature of the update file (.sig) is not a plain file: refused";
        case Check::bad_signature:
            return "The signature of the update file is not valid: refused";
        case Check::unreadable:
            return "The update file cannot be read";
    }
    return {};
}

// Gives 64 hex digits, or an empty text when the file cannot be opened or read to its end. Callers
// must treat the empty text as "no sum" and never compare it as one.
std::string sha256_file(const std::string& file) {
    Fd fd(sys::openRegular(file, true));
    if (fd.fd < 0) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    char buf[65536];
    bool ok = true;
    for (ssize_t n; ok && (n = ::read(fd.fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0 && EVP_DigestUpdate(ctx, buf, static_cast<size_t>(n)) == 1;
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, md, &n);
    EVP_MD_CTX_free(ctx);
    return ok ? hex(md, n) : std::string();
}

// The records lie in the same folder as the secrets file, so a folder set there holds for both.
std::string records_folder() {
    return u_secrets::store_folder();
}

std::string records_unsafe(const std::string& folder) {
    std::error_code ec;
    if (folder.empty()) return "no records folder (no home folder)";
    // A folder that does not exist yet is no objection: the functions that write make it. An empty
    // result means that no reason was found.
    if (!fs::exists(folder, ec)) return {};
    return sys::othersCanChange(folder, ::geteuid(), false);
}

// Each line is the sum, two spaces and the bare file name. The folder is left out, as
// recorded_backup looks only at the sum.
bool record_backup(const std::string& folder, const std::string& name, const std::string& sha256) {
    if (sha256.empty()) return false;
    return append_record(folder, backups_name,
                         sha256 + "  " + fs::path(name).filename().string() + "\n");
}

bool recorded_backup(const std::string& folder, const std::string& archive, std::string& why) {
    why = records_unsafe(folder);
    if (!why.empty()) return false;
    std::string text;
    if (!read_record(fs::path(folder) / backups_name, text, why)) return false;
    const std::string sum = sha256_file(archive);
    // An empty sum would match a line that starts with a space.
    if (sum.empty()) return false;
    std::istringstream in(text);
    std::string line;
    // Compares the contents of the archive, not its name, so a backup that was moved or renamed is
    // still known. The space after the sum makes sure that the whole sum of the line was compared.
    while (std::getline(in, line))
        if (line.size() > sum.size() && line.compare(0, sum.size(), sum) == 0 &&
            line[sum.size()] == ' ')
            return true;
    return false;
}

std::string take_failure(const std::string& folder) {
    // The text is handed out once: the file is deleted after reading, and the next call returns
    // nothing. fail in apply appends, so the text can hold the lines of several failures.
    if (folder.empty() || !records_unsafe(folder).empty()) return {};
    const fs::path file = fs::path(folder) / failed_name;
    std::string text, why;
    if (!read_record(file, text, why)) return {};
    ::unlink(file.c_str());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string private_copy(const std::string& file, std::string& folder, Check* reason) {
    // Set in advance for the failures below and not cleared on success, so reason means something
    // only when the returned path is empty.
    if (reason) *reason = Check::unreadable;
    struct stat st {};
    // lstat does not follow a link, so a signature that is a link is refused here, before a folder
    // has been made.
    if (::lstat((file + ".sig").c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (reason) *reason = Check::signature_not_file;
        return {};
    }
    const fs::path made = sys::makeTempFolder("tarnex_update_");
    if (made.empty()) return {};
    // Set before the copying, so the caller knows the folder and can remove it even when the copy
    // fails. The prefix used to make it is the one remove_private asks for.
    folder = made.string();
    std::string why;
    // The copy keeps the file name, since verify finds the signature by adding ".sig" to it.
    const fs::path copy = fs::path(folder) / fs::path(file).filename();
    if (!copy_new(file, copy, 0600, why)) return {};
    std::error_code ec;
    if (fs::exists(file + ".sig", ec)) copy_new(file + ".sig", copy.string() + ".sig", 0600, why);
    return copy.string();
}

std::string unwritable(const std::string& program) {
    // Creating a file answers for owner, mode and a read-only disc at once, which the mode bits
    // alone would not. The process id in the name keeps two running processes apart, and the probe
    // is removed right away. An empty result means writable.
    const fs::path probe = fs::path(program) / (".tarnexupd_probe_" + std::to_string(::getpid()));
    const int fd =
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return "The update cannot write the program folder " + program + " (" +
               std::strerror(errno) +
               "): the program folder must belong to the user who runs the program and its updates";
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string backup_name(const std::string& folder, const std::string& version) {
    // For the version 5.0 it tries Backup_Tarnex_5.0.7z, then Backup_Tarnex_5.0_2.7z, _3 and so
    // on. The name is not reserved; if it is taken by the time apply uses it, rename_new refuses
    // and the update stops.
    for (int n = 1;; ++n) {
        const fs::path p = fs::path(folder) / ("Backup_Tarnex_" + version +
                                               (n > 1 ? "_" + std::to_string(n) : "") + ".7z");
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return p.string();
    }
}

// The counterpart of parse: an option added here must be known there, or the updater refuses its
// whole command line. For the password only a flag is passed, because other users can see a
// process's arguments; the text itself goes through standard input.
std::vector<std::string> arguments(const Plan& p) {
    std::vector<std::string> a = {
        "--wait", std::to_string(p.wait_pid), "--archive", p.archive, "--program", p.program};
    if (!p.backup.empty()) {
        a.push_back("--backup");
        a.push_back(p.backup);
    }
    if (!p.records.empty()) {
        a.push_back("--records");
        a.push_back(p.records);
    }
    if (p.password) a.push_back("--password-on-stdin");
    return a;
}

bool parse(const std::vector<std::string>& args, Plan& p) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option at the very end has no value and falls through to the last branch, which
        // returns false like an unknown argument. p may then be partly filled. When an option is
        // given twice, the later value holds.
        const bool more = i + 1 < args.size();
        if (a == "--wait" && more)
            p.wait_pid = std::atoi(args[++i].c_str());
        else if (a == "--archive" && more)
            p.archive = args[++i];
        else if (a == "--program" && more)
            p.program = args[++i];
        else if (a == "--backup" && more)
            p.backup = args[++i];
        else if (a == "--records" && more)
            p.records = args[++i];
        else if (a == "--password-on-stdin")
            p.password = true;
        else
            return false;
    }
    return !p.archive.empty() && !p.program.empty();
}

Contents inspect(const std::string& archive, const std::string& password,
                 const std::string& logfile) {
    Contents c;
    // The listing goes to a folder of this run's own: no other user can read or swap it.
    const fs::path scratch = sys::makeTempFolder("tarnex_list_");
    if (scratch.empty()) {
        c.error = true;
        return c;
    }
    const std::string tmpl = (scratch / "listing").string();
    int e = 0;
    // The password goes in as a line of its own, answering 7-Zip's prompt. Without one, 7-Zip
    // meets the end of its input if it asks.
    std::string input = password.empty() ? std::string() : password + "\n";
    const int rc = spawn({sevenzip, "l", "-slt", "-ba", archive}, input, tmpl, true, false, {}, e);
    u_secrets::wipe(input);
    std::string listing;
    // The folder can only be removed once the file in it is gone, so the listing is read into
    // memory first.
    read_file(tmpl, listing);
    std::remove(tmpl.c_str());
    ::rmdir(scratch.c_str());
    if (rc != 0) {
        c.error = true;
        // On failure the output holds 7-Zip's messages, which go to the update's log.
        sys::writeFile(logfile, listing, true);
        return c;
    }
    // One block of "Key = value" lines per entry, blocks apart by an empty line.
    std::istringstream s(listing + "\n\n");
    // The line ends added to the listing make sure that the last entry is closed by an empty line
    // too; entries are only counted there.
    std::string line, path;
    bool folder = false, link = false, any = false;
    uint64_t size = 0;
    while (std::getline(s, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            // any is set by a Path line, so repeated empty lines do not produce an entry with an
            // empty path, which would count as escaping.
            if (any) {
                // Tested before the folder and skip rules, so a folder or a "7z." file that leads
                // outside is reported as well. A file in a data folder lands in both data and
                // files.
                if (component_escapes(path) || link)
                    c.escaping.push_back(path);
                else if (!folder && !skipped(path)) {
                    if (in_data_folder(path)) c.data.push_back(path);
                    c.files.push_back(path);
                    c.size += size;
                }
            }
            path.clear();
            folder = link = any = false;
            size = 0;
        } else if (line.rfind("Path = ", 0) == 0) {
            path = line.substr(7);
            any = true;
        } else if (line.rfind("Size = ", 0) == 0) {
            size = std::strtoull(line.c_str() + 7, nullptr, 10);
        } else if (line.rfind("Folder = +", 0) == 0) {
            folder = true;
        } else if (line.rfind("Attributes = ", 0) == 0) {
            // The unix mode follows the letters: "A lrwxrwxrwx" is a link, "D drwx..." a folder.
            const size_t sp = line.find(' ', 13);
            // "Attributes = " is 13 characters long. In "Attributes = A lrwxrwxrwx" character 13
            // is 'A', the space is at 14 and 'l' at 15 marks a link; with "D drwxr-xr-x" both the
            // 'D' and the 'd' mark a folder.
            if (line.size() > 13 && line[13] == 'D') folder = true;
            if (sp != std::string::npos && sp + 1 < line.size()) {
                if (line[sp + 1] == 'l') link = true;
                if (line[sp + 1] == 'd') folder = true;
            }
        } else if (line.rfind("Symbolic Link = ", 0) == 0 && line.size() > 16) {
            // The key is 16 characters long, so an ordinary file listed with an empty value is not
            // taken for a link.
            link = true;
        }
    }
    return c;
}

std::string refusal(const Contents& c, const std::string& archive, const std::string& staging,
                    const std::string& program) {
    const std::string name = fs::path(archive).filename().string();
    // The first reason that applies wins. apply chooses its Outcome by testing the same lists in
    // the same order, so a change of order or a new reason has to be made in both places.
    if (c.error) return "The update archive " + name + " cannot be read";
    if (!c.escaping.empty())
        return "The update archive " + name + " holds entries outside the program folder (" +
               c.escaping.front() + ")";
    if (!c.data.empty())
        return "The update archive " + name + " holds files of the data folders (" +
               c.data.front() +
               "): an update never replaces patients, measurements, exports or archives";
    if (c.files.empty()) return "The update archive " + name + " holds no files";
    std::error_code ec;
    const uint64_t packed = fs::file_size(archive, ec);
    // An archive of 10,000 bytes may unpack to 10,000,000 + 1,048,576 = 11,048,576 bytes. The
    // fixed part leaves room for tiny archives. If the size of the archive cannot be read, this
    // test is left out.
    if (!ec && c.size > std::max<uint64_t>(packed, 1) * kMaxRatio + (1u << 20))
        return "The update archive " + name + " would unpack to " + std::to_string(c.size) +
               " bytes, far more than its own size";
    // Both places receive the files: the staging folder when unpacking, the program folder as
    // .part copies. 100 MiB of files need 164 MiB free in each; where the free space is unknown,
    // the test is left out.
    for (const std::string& folder : {staging, program}) {
        const auto free = sys::freeDiskBytes(folder);
        if (free && c.size + kReserve > *free)
            return "The update archive " + name + " needs " + std::to_string(c.size) +
                   " bytes, more than " + folder + " has free";
    }
    return {};
}

int apply(const Plan& plan, const std::string& password,
          const std::function<void(const std::string&)>& log) {
    const fs::path program(plan.program);
    const std::string logfile = (program / log_name).string();
    const std::string records = plan.records.empty() ? records_folder() : plan.records;
    // The reason goes to the log and into the file that take_failure reads.
    auto fail = [&](Outcome code, const std::string& why) {
        log(why);
        append_record(records, failed_name, why + "\n");
        return static_cast<int>(code);
    };
    // Until the program has ended: its files are replaced only then.
    if (plan.wait_pid > 0) {
        // A steady clock, so that setting the system time does not shorten or stretch the ten
        // minutes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        // Signal 0 sends nothing and only asks whether the process exists. EPERM means that it
        // exists but belongs to another user, so the wait goes on.
        while (kill(plan.wait_pid, 0) == 0 || errno == EPERM) {
            if (std::chrono::steady_clock::now() > until)
                return fail(Outcome::ProgramStillRunning,
                            "the program did not end: update stopped");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (const std::string why = unwritable(plan.program); !why.empty())
        return fail(Outcome::ProgramFolderUnwritable,
                    why + ": update stopped, nothing was replaced");
    // One update at a time; one cut off before is finished or rolled back first.
    std::string lockWhy;
    Fd lock(take_lock(records, lockWhy));
    if (lock.fd == -2)
        return fail(Outcome::RecordUnwritable, "the update lock cannot be taken (" + lockWhy +
                                                   "): update stopped, nothing was replaced");
    if (lock.fd < 0)
        return fail(Outcome::AnotherUpdate, "another update is running: update stopped");
    // Must come before the new record is written, which would replace the only account of the
    // earlier update's files.
    if (const std::string before = repair_locked(records, log); !before.empty()) log(before);
    log("update " + plan.archive + " into " + plan.program);
    std::error_code ec;
    // The archive's folder serves as the work folder for the unpacked files and the new backup.
    const fs::path own = fs::path(plan.archive).parent_path();
    Progress progress;
    progress.phase = "begun";
    progress.pid = static_cast<int>(::getpid());
    // Absolute, because read_progress refuses a relative program folder and a repair may run from
    // another current folder.
    progress.program = fs::absolute(program, ec);
    progress.own = fs::absolute(own, ec);
    // For Backup_Tarnex_5.0.7z and process 4711 this is ".Backup_Tarnex_5.0.7z.4711.part". It must
    // be built just as in the backup step, because a repair deletes the file by this name.
    if (!plan.backup.empty())
        progress.backup_part =
            fs::absolute(sibling(plan.backup, "." + std::to_string(::getpid()) + ".part"), ec);
    if (std::string why; !write_progress(records, progress, why))
        return fail(Outcome::RecordUnwritable, "the record of the update cannot be written (" +
                                                   why + "): update stopped, nothing was replaced");
    // Gone when this process ends by itself, whatever the outcome; kept when it is cut off.
    struct Drop {
        std::string folder;
        // drop is declared after lock and so is destroyed before it: the record is gone before the
        // lock is released, and no other process can take the lock and find the record of an
        // update that has ended.
        ~Drop() { remove_progress(folder); }
    } drop{records};
    step("begun");
    const fs::path staging = own / "unpacked";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    const Contents contents = inspect(plan.archive, password, logfile);
    if (const std::string why = refusal(contents, plan.archive, staging.string(), plan.program);
        !why.empty()) {
        // The same order of tests as in refusal; what remains is one of its size tests.
        const Outcome code = contents.error               ? Outcome::Unreadable
                             : !contents.escaping.empty() ? Outcome::Escaping
                             : !contents.data.empty()     ? Outcome::DataFolders
                             : contents.files.empty()     ? Outcome::NoFiles
                                                          : Outcome::TooLarge;
        return fail(code, why + ": update stopped");
    }

    // 1. Unpacked whole into the private folder.
    std::string input = password.empty() ? std::string() : password + "\n";
    int rc = run7z({sevenzip, "x", plan.archive, "-o" + staging.string(), "-y", "-x!7z.*"}, input,
                   logfile);
    u_secrets::wipe(input);
    // Any code but 0 stops, including 1, which 7-Zip uses for mere warnings.
    if (rc != 0)
        return fail(Outcome::UnpackFailed,
                    "unpacking failed (7-Zip " + std::to_string(rc) + "): update stopped");
    step("unpacked");
    // The listing was only what the archive said about itself; this looks at what was really
    // unpacked and is the list the later steps work from.
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code e2;
        const fs::path rel = fs::relative(it->path(), staging, e2);
        // Asked before is_regular_file, which follows links and would take a link to a file for
        // the file.
        if (it->is_symlink(e2))
            return fail(Outcome::LinkRefused,
                        "link in the update refused: " + rel.string() + ": update stopped");
        if (it->is_regular_file(e2) && !skipped(rel)) {
            if (in_data_folder(rel.string()))
                return fail(Outcome::DataFolders, "The update holds files of the data folders (" +
                                                      rel.string() + "): update stopped");
            files.push_back(rel);
        }
    }
    // The walk also stops on an error, which must not pass for its end, or only part of the update
    // would be installed.
    if (ec)
        return fail(Outcome::UnpackFailed, "the unpacked update cannot be read: update stopped");
    if (files.empty())
        return fail(Outcome::NoFiles, "The update archive holds no files: update stopped");
    // The update process itself goes last: until every other file is in place, the one that
    // repairs a cut-off update is the one that wrote its record.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const bool au = a == updater_name, bu = b == updater_name;
        // If just one of the two is the updater, a comes first exactly when b is the updater;
        // otherwise the paths decide. The result does not depend on the order in which the disc
        // lists the files.
        return au != bu ? bu : a < b;
    });

    // 2. The backup: exactly the files the update replaces, a new archive written privately,
    // recorded, then put beside the update under a name of its own and renamed into place.
    std::vector<fs::path> replaced;
    for (const fs::path& rel : files) {
        struct stat st {};
        if (::lstat((program / rel).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            replaced.push_back(rel);
    }
    if (!plan.backup.empty() && replaced.empty()) log("backup: the update replaces no file");
    if (!plan.backup.empty() && !replaced.empty()) {
        const fs::path list = own / "backup.list", made = own / "backup.7z";
        std::string names;
        // Names relative to the program folder, one per line. 7-Zip runs with that folder as its
        // current one, so the backup stores the same relative paths.
        for (const fs::path& rel : replaced) names += rel.string() + "\n";
        sys::writeFile(list, names);
        // Making an encrypted archive, 7-Zip asks for the password and then once more to confirm
        // it, hence two lines. "-p" without a value makes it ask, which keeps the password off the
        // command line.
        input = password.empty() ? std::string() : password + "\n" + password + "\n";
        ::unlink(made.c_str());
        std::vector<std::string> args = {sevenzip, "a", "-t7z", "-scsUTF-8"};
        if (!password.empty()) args.push_back("-p");
        args.insert(args.end(), {made.string(), "@" + list.string()});
        rc = run7z(args, input, logfile, plan.program);
        u_secrets::wipe(input);
        const std::string sum = rc == 0 ? sha256_file(made.string()) : std::string();
        const fs::path part = sibling(plan.backup, "." + std::to_string(::getpid()) + ".part");
        std::string why = records_unsafe(records);
        if (rc != 0 || sum.empty()) why = "7-Zip " + std::to_string(rc);
        // Each step runs only while why is empty, so the first failure stops the rest and keeps
        // its text. The copy is needed because the work folder may be on another disc, where a
        // rename would not work.
        if (why.empty() && !copy_new(made, part, 0600, why)) why = part.string() + ": " + why;
        if (why.empty()) step("backup");
        if (why.empty() && !rename_new(part, plan.backup))
            why = plan.backup + ": " + std::strerror(errno);
        if (why.empty() && !record_backup(records, plan.backup, sum))
            why = "the backup cannot be recorded";
        ::unlink(made.c_str());
        ::unlink(list.c_str());
        if (!why.empty()) {
            ::unlink(part.c_str());
            return fail(Outcome::BackupFailed,
                        "backup failed (" + why + "): update stopped, nothing was replaced");
        }
        log("backup written: " + plan.backup + " (" + std::to_string(replaced.size()) + " files)");
    }

    // 3. Staged beside each target, so that replacing is a rename on the same disc. The record
    // names every file, whether it replaces one and the checksum of its new copy first.
    progress.phase = "staging";
    // For a/b/c.so this notes "a" and then "a/b", if they do not exist and are not noted yet. They
    // are written to the record before they are made, so roll_back can remove them after a cut at
    // any point.
    for (const fs::path& rel : files) {
        fs::path built;
        for (const fs::path& piece : rel.parent_path()) {
            built /= piece;
            if (!exists_at(program / built) &&
                std::find(progress.dirs.begin(), progress.dirs.end(), built) == progress.dirs.end())
                progress.dirs.push_back(built);
        }
        struct stat st {};
        // Counts a link as an old file too, while the backup above takes plain files only.
        const bool had = ::lstat((program / rel).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
        progress.files.push_back({rel, had, sha256_file((staging / rel).string())});
    }
    if (std::string why; !write_progress(records, progress, why))
        return fail(Outcome::RecordUnwritable, "the record of the update cannot be written (" +
                                                   why + "): update stopped, nothing was replaced");
    step("staging");
    std::vector<fs::path> made_dirs;
    // Can run at any stage: unlinking a .part that was never written or is already renamed just
    // fails. Only folders this run made are removed, inner ones first, and those with contents
    // stay.
    auto unstage = [&] {
        for (const fs::path& rel : files) ::unlink(sibling(program / rel, ".part").c_str());
        for (auto it = made_dirs.rbegin(); it != made_dirs.rend(); ++it) ::rmdir(it->c_str());
    };
    size_t staged = 0;
    for (const fs::path& rel : files) {
        const fs::path target = program / rel;
        fs::path built;
        for (const fs::path& piece : rel.parent_path()) {
            built /= piece;
            struct stat st {};
            if (::lstat((program / built).c_str(), &st) != 0 &&
                ::mkdir((program / built).c_str(), 0755) == 0) {
                ::chmod((program / built).c_str(),
                        0755);  // whatever the umask, as a program folder
                made_dirs.push_back(program / built);
            }
        }
        // Starts as zeros, so a failed stat gives 0644. Only whether some execute bit is set is
        // carried over: 0700 becomes 0755 and 0600 becomes 0644.
        struct stat st {};
        ::stat((staging / rel).c_str(), &st);
        const fs::path part = sibling(target, ".part");
        ::unlink(part.c_str());
        std::string why;
        if (!copy_new(staging / rel, part, (st.st_mode & 0111) ? 0755 : 0644, why)) {
            unstage();
            return fail(Outcome::ReplaceFailed, "cannot write " + part.string() + " (" + why +
                                                    "): update stopped, nothing was replaced");
        }
        step("staging-" + std::to_string(++staged));
    }
    // The .part names must be on disc before the record says "replacing", as that word tells a
    // repair that every new copy is there.
    sync_folders(program, files);
    progress.phase = "replacing";
    if (std::string why; !write_progress(records, progress, why)) {
        unstage();
        return fail(Outcome::RecordUnwritable, "the record of the update cannot be written (" +
                                                   why + "): update stopped, nothing was replaced");
    }
    step("staged");

    // 4. Replaced one by one; the old file stays under a name of its own until all went through.
    size_t done = 0;
    // Asked afresh just before each file is replaced, and used only for undoing in this run; a
    // later repair goes by the record.
    std::vector<bool> had(files.size(), false);
    std::string why;
    for (; done < files.size(); ++done) {
        const fs::path target = program / files[done], old = sibling(target, ".old");
        struct stat st {};
        had[done] = ::lstat(target.c_str(), &st) == 0;
        ::unlink(old.c_str());
        if (had[done] && S_ISDIR(st.st_mode)) {
            why = target.string() + " is a folder";
            break;
        }
        // With a hard link the target keeps its name until the new file is renamed over it, so
        // there is no moment without the file. Where links cannot be made, the old file is moved
        // aside, leaving a short gap; roll_back knows that state by a .part without a target.
        if (had[done] && ::link(target.c_str(), old.c_str()) != 0 &&
            ::rename(target.c_str(), old.c_str()) != 0) {
            why = "cannot keep " + target.string() + ": " + std::strerror(errno);
            break;
        }
        if (::rename(sibling(target, ".part").c_str(), target.c_str()) != 0) {
            why = "cannot replace " + target.string() + ": " + std::strerror(errno);
            if (had[done]) ::rename(old.c_str(), target.c_str());
            break;
        }
        step("replacing-" + std::to_string(done + 1));
    }
    if (done < files.size()) {
        // Recorded first, so that a cut from here on leads the next start back as well. Were it
        // still "replacing", finish could find the new copies whole and go forward again. If this
        // write fails, the undoing goes on all the same.
        progress.phase = "rolling back";
        std::string ignored;
        write_progress(records, progress, ignored);
        // Every file already replaced goes back; a file the update added goes.
        size_t back = 0, removed = 0;
        std::string lost;
        // With five files and a failure at index 2, files 0 and 1 are put back, file 2 was never
        // replaced and only its .old is dealt with, and files 3 and 4 lose just their .part in
        // unstage.
        for (size_t i = 0; i <= done; ++i) {
            const fs::path target = program / files[i], old = sibling(target, ".old");
            struct stat st {};
            bool ok = true;
            if (i == done) {
                // Its old file is whole at its place (a link was kept) or under its other name.
                if (had[i] && ::lstat(target.c_str(), &st) == 0)
                    ::unlink(old.c_str());
                else if (had[i])
                    ok = ::rename(old.c_str(), target.c_str()) == 0;
            } else {
                ok = had[i] ? ::rename(old.c_str(), target.c_str()) == 0
                            : ::unlink(target.c_str()) == 0;
                if (ok) ++(had[i] ? back : removed);
            }
            if (!ok) lost += " " + target.string();
        }
        unstage();
        sync_folders(program, files);
        if (!lost.empty())
            return fail(Outcome::ReplaceFailed,
                        "update failed (" + why + "): these files could not be put back:" + lost);
        return fail(Outcome::ReplaceFailed,
                    "update failed (" + why + "): files put back: " + std::to_string(back) +
                        ", files added removed: " + std::to_string(removed) +
                        "; the program is as before");
    }
    // The new names are made lasting before the old copies go. A cut between the two is harmless:
    // the record still says "replacing", finish finds the right checksums in place and removes
    // what is left of the .old files.
    sync_folders(program, files);
    step("replaced");
    for (const fs::path& rel : files) ::unlink(sibling(program / rel, ".old").c_str());
    // The removals are synced before the record goes, as afterwards nothing would tell a later
    // start to look for .old files.
    sync_folders(program, files);
    step("cleaned");
    fs::remove_all(staging, ec);
    log("update applied: " + std::to_string(files.size()) + " files");
    return 0;
}

int run7z(const std::vector<std::string>& args, const std::string& input,
          const std::string& logfile, const std::string& folder) {
    // The errno of a failed start is dropped, so the caller sees -1, the same as for a 7-Zip ended
    // by a signal. The child belongs to this process and is killed with it.
    int error = 0;
    return spawn(args, input, logfile, true, false, folder, error);
}

int start(const std::string& updater, const std::vector<std::string>& args,
          const std::string& input, int& error) {
    std::vector<std::string> all = {updater};
    all.insert(all.end(), args.begin(), args.end());
    // In a session of its own and not waited for: the updater has to outlive its caller, since
    // apply waits for that process to end before it replaces files. Returns the pid, or -1 with
    // error set when it could not be started.
    return spawn(all, input, "", false, true, {}, error);
}

}  // namespace u_update
