// The file explorer, the settings view's tools and the software update, in a started program.

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "craft7z.h"
#include "shell_support.h"
#include "u_update.h"
#include "uc_vexdatacalc.h"
#include "uf_explorer.h"
#include "uf_settings.h"
#include "uf_status.h"

namespace fs = std::filesystem;

namespace {

// A signing key made for the test: the public half is "installed", the private one signs.
struct Signer {
    EVP_PKEY* key = nullptr;
    Signer() {
        EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(c);
        EVP_PKEY_keygen(c, &key);
        EVP_PKEY_CTX_free(c);
    }
    ~Signer() { EVP_PKEY_free(key); }
    void install(const std::string& file) const {
        FILE* f = std::fopen(file.c_str(), "w");
        PEM_write_PUBKEY(f, key);
        std::fclose(f);
    }
    void sign(const std::string& file) const {
        const std::string data = readAll(file);
        unsigned char sig[64];
        size_t n = sizeof sig;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        writeAll(file + ".sig", std::string(reinterpret_cast<char*>(sig), n));
    }
};

Tf_explorer& explorer(ui::TForm& f) { return dynamic_cast<Tf_explorer&>(f); }

// The password panel answered by typing a text and pressing OK (or Cancel).
ui::DialogAnswer typed(const std::string& text, int result = ui::mrOk) {
    return ui::DialogAnswer::Form(result, [text](ui::TForm&) { f_settings->e_password->SetText(text); });
}

}  // namespace

