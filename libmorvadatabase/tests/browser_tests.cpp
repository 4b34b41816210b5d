// The browser as a host drives it: modes, "Next" and "Back", keys, pages, layout file, write-back.
#include <cstring>
#include <fstream>

#include "dbl_module.h"
#include "dbl_test.h"
#include "inifiles.h"
#include "rvdf.h"
#include "sys.h"

using namespace dbltest;

// Runs the browser dialog through the DBL_ calls and checks the returned row, the dialog's
// controls, the tables and the files on disk. A test adds its extra rows, calls Init, and then
// opens the form with a callback that plays the user: Explore takes the callback directly, while
// the other explorer calls find it queued through ui::Responder. The dialog behind Dlg() and the
// values in dbl::State() outlive a single call, so several tests open the browser again to see
// what stays and what is reset. WriteBack adds a header file for one record, and Names swaps in
// table names full of SQL punctuation.
struct Browser : Host {
    void SetUp() override {
        Host::SetUp();
        // P1 stays without records and P2 gets two, so a count of 2 means "unchanged" in the tests
        // below. Positions are zero-based, which makes tabPat.MoveTo(1) land on P2 and
        // tabRec.Last() on M2.
        AddPatient("P1", "Anna");
        AddPatient("P2", "Bert");
        AddRecord("P2", "M1", "1");
        AddRecord("P2", "M2", "2");
    }
};

TEST_F(Browser, OnlineNextReturnsTheNewRecordAndConfirmsIt) {
    Init();
    std::vector<std::string> shownRow;
    const auto row = Explore(true, [&](TRvSQLiteViewDlg& d) {
        EXPECT_TRUE(d.btnDBOK.Enabled());
        EXPECT_FALSE(d.PanelRecGrid.Enabled());
        EXPECT_FALSE(d.btnDBImport.Visible());
        // In online mode the new record is already in the table while the form is open, marked
        // '-1' until "Next" confirms it.
        EXPECT_EQ(Count(record, "EXPORT = '-1'"), 1);
        d.btnDBOK.Click();
    });
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row[1], "P2");  // the last patient by PID
    // The row is a snapshot taken before the mark changes: it says "-1" here, while the table
    // already holds '0' for the same MID.
    EXPECT_EQ(row[7], "-1");  // collected before the confirmation
    EXPECT_EQ(row[8].substr(0, 3), "MID");
    // P2 already has records 1 and 2, so the new one gets number 3.
    EXPECT_EQ(row[9], "3");
    EXPECT_EQ(row[14], "P2");
    // The last text is a path built from the source folder, the PID and the new MID.
    EXPECT_EQ(row[15], source.string() + "/P2_" + row[8]);
    EXPECT_EQ(Count(record, "EXPORT = '-1'"), 0);
    EXPECT_EQ(Count(record, "MID = ? AND EXPORT = '0'", {row[8]}), 1);
    EXPECT_EQ(dbl::State().ResultRow, row);
}

TEST_F(Browser, BackReturnsNothingAndDiscardsTheNewRecord) {
    Init();
    const auto row = Explore(true, [](TRvSQLiteViewDlg& d) { d.btnDBCancel.Click(); });
    EXPECT_TRUE(row.empty());
    // The count is back at the two seeded records, so the row marked '-1' was removed when the
    // form closed.
    EXPECT_EQ(Count(record), 2);

    // A form that closes without "Next" or "Back" returns nothing either.
    Explore(false, [](TRvSQLiteViewDlg& d) { d.btnDBOK.Click(); });
    // This call leaves 16 texts behind on purpose: the next one closes without a button and must
    // return an empty row, not these.
    EXPECT_EQ(DBL_GetLastRecord().size(), 16u);
    EXPECT_TRUE(Explore(false, [](TRvSQLiteViewDlg&) {}).empty());

    // The answer has to be queued before the call, because DBL_DBExplorer2R returns only after the
    // form has closed.
    ui::Responder::Push(ui::DialogAnswer::Form(
        ui::mrNone, [](ui::TForm& f) { dynamic_cast<TRvSQLiteViewDlg&>(f).btnDBCancel.Click(); }));
    const uint8_t* slots = DBL_DBExplorer2R(true, "", "", true, true, true);
    // 25600 bytes are 100 slots of 256. After "Back" every one of them is zero, so a host reads
    // empty texts instead of an earlier result.
    EXPECT_EQ(std::count(slots, slots + 25600, 0), 25600);
}

