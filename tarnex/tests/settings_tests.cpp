// The settings view, its input frames and its settings file, in a started program.

#include <filesystem>

#include "colours.h"
#include "inifiles.h"
#include "shell_support.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_def.h"
#include "uf_explorer.h"
#include "uf_live.h"
#include "uf_settings.h"
#include "uf_status.h"

namespace fs = std::filesystem;

namespace {

// Exercises the settings view inside a started program: the tests type into the frames of
// f_settings, run the handlers or get_values, and look for the effect in trx, in globals such as
// tc_anz and in other forms. Dialogs are answered through ui::Responder, whose answers must be
// queued before the call that opens the dialog. The persistence test spans several starts and
// edits the settings file between them. Globals that a test changes, such as meandauer or
// mvvar::koenner, are put back by hand, because they outlive the view.
struct Typed {
    const char* text;
    uint8_t decimals;
    float lo, hi;
    float expect;         // fvalue afterwards
    const char* message;  // the non-modal message, empty for none
    int events;           // change events
};

}  // namespace

TEST_F(ShellTest, InputValueFrameTakesTypedNumbers) {
    ASSERT_EQ(startProgram(), 0);
    // The frame starts at 7. One event is expected where the value stays 7 and two where it
    // becomes another, so "5000" in 5 to 1000 gives 1000 and two events. Comma and point both
    // separate decimals, and "1a2" loses its letter and reads as 12. The long negative number lies
    // within its range but is still refused, and 7 is kept.
    const Typed cases[] = {
        {"12,5", 1, 1, 100, 12.5f, "", 2},
        {"12.5", 1, 1, 100, 12.5f, "", 2},
        {"abc", 0, 1, 100, 7.0f, "Input is not a real number", 1},
        {"5000", 0, 5, 1000, 1000.0f, "value set to range", 2},
        {"1a2", 0, 1, 100, 12.0f, "", 2},
        {"7", 0, 0, 0, 0.0f, "value set to range", 2},
        {"-25000000000", 0, -1e12f, 1e12f, 7.0f, "Input is not a real number", 1},
        {"7", 0, 1, 100, 7.0f, "", 1},
    };
    for (const Typed& c : cases) {
        // Each case gets a fresh frame, so no value, range or handler carries over from the case
        // before.
        auto* fr = new Tfr_inputvalue(f_settings);
        fr->SetName("fr_probe");
        fr->SetParent(f_settings->p_main);
        fr->init("probe", 350, 200, {}, {}, c.decimals, c.lo, c.hi);
        // Assigned to the field directly and before the handler is attached, so this start value
        // adds nothing to the count.
        fr->fvalue = 7;
        int events = 0;
        fr->FOnvalChange = [&](ui::TObject* s) {
            EXPECT_EQ(s, fr);
            ++events;
        };
        // Cleared for each case; otherwise a message from the case before would spoil one that
        // expects none.
        f_message->message.clear();
        fr->e_value->SetText(c.text);
        // Leaving the field is what takes the text over into the value, so the handler is called
        // here in place of a real change of focus.
        fr->e_valueExit();
        EXPECT_EQ(fr->value(), c.expect) << c.text;
        EXPECT_EQ(f_message->message, c.message) << c.text;
        EXPECT_EQ(events, c.events) << c.text;
        // The handler holds references to events and fr, so the frame has to go before they leave
        // scope.
        ui::Free(fr);
    }
    // Shown in the regional notation with the frame's decimals.
    f_settings->fr_minACC->e_value->SetText("12,5");
    f_settings->fr_minACC->e_valueExit();
    EXPECT_EQ(f_settings->fr_minACC->value(), 12.5f);  // kept; shown without decimals
    // The half is rounded up, from 12.5 to 13; rounding to the even neighbour would show 12.
    EXPECT_EQ(f_settings->fr_minACC->e_value->Text(), "13");
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, SettingsSetsReleaseTheirKindAndFallBackToDefault) {
    ASSERT_EQ(startProgram(), 0);
    Tf_settings& s = *f_settings;
    std::array<int32_t, 5> col;
    std::array<std::string, 5> pos;
    s.get_colpos(col, pos);
    EXPECT_EQ(col, (std::array<int32_t, 5>{cback, cola1, cola2, cola3, cola4}));
    EXPECT_EQ(pos,
              (std::array<std::string, 5>{"none", "venous", "arterial", "middle", "optional"}));
    // A press on a set's button releases every set of its kind, then that one goes down.
    s.fr_setcolor[2]->b_check->Mouseclick(ui::mbLeft, ui::ssLeft, 1, 1);
    EXPECT_FALSE(s.fr_setcolor[0]->checked());
    EXPECT_TRUE(s.fr_setcolor[2]->checked());
    s.fr_setposition[3]->edit[0]->SetText(std::string(30, 'x'));
    s.fr_setposition[3]->edit[1]->SetText("mid");
    s.fr_setposition[3]->b_check->Mouseclick(ui::mbLeft, ui::ssLeft, 1, 1);
    // The sum is 1 only if exactly one of the two sets is down, so it covers the release of set 0
    // and the press of set 3 together.
    EXPECT_EQ(int(s.fr_setposition[0]->checked()) + s.fr_setposition[3]->checked(), 1);
    s.get_colpos(col, pos);
    EXPECT_EQ(pos[1], std::string(25, 'x'));  // cut to 25
    // Fields and table differ in order: field 0 is entry 1 and field 1 is entry 3.
    EXPECT_EQ(pos[3], "mid");                 // the second field is third in the table
    // Panel 2 supplies entry 2, while panel 0 supplies entry 1, as the check against cola1 further
    // down shows.
    EXPECT_EQ(col[2], s.fr_setcolor[2]->color(2));
    // None selected: "Default".
    s.callback_setcolor();
    s.callback_setposition();
    s.get_colpos(col, pos);
    EXPECT_TRUE(s.fr_setcolor[0]->checked());
    EXPECT_TRUE(s.fr_setposition[0]->checked());
    EXPECT_EQ(pos[1], "venous");
    // "Default" is not editable: its panels open no dialog (none is answered here).
    s.fr_setcolor[0]->colorchange(s.fr_setcolor[0]->p[0]);
    EXPECT_EQ(s.fr_setcolor[0]->color(0), cola1);
    // Missing keys keep a set's colours and selection.
    {
        // No file of this name has been written here, so reg_read meets none of its keys.
        TRvmeminifile empty(dir.file("empty.ini"));
        s.fr_setcolor[1]->reg_read(empty, "Channels");
    }
    EXPECT_EQ(s.fr_setcolor[1]->color(0), colb1);
    EXPECT_FALSE(s.fr_setcolor[1]->checked());
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, GetValuesAxisLabelsAndTabs) {
    ASSERT_EQ(startProgram(), 0);
    Tf_settings& s = *f_settings;
    // The text is set without e_valueExit, unlike the next frame; the limit expected below is 3
    // and not the typed 2.
    s.fr_discspacewarning->e_value->SetText("2");
    s.fr_autorefresh->e_value->SetText("1");
    s.fr_autorefresh->e_valueExit();
    s.rg_tcwidth->SetItemIndex(3);
    s.rg_tcanzmax->SetItemIndex(3);
    s.ev_acc100->setsingle(3, 3000);
    s.fr_threshmeasure->set_value(33);
    s.get_values();
    EXPECT_EQ(f_sysinfo->discspacegrenze1, 3);
    // The frame holds seconds and the timer milliseconds, so 1 becomes 1000.
    EXPECT_EQ(f_status->fStatustimer->Interval(), 1000u);
    EXPECT_EQ(tc_anz, 3600);
    EXPECT_EQ(tc_shift, 600);
    EXPECT_EQ(tc_maxanz, 36000);
    EXPECT_EQ(trx->allchavar.algovalues[ut_quen::ENalgo::scaleref], 3000.0f);
    // Only the measuring threshold was set, yet 33 is expected as display threshold too, and in
    // the measuring row of the live view's table.
    EXPECT_EQ(trx->allchavar.algovalues[ut_quen::ENalgo::thresh_disp], 33.0f);
    EXPECT_EQ(f_live->sg_algo->Cells(1, ut_quen::ENalgo::thresh_meas), "33.00");
    // A loaded measurement's width stays; its step is the width div 6.
    tc_anz = 1234;
    // The flag makes get_values keep tc_anz instead of taking the width of the selected item, and
    // it is cleared by that call. The step is an integer division: 1234 div 6 is 205.
    trx->tc_anz_loaded = true;
    s.get_values();
    EXPECT_EQ(tc_anz, 1234);
    EXPECT_EQ(tc_shift, 205);
    EXPECT_FALSE(trx->tc_anz_loaded);
    // The display threshold also sets the measure threshold.
    s.fr_threshdisplay->set_value(44);
    EXPECT_EQ(s.fr_threshmeasure->value(), 44.0f);
    // Axis labels by the averaging duration.
    s.init_axislabel();
    EXPECT_EQ(s.axis_value[0].alabel, "Number/s  vs. time");
    // Axis entry 12 follows check box 3, which is off by default and switched on below; the labels
    // are built again by init_axislabel.
    EXPECT_FALSE(s.axis_value[12].aktiv);
    meandauer = 5;
    s.cbg_tcvalues[3]->SetChecked(true);
    s.init_axislabel();
    EXPECT_EQ(s.axis_value[1].alabel, "Volume in nl/s (mean[5s])  vs. time");
    EXPECT_EQ(s.axis_value[5].alabel, "Overruns/s (mean[5s]) ");
    EXPECT_TRUE(s.axis_value[12].aktiv);
    meandauer = 1;
    // Tabs: four without expert mode and FTP option, six in expert mode.
    const int w = s.pc_settings->Width() - 15;
    mvvar::koenner = false;
    s.show_it();
    EXPECT_FALSE(s.ts_special->TabVisible());
    EXPECT_FALSE(s.ts_ftp->TabVisible());
    EXPECT_EQ(s.pc_settings->TabWidth(), w / 4);
    EXPECT_FALSE(s.ev_mindist->Visible());
    mvvar::koenner = true;
    s.show_it();
    EXPECT_EQ(s.pc_settings->TabWidth(), w / 6);
    EXPECT_TRUE(s.ev_mindist->Visible());
    // Expert mode is a global that would otherwise stay on for the tests that follow.
    mvvar::koenner = false;
    // Comment cells keep 3 and 25 characters.
    s.sg_comments->UserEditCell(1, 2, "ABCDE");
    s.sg_comments->UserEditCell(2, 2, std::string(40, 'd'));
    EXPECT_EQ(s.sg_comments->Cells(1, 2), "ABC");
    EXPECT_EQ(s.sg_comments->Cells(2, 2), std::string(25, 'd'));
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, FirstStartWritesTheSettingsAndTheNextRunReadsThemBack) {
    ASSERT_EQ(startProgram(), 0);
    EXPECT_TRUE(closeProgram());
    useSettings();
    // Opened only to learn the path of the settings file. The name is copied before free, and the
    // file is then edited through an object of its own.
    mvtools::oreg->auto_open();
    const std::string ini = mvtools::oreg->ininame;
    mvtools::oreg->free();
    {
        ui::TMemIniFile f(ini);
        struct Key {
            const char *section, *key, *value;
        };
        // Set frames and their fields count from 1 in the file: fr_setcolor1 is fr_setcolor[0],
        // and edit3 is edit[2]. The tcvalue keys count from 0 like cbg_tcvalues.
        const Key keys[] = {{"Parameters", "sim infinite", "1"},
                            {"Parameters", "rg_tcwidth", "2"},
                            {"Parameters", "rg_tcanzmax", "1"},
                            {"Parameters", "ScreenShots", "0"},
                            {"Parameters", "fr_threshdisplay_value", "20"},
                            {"Parameters", "fr_threshmeasure_value", "20"},
                            {"Parameters", "fr_minACC_value", "15"},
                            {"Parameters", "tcvalue3", "0"},
                            {"Comments", "f_settings_shrt10", "Co0"},
                            {"Comments", "f_settings_comm1", "Comment 1"},
                            {"Channels", "fr_setcolor1_checked", "1"},
                            {"Channels", "fr_setposition4_edit3", "arterial"},
                            {"FTP", "fr_host_value", "127.0.0.1"},
                            {"FTP", "fr_localdir_value", "/tmp"}};
        // The default "?" equals none of the expected values, so a missing key fails and is named.
        for (const Key& k : keys) EXPECT_EQ(f.ReadString(k.section, k.key, "?"), k.value) << k.key;
        EXPECT_FALSE(f.ValueExists("FTP", "fr_password_value"));
        EXPECT_TRUE(f.ValueExists("Parameters", "fr_pathdb_value"));
        f.WriteInteger("Parameters", "rg_tcwidth", 0);
        f.WriteString("Parameters", "fr_threshdisplay_value", "33");
        // Deliberately one more than the display threshold: setting that one also sets this one,
        // so equal numbers would hide a value overwritten while reading.
        f.WriteString("Parameters", "fr_threshmeasure_value", "34");
        f.WriteBool("Parameters", "tcvalue1", true);
        f.WriteString("Comments", "f_settings_shrt2", "Xy2");
        f.WriteString("Channels", "fr_setposition2_edit1", "left arm");
        f.WriteBool("Channels", "fr_setposition2_checked", true);
        // Only one set of a kind may be down, so set 1 is released in the file when set 2 is
        // chosen.
        f.WriteBool("Channels", "fr_setposition1_checked", false);
        // A password an earlier version kept in clear.
        f.WriteString("FTP", "fr_password_value", "old secret");
        // The writes above change the copy in memory; this call puts them on disk before the next
        // start.
        f.UpdateFile();
    }
    useSettings();
    ASSERT_EQ(startProgram(), 0);
    Tf_settings& s = *f_settings;
    EXPECT_EQ(s.fr_threshdisplay->value(), 33.0f);
    EXPECT_EQ(s.fr_threshmeasure->value(), 34.0f);
    EXPECT_TRUE(s.cbg_tcvalues[1]->Checked());
    // The check box read as tcvalue1 activates axis entry 6.
    EXPECT_TRUE(s.axis_value[6].aktiv);
    EXPECT_EQ(s.sg_comments->Cells(1, 2), "Xy2");
    EXPECT_EQ(tc_anz, 300);
    // The selected width 300 has a step of 60, not the sixth part that a loaded measurement gets.
    EXPECT_EQ(tc_shift, 60);
    std::array<int32_t, 5> col;
    std::array<std::string, 5> pos;
    s.get_colpos(col, pos);
    EXPECT_EQ(pos[1], "left arm");
    // The clear password moved into the store and left the file.
    EXPECT_EQ(s.fr_password->get_value(), "old secret");
    EXPECT_EQ(s.fr_password->e_value->PasswordChar(), '*');
    EXPECT_EQ(u_secrets::get(u_secrets::ftp_password).value_or(""), "old secret");
    EXPECT_TRUE(closeProgram());
    {
        ui::TMemIniFile f(ini);
        EXPECT_FALSE(f.ValueExists("FTP", "fr_password_value"));
        // Searches the raw text of the file, so the password may not survive under another key
        // either.
        EXPECT_EQ(readAll(ini).find("old secret"), std::string::npos);
    }
    // Not saved: the kept password is removed.
    useSettings();
    ASSERT_EQ(startProgram(), 0);
    // The file no longer holds the password at this start, so the frame can only have it from the
    // store.
    EXPECT_EQ(f_settings->fr_password->get_value(), "old secret");
    f_settings->cb_ftppassword->set_checked(false);
    // Saving with the box unchecked is what deletes the stored secret; the file must stay without
    // it too.
    f_settings->reg_write();
    EXPECT_FALSE(u_secrets::is_set(u_secrets::ftp_password));
    EXPECT_EQ(readAll(ini).find("old secret"), std::string::npos);
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, DatabaseAndSimulationFilesAreChosenInTheExplorer) {
    ASSERT_EQ(startProgram(), 0);
    const std::string other = dir.file("other");
    fs::create_directories(other);
    writeDatabase(other + "/B.rdb");
    writeAll(other + "/notes.txt", "x");
    // The explorer starts in the program folder; the user walks into "other" and picks B.rdb.
    auto pick = [](const std::string& folder, const std::string& name) {
        return ui::DialogAnswer::Form(ui::mrOk, [folder, name](ui::TForm& form) {
            auto& e = dynamic_cast<Tf_explorer&>(form);
            // The folder comes first, because the name is looked up in the list of that folder.
            e.fr_directoryleft->SetDirectory(folder);
            e.list_files->SetItemIndex(e.list_files->Items().IndexOf(name));
        });
    };
    // Answers are used up in the order they are queued: first the explorer, then the message that
    // reports the result.
    ui::Responder::Push(pick(other, "B.rdb"));
    ui::Responder::PushResult(ui::mrOk);
    f_settings->fr_pathdbClick();
    auto shown = messages();
    // Must stop the test here: with fewer than two entries the unsigned size() - 2 would wrap
    // around.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].formName, "f_explorer");
    EXPECT_EQ(shown.back().request.text, "Ok, database seleced");
    EXPECT_EQ(f_settings->fr_pathdb->get_value(), other + "/B.rdb");
    EXPECT_EQ(trx->allchavar.dbdat, other + "/B.rdb");
    EXPECT_TRUE(PatDB->is_init());
    // "Back": nothing chosen.
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));
    ui::Responder::PushResult(ui::mrOk);
    f_settings->fr_pathdbClick();
    EXPECT_EQ(messages().back().request.text, "No valid database selected");
    // A cancelled choice leaves the path chosen before in place.
    EXPECT_EQ(trx->allchavar.dbdat, other + "/B.rdb");
    // The simulation file: the filter shows ".rawvo3" first; a text file is taken with "all".
    writeAll(other + "/S1.rawvo3", "x");
    // A single answer is enough, as choosing the simulation file brings no message afterwards. The
    // content "x" is no measurement; only the path is checked.
    ui::Responder::Push(pick(other, "S1.rawvo3"));
    f_settings->fr_pathsimClick();
    EXPECT_EQ(trx->allchavar.simdat, other + "/S1.rawvo3");
    EXPECT_TRUE(f_main->Visible());
    EXPECT_FALSE(f_explorer->Visible());
    // Ctrl+S is the simulation file selection.
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));
    EXPECT_TRUE(f_main->action_key('S', ui::ssCtrl));
    EXPECT_EQ(messages().back().formName, "f_explorer");
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, SettingValuesFollowTheViewAndFallBackWithoutIt) {
    // Called before the program starts, so there is no view to ask and the fallback values answer.
    const r_settingvalues none = settingvalues();
    EXPECT_FALSE(none.trx2ascii);
    EXPECT_EQ(none.dirfak, 3.0);
    EXPECT_EQ(none.thresh_display, 0.0f);
    ASSERT_EQ(startProgram(), 0);
    f_settings->cb_trx2ascii->set_checked(true);
    f_settings->cb_siminfinite->set_checked(true);
    f_settings->b_forcesimul->SetDown(true);
    // Written to the fields directly, so the display threshold does not carry over to the
    // measuring one and the two can differ.
    f_settings->fr_threshdisplay->fvalue = 42.5f;
    f_settings->fr_threshmeasure->fvalue = 17.0f;
    r_settingvalues v = settingvalues();
    EXPECT_TRUE(v.trx2ascii);
    EXPECT_TRUE(v.siminfinite);
    EXPECT_TRUE(v.forcesimul);
    EXPECT_EQ(v.thresh_display, 42.5f);
    EXPECT_EQ(v.thresh_measure, 17.0f);
    EXPECT_EQ(v.dirfak, f_settings->ev_dirfak->value());
    f_settings->cb_trx2ascii->set_checked(false);
    f_settings->b_forcesimul->SetDown(false);
    // The earlier result is a copy and does not follow the view, so the values are fetched again.
    v = settingvalues();
    EXPECT_FALSE(v.trx2ascii);
    EXPECT_FALSE(v.forcesimul);
}

