// "PlovkitAccess.ini" beside the host program: the window functions' access code.
#include <string>

#include "ADC_detail.h"
#include "fuzz_support.h"
#include "inifiles.h"

namespace sdkui {
// Declared by hand, so this signature must be kept in step with the definition.
std::string AccessCode();
}

void fuzzInit() {
    adc::HostFolderOverride() = fuzz::workDir().string();
}

void fuzzSeeds(const std::filesystem::path& dir) {
    const std::filesystem::path f = fuzz::workDir() / "seed.ini";
    {
        // The inner block destroys the ini object before seedFrom is handed the file.
        ui::TIniFile ini(f.string());
        ini.WriteString("UiFunction", "AccessCode", "1234");
        ini.UpdateFile();
    }
    fuzz::seedFrom(dir, "PlovkitAccess.ini", f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file must be written first; the returned code is dropped, as any string is acceptable.
    fuzz::inputFile(data, size, "PlovkitAccess.ini");
    (void)sdkui::AccessCode();
    return 0;
}
