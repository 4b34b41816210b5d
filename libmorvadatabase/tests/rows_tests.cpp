// Rows made, numbered, found, painted and deleted, as the browser and the row exports do it.
#include <fstream>

#include "dbl_module.h"
#include "dbl_test.h"

using namespace dbltest;

// Nothing is added to Host, so there is no standing handler: dialogs are answered by what a test
// pushes, or by the default answer.
struct Rows : Host {};

// DBL_InsertRecord takes the patient's largest number plus one, DBL_CreateRecord the largest
// number itself. Without records that gives 1 and 0.
TEST_F(Rows, RecordNumbersFollowTheLargestNumberOfThePatient) {
    // The numbers compare as integers: {"10", "9"} gives 11, where a text comparison would find
    // "9" the largest and give 10. A text that is no number, like "x", does not count, so {"x",
    // "3"} gives 4.
    const struct {
        std::vector<std::string> numbers;
        std::string inserted, created;
    } cases[] = {{{}, "1", "0"},
                 {{"7"}, "8", "7"},
                 {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "10", "9"},
                 {{"10", "9"}, "11", "10"},
                 {{"x", "3"}, "4", "3"}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string pid = "P" + std::to_string(++n);
        SCOPED_TRACE(pid);
        // Only the patients are cleared, which makes the new one the current one. Records of
        // earlier cases stay, so P5 getting 4 although P4 still has a 10 shows that numbering goes
        // by patient.
        db->execute("DELETE FROM Patient");
        AddPatient(pid, "Anna");
        for (size_t i = 0; i < c.numbers.size(); ++i)
            AddRecord(pid, pid + "M" + std::to_string(i), c.numbers[i]);
        // Init runs once, when the first patient is in place; later cases reuse the initialised
        // library and only refresh it.
        if (n == 1) Init();
        Dlg().tabPat.Refresh();  // rows written behind the library's back
        DBL_InsertRecord();
        EXPECT_EQ(
            Scalar("SELECT NUMBER FROM Record WHERE PID = ? ORDER BY rowid DESC LIMIT 1", {pid}),
            c.inserted);
        EXPECT_EQ(
            Scalar("SELECT EXPORT FROM Record WHERE PID = ? ORDER BY rowid DESC LIMIT 1", {pid}),
            "-1");
        // The inserted row has to go first, or it would raise the largest number: for {"7"} the
        // row with 8 would turn the expected 7 into 8.
        db->execute("DELETE FROM Record WHERE EXPORT = '-1'");
        DBL_CreateRecord(pid, "HOSTMID" + pid);
        EXPECT_EQ(Scalar("SELECT NUMBER FROM Record WHERE MID = ?", {"HOSTMID" + pid}), c.created);
        // The path has no extension; for the second case it ends in "P2_HOSTMIDP2".
        EXPECT_EQ(Scalar("SELECT PATH FROM Record WHERE MID = ?", {"HOSTMID" + pid}),
                  source.string() + "/" + pid + "_HOSTMID" + pid);
    }
    // Online, with the numbers sorted as texts ("9" after "10"), the row returned is the new one.
    db->execute("DELETE FROM Patient");
    db->execute("DELETE FROM Record");
    AddPatient("P9", "Anna");
    for (int i = 1; i <= 10; ++i) AddRecord("P9", "M" + std::to_string(i), std::to_string(i));
    Dlg().tabPat.Refresh();
    const auto row = Explore(true, [](TRvSQLiteViewDlg& d) { d.btnDBOK.Click(); });
    // A returned row is the 7 patient columns followed by the 9 record columns, 16 in all. Index 7
    // is thus the record's EXPORT and 9 its NUMBER.
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row[9], "11");
    EXPECT_EQ(row[7], "-1");
}

