#include "uf_filter.h"

#include <cmath>

#include "colours.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_live.h"
#include "uf_mess.h"
#include "uf_settings.h"

Tf_filter* f_filter = nullptr;

namespace {

Tbswitch* choiceButton(Tf_filter* f, const char* name, const char* caption) {
    Tbswitch* b = new Tbswitch(f);
    b->SetName(name);
    b->SetParent(f);
    b->SetCaption(caption);
    b->set_switch(true);
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    b->Font().SetSize(16);
    b->freg_read = aus;
    b->freg_write = aus;
    return b;
}

// The comment window's entry for a change of the filter.
void filterComment(const std::string& shrt, const std::string& txt, int32_t second) {
    if (f_comments) f_comments->add_comment(255, shrt, txt, second, false);
}

}  // namespace

Tf_filter::Tf_filter(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_filter");
    SetCaption("filter");
    SetBorderStyle(ui::bsSingle);
    SetPosition(ui::poScreenCenter);
    SetFormStyle(ui::fsStayOnTop);
    SetBounds(0, 0, 500, 300);
    SetClientWidth(500);
    SetClientHeight(300);
    SetColor(cback);
    // Each 100 high, top down: detect, delete, off.
    b_filter1 = choiceButton(this, "b_filter1", "EMD detect");
    b_filter2 = choiceButton(this, "b_filter2", "EMD delete");
    b_filter0 = choiceButton(this, "b_filter0", "Filter off");
    for (int i = 0; Tbswitch * b : {b_filter1, b_filter2, b_filter0})
        b->SetBounds(0, 100 * i++, 500, 100);
    b_filter0->SetDown(true);
    showtimer = new ui::TTimer(this);
    showtimer->SetName("showtimer");
    showtimer->SetEnabled(false);
    showtimer->SetInterval(250);
    showtimer->OnTimer = [this](ui::TObject* s) { showtimerTimer(s); };
    for (Tbswitch* b : {b_filter0, b_filter1, b_filter2})
        b->OnClick = [this](ui::TObject* s) { b_filterClick(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnHide = [this](ui::TObject* s) { FormHide(s); };
    SetVisible(false);
}

int32_t Tf_filter::choice() const {
    if (b_filter2->Down()) return 2;
    if (b_filter1->Down()) return 1;
    return 0;
}

void Tf_filter::FormShow(ui::TObject*) {
    BringToFront();
    starttime = nowDateTime();
    showtimer->SetEnabled(true);
    oldstat = choice();
}

void Tf_filter::showtimerTimer(ui::TObject*) {
    const int32_t d = static_cast<int32_t>(std::floor((nowDateTime() - starttime) * 86400.0));
    SetCaption(" Filter Control  (" + std::to_string(Formshowsec - d) + "s)");
    if (Formshowsec - d <= 0) Hide();
}

void Tf_filter::b_filterClick(ui::TObject*) {
    Hide();
}

void Tf_filter::FormHide(ui::TObject*) {
    if (hiding_) return;
    hiding_ = true;
    showtimer->SetEnabled(false);
    const int32_t was = choice();
    if (!b_filter0->Down() && !b_filter1->Down() && !b_filter2->Down()) b_filter0->SetDown(true);
    if (f_live) f_live->set_option(ut_quen::ENalgo::fStDv_fak, "2");
    static const char* const captions[3] = {"Filter off", "EMD detect", "EMD delete"};
    static const char* const uses[3] = {"1", "2", "3"};
    if (f_live) f_live->set_option(ut_quen::ENalgo::ovap_use, uses[was]);
    const ui::TColor colour = was == 0 ? ui::clBlack : cfilter;
    // The measurement screen's button shows the choice; the settings' button takes its look.
    std::string caption = captions[was];
    if (f_mess) caption = f_mess->show_filter(caption, colour);
    if (f_settings) f_settings->show_filter(caption, colour);
    if (engine_ && engine_->allchavar.pavo_running) {
        if (f_live) f_live->send_algo();
        if (was != oldstat) {
            static const char* const texts[3] = {"Filter off", "EMD detect on", "EMD delete on"};
            bool appended = false;
            for (Tvexdatacalc* c : engine_->boardchannels)
                appended = appended || c->rtc_lasttime > 0;
            filterComment(was == 0 ? "Fof" : "Fon", texts[was], appended ? -1 : 1);
        }
    }
    oldstat = was;
    hiding_ = false;
}
