// The report template file: read as the report reads it before a print, then drawn into the
// preview's and the PDF file's pages; a template read back is written again and must read back
// the same.
#include "forms.h"
#include "fuzz_support.h"
#include "uf_report.h"

void fuzzInit() {
    ui::Application::SetGuiThread();
}

void fuzzSeeds(const std::filesystem::path& dir) {
    // The built-in template as the report saves it.
    const std::filesystem::path f = fuzz::workDir() / "seed.rpt";
    if (!report::save(report::builtin(), f.string())) std::abort();
    fuzz::seedFrom(dir, "builtin.rpt", f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    report::Template t;
    if (!report::load(fuzz::inputFile(data, size, "input.rpt").string(), t)) return 0;
    (void)report::render(t, "29.12.2026");
    const std::string text = report::to_text(t);
    report::Template again;
    if (!report::from_text(text, again) || report::to_text(again) != text) std::abort();
    return 0;
}
