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
// Mark-up of the forms' HTML texts for Qt's rich text: a FONT tag's face is mapped as above,
// a size above 7 is in points and a colour may be a colour constant's name ("clRed").
QString htmlForQt(const QString& html);

}  // namespace ui_qt
