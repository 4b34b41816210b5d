#include "uf_report.h"

Tf_report* f_report = nullptr;

Tf_report::Tf_report(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_report");
    SetCaption("Report");
    SetBounds(0, 0, 800, 600);
    SetVisible(false);
}

Tf_report::~Tf_report() {
    if (f_report == this) f_report = nullptr;
}
