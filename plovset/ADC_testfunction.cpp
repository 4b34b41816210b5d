// The older build's test button: how long the making of a diagram window takes.
#include <cstdio>
#include <string>

#include "ADC.h"
#include "Adc_diagrams.h"
#include "Globalvariables.h"
#include "dialogs.h"
#include "sys.h"
#include "toolwen.h"

namespace gv = Globalvariables;

void TMainForm::tbtnTestFunctionClick(ui::TObject*) {
    // Rewritten at every run; a folder that does not exist leaves the run without a file.
    const std::string path = gv::SdkWorkingFolder + "/download/tempDir/2901/test.txt";
    std::FILE* file = sys::openStream(sys::pathFromCp1252(path), false);
    TW_TimerStart();
    // The window is built hidden and not set up further; the one it replaces stays owned.
    auto* window = new TDiagramForm(nullptr);
    AdoptWindow(*window);
    DiagramForm = window;
    const double nanoseconds = TW_TimerEnd();
    const auto ms = static_cast<double>(static_cast<long double>(nanoseconds) * 1e-6L);
    if (file) {
        std::fprintf(file, "%.6f\n", ms);
        std::fclose(file);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.6fms", ms);
    ui::MessageBox(text, "elapsed time", ui::MB_OK);
}
