// The file explorer, the settings view's tools and the software update, in a started program.

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <grp.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "craft7z.h"
#include "k_about.h"
#include "shell_support.h"
#include "sys.h"
#include "u_update.h"
#include "uc_vexdatacalc.h"
#include "uf_explorer.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "wait_for.h"

namespace fs = std::filesystem;

namespace {

// A signing key made for the test: the public half is "installed", the private one signs.
struct Signer {
    // Owned by this object: the constructor fills it and the destructor frees it, so a Signer
    // stays where it was built. A copy would share the pointer and free it a second time.
    EVP_PKEY* key = nullptr;
    // Fixed at construction and read again in sign(), because the two kinds of key need different
    // digest arguments there.
    bool rsa = false;
    explicit Signer(bool withRsa = false) : rsa(withRsa) {
        // The order of the calls matters: the context must be initialised for key generation
        // before the RSA size can be set, and the size must be set before the key is generated.
        // The Ed25519 key has a fixed size, so it skips that step. The key outlives the context
        // that made it.
        EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(rsa ? EVP_PKEY_RSA : EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(c);
        if (rsa) EVP_PKEY_CTX_set_rsa_keygen_bits(c, 2048);
        EVP_PKEY_keygen(c, &key);
        EVP_PKEY_CTX_free(c);
    }
    ~Signer() { EVP_PKEY_free(key); }
    // Writes only the public half, as PEM, over whatever was in the file. The private half stays
    // in this object, so a file signed later by the same object matches the installed key.
    void install(const std::string& file) const {
        FILE* f = std::fopen(file.c_str(), "w");
        PEM_write_PUBKEY(f, key);
        std::fclose(f);
    }
    void sign(const std::string& file) const {
        const std::string data = readAll(file);
        // Large enough for both kinds of key: an Ed25519 signature has 64 bytes and one of a
        // 2048-bit RSA key 256. The variable n goes into EVP_DigestSign as the room available and
        // comes back as the length really used.
        unsigned char sig[512];
        size_t n = sizeof sig;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 hashes inside the signature scheme and accepts no separate digest, so the digest
        // must be null for it, while RSA signs a SHA-256 digest here.
        EVP_DigestSignInit(ctx, nullptr, rsa ? EVP_sha256() : nullptr, nullptr, key);
        EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size());
        EVP_MD_CTX_free(ctx);
        // The signature is stored as raw bytes next to the file, with ".sig" appended to the whole
        // name: update_TRX_9.7z gives update_TRX_9.7z.sig. It covers the bytes the file has now,
        // so a test that writes the archive again has to sign it again as well.
        writeAll(file + ".sig", std::string(reinterpret_cast<char*>(sig), n));
    }
};

// The cast to a reference throws std::bad_cast when another form is on the screen. A queue of
// answers that has fallen out of step with the dialogs therefore shows up at once, instead of the
// test working on the wrong form.
Tf_explorer& explorer(ui::TForm& f) {
    return dynamic_cast<Tf_explorer&>(f);
}

// The password panel answered by typing a text and pressing OK (or Cancel).
ui::DialogAnswer typed(const std::string& text, int result = ui::mrOk) {
    return ui::DialogAnswer::Form(result,
                                  [text](ui::TForm&) { f_settings->e_password->SetText(text); });
}

// Picks the file in the explorer, under the filter of backups when it is one.
void pick(Tf_explorer& e, const std::string& name) {
    // The filter decides which names the list holds, so it has to be switched before the name is
    // looked up. The rfind call with position 0 is a test for a prefix.
    if (name.rfind("Backup_Tarnex_", 0) == 0) e.file_filter->UserSelect(1);
    e.list_files->SetItemIndex(e.list_files->Items().IndexOf(name));
}

// "Install Updates" with the password "T", the file chosen and the log-off question answered
// Yes; the error shown.
std::string chooseUpdate(const std::string& name) {
    // The answers are queued in the order in which the dialogs appear: password, warning,
    // explorer, log-off question, error. This fits only an update that is refused. One that is
    // accepted brings the backup question after the log-off question, so tests of that path queue
    // their own answers.
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::Push(
        ui::DialogAnswer::Form(ui::mrOk, [name](ui::TForm& f) { pick(explorer(f), name); }));
    ui::Responder::PushResult(ui::mrYes);  // "After update the system will logout!"
    ui::Responder::PushResult(ui::mrOk);   // the error
    f_settings->b_updatesClick();
    // The error is the last dialog of a refused update, so the newest record holds its text.
    return ui::Responder::Shown().back().request.text;
}

// The entries of an archive, as 7-Zip lists them.
std::vector<std::string> entries(const std::string& archive, const std::string& password,
                                 const TempDir& dir) {
    // Reads the archive through the same inspection that the update code offers. A wrong password
    // or an unreadable archive sets c.error and fails the calling test. The names are sorted
    // afterwards so that a caller can compare them with a literal list whatever their order in the
    // archive.
    const u_update::Contents c = u_update::inspect(archive, password, dir.file("l.log"));
    EXPECT_FALSE(c.error) << archive;
    std::vector<std::string> names = c.files;
    std::sort(names.begin(), names.end());
    return names;
}

// Every file below folder, with its content; names of leftovers (".part", ".old") included.
std::map<std::string, std::string> tree(const fs::path& folder) {
    // Maps each path relative to the folder to its content. Folders get the mark "<folder>", so an
    // empty folder that was left behind or lost also makes two trees differ. Comparing two such
    // maps checks names and contents in one step.
    std::map<std::string, std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        t[fs::relative(e.path(), folder).string()] =
            e.is_regular_file() ? readAll(e.path().string()) : "<folder>";
    return t;
}

}  // namespace

// Checks pathvalid() directly against a table of folders and then checks the same rules through
// the open explorer, where they decide the warning text and which buttons are enabled.
TEST_F(ShellTest, ExplorerFolderRules) {
    ASSERT_EQ(startProgram(), 0);
    const fs::path other = dir.path() / "other";
    fs::create_directories(other);
    fs::create_directories(dir.path() / "Exports");
    fs::create_directories(dir.path() / "Database" / "Data");
    // A link inside an allowed folder that leads into Database. Both the link and a path going
    // through it must be refused, so the rule has to look at where a path ends up and not only at
    // its text.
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
    // The refused spellings include a trailing slash, a subfolder, a link and
    // "Exports/../Database". Exports itself is allowed although it lies in the program folder,
    // which is refused.
    for (const Rule& r : rules) EXPECT_EQ(Tf_explorer::pathvalid(r.folder), r.allowed) << r.folder;
    // In mode 3: the same folder on both sides and a refused destination.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrCancel, [&](ui::TForm& f) {
        Tf_explorer& e = explorer(f);
        e.set_folders(other.string(), other.string());
        writeAll((other / "a.pdf").string(), "pdf");
        // The file was written after the folders were set, so the list has to be read again before
        // b_checkClick can check anything in it.
        e.read_files();
        EXPECT_FALSE(e.l_warning->Visible()) << e.l_warning->Caption();  // nothing checked yet
        e.b_checkClick(true);
        EXPECT_EQ(e.l_warning->Caption(), "Source = Destination path not allowed; ");
        EXPECT_FALSE(e.b_copy->Enabled());
        // Only the right side changes and the source stays at "other". The two sides are now
        // different, so the first reason disappears and the refused destination is the only one
        // left in the caption.
        e.fr_directoryright->SetDirectory(dir.file("Database"));
        EXPECT_EQ(e.l_warning->Caption(), "Destination path not allowed; ");
        EXPECT_FALSE(e.b_move->Enabled());
        e.fr_directoryright->SetDirectory(dir.file("Exports"));
        EXPECT_FALSE(e.l_warning->Visible());
        EXPECT_TRUE(e.b_copy->Enabled());
        // A system drive chosen in the drive box goes back to the program's drive.
        e.fr_directoryright->list_drive->Items().Add("/usr");
        // The entry "/usr" was added at the end, so its index is Count() - 1. The expected folder
        // is normalised and then reduced to its parent because dir.folder() ends in a slash:
        // "/tmp/x/" becomes "/tmp/x".
        e.fr_directoryright->list_drive->UserSelect(
            e.fr_directoryright->list_drive->Items().Count() - 1);
        EXPECT_EQ(fs::path(e.fr_directoryright->Directory()),
                  fs::path(dir.folder()).lexically_normal().parent_path());
    }));
    f_settings->b_copymoveClick();
    EXPECT_TRUE(fs::is_directory(dir.path() / "Exports"));
    EXPECT_EQ(messages().back().formName, "f_explorer");
    EXPECT_TRUE(closeProgram());
}

