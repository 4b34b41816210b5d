#pragma once
// The strip of large buttons beside each of the browser's grids.

#include "forms.h"
#include "stdctrls.h"

class TFrmRvdbCtrlBtns : public ui::TFrame {
  public:
    explicit TFrmRvdbCtrlBtns(ui::TComponent* owner, const std::string& name);
    // Keeps the shown buttons in their design order from the top, whichever were hidden.
    void Arrange();

    ui::TPanel RvDBCtrlPanel{this};
    ui::TButton DBCtrlBtn_Next{this};
    ui::TButton DBCtrlBtn_Prev{this};
    ui::TButton DBCtrlBtn_Insert{this};
    ui::TButton DBCtrlBtn_Delete{this};
    ui::TButton DBCtrlBtn_SelectOne{this};
    ui::TButton DBCtrlBtn_SelectAll{this};
    ui::TButton DBCtrlBtn_DeselectAll{this};
};
