#pragma once
// The message window: caption "Message", the text and the buttons asked for. Every result,
// warning, error and question of the main program goes through it (uf_def::mymessage).

#include <cstdint>

#include "dialogs.h"
#include "extctrls.h"
#include "forms.h"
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
    ui::TButton* focusbutton = nullptr;
    bool modal = false;
    int32_t buttonerg = 0;
    std::string message;  // the text last shown

    // Lays out and shows the window; the result as uf_def::mymessage gives it.
    int32_t show_its(bool amodal, bool left, const std::string& title, const std::string& text,
                     ui::TMsgDlgType type, ui::TMsgDlgButtons buttons);

  private:
    void layout(ui::TMsgDlgButtons buttons, bool left);
};

extern Tf_message* f_message;
