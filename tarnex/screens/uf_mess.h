#pragma once
// The measurement screen: the three channel frames with the comment strip on top, the left
// button column, the button column of a running measurement, the navigation column of a
// stopped or loaded one, and the log and patient side panels.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "extctrls.h"
#include "flatstyle.h"
#include "graphics.h"
#include "grids.h"
#include "mv_otimer.h"
#include "stdctrls.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "uc_values.h"
#include "ufr_channelmess.h"

class TTrx;

class Tf_mess : public TFautoform {
  public:
    explicit Tf_mess(ui::TComponent* owner);
    ~Tf_mess() override;
    // The measurement system the screen shows and works on, its frames too.
    void set_engine(TTrx* engine);

    std::unique_ptr<o_timer> pfeiltimer;
    bool pfeilstatus = false;
    bool silent = false;

    TFlatPanel* p_main = nullptr;
    TFlatPanel* p_mitte = nullptr;
    TFlatPanel* p_top = nullptr;
    TFlatPanel* p_bleft = nullptr;
    Tbswitch *bs_patinfo = nullptr, *bs_probeinfo = nullptr, *bs_logs = nullptr,
             *bs_export = nullptr, *b_back = nullptr, *b_stop = nullptr;
    TFlatPanel* p_logs = nullptr;
    ui::TLabel* l_logs = nullptr;
    Tcp* cp_gauss = nullptr;
    TFlatPanel* p_gaussselection = nullptr;
    Tcb* cb_dark = nullptr;                 // "dark"
    Tcb* cb_panelhide = nullptr;            // "hide Probe info"
    ui::TCheckBox* cb_yscalemax = nullptr;  // "Yaxis to max"
    ui::TStringGrid* sg_gauss = nullptr;    // statistics of the Gauss window, by display channel
    Tbswitch *b_b2number = nullptr, *b_gaussnum = nullptr;
    ui::TCheckBox* cb_hist2000 = nullptr;  // "Hist all (bin2000)"
    std::array<ui::TColor, 4> sg_gausscolor{ui::clBlack, ui::clBlack, ui::clBlack, ui::clBlack};
    std::array<ui::TColor, 4> sg_gaussfont{ui::clBlack, ui::clBlack, ui::clBlack, ui::clBlack};
    ui::TMemo* Memo_log = nullptr;
    TFlatPanel* p_patient = nullptr;
    std::array<TFlatPanel*, 8> p_patcaptions{};
    ui::TLabel *l_patname = nullptr, *l_patdiag = nullptr, *l_patident = nullptr,
               *l_patdob = nullptr, *l_date = nullptr, *l_observer = nullptr, *l_rident = nullptr,
               *l_rnote = nullptr;
    TFlatPanel* p_dias = nullptr;
    Tfr_channelmess *fr_channelmess1 = nullptr, *fr_channelmess2 = nullptr,
                    *fr_channelmess3 = nullptr;
    TFlatPanel* p_loaded = nullptr;
    Tbswitch *b_left = nullptr, *b_right = nullptr, *b_left2 = nullptr, *b_right2 = nullptr,
             *b_zoomin = nullptr, *b_zoomout = nullptr, *b_zoomoff = nullptr, *b_zoom = nullptr,
             *b_roi = nullptr;
    TFlatPanel* p_messen = nullptr;
    Tbswitch *b_sound = nullptr, *b_filter = nullptr, *bs_break = nullptr, *b_comments = nullptr,
             *b_screenshot = nullptr;

    // The three frames in display order.
    std::array<Tfr_channelmess*, 3> frames() const {
        return {fr_channelmess1, fr_channelmess2, fr_channelmess3};
    }

    void Init();
    void show_it(ui::TObject* sender);
    void buttons_init(ui::TObject* sender);
    void FormResize(ui::TObject* sender);
    // The left bar's buttons shrink together when the bar is too short for them.
    void p_bleftResize();
    void p_diasResize(ui::TObject* sender);
    void FormKeyDown(ui::TObject* sender, uint16_t& key);
    void b_stopClick(ui::TObject* sender);
    void b_backClick(ui::TObject* sender);
    void bs_breakClick(ui::TObject* sender);
    void b_commentsClick(ui::TObject* sender);
    void b_soundClick(ui::TObject* sender);
    void b_filterClick(ui::TObject* sender);
    void bs_exportClick(ui::TObject* sender);
    void bs_patinfoClick(ui::TObject* sender);
    void b_screenshotClick(ui::TObject* sender);
    // Saves the picture as "<path>/<name>_<n>.jpg" and/or ".bmp" (format 0 JPEG, 1 bitmap,
    // 2 both; 10 and above without a number); the saved name, empty on failure.
    static bool pics_save(int32_t format, const std::string& path, std::string& filename,
                          const ui::TBitmap& picture, const std::string& name);
    // The histogram statistics: the Gauss window's fit of every bubble channel, its marks in the
    // channels' histogram scopes and the table.
    void b_gaussnumClick(ui::TObject* sender);
    void gausscalc();
    void gaussgrid(ui::TObject* sender);
    void b_b2numberClick(ui::TObject* sender);
    void cb_yscalemaxClick(ui::TObject* sender);
    void cp_gausscollapse(ui::TObject* sender);
    void sg_gaussDrawCell(int col, int row, const ui::TRect& r);
    // The panel's height from its parts while it is expanded.
    void gausspanel_size();
    void pfeil_down(ui::TObject* sender);
    void pfeil_up(ui::TObject* sender);

    // What a loading, a measurement's start, run and stop show here.
    bool break_on() const;
    void clear_log();
    void loading(bool on);
    void release_zoom();
    void clear_run();
    void show_measuring();
    void show_stopped();
    void show_dataloop();
    void show_stopbutton(bool on);
    // The filter choice on the "Filter" button, released; the caption it shows.
    std::string show_filter(const std::string& caption, ui::TColor colour);
    void set_sound(bool down);
    // The screen's panels as the main form shows a view: busy (measuring or loaded) or not.
    void show_busy(bool busy, bool loaded);
    // The histogram statistics panel shown or hidden, with the side column.
    void toggle_gauss();
    void release_comments();
    void enable_sound(bool on);
    // The expert's parts: each frame's linear or logarithmic switch.
    void show_expert(bool expert);
    void show_gauss(bool on);

  private:
    TTrx* engine_ = nullptr;
};

extern Tf_mess* f_mess;
