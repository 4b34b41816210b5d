#include "ui_qt.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "qt_print.h"
#include "qt_stroke.h"
#include "qt_view.h"
#ifdef MV_HAVE_XCB
#include <xcb/xcb.h>

#include <QGuiApplication>
#endif
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>

#include "qcustomplot.h"
#include "qt_fonts.h"
#include "qt_painter.h"
#include "qt_plotsig.h"
#include "ui.h"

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
QKeySequence keyOf(ui::TShortCut sc) {
    QString t = toQt(ui::ShortCutToText(sc));
    return t.isEmpty() ? QKeySequence() : QKeySequence(t);
}

}  // namespace

// ---- widgets with model hooks ---------------------------------------------------------------

void CanvasWidget::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    if (auto* panel = dynamic_cast<ui::TPanel*>(c_)) {
        if (panel->BevelOuter() != ui::bvNone) {
            QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
            bool raised = panel->BevelOuter() == ui::bvRaised;
            p.setPen(raised ? light : dark);
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 0, 0, height() - 1);
            p.setPen(raised ? dark : light);
            p.drawLine(0, height() - 1, width() - 1, height() - 1);
            p.drawLine(width() - 1, 0, width() - 1, height() - 1);
        }
        if (panel->ShowCaption() && !panel->Caption().empty()) {
            p.setFont(font());
            p.setPen(palette().color(QPalette::WindowText));
            int al = panel->Alignment() == ui::taLeftJustify    ? Qt::AlignLeft
                     : panel->Alignment() == ui::taRightJustify ? Qt::AlignRight
                                                                : Qt::AlignHCenter;
            p.drawText(rect().adjusted(2, 0, -2, 0), al | Qt::AlignVCenter,
                       labelText(panel->Caption()));
        }
    }
    if (auto* bevel = dynamic_cast<ui::TBevel*>(c_)) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        (void)bevel;
    }
    QtPainter qp(p);
    p.setFont(font());
    if (auto* cc = dynamic_cast<ui::TCustomControl*>(c_))
        cc->PaintTo(qp);
    else if (auto* gc = dynamic_cast<ui::TGraphicControl*>(c_))
        gc->PaintTo(qp);
}

FormWindow::FormWindow(ui::TForm* f) : QWidget(nullptr), f_(f) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    client = new CanvasWidget(f, this);
    lay->addWidget(client, 1);
}

void FormWindow::closeEvent(QCloseEvent* e) {
    e->ignore();                             // the model decides; hiding follows from its Visible
    if (!f_ || !f_->CloseEnabled()) return;  // gone, or the close command is greyed
    ui::TForm* f = f_;
    QTimer::singleShot(0, [f] {
        if (g_view) f->Close();
    });
}

void FormWindow::changeEvent(QEvent* e) {
    // A window whose form is gone may still see its deactivation before it is deleted.
    if (e->type() == QEvent::ActivationChange && !g_syncing && f_ && f_->Visible())
        f_->ViewActivated(isActiveWindow());
    QWidget::changeEvent(e);
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (g_view) g_view->FormGeometryFromWindow(this);
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (g_view) g_view->FormGeometryFromWindow(this);
}

namespace {

class SpinBox : public QSpinBox {
  public:
    SpinBox(ui::TSpinEdit* c, QWidget* p) : QSpinBox(p), c_(c) {}
    void stepBy(int steps) override {
        for (int i = 0; i < std::abs(steps); ++i) steps > 0 ? c_->StepUp() : c_->StepDown();
    }
    ui::TSpinEdit* c_;
};
class FloatSpinBox : public QDoubleSpinBox {
  public:
    FloatSpinBox(ui::TFloatSpinEdit* c, QWidget* p) : QDoubleSpinBox(p), c_(c) {
        setLocale(QLocale::c());
    }
    void stepBy(int steps) override {
        for (int i = 0; i < std::abs(steps); ++i) steps > 0 ? c_->StepUp() : c_->StepDown();
    }
    // Typing makes a number: a sign, digits and one decimal separator; what the model then makes
    // of the text is the model's.
    QValidator::State validate(QString& t, int&) const override {
        static const QRegularExpression number(
            QStringLiteral("^\\s*[-+]?[0-9]*([.,][0-9]*)?\\s*$"));
        return number.match(t).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
    }
    double valueFromText(const QString& t) const override {
        return ui::StrToFloatDef(fromQt(t), c_->Value());
    }
    QString textFromValue(double) const override { return toQt(c_->Text()); }
    ui::TFloatSpinEdit* c_;
};

}  // namespace

