#pragma once
// Main and pop-up menus.

#include "classes.h"

namespace ui {

class TMenu;

class UI_API TMenuItem : public TComponent {
    UI_CLASS(TMenuItem)
  public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    bool IsLine() const { return caption_ == "-"; }
    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the others of its group.
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut s);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
    TMenuItem* operator[](int i) const { return Items(i); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    void Delete(int index);  // removes and frees it when owned by nothing
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return parent_; }
    TMenuItem* Find(const std::string& caption) const;  // ignores '&'
    // The menu (main or pop-up) the item belongs to.
    TMenu* GetParentMenu() const;

    // A user's choice: toggles an AutoCheck item, then OnClick (when enabled).
    virtual void Click();
    TNotifyEvent OnClick;

  private:
    void MenuChanged(std::string_view prop);
    std::string caption_;
    bool checked_ = false, enabled_ = true, visible_ = true, radioItem_ = false, autoCheck_ = false;
    TShortCut shortCut_ = 0;
    int groupIndex_ = 0;
    std::string hint_;
    int imageIndex_ = -1;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;
    friend class TMenu;
};

class UI_API TMenu : public TComponent {
    UI_CLASS(TMenu)
  public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem& Items() { return root_; }
    // Finds the enabled, visible item with that shortcut and clicks it; true when found.
    bool IsShortCut(TShortCut sc);
    void ItemChanged(TMenuItem* item, std::string_view prop);

  private:
    TMenuItem root_;
};

class UI_API TMainMenu : public TMenu {
    UI_CLASS(TMainMenu)
  public:
    using TMenu::TMenu;
    // Adds the top items of another menu (VCL merge by group index is not modelled).
    void Merge(TMainMenu* other);
    void Unmerge(TMainMenu* other);

  private:
    std::vector<TMenuItem*> merged_;
};

class TControl;
class UI_API TPopupMenu : public TMenu {
    UI_CLASS(TPopupMenu)
  public:
    using TMenu::TMenu;
    // Shows the menu at the screen position (the view's menu; headless: only OnPopup).
    void Popup(int x, int y);
    TControl* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TControl* c) { popupComponent_ = c; }
    TNotifyEvent OnPopup;
    // Set by the view to show the menu.
    static std::function<void(TPopupMenu*, int, int)>& ShowHook();

  private:
    TControl* popupComponent_ = nullptr;
};

// Menu item built in one call.
UI_API TMenuItem* NewItem(TComponent* owner, const std::string& caption, TShortCut sc, bool checked,
                          bool enabled, TNotifyEvent onClick, const std::string& name = "");

}  // namespace ui
