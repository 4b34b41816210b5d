/*
 * Builds the settings view and moves its values between the controls, the settings store and the
 * running program. The constructor only creates the controls with their defaults; init() must
 * follow, as it loads the stored values and sets fis_init_, without which show_it and the save in
 * the destructor do nothing. reg_read fills the controls and ends in get_values, which hands them
 * to the engine, the screen and the shared chart widths, while reg_write takes the way back to the
 * store. Other layers read a snapshot through fill_settingvalues, which goes through f_settings
 * and not through a form passed in.
 */
#include "uf_settings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "colours.h"
#include "defview.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "screenview.h"
#include "u_secrets.h"
#include "uc_db.h"
#include "uc_persist.h"
#include "uc_trx.h"
#include "uf_explorer.h"

Tf_settings* f_settings = nullptr;

// Takes a fresh snapshot of the controls on each call. Without a form the default values go back
// and view is not set, so a reader can tell the two cases apart.
static r_settingvalues fill_settingvalues() {
    r_settingvalues v;
    const Tf_settings* s = f_settings;
    if (!s) return v;
    v.view = true;
    if (s->ev_mindist) v.mindist = s->ev_mindist->value();
    // Follows the size of the target table; evp_cal answers an index it does not know with null,
    // and that entry keeps its default.
    for (size_t i = 0; i < v.cal.size(); ++i)
        if (const Tevp* pair = s->evp_cal(static_cast<int>(i)))
            v.cal[i] = {pair->getvalue(1), pair->getvalue(2)};
    // These three helpers turn a control that does not exist into false or 0, so the snapshot can
    // also be taken from a form that is not fully built.
    const auto checked = [](const Tmcb* c) { return c && c->get_checked(); };
    const auto down = [](const Tbswitch* b) { return b && b->Down(); };
    const auto rounded = [](const Tev* e) { return e ? e->get_rvalue() : 0; };
    if (s->fr_threshmeasure) v.thresh_measure = s->fr_threshmeasure->value();
    if (s->fr_threshdisplay) v.thresh_display = s->fr_threshdisplay->value();
    v.trx2ascii = checked(s->cb_trx2ascii);
    v.overcalib = checked(s->cb_overcalib);
    v.siminfinite = checked(s->cb_siminfinite);
    v.skipprecheck = checked(s->mcb_skipprecheck);
    v.audio = checked(s->cb_audio);
    v.rawsave = down(s->b_rawsave);
    v.forcesimul = down(s->b_forcesimul);
    v.mcsimul = checked(s->cb_mcsimul);
    v.mcsimamp = rounded(s->ev_mcsimamp);
    v.mcsimslope = rounded(s->ev_mcsimslope);
    v.mcsimfreqbub = rounded(s->ev_mcsimfreqbub);
    v.mcsimfreqdopp = rounded(s->ev_mcsimfreqdopp);
    if (s->ev_dirfak) v.dirfak = s->ev_dirfak->value();
    return v;
}

