// The view's widget factory: the widget of each kind of control, wired to its model, and the
// menus.

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "qt_painter.h"
#include "qt_view.h"

namespace ui_qt {

// Paints in layers: the QFrame's own frame, then a panel's bevel and caption, then whatever the
// model draws. The model paints last, so its drawing lies over the caption and the bevel lines.
void CanvasWidget::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    if (auto* panel = dynamic_cast<ui::TPanel*>(c_)) {
        if (panel->BevelOuter() != ui::bvNone) {
            QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
            bool raised = panel->BevelOuter() == ui::bvRaised;
            // Light above and left with dark below and right looks raised. The same two colours
            // swapped look sunken, and that is what each bevel style other than bvNone and
            // bvRaised gets.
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
        // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size.
        // For a widget 100 wide the rectangle is therefore made 99 wide, and its right line falls
        // on pixel 99, the last visible one.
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

// Without margins or spacing the client fills the window, apart from the menu bar that BuildMenu
// may put into this same layout.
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
    // Close runs from the event loop, after Qt has finished with the close event, so a form's
    // close handler never works inside it. By then the view may be gone, hence the test of g_view.
    // The lambda takes the form and not this window.
    QTimer::singleShot(0, [f] {
        if (g_view) f->Close();
    });
}

// Tells the model of both gaining and losing activation. A change that comes while the view is
// writing to widgets is not the user's and is not passed on.
void FormWindow::changeEvent(QEvent* e) {
    // A window whose form is gone may still see its deactivation before it is deleted.
    if (e->type() == QEvent::ActivationChange && !g_syncing && f_ && f_->Visible())
        f_->ViewActivated(isActiveWindow());
    QWidget::changeEvent(e);
}

// The base class runs first, and then the view reads the geometry from the window. Qt can send
// this event while no view exists, so g_view is tested.
void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (g_view) g_view->FormGeometryFromWindow(this);
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (g_view) g_view->FormGeometryFromWindow(this);
}

namespace {

// A shortcut with no text becomes an empty key sequence, which leaves the action without a key.
QKeySequence keyOf(ui::TShortCut sc) {
    QString t = toQt(ui::ShortCutToText(sc));
    return t.isEmpty() ? QKeySequence() : QKeySequence(t);
}

class SpinBox : public QSpinBox {
  public:
    SpinBox(ui::TSpinEdit* c, QWidget* p) : QSpinBox(p), c_(c) {}
    // Steps go to the model and not to QSpinBox, so Qt's single step has no part in the result.
    // Page Up arrives as 10 and calls StepUp ten times; one click on the lower arrow arrives as -1
    // and calls StepDown once.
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
        // Each part of the pattern is optional, so states passed through while typing are
        // accepted: an empty field, a lone "-", "1," or "-,5". "1e3" and "1.2.3" do not match, and
        // Invalid makes Qt refuse the keystroke. The range is not checked here.
        static const QRegularExpression number(
            QStringLiteral("^\\s*[-+]?[0-9]*([.,][0-9]*)?\\s*$"));
        return number.match(t).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
    }
    // Text that is no number, such as a lone sign, yields the model's present value, so half-typed
    // input does not turn into zero.
    double valueFromText(const QString& t) const override {
        return ui::StrToFloatDef(fromQt(t), c_->Value());
    }
    // The value Qt passes is ignored. The field shows the model's own text, so Qt's rounding to
    // its number of decimals cannot replace it.
    QString textFromValue(double) const override { return toQt(c_->Text()); }
    ui::TFloatSpinEdit* c_;
};

}  // namespace

