/*
 * Drives the patient and record database through its dialogs and checks what is on screen, in
 * PatDB and in the stored rows. DbTest cases insert rows with exec, hand dialog a callback that
 * clicks the buttons of tab() and edit(), and then read the tables back with rows. The bool given
 * to dialog chooses starting a new measurement (true) or loading an old one (false), and its
 * result is 0 for a chosen record or a code that errortxt puts into words. Answers to message
 * boxes must be queued before the click that raises them. The DbOpen cases use no dialog: they
 * call init on a prepared file and point PatDB at a local object for that time.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>

#include "db_support.h"
#include "mv_datetime.h"
#include "mv_int2bit.h"
#include "mv_omess.h"
#include "mvtools.h"

namespace fs = std::filesystem;

namespace {

// Gives the first column of the first row as text. A missing row and a null both become an empty
// text, so an expected "0" also proves that the query returned a row.
std::string count(sqldb::Rows r) {
    return r.rows.empty() || !r.rows[0][0] ? "" : *r.rows[0][0];
}

}  // namespace

// Walks the whole path of a new measurement: the table window, the record view behind b_select,
// then b_start, which ends the dialog with 0 and leaves the confirmed pair in pactrec and pactpat.
TEST_F(DbTest, NewMeasurementOnAnEmptyTableMakesAPatientAndConfirmsTheRecord) {
    touch("demo.trx");
    int32_t result = dialog(true, [&] {
        // The empty patient list got its "no name" patient, the temporary record sits under it.
        ASSERT_EQ(db->tabPat.RecordCount(), 1);
        EXPECT_EQ(db->tabPat.FieldText("Name"), "no name");
        ASSERT_EQ(db->tabRec.RecordCount(), 1);
        EXPECT_EQ(db->tabRec.FieldText("Path"), c_trxdb::tempid);
        EXPECT_EQ(db->tabRec.FieldText("MIdent"), "No Ident");
        EXPECT_TRUE(tab().Visible());
        EXPECT_EQ(tab().b_select->Caption(), "Edit\r\nMeasurement");
        // The value depends on the mode: 10 when starting a measurement, 4 in the load test
        // further down.
        EXPECT_EQ(tab().fsprungweite, 10);
        tab().b_select->Click();  // the record view with the start button
        EXPECT_FALSE(tab().Visible());
        EXPECT_TRUE(edit().Visible());
        EXPECT_TRUE(edit().b_start->Visible());
        EXPECT_FALSE(edit().p_pat->Visible());
        // The apostrophe, the double quote and the semicolon would end or change a statement built
        // by joining texts. The observer comes back unchanged only if it travels as a value.
        edit().fr_Observer->DBEdit->UserSetText("Dr. O'Neil\"; DROP TABLE Record; --");
        edit().b_start->Click();
    });
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(tab().Visible());
    EXPECT_FALSE(edit().Visible());
    const r_record& r = *PatDB->pactrec;
    const r_patient& p = *PatDB->pactpat;
    // Both halves of the path come from the identities, so it is compared with the doubles in
    // pactpat and pactrec and not with a fixed time.
    EXPECT_EQ(r.path, "PID" + Tf_db::PID2str(p.PID) + "_MID" + Tf_db::PID2str(r.MID));
    // The length is fixed because the parts of a time are padded: 3 for "PID", 23 for the time, 4
    // for "_MID" and 23 again make 53 characters.
    EXPECT_EQ(r.path.size(),
              std::string("PID2026.12.19_12.00.00.000_MID2026.12.19_12.00.00.000").size());
    // Confirming leaves bit 1 clear and bit 2 set in the state of the record.
    EXPECT_FALSE(o_int2bit::getbit(r.state, 1));
    EXPECT_TRUE(o_int2bit::getbit(r.state, 2));
    EXPECT_EQ(r.PID, p.PID);
    // The temporary record was shown as "No Ident"; the confirmed one carries a numbered text
    // instead.
    EXPECT_EQ(r.ident, "no ident 1");
    // readstr(5) joins the data directory and the path without a file ending, so callers get the
    // common stem of the measurement's files.
    EXPECT_EQ(PatDB->readstr(5), datadir() + r.path);
    // Stored as typed, found again by the identities read back.
    auto stored = rows("SELECT Observer, Path, State FROM Record WHERE MID = ?1 AND PID = ?2",
                       {r.MID, p.PID});
    // The lookup compares doubles for equality. One row here means that the identities in memory
    // are bit for bit those in the table.
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(*stored.rows[0][0], "Dr. O'Neil\"; DROP TABLE Record; --");
    EXPECT_EQ(*stored.rows[0][1], r.path);
    EXPECT_EQ(*stored.rows[0][2], std::to_string(r.state));
    // Nothing is seeded into the new measurement's files.
    EXPECT_FALSE(exists(r.path + ".trx"));
}

// A new measurement cancelled leaves its patient without records; the next new measurement
// still offers the patient's record view to start from.
TEST_F(DbTest, ANewMeasurementAfterACancelledOneCanStillBeStarted) {
    // The callback presses no button, so the dialog ends without a confirmed record and the
    // temporary one has to go with it.
    dialog(true, [&] { EXPECT_EQ(db->tabRec.RecordCount(), 1); });
    EXPECT_EQ(count(rows("SELECT COUNT(*) FROM Record")), "0");
    int32_t result = dialog(true, [&] {
        // The "no name" patient of the first dialog is used again. A second one would show here as
        // a count of 2.
        ASSERT_EQ(db->tabPat.RecordCount(), 1);
        EXPECT_TRUE(tab().b_edit->Enabled());
        EXPECT_TRUE(tab().b_select->Enabled());
        tab().b_select->Click();
        EXPECT_TRUE(edit().Visible());
        EXPECT_TRUE(edit().b_start->Visible());
        edit().b_start->Click();
    });
    EXPECT_EQ(result, 0);
}

// Identities are creation times: rows made in one clock tick still get identities of their own.
TEST_F(DbTest, RowsMadeInOneClockTickGetIdentitiesOfTheirOwn) {
    // No time passes on purpose between these calls. If the bare clock reading were the identity,
    // rows could share a PID and the distinct count would fall below 4.
    for (int i = 0; i < 4; ++i) db->addpat();
    // The records are added directly and not through the dialog. The join below expects neither
    // their MID nor their PID to meet the PID of a patient.
    db->addrec();
    db->addrec();
    EXPECT_EQ(count(rows("SELECT COUNT(DISTINCT PID) FROM Patient")), "4");
    EXPECT_EQ(count(rows("SELECT COUNT(DISTINCT MID) FROM Record")), "2");
    // No record identity and no record's own reading equals a patient's.
    EXPECT_EQ(
        count(
            rows("SELECT COUNT(*) FROM Record r JOIN Patient p ON r.MID = p.PID OR r.PID = p.PID")),
        "0");
}

// Identities whose shortest texts SQLite's own number reading turns into the neighbouring
// double: the records still show under their patient, and a confirmed record keeps them exactly.
TEST_F(DbTest, IdentitiesSqliteReadsOneStepOffAsTextsStayExact) {
    // These times are picked for their rounding, so changing them can make the test pass without
    // testing anything. They are bound as doubles below, because writing them into the SQL text
    // would bring in the very rounding under test.
    const double pid = encodeDateTime({2026, 12, 19, 1, 9, 42, 415});
    const double mid = encodeDateTime({2026, 12, 19, 3, 5, 52, 442});
    exec("INSERT INTO Patient VALUES (?1, 'A1', 'Anna', '', 'f', '', 'd1', 0)", {pid});
    exec("INSERT INTO Record VALUES (?1, 'one', '', '', 4, ?2, 'd1', 'M1')", {mid, pid});
    const int32_t loaded = dialog(false, [&] {
        // The record list is filtered by the PID of the current patient. A PID that went through
        // text would miss by one step and leave the list empty.
        ASSERT_EQ(db->tabRec.RecordCount(), 1);
        EXPECT_EQ(db->tabRec.FieldText("MIdent"), "one");
        tab().b_select->Click();
    });
    ASSERT_EQ(loaded, 0);
    // EXPECT_EQ on doubles allows no tolerance, so even the neighbouring double fails here.
    EXPECT_EQ(PatDB->pactrec->MID, mid);
    EXPECT_EQ(PatDB->pactpat->PID, pid);
    // The second round lets the program write a record of its own under the same patient, which
    // tests the storing side after the reading side.
    const int32_t started = dialog(true, [&] {
        EXPECT_EQ(db->tabRec.FieldText("Path"), c_trxdb::tempid);
        tab().b_select->Click();
        edit().b_start->Click();
    });
    ASSERT_EQ(started, 0);
    const r_record& r = *PatDB->pactrec;
    EXPECT_EQ(r.PID, pid);
    // The inserted record and the new one make 2. A PID changed by one step while storing would
    // leave only 1.
    EXPECT_EQ(count(rows("SELECT count(*) FROM Record WHERE PID = ?1", {pid})), "2");
    EXPECT_EQ(count(rows("SELECT count(*) FROM Record WHERE MID = ?1 AND PID = ?2", {r.MID, pid})),
              "1");
}

TEST_F(DbTest, TheTemporaryRecordFollowsThePatientAndGoesOnCancel) {
    // Fractions such as .25 and .5 are exact in binary, so these identities can stand in the SQL
    // text and still compare equal.
    exec("INSERT INTO Patient VALUES (45000.25, 'A1', 'Anna', '', 'f', '', 'd1', 0)");
    exec("INSERT INTO Patient VALUES (45001.25, 'B2', 'Bert', '', 'm', '', 'd2', 0)");
    exec("INSERT INTO Record VALUES (45001.5, 'first', '', '', 4, 45001.25, 'd2', 'M1')");
    std::set<std::string> owners;
    const int32_t result = dialog(true, [&] {
        // Going to the second patient and back shows that the temporary record moves both ways and
        // is not left behind under the patient visited before.
        for (int row : {0, 1, 0}) {
            db->tabPat.MoveTo(row);
            // Lets queued work run before the record table is read, so that the checks see the
            // state after the move.
            ui::Application::ProcessMessages();
            ASSERT_GE(db->tabRec.RecNo(), 0);
            EXPECT_EQ(db->tabRec.FieldText("Path"), c_trxdb::tempid);
            // PID and DID must both follow the patient. A record with only one of them changed
            // would belong to two patients at once.
            EXPECT_EQ(db->tabRec.FieldText("PID"), db->tabPat.FieldText("PID"));
            EXPECT_EQ(db->tabRec.FieldText("DID"), db->tabPat.FieldText("DID"));
            owners.insert(db->tabPat.FieldText("Name"));
        }
        // The loop ends on row 0. Under Bert the count would be 2, his stored record and the
        // temporary one.
        EXPECT_EQ(db->tabRec.RecordCount(), 1);  // Anna has only the temporary one
        // "Back" from the record view keeps it.
        tab().b_select->Click();
        edit().b_back->Click();
        EXPECT_TRUE(tab().Visible());
        EXPECT_EQ(count(rows("SELECT count(*) FROM Record WHERE Path = ?1", {c_trxdb::tempid})),
                  "1");
        tab().b_cancel->Click();
    });
    EXPECT_EQ(result, 11);
    // Proves that MoveTo really changed the row. Without this, a loop that stayed on one patient
    // would pass the comparisons above.
    EXPECT_EQ(owners, (std::set<std::string>{"Anna", "Bert"}));
    EXPECT_EQ(count(rows("SELECT count(*) FROM Record WHERE Path = ?1", {c_trxdb::tempid})), "0");
    // Only the temporary record goes on cancel; the record inserted for Bert is the one that
    // remains.
    EXPECT_EQ(count(rows("SELECT count(*) FROM Record")), "1");
    EXPECT_EQ(c_trxdb::errortxt(result), "11: Database: Cancel starting");
}

TEST_F(DbTest, LoadGivesTheChosenRecordOr14WithoutOne) {
    exec("INSERT INTO Patient VALUES (45000.25, 'A1', 'Anna', '', 'f', '', 'd1', 0)");
    // A double click on the patient list chooses like b_select. With no record under Anna there is
    // nothing to load, which gives 14 and not the 10 of a cancel.
    EXPECT_EQ(dialog(false, [&] { tab().dbg_pat->OnDblClick(tab().dbg_pat); }), 14);
    exec("INSERT INTO Record VALUES (45000.5, 'one', 'obs', 'n', 4, 45000.25, 'd1', 'M1')");
    exec("INSERT INTO Record VALUES (45000.75, 'two', 'obs', 'n', 4, 45000.25, 'd1', 'M2')");
    const int32_t result = dialog(false, [&] {
        EXPECT_EQ(tab().b_select->Caption(), "Load\r\nMeasurement");
        EXPECT_EQ(tab().fsprungweite, 4);
        EXPECT_EQ(db->tabRec.FieldText("MIdent"), "one");  // the row of the last dialog's end
        // The second click has no row left to go to and must stay on "two". If it wrapped round,
        // the next check would find "one".
        tab().b_recdown->Click();
        tab().b_recdown->Click();
        EXPECT_EQ(db->tabRec.FieldText("MIdent"), "two");
        tab().b_recup->Click();
        tab().b_select->Click();
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(PatDB->pactrec->ident, "one");
    EXPECT_EQ(PatDB->pactpat->Name, "Anna");
    EXPECT_EQ(PatDB->readstr(5), datadir() + "M1");
    // Cancelling in load mode gives 10, while cancelling a start gives 11, so a caller can tell
    // the two apart.
    EXPECT_EQ(dialog(false, [&] { tab().b_cancel->Click(); }), 10);
}

TEST_F(DbTest, TheLastPatientStaysInNewModeAndGoesInLoadMode) {
    exec("INSERT INTO Patient VALUES (45000.25, 'A1', 'Anna', '', 'f', '', 'd1', 0)");
    // Answers the message that refuses the deletion. It is queued first because the box comes up
    // inside the click on b_patdel.
    answer(ui::mrOk);
    EXPECT_EQ(dialog(true,
                     [&] {
                         tab().b_patdel->Click();
                         EXPECT_EQ(db->tabPat.RecordCount(), 1);
                         tab().b_cancel->Click();
                     }),
              11);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("Delete last patient not posssible while starting a measurement"),
              std::string::npos);
    // The patient gets a record and a data file, so that the deletion has something to take along
    // in both places.
    exec("INSERT INTO Record VALUES (45000.5, 'one', '', '', 4, 45000.25, 'd1', 'M1')");
    touch("M1.trx");
    answer(ui::mrYes);
    EXPECT_EQ(dialog(false,
                     [&] {
                         tab().b_patdel->Click();
                         tab().b_cancel->Click();
                     }),
              10);
    // shown() goes on collecting over both dialogs: entry 0 is the refusal from new mode, entry 1
    // this question.
    EXPECT_NE(shown().at(1).find("Delete this Patient from database"), std::string::npos);
    EXPECT_EQ(count(rows("SELECT count(*) FROM Patient")), "0");
    EXPECT_EQ(count(rows("SELECT count(*) FROM Record")), "0");
    EXPECT_FALSE(exists("M1.trx"));
}

// Checks the mark in both tables after each click, since marking a record changes its patient and
// marking a patient changes its records.
TEST_F(DbTest, MarkingARecordMarksItsPatientAndBack) {
    exec("INSERT INTO Patient VALUES (45000.25, 'A1', 'Anna', '', 'f', '', 'd1', 0)");
    exec("INSERT INTO Record VALUES (45000.5, 'one', '', '', 4, 45000.25, 'd1', 'M1')");
    exec("INSERT INTO Record VALUES (45000.75, 'two', '', '', 4, 45000.25, 'd1', 'M2')");
    // Reads the State texts and reports bit 3, the mark, for each row. An inserted 4 reads as
    // unmarked; setting the mark makes it 12, and clearing it must give 4 again.
    const auto marked = [&](const std::string& sql) {
        std::vector<bool> v;
        for (const auto& row : rows(sql).rows)
            v.push_back(o_int2bit::getbit(uint32_t(std::stoul(*row[0])), 3));
        return v;
    };
    dialog(false, [&] {
        // Switches the same table window to its archive mode: the mark buttons appear and the
        // buttons for adding give way until b_archback.
        tab().b_archive->Click();
        db->tabRec.Last();
        EXPECT_TRUE(tab().b_recmark->Visible());
        EXPECT_FALSE(tab().b_patadd->Visible());
        tab().b_recmark->Click();
        EXPECT_EQ(tab().b_recmark->Caption(), "Deselect");
        EXPECT_TRUE(tab().b_patmark->Down());
        EXPECT_EQ(marked("SELECT State FROM Patient"), std::vector<bool>{true});
        EXPECT_EQ(marked("SELECT State FROM Record ORDER BY MID"),
                  (std::vector<bool>{false, true}));
        // "two" was the only marked record, so taking its mark away takes the patient's mark away
        // too.
        tab().b_recmark->Click();
        EXPECT_FALSE(tab().b_patmark->Down());
        EXPECT_EQ(marked("SELECT State FROM Patient"), std::vector<bool>{false});
        // From the patient's side the mark spreads to both records, including "one", which was
        // never marked by itself.
        tab().b_patmark->Click();
        EXPECT_EQ(marked("SELECT State FROM Record ORDER BY MID"), (std::vector<bool>{true, true}));
        // Everything is marked before these two clicks and nothing after them. The state between
        // the clicks is not checked.
        tab().b_patmarkall->Click();
        tab().b_patmarkall->Click();
        EXPECT_EQ(marked("SELECT State FROM Record ORDER BY MID"),
                  (std::vector<bool>{false, false}));
        tab().b_archback->Click();
        EXPECT_TRUE(tab().b_patadd->Visible());
        tab().b_cancel->Click();
    });
    // Other bits stay.
    EXPECT_EQ(count(rows("SELECT min(State) FROM Record")), "4");
}

TEST_F(DbTest, DeletingARecordTakesOnlyItsOwnFilesAndRefusesForeignPaths) {
    exec("INSERT INTO Patient VALUES (45000.25, 'A1', 'Anna', '', 'f', '', 'd1', 0)");
    exec("INSERT INTO Record VALUES (45000.5, 'one', '', '', 4, 45000.25, 'd1', 'M1')");
    exec(
        "INSERT INTO Record VALUES (45000.6, 'bad', '', '', 4, 45000.25, 'd1', '../Database/TRX')");
    exec("INSERT INTO Record VALUES (45000.7, 'empty', '', '', 4, 45000.25, 'd1', '')");
    // A plain match on names beginning with "M1" would take all five files. M11.rawvo3 belongs to
    // the record M1, while M12.trx and M1x.trx only share its first letters and must stay.
    for (const char* f : {"M1.trx", "M1.trx.tc", "M11.rawvo3", "M12.trx", "M1x.trx"}) touch(f);
    // One answer for each click on b_recdel, used in this order: the first keeps the record, the
    // other three let the rows go.
    answer(ui::mrNo);
    answer(ui::mrYes);
    answer(ui::mrYes);
    answer(ui::mrYes);
    dialog(false, [&] {
        db->tabRec.First();
        tab().b_recdel->Click();  // No: nothing goes
        EXPECT_EQ(db->tabRec.RecordCount(), 3);
        tab().b_recdel->Click();
        EXPECT_EQ(db->tabRec.RecordCount(), 2);
        // After a deletion the next record becomes the current one, so the repeated clicks below
        // work down the list without a move between them.
        EXPECT_EQ(db->tabRec.FieldText("MIdent"), "bad");
        tab().b_recdel->Click();
        tab().b_recdel->Click();
        EXPECT_TRUE(db->tabRec.IsEmpty());
        tab().b_cancel->Click();
    });
    EXPECT_NE(
        shown().at(0).find("Delete this measurement from Database and also all the saved data?"),
        std::string::npos);
    for (const char* f : {"M1.trx", "M1.trx.tc", "M11.rawvo3"}) EXPECT_FALSE(exists(f)) << f;
    for (const char* f : {"M12.trx", "M1x.trx"}) EXPECT_TRUE(exists(f)) << f;
    // The row with the path leading out of the data directory is gone by now, yet its deletion
    // must not have reached the database file.
    EXPECT_TRUE(fs::exists(dbfile()));
    // A path that is no plain name forms no file name.
    PatDB->pactrec->path = "../Database/TRX";
    EXPECT_EQ(PatDB->readstr(5), "");
    PatDB->pactrec->path = "";
    EXPECT_EQ(PatDB->readstr(5), "");
}

TEST_F(DbTest, PatientTextsAreStoredAsTypedThroughTheEditForm) {
    // Holds both kinds of quote and a complete second statement. If it were read as SQL, the
    // patient table would be emptied.
    const std::string name = "O'Hara \"Jr\"'); DELETE FROM Patient; --";
    const int32_t result = dialog(true, [&] {
        tab().b_edit->Click();
        // b_edit opens the same form as b_select but with the patient panel, so the record panel
        // and the start button are hidden.
        EXPECT_TRUE(edit().p_pat->Visible());
        EXPECT_FALSE(edit().p_rec->Visible());
        EXPECT_FALSE(edit().b_start->Visible());
        edit().fr_name->DBEdit->UserSetText("");
        // The keyboard types into its Target, so this has to be set before the first Press.
        edit().keyboard->Target = edit().fr_name->DBEdit;
        for (char c : std::string("AB")) edit().keyboard->Press(std::string(1, c));
        // The long name is added to what the keys produced. "AB" at the front of the stored name
        // therefore proves that the key presses arrived.
        edit().fr_name->DBEdit->UserSetText(edit().fr_name->DBEdit->Text() + name);
        // Leaving the patient panel stores the text and returns to the table; only from there does
        // b_select lead to the start button.
        edit().b_back->Click();
        tab().b_select->Click();
        edit().b_start->Click();
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(PatDB->pactpat->Name, "AB" + name);
    EXPECT_EQ(count(rows("SELECT Name FROM Patient")), "AB" + name);
}

TEST_F(DbTest, PagingStopsAtTheEndsAndATitleClickSortsByItsColumn) {
    const char* names[] = {"Carl", "anna", "Bert", "Dora", "Emil", "Fritz"};
    for (int i = 0; i < 6; ++i)
        exec("INSERT INTO Patient VALUES (?1, '', ?2, '', '', '', '', 0)",
             {45000.25 + i, std::string(names[i])});
    dialog(false, [&] {
        db->tabPat.First();
        tab().b_patdown->Click();
        // A page is four rows here: from 0 to 4, then 8 is held at the last row, 5. Going up gives
        // 1 and then stops at 0.
        EXPECT_EQ(db->tabPat.RecNo(), 4);
        tab().b_patdown->Click();
        EXPECT_EQ(db->tabPat.RecNo(), 5);
        tab().b_patup->Click();
        tab().b_patup->Click();
        EXPECT_EQ(db->tabPat.RecNo(), 0);
        // "Name" by its place in the table's columns; a second click turns the order.
        db->title_click(tab().dbg_pat, db->tabPat.FieldIndex("Name"));
        // Capitals sort before small letters, so "anna" comes last in rising order and first after
        // the second click.
        EXPECT_EQ(db->tabPat.Cell(0, 2), "Bert");
        EXPECT_EQ(db->tabPat.Cell(5, 2), "anna");
        db->title_click(tab().dbg_pat, db->tabPat.FieldIndex("Name"));
        EXPECT_EQ(db->tabPat.Cell(0, 2), "anna");
        db->title_click(tab().dbg_pat, 99);  // no such column: the order stays
        EXPECT_EQ(db->tabPat.Cell(0, 2), "anna");
        // A width of 0 hides a column while it stays in the table, so the column numbers used
        // above do not shift.
        EXPECT_EQ(tab().dbg_pat->ColWidths(6), 0);  // DID and State hidden
        EXPECT_EQ(tab().dbg_pat->ColWidths(2), 300);
        EXPECT_EQ(tab().dbg_rec->ColWidths(3), 600);
        EXPECT_EQ(tab().dbg_rec->ColWidths(7), 0);
        tab().b_cancel->Click();
    });
}

TEST_F(DbTest, APatientTypedWhileAnotherProgramHoldsTheDatabaseIsKeptAndStoredOnRetry) {
    const std::string inUse =
        "The database is in use by another program: nothing was stored.\r\nWhat you typed is "
        "kept.\r\nTry again?";
    // Declared outside the callback because the handler set below refers to it, to asked and to
    // inUse while the dialog is still running.
    std::unique_ptr<Holder> holder;
    size_t asked = 0;
    const int32_t result = dialog(false, [&] {
        tab().b_patadd->Click();
        ASSERT_TRUE(edit().Visible());
        edit().fr_name->DBEdit->UserSetText("Berta Typed");
        holder = std::make_unique<Holder>(dbfile());
        // Without a lock really held, the save would simply succeed and the checks below would say
        // nothing about waiting.
        ASSERT_TRUE(holder->held());
        // Back while the database is held: told so, given up; the view and the text stay.
        answer(ui::mrCancel);
        edit().b_back->Click();
        ASSERT_FALSE(shown().empty());
        EXPECT_EQ(shown().back(), inUse);
        EXPECT_TRUE(edit().Visible());
        EXPECT_FALSE(tab().Visible());
        EXPECT_EQ(edit().fr_name->DBEdit->Text(), "Berta Typed");
        // Back again, and "Retry" once the other program has let go: stored.
        ui::Responder::SetHandler(
            [&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                // Answers only the question under test and passes over other boxes, so that these
                // are not counted or retried by mistake.
                if (r.text != inUse) return std::nullopt;
                ++asked;
                // The lock must go before Retry is returned. Otherwise the new attempt would meet
                // it again and ask once more.
                holder->let_go();
                return ui::DialogAnswer::Result(ui::mrRetry);
            });
        edit().b_back->Click();
        EXPECT_TRUE(tab().Visible());
    });
    (void)result;
    // Exactly one question means that the first retry stored the text.
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(count(rows("SELECT count(*) FROM Patient WHERE Name = 'Berta Typed'")), "1");
}

// While the other program holds the database the wait has its window from the first half
// second on, and the question comes in its place, not on top of it.
TEST_F(DbTest, AWaitForTheDatabaseHasItsWaitWindowBeforeTheQuestion) {
    std::unique_ptr<omessage_tool> own;
    // The wait window belongs to a shared tool. One is made here only if none exists yet, and own
    // remembers that it has to be taken away again.
    if (!mvtools::omessage) {
        own = std::make_unique<omessage_tool>();
        mvtools::omessage = own.get();
    }
    std::unique_ptr<Holder> holder;
    // The starting values are the failing ones, so a handler that is never called cannot pass the
    // test.
    bool asked = false, signed_ = false, stacked = true;
    dialog(false, [&] {
        tab().b_patadd->Click();
        ASSERT_TRUE(edit().Visible());
        edit().fr_name->DBEdit->UserSetText("Berta Typed");
        holder = std::make_unique<Holder>(dbfile());
        ASSERT_TRUE(holder->held());
        ui::Responder::SetHandler(
            [&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.text.rfind("The database is in use by another program", 0) != 0)
                    return std::nullopt;
                asked = true;
                // The window is looked at while the question is being asked, the only moment that
                // shows whether it had been made and whether it is already hidden.
                const Tf_mymessage* w = mvtools::omessage->fmymessage;
                signed_ =
                    w && w->ltxt == "The database is in use by another program\rwaiting for it";
                stacked = mvtools::omessage->visible();
                return ui::DialogAnswer::Result(ui::mrCancel);
            });
        edit().b_back->Click();
        EXPECT_TRUE(edit().Visible());
        // Lets the lock go while the dialog is still open, so that closing it does not have to
        // wait for the database.
        holder->let_go();
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(signed_) << "no wait window while the database was waited for";
    EXPECT_FALSE(stacked) << "the wait window stayed under the question";
    // The shared pointer is cleared before own destroys the tool; otherwise it would point to a
    // dead object in the tests that follow.
    if (own) mvtools::omessage = nullptr;
}

// A FIFO where SQLite keeps the database's journal: the open is refused with a text that names
// it, and a write of an open database fails instead of waiting for a reader that never comes.
TEST(DbOpen, AFifoAtTheJournalIsRefusedByNameAndHoldsNothing) {
    TempDir dir;
    // SQLite forms the journal's name by adding "-journal" to the name of the database file, so
    // this is the exact place it would open.
    const std::string file = dir.file("TRX.rdb"), journal = file + "-journal";
    writeSchema(file);
    {
        // The inner block closes this connection before the FIFO is made, so SQLite has finished
        // with its own journal by then.
        sqldb::Database db(file, sqldb::OpenMode::ReadWrite);
        db.execute("INSERT INTO Patient (PID, Name) VALUES (1, 'Anna')");
        db.execute("INSERT INTO Record (MID, PID) VALUES (2, 1)");
    }
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    c_trxdb db;
    PatDB = &db;
    EXPECT_EQ(db.init(file, dir.file("Data"), dir.file("Archives")), 16);
    EXPECT_FALSE(db.is_init());
    // errortxt is called without an object and still names the journal, so the text is checked
    // before another init can change it.
    EXPECT_EQ(c_trxdb::errortxt(16), "16: Database refused: not a plain file: " + journal);
    fs::remove(journal);
    // The same object can be opened again after a refusal once the cause is gone.
    ASSERT_EQ(db.init(file, dir.file("Data"), dir.file("Archives")), 0);
    // Planted while the program runs: the next write fails and stores nothing.
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    EXPECT_FALSE(db.delrec(2));
    // The FIFO has to go before the check below opens the file, or that open would meet it as
    // well.
    fs::remove(journal);
    PatDB = nullptr;
    sqldb::Database check(file, sqldb::OpenMode::ReadOnly);
    // The record with MID 2 is still there, so the false from delrec means that nothing was
    // deleted.
    EXPECT_EQ(check.scalar("SELECT count(*) FROM Record").value_or(""), "1");
}

// Each case adds one object to a good schema and expects code 15. The third trigger does nothing
// harmful and has an innocent name, so it is its presence that counts.
TEST(DbOpen, AFileWithTriggersOrViewsTheProgramDoesNotMakeIsRefused) {
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"a trigger", "CREATE TRIGGER wipe AFTER INSERT ON Record BEGIN DELETE FROM Patient; END"},
        {"a view", "CREATE VIEW everyone AS SELECT Name FROM Patient"},
        {"a temporary-looking trigger",
         "CREATE TRIGGER t_tmp BEFORE UPDATE ON Patient BEGIN SELECT 1; END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the trigger or view of one case out of the next.
        TempDir dir;
        const std::string file = dir.file("TRX.rdb");
        writeSchema(file);
        {
            sqldb::Database db(file, sqldb::OpenMode::ReadWrite);
            db.execute("INSERT INTO Patient (PID, Name) VALUES (1, 'Anna')");
            db.executeScript(c.sql);
        }
        c_trxdb db;
        PatDB = &db;
        EXPECT_EQ(db.init(file, dir.file("Data"), dir.file("Archives")), 15);
        EXPECT_EQ(db.init_result, 15);
        EXPECT_FALSE(db.is_init());
        EXPECT_EQ(
            c_trxdb::errortxt(15),
            "15: Database refused: the file holds triggers or views this program does not make: " +
                file);
        PatDB = nullptr;
        // Opened separately to see what the refused init left behind. With the first trigger, a
        // single insert into Record would have emptied Patient and given "0".
        sqldb::Database check(file, sqldb::OpenMode::ReadOnly);
        EXPECT_EQ(check.scalar("SELECT count(*) FROM Patient").value_or(""), "1");
    }
    // The program's own schema opens.
    TempDir dir;
    // The counterpart to the cases: without it, an init that refused every file would pass too.
    writeSchema(dir.file("TRX.rdb"));
    c_trxdb db;
    EXPECT_EQ(db.init(dir.file("TRX.rdb"), dir.file("Data"), dir.file("Archives")), 0);
}