TEST_F(Browser, ResultSlotsHoldTheTextsCutAt255) {
    // The long note goes in before Init, and at 300 bytes it is the one text here known to exceed
    // a slot.
    db->execute("UPDATE Record SET NOTE = ? WHERE MID = 'M2'", {std::string(300, 'n')});
    Init();
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [](ui::TForm& f) {
        auto& d = dynamic_cast<TRvSQLiteViewDlg&>(f);
        d.tabPat.MoveTo(1);
        d.tabRec.Last();
        d.btnDBOK.Click();
    }));
    const uint8_t* s = DBL_DBExplorer2R(false, "", "", true, true, true);
    // ResultRow keeps the texts at full length; the cut happens only in the slots, which is why
    // the loop compares against a shortened copy.
    const auto row = dbl::State().ResultRow;
    ASSERT_EQ(row.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        // A slot is one length byte, up to 255 bytes of text, then zeros. The limit is what a
        // single byte can count: the note gives min(300, 255) = 255 and fills its slot completely.
        const size_t length = std::min<size_t>(row[i].size(), 255);
        EXPECT_EQ(s[256 * i], length);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 256 * i + 1), length),
                  row[i].substr(0, length));
        for (size_t b = 1 + length; b < 256; ++b) ASSERT_EQ(s[256 * i + b], 0);
    }
    // Slot 13 begins at byte 256 * 13 = 3328, and its first byte is the length.
    EXPECT_EQ(s[256 * 13], 255);  // the 300-byte note
    // The 16 texts take 16 * 256 = 4096 bytes; the 21504 bytes behind them must be zero.
    EXPECT_EQ(std::count(s + 256 * 16, s + 25600, 0), 25600 - 256 * 16);
}

TEST_F(Browser, NextIsUsableOnlyOnAChosenRecord) {
    AddPatient("P3", "Carl");  // without records: the last patient
    Init();
    // Each case picks a patient, the EXPORT mark of M2 and the mode. Marks "0" and "1" allow
    // "Next", an unknown mark such as "x" does not, and export mode blocks it even for a mark that
    // is otherwise accepted.
    const struct {
        const char* pid;
        const char* mark;  // of the current record; nullptr: no record
        bool exportMode, enabled;
    } cases[] = {{"P3", nullptr, false, false},
                 {"P2", "0", false, true},
                 {"P2", "1", false, true},
                 {"P2", "1", true, false},
                 {"P2", "x", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pid) + " " + (c.mark ? c.mark : "-"));
        // P3 has no record to mark, and building a std::string from a null pointer would be
        // undefined.
        if (c.mark)
            db->execute("UPDATE Record SET EXPORT = ? WHERE MID = 'M2'", {std::string(c.mark)});
        Explore(false, [&](TRvSQLiteViewDlg& d) {
            // Turns the PID into a zero-based position: "P3" gives '3' - '1' = 2. This works
            // because the patients are ordered by PID.
            d.tabPat.MoveTo(c.pid[1] - '1');
            d.tabRec.Last();
            if (c.exportMode) d.btnDBArchive.Click();
            d.UpdateOkButton();
            EXPECT_EQ(d.btnDBOK.Enabled(), c.enabled);
            if (c.exportMode) {
                // "Back" is disabled in export mode, so the callback has to leave through Esc.
                EXPECT_FALSE(d.btnDBCancel.Enabled());
            }
            uint16_t esc = ui::VK_ESCAPE;
            d.DoKeyDown(esc, 0);  // Esc closes even in export mode
        });
        // Closing the form ends export mode; otherwise one case would carry it into the next.
        EXPECT_FALSE(Dlg().ExportMode);
    }
    // A record the browser made and nobody confirmed cannot be chosen in browse mode.
    AddRecord("P1", "M9", "1", "-1");
    // The same '-1' mark allows "Next" in online mode, where the record belongs to the running
    // call. M9 is P1's sole record, so Last() is certain to reach it.
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        d.tabPat.MoveTo(0);
        d.tabRec.Last();
        d.UpdateOkButton();
        EXPECT_EQ(d.GetRecordExport(), "-1");
        EXPECT_FALSE(d.btnDBOK.Enabled());
        d.btnDBCancel.Click();
    });
}