TEST_F(Rows, MadeIdentifiersAreNeverTakenTwice) {
    AddPatient("P1", "Anna");
    Init();
    for (int i = 0; i < 3; ++i) DBL_InsertRecord();  // within a second or two
    EXPECT_EQ(Scalar("SELECT count(DISTINCT MID) FROM Record"), "3");
    const std::string mid = Scalar("SELECT MID FROM Record LIMIT 1");
    // 20 characters is exactly the width of the MID field in the measurement file header.
    EXPECT_EQ(mid.size(), 20u);
    EXPECT_EQ(mid.substr(0, 3), "MID");
    // Two clicks in a row normally fall into the same second, so the time in the PID alone could
    // not keep the two apart.
    Explore(false, [](TRvSQLiteViewDlg& d) {
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_Insert.Click();
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_Insert.Click();
        d.btnDBOK.Click();
    });
    EXPECT_EQ(Scalar("SELECT count(DISTINCT PID) FROM Patient"), "3");
    const std::string pid = Scalar("SELECT PID FROM Patient WHERE EXPORT = '-1' LIMIT 1");
    // The length is asserted because the search from position 20 finds nothing in a shorter text
    // and would pass.
    ASSERT_EQ(pid.size(), 28u);
    EXPECT_EQ(pid.substr(0, 3), "PID");
    // "PID" and the date and time take 20 characters; the 8 after them are hexadecimal digits.
    EXPECT_EQ(pid.find_first_not_of("0123456789ABCDEF", 20), std::string::npos);
    EXPECT_EQ(Scalar("SELECT NAME FROM Patient WHERE PID = ?", {pid}).substr(0, 5), "name ");
    EXPECT_EQ(Scalar("SELECT length(DATEBIRTH) FROM Patient WHERE PID = ?", {pid}), "8");
}

// Online there is one new record at a time, and it moves with the selected patient until OK is
// clicked.
TEST_F(Rows, OnlineTheNewRecordFollowsThePatientChosen) {
    AddPatient("P1", "Anna");
    AddPatient("P2", "Bert");
    Init();
    const auto row = Explore(true, [&](TRvSQLiteViewDlg& d) {
        // Opening the browser has already made the record, for Bert as the last patient.
        EXPECT_EQ(Count(record, "PID = 'P2' AND EXPORT = '-1'"), 1);
        // Column 2 is the name. Grid row 0 is the heading, so row 1 is the first patient.
        d.GridPat.UserSelectCell(2, 1);  // Anna
        // Counted over all patients: the record made for Bert is gone, not just joined by one for
        // Anna.
        EXPECT_EQ(Count(record, "EXPORT = '-1'"), 1);
        EXPECT_EQ(Count(record, "PID = 'P1' AND EXPORT = '-1'"), 1);
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_Next.Click();  // back to Bert
        EXPECT_EQ(Count(record, "PID = 'P2' AND EXPORT = '-1'"), 1);
        EXPECT_EQ(Count(record, "EXPORT = '-1'"), 1);
        d.btnDBOK.Click();
    });
    EXPECT_EQ(row[1], "P2");
    EXPECT_EQ(Count(record), 1);
}