TEST_F(ShellTest, ExplorerFolderRules) {
    ASSERT_EQ(startProgram(), 0);
    const fs::path other = dir.path() / "other";
    fs::create_directories(other);
    fs::create_directories(dir.path() / "Exports");
    fs::create_directories(dir.path() / "Database" / "Data");
    fs::create_symlink(dir.path() / "Database", other / "link");
    struct Rule {
        std::string folder;
        bool allowed;
    } rules[] = {{dir.folder(), false},
                 {dir.file("Database"), false},
                 {dir.file("Database/"), false},
                 {dir.file("Database/Data"), false},
                 {(other / "link").string(), false},
                 {(other / "link" / "Data").string(), false},
                 {dir.file("Exports/../Database"), false},
                 {"/usr/share", false},
                 {"/etc", false},
                 {dir.file("Exports"), true},
                 {other.string(), true}};
    for (const Rule& r : rules) EXPECT_EQ(Tf_explorer::pathvalid(r.folder), r.allowed) << r.folder;
    // In mode 3: the same folder on both sides and a refused destination.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrCancel, [&](ui::TForm& f) {
        Tf_explorer& e = explorer(f);
        e.set_folders(other.string(), other.string());
        writeAll((other / "a.pdf").string(), "pdf");
        e.read_files();
        e.b_checkClick(true);
        EXPECT_EQ(e.l_warning->Caption(), "Source = Destination path not allowed; ");
        EXPECT_FALSE(e.b_copy->Enabled());
        e.fr_directoryright->SetDirectory(dir.file("Database"));
        EXPECT_EQ(e.l_warning->Caption(), "Destination path not allowed; ");
        EXPECT_FALSE(e.b_move->Enabled());
        e.fr_directoryright->SetDirectory(dir.file("Exports"));
        EXPECT_FALSE(e.l_warning->Visible());
        EXPECT_TRUE(e.b_copy->Enabled());
        // A system drive chosen in the drive box goes back to the program's drive.
        e.fr_directoryright->list_drive->Items().Add("/usr");
        e.fr_directoryright->list_drive->UserSelect(e.fr_directoryright->list_drive->Items().Count() - 1);
        EXPECT_EQ(fs::path(e.fr_directoryright->Directory()), fs::path(dir.folder()).lexically_normal().parent_path());
    }));
    f_settings->b_copymoveClick();
    EXPECT_TRUE(fs::is_directory(dir.path() / "Exports"));
    EXPECT_EQ(messages().back().formName, "f_explorer");
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, ExplorerMoveCopiesProgramFilesAndMovesTheRest) {
    ASSERT_EQ(startProgram(), 0);
    const fs::path src = dir.path() / "src", dst = dir.path() / "dst";
    fs::create_directories(src);
    fs::create_directories(dst);
    writeAll((src / "M0001.trx").string(), "block");
    writeAll((src / "report.pdf").string(), "new report");
    writeAll((dst / "report.pdf").string(), "old report");
    writeAll((src / "list.txt").string(), "text");
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrCancel, [&](ui::TForm& f) {
        Tf_explorer& e = explorer(f);
        e.set_folders(src.string(), dst.string());
        e.file_filter->UserSelect(e.file_filter->Items().Count() - 1);  // all files
        ASSERT_EQ(e.list_files->Items().Count(), 3);
        e.list_files->SetSelected(e.list_files->Items().IndexOf("M0001.trx"), true);
        e.list_files->SetSelected(e.list_files->Items().IndexOf("report.pdf"), true);
        e.list_filesChange();
        EXPECT_EQ(e.checkcount, 2);
        EXPECT_EQ(e.l_warning->Caption(), "Not all checked files can be moved, instead copied; ");
        e.b_move->Click();
        EXPECT_EQ(e.list_files->SelCount(), 0);
        // Copy keeps the source.
        e.list_files->SetSelected(e.list_files->Items().IndexOf("list.txt"), true);
        e.list_filesChange();
        e.b_copy->Click();
        // Font sizes stay within 12 and 30.
        e.init(12);
        e.b_minus->Click();
        EXPECT_EQ(e.fsize, 12);
        e.init(30);
        e.b_plus->Click();
        EXPECT_EQ(e.fsize, 30);
        e.b_minus->Click();
        EXPECT_EQ(e.fsize, 28);
    }));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_copymoveClick();
    const auto shown = messages();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[1].request.text, "Action finished\r1 files has copied\r1 files has moved\rof 2 total files");
    EXPECT_EQ(shown[2].request.text, "Action finished\r1 | 1 has been copied");
    EXPECT_TRUE(fs::exists(src / "M0001.trx"));
    EXPECT_EQ(readAll((dst / "M0001.trx").string()), "block");
    EXPECT_FALSE(fs::exists(src / "report.pdf"));
    EXPECT_EQ(readAll((dst / "report.pdf").string()), "new report");
    EXPECT_TRUE(fs::exists(src / "list.txt"));
    EXPECT_TRUE(fs::exists(dst / "list.txt"));
    EXPECT_TRUE(Tf_explorer::in_notmovelist("libPavo.so"));
    EXPECT_FALSE(Tf_explorer::in_notmovelist("report.pdf"));
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, ExplorerChoosesOnlyAnExistingFile) {
    ASSERT_EQ(startProgram(), 0);
    const fs::path other = dir.path() / "other";
    fs::create_directories(other);
    writeAll((other / "update_TRX_2.run").string(), "x");
    // "Execute" with nothing selected does not end the mode; "Back" gives the mode.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrCancel, [&](ui::TForm& f) {
        explorer(f).set_folders(other.string(), other.string());
    }));
    EXPECT_EQ(f_explorer->show_action(1, "Pick", "TRX update files|update_TRX*.*"), 1);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk, [&](ui::TForm& f) {
        Tf_explorer& e = explorer(f);
        e.set_folders(other.string(), other.string());
        ASSERT_EQ(e.list_files->Items().Count(), 1);
        e.list_files->SetItemIndex(0);
    }));
    EXPECT_EQ(f_explorer->show_action(1, "Pick", "TRX update files|update_TRX*.*"), 0);
    EXPECT_EQ(f_explorer->lastdat, (other / "update_TRX_2.run").string());
    EXPECT_EQ(f_explorer->l_info->Caption(), "Pick:\r" + f_explorer->lastdat);
    EXPECT_EQ(f_explorer->aktnr, 0);
    EXPECT_FALSE(f_explorer->Visible());
    EXPECT_TRUE(f_main->Visible());
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, PasswordPanelAsksAgainAndUnlocksTheView) {
    ASSERT_EQ(startProgram(), 0);
    Tf_settings& s = *f_settings;
    const int height = s.p_toolsnormal->Height();
    // Unset: the tool is locked.
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_FALSE(s.check_pw(u_secrets::tools_password, false));
    EXPECT_NE(messages().back().request.text.find("locked"), std::string::npos);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "Right1"));
    // Wrong, then right: one "Wrong password, try again", then the warning.
    ui::Responder::Push(typed("wrong"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk, [&](ui::TForm&) {
        EXPECT_TRUE(s.p_password->Visible());
        EXPECT_FALSE(s.ts_params->Enabled());
        EXPECT_FALSE(f_main->p_bleft->Enabled());
        EXPECT_EQ(s.p_toolsnormal->Height(), 0);
        s.e_password->SetText("Right1");
    }));
    ui::Responder::PushResult(ui::mrOk);
    const size_t before = messages().size();
    EXPECT_TRUE(s.check_pw(u_secrets::tools_password, false));
    auto shown = messages();
    ASSERT_EQ(shown.size(), before + 4);
    EXPECT_EQ(shown[before + 1].request.text, "Wrong password, try again");
    EXPECT_EQ(shown[before + 3].request.text, "!!! Be carefull by changing the following parameters !!!");
    // An empty input never matches; Cancel unlocks everything.
    ui::Responder::Push(typed(""));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::Push(typed("Right1", ui::mrCancel));
    EXPECT_FALSE(s.check_pw(u_secrets::tools_password, true));
    EXPECT_EQ(messages()[messages().size() - 2].request.text, "Wrong password, try again");
    for (ui::TTabSheet* t : {s.ts_params, s.ts_channels, s.ts_comments, s.ts_special}) EXPECT_TRUE(t->Enabled());
    EXPECT_TRUE(f_main->p_bleft->Enabled());
    EXPECT_FALSE(s.p_password->Visible());
    EXPECT_EQ(s.p_toolsnormal->Height(), height);
    EXPECT_EQ(s.p_toolsprotect->Height(), height);
    // The protected entry names no application of this system.
    ui::Responder::PushResult(ui::mrOk);
    s.l_ptoolsDblClick();
    EXPECT_NE(messages().back().request.text.find("locked"), std::string::npos);
    ASSERT_TRUE(u_secrets::set(u_secrets::protected_tools_password, "P2"));
    ui::Responder::Push(typed("P2"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::PushResult(ui::mrOk);
    s.l_ptoolsDblClick();
    EXPECT_NE(messages().back().request.text.find("does not exist on this system"), std::string::npos);
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, CleanUpKeepsBlockHistogramAndRawFiles) {
    ASSERT_EQ(startProgram(), 0);
    const fs::path data = dir.path() / "Database" / "Data";
    fs::create_directories(data);
    const char* gone[] = {"M1.trx.cmt", "M1.trx.his", "M1.trx.tc", "M1.rvlog"};
    const char* kept[] = {"M1.trx", "M1.trx.his2000", "M11.rawvo3", "M1.trx.tc.txt", "M1.TC"};
    for (const char* n : gone) writeAll((data / n).string(), "x");
    for (const char* n : kept) writeAll((data / n).string(), "x");
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_cleardataClick();
    EXPECT_EQ(messages().back().request.text, "The redundant files has been deleted");
    for (const char* n : gone) EXPECT_FALSE(fs::exists(data / n)) << n;
    for (const char* n : kept) EXPECT_TRUE(fs::exists(data / n)) << n;
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, ZeroFlowAdjustmentPerFlowProbe) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    for (Tvexdatacalc* c : trx->boardchannels) c->vex->rheaderakt.headerprobe.typ = 1;
    auto run = [&] {
        ui::Responder::Push(typed("T"));
        ui::Responder::PushResult(ui::mrOk);  // the warning
        ui::Responder::PushResult(ui::mrOk);  // "Be sure"
        ui::Responder::PushResult(ui::mrOk);  // the result
        f_settings->b_zeroflowadjustClick();
        return messages().back().request.text;
    };
    EXPECT_EQ(run(), "Flow Zero Adjustment\r\n\r\n");
    r_probe& flow = trx->boardchannels[1]->vex->rheaderakt.headerprobe;
    flow.typ = 2;
    flow.SNstr = "FL-7";
    const std::string text = run();
    EXPECT_EQ(text.rfind("Flow Zero Adjustment\r\n\r\nResult for probe-SN FL-7:\r\nError=", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    EXPECT_TRUE(f_status->fStatustimer->Enabled() || !f_main->bs_proberefresh->Down());
    // Cancel at the question.
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::PushResult(ui::mrCancel);
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_zeroflowadjustClick();
    EXPECT_EQ(messages().back().request.text, "Zero Flow Adjustment canceled");
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, UpdatesAreRefusedUnlessSigned) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    const fs::path exports = dir.path() / "Exports";
    fs::create_directories(exports);
    const std::string update = (exports / "update_TRX_9.7z").string();
    craft7z(update, {{"readme.txt", "new"}});
    auto choose = [&](const std::string& name) {
        ui::Responder::Push(typed("T"));
        ui::Responder::PushResult(ui::mrOk);
        ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk, [name](ui::TForm& f) {
            Tf_explorer& e = explorer(f);
            e.list_files->SetItemIndex(e.list_files->Items().IndexOf(name));
        }));
        ui::Responder::PushResult(ui::mrYes);  // "After update the system will logout!"
        ui::Responder::PushResult(ui::mrOk);   // the error
        f_settings->b_updatesClick();
        return messages().back().request.text;
    };
    // No key installed.
    EXPECT_EQ(choose("update_TRX_9.7z"), u_update::check_text(u_update::Check::no_key));
    Signer installed, other;
    installed.install(dir.file(u_update::key_name));
    // Unsigned, signed with another key, and a signed file changed afterwards.
    EXPECT_EQ(choose("update_TRX_9.7z"), u_update::check_text(u_update::Check::no_signature));
    other.sign(update);
    EXPECT_EQ(choose("update_TRX_9.7z"), u_update::check_text(u_update::Check::bad_signature));
    installed.sign(update);
    writeAll(update, readAll(update) + "x");
    EXPECT_EQ(choose("update_TRX_9.7z"), u_update::check_text(u_update::Check::bad_signature));
    // The program update: the same check.
    const std::string program = (exports / "update_TRX_9.run").string();
    writeAll(program, "#!/bin/sh\nexit 0\n");
    other.sign(program);
    EXPECT_EQ(choose("update_TRX_9.run"), u_update::check_text(u_update::Check::bad_signature));
    // Signed: the update process is started; here there is none, which is shown, and the
    // program keeps running.
    craft7z(update, {{"readme.txt", "new"}});
    installed.sign(update);
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk, [](ui::TForm& f) {
        Tf_explorer& e = explorer(f);
        e.list_files->SetItemIndex(e.list_files->Items().IndexOf("update_TRX_9.7z"));
    }));
    ui::Responder::PushResult(ui::mrYes);
    ui::Responder::PushResult(ui::mrNo);  // no backup
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_updatesClick();
    EXPECT_EQ(messages().back().request.text.rfind("The update process could not be started", 0), 0u);
    EXPECT_FALSE(f_settings->exittimer->Enabled());
    EXPECT_TRUE(f_main != nullptr);
    // Cancel at the backup question.
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk, [](ui::TForm& f) {
        Tf_explorer& e = explorer(f);
        e.list_files->SetItemIndex(e.list_files->Items().IndexOf("update_TRX_9.7z"));
    }));
    ui::Responder::PushResult(ui::mrYes);
    ui::Responder::PushResult(ui::mrCancel);
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_updatesClick();
    EXPECT_EQ(messages().back().request.text, "Update canceled");
    EXPECT_TRUE(closeProgram());
}

