/*
 * Shows the system clock on two sets of wheels and sets it from them. The form has two states,
 * switched by timeron: live, where Timer1 copies the clock to the wheels every 300 ms, and edit,
 * where the timer rests and the set button is enabled. Each tick also records in difnow how far
 * UTC is from local time, and b_setdatetimeClick needs that number to turn the chosen local time
 * into the UTC value the system clock takes. Times are handled as day numbers with the time of day
 * as the fraction.
 */
#include "uf_settime.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "colours.h"
#include "mv_api.h"
#include "mv_datetime.h"
#include "mymessage.h"

Tf_settime* f_settime = nullptr;

namespace {

ui::TPanel* panel(ui::TComponent* owner, ui::TWinControl* parent, const char* name) {
    auto* p = new ui::TPanel(owner);
    p->SetName(name);
    p->SetParent(parent);
    p->SetCaption("");
    p->SetBevelOuter(ui::bvNone);
    p->SetColor(cback);
    p->Font().SetColor(cfont);
    return p;
}

ui::TButton* button(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
                    const char* caption) {
    auto* b = new ui::TButton(owner);
    b->SetName(name);
    b->SetParent(parent);
    b->SetCaption(caption);
    b->SetColor(butcol);
    b->Font().SetHeight(-20);
    b->Font().SetColor(rgb(34, 34, 34));
    return b;
}

// One status panel per text serves as the heading of a wheel; arrange() gives each a third of the
// width so that they stand over the three columns.
ui::TStatusBar* bar(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
                    std::initializer_list<const char*> texts) {
    auto* s = new ui::TStatusBar(owner);
    s->SetName(name);
    s->SetParent(parent);
    s->SetAlign(ui::alBottom);
    s->SetSizeGrip(false);
    s->Font().SetSize(10);
    s->Font().SetStyle(ui::fsBold);
    s->Font().SetColor(cfont);
    for (const char* t : texts) {
        ui::TStatusPanel& p = s->AddPanel();
        p.SetText(t);
        p.SetAlignment(ui::taCenter);
    }
    return s;
}

// Day numbers since 30 Dec 1899 of a UTC time_t and back.
constexpr double kUnixEpochDays = 25569.0;

// Half a day after the Unix epoch, 43200 s, gives 25569 + 0.5 = 25569.5.
double utcNowDays() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return kUnixEpochDays + (static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9) / 86400.0;
}

