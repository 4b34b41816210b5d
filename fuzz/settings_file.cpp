// The main program's settings file, read as the settings view reads it at its making.
#include "tarnex_env.h"
#include "uf_main.h"
#include "uf_settings.h"

namespace {
std::string iniFile;
}

void fuzzInit() {
    tarnexSettings();
    mvtools::oreg->auto_open();
    iniFile = mvtools::oreg->ininame;
    mvtools::oreg->free();
    f_settings = ui::Application::CreateForm<Tf_settings>(nullptr);
}

void fuzzSeeds(const std::filesystem::path& dir) {
    f_settings->reg_write();
    fuzz::seedFrom(dir, "settings.ini", iniFile);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(iniFile, std::string_view(reinterpret_cast<const char*>(data), size));
    f_settings->reg_read();
    f_settings->get_values();
    return 0;
}
