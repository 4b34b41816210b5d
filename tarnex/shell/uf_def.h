#pragma once
// The hidden definition form: the program's registry of its single instances, start-up
// (Init) and shutdown (FormClose) in their fixed order, the busy state and the exit screen.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "defview.h"
#include "dialogs.h"
#include "extctrls.h"
#include "graphics.h"
#include "stdctrls.h"
#include "uc_atomic.h"
#include "uc_autoform.h"
#include "uc_collapse.h"

class omessage_tool;
class o_timer;
class TTrx;

class Tf_def : public TFautoform, public def_view {
  public:
    explicit Tf_def(ui::TComponent* owner);
    ~Tf_def() override;

    bool show_logoff = false;
    int32_t startcounts = 0;
    std::unique_ptr<Tatomic> atomic_status;
    std::unique_ptr<omessage_tool> atomic_message;
    bool inclosing = false;
    // Set when the last FormClose freed every object without a failure.
    bool closed_clean = false;

    // Top bar, exit screen (the parts the main window reaches are the view's).
    ui::TPanel* p_pcuser = nullptr;
    ui::TButton* b_test = nullptr;
    ui::TButton* b_cmd = nullptr;
    ui::TButton* b_explorer = nullptr;
    ui::TPanel* p_logoff = nullptr;
    ui::TButton* b_autologonUser = nullptr;
    ui::TButton* b_autologonTRX = nullptr;
    ui::TButton* b_autologoff = nullptr;
    ui::TButton* b_loggoff = nullptr;
    ui::TButton* b_reboot = nullptr;
    ui::TPanel* p_buttonstop = nullptr;
    ui::TPanel* p_buttonsbottom = nullptr;
    ui::TButton* b_shutdown = nullptr;
    ui::TButton* b_hibernate = nullptr;
    ui::TButton* b_close = nullptr;
    ui::TButton* b_back = nullptr;

    ui::TForm* form() override { return this; }
    void Init() override;
    void check_User();
    // Device mode: a parameter containing "TRX", or a user name containing it (any case).
    static bool devicemode(const std::vector<std::string>& args, const std::string& user);
    void reg_read();
    void reg_write();
    // Gives a screen's four standard panels the common layout and colours (uf_def::defpanels).
    void defpanels(ui::TControl* pmain, ui::TControl* pmitte, ui::TControl* pleft,
                   ui::TControl* ptop);

    bool set_atomic_status(int32_t value) override;
    int32_t atomic_value() const override { return atomic_status ? atomic_status->load() : 0; }
    bool exit_screen() const override { return Visible() && p_buttons && p_buttons->Visible(); }

    void show_it() override;
    bool set_autologon(int32_t account, bool on);

    void b_shutdownClick();
    void b_rebootClick();
    void b_loggoffClick();
    void b_closeClick();
    void b_hibernateClick();
    void b_backClick();
    void b_explorerClick();
    void b_cmdClick();
    void b_testClick();
    void Image1Gesture(ui::TGestureDirection d);
    void Image2Gesture(ui::TGestureDirection d);

  private:
    void FormClose(ui::TCloseAction& action);
    void arrange();
    // Closes the main form (the program's shutdown), then runs `then` (the power step). Asked
    // while the program is busy it says so and follows once the program is free.
    void leave(std::function<void()> then);
    std::optional<std::function<void()>> leaving_;  // an exit asked while busy
};

// The instance registry.
extern Tf_def* f_def;
extern o_timer* starttimer;

namespace uf_def {

// The user name of the session; empty when it cannot be read.
std::string GetUser();

// Gives the measurement system (null: none) to the files, the screens, the output forms, the
// settings and the evaluation that exist, and to the shell's own calls (the histogram fit's
// callback).
void bind_engine(TTrx* engine);

// What the measurement screen shows of the histograms: the 2000-class histogram, and per
// board channel the whole measurement (else the selection), bubble counts (else volumes) and
// the channel's colour.
struct r_gaussview {
    bool hist2000 = false;
    std::array<bool, 3> whole{true, true, true};
    std::array<bool, 3> counts{true, true, true};
    std::array<int32_t, 3> colour{};
};
// The measurement screen installs its choice; without one the defaults above and the
// channel colour table hold.
extern std::function<r_gaussview()> gauss_view;

// The Gauss histogram window's data source: the bubble channels' histograms (200 classes, or
// the 2000-class whole-measurement histogram); the fit interface's non-zero results are summed
// and reported once.
void callback_gauss();

}  // namespace uf_def
