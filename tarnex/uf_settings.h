#pragma once
// The settings form: the values other parts of the program read from its controls
// (simulation, raw saving, thresholds, calibration override, board simulation) and the
// channel colour and position table.

#include <array>
#include <cstdint>
#include <string>

#include "uc_autoform.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_values.h"
#include "grids.h"
#include "ut_trx.h"
#include "ufr_inputvalue.h"

// One quantity the time-course scopes can show: its caption and whether it may be chosen.
struct r_axis {
    std::string alabel;
    bool aktiv = false;
};
inline constexpr int32_t aktscopechannel_max = 13;

class Tf_settings : public TFautoform {
public:
    explicit Tf_settings(ui::TComponent* owner);
    ~Tf_settings() override;

    // Parameters
    Tmcb* cb_siminfinite = nullptr;
    Tev* ev_mindist = nullptr;
    Tev* ev_dirfak = nullptr;
    Tfr_inputvalue* fr_threshdisplay = nullptr;
    Tfr_inputvalue* fr_threshmeasure = nullptr;
    Tfr_inputvalue* fr_minACC = nullptr;
    Tbswitch* b_filter = nullptr;
    // Special
    Tmcb* cb_overcalib = nullptr;
    Tev* ev_acc100 = nullptr;
    Tev* ev_fixACC = nullptr;
    Tevp* evp_cal0 = nullptr;
    Tevp* evp_cal1 = nullptr;
    Tevp* evp_cal2 = nullptr;
    Tmcb* cb_mcsimul = nullptr;
    Tev* ev_mcsimamp = nullptr;
    Tev* ev_mcsimslope = nullptr;
    Tev* ev_mcsimfreqbub = nullptr;
    Tev* ev_mcsimfreqdopp = nullptr;
    Tmcb* cb_trx2ascii = nullptr;      // text twins of the measurement files
    Tmcb* mcb_skipprecheck = nullptr;  // the measurement skips its pre check
    // Tools
    Tbswitch* b_rawsave = nullptr;
    Tbswitch* b_forcesimul = nullptr;
    // Display
    Trg* rg_screenshots = nullptr;                     // " Save screenshots as: " JPG, BMP
    std::array<ui::TCheckBox*, 4> cbg_tcvalues{};      // "show additional TC values"
    Tfr_inputvalue* fr_autorefresh = nullptr;          // seconds
    // Comments: 10 rows of short code (column 1) and description (column 2).
    ui::TStringGrid* sg_comments = nullptr;
    std::array<r_axis, aktscopechannel_max> axis_value;

    ui::TPanel* p_main = nullptr;

    void init();
    void show_it();
    // The database selection: a chosen ".rdb" file is opened as the program's database.
    void select_database();

    // The calibration override pair of device index 0..2 (null for another index).
    Tevp* evp_cal(int index) const;
    // Colour and position of index 0..4: 0 is the background and "none".
    void get_colpos(std::array<int32_t, 5>& colours, std::array<std::string, 5>& positions) const;
    // Rebuilds the axis table from the averaging duration and the additional values.
    void init_axislabel();
};

extern Tf_settings* f_settings;
