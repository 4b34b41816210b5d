/*
 * Builds a small audio window that switches the Doppler sound of up to three boards and controls
 * the PC loudspeaker. A click on a board box goes through boardClick to the board and then through
 * check2mute to the mute box, so the loudspeaker is muted when no board is ticked. The mute box
 * and the track bar both end in send_volume, which writes to the loudspeaker and reads back its
 * state on failure. User actions restart starttime, and showtimerTimer hides the window once the
 * time has run out.
 */
#include "uf_volume.h"

#include <algorithm>
#include <cmath>

#include "colours.h"
#include "pavo.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "ufr_channelmess.h"
#include "volumo.h"

Tf_volume* f_volume = nullptr;

namespace uf_volume {
bool is_init = false;
int32_t lerr = 0;
}  // namespace uf_volume

namespace {

template <class T>
T* make(ui::TComponent* owner, ui::TWinControl* parent, const char* name, const char* caption) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetCaption(caption);
    return c;
}

// The text of slot k's box: the probe kind and position shown by its channel frame.
std::string slotText(const Tvexdatacalc& c, int k) {
    static const char* const names[3] = {" Board A", " Board B", " Board C"};
    const auto* f = channel_frame(c);
    // A channel without a bound frame has no labels to read, so the plain board name stands in.
    if (!f) return names[k];
    return f->l_typ->Caption() + " " + f->l_pos->Caption();
}

void soundButtons(bool down) {
    if (f_main) f_main->set_sound(down);
    if (f_mess) f_mess->set_sound(down);
}

}  // namespace

Tf_volume::Tf_volume(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_volume");
    SetCaption("Audio Control");
    SetPosition(ui::poScreenCenter);
    SetBounds(0, 0, 420, 260);
    SetColor(cback);
    Font().SetColor(cfont);
    fgb_sound = make<ui::TGroupBox>(this, this, "fgb_sound", " Sound enable ");
    fgb_sound->SetBounds(5, 5, 200, 210);
    cb_boardA = make<ui::TCheckBox>(this, fgb_sound, "cb_boardA", " Board A");
    cb_boardb = make<ui::TCheckBox>(this, fgb_sound, "cb_boardb", " Board B");
    cb_boardC = make<ui::TCheckBox>(this, fgb_sound, "cb_boardC", " Board C");
    for (int k = 0; k < 3; ++k) board(k)->SetBounds(12, 30 + 55 * k, 180, 24);
    fgb_volume =
        make<ui::TGroupBox>(this, this, "fgb_volume", " Volume   (only TRX, not for TRXL) ");
    fgb_volume->SetBounds(210, 5, 200, 210);
    tb_volume = new ui::TTrackBar(this);
    tb_volume->SetName("tb_volume");
    tb_volume->SetParent(fgb_volume);
    tb_volume->SetMin(0);
    tb_volume->SetMax(100);
    tb_volume->SetBounds(12, 40, 176, 40);
    cb_mute = make<ui::TCheckBox>(this, fgb_volume, "cb_mute", "Mute ");
    cb_mute->SetBounds(12, 110, 120, 24);
    cb_mute->SetChecked(true);
    showtimer = new ui::TTimer(this);
    showtimer->SetName("showtimer");
    showtimer->SetInterval(250);

    // Creation: hidden, the loudspeaker's volume shown and the loudspeaker muted.
    SetVisible(false);
    showtimer->SetEnabled(false);
    rvaudio_init();
    tb_volume->SetPosition(std::clamp(rvaudio_get_volume(), 0, 100));
    cb_mute->SetChecked(true);
    rvaudio_set_mute(1);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{fgb_sound, fgb_volume, cb_boardA,
                                                                cb_boardb, cb_boardC, cb_mute}) {
        c->SetColor(cback);
        c->Font().SetColor(cfont);
    }
    // Set after the first mute and volume values are in place, because send_volume does nothing
    // while this is false. The handlers are attached below for the same reason: setting up the
    // controls must not count as a user action.
    uf_volume::is_init = true;

    for (int k = 0; k < 3; ++k) board(k)->OnClick = [this, k](ui::TObject*) { boardClick(k); };
    tb_volume->OnChange = [this](ui::TObject*) { send_volume(); };
    cb_mute->OnClick = [this](ui::TObject*) { send_volume(); };
    showtimer->OnTimer = [this](ui::TObject* s) { showtimerTimer(s); };
    OnShow = [this](ui::TObject*) {
        starttime = nowDateTime();
        showtimer->SetEnabled(true);
    };
    OnHide = [this](ui::TObject*) {
        showtimer->SetEnabled(false);
        soundButtons(false);
    };
}