TEST_F(Browser, KeysAndPages) {
    Init();
    Explore(false, [&](TRvSQLiteViewDlg& d) {
        // The variable is loaded again before each press, so a handler that changes the key code
        // cannot influence the next one.
        uint16_t key = ui::VK_RETURN;
        d.DoKeyDown(key, ui::ssCtrl);
        EXPECT_TRUE(d.StatusBar.Visible());
        // Ctrl+Alt+T acts on the import page only.
        key = 'T';
        d.DoKeyDown(key, ui::ssCtrl | ui::ssAlt);
        EXPECT_FALSE(d.PanelRawvoOption.Visible());
        d.btnDBImport.Click();
        EXPECT_EQ(d.AdvSmoothTabPager.ActivePage(), &d.AdvSmoothTabPagerDBImport);
        EXPECT_EQ(d.AdvDirectoryEditSource.DirText(), (dir.path() / "archive").string());
        // Ticked first so that the shortcut has something to clear: Ctrl+Alt+T shows the option
        // panel and also resets this box.
        d.cbAddInfoNote.SetChecked(true);
        key = 'T';
        d.DoKeyDown(key, ui::ssCtrl | ui::ssAlt);
        EXPECT_TRUE(d.PanelRawvoOption.Visible());
        EXPECT_FALSE(d.cbAddInfoNote.Checked());
        // Delete on another page asks nothing.
        key = ui::VK_DELETE;
        d.DoKeyDown(key, 0);
        d.btnImportPatientDataCancel.Click();
        EXPECT_EQ(d.AdvSmoothTabPager.ActivePage(), &d.AdvSmoothTabPagerDB);

        // The edit page: the keyboard takes half the panel, each group a quarter.
        d.Panel_EditDB_Right.SetAlign(ui::alNone);
        d.Panel_EditDB_Right.SetBounds(0, 0, 900, 601);
        d.btnShowEditDB.Click();
        EXPECT_EQ(d.AdvSmoothTabPager.ActivePage(), &d.AdvSmoothTabPageEditDB);
        EXPECT_EQ(d.AdvSmoothTouchKeyBoard.Height(), 300);
        EXPECT_EQ(d.GroupPatientInfo.Height(), 150);
        EXPECT_EQ(d.GroupRecordInfo.Height(), 150);
        EXPECT_EQ(d.GroupRecordInfo.Align(), ui::alRight);
        d.btnShowEditDB.Click();  // only from the browser page
        EXPECT_EQ(d.AdvSmoothTabPager.ActivePage(), &d.AdvSmoothTabPageEditDB);
        key = ui::VK_ESCAPE;
        d.DoKeyDown(key, 0);  // Esc on any page is "Back"
    });
    EXPECT_EQ(Count(record), 2);

    // The Delete key while the search box has the focus still asks for the patient.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [](ui::TForm& f) {
        // The form arrives as the base class; a failed cast to a reference throws, so a wrong form
        // cannot go unnoticed.
        auto& d = dynamic_cast<TRvSQLiteViewDlg&>(f);
        d.AdvSmoothTabPager.SetActivePage(&d.AdvSmoothTabPagerDB);
        // The "No" must be waiting before the key is pressed, since the question is asked and
        // answered inside DoKeyDown.
        ui::Responder::PushResult(ui::mrNo);
        uint16_t key = ui::VK_DELETE;
        // The key goes to the search box, not to the form as in the presses above.
        d.EditSearch.DoKeyDown(key, 0);
        d.btnDBCancel.Click();
    }));
    DBL_DBExplorer(false, "", "", true, true, true);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "Delete the selected patient and its ALL measurements?");
    // "No" leaves both patients in place.
    EXPECT_EQ(Count(patient), 2);
}

