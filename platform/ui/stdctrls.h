#pragma once
// The standard controls with the behaviours form code relies on.

#include "controls.h"

namespace ui {

class UI_API TLabel : public TGraphicControl {
    UI_CLASS(TLabel)
  public:
    explicit TLabel(TComponent* owner);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c) { focusControl_ = c; }
    // Labels that show simple HTML (bold, italic, colour, line breaks).
    virtual bool IsHtml() const { return false; }
    // Labels that draw their caption themselves on the canvas (the view calls PaintTo and
    // shows no text of its own).
    virtual bool PaintsCaption() const { return false; }

  protected:
    void TextChanged() override;

  private:
    bool autoSize_ = true;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool transparent_ = true;
    TWinControl* focusControl_ = nullptr;
};

// Caption holds mark-up: <b>, <i>, <u>, <font color="#RRGGBB">, <br>.
class UI_API THtmlLabel : public TLabel {
    UI_CLASS(THtmlLabel)
  public:
    using TLabel::TLabel;
    bool IsHtml() const override { return true; }
    std::string PlainText() const;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class UI_API TCustomEdit : public TWinControl {
    UI_CLASS(TCustomEdit)
  public:
    explicit TCustomEdit(TComponent* owner);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    int MaxLength() const { return maxLength_; }  // 0: no limit
    void SetMaxLength(int v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    int SelStart() const { return selStart_; }
    void SetSelStart(int v) {
        selStart_ = v;
        Changed("SelStart");
    }
    int SelLength() const { return selLength_; }
    void SetSelLength(int v) {
        selLength_ = v;
        Changed("SelLength");
    }
    void SelectAll();
    void Clear() { SetText(""); }
    // Text typed by the user (the view calls this): sets Modified and raises OnChange.
    virtual void UserSetText(const std::string& s);
    bool BorderVisible() const { return border_; }
    void SetBorderVisible(bool v);

    // Raised whenever the text changes, by program or by the user.
    TNotifyEvent OnChange;

  protected:
    void TextChanged() override;
    virtual void Change();

  private:
    bool readOnly_ = false;
    int maxLength_ = 0;
    TAlignment alignment_ = taLeftJustify;
    bool modified_ = false;
    bool border_ = true;
    int selStart_ = 0, selLength_ = 0;
};

class UI_API TEdit : public TCustomEdit {
    UI_CLASS(TEdit)
  public:
    explicit TEdit(TComponent* owner);
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);
    bool NumbersOnly() const { return numbersOnly_; }
    void SetNumbersOnly(bool v);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    void SetText(const std::string& s) override;

  private:
    char passwordChar_ = 0;
    bool numbersOnly_ = false;
    TEditCharCase charCase_ = ecNormal;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class UI_API TMemo : public TCustomEdit {
    UI_CLASS(TMemo)
  public:
    explicit TMemo(TComponent* owner);
    TStringList& Lines() { return lines_; }
    const TStringList& Lines() const { return lines_; }
    // The lines joined with CR LF (no line end after the last line).
    void SetText(const std::string& s) override;
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    void UserSetText(const std::string& s) override;
    // Puts the caret after the last character, so the view keeps the last line in sight.
    void ScrollToEnd() { SetSelStart(static_cast<int>(Text().size())); }

  private:
    void LinesChanged();
    TStringList lines_;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
    bool syncing_ = false;
};

class UI_API TButtonControl : public TWinControl {
    UI_CLASS(TButtonControl)
  public:
    explicit TButtonControl(TComponent* owner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

  private:
    bool wordWrap_ = false;
};

class UI_API TButton : public TButtonControl {
    UI_CLASS(TButton)
  public:
    explicit TButton(TComponent* owner);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    // Sets the form's modal result, then raises OnClick.
    void Click() override;

  private:
    int modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};
using TBitBtn = TButton;

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class UI_API TCheckBox : public TButtonControl {
    UI_CLASS(TCheckBox)
  public:
    explicit TCheckBox(TComponent* owner);
    bool Checked() const { return state_ == cbChecked; }
    // Raises OnClick when the state changes, also when set by program.
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState s);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    // A user's click: toggles (through grayed when allowed), raising OnClick.
    void Click() override;

  private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class UI_API TRadioButton : public TButtonControl {
    UI_CLASS(TRadioButton)
  public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const { return checked_; }
    // Checking unchecks the sibling radio buttons and raises OnClick; unchecking raises nothing.
    void SetChecked(bool v);
    void Click() override;  // a user's click checks the button

  private:
    bool checked_ = false;
};

class UI_API TCustomPanel : public TCustomControl {
    UI_CLASS(TCustomPanel)
  public:
    explicit TCustomPanel(TComponent* owner);
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyleKind { bsNoneBorder, bsSingleBorder };

class UI_API TPanel : public TCustomPanel {
    UI_CLASS(TPanel)
  public:
    explicit TPanel(TComponent* owner);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v);
    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool v);

  private:
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    TAlignment alignment_ = taCenter;
    bool showCaption_ = true;
    bool parentBackground_ = true;
};

class UI_API TGroupBox : public TCustomControl {
    UI_CLASS(TGroupBox)
  public:
    explicit TGroupBox(TComponent* owner);
};

// A group of radio buttons made from Items.
class UI_API TRadioGroup : public TGroupBox {
    UI_CLASS(TRadioGroup)
  public:
    explicit TRadioGroup(TComponent* owner);
    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    // Below -1 becomes -1, beyond the last item the last item; a change raises OnClick when an
    // item becomes selected (as the selected button's click does in the VCL).
    void SetItemIndex(int i);
    int Columns() const { return columns_; }
    void SetColumns(int c);
    // A user's click on an item's button.
    void ClickItem(int i);

  private:
    void ItemsChanged();
    TStringList items_;
    int itemIndex_ = -1;
    int columns_ = 1;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class UI_API TComboBox : public TWinControl {
    UI_CLASS(TComboBox)
  public:
    explicit TComboBox(TComponent* owner);
    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    // An index outside the items means no selection (-1, empty text); raises no event.
    void SetItemIndex(int i);
    // A drop-down list selects the matching item (or none); raises no event.
    void SetText(const std::string& s) override;
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int n) { dropDownCount_ = n; }
    bool Sorted() const { return items_.Sorted(); }
    void SetSorted(bool v) { items_.SetSorted(v); }
    void Clear();
    // A user's choice of an item: OnClick, then OnSelect if set, else OnChange.
    void UserSelect(int i);
    // Text typed by the user into the edit part: OnChange.
    void UserSetText(const std::string& s);

    TNotifyEvent OnChange, OnSelect, OnDropDown, OnCloseUp;

  private:
    void ItemsChanged();
    TStringList items_;
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
};

class UI_API TListBox : public TWinControl {
    UI_CLASS(TListBox)
  public:
    explicit TListBox(TComponent* owner);
    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);  // out of range: no selection
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool Selected(int i) const;
    void SetSelected(int i, bool v);
    int SelCount() const;
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int i);
    void Clear();
    // A user's click on an item: selects it and raises OnClick.
    void UserSelect(int i);
    // A user's double click on item i: raises OnItemDblClick with its index.
    void UserDblClickItem(int i);
    std::function<void(TObject* sender, int index)> OnItemDblClick;

