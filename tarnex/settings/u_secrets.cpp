/*
 * Keeps named secrets in one text file in a per-user folder. The functions that use it lock g_mu
 * and load the whole file into a short-lived Entries map; set() changes that map and save() writes
 * it back through a temporary file. Passwords that are only compared are stored as salted PBKDF2
 * hashes and checked by matches(), while the others are stored as hex text that get() can return.
 * The count of wrong tries has its own file in the same folder.
 */
#include "u_secrets.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "sys.h"

namespace fs = std::filesystem;

namespace u_secrets {

namespace {

// Guards g_folder and the files. It is not recursive, so folderPath(), load() and save() expect
// the caller to hold it, and code that holds it must not call store_file() or another function
// that locks.
std::mutex g_mu;
std::string g_folder;

constexpr int kIterations = 200000;
constexpr int kMaxIterations = 10 * kIterations;

std::string hex(const unsigned char* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Accepts pairs of lower-case digits, as hex() writes them: 4f gives 4 * 16 + 15 = 79. An empty
// string gives an empty result, not nullopt, so get() and matches() test for that themselves.
std::optional<std::string> unhex(const std::string& s) {
    if (s.size() % 2) return std::nullopt;
    std::string out;
    auto v = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        const int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0) return std::nullopt;
        out += static_cast<char>(a * 16 + b);
    }
    return out;
}

std::string derive(const std::string& value, const std::string& salt, int iterations) {
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(value.data(), static_cast<int>(value.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof out, out);
    std::string d(reinterpret_cast<char*>(out), sizeof out);
    OPENSSL_cleanse(out, sizeof out);
    return d;
}

// The folder from set_folder() comes first and is used as it stands, then the two environment
// variables, where an empty value counts as unset. An empty path means there is nowhere to store.
fs::path folderPath() {
    if (!g_folder.empty()) return g_folder;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return fs::path(x) / "tarnex";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config" / "tarnex";
    return {};
}

// name -> stored form ("plain:<hex>" or "pbkdf2:<iterations>:<salt hex>:<hash hex>"); the
// values are wiped when the entries go.
struct Entries : std::map<std::string, std::string> {
    ~Entries() {
        for (auto& kv : *this) wipe(kv.second);
    }
};

// On any status but ok, e may hold only part of the entries, so callers check the status before
// they use it.
Status load(Entries& e) {
    e.clear();
    const fs::path file = folderPath() / "secrets";
    // With no folder the path is the bare file name, which has no parent; without this test it
    // would be looked up in the working directory.
    if (file.parent_path().empty()) return Status::missing;
    no_dumps();
    // Checked on the open file itself, never through a link at its name.
    // A FIFO or device at its name is refused before anything is read (it would never end).
    const int fd = sys::openRegular(file);
    if (fd < 0)
        return errno == ENOENT                     ? Status::missing
               : errno == ELOOP || errno == EINVAL ? Status::unsafe
                                                   : Status::damaged;
    struct stat st {};
    // No permission bit for group or others may be set: mode 0600 passes, while 0640 leaves 040
    // and is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        return Status::unsafe;
    }
    std::string text;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    OPENSSL_cleanse(buf, sizeof buf);
    ::close(fd);
    Status result = n < 0 ? Status::damaged : Status::ok;
    for (size_t at = 0; result == Status::ok && at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        // Only the first equals sign splits the line. A later line with the same name replaces the
        // earlier one, and a line without the sign makes the whole file count as damaged.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            result = Status::damaged;
        else
            e[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    wipe(text);
    return result;
}

// Replaces the file as a whole: the text goes to secrets.part and is renamed over the old file
// only when complete, so a failed write leaves the old entries in place.
bool save(const Entries& e) {
    const fs::path folder = folderPath();
    if (folder.empty()) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    const fs::path file = folder / "secrets";
    const fs::path tmp = folder / "secrets.part";
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string text = "# written by tarnex_secret; readable by its owner only\n";
    for (const auto& [k, v] : e) text += k + "=" + v + "\n";
    // A short write counts as a failure. The fsync comes before the rename so that the final name
    // does not point to data that has not reached the disk.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                    ::fsync(fd) == 0;
    wipe(text);
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {account1_user,
                                               account1_password,
                                               account1_domain,
                                               account2_user,
                                               account2_password,
                                               account2_domain,
                                               local_user,
                                               local_password,
                                               customer_password,
                                               tools_password,
                                               protected_tools_password,
                                               archive_password,
                                               ftp_password,
                                               expert_key};
    return n;
}

bool is_known(const std::string& name) {
    const auto& n = names();
    return std::find(n.begin(), n.end(), name) != n.end();
}

// Names listed here are hashed by set() and refused by get(), so matches() is the way to test a
// value.
bool is_compare_only(const std::string& name) {
    return name == customer_password || name == tools_password || name == protected_tools_password;
}

std::string store_file() {
    std::lock_guard lk(g_mu);
    const fs::path f = folderPath();
    return f.empty() ? std::string() : (f / "secrets").string();
}

std::string store_folder() {
    std::lock_guard lk(g_mu);
    return folderPath().string();
}

// Turns core dumps off for the process, so that a crash does not write loaded secrets to disk;
// nothing here turns them on again.
void no_dumps() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

// Overwrites the bytes first, since clear() alone would leave them in memory.
void wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

void set_folder(const std::string& folder) {
    std::lock_guard lk(g_mu);
    g_folder = folder;
}

Status status() {
    std::lock_guard lk(g_mu);
    Entries e;
    return load(e);
}

std::string status_text(Status s) {
    switch (s) {
        case Status::ok:
            return "The secret store is ready.";
        case Status::missing:
            return "No secret store is provisioned for this user.";
        case Status::unsafe:
            return "The secret store is refused: it must be a plain file that belongs to this user "
                   "and "
                   "is readable by its owner only.";
        case Status::damaged:
            return "The secret store cannot be read.";
    }
    return {};
}

// The caller receives the clear text and has to wipe() it after use.
std::optional<std::string> get(const std::string& name) {
    if (!is_known(name) || is_compare_only(name)) return std::nullopt;
    std::lock_guard lk(g_mu);
    Entries e;
    if (load(e) != Status::ok) return std::nullopt;
    const auto it = e.find(name);
    if (it == e.end() || !it->second.starts_with("plain:")) return std::nullopt;
    auto v = unhex(it->second.substr(6));
    if (!v || v->empty()) return std::nullopt;
    return v;
}

bool is_set(const std::string& name) {
    std::lock_guard lk(g_mu);
    Entries e;
    return load(e) == Status::ok && e.count(name) != 0;
}

bool matches(const std::string& name, const std::string& typed) {
    if (!is_known(name)) return false;
    std::string stored;
    {
        std::lock_guard lk(g_mu);
        Entries e;
        if (load(e) != Status::ok) return false;
        const auto it = e.find(name);
        if (it == e.end()) return false;
        // Copied out so that the slow derivation below runs without holding the lock.
        stored = it->second;
    }
    bool equal = false;
    if (stored.starts_with("plain:")) {
        auto v = unhex(stored.substr(6));
        // CRYPTO_memcmp takes one length for both sides, so the sizes are compared first; its
        // running time does not depend on where the bytes differ.
        equal = v && !v->empty() && v->size() == typed.size() &&
                CRYPTO_memcmp(v->data(), typed.data(), typed.size()) == 0;
        if (v) wipe(*v);
    } else if (stored.starts_with("pbkdf2:")) {
        std::istringstream in(stored.substr(7));
        std::string iter, salt, hash;
        if (std::getline(in, iter, ':') && std::getline(in, salt, ':') && std::getline(in, hash)) {
            const auto s = unhex(salt), h = unhex(hash);
            // The iterations are bounded, so a planted entry cannot stall a check.
            int n = 0;
            const auto [end, ec] = std::from_chars(iter.data(), iter.data() + iter.size(), n);
            const bool count = ec == std::errc() && end == iter.data() + iter.size() && n > 0 &&
                               n <= kMaxIterations;
            if (count && s && h && h->size() == 32) {
                std::string d = derive(typed, *s, n);
                equal = CRYPTO_memcmp(d.data(), h->data(), 32) == 0;
                wipe(d);
            }
        }
    }
    wipe(stored);
    return equal;
}

bool set(const std::string& name, const std::string& value) {
    if (!is_known(name)) return false;
    std::lock_guard lk(g_mu);
    Entries e;
    const Status st = load(e);
    // A missing file is accepted because save() creates it. An unsafe or damaged one is left
    // untouched, as writing it back could lose the entries that were not loaded.
    if (st == Status::unsafe || st == Status::damaged) return false;
    if (const auto it = e.find(name); it != e.end()) wipe(it->second);
    if (value.empty()) {
        e.erase(name);
    } else if (is_compare_only(name)) {
        unsigned char salt[16];
        // Each call draws a new salt, so equal passwords are stored as different hashes.
        if (RAND_bytes(salt, sizeof salt) != 1) return false;
        const std::string s(reinterpret_cast<char*>(salt), sizeof salt);
        std::string d = derive(value, s, kIterations);
        // The count is stored with the hash, so older entries still match after a change of
        // kIterations, provided their count stays within kMaxIterations.
        e[name] = "pbkdf2:" + std::to_string(kIterations) + ":" + hex(salt, sizeof salt) + ":" +
                  hex(reinterpret_cast<const unsigned char*>(d.data()), d.size());
        wipe(d);
    } else {
        e[name] =
            "plain:" + hex(reinterpret_cast<const unsigned char*>(value.data()), value.size());
    }
    return save(e);
}

// Returns a default Tries when the file is missing, cannot be read or does not hold both numbers
// with wrong between 1 and 999999.
Tries tries() {
    std::lock_guard lk(g_mu);
    Tries t;
    const fs::path folder = folderPath();
    if (folder.empty()) return t;
    const int fd = sys::openRegular(folder / tries_name);
    if (fd < 0) return t;
    char buf[256];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf - 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (n <= 0) return t;
    buf[n] = '\0';
    long long wrong = 0, last = 0;
    if (std::sscanf(buf, "wrong=%lld\nlast=%lld", &wrong, &last) == 2 && wrong > 0 &&
        wrong < 1000000) {
        t.wrong = static_cast<int32_t>(wrong);
        t.last = last;
    }
    return t;
}

bool set_tries(const Tries& t) {
    std::lock_guard lk(g_mu);
    const fs::path folder = folderPath();
    if (folder.empty() || !sys::makePrivateFolders(folder)) return false;
    // No wrong tries is stored as no file, so a file that is already gone counts as success.
    if (t.wrong <= 0) return ::unlink((folder / tries_name).c_str()) == 0 || errno == ENOENT;
    // This text has to keep the form that sscanf in tries() expects.
    return sys::writeFile(folder / tries_name, "wrong=" + std::to_string(t.wrong) +
                                                   "\nlast=" + std::to_string(t.last) + "\n");
}

}  // namespace u_secrets
