/*
 * Checks update archives and backups and unpacks an update over the program folder. A Plan travels
 * between two processes: arguments writes it as options, start launches the updater with them, and
 * parse reads them back for apply. apply waits for the old process, writes the backup, checks the
 * archive's entries, unpacks and copies, and stops at the first failure. verify, private_copy and
 * recorded_backup are steps of their own that apply does not call, so they belong before it.
 */
#include "u_update.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sys.h"

extern char** environ;

namespace fs = std::filesystem;

namespace u_update {

namespace {

bool read_file(const std::string& name, std::string& out) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    // An empty file is a success with empty text, which is why verify also tests the signature for
    // emptiness.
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

// Starts a program with an argument vector; standard input from a pipe that receives input,
// output appended to logfile (or discarded). wait: its exit code; else its pid.
int spawn(const std::vector<std::string>& args, const std::string& input, const std::string& logfile, bool wait,
          bool session, int& error) {
    error = 0;
    if (args.empty()) return -1;
    int fds[2];
    // O_CLOEXEC keeps the child from holding the pipe's write end, with which its input would
    // never end. The copy on descriptor 0 made by dup2 stays open across exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    const std::string out = logfile.empty() ? std::string("/dev/null") : logfile;
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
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
    // The parent gives up the reading end, so a write fails instead of blocking once the child is
    // gone. posix_spawnp returns its error number directly, hence rc and not errno.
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
    // A pipe may take only part of the text: of 10 bytes 6 may go first, then the remaining 4.
    // Closing the end afterwards tells the reader that the input is over.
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
    // A child ended by a signal gives -1, as a failed start does; only error tells them apart.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits at both separator styles and compares whole components: a/../b escapes, a..b does not. An
// empty name, a leading separator or a drive letter such as C: counts as escaping too.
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

// True for 7z.so, not for 7za; apply does not copy such files into the program folder.
bool skipped(const fs::path& p) { return p.filename().string().rfind("7z.", 0) == 0; }

}  // namespace

Check verify(const std::string& file, const std::string& keyfile) {
    FILE* kf = std::fopen(keyfile.c_str(), "r");
    if (!kf) return Check::no_key;
    EVP_PKEY* key = PEM_read_PUBKEY(kf, nullptr, nullptr, nullptr);
    std::fclose(kf);
    if (!key) return Check::bad_key;
    std::string data, sig;
    Check result = Check::bad_signature;
    if (!read_file(file, data)) result = Check::unreadable;
    else if (!read_file(file + ".sig", sig) || sig.empty()) result = Check::no_signature;
    else {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const int type = EVP_PKEY_get_base_id(key);
        // Ed25519 and Ed448 hash inside the signature scheme and need a null digest; other key
        // types use SHA-256. They also need the one-shot EVP_DigestVerify, so the whole file is
        // held in memory.
        const EVP_MD* md = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448 ? nullptr : EVP_sha256();
        if (ctx && EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, key) == 1 &&
            EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                             reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1)
            result = Check::ok;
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
        case Check::no_signature: return "The update file has no signature (.sig): refused";
        case Check::bad_signature: return "The signature of the update file is not valid: refused";
        case Check::unreadable: return "The update file cannot be read";
    }
    return {};
}

std::string sha256_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    // The last block is usually short: read then fails, but gcount still tells how much to hash.
    // 70000 bytes come as 65536 and 4464.
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) EVP_DigestUpdate(ctx, buf, static_cast<size_t>(in.gcount()));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, md, &n);
    EVP_MD_CTX_free(ctx);
    return hex(md, n);
}

bool record_backup(const std::string& programfolder, const std::string& archive) {
    const std::string sum = sha256_file(archive);
    if (sum.empty()) return false;
    std::ofstream out(fs::path(programfolder) / backups_name, std::ios::app);
    out << sum << "  " << fs::path(archive).filename().string() << "\n";
    return static_cast<bool>(out);
}

