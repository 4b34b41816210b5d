#include "mv_api.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "dialogs.h"
#include "dynlib.h"
#include "mv_files.h"
#include "mv_ostrings.h"
#include "sys.h"

namespace {
std::atomic<int> g_menuFontPoints{9};

const char* const kAdminGroups[] = {"sudo", "wheel", "admin"};

bool programExists(const std::string& program) {
    if (program.find('/') != std::string::npos) return fileExists(program);
    return sys::findInPath(program);
}
}  // namespace

ExitRequest exitRequestOf(uint16_t flags) {
    if (flags & EWX_REBOOT) return ExitRequest::Reboot;
    if (flags & (EWX_SHUTDOWN | EWX_POWEROFF)) return ExitRequest::Shutdown;
    return ExitRequest::LogOff;
}

void* LinkAPI(const std::string& library, const std::string& function) {
    static std::mutex mu;
    static std::map<std::string, std::unique_ptr<sys::DynLib>> libs;
    std::lock_guard<std::mutex> lock(mu);
    auto& lib = libs[library];
    if (!lib) {
        lib = std::make_unique<sys::DynLib>();
        lib->open(library);
    }
    return lib->isOpen() ? lib->symbol(function.c_str()) : nullptr;
}

std::optional<unsigned> GetAdminSid() {
    for (const char* name : kAdminGroups) {
        struct group gr {};
        struct group* found = nullptr;
        std::vector<char> buf(16384);
        if (getgrnam_r(name, &gr, buf.data(), buf.size(), &found) == 0 && found)
            return unsigned(found->gr_gid);
    }
    return std::nullopt;
}

int QueryPrivilegeLevel(bool) {
    // Threads share the process's credentials here.
    if (::geteuid() == 0) return 2;
    const auto admin = GetAdminSid();
    if (!admin) return 0;
    const int n = ::getgroups(0, nullptr);
    if (n < 0) return 0;
    std::vector<gid_t> groups(size_t(n) + 1);
    const int got = ::getgroups(n, groups.data());
    if (got < 0) return 0;
    groups.resize(size_t(got));
    groups.push_back(::getegid());
    return std::find(groups.begin(), groups.end(), gid_t(*admin)) != groups.end() ? 1 : 0;
}

// ---- starting programs ------------------------------------------------------------------

bool o_api::shell(const std::string& target, int, bool) {
    if (target.empty()) return false;
    return sys::runProgram("xdg-open", {target}, false).started;
}

int o_api::RunProcess(const CommandLine& command, int, bool wait, int* pid) {
    if (command.empty() || command[0].empty()) return -1;
    const CommandLine args(command.begin() + 1, command.end());
    const sys::RunResult r = sys::runProgram(command[0], args, wait);
    if (!r.started) return -1;
    if (!wait) {
        if (pid) *pid = r.pid;
        return 0;
    }
    return r.exitCode;
}

bool o_api::RunProc(const CommandLine& command, int show, bool wait) {
    return RunProcess(command, show, wait, nullptr) == 0;
}

int o_api::RunProc3(const CommandLine& command, int show, bool wait) {
    return RunProcess(command, show, wait, nullptr);
}

int o_api::CallProc(const CommandLine& command, int, bool wait) {
    if (command.empty() || command[0].empty()) return ENOENT;
    const CommandLine args(command.begin() + 1, command.end());
    const sys::RunResult r = sys::runProgram(command[0], args, wait);
    if (!r.started) return r.error ? r.error : ENOENT;
    if (!wait) {
        if (procid) *procid = r.pid;
        return 0;
    }
    return r.exitCode == 0 ? 0 : (r.exitCode > 0 ? r.exitCode : ECHILD);
}

int o_api::RunProc2(const std::string&, const CommandLine& command, int show, bool wait) {
    // No console of its own here: the title has nowhere to go.
    return RunProcess(command, show, wait, nullptr);
}

bool o_api::RunAsAdmin(void*, const std::string& file, const CommandLine& parameters) {
    if (file.empty() || !sys::findInPath("pkexec")) return false;
    CommandLine args{file};
    args.insert(args.end(), parameters.begin(), parameters.end());
    return sys::runProgram("pkexec", args, false).started;
}

