#pragma once
// The driver installation: the driver folder beside the program, its clean-up, the run of
// the outside installer zadic and the device name from the install file it leaves.

#include <cstdint>
#include <string>

namespace u_zadic {

// States; each is also the program's exit code.
enum : int32_t {
    stOk = 0,
    stNoDirectory = 1,
    stNoInstallFile = 2,
    stOpenError = 3,
    stReadError = 4,
    stNoAccess = 5,
    stNoDevice = 6,
    stNoAdmin = 7,
    stCannotDelete = 10,
    stCallError = 11,
    stException = 100,
};

// The result text of a state (state 0 without the device name).
std::string stateText(int32_t state);

// Run as root, the installer works only in a folder that nobody but root can change, and
// starts only a helper that nobody but root can change. Why folder (or helper, when given
// and present) fails that; empty when it holds or when not run as root.
std::string rootRefusal(const std::string& folder, const std::string& helper = {});

class Installer {
  public:
    // programFolder: the running program's folder, absolute, with a trailing separator.
    explicit Installer(const std::string& programFolder);

    const std::string& installFile() const { return installFile_; }
    const std::string& driverFolder() const { return driverFolder_; }

    // Removes the driver folder; stCannotDelete when the install file survives or the
    // folder is refused (rootRefusal).
    int32_t cleanUp();
    // Starts zadic from the program folder and waits for it; stCallError when refused.
    int32_t runZadic();
    // The device name from the install file; the state of the last line read.
    int32_t readDeviceName(std::string& name);
    // Clean-up, zadic and device name; the result line ("0: Ok, ..." and so on).
    int32_t install(std::string& resultLine);
    // Why the last step was refused (rootRefusal), empty when it was not.
    const std::string& refusal() const { return refusal_; }

  private:
    std::string programFolder_, driverFolder_, installFile_, refusal_;
};

}  // namespace u_zadic
