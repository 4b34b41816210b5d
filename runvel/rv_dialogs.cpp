// Message, input, file and folder dialogs through the dialog service.
#include <cstring>

#include "runvel.h"
#include "rv_gui.h"

namespace rv {
void copyOut(const std::string& s, char* buf, int capacity) {
    if (!buf || capacity <= 0) return;
    const size_t n = std::min(s.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
}

std::recursive_mutex& unattendedLock() {
    static std::recursive_mutex lock;
    return lock;
}
}  // namespace rv

namespace {

int message(const std::string& caption, const char* text, ui::TMsgDlgType type,
            ui::TMsgDlgButtons buttons) {
    return ui::MessageDlgCaption(caption.empty() ? ui::MsgDlgCaption(type) : caption, rv::str(text),
                                 type, buttons);
}

ui::TMsgDlgType iconType(int32_t icon) {
    switch (icon) {
        case RV_ICON_INFORMATION:
            return ui::mtInformation;
        case RV_ICON_WARNING:
            return ui::mtWarning;
        case RV_ICON_ERROR:
            return ui::mtError;
        case RV_ICON_CONFIRMATION:
            return ui::mtConfirmation;
        default:
            return ui::mtCustom;
    }
}

ui::TMsgDlgButtons buttonSet(int32_t b) {
    ui::TMsgDlgButtons r = 0;
    if (b & RV_BTN_OK) r |= ui::mbOK;
    if (b & RV_BTN_CANCEL) r |= ui::mbCancel;
    if (b & RV_BTN_YES) r |= ui::mbYes;
    if (b & RV_BTN_NO) r |= ui::mbNo;
    if (b & RV_BTN_ABORT) r |= ui::mbAbort;
    if (b & RV_BTN_RETRY) r |= ui::mbRetry;
    if (b & RV_BTN_IGNORE) r |= ui::mbIgnore;
    return r ? r : ui::mbOK;
}

int32_t fileDialog(bool save, const char* title, const char* filter, char* fileName,
                   int32_t capacity) {
    std::unique_ptr<ui::TOpenDialog> dlg;
    if (save)
        dlg = std::make_unique<ui::TSaveDialog>(nullptr);
    else
        dlg = std::make_unique<ui::TOpenDialog>(nullptr);
    dlg->Title = rv::str(title);
    dlg->Filter = rv::str(filter);
    dlg->FileName = rv::str(fileName);
    if (save)
        dlg->Options |= ui::ofOverwritePrompt;
    else
        dlg->Options |= ui::ofFileMustExist;
    if (!dlg->Execute()) return 0;
    rv::copyOut(dlg->FileName, fileName, capacity);
    return 1;
}

}  // namespace

MV_API void ErrDlg(const char* text) {
    rv::dialogExportVoid("ErrDlg", [&] { message({}, text, ui::mtError, ui::mbOK); });
}

MV_API void WarnDlg(const char* text) {
    rv::dialogExportVoid("WarnDlg", [&] { message({}, text, ui::mtWarning, ui::mbOK); });
}

MV_API void InfoDlg(const char* text) {
    rv::dialogExportVoid("InfoDlg", [&] { message({}, text, ui::mtInformation, ui::mbOK); });
}

MV_API int32_t CfmDlg(const char* text) {
    return rv::dialogExport<int32_t>(0, "CfmDlg", [&]() -> int32_t {
        return message({}, text, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes ? 1 : 0;
    });
}

MV_API int32_t AdMsgDlg(const char* caption, const char* text, int32_t icon, int32_t buttons) {
    return rv::dialogExport<int32_t>(RV_MR_NONE, "AdMsgDlg", [&]() -> int32_t {
        return message(rv::str(caption), text, iconType(icon), buttonSet(buttons));
    });
}

MV_API int32_t InputQuery(const char* caption, const char* prompt, char* value, int32_t capacity) {
    return rv::dialogExport<int32_t>(0, "InputQuery", [&]() -> int32_t {
        std::string v = rv::str(value);
        if (!ui::InputQuery(rv::str(caption), rv::str(prompt), v)) return 0;
        rv::copyOut(v, value, capacity);
        return 1;
    });
}

MV_API int32_t OpenDlg(const char* title, const char* filter, char* fileName, int32_t capacity) {
    return rv::guiExport<int32_t>(
        0, "OpenDlg", [&] { return fileDialog(false, title, filter, fileName, capacity); });
}

MV_API int32_t SaveDlg(const char* title, const char* filter, char* fileName, int32_t capacity) {
    return rv::guiExport<int32_t>(
        0, "SaveDlg", [&] { return fileDialog(true, title, filter, fileName, capacity); });
}

MV_API int32_t SelectDir(const char* caption, char* dir, int32_t capacity) {
    return rv::guiExport<int32_t>(0, "SelectDir", [&]() -> int32_t {
        std::string d = rv::str(dir);
        if (!ui::SelectDirectory(rv::str(caption), "", d)) return 0;
        rv::copyOut(d, dir, capacity);
        return 1;
    });
}
