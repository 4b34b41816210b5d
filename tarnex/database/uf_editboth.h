#pragma once
// The full-screen edit form of the record dialogs: the current patient's and the current
// record's fields with the on-screen keyboard.

#include "RvDbControls.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"
#include "ufr_dbedit.h"

class Tf_db;

class Tf_editboth : public ui::TForm {
  public:
    Tf_editboth(ui::TComponent* owner, Tf_db* db);

    ui::TPanel* p_main = nullptr;
    ui::TPanel* p_pat = nullptr;
    ui::TPanel* p_rec = nullptr;
    ui::TPanel* p_bottom = nullptr;  // the keyboard
    ui::TPanel* p_buttons = nullptr;
    ui::TButton* b_start = nullptr;
    ui::TButton* b_back = nullptr;
    TRvTouchKeyboard* keyboard = nullptr;

    Tfr_dbedit* fr_pid = nullptr;
    Tfr_dbedit* fr_pident = nullptr;
    Tfr_dbedit* fr_name = nullptr;
    Tfr_dbedit* fr_sex = nullptr;
    Tfr_dbedit* fr_dob = nullptr;
    Tfr_dbedit* fr_diagnose = nullptr;
    Tfr_dbedit* fr_mid = nullptr;
    Tfr_dbedit* fr_mident = nullptr;
    Tfr_dbedit* fr_Observer = nullptr;
    Tfr_dbedit* fr_note = nullptr;
    Tfr_dbedit* fr_path = nullptr;

    // Binds the fields to the database form's tables (once they exist).
    void bind();
    // Lays the form out for the dialog status and fills the two identity fields.
    void show_view(int status);

  private:
    void arrange(bool pat, bool rec);
    Tf_db* db_;
};