// Moves one program file and one ordinary file together, then copies a third. The explorer's work
// is done inside the queued answer, while the results are checked after the dialog has closed.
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
        // The last filter entry lists all files. The three files have different extensions, so a
        // narrower filter would not be sure to show them all.
        e.file_filter->UserSelect(e.file_filter->Items().Count() - 1);  // all files
        ASSERT_EQ(e.list_files->Items().Count(), 3);
        e.list_files->SetSelected(e.list_files->Items().IndexOf("M0001.trx"), true);
        e.list_files->SetSelected(e.list_files->Items().IndexOf("report.pdf"), true);
        // The selection was made in code, so the change handler is called directly. It brings
        // checkcount and the warning up to date before they are read and before the move starts.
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
        // The step is 2, as 30 going down to 28 shows. At 12 the minus button and at 30 the plus
        // button leave the size where it is.
        e.b_minus->Click();
        EXPECT_EQ(e.fsize, 12);
        e.init(30);
        e.b_plus->Click();
        EXPECT_EQ(e.fsize, 30);
        e.b_minus->Click();
        EXPECT_EQ(e.fsize, 28);
    }));
    // These answer the two "Action finished" messages, one for the move and one for the copy. Both
    // open while the explorer is still being answered, but they are queued behind it, so the
    // records come in the order explorer, move, copy.
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_copymoveClick();
    const auto shown = messages();
    ASSERT_GE(shown.size(), 3u);
    // One move gives both counts: M0001.trx is only copied and report.pdf is really moved, which
    // makes 1 + 1 = 2 files in total. The lines are separated by a bare carriage return.
    EXPECT_EQ(shown[1].request.text,
              "Action finished\r1 files has copied\r1 files has moved\rof 2 total files");
    EXPECT_EQ(shown[2].request.text, "Action finished\r1 | 1 has been copied");
    EXPECT_TRUE(fs::exists(src / "M0001.trx"));
    EXPECT_EQ(readAll((dst / "M0001.trx").string()), "block");
    EXPECT_FALSE(fs::exists(src / "report.pdf"));
    // A file of the same name at the destination is overwritten by the moved one.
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
    // The name has to match the mask update_TRX*.* that show_action gets below, otherwise the list
    // would be empty and nothing could be chosen.
    writeAll((other / "update_TRX_2.run").string(), "x");
    // "Execute" with nothing selected does not end the mode; "Back" gives the mode.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrCancel, [&](ui::TForm& f) {
        explorer(f).set_folders(other.string(), other.string());
    }));
    // Returning the mode number that was passed in, here 1, means that no file was chosen. The
    // second call returns 0 because a file was picked, and only then is the path read from
    // lastdat.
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
    // When a choice is finished the explorer has left its mode and is hidden again, with the main
    // window back in view.
    EXPECT_EQ(f_explorer->aktnr, 0);
    EXPECT_FALSE(f_explorer->Visible());
    EXPECT_TRUE(f_main->Visible());
    EXPECT_TRUE(closeProgram());
}

// Goes through check_pw with no password set, with a wrong then a right one, with an empty one and
// with Cancel. The locked state is examined from inside a queued answer, since it exists only
// while the prompt is open.
TEST_F(ShellTest, PasswordPanelAsksAgainAndUnlocksTheView) {
    ASSERT_EQ(startProgram(), 0);
    Tf_settings& s = *f_settings;
    // The tools panel is collapsed to height 0 while the password is asked for, so its normal
    // height has to be noted first to check that it comes back.
    const int height = s.p_toolsnormal->Height();
    // Unset: the tool is locked.
    ui::Responder::PushResult(ui::mrOk);
    // With no password stored the call fails after a single message and no prompt is opened, which
    // is why one answer is enough.
    EXPECT_FALSE(s.check_pw(u_secrets::tools_password, false));
    EXPECT_NE(messages().back().request.text.find("locked"), std::string::npos);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "Right1"));
    // Wrong, then right: one "Wrong password, try again", then the warning.
    ui::Responder::Push(typed("wrong"));
    ui::Responder::PushResult(ui::mrOk);
    // The second prompt is answered by a function that first checks the lock: the parameter sheet
    // and the left bar are disabled and the tools panel is collapsed. Only after that does it type
    // the right password.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk, [&](ui::TForm&) {
        EXPECT_TRUE(s.p_password->Visible());
        EXPECT_FALSE(s.ts_params->Enabled());
        EXPECT_FALSE(f_main->p_bleft->Enabled());
        EXPECT_EQ(s.p_toolsnormal->Height(), 0);
        s.e_password->SetText("Right1");
    }));
    ui::Responder::PushResult(ui::mrOk);
    // Counted before the call so that the new dialogs can be addressed by position: before + 0 is
    // the first prompt, + 1 the "Wrong password" message, + 2 the second prompt and + 3 the
    // warning.
    const size_t before = messages().size();
    EXPECT_TRUE(s.check_pw(u_secrets::tools_password, false));
    auto shown = messages();
    ASSERT_EQ(shown.size(), before + 4);
    EXPECT_EQ(shown[before + 1].request.text, "Wrong password, try again");
    EXPECT_EQ(shown[before + 3].request.text,
              "!!! Be carefull by changing the following parameters !!!");
    // An empty input never matches; Cancel unlocks everything.
    ui::Responder::Push(typed(""));
    ui::Responder::PushResult(ui::mrOk);
    // The right text is typed but the prompt is cancelled, and the result must still be false. The
    // button decides before the text does.
    ui::Responder::Push(typed("Right1", ui::mrCancel));
    EXPECT_FALSE(s.check_pw(u_secrets::tools_password, true));
    // The cancelled prompt is itself the last record, so the message that came before it is the
    // second from the end.
    EXPECT_EQ(messages()[messages().size() - 2].request.text, "Wrong password, try again");
    for (ui::TTabSheet* t : {s.ts_params, s.ts_channels, s.ts_comments, s.ts_special})
        EXPECT_TRUE(t->Enabled());
    EXPECT_TRUE(f_main->p_bleft->Enabled());
    EXPECT_FALSE(s.p_password->Visible());
    EXPECT_EQ(s.p_toolsnormal->Height(), height);
    EXPECT_EQ(s.p_toolsprotect->Height(), height);
    // The protected entry names no application of this system.
    ui::Responder::PushResult(ui::mrOk);
    s.l_ptoolsDblClick();
    EXPECT_NE(messages().back().request.text.find("locked"), std::string::npos);
    // The protected tools have a password of their own. Setting the ordinary one further up did
    // not unlock this entry.
    ASSERT_TRUE(u_secrets::set(u_secrets::protected_tools_password, "P2"));
    ui::Responder::Push(typed("P2"));
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::PushResult(ui::mrOk);
    s.l_ptoolsDblClick();
    EXPECT_NE(messages().back().request.text.find("does not exist on this system"),
              std::string::npos);
    EXPECT_TRUE(closeProgram());
}

// Puts files that must go and files that must stay into the same folder, with names chosen to lie
// close together, and runs the clean-up once over all of them.
TEST_F(ShellTest, CleanUpKeepsBlockHistogramAndRawFiles) {
    ASSERT_EQ(startProgram(), 0);
    const fs::path data = dir.path() / "Database" / "Data";
    fs::create_directories(data);
    const char* gone[] = {"M1.trx.cmt", "M1.trx.his", "M1.trx.tc", "M1.rvlog"};
    // Each of these nearly matches a deleted kind. M1.trx.his2000 goes on after ".his",
    // M1.trx.tc.txt has ".tc" in the middle and M1.TC differs only in case, so the match must be
    // on the exact end of the name and must respect case.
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
    // Gives every channel probe type 1 first, so that the first run finds no flow probe and
    // reports nothing but the heading. Changing one probe to type 2 afterwards is then the only
    // cause of a result line.
    for (Tvexdatacalc* c : trx->boardchannels) c->vex->rheaderakt.headerprobe.typ = 1;
    // One complete run of the tool with its four dialogs in order. Captured by reference and
    // called twice, it returns the text of the last dialog, which is the result.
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
    // Only the beginning is compared, since the error value after "Error=" is not fixed. The check
    // below covers the end of the text, which keeps the blank line after the result.
    EXPECT_EQ(text.rfind("Flow Zero Adjustment\r\n\r\nResult for probe-SN FL-7:\r\nError=", 0), 0u)
        << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    // If the button for refreshing the probes is down, the status timer must be running again
    // after the adjustment. With the button up, either state of the timer is accepted.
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

// Walks one update file through the reasons for refusal, one at a time, and then through the
// accepted path. Each step puts back what it changed, so that the next refusal can only have its
// own cause.
TEST_F(ShellTest, UpdatesAreRefusedUnlessSigned) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    const fs::path exports = dir.path() / "Exports";
    fs::create_directories(exports);
    const std::string update = (exports / "update_TRX_9.7z").string();
    craft7z(update, {{"readme.txt", "new"}});
    // No key installed.
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::no_key));
    // Two unrelated keys. Only the public half of the first is placed beside the program, so
    // whatever the second one signs has a well-formed signature made with the wrong key.
    Signer installed, other;
    installed.install(dir.file(u_update::key_name));
    // A key that others can change is refused: writable by others, in a folder others can
    // write, a link to a key elsewhere.
    installed.sign(update);
    // The archive already carries a good signature at this point. The next three refusals are
    // therefore about the key file alone: its permissions, the permissions of its folder, and its
    // being a link.
    const std::string key = dir.file(u_update::key_name);
    ::chmod(key.c_str(), 0666);
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::unsafe_key));
    ::chmod(key.c_str(), 0644);
    ::chmod(dir.path().c_str(), 0777);
    // The key file has its normal permissions again and only the folder is open to all. Whoever
    // can write the folder can swap the key, so the folder counts as much as the file.
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::unsafe_key));
    ::chmod(dir.path().c_str(), 0700);
    // The link leads to the very key that was accepted as a plain file, so its content would fit.
    // It is being a link that must cause the refusal, and afterwards the real file is moved back.
    fs::rename(key, dir.file("elsewhere.pem"));
    fs::create_symlink(dir.file("elsewhere.pem"), key);
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::unsafe_key));
    fs::remove(key);
    fs::rename(dir.file("elsewhere.pem"), key);
    // A signed archive without files, or with 7-Zip's own files only, is refused.
    for (const std::vector<Crafted7z>& empty :
         {std::vector<Crafted7z>{{"7z.so", "x"}, {"sub/7z.exe", "x"}},
          std::vector<Crafted7z>{{"sub/", "", AE_IFDIR}}}) {
        // The archive is written anew and signed again in each round. Without the new signature
        // the refusal would come from the signature check and say nothing about the empty content.
        craft7z(update, empty);
        installed.sign(update);
        EXPECT_EQ(chooseUpdate("update_TRX_9.7z"),
                  "The update archive update_TRX_9.7z holds no files");
    }
    craft7z(update, {{"readme.txt", "new"}});
    // The last signature belongs to the archive from the loop. It must be gone, because a
    // signature that does not fit is reported as bad and not as absent.
    fs::remove(update + ".sig");
    // Unsigned, signed with another key, and a signed file changed afterwards.
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"), u_update::check_text(u_update::Check::no_signature));
    other.sign(update);
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"),
              u_update::check_text(u_update::Check::bad_signature));
    installed.sign(update);
    // One byte is appended after signing while the .sig file stays the same, so the signature no
    // longer covers the content.
    writeAll(update, readAll(update) + "x");
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"),
              u_update::check_text(u_update::Check::bad_signature));
    // The program update: the same check.
    const std::string program = (exports / "update_TRX_9.run").string();
    // A harmless script, signed with the wrong key. It must be refused with the same text as an
    // archive, which shows that the check does not depend on the kind of update.
    writeAll(program, "#!/bin/sh\nexit 0\n");
    other.sign(program);
    EXPECT_EQ(chooseUpdate("update_TRX_9.run"),
              u_update::check_text(u_update::Check::bad_signature));
    // Signed: the update process is started; here there is none, which is shown, and the
    // program keeps running.
    craft7z(update, {{"readme.txt", "new"}});
    installed.sign(update);
    // The signature is accepted now, so the helper for refused updates no longer fits. The backup
    // question comes between the log-off question and the final message and needs its own answer.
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
    EXPECT_EQ(messages().back().request.text.rfind("The update process could not be started", 0),
              0u);
    // The timer that ends the program must stay off when the update process did not start.
    // Otherwise the program would close with nothing there to carry out the update.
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
    // Cancel is not the same as No here. No goes on without a backup, as in the run above, while
    // Cancel ends the whole update before any process is started.
    ui::Responder::PushResult(ui::mrCancel);
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_updatesClick();
    EXPECT_EQ(messages().back().request.text, "Update canceled");
    EXPECT_TRUE(closeProgram());
}