QWidget* QtView::Create(ui::TControl* c, QWidget* parent, Binding& b) {
    QWidget* w = nullptr;
    // A click on the widget clicks the control, then shows what the click changed.
    auto clickAndSync = [this](auto* ctl) {
        return [this, ctl] {
            if (g_syncing) return;
            userEvent([&] { ctl->Click(); });
            if (auto it = map_.find(ctl); it != map_.end()) Sync(it->second);
        };
    };
    if (auto* f = dynamic_cast<ui::TForm*>(c)) {
        auto* win = new FormWindow(f);
        b.inner = win->client;
        win->client->installEventFilter(this);
        win->client->setProperty(kFiltered, true);
        byWidget_[win->client] = c;
        return win;
    }
    if (auto* e = dynamic_cast<ui::TEdit*>(c)) {
        auto* le = new QLineEdit(parent);
        QObject::connect(le, &QLineEdit::textEdited, [e](const QString& s) {
            if (!g_syncing) userEvent([&] { e->UserSetText(fromQt(s)); });
        });
        // The model knows the caret, so keys it handles itself insert where the user sees it.
        QObject::connect(le, &QLineEdit::cursorPositionChanged, [e, le](int, int pos) {
            if (g_syncing) return;
            SyncGuard g;
            le->setProperty("mvSelStart", pos);
            e->SetSelStart(pos);
            e->SetSelLength(static_cast<int>(le->selectedText().size()));
        });
        w = le;
    } else if (auto* m = dynamic_cast<ui::TMemo*>(c)) {
        auto* te = new QPlainTextEdit(parent);
        QObject::connect(te, &QPlainTextEdit::textChanged, [m, te] {
            if (!g_syncing) userEvent([&] { m->UserSetText(crlf(te->toPlainText())); });
        });
        w = te;
    } else if (auto* s = dynamic_cast<ui::TSpinEdit*>(c)) {
        auto* sb = new SpinBox(s, parent);
        QObject::connect(sb->findChild<QLineEdit*>(), &QLineEdit::textEdited,
                         [s](const QString& t) {
                             if (!g_syncing) userEvent([&] { s->UserSetText(fromQt(t)); });
                         });
        w = sb;
    } else if (auto* fs = dynamic_cast<ui::TFloatSpinEdit*>(c)) {
        auto* sb = new FloatSpinBox(fs, parent);
        QObject::connect(sb->findChild<QLineEdit*>(), &QLineEdit::textEdited,
                         [fs](const QString& t) {
                             if (!g_syncing) userEvent([&] { fs->UserSetText(fromQt(t)); });
                         });
        w = sb;
    } else if (auto* bt = dynamic_cast<ui::TButton*>(c)) {
        auto* pb = new QPushButton(parent);
        QObject::connect(pb, &QPushButton::clicked, [bt] {
            if (!g_syncing) userEvent([&] { bt->Click(); });
        });
        w = pb;
    } else if (auto* cb = dynamic_cast<ui::TCheckBox*>(c)) {
        auto* q = new QCheckBox(parent);
        QObject::connect(q, &QCheckBox::clicked, clickAndSync(cb));
        w = q;
    } else if (auto* rb = dynamic_cast<ui::TRadioButton*>(c)) {
        auto* q = new QRadioButton(parent);
        q->setAutoExclusive(false);
        QObject::connect(q, &QRadioButton::clicked, clickAndSync(rb));
        w = q;
    } else if (dynamic_cast<ui::TRadioGroup*>(c) || dynamic_cast<ui::TGroupBox*>(c)) {
        w = new QGroupBox(parent);
    } else if (auto* co = dynamic_cast<ui::TComboBox*>(c)) {
        auto* q = new QComboBox(parent);
        QObject::connect(q, qOverload<int>(&QComboBox::activated), [co](int i) {
            if (!g_syncing) userEvent([&] { co->UserSelect(i); });
        });
        w = q;
    } else if (auto* lb = dynamic_cast<ui::TListBox*>(c)) {
        auto* q = new QListWidget(parent);
        QObject::connect(q, &QListWidget::currentRowChanged, [lb](int r) {
            if (!g_syncing && r >= 0) userEvent([&] { lb->UserSelect(r); });
        });
        QObject::connect(q, &QListWidget::itemDoubleClicked, [lb, q](QListWidgetItem* item) {
            const int r = q->row(item);
            if (!g_syncing && r >= 0) userEvent([&] { lb->UserDblClickItem(r); });
        });
        w = q;
    } else if (auto* tb = dynamic_cast<ui::TTrackBar*>(c)) {
        auto* q = new QSlider(parent);
        QObject::connect(q, &QSlider::valueChanged, [tb](int v) {
            if (!g_syncing) userEvent([&] { tb->SetPosition(v); });
        });
        w = q;
    } else if (dynamic_cast<ui::TProgressBar*>(c)) {
        auto* q = new QProgressBar(parent);
        q->setTextVisible(false);
        w = q;
    } else if (auto* pc = dynamic_cast<ui::TPageControl*>(c)) {
        auto* q = new QTabWidget(parent);
        QObject::connect(q, &QTabWidget::currentChanged, [this, pc](int i) {
            if (g_syncing) return;
            // Tab positions count visible tabs only.
            int n = -1;
            for (int k = 0; k < pc->PageCount(); ++k)
                if (pc->Pages(k)->TabVisible() && ++n == i) {
                    userEvent([&] { pc->UserSelectPage(k); });
                    break;
                }
            if (auto it = map_.find(pc); it != map_.end()) SyncPages(it->second, pc);
        });
        w = q;
    } else if (dynamic_cast<ui::TTabSheet*>(c)) {
        w = new CanvasWidget(c, nullptr);  // the tab widget takes it over
    } else if (auto* dt = dynamic_cast<ui::TDateTimePicker*>(c)) {
        auto* q = new QDateTimeEdit(parent);
        QObject::connect(q, &QDateTimeEdit::dateTimeChanged, [dt](const QDateTime& t) {
            if (!g_syncing) userEvent([&] { dt->UserSetDateTime(fromQDateTime(t)); });
        });
        w = q;
    } else if (auto* g = dynamic_cast<ui::TStringGrid*>(c)) {
        w = CreateGrid(g, parent);
    } else if (dynamic_cast<ui::TScope*>(c) || dynamic_cast<ui::TWaterfall*>(c)) {
        w = CreatePlot(c, parent);
    } else if (auto* sb = dynamic_cast<ui::TStatusBar*>(c)) {
        w = new CanvasWidget(sb, parent);
    } else if (auto* ud = dynamic_cast<ui::TUpDown*>(c)) {
        auto* q = new QWidget(parent);
        auto* next = new QToolButton(q);
        auto* prev = new QToolButton(q);
        QObject::connect(next, &QToolButton::clicked, [ud] {
            if (!g_syncing) userEvent([&] { ud->ClickButton(ui::btNext); });
        });
        QObject::connect(prev, &QToolButton::clicked, [ud] {
            if (!g_syncing) userEvent([&] { ud->ClickButton(ui::btPrev); });
        });
        b.parts = {next, prev};
        w = q;
    } else if (auto* lab = dynamic_cast<ui::TLabel*>(c)) {
        if (lab->PaintsCaption())
            w = new CanvasWidget(c, parent);
        else
            w = new QLabel(parent);
    } else if (auto* spb = dynamic_cast<ui::TSpeedButton*>(c)) {
        auto* q = new QToolButton(parent);
        QObject::connect(q, &QToolButton::clicked, clickAndSync(spb));
        w = q;
    } else if (auto* tbt = dynamic_cast<ui::TToolButton*>(c)) {
        auto* q = new QToolButton(parent);
        q->setAutoRaise(true);
        QObject::connect(q, &QToolButton::clicked, clickAndSync(tbt));
        w = q;
    } else if (dynamic_cast<ui::TScrollBox*>(c)) {
        auto* q = new QScrollArea(parent);
        auto* inner = new CanvasWidget(c, nullptr);
        q->setWidget(inner);
        q->setWidgetResizable(false);
        b.inner = inner;
        byWidget_[inner] = c;
        w = q;
    } else {
        w = new CanvasWidget(c, parent);  // panels, frames, tool bars, images, paint boxes, shapes
    }
    return w;
}

