#pragma once
// Scope navigator: a strip of up to twelve small buttons that reports every click with the
// button's position.

#include <array>
#include <cstdint>
#include <functional>

#include "flatstyle.h"

enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
    nbApplyUpdates,
    nbCancelUpdates
};
// Set of button positions: bit i for position i.
using TButtonSet = uint16_t;
using ENavClick = std::function<void(ui::TObject* Sender, TNavigateBtn Button)>;

class TNavi : public ui::TPanel {
    UI_CLASS(TNavi)
  public:
    explicit TNavi(ui::TComponent* owner);
    ~TNavi() override;

    bool fwaagerecht = true;
    TButtonSet FVisibleButtons = 0x3FF;
    int ButtonWidth = 0;
    int Buttonheight = 0;
    ui::TPoint MinBtnSize{5, 5};
    ENavClick FOnNavClick;    // published as OnClick
    ENavClick FBeforeAction;  // published as BeforeAction; never raised
    int FocusedButton = 0;
    bool FFlat = true;
    std::array<TNavButton*, 12> Buttons{};

    bool waagerecht() const { return fwaagerecht; }
    void set_orient(bool horizontal);
    TButtonSet VisibleButtons() const { return FVisibleButtons; }
    // The setter of VisibleButtons.
    void SetVisibleButtons(TButtonSet set);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    void set_hint(int position, const std::string& text);
    void set_caption(int position, const std::string& text, ui::TFontStyles style, int size,
                     const std::string& fontName);
    void BtnClick(int position);
    void SetBounds(int left, int top, int width, int height) override;
    void SetEnabled(bool v) override;
    void Loaded();
    void KeyDown(uint16_t& key, ui::TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;

    // The minimum size for a requested size, and the layout (buttons placed, size returned).
    void minimumSize(int& w, int& h) const;
    void layout(int& w, int& h);
    int visibleCount() const;

  private:
    void setCaptionsAndHints();
    void buttonMouseDown(int index);
    bool inSetBounds_ = false;
};
