#pragma once
// The main form: the program's one visible window (1280 x 800) with its left button bar, the
// probe information with the four status rows, the two refresh buttons, the expert status bar
// and the keyboard actions. The other screens' content panels are moved into p_main and the
// form shows one view at a time.

#include <array>
#include <ctime>
#include <string>

#include "comctrls.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "ufr_statusbar.h"

class TTrx;

class Tf_main : public TFautoform {
  public:
    explicit Tf_main(ui::TComponent* owner);
    ~Tf_main() override;
    // The measurement system the screen shows and works on.
    void set_engine(TTrx* engine) { engine_ = engine; }

    ui::TStatusBar* Statusbar = nullptr;
    ui::TPanel* p_topbar = nullptr;
    ui::TLabel* l_datetimetop = nullptr;
    ui::TPanel* p_version = nullptr;
    ui::TPanel* p_bleft = nullptr;
    ui::TPanel* p_spaceleft = nullptr;
    ui::TLabel* l_screen = nullptr;
    Tbswitch* bs_measure = nullptr;
    Tbswitch* bs_load = nullptr;
    Tbswitch* bs_sysinfo = nullptr;
    Tbswitch* bs_settings = nullptr;
    Tbswitch* bs_back = nullptr;
    Tbswitch* bs_exit = nullptr;
    ui::TPanel* p_bright = nullptr;
    Tbswitch* b_sound = nullptr;
    Tbswitch* b_simul = nullptr;
    Tbswitch* b_mCsimul = nullptr;
    ui::TPanel* p_spaceright = nullptr;
    ui::TLabel* l_datetime = nullptr;
    ui::TPanel* p_main = nullptr;
    ui::TPanel* p_top = nullptr;
    ui::TPanel* p_info = nullptr;
    ui::TLabel* l_info = nullptr;
    std::array<Tfr_statusbar*, 4> fr_statusbar{};
    ui::TPanel* p_unten = nullptr;
    Tbswitch* bs_refreshboards = nullptr;
    Tbswitch* bs_proberefresh = nullptr;  // "Probe Auto Refresh", group 3

    const std::string b_measure_new = "New\r\nMeasurement";
    const std::string b_measure_start = "Start\r\nMeasurement";

    void init();
    void show_status(bool measurebutton);
    void show_buttons(bool measurebutton);
    void show_it();
    void pause(bool an);
    void warnstr(bool an, const std::string& text);
    void show_datetime();

    void measure_start();
    // A simulated measurement started from the simulation file.
    void start_simulation();
    void bs_loadClick();
    void bs_exitClick();
    void bs_refreshboardsClick();
    void bs_proberefreshClick();
    // Ctrl+Alt+T: expert view on asks the expert code; off is free.
    void a_koennerExecute();
    void a_dbeditExecute();
    void a_dbshowExecute();
    // Ctrl+Alt+A: shows or hides the automatic evaluation window.
    void a_autoevalExecute();
    void a_fensterrandExecute();
    void a_orsenaExecute();
    // The keyboard actions; true when the key was one of them.
    bool action_key(uint16_t key, ui::TShiftState shift);

    void p_infoResize();
    void p_untenResize();

    // The buttons the measurement procedure reads and sets.
    bool proberefresh() const;
    void set_proberefresh(bool down);
    bool simul_down() const;
    void press_simul();
    void show_simul(bool on);
    bool measure_down() const;
    bool back_down() const;
    void set_measure_down(bool on);
    void enable_measure(bool on);
    void measure_caption(bool start);
    void enable_precheck(bool on);
    void release_precheck();
    void show_refreshboards(bool expert);
    void show_measuring();
    void show_dataloop();
    void set_sound(bool down);
    // The start buttons once the probes were checked: ok when their colours and positions are
    // allowed; no measurement start while a file simulation is set.
    void enable_start(bool ok, bool simulation);
    void show_version(const std::string& version);
    // The measurement and back buttons come up again when pressed a second time.
    void allow_release();
    void show_info(bool on);
    // The button bars locked while a wait or a modal step runs.
    void lock_navigation(bool on);
    // Back from the settings to the view the status shows.
    void leave_settings();

  private:
    void FormClose(ui::TCloseAction& action);
    void place_buttons();
    bool in_init_ = false;
    bool measuring_ = false;
    std::time_t datetime_second_ = -1;
    std::string datetime_text_;
    TTrx* engine_ = nullptr;
};

extern Tf_main* f_main;
