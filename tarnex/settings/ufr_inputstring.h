#pragma once
// A frame with one line of text, stored in the settings file under its name + "_value".

#include <string>

#include "forms.h"
#include "stdctrls.h"

class TRvmeminifile;

class Tfr_inputstring : public ui::TFrame {
  public:
    explicit Tfr_inputstring(ui::TComponent* owner);

    ui::TLabel* l_bez = nullptr;
    ui::TEdit* e_value = nullptr;
    bool is_init = false;

    void init(const std::string& caption, int labelwidth, ui::TNotifyEvent click,
              ui::TNotifyEvent exit, int editwidth);
    void set_value(const std::string& text) { e_value->SetText(text); }
    std::string get_value() const { return e_value->Text(); }
    void reg_read(TRvmeminifile& reg, const std::string& section, const std::string& def);
    void reg_write(TRvmeminifile& reg, const std::string& section) const;
    std::string key() const { return Name() + "_value"; }
};
