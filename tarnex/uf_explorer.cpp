#include "uf_explorer.h"

Tf_explorer* f_explorer = nullptr;

Tf_explorer::Tf_explorer(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_explorer");
    SetCaption("File explorer");
    SetBounds(0, 0, 800, 600);
    SetVisible(false);
}

Tf_explorer::~Tf_explorer() {
    if (f_explorer == this) f_explorer = nullptr;
}