  private:
    void ItemsChanged();
    TStringList items_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    std::vector<bool> selected_;
    int topIndex_ = 0;
};

// Integer spin edit: Value is clamped to MinValue..MaxValue unless both are equal.
class UI_API TSpinEdit : public TCustomEdit {
    UI_CLASS(TSpinEdit)
  public:
    explicit TSpinEdit(TComponent* owner);
    // The text as a number; MinValue when it is not one.
    int Value() const;
    void SetValue(int v);
    int MinValue() const { return min_; }
    void SetMinValue(int v);
    int MaxValue() const { return max_; }
    void SetMaxValue(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool v);
    int CheckValue(int v) const;
    // The up and down buttons.
    void StepUp();
    void StepDown();
    TNotifyEvent OnUpClick, OnDownClick;

  private:
    int min_ = 0, max_ = 0, increment_ = 1;
    bool editorEnabled_ = true;
};

// Floating-point spin edit: Value clamped to MinValue..MaxValue where the checks are on.
class UI_API TFloatSpinEdit : public TCustomEdit {
    UI_CLASS(TFloatSpinEdit)
  public:
    explicit TFloatSpinEdit(TComponent* owner);
    double Value() const { return value_; }
    void SetValue(double v);
    double MinValue() const { return min_; }
    void SetMinValue(double v);
    double MaxValue() const { return max_; }
    void SetMaxValue(double v);
    double Increment() const { return increment_; }
    void SetIncrement(double v) { increment_ = v; }
    int Precision() const { return precision_; }  // decimals shown
    void SetPrecision(int p);
    bool CheckMinValue() const { return checkMin_; }
    void SetCheckMinValue(bool v) { checkMin_ = v; }
    bool CheckMaxValue() const { return checkMax_; }
    void SetCheckMaxValue(bool v) { checkMax_ = v; }
    double CheckValue(double v) const;
    void StepUp();
    void StepDown();
    // Text typed by the user: the value follows when it parses (either decimal separator).
    void UserSetText(const std::string& s) override;
    TNotifyEvent OnUpClick, OnDownClick;

