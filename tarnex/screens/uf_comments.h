#pragma once
// The comment window: a small selection window with ten comment buttons and a free comment,
// and the comment strip on top of the measurement screen with the warning signs of the three
// channels, the comment labels and the measurement and cursor times. Every comment and
// warning goes through add_comment.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commentview.h"
#include "extctrls.h"
#include "flatstyle.h"
#include "mv_otimer.h"
#include "scope.h"
#include "stdctrls.h"
#include "uc_autoform.h"
#include "uc_collapse.h"

class TTrx;

class Tf_comments : public TFautoform, public comment_view {
  public:
    explicit Tf_comments(ui::TComponent* owner);
    ~Tf_comments() override;
    // The measurement system the screen shows and works on.
    void set_engine(TTrx* engine) { engine_ = engine; }

    std::string last_comment_mtxt;
    double ctime = 0;
    std::unique_ptr<o_timer> ctimer;
    ui::TFont LFont;
    int32_t roistat = 0;
    std::array<Tbswitch*, 10> butarr{};
    bool write_memo = true;
    // The comment button held down: the selection stays until it is released.
    Tbswitch* held = nullptr;
    // The button whose release was taken as a tap, until the view's click for it.
    Tbswitch* taken = nullptr;

    // Selection window
    Tbswitch* b_cancel = nullptr;
    TFlatPanel* p_top = nullptr;
    TFlatPanel* p_freecomment = nullptr;
    ui::TEdit* e_freecomment = nullptr;
    Tbswitch* b_freecomment = nullptr;
    TFlatPanel* p_mitte = nullptr;
    TFlatPanel *p_1 = nullptr, *p_2 = nullptr;
    Tbswitch *bc1 = nullptr, *bc2 = nullptr, *bc3 = nullptr, *bc4 = nullptr, *bc5 = nullptr,
             *bc6 = nullptr, *bc7 = nullptr, *bc8 = nullptr, *bc9 = nullptr, *bc10 = nullptr;
    ui::TTimer* Timer = nullptr;
    // Lays the strip out again once the view has laid it out anew (a panel opened or closed).
    ui::TTimer* t_layout = nullptr;
    // Comment strip
    TFlatPanel* p_comments = nullptr;
    TFlatPanel* p_left = nullptr;
    TFlatPanel* p_info = nullptr;
    ui::TLabel *l_info1 = nullptr, *l_info2 = nullptr, *l_info3 = nullptr;
    TFlatPanel *p_patient1 = nullptr, *p_patient2 = nullptr;
    TFlatPanel* p_action = nullptr;
    ui::TLabel *l_activity = nullptr, *l_total = nullptr;
    TFlatPanel* p_scope = nullptr;
    ui::TScope* scope_tc = nullptr;
    TFlatPanel* p_xaxis = nullptr;
    TFlatPanel *p_vltimeleft = nullptr, *p_vltimeright = nullptr;
    TVerticalLabel *vl_timeleft = nullptr, *vl_timeright = nullptr;
    TFlatPanel* p_times = nullptr;
    ui::TLabel *l_times1 = nullptr, *l_times2 = nullptr, *l_times3 = nullptr;

    void add_comment(uint8_t abid, const std::string& stxt, const std::string& ltxt,
                     int32_t xtime_sec, bool warn) override;
    void set_write_memo(bool on) override { write_memo = on; }
    void show_run(int32_t duration) override;
    void set_comments(int32_t nr, const std::string& shorttext, const std::string& text);
    void init() override;
    void draw_tc() override;
    void show_cursor_times();
    void set_totalshow(int32_t mode) override;
    void clear_alllabel() override;
    void clear_labels();
    // Every comment label of the strip, drawn or waiting for room.
    const std::vector<ui::TScopeMark>& labels() const { return labels_; }
    // The labels on the strip's lanes, above the time axis and its tick texts, none on another:
    // each at its time or tied to it by a line, never right of the current time.
    void place_labels();
    // Labels spread on the strip's lanes, a label `line` pixels thick, for a plot `width`
    // pixels wide showing x0 to x1 that starts `left` pixels from the strip's edge: each at
    // its time or moved beside its neighbours, the latest where not all have room, none
    // reaching right of `now`.
    static std::vector<ui::TScopeMark> spread(const std::vector<ui::TScopeMark>& labels, double x0,
                                              double x1, double left, double width, double line,
                                              double now);
    // The strip's plot on the time courses' mapping below it: the same seconds per pixel from
    // the same left edge, ending before the time format at its right end.
    void fit_scale();
    // The action panel over frame 1's action column, narrower where the time format right of
    // the time courses' plot end needs room.
    int action_width() const;
    // The right columns of the strip: the times over the screen's right column, left of them
    // the action labels.
    void place_columns();
    // Signal activity against bubble activity in the strip and the channels' scopes.
    void toggle_activity();
    // The strip as a measurement starts, runs and stops.
    void clear_run();
    void show_measuring();
    void show_stopped();
    void show_patient(const std::string& name, const std::string& ident);
    // The patient's name and the record's ident in their rows: each whole, or cut at its end
    // with the mark of a cut where its row is too narrow.
    void fit_patient();
    // The information and action panels of the strip.
    void show_info(bool on);
    // The colour of channel k of the strip's time course.
    void set_channel_colour(int k, ui::TColor colour);
    // The total's label takes clicks while the scopes are not zoomed.
    void enable_total(bool on);
    void l_activityClick(ui::TObject* sender);
    void l_totalClick(ui::TObject* sender);
    void vl_timeleftclick(ui::TObject* sender);
    void load_DB(ui::TObject* sender, int x);
    void bcClick(ui::TObject* sender);
    void b_freecommentClick(ui::TObject* sender);
    void hide_selection(ui::TObject* sender);
    void FormShow(ui::TObject* sender);
    void TimerTimer(ui::TObject* sender);
    void t_layoutTimer(ui::TObject* sender);
    void e_freecommentChange(ui::TObject* sender);
    void p_scopeResize(ui::TObject* sender);
    void scope_tcXAxisCustomLabel(ui::TObject* sender, double value, std::string& label);
    void zoom_changed(ui::TObject* sender);
    void scope_tcXAxisToolBarButtonsZoomOffClick(ui::TObject* sender);
    void def_colors();

  private:
    TTrx* engine_ = nullptr;
    // The name and ident the rows show, whole.
    std::string patient_name_, patient_ident_;
    // Every comment label of the strip; the scope's marks are those of them that have room.
    std::vector<ui::TScopeMark> labels_;
    // The plot area and range the labels were placed for.
    struct Placed {
        int left = 0, width = 0;
        double x0 = 0, x1 = 0;
    } placed_;
    std::vector<ui::TScopeMark> spread_labels(double x0, double x1, const ui::TRect& area) const;
};

extern Tf_comments* f_comments;
