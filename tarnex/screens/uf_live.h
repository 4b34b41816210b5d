#pragma once
// The live window: for each board the last calculated frame as a time and a frequency view
// with three diagnostic lines; pausing the data loop and stepping a file simulation; the grid
// of the 512 algorithm options, through which the options reach the calculation library; the
// live export of each frame to a text file.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "extctrls.h"
#include "grids.h"
#include "mv_files.h"
#include "mv_otimer.h"
#include "mv_savgol.h"
#include "stdctrls.h"
#include "uc_atomic.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_navi.h"
#include "ufr_livescope.h"

class Tvexdatacalc;

// A row of check boxes: item k shows or hides channel k.
class Tchecklist : public ui::TPanel {
  public:
    Tchecklist(ui::TComponent* owner, const std::array<const char*, 10>& items);
    std::array<ui::TCheckBox*, 10> boxes{};
    bool Checked(int k) const { return boxes[static_cast<size_t>(k)]->Checked(); }
    void SetChecked(int k, bool v) { boxes[static_cast<size_t>(k)]->SetChecked(v); }
    std::string Item(int k) const { return boxes[static_cast<size_t>(k)]->Caption(); }
    ui::TNotifyEvent OnClickCheck;

  protected:
    void Resized() override;
};

class TTrx;

class Tf_live : public TFautoform {
  public:
    explicit Tf_live(ui::TComponent* owner);
    ~Tf_live() override;
    // The measurement system the screen shows and works on; its options fill the grid.
    void set_engine(TTrx* engine);

    // top bar
    ui::TPanel* p_top = nullptr;
    ui::TCheckBox* cb_legend = nullptr;
    Tbswitch* bsw_cont = nullptr;
    TNavi* navi_frames = nullptr;
    Tevp* evp_pha = nullptr;
    ui::TLabel* l_info = nullptr;
    ui::TButton* b_close = nullptr;
    // view choice
    ui::TPanel* p_top2 = nullptr;
    ui::TPanel* p_toptime = nullptr;
    Tchecklist* cbl_time = nullptr;
    Tevp* evp_ytime = nullptr;
    ui::TCheckBox* cb_ytimeauto = nullptr;
    ui::TPanel* p_topfft = nullptr;
    Tchecklist* cbl_fft = nullptr;
    Tevp* evp_yfft = nullptr;
    ui::TCheckBox* cb_yfftauto = nullptr;
    // boards
    ui::TPanel* p_scopes = nullptr;
    Tfr_livescope* fr_scope1 = nullptr;
    Tfr_livescope* fr_scope2 = nullptr;
    Tfr_livescope* fr_scope3 = nullptr;
    // options
    ui::TPanel* p_right = nullptr;
    Tcp* cp_csv = nullptr;
    ui::TCheckBox* cb_csvexport = nullptr;
    ui::TButton* b_sendalgo = nullptr;
    ui::TStringGrid* sg_algo = nullptr;

    std::string memotxt4;
    std::unique_ptr<o_timer> livetimer;
    std::array<float, 2049> v_xt2048{};
    std::array<Tatomic, 3>& cbstep_arr;  // simulation step per device id
    c_savgol gl_mean;

    Tfr_livescope* fr_scope(int d) const;
    // Once per pass of the data loop: the boards' new frames, then the pause.
    void show_live();
    // The frame of device id d shows channel c.
    void show_did(int d, Tfr_livescope* frame, Tvexdatacalc& c);
    void show_bub(int d, Tfr_livescope* frame, Tvexdatacalc& c);
    std::string show_peaks_ovap(int d, Tfr_livescope* frame, Tvexdatacalc& c);
    void export_csv(int d, Tvexdatacalc& c);
    // was 0 writes the table into the grid, 1 reads the grid into the table.
    void algo(uint8_t was, float* palgovalues);
    // The value of option row in the option grid (sent with the next send_algo).
    void set_option(int32_t row, const std::string& value);
    // The algorithm table sent to every board channel and taken into the settings.
    void send_algo();
    void b_sendalgoClick(ui::TObject* sender);
    void scope_init(int a, ui::TScope* scope);
    void cbl_timeClick(ui::TObject* sender);
    void cb_legendClick(ui::TObject* sender);
    void evp_ytimechanged(ui::TObject* sender);
    void evp_yfftchanged(ui::TObject* sender);
    void p_scopesResize(ui::TObject* sender);
    void evp_phavalue2changed(ui::TObject* sender);
    void navi_framesClick(ui::TObject* sender, TNavigateBtn button);
    void bsw_contClick(ui::TObject* sender);
    void b_closeClick(ui::TObject* sender);
    // Keeps what the reading threads may see of this window in their mirrors.
    void mirror();

  protected:
    void Resized() override;

  private:
    void savesettings();
    bool saved_ = false;
    TTrx* engine_ = nullptr;
};

extern Tf_live* f_live;
// One text writer per device id for the live export; they live as long as the program.
extern std::array<o_fchar, 3> fcsvarr;
// Closes the live export files.
void uf_live_free();
