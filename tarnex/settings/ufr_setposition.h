#pragma once
// A selectable set of four channel position names; stored under its name + "_checked" and
// "_edit1".."_edit4".

#include <array>
#include <functional>
#include <string>

#include "forms.h"
#include "stdctrls.h"
#include "uc_collapse.h"

class TRvmeminifile;

class Tfr_setposition : public ui::TFrame {
  public:
    explicit Tfr_setposition(ui::TComponent* owner);

    ui::TLabel* l_bezeichner = nullptr;
    Tbswitch* b_check = nullptr;
    std::array<ui::TEdit*, 4> edit{};  // Edit1..Edit4
    // Runs on a press of the selection button before it goes down (releases every set).
    std::function<void()> fonselect;

    void init(const std::string& name, bool selected, bool editable);
    std::string text(int i) const { return edit.at(static_cast<size_t>(i))->Text(); }
    bool checked() const { return b_check->Down(); }
    void reg_read(TRvmeminifile& reg, const std::string& section);
    void reg_write(TRvmeminifile& reg, const std::string& section) const;

  protected:
    void Resized() override;
};
