#pragma once
// The status screen: one row per board slot with its probe, the colour and position check,
// the display channel numbering, and the periodic device refresh.

#include <array>
#include <cstdint>

#include "extctrls.h"
#include "flatstyle.h"
#include "stdctrls.h"
#include "uc_autoform.h"
#include "ufr_chastatus.h"

class Tvexdatacalc;

// Sort key of a slot for the display channel numbering.
int32_t channel_sortkey(int32_t probekind, int32_t selected_col);
// Display channel numbers (0..2) of the three slots from their keys: a stable sort by key in
// five compare-and-swap steps.
std::array<uint8_t, 3> channel_numbers(const std::array<int32_t, 3>& keys);
// True when no two probes of one kind share a colour or a position.
bool colorpositions_ok(const std::array<int32_t, 3>& kinds, const std::array<int32_t, 3>& cols,
                       const std::array<int32_t, 3>& poss);

class TTrx;

class Tf_status : public TFautoform {
  public:
    explicit Tf_status(ui::TComponent* owner);
    // The measurement system the screen shows and works on, its frames too.
    void set_engine(TTrx* engine);

    TFlatPanel* p_main = nullptr;
    TFlatPanel* p_mitte = nullptr;
    TFlatPanel* p_bleft = nullptr;
    TFlatPanel* p_top = nullptr;
    TFlatPanel *p_probe = nullptr, *p_values = nullptr, *p_selector = nullptr,
               *p_selections = nullptr, *p_chanr = nullptr, *p_boardrnr = nullptr;
    ui::TLabel *l_selection = nullptr, *l_chanr = nullptr, *l_boardnr = nullptr;
    Tfr_chastatus *fr_chastatus1 = nullptr, *fr_chastatus2 = nullptr, *fr_chastatus3 = nullptr;
    ui::TTimer* fStatustimer = nullptr;

    std::array<Tfr_chastatus*, 3> frames() const {
        return {fr_chastatus1, fr_chastatus2, fr_chastatus3};
    }

    void init();
    void show_status(bool org);
    void setprobechannelnumber();
    bool check_colorpositions();
    void fStatustimerTimer(ui::TObject* sender);
    // The probe summary in the main window's status rows.
    void statusrows();
    // The channel each frame shows, slot by slot.
    void show_channels(const std::array<Tvexdatacalc*, 3>& channels);
    // The probes are read again every refresh interval while on.
    void set_autorefresh(bool on);
    void show_panel(bool on);
    // The refresh timer's interval for a refresh time in seconds.
    void set_refresh(double seconds);
    void p_mitteResize(ui::TObject* sender);
    void selector(bool) {}
    // The timer interval for a refresh time in seconds: at least one second.
    static int32_t refresh_interval(double seconds);

  private:
    TTrx* engine_ = nullptr;
};

extern Tf_status* f_status;
