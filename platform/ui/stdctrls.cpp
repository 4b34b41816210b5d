/*
 * Gives the standard controls, from labels and edits to lists, bars and date pickers, their state
 * rules. A setter typically stores its value, brings dependent state into line and then names what
 * changed through Changed. The User... methods take input from the user: they check Enabled or
 * ReadOnly first, then go on to the ordinary setters and run the event handlers. Controls that own
 * a string list hook its changes, so that the selection or the text follows edits made directly to
 * the list. Date values are day counts, converted by the helpers near the end.
 */
#include "stdctrls.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "forms.h"
#include "sysutils.h"

namespace ui {

// ---- labels ---------------------------------------------------------------------------------
UI_DEFINE_CLASS(TLabel, TGraphicControl,
                {prop::Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true),
                 prop::Enum("Alignment", "TAlignment",
                            {"taLeftJustify", "taRightJustify", "taCenter"}, &TLabel::Alignment,
                            &TLabel::SetAlignment, taLeftJustify),
                 prop::Enum("Layout", "TTextLayout", {"tlTop", "tlCenter", "tlBottom"},
                            &TLabel::Layout, &TLabel::SetLayout, tlTop),
                 prop::Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false),
                 prop::Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent)})
TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 17);
}
void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    Changed("AutoSize");
}
void TLabel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Changed("Alignment");
}
void TLabel::SetLayout(TTextLayout l) {
    layout_ = l;
    Changed("Layout");
}
void TLabel::SetWordWrap(bool v) {
    wordWrap_ = v;
    Changed("WordWrap");
}
void TLabel::SetTransparent(bool v) {
    transparent_ = v;
    // Reported under the Color topic, so a listener handles it together with a change of
    // background.
    Changed("Color");
}
void TLabel::TextChanged() {
    // The label fits itself to its text only where its size is its own: with word wrap the height
    // depends on the width, and an aligned label gets its bounds from the layout.
    if (autoSize_ && !wordWrap_ && Align() == alNone) {
        TCanvas c;
        c.Font().Assign(Font());
        // Mark-up may make any part bold: measure the plain text bold so it is not cut off.
        if (IsHtml()) c.Font().SetStyle(Font().Style() | fsBold);
        std::string t = IsHtml() ? HtmlToPlain(Caption()) : Caption();
        // An empty caption is measured as one space, so the label keeps the height of a text line
        // instead of collapsing.
        TSize s = c.TextExtent(t.empty() ? " " : t);
        SetBounds(Left(), Top(), s.cx, s.cy);
    }
}
UI_DEFINE_CLASS(THtmlLabel, TLabel, {})
std::string THtmlLabel::PlainText() const {
    return HtmlToPlain(Caption());
}

// ---- edits ----------------------------------------------------------------------------------
UI_DEFINE_CLASS(TCustomEdit, TWinControl,
                {prop::Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false),
                 prop::Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0)})
TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
}
void TCustomEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    Changed("ReadOnly");
}
void TCustomEdit::SetMaxLength(int v) {
    maxLength_ = v < 0 ? 0 : v;
    Changed("MaxLength");
}
void TCustomEdit::SetAlignment(TAlignment a) {
    alignment_ = a;
    Changed("Alignment");
}
void TCustomEdit::SetBorderVisible(bool v) {
    border_ = v;
    Changed("Border");
}
void TCustomEdit::SelectAll() {
    selStart_ = 0;
    // The length is that of the std::string, so it counts bytes, not characters.
    selLength_ = static_cast<int>(Text().size());
    Changed("SelStart");
}
void TCustomEdit::TextChanged() {
    Change();
}
void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}
// Input from the user. ReadOnly stops it here, while SetText from the program still works. With
// MaxLength 3, "abcd" becomes "abc"; a MaxLength of 0 sets no limit.
void TCustomEdit::UserSetText(const std::string& s) {
    if (readOnly_) return;
    std::string t = s;
    if (maxLength_ > 0 && static_cast<int>(t.size()) > maxLength_)
        t.resize(static_cast<size_t>(maxLength_));
    // Set before the text, so a handler that runs on the text change already finds the edit
    // modified.
    modified_ = true;
    SetText(t);
}