int o_api::CreateProcessAsLogon(const std::string& user, const std::string&,
                                const std::string& program, const std::string& arguments) {
    if (program.empty()) return ENOENT;
    CommandLine command{program};
    if (!arguments.empty()) command.push_back(arguments);
    if (user.empty() || user == sys::userName()) return CallProc(command, SW_SHOWNORMAL, false);
    // Another account: the polkit agent authenticates; a password is never handed on.
    if (!sys::findInPath("pkexec")) return ENOSYS;
    CommandLine viaPolkit{"pkexec", "--user", user};
    viaPolkit.insert(viaPolkit.end(), command.begin(), command.end());
    return CallProc(viaPolkit, SW_SHOWNORMAL, false);
}

std::string o_api::make_batchdat(const std::string& name, const std::string& text) {
    o_fchar f;
    if (f.fnew(name)) {
        f.fwriteln(text);
        f.fclose();
    }
    return name;
}

bool o_api::runMessage(const CommandLine& command, int code, bool withExceptions) {
    std::string msg;
    if (code != 0 && !(withExceptions && code == 298)) msg = std::strerror(code);
    if (command.empty() || !programExists(command[0]))
        msg += "\r\nnot existst: " + (command.empty() ? std::string() : command[0]);
    if (!msg.empty()) ui::ShowMessage("err=" + std::to_string(code) + "\r\n" + msg);
    return code == 0;
}

bool o_api::callProg(const CommandLine& command, bool wait) {
    const int code = CallProc(command, SW_HIDE, wait);
    return runMessage(command, code, true);
}

bool o_api::callProg2(const CommandLine& command, int show, bool wait) {
    const int code = CallProc(command, show, wait);
    return runMessage(command, code, false);
}

// ---- system -----------------------------------------------------------------------------

bool o_api::ExWindows(uint16_t flags) {
    switch (exitRequestOf(flags)) {
        case ExitRequest::Reboot:
            return sys::powerAction(sys::PowerAction::Reboot);
        case ExitRequest::Shutdown:
            return sys::powerAction(sys::PowerAction::Shutdown);
        case ExitRequest::LogOff:
            break;
    }
    return sys::powerAction(sys::PowerAction::LogOff);
}

bool o_api::SetSuspendState(bool hibernate, bool, bool) {
    return sys::powerAction(hibernate ? sys::PowerAction::Hibernate : sys::PowerAction::Suspend);
}

std::vector<std::string> o_api::processArguments() {
    std::vector<std::string> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    for (char c; in.get(c);) {
        if (c == '\0') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += c;
        }
    }
    if (!arg.empty()) args.push_back(arg);
    return args;
}

bool o_api::check_params(const std::string& text, const std::vector<std::string>& argv) {
    const std::string t = ansiUpperCase(text);
    for (size_t i = 1; i < argv.size(); ++i)
        if (ansiUpperCase(argv[i]).find(t) != std::string::npos) return true;
    return false;
}

bool o_api::check_params(const std::string& text) const {
    return check_params(text, processArguments());
}

std::string o_api::GetWinDir() const {
    return "/usr";
}

std::string o_api::GetWinDrive() const {
    return "/";
}

std::string o_api::GetSpecialFolderPath(int id) const {
    const char* h = std::getenv("HOME");
    const std::string home = h && *h ? h : "/";
    auto env = [](const char* name, const std::string& def) {
        const char* v = std::getenv(name);
        return v && *v ? std::string(v) : def;
    };
    switch (id) {
        case CSIDL_DESKTOP:
            return home + "/Desktop";
        case CSIDL_PERSONAL:
            return home + "/Documents";
        case CSIDL_APPDATA:
            return env("XDG_CONFIG_HOME", home + "/.config");
        case CSIDL_LOCAL_APPDATA:
            return env("XDG_DATA_HOME", home + "/.local/share");
        case CSIDL_COMMON_APPDATA:
            return "/var/lib";
        case CSIDL_WINDOWS:
            return GetWinDir();
        case CSIDL_SYSTEM:
            return "/usr/bin";
        case CSIDL_PROGRAM_FILES:
            return "/opt";
        case CSIDL_PROFILE:
            return home;
        default:
            return {};
    }
}

std::string o_api::GetEnvDir(const std::string& name) const {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

void* o_api::Findwinrunning(const std::string&) const {
    return nullptr;
}

void o_api::taskbar_sh(int n) {
    if (n == 0 || n == 1) return;  // the desktop's panel is not the program's to hide
    ui::ShowMessage(
        "zeigt oder versteckt die Taskbar\r\nAufruf \"taskbar_sh 1\" = zeigen, \"taskbar_sh 0\" = "
        "verstecken");
}

int o_api::GetMenuFontSize() const {
    return g_menuFontPoints;
}

void o_api::SetMenuFontSize(int points) {
    if (points > 0) g_menuFontPoints = points;
}
