/*
 * Shows the patients above the measurements and turns clicks into calls on the database form
 * behind db_. The mode is not kept here: show_view reads fnewrec and archiving from db_, sets what
 * is visible, enabled and captioned, and ends in arrange, which works out the positions. Handlers
 * that switch archiving must therefore call show_view afterwards. Mark handlers write through db_
 * and then have the grids redrawn.
 */
#include "uf_tabboth.h"

#include <algorithm>

#include "colours.h"
#include "mvvar.h"
#include "uf_db.h"
#include "uf_dbparts.h"

namespace {

// Each toggle gets a group number of its own; with a shared number, pressing one would release the
// other.
ui::TSpeedButton* toggle(ui::TComponent* owner, ui::TWinControl* parent, const char* name,
                         const char* caption, int group) {
    auto* b = dbparts::button<ui::TSpeedButton>(owner, parent, name, caption);
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    return b;
}

}  // namespace

Tf_tabboth::Tf_tabboth(ui::TComponent* owner, Tf_db* db) : ui::TForm(owner), db_(db) {
    SetName("f_tabboth");
    SetCaption("Database");
    SetBorderStyle(ui::bsNone);
    SetFormStyle(ui::fsStayOnTop);
    SetPosition(ui::poScreenCenter);
    SetColor(cback);
    SetBounds(0, 0, 1280, 800);

    p_left = dbparts::panel(this, this, "p_left", ui::alLeft);
    p_left->SetWidth(170);
    p_archbar = dbparts::panel(this, this, "p_archbar", ui::alLeft);
    p_archbar->SetWidth(170);
    p_main = dbparts::panel(this, this, "p_main", ui::alClient);
    p_pat = dbparts::panel(this, p_main, "p_pat", ui::alTop);
    p_rec = dbparts::panel(this, p_main, "p_rec", ui::alClient);
    p_pattop = dbparts::panel(this, p_pat, "p_pattop", ui::alTop);
    p_rectop = dbparts::panel(this, p_rec, "p_rectop", ui::alTop);
    for (ui::TPanel* p : {p_pattop, p_rectop}) {
        p->SetHeight(20);
        p->SetShowCaption(true);
        p->SetAlignment(ui::taLeftJustify);
        p->Font().SetStyle(ui::fsBold);
    }
    p_pattop->SetCaption("Patient");
    p_rectop->SetCaption("Measure");
    p_patbuttons = dbparts::panel(this, p_pat, "p_patbuttons", ui::alRight);
    p_recbuttons = dbparts::panel(this, p_rec, "p_recbuttons", ui::alRight);
    p_patbuttons->SetWidth(170);
    p_recbuttons->SetWidth(170);
    dbg_pat = new TRvDBGrid(this);
    dbg_pat->SetName("dbg_pat");
    dbg_pat->SetParent(p_pat);
    dbg_pat->SetAlign(ui::alClient);
    dbg_rec = new TRvDBGrid(this);
    dbg_rec->SetName("dbg_rec");
    dbg_rec->SetParent(p_rec);
    dbg_rec->SetAlign(ui::alClient);
    dbg_pat->SetLeftCol(0);
    dbg_rec->SetLeftCol(0);
    dbg_pat->SetDataSource(&db_->tabPat);
    dbg_rec->SetDataSource(&db_->tabRec);

    b_cancel = dbparts::button<ui::TButton>(this, p_left, "b_cancel", "Back");
    b_edit = dbparts::button<ui::TButton>(this, p_left, "b_edit", "Edit");
    b_select = dbparts::button<ui::TButton>(this, p_left, "b_select", "Load\r\nMeasurement");
    b_archive = toggle(this, p_left, "b_archive", "Backup\r\nData", 1);
    b_import = dbparts::button<ui::TButton>(this, p_left, "b_import", "Import\r\nBackup");
    b_archback = dbparts::button<ui::TButton>(this, p_archbar, "b_archback", "Back");
    b_archiveform =
        dbparts::button<ui::TButton>(this, p_archbar, "b_archiveform", "Archive\r\nForm");
    b_patup = dbparts::button<ui::TButton>(this, p_patbuttons, "b_patup", "Page up");
    b_patdown = dbparts::button<ui::TButton>(this, p_patbuttons, "b_patdown", "Page down");
    b_patadd = dbparts::button<ui::TButton>(this, p_patbuttons, "b_patadd", "Add");
    b_patdel = dbparts::button<ui::TButton>(this, p_patbuttons, "b_patdel", "Delete");
    b_patmark = toggle(this, p_patbuttons, "b_patmark", "Select", 2);
    b_patmarkall = toggle(this, p_patbuttons, "b_patmarkall", "Select all", 3);
    b_recup = dbparts::button<ui::TButton>(this, p_recbuttons, "b_recup", "Up");
    b_recdown = dbparts::button<ui::TButton>(this, p_recbuttons, "b_recdown", "Down");
    b_recdel = dbparts::button<ui::TButton>(this, p_recbuttons, "b_recdel", "Delete");
    b_recmark = toggle(this, p_recbuttons, "b_recmark", "Select", 4);

    // Shared by the select button and a double click in either grid, so the three cannot drift
    // apart.
    const auto selectAction = [this] {
        if (db_->fnewrec == 1)
            db_->show_it(1000);
        else
            db_->show_it(-3);
    };
    // The codes here and in the edit button are made by multiplying, so the mode's sign carries
    // over: fnewrec 1 gives 1001 and 2, fnewrec -1 gives -1001 and -2.
    b_cancel->OnClick = [this](ui::TObject*) { db_->show_it(db_->fnewrec * 1001); };
    b_edit->OnClick = [this](ui::TObject*) { db_->show_it(db_->fnewrec * 2); };
    b_select->OnClick = [selectAction](ui::TObject*) { selectAction(); };
    dbg_pat->OnDblClick = [selectAction](ui::TObject*) { selectAction(); };
    dbg_rec->OnDblClick = [selectAction](ui::TObject*) { selectAction(); };
    // show_view then swaps the left bar for the archive bar, which hides this button too;
    // b_archback is the way out.
    b_archive->OnClick = [this](ui::TObject*) {
        db_->archiving = true;
        show_view();
    };
    b_archback->OnClick = [this](ui::TObject*) {
        db_->archiving = false;
        show_view();
    };
    // The step is read at the moment of the click, so a change of mode counts at once: from row 10
    // a step of 4 leads to row 6.
    b_patup->OnClick = [this](ui::TObject*) {
        db_->tabPat.MoveTo(db_->tabPat.RecNo() - fsprungweite);
    };
    b_patdown->OnClick = [this](ui::TObject*) {
        db_->tabPat.MoveTo(db_->tabPat.RecNo() + fsprungweite);
    };
    // The adding is passed in as a function for write_or_ask to run; if that returns false, the
    // edit view is not opened.
    b_patadd->OnClick = [this](ui::TObject*) {
        if (!db_->write_or_ask([this] { db_->addpat(); })) return;
        db_->show_it(db_->fnewrec * 2);
    };
    b_patdel->OnClick = [this](ui::TObject*) { db_->delpat(); };
    b_recup->OnClick = [this](ui::TObject*) { db_->tabRec.Prior(); };
    b_recdown->OnClick = [this](ui::TObject*) { db_->tabRec.Next(); };
    b_recdel->OnClick = [this](ui::TObject*) { db_->delrec(true); };
    b_patmark->OnClick = [this](ui::TObject*) {
        db_->markpat(b_patmark->Down());
        mark_captions();
        show_marks();
    };
    b_patmarkall->OnClick = [this](ui::TObject*) {
        db_->markallpat(b_patmarkall->Down());
        mark_captions();
        show_marks();
    };
    // Check_markpat comes after markrec so that it works on the new mark, and the grids are
    // redrawn once both are done.
    b_recmark->OnClick = [this](ui::TObject*) {
        db_->markrec(b_recmark->Down());
        db_->Check_markpat();
        show_marks();
    };
    OnResize = [this](ui::TObject*) { arrange(); };
    OnClose = [this](ui::TObject*, ui::TCloseAction&) { db_->Close(); };
    // Until this call both bars and all buttons sharing a place are visible at once.
    show_view();
}

