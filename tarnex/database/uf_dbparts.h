#pragma once
// Controls as the database windows make them: panels and labels in the program's colours,
// large flat-coloured buttons for the touch screen, and date-time cells.

#include <string>
#include <tuple>

#include "colours.h"
#include "extctrls.h"
#include "mv_ostrings.h"
#include "stdctrls.h"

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

// The three progress rows of the archive and import windows (current file, current measurement,
// all measurements), from `top` down, `step` pixels apart.
struct progress_rows {
    ui::TLabel *l_file, *l_mess, *l_all;
    ui::TProgressBar *pb_file, *pb_mess, *pb_all;
};
inline progress_rows progress(ui::TComponent* owner, ui::TWinControl* parent, int top, int step,
                              int barwidth) {
    progress_rows r{label(owner, parent, "l_pbfile", "current file:"),
                    label(owner, parent, "l_pbmess", "current measurement:"),
                    label(owner, parent, "l_pball", "all measurements:"),
                    new ui::TProgressBar(owner),
                    new ui::TProgressBar(owner),
                    new ui::TProgressBar(owner)};
    int y = top;
    for (auto [l, pb, name] :
         {std::tuple{r.l_file, r.pb_file, "pb_file"}, std::tuple{r.l_mess, r.pb_mess, "pb_mess"},
          std::tuple{r.l_all, r.pb_all, "pb_all"}}) {
        l->SetBounds(10, y, 200, 24);
        pb->SetName(name);
        pb->SetParent(parent);
        pb->SetBounds(220, y, barwidth, 22);
        y += step;
    }
    return r;
}

// Date and time of a date-time number; empty for 0.
inline std::string datetime(double v) {
    return v == 0 ? std::string() : dateToStr(v) + " " + timeToStr(v);
}

}  // namespace dbparts
