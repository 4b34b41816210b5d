/*
 * Declares the row's controls, state and handlers. set_engine() and set_statuschannel() attach it
 * to its data, init() lays it out and set_color() shows the probe's colour; the selection handlers
 * then write the user's choice into the attached channel.
 */
#pragma once
// One row of the status screen: the probe on a board slot, its values, and the choice of one
// of four probe colours and positions.

#include <array>
#include <cstdint>
#include <string>

#include "flatstyle.h"
#include "forms.h"
#include "stdctrls.h"
#include "uc_collapse.h"

class Tvexdatacalc;

class TTrx;

class Tfr_chastatus : public ui::TFrame {
  public:
    explicit Tfr_chastatus(ui::TComponent* owner);
    // The measurement system the screen shows and works on.
    void set_engine(TTrx* engine) { engine_ = engine; }

    // The probe's colour before the user's choice, taken only from non-negative values because
    // choices are stored negated.
    int32_t orgcol = 0;
    // True when bs1 to bs4 were last filled with colours, false for positions.
    bool selcolor = false;
    // Entries 1 to 4 belong to bs1 to bs4, here and in pos_auswahl.
    std::array<int32_t, 5> col_auswahl{};
    std::array<std::string, 5> pos_auswahl;
    Tvexdatacalc* fstatuschannel = nullptr;

    TFlatPanel* p_frame = nullptr;
    TFlatPanel* p_probe = nullptr;
    ui::TLabel *l_probename = nullptr, *l_probesize = nullptr, *l_probesn = nullptr;
    TFlatPanel* p_values = nullptr;
    ui::TLabel *l_calib1 = nullptr, *l_calib2 = nullptr, *l_tempprobe = nullptr, *l_acc = nullptr,
               *l_numsec = nullptr;
    TFlatPanel* p_selector = nullptr;
    Tbswitch *bs_colsel = nullptr, *bs_possel = nullptr;
    TFlatPanel* p_selections = nullptr;
    TFlatPanel *p_sel1 = nullptr, *p_sel2 = nullptr;
    Tbswitch *bs1 = nullptr, *bs2 = nullptr, *bs3 = nullptr, *bs4 = nullptr;
    TFlatPanel* p_chanr = nullptr;
    Tbswitch* bs_reset = nullptr;
    TFlatPanel* p_boardnr = nullptr;

    void init();
    void set_statuschannel(Tvexdatacalc* channel) { fstatuschannel = channel; }
    void set_color(ui::TColor c);
    void def_colors();
    void bs_colselClick(ui::TObject* sender);
    void bs_posselClick(ui::TObject* sender);
    void bs_selection(ui::TObject* sender);
    void bs_resetClick(ui::TObject* sender);
    void p_probeResize(ui::TObject* sender);
    void p_valuesResize(ui::TObject* sender);
    void p_selectorResize(ui::TObject* sender);
    void p_chanrResize(ui::TObject* sender);
    void ResizeComponent(ui::TWinControl* panel);

  private:
    void choice(Tbswitch* pressed, bool colour);
    // May be null, which counts as not simulating.
    TTrx* engine_ = nullptr;
};
