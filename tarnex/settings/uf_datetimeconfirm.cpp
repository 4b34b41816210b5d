/*
 * Shows the current date and time in a dialog until the user accepts them or goes on to set the
 * clock. The constructor builds all controls and wires the events; arrange places the labels and
 * buttons and runs again at each show and resize. TimerTimer reads the clock afresh and fills both
 * labels. The timer is created disabled and runs only between OnShow and OnHide, so a hidden form
 * does no work.
 */
#include "uf_datetimeconfirm.h"

#include <ctime>

#include "colours.h"
#include "mv_datetime.h"
#include "mv_ostrings.h"
#include "uf_settime.h"

Tf_datetimeconfirm* f_datetimeconfirm = nullptr;

namespace {

ui::TPanel* panel(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
                  const char* caption = "") {
    auto* p = new ui::TPanel(owner);
    p->SetName(name);
    p->SetParent(parent);
    p->SetCaption(caption);
    p->SetBevelOuter(ui::bvNone);
    p->SetColor(cback);
    p->Font().SetColor(cfont);
    return p;
}

}  // namespace

Tf_datetimeconfirm::Tf_datetimeconfirm(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_datetimeconfirm");
    SetCaption("Check  Date and  Time");
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetColor(cback);
    SetBounds(0, 0, 500, 300);
    p_caption = panel(this, this, "p_caption", "Check Date +  Time");
    p_caption->SetAlign(ui::alTop);
    p_caption->SetHeight(40);
    p_caption->Font().SetHeight(-22);
    p_main = panel(this, this, "p_main");
    p_main->SetAlign(ui::alClient);
    p_buttons = panel(this, p_main, "p_buttons");
    p_buttons->SetAlign(ui::alBottom);
    p_buttons->SetHeight(80);
    p_datetime = panel(this, p_main, "p_datetime");
    p_datetime->SetAlign(ui::alClient);
    l_date = new ui::TLabel(this);
    l_date->SetName("l_date");
    l_date->SetParent(p_datetime);
    l_date->SetAutoSize(false);
    l_date->SetAlignment(ui::taCenter);
    l_date->Font().SetHeight(-26);
    l_date->Font().SetColor(cfont);
    l_time = new ui::TLabel(this);
    l_time->SetName("l_time");
    l_time->SetParent(p_datetime);
    l_time->SetAutoSize(false);
    l_time->SetAlignment(ui::taCenter);
    l_time->Font().SetHeight(-40);
    l_time->Font().SetColor(cfont);
    b_change = new ui::TButton(this);
    b_change->SetName("b_change");
    b_change->SetParent(p_buttons);
    b_change->SetCaption("Change");
    b_confirm = new ui::TButton(this);
    b_confirm->SetName("b_confirm");
    b_confirm->SetParent(p_buttons);
    b_confirm->SetCaption("Confirm");
    b_confirm->SetModalResult(ui::mrOk);
    for (ui::TButton* b : {b_change, b_confirm}) {
        b->Font().SetHeight(-24);
        b->SetColor(butcol);
        b->Font().SetColor(rgb(34, 34, 34));
    }
    b_change->OnClick = [this](ui::TObject*) { b_changeClick(); };
    // In a modal run the button's mrOk ends the dialog; shown without one, the form has to close
    // itself here.
    b_confirm->OnClick = [this](ui::TObject*) {
        if (!Modal()) Close();
    };
    Timer = new ui::TTimer(this);
    Timer->SetInterval(500);
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](ui::TObject*) { TimerTimer(); };
    // The labels are filled at once, because the first tick comes only 500 ms after the timer is
    // enabled.
    OnShow = [this](ui::TObject*) {
        TimerTimer();
        BringToFront();
        arrange();
        Timer->SetEnabled(true);
    };
    OnHide = [this](ui::TObject*) { Timer->SetEnabled(false); };
    OnResize = [this](ui::TObject*) { arrange(); };
    SetVisible(false);
    arrange();
}

// Two equal buttons with margins of 5 and a gap of 10: at a client width of 500, w is 240,
// "Change" spans 5 to 245 and "Confirm" 255 to 495.
void Tf_datetimeconfirm::arrange() {
    const int w = (p_datetime->ClientWidth() - 20) / 2;
    b_change->SetBounds(5, 10, w, 60);
    b_confirm->SetBounds(15 + w, 10, w, 60);
    const int cw = p_datetime->ClientWidth();
    l_date->SetBounds(0, 10, cw, 36);
    l_time->SetBounds(0, 56, cw, 52);
}

void Tf_datetimeconfirm::TimerTimer() {
    const TDateTime now = nowDateTime();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[128];
    // The names of weekday and month follow the C locale set for the process.
    std::strftime(text, sizeof text, "%A, %d %B %Y", &tm);
    l_date->SetCaption(text);
    l_time->SetCaption(timeToStr(now));
}

void Tf_datetimeconfirm::b_changeClick() {
    // The set-time form opens over this one, which stays open until "Confirm".
    if (f_settime) f_settime->ShowModal();
}

Tf_datetimeconfirm::~Tf_datetimeconfirm() {
    if (f_datetimeconfirm == this) f_datetimeconfirm = nullptr;
}
