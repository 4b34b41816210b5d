#pragma once
// System layer: time, instance lock, module paths, processes, disc space, user,
// version records, text encoding and power actions.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// ---- time -------------------------------------------------------------------------------
struct LocalTime {
    int year = 0, month = 0, day = 0;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 0;  // 0 = Sunday
};
LocalTime localNow();
LocalTime utcNow();
// Monotonic high-resolution clock, microseconds since an arbitrary start.
int64_t monotonicMicros();
double monotonicSeconds();
void sleepMs(int64_t ms);
void sleepMicros(int64_t us);

// ---- single instance ----------------------------------------------------------------------
// A named lock held for the life of the object. A second holder (any process) is refused;
// a crashed holder's lock is released by the kernel.
class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock file in every place of lockPaths; refused (nothing held) when one of them
    // is held by another or cannot be taken.
    bool acquire(std::string_view name);
    void release();
    bool held() const { return !fds_.empty(); }
    // Why the last acquire failed: 0 when another holder has the lock, else the errno of a
    // lock that cannot be taken at all (a folder of another user or that others can write:
    // EPERM; a link or no plain file at the lock's name: ELOOP or EINVAL; a folder that cannot
    // be made: its reason; no folder of the user's at all: ENOENT).
    int error() const { return error_; }
    // The lock file the last acquire failed at (empty when there was no place for it).
    const std::filesystem::path& failedPath() const { return failed_; }
    // Where the lock of that name lies (nothing is made): see setFolder.
    static std::vector<std::filesystem::path> lockPaths(std::string_view name);
    // The first of lockPaths (empty when there is none).
    static std::filesystem::path lockPath(std::string_view name);
    // Folder of the lock files from now on. Empty: the user's runtime folder
    // ($XDG_RUNTIME_DIR, when it is a folder of the user's) and "~/.cache/morva" in the user's
    // home ($HOME when it is a folder of the user's, else the account's home), both taken; so a
    // login with a runtime folder and one without (an su shell) meet at the home's lock, and
    // nothing lies in a shared folder. Tests give their own folder so nothing stays behind.
    static void setFolder(const std::filesystem::path& folder);

  private:
    std::vector<int> fds_;
    int error_ = 0;
    std::filesystem::path failed_;
};

// ---- module paths -------------------------------------------------------------------------
std::filesystem::path programPath();
std::filesystem::path programDir();
// File of the module (library or program) that contains the address.
std::filesystem::path modulePath(const void* addressInModule);
std::filesystem::path moduleDir(const void* addressInModule);

// ---- processes ----------------------------------------------------------------------------
struct RunResult {
    bool started = false;
    int exitCode = -1;  // valid when waited and the program ended normally
    int pid = -1;
    int error = 0;  // errno of a failed start
};
// Starts a program with an argument vector (never through a shell). A program name
// without '/' is looked up in PATH.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, bool wait);
bool findInPath(const std::string& program, std::filesystem::path* found = nullptr);

// ---- machine ------------------------------------------------------------------------------
std::optional<uint64_t> freeDiskBytes(const std::filesystem::path& folder);
std::optional<uint64_t> totalDiskBytes(const std::filesystem::path& folder);
std::string userName();
std::string hostName();
// The temporary folder as the C library takes it: $TMPDIR when it names a folder, else /tmp.
// Never throws, whatever the environment holds.
std::filesystem::path tempFolder();
// A folder of this run's own in the temporary folder (or, when that one is not fit, in /tmp):
// made 0700 under a name nobody can take first (prefix + six random characters), and only in a
// folder where no other user can rename or replace it (its own or root's, written by others only
// when sticky). Scratch files go there, each opened once; the caller removes it. Empty (errno
// set) when there is no such place.
std::filesystem::path makeTempFolder(std::string_view prefix);
// Why others than owner (or root) could change the file or folder at path: it, the folder
// holding it or (with ancestors) any folder above, belongs to someone else or may be written by
// group or others (a root-owned sticky folder such as /tmp is fine above it). Empty when they
// cannot. Links are followed; check the canonical path and then use that path.
std::string othersCanChange(const std::filesystem::path& path, unsigned owner, bool ancestors);
// Opens a file for reading only when it is a plain file: opened without waiting (a FIFO or a
// device never holds the caller), checked on the open file, then switched back to blocking
// reads. A link at the name is refused unless follow. -1 with errno set (EINVAL: not a plain file).
int openRegular(const std::filesystem::path& file, bool follow = false);
// Whether a file the program reads or writes by its own fixed name may be used: a plain file or
// nothing lies there. A FIFO (which would hold the reader), a device, a folder or a link at the
// name is refused by its name.
bool plainOrAbsent(const std::filesystem::path& file);

