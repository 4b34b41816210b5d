#include "uf_live.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_settings.h"

Tf_live* f_live = nullptr;
std::array<o_fchar, 3> fcsvarr;

namespace A = ut_quen::ENoutarr;
namespace P = ut_quen::ENoutpara;

namespace {

constexpr std::array<const char*, 10> timeItems = {"I",    "Q",   "M-In",  "M-fft", "M-korr",
                                                   "SaGo", "AVG", "peaks", "8",     "9"};
constexpr std::array<const char*, 10> fftItems = {
    "Gate", "MagIn", "MagOut", "MagIn smooth", "4", "5", "6", "7", "8", "9"};

template <class T>
T* make(ui::TComponent* owner, ui::TWinControl* parent, const char* name) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

ui::TPanel* panel(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
                  ui::TAlign align, int size) {
    ui::TPanel* p = make<ui::TPanel>(owner, parent, name);
    p->SetCaption("");
    p->SetBevelOuter(ui::bvNone);
    p->SetAlign(align);
    if (align == ui::alTop || align == ui::alBottom)
        p->SetHeight(size);
    else if (align == ui::alLeft || align == ui::alRight)
        p->SetWidth(size);
    return p;
}

Tevp* pair(ui::TComponent* owner, ui::TWinControl* parent, const char* name, const char* caption,
           double lo, double hi, int decimals, double v1, double v2) {
    Tevp* e = make<Tevp>(owner, parent, name);
    e->settext(caption);
    e->setinteger(1, decimals);
    e->setsingle(2, lo);
    e->setsingle(3, hi);
    e->setsingle(1, 1);
    e->setvalue(1, v1);
    e->setvalue(2, v2);
    return e;
}

std::string fmt(const char* pattern, float v) {
    return formatfloat(pattern, double(v));
}

}  // namespace

// ---- check row ---------------------------------------------------------------------------------

Tchecklist::Tchecklist(ui::TComponent* owner, const std::array<const char*, 10>& items)
    : ui::TPanel(owner) {
    SetCaption("");
    SetBevelOuter(ui::bvNone);
    for (size_t k = 0; k < items.size(); ++k) {
        ui::TCheckBox* b = new ui::TCheckBox(this);
        b->SetName("item" + std::to_string(k));
        b->SetParent(this);
        b->SetCaption(items[k]);
        b->OnClick = [this](ui::TObject*) {
            if (OnClickCheck) OnClickCheck(this);
        };
        boxes[k] = b;
    }
    SetHeight(22);
}

void Tchecklist::Resized() {
    ui::TPanel::Resized();
    // Each item as wide as its caption needs, the row spread over the panel.
    int need = 0;
    for (ui::TCheckBox* b : boxes) need += 26 + 7 * static_cast<int>(b->Caption().size());
    const int spare = std::max(0, Width() - need) / 10;
    int x = 0;
    for (ui::TCheckBox* b : boxes) {
        const int w = 26 + 7 * static_cast<int>(b->Caption().size()) + spare;
        b->SetBounds(x, 2, w, 18);
        x += w;
    }
}

// ---- the window -----------------------------------------------------------------------------