QAction* QtView::MakeAction(QObject* parent, ui::TMenuItem* item) {
    // A line is a bare separator: the style prints a separator's text beside its line.
    auto* a = new QAction(item->IsLine() ? QString() : toQt(item->Caption()), parent);
    if (item->IsLine()) a->setSeparator(true);
    a->setCheckable(item->Checked() || item->AutoCheck() || item->RadioItem());
    a->setChecked(item->Checked());
    a->setEnabled(item->Enabled());
    a->setVisible(item->Visible());
    a->setShortcut(keyOf(item->ShortCut()));
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(toQt(item->Hint()));
    QObject::connect(a, &QAction::triggered, [item] {
        if (!g_syncing) userEvent([&] { item->Click(); });
    });
    return a;
}
void QtView::FillMenu(QMenu* m, ui::TMenuItem& item) {
    for (int i = 0; i < item.Count(); ++i) {
        ui::TMenuItem* c = item.Items(i);
        if (c->Count() > 0) {
            QMenu* sub = m->addMenu(toQt(c->Caption()));
            sub->menuAction()->setEnabled(c->Enabled());
            sub->menuAction()->setVisible(c->Visible());
            FillMenu(sub, *c);
        } else
            m->addAction(MakeAction(m, c));
    }
}
void QtView::BuildMenu(ui::TForm* f) {
    auto it = map_.find(f);
    if (it == map_.end() || !it->second.w) return;
    auto* win = static_cast<FormWindow*>(it->second.w.data());
    SyncGuard guard;
    if (!f->Menu()) {
        if (win->menuBar) {
            win->layout()->setMenuBar(nullptr);
            win->menuBar->deleteLater();
            win->menuBar = nullptr;
        }
        return;
    }
    if (!win->menuBar) {
        win->menuBar = new QMenuBar(win);
        win->layout()->setMenuBar(win->menuBar);
    }
    win->menuBar->clear();
    ui::TMenuItem& root = f->Menu()->Items();
    for (int i = 0; i < root.Count(); ++i) {
        ui::TMenuItem* c = root.Items(i);
        if (c->Count() > 0) {
            QMenu* sub = win->menuBar->addMenu(toQt(c->Caption()));
            sub->menuAction()->setEnabled(c->Enabled());
            sub->menuAction()->setVisible(c->Visible());
            FillMenu(sub, *c);
        } else
            win->menuBar->addAction(MakeAction(win->menuBar, c));
    }
}
void QtView::Popup(ui::TPopupMenu* m, int x, int y) {
    QMenu menu;
    {
        SyncGuard guard;
        FillMenu(&menu, m->Items());
    }
    menu.exec(QPoint(x, y));
}