// Compares the checksum alone, so a renamed backup is still recognised. The test for an empty sum
// must stay, since an empty prefix would match the first line.
bool recorded_backup(const std::string& programfolder, const std::string& archive) {
    const std::string sum = sha256_file(archive);
    if (sum.empty()) return false;
    std::ifstream in(fs::path(programfolder) / backups_name);
    std::string line;
    while (std::getline(in, line))
        if (line.size() >= sum.size() && line.compare(0, sum.size(), sum) == 0) return true;
    return false;
}

// mkdtemp writes the real name into tmpl and creates the folder for the owner only. folder is set
// even when a later step fails, so the caller can remove it. A missing .sig is no failure here;
// verify on the copy then returns no_signature.
std::string private_copy(const std::string& file, std::string& folder) {
    std::string tmpl = (fs::temp_directory_path() / "tarnex_update_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    folder = tmpl;
    std::error_code ec;
    const fs::path copy = fs::path(folder) / fs::path(file).filename();
    if (!fs::copy_file(file, copy, ec) || ec) return {};
    if (fs::exists(file + ".sig", ec)) fs::copy_file(file + ".sig", copy.string() + ".sig", ec);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, ec);
    return copy.string();
}

std::vector<std::string> arguments(const Plan& p) {
    std::vector<std::string> a = {"--wait", std::to_string(p.wait_pid), "--archive", p.archive, "--program",
                                  p.program};
    if (!p.backup.empty()) {
        a.push_back("--backup");
        a.push_back(p.backup);
    }
    // Only the flag goes into the list; the password itself goes to standard input, since argument
    // lists show up in process listings.
    if (p.password) a.push_back("--password-on-stdin");
    return a;
}

// Fails on an unknown option or one without its value, with p then partly filled. A pid that is no
// number becomes 0, and apply then does not wait.
bool parse(const std::vector<std::string>& args, Plan& p) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--wait" && more) p.wait_pid = std::atoi(args[++i].c_str());
        else if (a == "--archive" && more) p.archive = args[++i];
        else if (a == "--program" && more) p.program = args[++i];
        else if (a == "--backup" && more) p.backup = args[++i];
        else if (a == "--password-on-stdin") p.password = true;
        else return false;
    }
    return !p.archive.empty() && !p.program.empty();
}

std::vector<std::string> escaping_entries(const std::string& archive, const std::string& password,
                                          const std::string& logfile, bool& error) {
    error = false;
    char tmpl[] = "/tmp/tarnex_list_XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0) {
        error = true;
        return {};
    }
    close(fd);
    int e = 0;
    const int rc = spawn({sevenzip, "l", "-slt", "-ba", archive}, password.empty() ? "" : password + "\n", tmpl,
                         true, false, e);
    std::string listing;
    read_file(tmpl, listing);
    std::remove(tmpl);
    if (rc != 0) {
        error = true;
        std::ofstream(logfile, std::ios::app) << listing;
        return {};
    }
    std::vector<std::string> bad;
    std::istringstream s(listing);
    std::string line, path;
    while (std::getline(s, line)) {
        // The listing gives one property per line, so path is kept for the Attributes and Symbolic
        // Link lines of the same entry. A link can therefore appear twice in the result.
        if (line.rfind("Path = ", 0) == 0) {
            path = line.substr(7);
            if (component_escapes(path)) bad.push_back(path);
        } else if (line.rfind("Attributes = ", 0) == 0) {
            // The unix mode follows the letters: "A lrwxrwxrwx" is a link.
            const size_t sp = line.find(' ', 13);
            if (sp != std::string::npos && sp + 1 < line.size() && line[sp + 1] == 'l') bad.push_back(path);
        } else if (line.rfind("Symbolic Link = ", 0) == 0 && line.size() > 16) {
            bad.push_back(path);
        }
    }
    return bad;
}