Tf_live::Tf_live(ui::TComponent* owner)
    : TFautoform(owner), livetimer(std::make_unique<o_timer>()), cbstep_arr(livegate.cbstep) {
    SetName("f_live");
    SetCaption("Live");
    SetBounds(0, 0, 1280, 800);  // the whole touch screen, no more
    livetimer->init(100);
    for (size_t i = 0; i < v_xt2048.size(); ++i) v_xt2048[i] = static_cast<float>(i);

    p_top = panel(this, this, "p_top", ui::alTop, 34);
    p_top->SetColor(ui::clBlack);
    p_top->Font().SetColor(ui::clWhite);
    cb_legend = make<ui::TCheckBox>(this, p_top, "cb_legend");
    cb_legend->SetCaption("legends");
    cb_legend->SetBounds(8, 8, 80, 20);
    cb_legend->Font().SetColor(ui::clWhite);
    bsw_cont = make<Tbswitch>(this, p_top, "bsw_cont");
    bsw_cont->set_switch(true);
    bsw_cont->SetGroupIndex(1);
    bsw_cont->SetAllowAllUp(true);
    bsw_cont->SetCaption("Break");
    bsw_cont->set_capt_check("Cont");
    bsw_cont->fcaption_notchecked = "Break";
    bsw_cont->SetBounds(96, 2, 80, 30);
    bsw_cont->freg_read = aus;
    bsw_cont->freg_write = aus;
    navi_frames = make<TNavi>(this, p_top, "navi_frames");
    navi_frames->SetVisibleButtons((1 << nbFirst) | (1 << nbPrior) | (1 << nbNext) | (1 << nbLast) |
                                   (1 << nbRefresh));
    navi_frames->SetBounds(184, 2, 200, 30);
    navi_frames->SetAlign(ui::alNone);
    navi_frames->SetBounds(184, 2, 200, 30);
    static constexpr std::pair<TNavigateBtn, const char*> naviCaptions[] = {
        {nbFirst, "|<"}, {nbPrior, "<"}, {nbNext, ">"}, {nbLast, ">|"}, {nbRefresh, "R"}};
    for (const auto& [b, text] : naviCaptions) {
        navi_frames->set_caption(b, text, ui::TFontStyles{}, 10, "Arial");
        navi_frames->Buttons[static_cast<size_t>(b)]->Font().SetColor(ui::clWhite);
    }
    evp_pha = pair(this, p_top, "evp_pha", "Pha fak/avg", 1, 1000, 0, 100, 10);
    evp_pha->SetBounds(392, 2, 300, 30);
    l_info = make<ui::TLabel>(this, p_top, "l_info");
    l_info->SetBounds(700, 8, 200, 20);
    l_info->Font().SetColor(ui::clWhite);
    b_close = make<ui::TButton>(this, p_top, "b_close");
    b_close->SetCaption("Close");
    b_close->SetAlign(ui::alRight);
    b_close->SetWidth(80);

    p_right = panel(this, this, "p_right", ui::alRight, 220);
    cp_csv = make<Tcp>(this, p_right, "cp_csv");
    cp_csv->SetAlign(ui::alTop);
    cp_csv->SetHeight(60);
    cp_csv->Setheadercaption("csv export");
    cb_csvexport = make<ui::TCheckBox>(this, cp_csv, "cb_csvexport");
    cb_csvexport->SetCaption("csv export");
    cb_csvexport->SetBounds(8, 30, 150, 20);
    b_sendalgo = make<ui::TButton>(this, p_right, "b_sendalgo");
    b_sendalgo->SetCaption("set + send");
    b_sendalgo->SetAlign(ui::alTop);
    b_sendalgo->SetHeight(30);
    sg_algo = make<ui::TStringGrid>(this, p_right, "sg_algo");
    sg_algo->SetAlign(ui::alClient);
    sg_algo->SetColCount(2);
    sg_algo->SetRowCount(ut_quen::algolen);
    sg_algo->SetFixedCols(0);
    sg_algo->SetFixedRows(0);
    sg_algo->SetColWidths(0, 150);
    sg_algo->SetColWidths(1, 50);
    sg_algo->SetOptions(static_cast<ui::TGridOptions>(sg_algo->Options() | ui::goEditing));

    p_top2 = panel(this, this, "p_top2", ui::alTop, 50);
    p_toptime = panel(this, p_top2, "p_toptime", ui::alLeft, 600);
    cbl_time = new Tchecklist(this, timeItems);
    cbl_time->SetName("cbl_time");
    cbl_time->SetParent(p_toptime);
    cbl_time->SetAlign(ui::alTop);
    evp_ytime = pair(this, p_toptime, "evp_ytime", "y", -5000, 5000, 0, -500, 500);
    evp_ytime->SetBounds(0, 24, 300, 24);
    cb_ytimeauto = make<ui::TCheckBox>(this, p_toptime, "cb_ytimeauto");
    cb_ytimeauto->SetCaption("yauto");
    cb_ytimeauto->SetBounds(310, 26, 70, 20);
    p_topfft = panel(this, p_top2, "p_topfft", ui::alClient, 0);
    cbl_fft = new Tchecklist(this, fftItems);
    cbl_fft->SetName("cbl_fft");
    cbl_fft->SetParent(p_topfft);
    cbl_fft->SetAlign(ui::alTop);
    evp_yfft = pair(this, p_topfft, "evp_yfft", "y", -5000, 5000, 2, -5, 5);
    evp_yfft->SetBounds(0, 24, 300, 24);
    cb_yfftauto = make<ui::TCheckBox>(this, p_topfft, "cb_yfftauto");
    cb_yfftauto->SetCaption("yauto");
    cb_yfftauto->SetBounds(310, 26, 70, 20);
    for (int k = 0; k < 4; ++k) cbl_time->SetChecked(k, true);
    for (int k = 0; k < 3; ++k) cbl_fft->SetChecked(k, true);

    p_scopes = panel(this, this, "p_scopes", ui::alClient, 0);
    Tfr_livescope** frames[3] = {&fr_scope1, &fr_scope2, &fr_scope3};
    for (int d = 0; d < 3; ++d) {
        Tfr_livescope* f = new Tfr_livescope(this);
        f->SetName("fr_scope" + std::to_string(d + 1));
        f->SetParent(p_scopes);
        f->init();
        scope_init(1, f->scope1);
        scope_init(0, f->Scope2);
        *frames[d] = f;
    }

    // The stored check states, the smoothing filter (the options come with the system).
    if (mvtools::oreg) {
        mvtools::oreg->auto_open();
        if (auto* reg = mvtools::oreg->reg) {
            for (int k = 0; k < 10; ++k) {
                cbl_time->SetChecked(
                    k, reg->ReadBool("f_live cbl_time", std::to_string(k), cbl_time->Checked(k)));
                cbl_fft->SetChecked(
                    k, reg->ReadBool("f_live cbl_fft", std::to_string(k), cbl_fft->Checked(k)));
            }
        }
    }
    cbl_timeClick(nullptr);
    gl_mean.Init(static_cast<int32_t>(std::lround(evp_pha->getvalue(2))));

    cbl_time->OnClickCheck = [this](ui::TObject* s) { cbl_timeClick(s); };
    cbl_fft->OnClickCheck = [this](ui::TObject* s) { cbl_timeClick(s); };
    cb_legend->OnClick = [this](ui::TObject* s) { cb_legendClick(s); };
    evp_ytime->value1changed =
        evp_ytime->value2changed = [this](ui::TObject* s) { evp_ytimechanged(s); };
    cb_ytimeauto->OnClick = [this](ui::TObject* s) { evp_ytimechanged(s); };
    evp_yfft->value1changed =
        evp_yfft->value2changed = [this](ui::TObject* s) { evp_yfftchanged(s); };
    cb_yfftauto->OnClick = [this](ui::TObject* s) { evp_yfftchanged(s); };
    evp_pha->value2changed = [this](ui::TObject* s) { evp_phavalue2changed(s); };
    navi_frames->FOnNavClick = [this](ui::TObject* s, TNavigateBtn b) { navi_framesClick(s, b); };
    bsw_cont->OnClick = [this](ui::TObject* s) { bsw_contClick(s); };
    b_close->OnClick = [this](ui::TObject* s) { b_closeClick(s); };
    b_sendalgo->OnClick = [this](ui::TObject* s) { b_sendalgoClick(s); };
    sg_algo->OnKeyPress = [this](ui::TObject* s, char& key) {
        if (key == '\r') b_sendalgoClick(s);
    };
    OnShow = [this](ui::TObject*) {
        bsw_cont->show_checked();
        mirror();
    };
    OnHide = [this](ui::TObject*) { mirror(); };
    OnClose = [this](ui::TObject*, ui::TCloseAction&) {
        savesettings();
        mirror();
    };
    p_scopesResize(nullptr);
    for (Tevp* e : {evp_pha, evp_ytime, evp_yfft}) e->refresh();
    mirror();
}