namespace {

// As in the other factories here, the handlers hold a bare pointer to the model's control, so they
// must be disconnected before that control is deleted. The g_syncing test keeps text the view
// writes from returning as user input.
QWidget* newLineEdit(ui::TEdit* e, QWidget* parent) {
    auto* le = new QLineEdit(parent);
    QObject::connect(le, &QLineEdit::textEdited, [e](const QString& s) {
        if (!g_syncing) userEvent([&] { e->UserSetText(fromQt(s)); });
    });
    // The model knows the caret, so keys it handles itself insert where the user sees it.
    QObject::connect(le, &QLineEdit::cursorPositionChanged, [e, le](int, int pos) {
        if (g_syncing) return;
        // While the caret goes to the model the guard is up, so widget signals this sets off are
        // taken for the view's own writing and not for typing.
        SyncGuard g;
        le->setProperty("mvSelStart", pos);
        e->SetSelStart(pos);
        e->SetSelLength(static_cast<int>(le->selectedText().size()));
    });
    return le;
}

// Unlike a line edit's textEdited, textChanged also fires when the program sets the text. Only the
// g_syncing test keeps a synced text from coming back as an edit.
QWidget* newMemo(ui::TMemo* m, QWidget* parent) {
    auto* te = new QPlainTextEdit(parent);
    QObject::connect(te, &QPlainTextEdit::textChanged, [m, te] {
        if (!g_syncing) userEvent([&] { m->UserSetText(crlf(te->toPlainText())); });
    });
    return te;
}

QWidget* newSpinBox(ui::TSpinEdit* s, QWidget* parent) {
    auto* sb = new SpinBox(s, parent);
    // The spin box creates its line edit in its constructor, so the search finds it. Listening
    // there gives the model the text as typed, keystroke by keystroke, and not a value Qt has
    // already interpreted.
    QObject::connect(sb->findChild<QLineEdit*>(), &QLineEdit::textEdited, [s](const QString& t) {
        if (!g_syncing) userEvent([&] { s->UserSetText(fromQt(t)); });
    });
    return sb;
}

QWidget* newFloatSpinBox(ui::TFloatSpinEdit* fs, QWidget* parent) {
    auto* sb = new FloatSpinBox(fs, parent);
    QObject::connect(sb->findChild<QLineEdit*>(), &QLineEdit::textEdited, [fs](const QString& t) {
        if (!g_syncing) userEvent([&] { fs->UserSetText(fromQt(t)); });
    });
    return sb;
}

// QComboBox emits activated only for a choice by the user, including choosing the current item
// again, so the model hears of that too.
QWidget* newComboBox(ui::TComboBox* co, QWidget* parent) {
    auto* q = new QComboBox(parent);
    QObject::connect(q, qOverload<int>(&QComboBox::activated), [co](int i) {
        if (!g_syncing) userEvent([&] { co->UserSelect(i); });
    });
    return q;
}

QWidget* newListBox(ui::TListBox* lb, QWidget* parent) {
    auto* q = new QListWidget(parent);
    // The row is -1 when the list has no current item, for instance after it was emptied; that is
    // not a selection and is dropped.
    QObject::connect(q, &QListWidget::currentRowChanged, [lb](int r) {
        if (!g_syncing && r >= 0) userEvent([&] { lb->UserSelect(r); });
    });
    QObject::connect(q, &QListWidget::itemDoubleClicked, [lb, q](QListWidgetItem* item) {
        const int r = q->row(item);
        if (!g_syncing && r >= 0) userEvent([&] { lb->UserDblClickItem(r); });
    });
    return q;
}

QWidget* newSlider(ui::TTrackBar* tb, QWidget* parent) {
    auto* q = new QSlider(parent);
    QObject::connect(q, &QSlider::valueChanged, [tb](int v) {
        if (!g_syncing) userEvent([&] { tb->SetPosition(v); });
    });
    return q;
}

QWidget* newDateTimeEdit(ui::TDateTimePicker* dt, QWidget* parent) {
    auto* q = new QDateTimeEdit(parent);
    QObject::connect(q, &QDateTimeEdit::dateTimeChanged, [dt](const QDateTime& t) {
        if (!g_syncing) userEvent([&] { dt->UserSetDateTime(fromQDateTime(t)); });
    });
    return q;
}

QWidget* newUpDown(ui::TUpDown* ud, QWidget* parent, Binding& b) {
    auto* q = new QWidget(parent);
    auto* next = new QToolButton(q);
    auto* prev = new QToolButton(q);
    QObject::connect(next, &QToolButton::clicked, [ud] {
        if (!g_syncing) userEvent([&] { ud->ClickButton(ui::btNext); });
    });
    QObject::connect(prev, &QToolButton::clicked, [ud] {
        if (!g_syncing) userEvent([&] { ud->ClickButton(ui::btPrev); });
    });
    // No layout places the two buttons here. The binding hands them on in a fixed order, next
    // first and prev second.
    b.parts = {next, prev};
    return q;
}

}  // namespace

