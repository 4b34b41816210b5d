#include "sys.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace sys {

namespace {

LocalTime fromTm(const std::tm& t, int ms) {
    LocalTime r;
    r.year = t.tm_year + 1900;
    r.month = t.tm_mon + 1;
    r.day = t.tm_mday;
    r.hour = t.tm_hour;
    r.minute = t.tm_min;
    r.second = t.tm_sec;
    r.millisecond = ms;
    r.dayOfWeek = t.tm_wday;
    return r;
}

LocalTime nowWith(bool local) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    if (local)
        localtime_r(&ts.tv_sec, &t);
    else
        gmtime_r(&ts.tv_sec, &t);
    return fromTm(t, static_cast<int>(ts.tv_nsec / 1000000));
}

}  // namespace

LocalTime localNow() {
    return nowWith(true);
}
LocalTime utcNow() {
    return nowWith(false);
}

int64_t monotonicMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

double monotonicSeconds() {
    return static_cast<double>(monotonicMicros()) / 1e6;
}

void sleepMs(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void sleepMicros(int64_t us) {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// ---- instance lock --------------------------------------------------------------------------

namespace {
std::mutex lockFolderMutex;
std::filesystem::path& lockFolder() {
    static std::filesystem::path folder;
    return folder;
}

// A folder (reached through links or not) that belongs to the user.
bool usersFolder(const char* dir) {
    struct stat st {};
    return dir && *dir == '/' && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid();
}

// The user's home: $HOME when it is a folder of the user's, else the account's own home.
std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    if (usersFolder(home)) return home;
    passwd pw{};
    passwd* result = nullptr;
    char buf[4096];
    if (getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &result) == 0 && result &&
        usersFolder(result->pw_dir))
        return result->pw_dir;
    return {};
}

// Where the user's locks lie when no folder was given: the runtime folder of a login that has
// one, and the home's cache of every login, so a desktop and an su shell of the user meet at
// the home's lock. Nothing in a shared folder, where another user could take the name first.
std::vector<std::filesystem::path> defaultLockFolders() {
    std::vector<std::filesystem::path> folders;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (usersFolder(runtime)) folders.emplace_back(runtime);
    if (const auto home = homeFolder(); !home.empty()) folders.push_back(home / ".cache" / "morva");
    return folders;
}

std::string lockFileName(std::string_view name) {
    std::string safe;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        safe += ok ? c : '_';
    }
    if (safe.empty() || safe[0] == '.') safe.insert(safe.begin(), '_');
    return safe + ".lock";
}

// Takes one lock file: 0 taken (fd set), -1 held by another, else the errno why it cannot be.
int takeLock(const std::filesystem::path& path, int& fd) {
    fd = -1;
    const auto folder = path.parent_path();
    // A missing folder is made the user's own ("~/.cache" too); one found is checked as it is.
    // Why a folder could not be made is kept: the later look at it only finds it missing.
    int made = 0;
    if (::mkdir(folder.c_str(), kPrivateFolder) != 0) {
        made = errno;
        if (made == ENOENT) {
            made = ::mkdir(folder.parent_path().c_str(), kPrivateFolder) == 0 ? 0 : errno;
            if (made == 0 || made == EEXIST)
                made = ::mkdir(folder.c_str(), kPrivateFolder) == 0 ? 0 : errno;
        }
    }
    // Another user's folder, or one others can write, could hold a lock or a link of theirs.
    struct stat dir {};
    if (::lstat(folder.c_str(), &dir) != 0)
        return errno == ENOENT && made != 0 && made != EEXIST ? made : errno;
    if (!S_ISDIR(dir.st_mode) || dir.st_uid != ::geteuid() || (dir.st_mode & (S_IWGRP | S_IWOTH)))
        return EPERM;
    const int f = openWrite(path, O_RDWR | O_CREAT, kPrivateFile);
    if (f < 0) return errno;
    if (flock(f, LOCK_EX | LOCK_NB) != 0) {
        ::close(f);
        return -1;
    }
    fd = f;
    return 0;
}
}  // namespace

void InstanceLock::setFolder(const std::filesystem::path& folder) {
    std::lock_guard<std::mutex> g(lockFolderMutex);
    lockFolder() = folder;
}

std::vector<std::filesystem::path> InstanceLock::lockPaths(std::string_view name) {
    std::filesystem::path dir;
    {
        std::lock_guard<std::mutex> g(lockFolderMutex);
        dir = lockFolder();
    }
    std::vector<std::filesystem::path> paths =
        dir.empty() ? defaultLockFolders() : std::vector<std::filesystem::path>{dir};
    for (auto& p : paths) p /= lockFileName(name);
    return paths;
}

