#pragma once
// Controls as the database windows make them: panels and labels in the program's colours,
// large flat-coloured buttons for the touch screen, and date-time cells.

#include <string>

#include "extctrls.h"
#include "mv_ostrings.h"
#include "stdctrls.h"
#include "uf_def.h"

namespace dbparts {

inline ui::TPanel* panel(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
                         ui::TAlign align = ui::alNone) {
    auto* p = new ui::TPanel(owner);
    p->SetName(name);
    p->SetParent(parent);
    p->SetCaption("");
    p->SetShowCaption(false);
    p->SetBevelOuter(ui::bvNone);
    p->SetAlign(align);
    p->SetColor(cback);
    p->Font().SetColor(cfont);
    return p;
}

inline ui::TLabel* label(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
                         const char* caption) {
    auto* l = new ui::TLabel(owner);
    l->SetName(name);
    l->SetParent(parent);
    l->SetCaption(caption);
    l->Font().SetColor(cfont);
    l->Font().SetHeight(-16);
    return l;
}

template <class B>
B* button(ui::TComponent* owner, ui::TWinControl* parent, const char* name, const char* caption) {
    auto* b = new B(owner);
    b->SetName(name);
    b->SetParent(parent);
    b->SetCaption(caption);
    b->Font().SetHeight(-20);
    b->Font().SetStyle(ui::fsBold);
    b->SetColor(butcol);
    b->Font().SetColor(cback);
    return b;
}

// Date and time of a date-time number; empty for 0.
inline std::string datetime(double v) {
    return v == 0 ? std::string() : dateToStr(v) + " " + timeToStr(v);
}

}  // namespace dbparts
