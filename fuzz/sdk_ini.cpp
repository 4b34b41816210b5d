// The SDK's settings file beside the host: the windows made over it, the service window shown
// (its position, size and mode read back), closed and destroyed, as DSK_Init and DSK_Deinit do.
#include "ADC.h"
#include "ADC_detail.h"
#include "Globalvariables.h"
#include "SdkWindows.h"
#include "dialogs.h"
#include "forms.h"
#include "fuzz_support.h"
#include "sdk_traits.h"

namespace {
std::filesystem::path iniFile() {
    return fuzz::workDir() / sdktraits::kIniFile;
}
}  // namespace

void fuzzInit() {
    ui::Application::SetGuiThread();
    ui::Responder::SetHandler([](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
        return std::nullopt;
    });
    adc::HostFolderOverride() = fuzz::workDir().string();
    Globalvariables::QuietFlag = true;
    Globalvariables::FirmwareIdentity = 5;
    Globalvariables::InitGlobalVariables();
}

void fuzzSeeds(const std::filesystem::path& dir) {
    // The file the windows write at their first close.
    CreateSdkWindows();
    MainForm->Show();
    MainForm->Close();
    DestroySdkWindows();
    fuzz::seedFrom(dir, "settings.ini", iniFile());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(iniFile(), std::string_view(reinterpret_cast<const char*>(data), size));
    CreateSdkWindows();
    MainForm->Show();
    ui::Application::ProcessMessages();
    DestroySdkWindows();
    return 0;
}