std::filesystem::path InstanceLock::lockPath(std::string_view name) {
    const auto paths = lockPaths(name);
    return paths.empty() ? std::filesystem::path() : paths.front();
}

InstanceLock::~InstanceLock() {
    release();
}

bool InstanceLock::acquire(std::string_view name) {
    release();
    error_ = 0;
    failed_.clear();
    const auto paths = lockPaths(name);
    if (paths.empty()) {
        error_ = ENOENT;
        return false;
    }
    for (const auto& path : paths) {
        int fd = -1;
        const int r = takeLock(path, fd);
        if (r != 0) {
            failed_ = path;
            error_ = r < 0 ? 0 : r;
            release();
            return false;
        }
        fds_.push_back(fd);
    }
    return true;
}

void InstanceLock::release() {
    for (const int fd : fds_) {
        flock(fd, LOCK_UN);
        ::close(fd);
    }
    fds_.clear();
}

// ---- module paths ---------------------------------------------------------------------------

std::filesystem::path programPath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path programDir() {
    return programPath().parent_path();
}

std::filesystem::path modulePath(const void* addressInModule) {
    Dl_info info{};
    if (addressInModule && dladdr(addressInModule, &info) != 0 && info.dli_fname &&
        *info.dli_fname) {
        std::error_code ec;
        auto p = std::filesystem::canonical(info.dli_fname, ec);
        if (!ec) return p;
        return std::filesystem::absolute(info.dli_fname, ec);
    }
    return programPath();
}

std::filesystem::path moduleDir(const void* addressInModule) {
    return modulePath(addressInModule).parent_path();
}

// ---- processes ------------------------------------------------------------------------------

bool findInPath(const std::string& program, std::filesystem::path* found) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) {
        if (access(program.c_str(), X_OK) == 0) {
            if (found) *found = program;
            return true;
        }
        return false;
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) dir = ".";
        const auto candidate = std::filesystem::path(dir) / program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            if (found) *found = candidate;
            return true;
        }
        if (colon == std::string_view::npos) break;
        rest = rest.substr(colon + 1);
    }
    return false;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, bool wait) {
    RunResult r;
    std::filesystem::path exe;
    if (!findInPath(program, &exe)) {
        r.error = ENOENT;
        return r;
    }
    std::vector<std::string> argvStore;
    argvStore.reserve(args.size() + 1);
    argvStore.push_back(program);
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        r.error = rc;
        return r;
    }
    r.started = true;
    r.pid = pid;
    if (wait) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                r.error = errno;
                return r;
            }
        }
        if (WIFEXITED(status))
            r.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            r.exitCode = 128 + WTERMSIG(status);
    }
    return r;
}

// ---- machine --------------------------------------------------------------------------------

std::optional<uint64_t> freeDiskBytes(const std::filesystem::path& folder) {
    struct statvfs s {};
    if (statvfs(folder.c_str(), &s) != 0) return std::nullopt;
    return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
}

std::optional<uint64_t> totalDiskBytes(const std::filesystem::path& folder) {
    struct statvfs s {};
    if (statvfs(folder.c_str(), &s) != 0) return std::nullopt;
    return static_cast<uint64_t>(s.f_blocks) * s.f_frsize;
}

std::string othersCanChange(const std::filesystem::path& path, unsigned owner, bool ancestors) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec) return path.string() + ": " + ec.message();
    std::filesystem::path p = real;
    for (bool first = true;; first = false) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) return p.string() + ": " + std::strerror(errno);
        const bool stickyRoot =
            !first && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && st.st_uid == 0;
        if (st.st_uid != owner && st.st_uid != 0)
            return p.string() + " belongs to another user (" + std::to_string(st.st_uid) + ")";
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !stickyRoot)
            return p.string() + " can be written by group or others";
        if (!ancestors && !first) return {};
        if (p == p.root_path()) return {};
        p = p.parent_path();
    }
}