// Setting the buttons from code leaves the captions behind, so they are set again here. The bars
// change only with the next show_view.
void Tf_tabboth::release_buttons() {
    for (ui::TSpeedButton* b : {b_archive, b_patmark, b_patmarkall, b_recmark}) b->SetDown(false);
    db_->archiving = false;
    mark_captions();
}

// Only a repaint is asked for, so the current row of both tables stays where it is.
void Tf_tabboth::show_marks() {
    dbg_pat->Invalidate();
    dbg_rec->Invalidate();
}

// A caption names what the next click will do, hence "Deselect" while the button is down.
void Tf_tabboth::mark_captions() {
    b_patmark->SetCaption(b_patmark->Down() ? "Deselect" : "Select");
    b_recmark->SetCaption(b_recmark->Down() ? "Deselect" : "Select");
    b_patmarkall->SetCaption(b_patmarkall->Down() ? "Deselect all" : "Select all");
}

// The two modes are independent: archiving decides which buttons are visible, fnewrec decides what
// is enabled, the captions and the page step.
void Tf_tabboth::show_view() {
    const bool load = db_->fnewrec == 1;
    const bool arch = db_->archiving;
    p_left->SetVisible(!arch);
    p_archbar->SetVisible(arch);
    b_patadd->SetVisible(!arch);
    b_patdel->SetVisible(!arch);
    b_recdel->SetVisible(!arch);
    // The patient marks use the places of add and delete, and the record mark that of the record's
    // delete, so they must be visible exactly when those are not.
    for (ui::TSpeedButton* b : {b_patmark, b_patmarkall, b_recmark}) b->SetVisible(arch);
    // Brings the toggle in line with the mode, which may have been changed without a click on it.
    b_archive->SetDown(arch);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{dbg_rec, b_recup, b_recdown,
                                                                b_recdel, b_archive, b_import})
        c->SetEnabled(load);
    if (load) {
        b_select->SetCaption("Load\r\nMeasurement");
        b_edit->SetCaption("Edit");
        fsprungweite = 4;
        p_rec->SetVisible(true);
    } else {
        b_select->SetCaption("Edit\r\nMeasurement");
        b_edit->SetCaption("Edit\r\nPatient");
        fsprungweite = 10;
        // Outside the load mode the record list is disabled, and it is shown at all only if
        // koenner is set.
        p_rec->SetVisible(mvvar::koenner);
    }
    SetColor(cback);
    // Has to come last, because arrange divides the height by whether p_rec is visible.
    arrange();
}

