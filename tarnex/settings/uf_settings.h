#pragma once
// The settings view of the main program: six pages of settings other parts read from its
// controls (thresholds, switches, simulation values), push into the run state and keep in
// the settings file; the database and simulation file choice; the channel colour and
// position table and the time-course axis table; the tools page with the software update.

#include <array>
#include <cstdint>
#include <string>

#include "comctrls.h"
#include "forms.h"
#include "grids.h"
#include "settingvalues.h"
#include "touch.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_values.h"
#include "ufr_inputstring.h"
#include "ufr_inputvalue.h"
#include "ufr_setcolor.h"
#include "ufr_setposition.h"
#include "ut_trx.h"

class TRvmeminifile;
class TTrx;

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
    // The measurement system the settings are pushed into and read from.
    void set_engine(TTrx* engine) { engine_ = engine; }

    ui::TPanel* p_main = nullptr;
    ui::TPanel* p_left = nullptr;  // the hidden left bar with "Back"
    Tbswitch* bs_back = nullptr;
    ui::TPageControl* pc_settings = nullptr;
    ui::TTabSheet *ts_params = nullptr, *ts_channels = nullptr, *ts_comments = nullptr,
                  *ts_tools = nullptr, *ts_special = nullptr, *ts_ftp = nullptr;
    ui::TScrollBox* sb_left = nullptr;
    ui::TScrollBox* sb_right = nullptr;
    ui::TTouchKeyboard* p_keyboard = nullptr;

    // Parameters
    Tbswitch* b_filter = nullptr;
    Tmcb* cb_siminfinite = nullptr;
    Tmcb* cb_audio = nullptr;
    Trg* rg_screenshots = nullptr;  // " Save screenshots as: " JPG, BMP
    Trg* rg_tcwidth = nullptr;
    Tev* ev_mindist = nullptr;
    Trg* rg_tcanzmax = nullptr;
    Tev* ev_dirfak = nullptr;
    ui::TGroupBox* gb_tcvalues = nullptr;
    std::array<ui::TCheckBox*, 4> cbg_tcvalues{};  // "show additional TC values"
    Tfr_inputvalue* fr_autorefresh = nullptr;      // seconds
    Tfr_inputvalue* fr_threshdisplay = nullptr;
    Tfr_inputvalue* fr_discspacewarning = nullptr;
    ui::TLabel* l_discspacewarning = nullptr;
    Tfr_inputvalue* fr_threshmeasure = nullptr;
    Tfr_inputvalue* fr_minACC = nullptr;
    // Special
    Tfr_inputstring* fr_pathdb = nullptr;
    Tfr_inputstring* fr_pathsim = nullptr;
    Tmcb* cb_trx2ascii = nullptr;  // text twins of the measurement files
    Tev* ev_simpause = nullptr;
    Tev* ev_acc100 = nullptr;
    Tev* ev_fixACC = nullptr;
    Tmcb* mcb_skipprecheck = nullptr;  // the measurement skips its pre check
    Tmcb* cb_overcalib = nullptr;
    Tevp* evp_cal0 = nullptr;
    Tevp* evp_cal1 = nullptr;
    Tevp* evp_cal2 = nullptr;
    Tmcb* cb_mcsimul = nullptr;
    Tev* ev_mcsimamp = nullptr;
    Tev* ev_mcsimslope = nullptr;
    Tev* ev_mcsimfreqbub = nullptr;
    Tev* ev_mcsimfreqdopp = nullptr;
    // Channels
    ui::TLabel* l_colorsettings = nullptr;
    ui::TLabel* l_positionsettings = nullptr;
    std::array<Tfr_setcolor*, 3> fr_setcolor{};        // fr_setcolor1..3
    std::array<Tfr_setposition*, 4> fr_setposition{};  // fr_setposition1..4
    // Comments: 10 rows of short code (column 1) and description (column 2).
    ui::TStringGrid* sg_comments = nullptr;
    ui::TPanel* p_commentnavi = nullptr;
    ui::TButton* b_pageup = nullptr;
    ui::TButton* b_pagedown = nullptr;
    // Tools
    ui::TPanel* p_toolsnormal = nullptr;
    ui::TLabel* l_stools = nullptr;
    Tbswitch* b_copymove = nullptr;
    Tbswitch* b_cleardata = nullptr;
    Tbswitch* b_rawsave = nullptr;
    Tbswitch* b_setdatetime = nullptr;
    Tbswitch* b_forcesimul = nullptr;
    ui::TPanel* p_toolsprotect = nullptr;
    ui::TLabel* l_ptools = nullptr;
    Tbswitch* b_updates = nullptr;
    Tbswitch* b_zeroflowadjust = nullptr;
    ui::TPanel* p_password = nullptr;
    ui::TLabel* l_password = nullptr;
    ui::TEdit* e_password = nullptr;
    ui::TButton* b_ok = nullptr;
    ui::TButton* b_cancel = nullptr;
    ui::TTimer* exittimer = nullptr;
    int32_t pwid = 0;
    // Wrong passwords typed one after another, and the time before which the next one is not
    // compared (the wait grows with each wrong one).
    int32_t pw_wrong = 0;
    double pw_next_try = 0;  // seconds of sys::monotonicSeconds()
    // FTP
    Tfr_inputstring* fr_host = nullptr;
    Tfr_inputstring* fr_user = nullptr;
    Tfr_inputstring* fr_password = nullptr;
    Tfr_inputstring* fr_hostdir = nullptr;
    Tfr_inputstring* fr_localdir = nullptr;
    Tmcb* cb_ftpAscii = nullptr;
    Tev* ev_ftpport = nullptr;
    Tmcb* cb_ftppassword = nullptr;
    Tev* ev_ftpinterval = nullptr;

    std::array<r_axis, aktscopechannel_max> axis_value;

    void init();
    void show_it();
    void get_values();
    void reg_read();
    void reg_write();
    // The database selection: a chosen ".rdb" file is opened as the program's database.
    void choose_database();
    void fr_pathdbClick();
    // The simulation file selection.
    void fr_pathsimClick();

    // The calibration override pair of device index 0..2 (null for another index).
    Tevp* evp_cal(int index) const;
    // Colour and position of index 0..4: 0 is the background and "none".
    void get_colpos(std::array<int32_t, 5>& colours, std::array<std::string, 5>& positions);
    // The switches a measurement sets: raw data saving, the audio box, the simulation box.
    void set_rawsave(bool down);
    // Raw data saving switched over; whether it is on now.
    bool toggle_rawsave();
    void set_audio(bool on);
    void set_mcsimul(bool on);
    // The filter choice's caption and colour on the settings' "Filter" button, released.
    void show_filter(const std::string& caption, ui::TColor colour);
    // The options the live window sent, in their settings fields.
    void show_options(const float* values);
    void show_panel(bool on);
    // Rebuilds the axis table from the averaging duration and the additional values.
    void init_axislabel();
    void callback_setcolor();
    void callback_setposition();
    void bs_backClick();

    // Tools (uf_settings_tools.cpp)
    bool check_pw(const std::string& expected, bool quiet);
    // Seconds to wait before the next password is compared, after wrong ones in a row.
    static double pw_delay(int32_t wrong);
    void b_copymoveClick();
    void b_cleardataClick();
    void b_rawsaveClick();
    void b_setdatetimeClick();
    void b_forcesimulClick();
    void b_updatesClick();
    void b_zeroflowadjustClick();
    void l_ptoolsDblClick();
    void exittimerTimer();

  protected:
    void Resized() override;

  private:
    void init_channels();
    void init_comments();
    void init_params();
    void init_tools();
    void layout_pages();
    void sg_commentsExit();
    void ftp_password_read(TRvmeminifile& reg);
    void ftp_password_write();
    bool fis_init_ = false;
    TTrx* engine_ = nullptr;
};

extern Tf_settings* f_settings;
