/*
 * Builds and runs the touch-screen form that edits the current patient and the current record side
 * by side or one at a time. The constructor lays out the panes, buttons and keyboard, bind() ties
 * the edit frames to the table fields, and show_view() picks the panes for a status and has
 * arrange() place them. The tables belong to the database form, which also receives the button
 * clicks as new status values through show_it(). When the form hides, both tables are refreshed.
 */
#include "uf_editboth.h"

#include <algorithm>

#include "colours.h"
#include "mv_ostrings.h"
#include "mvvar.h"
#include "uf_db.h"
#include "uf_dbparts.h"

namespace {

// stod throws on empty or non-numeric text and on overflow; each of these gives an empty string,
// as does a value of 0.
std::string dateTimeText(const std::string& value) {
    try {
        return dbparts::datetime(std::stod(value));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// Creates the controls only and leaves the tables alone; the fields are attached later by bind().
// The form keeps db as a plain pointer that its handlers use, so db has to outlive it.
Tf_editboth::Tf_editboth(ui::TComponent* owner, Tf_db* db) : ui::TForm(owner), db_(db) {
    SetName("f_editboth");
    SetCaption("Database");
    SetBorderStyle(ui::bsNone);
    SetFormStyle(ui::fsStayOnTop);
    SetPosition(ui::poScreenCenter);
    SetColor(cback);
    SetBounds(0, 0, 1280, 800);
    p_bottom = dbparts::panel(this, this, "p_bottom");
    p_bottom->SetAlign(ui::alBottom);
    p_bottom->SetHeight(400);
    keyboard = new TRvTouchKeyboard(this);
    keyboard->SetName("keyboard");
    keyboard->SetParent(p_bottom);
    keyboard->SetAlign(ui::alClient);
    keyboard->Font().SetHeight(-22);
    keyboard->Font().SetStyle(ui::fsBold);
    p_buttons = dbparts::panel(this, this, "p_buttons");
    p_buttons->SetAlign(ui::alRight);
    p_buttons->SetWidth(170);
    p_main = dbparts::panel(this, this, "p_main");
    p_main->SetAlign(ui::alClient);
    p_pat = dbparts::panel(this, p_main, "p_pat");
    p_rec = dbparts::panel(this, p_main, "p_rec");
    b_back = new ui::TButton(this);
    b_back->SetName("b_back");
    b_back->SetCaption("Back");
    b_start = new ui::TButton(this);
    b_start->SetName("b_start");
    b_start->SetCaption("Start\r\nPreCheck");
    for (ui::TButton* b : {b_back, b_start}) {
        b->SetParent(p_buttons);
        b->Font().SetHeight(-20);
        b->Font().SetStyle(ui::fsBold);
        b->SetColor(butcol);
        b->Font().SetColor(cback);
    }
    b_back->SetBounds(5, 5, 160, 120);
    b_start->SetBounds(5, 250, 160, 120);
    // A work area lower than the screen leaves the buttons less room above the keyboard:
    // "Start PreCheck" moves up so the keyboard never covers it.
    p_buttons->OnResize = [this](ui::TObject*) {
        // The button is 120 high and keeps 5 pixels below it: a panel height of 330 gives 205,
        // while 400 gives 275, which is cut to 250. The lower limit of 130 keeps it clear of
        // "Back", which ends at 125.
        const int top = std::clamp(p_buttons->ClientHeight() - 125, 130, 250);
        b_start->SetTop(top);
    };
    // The sign of fnewrec carries the mode: an existing record ends with 1000, a new measurement
    // with -1000. "Back" sends the plain 1 or -1, which is view 1 of the same mode.
    b_start->OnClick = [this](ui::TObject*) { db_->show_it(db_->fnewrec * 1000); };
    b_back->OnClick = [this](ui::TObject*) { db_->show_it(db_->fnewrec); };

    const auto frame = [this](ui::TPanel* parent, const char* name) {
        auto* f = new Tfr_dbedit(this);
        f->SetName(name);
        f->SetParent(parent);
        return f;
    };
    for (auto [parent, caption] : {std::pair{p_pat, "Patient"}, std::pair{p_rec, "Measurement"}}) {
        auto* title = new ui::TLabel(this);
        title->SetParent(parent);
        title->SetCaption(caption);
        title->Font().SetHeight(-22);
        title->Font().SetStyle(ui::fsBold);
        title->Font().SetColor(cfont);
        title->SetBounds(0, 0, 400, 30);
    }
    fr_pid = frame(p_pat, "fr_pid");
    fr_pident = frame(p_pat, "fr_pident");
    fr_name = frame(p_pat, "fr_name");
    fr_sex = frame(p_pat, "fr_sex");
    fr_dob = frame(p_pat, "fr_dob");
    fr_diagnose = frame(p_pat, "fr_diagnose");
    fr_mid = frame(p_rec, "fr_mid");
    fr_mident = frame(p_rec, "fr_mident");
    fr_Observer = frame(p_rec, "fr_Observer");
    fr_note = frame(p_rec, "fr_note");
    fr_path = frame(p_rec, "fr_path");
    for (Tfr_dbedit* f : {fr_pid, fr_mid, fr_path}) f->SetEnabled(false);
    OnHide = [this](ui::TObject*) {
        // An exception from either refresh ends here and does not leave the hide handler.
        try {
            db_->tabPat.Refresh();
            db_->tabRec.Refresh();
        } catch (const std::exception&) {
        }
    };
}

void Tf_editboth::bind() {
    // The field name of fr_pident serves as the mark that binding is done, so repeated calls
    // change nothing.
    if (fr_pident->DBEdit->DataField() == "PIdent") return;
    // PID and MID get no table, because show_view() writes them as readable dates instead of the
    // stored numbers.
    fr_pid->init(100, 0, nullptr, "PID");
    fr_pident->init(100, 255, &db_->tabPat, "PIdent");
    fr_name->init(100, 255, &db_->tabPat, "Name");
    fr_sex->init(100, 1, &db_->tabPat, "Sex");
    fr_dob->init(100, 10, &db_->tabPat, "DOB");
    fr_diagnose->init(100, 255, &db_->tabPat, "Diagnose");
    fr_mid->init(100, 0, nullptr, "MID");
    fr_mident->init(100, 255, &db_->tabRec, "MIdent");
    fr_Observer->init(100, 255, &db_->tabRec, "Observer");
    fr_note->init(100, 255, &db_->tabRec, "Note");
    fr_path->init(100, 0, &db_->tabRec, "Path");
}

void Tf_editboth::show_view(int status) {
    fr_pid->DBEdit->SetText(dateTimeText(db_->tabPat.FieldText("PID")));
    fr_mid->DBEdit->SetText(dateTimeText(db_->tabRec.FieldText("MID")));
    for (Tfr_dbedit* f : {fr_pid, fr_mid}) f->DBEdit->Font().SetColor(cback);
    fr_path->SetVisible(mvvar::koenner);
    // By default both panes show, but the measurement pane stays hidden while the patient has no
    // records.
    bool pat = true, rec = !db_->tabRec.IsEmpty();
    b_start->SetVisible(status == -3);
    if (status == -3) {
        pat = false;
        rec = true;
        // A new record's ident is numbered after the patient's records.
        const std::string ident = db_->tabRec.FieldText("MIdent");
        // The search ignores case and also matches an ident that already has a number, which is
        // then numbered again from the present count. With a RecordCount() of 4 the ident becomes
        // "no ident 4".
        if (ansiUpperCase(ident).find("NO IDENT") != std::string::npos) {
            db_->tabRec.Edit("MIdent", "no ident " + std::to_string(db_->tabRec.RecordCount()));
            db_->tabRec.Post();
        }
    } else if (status == -2) {
        rec = false;
    }
    p_pat->SetVisible(pat);
    p_rec->SetVisible(rec);
    arrange(pat, rec);
    // The focus goes to the ident field of a pane that is showing, the patient's first.
    SetActiveControl(pat ? static_cast<ui::TWinControl*>(fr_pident->DBEdit) : fr_mident->DBEdit);
}

void Tf_editboth::arrange(bool pat, bool rec) {
    const int w = p_main->ClientWidth();
    const int h = p_main->ClientHeight();
    if (pat && rec) {
        // With a client width of 1110 each pane is 545 wide: the left one covers 5 to 550 and the
        // right one starts at 560, leaving a gap of 10.
        p_pat->SetBounds(5, 0, (w - 20) / 2, h);
        p_rec->SetBounds(5 + (w - 20) / 2 + 10, 0, (w - 20) / 2, h);
    } else {
        ui::TPanel* p = pat ? p_pat : p_rec;
        // A single pane takes the middle half of the width.
        p->SetBounds(w / 4, 0, w / 2, h);
    }
    // The tops are matched to the frames by position, so both lists must keep the same order and
    // length. The frames take their width from the pane, which is why the panes are sized first.
    const int patTops[] = {35, 70, 105, 140, 175, 210};
    int i = 0;
    for (Tfr_dbedit* f : {fr_pid, fr_pident, fr_name, fr_sex, fr_dob, fr_diagnose})
        f->SetBounds(0, patTops[i++], p_pat->ClientWidth(), 34);
    const int recTops[] = {35, 70, 120, 180, 250};
    i = 0;
    for (Tfr_dbedit* f : {fr_mid, fr_mident, fr_Observer, fr_note, fr_path})
        f->SetBounds(0, recTops[i++], p_rec->ClientWidth(), 34);
}
