#pragma once
// The frame of one display channel on the measurement screen: the time course of a chosen
// quantity with warning marks, the bubble-size histogram, bubble activity or raw signal, the
// bubble values or the flow values, and the probe's colour, position, size and serial.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "extctrls.h"
#include "flatstyle.h"
#include "forms.h"
#include "scope.h"
#include "stdctrls.h"
#include "uc_collapse.h"
#include "ufr_hochlabel.h"

class Tvex;
class Tvexdatacalc;

// Quantity indices a bubble channel and a flow channel may show.
inline const std::set<int32_t> bubset = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 12};
inline const std::set<int32_t> flowset = {2, 8, 9, 10};

// The y range of a shown quantity from its data: flow (index 2), the "Yaxis to max" choice,
// or a range from 0.
void tc_yrange(int32_t index, bool tomax, double mn, double mx, double& bottom, double& top);
// The label of a y-axis value for the axis maximum: the scaled text (empty near the top), the
// decimals and the power of ten (exponent 0: the scope's own label stays).
struct r_ylabel {
    int32_t exponent = 0;  // power of ten of the labels, a multiple of 3
    int32_t decimals = 0;
    double factor = 1;
};
r_ylabel ylabel_scale(double axismax);

class TTrx;

class Tfr_channelmess : public ui::TFrame {
  public:
    explicit Tfr_channelmess(ui::TComponent* owner);
    ~Tfr_channelmess() override;
    // The measurement system the screen shows and works on.
    void set_engine(TTrx* engine) { engine_ = engine; }

    ui::TPoint apoint{};
    Tvex* fpvex = nullptr;
    uint8_t ftyp = 0;
    std::array<float, 21> maxtcarr{};
    int32_t aktscopechannel = 0;
    std::string nome;

    TFlatPanel* p_frame = nullptr;
    TFlatPanel* p_probeselcolort = nullptr;
    TVerticalLabel* l_typ = nullptr;
    TVerticalLabel* l_pos = nullptr;
    Tbswitch* bs_scopeoff = nullptr;
    TFlatPanel* p_probes = nullptr;
    ui::TLabel *l_probename = nullptr, *l_probesize = nullptr, *l_probesn = nullptr,
               *l_pos2 = nullptr;
    TFlatPanel* p_scope = nullptr;
    ui::TScope* scope_hi = nullptr;
    ui::TScope* scope_tc = nullptr;
    TFlatPanel* p_axis = nullptr;
    ui::TLabel *l_axis1 = nullptr, *l_axis = nullptr, *l_axis2 = nullptr;
    TFlatPanel* p_linlog = nullptr;
    ui::TLabel* l_linlog = nullptr;
    TFlatPanel* p_warning = nullptr;
    ui::TLabel* l_warning = nullptr;
    Tfr_hochlabel* fr_hochlabeldia = nullptr;
    TFlatPanel* p_scope2 = nullptr;
    TFlatPanel* p_action = nullptr;
    TFlatPanel* p_bubact = nullptr;
    ui::TLabel* l_acc = nullptr;
    ui::TScope* scope_act = nullptr;
    ui::TScope* scope_org = nullptr;
    TFlatPanel* p_icons = nullptr;
    ui::TLabel *l_icon1 = nullptr, *l_icon2 = nullptr;
    TFlatPanel* p_bubvalues = nullptr;
    ui::TLabel *l_number1 = nullptr, *l_over1 = nullptr, *l_volume1 = nullptr;
    Tfr_hochlabel *hl_number = nullptr, *hl_over = nullptr, *hl_volume = nullptr;
    TFlatPanel* p_flow = nullptr;
    ui::TLabel *l_flow1 = nullptr, *l_flow2 = nullptr, *l_flow3 = nullptr;
    Tbswitch* bs_errordetails = nullptr;

    void init();
    void set_messchannel(Tvex* p);
    void show_scopechannel(int32_t index);
    void clear();
    void def_colors();
    void init_scope_tc(ui::TScope* scope);
    // Whether quantity index is offered to a channel of probe kind typ.
    static bool offered(uint8_t typ, int32_t index);

    // What the measurement shows of its channel here.
    void show_tc(const Tvexdatacalc& ch);
    void set_tccursors(int32_t n, double x);
    void show_hilog(const Tvexdatacalc& ch, bool filtered);
    void show_org(const Tvexdatacalc& ch);
    void show_novalues();
    void show_bubblevalues(const Tvexdatacalc& ch);
    void show_flowvalues(const Tvexdatacalc& ch);
    void show_warning(bool show, const std::string& text);
    bool errordetails() const;
    // The frame as a new measurement starts on the channel.
    void reset(const Tvexdatacalc& ch);
    // The shown quantity; -1 without its statistics labels.
    int32_t quantity() const;
    void show_stats(const std::string& sum, const std::string& mean);
    void show_acc(const std::string& text);
    // The ring buffer's writing and reading index, in place of the probe kind.
    void show_readindex(int64_t w, int64_t r);

    void set_ylabels(ui::TScope* scope, std::string& label, double value);
    void l_axis1Click(ui::TObject* sender);
    void l_axis2Click(ui::TObject* sender);
    void l_axisMouseDown(ui::TObject* sender, int x);
    void l_linlogMouseDown(ui::TObject* sender);
    void scope_hiMouseDown(ui::TObject* sender, ui::TShiftState shift);
    void bs_scopeoffClick(ui::TObject* sender);
    void p_scopeResize(ui::TObject* sender);
    void p_probeselcolortResize(ui::TObject* sender);
    void p_probesResize(ui::TObject* sender);
    void p_bubactResize(ui::TObject* sender);
    void p_bubvaluesResize(ui::TObject* sender);
    void p_flowResize(ui::TObject* sender);

  private:
    void step(int direction);
    // The quantity in the bar between the arrows: whole where the bar gives the room, else cut
    // at its end with the mark of the cut.
    void fit_axis();
    std::string axis_text_;
    int arrow_width_ = 0;  // the arrows' width while the quantity fits between them
    TTrx* engine_ = nullptr;
    // The time-course arrays with their marked seconds as gaps.
    std::array<std::vector<float>, 11> gapped_;
};

// The colours of a label or panel: its text cleared, background and font set; a panel also
// gets borders in the font colour, no inner spacing and outer margins of 1.
void zero_panlab(ui::TColor font, ui::TColor back, ui::TControl* control);
void init_scope_hi(ui::TScope* scope);
void init_scope_act(ui::TScope* scope);
void init_scope_org(ui::TScope* scope);

// The channel's measurement frame, kept by the screens (null while none is bound); a frame
// freed is unbound from every channel.
Tfr_channelmess* channel_frame(const Tvexdatacalc* ch);
inline Tfr_channelmess* channel_frame(const Tvexdatacalc& ch) {
    return channel_frame(&ch);
}
void bind_channel_frame(const Tvexdatacalc& ch, Tfr_channelmess* frame);