// Returns 0 or the code of the step that failed. Codes 1 to 5 come before any program file is
// replaced; 6 and 7 can come after some files have been copied, and those stay.
int apply(const Plan& plan, const std::string& password, const std::function<void(const std::string&)>& log) {
    const std::string logfile = (fs::path(plan.program) / log_name).string();
    // Until the program has ended: its files are replaced only then.
    if (plan.wait_pid > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but
        // belongs to another user.
        while (kill(plan.wait_pid, 0) == 0 || errno == EPERM) {
            if (std::chrono::steady_clock::now() > until) {
                log("the program did not end: update stopped");
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    log("update " + plan.archive + " into " + plan.program);
    std::error_code ec;
    if (!plan.backup.empty()) {
        std::vector<std::string> args = {sevenzip, "u"};
        // A bare -p makes 7-Zip ask for the password, and ask again to confirm it when writing, so
        // it is sent twice below but once for reading.
        if (!password.empty()) args.push_back("-p");
        args.push_back(plan.backup);
        // The program and its libraries.
        for (fs::directory_iterator it(plan.program, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code e2;
            if (!it->is_regular_file(e2)) continue;
            const std::string name = it->path().filename().string();
            const bool exe = (it->status(e2).permissions() & fs::perms::owner_exec) != fs::perms::none;
            if (exe || name.find(".so") != std::string::npos) args.push_back(it->path().string());
        }
        const int rc = run7z(args, password.empty() ? "" : password + "\n" + password + "\n", logfile);
        if (rc != 0 || !record_backup(plan.program, plan.backup)) {
            log("backup failed (7-Zip " + std::to_string(rc) + "): update stopped");
            return 2;
        }
        log("backup written: " + plan.backup);
    }
    bool listerror = false;
    const std::vector<std::string> bad = escaping_entries(plan.archive, password, logfile, listerror);
    if (listerror) {
        log("the update archive cannot be read: update stopped");
        return 3;
    }
    if (!bad.empty()) {
        log("the update archive holds entries outside the program folder (" + bad.front() + "): update stopped");
        return 4;
    }
    // Unpacked first into a private folder, then copied over the program folder file by file.
    const fs::path staging = fs::path(plan.archive).parent_path() / "unpacked";
    // The staging folder lies beside the archive. What an earlier run left there is deleted first,
    // or it would be copied into the program as well.
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    const int rc = run7z({sevenzip, "x", plan.archive, "-o" + staging.string(), "-y", "-x!7z.*"},
                         password.empty() ? "" : password + "\n", logfile);
    if (rc != 0) {
        log("unpacking failed (7-Zip " + std::to_string(rc) + "): update stopped");
        return 5;
    }
    int copied = 0;
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        const fs::path rel = fs::relative(it->path(), staging, e2);
        // Comes before is_directory, which follows links and would take a link to a folder for the
        // folder itself.
        if (it->is_symlink(e2)) {
            log("link in the update refused: " + rel.string() + ": update stopped");
            return 6;
        }
        if (it->is_directory(e2)) continue;
        if (skipped(rel)) continue;
        const fs::path target = fs::path(plan.program) / rel;
        fs::create_directories(target.parent_path(), e2);
        // lib/a.so is written as lib/.a.so.part and then renamed. Within one folder the rename
        // replaces the target in one step, so a failed copy leaves the old file whole.
        const fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
        fs::copy_file(it->path(), part, fs::copy_options::overwrite_existing, e2);
        if (!e2) fs::rename(part, target, e2);
        if (e2) {
            fs::remove(part, e2);
            log("cannot write " + target.string() + ": update stopped");
            return 7;
        }
        ++copied;
    }
    fs::remove_all(staging, ec);
    log("update applied: " + std::to_string(copied) + " files");
    return 0;
}

// apply takes any value but 0 as a failure; -1 means that 7-Zip did not start or was ended by a
// signal.
int run7z(const std::vector<std::string>& args, const std::string& input, const std::string& logfile) {
    int error = 0;
    return spawn(args, input, logfile, true, false, error);
}

// Returns the updater's pid at once, or -1 with error set. The updater gets its own session, so it
// can outlive this program, whose end apply waits for.
int start(const std::string& updater, const std::vector<std::string>& args, const std::string& input, int& error) {
    std::vector<std::string> all = {updater};
    all.insert(all.end(), args.begin(), args.end());
    return spawn(all, input, "", false, true, error);
}

}  // namespace u_update