// The callback takes its own count of rows and files at the moment it is called, which is how the
// order of the three steps is checked.
TEST_F(Rows, DeletingAPatientRemovesItsFilesThenTellsTheHostThenItsRows) {
    AddPatient("P1", "Anna");
    AddPatient("P2", "Bert");
    for (const char* mid : {"M1", "M2", "M3"}) AddRecord("P2", mid, "1");
    AddRecord("P1", "M1", "1");  // another patient's record of the same MID
    // Four of these belong to records of P2, whatever their extension. P1_M1.rvdf shares only the
    // MID, and P2_X.rvdf has the PID but no record.
    for (const char* f :
         {"P2_M1.rvdf", "P2_M1.rawvo", "P2_M2.rvdf", "P2_M3.txt", "P1_M1.rvdf", "P2_X.rvdf"})
        std::ofstream(source / f) << "x";
    Init();
    struct Call {
        int event;
        std::string pid, mid;
        int rows, files;
    };
    // The callback is a plain function pointer, so its lambda can capture nothing and reaches the
    // test through statics. They outlive a test and are therefore cleared at the start.
    static std::vector<Call> calls;
    static Host* self;
    calls.clear();
    self = this;
    DBL_FileHandleCallback([](int event, const char* pid, const char* mid) {
        int files = 0;
        // The second character tells the patients apart: '2' for files of P2.
        for (auto& e : fs::directory_iterator(self->source))
            files += e.path().filename().string()[1] == '2';
        calls.push_back({event, pid, mid, self->Count("Record", "PID = 'P2'"), files});
    });
    Explore(false, [](TRvSQLiteViewDlg& d) {
        d.tabPat.MoveTo(1);
        // Answers are pushed before the click because the question is shown inside it. The No
        // comes first and must leave everything in place, so only one call may arrive in the end.
        ui::Responder::PushResult(ui::mrNo);
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_Delete.Click();
        ui::Responder::PushResult(ui::mrYes);
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_Delete.Click();
        // Cancel does not bring the rows back; the deletion took effect at the click.
        d.btnDBCancel.Click();
    });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, 1);
    EXPECT_EQ(calls[0].pid, "P2");
    // One call with "*" stands for all records of the patient, instead of one call for each.
    EXPECT_EQ(calls[0].mid, "*");
    EXPECT_EQ(calls[0].rows, 3);   // the rows were still there
    EXPECT_EQ(calls[0].files, 1);  // P2_X.rvdf belongs to no record of P2
    EXPECT_EQ(Count(patient), 1);
    EXPECT_EQ(Count(record), 1);
    EXPECT_TRUE(fs::exists(source / "P1_M1.rvdf"));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].request.text, "Delete the selected patient and its ALL measurements?");
    // self points to this fixture, which is destroyed after the test, so the callback must not
    // stay registered.
    DBL_FileHandleCallback(nullptr);
}

TEST_F(Rows, DeletingRecordsGoesByPatientAndRecordTogether) {
    AddPatient("P1", "Anna");
    AddPatient("P2", "Bert");
    AddRecord("P1", "M1", "1");
    AddRecord("P2", "M1", "1");
    AddRecord("P2", "M2", "2");
    std::ofstream(source / "P2_M1.rvdf") << "x";
    std::ofstream(source / "P1_M1.rvdf") << "x";
    Init();
    static std::vector<std::tuple<int, std::string, std::string>> calls;
    calls.clear();
    DBL_FileHandleCallback(
        [](int e, const char* p, const char* m) { calls.emplace_back(e, p, m); });
    Explore(false, [](TRvSQLiteViewDlg& d) {
        d.tabPat.MoveTo(1);
        // The first record of Bert is M1, the MID that Anna has as well.
        d.tabRec.First();
        ui::Responder::PushResult(ui::mrYes);
        d.RvdbCtrlBtns_Rec.DBCtrlBtn_Delete.Click();
        d.btnDBCancel.Click();
    });
    // Event 2 reports a deleted record with its MID, where event 1 reported a whole patient.
    EXPECT_EQ(calls, (decltype(calls){{2, "P2", "M1"}}));
    EXPECT_EQ(Boxes().back().request.text, "Delete the selected measurement??");
    EXPECT_FALSE(fs::exists(source / "P2_M1.rvdf"));
    EXPECT_TRUE(fs::exists(source / "P1_M1.rvdf"));
    EXPECT_EQ(Count(record, "MID = 'M1'"), 1);  // P1's record of the same MID stays

    // The last record of the current patient, without its files; "*" for the patient.
    calls.clear();
    DBL_DeleteLastRecord(0);
    EXPECT_EQ(calls, (decltype(calls){{2, "*", "M2"}}));
    EXPECT_EQ(Count(record, "PID = 'P2'"), 0);
    // Without a record nothing is deleted and nobody is called.
    calls.clear();
    Dlg().tabRec.Refresh();
    DBL_DeleteLastRecord(0);
    EXPECT_TRUE(calls.empty());
    // What is left is P1's record, which does not belong to the current patient and so is not
    // taken as the last one.
    EXPECT_EQ(Count(record), 1);
    DBL_FileHandleCallback(nullptr);
}

