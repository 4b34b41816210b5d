#pragma once
// The Qt 6 view of the form layer. After install() every model form that is shown appears as
// a Qt window built from its component tree; both sides stay in step, model timers and posted
// calls run from the Qt event loop, and dialogs without a scripted answer are Qt dialogs.

#include <string>
#include <vector>

#include "forms.h"

class QWidget;

namespace ui_qt {

// Creates the QApplication when there is none (with the given arguments, or the program
// name only) and installs the view. Safe to call again.
UI_API void install(int argc = 0, char** argv = nullptr);
// Removes the view: shown windows close; the model runs headless again.
UI_API void uninstall();
UI_API bool installed();

// The widget that shows a control (null when it is not shown).
UI_API QWidget* widgetOf(const ui::TControl* c);
// Writes a shown form as PNG; false when it is not shown or the file cannot be written.
UI_API bool savePng(ui::TForm* form, const std::string& fileName);
// The labels, check boxes, radio buttons and buttons of a shown form whose caption does not fit
// its control at the control's font, one line each: the control, its caption, the room it needs
// and the room it has. Empty when everything fits (or the form is not shown).
UI_API std::vector<std::string> clippedCaptions(const ui::TForm* form);

}  // namespace ui_qt
