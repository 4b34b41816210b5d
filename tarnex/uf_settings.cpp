#include "uf_settings.h"

#include <filesystem>
#include <vector>

#include "mv_oreg.h"
#include "mvtools.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uf_def.h"
#include "uf_filter.h"

Tf_settings* f_settings = nullptr;

namespace {

template <class T>
T* make(ui::TWinControl* parent, const char* name) {
    T* c = new T(parent);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

Tev* number(ui::TWinControl* parent, const char* name, const char* caption, double lo, double hi,
            int decimals, double value) {
    Tev* e = make<Tev>(parent, name);
    e->settext(caption);
    e->setsingle(0, lo);
    e->setsingle(1, hi);
    e->setinteger(3, decimals);
    e->setsingle(3, value);
    return e;
}

Tmcb* check(ui::TWinControl* parent, const char* name, const char* caption, bool on) {
    Tmcb* c = make<Tmcb>(parent, name);
    c->SetCaption(caption);
    c->set_checked(on);
    return c;
}

Tevp* pair(ui::TWinControl* parent, const char* name, const char* caption) {
    Tevp* p = make<Tevp>(parent, name);
    p->settext(caption);
    p->setsingle(2, -200);
    p->setsingle(3, 200);
    p->setinteger(1, 2);
    p->setvalue(1, 1);
    p->setvalue(2, 0);
    return p;
}

}  // namespace

Tf_settings::Tf_settings(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_settings");
    SetCaption("Settings");
    SetBounds(0, 0, 1000, 700);
    cb_siminfinite = check(this, "cb_siminfinite", "      Infinite Simualtion (default on)", true);
    ev_mindist = number(this, "ev_mindist", "bubble min. dist in ms (default=5)", 0.1, 40, 1, 5);
    ev_dirfak = number(this, "ev_dirfak",
                       "wrong dir fak (default=3) restart_program_after change!!!", 1, 10, 0, 3);
    fr_threshdisplay = make<Tfr_inputvalue>(this, "fr_threshdisplay");
    fr_threshdisplay->init("Bubble Threshold Display in \xB5m:", 5, 1000, 0, 20);
    fr_threshmeasure = make<Tfr_inputvalue>(this, "fr_threshmeasure");
    fr_threshmeasure->init("Bubble Threshold Measure in \xB5m: (default=20)", 5, 1000, 0, 20);
    fr_minACC = make<Tfr_inputvalue>(this, "fr_minACC");
    fr_minACC->init("min.ACC value in %: (default=15)", 10, 100, 0, 15);
    b_filter = make<Tbswitch>(this, "b_filter");
    b_filter->SetCaption("Filter");
    b_filter->set_switch(true);
    b_filter->SetAllowAllUp(true);
    b_filter->SetGroupIndex(13);
    b_filter->OnClick = [this](ui::TObject*) {
        if (!f_filter) return;
        if (b_filter->Down()) f_filter->Show();
        else f_filter->Hide();
    };
    cb_overcalib = check(this, "cb_overcalib", "     overwrite calibs with", false);
    ev_acc100 = number(this, "ev_acc100", "ACC digit->100%", 100, 4095, 0, 4095);
    ev_acc100->setsingle(2, 100);
    ev_acc100->freg_read = aus;
    ev_fixACC = number(this, "ev_fixACC", "ACC Fix %  (<>0)", 0, 200, 0, 0);
    ev_fixACC->setsingle(2, 100);
    ev_fixACC->freg_read = aus;
    evp_cal0 = pair(this, "evp_cal0", "Cal0 A/B");
    evp_cal1 = pair(this, "evp_cal1", "Cal1 A/B");
    evp_cal2 = pair(this, "evp_cal2", "Cal2 A/B");
    cb_mcsimul = check(this, "cb_mcsimul", "     \xB5" "C Simulation", false);
    ev_mcsimamp = number(this, "ev_mcsimamp", "\xB5" "C Amp (0-2000 px)", 0, 2000, 0, 1000);
    ev_mcsimslope = number(this, "ev_mcsimslope", "\xB5" "C Slope (0-1000 px)", 0, 1000, 0, 1000);
    ev_mcsimfreqbub =
        number(this, "ev_mcsimfreqbub", "\xB5" "C Freq Bub (25-1000 Hz)", 25, 1000, 0, 500);
    ev_mcsimfreqdopp =
        number(this, "ev_mcsimfreqdopp", "\xB5" "C Freq Dopp(100-10000 Hz)", 100, 10000, 0, 3000);
    cb_trx2ascii = check(this, "cb_trx2ascii", "     export to Ascii (only debug)", false);
    mcb_skipprecheck = check(this, "mcb_skipprecheck", "    skip pre check", false);
    for (Tmcb* c : {cb_overcalib, cb_mcsimul, cb_trx2ascii, mcb_skipprecheck}) c->freg_read = aus;
    b_rawsave = make<Tbswitch>(this, "b_rawsave");
    b_rawsave->SetCaption("Save Raw Data");
    b_rawsave->set_switch(true);
    b_rawsave->SetAllowAllUp(true);
    b_rawsave->SetGroupIndex(11);
    b_forcesimul = make<Tbswitch>(this, "b_forcesimul");
    b_forcesimul->SetCaption("Force Simulation");
    b_forcesimul->set_switch(true);
    b_forcesimul->SetAllowAllUp(true);
    b_forcesimul->SetGroupIndex(12);
    rg_screenshots = make<Trg>(this, "rg_screenshots");
    rg_screenshots->SetCaption(" Save screenshots as: ");
    rg_screenshots->Items().Add("JPG");
    rg_screenshots->Items().Add("BMP");
    rg_screenshots->SetItemIndex(0);
    const char* tcnames[4] = {"Overruns", "ACC", "Doppler shift", "Scatter"};
    for (size_t i = 0; i < cbg_tcvalues.size(); ++i) {
        cbg_tcvalues[i] = make<ui::TCheckBox>(this, ("cbg_tcvalues" + std::to_string(i)).c_str());
        cbg_tcvalues[i]->SetCaption(tcnames[i]);
        cbg_tcvalues[i]->SetBounds(10 + static_cast<int>(i % 2) * 235, 520 + static_cast<int>(i / 2) * 30, 225, 26);
    }
    fr_autorefresh = make<Tfr_inputvalue>(this, "fr_autorefresh");
    fr_autorefresh->init("Probe Auto Refresh Interval in s:", 1, 10, 0, 2);
    sg_comments = make<ui::TStringGrid>(this, "sg_comments");
    sg_comments->SetColCount(3);
    sg_comments->SetRowCount(11);
    sg_comments->SetCells(1, 0, "Short (3 chars)");
    sg_comments->SetCells(2, 0, "Description (25 chars)");
    for (int n = 1; n <= 10; ++n) {
        sg_comments->SetCells(1, n, n == 10 ? "Co0" : "Co" + std::to_string(n));
        sg_comments->SetCells(2, n, "Comment " + std::to_string(n));
    }
    sg_comments->SetBounds(500, 480, 470, 200);
    init_axislabel();
    // Parameters in the left column, special settings and tools in the right one.
    const std::vector<std::vector<ui::TControl*>> columns = {
        {cb_siminfinite, ev_mindist, ev_dirfak, fr_threshdisplay, fr_threshmeasure, fr_minACC,
         b_filter, b_rawsave, b_forcesimul, fr_autorefresh, rg_screenshots},
        {cb_overcalib, ev_acc100, ev_fixACC, evp_cal0, evp_cal1, evp_cal2, cb_mcsimul, ev_mcsimamp, ev_mcsimslope,
         ev_mcsimfreqbub, ev_mcsimfreqdopp, cb_trx2ascii, mcb_skipprecheck}};
    // The content panel the main form shows as its "Settings" view.
    p_main = make<ui::TPanel>(this, "p_main");
    p_main->SetAlign(ui::alClient);
    p_main->SetBevelOuter(ui::bvNone);
    p_main->SetCaption("");
    p_main->SetColor(cback);
    p_main->Font().SetColor(cfont);
    for (size_t c = 0; c < columns.size(); ++c) {
        int y = 10;
        for (ui::TControl* control : columns[c]) {
            control->SetParent(p_main);
            control->SetBounds(10 + static_cast<int>(c) * 490, y, 470, 32);
            y += 42;
        }
    }
    for (ui::TCheckBox* c : cbg_tcvalues) c->SetParent(p_main);
    sg_comments->SetParent(p_main);
}

void Tf_settings::init() {}

void Tf_settings::show_it() {}

void Tf_settings::select_database() {
    const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
    const std::string file = mvtools::select_file(program + "Database", "*.rdb");
    if (file.empty() || !PatDB) return;
    if (trx) trx->allchavar.dbdat = file;
    const std::string folder = std::filesystem::path(file).parent_path().string();
    PatDB->init(file, (folder.empty() ? std::string() : folder + "/") + "Data", program + "Archives");
}

Tevp* Tf_settings::evp_cal(int index) const {
    switch (index) {
        case 0: return evp_cal0;
        case 1: return evp_cal1;
        case 2: return evp_cal2;
        default: return nullptr;
    }
}

void Tf_settings::init_axislabel() {
    const std::string u =
        meandauer == 1 ? "s " : "s (mean[" + std::to_string(meandauer) + "s]) ";
    auto extra = [this](size_t i) { return cbg_tcvalues[i] && cbg_tcvalues[i]->Checked(); };
    axis_value = {{{"Number/" + u + " vs. time", true},
                   {"Volume in nl/" + u + " vs. time", true},
                   {"Flow in l/min vs. time", true},
                   {"Histogram Bubble Number", true},
                   {"Histogram Bubble Volume in nl", true},
                   {"Overruns/" + u, extra(0)},
                   {"ACC in %", extra(1)},
                   {"Doppler shift in kHz", extra(2)},
                   {"Temperature \xB5" "C in \xB0" "C", false},
                   {"Temperature Probe in \xB0" "C", false},
                   {"Failruns", false},
                   {"Sensor max. bubbles", false},
                   {"Scatter", extra(3)}}};
}

void Tf_settings::get_colpos(std::array<int32_t, 5>& colours,
                             std::array<std::string, 5>& positions) const {
    colours = {cback, cola1, cola2, cola3, cola4};
    positions = {"none", "venous", "arterial", "middle", "optional"};
}

Tf_settings::~Tf_settings() {
    if (f_settings == this) f_settings = nullptr;
}