// ---- files the program writes -----------------------------------------------------------
// Patients' data is for the program's user alone: what the program writes is owner-only.
inline constexpr unsigned kPrivateFile = 0600, kPrivateFolder = 0700;
// Opens a file for writing (flags: O_WRONLY or O_RDWR, with O_CREAT, O_TRUNC, O_APPEND,
// O_EXCL as wanted) without waiting and never through a link at its name: a FIFO, a device or
// a link planted there is refused before anything is written (-1, errno EINVAL or ELOOP), and so
// is another user's file (EPERM), which would keep what is written for them. A new file gets
// mode; a file found wider than mode (group, others) is narrowed to it.
int openWrite(const std::filesystem::path& file, int flags, unsigned mode = kPrivateFile);
// Writes the whole text into the file (replaced, or appended to) through openWrite; false with
// errno set.
bool writeFile(const std::filesystem::path& file, std::string_view data, bool append = false);
// openWrite as a stdio stream ("wb" or "ab"); nullptr with errno set.
std::FILE* openStream(const std::filesystem::path& file, bool append);
// Copies a plain file (a link at from is followed) to to through openWrite: replaced when
// overwrite, else refused when it exists (EEXIST). The copy keeps the owner's permission bits of
// the source only. False with errno set; a copy cut short is removed.
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
              bool overwrite = true);
// Claims the file for a writer that opens it by name (a library's own writer): made a private
// plain file (new: empty, mode 0600; a wider one narrowed) first, so that the writer keeps its
// mode; false (errno) for a FIFO, a device or a link in its place.
bool claimFile(const std::filesystem::path& file);
// Makes the folder and those above it that are missing, the new ones 0700; whether it is a
// folder now.
bool makePrivateFolders(const std::filesystem::path& folder);
// A folder of this user that group or others may enter is narrowed to 0700 (what was done, for
// the log; empty when nothing was to do). A folder of another user or a link is left alone.
std::string narrowFolder(const std::filesystem::path& folder);

// ---- version records ----------------------------------------------------------------------
struct ModuleVersion {
    int major = 0, minor = 0, release = 0, build = 0;
    std::string product, description, buildDate, moduleName;
    std::string text() const;  // "major.minor.release.build"
};
// recordFound (when given) tells a file without a record from one whose record is damaged.
std::optional<ModuleVersion> readModuleVersion(const std::filesystem::path& file,
                                               bool* recordFound = nullptr);
// Version of the module containing the address.
std::optional<ModuleVersion> ownVersion(const void* addressInModule);

// ---- 8-bit texts --------------------------------------------------------------------------
std::string cp1252ToUtf8(std::string_view cp1252);
// Characters outside Windows-1252 become '?'.
std::string utf8ToCp1252(std::string_view utf8);
// A UTF-16 text (surrogate pairs joined) as Windows-1252.
std::string utf16ToCp1252(std::u16string_view utf16);
std::filesystem::path pathFromCp1252(std::string_view cp1252);
std::string pathToCp1252(const std::filesystem::path& p);
// The most bytes one name of a path (a file or folder name) takes on the file system.
inline constexpr size_t kNameMax = 255;
// The longest start of a Windows-1252 text that takes at most `bytes` bytes as a file name
// (its characters are not cut).
std::string cp1252Fitting(std::string_view cp1252, size_t bytes);

// ---- power --------------------------------------------------------------------------------
enum class PowerAction { LogOff, Shutdown, Reboot, Hibernate, Suspend };
// Asks the session and power manager; false when the machine refuses.
bool powerAction(PowerAction action);

}  // namespace sys
