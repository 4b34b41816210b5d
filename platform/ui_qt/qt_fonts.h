#pragma once
// The fonts the forms were laid out for, shown with installed fonts of the same character
// widths, so that captions keep the room the forms give them.

#include <QString>

namespace ui_qt {

// Makes the fonts that lie outside the system's font folders known to Qt (once; needs the
// application object).
void loadFormFonts();
// The installed family that shows a form's font name; names without a stand-in stay as they are.
QString formFamily(const QString& name);

}  // namespace ui_qt
