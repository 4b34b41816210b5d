#pragma once
// The expert code dialog: a numeric code typed on a touch keypad and confirmed with Enter.
// The expected code changes with the date; it is derived from the date and the expert key of
// the secret store, so without a provisioned key no code is accepted.

#include <cstdint>
#include <string>

#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"
#include "touch.h"

class Tf_morvapw : public ui::TForm {
  public:
    explicit Tf_morvapw(ui::TComponent* owner);

    ui::TEdit* Edit = nullptr;
    ui::TTouchKeyboard* TouchKeyboard = nullptr;
    ui::TPanel* p_number = nullptr;
    ui::TPanel* p_bottom = nullptr;
    ui::TLabel* l_fix = nullptr;
    ui::TLabel* l_datetime = nullptr;
    ui::TTimer* Timer = nullptr;

    // The code expected on the given day (0..99); -1 without an expert key.
    static int32_t getcode(int year, int month, int day);
    static int32_t getcode();
    // Enter in the code field: OK for the expected code, Cancel after a message otherwise.
    void EditKeyPress(char& key);

  private:
    void show_datetime();
};

namespace mv_pw {
// Shows the dialog modally; true when the code was accepted.
bool _morvapw();
}  // namespace mv_pw
