// The header and raw explorer of the SDK's windows: any file opened, its first bytes selected
// and shown through the data converter.
#include "HdrRawDataExplorer.h"
#include "dialogs.h"
#include "forms.h"
#include "fuzz_support.h"
#include "rawgen.h"

void fuzzInit() {
    ui::Application::SetGuiThread();
}

void fuzzSeeds(const std::filesystem::path& dir) {
    const std::filesystem::path f = fuzz::workDir() / "seed.rawvo3";
    if (rawgen::writeRawFile(f, rawgen::Scene::demo(), rawgen::Layout::firmware7(), 1))
        fuzz::seedFrom(dir, "one_frame.rawvo3", f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::inputFile(data, size, "input.bin").string();
    TFormHdrRawExplorer f(nullptr);
    ui::Responder::Push(ui::DialogAnswer::Value(file));
    f.btnOpenFileClick(nullptr);
    f.cbShowDataConverter.SetChecked(true);
    for (int32_t width : {1, 2, 4, 8}) {
        f.FrameHexViewer.HexGrid.SetSelection({1, 1, width, 1});
        f.UpdateClick(nullptr);
    }
    ui::Responder::Reset();
    return 0;
}