namespace {

const std::string secParams = "Parameters", secChannels = "Channels", secComments = "Comments",
                  secFtp = "FTP";
constexpr int rowh = 40;  // height of one setting row

// Creates a control of any kind with owner, name and parent. The owner is responsible for freeing
// it, which is why the form's destructor deletes none of its pointers.
template <class T>
T* make(ui::TComponent* owner, ui::TWinControl* parent, const std::string& name) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

// The limits and decimals go in before the value, so the range is known when the start value
// arrives. Slot 3 is the value itself: later code changes the number with setsingle(3, ...). The
// form is only a temporary parent; init_params moves the control to its page.
Tev* number(Tf_settings* f, const std::string& name, const std::string& caption, double lo,
            double hi, int decimals, double value) {
    Tev* e = make<Tev>(f, f, name);
    e->settext(caption);
    e->setsingle(0, lo);
    e->setsingle(1, hi);
    e->setinteger(3, decimals);
    e->setsingle(3, value);
    return e;
}

Tmcb* check(Tf_settings* f, const std::string& name, const std::string& caption, bool on) {
    Tmcb* c = make<Tmcb>(f, f, name);
    c->SetCaption(caption);
    c->set_checked(on);
    return c;
}

// Value 1 starts at 1 and value 2 at 0. The numbers set here stay until they are edited or the
// customer calibration form copies its own pairs over them.
Tevp* pair(Tf_settings* f, const std::string& name, const std::string& caption) {
    Tevp* p = make<Tevp>(f, f, name);
    p->settext(caption);
    p->setsingle(2, -200);
    p->setsingle(3, 200);
    p->setinteger(1, 2);
    p->setvalue(1, 1);
    p->setvalue(2, 0);
    return p;
}

Trg* choice(Tf_settings* f, const std::string& name, const std::string& caption,
            std::initializer_list<const char*> items, int index) {
    Trg* r = make<Trg>(f, f, name);
    r->SetCaption(caption);
    for (const char* i : items) r->Items().Add(i);
    // As many columns as items puts all choices side by side in one row.
    r->SetColumns(static_cast<int>(items.size()));
    r->SetItemIndex(index);
    // Stored by the form in "Parameters", not by the base form.
    r->freg_read = r->freg_write = aus;
    return r;
}

// A toggle stays down after a click, while a plain tool is just a button.
Tbswitch* tool(Tf_settings* f, const std::string& name, const std::string& caption, bool toggle) {
    Tbswitch* b = make<Tbswitch>(f, f, name);
    b->SetCaption(caption);
    if (toggle) {
        b->set_switch(true);
        b->SetAllowAllUp(true);
        // The counter lives as long as the program, so each toggle gets a group of its own: the
        // first 11, the next 12. In a shared group, pressing one would release the other.
        // AllowAllUp is needed as well, since a button alone in its group could otherwise not be
        // released again.
        static int group = 11;
        b->SetGroupIndex(group++);
    }
    return b;
}

// "0" decimals text of an option value.
std::string whole(float v) {
    // Halves go away from zero, so 19.6 gives "20" and 14.5 gives "15". reg_read uses the text as
    // the fallback for fields that take whole numbers.
    return floatToStrFixed(std::round(v), 15, 0, '.');
}

// "/data/a.rdb" gives "/data"; a bare file name or an empty text gives an empty string, which
// callers must expect.
std::string folder_of(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(file).parent_path();
    return p.empty() ? std::string() : p.string();
}

// The error code overload keeps the check from throwing on an unreadable path. A folder counts as
// not existing here.
bool file_exists(const std::string& file) {
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

}  // namespace

Tf_settings::Tf_settings(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_settings");
    SetCaption("Settings");
    SetBounds(0, 0, 1130, 700);
    // The content panel the main form shows as its "Settings" view.
    p_main = make<ui::TPanel>(this, this, "p_main");
    p_main->SetAlign(ui::alClient);
    p_main->SetBevelOuter(ui::bvNone);
    p_main->SetCaption("");
    p_left = make<ui::TPanel>(this, p_main, "p_left");
    p_left->SetAlign(ui::alLeft);
    p_left->SetWidth(120);
    p_left->SetVisible(false);
    bs_back = make<Tbswitch>(this, p_left, "bs_back");
    bs_back->SetCaption("Back");
    bs_back->SetBounds(10, 10, 100, 60);
    bs_back->OnClick = [this](ui::TObject*) { bs_backClick(); };
    p_keyboard = make<ui::TTouchKeyboard>(this, p_main, "p_keyboard");
    p_keyboard->SetAlign(ui::alBottom);
    p_keyboard->SetHeight(350);
    p_keyboard->SetVisible(false);
    pc_settings = make<ui::TPageControl>(this, p_main, "pc_settings");
    pc_settings->SetAlign(ui::alClient);
    auto page = [this](const std::string& name, const std::string& caption) {
        auto* t = new ui::TTabSheet(this);
        t->SetName(name);
        t->SetCaption(caption);
        t->SetPageControl(pc_settings);
        return t;
    };
    ts_params = page("ts_params", "Parameters");
    ts_channels = page("ts_channels", "Channels");
    ts_comments = page("ts_comments", "Comments");
    ts_tools = page("ts_tools", "Tools");
    ts_special = page("ts_special", "Special");
    ts_ftp = page("ts_ftp", "FTP");
    // Sizing happens while the form is still being built, too; show_it therefore returns at once
    // until init() has finished.
    pc_settings->OnResize = [this](ui::TObject*) { show_it(); };
    sb_left = make<ui::TScrollBox>(this, ts_params, "sb_left");
    sb_left->SetAlign(ui::alLeft);
    sb_right = make<ui::TScrollBox>(this, ts_params, "sb_right");
    sb_right->SetAlign(ui::alClient);

    // Parameters
    b_filter = tool(this, "b_filter", "Filter", true);
    b_filter->OnClick = [this](ui::TObject*) { screenview::show_filter(b_filter->Down()); };
    cb_siminfinite = check(this, "cb_siminfinite", "      Infinite Simualtion (default on)", true);
    cb_siminfinite->freg_read = cb_siminfinite->freg_write = aus;  // kept in "Parameters"
    cb_audio = check(this, "cb_audio", "      Audio on (only during measure)", false);
    rg_screenshots = choice(this, "rg_screenshots", " Save screenshots as: ", {"JPG", "BMP"}, 0);
    rg_tcwidth =
        choice(this, "rg_tcwidth", " TC width:", {"5 min", "10 min", "30 min", "60 min"}, 2);
    ev_mindist = number(this, "ev_mindist", "bubble min. dist in ms (default=5)", 0.1, 40, 1, 5);
    ev_mindist->setsingle(2, 1);
    rg_tcanzmax =
        choice(this, "rg_tcanzmax",
               "longest offline TC width (1sec resolution): ", {"1 h", "3 h", "5 h", "10 h"}, 1);
    ev_dirfak = number(this, "ev_dirfak",
                       "wrong dir fak (default=3) restart_program_after change!!!", 1, 10, 0, 3);
    gb_tcvalues = make<ui::TGroupBox>(this, this, "gb_tcvalues");
    gb_tcvalues->SetCaption("show additional TC values");
    const char* tcnames[4] = {"Overruns", "ACC", "Doppler shift", "Scatter"};
    // Places the boxes two by two: index 3 lands at x = 12 + 240 = 252 and y = 26 + 32 = 58. A
    // click rebuilds the axis table, where these four boxes decide whether their charts are
    // offered.
    for (size_t i = 0; i < cbg_tcvalues.size(); ++i) {
        cbg_tcvalues[i] =
            make<ui::TCheckBox>(this, gb_tcvalues, "cbg_tcvalues" + std::to_string(i));
        cbg_tcvalues[i]->SetCaption(tcnames[i]);
        cbg_tcvalues[i]->SetBounds(12 + static_cast<int>(i % 2) * 240,
                                   26 + static_cast<int>(i / 2) * 32, 230, 28);
        cbg_tcvalues[i]->OnClick = [this](ui::TObject*) { init_axislabel(); };
    }
    // Makes a number field with a touch keyboard: a click directs the shared keyboard to this
    // field's edit and shows it, and a change goes to get_values. The parameters end with the
    // decimals, the lower and upper limit and the start value.
    auto valuefield = [this](const std::string& name, const std::string& caption, uint8_t decimals,
                             float lo, float hi, float value) {
        auto* fr = make<Tfr_inputvalue>(this, this, name);
        fr->init(
            caption, 350, 200,
            [this, fr](ui::TObject*) {
                p_keyboard->Target = fr->e_value;
                p_keyboard->SetVisible(true);
            },
            [this](ui::TObject*) { get_values(); }, decimals, lo, hi);
        fr->set_value(value);
        return fr;
    };
    fr_autorefresh = valuefield("fr_autorefresh", "Probe Auto Refresh Interval in s:", 0, 1, 10, 2);
    fr_threshdisplay =
        valuefield("fr_threshdisplay", "Bubble Threshold Display in \xB5m:", 0, 5, 1000, 20);
    fr_discspacewarning = valuefield("fr_discspacewarning", "Disc Space Limit in h:", 0, 2, 500, 3);
    l_discspacewarning = make<ui::TLabel>(this, this, "l_discspacewarning");
    l_discspacewarning->SetCaption(" (warning:  <  5x limit)");
    fr_threshmeasure = valuefield(
        "fr_threshmeasure", "Bubble Threshold Measure in \xB5m: (default=20)", 0, 5, 1000, 20);
    fr_minACC = valuefield("fr_minACC", "min.ACC value in %: (default=15)", 0, 10, 100, 15);

    // Special
    auto pathfield = [this](const std::string& name, const std::string& caption,
                            std::function<void()> click) {
        auto* fr = make<Tfr_inputstring>(this, this, name);
        fr->init(
            caption, 200, [click](ui::TObject*) { click(); },
            [this](ui::TObject*) { get_values(); }, 0);
        return fr;
    };
    fr_pathdb = pathfield("fr_pathdb", "Path to Database file:", [this] { fr_pathdbClick(); });
    fr_pathsim = pathfield("fr_pathsim", "Path to Simulation file:", [this] { fr_pathsimClick(); });
    cb_trx2ascii = check(this, "cb_trx2ascii", "     export to Ascii (only debug)", false);
    ev_simpause = number(this, "ev_simpause", "Sim pause in ms", 0, 100, 0, 39);
    ev_acc100 = number(this, "ev_acc100", "ACC digit->100%", 100, 4095, 0, 4095);
    ev_acc100->setsingle(2, 100);
    ev_fixACC = number(this, "ev_fixACC", "ACC Fix %  (<>0)", 0, 200, 0, 0);
    ev_fixACC->setsingle(2, 100);
    mcb_skipprecheck = check(this, "mcb_skipprecheck", "    skip pre check", false);
    cb_overcalib = check(this, "cb_overcalib", "     overwrite calibs with", false);
    evp_cal0 = pair(this, "evp_cal0", "Cal0 A/B");
    evp_cal1 = pair(this, "evp_cal1", "Cal1 A/B");
    evp_cal2 = pair(this, "evp_cal2", "Cal2 A/B");
    // The text is split after \xB5 on purpose. C is a hex digit, so "\xB5C" would be read as one
    // escape with three digits; the "\xB5m" captions need no split because m is not one.
    cb_mcsimul = check(this, "cb_mcsimul",
                       "     \xB5"
                       "C Simulation",
                       false);
    ev_mcsimamp = number(this, "ev_mcsimamp",
                         "\xB5"
                         "C Amp (0-2000 px)",
                         0, 2000, 0, 1000);
    ev_mcsimslope = number(this, "ev_mcsimslope",
                           "\xB5"
                           "C Slope (0-1000 px)",
                           0, 1000, 0, 1000);
    ev_mcsimfreqbub = number(this, "ev_mcsimfreqbub",
                             "\xB5"
                             "C Freq Bub (25-1000 Hz)",
                             25, 1000, 0, 500);
    ev_mcsimfreqdopp = number(this, "ev_mcsimfreqdopp",
                              "\xB5"
                              "C Freq Dopp(100-10000 Hz)",
                              100, 10000, 0, 3000);
    // Only reading by the base form is switched off for these controls, so each start begins with
    // the values given above and a test setting or a calibration overwrite does not come back by
    // itself.
    ev_acc100->freg_read = aus;
    ev_fixACC->freg_read = aus;
    for (Tmcb* c : {cb_overcalib, cb_mcsimul, cb_trx2ascii, mcb_skipprecheck}) c->freg_read = aus;
    // Keeps the Doppler frequency above the bubble frequency by raising it in steps of 100. With
    // 500 for bubbles and 300 for Doppler it goes over 400 and 500 to 600 and stops. The
    // comparison with valmax ends the loop when the number cannot rise any further. Both controls
    // use the handler, because a change to either can break the order.
    auto simfreq = [this](ui::TObject*) {
        while (ev_mcsimfreqdopp->value() <= ev_mcsimfreqbub->value() &&
               ev_mcsimfreqdopp->value() < ev_mcsimfreqdopp->valmax())
            ev_mcsimfreqdopp->setsingle(3, ev_mcsimfreqdopp->value() + 100);
    };
    ev_mcsimfreqbub->valuechanged = simfreq;
    ev_mcsimfreqdopp->valuechanged = simfreq;
    ev_simpause->valuechanged = [this](ui::TObject*) { get_values(); };

    // Channels
    l_colorsettings = make<ui::TLabel>(this, this, "l_colorsettings");
    l_positionsettings = make<ui::TLabel>(this, this, "l_positionsettings");
    for (size_t i = 0; i < fr_setcolor.size(); ++i) {
        fr_setcolor[i] =
            make<Tfr_setcolor>(this, ts_channels, "fr_setcolor" + std::to_string(i + 1));
        // Choosing one set first releases all of them, so that only one stays selected.
        fr_setcolor[i]->fonselect = [this] { callback_setcolor(); };
    }
    for (size_t i = 0; i < fr_setposition.size(); ++i) {
        fr_setposition[i] =
            make<Tfr_setposition>(this, ts_channels, "fr_setposition" + std::to_string(i + 1));
        fr_setposition[i]->fonselect = [this] { callback_setposition(); };
    }
    init_channels();

    // Comments
    sg_comments = make<ui::TStringGrid>(this, ts_comments, "sg_comments");
    p_commentnavi = make<ui::TPanel>(this, ts_comments, "p_commentnavi");
    b_pageup = make<ui::TButton>(this, p_commentnavi, "b_pageup");
    b_pagedown = make<ui::TButton>(this, p_commentnavi, "b_pagedown");
    init_comments();

    init_tools();

    // FTP
    auto ftptext = [this](const std::string& name, const std::string& caption) {
        auto* fr = make<Tfr_inputstring>(this, ts_ftp, name);
        fr->init(caption, 150, {}, {}, 0);
        return fr;
    };
    fr_host = ftptext("fr_host", "Host Name:");
    fr_host->set_value("127.0.0.1");
    fr_user = ftptext("fr_user", "User Name:");
    fr_user->set_value("admin");
    fr_password = ftptext("fr_password", "Password:");
    fr_password->e_value->SetPasswordChar('*');
    fr_hostdir = ftptext("fr_hostdir", "Host Dir:");
    fr_hostdir->set_value("/ftp");
    fr_localdir = ftptext("fr_localdir", "Local Dir:");
    fr_localdir->set_value("/tmp");
    cb_ftpAscii = check(this, "cb_ftpAscii", "       ASCII mode", true);
    ev_ftpport = number(this, "ev_ftpport", "Port", 0, 1000, 0, 21);
    cb_ftppassword = check(this, "cb_ftppassword", "       save password", true);
    ev_ftpinterval = number(this, "ev_ftpinterval", "Interval  in sec", 1, 1000, 0, 10);
    // Moves each number up, down and back when the page appears, so the control sees real changes
    // although it ends on the same value: the port goes 22, 20, 21.
    ts_ftp->OnShow = [this](ui::TObject*) {
        for (Tev* e : {ev_ftpport, ev_ftpinterval}) {
            const double v = e->value();
            e->setsingle(3, v + 1);
            e->setsingle(3, v - 1);
            e->setsingle(3, v);
        }
    };
    init_axislabel();
    init_params();
}

// Runs in the constructor and again in init(), where it puts the sets back to their defaults
// before reg_read loads the stored ones.
void Tf_settings::init_channels() {
    l_colorsettings->SetParent(ts_channels);
    l_colorsettings->SetCaption("Color Settings");
    l_positionsettings->SetParent(ts_channels);
    l_positionsettings->SetCaption("Position Settings");
    fr_setcolor[0]->init("Default", true, false);
    // The middle two colours are passed in swapped order because a set shows the middle channel
    // before the arterial one, while the numbered constants follow the order of the table.
    // get_colpos swaps them back.
    fr_setcolor[0]->set_color(cola1, cola3, cola2, cola4);
    fr_setcolor[1]->init("User 1", false, true);
    fr_setcolor[1]->set_color(colb1, colb3, colb2, colb4);
    fr_setcolor[2]->init("User 2", false, true);
    fr_setcolor[2]->set_color(colc1, colc3, colc2, colc4);
    fr_setposition[0]->init("Default", true, false);
    for (size_t i = 1; i < fr_setposition.size(); ++i)
        fr_setposition[i]->init("User " + std::to_string(i), false, true);
}

// Rewrites all ten rows with default texts, so a call throws away what the grid held. init()
// therefore calls it before reg_read, which in turn uses these texts as the fallback for entries
// that are not stored.
void Tf_settings::init_comments() {
    ui::TStringGrid* g = sg_comments;
    g->SetWidth(700);
    g->SetColCount(3);
    g->SetRowCount(11);
    g->SetFixedRows(1);
    g->SetFixedCols(1);
    g->SetColWidths(0, 100);
    g->SetColWidths(1, 150);
    g->SetColWidths(2, 400);
    g->SetDefaultRowHeight(55);
    g->SetGridLineWidth(5);
    g->SetColor(cback);
    g->SetFixedColor(cback);
    g->Font().SetColor(cfont);
    g->SetOptions(g->Options() | ui::goEditing);
    g->SetCells(0, 0, "Number");
    g->SetCells(1, 0, "Short (3 chars)");
    g->SetCells(2, 0, "Description (25 chars)");
    for (int n = 1; n <= 10; ++n) {
        g->SetCells(0, n, std::to_string(n));
        // Number 10 gets "Co0" because "Co10" would exceed the three characters allowed for a
        // short code.
        g->SetCells(1, n, n == 10 ? "Co0" : "Co" + std::to_string(n));
        g->SetCells(2, n, "Comment " + std::to_string(n));
    }
    // An edited short code keeps 3 characters, a description 25.
    g->OnSetEditText = [g](ui::TObject*, int col, int row, const std::string& v) {
        if (col == 1 && v.size() > 3) g->SetCells(col, row, v.substr(0, 3));
        if (col == 2 && v.size() > 25) g->SetCells(col, row, v.substr(0, 25));
    };
    g->OnExit = [this](ui::TObject*) { sg_commentsExit(); };
    b_pageup->SetCaption("Page up");
    b_pagedown->SetCaption("Page down");
    // Dark text on the button colour: the page's light font colour would vanish on the button.
    for (ui::TButton* b : {b_pageup, b_pagedown}) {
        b->SetColor(butcol);
        b->Font().SetColor(rgb(34, 34, 34));
    }
    // Row 0 is the fixed heading, so the top row never goes below 1: from row 3 a page up ends at
    // 1, not -2.
    b_pageup->OnClick = [g](ui::TObject*) { g->SetTopRow(std::max(1, g->TopRow() - 5)); };
    // Moves five rows at a time and stops at the last row: from 1 to 6, then to 10 instead of 11.
    b_pagedown->OnClick = [g](ui::TObject*) {
        g->SetTopRow(std::min(g->RowCount() - 1, g->TopRow() + 5));
    };
}

// Saving and then loading looks redundant, but the end of reg_read is what passes the comments on
// to the screen. The write has to come first, or the load would replace the edits with the old
// texts.
void Tf_settings::sg_commentsExit() {
    reg_write();
    reg_read();
}

// Moves the controls from the form, their parent since creation, to their pages and sets the
// positions. A new setting has to be entered in one of these lists, otherwise it stays on the form
// outside the pages.
void Tf_settings::init_params() {
    // Parameters: two columns, the left one half the page.
    const std::vector<ui::TControl*> left = {b_filter,       cb_siminfinite, cb_audio,
                                             rg_screenshots, rg_tcwidth,     ev_mindist,
                                             rg_tcanzmax,    ev_dirfak,      gb_tcvalues};
    const std::vector<ui::TControl*> right = {fr_autorefresh,      fr_threshdisplay,
                                              fr_discspacewarning, l_discspacewarning,
                                              fr_threshmeasure,    fr_minACC};
    int y = 10;
    // Each control starts 10 below the end of the one before. The first three are 32 high and lie
    // at 10, 52 and 94; the screenshot choice at 136 is 56 high, so the next one starts at 202.
    for (ui::TControl* c : left) {
        c->SetParent(sb_left);
        const int h = c == gb_tcvalues ? 100 : (dynamic_cast<Trg*>(c) ? 56 : 32);
        c->SetBounds(10, y, 520, h);
        y += h + 10;
    }
    // The loop gave the button the full 520, so the smaller width has to be set after it.
    b_filter->SetWidth(160);
    y = 10;
    for (ui::TControl* c : right) {
        c->SetParent(sb_right);
        c->SetBounds(10, y, 500, c == l_discspacewarning ? 24 : 32);
        y += (c == l_discspacewarning ? 24 : 32) + 10;
    }
    // Special: paths on top, then two columns.
    fr_pathdb->SetParent(ts_special);
    fr_pathdb->SetBounds(10, 10, 1060, 32);
    fr_pathsim->SetParent(ts_special);
    fr_pathsim->SetBounds(10, 52, 1060, 32);
    const std::vector<std::vector<ui::TControl*>> special = {
        {cb_trx2ascii, ev_simpause, ev_acc100, ev_fixACC, mcb_skipprecheck, cb_overcalib, evp_cal0,
         evp_cal1, evp_cal2},
        {cb_mcsimul, ev_mcsimamp, ev_mcsimslope, ev_mcsimfreqbub, ev_mcsimfreqdopp}};
    // The second column starts at 10 + 540 = 550. Both begin at y = 100, below the two path
    // fields, with a row every 40.
    for (size_t c = 0; c < special.size(); ++c) {
        y = 100;
        for (ui::TControl* control : special[c]) {
            control->SetParent(ts_special);
            control->SetBounds(10 + static_cast<int>(c) * 540, y, 520, 32);
            y += rowh;
        }
    }
    // FTP
    y = 10;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             fr_host, fr_user, fr_password, fr_hostdir, fr_localdir, cb_ftpAscii, ev_ftpport,
             cb_ftppassword, ev_ftpinterval}) {
        c->SetParent(ts_ftp);
        c->SetBounds(10, y, 520, 32);
        y += rowh;
    }
    // Channels
    l_colorsettings->SetBounds(10, 10, 440, 26);
    l_positionsettings->SetBounds(480, 10, 600, 26);
    for (size_t i = 0; i < fr_setcolor.size(); ++i)
        fr_setcolor[i]->SetBounds(10 + static_cast<int>(i) * 150, 44, 140, 230);
    for (size_t i = 0; i < fr_setposition.size(); ++i)
        fr_setposition[i]->SetBounds(480 + static_cast<int>(i) * 150, 44, 140, 230);
    // Comments
    sg_comments->SetBounds(10, 10, 700, 11 * 55 + 12);
    p_commentnavi->SetBounds(720, 10, 160, 11 * 55 + 12);
    layout_pages();
}