TEST_F(Browser, CaptionsAndModesLastUntilTheNextCall) {
    Init();
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [](ui::TForm& f) {
        auto& d = dynamic_cast<TRvSQLiteViewDlg&>(f);
        EXPECT_EQ(d.btnDBOK.Caption(), "Take");
        EXPECT_FALSE(d.btnDBCancel.Visible());
        EXPECT_FALSE(d.AdvDirectoryEditSelectArchivePath.Edit.Enabled());
        // Click() still works on the hidden button, which gives the callback a way to finish.
        d.btnDBCancel.Click();
    }));
    DBL_DBExplorer(false, "Take", "Leave", true, false, false);
    DBL_SetOnlineMode(true);
    // Setting online mode acts on the dialog at once, even with no form open: the record navigator
    // is locked.
    EXPECT_FALSE(Dlg().dbnRec.Enabled());
    Explore(false, [](TRvSQLiteViewDlg& d) {
        // The captions of the earlier call are still there, while the online mode set in between
        // ends with this offline call.
        EXPECT_EQ(d.btnDBOK.Caption(), "Take");
        EXPECT_EQ(d.btnDBCancel.Caption(), "Leave");
        EXPECT_FALSE(d.OnlineMode);
        EXPECT_TRUE(d.dbnRec.Enabled());
        // One button toggles export mode, and its caption names what the next click will do. While
        // the mode is on, "All" appears for patients but not for records; switching it off brings
        // "Insert" back.
        d.btnDBArchive.Click();
        EXPECT_TRUE(DBL_IsExportMode());
        EXPECT_EQ(d.btnDBArchive.Caption(), "Hide Archive Menu");
        EXPECT_TRUE(d.RvdbCtrlBtns_Pat.DBCtrlBtn_SelectAll.Visible());
        EXPECT_FALSE(d.RvdbCtrlBtns_Rec.DBCtrlBtn_SelectAll.Visible());
        d.btnDBArchive.Click();
        EXPECT_FALSE(DBL_IsExportMode());
        EXPECT_EQ(d.btnDBArchive.Caption(), "Show Archive Menu");
        EXPECT_TRUE(d.RvdbCtrlBtns_Pat.DBCtrlBtn_Insert.Visible());
        d.btnDBCancel.Click();
    });
    DBL_DisableImportExport();
    // The import button is taken away by setting its width to 0, and enabling it again must
    // restore the full 80.
    EXPECT_EQ(Dlg().btnDBImport.Width(), 0);
    DBL_EnableImportExport();
    EXPECT_EQ(Dlg().btnDBImport.Width(), 80);
}