UI_DEFINE_CLASS(TEdit, TCustomEdit, {prop::Str("Text", &TEdit::Text, &TEdit::SetText, "TCaption")})
TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {}
void TEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    Changed("PasswordChar");
}
void TEdit::SetNumbersOnly(bool v) {
    numbersOnly_ = v;
    Changed("NumbersOnly");
}
void TEdit::SetCharCase(TEditCharCase c) {
    charCase_ = c;
    // Sends the present text through SetText again, which applies the new case. Going back to the
    // normal case does not bring back the letters' earlier case.
    SetText(Text());
}
void TEdit::SetText(const std::string& s) {
    TCustomEdit::SetText(charCase_ == ecUpperCase   ? UpperCase(s)
                         : charCase_ == ecLowerCase ? LowerCase(s)
                                                    : s);
}

UI_DEFINE_CLASS(TMemo, TCustomEdit,
                {prop::Object("Lines", "TStrings",
                              static_cast<TStringList& (TMemo::*)()>(&TMemo::Lines)),
                 prop::Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true)})
TMemo::TMemo(TComponent* owner) : TCustomEdit(owner) {
    SetBounds(0, 0, 185, 89);
    // Edits made directly to Lines reach the memo's text through this hook; SetText covers the
    // other direction.
    lines_.ChangeHook = [this] { LinesChanged(); };
}
// Carries the list over into the text. syncing_ marks a transfer in progress: while SetText fills
// the list, the hook fires as well and must not write a half-finished text back.
void TMemo::LinesChanged() {
    if (syncing_) return;
    std::string t = lines_.Text();
    // Drops the line break that closes the list's text, taken to be two characters long: the lines
    // "a" and "b" give six characters, of which the four of "a", break, "b" remain.
    if (t.size() >= 2) t.resize(t.size() - 2);
    syncing_ = true;
    // The inherited SetText is called on purpose: the memo's own would fill the list again from
    // inside the list's change.
    TCustomEdit::SetText(t);
    syncing_ = false;
}
void TMemo::SetText(const std::string& s) {
    // The same text again leaves the lines alone and raises no change.
    if (s == Text()) return;
    syncing_ = true;
    lines_.SetText(s);
    syncing_ = false;
    TCustomEdit::SetText(s);
}
void TMemo::UserSetText(const std::string& s) {
    if (ReadOnly()) return;
    SetModified(true);
    SetText(s);
}
void TMemo::SetWordWrap(bool v) {
    wordWrap_ = v;
    Changed("WordWrap");
}
void TMemo::SetScrollBars(TScrollStyle s) {
    scrollBars_ = s;
    Changed("ScrollBars");
}

// ---- buttons --------------------------------------------------------------------------------
UI_DEFINE_CLASS(TButtonControl, TWinControl, {})
TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}
void TButtonControl::SetWordWrap(bool v) {
    wordWrap_ = v;
    Changed("WordWrap");
}

UI_DEFINE_CLASS(TButton, TButtonControl,
                {prop::Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0,
                           "TModalResult"),
                 prop::Bool("Default", &TButton::Default, &TButton::SetDefault, false),
                 prop::Bool("Cancel", &TButton::Cancel, &TButton::SetCancel, false)})
TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    SetBounds(0, 0, 75, 25);
}
void TButton::SetDefault(bool v) {
    default_ = v;
    Changed("Default");
}
void TButton::Click() {
    if (!Enabled()) return;
    // The form gets its result before the inherited Click, so a handler run there finds it set and
    // may still change it. A button with mrNone, or one without a form, skips this.
    if (TForm* f = ParentForm(); f && modalResult_ != mrNone) f->SetModalResult(modalResult_);
    TButtonControl::Click();
}

UI_DEFINE_CLASS(TCheckBox, TButtonControl,
                {prop::Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false),
                 prop::Enum("State", "TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"},
                            &TCheckBox::State, &TCheckBox::SetState, cbUnchecked),
                 prop::Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed,
                            false)})
TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
    SetBounds(0, 0, 97, 17);
}
// A change of state counts as a click even when the program makes it; setting the same state again
// does nothing.
void TCheckBox::SetState(TCheckBoxState s) {
    if (s == state_) return;
    state_ = s;
    Changed("Checked");
    // The inherited Click, not the box's own: that one would move on to the next state and call
    // SetState again.
    TButtonControl::Click();
}
void TCheckBox::SetAlignment(TAlignment a) {
    alignment_ = a;
    Changed("Alignment");
}
// Steps from unchecked to checked and back, with grayed in between when AllowGrayed is set. A box
// grayed by the program without AllowGrayed leaves that state for unchecked.
void TCheckBox::Click() {
    if (!Enabled()) return;
    switch (state_) {
        case cbUnchecked:
            SetState(cbChecked);
            break;
        case cbChecked:
            SetState(allowGrayed_ ? cbGrayed : cbUnchecked);
            break;
        case cbGrayed:
            SetState(cbUnchecked);
            break;
    }
}

UI_DEFINE_CLASS(TRadioButton, TButtonControl,
                {prop::Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false)})
TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    SetBounds(0, 0, 113, 17);
}
// Checking a button unchecks the other radio buttons that are direct children of the same parent,
// so buttons on two panels form two independent groups. Unchecking stops early: it touches no
// sibling and runs no Click, and may leave the group without a choice.
void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Changed("Checked");
    if (!v) return;
    if (Parent())
        for (TControl* c : Parent()->ControlList())
            if (auto* r = dynamic_cast<TRadioButton*>(c); r && r != this && r->checked_) {
                // Written directly, so the sibling reports its new state but gets no Click.
                r->checked_ = false;
                r->Changed("Checked");
            }
    // Comes last, when the group is settled. It has to be the inherited Click: the button's own
    // would call SetChecked(true), which returns at once because the button is already checked.
    TButtonControl::Click();
}
void TRadioButton::Click() {
    if (Enabled()) SetChecked(true);
}

// ---- panels ---------------------------------------------------------------------------------
UI_DEFINE_CLASS(TCustomPanel, TCustomControl, {})
TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 185, 41);
}

UI_DEFINE_CLASS(
    TPanel, TCustomPanel,
    {prop::Enum("BevelOuter", "TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"},
                &TPanel::BevelOuter, &TPanel::SetBevelOuter, bvRaised),
     prop::Enum("BevelInner", "TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"},
                &TPanel::BevelInner, &TPanel::SetBevelInner, bvNone),
     prop::Enum("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"},
                &TPanel::Alignment, &TPanel::SetAlignment, taCenter),
     prop::Bool("ShowCaption", &TPanel::ShowCaption, &TPanel::SetShowCaption, true)})
TPanel::TPanel(TComponent* owner) : TCustomPanel(owner) {}
// The outer, inner and width setters share the topic Bevel, so a listener refreshes the whole
// frame at once.
void TPanel::SetBevelOuter(TBevelCut b) {
    bevelOuter_ = b;
    Changed("Bevel");
}
void TPanel::SetBevelInner(TBevelCut b) {
    bevelInner_ = b;
    Changed("Bevel");
}
void TPanel::SetBevelWidth(int w) {
    bevelWidth_ = w;
    Changed("Bevel");
}
void TPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Changed("Alignment");
}
void TPanel::SetShowCaption(bool v) {
    showCaption_ = v;
    Changed("Text");
}
void TPanel::SetParentBackground(bool v) {
    parentBackground_ = v;
    Changed("Color");
}

UI_DEFINE_CLASS(TGroupBox, TCustomControl, {})
TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 185, 105);
}

