#pragma once
// Controls of the browser composed from the form layer's own: data-aware edit and text, the
// table navigator, the directory edit and the on-screen keyboard.

#include <functional>

#include "RvDataSet.h"
#include "stdctrls.h"

// An edit that shows one field of the current row and hands what the user types to the table.
class TRvDBEdit : public ui::TEdit {
  public:
    explicit TRvDBEdit(ui::TComponent* owner);
    void Bind(dbl::TRvTable* table, const std::string& field);
    const std::string& DataField() const { return field_; }
    void UserSetText(const std::string& s) override;

  private:
    void Sync();
    dbl::TRvTable* table_ = nullptr;
    std::string field_;
    bool syncing_ = false;
};

// A label that shows one field of the current row.
class TRvDBText : public ui::TLabel {
  public:
    explicit TRvDBText(ui::TComponent* owner);
    void Bind(dbl::TRvTable* table, const std::string& field);

  private:
    dbl::TRvTable* table_ = nullptr;
    std::string field_;
};

// Navigator buttons over a table; each button raises its own event (the browser's handlers
// move the table themselves).
class TRvDBNavigator : public ui::TPanel {
  public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbCount };
    explicit TRvDBNavigator(ui::TComponent* owner);
    void SetButtonVisible(Button b, bool visible);
    bool ButtonVisible(Button b) const;
    ui::TButton& Btn(Button b) { return *buttons_[b]; }
    void SetEnabled(bool v) override;
    std::function<void(Button)> OnClickButton;

  private:
    void Arrange();
    ui::TButton first_{this}, prior_{this}, next_{this}, last_{this}, insert_{this}, delete_{this};
    ui::TButton* buttons_[nbCount] = {&first_, &prior_, &next_, &last_, &insert_, &delete_};
    bool visible_[nbCount] = {false, true, true, false, true, true};
};

// A folder text with a button beside it; the empty-field hint shows when the text is empty.
class TRvDirectoryEdit : public ui::TPanel {
  public:
    explicit TRvDirectoryEdit(ui::TComponent* owner);
    void SetText(const std::string& s) override { Edit.SetText(s); }
    const std::string& DirText() const { return Edit.Text(); }
    void SetEmptyText(const std::string& s) {
        emptyText_ = s;
        Edit.SetHint(s);
    }
    const std::string& EmptyText() const { return emptyText_; }
    void SetEnabled(bool v) override;

    ui::TEdit Edit{this};
    ui::TButton Button{this};

  private:
    std::string emptyText_;
};

// A pager without tabs: its pages fill it and only the active one is shown; the program
// changes pages.
class TRvTabPager;
class TRvTabPage : public ui::TPanel {
  public:
    explicit TRvTabPage(ui::TComponent* owner);
    void SetPager(TRvTabPager* pager);
    ui::TNotifyEvent OnShow;
};

class TRvTabPager : public ui::TPanel {
  public:
    explicit TRvTabPager(ui::TComponent* owner);
    TRvTabPage* ActivePage() const { return active_; }
    void SetActivePage(TRvTabPage* page);
    int PageCount() const { return static_cast<int>(pages_.size()); }

  protected:
    // Every page, shown or not, has the pager's size (as a hidden page's controls are laid out).
    void Resized() override;

  private:
    friend class TRvTabPage;
    std::vector<TRvTabPage*> pages_;
    TRvTabPage* active_ = nullptr;
};

// Keys that type into the focused edit of their form.
class TRvTouchKeyboard : public ui::TPanel {
  public:
    explicit TRvTouchKeyboard(ui::TComponent* owner);
    // The edit that receives the keys (the form's active edit when none is set).
    ui::TCustomEdit* Target = nullptr;
    void Press(const std::string& key);

  protected:
    void Resized() override;

  private:
    void Arrange();
    std::vector<ui::TSpeedButton*> keys_;
};
