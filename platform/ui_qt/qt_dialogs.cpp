// The view's dialogs: messages, input, files, folders and colours as Qt dialogs.

#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <utility>

#include "qt_painter.h"
#include "qt_print.h"
#include "qt_view.h"

namespace ui_qt {

namespace {

ui::DialogAnswer messageBox(const ui::DialogRequest& r) {
    ui::DialogAnswer a;
    QMessageBox::Icon icon = r.type == ui::mtWarning        ? QMessageBox::Warning
                             : r.type == ui::mtError        ? QMessageBox::Critical
                             : r.type == ui::mtInformation  ? QMessageBox::Information
                             : r.type == ui::mtConfirmation ? QMessageBox::Question
                                                            : QMessageBox::NoIcon;
    QMessageBox box(icon, toQt(r.caption), lf(r.text));
    // A box waits for its answer: it lies in front of every window, the notices that stay on
    // top too ("Program starting").
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    static const std::pair<uint32_t, std::pair<QMessageBox::StandardButton, int>> map[] = {
        {ui::mbYes, {QMessageBox::Yes, ui::mrYes}},
        {ui::mbNo, {QMessageBox::No, ui::mrNo}},
        {ui::mbOK, {QMessageBox::Ok, ui::mrOk}},
        {ui::mbCancel, {QMessageBox::Cancel, ui::mrCancel}},
        {ui::mbAbort, {QMessageBox::Abort, ui::mrAbort}},
        {ui::mbRetry, {QMessageBox::Retry, ui::mrRetry}},
        {ui::mbIgnore, {QMessageBox::Ignore, ui::mrIgnore}},
        {ui::mbAll, {QMessageBox::YesToAll, ui::mrAll}},
        {ui::mbNoToAll, {QMessageBox::NoToAll, ui::mrNoToAll}},
        {ui::mbYesToAll, {QMessageBox::YesToAll, ui::mrYesToAll}},
        {ui::mbHelp, {QMessageBox::Help, ui::mrHelp}},
        {ui::mbClose, {QMessageBox::Close, ui::mrClose}}};
    QMessageBox::StandardButtons sb;
    for (auto& [bit, v] : map)
        if (r.buttons & bit) sb |= v.first;
    box.setStandardButtons(sb ? sb : QMessageBox::Ok);
    // Once it is shown, also in front of a window of the program that fills the screen.
    QTimer::singleShot(0, &box, [&box] { inFrontOfTheProgram(&box); });
    int res = box.exec();
    a.result = ui::mrCancel;
    for (auto& [bit, v] : map)
        if (res == v.first) a.result = v.second;
    return a;
}

ui::DialogAnswer inputBox(const ui::DialogRequest& r) {
    ui::DialogAnswer a;
    QInputDialog box;
    box.setWindowTitle(toQt(r.caption));
    box.setLabelText(toQt(r.text));
    box.setTextValue(toQt(r.value));
    // The window's title bar cuts a caption wider than the box (with room for its buttons).
    QFont title = box.font();
    title.setBold(true);
    box.setMinimumWidth(QFontMetrics(title).horizontalAdvance(box.windowTitle()) + 160);
    const bool ok = box.exec() == QDialog::Accepted;
    a.result = ok ? ui::mrOk : ui::mrCancel;
    a.value = ok ? fromQt(box.textValue()) : std::string();
    return a;
}

ui::DialogAnswer fileDialog(const ui::DialogRequest& r) {
    ui::DialogAnswer a;
    // "Text (*.txt)|*.txt|All|*.*" becomes "Text (*.txt) (*.txt);;All (*.*)".
    ui::TStringList parts;
    parts.SetDelimiter('|');
    parts.SetStrictDelimiter(true);
    parts.SetDelimitedText(r.filter);
    QStringList filters;
    for (int i = 0; i + 1 < parts.Count(); i += 2)
        filters << toQt(parts[i]) + " (" + toQt(ui::StringReplaceAll(parts[i + 1], ";", " ")) + ")";
    QString dir = toQt(r.initialDir.empty() ? r.value : r.initialDir + "/" + r.value);
    if (r.kind == ui::DialogKind::SaveFile) {
        QString chosen = r.filterIndex >= 1 && r.filterIndex <= filters.size()
                             ? filters[r.filterIndex - 1]
                             : QString();
        QString f = QFileDialog::getSaveFileName(nullptr, toQt(r.caption), dir, filters.join(";;"),
                                                 &chosen);
        a.result = f.isEmpty() ? ui::mrCancel : ui::mrOk;
        a.value = fromQt(f);
        a.filterIndex = int(filters.indexOf(chosen)) + 1;
    } else if (r.multiSelect) {
        QStringList fl =
            QFileDialog::getOpenFileNames(nullptr, toQt(r.caption), dir, filters.join(";;"));
        a.result = fl.isEmpty() ? ui::mrCancel : ui::mrOk;
        for (const auto& f : fl) a.files.push_back(fromQt(f));
    } else {
        QString f = QFileDialog::getOpenFileName(nullptr, toQt(r.caption), dir, filters.join(";;"));
        a.result = f.isEmpty() ? ui::mrCancel : ui::mrOk;
        a.value = fromQt(f);
    }
    return a;
}

ui::DialogAnswer folderDialog(const ui::DialogRequest& r) {
    ui::DialogAnswer a;
    QString d = QFileDialog::getExistingDirectory(nullptr, toQt(r.caption),
                                                  toQt(r.value.empty() ? r.initialDir : r.value));
    a.result = d.isEmpty() ? ui::mrCancel : ui::mrOk;
    a.value = fromQt(d);
    return a;
}

ui::DialogAnswer colorDialog(const ui::DialogRequest& r) {
    ui::DialogAnswer a;
    QColor c = QColorDialog::getColor(toQColor(r.color), nullptr, toQt(r.caption));
    a.result = c.isValid() ? ui::mrOk : ui::mrCancel;
    a.color = c.isValid() ? fromQColor(c) : r.color;
    return a;
}

}  // namespace

std::optional<ui::DialogAnswer> QtView::ShowDialog(const ui::DialogRequest& r) {
    switch (r.kind) {
        case ui::DialogKind::Message:
            return messageBox(r);
        case ui::DialogKind::Input:
            return inputBox(r);
        case ui::DialogKind::OpenFile:
        case ui::DialogKind::SaveFile:
            return fileDialog(r);
        case ui::DialogKind::Folder:
            return folderDialog(r);
        case ui::DialogKind::Color:
            return colorDialog(r);
        case ui::DialogKind::Form:
            return std::nullopt;
        case ui::DialogKind::PrintSetup:
            return printSetupDialog(r);
    }
    return std::nullopt;
}

}  // namespace ui_qt
