// What the SDK's windows ask of the service main form, without knowing it: the form's layer
// fills the entries when it is loaded. Every call does nothing (or answers false or null) while no
// form is there.
#pragma once

#include <cstdint>
#include <string>

#include "forms.h"

namespace sdkwin {

struct FormLink {
    // Raw data is being read.
    bool (*acquiring)() = nullptr;
    // Whether the form's start and stop buttons for reading raw data are enabled; false when
    // there is no form.
    bool (*readingButtons)(bool& startEnabled, bool& stopEnabled) = nullptr;
    void (*startReading)(ui::TObject* sender) = nullptr;
    void (*stopReading)(ui::TObject* sender) = nullptr;
    // The form's file open dialog.
    ui::TOpenDialog* (*openDialog)() = nullptr;
    void (*clearRawDataBuffers)() = nullptr;
    void (*processRawFrame)(uint8_t board) = nullptr;
    void (*arrangeBoardScopes)() = nullptr;
    void (*setStatusPanelText)(const std::string& text, int32_t panel) = nullptr;
    void (*refreshAll)(ui::TObject* sender) = nullptr;
    void (*exit)(ui::TObject* sender) = nullptr;
};

extern FormLink formLink;

inline bool FormAcquiring() {
    return formLink.acquiring && formLink.acquiring();
}
inline bool FormReadingButtons(bool& startEnabled, bool& stopEnabled) {
    return formLink.readingButtons && formLink.readingButtons(startEnabled, stopEnabled);
}
inline void FormStartReading(ui::TObject* sender) {
    if (formLink.startReading) formLink.startReading(sender);
}
inline void FormStopReading(ui::TObject* sender) {
    if (formLink.stopReading) formLink.stopReading(sender);
}
inline ui::TOpenDialog* FormOpenDialog() {
    return formLink.openDialog ? formLink.openDialog() : nullptr;
}
inline void FormClearRawDataBuffers() {
    if (formLink.clearRawDataBuffers) formLink.clearRawDataBuffers();
}
inline void FormProcessRawFrame(uint8_t board) {
    if (formLink.processRawFrame) formLink.processRawFrame(board);
}
inline void FormArrangeBoardScopes() {
    if (formLink.arrangeBoardScopes) formLink.arrangeBoardScopes();
}
inline void FormSetStatusPanelText(const std::string& text, int32_t panel) {
    if (formLink.setStatusPanelText) formLink.setStatusPanelText(text, panel);
}
inline void FormRefreshAll(ui::TObject* sender) {
    if (formLink.refreshAll) formLink.refreshAll(sender);
}
inline void FormExit(ui::TObject* sender) {
    if (formLink.exit) formLink.exit(sender);
}

}  // namespace sdkwin
