#pragma once
// Status bars, page controls and tool bars.

#include "stdctrls.h"

namespace ui {

class TStatusBar;
class TMenuItem;
enum TStatusPanelStyle { psText, psOwnerDraw, psHTML };

class UI_API TStatusPanel {
  public:
    const std::string& Text() const { return text_; }
    void SetText(const std::string& t);
    int Width() const { return width_; }
    void SetWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle s);
    int Index() const { return index_; }

  private:
    friend class TStatusBar;
    TStatusBar* bar_ = nullptr;
    int index_ = 0;
    std::string text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelStyle style_ = psText;
};

using TDrawPanelEvent =
    std::function<void(TStatusBar* Bar, TStatusPanel* Panel, const TRect& Rect)>;

class UI_API TStatusBar : public TWinControl {
    UI_CLASS(TStatusBar)
  public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel& Panels(int i);
    TStatusPanel& AddPanel();
    void ClearPanels();
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v);
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& t);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v);
    // Panels whose texts hold simple HTML (as an HTML status bar).
    bool Html() const { return html_; }
    void SetHtml(bool v);
    TCanvas& Canvas() { return canvas_; }
    TDrawPanelEvent OnDrawPanel;
    void PanelChanged(TStatusPanel* p);

  private:
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
    bool simplePanel_ = false;
    std::string simpleText_;
    bool sizeGrip_ = true;
    bool html_ = false;
    TCanvas canvas_;
};

class TPageControl;

class UI_API TTabSheet : public TWinControl {
    UI_CLASS(TTabSheet)
  public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    int PageIndex() const;
    void SetPageIndex(int i);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }
    TNotifyEvent OnShow, OnHide;

  private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Pages are its tab sheets (children); the active sheet alone is visible.
class UI_API TPageControl : public TWinControl {
    UI_CLASS(TPageControl)
  public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int i) const { return pages_.at(static_cast<size_t>(i)); }
    TTabSheet* ActivePage() const { return active_; }
    // By program: no OnChanging/OnChange (VCL).
    void SetActivePage(TTabSheet* p);
    int ActivePageIndex() const;
    void SetActivePageIndex(int i);
    int TabIndex() const { return ActivePageIndex(); }
    // A user's choice of a tab: OnChanging may refuse, then the page changes and OnChange.
    void UserSelectPage(int i);
    int ClientOffsetTop() const { return 24; }  // room for the tabs
    // Width of every tab in pixels; 0 lets each tab fit its caption.
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int w);
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    void InsertPage(TTabSheet* p);
    void RemovePage(TTabSheet* p);
    void MovePage(TTabSheet* p, int index);

  protected:
    void Resized() override;

  private:
    void LayoutPages();
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
    int tabWidth_ = 0;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class UI_API TToolButton : public TGraphicControl {
    UI_CLASS(TToolButton)
  public:
    explicit TToolButton(TComponent* owner);
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle s);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool Checked() const { return down_; }
    void SetChecked(bool v) { SetDown(v); }
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool v) { grouped_ = v; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    TMenuItem* MenuItem() const { return menuItem_; }
    void SetMenuItem(TMenuItem* m) { menuItem_ = m; }
    // A user's click: check buttons toggle (grouped ones release their group), then OnClick.
    void Click() override;

  private:
    TToolButtonStyle style_ = tbsButton;
    bool down_ = false, grouped_ = false, allowAllUp_ = false;
    int imageIndex_ = -1;
    TMenuItem* menuItem_ = nullptr;
};

// Pictures of one size that tool buttons show by index.
class UI_API TImageList : public TComponent {
    UI_CLASS(TImageList)
  public:
    explicit TImageList(TComponent* owner);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int w, int h);
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds a copy of the picture; returns its index.
    int Add(const TBitmap& bmp);
    // Null outside 0..Count()-1.
    const TBitmap* Bitmap(int i) const;
    // Bumped on every change, for views that cache the pictures.
    uint64_t Version() const { return version_; }

  private:
    int width_ = 16, height_ = 16;
    std::vector<TBitmap> images_;
    uint64_t version_ = 0;
};

// Buttons in a row, placed in creation order.
class UI_API TToolBar : public TWinControl {
    UI_CLASS(TToolBar)
  public:
    explicit TToolBar(TComponent* owner);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int w);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int h);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; }
    // The pictures the buttons' image indexes refer to (not owned).
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ButtonCount() const;
    TToolButton* Buttons(int i) const;
    // Places the buttons in a row (separators 8 pixels wide), in creation order.
    void ArrangeButtons();

  protected:
    void ControlsChanged() override { ArrangeButtons(); }

  private:
    int buttonWidth_ = 23, buttonHeight_ = 22;
    bool showCaptions_ = false, flat_ = true;
    TImageList* images_ = nullptr;
};

enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

// Up-down arrows: Position within Min..Max (wrapping when Wrap is set).
class UI_API TUpDown : public TWinControl {
    UI_CLASS(TUpDown)
  public:
    explicit TUpDown(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v);  // clamped, no event
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool v) { wrap_ = v; }
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation o);
    // A user's click on one half (btNext: up or right): steps, then OnClick.
    void ClickButton(TUDBtnType b);
    TUDClickEvent OnClick;
    std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;

  private:
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false;
    TUDOrientation orientation_ = udVertical;
};

}  // namespace ui
