// The view's input: keys, focus and mouse events of the widgets, handed to their controls.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "qt_painter.h"
#include "qt_view.h"

namespace ui_qt {

ui::TShiftState shiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    ui::TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ui::ssShift;
    if (m & Qt::ControlModifier) s |= ui::ssCtrl;
    if (m & Qt::AltModifier) s |= ui::ssAlt;
    if (b & Qt::LeftButton) s |= ui::ssLeft;
    if (b & Qt::RightButton) s |= ui::ssRight;
    if (b & Qt::MiddleButton) s |= ui::ssMiddle;
    return s;
}

namespace {

ui::TMouseButton buttonOf(Qt::MouseButton b) {
    return b == Qt::RightButton ? ui::mbRight : b == Qt::MiddleButton ? ui::mbMiddle : ui::mbLeft;
}
uint16_t vkOf(int key) {
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return uint16_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return uint16_t(ui::VK_F1 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ui::VK_RETURN;
        case Qt::Key_Escape:
            return ui::VK_ESCAPE;
        case Qt::Key_Tab:
            return ui::VK_TAB;
        case Qt::Key_Backspace:
            return ui::VK_BACK;
        case Qt::Key_Delete:
            return ui::VK_DELETE;
        case Qt::Key_Insert:
            return ui::VK_INSERT;
        case Qt::Key_Home:
            return ui::VK_HOME;
        case Qt::Key_End:
            return ui::VK_END;
        case Qt::Key_PageUp:
            return ui::VK_PRIOR;
        case Qt::Key_PageDown:
            return ui::VK_NEXT;
        case Qt::Key_Left:
            return ui::VK_LEFT;
        case Qt::Key_Right:
            return ui::VK_RIGHT;
        case Qt::Key_Up:
            return ui::VK_UP;
        case Qt::Key_Down:
            return ui::VK_DOWN;
        case Qt::Key_Space:
            return ui::VK_SPACE;
        case Qt::Key_Shift:
            return ui::VK_SHIFT;
        case Qt::Key_Control:
            return ui::VK_CONTROL;
        case Qt::Key_Alt:
            return ui::VK_MENU;
        case Qt::Key_Comma:
            return ui::VK_OEM_COMMA;
        case Qt::Key_Period:
            return ui::VK_OEM_PERIOD;
        case Qt::Key_Plus:
            return ui::VK_ADD;
        case Qt::Key_Minus:
            return ui::VK_SUBTRACT;
        default:
            return 0;
    }
}

}  // namespace

bool AppFilter::eventFilter(QObject* obj, QEvent* e) {
    if (obj->property(kFiltered).toBool()) return false;
    return view_->eventFilter(obj, e);
}

// The focused widget's keys; with no focused widget the window gets them, so its form
// (key preview, shortcuts) sees keys whatever was tapped last.
bool QtView::KeyToControl(QObject* obj, QEvent* e) {
    if (g_syncing) return false;
    QWidget* focus = QApplication::focusWidget();
    if (obj != focus && (focus || !obj->isWidgetType() || !static_cast<QWidget*>(obj)->isWindow()))
        return false;
    ui::TControl* c = ControlOf(obj);
    // A focused graphic control (a speed button) hands its keys to its windowed parent.
    while (c && !dynamic_cast<ui::TWinControl*>(c)) c = c->Parent();
    auto* wc = dynamic_cast<ui::TWinControl*>(c);
    if (!wc) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    uint16_t key = vkOf(ke->key());
    ui::TShiftState sh = shiftOf(ke->modifiers());
    bool done = false;
    userEvent([&] {
        if (e->type() == QEvent::KeyRelease) {
            done = key && wc->DoKeyUp(key, sh);
            return;
        }
        if (key && wc->DoKeyDown(key, sh)) {
            done = true;
            return;
        }
        std::string text = fromQt(ke->text());
        if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 32) {
            char ch = text[0];
            done = wc->DoKeyPress(ch);
        } else if (key == ui::VK_RETURN || key == ui::VK_ESCAPE || key == ui::VK_BACK) {
            char ch = key == ui::VK_RETURN ? '\r' : key == ui::VK_ESCAPE ? '\x1b' : '\b';
            done = wc->DoKeyPress(ch);
        }
    });
    return done;
}

bool QtView::FocusToControl(QObject* obj) {
    if (g_syncing) return false;
    auto it = byWidget_.find(qobject_cast<QWidget*>(obj));
    if (it == byWidget_.end()) return false;
    if (auto* wc = dynamic_cast<ui::TWinControl*>(it->second);
        wc && !dynamic_cast<ui::TForm*>(wc)) {
        SyncGuard g;
        wc->SetFocus();
    }
    return false;
}

bool QtView::MouseToControl(QObject* obj, QEvent* e) {
    auto it = byWidget_.find(qobject_cast<QWidget*>(obj));
    if (it == byWidget_.end() || g_syncing) return false;
    ui::TControl* c = it->second;
    auto* me = static_cast<QMouseEvent*>(e);
    QPoint p = me->position().toPoint();
    ui::TShiftState sh = shiftOf(me->modifiers(), me->buttons());
    // Buttons and fields report their clicks through their own signals.
    bool clickable = dynamic_cast<CanvasWidget*>(obj) || dynamic_cast<QLabel*>(obj);
    userEvent([&] {
        if (e->type() == QEvent::MouseButtonPress)
            c->MouseDown(buttonOf(me->button()), sh, p.x(), p.y());
        else if (e->type() == QEvent::MouseMove)
            c->MouseMove(sh, p.x(), p.y());
        else if (e->type() == QEvent::MouseButtonDblClick) {
            if (clickable) c->DblClick();
        } else {
            c->MouseUp(buttonOf(me->button()), sh, p.x(), p.y());
            if (clickable && me->button() == Qt::LeftButton &&
                static_cast<QWidget*>(obj)->rect().contains(p) && map_.count(c))
                c->Click();
        }
    });
    return false;
}

bool QtView::eventFilter(QObject* obj, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return KeyToControl(obj, e);
        case QEvent::FocusIn:
            return FocusToControl(obj);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return MouseToControl(obj, e);
        default:
            return false;
    }
}

}  // namespace ui_qt
