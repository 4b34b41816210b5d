#pragma once
// The message window: caption "Message", the text and the buttons asked for. Every result,
// warning, error and question of the main program goes through it (uf_def::mymessage).

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "dialogs.h"
#include "extctrls.h"
#include "forms.h"
#include "mv_omess.h"
#include "stdctrls.h"

class Tf_message : public ui::TForm {
  public:
    explicit Tf_message(ui::TComponent* owner);
    ~Tf_message() override;

    static constexpr int wfix = 800;  // widest label before wrapping
    static constexpr int wmin = 300;  // narrowest window
    static constexpr int buttonmargin = 10;

    ui::TLabel* l_message = nullptr;
    ui::TPanel* p_buttons = nullptr;
    ui::TButton* b_ok = nullptr;
    ui::TButton* b_yes = nullptr;
    ui::TButton* b_no = nullptr;
    ui::TButton* b_cancel = nullptr;
    ui::TButton* b_abort = nullptr;
    ui::TButton* b_retry = nullptr;
    ui::TButton* b_ignore = nullptr;
    ui::TButton* b_all = nullptr;
    ui::TButton* b_notoall = nullptr;
    ui::TButton* b_yestoall = nullptr;
    ui::TButton* b_help = nullptr;
    ui::TButton* b_close = nullptr;
    // Every button with the member of the button set it stands for, in their order from the
    // left (Cancel stands at the right).
    std::vector<std::pair<ui::TButton*, ui::TMsgDlgButtons>> buttonset;
    ui::TButton* focusbutton = nullptr;
    bool modal = false;
    int32_t buttonerg = 0;
    std::string message;                  // the text last shown
    ui::TMsgDlgButtons shownbuttons = 0;  // its buttons

    // Lays out and shows the window; the result as uf_def::mymessage gives it. While the
    // window waits for an answer a later message never takes its place: a modal message or a
    // note without buttons is shown in a window beside it, anything else after it.
    int32_t show_its(bool amodal, bool left, const std::string& title, const std::string& text,
                     ui::TMsgDlgType type, ui::TMsgDlgButtons buttons);
    // True while the window waits for its answer: modal, or a question (more than OK).
    bool waits() const;
    // Hides a non-modal message (a note beside this window first), then shows what waited.
    void hide_message();
    // The wait window takes this window's font and colours, the program's colour set for
    // which that font's colour is chosen.
    void style_wait(omessage_tool& wait) const;

    // A message that came while the window waited, shown after the answer.
    struct request {
        bool left = false;
        std::string text;
        ui::TMsgDlgType type = ui::mtInformation;
        ui::TMsgDlgButtons buttons = 0;
    };
    std::deque<request> waiting;

  private:
    void layout(ui::TMsgDlgButtons buttons, bool left);
    int32_t show_here(bool amodal, bool left, const std::string& text, ui::TMsgDlgType type,
                      ui::TMsgDlgButtons buttons);
    // The window beside this one, made on first use.
    Tf_message* beside();
    void show_waiting();
    void answered(int32_t r);
    Tf_message(ui::TComponent* owner, Tf_message* besideof);

    Tf_message* aside_ = nullptr;     // shows a note or modal message while this window waits
    Tf_message* besideof_ = nullptr;  // the window this one stands beside
};

extern Tf_message* f_message;