// The settings and the shell's histogram fit work on the measurement system the program handed
// out at its start, whatever the global names.
TEST_F(ShellTest, SettingsAndTheHistogramFitWorkOnTheSystemTheProgramHandedOut) {
    ASSERT_EQ(startProgram(), 0);
    TTrx* const given = trx;
    ASSERT_NE(given, nullptr);
    // With the global name empty, code that still went through it could not reach the measurement
    // system; the results are read through the pointer kept above.
    trx = nullptr;
    f_settings->fr_threshmeasure->set_value(37);
    given->tc_anz_loaded = true;
    f_settings->get_values();
    EXPECT_EQ(given->allchavar.algovalues[ut_quen::ENalgo::thresh_meas], 37.0f);
    EXPECT_FALSE(given->tc_anz_loaded);
    // The marker -1 lets the check below tell a channel the callback wrote from one it passed
    // over.
    for (Tvexdatacalc* c : given->boardchannels) c->higausspara[4] = -1;
    uf_def::callback_gauss();
    for (const Tvexdatacalc* c : given->boardchannels)
        EXPECT_EQ(c->higausspara[4],
                  float(ut_quen::overrangesize(c->vex->rheaderakt.headerprobe.probesize)));
    // Put back before the program closes, since the rest of the program knows the system by this
    // name.
    trx = given;
    EXPECT_TRUE(closeProgram());
}