TEST(UpdateProcess, ASignedArchiveIsAppliedWithItsBackup) {
    TempDir dir;
    const fs::path program = dir.path() / "program", media = dir.path() / "media";
    fs::create_directories(program / "Database");
    fs::create_directories(media);
    writeAll((program / "tarnex").string(), "old program");
    fs::permissions(program / "tarnex", fs::perms::owner_all);
    writeAll((program / "libPavo.so").string(), "old library");
    writeAll((program / "Database" / "TRX.rdb").string(), "data");
    const fs::path update = media / "update_TRX_2.7z";
    craft7z(update, {{"tarnex", "new program"}, {"lib/", "", AE_IFDIR}, {"lib/libX.so", "x"}, {"7z.so", "not this"}});
    const std::string password = "Arch1ve pw";
    u_update::Plan plan;
    plan.archive = update.string();
    plan.program = program.string() + "/";
    plan.backup = (media / "Backup_Tarnex_1.0.7z").string();
    plan.password = true;
    std::vector<std::string> log;
    ASSERT_EQ(u_update::apply(plan, password, [&](const std::string& l) { log.push_back(l); }), 0) << log.back();
    EXPECT_EQ(readAll((program / "tarnex").string()), "new program");
    EXPECT_EQ(readAll((program / "lib" / "libX.so").string()), "x");
    EXPECT_FALSE(fs::exists(program / "7z.so"));
    EXPECT_EQ(readAll((program / "Database" / "TRX.rdb").string()), "data");
    // The backup holds the old program and library, needs the password and is recorded.
    ASSERT_TRUE(fs::exists(plan.backup));
    EXPECT_TRUE(u_update::recorded_backup(plan.program, plan.backup));
    EXPECT_NE(u_update::run7z({"7zz", "t", plan.backup}, "", dir.file("t.log")), 0);
    const fs::path back = dir.path() / "back";
    ASSERT_EQ(u_update::run7z({"7zz", "x", plan.backup, "-o" + back.string()}, password + "\n", dir.file("t.log")), 0);
    EXPECT_EQ(readAll((back / "tarnex").string()), "old program");
    EXPECT_EQ(readAll((back / "libPavo.so").string()), "old library");
    // The password is in no argument list, log or file of the program folder.
    for (const std::string& a : u_update::arguments(plan)) EXPECT_EQ(a.find(password), std::string::npos);
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) {
            EXPECT_EQ(readAll(e.path().string()).find(password), std::string::npos) << e.path();
        }
    for (const std::string& l : log) EXPECT_EQ(l.find(password), std::string::npos);
}

