// A status bar's panel. A live status line gets a new text with every frame; as rich text each
// one is parsed into a document and laid out again. A text that is one font tag around plain
// words is drawn here from a text layout made once per text, the same lines at the same places.

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextLayout>
#include <cmath>
#include <optional>

#include "qt_view.h"

namespace ui_qt {

namespace {

// The words of `<font face="..." style="font-size:Npt">words</font>` (the form's HTML as the
// view passes it to Qt) and their font on `base`; none for anything else, which Qt's rich text
// draws.
std::optional<std::pair<QString, QFont>> plainFontText(const QString& html, const QFont& base) {
    static const QRegularExpression whole(
        QStringLiteral("^<font((?:\\s+(?:face|style)=\"[^\"<>&]*\")*)>([^<>&]*)</font>$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("(face|style)=\"([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression size(QStringLiteral("^font-size:(\\d{1,3})pt$"));
    const QRegularExpressionMatch m = whole.match(html);
    if (!m.hasMatch()) return std::nullopt;
    QFont font = base;
    for (auto a = attribute.globalMatch(m.captured(1)); a.hasNext();) {
        const QRegularExpressionMatch at = a.next();
        const QString value = at.captured(2);
        if (at.captured(1).compare(QLatin1String("face"), Qt::CaseInsensitive) == 0) {
            if (value.isEmpty() || value.contains(',')) return std::nullopt;
            font.setFamilies({value});
        } else {
            const QRegularExpressionMatch pt = size.match(value);
            if (!pt.hasMatch() || pt.captured(1).toInt() < 1) return std::nullopt;
            font.setPointSize(pt.captured(1).toInt());
        }
    }
    // Spaces run together and nothing at the ends, as rich text shows them; other white space
    // and characters rich text treats apart stay with it.
    const QString words = m.captured(2);
    for (const QChar c : words)
        if ((c.isSpace() && c != ' ') || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return std::nullopt;
    if (words.startsWith(' ') || words.endsWith(' ')) return std::nullopt;
    QString simple;
    simple.reserve(words.size());
    for (const QChar c : words)
        if (c != ' ' || simple.isEmpty() || simple.back() != ' ') simple += c;
    return std::make_pair(simple, font);
}

class StatusPanel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* e) override {
        if (!prepare()) {
            QLabel::paintEvent(e);
            return;
        }
        // The frame alone: the label's own painting would draw the text as rich text again.
        QFrame::paintEvent(e);  // NOLINT(bugprone-parent-virtual-call)
        QPainter p(this);
        p.setClipRect(rect_);
        p.setPen(palette().color(isEnabled() ? foregroundRole() : QPalette::Text));
        layout_.draw(&p, rect_.topLeft());
    }

  private:
    QString text_;  // the text and the size the layout was made for
    QRect rect_;
    QFont font_;
    bool plain_ = false;
    QTextLayout layout_;

    // The rectangle rich text is placed in: the contents less the margin and, on a frame with
    // no indent given, half an "x" of the label's own font on the aligned sides.
    QRect documentRect() const {
        QRect cr = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        int m = indent();
        if (m < 0 && frameWidth()) m = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
        if (m > 0) {
            cr.setLeft(cr.left() + m);
            if (alignment() & Qt::AlignTop) cr.setTop(cr.top() + m);
        }
        return cr;
    }

    // The layout of the word-wrapped text, made again when the text, size or font changed;
    // false when the text is left to rich text.
    bool prepare() {
        const Qt::Alignment a = alignment();
        if (textFormat() != Qt::RichText || !wordWrap() ||
            (a & Qt::AlignHorizontal_Mask) != Qt::AlignLeft ||
            (a & Qt::AlignVertical_Mask) != Qt::AlignTop || layoutDirection() != Qt::LeftToRight)
            return false;
        const QRect r = documentRect();
        if (text() == text_ && r == rect_ && font() == font_) return plain_;
        text_ = text();
        rect_ = r;
        font_ = font();
        const std::optional<std::pair<QString, QFont>> words = plainFontText(text_, font_);
        plain_ = words.has_value();
        if (!plain_) return false;
        layout_.clearLayout();
        layout_.setText(words->first);
        layout_.setFont(words->second);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout_.setTextOption(option);
        layout_.setCacheEnabled(true);
        layout_.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(r.width());
            // Rich text steps by the whole pixels of ascent, descent and leading (which may be
            // negative), not by a line's own height.
            line.setPosition(QPointF(0, y));
            y += std::ceil(line.ascent() + line.descent() + line.leading());
        }
        layout_.endLayout();
        return true;
    }
};

}  // namespace

QLabel* newStatusPanel(QWidget* parent) {
    return new StatusPanel(parent);
}

}  // namespace ui_qt