TEST_F(Browser, TheLayoutFileRoundTrip) {
    Init();
    const fs::path layout = dir.path() / "layout.ini";
    // A missing file: every default, then the file holds every key.
    ASSERT_TRUE(fs::exists(layout));
    EXPECT_FALSE(Dlg().PanelSearch.Visible());
    EXPECT_FALSE(Dlg().dbnRec.ButtonVisible(TRvDBNavigator::nbInsert));
    {
        // The block ends this object's life before DBL_UiConfig reads the same file.
        ui::TIniFile ini(layout.string());
        for (const char* k :
             {"archive_menu_visible", "import_menu_visible", "search_visible", "archive_path"})
            EXPECT_TRUE(ini.ValueExists("DBL_UI", k)) << k;
        for (const char* section : {"PATIENT_TABLE", "RECORD_TABLE"})
            for (const char* k :
                 {"visible", "edit", "navigate", "insert", "delete", "col6_name", "col6_width"})
                EXPECT_TRUE(ini.ValueExists(section, k)) << section << k;
        // The two tables differ in their number of columns: the record keys go up to col8, the
        // patient keys stop at col6.
        EXPECT_TRUE(ini.ValueExists("RECORD_TABLE", "col8_width"));
        EXPECT_FALSE(ini.ValueExists("PATIENT_TABLE", "col7_width"));
        EXPECT_EQ(ini.ReadString("RECORD_TABLE", "col2_name", ""), "Nr.");
        EXPECT_EQ(ini.ReadString("DBL_UI", "archive_path", ""), (dir.path() / "archive").string());
        ini.WriteBool("DBL_UI", "search_visible", true);
        ini.WriteBool("PATIENT_TABLE", "delete", false);
        ini.WriteBool("PATIENT_TABLE", "edit", false);
        ini.WriteInteger("PATIENT_TABLE", "col2_width", 300);
        ini.WriteString("PATIENT_TABLE", "col2_name", "Name");
        // Columns 5 and 6 are sized by FitGridColumns, so a stored width for column 5 does not
        // survive loading.
        ini.WriteString("PATIENT_TABLE", "col5_width", "7");
        // A width that is not a number must fall back to that column's default, 200, without
        // upsetting the other keys.
        ini.WriteString("RECORD_TABLE", "col3_width", "wide");
    }
    // Loads the edited file into the existing dialog, so the controls can be checked without
    // opening the form.
    DBL_UiConfig(layout.c_str());
    EXPECT_TRUE(Dlg().PanelSearch.Visible());
    EXPECT_FALSE(Dlg().dbnPat.ButtonVisible(TRvDBNavigator::nbDelete));
    EXPECT_FALSE(Dlg().GridPat.Editing());
    EXPECT_EQ(Dlg().GridPat.ColWidths(2), 300);
    EXPECT_EQ(Dlg().GridPat.ColumnTitle(2), "Name");
    EXPECT_NE(Dlg().GridPat.ColWidths(5), 7);    // refitted at once
    EXPECT_EQ(Dlg().GridRec.ColWidths(3), 200);  // no number: the default
    {
        ui::TIniFile ini(layout.string());
        EXPECT_EQ(ini.ReadString("DBL_UI", "search_visible", ""), "1");
        EXPECT_EQ(ini.ReadString("PATIENT_TABLE", "delete", ""), "1");
        EXPECT_EQ(ini.ReadString("PATIENT_TABLE", "edit", ""), "1");
        EXPECT_EQ(ini.ReadInteger("PATIENT_TABLE", "col2_width", 0), 300);
    }
    // The user's width is what the next close keeps.
    Explore(false, [](TRvSQLiteViewDlg& d) {
        // Stands for dragging the column edge. The 300 loaded from the file must give way to 222
        // once the form closes.
        d.GridPat.SetColWidths(2, 222);
        d.btnDBCancel.Click();
    });
    EXPECT_EQ(ui::TIniFile(layout.string()).ReadInteger("PATIENT_TABLE", "col2_width", 0), 222);
}

TEST_F(Browser, ALayoutFileThatCannotBeWrittenNeverKeepsTheBrowserOpen) {
    Init();
    // A folder that is a file: no one can write there.
    std::ofstream(dir.path() / "plain") << "x";
    // Changed after Init, so the start-up still had a usable layout file and the failure comes
    // when the browser stores its layout.
    dbl::State().LayoutFileName = (dir.path() / "plain" / "layout.ini").string();
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [](ui::TForm& f) {
        auto& d = dynamic_cast<TRvSQLiteViewDlg&>(f);
        d.tabPat.MoveTo(1);
        // Answers the error box. It is queued before "Next" because the box appears on the way out
        // of the form.
        ui::Responder::PushResult(ui::mrOk);
        d.btnDBOK.Click();
    }));
    const auto row = DBL_DBExplorer(false, "", "", true, true, true);
    // The failed write costs the host nothing: the chosen row is still returned, the form is
    // closed and one box has reported the problem.
    EXPECT_EQ(row.size(), 16u);
    EXPECT_FALSE(Dlg().Visible());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.caption, "libMorvaDatabase Exception");
}