// A backup carries no signature, so its checksum must stand in a list in the user's records
// folder. The test tries a backup that is unlisted, listed in the wrong place, listed where others
// can write, properly listed, and changed after listing.
TEST_F(ShellTest, PlantedBackupsAreNeverInstalled) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    // A temporary object: the public half stays on disk and the private half is freed at the end
    // of this statement. Nothing further on can sign with it, so acceptance has to come from the
    // backup list.
    Signer().install(dir.file(u_update::key_name));
    const fs::path exports = dir.path() / "Exports";
    fs::create_directories(exports);
    const std::string backup = (exports / "Backup_Tarnex_1.0.7z").string();
    // The archive carries a replacement for the program's key file. Installing it would change
    // which signatures are accepted from then on.
    craft7z(backup, {{"update_key.pem", "someone else's key"}});
    const std::string sum = u_update::sha256_file(backup);
    // Unrecorded, or recorded only in a list beside the program (which others may write).
    EXPECT_EQ(chooseUpdate("Backup_Tarnex_1.0.7z"),
              u_update::check_text(u_update::Check::no_signature));
    // The line has the right form and the right checksum, two spaces apart. It is refused only
    // because the list lies in the program folder and not in the records folder.
    writeAll(dir.file(u_update::backups_name), sum + "  Backup_Tarnex_1.0.7z\n");
    EXPECT_EQ(chooseUpdate("Backup_Tarnex_1.0.7z"),
              u_update::check_text(u_update::Check::no_signature));
    // Recorded in the user's records, but the list or its folder can be changed by others.
    const std::string records = u_update::records_folder();
    // The records share their folder with the secret store, so the demands on the permissions of
    // that folder serve both.
    EXPECT_EQ(records, u_secrets::store_folder());
    ASSERT_TRUE(u_update::record_backup(records, backup, sum));
    const std::string list = (fs::path(records) / u_update::backups_name).string();
    // First the list and then its folder is opened to everybody. The permissions are restored at
    // the end of each round, 0600 for the file and 0700 for the folder, so each round has exactly
    // one cause for the refusal.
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
    ui::Responder::Push(ui::DialogAnswer::Form(
        ui::mrOk, [](ui::TForm& f) { pick(explorer(f), "Backup_Tarnex_1.0.7z"); }));
    ui::Responder::PushResult(ui::mrYes);
    ui::Responder::PushResult(ui::mrCancel);
    ui::Responder::PushResult(ui::mrOk);
    f_settings->b_updatesClick();
    EXPECT_EQ(messages().back().request.text, "Update canceled");
    // Recorded, then changed.
    craft7z(backup, {{"update_key.pem", "another key"}});
    // The list entry still stands, but it is bound to the checksum of the earlier content. The
    // same name with other bytes counts as not recorded.
    EXPECT_EQ(chooseUpdate("Backup_Tarnex_1.0.7z"),
              u_update::check_text(u_update::Check::no_signature));
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, AnUpdateNotAppliedIsShownAtTheNextStart) {
    // The update process ran while the program was closed and failed.
    const std::string update = dir.file("update_TRX_6.7z");
    // An archive with nothing but a file of 7-Zip itself counts as holding no files. That makes
    // apply() fail with 8 before it touches the program, which is a simple way to leave a failure
    // on record.
    craft7z(update, {{"7z.dll", "x"}});
    u_update::Plan plan;
    plan.archive = update;
    plan.program = dir.folder();
    plan.records = u_update::records_folder();
    EXPECT_EQ(u_update::apply(plan, "", [](const std::string&) {}), 8);
    // Queued before the start, because the message about the failed update appears while the
    // program is starting.
    ui::Responder::PushResult(ui::mrOk);
    ASSERT_EQ(startProgram(), 0);
    bool shown = false;
    for (const ui::DialogRecord& m : messages())
        shown =
            shown || (m.request.text.rfind(
                          "The last update was not applied:\r\nThe update archive update_TRX_6.7z "
                          "holds no files: update stopped",
                          0) == 0);
    EXPECT_TRUE(shown);
    // Empty now, since showing the failure at the start also took it out of the records. A further
    // start would not repeat it.
    EXPECT_EQ(u_update::take_failure(plan.records), "");
    EXPECT_TRUE(closeProgram());
}

// Runs a whole update with a password and a backup, checks what was replaced, kept and recorded,
// and then applies the backup as an update of its own. That second pass proves that the backup is
// complete enough to go back.
TEST(UpdateProcess, ASignedArchiveIsAppliedWithItsBackup) {
    TempDir dir;
    const fs::path program = dir.path() / "program", media = dir.path() / "media";
    fs::create_directories(program / "Database");
    fs::create_directories(program / "config");
    fs::create_directories(media);
    writeAll((program / "tarnex").string(), "old program");
    fs::permissions(program / "tarnex", fs::perms::owner_all);
    writeAll((program / "libPavo.so").string(), "old library");
    writeAll((program / "update_key.pem").string(), "the program's key");
    writeAll((program / "Database" / "TRX.rdb").string(), "data");
    writeAll((program / "config" / "form.ini").string(), "old form");
    const fs::path update = media / "update_TRX_2.7z";
    // Covers each kind of entry: a replaced file, a new folder with a new file in it, a replaced
    // file in a subfolder, and a file of 7-Zip that must be left out.
    craft7z(update, {{"tarnex", "new program"},
                     {"lib/", "", AE_IFDIR},
                     {"lib/libX.so", "x"},
                     {"config/form.ini", "new form"},
                     {"7z.so", "not this"}});
    const std::string password = "Arch1ve pw";
    u_update::Plan plan;
    plan.archive = update.string();
    plan.program = program.string() + "/";
    plan.records = dir.file("records");
    // The plan only says that a password will follow. The password itself is handed to apply()
    // separately, so it cannot get into the argument list that is built from the plan.
    plan.password = true;
    // A backup of the version's name planted beforehand, with another key and a program dated
    // 2099: never merged nor replaced; the backup gets a name of its own.
    const std::string planted = (media / "Backup_Tarnex_1.0.7z").string();
    craft7z(planted, {{"update_key.pem", "someone else's key"}, {"tarnex", "planted program"}});
    fs::last_write_time(planted,
                        fs::file_time_type::clock::now() + std::chrono::hours(24 * 365 * 70));
    const std::string planted_bytes = readAll(planted);
    // The planted file holds the plain name for version 1.0, so the first free name is the one
    // ending in _2.
    plan.backup = u_update::backup_name(media.string(), "1.0");
    EXPECT_EQ(plan.backup, (media / "Backup_Tarnex_1.0_2.7z").string());
    std::vector<std::string> log;
    ASSERT_EQ(u_update::apply(plan, password, [&](const std::string& l) { log.push_back(l); }), 0)
        << log.back();
    EXPECT_EQ(readAll((program / "tarnex").string()), "new program");
    EXPECT_EQ(readAll((program / "lib" / "libX.so").string()), "x");
    EXPECT_EQ(readAll((program / "config" / "form.ini").string()), "new form");
    EXPECT_FALSE(fs::exists(program / "7z.so"));
    EXPECT_EQ(readAll(planted), planted_bytes);
    EXPECT_EQ(readAll((program / "Database" / "TRX.rdb").string()), "data");
    EXPECT_EQ(readAll((program / "update_key.pem").string()), "the program's key");
    // The backup holds exactly the files replaced (a file in a subfolder too), needs the
    // password and is recorded in the records folder, owner-only.
    ASSERT_TRUE(fs::exists(plan.backup));
    // Only what the update overwrites is saved. lib/libX.so was not there before and libPavo.so is
    // not part of the update, so neither is in the backup.
    EXPECT_EQ(entries(plan.backup, password, dir),
              (std::vector<std::string>{"config/form.ini", "tarnex"}));
    std::string why;
    EXPECT_TRUE(u_update::recorded_backup(plan.records, plan.backup, why)) << why;
    EXPECT_EQ(
        fs::status(fs::path(plan.records) / u_update::backups_name).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write);
    // Testing the archive with no password has to fail, which shows that the content is encrypted.
    // The next call sends the password through standard input, with a line end, and succeeds.
    EXPECT_NE(u_update::run7z({"7zz", "t", plan.backup}, "", dir.file("t.log")), 0);
    const fs::path back = dir.path() / "back";
    ASSERT_EQ(u_update::run7z({"7zz", "x", plan.backup, "-o" + back.string()}, password + "\n",
                              dir.file("t.log")),
              0);
    EXPECT_EQ(readAll((back / "tarnex").string()), "old program");
    EXPECT_EQ(readAll((back / "config" / "form.ini").string()), "old form");
    // No staging leftovers beside the program's files or the update.
    for (const fs::path& f : {program, media})
        for (const auto& [name, content] : tree(f))
            EXPECT_TRUE(!name.ends_with(".part") && !name.ends_with(".old") &&
                        name.rfind("backup.", 0) != 0)
                << name;
    // The backup applied as an update puts the old files back.
    plan.archive = plan.backup;
    // The name is cleared so that going back does not write another backup, which would collide
    // with the archive being applied.
    plan.backup.clear();
    ASSERT_EQ(u_update::apply(plan, password, [&](const std::string& l) { log.push_back(l); }), 0)
        << log.back();
    EXPECT_EQ(readAll((program / "tarnex").string()), "old program");
    EXPECT_EQ(readAll((program / "config" / "form.ini").string()), "old form");
    // The password is in no argument list, log or file of the program folder.
    for (const std::string& a : u_update::arguments(plan))
        EXPECT_EQ(a.find(password), std::string::npos);
    // Searches everything under the test folder, so it covers the archives, the unpacked backup,
    // the records and the logs, and not only the program folder.
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) {
            EXPECT_EQ(readAll(e.path().string()).find(password), std::string::npos) << e.path();
        }
    for (const std::string& l : log) EXPECT_EQ(l.find(password), std::string::npos);
}