  private:
    void ShowValue();
    double value_ = 0, min_ = 0, max_ = 100, increment_ = 1;
    int precision_ = 2;
    bool checkMin_ = true, checkMax_ = true;
};

enum TTrackBarOrientation { trHorizontal, trVertical };

class UI_API TTrackBar : public TWinControl {
    UI_CLASS(TTrackBar)
  public:
    explicit TTrackBar(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    // Clamped to Min..Max; a change raises OnChange.
    void SetPosition(int v);
    int Frequency() const { return frequency_; }
    void SetFrequency(int v);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v) { pageSize_ = v; }
    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation o);
    TNotifyEvent OnChange;

  private:
    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, pageSize_ = 2;
    TTrackBarOrientation orientation_ = trHorizontal;
};

class UI_API TProgressBar : public TWinControl {
    UI_CLASS(TProgressBar)
  public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v);  // clamped to Min..Max
    int Step() const { return step_; }
    void SetStep(int v) { step_ = v; }
    void StepIt() { SetPosition(position_ + step_); }
    void StepBy(int d) { SetPosition(position_ + d); }

  private:
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class UI_API TSpeedButton : public TGraphicControl {
    UI_CLASS(TSpeedButton)
  public:
    explicit TSpeedButton(TComponent* owner);
    bool Down() const { return down_; }
    // Within a group (GroupIndex > 0) going down releases the others.
    void SetDown(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    TBitmap& Glyph() { return glyph_; }
    // A user's click: toggles Down in a group, then OnClick.
    void Click() override;

  private:
    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool flat_ = false;
    TBitmap glyph_;
};

// Days since 30 Dec 1899, the fraction the time of day.
using TDateTime = double;
UI_API TDateTime EncodeDateTime(int y, int mo, int d, int h, int mi, int s, int ms);
UI_API void DecodeDateTime(TDateTime t, int& y, int& mo, int& d, int& h, int& mi, int& s, int& ms);
UI_API TDateTime Now();

enum TDateTimeKind { dtkDate, dtkTime };

class UI_API TDateTimePicker : public TWinControl {
    UI_CLASS(TDateTimePicker)
  public:
    explicit TDateTimePicker(TComponent* owner);
    TDateTime DateTime() const { return dateTime_; }
    void SetDateTime(TDateTime t);  // raises no event
    TDateTime Date() const;
    void SetDate(TDateTime d);
    TDateTime Time() const;
    void SetTime(TDateTime t);
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind k);
    const std::string& Format() const { return format_; }
    void SetFormat(const std::string& f);
    // A user's change: OnChange.
    void UserSetDateTime(TDateTime t);
    TNotifyEvent OnChange;

  private:
    TDateTime dateTime_ = 0;
    TDateTimeKind kind_ = dtkDate;
    std::string format_;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class UI_API TBevel : public TGraphicControl {
    UI_CLASS(TBevel)
  public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s);

  private:
    TBevelShape shape_ = bsBox;
};

}  // namespace ui
