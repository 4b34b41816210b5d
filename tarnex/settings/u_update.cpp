#include "u_update.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sys.h"
#include "u_secrets.h"

extern char** environ;

namespace fs = std::filesystem;

namespace u_update {

namespace {

// Room kept free on a disc after unpacking, and the most an archive may grow by unpacking.
constexpr uint64_t kReserve = 64ull << 20;
constexpr uint64_t kMaxRatio = 1000;

bool read_file(const std::string& name, std::string& out) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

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
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Why others than the user (or root) could change the open file or the folder holding it.
std::string unsafe_file(int fd, const fs::path& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return name.string() + " is not a plain file";
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return name.string() + " belongs to another user (" + std::to_string(st.st_uid) + ")";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return name.string() + " can be written by group or others";
    return sys::othersCanChange(name.parent_path().empty() ? fs::path(".") : name.parent_path(), ::geteuid(),
                                false);
}

// Starts a program with an argument vector; standard input from a pipe that receives input,
// output appended to logfile (or discarded), in folder when given. wait: its exit code; else its pid.
int spawn(const std::vector<std::string>& args, const std::string& input, const std::string& logfile, bool wait,
          bool session, const std::string& folder, int& error) {
    error = 0;
    if (args.empty()) return -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    const std::string out = logfile.empty() ? std::string("/dev/null") : logfile;
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    if (session) posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, &at, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        error = rc;
        return -1;
    }
    // The text goes through the pipe only; a reader that left early must not end us.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    for (size_t done = 0; done < input.size();) {
        const ssize_t n = write(fds[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fds[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    if (!wait) return pid;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

bool skipped(const fs::path& p) { return p.filename().string().rfind("7z.", 0) == 0; }

// Copies from to a new file to (never over an existing one, never through a link), written
// whole and synced; mode as given.
bool copy_new(const fs::path& from, const fs::path& to, mode_t mode, std::string& why) {
    Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (in.fd < 0 || out.fd < 0) {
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
    if (::fchmod(out.fd, mode) != 0 || ::fsync(out.fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

fs::path sibling(const fs::path& target, const std::string& suffix) {
    return target.parent_path() / ("." + target.filename().string() + suffix);
}

// Reads a small file of the records folder (never through a link).
bool read_record(const fs::path& file, std::string& text, std::string& why) {
    text.clear();
    Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0) {
        if (errno != ENOENT) why = file.string() + ": " + std::strerror(errno);
        return false;
    }
    why = unsafe_file(fd.fd, file);
    if (!why.empty()) return false;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd.fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return true;
}

// Appends a line to a file of the records folder, made owner-only when new.
bool append_record(const std::string& folder, const std::string& name, const std::string& line) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        ::chmod(folder.c_str(), 0700);
    }
    if (!records_unsafe(folder).empty()) return false;
    const fs::path file = fs::path(folder) / name;
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.fd < 0 || !unsafe_file(fd.fd, file).empty()) return false;
    return ::write(fd.fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd.fd) == 0;
}

}  // namespace

Check verify(const std::string& file, const std::string& keyfile) {
    EVP_PKEY* key = nullptr;
    {
        Fd kf(::open(keyfile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (kf.fd < 0) return errno == ENOENT ? Check::no_key : Check::unsafe_key;
        if (!unsafe_file(kf.fd, keyfile).empty()) return Check::unsafe_key;
        FILE* f = ::fdopen(kf.fd, "r");
        if (!f) return Check::bad_key;
        kf.fd = -1;
        key = PEM_read_PUBKEY(f, nullptr, nullptr, nullptr);
        std::fclose(f);
    }
    if (!key) return Check::bad_key;
    std::string sig;
    Check result = Check::bad_signature;
    Fd data(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (data.fd < 0 || ::fstat(data.fd, &st) != 0 || !S_ISREG(st.st_mode)) result = Check::unreadable;
    else if (!read_file(file + ".sig", sig) || sig.empty() || sig.size() > 16384) result = Check::no_signature;
    else {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const int type = EVP_PKEY_get_base_id(key);
        const bool oneshot = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
        const auto* s = reinterpret_cast<const unsigned char*>(sig.data());
        if (ctx && EVP_DigestVerifyInit(ctx, nullptr, oneshot ? nullptr : EVP_sha256(), nullptr, key) == 1) {
            const size_t size = static_cast<size_t>(st.st_size);
            if (oneshot) {
                // The curve signs the whole message at once: mapped, not read into memory.
                void* m = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, data.fd, 0) : nullptr;
                if (size && m == MAP_FAILED) result = Check::unreadable;
                else if (EVP_DigestVerify(ctx, s, sig.size(), static_cast<const unsigned char*>(m), size) == 1)
                    result = Check::ok;
                if (m && m != MAP_FAILED) ::munmap(m, size);
            } else {
                char buf[65536];
                bool ok = true;
                for (ssize_t n; ok && (n = ::read(data.fd, buf, sizeof buf)) != 0;) {
                    if (n < 0 && errno == EINTR) continue;
                    ok = n > 0 && EVP_DigestVerifyUpdate(ctx, buf, static_cast<size_t>(n)) == 1;
                }
                if (!ok) result = Check::unreadable;
                else if (EVP_DigestVerifyFinal(ctx, s, sig.size()) == 1) result = Check::ok;
            }
        }
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return result;
}

std::string check_text(Check c) {
    switch (c) {
        case Check::ok: return "signature valid";
        case Check::no_key: return "No update key is installed with the program: updates are refused";
        case Check::bad_key: return "The installed update key cannot be read: updates are refused";
        case Check::unsafe_key:
            return "The installed update key can be changed by other users (the key and the program folder "
                   "must be writable by their owner or root only): updates are refused";
        case Check::no_signature: return "The update file has no signature (.sig): refused";
        case Check::bad_signature: return "The signature of the update file is not valid: refused";
        case Check::unreadable: return "The update file cannot be read";
    }
    return {};
}

std::string sha256_file(const std::string& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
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

std::string records_folder() { return u_secrets::store_folder(); }

std::string records_unsafe(const std::string& folder) {
    std::error_code ec;
    if (folder.empty()) return "no records folder (no home folder)";
    if (!fs::exists(folder, ec)) return {};
    return sys::othersCanChange(folder, ::geteuid(), false);
}

bool record_backup(const std::string& folder, const std::string& name, const std::string& sha256) {
    if (sha256.empty()) return false;
    return append_record(folder, backups_name, sha256 + "  " + fs::path(name).filename().string() + "\n");
}

bool recorded_backup(const std::string& folder, const std::string& archive, std::string& why) {
    why = records_unsafe(folder);
    if (!why.empty()) return false;
    std::string text;
    if (!read_record(fs::path(folder) / backups_name, text, why)) return false;
    const std::string sum = sha256_file(archive);
    if (sum.empty()) return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > sum.size() && line.compare(0, sum.size(), sum) == 0 && line[sum.size()] == ' ') return true;
    return false;
}

std::string take_failure(const std::string& folder) {
    if (folder.empty() || !records_unsafe(folder).empty()) return {};
    const fs::path file = fs::path(folder) / failed_name;
    std::string text, why;
    if (!read_record(file, text, why)) return {};
    ::unlink(file.c_str());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string private_copy(const std::string& file, std::string& folder) {
    std::string tmpl = (fs::temp_directory_path() / "tarnex_update_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    folder = tmpl;
    std::string why;
    const fs::path copy = fs::path(folder) / fs::path(file).filename();
    if (!copy_new(file, copy, 0600, why)) return {};
    std::error_code ec;
    if (fs::exists(file + ".sig", ec)) copy_new(file + ".sig", copy.string() + ".sig", 0600, why);
    return copy.string();
}

std::vector<std::string> arguments(const Plan& p) {
    std::vector<std::string> a = {"--wait", std::to_string(p.wait_pid), "--archive", p.archive, "--program",
                                  p.program};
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
        const bool more = i + 1 < args.size();
        if (a == "--wait" && more) p.wait_pid = std::atoi(args[++i].c_str());
        else if (a == "--archive" && more) p.archive = args[++i];
        else if (a == "--program" && more) p.program = args[++i];
        else if (a == "--backup" && more) p.backup = args[++i];
        else if (a == "--records" && more) p.records = args[++i];
        else if (a == "--password-on-stdin") p.password = true;
        else return false;
    }
    return !p.archive.empty() && !p.program.empty();
}

Contents inspect(const std::string& archive, const std::string& password, const std::string& logfile) {
    Contents c;
    char tmpl[] = "/tmp/tarnex_list_XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0) {
        c.error = true;
        return c;
    }
    close(fd);
    int e = 0;
    std::string input = password.empty() ? std::string() : password + "\n";
    const int rc = spawn({sevenzip, "l", "-slt", "-ba", archive}, input, tmpl, true, false, {}, e);
    u_secrets::wipe(input);
    std::string listing;
    read_file(tmpl, listing);
    std::remove(tmpl);
    if (rc != 0) {
        c.error = true;
        std::ofstream(logfile, std::ios::app) << listing;
        return c;
    }
    // One block of "Key = value" lines per entry, blocks apart by an empty line.
    std::istringstream s(listing + "\n\n");
    std::string line, path;
    bool folder = false, link = false, any = false;
    uint64_t size = 0;
    while (std::getline(s, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            if (any) {
                if (component_escapes(path) || link) c.escaping.push_back(path);
                else if (!folder && !skipped(path)) {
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
            if (line.size() > 13 && line[13] == 'D') folder = true;
            if (sp != std::string::npos && sp + 1 < line.size()) {
                if (line[sp + 1] == 'l') link = true;
                if (line[sp + 1] == 'd') folder = true;
            }
        } else if (line.rfind("Symbolic Link = ", 0) == 0 && line.size() > 16) {
            link = true;
        }
    }
    return c;
}

std::string refusal(const Contents& c, const std::string& archive, const std::string& staging,
                    const std::string& program) {
    const std::string name = fs::path(archive).filename().string();
    if (c.error) return "The update archive " + name + " cannot be read";
    if (!c.escaping.empty())
        return "The update archive " + name + " holds entries outside the program folder (" + c.escaping.front() +
               ")";
    if (c.files.empty()) return "The update archive " + name + " holds no files";
    std::error_code ec;
    const uint64_t packed = fs::file_size(archive, ec);
    if (!ec && c.size > std::max<uint64_t>(packed, 1) * kMaxRatio + (1u << 20))
        return "The update archive " + name + " would unpack to " + std::to_string(c.size) +
               " bytes, far more than its own size";
    for (const std::string& folder : {staging, program}) {
        const auto free = sys::freeDiskBytes(folder);
        if (free && c.size + kReserve > *free)
            return "The update archive " + name + " needs " + std::to_string(c.size) + " bytes, more than " +
                   folder + " has free";
    }
    return {};
}

int apply(const Plan& plan, const std::string& password, const std::function<void(const std::string&)>& log) {
    const fs::path program(plan.program);
    const std::string logfile = (program / log_name).string();
    const std::string records = plan.records.empty() ? records_folder() : plan.records;
    auto fail = [&](int code, const std::string& why) {
        log(why);
        append_record(records, failed_name, why + "\n");
        return code;
    };
    // Until the program has ended: its files are replaced only then.
    if (plan.wait_pid > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (kill(plan.wait_pid, 0) == 0 || errno == EPERM) {
            if (std::chrono::steady_clock::now() > until) return fail(1, "the program did not end: update stopped");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    log("update " + plan.archive + " into " + plan.program);
    std::error_code ec;
    const fs::path own = fs::path(plan.archive).parent_path();
    const fs::path staging = own / "unpacked";
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    const Contents contents = inspect(plan.archive, password, logfile);
    if (const std::string why = refusal(contents, plan.archive, staging.string(), plan.program); !why.empty()) {
        const int code = contents.error ? 3 : !contents.escaping.empty() ? 4 : contents.files.empty() ? 8 : 9;
        return fail(code, why + ": update stopped");
    }

    // 1. Unpacked whole into the private folder.
    std::string input = password.empty() ? std::string() : password + "\n";
    int rc = run7z({sevenzip, "x", plan.archive, "-o" + staging.string(), "-y", "-x!7z.*"}, input, logfile);
    u_secrets::wipe(input);
    if (rc != 0) return fail(5, "unpacking failed (7-Zip " + std::to_string(rc) + "): update stopped");
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        const fs::path rel = fs::relative(it->path(), staging, e2);
        if (it->is_symlink(e2)) return fail(6, "link in the update refused: " + rel.string() + ": update stopped");
        if (it->is_regular_file(e2) && !skipped(rel)) files.push_back(rel);
    }
    if (ec) return fail(5, "the unpacked update cannot be read: update stopped");
    if (files.empty()) return fail(8, "The update archive holds no files: update stopped");
    std::sort(files.begin(), files.end());

    // 2. The backup: exactly the files the update replaces, a new archive written privately,
    // recorded, then put beside the update under a name of its own and renamed into place.
    std::vector<fs::path> replaced;
    for (const fs::path& rel : files) {
        struct stat st {};
        if (::lstat((program / rel).c_str(), &st) == 0 && S_ISREG(st.st_mode)) replaced.push_back(rel);
    }
    if (!plan.backup.empty() && replaced.empty()) log("backup: the update replaces no file");
    if (!plan.backup.empty() && !replaced.empty()) {
        const fs::path list = own / "backup.list", made = own / "backup.7z";
        {
            std::ofstream out(list);
            for (const fs::path& rel : replaced) out << rel.string() << "\n";
        }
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
        else if (why.empty() && !copy_new(made, part, 0600, why)) why = part.string() + ": " + why;
        else if (why.empty() && ::rename(part.c_str(), plan.backup.c_str()) != 0) why = std::strerror(errno);
        else if (why.empty() && !record_backup(records, plan.backup, sum)) why = "the backup cannot be recorded";
        ::unlink(made.c_str());
        ::unlink(list.c_str());
        if (!why.empty()) {
            ::unlink(part.c_str());
            return fail(2, "backup failed (" + why + "): update stopped, nothing was replaced");
        }
        log("backup written: " + plan.backup + " (" + std::to_string(replaced.size()) + " files)");
    }

    // 3. Staged beside each target, so that replacing is a rename on the same disc.
    std::vector<fs::path> made_dirs;
    auto unstage = [&] {
        for (const fs::path& rel : files) ::unlink(sibling(program / rel, ".part").c_str());
        for (auto it = made_dirs.rbegin(); it != made_dirs.rend(); ++it) ::rmdir(it->c_str());
    };
    for (const fs::path& rel : files) {
        const fs::path target = program / rel;
        fs::path built;
        for (const fs::path& piece : rel.parent_path()) {
            built /= piece;
            struct stat st {};
            if (::lstat((program / built).c_str(), &st) != 0 && ::mkdir((program / built).c_str(), 0755) == 0)
                made_dirs.push_back(program / built);
        }
        struct stat st {};
        ::stat((staging / rel).c_str(), &st);
        const fs::path part = sibling(target, ".part");
        ::unlink(part.c_str());
        std::string why;
        if (!copy_new(staging / rel, part, (st.st_mode & 0111) ? 0755 : 0644, why)) {
            unstage();
            return fail(7, "cannot write " + part.string() + " (" + why + "): update stopped, nothing was replaced");
        }
    }

    // 4. Replaced one by one; the old file stays under a name of its own until all went through.
    size_t done = 0;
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
        if (had[done] && ::link(target.c_str(), old.c_str()) != 0 && ::rename(target.c_str(), old.c_str()) != 0) {
            why = "cannot keep " + target.string() + ": " + std::strerror(errno);
            break;
        }
        if (::rename(sibling(target, ".part").c_str(), target.c_str()) != 0) {
            why = "cannot replace " + target.string() + ": " + std::strerror(errno);
            if (had[done]) ::rename(old.c_str(), target.c_str());
            break;
        }
    }
    if (done < files.size()) {
        // Every file already replaced goes back; a file the update added goes.
        size_t back = 0, removed = 0;
        std::string lost;
        for (size_t i = 0; i <= done; ++i) {
            const fs::path target = program / files[i], old = sibling(target, ".old");
            struct stat st {};
            bool ok = true;
            if (i == done) {
                // Its old file is whole at its place (a link was kept) or under its other name.
                if (had[i] && ::lstat(target.c_str(), &st) == 0) ::unlink(old.c_str());
                else if (had[i]) ok = ::rename(old.c_str(), target.c_str()) == 0;
            } else {
                ok = had[i] ? ::rename(old.c_str(), target.c_str()) == 0 : ::unlink(target.c_str()) == 0;
                if (ok) ++(had[i] ? back : removed);
            }
            if (!ok) lost += " " + target.string();
        }
        unstage();
        if (!lost.empty())
            return fail(7, "update failed (" + why + "): these files could not be put back:" + lost);
        return fail(7, "update failed (" + why + "): files put back: " + std::to_string(back) +
                           ", files added removed: " + std::to_string(removed) + "; the program is as before");
    }
    for (const fs::path& rel : files) ::unlink(sibling(program / rel, ".old").c_str());
    fs::remove_all(staging, ec);
    log("update applied: " + std::to_string(files.size()) + " files");
    return 0;
}

int run7z(const std::vector<std::string>& args, const std::string& input, const std::string& logfile,
          const std::string& folder) {
    int error = 0;
    return spawn(args, input, logfile, true, false, folder, error);
}

int start(const std::string& updater, const std::vector<std::string>& args, const std::string& input, int& error) {
    std::vector<std::string> all = {updater};
    all.insert(all.end(), args.begin(), args.end());
    return spawn(all, input, "", false, true, {}, error);
}

}  // namespace u_update