// Each case makes apply() stop with code 7 and then compares the complete program tree with its
// state before. Nothing may be left half replaced, whether the stop came in the middle or before
// the first file.
TEST(UpdateProcess, AFailedReplacementPutsBackEveryFile) {
    TempDir dir;
    const fs::path program = dir.path() / "program";
    const std::string records = dir.file("records");
    struct Case {
        const char* what;
        std::vector<Crafted7z> update;
        // A part of the last log line. In the first case a_first had been replaced and
        // lib/libnew.so added when m_blocked, a folder with a file in it, stood in the way. That
        // gives 1 file put back and 1 removed.
        const char* reason;
    } cases[] = {
        // Replaced in name order: "a_first" and the new "lib/libnew.so" go in before the
        // folder "m_blocked" stops the update.
        {"a folder in the way",
         {{"a_first", "new a"},
          {"lib/libnew.so", "new lib"},
          {"m_blocked", "new m"},
          {"sub/data.txt", "new data"},
          {"tarnex", "new program"}},
         "files put back: 1, files added removed: 1; the program is as before"},
        // A file where the update has a folder: nothing is replaced.
        {"a file in the way", {{"a_first", "new a"}, {"keep.txt/x", "x"}}, "nothing was replaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a freshly built tree, so a failure in one cannot carry over into
        // the comparison of the next.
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
        // The log in the program folder is meant to stay after a failed update, so it is taken out
        // before the comparison. All else must be equal, including the folder lib, which must not
        // remain empty.
        after.erase(u_update::log_name);
        EXPECT_EQ(after, before);
        // Said again at the program's next start, once.
        EXPECT_EQ(u_update::take_failure(records), last);
        // Taking the failure removes it from the records, so the second call finds nothing. The
        // records folder is shared by the cases, and this also leaves it clear for the next one.
        EXPECT_EQ(u_update::take_failure(records), "");
    }
}

// These archives can be read without trouble and yet must not be applied. The old program file has
// to be unchanged after each of them.
TEST(UpdateProcess, ArchivesWithoutFilesOrFarTooLargeAreRefused) {
    TempDir dir;
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    writeAll((program / "tarnex").string(), "old");
    const struct {
        const char* what;
        std::vector<Crafted7z> entries;
        // 8 stands for an archive without usable files and 9 for one that would unpack to far more
        // than its own size. The last case has 24 MiB of zero bytes, which compress to a tiny
        // archive.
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
        // Nothing may have been unpacked beside the archive, so the refusal has to come before the
        // unpacking.
        EXPECT_FALSE(fs::exists(dir.path() / "unpacked" / "tarnex"));
    }
}

TEST(UpdateProcess, SignaturesAreCheckedOverTheWholeFile) {
    TempDir dir;
    // Larger than any read buffer; both a one-shot curve and a streamed RSA key.
    std::string data(3u << 20, 'u');
    // Only the last of the 3,145,728 bytes differs between the signed and the changed file. A
    // check that looked at the first part alone, or lost the last block, would accept both.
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
        // The .sig file stays as it was, so the signature is still well formed and belongs to a
        // file of the same length.
        writeAll(file, changed);
        EXPECT_EQ(u_update::verify(file, key), u_update::Check::bad_signature);
        // An empty file must be reported as badly signed like any other change, and not slip
        // through because there is nothing to read.
        writeAll(file, "");
        EXPECT_EQ(u_update::verify(file, key), u_update::Check::bad_signature);
    }
}

TEST(UpdateProcess, EscapingEntriesAreRefused) {
    TempDir dir;
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    writeAll((program / "tarnex").string(), "old");
    // Each archive starts with an ordinary entry for tarnex, so the test also shows that one bad
    // entry refuses the whole archive. In the last one, "sub/../../evil.txt" goes down one level
    // and up two, which ends beside the program folder.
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
        // Paths that leave the folder and links are refused for different reasons, and either text
        // is accepted because the loop treats all the archives alike.
        EXPECT_TRUE(last.find("entries outside the program folder") != std::string::npos ||
                    last.find("link in the update refused") != std::string::npos)
            << last;
        EXPECT_EQ(readAll((program / "tarnex").string()), "old") << i;
        EXPECT_FALSE(fs::exists(dir.path() / "evil.txt"));
        EXPECT_FALSE(fs::exists("/var/tmp/evil.bin"));
        EXPECT_FALSE(fs::exists(program / "link"));
    }
}

// Starts the real update process with an archive that does not exist. It must end by itself, leave
// the reason both in the log and in the records, and never reach the log-off.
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
    // The password goes in through standard input and is not among the arguments. The call returns
    // the process number, or sets error when the start fails.
    const int pid = u_update::start(updater, u_update::arguments(plan), "secret pw\n", error);
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    // An ended child keeps its process number until its parent has waited for it. It is collected
    // here so that the number the update process was told to wait for really disappears.
    waitpid(waited, &status, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls with a limit of 60 s, so that an update process that hangs gives a failed test and not
    // a test run that never ends.
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string log = readAll((program / u_update::log_name).string());
    EXPECT_NE(log.find("The update archive missing.7z cannot be read: update stopped"),
              std::string::npos)
        << log;
    EXPECT_EQ(u_update::take_failure(plan.records),
              "The update archive missing.7z cannot be read: update stopped");
    EXPECT_EQ(log.find("logging off"), std::string::npos);
    EXPECT_EQ(log.find("secret pw"), std::string::npos);
}