void Tf_settings::layout_pages() {
    // The pointers are tested because Resized can arrive while the constructor has not yet made
    // these controls.
    if (sb_left && ts_params) sb_left->SetWidth(ts_params->Width() / 2);
    if (p_commentnavi && b_pageup) {
        const int h = p_commentnavi->Height();
        b_pageup->SetBounds(0, 0, p_commentnavi->Width(), h / 2);
        // Takes the remainder instead of h / 2, so an odd height leaves no gap: 617 splits into
        // 308 and 309.
        b_pagedown->SetBounds(0, h / 2, p_commentnavi->Width(), h - h / 2);
    }
}

void Tf_settings::Resized() {
    TFautoform::Resized();
    layout_pages();
}

// The order matters: defaults first, then reg_read, then the handlers that react to changes, and
// fis_init_ last. A call on a running form resets the channel sets and comments to their defaults
// and loads the stored values again, so unsaved changes to them are lost.
void Tf_settings::init() {
    uf_def::defpanels(p_main, nullptr, p_left, nullptr);
    p_main->SetVisible(true);
    p_left->SetVisible(false);
    p_main->SetColor(cback);
    p_main->Font().SetColor(cfont);
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{
             pc_settings, ts_params, ts_channels, ts_comments, ts_tools, ts_special, ts_ftp,
             sb_left, sb_right, gb_tcvalues}) {
        c->SetColor(cback);
        c->Font().SetColor(cfont);
    }
    for (ui::TCheckBox* c : cbg_tcvalues) c->Font().SetColor(cfont);
    for (Trg* g : {rg_screenshots, rg_tcwidth, rg_tcanzmax}) g->Font().SetColor(cfont);
    l_discspacewarning->Font().SetColor(cfont);
    // The warning colour marks settings that show_it offers to experts only. The two threshold
    // fields are frames with a caption of their own, so their labels have to be coloured
    // separately.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{cb_siminfinite, ev_mindist,
                                                                fr_threshmeasure, fr_minACC})
        c->Font().SetColor(cwarn);
    fr_threshmeasure->l_bez->Font().SetColor(cwarn);
    fr_minACC->l_bez->Font().SetColor(cwarn);
    init_channels();
    init_comments();
    init_axislabel();
    pc_settings->SetActivePage(ts_params);
    rg_tcwidth->OnClick = [this](ui::TObject*) { get_values(); };
    rg_tcanzmax->OnClick = [this](ui::TObject*) { get_values(); };
    rg_screenshots->OnClick = [this](ui::TObject*) { get_values(); };
    init_params();
    reg_read();
    // Ticked after loading, so both options are on after each init() whatever was set before. For
    // the password this means it is kept at the next save unless the user clears the box.
    cb_ftpAscii->set_checked(true);
    cb_ftppassword->set_checked(true);
    // Connected only after the load, so reading the stored limit does not start a check of the
    // disc space here.
    fr_discspacewarning->FOnvalChange = [this](ui::TObject*) {
        get_values();
        screenview::checkfreespace(2);
    };
    // The link works one way: a new display threshold is copied to the measuring threshold, but
    // not the reverse. Were it active during the first load, reading the display value, which
    // comes second, would overwrite the stored measuring value. The comparison avoids a write that
    // changes nothing.
    fr_threshdisplay->FOnvalChange = [this](ui::TObject*) {
        if (fr_threshmeasure->value() != fr_threshdisplay->value())
            fr_threshmeasure->set_value(fr_threshdisplay->value());
    };
    fr_threshmeasure->FOnvalChange = {};
    // Set last, because from here on show_it may touch the controls and the destructor may save
    // them.
    fis_init_ = true;
}

