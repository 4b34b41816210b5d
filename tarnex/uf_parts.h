#pragma once
// Building blocks of the screens' constructors: a named control on its parent, a flat panel
// aligned with its size, and a flat panel's border colour.

#include <string>

#include "flatstyle.h"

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
T* make(ui::TComponent* owner, ui::TWinControl* parent, const char* name, const char* caption = nullptr) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    if (caption) c->SetCaption(caption);
    return c;
}

// A flat panel without caption; size is its height for top and bottom alignment, else its width.
inline TFlatPanel* panel(ui::TWinControl* parent, const char* name, ui::TAlign align, int size = 0) {
    auto* p = make<TFlatPanel>(parent, name);
    p->SetCaption("");
    p->SetAlign(align);
    if (size > 0) {
        if (align == ui::alTop || align == ui::alBottom) p->SetHeight(size);
        else p->SetWidth(size);
    }
    return p;
}

inline void border(TFlatPanel* p, ui::TColor c) {
    p->SetColorHighLight(c);
    p->SetColorShadow(c);
}

}  // namespace uf_parts