namespace {

// The update process as built, taken from the distribution folder. The tests below start this
// program itself, since only a separate process can be stopped and killed halfway.
const std::string updater = std::string(MV_DIST_DIR) + "/" + u_update::updater_name;

// Starts the real update process, which stops itself at the named step, and kills it there
// (kill -9); whether it got there.
bool killUpdaterAt(const u_update::Plan& plan, const std::string& step) {
    ::setenv("TARNEXUPD_STOP_AT", step.c_str(), 1);
    // The variable is set only around the start. The child inherits it at that moment, and
    // removing it afterwards keeps it from reaching processes that are started later.
    int error = 0;
    const int pid = u_update::start(updater, u_update::arguments(plan), "", error);
    ::unsetenv("TARNEXUPD_STOP_AT");
    if (pid <= 0) return false;
    int status = 0;
    bool stopped = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
        // WUNTRACED makes waitpid report a stopped child too, and not only an ended one. A process
        // that ran to its end without reaching the step is reported here as well, and then stopped
        // stays false.
        const pid_t r = waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (r == pid) {
            stopped = WIFSTOPPED(status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // Collects the killed process, so that it is certainly gone, together with any lock it held,
    // before the caller looks at the files.
    waitpid(pid, &status, 0);
    return stopped;
}

// The program tree of the cut-off tests and its update: three files replaced (one in a
// subfolder), one kept, two added (one in a new subfolder), a data file.
struct CutUpdate {
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order in which they are declared.
    TempDir dir;
    fs::path program = dir.path() / "program", media = dir.path() / "media";
    u_update::Plan plan;
    // The complete program tree before the update and the one expected after it. Every outcome of
    // a cut-off update must end up equal to one of the two.
    std::map<std::string, std::string> before, after;
    CutUpdate() {
        fs::create_directories(program / "lib");
        fs::create_directories(program / "Database");
        fs::create_directories(media);
        writeAll((program / "tarnex").string(), "old program");
        writeAll((program / "libPavo.so").string(), "old library");
        writeAll((program / "lib" / "libX.so").string(), "old X");
        writeAll((program / "readme.txt").string(), "kept");
        writeAll((program / "Database" / "TRX.rdb").string(), "patients");
        // In name order the entries are lib/libX.so, lib/new/libY.so, libPavo.so, tarnex and
        // zz_added.txt. That makes five files, the number in the message of a completed repair, of
        // which three replace an old one.
        craft7z(media / "update_TRX_7.7z", {{"tarnex", "new program"},
                                            {"libPavo.so", "new library"},
                                            {"lib/libX.so", "new X"},
                                            {"lib/new/libY.so", "added Y"},
                                            {"zz_added.txt", "added"}});
        plan.archive = (media / "update_TRX_7.7z").string();
        plan.program = program.string() + "/";
        plan.records = dir.file("records");
        before = tree(program);
        after = before;
        // The expected tree is derived from the old one by changing only what the update touches.
        // The readme and the data file are thereby required to stay as they were, and the new
        // folder needs an entry of its own.
        after["tarnex"] = "new program";
        after["libPavo.so"] = "new library";
        after["lib/libX.so"] = "new X";
        after["lib/new"] = "<folder>";
        after["lib/new/libY.so"] = "added Y";
        after["zz_added.txt"] = "added";
    }
    // Without the update log, which is written in the program folder but belongs to neither of the
    // two expected trees.
    std::map<std::string, std::string> now() const {
        auto t = tree(program);
        t.erase(u_update::log_name);
        return t;
    }
};

}  // namespace

TEST(UpdateProcess, AnUpdateKilledAtAnyStepIsFinishedOrRolledBackAtTheNextStart) {
    const std::string before = "cut off before it replaced any file: the program is as before";
    const std::string finished = "It has now been completed (5 files of the update in place)";
    const std::string rolled = "It was rolled back: the program is as before";
    // The step "staged" is the turning point. Before it no program file has been replaced and the
    // old state simply stands. From it on, the new files are all prepared, so the repair goes
    // forward and completes the update, unless a prepared file turns out to be damaged.
    const struct {
        const char* step;
        bool backup;     // a backup is written first
        bool damage;     // a staged new file is damaged after the kill
        bool mixed;      // the kill leaves old and new files side by side
        bool completed;  // the repair completes the update (else the program is as before)
        const char* text;
    } cases[] = {
        {"begun", false, false, false, false, "before"},
        {"unpacked", true, false, false, false, "before"},
        {"backup", true, false, false, false, "before"},
        {"staging", false, false, false, false, "before"},
        {"staging-2", false, false, false, false, "before"},
        {"staged", false, false, false, true, "finished"},
        {"replacing-1", false, false, true, true, "finished"},
        {"replacing-3", true, false, true, true, "finished"},
        {"replacing-3", false, true, true, false, "rolled"},
        {"replaced", false, false, false, true, "finished"},
        {"cleaned", false, false, false, true, "finished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.damage ? " (damaged)" : "") +
                     (c.backup ? " (backup)" : ""));
        CutUpdate u;
        if (c.backup) u.plan.backup = (u.media / "Backup_Tarnex_1.0.7z").string();
        // Also confirms that the step was reached. A step name that is never met would let the
        // process run to its end and the case would test nothing.
        ASSERT_TRUE(killUpdaterAt(u.plan, c.step));
        // What the kill left: a record, and at some steps a mix of old and new files.
        EXPECT_TRUE(fs::exists(fs::path(u.plan.records) / u_update::progress_name));
        const auto cut = u.now();
        size_t fresh = 0, stale = 0;
        // Counts the three replaced files by the first letters of their content, "new" or "old".
        // Both counts above zero mean a mixed tree, and this shows that the steps in the middle
        // really leave the state the repair is meant for.
        for (const char* f : {"tarnex", "libPavo.so", "lib/libX.so"})
            ++(cut.count(f) && cut.at(f).rfind("new", 0) == 0 ? fresh : stale);
        EXPECT_EQ(fresh > 0 && stale > 0, c.mixed) << fresh << " new, " << stale << " old";
        // The prepared copy of tarnex lies beside its target under this name. With its content
        // changed the update can no longer be completed, so the files already replaced have to go
        // back.
        if (c.damage) writeAll((u.program / ".tarnex.part").string(), "damaged");
        // The next start: completed or rolled back, the user told which, no leftovers.
        const std::string text = u_update::repair(u.plan.records);
        const std::string& want = std::string(c.text) == "before" ? before
                                  : c.completed                   ? finished
                                                                  : rolled;
        EXPECT_NE(text.find(want), std::string::npos) << text;
        // Compares the whole tree, so a file added by the update must be gone after a rollback and
        // present after a completion.
        EXPECT_EQ(u.now(), c.completed ? u.after : u.before);
        EXPECT_FALSE(fs::exists(fs::path(u.plan.records) / u_update::progress_name));
        // The repair removed its record, so running it again finds nothing to do and reports
        // nothing.
        EXPECT_EQ(u_update::repair(u.plan.records), "");
        for (const auto& [name, content] : tree(u.media))
            EXPECT_FALSE(name.ends_with(".part")) << name;
        // What was done is in the update log.
        EXPECT_NE(readAll((u.program / u_update::log_name).string()).find("cut-off update"),
                  std::string::npos);
    }
}

// Whether the dynamic linker loads the program with its libraries (it is not run): its exit code.
static int loads(const std::string& program, const std::string& log) {
    ::setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
    // With LD_TRACE_LOADED_OBJECTS set, the dynamic linker lists the libraries and ends without
    // running the program. run7z serves here as a plain way to start a command with its output in
    // a log and get its exit code.
    const int rc = u_update::run7z({program}, "", log);
    ::unsetenv("LD_TRACE_LOADED_OBJECTS");
    return rc;
}

// A release whose libraries the old program cannot load, cut off at every replacement: the
// program folder's own update process, which loads none of them, repairs it, and is itself
// replaced last.
TEST(UpdateProcess, AnUpdateCutOffAmongLibrariesTheOldProgramCannotLoadIsRepairedByTheUpdater) {
    const fs::path dist(MV_DIST_DIR);
    // Bytes added after the end of an executable do not keep it from running, so the new update
    // process works like the old one and can still be told apart by its content.
    const std::string oldUpdater = readAll(updater), newUpdater = oldUpdater + "\nnew updater\n";
    // By name tarnexupd would come fourth of the five files. It is replaced last, so "replacing-4"
    // must still find the old one and "replacing-5" the new one.
    const struct {
        const char* step;
        bool updaterReplaced;
    } cases[] = {{"staged", false},      {"replacing-1", false}, {"replacing-2", false},
                 {"replacing-3", false}, {"replacing-4", false}, {"replacing-5", true},
                 {"replaced", true}};
    // Counts the steps at which the old program really stood beside a library it cannot load. The
    // check after the loop requires at least one, as otherwise the test would pass without having
    // met the case it is about.
    int unloadable = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TempDir dir;
        const fs::path program = dir.path() / "program", media = dir.path() / "media";
        fs::create_directories(program);
        fs::create_directories(media);
        // The old program: a program of ours and the library it loads, and the update process.
        for (const char* f : {"nvwisdom", "libNumvex.so", "libPlatformUi.so", "tarnexupd"})
            fs::copy_file(dist / f, program / f);
        const std::string oldTool = (program / "nvwisdom").string();
        // The starting point has to work: if the old program did not load here, its failure to
        // load after the cut would prove nothing.
        ASSERT_EQ(loads(oldTool, dir.file("run.log")), 0) << readAll(dir.file("run.log"));
        // Sorted by name the update process would not come last.
        craft7z(media / "update_TRX_8.7z",
                {{"libNumvex.so", "a library the old program cannot load"},
                 {"libPlatformUi.so", "another library it cannot load"},
                 {"nvwisdom", "#!/bin/sh\nexit 0\n", AE_IFREG, 0755},
                 {"tarnexupd", newUpdater, AE_IFREG, 0755},
                 {"zz_notes.txt", "notes"}});
        u_update::Plan plan;
        plan.archive = (media / "update_TRX_8.7z").string();
        plan.program = program.string() + "/";
        plan.records = dir.file("records");
        ASSERT_TRUE(killUpdaterAt(plan, c.step));
        // Compares with the distribution folder, where the originals of the copied files lie, to
        // tell which of the two has been replaced at this step.
        const bool oldLibrary = readAll((program / "libNumvex.so").string()) ==
                                readAll((dist / "libNumvex.so").string()),
                   oldProgram = readAll(oldTool) == readAll((dist / "nvwisdom").string());
        EXPECT_EQ(readAll((program / "tarnexupd").string()),
                  c.updaterReplaced ? newUpdater : oldUpdater);
        // 127 is the exit code of a program whose libraries cannot be loaded. Once the program
        // itself has been replaced too, the pair is no longer mixed and the check does not apply.
        if (!oldLibrary && oldProgram) {
            // The old program does not load beside the new library.
            EXPECT_EQ(loads(oldTool, dir.file("run.log")), 127);
            ++unloadable;
        }
        // The user (or the program's start) runs the repair of the program folder.
        const std::string out = dir.file("repair.txt");
        // Runs the update process that now lies in the program folder, which is the old or the new
        // one depending on the step. Both must be able to finish the work with nothing but the
        // records folder as input.
        ASSERT_EQ(
            u_update::run7z(
                {(program / "tarnexupd").string(), "--repair", "--records", plan.records}, "", out),
            0)
            << readAll(out);
        EXPECT_NE(readAll(out).find("It has now been completed (5 files of the update in place)"),
                  std::string::npos)
            << readAll(out);
        EXPECT_EQ(readAll((program / "tarnexupd").string()), newUpdater);
        EXPECT_EQ(readAll((program / "libNumvex.so").string()),
                  "a library the old program cannot load");
        EXPECT_EQ(readAll((program / "zz_notes.txt").string()), "notes");
        // The new nvwisdom is a shell script that needs none of the replaced libraries, so running
        // it for real must give 0.
        EXPECT_EQ(u_update::run7z({oldTool}, "", dir.file("run.log")), 0);
        EXPECT_FALSE(fs::exists(fs::path(plan.records) / u_update::progress_name));
        for (const auto& [name, content] : tree(program))
            EXPECT_TRUE(!name.ends_with(".part") && !name.ends_with(".old")) << name;
    }
    EXPECT_GT(unloadable, 0);
}

// A FIFO in place of each record the update process writes is refused at once: the process
// ends by itself with the reason, and nothing waits on the FIFO.
TEST(UpdateProcess, AFifoInPlaceOfAnyUpdateRecordIsRefusedWithoutAHang) {
    // One case for each record. Where the record is essential, the update stops with the given
    // code and the program stays as it was. For the log the code is 0: the update goes through
    // without being able to write it.
    const struct {
        std::string record;  // in the records folder, or "log": the program folder's update log
        bool backup;
        int code;  // exit code of the update process
        const char* reason;
    } cases[] = {
        {u_update::backups_name, true, 2, "backup failed (the backup cannot be recorded)"},
        {u_update::failed_name, false, 3, ""},
        {u_update::progress_name, false, 13, "is not a plain file"},
        {u_update::lock_name, false, 13, "the update lock cannot be taken"},
        {"log", true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        CutUpdate u;
        if (c.backup) u.plan.backup = (u.media / "Backup_Tarnex_1.0.7z").string();
        // A failure record is written only when something fails, so this case needs an archive
        // that cannot be read. Exit code 3 belongs to that error and not to the FIFO.
        if (c.record == u_update::failed_name)
            u.plan.archive = (u.media / "missing.7z").string();  // a failure to record
        fs::create_directories(u.plan.records);
        ::chmod(u.plan.records.c_str(), 0700);
        const fs::path fifo = c.record == "log" ? u.program / u_update::log_name
                                                : fs::path(u.plan.records) / c.record;
        // Opening a FIFO normally blocks until somebody opens its other end. Nobody does so here,
        // so any careless open in the update process would hang and be caught by the time limit
        // below.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Without the log-off at the end: a whole update stops at the step after the renames.
        ::setenv("TARNEXUPD_STOP_AT", "cleaned", 1);
        int error = 0;
        const int pid = u_update::start(updater, u_update::arguments(u.plan), "", error);
        ::unsetenv("TARNEXUPD_STOP_AT");
        ASSERT_GT(pid, 0) << error;
        int status = 0;
        const bool ended = mvtest::waitFor(
            [&] { return waitpid(pid, &status, WNOHANG | WUNTRACED) == pid; }, 60000);
        // A process that hangs or has stopped at its step would stay around for ever, so it is
        // killed. One that ended by itself has already been collected and needs nothing more.
        if (!ended || WIFSTOPPED(status)) ::kill(pid, SIGKILL);
        if (!ended) waitpid(pid, &status, 0);
        ASSERT_TRUE(ended) << "the update process hangs";
        if (c.code == 0) {
            EXPECT_TRUE(WIFSTOPPED(status));  // went through to its end
            // The first wait only reported the stop. This one collects the process after the kill
            // above.
            waitpid(pid, &status, 0);
            EXPECT_EQ(u.now().at("tarnex"), "new program");
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.code);
            EXPECT_NE(readAll((u.program / u_update::log_name).string()).find(c.reason),
                      std::string::npos)
                << readAll((u.program / u_update::log_name).string());
            auto want = u.before;
            want.erase(u_update::log_name);
            EXPECT_EQ(u.now(), want);
        }
        struct stat st {};
        // lstat looks at the entry itself. The FIFO must still be there, neither removed nor
        // replaced by a normal file.
        EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
}

// Tells a stopped update from a dead one. Both leave the same record and the same mixed files, and
// only the lock held by the living process keeps a repair away from them.
TEST(UpdateProcess, ARunningUpdateKeepsItsRecordAndTheNextUpdateRepairsFirst) {
    CutUpdate u;
    // Stopped, not killed: it still holds its lock, so a start leaves its files alone.
    ::setenv("TARNEXUPD_STOP_AT", "replacing-2", 1);
    int error = 0;
    const int pid = u_update::start(updater, u_update::arguments(u.plan), "", error);
    ::unsetenv("TARNEXUPD_STOP_AT");
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    ASSERT_TRUE(
        mvtest::waitFor([&] { return waitpid(pid, &status, WNOHANG | WUNTRACED) == pid; }, 120000));
    ASSERT_TRUE(WIFSTOPPED(status));
    const auto cut = u.now();
    // An empty text means that nothing was repaired. The comparison of the trees that follows
    // shows that no file was touched either.
    EXPECT_EQ(u_update::repair(u.plan.records), "");
    EXPECT_EQ(u.now(), cut);
    ::kill(pid, SIGKILL);
    // The lock goes with the process, so from here on the unfinished update may be repaired by
    // anyone who finds its record.
    waitpid(pid, &status, 0);
    // The next update finishes the cut-off one first, then applies its own.
    craft7z(u.media / "update_TRX_8.7z", {{"readme.txt", "newer"}});
    u.plan.archive = (u.media / "update_TRX_8.7z").string();
    std::vector<std::string> log;
    // The same plan and records with another archive. The earlier update must be completed first,
    // since the expected tree is that of the finished first update with only the readme changed by
    // the second.
    ASSERT_EQ(u_update::apply(u.plan, "", [&](const std::string& l) { log.push_back(l); }), 0)
        << log.back();
    auto want = u.after;
    want["readme.txt"] = "newer";
    EXPECT_EQ(u.now(), want);
}

TEST_F(ShellTest, AnUpdateCutOffIsCompletedAtTheProgramsStartAndSaysSo) {
    writeAll(dir.file("tarnex_old.txt"), "old");
    writeAll(dir.file("readme.txt"), "old readme");
    const std::string update = dir.file("update_TRX_9.7z");
    craft7z(update,
            {{"readme.txt", "new readme"}, {"tarnex_old.txt", "new"}, {"lib/libZ.so", "z"}});
    u_update::Plan plan;
    plan.archive = update;
    plan.program = dir.folder();
    plan.records = u_update::records_folder();
    // The kill comes before the program is started, in the program folder the fixture uses and
    // with the user's own records folder. The start has to find the record there without being
    // told.
    ASSERT_TRUE(killUpdaterAt(plan, "replacing-1"));
    // Queued ahead, as the message about the completed update opens during the start itself.
    ui::Responder::PushResult(ui::mrOk);
    ASSERT_EQ(startProgram(), 0);
    bool shown = false;
    for (const ui::DialogRecord& m : messages())
        shown = shown ||
                m.request.text.find("It has now been completed (3 files of the update in place)") !=
                    std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(readAll(dir.file("readme.txt")), "new readme");
    EXPECT_EQ(readAll(dir.file("tarnex_old.txt")), "new");
    EXPECT_EQ(readAll(dir.file("lib/libZ.so")), "z");
    for (const auto& [name, content] : tree(dir.path()))
        EXPECT_TRUE(!name.ends_with(".part") && !name.ends_with(".old")) << name;
    EXPECT_TRUE(closeProgram());
}

TEST(UpdateProcess, FilesOfTheDataFoldersAreNeverReplaced) {
    TempDir dir;
    const fs::path program = dir.path() / "program";
    fs::create_directories(program / "Database");
    writeAll((program / "tarnex").string(), "old");
    writeAll((program / "Database" / "TRX.rdb").string(), "one patient");
    // What counts is the first folder of the path, after a leading "./" is dropped. "Databases", a
    // file called Database.txt and a Database folder further down are different names and may be
    // updated.
    const struct {
        const char* entry;
        bool refused;
    } cases[] = {
        {"Database/TRX.rdb", true},    {"Database/Data/PID1_MID1.trx", true},
        {"Exports/report.pdf", true},  {"Archives/Anna-one.7z", true},
        {"./Database/TRX.rdb", true},  {"Databases/notes.txt", false},
        {"lib/Database/x.txt", false}, {"Database.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const fs::path a = dir.path() / "update_TRX_5.7z";
        fs::remove(a);
        craft7z(a, {{"tarnex", "new"}, {c.entry, "from the update"}});
        u_update::Plan plan;
        plan.archive = a.string();
        plan.program = program.string() + "/";
        plan.records = dir.file("records");
        std::string last;
        const int rc = u_update::apply(plan, "", [&](const std::string& l) { last = l; });
        EXPECT_EQ(readAll((program / "Database" / "TRX.rdb").string()), "one patient");
        if (c.refused) {
            // The whole update is refused and not just the one entry, so tarnex must still be the
            // old one although its own entry was harmless.
            EXPECT_EQ(rc, 11);
            EXPECT_NE(last.find("holds files of the data folders"), std::string::npos) << last;
            EXPECT_EQ(readAll((program / "tarnex").string()), "old");
        } else {
            EXPECT_EQ(rc, 0) << last;
            EXPECT_EQ(readAll((program / "tarnex").string()), "new");
            // The accepted update has replaced the file, so the old content is put back for the
            // next case.
            writeAll((program / "tarnex").string(), "old");
        }
    }
}

TEST_F(ShellTest,
       AnUpdateForTheDataFoldersOrAProgramFolderItCannotWriteIsRefusedBeforeTheProgramCloses) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    Signer key;
    key.install(dir.file(u_update::key_name));
    const fs::path exports = dir.path() / "Exports";
    fs::create_directories(exports);
    const std::string update = (exports / "update_TRX_9.7z").string();
    craft7z(update, {{"readme.txt", "new"}, {"Database/TRX.rdb", "no patients"}});
    // The signature is good, so only the content can cause the refusal. Signing an update does not
    // give it the right to touch the data folders.
    key.sign(update);
    EXPECT_EQ(chooseUpdate("update_TRX_9.7z"),
              "The update archive update_TRX_9.7z holds files of the data folders "
              "(Database/TRX.rdb): an update "
              "never replaces patients, measurements, exports or archives");
    // The refusal must come while the program is still running, before the timer that would close
    // it has been switched on.
    EXPECT_FALSE(f_settings->exittimer->Enabled());
    // Root is not held back by permission bits, so the folder would be writable all the same and
    // the case has to be left out.
    if (::geteuid() != 0) {
        // A program folder only someone else may change (the driver installer's layout).
        craft7z(update, {{"readme.txt", "new"}});
        key.sign(update);
        ::chmod(dir.path().c_str(), 0500);
        // The text is kept in a variable so that the folder can be opened again before anything is
        // checked. The rest of the test and its clean-up need to write there.
        const std::string text = chooseUpdate("update_TRX_9.7z");
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(text.rfind("The update cannot write the program folder " + dir.folder(), 0), 0u)
            << text;
        EXPECT_FALSE(f_settings->exittimer->Enabled());
    }
    EXPECT_TRUE(closeProgram());
}

TEST(UpdateProcess, AProgramFolderTheUserCannotWriteStopsTheUpdateWithItsReason) {
    // The driver installer's layout: a program folder only root may change. Run as root, the
    // real update process runs as an ordinary user ("nobody") against a root-owned folder;
    // otherwise against a folder its user may not write.
    TempDir dir;
    const bool root = ::geteuid() == 0;
    // Root passes every permission check, so a run as root has to switch to an unprivileged number
    // for the update process. Otherwise the current user is kept.
    const uid_t user = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    ::chmod(dir.path().c_str(), 0755);
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    writeAll((program / "tarnex").string(), "old");
    craft7z(dir.path() / "update_TRX_6.7z", {{"tarnex", "new"}});
    ::chmod(dir.file("update_TRX_6.7z").c_str(), 0644);
    const std::string records = dir.file("records");
    fs::create_directories(records);
    // The records must belong to the user the update process will run as, since that is where it
    // leaves its reason. For an ordinary user this sets the owner he already has, which is
    // allowed.
    ASSERT_EQ(::chown(records.c_str(), user, group), 0);
    ::chmod(records.c_str(), 0700);
    ::chmod(program.c_str(), root ? 0755 : 0555);
    u_update::Plan plan;
    plan.archive = dir.file("update_TRX_6.7z");
    plan.program = program.string() + "/";
    plan.records = records;
    // Built before the fork, with the program path first as argv[0]. The child then has little
    // more to do than collect pointers to these strings.
    std::vector<std::string> args = {updater};
    for (const std::string& a : u_update::arguments(plan)) args.push_back(a);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The groups have to be given up before the user, because after setuid the process no
        // longer has the right to change them. The exit codes 99 and 98 are not used by the update
        // process in these tests, so a failure here cannot pass for its 14.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0))
            ::_exit(99);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        // execv finds the end of the argument list by a null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(98);
    }
    int status = 0;
    ASSERT_TRUE(mvtest::waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 120000));
    ::chmod(program.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 14);
    // Told at the next start; the log could not be written.
    const std::string failed = readAll(records + "/" + u_update::failed_name);
    EXPECT_EQ(failed.rfind("The update cannot write the program folder " + plan.program +
                               " (Permission denied)",
                           0),
              0u)
        << failed;
    EXPECT_NE(failed.find("must belong to the user who runs the program and its updates"),
              std::string::npos);
    EXPECT_EQ(readAll((program / "tarnex").string()), "old");
    // The log belongs in the folder that cannot be written, so it must not exist. The reason
    // reaches the user through the records folder alone.
    EXPECT_FALSE(fs::exists(program / u_update::log_name));
}

