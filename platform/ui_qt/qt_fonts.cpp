#include "qt_fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <array>
#include <filesystem>
#include <mutex>

namespace ui_qt {

namespace {

// Debian's fonts-wine keeps its Tahoma in Wine's own folder, not among the system fonts.
constexpr std::array<const char*, 2> kPrivateFonts = {"/usr/share/wine/fonts/tahoma.ttf",
                                                      "/usr/share/wine/fonts/tahomabd.ttf"};

struct StandIn {
    const char* name;
    const char* family;
};
// Liberation Sans and Mono have the widths of Arial (and so Helvetica) and Courier New; Wine's
// Tahoma those of Tahoma. Segoe UI has no free twin: Tahoma, its forerunner, is the nearest.
constexpr StandIn kStandIns[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Tahoma", "Tahoma"},
    {"Segoe UI", "Tahoma"},
    {"Times New Roman", "Liberation Serif"},
};

}  // namespace

void loadFormFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* file : kPrivateFonts) {
            std::error_code ec;
            if (std::filesystem::exists(file, ec))
                QFontDatabase::addApplicationFont(QString::fromUtf8(file));
        }
    });
}

QString formFamily(const QString& name) {
    const QString n = name.trimmed();
    for (const StandIn& s : kStandIns)
        if (n.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.family);
    return n;
}

}  // namespace ui_qt