TEST_F(Browser, FitGridColumnsSharesTheRestBetweenColumnsFiveAndSix) {
    Init();
    // The grid must not follow its parent, or the fixed width of 700 would not hold.
    Dlg().GridPat.SetAlign(ui::alNone);
    Dlg().GridPat.SetWidth(700);
    for (int c : {0, 1, 2, 3, 4})
        Dlg().GridPat.SetColWidths(c, std::vector<int>{1, 1, 200, 150, 50}[c]);
    Dlg().FitGridColumns();
    // Columns 0 to 4 take 1 + 1 + 200 + 150 + 50 = 402 of 700, leaving 298. Two columns of 129 use
    // 258 of that, so 40 stays unassigned.
    EXPECT_EQ(Dlg().GridPat.ColWidths(5), 129);
    EXPECT_EQ(Dlg().GridPat.ColWidths(6), 129);
}

// Extends the seeded database with a header file for P2's record M2 and keeps a copy of its bytes
// in original, so a test can tell exactly which bytes an edit touched.
struct WriteBack : Browser {
    fs::path file;
    std::vector<uint8_t> original;
    void SetUp() override {
        Browser::SetUp();
        fs::create_directories(dir.path() / "rvdf");
        // The file name joins PID and MID with an underscore; it has to match the seeded record
        // for the browser to find it.
        file = dir.path() / "rvdf" / "P2_M2.rvdf";
        rvdf::RvdfHdr2 h;
        h.SetHeaderSize(4084);
        // Fills the header with values from 1 to 251, never 0, so a byte that is cleared or moved
        // shows up. It starts at 8 to keep the header size set above, and runs before the text
        // setters because it would overwrite their fields.
        for (size_t i = 8; i < rvdf::kHdr2Size; ++i) h.bytes[i] = static_cast<uint8_t>(i % 251 + 1);
        h.SetName("Bert");
        h.SetDateBirth("01-02-70");
        h.SetSex("m");
        h.SetDiagnosis("diag Bert");
        h.SetObserver("obs");
        h.SetRecIdent("rid");
        h.SetNote("note");
        original.assign(h.bytes.begin(), h.bytes.end());
        original.resize(original.size() + 64, 0xAB);  // the data after the header
        WriteBytes(file, original);
    }
    // Opens the edit page on P2's last record, lets edit change the texts, and goes back.
    void EditAndGoBack(std::function<void(TRvSQLiteViewDlg&)> edit) {
        Explore(false, [&](TRvSQLiteViewDlg& d) {
            d.tabPat.MoveTo(1);
            d.tabRec.Last();
            d.btnShowEditDB.Click();
            edit(d);
            d.btnHideEditDB.Click();
            d.btnDBCancel.Click();
        });
    }
};

TEST_F(WriteBack, OnlyTheBytesOfChangedFieldsChange) {
    Init();
    EditAndGoBack([](TRvSQLiteViewDlg& d) {
        d.editRecNote.SetFocus();
        // The on-screen keyboard types into its Target. The note is emptied first, so the four
        // keys give exactly "NEW ".
        d.AdvSmoothTouchKeyBoard.Target = &d.editRecNote;
        d.editRecNote.UserSetText("");
        for (const char* k : {"N", "E", "W", " "}) d.AdvSmoothTouchKeyBoard.Press(k);
        // This text has no place in the header, so it may change the Patient row but not a single
        // byte of the file.
        d.editPatIdent.UserSetText("not in the header");
    });
    const auto now = ReadBytes(file);
    ASSERT_EQ(now.size(), original.size());
    for (size_t i = 0; i < now.size(); ++i) {
        // The note field covers bytes 1126 to 1380, 255 in all. Everything else must match,
        // including the 64 data bytes behind the header.
        if (i >= 1126 && i < 1381) continue;
        ASSERT_EQ(now[i], original[i]) << "byte " << i;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&now[1126]), 4), "NEW ");
    // "NEW " ends at byte 1129; the rest of the field must be zero so that nothing of an older,
    // longer note remains.
    for (size_t i = 1130; i < 1381; ++i) ASSERT_EQ(now[i], 0);
    // The rows got the edits too, when the row was left.
    EXPECT_EQ(Scalar("SELECT NOTE FROM Record WHERE MID = 'M2'"), "NEW ");
    EXPECT_EQ(Scalar("SELECT IDENT FROM Patient WHERE PID = 'P2'"), "not in the header");

    // An empty observer leaves 255 zero bytes.
    EditAndGoBack([](TRvSQLiteViewDlg& d) { d.editRecObserver.UserSetText(""); });
    const auto cleared = ReadBytes(file);
    for (size_t i = 616; i < 871; ++i) ASSERT_EQ(cleared[i], 0);
}

