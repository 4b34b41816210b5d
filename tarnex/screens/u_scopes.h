#pragma once
// Navigation of the time-course scopes of a loaded measurement: the comment window's scope
// (the master) and the three channel frames' scopes keep one cursor, zoom window or region.

#include <array>
#include <cstdint>

#include "scope.h"

inline constexpr std::array<int32_t, 8> erlaubt1 = {1, 2, 5, 10, 15, 20, 30, 60};
inline constexpr std::array<int32_t, 8> erlaubt_m = {1, 2, 5, 10, 15, 20, 30, 60};
inline constexpr std::array<int32_t, 7> erlaubt_h = {1, 2, 4, 6, 8, 12, 24};
inline constexpr std::array<int32_t, 8> erlaubt_d = {1, 2, 7, 14, 30, 50, 100, 255};

class TTrx;

class Tscopes {
  public:
    Tscopes();
    // The measurement system the screen shows and works on.
    void set_engine(TTrx* engine) { engine_ = engine; }

    bool finzooming = false;
    bool fincursor = false;
    bool fcursordown = false;
    float cx1 = 0, cx2 = 0;
    std::array<bool, 5> visi{};
    ui::TScope* scope = nullptr;
    uint8_t zoomstatus = 0;
    // Cursor steps per arrow press, in time-course points.
    int32_t scope_pfeilfak = 1;

    void b_zoomroiClick(ui::TObject* sender);
    // The master scope zoomed out, its cursors at its ends.
    void zoom_off();
    void b_zoomoffClick(ui::TObject* sender);
    void b_zoominClick(ui::TObject* sender);
    void b_zoomoutClick(ui::TObject* sender);
    void b_leftClick(ui::TObject* sender);
    void b_rightClick(ui::TObject* sender);
    void b_left2Click(ui::TObject* sender);
    void b_right2Click(ui::TObject* sender);
    void zoom_changed(ui::TObject* sender);
    void cursor_show(int x, int y, ui::TObject* sender);
    void cursor_set(int was, int x, ui::TObject* sender, int y);
    void CursorsPositionChange(ui::TObject* sender);
    float get_scopepos(int x, int y);
    void setall_scopebuttons(bool an);
    void setall_cursor();
    bool get_posinfos(float sec1, float sec2);
    static int32_t find_stepsize(int32_t dx_sec);
    static int32_t find_stepsize1(int32_t dx_sec);

    // The master scope and the three channel frames' time-course scopes (null before the
    // screens exist).
    static ui::TScope* master();
    static std::array<ui::TScope*, 3> channelscopes();
    // The scope's x axis over a run of duration seconds (kept by a later zoom-off), shown
    // whole with its y range; nothing without a scope.
    static void show_run(ui::TScope* scope, int32_t duration);
    // The scopes of a measurement just loaded: the master's cursors at its start and, with the
    // navigation, on it and zoomed out.
    static void show_loaded(Tscopes* navigation);
    // The scopes as the data loop starts: zoomed out, the master's first cursor alone shown,
    // the navigation on it.
    static void show_dataloop(Tscopes* navigation);

  private:
    void move_cursor(int cursor, int direction);
    void zoom_window(bool in);
    void pass_zoom(ui::TScope* to, ui::TScope* from);
    TTrx* engine_ = nullptr;
};

extern Tscopes* scopes;
