#pragma once
// Flat panel, flat speed button, flat button and navigator button: the bases
// of the program's own controls. Each derives from the nearest control of the form layer, so
// a view draws it as that control.

#include <functional>

#include "stdctrls.h"

// A panel with a one-pixel border in two colours, a border width, padding and an auto-size flag.
class TFlatPanel : public ui::TPanel {
    UI_CLASS(TFlatPanel)
  public:
    explicit TFlatPanel(ui::TComponent* owner);
    ui::TColor ColorHighLight() const { return colorHighLight_; }
    void SetColorHighLight(ui::TColor c);
    ui::TColor ColorShadow() const { return colorShadow_; }
    void SetColorShadow(ui::TColor c);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    // Padding (left, top, right, bottom) of the client area.
    ui::TRect Padding() const { return padding_; }
    void SetPadding(const ui::TRect& p);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    // 0: no bevel kind; other values a kind is set.
    int BevelKind() const { return bevelKind_; }
    void SetBevelKind(int k) { bevelKind_ = k; }
    // 0: no border style; 1: single.
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int s) { borderStyle_ = s; }

  private:
    ui::TColor colorHighLight_ = ui::clBtnHighlight;
    ui::TColor colorShadow_ = ui::clBtnShadow;
    int borderWidth_ = 0;
    ui::TRect padding_{0, 0, 0, 0};
    bool autoSize_ = false;
    int bevelKind_ = 0;
    int borderStyle_ = 0;
};

// Face colours of the flat buttons.
struct TFlatColors {
    ui::TColor Down = ui::clBtnFace, Border = ui::clBtnShadow, Focused = ui::clBtnFace,
               HighLight = ui::clBtnHighlight, Shadow = ui::clBtnShadow;
};

class TFlatSpeedButton : public ui::TSpeedButton {
    UI_CLASS(TFlatSpeedButton)
  public:
    explicit TFlatSpeedButton(ui::TComponent* owner);
    ui::TColor ColorDown() const { return colors_.Down; }
    void SetColorDown(ui::TColor c);
    ui::TColor ColorHighLight() const { return colors_.HighLight; }
    void SetColorHighLight(ui::TColor c);
    ui::TColor ColorShadow() const { return colors_.Shadow; }
    void SetColorShadow(ui::TColor c);
    ui::TColor ColorBorder() const { return colors_.Border; }
    void SetColorBorder(ui::TColor c);

  private:
    TFlatColors colors_;
};

// A push button with a down state of its own (grouped like a speed button) that tells its
// owner after every change of that state through RepaintNotify.
class TFlatButton : public ui::TButton {
    UI_CLASS(TFlatButton)
  public:
    explicit TFlatButton(ui::TComponent* owner);
    bool Down() const { return down_; }
    void SetDown(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    ui::TColor ColorDown() const { return colors_.Down; }
    void SetColorDown(ui::TColor c);
    ui::TColor ColorBorder() const { return colors_.Border; }
    void SetColorBorder(ui::TColor c);
    ui::TColor ColorFocused() const { return colors_.Focused; }
    void SetColorFocused(ui::TColor c);
    ui::TColor ColorHighLight() const { return colors_.HighLight; }
    void SetColorHighLight(ui::TColor c);
    ui::TColor ColorShadow() const { return colors_.Shadow; }
    void SetColorShadow(ui::TColor c);
    // A user's click: a grouped button goes down (or toggles when all may be up), then OnClick.
    void Click() override;

    std::function<void()> RepaintNotify;

  private:
    void SetDownState(bool v);
    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    TFlatColors colors_;
};

// A button of a navigator strip: its position index and an optional click repeat while held.
class TNavButton : public ui::TSpeedButton {
    UI_CLASS(TNavButton)
  public:
    explicit TNavButton(ui::TComponent* owner);
    int Index() const { return index_; }
    void SetIndex(int i) { index_ = i; }
    bool RepeatClick() const { return repeat_; }
    void SetRepeatClick(bool v) { repeat_ = v; }

  private:
    int index_ = 0;
    bool repeat_ = false;
};