TEST(UpdateProcess, AFifoInPlaceOfAKeySignatureListOrStoreIsRefusedWithoutWaiting) {
    TempDir dir;
    Signer key;
    const std::string file = dir.file("update_TRX_4.7z"), keyfile = dir.file("key.pem");
    craft7z(file, {{"tarnex", "new"}});
    key.install(keyfile);
    key.sign(file);
    const std::string records = dir.file("records");
    fs::create_directories(records);
    ::chmod(records.c_str(), 0700);
    // Moved into the test folder before the table of cases is built, because the table asks for
    // the path of the store file at that moment.
    u_secrets::set_folder(dir.file("store"));
    fs::create_directories(dir.file("store"));
    ::chmod(dir.file("store").c_str(), 0700);
    const struct {
        const char* what;
        std::string fifo;  // made a FIFO in place of the file
        // The call to make once the FIFO is in place. It turns its result into text so that one
        // comparison fits every case, and it runs in a thread of its own because a wrong open
        // would block.
        std::function<std::string()> call;
        std::string want;
    } cases[] = {
        {"the key", keyfile, [&] { return u_update::check_text(u_update::verify(file, keyfile)); },
         u_update::check_text(u_update::Check::key_not_file)},
        {"the signature", file + ".sig",
         [&] { return u_update::check_text(u_update::verify(file, keyfile)); },
         u_update::check_text(u_update::Check::signature_not_file)},
        {"the signature of the chosen file", file + ".sig",
         [&] {
             std::string folder;
             u_update::Check c = u_update::Check::ok;
             const std::string copy = u_update::private_copy(file, folder, &c);
             // The path of the copy is put in front of the check's text. The comparison therefore
             // succeeds only if no copy was made, and not merely if the reason is right.
             return copy + u_update::check_text(c);
         },
         u_update::check_text(u_update::Check::signature_not_file)},
        {"the trusted-backup list", records + "/" + u_update::backups_name,
         [&] {
             std::string why;
             // The result becomes "0" or "1" in front of the reason, so the expected text demands
             // both a refusal and the right explanation.
             return std::to_string(u_update::recorded_backup(records, file, why)) + " " + why;
         },
         "0 " + records + "/" + u_update::backups_name + " is not a plain file"},
        {"the secret store", u_secrets::store_file(),
         [&] { return u_secrets::status_text(u_secrets::status()); },
         u_secrets::status_text(u_secrets::Status::unsafe)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The real file is set aside and comes back at the end of the round, since later cases
        // need the key and the signature again. The list and the store do not exist beforehand,
        // hence the checks for existence.
        const std::string kept = c.fifo + ".kept";
        if (fs::exists(c.fifo)) fs::rename(c.fifo, kept);
        ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
        auto result = std::async(std::launch::async, c.call);
        // Thirty seconds is far more than a refusal needs. The future would wait for its thread
        // when destroyed, so a blocked reader has to be released below before the test can report
        // anything.
        const bool answered =
            result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!answered) {
            // A reader waiting on the FIFO is let go, so the test ends.
            const int w = ::open(c.fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0) ::close(w);
        }
        EXPECT_TRUE(answered);
        EXPECT_EQ(result.get(), c.want);
        fs::remove(c.fifo);
        if (fs::exists(kept)) fs::rename(kept, c.fifo);
    }
    u_secrets::set_folder("");
}