// Adapts the view to the kind of user. Special is for experts, FTP also appears when the program
// view has it switched on, and some parameters are hidden from others. Hidden controls keep their
// values, and get_values still passes them on.
void Tf_settings::show_it() {
    if (!fis_init_) return;
    try {
        const bool expert = mvvar::koenner;
        ts_special->SetTabVisible(expert);
        ts_ftp->SetTabVisible(expert || (defview() && defview()->FTPon));
        int visible = 0;
        for (int i = 0; i < pc_settings->PageCount(); ++i)
            if (pc_settings->Pages(i)->TabVisible()) ++visible;
        // The tabs share the width, so they are counted after their visibility is set. At 1115
        // wide, six visible tabs get 1100 / 6 = 183 each and five get 220. The test prevents a
        // division by zero.
        if (visible > 0) pc_settings->SetTabWidth((pc_settings->Width() - 15) / visible);
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{
                 cb_siminfinite, ev_mindist, ev_dirfak, fr_threshmeasure, fr_minACC, cb_audio})
            c->SetVisible(expert);
        b_setdatetime->SetVisible(expert || (defview() && !defview()->PCuser));
    } catch (...) {
    }
}

// Passes the controls on to the running program and writes nothing to the store. It can run
// without an engine; then only the screen and the chart widths are updated.
void Tf_settings::get_values() {
    if (engine_) {
        auto& v = engine_->allchavar.algovalues;
        v[ut_quen::ENalgo::scaleref] = static_cast<float>(ev_acc100->get_rvalue());
        engine_->allchavar.simpause = ev_simpause->get_rvalue();
        v[ut_quen::ENalgo::thresh_meas] = fr_threshmeasure->value();
        v[ut_quen::ENalgo::thresh_disp] = fr_threshmeasure->value();
        v[ut_quen::ENalgo::ACC_thresh] = fr_minACC->value();
        // The fixed ACC value is cut to a whole number, not rounded: 12.7 becomes 12.
        v[ut_quen::ENalgo::ACC_fix] = static_cast<float>(static_cast<int32_t>(ev_fixACC->value()));
        // The whole array is handed over once all entries are in place, so the receiver does not
        // see a half changed set.
        screenview::live_algo(v.data());
    }
    screenview::set_status_refresh(fr_autorefresh->value());
    // The limit is rounded and held at 3 or more. The field accepts 2, but 2 still takes effect as
    // 3.
    screenview::set_discspace_limit(
        std::max<int32_t>(3, static_cast<int32_t>(std::lround(fr_discspacewarning->value()))));
    // Seconds for 1, 3, 5 and 10 hours, in the order of the choices in rg_tcanzmax. With nothing
    // selected the index is -1 and the old maximum stays.
    static constexpr int32_t maxanz[4] = {3600, 10800, 18000, 36000};
    const int ia = rg_tcanzmax->ItemIndex();
    if (ia >= 0 && ia < 4) tc_maxanz = maxanz[ia];
    // After a file was loaded, its own chart width in tc_anz wins over the choice on the page, and
    // the step becomes a sixth of it: 600 gives 100. The flag is cleared here, so this holds for
    // one call and the next one goes back to rg_tcwidth.
    if (engine_ && engine_->tc_anz_loaded) {
        engine_->tc_anz_loaded = false;
        tc_shift = tc_anz / 6;
    } else {
        // Widths and steps in seconds must match the order of the items in rg_tcwidth. Item 2, "30
        // min", gives 1800 with a step of 300.
        static constexpr int32_t width[4] = {300, 600, 1800, 3600}, step[4] = {60, 120, 300, 600};
        const int iw = rg_tcwidth->ItemIndex();
        if (iw >= 0 && iw < 4) {
            tc_anz = width[iw];
            tc_shift = step[iw];
        }
    }
    // A path is taken over only if the file exists, so a mistyped one leaves the engine with the
    // file it already had.
    if (engine_) {
        if (file_exists(fr_pathsim->get_value()))
            engine_->allchavar.simdat = fr_pathsim->get_value();
        if (file_exists(fr_pathdb->get_value())) engine_->allchavar.dbdat = fr_pathdb->get_value();
    }
}

