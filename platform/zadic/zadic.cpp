// Stand-in for the outside driver installer: gives the boards' USB identifiers to the user
// session through a udev rule and leaves the driver information file that the installer
// program reads beside itself.
//
//   zadic --vid 0x0483 --pid 0x5740 [--usealldevices] [--noprompt]
//
// ZADIC_UDEV_RULES_DIR moves the rules folder (default /etc/udev/rules.d).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sys.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDeviceName = "USB Doppler Board";

// Writes the file under a name of its own beside it and renames it, so it is whole or absent.
// That name is always a new file: never an existing one, never through a link.
bool writeWhole(const fs::path& file, const std::string& text) {
    fs::path tmp = file;
    tmp += ".~" + std::to_string(::getpid());
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0)
        fd = ::open(tmp.c_str(), flags, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), file.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return false;
}

bool parseId(const std::string& text, unsigned& id) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end || v > 0xFFFF) return false;
    id = static_cast<unsigned>(v);
    return true;
}

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v);
    return buf;
}

void reloadUdev() {
    std::error_code ec;
    if (!fs::exists("/run/udev/control", ec)) return;  // udev does not run here
    for (const char* udevadm : {"/usr/bin/udevadm", "/bin/udevadm"}) {
        if (!fs::exists(udevadm, ec)) continue;
        sys::runProgram(udevadm, {"control", "--reload-rules"}, true);
        sys::runProgram(udevadm, {"trigger", "--action=add", "--subsystem-match=usb"}, true);
        return;
    }
}

int usage() {
    std::fprintf(stderr, "usage: zadic --vid <id> --pid <id> [--usealldevices] [--noprompt]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned vid = 0, pid = 0;
    bool haveVid = false, havePid = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--vid" || a == "--pid") && i + 1 < argc) {
            const bool ok = parseId(argv[++i], a == "--vid" ? vid : pid);
            if (!ok) return usage();
            (a == "--vid" ? haveVid : havePid) = true;
        } else if (a != "--usealldevices" && a != "--noprompt") {
            return usage();
        }
    }
    if (!haveVid || !havePid) return usage();

    // As root it writes beside itself only where nobody but root can change anything.
    if (::geteuid() == 0) {
        if (const std::string why = sys::othersCanChange(sys::programDir(), 0, true);
            !why.empty()) {
            std::fprintf(stderr, "zadic: refused to run as root: %s\n", why.c_str());
            return 4;
        }
    }
    const char* env = std::getenv("ZADIC_UDEV_RULES_DIR");
    const fs::path rules = env && *env ? fs::path(env) : fs::path("/etc/udev/rules.d");
    const std::string v = hex4(vid), p = hex4(pid);
    const fs::path rule = rules / ("70-usb-" + v + "-" + p + ".rules");
    const std::string ruleText = "# " + std::string(kDeviceName) + " " + v + ":" + p +
                                 ", written by zadic\n"
                                 "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"" +
                                 v + "\", ATTR{idProduct}==\"" + p +
                                 "\", MODE=\"0660\", TAG+=\"uaccess\"\n";
    if (!writeWhole(rule, ruleText)) {
        std::fprintf(stderr, "zadic: cannot write %s: %s\n", rule.c_str(), std::strerror(errno));
        return 2;
    }
    reloadUdev();

    const fs::path driver = sys::programDir() / "usb_driver";
    std::error_code ec;
    fs::create_directories(driver, ec);
    const std::string id = "VID_" + v + "&PID_" + p;
    const std::string inf =
        "; libusb_device.inf\r\n"
        "[Version]\r\n"
        "Signature = \"$Windows NT$\"\r\n"
        "Class = \"Universal Serial Bus devices\"\r\n"
        "Provider = \"zadic\"\r\n"
        "\r\n"
        "[Strings]\r\n"
        "DeviceName = \"" +
        std::string(kDeviceName) +
        "\"\r\n"
        "DeviceID = \"" +
        id +
        "\"\r\n"
        "UdevRule = \"" +
        rule.string() + "\"\r\n";
    if (ec || !writeWhole(driver / "libusb_device.inf", inf)) {
        std::fprintf(stderr, "zadic: cannot write the driver information file in %s\n",
                     driver.c_str());
        return 3;
    }
    return 0;
}
