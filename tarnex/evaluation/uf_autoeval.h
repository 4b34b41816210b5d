#pragma once
// The automatic evaluation window: walks the marked reference measurements round after round,
// re-evaluates their 1-um histograms under a trial calibration of each channel, compares the
// mean sizes with the optical sizes entered in the records and improves the calibration by a
// regression factor, a step search ("fit") or a zig-zag scan ("iteration").

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "comctrls.h"
#include "evalwalk.h"
#include "grids.h"
#include "mv_mathe.h"
#include "scope.h"
#include "stdctrls.h"
#include "u_calib.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_values.h"

class TTrx;

constexpr int32_t autoeval_max = 16385;  // measurements of a round and rounds of the history

class Tf_autoeval : public TFautoform {
  public:
    explicit Tf_autoeval(ui::TComponent* owner);
    // The measurement system whose channels a walked measurement is loaded into.
    void set_engine(TTrx* engine) { engine_ = engine; }

    // Top bar.
    TFlatPanel* p_top = nullptr;
    Tbswitch *b_start = nullptr, *b_showbest = nullptr;
    ui::TButton *b_cancel = nullptr, *b_stop = nullptr, *b_cont = nullptr, *b_start3 = nullptr,
                *b_close = nullptr;
    Tcb *cb_file = nullptr, *cb_round = nullptr, *cb_fast = nullptr;
    Trg* rg_stat = nullptr;
    ui::TLabel* l_count = nullptr;
    // Left: settings, calibration edits, tables.
    TFlatPanel *p_left = nullptr, *cp_set1 = nullptr, *p_calib = nullptr;
    Trg *rg_calc = nullptr, *rg_name = nullptr, *rg_size = nullptr, *rg_fit = nullptr;
    Tev *ev_gopt = nullptr, *ev_a1 = nullptr, *ev_a2 = nullptr, *ev_a3 = nullptr;
    Tcb* cb_caliba = nullptr;
    ui::TPageControl* pc_tables = nullptr;
    ui::TTabSheet *ts_sg1 = nullptr, *ts_sg2 = nullptr, *ts_sg3 = nullptr;
    ui::TStringGrid *sg1 = nullptr, *sg2 = nullptr, *sg3 = nullptr;
    Tcb *cb_dark = nullptr, *cb1 = nullptr;
    ui::TButton *b_copysel = nullptr, *b_copysel3 = nullptr, *b_copyall = nullptr,
                *b_save2ascii = nullptr;
    // Right: acoustic against optical size, quality against A.
    TFlatPanel* p_right = nullptr;
    ui::TScope *scope0 = nullptr, *scope1 = nullptr, *scope2 = nullptr;

    int32_t fcount = 0;
    int32_t chicount = 0;
    int32_t ranz = 0;
    uint8_t was = 0;
    TLinreg2 Linreg;
    std::vector<float> xoptp_mw;  // optical size per measurement
    std::array<std::vector<float>, 3> yakup_mw, yakup0, err_li, err_re;
    std::vector<float> xoptl;  // sizes 0, 1, 2, ...
    std::array<std::vector<float>, 3> yakul0, yakul;
    std::array<std::vector<float>, 3> chix, chiy1, chiy2;  // quality history
    std::array<float, 3> chi1{}, chi2{}, chi3{};
    std::array<r_calib, 3> roundcalib{}, filecalib{}, newcalib{}, bestcalib{}, itercalib{};
    // Next cell of the result table and the first row of the calibration table.
    int32_t col = 0, row = 1, row2 = 1;
    // Column colours of the three tables (the result table's; the others copy them).
    std::array<ui::TColor, 17> colcolor{};

    void init();
    void b_startClick(ui::TObject* sender = nullptr);
    void b_start3Click(ui::TObject* sender = nullptr);
    void b_cancelClick(ui::TObject* sender = nullptr);
    void b_contClick(ui::TObject* sender = nullptr);
    void b_stopClick(ui::TObject* sender = nullptr);
    void rg_fitClick(ui::TObject* sender = nullptr);
    void cb_darkClick(ui::TObject* sender = nullptr);
    void b_copyselClick(ui::TObject* sender = nullptr);
    void b_copysel3Click(ui::TObject* sender = nullptr);
    void b_closeClick(ui::TObject* sender = nullptr);
    void p_rightResize(ui::TObject* sender = nullptr);
    void cp_set1Resize(ui::TObject* sender = nullptr);
    // Evaluates the current measurement (the walk's routine).
    void callback_dat();
    void regression();
    void chi_rel();
    void draw_sg(int i);
    void draw_lines();
    void drawpoints(const std::array<r_calib, 3>& cal, int i, int r);
    void cleardat();
    void reset_sg1();
    void redraw_sg1();

  private:
    void namecells();
    void pause_file();
    void countrow();
    void zigzag();
    bool walk_canceled() const;
    void walk(int32_t w);
    void copy_selection(ui::TStringGrid* g);
    bool fits() const { return rg_fit->ItemIndex() == 1 || rg_fit->ItemIndex() == 2; }
    bool overflow_ = false;
    // The last walk's result (102: cancelled) and a "Cancel" pressed since the rounds began: the
    // walk may clear its own flag when it ends.
    int32_t walkresult_ = 0;
    bool cancelpressed_ = false;
    // Measurements the current walk reached.
    int32_t walked_ = 0;
    TTrx* engine_ = nullptr;
};

extern Tf_autoeval* f_autoeval;
// The routine handed to the walk: evaluates the current measurement in the window.
void eval_cb();