// Loads the controls from the store, mostly with the present content of each control as the
// fallback, so a missing entry changes nothing. get_values must come after all the reads, because
// it passes the complete set on, and the axis table and the comments on screen follow once the
// controls are final.
void Tf_settings::reg_read() {
    TRegScope scope;
    TRvmeminifile& reg = scope.reg();
    for (Tfr_setcolor* s : fr_setcolor) s->reg_read(reg, secChannels);
    for (Tfr_setposition* s : fr_setposition) s->reg_read(reg, secChannels);
    for (int n = 1; n <= 10; ++n) {
        const std::string nr = std::to_string(n);
        // The form's name is part of the key, as in reg_write; renaming the form would lose the
        // stored comments.
        sg_comments->SetCells(
            1, n, reg.ReadString(secComments, Name() + "_shrt" + nr, sg_comments->Cells(1, n)));
        sg_comments->SetCells(
            2, n, reg.ReadString(secComments, Name() + "_comm" + nr, sg_comments->Cells(2, n)));
    }
    // The conditional yields a temporary, which the reference keeps alive to the end of the
    // method. Without an engine its content is not used: the two lines below then take 20 and 15.
    const auto& opt =
        engine_ ? engine_->allchavar.algovalues : std::array<float, ut_quen::algolen>{};
    const float thresh = engine_ ? opt[ut_quen::ENalgo::thresh_meas] : 20.0f;
    const float acc = engine_ ? opt[ut_quen::ENalgo::ACC_thresh] : 15.0f;
    fr_pathdb->reg_read(reg, secParams, engine_ ? engine_->allchavar.dbdat : std::string());
    fr_pathsim->reg_read(reg, secParams, engine_ ? engine_->allchavar.simdat : std::string());
    rg_screenshots->SetItemIndex(
        reg.ReadInteger(secParams, "ScreenShots", rg_screenshots->ItemIndex()));
    rg_tcwidth->SetItemIndex(reg.ReadInteger(secParams, "rg_tcwidth", rg_tcwidth->ItemIndex()));
    rg_tcanzmax->SetItemIndex(reg.ReadInteger(secParams, "rg_tcanzmax", rg_tcanzmax->ItemIndex()));
    fr_threshmeasure->reg_read(reg, secParams, whole(thresh));
    fr_threshdisplay->reg_read(reg, secParams, whole(thresh));
    fr_minACC->reg_read(reg, secParams, whole(acc));
    const ui::TTimer* timer = screenview::status_timer();
    // The timer counts in milliseconds and the field in seconds. An interval of 2000 gives "2",
    // and 500 would give 0 and is raised to the lowest allowed value, 1.
    const unsigned interval = timer ? timer->Interval() : 2000;
    fr_autorefresh->reg_read(reg, secParams, std::to_string(std::max(1u, interval / 1000)));
    fr_discspacewarning->reg_read(reg, secParams, std::to_string(screenview::discspace_limit()));
    cb_siminfinite->set_checked(
        reg.ReadBool(secParams, "sim infinite", cb_siminfinite->get_checked()));
    for (size_t i = 0; i < cbg_tcvalues.size(); ++i)
        cbg_tcvalues[i]->SetChecked(
            reg.ReadBool(secParams, "tcvalue" + std::to_string(i), cbg_tcvalues[i]->Checked()));
    fr_host->reg_read(reg, secFtp, fr_host->get_value());
    fr_user->reg_read(reg, secFtp, fr_user->get_value());
    ftp_password_read(reg);
    fr_hostdir->reg_read(reg, secFtp, fr_hostdir->get_value());
    fr_localdir->reg_read(reg, secFtp, fr_localdir->get_value());
    get_values();
    init_axislabel();
    for (int n = 1; n <= 10; ++n)
        screenview::set_comments(n, sg_comments->Cells(1, n), sg_comments->Cells(2, n));
}