TEST(UpdateProcess, SevenZipChildrenStartWithoutCoreDumps) {
    TempDir dir;
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &was), 0);
    // With a hard limit of 0 the soft limit cannot be raised, and the child would show 0 whatever
    // the code under test does.
    if (was.rlim_max == 0)
        GTEST_SKIP() << "core dumps are off for this process already (hard limit 0)";
    // Raises the soft limit to the hard one, so that a child that simply inherited it would not
    // report 0. Only then does the 0 below come from run7z.
    struct rlimit on = was;
    on.rlim_cur = was.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &on), 0);
    // What a child started the way 7-Zip is started sees as its core size limit.
    const std::string log = dir.file("limit.log");
    EXPECT_EQ(u_update::run7z({"sh", "-c", "ulimit -c"}, "", log), 0);
    EXPECT_EQ(readAll(log), "0\n");
    struct rlimit after {};
    ::getrlimit(RLIMIT_CORE, &after);
    // The limit may be lowered in the child only. The test process must still have the value it
    // set, and after that its first limit is restored.
    EXPECT_EQ(after.rlim_cur, on.rlim_cur);
    ::setrlimit(RLIMIT_CORE, &was);
}

TEST(UpdateProcess, TheBackupCarriesTheVersionAndNeverReplacesAnotherFile) {
    TempDir dir;
    const std::string media = dir.folder();
    // The plain name is used while it is free. The numbering then starts at _2 and goes on to _3,
    // so no backup that is already there is given a second time.
    EXPECT_EQ(u_update::backup_name(media, "2.1.0.4"), media + "Backup_Tarnex_2.1.0.4.7z");
    writeAll(media + "Backup_Tarnex_2.1.0.4.7z", "an older backup");
    EXPECT_EQ(u_update::backup_name(media, "2.1.0.4"), media + "Backup_Tarnex_2.1.0.4_2.7z");
    writeAll(media + "Backup_Tarnex_2.1.0.4_2.7z", "another");
    EXPECT_EQ(u_update::backup_name(media, "2.1.0.4"), media + "Backup_Tarnex_2.1.0.4_3.7z");
    // The update process itself never writes over a file at the backup's name.
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    writeAll((program / "tarnex").string(), "old");
    craft7z(dir.path() / "update_TRX_3.7z", {{"tarnex", "new"}});
    u_update::Plan plan;
    plan.archive = (dir.path() / "update_TRX_3.7z").string();
    plan.program = program.string() + "/";
    plan.records = dir.file("records");
    // Sets a name that is taken directly, going round backup_name. This is the case where a file
    // appears after the name was chosen but before the update process writes to it.
    plan.backup = media + "Backup_Tarnex_2.1.0.4.7z";
    std::string last;
    // Code 2 stands for a failed backup. It stops the update before anything is replaced, so both
    // the older backup and the program must be unchanged.
    EXPECT_EQ(u_update::apply(plan, "", [&](const std::string& l) { last = l; }), 2);
    EXPECT_NE(last.find("File exists"), std::string::npos) << last;
    EXPECT_EQ(readAll(media + "Backup_Tarnex_2.1.0.4.7z"), "an older backup");
    EXPECT_EQ(readAll((program / "tarnex").string()), "old");
}