UI_DEFINE_CLASS(TRadioGroup, TGroupBox,
                {prop::Object("Items", "TStrings",
                              static_cast<TStringList& (TRadioGroup::*)()>(&TRadioGroup::Items)),
                 prop::Int("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex, -1),
                 prop::Int("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns, 1)})
TRadioGroup::TRadioGroup(TComponent* owner) : TGroupBox(owner) {
    items_.ChangeHook = [this] { ItemsChanged(); };
}
// The choice is kept by index, not by text: inserting an item above it makes another text the
// chosen one. If the list shrinks past the index, the last item takes over, so index 4 with 3
// items left becomes 2, and an empty list gives -1. No Click runs for this.
void TRadioGroup::ItemsChanged() {
    if (itemIndex_ >= items_.Count()) itemIndex_ = items_.Count() - 1;
    Changed("Items");
}
// Out-of-range values are clamped: with 3 items, 7 selects item 2 and -5 means no choice. The
// lower check comes first, so an empty list still ends at -1.
void TRadioGroup::SetItemIndex(int i) {
    if (i < -1) i = -1;
    if (i >= items_.Count()) i = items_.Count() - 1;
    if (i == itemIndex_) return;
    itemIndex_ = i;
    Changed("ItemIndex");
    // A choice made by the program clicks as well; clearing the choice does not.
    if (i >= 0) Click();
}
void TRadioGroup::SetColumns(int c) {
    columns_ = c < 1 ? 1 : (c > 16 ? 16 : c);
    Changed("Items");
}
void TRadioGroup::ClickItem(int i) {
    // Unlike SetItemIndex, a click outside the list is ignored and not moved to the last item.
    if (!Enabled() || i < 0 || i >= items_.Count()) return;
    if (i == itemIndex_) return;
    SetItemIndex(i);
}

// ---- combo and list boxes -------------------------------------------------------------------
UI_DEFINE_CLASS(TComboBox, TWinControl,
                {prop::Object("Items", "TStrings",
                              static_cast<TStringList& (TComboBox::*)()>(&TComboBox::Items)),
                 prop::Int("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1),
                 prop::Str("Text", &TComboBox::Text, &TComboBox::SetText, "TCaption"),
                 prop::Enum("Style", "TComboBoxStyle",
                            {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                             "csOwnerDrawVariable"},
                            &TComboBox::Style, &TComboBox::SetStyle, csDropDown),
                 prop::Int("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount,
                           8)})
TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
    items_.ChangeHook = [this] { ItemsChanged(); };
}
void TComboBox::ItemsChanged() {
    // The list became too short for the index, so choice and text go together. With no item chosen
    // the index is -1 and this test fails even for an empty list, so freely typed text survives.
    // In the branch below, with "b" chosen at 1, an insertion at the front puts another text at 1
    // and the search finds "b" at 2.
    if (itemIndex_ >= items_.Count()) {
        itemIndex_ = -1;
        SetTextSilently("");
    } else if (itemIndex_ >= 0 && items_[itemIndex_] != Text()) {
        // Items moved under the selection (insert, sort): keep the text, find it again.
        itemIndex_ = items_.IndexOf(Text());
    }
    Changed("Items");
}
// An index out of range means no choice; it is not clamped as in the radio group. This runs no
// OnChange, which is left to the User... methods.
void TComboBox::SetItemIndex(int i) {
    if (i < -1 || i >= items_.Count()) i = -1;
    // The same index is not enough to stop here: the text may differ from the item and then has to
    // be set again. With no choice before and after, typed text stays.
    if (i == itemIndex_ && (i < 0 || Text() == items_[i])) return;
    itemIndex_ = i;
    SetTextSilently(i >= 0 ? items_[i] : std::string());
    Changed("ItemIndex");
}
void TComboBox::SetText(const std::string& s) {
    int i = items_.IndexOf(s);
    // A pure drop-down list can show only its items, so a text that is not found clears the
    // choice.
    if (style_ == csDropDownList) {
        SetItemIndex(i);
        return;
    }
    // The item counts as chosen only if its text equals s exactly, however loosely IndexOf may
    // match; otherwise the text stands on its own with index -1.
    itemIndex_ = (i >= 0 && items_[i] == s) ? i : -1;
    SetTextSilently(s);
    Changed("ItemIndex");
}
void TComboBox::SetStyle(TComboBoxStyle s) {
    style_ = s;
    Changed("Style");
}
void TComboBox::Clear() {
    items_.Clear();
    SetItemIndex(-1);
    // Needed for typed text: if the index is already -1, SetItemIndex returns without touching it.
    SetTextSilently("");
}
// Runs Click first, then OnSelect, or OnChange if there is no OnSelect; never both. Picking the
// item that is already chosen runs them again.
void TComboBox::UserSelect(int i) {
    if (!Enabled() || i < 0 || i >= items_.Count()) return;
    SetItemIndex(i);
    Click();
    if (OnSelect)
        OnSelect(this);
    else if (OnChange)
        OnChange(this);
}
// Typing never runs Click or OnSelect. An exact match with an item still selects that item.
void TComboBox::UserSetText(const std::string& s) {
    if (!Enabled() || style_ == csDropDownList) return;
    int i = items_.IndexOf(s);
    itemIndex_ = (i >= 0 && items_[i] == s) ? i : -1;
    SetTextSilently(s);
    if (OnChange) OnChange(this);
}

UI_DEFINE_CLASS(
    TListBox, TWinControl,
    {prop::Object("Items", "TStrings", static_cast<TStringList& (TListBox::*)()>(&TListBox::Items)),
     prop::Int("ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex, -1),
     prop::Bool("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect, false)})
TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    items_.ChangeHook = [this] { ItemsChanged(); };
}
// Keeps selected_ as long as the item list, which Selected and SetSelected rely on for their
// bounds checks. The flags start afresh on every change of the items, so of a multiple selection
// only the current item stays marked.
void TListBox::ItemsChanged() {
    selected_.assign(static_cast<size_t>(items_.Count()), false);
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
    if (itemIndex_ >= 0) selected_[static_cast<size_t>(itemIndex_)] = true;
    Changed("Items");
}
void TListBox::SetItemIndex(int i) {
    if (i < -1 || i >= items_.Count()) i = -1;
    // With a single choice the old mark goes first; with MultiSelect the new item joins those
    // already marked, and -1 leaves the marks as they are.
    if (!multiSelect_) selected_.assign(static_cast<size_t>(items_.Count()), false);
    itemIndex_ = i;
    if (i >= 0) selected_[static_cast<size_t>(i)] = true;
    Changed("ItemIndex");
}
void TListBox::SetMultiSelect(bool v) {
    multiSelect_ = v;
    Changed("MultiSelect");
}
bool TListBox::Selected(int i) const {
    if (i < 0 || i >= static_cast<int>(selected_.size()))
        throw EStringListError("List index out of bounds");
    return selected_[static_cast<size_t>(i)];
}
void TListBox::SetSelected(int i, bool v) {
    if (i < 0 || i >= static_cast<int>(selected_.size()))
        throw EStringListError("List index out of bounds");
    if (!multiSelect_) {
        // Selecting moves the choice to i. Deselecting the chosen item gives -1; deselecting
        // another one sets the present index again and so changes nothing.
        SetItemIndex(v ? i : (itemIndex_ == i ? -1 : itemIndex_));
        return;
    }
    // Only the mark changes; the current item stays where it is.
    selected_[static_cast<size_t>(i)] = v;
    Changed("ItemIndex");
}
// Without MultiSelect the answer is -1, not 0 or 1, so callers must not take it for a count.
int TListBox::SelCount() const {
    if (!multiSelect_) return -1;
    int n = 0;
    for (bool b : selected_) n += b;
    return n;
}
void TListBox::SetTopIndex(int i) {
    topIndex_ = i;
    Changed("TopIndex");
}
void TListBox::Clear() {
    // The items' hook resets the index and the marks.
    items_.Clear();
}
// An index outside the list clears the current item through SetItemIndex, and Click runs all the
// same.
void TListBox::UserSelect(int i) {
    if (!Enabled()) return;
    SetItemIndex(i);
    Click();
}

void TListBox::UserDblClickItem(int i) {
    if (!Enabled() || i < 0 || i >= items_.Count()) return;
    if (OnItemDblClick) OnItemDblClick(this, i);
}

// ---- spin edits -----------------------------------------------------------------------------
UI_DEFINE_CLASS(TSpinEdit, TCustomEdit,
                {prop::Int("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue, 0),
                 prop::Int("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue, 0),
                 prop::Int("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement, 1),
                 prop::Int("Value", &TSpinEdit::Value, &TSpinEdit::SetValue)})
TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner) {
    SetTextSilently("0");
}
// Equal limits, as in the default 0 and 0, mean no limit at all. With 0 and 100, 150 becomes 100
// and -3 becomes 0.
int TSpinEdit::CheckValue(int v) const {
    if (max_ != min_) {
        if (v < min_) return min_;
        if (v > max_) return max_;
    }
    return v;
}
// The text is the only store of the value. Typed text is read as it stands, without the limits;
// text that is no number reads as MinValue.
int TSpinEdit::Value() const {
    auto v = TryStrToInt(Text());
    return v ? static_cast<int>(*v) : min_;
}
void TSpinEdit::SetValue(int v) {
    SetText(IntToStr(CheckValue(v)));
}
void TSpinEdit::SetMinValue(int v) {
    min_ = v;
    Changed("Range");
}
void TSpinEdit::SetMaxValue(int v) {
    max_ = v;
    Changed("Range");
}
void TSpinEdit::SetEditorEnabled(bool v) {
    editorEnabled_ = v;
    Changed("ReadOnly");
}
// Starts from the typed text and stays within the limits: 98 with an increment of 5 and a maximum
// of 100 gives 100. OnUpClick runs even if the value could not move.
void TSpinEdit::StepUp() {
    if (ReadOnly() || !Enabled()) return;
    SetValue(Value() + increment_);
    if (OnUpClick) OnUpClick(this);
}
void TSpinEdit::StepDown() {
    if (ReadOnly() || !Enabled()) return;
    SetValue(Value() - increment_);
    if (OnDownClick) OnDownClick(this);
}

UI_DEFINE_CLASS(
    TFloatSpinEdit, TCustomEdit,
    {prop::Float("MinValue", &TFloatSpinEdit::MinValue, &TFloatSpinEdit::SetMinValue),
     prop::Float("MaxValue", &TFloatSpinEdit::MaxValue, &TFloatSpinEdit::SetMaxValue),
     prop::Float("Increment", &TFloatSpinEdit::Increment, &TFloatSpinEdit::SetIncrement),
     prop::Int("Precision", &TFloatSpinEdit::Precision, &TFloatSpinEdit::SetPrecision, 2),
     prop::Float("Value", &TFloatSpinEdit::Value, &TFloatSpinEdit::SetValue)})
TFloatSpinEdit::TFloatSpinEdit(TComponent* owner) : TCustomEdit(owner) {
    SetTextSilently(FloatToStrF(0, precision_));
}
// Each limit has its own switch, so a range may be open on one side, which the equal-limits rule
// of TSpinEdit cannot express.
double TFloatSpinEdit::CheckValue(double v) const {
    if (checkMin_ && v < min_) v = min_;
    if (checkMax_ && v > max_) v = max_;
    return v;
}
void TFloatSpinEdit::ShowValue() {
    SetText(FloatToStrF(value_, precision_));
}
// The number is kept apart from the text, so rounding for display does not add up: with Precision
// 2, three steps of 0.125 from 0 still make exactly 0.375. The number is stored before the text,
// so a handler of the text change reads the new value.
void TFloatSpinEdit::SetValue(double v) {
    value_ = CheckValue(v);
    Changed("Value");
    ShowValue();
}
void TFloatSpinEdit::SetMinValue(double v) {
    min_ = v;
    Changed("Range");
}
void TFloatSpinEdit::SetMaxValue(double v) {
    max_ = v;
    Changed("Range");
}
// Formats the text anew from the stored number; digits hidden by a lower precision come back with
// a higher one.
void TFloatSpinEdit::SetPrecision(int p) {
    precision_ = p < 0 ? 0 : p;
    ShowValue();
}
void TFloatSpinEdit::StepUp() {
    if (ReadOnly() || !Enabled()) return;
    SetValue(value_ + increment_);
    if (OnUpClick) OnUpClick(this);
}
void TFloatSpinEdit::StepDown() {
    if (ReadOnly() || !Enabled()) return;
    SetValue(value_ - increment_);
    if (OnDownClick) OnDownClick(this);
}
void TFloatSpinEdit::UserSetText(const std::string& s) {
    if (ReadOnly()) return;
    // The stored number is held to the limits while the text stays as typed, so a half-written
    // entry is not rewritten under the user's hands. With a maximum of 10, typing "25" stores 10.
    // Text that is no number leaves the last value in place.
    if (auto v = TryStrToFloat(s)) value_ = CheckValue(*v);
    TCustomEdit::UserSetText(s);
}

// ---- track and progress bars ----------------------------------------------------------------
UI_DEFINE_CLASS(TTrackBar, TWinControl,
                {prop::Int("Min", &TTrackBar::Min, &TTrackBar::SetMin, 0),
                 prop::Int("Max", &TTrackBar::Max, &TTrackBar::SetMax, 10),
                 prop::Int("Position", &TTrackBar::Position, &TTrackBar::SetPosition, 0),
                 prop::Int("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency, 1)})
TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 45);
    SetTabStop(true);
}
void TTrackBar::SetMin(int v) {
    min_ = v;
    // Takes the other limit along, so Min never exceeds Max and the clamping in SetPosition has
    // one clear result: SetMin(20) on a range of 0 to 10 makes both 20.
    if (max_ < min_) max_ = min_;
    Changed("Range");
    // Brings the position into the new range; OnChange runs only if it has to move.
    SetPosition(position_);
}
void TTrackBar::SetMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    Changed("Range");
    SetPosition(position_);
}
// OnChange runs for changes by the program too. The comparison comes after the clamping, so
// pushing against an end of the range stays silent.
void TTrackBar::SetPosition(int v) {
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    if (v == position_) return;
    position_ = v;
    Changed("Position");
    if (OnChange) OnChange(this);
}
void TTrackBar::SetFrequency(int v) {
    frequency_ = v;
    Changed("Range");
}
void TTrackBar::SetOrientation(TTrackBarOrientation o) {
    orientation_ = o;
    Changed("Orientation");
}

UI_DEFINE_CLASS(TProgressBar, TWinControl,
                {prop::Int("Min", &TProgressBar::Min, &TProgressBar::SetMin, 0),
                 prop::Int("Max", &TProgressBar::Max, &TProgressBar::SetMax, 100),
                 prop::Int("Position", &TProgressBar::Position, &TProgressBar::SetPosition, 0),
                 prop::Int("Step", &TProgressBar::Step, &TProgressBar::SetStep, 10)})
TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 17);
}
void TProgressBar::SetMin(int v) {
    min_ = v;
    Changed("Range");
    SetPosition(position_);
}
void TProgressBar::SetMax(int v) {
    max_ = v;
    Changed("Range");
    // A position of 50 drops to 30 when Max becomes 30.
    SetPosition(position_);
}
void TProgressBar::SetPosition(int v) {
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    if (v == position_) return;
    position_ = v;
    Changed("Position");
}

// ---- speed buttons --------------------------------------------------------------------------
UI_DEFINE_CLASS(
    TSpeedButton, TGraphicControl,
    {prop::Bool("Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false),
     prop::Int("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0),
     prop::Bool("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false),
     prop::Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false)})
TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 23, 22);
    // Changes made inside the glyph are passed on as a change of the button.
    glyph_.ChangeHook = [this] { Changed("Glyph"); };
}
void TSpeedButton::SetDown(bool v) {
    // Without a group a button cannot stay down; it only clicks.
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    if (!v && !allowAllUp_) {
        // The last button down of a group stays down unless all may be up.
        bool otherDown = false;
        if (Parent())
            for (TControl* c : Parent()->ControlList())
                if (auto* b = dynamic_cast<TSpeedButton*>(c);
                    b && b != this && b->groupIndex_ == groupIndex_ && b->down_)
                    otherDown = true;
        if (!otherDown) return;
    }
    // This button goes down before the others are released, so the group is never seen with all
    // its buttons up.
    down_ = v;
    Changed("Down");
    if (v && Parent())
        for (TControl* c : Parent()->ControlList())
            if (auto* b = dynamic_cast<TSpeedButton*>(c);
                b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
                // Written directly, past the last-button rule of SetDown; the released button
                // reports its state but does not click.
                b->down_ = false;
                b->Changed("Down");
            }
}
void TSpeedButton::SetFlat(bool v) {
    flat_ = v;
    Changed("Flat");
}
void TSpeedButton::Click() {
    if (!Enabled()) return;
    // An up button goes down. A down one goes up only with AllowAllUp; otherwise it is asked to go
    // down again, which SetDown ignores. The click itself runs in each case.
    if (groupIndex_ != 0) SetDown(!down_ || !allowAllUp_ ? true : false);
    TGraphicControl::Click();
}

// ---- date and time --------------------------------------------------------------------------
namespace {
// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March,
// which puts the leap day at the end, so January and February belong to the year before.
// 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
// 719468 is 0.
int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    // Integer division cuts toward zero; the shift by 399 makes it round down for negative years,
    // so yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Five months from March on have 31, 30, 31, 30 and 31 days, 153 together, and the pattern
    // repeats. March gives 0 days before it, April 155 / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
// The inverse of daysFromCivil, by the same eras and March years. Day 0 gives doe 135080, yoe 369,
// doy 306 and mp 10, which is January 1 of 1970.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365; without these corrections the last day of a
    // leap year would fall into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March as 0, so 10 and 11 are January and February, which the next line moves
    // into the following calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
constexpr int64_t kEpochOffset = 25569;  // 1970-01-01 in days since 1899-12-30
}  // namespace

// Whole days since 1899-12-30 plus the time as a fraction of a day: 1970-01-01 12:00 is 25569.5.
// The time also counts forward from midnight on earlier days, so 1899-12-29 06:00 is -0.75. The
// fields are not range-checked; hour 24 runs on into the next day.
TDateTime EncodeDateTime(int y, int mo, int d, int h, int mi, int s, int ms) {
    double days = static_cast<double>(daysFromCivil(y, mo, d) + kEpochOffset);
    return days + (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}
void DecodeDateTime(TDateTime t, int& y, int& mo, int& d, int& h, int& mi, int& s, int& ms) {
    // Rounds to whole milliseconds before splitting, since the fraction is rarely exact. A value
    // just short of midnight then carries into the next day instead of showing 59 seconds and 1000
    // milliseconds.
    int64_t totalMs = static_cast<int64_t>(std::llround(t * 86400000.0));
    int64_t days = totalMs / 86400000;
    int64_t rest = totalMs % 86400000;
    // The remainder of a negative value is negative. For -0.75 it is -18 hours on day 0, which
    // becomes 6 hours on day -1, as EncodeDateTime counts.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    civilFromDays(days - kEpochOffset, y, mo, d);
    h = static_cast<int>(rest / 3600000);
    mi = static_cast<int>(rest / 60000 % 60);
    s = static_cast<int>(rest / 1000 % 60);
    ms = static_cast<int>(rest % 1000);
}
// Local time. The broken-down time ends at seconds, so the milliseconds come from the clock
// reading itself.
TDateTime Now() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t tt = static_cast<std::time_t>(ms / 1000);
    std::tm lt{};
    localtime_r(&tt, &lt);
    return EncodeDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min,
                          lt.tm_sec, static_cast<int>(ms % 1000));
}

UI_DEFINE_CLASS(TDateTimePicker, TWinControl,
                {prop::Float("DateTime", &TDateTimePicker::DateTime, &TDateTimePicker::SetDateTime,
                             "TDateTime"),
                 prop::Enum("Kind", "TDateTimeKind", {"dtkDate", "dtkTime"}, &TDateTimePicker::Kind,
                            &TDateTimePicker::SetKind, dtkDate),
                 prop::Str("Format", &TDateTimePicker::Format, &TDateTimePicker::SetFormat)})
TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 186, 21);
    SetTabStop(true);
    dateTime_ = Now();
}
void TDateTimePicker::SetDateTime(TDateTime t) {
    dateTime_ = t;
    Changed("DateTime");
}
TDateTime TDateTimePicker::Date() const {
    // Rounds down rather than toward zero, so dates before day 0 split the way DecodeDateTime
    // splits them.
    return std::floor(dateTime_);
}
void TDateTimePicker::SetDate(TDateTime d) {
    // Replaces the day and keeps the time: 25569.75 with the date 25570.2 becomes 25570.75.
    // SetTime does the opposite.
    SetDateTime(std::floor(d) + (dateTime_ - std::floor(dateTime_)));
}
TDateTime TDateTimePicker::Time() const {
    return dateTime_ - std::floor(dateTime_);
}
void TDateTimePicker::SetTime(TDateTime t) {
    SetDateTime(std::floor(dateTime_) + (t - std::floor(t)));
}
void TDateTimePicker::SetKind(TDateTimeKind k) {
    kind_ = k;
    Changed("Kind");
}
void TDateTimePicker::SetFormat(const std::string& f) {
    format_ = f;
    // Kind and format share a topic, as both decide how the value is shown.
    Changed("Kind");
}
void TDateTimePicker::UserSetDateTime(TDateTime t) {
    if (!Enabled()) return;
    SetDateTime(t);
    // OnChange runs for the user's changes only; SetDateTime from the program does not call it.
    if (OnChange) OnChange(this);
}

UI_DEFINE_CLASS(TBevel, TGraphicControl, {})
TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 50, 50);
}
void TBevel::SetShape(TBevelShape s) {
    shape_ = s;
    Changed("Paint");
}

}  // namespace ui
