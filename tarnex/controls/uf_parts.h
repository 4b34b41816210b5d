#pragma once
// Building blocks of the screens' constructors: a named control on its parent, a flat panel
// aligned with its size, and a flat panel's border colour.

#include <algorithm>
#include <initializer_list>
#include <string>

#include "flatstyle.h"
#include "forms.h"
#include "uc_ev.h"
#include "uc_values.h"

namespace uf_parts {

template <class T>
T* make(ui::TWinControl* parent, const char* name, const char* caption = nullptr) {
    T* c = new T(parent);
    c->SetName(name);
    c->SetParent(parent);
    if (caption) c->SetCaption(caption);
    return c;
}

// The same owned by a form other than its parent, as controls whose values the form stores.
template <class T>
T* make(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
        const char* caption = nullptr) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    if (caption) c->SetCaption(caption);
    return c;
}

// A flat panel without caption; size is its height for top and bottom alignment, else its width.
inline TFlatPanel* panel(ui::TWinControl* parent, const char* name, ui::TAlign align,
                         int size = 0) {
    auto* p = make<TFlatPanel>(parent, name);
    p->SetCaption("");
    p->SetAlign(align);
    if (size > 0) {
        if (align == ui::alTop || align == ui::alBottom)
            p->SetHeight(size);
        else
            p->SetWidth(size);
    }
    return p;
}

// The form a control lies on: it owns the controls whose values it stores.
inline ui::TComponent* formof(ui::TControl* c) {
    while (c && !dynamic_cast<ui::TForm*>(c)) c = c->Parent();
    return c;
}

inline ui::TButton* button(ui::TWinControl* parent, const char* name, const char* caption, int left,
                           int top, int width, int height) {
    auto* b = make<ui::TButton>(parent, name, caption);
    b->SetBounds(left, top, width, height);
    return b;
}

// A check box stored with its form, or kept out of the settings file (stored false).
inline Tcb* checkbox(ui::TWinControl* parent, const char* name, const char* caption, int left,
                     int top, int width, bool checked, bool stored = true) {
    auto* c = make<Tcb>(formof(parent), parent, name, caption);
    c->SetBounds(left, top, width, 20);
    c->SetChecked(checked);
    if (!stored) {
        c->freg_read = aus;
        c->freg_write = aus;
    }
    return c;
}

inline Trg* radio(ui::TWinControl* parent, const char* name, const char* caption,
                  std::initializer_list<const char*> items, int index, int left, int top, int width,
                  int height, int columns) {
    auto* r = make<Trg>(formof(parent), parent, name, caption);
    for (const char* it : items) r->Items().Add(it);
    r->SetColumns(columns);
    r->SetItemIndex(index);
    r->SetBounds(left, top, width, height);
    return r;
}

// A number edit with its caption taking proz percent of the width; steps of 1, or 0.01 with
// decimals.
inline Tev* valueedit(ui::TWinControl* parent, const char* name, const char* caption, double mn,
                      double mx, double v, int decimals, int left, int top, int width, int height,
                      int proz) {
    auto* e = make<Tev>(formof(parent), parent, name);
    e->settext(caption);
    e->SetBounds(left, top, width, height);
    e->setinteger(1, proz);
    e->setinteger(3, decimals);
    e->setsingle(0, mn);
    e->setsingle(1, mx);
    e->setsingle(2, decimals ? 0.01 : 1);
    e->setsingle(3, v);
    e->refresh_it();
    return e;
}

// The share of their own heights the buttons of a bar keep: all of it while `heights` (their
// own heights, stacked) and `gap` fit in `room`, else one share for all of them, so that on a
// smaller screen the buttons shrink together instead of running into each other.
inline double bar_scale(int room, int heights, int gap) {
    if (heights <= 0 || heights + gap <= room) return 1.0;
    return std::max(0.0, double(room - gap) / heights);
}

inline void border(TFlatPanel* p, ui::TColor c) {
    p->SetColorHighLight(c);
    p->SetColorShadow(c);
}

}  // namespace uf_parts