int openRegular(const std::filesystem::path& file, bool follow) {
    const int fd =
        ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool plainOrAbsent(const std::filesystem::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

int openWrite(const std::filesystem::path& file, int flags, unsigned mode) {
    // Checked before opening: opening a device can act on it.
    // Another user's file would keep what is written for them to read.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
        errno = S_ISLNK(st.st_mode) ? ELOOP : S_ISREG(st.st_mode) ? EPERM : EINVAL;
        return -1;
    }
    const int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == ENXIO) errno = EINVAL;  // a FIFO without reader
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        const int e = S_ISREG(st.st_mode) ? EPERM : EINVAL;
        ::close(fd);
        errno = e;
        return -1;
    }
    const mode_t wider = st.st_mode & 077 & ~static_cast<mode_t>(mode);
    if (wider) ::fchmod(fd, st.st_mode & 07777 & ~wider);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeFile(const std::filesystem::path& file, std::string_view data, bool append) {
    const int fd = openWrite(file, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const int e = done == data.size() ? 0 : (errno ? errno : ENOSPC);
    if (::close(fd) != 0 && e == 0) return false;
    errno = e;
    return e == 0;
}

std::FILE* openStream(const std::filesystem::path& file, bool append) {
    const int fd = openWrite(file, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
    if (!f) {
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
}

bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite) {
    const int in = openRegular(from, true);
    if (in < 0) return false;
    struct stat st {};
    ::fstat(in, &st);
    const unsigned mode = (st.st_mode & 0700) | 0600;
    const int out = openWrite(to, O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL), mode);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        errno = e;
        return false;
    }
    ::fchmod(out, mode);
    char buf[65536];
    int e = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) e = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && e == 0;) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) e = w < 0 ? errno : ENOSPC;
            if (w > 0) done += w;
        }
        if (e != 0) break;
    }
    ::close(in);
    if (::close(out) != 0 && e == 0) e = errno;
    if (e != 0) {
        ::unlink(to.c_str());
        errno = e;
        return false;
    }
    return true;
}

bool claimFile(const std::filesystem::path& file) {
    const int fd = openWrite(file, O_WRONLY | O_CREAT);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool makePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const auto parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !makePrivateFolders(parent)) return false;
    if (::mkdir(folder.c_str(), kPrivateFolder) == 0) return true;
    return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string narrowFolder(const std::filesystem::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if (!(st.st_mode & 077)) return {};
    char was[8];
    std::snprintf(was, sizeof was, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    if (::chmod(folder.c_str(), (st.st_mode & 07700) | kPrivateFolder) != 0)
        return folder.string() + " (mode " + was + ") cannot be narrowed: " + std::strerror(errno);
    return folder.string() + " narrowed from mode " + was + " to 0700";
}

std::string userName() {
    passwd pw{};
    passwd* result = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_name)
        return result->pw_name;
    if (const char* u = std::getenv("USER")) return u;
    return {};
}

std::string hostName() {
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

std::filesystem::path tempFolder() {
    // As the C library's own temporary names: TMPDIR only when it is a folder (and not for a
    // program started with other rights than its caller's).
    const char* dir = ::secure_getenv("TMPDIR");
    struct stat st {};
    if (dir && *dir && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    return "/tmp";
}

std::filesystem::path makeTempFolder(std::string_view prefix) {
    const std::filesystem::path tmp = tempFolder();
    int error = 0;
    for (const std::filesystem::path& in : {tmp, std::filesystem::path("/tmp")}) {
        if (in != tmp && tmp == "/tmp") break;
        std::string made = (in / (std::string(prefix) + "XXXXXX")).string();
        if (!::mkdtemp(made.data())) {
            error = errno;
            continue;
        }
        // The folder above must not let another user move this one away and put theirs there.
        if (othersCanChange(made, ::geteuid(), false).empty()) return made;
        ::rmdir(made.c_str());
        error = EPERM;
    }
    errno = error;
    return {};
}

// ---- version records ------------------------------------------------------------------------

std::string ModuleVersion::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) +
           "." + std::to_string(build);
}

namespace {

std::optional<ModuleVersion> parseRecord(std::string_view rec) {
    // rec starts after the marker: fields separated by '|'
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (fields.size() < 8) {
        const auto bar = rec.find('|', pos);
        if (bar == std::string_view::npos) return std::nullopt;
        fields.push_back(rec.substr(pos, bar - pos));
        pos = bar + 1;
    }
    int nums[4];
    for (int i = 0; i < 4; ++i) {
        if (fields[i].empty() || fields[i].size() > 6) return std::nullopt;
        int v = 0;
        for (char c : fields[i]) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        nums[i] = v;
    }
    ModuleVersion m;
    m.major = nums[0];
    m.minor = nums[1];
    m.release = nums[2];
    m.build = nums[3];
    m.product = fields[4];
    m.description = fields[5];
    m.buildDate = fields[6];
    m.moduleName = fields[7];
    return m;
}

}  // namespace