void Tf_tabboth::arrange() {
    // The patient list takes half the height beside a visible record list, else all of it.
    const int mainHeight = p_main->ClientHeight();
    p_pat->SetAlign(p_rec->Visible() ? ui::alTop : ui::alClient);
    if (p_rec->Visible()) p_pat->SetHeight(mainHeight / 2);

    // Five buttons with four gaps of 5: a height of 800 gives 156 each, starting at 0, 161, 322,
    // 483 and 644. The lower limit of 1 keeps a very small panel from giving a zero or negative
    // height.
    const int lh = std::max(1, (p_left->ClientHeight() - 4 * 5) / 5);
    int y = 0;
    for (ui::TControl* b :
         std::initializer_list<ui::TControl*>{b_cancel, b_edit, b_select, b_archive, b_import}) {
        b->SetBounds(5, y, p_left->ClientWidth() - 10, lh);
        y += lh + 5;
    }
    // The archive bar takes its button height from the left bar, so the buttons keep their size
    // when the bars change.
    b_archback->SetBounds(5, 0, p_archbar->ClientWidth() - 10, lh);
    b_archiveform->SetBounds(5, lh + 5, p_archbar->ClientWidth() - 10, lh);

    const int ph = p_patbuttons->ClientHeight();
    // b_select must already have its new height from the loop above, as it is the upper limit
    // here. With ph 400 the quarter is 93, which is below 130 and so has no gap: the paging
    // buttons start at 0 and 93, delete at 307 and add at 194.
    const int h = std::max(1, std::min(b_select->Height(), (ph - 25) / 4));
    const int gap = h >= 130 ? 5 : 0;
    const int w = p_patbuttons->ClientWidth() - 10;
    b_patup->SetBounds(5, 0, w, h);
    b_patdown->SetBounds(5, h + gap, w, h);
    const int bottom = ph - h;
    b_patdel->SetBounds(5, bottom, w, h);
    b_patmark->SetBounds(5, bottom, w, h);
    b_patadd->SetBounds(5, bottom - 20 - h - gap, w, h);
    b_patmarkall->SetBounds(5, bottom - 20 - h - gap, w, h);

    // Three buttons with two gaps of 10: a height of 380 gives 120 each, starting at 0, 130 and
    // 260.
    const int rh = std::max(1, (p_recbuttons->ClientHeight() - 20) / 3);
    const int rw = p_recbuttons->ClientWidth() - 10;
    b_recup->SetBounds(5, 0, rw, rh);
    b_recdown->SetBounds(5, rh + 10, rw, rh);
    b_recdel->SetBounds(5, 2 * rh + 20, rw, rh);
    b_recmark->SetBounds(5, 2 * rh + 20, rw, rh);
}
