#pragma once
// What the screens and the settings ask of the definition form, the hidden form behind the
// main window: its start-up and shutdown, the busy state, the user mode, the exit screen and
// its top bar. The definition form is the one implementation.

#include <cstdint>

#include "seam.h"

namespace ui {
class TComponent;
class TControl;
class TForm;
class TImage;
class TLabel;
class TMemo;
class TPanel;
}  // namespace ui

class def_view {
  public:
    bool PCuser = true;
    bool FTPon = false;

    // The top bar and the exit screen's parts that the main window shows, hides and labels.
    ui::TPanel* p_topbar = nullptr;
    ui::TLabel* l_datetimetop = nullptr;
    ui::TPanel* p_version = nullptr;
    ui::TPanel* p_main = nullptr;
    ui::TImage* Image1 = nullptr;
    ui::TImage* Image2 = nullptr;
    ui::TPanel* p_buttons = nullptr;
    ui::TPanel* p_spaceright = nullptr;
    ui::TMemo* Memo = nullptr;

    virtual ui::TForm* form() = 0;
    // Creates every form and object of the program in its order (behind the progress bar).
    virtual void Init() = 0;
    // The exit screen's parts by mode, expert view and show_logoff.
    virtual void show_it() = 0;
    // The busy state: true when the request was refused (a negative value while negative).
    virtual bool set_atomic_status(int32_t value) = 0;
    virtual int32_t atomic_value() const = 0;
    // True while the exit screen is up.
    virtual bool exit_screen() const = 0;

  protected:
    ~def_view() = default;
};

// The definition form; null before the main window makes it and after the program's close.
inline constinit seam<def_view*()> defview_entry{};
SEAM_LISTED(defview_entry);
inline def_view* defview() {
    return defview_entry();
}
// Makes the definition form as the main window's child, when there is none.
inline constinit seam<void(ui::TComponent*)> defview_create_entry{};
SEAM_LISTED(defview_create_entry);
inline void defview_create(ui::TComponent* owner) {
    defview_create_entry(owner);
}
// Closes the definition form at the program's end and frees it.
inline constinit seam<void()> defview_close_entry{};
SEAM_LISTED(defview_close_entry);
inline void defview_close() {
    defview_close_entry();
}

namespace uf_def {

// The common layout of a screen's four standard panels: main and middle fill their parent,
// top and left are aligned, no inner margins; main and left hidden; they and the exit
// screen's side panels take cback / cfont and no captions.
inline constinit seam<void(ui::TControl*, ui::TControl*, ui::TControl*, ui::TControl*)>
    defpanels_entry{};
SEAM_LISTED(defpanels_entry);
inline void defpanels(ui::TControl* pmain, ui::TControl* pmitte, ui::TControl* pleft,
                      ui::TControl* ptop) {
    defpanels_entry(pmain, pmitte, pleft, ptop);
}

// True when the last close of the main form went through (the program is ending).
inline constinit seam<bool()> closed_through_entry{};
SEAM_LISTED(closed_through_entry);
inline bool closed_through() {
    return closed_through_entry();
}
inline constinit seam<void(bool)> set_closed_through_entry{};
SEAM_LISTED(set_closed_through_entry);
inline void set_closed_through(bool v) {
    set_closed_through_entry(v);
}

}  // namespace uf_def