TEST_F(WriteBack, OldShortAndMissingFiles) {
    Init();
    // An old-layout file stays as it is.
    std::vector<uint8_t> old(rvdf::kHdr1Size + 918, 0x11);
    // The start is written by hand: the number 3166 as 32 bits, then the text "1.6" with its
    // closing zero. The remaining bytes are all 0x11, and the whole file must come back identical.
    rvdf::WriteInt32(old.data(), 3166);
    std::memcpy(old.data() + 4, "1.6\0", 4);
    WriteBytes(file, old);
    EditAndGoBack([](TRvSQLiteViewDlg& d) { d.editRecNote.UserSetText("changed"); });
    EXPECT_EQ(ReadBytes(file), old);

    // A short current-layout file grows to the header's size.
    std::vector<uint8_t> shortFile(original.begin(), original.begin() + 1000);
    WriteBytes(file, shortFile);
    EditAndGoBack([](TRvSQLiteViewDlg& d) { d.editRecNote.UserSetText("short"); });
    const auto grown = ReadBytes(file);
    ASSERT_EQ(grown.size(), 4084u);
    EXPECT_TRUE(std::equal(shortFile.begin(), shortFile.end(), grown.begin()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&grown[1126])), "short");
    EXPECT_EQ(grown[2000], 0);

    // No file: nothing is made, the row keeps the text.
    fs::remove(file);
    EditAndGoBack([](TRvSQLiteViewDlg& d) { d.editRecNote.UserSetText("kept"); });
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Scalar("SELECT NOTE FROM Record WHERE MID = 'M2'"), "kept");
}

TEST_F(WriteBack, IdentifiersThatWouldLeaveTheFolderFormNoPath) {
    // Changed before Init, so the browser sees this MID from the start. The edit itself goes ahead
    // as usual, but the file of the former MID must not receive it.
    db->execute("UPDATE Record SET MID = '../../escape' WHERE MID = 'M2'");
    fs::create_directories(dir.path() / "escape.rvdf");  // would be reached by the path
    Init();
    EditAndGoBack([](TRvSQLiteViewDlg& d) { d.editRecNote.UserSetText("x"); });
    EXPECT_EQ(ReadBytes(file), original);
}

struct Names : Host {
    void SetUp() override {
        // Both names are set before Host::SetUp, which prepares the tables the helpers then fill.
        // The quote would end a quoted name early, and the semicolon would start a second
        // statement if the name were pasted in bare.
        patient = "Pat\"ient";
        record = "Record; DROP TABLE keep";
        Host::SetUp();
        // This table exists to be missed: if the record name ever ran as SQL, keep would be gone.
        db->execute("CREATE TABLE keep (k)");
        AddPatient("P1", "Anna");
        AddRecord("P1", "M1", "1");
    }
};