QWidget* QtView::CreatePageControl(ui::TPageControl* pc, QWidget* parent) {
    auto* q = new QTabWidget(parent);
    QObject::connect(q, &QTabWidget::currentChanged, [this, pc](int i) {
        if (g_syncing) return;
        // Tab positions count visible tabs only.
        int n = -1;
        // With pages A, B and C and B's tab hidden, tab 1 is C: A raises n to 0, B is skipped
        // before n is counted, and C raises n to 1, so page 2 is selected. With no tab left i is
        // -1, which n never equals after its increment, so nothing is selected.
        for (int k = 0; k < pc->PageCount(); ++k)
            if (pc->Pages(k)->TabVisible() && ++n == i) {
                userEvent([&] { pc->UserSelectPage(k); });
                break;
            }
        // Syncing afterwards brings the tabs back in line with the model, whichever page it ended
        // up on. The binding is looked up only now because the handler may have destroyed the
        // control.
        if (auto it = map_.find(pc); it != map_.end()) SyncPages(it->second, pc);
    });
    return q;
}

QWidget* QtView::CreateFormWindow(ui::TForm* f, Binding& b) {
    auto* win = new FormWindow(f);
    b.inner = win->client;
    // The binding's widget is the window, so the client inside it needs its own filter and its own
    // entry in byWidget_. Through that entry ControlOf leads from the client, or an unbound widget
    // within it, to the form.
    win->client->installEventFilter(this);
    win->client->setProperty(kFiltered, true);
    byWidget_[win->client] = f;
    return win;
}

QWidget* QtView::CreateScrollBox(ui::TScrollBox* box, QWidget* parent, Binding& b) {
    auto* q = new QScrollArea(parent);
    auto* inner = new CanvasWidget(box, nullptr);
    // The scroll area takes ownership of the inner canvas, which is why that was created without a
    // parent. As it is not resized to the viewport, a canvas larger than the viewport can be
    // scrolled.
    q->setWidget(inner);
    q->setWidgetResizable(false);
    b.inner = inner;
    byWidget_[inner] = box;
    return q;
}