// Returns 0 for "no usable value": a missing argument, text, a number too large for int, zero or a
// negative one. The used count also rejects trailing characters, so "800" gives 800 but "800x"
// gives 0.
int parameter(const std::vector<std::string>& args, size_t i) {
    if (args.size() <= i) return 0;
    try {
        size_t used = 0;
        const int v = std::stoi(args[i], &used);
        return used == args[i].size() && v > 0 ? v : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace

Tf_settime::Tf_settime(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_settime");
    SetCaption("Set Date +  Time");
    SetColor(cback);
    SetBounds(0, 0, 600, 600);
    p_main = panel(this, this, "p_main");
    p_main->SetAlign(ui::alClient);
    l_caption = new ui::TLabel(this);
    l_caption->SetName("l_caption");
    l_caption->SetParent(p_main);
    l_caption->SetVisible(false);
    p_buttons = panel(this, p_main, "p_buttons");
    p_buttons->SetAlign(ui::alBottom);
    p_buttons->SetHeight(70);
    p_date = panel(this, p_main, "p_date");
    p_date->SetAlign(ui::alTop);
    p_time = panel(this, p_main, "p_time");
    p_time->SetAlign(ui::alClient);
    SB_date = bar(this, p_date, "SB_date", {"Day", "Month", "Year"});
    sb_time = bar(this, p_time, "sb_time", {"Hour", "Minute", "Second"});
    spinner_date = new ui::TSpinner(this);
    spinner_date->SetName("spinner_date");
    spinner_date->SetParent(p_date);
    spinner_date->SetAlign(ui::alClient);
    spinner_date->AddColumn(1, 31);
    spinner_date->AddColumn(1, 12);
    spinner_date->AddColumn(2000, 2050);
    spinner_time = new ui::TSpinner(this);
    spinner_time->SetName("spinner_time");
    spinner_time->SetParent(p_time);
    spinner_time->SetAlign(ui::alClient);
    spinner_time->AddColumn(0, 23);
    spinner_time->AddColumn(0, 59);
    spinner_time->AddColumn(0, 59);
    for (ui::TSpinner* s : {spinner_date, spinner_time}) {
        s->SetColor(cback);
        // Each of these events ends the live state; otherwise the next tick would turn the wheel
        // back to the clock under the user's finger.
        s->Font().SetColor(cfont);
        // A touch on a wheel keeps the user's choice.
        s->OnPress = [this](ui::TObject*) { timeron(false); };
        s->OnRelease = [this](ui::TObject*) { timeron(false); };
        s->OnChange = [this](ui::TObject*) { timeron(false); };
    }
    b_refresh = button(this, p_buttons, "b_refresh", "Reset");
    b_refresh->SetAlign(ui::alLeft);
    b_setdatetime = button(this, p_buttons, "b_setdatetime", "Set Date + Time");
    b_setdatetime->SetAlign(ui::alClient);
    b_exit = button(this, p_buttons, "b_exit", "Exit          ");
    b_exit->SetAlign(ui::alRight);
    b_exit->SetWidth(120);
    for (ui::TPanel* p : {p_main, p_date, p_time, p_buttons}) uf_settime::set_margins(p, 1, 1);
    b_refresh->OnClick = [this](ui::TObject*) { timeron(true); };
    b_setdatetime->OnClick = [this](ui::TObject*) { b_setdatetimeClick(); };
    b_exit->OnClick = [this](ui::TObject*) {
        if (Modal())
            SetModalResult(ui::mrCancel);
        else
            Close();
    };
    Timer1 = new ui::TTimer(this);
    Timer1->SetInterval(300);
    Timer1->OnTimer = [this](ui::TObject*) { Timer1Timer(); };
    timeron(true);
    // The size is fixed before OnResize is connected, so the arrange() call further down lays the
    // form out once with the final numbers.
    size_from(o_api::processArguments());
    OnResize = [this](ui::TObject*) { arrange(); };
    OnShow = [this](ui::TObject*) { SetFocus(); };
    arrange();
    SetVisible(false);
}

// Entry 0 of the arguments is the program itself, so width and height are entries 1 and 2. The
// resulting size is kept in aw_ and ah_, from which arrange() centres the content of a maximized
// window.
void Tf_settime::size_from(const std::vector<std::string>& args) {
    const int w = parameter(args, 1), h = parameter(args, 2);
    if (w > 0) SetWidth(std::max(w, uf_settime::minw));
    if (h > 0) SetHeight(std::max(h, uf_settime::minh));
    aw_ = Width();
    ah_ = Height();
}

void Tf_settime::arrange() {
    if (WindowState() == ui::wsMaximized) {
        // The content keeps its normal size in the middle: a client width of 1920 with aw_ 600
        // gives a margin of (1920 - 600) / 2 = 660 on both sides. A screen smaller than the form
        // gives 0, not a negative margin.
        const int mx = std::max(0, (ClientWidth() - aw_) / 2),
                  my = std::max(0, (ClientHeight() - ah_) / 2);
        uf_settime::set_margins(p_main, mx, my);
    }
    // If SetBounds leads back into arrange(), the nested pass finds the minimum met and does not
    // resize again.
    if (Width() < uf_settime::minw || Height() < uf_settime::minh)
        SetBounds(Left(), Top(), std::max(Width(), uf_settime::minw),
                  std::max(Height(), uf_settime::minh));
    // The date panel gets half of what the buttons and margins leave. With a client height of 600,
    // buttons of 70 and margins of 1 that is (600 - 70 - 4) / 2 = 263; the time panel fills the
    // rest.
    const int h = p_main->ClientHeight() - p_buttons->Height() - 4 * p_date->Margins().Top -
                  (l_caption->Visible() ? l_caption->Height() : 0);
    p_date->SetHeight(std::max(60, h / 2));
    for (ui::TStatusBar* s : {SB_date, sb_time})
        for (int i = 0; i < s->PanelCount(); ++i) s->Panels(i).SetWidth(s->ClientWidth() / 3);
    b_refresh->SetWidth(p_buttons->ClientWidth() / 2 - 4);
}

void Tf_settime::timeron(bool an) {
    // Refreshing first shows the current time at once instead of after the first interval.
    // SetEnabled comes afterwards, so the timer ends in the requested state whatever the refresh
    // triggered.
    if (an) Timer1Timer();
    Timer1->SetEnabled(an);
    b_refresh->SetEnabled(!an);
    b_setdatetime->SetEnabled(!an);
}

// Live mode relies on SetValue not raising OnChange, because that handler calls timeron(false) and
// would stop the clock at the first tick.
void Tf_settime::Timer1Timer() {
    const double local = nowDateTime();
    // Two hours ahead of UTC this is -2/24, about -0.083 days; adding it to a local time gives
    // UTC. It stays frozen while the wheels are edited.
    difnow = utcNowDays() - local;
    const TDateParts t = decodeDateTime(local);
    spinner_date->SetValue(0, t.day);
    spinner_date->SetValue(1, t.month);
    spinner_date->SetValue(2, t.year);
    spinner_time->SetValue(0, t.hour);
    spinner_time->SetValue(1, t.minute);
    spinner_time->SetValue(2, t.second);
    lastms_ = t.msec;
}

bool Tf_settime::b_setdatetimeClick() {
    TDateParts p;
    p.day = spinner_date->Value(0);
    p.month = spinner_date->Value(1);
    p.year = spinner_date->Value(2);
    p.hour = spinner_time->Value(0);
    p.minute = spinner_time->Value(1);
    p.second = spinner_time->Value(2);
    // No wheel shows milliseconds, so those of the last tick are used.
    p.msec = lastms_;
    TDateTime date = 0;
    if (!tryEncodeDate(p.year, p.month, p.day, date)) {
        // A day the month does not have: nothing is set, the wheels keep the choice.
        uf_def::mymessage(true, false, "Error !!!",
                          "Error setting system date or time:\r" + std::to_string(p.day) + "." +
                              std::to_string(p.month) + "." + std::to_string(p.year) +
                              " is not a valid date",
                          ui::mtError, ui::mbOK);
        return false;
    }
    const double local = date + encodeTime(p.hour, p.minute, p.second, p.msec);
    const int err = uf_settime::set_system_time_utc(local + difnow);
    // Goes live again before the message, so after a refusal the wheels show the unchanged clock.
    // The error code is already held in err, as later calls could change errno.
    timeron(true);
    if (err == 0) {
        uf_def::mymessage(true, false, "Information", "Ok, new system date + time is set.",
                          ui::mtInformation, ui::mbOK);
        return true;
    }
    uf_def::mymessage(true, false, "Error !!!",
                      "Error setting system date or time:\r" + std::string(std::strerror(err)),
                      ui::mtError, ui::mbOK);
    return false;
}

namespace uf_settime {

void set_margins(ui::TPanel* panel, int horizontal, int vertical) {
    panel->SetAlignWithMargins(true);
    panel->SetMargins(ui::TRect{horizontal, vertical, horizontal, vertical});
}

int set_system_time_utc(double utcdays) {
    const double secs = (utcdays - kUnixEpochDays) * 86400.0;
    // Rounding down with floor keeps tv_nsec from going negative, also before 1970: -0.25 s
    // becomes -1 s plus 750000000 ns.
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(std::floor(secs));
    ts.tv_nsec = static_cast<long>((secs - std::floor(secs)) * 1e9);
    // Without the right to change the clock the system refuses and the clock stays.
    if (clock_settime(CLOCK_REALTIME, &ts) == 0) return 0;
    return errno;
}

}  // namespace uf_settime

Tf_settime::~Tf_settime() {
    if (f_settime == this) f_settime = nullptr;
}