// The text typed is the start of a pattern compared with several columns. It is bound as a value,
// so quotes have no effect on the statement, but "%" and "_" keep their meaning as wildcards.
TEST_F(Rows, SearchMatchesPrefixesOfSixColumnsAsBoundValues) {
    AddPatient("P1", "O'Brien");
    AddPatient("P2", "Olsen");
    AddPatient("P3", "meier");
    AddRecord("P3", "M1", "1");
    Init();
    Explore(false, [](TRvSQLiteViewDlg& d) {
        d.EditSearch.UserSetText("O'");
        // An assertion, because the check of the current patient means little unless exactly one
        // row was found.
        ASSERT_EQ(d.tabPat.RecordCount(), 1);
        EXPECT_EQ(d.CurrentPid, "P1");
        d.EditSearch.UserSetText("o");  // letters without regard to case
        EXPECT_EQ(d.tabPat.RecordCount(), 2);
        EXPECT_EQ(d.CurrentPid, "P2");        // the last of them
        d.EditSearch.UserSetText("ident m");  // the IDENT column
        EXPECT_EQ(d.tabPat.RecordCount(), 1);
        // The record table follows the patient found, here P3 with its single record.
        EXPECT_EQ(d.tabRec.RecordCount(), 1);
        // The text is looked up like any other. It matches no patient, which also empties the
        // records and the current PID.
        d.EditSearch.UserSetText("');DROP TABLE Patient;--");
        EXPECT_EQ(d.tabPat.RecordCount(), 0);
        EXPECT_EQ(d.tabRec.RecordCount(), 0);
        EXPECT_EQ(d.CurrentPid, "");
        d.EditSearch.UserSetText("");  // keeps the last statement
        EXPECT_EQ(d.tabPat.RecordCount(), 0);
        d.EditSearch.UserSetText("%");
        EXPECT_EQ(d.tabPat.RecordCount(), 3);
        // Any one character and then "l": only "Olsen" fits.
        d.EditSearch.UserSetText("_l");
        EXPECT_EQ(d.tabPat.RecordCount(), 1);
        d.btnDBCancel.Click();
    });
    EXPECT_EQ(Count(patient), 3);
}

TEST_F(Rows, HostRowsAndStatements) {
    AddPatient("P1", "Anna");
    Init();
    // The arguments are the 7 patient values and then the 9 record values, in column order. P1
    // exists already, so only the record is added and the name "x" is dropped.
    DBL_CreateNew("0", "P1", "x", "", "", "", "", "0", "M1", "1", "d", "o", "i", "n", "P1", "p");
    EXPECT_EQ(Count(patient), 1);
    EXPECT_EQ(Count(record, "MID = 'M1'"), 1);
    DBL_CreateNew("0", "P9", "Nina", "", "f", "", "", "0", "M2", "1", "d", "o", "i", "n", "P9",
                  "p");
    // An unknown PID adds both rows.
    EXPECT_EQ(Count(patient, "PID = 'P9' AND NAME = 'Nina'"), 1);
    EXPECT_EQ(Count(record, "MID = 'M2'"), 1);

    DBL_ExecSql("UPDATE Patient SET NAME = 'Changed' WHERE PID = 'P1'");
    EXPECT_EQ(Dlg().tabPat.Cell(0, 2), "Changed");  // refreshed
    // A failing statement does not throw into the host; the error text appears in a message box.
    DBL_ExecSql("this is no statement");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.caption, "libMorvaDatabase Exception");
    EXPECT_NE(Boxes()[0].request.text.find("syntax error"), std::string::npos);
    const auto last = DBL_GetLastRecord();
    ASSERT_EQ(last.size(), 16u);

    // Both tables get marks other than 0 behind the library's back, and DBL_DBDeinit must set all
    // of them back to 0.
    db->execute("UPDATE Patient SET EXPORT = '2'");
    db->execute("UPDATE Record SET EXPORT = '-1'");
    DBL_DBDeinit();
    EXPECT_EQ(Count(patient, "EXPORT <> '0'"), 0);
    EXPECT_EQ(Count(record, "EXPORT <> '0'"), 0);
}