bool AppFilter::eventFilter(QObject* obj, QEvent* e) {
    if (obj->property(kFiltered).toBool()) return false;
    return view_->eventFilter(obj, e);
}

bool QtView::eventFilter(QObject* obj, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // The focused widget's keys; with no focused widget the window gets them, so its form
            // (key preview, shortcuts) sees keys whatever was tapped last.
            if (g_syncing) return false;
            QWidget* focus = QApplication::focusWidget();
            if (obj != focus &&
                (focus || !obj->isWidgetType() || !static_cast<QWidget*>(obj)->isWindow()))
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
        case QEvent::FocusIn: {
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
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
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
        default:
            return false;
    }
}

namespace {

std::vector<std::string> g_args;
std::vector<char*> g_argv;
int g_argc = 0;

}  // namespace

void install(int argc, char** argv) {
    if (g_view) return;
    if (!QApplication::instance()) {
        g_args.clear();
        for (int i = 0; i < argc; ++i) g_args.emplace_back(argv[i]);
        if (g_args.empty()) g_args.emplace_back("morva");
        g_argv.clear();
        for (auto& s : g_args) g_argv.push_back(s.data());
        g_argv.push_back(nullptr);
        g_argc = int(g_args.size());
        new QApplication(g_argc, g_argv.data());
    }
    ui::Application::SetGuiThread();
    loadFormFonts();
    // Widgets that keep their parent's font use the model's default font, so the model's text
    // measurements (auto-sized labels) and what is drawn agree.
    QApplication::setFont(toQFont(ui::TFont()));
    g_view = new QtView();
    ui::Application::SetView(g_view);
    // Forms already shown get their windows now.
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Visible()) g_view->FormVisibilityChanged(f);
}

void uninstall() {
    if (!g_view) return;
    ui::Application::SetView(nullptr);
    delete g_view;
    g_view = nullptr;
    // The windows the view let go wait for a loop turn to be deleted: no window outlives the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool installed() {
    return g_view != nullptr;
}

QWidget* widgetOf(const ui::TControl* c) {
    return g_view ? g_view->WidgetOf(c) : nullptr;
}

bool savePng(ui::TForm* form, const std::string& fileName) {
    return g_view && g_view->SaveFormPng(form, fileName);
}

std::vector<std::string> clippedCaptions(const ui::TForm* form) {
    return g_view ? g_view->ClippedCaptions(form) : std::vector<std::string>{};
}

}  // namespace ui_qt