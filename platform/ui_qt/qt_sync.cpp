// The view's control sync: what a control's model says, written into its widgets.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>

#include "qt_fonts.h"
#include "qt_painter.h"
#include "qt_view.h"

namespace ui_qt {

// Writes what controls of different kinds share: place, visibility, enabled state, hint, font and
// colours. Sync calls it before the kind's own function, so that function may overrule it, as
// syncToolButton does with the enabled state, or build on it, as SyncRadioGroup does when it
// copies the box's palette and font.
void QtView::SyncCommon(Binding& b) {
    ui::TControl* c = b.c;
    QWidget* w = b.w;
    bool isForm = dynamic_cast<ui::TForm*>(c) != nullptr;
    bool isSheet = dynamic_cast<ui::TTabSheet*>(c) != nullptr;
    // A form is placed by syncForm, which has to count in the menu bar and the frame, and a tab
    // sheet is laid out by its tab widget. Setting geometry or visibility here would work against
    // both.
    if (!isForm && !isSheet) {
        w->setGeometry(c->Left(), c->Top(), c->Width(), c->Height());
        w->setVisible(c->Visible());
    }
    w->setEnabled(c->Enabled());
    auto* lab = dynamic_cast<ui::TLabel*>(c);
    // Collects the wanted appearance before touching the widget, so that it can be compared in one
    // step. The font and colour fields keep their defaults while they do not apply: a control that
    // takes its parent's font does not count as changed when its own unused font changes.
    Binding::Look look;
    look.tip = c->ShowHint() ? toQt(c->Hint()) : QString();
    look.parentFont = c->ParentFont();
    if (!look.parentFont) {
        look.font = toQFont(c->Font());
        look.fontColor = toQColor(c->Font().Color());
    }
    look.colored = c->ColorSet() && !c->ParentColor();
    if (look.colored) look.color = toQColor(c->Color());
    look.transparent = lab && lab->Transparent();
    // Setting a palette or a font resolves it against the application's anew: with nothing
    // changed that work is left out.
    if (b.applied == look) return;
    b.applied = look;
    w->setToolTip(look.tip);
    // A form's font and colours go to the inner widget that holds its content, not to the window
    // around it.
    QWidget* painted = isForm ? b.inner.data() : w;
    if (!look.parentFont) {
        painted->setFont(look.font);
        // The palette is copied from the widget and changed in a few roles, so the other roles
        // keep their colours. Three text roles are set because widgets differ in the one they draw
        // with: labels use WindowText, entry fields Text and buttons ButtonText.
        QPalette p = painted->palette();
        QColor fc = look.fontColor;
        p.setColor(QPalette::WindowText, fc);
        p.setColor(QPalette::Text, fc);
        p.setColor(QPalette::ButtonText, fc);
        painted->setPalette(p);
    }
    if (look.colored) {
        QPalette p = painted->palette();
        QColor bg = look.color;
        // Qt fills the area behind entered text or list items with Base and that of other widgets
        // with Window, so the same model colour has to go to a different role by kind.
        bool field = dynamic_cast<ui::TCustomEdit*>(c) || dynamic_cast<ui::TListBox*>(c) ||
                     dynamic_cast<ui::TComboBox*>(c) || dynamic_cast<ui::TStringGrid*>(c);
        p.setColor(field ? QPalette::Base : QPalette::Window, bg);
        if (!field) p.setColor(QPalette::Button, bg);
        // A scroll box's viewport (Base) and content fill with the box's colour too.
        const bool scrollBox = dynamic_cast<ui::TScrollBox*>(c) && b.inner;
        if (scrollBox) p.setColor(QPalette::Base, bg);
        painted->setPalette(p);
        painted->setAutoFillBackground(!look.transparent);
        if (scrollBox) {
            b.inner->setPalette(p);
            b.inner->setAutoFillBackground(true);
        }
    }
}

namespace {

// A log kept to its last lines drops lines at its start and adds new ones at its end: such a
// change is made in place, so that the widget lays out only the lines that changed instead of
// the whole text. False (nothing changed) for any other change.
bool editInPlace(QPlainTextEdit* q, const QString& was, const QString& now) {
    // The start of the old text's part that is still compared; it moves on by one whole line per
    // round. Old "a\nb\nc" and new "b\nc\nd": with cut 0 the texts differ, with cut 2 the rest
    // "b\nc" begins the new text and a line break follows it, so two characters are removed in
    // front and "\nd" is added at the end.
    qsizetype cut = 0;
    // The search ends after 64 dropped lines. When more have gone, the caller sets the text anew,
    // which also bounds the comparisons made for two unrelated texts.
    for (int dropped = 0; dropped <= 64; ++dropped) {
        const qsizetype kept = was.size() - cut;
        // Something of the old text must remain, so an empty old text ends in false. What follows
        // the kept part must start with a line break: "ab" growing to "abc" changes a line that is
        // already there and is left to setPlainText.
        if (kept > 0 && now.size() >= kept &&
            QStringView(now).left(kept) == QStringView(was).mid(cut) &&
            (now.size() == kept || now[kept] == QLatin1Char('\n'))) {
            QTextDocument* doc = q->document();
            const bool undo = doc->isUndoRedoEnabled();
            doc->setUndoRedoEnabled(false);  // as after setPlainText: nothing to undo
            QTextCursor cur(doc);
            // The edit block joins the removal and the insertion, so the document reports one
            // change at endEditBlock instead of two.
            cur.beginEditBlock();
            if (cut > 0) {
                cur.setPosition(0);
                // A text offset serves as a document position here because toPlainText gives one
                // '\n' for a block's end and the document counts that end as one position too.
                cur.setPosition(int(cut), QTextCursor::KeepAnchor);
                cur.removeSelectedText();
            }
            if (now.size() > kept) {
                cur.movePosition(QTextCursor::End);
                cur.insertText(now.mid(kept));
            }
            cur.endEditBlock();
            doc->setUndoRedoEnabled(undo);
            return true;
        }
        const qsizetype nl = was.indexOf(QLatin1Char('\n'), cut);
        // No further line break means that the last line was compared as well, so nothing of the
        // old text can be kept.
        if (nl < 0) return false;
        cut = nl + 1;
    }
    return false;
}

// Brings title, flags, size, opacity and window state to the form's window. Flags come before the
// geometry and the state because changing them hides the window and may set it up anew.
void syncForm(Binding& b, ui::TForm* f) {
    auto* win = static_cast<FormWindow*>(b.w.data());
    win->setWindowTitle(toQt(f->Caption()));
    // The flags are built from nothing at each sync, so a hint that the form no longer asks for
    // drops out by itself.
    Qt::WindowFlags fl = Qt::Window;
    switch (f->BorderStyle()) {
        case ui::bsNone:
            fl |= Qt::FramelessWindowHint;
            break;
        case ui::bsToolWindow:
        case ui::bsSizeToolWin:
            fl |= Qt::Tool;
            break;
        case ui::bsDialog:
            fl |= Qt::Dialog;
            break;
        default:
            break;
    }
    if (f->FormStyle() == ui::fsStayOnTop) fl |= Qt::WindowStaysOnTopHint;
    // CustomizeWindowHint switches off the default title bar buttons, so the ones to keep are
    // named one by one; the close button is the one left out.
    if (!f->CloseEnabled())
        fl |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
              Qt::WindowMinMaxButtonsHint;
    // Qt adds flags of its own to a shown window, so the flags last set are compared: a
    // change of flags takes the window down and up again, which no other change may cost.
    if (win->property("mvWindowFlags").toUInt() != uint(fl.toInt())) {
        win->setProperty("mvWindowFlags", uint(fl.toInt()));
        if (win->windowFlags() != fl) {
            // setWindowFlags hides a window, so its visibility is noted beforehand and a window
            // that was showing is shown again.
            bool vis = win->isVisible();
            win->setWindowFlags(fl);
            if (vis) win->show();
        }
    }
    // The form's height does not include the menu bar, but the window's does. A form 300 high with
    // a menu bar of 22 gets a window 322 high, and the height limits below are raised by the same
    // amount.
    int mh = win->menuBar ? win->menuBar->sizeHint().height() : 0;
    win->move(f->Left(), f->Top());
    // A border that is not sizeable keeps the window at the form's size.
    const ui::TFormBorderStyle bs = f->BorderStyle();
    if (bs == ui::bsDialog || bs == ui::bsSingle || bs == ui::bsToolWindow) {
        win->setFixedSize(f->Width(), f->Height() + mh);
    } else {
        // The form's size limits hold for the user's resizing too.
        const ui::TSizeConstraints& k = f->Constraints();
        // The limits are written even where the form has none, as 0 and QWIDGETSIZE_MAX. This also
        // releases a size fixed earlier, since setFixedSize sets minimum and maximum alike. They
        // come before resize, which keeps within them.
        win->setMinimumSize(k.MinWidth, k.MinHeight > 0 ? k.MinHeight + mh : 0);
        win->setMaximumSize(k.MaxWidth > 0 ? k.MaxWidth : QWIDGETSIZE_MAX,
                            k.MaxHeight > 0 ? k.MaxHeight + mh : QWIDGETSIZE_MAX);
        win->resize(f->Width(), f->Height() + mh);
    }
    // Maps 0 to 255 onto Qt's 0.0 to 1.0, so 51 gives 0.2 and 255 an opaque window. The divisor
    // has to be a floating point number, as an integer division would give 0 for values below 255.
    win->setWindowOpacity(f->AlphaBlendValue() / 255.0);
    // A state the program sets reaches the shown window once; what the user does to the
    // window through its frame stays as the user left it.
    if (win->isVisible() && win->property(kAppliedState).toInt() != f->WindowState())
        applyWindowState(win, f->WindowState());
    b.inner->update();
}

// Writes limit, text and caret just where they differ from the widget, since setText moves the
// caret to the end and drops the selection even when the text is the same.
void syncEdit(QWidget* w, ui::TEdit* e) {
    auto* q = static_cast<QLineEdit*>(w);
    QString t = toQt(e->Text());
    // The limit holds for typing only: a longer text set by the program is shown whole.
    const int limit =
        e->MaxLength() > 0 ? std::max<int>(e->MaxLength(), static_cast<int>(t.size())) : 32767;
    // The limit goes in before the text, because QLineEdit cuts a text that is longer than its
    // limit. With MaxLength 5 and a program text of 8 characters the limit becomes 8 and the text
    // stays whole.
    if (q->maxLength() != limit) q->setMaxLength(limit);
    if (q->text() != t) q->setText(t);
    // The property holds the model caret last applied, so the user's own caret moves are not
    // undone by a later sync. While text is selected neither caret nor property changes, so the
    // model's caret is tried again at the next sync.
    if (q->property("mvSelStart").toInt() != e->SelStart() && !q->hasSelectedText()) {
        q->setProperty("mvSelStart", e->SelStart());
        q->setCursorPosition(e->SelStart());
    }
    q->setReadOnly(e->ReadOnly());
    q->setEchoMode(e->PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
    q->setAlignment(e->Alignment() == ui::taCenter         ? Qt::AlignHCenter
                    : e->Alignment() == ui::taRightJustify ? Qt::AlignRight
                                                           : Qt::AlignLeft);
    q->setFrame(e->BorderVisible());
}

// Compares the model's text, brought to the widget's line ends, with what the widget shows, and
// tries the cheap edit in place before setting the whole text. The caret is treated last because
// it needs the final text and its layout options.
void syncMemo(QWidget* w, ui::TMemo* m) {
    auto* q = static_cast<QPlainTextEdit*>(w);
    const std::string& text = m->Text();
    QString t = lf(text);
    const QString was = q->toPlainText();
    // Remembered for the caret step below: after a change of text the caret is placed again even
    // when the model's SelStart is the same number as before.
    const bool reset = was != t;
    if (reset && !editInPlace(q, was, t)) q->setPlainText(t);
    q->setReadOnly(m->ReadOnly());
    q->setLineWrapMode(m->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    q->setFrameShape(m->BorderVisible() ? QFrame::StyledPanel : QFrame::NoFrame);
    const Qt::Alignment align = m->Alignment() == ui::taCenter         ? Qt::AlignHCenter
                                : m->Alignment() == ui::taRightJustify ? Qt::AlignRight
                                                                       : Qt::AlignLeft;
    // Setting the default text option lays the whole document out again, so it is done just when
    // the alignment differs.
    if (q->document()->defaultTextOption().alignment() != align) {
        QTextOption o = q->document()->defaultTextOption();
        o.setAlignment(align);
        q->document()->setDefaultTextOption(o);
    }
    // The model's caret (a log that keeps its last line in view puts it at the end); new
    // text alone would show the top.
    const int sel = m->SelStart();
    if (reset || q->property("mvSelStart").toInt() != sel) {
        q->setProperty("mvSelStart", sel);
        // Brings SelStart into the text's range: a negative value becomes 0, and one past the end
        // becomes the end, which then counts as "at the end" below.
        const size_t upto = std::min(text.size(), static_cast<size_t>(std::max(sel, 0)));
        int pos = static_cast<int>(upto);
        // The model may separate lines by CR LF, which is one position in the widget. For "a\r\nb"
        // with SelStart 4 one pair is found, so pos becomes 3, the end of the widget's "a\nb".
        for (size_t i = 0; i < upto && i + 1 < text.size(); ++i)
            if (text[i] == '\r' && text[i + 1] == '\n') --pos;  // the widget's lines end in LF
        QTextCursor cur = q->textCursor();
        // characterCount includes the closing block end, so the last valid position is one less.
        // An empty document has a count of 1, which leaves position 0.
        cur.setPosition(std::clamp(pos, 0, static_cast<int>(q->document()->characterCount()) - 1));
        q->setTextCursor(cur);
        q->ensureCursorVisible();
        // At the end: the last line in view from its start (a long log line would scroll
        // the log sideways to the caret).
        if (upto == text.size()) {
            q->horizontalScrollBar()->setValue(q->horizontalScrollBar()->minimum());
            q->verticalScrollBar()->setValue(q->verticalScrollBar()->maximum());
            // Once more after the layout: a scroll bar that comes with the long line
            // narrows the view.
            QTimer::singleShot(
                0, q, [q] { q->verticalScrollBar()->setValue(q->verticalScrollBar()->maximum()); });
        }
    }
}

void syncSpinEdit(QWidget* w, ui::TSpinEdit* s) {
    auto* q = static_cast<QSpinBox*>(w);
    // Equal limits, such as 0 and 0, stand for no limits, so the full 32-bit range is opened. The
    // range is set before the value because QSpinBox forces a value into the range it has at that
    // moment.
    if (s->MinValue() != s->MaxValue())
        q->setRange(s->MinValue(), s->MaxValue());
    else
        q->setRange(INT32_MIN, INT32_MAX);
    q->setSingleStep(s->Increment());
    if (q->value() != s->Value()) q->setValue(s->Value());
    q->setReadOnly(s->ReadOnly() || !s->EditorEnabled());
}

void syncFloatSpinEdit(QWidget* w, ui::TFloatSpinEdit* fs) {
    auto* q = static_cast<QDoubleSpinBox*>(w);
    // The decimals come before the range, since QDoubleSpinBox rounds its limits to the decimals
    // it has when they are set.
    q->setDecimals(std::max(0, fs->Precision()));
    q->setRange(fs->CheckMinValue() ? fs->MinValue() : -1e300,
                fs->CheckMaxValue() ? fs->MaxValue() : 1e300);
    q->setSingleStep(fs->Increment());
    q->setReadOnly(fs->ReadOnly());
    // The model's text goes straight into the spin box's line edit instead of through setValue, so
    // it appears as the model wrote it and is not formatted again from a number.
    auto* le = q->findChild<QLineEdit*>();
    if (le && le->text() != toQt(fs->Text())) le->setText(toQt(fs->Text()));
}

void syncCheckBox(QWidget* w, ui::TCheckBox* cb) {
    auto* q = static_cast<QCheckBox*>(w);
    q->setText(toQt(cb->Caption()));
    q->setTristate(cb->AllowGrayed());
    q->setCheckState(cb->State() == ui::cbChecked  ? Qt::Checked
                     : cb->State() == ui::cbGrayed ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
    // A caption to the left of the box is had by mirroring the check box; Qt has no separate
    // setting for that side.
    q->setLayoutDirection(cb->Alignment() == ui::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void syncComboBox(QWidget* w, ui::TComboBox* co) {
    auto* q = static_cast<QComboBox*>(w);
    q->setEditable(co->Style() != ui::csDropDownList);
    QStringList items;
    for (int i = 0; i < co->Items().Count(); ++i) items << toQt(co->Items()[i]);
    QStringList now;
    for (int i = 0; i < q->count(); ++i) now << q->itemText(i);
    // The list is filled again just when an item differs, because clear also drops the current
    // index. The index is therefore written after this step, with -1 for no choice.
    if (now != items) {
        q->clear();
        q->addItems(items);
    }
    q->setMaxVisibleItems(std::max(1, co->DropDownCount()));
    q->setCurrentIndex(co->ItemIndex());
    if (q->isEditable()) {
        // The mark sits on the line edit and not on the combo box: setEditable(false) deletes the
        // line edit, and a later one starts without the mark and gets connected. Without the mark
        // each sync would add a further connection, and one keystroke would call UserSetText
        // several times.
        if (!q->lineEdit()->property("uiHooked").toBool()) {
            q->lineEdit()->setProperty("uiHooked", true);
            // textEdited comes from typing and not from setText or setEditText. The handler keeps
            // co as a plain pointer, so the control has to live as long as this line edit can send
            // signals.
            QObject::connect(q->lineEdit(), &QLineEdit::textEdited, [co](const QString& t) {
                if (!g_syncing) userEvent([&] { co->UserSetText(fromQt(t)); });
            });
        }
        // Follows setCurrentIndex on purpose, as that call puts the item's text into the field; a
        // typed text that matches no item would otherwise be lost.
        if (q->currentText() != toQt(co->Text())) q->setEditText(toQt(co->Text()));
    }
}

void syncListBox(QWidget* w, ui::TListBox* lb) {
    auto* q = static_cast<QListWidget*>(w);
    QStringList items;
    for (int i = 0; i < lb->Items().Count(); ++i) items << toQt(lb->Items()[i]);
    bool same = q->count() == items.size();
    for (int i = 0; same && i < q->count(); ++i) same = q->item(i)->text() == items[i];
    if (!same) {
        q->clear();
        q->addItems(items);
    }
    q->setSelectionMode(lb->MultiSelect() ? QAbstractItemView::MultiSelection
                                          : QAbstractItemView::SingleSelection);
    // setCurrentRow can change the selection by itself, so the model's Selected flags are written
    // after it and have the last word.
    q->setCurrentRow(lb->ItemIndex());
    for (int i = 0; i < q->count(); ++i) q->item(i)->setSelected(lb->Selected(i));
}

void syncTrackBar(QWidget* w, ui::TTrackBar* tb) {
    auto* q = static_cast<QSlider*>(w);
    q->setOrientation(tb->Orientation() == ui::trHorizontal ? Qt::Horizontal : Qt::Vertical);
    // The range comes before the position, because a slider forces its value into the range in
    // force at that moment.
    q->setRange(tb->Min(), tb->Max());
    q->setTickInterval(tb->Frequency());
    q->setTickPosition(QSlider::TicksBelow);
    q->setPageStep(tb->PageSize());
    q->setValue(tb->Position());
}

void syncDateTimePicker(QWidget* w, ui::TDateTimePicker* dt) {
    auto* q = static_cast<QDateTimeEdit*>(w);
    q->setDisplayFormat(dt->Kind() == ui::dtkDate ? "dd.MM.yyyy" : "HH:mm:ss");
    q->setCalendarPopup(dt->Kind() == ui::dtkDate);
    q->setDateTime(toQDateTime(dt->DateTime()));
}

// Relies on two buttons made beforehand, with parts[0] counting up and parts[1] counting down. Up
// is on the right or on top.
void syncUpDown(Binding& b, ui::TUpDown* ud) {
    bool h = ud->Orientation() == ui::udHorizontal;
    int W = ud->Width(), H = ud->Height();
    auto* next = static_cast<QToolButton*>(b.parts[0].data());
    auto* prev = static_cast<QToolButton*>(b.parts[1].data());
    next->setArrowType(h ? Qt::RightArrow : Qt::UpArrow);
    prev->setArrowType(h ? Qt::LeftArrow : Qt::DownArrow);
    if (h) {
        prev->setGeometry(0, 0, W / 2, H);
        // The second button takes the remainder, so an odd size leaves no gap: a width of 17 gives
        // 8 pixels to the left button and 9 to the right. The heights below are split the same
        // way.
        next->setGeometry(W / 2, 0, W - W / 2, H);
    } else {
        next->setGeometry(0, 0, W, H / 2);
        prev->setGeometry(0, H / 2, W, H - H / 2);
    }
}

void syncSpeedButton(QWidget* w, ui::TSpeedButton* spb) {
    auto* q = static_cast<QToolButton*>(w);
    q->setText(toQt(spb->Caption()));
    // Checkable comes first, since Qt ignores setChecked on a button that is not checkable. With
    // group index 0 the button is therefore not shown as held down.
    q->setCheckable(spb->GroupIndex() != 0);
    q->setChecked(spb->Down());
    q->setAutoRaise(spb->Flat());
    if (!spb->Glyph().Empty()) {
        q->setIcon(QIcon(QPixmap::fromImage(renderBitmap(spb->Glyph()))));
        q->setToolButtonStyle(spb->Caption().empty() ? Qt::ToolButtonIconOnly
                                                     : Qt::ToolButtonTextBesideIcon);
    }
}

void syncToolButton(QWidget* w, ui::TToolButton* tbt) {
    auto* q = static_cast<QToolButton*>(w);
    bool sep = tbt->Style() == ui::tbsSeparator || tbt->Style() == ui::tbsDivider;
    q->setText(sep ? QString() : toQt(tbt->Caption()));
    // SyncCommon has already written the enabled state; this overrules it so that a separator,
    // which is a tool button here too, cannot be clicked.
    q->setEnabled(!sep && tbt->Enabled());
    q->setCheckable(tbt->Style() == ui::tbsCheck);
    q->setChecked(tbt->Down());
    // The picture of the button's index in its bar's image list.
    auto* bar = dynamic_cast<ui::TToolBar*>(tbt->Parent());
    // Stays null for a separator, for a button whose parent is no tool bar and for a bar without
    // images. A non-null pic thus proves that bar and its image list exist, which the icon size
    // below depends on.
    const ui::TBitmap* pic =
        !sep && bar && bar->Images() ? bar->Images()->Bitmap(tbt->ImageIndex()) : nullptr;
    if (pic && !pic->Empty()) {
        q->setIcon(QIcon(QPixmap::fromImage(renderBitmap(*pic))));
        q->setIconSize(QSize(bar->Images()->Width(), bar->Images()->Height()));
        q->setToolButtonStyle(tbt->Caption().empty() ? Qt::ToolButtonIconOnly
                                                     : Qt::ToolButtonTextBesideIcon);
    } else {
        q->setIcon(QIcon());
        q->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
}

void syncLabel(QLabel* q, ui::TLabel* lab) {
    if (lab->IsHtml()) {
        q->setTextFormat(Qt::RichText);
        q->setText(htmlForQt(toQt(lab->Caption())));
    } else {
        q->setTextFormat(Qt::PlainText);
        q->setText(labelText(lab->Caption()));
    }
    int al = lab->Alignment() == ui::taCenter         ? Qt::AlignHCenter
             : lab->Alignment() == ui::taRightJustify ? Qt::AlignRight
                                                      : Qt::AlignLeft;
    al |= lab->Layout() == ui::tlCenter   ? Qt::AlignVCenter
          : lab->Layout() == ui::tlBottom ? Qt::AlignBottom
                                          : Qt::AlignTop;
    q->setAlignment(Qt::Alignment(al));
    q->setWordWrap(lab->WordWrap());
}

// The inner canvas holds every child and fills what the scroll bars leave of the box: a canvas
// as wide as the whole box would bring a horizontal bar along with every vertical one.
void syncScrollBox(Binding& b) {
    ui::TControl* c = b.c;
    int mw = 0, mh = 0;
    for (ui::TControl* ch : static_cast<ui::TWinControl*>(c)->ControlList()) {
        mw = std::max(mw, ch->Left() + ch->Width());
        mh = std::max(mh, ch->Top() + ch->Height());
    }
    auto* area = static_cast<QScrollArea*>(b.w.data());
    // The viewport's size as if no scroll bar were showing, so the result does not depend on the
    // bars that happen to be visible now.
    const QSize full = area->maximumViewportSize();
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    int w = full.width(), h = full.height();
    const bool vertical = mh > h;
    // With a box of 200 by 100, a bar of 16 and children reaching 150 by 300, w drops to 184 and
    // the canvas becomes 184 by 300: it fills the space beside the vertical bar and needs no
    // horizontal one.
    if (vertical) w -= bar;
    if (mw > w) {
        h -= bar;
        // The horizontal bar takes height in turn. In the same box, children reaching 250 by 90
        // fit in height at first, but h falls to 84 and a vertical bar is needed as well.
        if (!vertical && mh > h) w -= bar;
    }
    b.inner->resize(std::max(mw, w), std::max(mh, h));
}

}  // namespace

namespace {

// What a control is to its sync, most derived kind first; found once per binding.
SyncKind syncKindOf(ui::TControl* c) {
    struct Rule {
        SyncKind kind;
        bool (*is)(ui::TControl*);
    };
    // The first matching rule wins, and dynamic_cast also accepts derived classes. A rule for a
    // base class placed before one for its descendant would take the descendant's controls, and
    // they would get the wrong sync.
    static constexpr Rule kRules[] = {
        {SyncKind::Form, [](ui::TControl* c) { return dynamic_cast<ui::TForm*>(c) != nullptr; }},
        {SyncKind::Edit, [](ui::TControl* c) { return dynamic_cast<ui::TEdit*>(c) != nullptr; }},
        {SyncKind::Memo, [](ui::TControl* c) { return dynamic_cast<ui::TMemo*>(c) != nullptr; }},
        {SyncKind::SpinEdit,
         [](ui::TControl* c) { return dynamic_cast<ui::TSpinEdit*>(c) != nullptr; }},
        {SyncKind::FloatSpinEdit,
         [](ui::TControl* c) { return dynamic_cast<ui::TFloatSpinEdit*>(c) != nullptr; }},
        {SyncKind::Button,
         [](ui::TControl* c) { return dynamic_cast<ui::TButton*>(c) != nullptr; }},
        {SyncKind::CheckBox,
         [](ui::TControl* c) { return dynamic_cast<ui::TCheckBox*>(c) != nullptr; }},
        {SyncKind::RadioButton,
         [](ui::TControl* c) { return dynamic_cast<ui::TRadioButton*>(c) != nullptr; }},
        {SyncKind::RadioGroup,
         [](ui::TControl* c) { return dynamic_cast<ui::TRadioGroup*>(c) != nullptr; }},
        {SyncKind::GroupBox,
         [](ui::TControl* c) { return dynamic_cast<ui::TGroupBox*>(c) != nullptr; }},
        {SyncKind::ComboBox,
         [](ui::TControl* c) { return dynamic_cast<ui::TComboBox*>(c) != nullptr; }},
        {SyncKind::ListBox,
         [](ui::TControl* c) { return dynamic_cast<ui::TListBox*>(c) != nullptr; }},
        {SyncKind::TrackBar,
         [](ui::TControl* c) { return dynamic_cast<ui::TTrackBar*>(c) != nullptr; }},
        {SyncKind::ProgressBar,
         [](ui::TControl* c) { return dynamic_cast<ui::TProgressBar*>(c) != nullptr; }},
        {SyncKind::PageControl,
         [](ui::TControl* c) { return dynamic_cast<ui::TPageControl*>(c) != nullptr; }},
        {SyncKind::DateTimePicker,
         [](ui::TControl* c) { return dynamic_cast<ui::TDateTimePicker*>(c) != nullptr; }},
        {SyncKind::Grid,
         [](ui::TControl* c) { return dynamic_cast<ui::TStringGrid*>(c) != nullptr; }},
        {SyncKind::Plot,
         [](ui::TControl* c) {
             // Two kinds of control share one rule, as SyncPlot takes the binding and not a
             // control of a certain type.
             return dynamic_cast<ui::TScope*>(c) || dynamic_cast<ui::TWaterfall*>(c);
         }},
        {SyncKind::StatusBar,
         [](ui::TControl* c) { return dynamic_cast<ui::TStatusBar*>(c) != nullptr; }},
        {SyncKind::UpDown,
         [](ui::TControl* c) { return dynamic_cast<ui::TUpDown*>(c) != nullptr; }},
        {SyncKind::Label, [](ui::TControl* c) { return dynamic_cast<ui::TLabel*>(c) != nullptr; }},
        {SyncKind::SpeedButton,
         [](ui::TControl* c) { return dynamic_cast<ui::TSpeedButton*>(c) != nullptr; }},
        {SyncKind::ToolButton,
         [](ui::TControl* c) { return dynamic_cast<ui::TToolButton*>(c) != nullptr; }},
        {SyncKind::ScrollBox,
         [](ui::TControl* c) { return dynamic_cast<ui::TScrollBox*>(c) != nullptr; }},
        {SyncKind::Panel, [](ui::TControl* c) { return dynamic_cast<ui::TPanel*>(c) != nullptr; }},
    };
    for (const Rule& r : kRules)
        if (r.is(c)) return r.kind;
    return SyncKind::Other;
}

}  // namespace

// Entry point for one control: common properties first, then the function for its kind. The
// static_casts below are unchecked: those of the control rest on syncKindOf, those of the widget
// on the binding holding the widget class that belongs to the kind.
void QtView::Sync(Binding& b) {
    if (!b.w) return;
    // Many setters below make widgets send the same signals as a user's action. Handlers test
    // g_syncing and stay quiet during a sync, so the model is not told of its own values as if
    // they were input.
    SyncGuard guard;
    ui::TControl* c = b.c;
    SyncCommon(b);
    QWidget* w = b.w;
    // The kind is kept in the binding, so the row of dynamic_casts runs at the first sync and
    // later ones go straight to the switch.
    if (b.kind == SyncKind::Unknown) b.kind = syncKindOf(c);
    switch (b.kind) {
        case SyncKind::Form:
            syncForm(b, static_cast<ui::TForm*>(c));
            return;
        case SyncKind::Edit:
            syncEdit(w, static_cast<ui::TEdit*>(c));
            return;
        case SyncKind::Memo:
            syncMemo(w, static_cast<ui::TMemo*>(c));
            return;
        case SyncKind::SpinEdit:
            syncSpinEdit(w, static_cast<ui::TSpinEdit*>(c));
            return;
        case SyncKind::FloatSpinEdit:
            syncFloatSpinEdit(w, static_cast<ui::TFloatSpinEdit*>(c));
            return;
        case SyncKind::Button: {
            auto* bt = static_cast<ui::TButton*>(c);
            auto* q = static_cast<QPushButton*>(w);
            q->setText(toQt(bt->Caption()));
            q->setDefault(bt->Default());
            return;
        }
        case SyncKind::CheckBox:
            syncCheckBox(w, static_cast<ui::TCheckBox*>(c));
            return;
        case SyncKind::RadioButton: {
            auto* rb = static_cast<ui::TRadioButton*>(c);
            auto* q = static_cast<QRadioButton*>(w);
            q->setText(toQt(rb->Caption()));
            q->setChecked(rb->Checked());
            return;
        }
        case SyncKind::RadioGroup: {
            auto* rg = static_cast<ui::TRadioGroup*>(c);
            static_cast<QGroupBox*>(w)->setTitle(toQt(rg->Caption()));
            SyncRadioGroup(b, rg);
            return;
        }
        case SyncKind::GroupBox:
            static_cast<QGroupBox*>(w)->setTitle(toQt(static_cast<ui::TGroupBox*>(c)->Caption()));
            return;
        case SyncKind::ComboBox:
            syncComboBox(w, static_cast<ui::TComboBox*>(c));
            return;
        case SyncKind::ListBox:
            syncListBox(w, static_cast<ui::TListBox*>(c));
            return;
        case SyncKind::TrackBar:
            syncTrackBar(w, static_cast<ui::TTrackBar*>(c));
            return;
        case SyncKind::ProgressBar: {
            auto* pb = static_cast<ui::TProgressBar*>(c);
            auto* q = static_cast<QProgressBar*>(w);
            q->setRange(pb->Min(), pb->Max());
            q->setValue(pb->Position());
            return;
        }
        case SyncKind::PageControl:
            SyncPages(b, static_cast<ui::TPageControl*>(c));
            return;
        case SyncKind::DateTimePicker:
            syncDateTimePicker(w, static_cast<ui::TDateTimePicker*>(c));
            return;
        case SyncKind::Grid:
            SyncGrid(b, static_cast<ui::TStringGrid*>(c));
            return;
        case SyncKind::Plot:
            SyncPlot(b);
            return;
        case SyncKind::StatusBar:
            SyncStatusBar(b, static_cast<ui::TStatusBar*>(c));
            return;
        case SyncKind::UpDown:
            syncUpDown(b, static_cast<ui::TUpDown*>(c));
            return;
        case SyncKind::Label: {
            auto* lab = static_cast<ui::TLabel*>(c);
            // A label that paints its own caption just needs a repaint; the cast to QLabel is made
            // for the other labels alone.
            if (lab->PaintsCaption())
                w->update();
            else
                syncLabel(static_cast<QLabel*>(w), lab);
            return;
        }
        case SyncKind::SpeedButton:
            syncSpeedButton(w, static_cast<ui::TSpeedButton*>(c));
            return;
        case SyncKind::ToolButton:
            syncToolButton(w, static_cast<ui::TToolButton*>(c));
            return;
        case SyncKind::ScrollBox:
            syncScrollBox(b);
            return;
        case SyncKind::Panel:
            static_cast<QFrame*>(w)->setFrameShape(QFrame::NoFrame);
            w->update();
            return;
        case SyncKind::Unknown:
        case SyncKind::Other:
            w->update();
            return;
    }
}

// Takes all tabs out and adds the visible pages again in the model's order. removeTab does not
// delete the page's widget, so the same widgets return with their content.
void QtView::SyncPages(Binding& b, ui::TPageControl* pc) {
    SyncGuard guard;
    auto* q = static_cast<QTabWidget*>(b.w.data());
    // Rebuild the tab order from the model's pages.
    while (q->count()) q->removeTab(0);
    // Stays -1 when the active page is hidden or has no widget; the tab widget then keeps the tab
    // it chose itself while the pages were added.
    int current = -1;
    for (int i = 0; i < pc->PageCount(); ++i) {
        ui::TTabSheet* s = pc->Pages(i);
        auto it = map_.find(s);
        if (it == map_.end() || !it->second.w) continue;
        if (!s->TabVisible()) {
            // A page taken out of the tabs is still a child widget, so it has to be hidden
            // explicitly.
            it->second.w->hide();
            continue;
        }
        // The tab's index is kept rather than i, since hidden pages shift the count: with the
        // first of three pages hidden, the third has i = 2 but tab index 1.
        int idx = q->addTab(it->second.w, toQt(s->Caption()));
        if (s == pc->ActivePage()) current = idx;
    }
    if (current >= 0) q->setCurrentIndex(current);
    q->setStyleSheet(pc->TabWidth() > 0
                         ? QString("QTabBar::tab { width: %1px; }").arg(pc->TabWidth())
                         : QString());
}

// Keeps one radio button per item in parts. Buttons are made anew when their number differs or one
// has been destroyed; changed captions, places and checks are written to the existing ones in the
// loop at the end.
void QtView::SyncRadioGroup(Binding& b, ui::TRadioGroup* g) {
    auto* box = static_cast<QGroupBox*>(b.w.data());
    int n = g->Items().Count();
    bool rebuild = int(b.parts.size()) != n;
    for (int i = 0; !rebuild && i < n; ++i) rebuild = !b.parts[size_t(i)];
    if (rebuild) {
        for (auto& p : b.parts) delete p.data();
        b.parts.clear();
        for (int i = 0; i < n; ++i) {
            auto* r = new QRadioButton(box);
            // Qt does not let the checked button of an auto-exclusive group be unchecked by
            // setChecked(false), so an ItemIndex of -1 could not be shown. Exclusion comes from
            // the model instead, through the sync after a click.
            r->setAutoExclusive(false);
            QObject::connect(r, &QRadioButton::clicked, [this, g, i] {
                if (g_syncing) return;
                userEvent([&] { g->ClickItem(i); });
                // The click has already switched this button on, and the others do not react to
                // that, so a sync sets all checks from ItemIndex. The binding is looked up again
                // because the program's click handler may have removed the group.
                if (auto it = map_.find(g); it != map_.end()) Sync(it->second);
            });
            r->show();
            b.parts.push_back(r);
        }
    }
    int cols = std::max(1, g->Columns());
    // Rounds up, so 5 items in 2 columns give 3 rows. Items run down the columns: 0 to 2 fill the
    // first, 3 and 4 the second.
    int rows = (n + cols - 1) / std::max(1, cols);
    // Leaves 16 pixels above for the title and 4 at the other sides. A box of 208 by 110 has 200
    // by 90 left; with 2 columns and 3 rows item 4 stands at x = 4 + 100 and y = 16 + 30.
    int top = 16, W = g->Width() - 8, H = g->Height() - top - 4;
    for (int i = 0; i < n; ++i) {
        auto* r = static_cast<QRadioButton*>(b.parts[size_t(i)].data());
        int col = i / std::max(1, rows), row = i % std::max(1, rows);
        int cw = W / cols, rh = rows ? H / rows : H;
        r->setGeometry(4 + col * cw, top + row * rh, cw, std::max(16, rh));
        r->setText(toQt(g->Items()[i]));
        r->setChecked(i == g->ItemIndex());
        // Style sheets above the box stop the palette's propagation; the indicator keeps its
        // colours.
        QPalette rp = box->palette();
        rp.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
        rp.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
        r->setPalette(rp);
        r->setFont(box->font());
    }
}

// Works with labels as SyncRadioGroup does with buttons: rebuilt when their number changes,
// otherwise reused. A simple bar counts as one panel that covers the whole bar.
void QtView::SyncStatusBar(Binding& b, ui::TStatusBar* s) {
    QWidget* w = b.w;
    int n = s->SimplePanel() ? 1 : s->PanelCount();
    bool rebuild = int(b.parts.size()) != n;
    for (int i = 0; !rebuild && i < n; ++i) rebuild = !b.parts[size_t(i)];
    if (rebuild) {
        for (auto& p : b.parts) delete p.data();
        b.parts.clear();
        for (int i = 0; i < n; ++i) {
            QLabel* l = newStatusPanel(w);
            l->setFrameShape(QFrame::StyledPanel);
            l->show();
            b.parts.push_back(l);
        }
    }
    // The left edge of the next panel. In a bar 300 wide with panels of 100, 50 and 70 the edges
    // are 0, 100 and 150, and the last panel gets 150 instead of its 70. If the earlier panels
    // already pass the bar's end, the last one gets width 0.
    int x = 0;
    for (int i = 0; i < n; ++i) {
        auto* l = static_cast<QLabel*>(b.parts[size_t(i)].data());
        if (s->SimplePanel()) {
            l->setGeometry(0, 0, s->Width(), s->Height());
            l->setText(toQt(s->SimpleText()));
            continue;
        }
        ui::TStatusPanel& p = s->Panels(i);
        // The last panel ends at the bar's right edge, whatever its own width.
        int pw = i == n - 1 ? std::max(0, s->Width() - x) : p.Width();
        l->setGeometry(x, 0, pw, s->Height());
        x += pw;
        bool html = s->Html() || p.Style() == ui::psHTML;
        l->setTextFormat(html ? Qt::RichText : Qt::PlainText);
        l->setText(html ? htmlForQt(toQt(p.Text())) : toQt(p.Text()));
        // A bar with room for more than one line breaks a long text into its lines.
        const bool lines = s->Height() >= 2 * l->fontMetrics().height();
        l->setWordWrap(lines);
        l->setAlignment((lines ? Qt::AlignTop : Qt::AlignVCenter) |
                        (p.Alignment() == ui::taCenter         ? Qt::AlignHCenter
                         : p.Alignment() == ui::taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignLeft));
    }
}

}  // namespace ui_qt
