#include "qt_fonts.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <filesystem>
#include <mutex>

#include "ui_types.h"

namespace ui_qt {

namespace {

// Debian's fonts-wine keeps its Tahoma in Wine's own folder, not among the system fonts. Its
// bold face is not loaded: it carries the regular outlines with the bold advances, so its text
// is thin and loose, with a blank's gap after every "/". Bold is emboldened from the regular.
constexpr std::array<const char*, 1> kPrivateFonts = {"/usr/share/wine/fonts/tahoma.ttf"};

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

struct NamedColor {
    const char* name;
    ui::TColor color;
};
constexpr NamedColor kColors[] = {
    {"clBlack", ui::clBlack},
    {"clMaroon", ui::clMaroon},
    {"clGreen", ui::clGreen},
    {"clOlive", ui::clOlive},
    {"clNavy", ui::clNavy},
    {"clPurple", ui::clPurple},
    {"clTeal", ui::clTeal},
    {"clGray", ui::clGray},
    {"clSilver", ui::clSilver},
    {"clRed", ui::clRed},
    {"clLime", ui::clLime},
    {"clYellow", ui::clYellow},
    {"clBlue", ui::clBlue},
    {"clFuchsia", ui::clFuchsia},
    {"clAqua", ui::clAqua},
    {"clWhite", ui::clWhite},
    {"clMoneyGreen", ui::clMoneyGreen},
    {"clSkyBlue", ui::clSkyBlue},
    {"clCream", ui::clCream},
    {"clMedGray", ui::clMedGray},
};

QString cssColor(const QString& value) {
    for (const NamedColor& c : kColors)
        if (value.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::asprintf("#%02x%02x%02x", ui::GetRValue(c.color),
                                     ui::GetGValue(c.color), ui::GetBValue(c.color));
    return value;
}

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

QString htmlForQt(const QString& html) {
    static const QRegularExpression font(QStringLiteral("<font\\b([^>]*)>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("(\\w+)\\s*=\\s*(\"[^\"]*\"|\\S+)"));
    QString out;
    qsizetype from = 0;
    for (auto m = font.globalMatch(html); m.hasNext();) {
        const QRegularExpressionMatch tag = m.next();
        out += html.mid(from, tag.capturedStart() - from);
        from = tag.capturedEnd();
        QString rewritten = QStringLiteral("<font");
        for (auto a = attribute.globalMatch(tag.captured(1)); a.hasNext();) {
            const QRegularExpressionMatch at = a.next();
            const QString key = at.captured(1).toLower();
            QString value = at.captured(2);
            if (value.startsWith('"')) value = value.mid(1, value.size() - 2);
            if (key == QLatin1String("face")) value = formFamily(value);
            if (key == QLatin1String("color")) value = cssColor(value);
            // Sizes above the seven HTML sizes are points, as the forms' HTML texts use them.
            if (key == QLatin1String("size") && value.toInt() > 7)
                rewritten += " style=\"font-size:" + value + "pt\"";
            else
                rewritten += " " + key + "=\"" + value + "\"";
        }
        out += rewritten + ">";
    }
    out += html.mid(from);
    return out;
}

}  // namespace ui_qt
