// The view's caption fitting: the captions that do not fit their controls.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <algorithm>

#include "qt_painter.h"
#include "qt_view.h"

namespace ui_qt {

namespace {

// What a caption needs and the room its control gives it.
struct CaptionRoom {
    QString text;
    QSize need, room;
};

QSize textSize(const QFontMetrics& fm, const QString& text) {
    return fm.size(Qt::TextShowMnemonic, text);
}

std::optional<CaptionRoom> captionRoom(QWidget* w, ui::TControl* c) {
    if (auto* lab = dynamic_cast<ui::TLabel*>(c);
        lab && lab->PaintsCaption() && !qobject_cast<QLabel*>(w)) {
        // Drawn by the control itself with its canvas font, perhaps turned a quarter.
        if (lab->Caption().empty() || w != g_view->WidgetOf(c)) return std::nullopt;
        const ui::TFont& font = lab->Canvas().Font();
        const ui::TSize e = textExtent(lab->Caption(), font);
        const bool turned = ((font.Orientation() % 3600 + 3600 + 450) / 900) % 2 == 1;
        return CaptionRoom{toQt(lab->Caption()), turned ? QSize(e.cy, e.cx) : QSize(e.cx, e.cy),
                           w->size()};
    }
    QStyle* st = w->style();
    const QFontMetrics fm(w->font());
    if (auto* panel = dynamic_cast<ui::TPanel*>(c); panel && w == g_view->WidgetOf(c)) {
        // Drawn as CanvasWidget draws it; the controls on the panel must leave it clear.
        if (!panel->ShowCaption() || panel->Caption().empty()) return std::nullopt;
        const QString text = labelText(panel->Caption());
        const QRect area = w->rect().adjusted(2, 0, -2, 0);
        const int al = panel->Alignment() == ui::taLeftJustify    ? Qt::AlignLeft
                       : panel->Alignment() == ui::taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignHCenter;
        const QRect drawn = QStyle::alignedRect(
            Qt::LeftToRight, Qt::Alignment(al | Qt::AlignVCenter), textSize(fm, text), area);
        QSize room = area.size();
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(w) && child->geometry().intersects(drawn))
                room.setWidth(
                    std::min(room.width(), std::max(child->geometry().left() - drawn.left(), 0)));
        return CaptionRoom{text, drawn.size(), room};
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return std::nullopt;
        QRect room =
            l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap() || l->textFormat() == Qt::RichText) {
            // Wrapped or marked-up text: what the label itself asks for.
            const int h = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
            const int wd = l->wordWrap() ? l->width() : l->sizeHint().width();
            return CaptionRoom{l->text(), QSize(wd, h), l->size()};
        }
        return CaptionRoom{l->text(), textSize(fm, l->text()), room.size()};
    }
    auto button = [&](QAbstractButton* b,
                      QStyle::SubElement contents) -> std::optional<CaptionRoom> {
        if (b->text().isEmpty()) return std::nullopt;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QSize need = textSize(fm, b->text());
        if (!b->icon().isNull()) need.rwidth() += b->iconSize().width() + 4;
        return CaptionRoom{b->text(), need, st->subElementRect(contents, &opt, b).size()};
    };
    if (auto* b = qobject_cast<QCheckBox*>(w)) return button(b, QStyle::SE_CheckBoxContents);
    if (auto* b = qobject_cast<QRadioButton*>(w)) return button(b, QStyle::SE_RadioButtonContents);
    if (auto* b = qobject_cast<QPushButton*>(w)) return button(b, QStyle::SE_PushButtonContents);
    if (auto* b = qobject_cast<QToolButton*>(w)) {
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return std::nullopt;
        const int fw = st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        QSize need = textSize(fm, b->text());
        if (!b->icon().isNull() && b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            need.rwidth() += b->iconSize().width() + 4;
        return CaptionRoom{b->text(), need, b->rect().adjusted(fw, fw, -fw, -fw).size()};
    }
    return std::nullopt;
}

// Shown in the form's present state: every control up to the form visible; pages of a page
// control count whichever page is on top.
bool shownInForm(const ui::TControl* c) {
    for (; c && !dynamic_cast<const ui::TForm*>(c); c = c->Parent())
        if (!c->Visible() && !dynamic_cast<const ui::TTabSheet*>(c)) return false;
    return true;
}

}  // namespace

std::vector<std::string> QtView::ClippedCaptions(const ui::TForm* f) {
    std::vector<std::string> out;
    QWidget* window = WidgetOf(f);
    if (!window) return out;
    FlushAll();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        ui::TControl* c = ControlOf(w);
        // Status panels show running texts that may be cut, as any status bar does.
        if (!c || dynamic_cast<ui::TStatusBar*>(c) || !shownInForm(c)) continue;
        const std::optional<CaptionRoom> r = captionRoom(w, c);
        if (!r || (r->need.width() <= r->room.width() && r->need.height() <= r->room.height()))
            continue;
        // An unnamed control is named after its owning control (a spin edit's label, say).
        std::string name = c->Name();
        if (name.empty()) {
            const ui::TComponent* o = c->Owner();
            name = (o && o != f && !o->Name().empty() ? o->Name() + "." : std::string()) +
                   c->ClassName();
        }
        out.push_back(f->Name() + "." + name + " \"" + fromQt(r->text) + "\" needs " +
                      std::to_string(r->need.width()) + "x" + std::to_string(r->need.height()) +
                      ", has " + std::to_string(r->room.width()) + "x" +
                      std::to_string(r->room.height()));
    }
    return out;
}

}  // namespace ui_qt
