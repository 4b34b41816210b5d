// The Gauss window's ".hst" import ("import OPT"), then the refresh over the imported source and
// the import switched off again.
#include "dialogs.h"
#include "gauss_dll.h"
#include "tarnex_env.h"
#include "uf_gausshist.h"

namespace {
// Three channels of 200 classes of 10 µm, as a loaded measurement hands them in.
void source() {
    std::vector<float> x(203), y(203);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = float(10 * i + 5);
        y[i] = float((i * 7919) % 50);
    }
    for (int k = 1; k <= 3; ++k)
        gauss_setsource(k, 200, 0x1000 * k, x.data(), y.data(), int32_t(x.size()));
}
}  // namespace

void fuzzInit() {
    tarnexSettings();
    gauss_create();
    gauss_setcallbackproc(&source);
}

void fuzzSeeds(const std::filesystem::path& dir) {
    f_gauss->b_refreshClick();
    const std::string name = (fuzz::workDir() / "export.hst").string();
    ui::Responder::Push(ui::DialogAnswer::Value(name));
    f_gauss->b_exportClick();
    fuzz::seedFrom(dir, "export.hst", name);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::inputFile(data, size, "input.hst").string();
    ui::Responder::Push(ui::DialogAnswer::Value(file));
    f_gauss->b_importClick();
    if (impact) {
        f_gauss->b_refreshClick();
        f_gauss->cb_import->SetChecked(false);
        f_gauss->cb_importClick();
    }
    ui::Responder::Reset();
    ui::Responder::SetHandler([](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
        return std::nullopt;
    });
    return 0;
}
