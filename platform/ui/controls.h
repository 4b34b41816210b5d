#pragma once
// Controls: bounds, alignment, anchors, visibility, texts, colours, fonts and parents.

#include "graphics.h"

namespace ui {

class TWinControl;
class TPopupMenu;
class TForm;

// Size limits of a control; 0 means no limit.
struct TSizeConstraints {
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    bool operator==(const TSizeConstraints&) const = default;
};

class UI_API TControl : public TComponent {
    UI_CLASS(TControl)
  public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    // Position relative to the form's client area, and to the screen for a shown form.
    TPoint ClientToParentForm(TPoint p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors a);
    bool AlignWithMargins() const { return alignWithMargins_; }
    void SetAlignWithMargins(bool v);
    TRect Margins() const { return margins_; }  // left, top, right, bottom
    void SetMargins(const TRect& m);
    // Every later size stays within the limits; the current one is brought into them.
    const TSizeConstraints& Constraints() const { return constraints_; }
    void SetConstraints(const TSizeConstraints& c);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible (and, for a form, shown).
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    // Caption and Text are one text, as in the VCL.
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& s) { SetText(s); }
    const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& s);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& s);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    // True once Color was set; a view otherwise keeps its own default look.
    bool ColorSet() const { return colorSet_; }
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    int CursorShape() const { return cursor_; }
    void SetCursorShape(int c);

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* p);
    TForm* ParentForm() const;  // the form the control lies on (itself for a form)
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* m);

    void BringToFront();
    void SendToBack();
    // Asks the view to redraw; headless nothing happens.
    void Invalidate();
    void Repaint() { Invalidate(); }
    void Refresh() { Invalidate(); }
    // Paints the control's form now when it is shown (headless nothing happens).
    void Update();

    // Raise the event as a user's click would (buttons set their form's modal result first).
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton b, TShiftState s, int x, int y);
    virtual void MouseMove(TShiftState s, int x, int y);
    virtual void MouseUp(TMouseButton b, TShiftState s, int x, int y);

    TNotifyEvent OnClick, OnDblClick, OnResize;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;

    // For views: the model changed one property (or "" for several).
    void NotifyChanged(std::string_view property) { Changed(property); }

  protected:
    virtual void TextChanged() {}
    virtual void Resized();
    void SetTextSilently(const std::string& s);

  private:
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    bool alignWithMargins_ = false;
    TRect margins_{3, 3, 3, 3};
    TSizeConstraints constraints_;
    bool visible_ = true;
    bool enabled_ = true;
    std::string text_;
    std::string hint_;
    bool showHint_ = false;
    TColor color_ = clBtnFace;
    bool colorSet_ = false;
    bool parentColor_ = false;
    bool parentFont_ = true;
    int cursor_ = 0;
    TFont font_;
    TWinControl* parent_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    friend class TWinControl;
};

// A control that holds other controls and takes the keyboard.
class UI_API TWinControl : public TControl {
    UI_CLASS(TWinControl)
  public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int i) const { return controls_.at(static_cast<size_t>(i)); }
    const std::vector<TControl*>& ControlList() const {
        return controls_;
    }  // z-order, bottom first
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    bool ContainsControl(const TControl* c) const;

    // Lays out the aligned children (top, bottom, left, right, client, as the VCL does).
    void Realign();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    // The next control in tab order after `from` (wrapping), or null.
    TWinControl* FindNextControl(TWinControl* from, bool forward, bool checkTabStop,
                                 bool checkParent) const;

    // Keyboard input as a view or a test delivers it; returns true when a handler consumed it
    // (Key set to 0). The parent form sees keys first when its KeyPreview is on.
    bool DoKeyDown(uint16_t& key, TShiftState shift);
    bool DoKeyUp(uint16_t& key, TShiftState shift);
    bool DoKeyPress(char& key);
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();

    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter, OnExit;

  protected:
    void Resized() override;
    void ChildAlignChanged() { Realign(); }
    // After a child was inserted or removed.
    virtual void ControlsChanged() {}

  private:
    std::vector<TControl*> controls_;
    int tabOrder_ = -1;
    bool tabStop_ = false;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    int lastW_ = -1, lastH_ = -1;
    friend class TControl;
};

// A windowed control with its own canvas (drawn through OnPaint by the view).
class UI_API TCustomControl : public TWinControl {
    UI_CLASS(TCustomControl)
  public:
    using TWinControl::TWinControl;
    TCanvas& Canvas() { return canvas_; }
    // Draws through the painter supplied (the view calls this with its painter).
    virtual void PaintTo(Painter& p);
    TNotifyEvent OnPaint;

  protected:
    virtual void Paint();

  private:
    TCanvas canvas_;
};

// A windowless control with a canvas.
class UI_API TGraphicControl : public TControl {
    UI_CLASS(TGraphicControl)
  public:
    using TControl::TControl;
    TCanvas& Canvas() { return canvas_; }
    virtual void PaintTo(Painter& p);

  protected:
    virtual void Paint() {}

  private:
    TCanvas canvas_;
};

}  // namespace ui