Tf_live::~Tf_live() {
    savesettings();
    livegate.visible = false;
    livegate.paused = false;
    livegate.changed();
    if (f_live == this) f_live = nullptr;
}

void Tf_live::set_engine(TTrx* engine) {
    if (engine == engine_) return;
    engine_ = engine;
    if (engine_) algo(0, engine_->allchavar.algovalues.data());
}

void Tf_live::savesettings() {
    try {
        if (engine_) algo(1, engine_->allchavar.algovalues.data());
        if (!mvtools::oreg) return;
        mvtools::oreg->auto_open();
        auto* reg = mvtools::oreg->reg;
        if (!reg || !engine_) return;
        for (int32_t i = 0; i < ut_quen::algolen; ++i) {
            const std::string& name = engine_->allchavar.algostrings[static_cast<size_t>(i)];
            if (!name.empty())
                reg->WriteFloat("f_live ALGOS", name,
                                engine_->allchavar.algovalues[static_cast<size_t>(i)]);
        }
        for (int k = 0; k < 10; ++k) {
            reg->WriteBool("f_live cbl_time", std::to_string(k), cbl_time->Checked(k));
            reg->WriteBool("f_live cbl_fft", std::to_string(k), cbl_fft->Checked(k));
        }
    } catch (...) {
    }
}

