// Provisions the main program's secrets for the current user. The value is read from
// standard input (one line), never from the command line; typed on a terminal it is not echoed:
//   tarnex_secret set NAME      store (an empty line removes it; no line at all is refused)
//   tarnex_secret list          the names and whether each is set (non-zero: store refused)
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "u_secrets.h"

namespace {

termios g_saved{};

// Interrupted while the value is typed: the terminal echoes again.
void restoreAndEnd(int sig) {
    ::tcsetattr(0, TCSAFLUSH, &g_saved);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// One line from standard input, without echo on a terminal; false when no line came.
bool readValue(const std::string& name, std::string& value) {
    termios& saved = g_saved;
    const bool tty = ::isatty(0) && ::tcgetattr(0, &saved) == 0;
    if (tty) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) ::signal(sig, restoreAndEnd);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(0, TCSAFLUSH, &quiet);
        std::cerr << "Value of " << name << ": " << std::flush;
    }
    std::getline(std::cin, value);
    const bool got = !std::cin.fail() || !value.empty();
    if (tty) {
        ::tcsetattr(0, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    u_secrets::no_dumps();
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "list" && argc == 2) {
        const u_secrets::Status st = u_secrets::status();
        std::cout << u_secrets::status_text(st) << "\n";
        for (const auto& n : u_secrets::names())
            std::cout << n << (u_secrets::is_set(n) ? "  set" : "  not set") << "\n";
        return st == u_secrets::Status::ok || st == u_secrets::Status::missing ? 0 : 1;
    }
    if (cmd == "set" && argc == 3) {
        const std::string name = argv[2];
        if (!u_secrets::is_known(name)) {
            std::cerr << "unknown secret: " << name << "\n";
            return 2;
        }
        std::string value;
        if (!readValue(name, value)) {
            std::cerr << "no value given on standard input: " << name
                      << " is left as it was "
                         "(an empty line removes it)\n";
            return 3;
        }
        const bool ok = u_secrets::set(name, value);
        u_secrets::wipe(value);
        if (!ok) {
            std::cerr << u_secrets::status_text(u_secrets::status()) << "\n";
            return 1;
        }
        return 0;
    }
    std::cerr << "usage: tarnex_secret set NAME   (the value on standard input)\n"
                 "       tarnex_secret list\n";
    return 2;
}
