#pragma once
// The audio window: each board's Doppler sound on or off, and the PC's loudspeaker volume and
// mute. It closes itself five seconds after the last action.

#include <array>
#include <cstdint>

#include "extctrls.h"
#include "mv_datetime.h"
#include "stdctrls.h"
#include "uc_autoform.h"

class TTrx;

class Tf_volume : public TFautoform {
  public:
    explicit Tf_volume(ui::TComponent* owner);
    ~Tf_volume() override;
    // The measurement system the screen shows and works on.
    void set_engine(TTrx* engine) { engine_ = engine; }

    ui::TGroupBox* fgb_sound = nullptr;
    ui::TCheckBox* cb_boardA = nullptr;
    ui::TCheckBox* cb_boardb = nullptr;
    ui::TCheckBox* cb_boardC = nullptr;
    ui::TGroupBox* fgb_volume = nullptr;
    ui::TTrackBar* tb_volume = nullptr;
    ui::TCheckBox* cb_mute = nullptr;
    ui::TTimer* showtimer = nullptr;
    TDateTime starttime = 0;

    ui::TCheckBox* board(int k) const;
    // Sets both "Sound" buttons, shows or hides the window; showing labels the board boxes.
    void show_it(bool Value);
    void check2mute();
    bool muted() const;
    void set_mute(bool on);
    void boardClick(int k);
    // The loudspeaker follows the mute box and the track bar.
    void send_volume();
    void showtimerTimer(ui::TObject* sender);

  private:
    bool restoring_ = false;
    TTrx* engine_ = nullptr;
};

extern Tf_volume* f_volume;

namespace uf_volume {
// Set when the window was created; the result of the last board audio call.
extern bool is_init;
extern int32_t lerr;
}  // namespace uf_volume