void Tf_live::mirror() {
    livegate.visible = Visible();
    livegate.paused = bsw_cont->Down();
    livegate.buttonerg = uf_def::mymessage_result();
    livegate.changed();
}

Tfr_livescope* Tf_live::fr_scope(int d) const {
    switch (d) {
        case 0:
            return fr_scope1;
        case 1:
            return fr_scope2;
        case 2:
            return fr_scope3;
        default:
            return nullptr;
    }
}

void Tf_live::Resized() {
    TFautoform::Resized();
    p_scopesResize(nullptr);
}

// ---- scopes ----------------------------------------------------------------------------------

void Tf_live::scope_init(int a, ui::TScope* scope) {
    scope->ClearCursors();
    for (int i = 0; i < 10; ++i) {
        const int c = scope->AddCursor(ui::ckHorizontal, 0, mvvar::colarr_cha[i]);
        scope->Cursors(c).Visible = false;
    }
    scope->SetChannelCount(20);
    for (int i = 0; i < 20; ++i) {
        ui::TScopeChannel& ch = scope->Channels(i);
        ch.SetVisible(false);
        ch.SetColor(i == 6 ? ui::clRed : mvvar::colarr_cha[i]);
        if (i < 10) ch.SetName(std::to_string(i));
    }
    scope->SetTitle("");
    scope->SetShowLegend(false);
    scope->XAxis().SetTitle("");
    scope->XAxis().SetVisible(false);
    scope->YAxis().SetTitle("");
    scope->YAxis().SetVisible(true);
    scope->Font().SetSize(8);
    scope->SetPlotColor(ui::clBlack);
    const auto& items = a == 1 ? timeItems : fftItems;
    for (int i = 0; i < 10; ++i) scope->Channels(i).SetName(items[static_cast<size_t>(i)]);
    if (a == 1) {
        scope->Channels(7).SetStyle(ui::slBars);
        scope->Channels(7).SetPointSize(1);
    }
}

void Tf_live::cbl_timeClick(ui::TObject*) {
    for (int d = 0; d < 3; ++d) {
        Tfr_livescope* f = fr_scope(d);
        for (int k = 0; k < 10; ++k) {
            f->scope1->Channels(k).SetVisible(cbl_time->Checked(k));
            f->Scope2->Channels(k).SetVisible(cbl_fft->Checked(k));
        }
    }
}

void Tf_live::cb_legendClick(ui::TObject*) {
    for (int d = 0; d < 3; ++d) {
        fr_scope(d)->scope1->SetShowLegend(cb_legend->Checked());
        fr_scope(d)->Scope2->SetShowLegend(cb_legend->Checked());
    }
}

void Tf_live::evp_ytimechanged(ui::TObject*) {
    for (int d = 0; d < 3; ++d) {
        ui::TScopeAxis& y = fr_scope(d)->scope1->YAxis();
        y.SetAutoScale(cb_ytimeauto->Checked());
        if (!cb_ytimeauto->Checked()) y.SetRange(evp_ytime->getvalue(1), evp_ytime->getvalue(2));
    }
}

void Tf_live::evp_yfftchanged(ui::TObject*) {
    for (int d = 0; d < 3; ++d) {
        ui::TScopeAxis& y = fr_scope(d)->Scope2->YAxis();
        y.SetAutoScale(cb_yfftauto->Checked());
        if (!cb_yfftauto->Checked()) y.SetRange(evp_yfft->getvalue(1), evp_yfft->getvalue(2));
    }
}

void Tf_live::p_scopesResize(ui::TObject*) {
    if (!p_scopes || !fr_scope3) return;
    const int h = std::max(1, p_scopes->ClientHeight() / 3);
    const int w = p_scopes->ClientWidth();
    for (int d = 0; d < 3; ++d) {
        Tfr_livescope* f = fr_scope(d);
        f->SetBounds(0, d * h, w, h);
        f->scope1->SetWidth(std::max(1, w / 2));
    }
    p_toptime->SetWidth(std::max(1, p_top2->ClientWidth() / 2));
}

