// The file explorer, the settings view's tools and the software update, in a started program.

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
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
    bool rsa = false;
    explicit Signer(bool withRsa = false) : rsa(withRsa) {
        EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(rsa ? EVP_PKEY_RSA : EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(c);
        if (rsa) EVP_PKEY_CTX_set_rsa_keygen_bits(c, 2048);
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
        unsigned char sig[512];
        size_t n = sizeof sig;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, rsa ? EVP_sha256() : nullptr, nullptr, key);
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

// Picks the file in the explorer, under the filter of backups when it is one.
void pick(Tf_explorer& e, const std::string& name) {
    if (name.rfind("Backup_Tarnex_", 0) == 0) e.file_filter->UserSelect(1);
    e.list_files->SetItemIndex(e.list_files->Items().IndexOf(name));
}

// "Install Updates" with the password "T", the file chosen and the log-off question answered
// Yes; the error shown.
std::string chooseUpdate(const std::string& name) {
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk, [name](ui::TForm& f) { pick(explorer(f), name); }));
    ui::Responder::PushResult(ui::mrYes);  // "After update the system will logout!"
    ui::Responder::PushResult(ui::mrOk);   // the error
    f_settings->b_updatesClick();
    return ui::Responder::Shown().back().request.text;
}

// The entries of an archive, as 7-Zip lists them.
std::vector<std::string> entries(const std::string& archive, const std::string& password, const TempDir& dir) {
    const u_update::Contents c = u_update::inspect(archive, password, dir.file("l.log"));
    EXPECT_FALSE(c.error) << archive;
    std::vector<std::string> names = c.files;
    std::sort(names.begin(), names.end());
    return names;
}

// Every file below folder, with its content; names of leftovers (".part", ".old") included.
std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        t[fs::relative(e.path(), folder).string()] = e.is_regular_file() ? readAll(e.path().string()) : "<folder>";
    return t;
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
    // No key installed.
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::no_key));
    Signer installed, other;
    installed.install(dir.file(u_update::key_name));
    // A key that others can change is refused: writable by others, in a folder others can
    // write, a link to a key elsewhere.
    installed.sign(update);
    const std::string key = dir.file(u_update::key_name);
    ::chmod(key.c_str(), 0666);
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::unsafe_key));
    ::chmod(key.c_str(), 0644);
    ::chmod(dir.path().c_str(), 0777);
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::unsafe_key));
    ::chmod(dir.path().c_str(), 0700);
    fs::rename(key, dir.file("elsewhere.pem"));
    fs::create_symlink(dir.file("elsewhere.pem"), key);
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::unsafe_key));
    fs::remove(key);
    fs::rename(dir.file("elsewhere.pem"), key);
    // A signed archive without files, or with 7-Zip's own files only, is refused.
    for (const std::vector<Crafted7z>& empty :
         {std::vector<Crafted7z>{{"7z.so", "x"}, {"sub/7z.exe", "x"}}, std::vector<Crafted7z>{{"sub/", "", AE_IFDIR}}}) {
        craft7z(update, empty);
        installed.sign(update);
        EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), "The update archive update_TRX_9.7z holds no files");
    }
    craft7z(update, {{"readme.txt", "new"}});
    fs::remove(update + ".sig");
    // Unsigned, signed with another key, and a signed file changed afterwards.
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::no_signature));
    other.sign(update);
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::bad_signature));
    installed.sign(update);
    writeAll(update, readAll(update) + "x");
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::bad_signature));
    // The program update: the same check.
    const std::string program = (exports / "update_TRX_9.run").string();
    writeAll(program, "#!/bin/sh\nexit 0\n");
    other.sign(program);
    EXPECT_EQ(chooseUpdate("update_TRX_9.run"), u_update::check_text(u_update::Check::bad_signature));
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

