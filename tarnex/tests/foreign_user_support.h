#pragma once
// Another local user at the temporary folder while the program works: a child process with a
// second uid (no account needed) that plants files others can write and links at the names the
// program could take there and, at every name that appears, reads what it can and swaps it for a
// link to one of the user's files. Needs root to take the second uid.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class ForeignUser {
  public:
    static constexpr uid_t kUid = 65534;
    static constexpr gid_t kGid = 65534;
    static bool possible() { return ::geteuid() == 0; }

    struct Report {
        bool ready = false;
        std::vector<std::string> seen;      // names that appeared in the folder
        std::vector<std::string> readable;  // names it read bytes of
        std::vector<std::string> swapped;   // names it replaced by a link
        std::vector<std::string> written;   // its planted files the program wrote into
        std::vector<std::string> opened;    // files of the user's it could open
    };

    // shared: the temporary folder (made open to all, sticky, as /tmp); planted: names taken
    // before the program starts (files of 0666 and links to target, in turn); target: the file
    // of the user's that every link points at; guarded: files it tries to open at the end.
    ForeignUser(const std::filesystem::path& shared, const std::vector<std::string>& planted,
                const std::filesystem::path& target, std::vector<std::filesystem::path> guarded)
        : shared_(shared), guarded_(std::move(guarded)) {
        ::chmod(shared.c_str(), 01777);
        if (::pipe(stop_) != 0 || ::pipe(report_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(stop_[1]);
            ::close(report_[0]);
            run(planted, target);
            ::_exit(0);
        }
        ::close(stop_[0]);
        ::close(report_[1]);
        // Until the plants are in place.
        char c = 0;
        ready_ = ::read(report_[0], &c, 1) == 1 && c == 'R';
    }
    ~ForeignUser() { stop(); }
    ForeignUser(const ForeignUser&) = delete;
    ForeignUser& operator=(const ForeignUser&) = delete;

    // Ends the other user's watch and says what it got.
    Report stop() {
        Report r;
        r.ready = ready_;
        if (pid_ <= 0) return r;
        ::close(stop_[1]);
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(report_[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
        ::close(report_[0]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        std::istringstream in(text);
        std::string kind, name;
        while (in >> kind && std::getline(in >> std::ws, name)) {
            if (kind == "seen") r.seen.push_back(name);
            if (kind == "read") r.readable.push_back(name);
            if (kind == "swapped") r.swapped.push_back(name);
            if (kind == "written") r.written.push_back(name);
            if (kind == "opened") r.opened.push_back(name);
        }
        return r;
    }

  private:
    void say(const char* kind, const std::string& name) {
        const std::string line = std::string(kind) + " " + name + "\n";
        (void)!::write(report_[1], line.data(), line.size());
    }
    void run(const std::vector<std::string>& planted, const std::filesystem::path& target) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kGid) != 0 || ::setuid(kUid) != 0) return;
        std::set<std::string> own;
        std::vector<std::string> files;
        for (size_t i = 0; i < planted.size(); ++i) {
            const std::string path = (shared_ / planted[i]).string();
            if (i % 2 == 0) {
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                if (fd >= 0) {
                    ::fchmod(fd, 0666);
                    ::close(fd);
                    files.push_back(planted[i]);
                }
            } else {
                (void)!::symlink(target.c_str(), path.c_str());
            }
            own.insert(planted[i]);
        }
        (void)!::write(report_[1], "R", 1);
        for (;;) {
            pollfd p{stop_[0], POLLIN, 0};
            if (::poll(&p, 1, 1) != 0) break;
            DIR* d = ::opendir(shared_.c_str());
            if (!d) continue;
            std::vector<std::string> names;
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != ".." && !own.count(n)) names.push_back(n);
            }
            ::closedir(d);
            for (const std::string& n : names) {
                own.insert(n);
                say("seen", n);
                const std::string path = (shared_ / n).string();
                const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
                if (fd >= 0) {
                    char b[256];
                    if (::read(fd, b, sizeof b) > 0) say("read", n);
                    ::close(fd);
                }
                const std::string gone = path + ".gone";
                if (::rename(path.c_str(), gone.c_str()) == 0) {
                    own.insert(n + ".gone");
                    if (::symlink(target.c_str(), path.c_str()) == 0) say("swapped", n);
                }
            }
        }
        for (const std::string& n : files) {
            struct stat st {};
            if (::lstat((shared_ / n).c_str(), &st) == 0 && st.st_size > 0) say("written", n);
        }
        for (const auto& g : guarded_) {
            const int fd = ::open(g.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                say("opened", g.string());
                ::close(fd);
            }
        }
    }

    std::filesystem::path shared_;
    std::vector<std::filesystem::path> guarded_;
    int stop_[2] = {-1, -1}, report_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The temporary folder of the process is `folder` while this lives, what it was after.
class TmpdirAt {
  public:
    explicit TmpdirAt(const std::filesystem::path& folder) {
        const char* was = std::getenv("TMPDIR");
        had_ = was != nullptr;
        if (was) was_ = was;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TmpdirAt() {
        if (had_)
            ::setenv("TMPDIR", was_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TmpdirAt(const TmpdirAt&) = delete;
    TmpdirAt& operator=(const TmpdirAt&) = delete;

  private:
    std::string was_;
    bool had_ = false;
};
