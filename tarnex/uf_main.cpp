#include "uf_main.h"

Tf_main* f_main = nullptr;

Tf_main::Tf_main(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_main");
    SetBounds(0, 0, 1280, 1024);
    bs_proberefresh = new Tbswitch(this);
    bs_proberefresh->SetName("bs_proberefresh");
    bs_proberefresh->SetParent(this);
    bs_proberefresh->SetCaption("Probe Auto Refresh");
    bs_proberefresh->set_switch(true);
    bs_proberefresh->SetGroupIndex(3);
    bs_proberefresh->SetAllowAllUp(true);
}
