#pragma once
// The full-screen table form of the record dialogs: the patient list above the measurement
// list, paging, add, delete, select-for-archive and the archive and import buttons.

#include "Crvdbgrid.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class Tf_db;

class Tf_tabboth : public ui::TForm {
  public:
    Tf_tabboth(ui::TComponent* owner, Tf_db* db);

    int fsprungweite = 4;  // rows one patient page moves

    ui::TPanel* p_left = nullptr;     // the dialog's button bar
    ui::TPanel* p_archbar = nullptr;  // the archive mode's bar
    ui::TPanel* p_main = nullptr;
    ui::TPanel* p_pat = nullptr;
    ui::TPanel* p_pattop = nullptr;  // "Patient"
    ui::TPanel* p_patbuttons = nullptr;
    ui::TPanel* p_rec = nullptr;
    ui::TPanel* p_rectop = nullptr;  // "Measure"
    ui::TPanel* p_recbuttons = nullptr;
    TRvDBGrid* dbg_pat = nullptr;
    TRvDBGrid* dbg_rec = nullptr;

    ui::TButton* b_cancel = nullptr;
    ui::TButton* b_edit = nullptr;
    ui::TButton* b_select = nullptr;
    ui::TSpeedButton* b_archive = nullptr;
    ui::TButton* b_import = nullptr;
    ui::TButton* b_archback = nullptr;
    ui::TButton* b_archiveform = nullptr;
    ui::TButton* b_patup = nullptr;
    ui::TButton* b_patdown = nullptr;
    ui::TButton* b_patadd = nullptr;
    ui::TButton* b_patdel = nullptr;
    ui::TSpeedButton* b_patmark = nullptr;
    ui::TSpeedButton* b_patmarkall = nullptr;
    ui::TButton* b_recup = nullptr;
    ui::TButton* b_recdown = nullptr;
    ui::TButton* b_recdel = nullptr;
    ui::TSpeedButton* b_recmark = nullptr;

    // Rebuilds the view for the dialog mode and archive mode.
    void show_view();
    // Mark buttons up, archive mode off.
    void release_buttons();
    // The mark buttons' captions follow their state.
    // Marks are written to the rows without the tables being read again: the grids draw them.
    void show_marks();
    void mark_captions();
    void arrange();

  private:
    Tf_db* db_;
};