void Tf_settings::ftp_password_read(TRvmeminifile& reg) {
    // A password an earlier version kept in clear moves into the protected store once.
    const std::string key = fr_password->key();
    // The entry is removed from the settings file even if it is empty, but an empty one does not
    // replace a password already in the protected store. With the key gone, later loads skip this
    // block.
    if (reg.ValueExists(secFtp, key)) {
        const std::string clear = reg.ReadString(secFtp, key, "");
        reg.DeleteKey(secFtp, key);
        if (!clear.empty()) u_secrets::set(u_secrets::ftp_password, clear);
    }
    // With nothing stored the field is emptied, so it does not keep text typed before the load.
    fr_password->set_value(u_secrets::get(u_secrets::ftp_password).value_or(""));
}

// Brings the protected store in line with the page. It is written only on a difference, so an
// ordinary save leaves it untouched. With the box ticked an emptied field also counts as a change
// and clears the stored password; without the tick a stored one is cleared whatever the field
// holds.
void Tf_settings::ftp_password_write() {
    if (cb_ftppassword->get_checked()) {
        const std::string typed = fr_password->get_value();
        if (u_secrets::get(u_secrets::ftp_password).value_or("") != typed)
            u_secrets::set(u_secrets::ftp_password, typed);
    } else if (u_secrets::is_set(u_secrets::ftp_password)) {
        u_secrets::set(u_secrets::ftp_password, "");
    }
}