// Patient marks 3, 2 and x and record marks 1 and -1 are drawn on a bitmap that keeps its drawing
// operations. Marks 3 and 1 give highlighted bold italic text, 2 highlighted plain text, and x and
// -1 plain black.
TEST_F(Rows, CellsArePaintedByTheirMark) {
    AddPatient("P1", "Anna", "3");
    AddPatient("P2", "Bert", "2");
    AddPatient("P3", "Carl", "x");
    AddRecord("P3", "M1", "1", "1");
    AddRecord("P3", "M2", "2", "-1");
    Init();
    // Written again after Init, so the cell is drawn with -1 whatever the initialisation left
    // there.
    db->execute("UPDATE Record SET EXPORT = '-1' WHERE MID = 'M2'");
    Dlg().tabRec.Refresh();
    const auto paint = [](TRvDBGrid& g, int row, ui::TGridDrawState state) {
        ui::TBitmap bmp;
        g.DrawCell(2, row, ui::Rect(0, 0, 100, 60), state, *bmp.Canvas().GetPainter());
        return bmp.Ops();
    };
    // Selection changes only the background. The selected record with mark 1 keeps the highlight
    // colour and the bold italic style.
    const struct {
        bool patient;
        int row;
        ui::TGridDrawState state;
        ui::TColor background, text;
        ui::TFontStyles style;
    } cases[] = {{true, 1, 0, ui::clWhite, ui::clHighlight, ui::fsBold | ui::fsItalic},
                 {true, 2, 0, ui::clWhite, ui::clHighlight, 0},
                 {true, 3, ui::gdSelected, ui::RGB(160, 160, 164), ui::clBlack, 0},
                 {false, 1, 0, ui::clWhite, ui::clHighlight, ui::fsBold | ui::fsItalic},
                 {false, 1, ui::gdSelected, ui::RGB(160, 160, 164), ui::clHighlight,
                  ui::fsBold | ui::fsItalic},
                 {false, 2, 0, ui::clWhite, ui::clBlack, 0}};
    // Both records belong to P3, the last patient, and the record grid shows only those of the
    // current one.
    Dlg().tabPat.Last();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.patient) + " row " + std::to_string(c.row));
        const auto ops = paint(c.patient ? Dlg().GridPat : Dlg().GridRec, c.row, c.state);
        // front() and back() need operations to exist, and the fill and the text must be two
        // different ones.
        ASSERT_GE(ops.size(), 2u);
        EXPECT_EQ(ops.front().kind, ui::CanvasOp::FillRect);
        EXPECT_EQ(ops.front().brushColor, c.background);
        EXPECT_EQ(ops.back().kind, ui::CanvasOp::TextRect);
        EXPECT_EQ(ops.back().fontColor, c.text);
        EXPECT_EQ(ops.back().fontStyle, c.style);
        EXPECT_EQ(ops.back().r.Top, 15);  // text 15 pixels below the cell's top
    }
}

// The position in the choice list is not the column number: entry 1, "Name", is patient column 2,
// and entry 2, "Observer", is record column 4. Columns count from 0, with EXPORT as the first.
TEST_F(Rows, SortingMapsTheChoiceToAColumn) {
    AddPatient("P1", "Zora");
    AddPatient("P2", "Anna");
    AddPatient("P3", "Mia");
    Init();
    auto& d = Dlg();
    d.PatSortColumnId.UserSelect(1);  // "Name"
    EXPECT_EQ(d.tabPat.SortColumn(), 2);
    EXPECT_EQ(d.tabPat.Cell(0, 2), "Anna");
    d.cbPatSortAscending.SetChecked(false);
    d.cbPatSortDescending.SetChecked(true);
    EXPECT_EQ(d.tabPat.Cell(0, 2), "Zora");
    // With neither direction checked the sorting is off, reported as column -1, and P1 comes first
    // again.
    d.cbPatSortDescending.SetChecked(false);
    EXPECT_EQ(d.tabPat.SortColumn(), -1);
    EXPECT_EQ(d.tabPat.Cell(0, 1), "P1");
    d.RecSortColumnId.UserSelect(2);  // "Observer"
    EXPECT_EQ(d.tabRec.SortColumn(), 4);
}
