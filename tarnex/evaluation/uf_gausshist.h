#pragma once
// The Gauss histogram window: the bubble-size histograms of up to three channels handed in by
// a data source, their statistics and Gauss fits inside a size range, the plot with the fitted
// curves, box plots and range cursors, the result table, the ".hst" export and its import as a
// replacement data source.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "comctrls.h"
#include "grids.h"
#include "menus.h"
#include "scope.h"
#include "stdctrls.h"
#include "u_gauss.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_values.h"

class Tf_gausshist : public TFautoform {
  public:
    explicit Tf_gausshist(ui::TComponent* owner);
    ~Tf_gausshist() override;

    // Top bar.
    TFlatPanel* p_top = nullptr;
    ui::TButton *b_refresh = nullptr, *b_recalc = nullptr, *b_cancelfit = nullptr,
                *b_resetrange = nullptr, *b_export = nullptr, *b_import = nullptr,
                *b_close = nullptr;
    Tcb *cb_import = nullptr, *cb_show1 = nullptr, *cb_show2 = nullptr, *cb_show3 = nullptr,
        *cb_xshift = nullptr;
    Tbswitch* bsw_colors = nullptr;
    Tsv* sv_bw = nullptr;
    // Plot.
    TFlatPanel* fp_mitte = nullptr;
    ui::TScope* scope = nullptr;
    // Right-hand pages: result table, evaluation choices, fit log.
    TFlatPanel* p_right = nullptr;
    ui::TPageControl* pc_right = nullptr;
    ui::TTabSheet *ts_fitpara = nullptr, *ts_para = nullptr, *ts_memo = nullptr;
    ui::TLabel* l_rechtsoben = nullptr;
    ui::TStringGrid* colgrid = nullptr;
    ui::TMemo* Memo1 = nullptr;
    Trg *rg_function = nullptr, *rg_my = nullptr, *rg_meanrek = nullptr, *rg_colgrid = nullptr;
    Tcb *cb_single = nullptr, *cb_fit = nullptr, *cb_mrfit = nullptr, *cb_inverscolor = nullptr;
    Tev *ev_mrprozwidth = nullptr, *ev_mrprozcancel = nullptr, *evp_quantil1 = nullptr,
        *ev_xsizefak = nullptr;
    Tevp *evp_quantil2 = nullptr, *evp_range1 = nullptr, *evp_range2 = nullptr,
         *evp_range3 = nullptr;
    ui::TMainMenu* mm_gauss = nullptr;
    ui::TMenuItem* m_print = nullptr;

    int32_t histmx = 1, histmy = 1;
    int32_t balkenwidth = 100;
    float chw = 0;
    float xoff = 0;
    o_stat destat;
    bool change = false;
    bool callbackset = false;
    bool evaluating = false;        // a channel evaluation runs: the range handler only copies
    std::array<dat_rec, 3> datarr;  // channels 1 to 3
    // Column colours of the result table (font and background), by column.
    std::array<ui::TColor, 4> colbrush{ui::clBtnFace, ui::clSilver, ui::clSilver, ui::clSilver};
    std::array<ui::TColor, 4> colfont{ui::clBlack, ui::clBlack, ui::clBlack, ui::clBlack};

    dat_rec& ch(int n) { return datarr[size_t(n - 1)]; }
    Tcb* cb_show(int n) const { return n == 1 ? cb_show1 : n == 2 ? cb_show2 : cb_show3; }
    Tevp* evp_range(int n) const { return n == 1 ? evp_range1 : n == 2 ? evp_range2 : evp_range3; }
    // The evaluation choices as the controls hold them.
    gauss_modes modes();

    // Channel n (1 to 3) takes anz classes from a source holding srclen values per array.
    void set_source(int32_t n, int32_t anz, const float* py, const float* px, uint32_t col,
                    int32_t srclen);
    void set_source2024(int32_t n, int32_t anz, const float* py, const float* px, const float* pgp,
                        uint32_t col, int32_t srclen);
    void source_get();
    void update_it();
    void recalc_it(ui::TObject* sender = nullptr);
    void b_refreshClick(ui::TObject* sender = nullptr);
    void cb_showClick(ui::TObject* sender);
    void b_resetrangeClick(ui::TObject* sender = nullptr);
    void evp_rangevaluechanged(ui::TObject* sender = nullptr);
    void b_cancelfitClick(ui::TObject* sender = nullptr);
    void b_closeClick(ui::TObject* sender = nullptr);
    void FormResize(ui::TObject* sender = nullptr);

    // Drawing, table, export and import.
    void refresh_it();
    void redraw();
    int32_t get_balkenwidth();
    void set_colors(ui::TColor col1, ui::TColor col2);
    void bsw_colorsClick(ui::TObject* sender = nullptr);
    void b_exportClick(ui::TObject* sender = nullptr);
    void b_importClick(ui::TObject* sender = nullptr);
    void cb_importClick(ui::TObject* sender = nullptr);
    void m_printClick(ui::TObject* sender = nullptr);
    // Writes the three "hist" plot channels as ".hst" text; false when the file cannot be made.
    bool export_hst(const std::string& filename);
    // Reads an ".hst" file into the import arrays; false (arrays untouched) when it cannot.
    bool import_hst(const std::string& filename);

    // Which histogram the sources hold: the window's caption names it.
    void set_fitted(bool volume);
    bool fitted_volume = false;

    // The table from the channels' fits, its columns as wide as their texts.
    void fill_table();

  private:
    // The table's columns fit their texts, the right panel the table.
    void fit_columns();
    int tablewidth = 240;
    void draw_cell(int col, int row, const ui::TRect& r);
};

// The window's data source and the imported histogram (unit state).
extern void (*callbackprocvar)();
extern std::vector<float> imp_x, imp_y1, imp_y2, imp_y3;
extern int32_t imp_datanz;
extern bool impact;
constexpr int32_t imp_maxlines = 10000;
constexpr double imp_maxsize = 2000;  // µm, the largest class of the histograms
constexpr double imp_maxcount = 1e8;  // bubbles of one channel
// The import's data source: the imported rows as the three channels.
void imp_source();