namespace {

std::optional<ModuleVersion> scanModuleVersion(const std::filesystem::path& file,
                                               bool* recordFound) {
    if (recordFound) *recordFound = false;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // Read in one piece: a program with its debug information runs to tens of megabytes.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string data(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(data.data(), size);
    data.resize(static_cast<size_t>(in.gcount()));
    static constexpr std::string_view marker = "@MVVERSION|";
    size_t pos = 0;
    while ((pos = data.find(marker, pos)) != std::string::npos) {
        const auto start = pos + marker.size();
        const auto end = data.find('\0', start);
        std::string_view rec(data.data() + start,
                             (end == std::string::npos ? data.size() : end) - start);
        if (recordFound && !rec.empty()) *recordFound = true;
        if (auto v = parseRecord(rec)) return v;
        pos = start;
    }
    return std::nullopt;
}

// Screens show the versions once a second: a file is scanned again only when its size or time
// of change differs from the last scan.
struct ScannedVersion {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
    std::optional<ModuleVersion> version;
    bool recordFound = false;
};

}  // namespace

std::optional<ModuleVersion> readModuleVersion(const std::filesystem::path& file,
                                               bool* recordFound) {
    static std::mutex m;
    static std::map<std::string, ScannedVersion> scanned;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    const auto changed =
        ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(file, ec);
    if (ec) return scanModuleVersion(file, recordFound);
    {
        std::lock_guard lk(m);
        auto it = scanned.find(file.string());
        if (it != scanned.end() && it->second.size == size && it->second.changed == changed) {
            if (recordFound) *recordFound = it->second.recordFound;
            return it->second.version;
        }
    }
    ScannedVersion s{size, changed, std::nullopt, false};
    s.version = scanModuleVersion(file, &s.recordFound);
    if (recordFound) *recordFound = s.recordFound;
    std::lock_guard lk(m);
    scanned[file.string()] = s;
    return s.version;
}

std::optional<ModuleVersion> ownVersion(const void* addressInModule) {
    return readModuleVersion(modulePath(addressInModule));
}

// ---- 8-bit texts ----------------------------------------------------------------------------

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

std::string cp1252ToUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (unsigned char c : in) {
        uint32_t cp = c;
        if (c >= 0x80 && c <= 0x9F) cp = kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
        appendUtf8(out, cp);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        uint32_t cp = 0;
        int len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        if (i + len > in.size()) {
            out += '?';
            break;
        }
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out += '?';
            ++i;
            continue;
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] && kHigh[k] == cp) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        if (mapped == '?' && cp >= 0x80 && cp <= 0x9F && !kHigh[cp - 0x80])
            mapped = static_cast<char>(cp);
        out += mapped;
    }
    return out;
}

std::string utf16ToCp1252(std::u16string_view s) {
    std::string utf8;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00u);
        appendUtf8(utf8, cp);
    }
    return utf8ToCp1252(utf8);
}

std::filesystem::path pathFromCp1252(std::string_view cp1252) {
    return std::filesystem::path(cp1252ToUtf8(cp1252));
}

std::string pathToCp1252(const std::filesystem::path& p) {
    return utf8ToCp1252(p.string());
}

std::string cp1252Fitting(std::string_view cp1252, size_t bytes) {
    size_t used = 0, n = 0;
    for (; n < cp1252.size(); ++n) {
        const size_t len = cp1252ToUtf8(cp1252.substr(n, 1)).size();
        if (used + len > bytes) break;
        used += len;
    }
    return std::string(cp1252.substr(0, n));
}

// ---- power ----------------------------------------------------------------------------------

bool powerAction(PowerAction action) {
    RunResult r;
    switch (action) {
        case PowerAction::LogOff: {
            const char* session = std::getenv("XDG_SESSION_ID");
            if (session && *session)
                r = runProgram("loginctl", {"terminate-session", session}, true);
            else
                r = runProgram("loginctl", {"terminate-user", userName()}, true);
            break;
        }
        case PowerAction::Shutdown:
            r = runProgram("systemctl", {"poweroff"}, true);
            break;
        case PowerAction::Reboot:
            r = runProgram("systemctl", {"reboot"}, true);
            break;
        case PowerAction::Hibernate:
            r = runProgram("systemctl", {"hibernate"}, true);
            break;
        case PowerAction::Suspend:
            r = runProgram("systemctl", {"suspend"}, true);
            break;
    }
    return r.started && r.exitCode == 0;
}

}  // namespace sys
