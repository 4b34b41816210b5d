#include "flatstyle.h"

using namespace ui;

UI_DEFINE_CLASS(TFlatPanel, TPanel,
                {prop::Int("ColorHighLight", &TFlatPanel::ColorHighLight,
                           &TFlatPanel::SetColorHighLight, {}, "TColor"),
                 prop::Int("ColorShadow", &TFlatPanel::ColorShadow, &TFlatPanel::SetColorShadow, {},
                           "TColor"),
                 prop::Int("BorderWidth", &TFlatPanel::BorderWidth, &TFlatPanel::SetBorderWidth, 0,
                           "TBorderWidth"),
                 prop::Bool("AutoSize", &TFlatPanel::AutoSize, &TFlatPanel::SetAutoSize, false)})

TFlatPanel::TFlatPanel(TComponent* owner) : TPanel(owner) {
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 185, 41);
}
void TFlatPanel::SetColorHighLight(TColor c) {
    colorHighLight_ = c;
    Invalidate();
}
void TFlatPanel::SetColorShadow(TColor c) {
    colorShadow_ = c;
    Invalidate();
}
void TFlatPanel::SetBorderWidth(int w) {
    borderWidth_ = w < 0 ? 0 : w;
    Invalidate();
}
void TFlatPanel::SetPadding(const TRect& p) {
    padding_ = p;
    Realign();
}

UI_DEFINE_CLASS(TFlatSpeedButton, TSpeedButton,
                {prop::Int("ColorDown", &TFlatSpeedButton::ColorDown,
                           &TFlatSpeedButton::SetColorDown, {}, "TColor"),
                 prop::Int("ColorHighLight", &TFlatSpeedButton::ColorHighLight,
                           &TFlatSpeedButton::SetColorHighLight, {}, "TColor"),
                 prop::Int("ColorShadow", &TFlatSpeedButton::ColorShadow,
                           &TFlatSpeedButton::SetColorShadow, {}, "TColor"),
                 prop::Int("ColorBorder", &TFlatSpeedButton::ColorBorder,
                           &TFlatSpeedButton::SetColorBorder, {}, "TColor")})

TFlatSpeedButton::TFlatSpeedButton(TComponent* owner) : TSpeedButton(owner) {
    SetFlat(true);
}
void TFlatSpeedButton::SetColorDown(TColor c) {
    colors_.Down = c;
    Invalidate();
}
void TFlatSpeedButton::SetColorHighLight(TColor c) {
    colors_.HighLight = c;
    Invalidate();
}
void TFlatSpeedButton::SetColorShadow(TColor c) {
    colors_.Shadow = c;
    Invalidate();
}
void TFlatSpeedButton::SetColorBorder(TColor c) {
    colors_.Border = c;
    Invalidate();
}

UI_DEFINE_CLASS(
    TFlatButton, TButton,
    {prop::Bool("Down", &TFlatButton::Down, &TFlatButton::SetDown, false),
     prop::Int("GroupIndex", &TFlatButton::GroupIndex, &TFlatButton::SetGroupIndex, 0),
     prop::Bool("AllowAllUp", &TFlatButton::AllowAllUp, &TFlatButton::SetAllowAllUp, false),
     prop::Int("ColorDown", &TFlatButton::ColorDown, &TFlatButton::SetColorDown, {}, "TColor"),
     prop::Int("ColorBorder", &TFlatButton::ColorBorder, &TFlatButton::SetColorBorder, {},
               "TColor"),
     prop::Int("ColorFocused", &TFlatButton::ColorFocused, &TFlatButton::SetColorFocused, {},
               "TColor"),
     prop::Int("ColorHighLight", &TFlatButton::ColorHighLight, &TFlatButton::SetColorHighLight, {},
               "TColor"),
     prop::Int("ColorShadow", &TFlatButton::ColorShadow, &TFlatButton::SetColorShadow, {},
               "TColor")})

TFlatButton::TFlatButton(TComponent* owner) : TButton(owner) {}

void TFlatButton::SetDownState(bool v) {
    if (v == down_) return;
    down_ = v;
    Changed("Down");
    if (RepaintNotify) RepaintNotify();
}

void TFlatButton::SetDown(bool v) {
    if (groupIndex_ == 0) {
        SetDownState(v);
        return;
    }
    if (v == down_) return;
    if (!v && !allowAllUp_) return;  // the last button down of a group stays down
    SetDownState(v);
    if (v && Parent())
        for (TControl* c : Parent()->ControlList())
            if (auto* b = dynamic_cast<TFlatButton*>(c);
                b && b != this && b->groupIndex_ == groupIndex_)
                b->SetDownState(false);
}

void TFlatButton::Click() {
    if (!Enabled()) return;
    if (groupIndex_ != 0) SetDown(allowAllUp_ ? !down_ : true);
    TButton::Click();
}

void TFlatButton::SetColorDown(TColor c) {
    colors_.Down = c;
    Invalidate();
}
void TFlatButton::SetColorBorder(TColor c) {
    colors_.Border = c;
    Invalidate();
}
void TFlatButton::SetColorFocused(TColor c) {
    colors_.Focused = c;
    Invalidate();
}
void TFlatButton::SetColorHighLight(TColor c) {
    colors_.HighLight = c;
    Invalidate();
}
void TFlatButton::SetColorShadow(TColor c) {
    colors_.Shadow = c;
    Invalidate();
}

UI_DEFINE_CLASS(TNavButton, TSpeedButton, {})
TNavButton::TNavButton(TComponent* owner) : TSpeedButton(owner) {}
