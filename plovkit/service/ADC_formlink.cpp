// The windows' way to the service main form: the entries of their form link.
#include "ADC.h"
#include "FormLink.h"

namespace sdkwin {

namespace {

constexpr FormLink kFormLink{
    .acquiring = [] { return MainForm && MainForm->AcquisitionFlag.load() > 0; },
    .readingButtons =
        [](bool& start, bool& stop) {
            TMainForm* m = MainForm;
            if (!m) return false;
            start = m->tbtnStartReadingData.Enabled();
            stop = m->tbtnStopReadingData.Enabled();
            return true;
        },
    .startReading =
        [](ui::TObject* sender) {
            if (MainForm) MainForm->btnReadRawDataClick(sender);
        },
    .stopReading =
        [](ui::TObject* sender) {
            if (MainForm) MainForm->btnStopReadRawDataClick(sender);
        },
    .openDialog = []() -> ui::TOpenDialog* { return MainForm ? &MainForm->OpenDialog : nullptr; },
    .clearRawDataBuffers =
        [] {
            if (MainForm) MainForm->ClearRawDataBuffers();
        },
    .processRawFrame =
        [](uint8_t board) {
            if (MainForm) MainForm->ProcessRawFrame(board);
        },
    .arrangeBoardScopes =
        [] {
            if (MainForm) MainForm->ArrangeBoardScopes();
        },
    .setStatusPanelText =
        [](const std::string& text, int32_t panel) {
            if (MainForm) MainForm->SetStatusPanelText(text, panel);
        },
    .refreshAll =
        [](ui::TObject* sender) {
            if (MainForm) MainForm->RefreshAll(sender);
        },
    .exit =
        [](ui::TObject* sender) {
            if (MainForm) MainForm->btnExitClick(sender);
        },
};

// Filled when the form's layer is loaded, before any window exists.
[[maybe_unused]] const bool kLinked = (formLink = kFormLink, true);

}  // namespace

}  // namespace sdkwin