Tf_volume::~Tf_volume() {
    // The handler is detached first so that ticking the box does not run send_volume during
    // destruction; the mute is then sent directly, and it has to go out before rvaudio_free.
    cb_mute->OnClick = nullptr;
    cb_mute->SetChecked(true);
    rvaudio_set_mute(1);
    rvaudio_free();
    uf_volume::is_init = false;
    if (f_volume == this) f_volume = nullptr;
}

ui::TCheckBox* Tf_volume::board(int k) const {
    switch (k) {
        case 0:
            return cb_boardA;
        case 1:
            return cb_boardb;
        case 2:
            return cb_boardC;
        default:
            return nullptr;
    }
}

void Tf_volume::show_it(bool Value) {
    soundButtons(Value);
    if (Value) {
        for (int k = 0; k < 3; ++k) {
            ui::TCheckBox* b = board(k);
            const Tvexdatacalc* c =
                engine_ ? engine_->boardchannels[static_cast<size_t>(k)] : nullptr;
            // Only a channel whose probe type is 1 (bubble) can be heard; an empty slot or another
            // type leaves the box unticked and disabled.
            const bool bubble = c && c->vex->rheaderakt.headerprobe.typ == 1;
            if (c) {
                b->SetCaption(slotText(*c, k));
                b->Font().SetColor(c->vex->rheaderakt.headerprobe.selcolor);
            }
            if (!bubble) {
                // Without the handler the box can be unticked without boardClick sending a command
                // to a board that may have no channel.
                b->OnClick = nullptr;
                b->SetChecked(false);
                b->OnClick = [this, k](ui::TObject*) { boardClick(k); };
            }
            b->SetEnabled(bubble);
        }
        Show();
    } else {
        Hide();
    }
    // Runs after showing and hiding alike. It can turn mute on when no board is ticked any more,
    // but a mute that is already set stays.
    if (!cb_mute->Checked()) check2mute();
}

void Tf_volume::check2mute() {
    cb_mute->SetChecked(!cb_boardA->Checked() && !cb_boardb->Checked() && !cb_boardC->Checked());
}

bool Tf_volume::muted() const {
    return cb_mute->Checked();
}

void Tf_volume::set_mute(bool on) {
    cb_mute->SetChecked(on);
}

void Tf_volume::boardClick(int k) {
    if (engine_) {
        // With an engine set, slot k must hold a channel here; show_it enables just the boxes for
        // which that is true.
        Tvex& v = *engine_->boardchannels[static_cast<size_t>(k)]->vex;
        uf_volume::lerr = pavo_DSK_SetAudioEnabled(v.usbHandle, board(k)->Checked() ? 1 : 0, 1);
    }
    check2mute();
    starttime = nowDateTime();
}

void Tf_volume::send_volume() {
    if (!uf_volume::is_init || restoring_) return;
    const int32_t r1 = rvaudio_set_mute(cb_mute->Checked() ? 1 : 0);
    const int32_t r2 = rvaudio_set_volume(tb_volume->Position());
    // restoring_ stops the two setters below from re-entering send_volume through their handlers.
    // A negative volume, as after a failed read, is clamped to 0.
    if (r1 < 0 || r2 < 0) {
        // The controls show what the loudspeaker really does; unknown counts as muted.
        restoring_ = true;
        cb_mute->SetChecked(rvaudio_get_mute() != 0);
        tb_volume->SetPosition(std::clamp(rvaudio_get_volume(), 0, 100));
        restoring_ = false;
    }
    starttime = nowDateTime();
}

void Tf_volume::showtimerTimer(ui::TObject*) {
    // The time difference is in days, so 86400 turns it into seconds, rounded down: 2.4 s after
    // the last action d is 2, and the caption shows Formshowsec - 2.
    const int32_t d = static_cast<int32_t>(std::floor((nowDateTime() - starttime) * 86400.0));
    SetCaption(" Audio Control  (" + std::to_string(Formshowsec - d) + "s)");
    if (Formshowsec - d <= 0) show_it(false);
}