void Tf_live::evp_phavalue2changed(ui::TObject*) {
    gl_mean.Init(static_cast<int32_t>(std::lround(evp_pha->getvalue(2))));
}

// ---- pausing and stepping ------------------------------------------------------------------

void Tf_live::navi_framesClick(ui::TObject*, TNavigateBtn button) {
    int32_t step = 0;
    switch (button) {
        case nbFirst:
            step = -10;
            break;
        case nbPrior:
            step = -1;
            break;
        case nbLast:
            step = 10;
            break;
        default:
            step = 0;
            break;  // Next and Refresh: the next record
    }
    for (Tatomic& s : cbstep_arr) s.store(step);
    bsw_cont->SetTag(-2);
}

void Tf_live::bsw_contClick(ui::TObject*) {
    bsw_cont->show_checked();
    mirror();
}

void Tf_live::b_closeClick(ui::TObject*) {
    if (bsw_cont->Down()) {
        bsw_cont->SetDown(false);
        bsw_contClick(bsw_cont);
    }
    Close();
    mirror();
}

void Tf_live::show_live() {
    if (!Visible() || !engine_) return;
    try {
        livetimer->init(100);
        for (Tvexdatacalc* c : engine_->boardchannels) {
            if (c->ovap_status.live != 1) continue;
            // The frame of the channel's own device id shows the channel that took it.
            const int d = c->vex->rnr.devid;
            if (Tfr_livescope* f = fr_scope(d)) show_did(d, f, *c);
        }
        for (Tvexdatacalc* c : engine_->boardchannels) c->ovap_status.live = -1;
        l_info->SetCaption(
            "time= " + std::to_string(std::llround(
                           double(engine_->boardchannels[0]->vex->rheaderakt.mtime_ms) / 1000.0)));
        bsw_cont->SetTag(0);
        mirror();
        // Paused: what ends the pause comes as a message (a click, the message window's
        // answer, a stop).
        while (bsw_cont->Down() && bsw_cont->Tag() != -2 && uf_def::mymessage_result() != 6 &&
               Visible()) {
            ui::Application::HandleMessage();
            mirror();
            if (livegate.stopping.load()) break;
        }
        mirror();
        SetCaption(formatfloat("000", livetimer->lz() / 1000.0) + "ms");
    } catch (...) {
    }
}