// Counterpart of reg_read: section and key names must agree in both, or a value is saved but not
// found again. It runs when the comment grid is left and when the form is destroyed, and it saves
// the controls as they stand, not the engine's values.
void Tf_settings::reg_write() {
    TRegScope scope;
    TRvmeminifile& reg = scope.reg();
    for (Tfr_setcolor* s : fr_setcolor) s->reg_write(reg, secChannels);
    for (Tfr_setposition* s : fr_setposition) s->reg_write(reg, secChannels);
    for (int n = 1; n <= 10; ++n) {
        const std::string nr = std::to_string(n);
        reg.WriteString(secComments, Name() + "_shrt" + nr, sg_comments->Cells(1, n));
        reg.WriteString(secComments, Name() + "_comm" + nr, sg_comments->Cells(2, n));
    }
    reg.WriteBool(secParams, "sim infinite", cb_siminfinite->get_checked());
    reg.WriteInteger(secParams, "rg_tcwidth", rg_tcwidth->ItemIndex());
    reg.WriteInteger(secParams, "rg_tcanzmax", rg_tcanzmax->ItemIndex());
    reg.WriteInteger(secParams, "ScreenShots", rg_screenshots->ItemIndex());
    fr_pathsim->reg_write(reg, secParams);
    fr_pathdb->reg_write(reg, secParams);
    fr_threshdisplay->reg_write(reg, secParams);
    fr_threshmeasure->reg_write(reg, secParams);
    fr_minACC->reg_write(reg, secParams);
    fr_autorefresh->reg_write(reg, secParams);
    fr_discspacewarning->reg_write(reg, secParams);
    for (size_t i = 0; i < cbg_tcvalues.size(); ++i)
        reg.WriteBool(secParams, "tcvalue" + std::to_string(i), cbg_tcvalues[i]->Checked());
    fr_host->reg_write(reg, secFtp);
    fr_user->reg_write(reg, secFtp);
    // The password never goes into the settings file.
    reg.DeleteKey(secFtp, fr_password->key());
    ftp_password_write();
    fr_hostdir->reg_write(reg, secFtp);
    fr_localdir->reg_write(reg, secFtp);
}

void Tf_settings::fr_pathdbClick() {
    choose_database();
}

// The message starts as a failure and is replaced only on success or for code 15, which has a text
// of its own. A cancelled choice, a missing explorer and any other code from the database thus all
// end in the same message.
void Tf_settings::choose_database() {
    std::string result = "No valid database selected";
    const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
    const std::string current = engine_ ? engine_->allchavar.dbdat : std::string();
    // Starts the search beside the database in use, or in the program folder if there is none.
    const std::string start = file_exists(current) ? folder_of(current) : program;
    std::string file;
    if (f_explorer) {
        f_explorer->set_folders(start, start);
        // The explorer returns 0 only for a confirmed choice. Otherwise file stays empty, and the
        // check below treats that as nothing chosen.
        if (f_explorer->show_action(2, "Select Database file", "Database file (*.rdb)|*.rdb") == 0)
            file = f_explorer->lastdat;
    }
    if (file_exists(file)) {
        fr_pathdb->set_value(file);
        get_values();
        // The delimiter is added here because parent_path drops it and datadir is simply appended.
        // Archivedir is joined to the program folder as it is, so one of those two has to bring
        // the delimiter.
        const std::string folder = includeTrailingPathDelimiter(folder_of(file));
        const int32_t r = PatDB ? PatDB->init(file, folder + datadir, program + Archivedir) : 1;
        if (r == 0)
            result = "Ok, database seleced";
        else if (r == 15)
            result = c_trxdb::errortxt(r);
    }
    uf_def::mymessage(true, true, "Confirmation", result, ui::mtConfirmation, ui::mbOK);
}

void Tf_settings::fr_pathsimClick() {
    std::string start;
    try {
        start = folder_of(fr_pathsim->get_value());
        // Thrown to reach the handler below, so an empty folder and a path that cannot be taken
        // apart get the same fallback.
        if (start.empty()) throw std::runtime_error("no folder");
    } catch (...) {
        start = PatDB ? PatDB->readstr(2) : std::string();
    }
    std::string file;
    if (f_explorer) {
        f_explorer->set_folders(start, start);
        if (f_explorer->show_action(2, "Select simulation file",
                                    "RAW files (*.rawvo3)|*.rawvo3|all (*.*)|*.*") == 0)
            file = f_explorer->lastdat;
    }
    if (file_exists(file)) {
        fr_pathsim->set_value(file);
        // Needed because get_values is what hands the new path to the engine.
        get_values();
    }
}

