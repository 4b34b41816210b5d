// The diagram window's settings in the SDK's settings file, read as the window reads them.
#include "RvIniFile.h"
#include "ScopeBase.h"
#include "fuzz_support.h"

void fuzzInit() {}

void fuzzSeeds(const std::filesystem::path& dir) {
    const std::filesystem::path f = fuzz::workDir() / "seed.ini";
    TRvIniFile ini(nullptr);
    ini.SetFileName(f.string());
    TScopeBase scope(nullptr);
    scope.SetIniFile(&ini);
    // The section must match the one the target reads, or the seed's keys would lie where ReadIni
    // does not look.
    scope.SetIniSection("Diagram1");
    scope.ExportDataPath = "exports";
    scope.WriteIni();
    fuzz::seedFrom(dir, "diagram.ini", f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path f = fuzz::inputFile(data, size, "input.ini");
    TRvIniFile ini(nullptr);
    ini.SetFileName(f.string());
    // The scope keeps a pointer to ini, so ini is declared first and destroyed last. Both are new
    // for each input.
    TScopeBase scope(nullptr);
    scope.SetIniFile(&ini);
    scope.SetIniSection("Diagram1");
    scope.ReadIni();
    // The scale is applied after ReadIni so that it works on the input's values.
    scope.ApplyXYScale();
    return 0;
}