void Tf_live::show_did(int d, Tfr_livescope* frame, Tvexdatacalc& c) {
    const float* e = c.liverow(A::erg);
    const int32_t typ = c.vex->rheaderakt.headerprobe.typ;
    if (typ == 1) {
        frame->scope1->XAxis().SetRange(0, 2048);
        show_bub(d, frame, c);
    } else if (typ == 2) {
        frame->scope1->XAxis().SetRange(0, 500);
    }
    std::string l1, l2, l3;
    try {
        l1 = "Zeit:   tim=" + fmt("0000.0", e[P::headtime]) +
             "  fra=" + fmt("000000", e[P::frame]) + "  fail=" + fmt("000000", e[P::failz]) +
             "  ovapdura=" + fmt("00.0", e[P::dura] / 1000) + "ms \t" +
             "STM_temp=" + fmt("00.0", e[P::tempstm]) + "   " +
             "TempKorr=" + fmt("0.00", e[P::stm_cor_fak]) +
             "  ACCKorr(Temp)=" + fmt("0.00", e[P::acc_cor_fak]) +
             "  ACC_last(temp)=" + fmt("00.0", e[P::last_acc]) +
             "  ACC_saved(temp)=" + fmt("00.0", e[P::saved_acc]) +
             "  ACC_std:=" + fmt("0.000", e[P::acc_StDv]) + "%  \t" +
             "A=" + fmt("0.00", e[P::caliba]) + "  B=" + fmt("000", e[P::calibb]) +
             "  gopt=" + fmt("000.0", e[P::gopt]) + "  gaku=" + fmt("000.0", e[P::gaku]) +
             "  Cquad=" + fmt("0.000", e[P::cquad]) + "  optThresh=" + fmt("000", e[P::threshopt]) +
             "  akuThresh=" + fmt("000", e[P::threshaku]) + "  ";
        try {
            if (e[P::Nmean] * e[P::fft_Nymax] != 0)
                l2 = "FFT:\tnxmax:=" + fmt("0000", e[P::fft_Nxmax]) +
                     "  pxmax:=" + fmt("0000", e[P::fft_Pxmax]) + "  \t" +
                     "nymax:=" + fmt("000.000", e[P::fft_Nymax]) +
                     "  pymax:=" + fmt("000.000", e[P::fft_Pymax]) + "  \t" +
                     "Nmean:=" + fmt("000.000", e[P::Nmean]) +
                     "  Pmean:=" + fmt("000.000", e[P::PMean]) + "  \t" +
                     "Nstdev:=" + fmt("000.00", e[P::NStDv]) +
                     "  Pstdev:=" + fmt("000.00", e[P::PStDv]) + "  ";
        } catch (...) {
            l2.clear();
        }
        l3 = "Filtered=" + fmt("0", e[P::err]) + "  Gle=" + fmt("0", e[P::errGle]) +
             "  Dir=" + fmt("0", e[P::errDirN]) + "  EMD=" + fmt("0", e[P::errEMD]) +
             "  Stoerung=" + fmt("0", e[P::stoerung]) + "  bubanz=" + fmt("0", e[P::bubanz]) +
             "  nbubanz=" + fmt("0", e[P::nbubanz]) + "  ";
    } catch (...) {
        l2.clear();
    }
    const float st = e[P::stoerung];
    frame->Memo->Font().SetColor(st == 0 ? ui::clWhite : (st > 0 ? ui::clRed : ui::clFuchsia));
    if (st != 0 && !bsw_cont->Down()) {
        bsw_cont->SetDown(true);
        bsw_contClick(bsw_cont);
    }
    ui::TStringList& lines = frame->Memo->Lines();
    lines.Clear();
    lines.Add(l1);
    lines.Add(l2);
    lines.Add(l3);
    lines.Add(memotxt4);
}

void Tf_live::show_bub(int d, Tfr_livescope* frame, Tvexdatacalc& c) {
    memotxt4.clear();
    const float* e = c.liverow(A::erg);
    ui::TScope& t = *frame->scope1;
    for (int i = 0; i < 4; ++i) {
        t.Cursors(i).Kind = ui::ckVertical;
        t.Cursors(i).Visible = true;
    }
    // Cursor 0 is a cross (its horizontal line is cursor 8) at the threshold and the frame's
    // centre; 1 and 2 mark the peak search.
    t.SetCursorPosition(0, ut_quen::outlen2);
    t.Cursors(8).Kind = ui::ckHorizontal;
    t.Cursors(8).Visible = true;
    t.SetCursorPosition(8, e[P::threshaku]);
    t.SetCursorPosition(1, ut_quen::ug_search);
    t.SetCursorPosition(2, ut_quen::og_search);
    const r_probe& p = c.vex->rheaderakt.headerprobe;
    t.YAxis().SetTitle(p.selposition + "-" + p.SNstr + "  " +
                       std::to_string(c.vex->rheaderakt.zact));
    t.Font().SetColor(p.selcolor);
    ui::TScope& f = *frame->Scope2;
    // Cursors 0 and 1 are crosses; their horizontal lines are cursors 8 and 9.
    for (int i : {0, 1, 2, 3, 8, 9}) f.Cursors(i).Visible = true;
    f.Cursors(0).Kind = f.Cursors(1).Kind = ui::ckVertical;
    f.Cursors(8).Kind = f.Cursors(9).Kind = ui::ckHorizontal;
    f.SetCursorPosition(0, e[P::fft_xmax]);
    f.SetCursorPosition(8, e[P::fft_ymax]);
    f.SetCursorPosition(1, e[P::fft_Nxmax]);
    f.SetCursorPosition(9, e[P::fft_Nymax]);
    f.Cursors(2).Kind = ui::ckHorizontal;
    f.SetCursorPosition(2, e[P::PMean]);
    f.Cursors(3).Kind = ui::ckHorizontal;
    const float fak = engine_ ? engine_->allchavar.algovalues[ut_quen::ENalgo::fStDv_fak] : 0.0f;
    f.SetCursorPosition(3, fak * e[P::PStDv] + e[P::PMean]);
    static constexpr int timeRows[7] = {A::Iin,  A::Qin,   A::Min, A::Mout,
                                        A::Mcor, A::Msago, A::Mavg};
    for (int k = 0; k < 7; ++k)
        t.Channels(k).SetXYData(v_xt2048.data(), c.liverow(timeRows[k]), 2048);
    static constexpr int fftRows[4] = {A::ftor, A::fMin, A::fMout, A::fMing};
    for (int k = 0; k < 4; ++k)
        f.Channels(k).SetXYData(c.liverow(A::fx), c.liverow(fftRows[k]), 2048);
    if (t.Channels(7).Visible()) memotxt4 = show_peaks_ovap(d, frame, c);
    if (cb_csvexport->Checked()) export_csv(d, c);
}

