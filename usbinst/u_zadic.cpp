#include "u_zadic.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "mv_api.h"
#include "mv_files.h"
#include "mv_ostrings.h"
#include "sys.h"

namespace fs = std::filesystem;

namespace u_zadic {

std::string stateText(int32_t state) {
    switch (state) {
        case stOk:
            return "Ok, installation successfull: ";
        case stNoDirectory:
            return "No driver installed, no install directory, no device found";
        case stNoInstallFile:
            return "No driver installed, no install file, no device found";
        case stOpenError:
            return "Error opening install file";
        case stReadError:
            return "Error reading install file";
        case stNoAccess:
            return "No access reading install file";
        case stNoDevice:
            return "No device found";
        case stNoAdmin:
            return "for driver installation you need admin access";
        case stCannotDelete:
            return "No access to the install file";
        case stCallError:
            return "Error calling installation";
        default:
            return "";
    }
}

std::string rootRefusal(const std::string& folder, const std::string& helper) {
    if (::geteuid() != 0) return {};
    std::string why = sys::othersCanChange(sys::pathFromCp1252(folder), 0, true);
    std::error_code ec;
    if (why.empty() && !helper.empty() && fs::exists(sys::pathFromCp1252(helper), ec))
        why = sys::othersCanChange(sys::pathFromCp1252(helper), 0, true);
    if (why.empty()) return {};
    return "refused to run as root: " + why + " (install it where only root can change it)";
}

Installer::Installer(const std::string& programFolder) : programFolder_(programFolder) {
    // The clean-up runs elevated: never on a folder that is not known for certain.
    if (programFolder_.empty() || programFolder_.front() != '/' || programFolder_.back() != '/')
        throw std::invalid_argument("program folder unknown: " + programFolder_);
    driverFolder_ = programFolder_ + "usb_driver/";
    installFile_ = driverFolder_ + "libusb_device.inf";
}

int32_t Installer::cleanUp() {
    refusal_ = rootRefusal(programFolder_);
    if (!refusal_.empty()) return stCannotDelete;
    std::error_code ec;
    // Through the file system, not a shell; a link named usb_driver goes, not its target.
    fs::remove_all(sys::pathFromCp1252(programFolder_ + "usb_driver"), ec);
    const fs::path inf = sys::pathFromCp1252(installFile_);
    if (fs::exists(inf, ec)) fs::remove(inf, ec);
    return fs::exists(inf, ec) ? stCannotDelete : stOk;
}

int32_t Installer::runZadic() {
    refusal_ = rootRefusal(programFolder_, programFolder_ + "zadic");
    if (!refusal_.empty()) return stCallError;
    try {
        // By absolute path only: no search path for a program that runs elevated.
        o_api api;
        api.RunProc({programFolder_ + "zadic", "--vid", "0x0483", "--pid", "0x5740",
                     "--usealldevices", "--noprompt"},
                    5, true);
    } catch (...) {
        return stCallError;
    }
    return stOk;
}

int32_t Installer::readDeviceName(std::string& name) {
    name.clear();
    std::error_code ec;
    if (!fs::is_directory(sys::pathFromCp1252(driverFolder_), ec)) return stNoDirectory;
    if (!fs::exists(sys::pathFromCp1252(installFile_), ec)) return stNoInstallFile;
    std::ifstream in(sys::pathFromCp1252(installFile_), std::ios::binary);
    if (!in) return stOpenError;
    ostring_tool s;
    int32_t state = stOk;
    while (in.peek() != std::char_traits<char>::eof()) {
        state = stOk;
        std::string line;
        try {
            std::getline(in, line);
            if (in.bad()) {
                state = stReadError;
                continue;
            }
        } catch (...) {
            state = stNoAccess;
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = s.del_char('\0', line);
        if (ansiUpperCase(line).find("DEVICENAME") == std::string::npos) continue;
        std::string rest = line;
        o_fchar::get_next(rest, '=');  // everything after the first "="
        name = s.onlyerlaubt(rest);
        break;
    }
    return state;
}

int32_t Installer::install(std::string& resultLine) {
    // A refused folder is not even cleaned up.
    refusal_ = rootRefusal(programFolder_);
    int32_t state = refusal_.empty() ? cleanUp() : stCallError;
    std::string name;
    if (state == stOk) state = runZadic();
    if (state == stOk) state = readDeviceName(name);
    if (state == stOk && name.empty()) state = stNoDevice;
    resultLine = std::to_string(state) + ": " + stateText(state) + (state == stOk ? name : "");
    return state;
}

}  // namespace u_zadic
