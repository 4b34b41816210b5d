#include "uf_export.h"

Tf_export* f_export = nullptr;

Tf_export::Tf_export(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_export");
    SetCaption("Export");
    SetBounds(0, 0, 800, 600);
    SetVisible(false);
}

Tf_export::~Tf_export() {
    if (f_export == this) f_export = nullptr;
}
