/*
 * Runs the database dialog over three table views on one connection: the patients, the records of
 * the current patient, and the records of all patients. start() positions the lists, opens a view
 * through show_it() and waits until a status of 1000 or more, sign ignored, ends the dialog; it
 * then reads the chosen rows into actpat and actrec and returns 0 or an error code. For a new
 * measurement a temporary record is inserted first, follows the selected patient by way of
 * patChanged() and temprec(), and is made permanent or deleted at the end. init() must have
 * succeeded before start() will open the dialog.
 */
#include "uf_db.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "Crvdbgrid.h"
#include "evalwalk.h"
#include "mv_datetime.h"
#include "mv_int2bit.h"
#include "mv_omess.h"
#include "mv_otimer.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "sys.h"
#include "uf_7z.h"
#include "uf_editboth.h"
#include "uf_import.h"
#include "uf_tabboth.h"

Tf_db* f_db = nullptr;
// Hooks through which the automatic evaluation reaches this window; they are filled in by the
// constructor and emptied by the destructor.
r_evalwalk evalwalk;

namespace {

// A row's identity is its creation time to the millisecond. Rows made within one millisecond
// (a patient and the first record, a record's two readings) are a millisecond apart, so no two
// identities this program hands out are equal. GUI thread only.
TDateTime newIdTime() {
    // The last identity handed out, kept across calls. When the clock has not passed it, the next
    // one is last plus one millisecond (a day has 86400000 of them), sent through decode and
    // encode so that it is a whole millisecond again. This also holds when the clock is set back.
    static TDateTime last = 0;
    TDateTime t = nowDateTime();
    if (t <= last) t = encodeDateTime(decodeDateTime(last + 1.0 / 86400000.0));
    last = t;
    return t;
}

// Reads the leading number with a decimal point whatever the locale. Empty, non-numeric or
// out-of-range text gives 0.
double toNumber(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

// Parses into 64 bits first, so that both signed and unsigned spellings of the word are taken:
// "-1" and "4294967295" both give all 32 bits set. Text without a leading number gives 0.
uint32_t toState(const std::string& s) {
    int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return static_cast<uint32_t>(v);
}

// The shortest text that reads back as the same number.
std::string numberText(double v) {
    // The shortest form of a double needs far fewer than 64 characters, so the conversion cannot
    // run out of room and its error code is not looked at.
    char t[64];
    const auto r = std::to_chars(t, t + sizeof t, v);
    return std::string(t, r.ptr);
}

// Bit numbers within the State word, not masks: each is passed to SetBit or getbit, which work on
// one bit at a time.
constexpr uint8_t bit_temp = 1, bit_started = 2, bit_marked = 3;

}  // namespace

Tf_db::Tf_db(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("f_db");
    SetVisible(false);
    tabPat.SetTableName("Patient");
    tabRec.SetTableName("Record");
    tabrec2.SetTableName("Record");
    // tabRec holds just the records whose PID and DID both equal those of the current patient.
    // tabrec2 has no master and lists the same table in full, so after a write through one of the
    // two the other must be refreshed.
    tabRec.SetMaster(&tabPat, "PID;DID", "PID;DID");
    // These handlers may fire while the views do not exist yet, which is why patChanged and
    // recChanged first test f_tabboth.
    tabPat.OnDataChange.push_back([this] { patChanged(); });
    tabRec.OnDataChange.push_back([this] { recChanged(); });
    SetCaption("Database");
    SetBounds(0, 0, 900, 600);
    b_refresh = new ui::TButton(this);
    b_refresh->SetParent(this);
    b_refresh->SetName("b_refresh");
    b_refresh->SetCaption("Refresh");
    b_refresh->SetAlign(ui::alTop);
    b_refresh->SetHeight(40);
    b_refresh->OnClick = [this](ui::TObject*) {
        tabrec2.Refresh();
        tabRec.Refresh();
    };
    dbg_rec2 = new TRvDBGrid(this);
    dbg_rec2->SetParent(this);
    dbg_rec2->SetName("dbg_rec2");
    dbg_rec2->SetAlign(ui::alTop);
    dbg_rec2->SetHeight(280);
    dbg_rec = new TRvDBGrid(this);
    dbg_rec->SetParent(this);
    dbg_rec->SetName("dbg_rec");
    dbg_rec->SetAlign(ui::alClient);
    for (TRvDBGrid* g : {dbg_rec2, dbg_rec}) {
        g->SetLeftCol(0);
        g->SetEditing(false);
        // Nothing of this window paints the cells itself: the grid shows the texts.
        g->SetDefaultDrawing(true);
    }
    dbg_rec2->SetDataSource(&tabrec2);
    dbg_rec->SetDataSource(&tabRec);
    f_tabboth = new Tf_tabboth(this, this);
    f_editboth = new Tf_editboth(this, this);
    f_import = new Tf_import(this, this);
    f_tabboth->b_archiveform->OnClick = [this](ui::TObject*) { archiv_it(); };
    f_tabboth->b_import->OnClick = [this](ui::TObject*) { import_it(); };
    // The automatic evaluation walks the marked records through the archive window.
    evalwalk.setcallback = [](void (*cb)()) { callbackeval = cb; };
    // The archive window is made on first use, here or in archiv_it, and then kept; both share the
    // one instance and its canceled flag.
    evalwalk.evaluation = [this](int32_t was) {
        if (!f_7z) f_7z = new Tf_7z(this, this);
        return f_7z->evaluation(was);
    };
    // Reads as not cancelled as long as no archive window has been made.
    evalwalk.canceled = [this] { return f_7z && f_7z->canceled; };
    evalwalk.setcanceled = [this](bool v) {
        if (f_7z) f_7z->canceled = v;
    };
}

Tf_db::~Tf_db() {
    // The hooks hold this object's pointer, so they have to go before it does; a call through them
    // afterwards would reach a destroyed window.
    evalwalk = {};
    callbackeval = nullptr;
    close_tables();
}

// Takes the current rows over as the active patient and record. Without a current row getpat and
// getrec return before writing, so the former values stay. PatDB receives copies only when this
// window is the form it works with.
void Tf_db::make_current() {
    getpat(actpat);
    getrec(actrec, tabRec);
    if (PatDB && PatDB->form() == this) {
        PatDB->actpat = actpat;
        PatDB->actrec = actrec;
    }
}

// Returns 0, 100 when the archive window cannot be made, or the code of its init. The table view
// comes back in each of these cases, before the error is shown.
int Tf_db::archiv_it() {
    int r = 0;
    try {
        if (!f_7z) f_7z = new Tf_7z(this, this);
    } catch (const std::exception&) {
        r = 100;
    }
    if (r == 0) r = f_7z->init();
    if (r == 0) {
        f_tabboth->Hide();
        // The window is shown non-modally for the listing run, so its progress can be seen.
        // ShowModal returns only when the window is closed, so the listing has to be finished
        // before it, and the window is hidden in between to be shown again as modal.
        f_7z->Show();
        f_7z->schleife(false);
        f_7z->Hide();
        f_7z->ShowModal();
    }
    f_tabboth->show_view();
    f_tabboth->Show();
    if (r != 0)
        uf_def::mymessage(true, true, "Error !!!", c_trxdb::errortxt(r), ui::mtError, ui::mbOK);
    return r;
}

void Tf_db::import_it() {
    f_tabboth->Hide();
    // The archive folder is only the first proposal; a folder that is already set stays.
    if (f_import->folder.empty()) f_import->set_folder(archivedir);
    f_import->ShowModal();
    tabPat.Refresh();
    tabRec.Refresh();
    f_tabboth->show_view();
    f_tabboth->Show();
}

void Tf_db::close_tables() {
    // Cleared first, so start() refuses from here on. Each table has its own try: one that fails
    // to close does not keep the others open.
    is_init = false;
    for (dbl::TRvTable* t : {&tabPat, &tabRec, &tabrec2}) {
        try {
            t->Close();
        } catch (const std::exception&) {
        }
    }
}

// Returns 0, or 3 when a table cannot be opened. It can be called again for another database: the
// old tables are closed before they are given the new connection, and the active patient and
// record are emptied.
int Tf_db::init(sqldb::Database* connection, const std::string& file, const std::string& datadir,
                const std::string& archivefolder) {
    actpat = r_patient{};
    actrec = r_record{};
    close_tables();
    dbfile = file;
    dbdatadir = datadir;
    archivedir = archivefolder;
    try {
        for (dbl::TRvTable* t : {&tabPat, &tabRec, &tabrec2}) t->Connection = connection;
        // Both lists start sorted ascending on their first column.
        tabPat.SortLocal(0, true);
        tabRec.SortLocal(0, true);
        tabrec2.Open();
        tabRec.Open();
        tabPat.Open();
    } catch (const std::exception&) {
        close_tables();
        return 3;
    }
    if (!tabPat.Active() || !tabRec.Active() || !tabrec2.Active()) return 3;
    myrowheight = 65;
    titleheight = 50;
    dbg_margin_top = 20;
    setup_grids();
    f_editboth->bind();
    // Temporary records left over from a dialog that did not end normally are removed before
    // is_init lets a new dialog start.
    del_temprecs();
    is_init = true;
    return 0;
}

std::string Tf_db::PID2str(double datetime) {
    // The fields have fixed widths, 23 characters for a four-digit year, so names built from them
    // sort by time. Only digits, dots and an underscore occur, which keeps the text usable as a
    // file name and acceptable to plain_path.
    const TDateParts p = decodeDateTime(datetime);
    char t[40];
    std::snprintf(t, sizeof t, "%04d.%02d.%02d_%02d.%02d.%02d.%03d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second, p.msec);
    return t;
}

bool Tf_db::plain_path(const std::string& path) {
    // Accepts a single name component, so that a folder put in front of it still is the folder of
    // the file. "a..b" passes, "../a" does not. A zero byte is refused because file calls taking C
    // strings would end the name there and lose the extension.
    return !path.empty() && path != "." && path != ".." && path.find('/') == std::string::npos &&
           path.find('\\') == std::string::npos && path.find('\0') == std::string::npos;
}

// ---- rows

bool Tf_db::getpat(r_patient& p) const {
    try {
        // False without a current row, with p untouched. If a field fails midway p may be partly
        // filled, so callers should use it only after true.
        if (tabPat.RecNo() < 0) return false;
        p.PID = toNumber(tabPat.FieldText("PID"));
        p.ident = tabPat.FieldText("PIdent");
        p.Name = tabPat.FieldText("Name");
        p.DOB = tabPat.FieldText("DOB");
        p.sex = tabPat.FieldText("Sex");
        p.diag = tabPat.FieldText("Diagnose");
        p.DID = tabPat.FieldText("DID");
        p.state = toState(tabPat.FieldText("State"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Tf_db::getrec(r_record& r, const dbl::TRvTable& table) const {
    try {
        // Works for tabRec as well as tabrec2; the row read is the current one of the table passed
        // in.
        if (table.RecNo() < 0) return false;
        r.MID = toNumber(table.FieldText("MID"));
        r.ident = table.FieldText("MIdent");
        r.observer = table.FieldText("Observer");
        r.note = table.FieldText("Note");
        r.state = toState(table.FieldText("State"));
        r.PID = toNumber(table.FieldText("PID"));
        r.DID = table.FieldText("DID");
        r.path = table.FieldText("Path");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Tf_db::setpat(const r_patient& p) {
    try {
        if (tabPat.RecNo() < 0) return false;
        // numberText keeps every digit that matters: records belong to a patient by an equal PID,
        // so a value rounded on its way through text would cut them off from it.
        tabPat.Edit("PID", numberText(p.PID));
        tabPat.Edit("PIdent", p.ident);
        tabPat.Edit("Name", p.Name);
        tabPat.Edit("DOB", p.DOB);
        tabPat.Edit("Sex", p.sex);
        tabPat.Edit("Diagnose", p.diag);
        tabPat.Edit("DID", p.DID);
        tabPat.Edit("State", std::to_string(p.state));
        tabPat.Post();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Tf_db::setrec(const r_record& r, dbl::TRvTable& table) {
    try {
        if (table.RecNo() < 0) return false;
        table.Edit("MID", numberText(r.MID));
        table.Edit("MIdent", r.ident);
        table.Edit("Observer", r.observer);
        table.Edit("Note", r.note);
        table.Edit("State", std::to_string(r.state));
        table.Edit("PID", numberText(r.PID));
        table.Edit("DID", r.DID);
        table.Edit("Path", r.path);
        table.Post();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

uint32_t Tf_db::status_pat(uint32_t value) {
    if (tabPat.RecNo() < 0) return 0;
    // A value of 0 only reads the state; any other value is stored first and then read back. 0 is
    // also the answer when there is no current row.
    if (value != 0) {
        tabPat.Edit("State", std::to_string(value));
        tabPat.Post();
    }
    return toState(tabPat.FieldText("State"));
}

uint32_t Tf_db::status_rec(uint32_t value) {
    if (tabRec.RecNo() < 0) return 0;
    if (value != 0) {
        tabRec.Edit("State", std::to_string(value));
        tabRec.Post();
    }
    return toState(tabRec.FieldText("State"));
}

// ---- dialog

bool Tf_db::write_or_ask(const std::function<void()>& write) {
    // The other program is waited for in short tries, the busy time-out of the connection in
    // all, with a wait window from the first half second on: no silent freeze before the
    // question.
    constexpr int kTryMs = 100, kWaitMs = 5000, kSignMs = 500;
    sqldb::Database* c = tabPat.Connection;
    // Puts the long busy time-out back on each way out, including an exception from write;
    // otherwise later statements would give up after 100 ms.
    struct Restore {
        sqldb::Database* c;
        ~Restore() {
            if (c) c->setBusyTimeout(kWaitMs);
        }
    } restore{c};
    for (;;) {
        // Taken anew for each round, so Retry grants another full 5000 ms.
        const int64_t start = sys::monotonicMicros() / 1000;
        std::optional<omessage_hold> wait;
        for (;;) {
            try {
                if (c) c->setBusyTimeout(kTryMs);
                // Runs again from its beginning after each busy failure, so it must tolerate that
                // a part of it has already succeeded.
                write();
                return true;
            } catch (const sqldb::Error& e) {
                // Only a busy database is waited for; any other database error goes to the caller
                // at once.
                if (!e.busy()) throw;
            }
            const int64_t waited = sys::monotonicMicros() / 1000 - start;
            // With tries of about 100 ms, the wait window appears after some five failures and the
            // question after some fifty.
            if (waited >= kWaitMs) break;
            if (waited >= kSignMs && !wait)
                wait.emplace(mvtools::omessage, "Moment please",
                             "The database is in use by another program\rwaiting for it");
        }
        // The wait window is taken down before the question, which would otherwise share the
        // screen with it.
        wait.reset();
        if (uf_def::mymessage(true, true, "Warning",
                              "The database is in use by another program: nothing was stored.\r\n"
                              "What you typed is kept.\r\nTry again?",
                              ui::mtWarning, ui::mbRetry | ui::mbCancel) != ui::mrRetry)
            return false;
    }
}

void Tf_db::show_it(int status) {
    // What was typed in the edit view is stored before the view goes; while the database is
    // held by another program the view stays, with the typed text.
    if (f_editboth && f_editboth->Visible()) {
        bool stored = true;
        try {
            stored = write_or_ask([this] {
                tabPat.Post();
                tabRec.Post();
                tabrec2.Post();
            });
        } catch (const std::exception&) {
        }
        if (!stored) return;
    }
    // Set only after the typed text is dealt with: when the user gives up on a busy database, the
    // old status and the edit view stay and start() goes on waiting.
    fstatus = status;
    const int amount = std::abs(status);
    // The size picks the view: 1 is the table view, 1000 and above hides both and ends the wait in
    // start(), anything else is the edit view. The sign tells loading (positive) from a new
    // measurement (negative).
    if (amount >= 1000) {
        f_tabboth->Hide();
        f_editboth->Hide();
    } else if (amount == 1) {
        f_editboth->Hide();
        f_tabboth->show_view();
        f_tabboth->Show();
    } else {
        f_tabboth->Hide();
        f_editboth->show_view(status);
        f_editboth->Show();
    }
    ui::Application::ProcessMessages();
}

int Tf_db::start(bool isnew) {
    // The same codes as for a database error later on: 13 for a new measurement, 12 for loading.
    if (!is_init) return isnew ? 13 : 12;
    f_tabboth->release_buttons();
    archiving = false;
    fnewrec = 1;
    fstatus = 0;
    bool valid = false;
    try {
        tabPat.Refresh();
        tabRec.Refresh();
        tabPat.Last();
        tabRec.Last();
        ui::Application::ProcessMessages();
        // Set after the lists have been positioned, so that those first moves do not yet make
        // patChanged move records about.
        inDialog_ = true;
        if (isnew) {
            // Must be set before addrec, because patChanged and temprec's callers go by it while
            // the new rows are inserted.
            fnewrec = -1;
            addrec();
        }
        tabPat.MoveTo(lastpatno);
        if (isnew)
            temprec();
        else
            tabRec.MoveTo(lastrecno);
        ui::Application::ProcessMessages();
        show_it(fnewrec);
        // Blocks here while messages are still handled; the views end it by calling show_it with
        // 1000 or more, or -1000 or less.
        ui::Application::WaitFor([this] { return std::abs(fstatus) >= 1000; });
        lastpatno = std::max(0, tabPat.RecNo());
        lastrecno = std::max(0, tabRec.RecNo());
        if (std::abs(fstatus) == 1000) {
            try {
                if (fnewrec == 1) {
                    valid = getpat(actpat) && getrec(actrec, tabRec);
                } else {
                    tabrec2.Refresh();
                    // The temporary record is looked up by its rowid, since a refresh can change
                    // positions. If it has vanished, the loop leaves the cursor on some other row,
                    // so the rowid is compared again below before the row is read.
                    for (int i = 0; i < tabrec2.RecordCount(); ++i)
                        if (tabrec2.RowId(i) == tempRowid_) tabrec2.MoveTo(i);
                    valid = getpat(actpat) && tabrec2.RecNo() >= 0 &&
                            tabrec2.RowId(tabrec2.RecNo()) == tempRowid_ && getrec(actrec, tabrec2);
                    if (valid) {
                        actrec.state = o_int2bit::SetBit(actrec.state, bit_temp, false);
                        actrec.state = o_int2bit::SetBit(actrec.state, bit_started, true);
                        actrec.PID = actpat.PID;
                        actrec.DID = actpat.DID;
                        // The final path replaces tempid and is built from both identities: "PID",
                        // the patient's time, "_MID", the record's time. From here on the record
                        // no longer counts as temporary.
                        actrec.path = "PID" + PID2str(actpat.PID) + "_MID" + PID2str(actrec.MID);
                        // setrec and setpat report failure by false; the throw brings it to the
                        // handler below, which makes it -1002 and so result 13.
                        if (!setrec(actrec, tabrec2) || !setpat(actpat))
                            throw std::runtime_error("not stored");
                        // Zero tells the clean-up after the dialog that there is nothing to
                        // delete.
                        tempRowid_ = 0;
                        tabRec.Refresh();
                    }
                }
            } catch (const std::exception&) {
                fstatus = fnewrec * 1002;
            }
        }
    } catch (const std::exception&) {
        fstatus = fnewrec * 1002;
    }
    inDialog_ = false;
    f_tabboth->Hide();
    f_editboth->Hide();
    // The temporary record of a dialog that was not confirmed goes.
    if (fnewrec == -1 && tempRowid_ != 0) {
        try {
            // The path is checked besides the rowid, so a record that already received its final
            // path is not deleted.
            tabrec2.Connection->execute("DELETE FROM Record WHERE rowid = ?1 AND Path = ?2",
                                        {tempRowid_, tempid});
            tabrec2.Refresh();
            tabRec.Refresh();
        } catch (const std::exception&) {
        }
        tempRowid_ = 0;
    }
    // Confirmed gives 0, status 1001 gives 10 and -1001 gives 11, errors give 12 for loading and
    // 13 for a new measurement. For example, a new measurement ended with -1001 returns 11.
    int result = 13;
    switch (fstatus) {
        case 1000:
        case -1000:
            result = 0;
            break;
        case 1001:
            result = 10;
            break;
        case -1001:
            result = 11;
            break;
        case 1002:
            result = 12;
            break;
        case -1002:
            result = 13;
            break;
        default:
            result = fnewrec == 1 ? 12 : 13;
            break;
    }
    // Confirmed, but the rows could not be read: for instance no record was there to load, or the
    // temporary one was gone.
    if (result == 0 && !valid) result = 14;
    return result;
}

// ---- rows of the dialog

void Tf_db::addpat() {
    r_patient p;
    p.PID = newIdTime();
    p.Name = "no name";
    c_trxdb::insert_patient(*tabPat.Connection, p);
    tabPat.Refresh();
    ui::Application::ProcessMessages();
    tabPat.Last();
}

void Tf_db::addrec() {
    // The temporary record needs a patient to follow, so an empty list first gets one named "no
    // name".
    if (tabPat.IsEmpty()) addpat();
    const double mid = newIdTime();
    const double pid = newIdTime();  // a second reading: the row belongs to no patient yet
    // A new record starts from an empty state word: no stale mark or start bit.
    const uint32_t state = o_int2bit::SetBit(0, bit_temp, true);
    r_record r;
    r.MID = mid;
    r.ident = "No Ident";
    r.state = state;
    r.PID = pid;
    r.DID = tabPat.FieldText("DID");
    r.path = tempid;
    c_trxdb::insert_record(*tabrec2.Connection, r);
    // Has to be read right after the insert and on the same connection, before another insert
    // replaces it.
    tempRowid_ = tabrec2.Connection->lastInsertRowid();
    tabrec2.Refresh();
    tabrec2.Last();
    tabPat.MoveTo(lastpatno);
    // Read after the move to the last patient, as it is a position within that patient's records;
    // none at all (-1) becomes 0.
    lastrecno = std::max(0, tabRec.RecNo());
    ui::Application::ProcessMessages();
}

void Tf_db::temprec() {
    // patChanged calls this method, and the edits and refreshes below can raise change events; the
    // flag makes a nested call return at once.
    if (inTemprec_ || tabPat.RecNo() < 0) return;
    inTemprec_ = true;
    try {
        tabrec2.Last();
        // The last row is touched only if its path is tempid, so a finished record is never handed
        // to another patient here.
        if (tabrec2.RecNo() >= 0 && tabrec2.FieldText("Path") == tempid) {
            // The record follows the patient by both keys, so it is shown under it.
            tabrec2.Edit("PID", tabPat.FieldText("PID"));
            tabrec2.Edit("DID", tabPat.FieldText("DID"));
            tabrec2.Post();
        }
        tabrec2.Refresh();
        tabRec.Refresh();
        tabRec.Last();
    } catch (const std::exception&) {
    }
    inTemprec_ = false;
}

double Tf_db::del_temprecs() {
    o_timer t;
    t.init(0);
    try {
        tabrec2.Refresh();
        // Rows are read by index without moving the cursor, and the list is reloaded only after
        // the loop, so i keeps matching the loaded rows while the deletes go straight to the
        // connection. The return value is the time the timer measured.
        for (int i = 0; i < tabrec2.RecordCount(); ++i)
            if (tabrec2.Cell(i, tabrec2.FieldIndex("Path")) == tempid)
                tabrec2.Connection->execute("DELETE FROM Record WHERE rowid = ?1",
                                            {tabrec2.RowId(i)});
        tabrec2.Refresh();
        tabRec.Refresh();
    } catch (const std::exception&) {
    }
    return t.lz();
}

void Tf_db::delrec(bool warn) {
    if (tabRec.IsEmpty()) return;
    if (warn &&
        uf_def::mymessage(true, true, "Question ?",
                          "Delete this measurement from Database and also all the saved data?",
                          ui::mtConfirmation, ui::mbYes | ui::mbNo) != 6)
        return;
    // Read before the row is deleted, because the file names depend on it.
    const std::string path = tabRec.FieldText("Path");
    // Only a plain name forms file names; any other deletes no file.
    if (plain_path(path)) mvtools::deleteallfiles(dbdatadir + path + ".trx");
    tabRec.Connection->execute("DELETE FROM Record WHERE rowid = ?1",
                               {tabRec.RowId(tabRec.RecNo())});
    tabRec.Refresh();
    tabrec2.Refresh();
}

void Tf_db::delpat() {
    // In a new measurement the temporary record must keep a patient to belong to, so the only one
    // left cannot be deleted.
    if (fnewrec == -1 && tabPat.RecordCount() == 1) {
        uf_def::mymessage(true, true, "Warning !",
                          "Delete last patient not posssible while starting a measurement",
                          ui::mtWarning, ui::mbOK);
        return;
    }
    if (tabPat.IsEmpty()) return;
    if (uf_def::mymessage(true, true, "Question ?",
                          "Delete this Patient from database and all the saved measurements data?",
                          ui::mtConfirmation, ui::mbYes | ui::mbNo) != 6)
        return;
    if (fnewrec == -1 && tempRowid_ != 0) {
        // Out of the patient's records, so it is not deleted with them.
        tabrec2.Connection->execute("UPDATE Record SET PID = 1.0 WHERE rowid = ?1 AND Path = ?2",
                                    {tempRowid_, tempid});
        tabrec2.Refresh();
        tabRec.Refresh();
    }
    while (!tabRec.IsEmpty()) {
        const int before = tabRec.RecordCount();
        tabRec.Refresh();
        tabRec.First();
        delrec(false);
        // Stops when a pass has not shortened the list; without this a record that cannot be
        // removed would keep the loop running forever.
        if (tabRec.RecordCount() >= before) break;
    }
    tabPat.Connection->execute("DELETE FROM Patient WHERE rowid = ?1",
                               {tabPat.RowId(tabPat.RecNo())});
    tabPat.Refresh();
    // Hands the temporary record, parked under PID 1.0, to the patient that is now current.
    if (fnewrec == -1) temprec();
}

// ---- marks

void Tf_db::markrec(bool on) {
    if (tabRec.RecNo() < 0) return;
    // Reads the state word, changes the one bit and writes it back, so the temporary and started
    // bits survive.
    tabRec.Edit("State", std::to_string(o_int2bit::SetBit(toState(tabRec.FieldText("State")),
                                                          bit_marked, on)));
    tabRec.Post();
}

void Tf_db::markpat(bool on) {
    try {
        if (tabPat.RecNo() < 0) return;
        // tabRec contains only the current patient's records, so this marks no one else's. The
        // record cursor is left on the last row, and the patient's own bit is set even when there
        // are no records.
        for (int i = 0; i < tabRec.RecordCount(); ++i) {
            tabRec.MoveTo(i);
            markrec(on);
        }
        tabPat.Edit("State", std::to_string(o_int2bit::SetBit(toState(tabPat.FieldText("State")),
                                                              bit_marked, on)));
        tabPat.Post();
    } catch (const std::exception&) {
    }
}

void Tf_db::markallpat(bool on) {
    o_timer t;
    t.init(0);
    const int keep = tabPat.RecNo();
    for (int i = 0; i < tabPat.RecordCount(); ++i) {
        // Moving the patient cursor also switches tabRec to that patient's records, which markpat
        // relies on; the starting row is restored afterwards.
        tabPat.MoveTo(i);
        markpat(on);
    }
    tabPat.MoveTo(keep);
    lasttime = t.lz();
}

void Tf_db::Check_markpat() {
    try {
        if (tabPat.RecNo() < 0) return;
        const int keep = tabRec.RecNo();
        bool any = false;
        const int state = tabRec.FieldIndex("State");
        // The patient's mark is the OR of its records' marks: with three records of which one is
        // marked the patient is marked, and clearing that one clears the patient too.
        for (int i = 0; i < tabRec.RecordCount(); ++i)
            any = any || o_int2bit::getbit(toState(tabRec.Cell(i, state)), bit_marked);
        tabPat.Edit("State", std::to_string(o_int2bit::SetBit(toState(tabPat.FieldText("State")),
                                                              bit_marked, any)));
        tabPat.Post();
        // Storing the patient can move the record cursor, in a new measurement through temprec,
        // which ends on the last record; so the old row is made current again.
        tabRec.MoveTo(keep);
        f_tabboth->b_patmark->SetDown(any);
        f_tabboth->mark_captions();
    } catch (const std::exception&) {
    }
}

// ---- row changes

void Tf_db::patChanged() {
    if (!f_tabboth) return;
    const bool any = !tabPat.IsEmpty();
    f_tabboth->b_edit->SetEnabled(any);
    f_tabboth->b_select->SetEnabled(any);
    // Another patient: in new mode the temporary record follows it, in load mode its last
    // record is shown.
    const int64_t rowid = any ? tabPat.RowId(tabPat.RecNo()) : 0;
    // Compares the rowid, not the position: a refresh or a new sort order that keeps the same
    // patient does not make the record list jump.
    if (rowid != patRowid_) {
        patRowid_ = rowid;
        if (inDialog_ && fnewrec == -1)
            temprec();
        else if (inDialog_)
            tabRec.Last();
    } else if (inDialog_ && fnewrec == -1) {
        // Same patient, but its PID or DID may have been edited, so the temporary record copies
        // both again.
        temprec();
    }
    // RecNo counts from 0 and is -1 without a row, so adding 1 shows "3|5" for the third of five
    // and "0|0" for an empty list.
    f_tabboth->p_pattop->SetCaption("Patient  " + std::to_string(tabPat.RecNo() + 1) + "|" +
                                    std::to_string(tabPat.RecordCount()));
    show_marks();
}

void Tf_db::recChanged() {
    if (!f_tabboth) return;
    // Loading needs a record to load; a new measurement needs only its patient (the temporary
    // record follows the patient).
    f_tabboth->b_select->SetEnabled(fnewrec == 1 ? !tabRec.IsEmpty() : !tabPat.IsEmpty());
    f_tabboth->p_rectop->SetCaption("Measurement  " + std::to_string(tabRec.RecNo() + 1) + "|" +
                                    std::to_string(tabRec.RecordCount()));
    show_marks();
}

void Tf_db::show_marks() {
    if (!f_tabboth) return;
    // The empty test comes first, so no field is read without a row, and the button is simply up
    // in that case.
    f_tabboth->b_patmark->SetDown(
        !tabPat.IsEmpty() && o_int2bit::getbit(toState(tabPat.FieldText("State")), bit_marked));
    f_tabboth->b_recmark->SetDown(
        !tabRec.IsEmpty() && o_int2bit::getbit(toState(tabRec.FieldText("State")), bit_marked));
    f_tabboth->mark_captions();
}