TEST(UpdateProcess, EscapingEntriesAreRefused) {
    TempDir dir;
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    writeAll((program / "tarnex").string(), "old");
    const std::vector<std::vector<Crafted7z>> archives = {
        {{"tarnex", "new"}, {"../evil.txt", "x"}},
        {{"tarnex", "new"}, {"/var/tmp/evil.bin", "x"}},
        {{"tarnex", "new"}, {"link", "/etc/passwd", AE_IFLNK}},
        {{"tarnex", "new"}, {"sub/../../evil.txt", "x"}},
    };
    for (size_t i = 0; i < archives.size(); ++i) {
        const fs::path a = dir.path() / ("u" + std::to_string(i) + ".7z");
        craft7z(a, archives[i]);
        u_update::Plan plan;
        plan.archive = a.string();
        plan.program = program.string() + "/";
        std::string last;
        EXPECT_NE(u_update::apply(plan, "", [&](const std::string& l) { last = l; }), 0) << i;
        EXPECT_TRUE(last.find("entries outside the program folder") != std::string::npos ||
                    last.find("link in the update refused") != std::string::npos)
            << last;
        EXPECT_EQ(readAll((program / "tarnex").string()), "old") << i;
        EXPECT_FALSE(fs::exists(dir.path() / "evil.txt"));
        EXPECT_FALSE(fs::exists("/var/tmp/evil.bin"));
        EXPECT_FALSE(fs::exists(program / "link"));
    }
}

TEST(UpdateProcess, AFailingStepStopsBeforeTheLogOffAndLeavesItsReason) {
    TempDir dir;
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    // The program this update waits for.
    const pid_t waited = fork();
    if (waited == 0) {
        usleep(300000);
        _exit(0);
    }
    u_update::Plan plan;
    plan.wait_pid = waited;
    plan.archive = dir.file("missing.7z");
    plan.program = program.string() + "/";
    plan.password = true;
    int error = 0;
    const std::string updater = std::string(MV_DIST_DIR) + "/" + u_update::updater_name;
    const int pid = u_update::start(updater, u_update::arguments(plan), "secret pw\n", error);
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    waitpid(waited, &status, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string log = readAll((program / u_update::log_name).string());
    EXPECT_NE(log.find("the update archive cannot be read: update stopped"), std::string::npos) << log;
    EXPECT_EQ(log.find("logging off"), std::string::npos);
    EXPECT_EQ(log.find("secret pw"), std::string::npos);
}