TEST_F(ShellTest, PlantedBackupsAreNeverInstalled) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    Signer().install(dir.file(u_update::key_name));
    const fs::path exports = dir.path() / "Exports";
    fs::create_directories(exports);
    const std::string backup = (exports / "Backup_Tarnex_1.0.7z").string();
    craft7z(backup, {{"update_key.pem", "someone else's key"}});
    const std::string sum = u_update::sha256_file(backup);
    // Unrecorded, or recorded only in a list beside the program (which others may write).
    EXPECT_EQ(chooseUpdate("Backup_Tarnex_1.0.7z"), u_update::check_text(u_update::Check::no_signature));
    writeAll(dir.file(u_update::backups_name), sum + "  Backup_Tarnex_1.0.7z\n");
    EXPECT_EQ(chooseUpdate("Backup_Tarnex_1.0.7z"), u_update::check_text(u_update::Check::no_signature));
    // Recorded in the user's records, but the list or its folder can be changed by others.
    const std::string records = u_update::records_folder();
    EXPECT_EQ(records, u_secrets::store_folder());
    ASSERT_TRUE(u_update::record_backup(records, backup, sum));
    const std::string list = (fs::path(records) / u_update::backups_name).string();
    for (const std::string& loose : {list, records}) {
        ::chmod(loose.c_str(), 0777);
        const std::string text = chooseUpdate("Backup_Tarnex_1.0.7z");
        EXPECT_EQ(text.rfind("The list of trusted backups is refused: ", 0), 0u) << text;
        EXPECT_NE(text.find("written by group or others"), std::string::npos) << text;
        ::chmod(loose.c_str(), loose == list ? 0600 : 0700);
    }
    // Recorded and safe: accepted (cancelled here at the backup question).
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::Push(
        ui::DialogAnswer::Form(ui::mrOk, [](ui::TForm& f) { pick(explorer(f), "Backup_Tarnex_1.0.7z"); }));
    ui::Responder::PushResult(ui::mrYes);
    ui::Responder::PushResult(ui::mrCancel);
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_updatesClick();
    EXPECT_EQ(messages().back().request.text, "Update canceled");
    // Recorded, then changed.
    craft7z(backup, {{"update_key.pem", "another key"}});
    EXPECT_EQ(chooseUpdate("Backup_Tarnex_1.0.7z"), u_update::check_text(u_update::Check::no_signature));
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, AnUpdateNotAppliedIsShownAtTheNextStart) {
    // The update process ran while the program was closed and failed.
    const std::string update = dir.file("update_TRX_6.7z");
    craft7z(update, {{"7z.dll", "x"}});
    u_update::Plan plan;
    plan.archive = update;
    plan.program = dir.folder();
    plan.records = u_update::records_folder();
    EXPECT_EQ(u_update::apply(plan, "", [](const std::string&) {}), 8);
    ui::Responder::PushResult(ui::mrOk);
    ASSERT_EQ(startProgram(), 0);
    bool shown = false;
    for (const ui::DialogRecord& m : messages())
        shown = shown || (m.request.text.rfind("The last update was not applied:\r\nThe update archive update_TRX_6.7z "
                                               "holds no files: update stopped",
                                               0) == 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(u_update::take_failure(plan.records), "");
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
    writeAll((program / "update_key.pem").string(), "the program's key");
    writeAll((program / "Database" / "TRX.rdb").string(), "data");
    writeAll((program / "Database" / "form.ini").string(), "old form");
    const fs::path update = media / "update_TRX_2.7z";
    craft7z(update, {{"tarnex", "new program"},
                     {"lib/", "", AE_IFDIR},
                     {"lib/libX.so", "x"},
                     {"Database/form.ini", "new form"},
                     {"7z.so", "not this"}});
    const std::string password = "Arch1ve pw";
    u_update::Plan plan;
    plan.archive = update.string();
    plan.program = program.string() + "/";
    plan.backup = (media / "Backup_Tarnex_1.0.7z").string();
    plan.records = dir.file("records");
    plan.password = true;
    // A backup of that name planted beforehand, with another key and a program dated 2099:
    // never merged, replaced whole.
    craft7z(plan.backup, {{"update_key.pem", "someone else's key"}, {"tarnex", "planted program"}});
    fs::last_write_time(plan.backup, fs::file_time_type::clock::now() + std::chrono::hours(24 * 365 * 70));
    std::vector<std::string> log;
    ASSERT_EQ(u_update::apply(plan, password, [&](const std::string& l) { log.push_back(l); }), 0) << log.back();
    EXPECT_EQ(readAll((program / "tarnex").string()), "new program");
    EXPECT_EQ(readAll((program / "lib" / "libX.so").string()), "x");
    EXPECT_EQ(readAll((program / "Database" / "form.ini").string()), "new form");
    EXPECT_FALSE(fs::exists(program / "7z.so"));
    EXPECT_EQ(readAll((program / "Database" / "TRX.rdb").string()), "data");
    EXPECT_EQ(readAll((program / "update_key.pem").string()), "the program's key");
    // The backup holds exactly the files replaced (a data file in a subfolder too), needs the
    // password and is recorded in the records folder, owner-only.
    ASSERT_TRUE(fs::exists(plan.backup));
    EXPECT_EQ(entries(plan.backup, password, dir), (std::vector<std::string>{"Database/form.ini", "tarnex"}));
    std::string why;
    EXPECT_TRUE(u_update::recorded_backup(plan.records, plan.backup, why)) << why;
    EXPECT_EQ(fs::status(fs::path(plan.records) / u_update::backups_name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(u_update::run7z({"7zz", "t", plan.backup}, "", dir.file("t.log")), 0);
    const fs::path back = dir.path() / "back";
    ASSERT_EQ(u_update::run7z({"7zz", "x", plan.backup, "-o" + back.string()}, password + "\n", dir.file("t.log")), 0);
    EXPECT_EQ(readAll((back / "tarnex").string()), "old program");
    EXPECT_EQ(readAll((back / "Database" / "form.ini").string()), "old form");
    // No staging leftovers beside the program's files or the update.
    for (const fs::path& f : {program, media})
        for (const auto& [name, content] : tree(f))
            EXPECT_TRUE(!name.ends_with(".part") && !name.ends_with(".old") && name.rfind("backup.", 0) != 0) << name;
    // The backup applied as an update puts the old files back.
    plan.archive = plan.backup;
    plan.backup.clear();
    ASSERT_EQ(u_update::apply(plan, password, [&](const std::string& l) { log.push_back(l); }), 0) << log.back();
    EXPECT_EQ(readAll((program / "tarnex").string()), "old program");
    EXPECT_EQ(readAll((program / "Database" / "form.ini").string()), "old form");
    // The password is in no argument list, log or file of the program folder.
    for (const std::string& a : u_update::arguments(plan)) EXPECT_EQ(a.find(password), std::string::npos);
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) {
            EXPECT_EQ(readAll(e.path().string()).find(password), std::string::npos) << e.path();
        }
    for (const std::string& l : log) EXPECT_EQ(l.find(password), std::string::npos);
}

TEST(UpdateProcess, AFailedReplacementPutsBackEveryFile) {
    TempDir dir;
    const fs::path program = dir.path() / "program";
    const std::string records = dir.file("records");
    struct Case {
        const char* what;
        std::vector<Crafted7z> update;
        const char* reason;
    } cases[] = {
        // Replaced in name order: "a_first" and the new "lib/libnew.so" go in before the
        // folder "m_blocked" stops the update.
        {"a folder in the way",
         {{"a_first", "new a"}, {"lib/libnew.so", "new lib"}, {"m_blocked", "new m"}, {"sub/data.txt", "new data"},
          {"tarnex", "new program"}},
         "files put back: 1, files added removed: 1; the program is as before"},
        // A file where the update has a folder: nothing is replaced.
        {"a file in the way", {{"a_first", "new a"}, {"keep.txt/x", "x"}}, "nothing was replaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(program);
        fs::create_directories(program / "m_blocked");
        fs::create_directories(program / "sub");
        writeAll((program / "a_first").string(), "old a");
        writeAll((program / "m_blocked" / "inside").string(), "inside");
        writeAll((program / "sub" / "data.txt").string(), "old data");
        writeAll((program / "tarnex").string(), "old program");
        writeAll((program / "keep.txt").string(), "keep");
        const auto before = tree(program);
        const fs::path update = dir.path() / "update_TRX_3.7z";
        craft7z(update, c.update);
        u_update::Plan plan;
        plan.archive = update.string();
        plan.program = program.string() + "/";
        plan.records = records;
        std::string last;
        EXPECT_EQ(u_update::apply(plan, "", [&](const std::string& l) { last = l; }), 7);
        EXPECT_NE(last.find(c.reason), std::string::npos) << last;
        auto after = tree(program);
        after.erase(u_update::log_name);
        EXPECT_EQ(after, before);
        // Said again at the program's next start, once.
        EXPECT_EQ(u_update::take_failure(records), last);
        EXPECT_EQ(u_update::take_failure(records), "");
    }
}

TEST(UpdateProcess, ArchivesWithoutFilesOrFarTooLargeAreRefused) {
    TempDir dir;
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    writeAll((program / "tarnex").string(), "old");
    const struct {
        const char* what;
        std::vector<Crafted7z> entries;
        int code;
        const char* text;
    } cases[] = {
        {"nothing", {}, 8, "holds no files"},
        {"7-Zip's files only", {{"7z.so", "x"}, {"7z.exe", "y"}}, 8, "holds no files"},
        {"folders only", {{"sub/", "", AE_IFDIR}}, 8, "holds no files"},
        {"zeros", {{"tarnex", std::string(24u << 20, '\0')}}, 9, "far more than its own size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path a = dir.path() / "update_TRX_4.7z";
        fs::remove(a);
        craft7z(a, c.entries);
        u_update::Plan plan;
        plan.archive = a.string();
        plan.program = program.string() + "/";
        plan.records = dir.file("records");
        std::string last;
        EXPECT_EQ(u_update::apply(plan, "", [&](const std::string& l) { last = l; }), c.code);
        EXPECT_NE(last.find("update_TRX_4.7z"), std::string::npos) << last;
        EXPECT_NE(last.find(c.text), std::string::npos) << last;
        EXPECT_EQ(readAll((program / "tarnex").string()), "old");
        EXPECT_FALSE(fs::exists(dir.path() / "unpacked" / "tarnex"));
    }
}

TEST(UpdateProcess, SignaturesAreCheckedOverTheWholeFile) {
    TempDir dir;
    // Larger than any read buffer; both a one-shot curve and a streamed RSA key.
    std::string data(3u << 20, 'u');
    data[data.size() - 1] = 'v';
    const std::string file = dir.file("update_TRX_5.7z"), key = dir.file("key.pem");
    for (bool rsa : {false, true}) {
        SCOPED_TRACE(rsa ? "RSA" : "Ed25519");
        Signer s(rsa);
        s.install(key);
        writeAll(file, data);
        s.sign(file);
        EXPECT_EQ(u_update::verify(file, key), u_update::Check::ok);
        std::string changed = data;
        changed[changed.size() - 1] = 'w';
        writeAll(file, changed);
        EXPECT_EQ(u_update::verify(file, key), u_update::Check::bad_signature);
        writeAll(file, "");
        EXPECT_EQ(u_update::verify(file, key), u_update::Check::bad_signature);
    }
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
        plan.records = dir.file("records");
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
    plan.records = dir.file("records");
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
    EXPECT_NE(log.find("The update archive missing.7z cannot be read: update stopped"), std::string::npos) << log;
    EXPECT_EQ(u_update::take_failure(plan.records), "The update archive missing.7z cannot be read: update stopped");
    EXPECT_EQ(log.find("logging off"), std::string::npos);
    EXPECT_EQ(log.find("secret pw"), std::string::npos);
}
