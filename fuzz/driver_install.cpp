// The driver installer's install file, the one input it reads: the file the outside installer
// leaves in the driver folder, read for the device name, and the result line made of it.
#include <filesystem>

#include "fuzz_support.h"
#include "u_zadic.h"

namespace fs = std::filesystem;

void fuzzInit() {
    fs::create_directories(fuzz::workDir() / "usb_driver");
}

void fuzzSeeds(const fs::path& dir) {
    // An install file as the installer writes one, and one that names no device.
    fuzz::seed(dir, "libusb_device.inf",
               "[Version]\r\nSignature = \"$Windows NT$\"\r\n[Strings]\r\n"
               "DeviceName = \"STM32 Virtual COM Port\"\r\nDeviceID = \"VID_0483&PID_5740\"\r\n");
    fuzz::seed(dir, "no_device.inf", "Device Name = x\nName = y\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    u_zadic::Installer installer(fuzz::workDir().string() + "/");
    fuzz::writeFile(installer.installFile(),
                    std::string_view(reinterpret_cast<const char*>(data), size));
    std::string name;
    const int32_t state = installer.readDeviceName(name);
    (void)u_zadic::stateText(state);
    return 0;
}