// The first matching cast decides the widget, so the order of the tests matters: a class derived
// from one tested here must be tested before its base. Only the widget and its signals are set up;
// the model's values are not written here.
QWidget* QtView::Create(ui::TControl* c, QWidget* parent, Binding& b) {
    QWidget* w = nullptr;
    // A click on the widget clicks the control, then shows what the click changed.
    auto clickAndSync = [this](auto* ctl) {
        return [this, ctl] {
            if (g_syncing) return;
            userEvent([&] { ctl->Click(); });
            // Qt has already toggled a check box or radio button when clicked arrives, so the sync
            // puts back what the model decided. The lookup comes after the click because its
            // handler may have destroyed the control.
            if (auto it = map_.find(ctl); it != map_.end()) Sync(it->second);
        };
    };
    if (auto* f = dynamic_cast<ui::TForm*>(c)) return CreateFormWindow(f, b);
    if (auto* e = dynamic_cast<ui::TEdit*>(c)) {
        w = newLineEdit(e, parent);
    } else if (auto* m = dynamic_cast<ui::TMemo*>(c)) {
        w = newMemo(m, parent);
    } else if (auto* s = dynamic_cast<ui::TSpinEdit*>(c)) {
        w = newSpinBox(s, parent);
    } else if (auto* fs = dynamic_cast<ui::TFloatSpinEdit*>(c)) {
        w = newFloatSpinBox(fs, parent);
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
        // Otherwise Qt would itself uncheck the other radio buttons under the same parent, while
        // here the model decides which are checked.
        q->setAutoExclusive(false);
        QObject::connect(q, &QRadioButton::clicked, clickAndSync(rb));
        w = q;
    } else if (dynamic_cast<ui::TRadioGroup*>(c) || dynamic_cast<ui::TGroupBox*>(c)) {
        w = new QGroupBox(parent);
    } else if (auto* co = dynamic_cast<ui::TComboBox*>(c)) {
        w = newComboBox(co, parent);
    } else if (auto* lb = dynamic_cast<ui::TListBox*>(c)) {
        w = newListBox(lb, parent);
    } else if (auto* tb = dynamic_cast<ui::TTrackBar*>(c)) {
        w = newSlider(tb, parent);
    } else if (dynamic_cast<ui::TProgressBar*>(c)) {
        auto* q = new QProgressBar(parent);
        q->setTextVisible(false);
        w = q;
    } else if (auto* pc = dynamic_cast<ui::TPageControl*>(c)) {
        w = CreatePageControl(pc, parent);
    } else if (dynamic_cast<ui::TTabSheet*>(c)) {
        w = new CanvasWidget(c, nullptr);  // the tab widget takes it over
    } else if (auto* dt = dynamic_cast<ui::TDateTimePicker*>(c)) {
        w = newDateTimeEdit(dt, parent);
    } else if (auto* g = dynamic_cast<ui::TStringGrid*>(c)) {
        w = CreateGrid(g, parent);
    } else if (dynamic_cast<ui::TScope*>(c) || dynamic_cast<ui::TWaterfall*>(c)) {
        w = CreatePlot(c, parent);
    } else if (auto* sb = dynamic_cast<ui::TStatusBar*>(c)) {
        w = new CanvasWidget(sb, parent);
    } else if (auto* ud = dynamic_cast<ui::TUpDown*>(c)) {
        w = newUpDown(ud, parent, b);
    } else if (auto* lab = dynamic_cast<ui::TLabel*>(c)) {
        // A label that paints its own caption needs the canvas, whose paintEvent calls the model;
        // a plain QLabel would never do so.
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
    } else if (auto* box = dynamic_cast<ui::TScrollBox*>(c)) {
        w = CreateScrollBox(box, parent, b);
    } else {
        w = new CanvasWidget(c, parent);  // panels, frames, tool bars, images, paint boxes, shapes
    }
    return w;
}

// Copies the item's state as it is at the time of the call. The parent owns the action.
QAction* QtView::MakeAction(QObject* parent, ui::TMenuItem* item) {
    // A line is a bare separator: the style prints a separator's text beside its line.
    auto* a = new QAction(item->IsLine() ? QString() : toQt(item->Caption()), parent);
    if (item->IsLine()) a->setSeparator(true);
    a->setCheckable(item->Checked() || item->AutoCheck() || item->RadioItem());
    a->setChecked(item->Checked());
    a->setEnabled(item->Enabled());
    a->setVisible(item->Visible());
    a->setShortcut(keyOf(item->ShortCut()));
    // The key works only while the action's window is active, so two forms can use the same
    // shortcut without a conflict.
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(toQt(item->Hint()));
    QObject::connect(a, &QAction::triggered, [item] {
        if (!g_syncing) userEvent([&] { item->Click(); });
    });
    return a;
}
// An item with children becomes a submenu, filled by recursion, and its own Click is not
// connected; only items without children become actions that click.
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
            // The bar leaves the layout before it goes. It is deleted later because one of its
            // actions may still be handling an event, and the pointer is cleared so that a later
            // menu gets a new bar.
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
    // The menu is rebuilt from the start each time, so repeated calls do not add items twice.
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
        // The guard must end before exec. The actions ignore a trigger while g_syncing is set, so
        // a guard held during the menu's own event loop would swallow the user's choice.
        SyncGuard guard;
        FillMenu(&menu, m->Items());
    }
    // Blocks until the menu closes, which is why the menu can live on the stack. The position is
    // in screen coordinates.
    menu.exec(QPoint(x, y));
}

}  // namespace ui_qt