std::string Tf_live::show_peaks_ovap(int d, Tfr_livescope* frame, Tvexdatacalc& c) {
    c.livepeaks2.fill(0);
    const float* e = c.liverow(A::erg);
    const float* bub = c.liverow(A::Bubbles);
    const auto whole = [](float v) {
        return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, -1e6f, 1e6f))) : 0;
    };
    const int32_t wanted = std::max(whole(e[P::bubanz]), std::abs(whole(e[P::nbubanz])));
    // The frame's own count and the row's capacity bound the list.
    const int32_t n = bubblecount(bub, wanted);
    std::string head = "DID=" + std::to_string(d) + "; Anz=" + std::to_string(n);
    std::string list;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t p = whole(bub[10 * k + 2]);
        const int32_t s = whole(bub[10 * k + 3]);
        if (p < 0 || p > 2048) continue;
        c.livepeaks2[static_cast<size_t>(p)] = static_cast<float>(s);
        list += "[" + std::to_string(p) + ":" + std::to_string(s) + "] ";
    }
    frame->scope1->Channels(7).SetXYData(v_xt2048.data(), c.livepeaks2.data(), 2048);
    return head + "; " + list;
}

void Tf_live::export_csv(int d, Tvexdatacalc& c) {
    if (!engine_ || engine_->allchavar.vorcheck || d < 0 || d > 2) return;
    o_fchar& out = fcsvarr[static_cast<size_t>(d)];
    if (!out.is_open()) {
        const std::string name =
            (std::filesystem::current_path() / ("live_export" + std::to_string(d) + ".txt"))
                .string();
        if (!out.fnew(name)) return;
    }
    const float frame = c.liverow(A::erg)[P::frame];
    static constexpr int rows[6] = {A::Iin, A::Qin, A::Min, A::Mout, A::Mcor, A::Mavg};
    std::string block;
    for (int j = 512; j <= 1536; ++j) {
        std::string line = formatfloat("0", frame) + ";" + std::to_string(j);
        for (int r : rows) line += ";" + formatfloat("0.00", c.liverow(r)[j]);
        line += ";" + formatfloat("0.00", c.livepeaks2[static_cast<size_t>(j)]);
        block += line + "\r\n";
    }
    out.fwrite(block);
}

// ---- options -------------------------------------------------------------------------------

void Tf_live::algo(uint8_t was, float* palgovalues) {
    if (!engine_ || !palgovalues) return;
    for (int32_t i = 0; i < ut_quen::algolen; ++i)
        sg_algo->SetCells(0, i, engine_->allchavar.algostrings[static_cast<size_t>(i)]);
    int32_t i = 0;
    try {
        for (; i < ut_quen::algolen; ++i) {
            if (was == 0)
                sg_algo->SetCells(1, i, formatfloat("0.00", palgovalues[i]));
            else
                palgovalues[i] = static_cast<float>(mvtools::ostr->Str2R(sg_algo->Cells(1, i)));
        }
    } catch (...) {
    }
    sg_algo->Invalidate();
}

void Tf_live::set_option(int32_t row, const std::string& value) {
    sg_algo->SetCells(1, row, value);
}

void Tf_live::b_sendalgoClick(ui::TObject*) {
    send_algo();
}

void Tf_live::send_algo() {
    if (!engine_) return;
    float* v = engine_->allchavar.algovalues.data();
    algo(1, v);
    for (Tvexdatacalc* c : engine_->boardchannels) c->vex->send_algoopts(v);
    if (f_settings) f_settings->show_options(v);
    algo(0, v);
}

void uf_live_free() {
    for (o_fchar& f : fcsvarr) f.fclose();
}