TEST_F(ShellTest, TheBackupOfAnUpdateIsNamedAfterTheRunningProgramsVersion) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    Signer key;
    key.install(dir.file(u_update::key_name));
    const fs::path exports = dir.path() / "Exports";
    fs::create_directories(exports);
    const std::string update = (exports / "update_TRX_9.7z").string();
    craft7z(update, {{"readme.txt", "new"}});
    key.sign(update);
    // An update process that only writes down how it was started.
    writeAll(dir.file(u_update::updater_name),
             "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started.part\"\n"
             "mv \"$(dirname \"$0\")/started.part\" \"$(dirname \"$0\")/started.txt\"\n");
    ::chmod(dir.file(u_update::updater_name).c_str(), 0755);
    const std::string version = oabout->get_fileversion();
    ASSERT_FALSE(version.empty());
    // Takes the plain name for the running version, so the first backup offered must end in _2.
    writeAll((exports / ("Backup_Tarnex_" + version + ".7z")).string(), "the last backup");
    for (const std::string& want :
         {"Backup_Tarnex_" + version + "_2.7z", "Backup_Tarnex_" + version + "_3.7z"}) {
        SCOPED_TRACE(want);
        // Removed in every round, as the wait further down would otherwise be satisfied by the
        // file of the round before.
        fs::remove(dir.file("started.txt"));
        ui::Responder::Push(typed("T"));
        ui::Responder::PushResult(ui::mrOk);
        ui::Responder::Push(ui::DialogAnswer::Form(
            ui::mrOk, [](ui::TForm& f) { pick(explorer(f), "update_TRX_9.7z"); }));
        ui::Responder::PushResult(ui::mrYes);  // log off
        ui::Responder::PushResult(ui::mrYes);  // backup
        f_settings->b_updatesClick();
        EXPECT_TRUE(f_settings->exittimer->Enabled());
        // This time the start succeeded and the program has set itself to close. Switching the
        // timer off keeps it running for the second round and the remaining checks.
        f_settings->exittimer->SetEnabled(false);
        // The script writes under another name and renames the file when it is complete, so once
        // started.txt exists it can be read in full.
        ASSERT_TRUE(mvtest::waitFor([&] { return fs::exists(dir.file("started.txt")); }, 60000));
        const std::string args = readAll(dir.file("started.txt"));
        // The script writes each argument on its own line, so an option is followed by its value
        // and a line end. Including both line ends in the search rules out a longer name that
        // merely begins the same way.
        EXPECT_NE(args.find("--backup\n" + (exports / want).string() + "\n"), std::string::npos)
            << args;
        // The private copy's folder, which the real update process removes.
        const size_t at = args.find("--archive\n");
        ASSERT_NE(at, std::string::npos);
        // The 10 is the length of "--archive" with its line end, which leaves the path up to the
        // next line end.
        const std::string archive = args.substr(at + 10, args.find('\n', at + 10) - at - 10);
        u_update::remove_private(fs::path(archive).parent_path().string());
        EXPECT_FALSE(fs::exists(fs::path(archive).parent_path()));
        // No real update process ran, so the backup is put there by hand. In the next round its
        // name is taken and _3 is expected.
        writeAll((exports / want).string(), "as if written");
    }
    EXPECT_EQ(readAll((exports / ("Backup_Tarnex_" + version + ".7z")).string()),
              "the last backup");
    EXPECT_TRUE(closeProgram());
}

// The count of wrong tools passwords and the time of the last one lie beside the secret store:
// a restart of the program does not start the wait again at 1 s.
TEST_F(ShellTest, TheWaitAfterWrongToolsPasswordsOutlastsTheProgram) {
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    // Whole seconds, like the stored time. Together with the second reading below it brackets the
    // moment of the last wrong try.
    const auto t0 = static_cast<int64_t>(std::time(nullptr));
    for (const char* guess : {"a", "b"}) {
        ui::Responder::Push(typed(guess));
        ui::Responder::PushResult(ui::mrOk);  // "Wrong password, try again"
    }
    // Ends the call at the third prompt. Cancelling does not count as a wrong password, so the
    // count stays at 2.
    ui::Responder::PushResult(ui::mrCancel);
    EXPECT_FALSE(f_settings->check_pw(u_secrets::tools_password, false));
    const u_secrets::Tries kept = u_secrets::tries();
    EXPECT_EQ(kept.wrong, 2);
    EXPECT_GE(kept.last, t0);
    EXPECT_LE(kept.last, static_cast<int64_t>(std::time(nullptr)));
    const fs::path record = fs::path(u_secrets::store_folder()) / u_secrets::tries_name;
    EXPECT_EQ(fs::status(record).permissions(), fs::perms(0600));
    ASSERT_TRUE(closeProgram());

    // The next run, just after six wrong ones: the next try waits 32 s, not 1 s.
    ASSERT_TRUE(u_secrets::set_tries({6, static_cast<int64_t>(std::time(nullptr))}));
    useSettings();
    ASSERT_EQ(startProgram(), 0);
    // Starting the program does not load the count. It is read from the record by the first
    // check_pw, after which the next check finds 6.
    EXPECT_EQ(f_settings->pw_wrong, 0);
    ui::Responder::PushResult(ui::mrCancel);
    EXPECT_FALSE(f_settings->check_pw(u_secrets::tools_password, false));
    EXPECT_EQ(f_settings->pw_wrong, 6);
    // Six wrong tries mean 32 s. The bound of 20 leaves room for the record's whole seconds and
    // for a slow machine, and is still far above the 1 s of a fresh count.
    EXPECT_GT(f_settings->pw_next_try - sys::monotonicSeconds(), 20.0);
    // A right password after its wait clears the record.
    f_settings->pw_next_try = 0;
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);  // the warning
    EXPECT_TRUE(f_settings->check_pw(u_secrets::tools_password, false));
    // Success clears the count and also removes the file, so the next run starts with no wait at
    // all.
    EXPECT_EQ(u_secrets::tries().wrong, 0);
    EXPECT_FALSE(fs::exists(record));
    EXPECT_TRUE(closeProgram());
}

TEST_F(ShellTest, WrongToolsPasswordsMakeEachNextTryWaitLonger) {
    // The wait doubles from 1 s with each wrong try and is capped at 60 s. Six tries give 2 to the
    // power of 5, which is 32. The seventh would give 64 and is cut to 60, and 40 tries show that
    // the doubling does not overflow.
    const std::vector<std::pair<int, double>> delays = {{0, 0},  {1, 1},  {2, 2},  {3, 4},
                                                        {6, 32}, {7, 60}, {40, 60}};
    for (const auto& [wrong, seconds] : delays)
        EXPECT_EQ(Tf_settings::pw_delay(wrong), seconds) << wrong;
    ASSERT_EQ(startProgram(), 0);
    ASSERT_TRUE(u_secrets::set(u_secrets::tools_password, "T"));
    // Two wrong guesses, then the right password: it is compared only after 1 + 2 s.
    for (const char* guess : {"a", "b"}) {
        ui::Responder::Push(typed(guess));
        ui::Responder::PushResult(ui::mrOk);  // "Wrong password, try again"
    }
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);  // the warning
    // Taken before the single call in which all three prompts are answered. The waits of 1 s and 2
    // s both fall inside that call.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(f_settings->check_pw(u_secrets::tools_password, false));
    // The two waits add up to 3 s, and 0.1 s is allowed for rounding between the clocks. The bound
    // is a lower one only, so a slow machine cannot break it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_EQ(f_settings->pw_wrong, 0);
    // After the waits the password box has to be usable again and the label back to its usual
    // text, and the count must be 0.
    EXPECT_TRUE(f_settings->e_password->Enabled());
    EXPECT_EQ(f_settings->l_password->Caption(), "Please confirm with password");
    // The right password at once after the success: no wait is pending (a wall-clock bound
    // would only measure the machine's load).
    EXPECT_LE(f_settings->pw_next_try, sys::monotonicSeconds());
    ui::Responder::Push(typed("T"));
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_TRUE(f_settings->check_pw(u_secrets::tools_password, false));
    EXPECT_EQ(f_settings->pw_wrong, 0);
    EXPECT_TRUE(closeProgram());
}
