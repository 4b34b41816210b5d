#pragma once
// One field of the database edit form: a caption label and a data-bound edit in a border
// panel.

#include "RvDbControls.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class Tfr_dbedit : public ui::TFrame {
  public:
    explicit Tfr_dbedit(ui::TComponent* owner);

    ui::TPanel* p_dbedit = nullptr;
    ui::TLabel* l_dbedit = nullptr;
    ui::TPanel* p_rand = nullptr;
    TRvDBEdit* DBEdit = nullptr;

    // Caption width, the field's maximum length (kept, not applied), the table (none for a
    // field the form fills itself) and the field name, which the label shows.
    void init(int labelwidth, int maxlength, dbl::TRvTable* table, const std::string& field);
    int maxlength = 0;
};