// Maps 0 to 2 to the calibration pairs; any other index gives null, which callers must test for.
Tevp* Tf_settings::evp_cal(int index) const {
    switch (index) {
        case 0:
            return evp_cal0;
        case 1:
            return evp_cal1;
        case 2:
            return evp_cal2;
        default:
            return nullptr;
    }
}

// Rebuilds the whole table of chart titles, each with a flag telling whether the chart is offered.
// Positions carry the meaning: the four boxes belong to entries 5, 6, 7 and 12, so a new entry in
// between would shift the ones after it. It has to be called again after meandauer or a box
// changes, because the texts and flags are copies.
void Tf_settings::init_axislabel() {
    // With a mean over 1 s the unit is just "s "; with 10 it reads "s (mean[10s]) ", giving
    // "Number/s (mean[10s])  vs. time".
    const std::string u = meandauer == 1 ? "s " : "s (mean[" + std::to_string(meandauer) + "s]) ";
    auto extra = [this](size_t i) { return cbg_tcvalues[i] && cbg_tcvalues[i]->Checked(); };
    axis_value = {{{"Number/" + u + " vs. time", true},
                   {"Volume in nl/" + u + " vs. time", true},
                   {"Flow in l/min vs. time", true},
                   {"Histogram Bubble Number", true},
                   {"Histogram Bubble Volume in nl", true},
                   {"Overruns/" + u, extra(0)},
                   {"ACC in %", extra(1)},
                   {"Doppler shift in kHz", extra(2)},
                   {"Temperature \xB5"
                    "C in \xB0"
                    "C",
                    false},
                   {"Temperature Probe in \xB0"
                    "C",
                    false},
                   {"Failruns", false},
                   {"Sensor max. bubbles", false},
                   {"Scatter", extra(3)}}};
}

// Returns colour and position text for "none" in entry 0 and the four channels in 1 to 4. If
// several sets were checked, the last one would count, as the loops do not stop at the first hit.
void Tf_settings::get_colpos(std::array<int32_t, 5>& colours,
                             std::array<std::string, 5>& positions) {
    int c = -1, p = -1;
    for (size_t i = 0; i < fr_setcolor.size(); ++i)
        if (fr_setcolor[i]->checked()) c = static_cast<int>(i);
    for (size_t i = 0; i < fr_setposition.size(); ++i)
        if (fr_setposition[i]->checked()) p = static_cast<int>(i);
    // With no set checked the default one is pressed and the method starts over. This relies on
    // SetDown(true) making checked() true, or the call would repeat without end.
    if (c < 0 || p < 0) {
        if (c < 0) fr_setcolor[0]->b_check->SetDown(true);
        if (p < 0) fr_setposition[0]->b_check->SetDown(true);
        get_colpos(colours, positions);
        return;
    }
    // The sets show venous, middle, arterial, optional; the table holds venous, arterial,
    // middle, optional.
    static constexpr int order[4] = {0, 2, 1, 3};
    colours[0] = cback;
    positions[0] = "none";
    for (size_t k = 0; k < 4; ++k) {
        // Entry 2, arterial, reads field 2 of the set, and entry 3, middle, reads field 1.
        colours[k + 1] = fr_setcolor[static_cast<size_t>(c)]->color(order[k]);
        positions[k + 1] = fr_setposition[static_cast<size_t>(p)]->text(order[k]).substr(0, 25);
    }
}

void Tf_settings::set_rawsave(bool down) {
    b_rawsave->SetDown(down);
}

// Returns the new state, so the caller need not ask for it.
bool Tf_settings::toggle_rawsave() {
    b_rawsave->SetDown(!b_rawsave->Down());
    return b_rawsave->Down();
}

void Tf_settings::set_audio(bool on) {
    cb_audio->set_checked(on);
}

void Tf_settings::set_mcsimul(bool on) {
    cb_mcsimul->set_checked(on);
}

void Tf_settings::show_filter(const std::string& caption, ui::TColor colour) {
    b_filter->SetCaption(caption);
    // Both state captions get the same text, so it stays when the switch changes position. The
    // switch is then released, whatever it showed before.
    b_filter->fcaption_checked = b_filter->fcaption_notchecked = caption;
    b_filter->Font().SetColor(colour);
    b_filter->SetDown(false);
}

// The way back from get_values: shows options that came from elsewhere in the controls. The array
// is indexed by ENalgo and not tested for null, so the caller must pass a complete set.
void Tf_settings::show_options(const float* values) {
    ev_acc100->setsingle(3, values[ut_quen::ENalgo::scaleref]);
    fr_threshmeasure->set_value(values[ut_quen::ENalgo::thresh_meas]);
    fr_minACC->set_value(values[ut_quen::ENalgo::ACC_thresh]);
    ev_fixACC->setsingle(3, values[ut_quen::ENalgo::ACC_fix]);
}

void Tf_settings::show_panel(bool on) {
    if (p_main) p_main->SetVisible(on);
}

// Releases all colour sets, including the one that reported the click. That set has to press its
// own switch after this call, otherwise the choice is undone and get_colpos falls back to
// "Default".
void Tf_settings::callback_setcolor() {
    for (Tfr_setcolor* s : fr_setcolor) {
        s->b_check->SetDown(false);
        s->b_check->show_checked();
    }
}

// Same rule as for the colours; the two groups are independent, so a colour choice leaves the
// positions alone.
void Tf_settings::callback_setposition() {
    for (Tfr_setposition* s : fr_setposition) {
        s->b_check->SetDown(false);
        s->b_check->show_checked();
    }
}

void Tf_settings::bs_backClick() {
    screenview::leave_settings();
}

Tf_settings::~Tf_settings() {
    // Saves only if init() ran to its end; otherwise the bare defaults of the constructor would
    // replace the stored settings.
    if (fis_init_) {
        try {
            reg_write();
        } catch (...) {
        }
    }
    fis_init_ = false;
    // Clears the global pointer only if it means this form, so another instance stays reachable.
    // fill_settingvalues then returns defaults instead of reading freed controls.
    if (f_settings == this) f_settings = nullptr;
}

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (settingvalues_entry.fill = &fill_settingvalues, true);
