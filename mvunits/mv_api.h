#pragma once
// Access to the operating system: starting programs (always with an argument vector, never
// through a shell), elevated and other-account starts through the platform's own means,
// log-off, shutdown, reboot and hibernation through the session and power manager.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Exit flags of ExWindows (the values the program passes).
enum : uint16_t {
    EWX_LOGOFF = 0x00,
    EWX_SHUTDOWN = 0x01,
    EWX_REBOOT = 0x02,
    EWX_FORCE = 0x04,
    EWX_POWEROFF = 0x08,
    EWX_FORCEIFHUNG = 0x10,
};

// Show modes (the program passes 0 hidden and 1 normal; they have no effect here).
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

// Special folder identifiers understood by GetSpecialFolderPath.
enum : int {
    CSIDL_DESKTOP = 0x00,
    CSIDL_PERSONAL = 0x05,
    CSIDL_APPDATA = 0x1A,
    CSIDL_LOCAL_APPDATA = 0x1C,
    CSIDL_COMMON_APPDATA = 0x23,
    CSIDL_WINDOWS = 0x24,
    CSIDL_SYSTEM = 0x25,
    CSIDL_PROGRAM_FILES = 0x26,
    CSIDL_PROFILE = 0x28,
};

using CommandLine = std::vector<std::string>;  // program, then its arguments

// The power request an exit-flag word stands for.
enum class ExitRequest { LogOff, Shutdown, Reboot };
ExitRequest exitRequestOf(uint16_t flags);

// The address of function in library (loaded now when it is not loaded yet), or none.
void* LinkAPI(const std::string& library, const std::string& function);
// 2 running as the administrator (root), 1 a member of the administrators' group
// (sudo, wheel or admin) without its rights, 0 otherwise.
int QueryPrivilegeLevel(bool UseThreadToken);
// The administrators' group of the machine, none when it has none.
std::optional<unsigned> GetAdminSid();

class o_api {
  public:
    int* procid = nullptr;

    bool shell(const std::string& target, int show, bool wait);
    int RunProcess(const CommandLine& command, int show, bool wait, int* procid);
    bool RunProc(const CommandLine& command, int show, bool wait);
    int RunProc3(const CommandLine& command, int show, bool wait);
    // The error number of a failed start, 0 when the program was started.
    int CallProc(const CommandLine& command, int show, bool wait);
    int RunProc2(const std::string& title, const CommandLine& command, int show, bool wait);
    // Starts the program with administrator rights through the polkit agent.
    bool RunAsAdmin(void* window, const std::string& file, const CommandLine& parameters);
    // Starts program under the local account user; the password is never put on a command
    // line: the own account starts directly, another one through the polkit agent.
    int CreateProcessAsLogon(const std::string& user, const std::string& password,
                             const std::string& program, const std::string& arguments);
    std::string make_batchdat(const std::string& name, const std::string& text);
    // Runs the command and reports a failure in a message box; true when the code is 0.
    bool callProg(const CommandLine& command, bool wait);
    bool callProg2(const CommandLine& command, int show, bool wait);

    bool ExWindows(uint16_t flags);
    bool SetSuspendState(bool hibernate, bool force, bool disable_wake);
    int isadmin() { return QueryPrivilegeLevel(false); }
    bool check_params(const std::string& text) const;
    static bool check_params(const std::string& text, const std::vector<std::string>& argv);
    std::string GetWinDir() const;
    std::string GetWinDrive() const;
    std::string GetSpecialFolderPath(int id) const;
    std::string GetEnvDir(const std::string& name) const;
    // Top-level windows of other programs are not visible to a program here: none.
    void* Findwinrunning(const std::string& text) const;
    void taskbar_sh(int n);
    int GetMenuFontSize() const;
    void SetMenuFontSize(int points);

    // The command line of the process (program name first).
    static std::vector<std::string> processArguments();

  private:
    bool runMessage(const CommandLine& command, int code, bool withExceptions);
};