TEST_F(Names, TableNamesWithQuotesAreNamesNotStatements) {
    Init();
    // Online "Next" covers reading, inserting and confirming under these names in one go.
    const auto row = Explore(true, [](TRvSQLiteViewDlg& d) { d.btnDBOK.Click(); });
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row[9], "2");
    EXPECT_TRUE(db->tableExists("keep"));
    EXPECT_EQ(Count(record), 2);
    DBL_DBDeinit();
    // The test's own connection stays usable after DBL_DBDeinit, which lets it check that closing
    // the library left no unconfirmed mark and did not drop keep.
    EXPECT_EQ(Count(record, "EXPORT <> '0'"), 0);
    EXPECT_TRUE(db->tableExists("keep"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Browser, ConstructionDefaults) {
    // Before any layout is given: the host's name with ".ini", the archive folder below the host.
    ASSERT_EQ(
        DBL_DBInit(dir.path().c_str(), "morva.db", "Patient", "Record", source.c_str(), "", ""), 1);
    // Calls DBL_DBInit directly with no layout, so the file name is derived from the running
    // program.
    EXPECT_EQ(dbl::State().LayoutFileName, "morvadatabase_tests.ini");
    EXPECT_EQ(Dlg().AdvDirectoryEditSource.DirText(),
              sys::pathToCp1252(sys::programDir()) + "/data/archive");
    EXPECT_EQ(Dlg().AdvSmoothTabPager.ActivePage(), &Dlg().AdvSmoothTabPagerDB);
    EXPECT_EQ(Dlg().Caption(), "MORVA Database Browser");
    EXPECT_EQ(Dlg().GridPat.DefaultRowHeight(), 60);
    const auto& f = Dlg().RvdbCtrlBtns_Pat;
    // Holds pointers to the dialog's own buttons, so the loop reads their live state. Outside
    // export mode only "Insert" and "Delete" are visible.
    const struct {
        const ui::TButton* b;
        const char* caption;
        int height;
        bool visible;
    } buttons[] = {
        {&f.DBCtrlBtn_Next, "Next", 70, false},        {&f.DBCtrlBtn_Prev, "Previous", 70, false},
        {&f.DBCtrlBtn_Insert, "Insert", 110, true},    {&f.DBCtrlBtn_Delete, "Delete", 110, true},
        {&f.DBCtrlBtn_SelectOne, "One", 110, false},   {&f.DBCtrlBtn_SelectAll, "All", 110, false},
        {&f.DBCtrlBtn_DeselectAll, "None", 110, false}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.b->Caption(), b.caption);
        EXPECT_EQ(b.b->Height(), b.height) << b.caption;
        EXPECT_EQ(b.b->Visible(), b.visible) << b.caption;
        EXPECT_EQ(b.b->Font().Name(), "Helvetica");
    }
    // The browser's first show: the patient panel takes 4/7 of the grids.
    Explore(false, [](TRvSQLiteViewDlg& d) {
        // Multiplying before dividing keeps the share in whole numbers: a height of 701 gives 2804
        // / 7 = 400.
        EXPECT_EQ(d.PanelPatient.Height(), d.PanelGrids.Height() * 4 / 7);
        d.btnDBCancel.Click();
    });
    // The default file was written beside the host; it is the test's to remove.
    std::error_code ec;
    // The overload with an error code does not throw, so a file that is already gone cannot fail
    // the test.
    fs::remove(sys::programDir() / "morvadatabase_tests.ini", ec);
}

TEST_F(Browser, AClickMarksAGridSoItsNextNavigationClearsItsSelection) {
    Init();
    Explore(false, [](TRvSQLiteViewDlg& d) {
        // A user click both selects the row and sets PatGridTouched; the next navigation button
        // clears the selection and the flag together.
        d.GridPat.UserSelectCell(2, 1);
        EXPECT_TRUE(d.PatGridTouched);
        EXPECT_EQ(d.GridPat.SelectedRows.size(), 1u);
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_Next.Click();
        EXPECT_TRUE(d.GridPat.SelectedRows.empty());
        EXPECT_FALSE(d.PatGridTouched);
        // Selected by code, not by a click, so the flag stays false and "Previous" must leave the
        // selection alone while still moving to the first row.
        d.GridPat.SelectedRows.insert(d.tabPat.RowId(0));
        d.RvdbCtrlBtns_Pat.DBCtrlBtn_Prev.Click();  // without a click nothing is cleared
        EXPECT_EQ(d.GridPat.SelectedRows.size(), 1u);
        EXPECT_EQ(d.tabPat.RecNo(), 0);
        d.btnDBCancel.Click();
    });
}
