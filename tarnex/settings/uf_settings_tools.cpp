// The "Tools" page of the settings form: standard tools, the password-protected tools and
// the password panel that guards them.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "colours.h"
#include "dialogs.h"
#include "h_pavo.h"
#include "k_about.h"
#include "mv_api.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"
#include "pavo.h"
#include "screenview.h"
#include "sys.h"
#include "u_secrets.h"
#include "u_update.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_datetimeconfirm.h"
#include "uf_explorer.h"
#include "uf_settings.h"

namespace fs = std::filesystem;

namespace {

// Without the registry object the result is empty, and paths built on it become relative to the
// current directory; callers do not test for that.
std::string program_folder() {
    return mvtools::oreg ? mvtools::oreg->programpath : std::string();
}

// The program folder's "Exports" (made when missing), else the program folder.
std::string exports_folder() {
    // The error_code overload of is_directory reports a failure as false instead of throwing. So
    // when "Exports" could not be made, or a plain file has that name, the explorer still opens,
    // in the program folder.
    std::error_code ec;
    const fs::path p = fs::path(program_folder()) / Exportdir;
    sys::makePrivateFolders(p);
    return fs::is_directory(p, ec) ? p.string() : program_folder();
}

// The form is the owner and the panel only the parent, so a button's lifetime hangs on the form
// while its position counts from the panel's corner.
Tbswitch* toolbutton(Tf_settings* f, ui::TWinControl* parent, const std::string& name,
                     const std::string& caption) {
    auto* b = new Tbswitch(f);
    b->SetName(name);
    b->SetParent(parent);
    b->SetCaption(caption);
    return b;
}

}  // namespace

// Builds the page from top to bottom: standard tools at 10 to 140, protected tools at 160 to 290,
// and the hidden password panel at 310 to 450. The click handlers are attached last, when the
// controls they reach exist. check_pw later folds the two tool panels to height 0 and shows the
// third, so it relies on the panels made here.
void Tf_settings::init_tools() {
    auto panel = [this](const std::string& name, int top, int height) {
        auto* p = new ui::TPanel(this);
        p->SetName(name);
        p->SetParent(ts_tools);
        p->SetBounds(10, top, 1060, height);
        p->SetCaption("");
        p->SetBevelOuter(ui::bvNone);
        p->SetColor(cback);
        p->Font().SetColor(cfont);
        return p;
    };
    p_toolsnormal = panel("p_toolsnormal", 10, 130);
    l_stools = new ui::TLabel(this);
    l_stools->SetName("l_stools");
    l_stools->SetParent(p_toolsnormal);
    l_stools->SetCaption("Standard tools");
    l_stools->SetBounds(0, 0, 400, 26);
    l_stools->Font().SetColor(cfont);
    b_copymove = toolbutton(this, p_toolsnormal, "b_copymove", "Copy/Move Files");
    b_cleardata = toolbutton(this, p_toolsnormal, "b_cleardata", "Clean up redundant files");
    b_rawsave = toolbutton(this, p_toolsnormal, "b_rawsave", "Save Raw Data");
    // This button and b_forcesimul are switches that stay down, unlike the other tools, which just
    // run once. b_rawsaveClick reads the new state with Down(). Each has its own group number, so
    // that pressing one does not release the other.
    b_rawsave->set_switch(true);
    b_rawsave->SetAllowAllUp(true);
    b_rawsave->SetGroupIndex(11);
    b_setdatetime = toolbutton(this, p_toolsnormal, "b_setdatetime", "Set Date + Time");
    b_forcesimul = toolbutton(this, p_toolsnormal, "b_forcesimul", "Force Simulation");
    b_forcesimul->set_switch(true);
    b_forcesimul->SetAllowAllUp(true);
    b_forcesimul->SetGroupIndex(12);
    int x = 0;
    // Five buttons 200 wide at a step of 210: the last one starts at 840 and ends at 1040, inside
    // the panel's 1060. A sixth would not fit in this row.
    for (Tbswitch* b : {b_copymove, b_cleardata, b_rawsave, b_setdatetime, b_forcesimul}) {
        b->SetBounds(x, 34, 200, 80);
        x += 210;
    }
    p_toolsprotect = panel("p_toolsprotect", 160, 130);
    l_ptools = new ui::TLabel(this);
    l_ptools->SetName("l_ptools");
    l_ptools->SetParent(p_toolsprotect);
    l_ptools->SetCaption("Password protected tools");
    l_ptools->SetBounds(0, 0, 400, 26);
    l_ptools->Font().SetColor(cfont);
    // The heading itself is the entry to a further tool; a double click on it asks for its own
    // password.
    l_ptools->OnDblClick = [this](ui::TObject*) { l_ptoolsDblClick(); };
    b_updates = toolbutton(this, p_toolsprotect, "b_updates", "Install Updates");
    b_zeroflowadjust = toolbutton(this, p_toolsprotect, "b_zeroflowadjust", "Zero Flow Adjust");
    b_updates->SetBounds(0, 34, 200, 80);
    b_zeroflowadjust->SetBounds(210, 34, 200, 80);
    // Hidden until check_pw needs it; its lock step shows it and hides it again.
    p_password = panel("p_password", 310, 140);
    p_password->SetVisible(false);
    l_password = new ui::TLabel(this);
    l_password->SetName("l_password");
    l_password->SetParent(p_password);
    l_password->SetCaption("Please confirm with password");
    l_password->SetBounds(0, 0, 400, 26);
    l_password->Font().SetColor(cfont);
    e_password = new ui::TEdit(this);
    e_password->SetName("e_password");
    e_password->SetParent(p_password);
    e_password->SetPasswordChar('*');
    e_password->SetBounds(0, 34, 300, 36);
    // Enter (character 13) counts as the OK button. The key and the two buttons only set pwid, and
    // the loop in check_pw acts on it: 0 is still open, 1 is confirmed, -1 is cancelled.
    e_password->OnKeyPress = [this](ui::TObject*, char& key) {
        if (key == 13) pwid = 1;
    };
    b_ok = new ui::TButton(this);
    b_ok->SetName("b_ok");
    b_ok->SetParent(p_password);
    b_ok->SetCaption("OK");
    b_ok->SetBounds(310, 34, 120, 36);
    b_ok->OnClick = [this](ui::TObject*) { pwid = 1; };
    b_cancel = new ui::TButton(this);
    b_cancel->SetName("b_cancel");
    b_cancel->SetParent(p_password);
    b_cancel->SetCaption("Cancel");
    b_cancel->SetBounds(440, 34, 120, 36);
    b_cancel->OnClick = [this](ui::TObject*) { pwid = -1; };
    exittimer = new ui::TTimer(this);
    exittimer->SetName("exittimer");
    // Stays off until b_updatesClick has started the updater; its tick then closes the program.
    exittimer->SetEnabled(false);
    exittimer->OnTimer = [this](ui::TObject*) { exittimerTimer(); };
    b_copymove->OnClick = [this](ui::TObject*) { b_copymoveClick(); };
    b_cleardata->OnClick = [this](ui::TObject*) { b_cleardataClick(); };
    b_rawsave->OnClick = [this](ui::TObject*) { b_rawsaveClick(); };
    b_setdatetime->OnClick = [this](ui::TObject*) { b_setdatetimeClick(); };
    b_forcesimul->OnClick = [this](ui::TObject*) { b_forcesimulClick(); };
    b_updates->OnClick = [this](ui::TObject*) { b_updatesClick(); };
    b_zeroflowadjust->OnClick = [this](ui::TObject*) { b_zeroflowadjustClick(); };
}

// Asks for the password in the page's own panel and returns only when the matter is decided: true
// for the right password, false for cancel, program end or a password that is not set. It runs its
// own message loop, so other events are handled while the caller waits. A wrong password starts
// the outer loop again. The count of wrong ones sits in the form and is shared by the tools that
// call this, whichever password they expect.
bool Tf_settings::check_pw(const std::string& expected, bool quiet) {
    // An unset password locks its tool.
    if (!u_secrets::is_set(expected)) {
        uf_def::mymessage(true, false, "Error !!!",
                          "This tool is locked: its password is not set up on this system",
                          ui::mtError, ui::mbOK);
        return false;
    }
    for (;;) {
        pwid = 0;
        // Wrong passwords of an earlier run count too: their wait is kept beside the store.
        if (const u_secrets::Tries t = u_secrets::tries(); t.wrong > pw_wrong) {
            // Taken over only when the stored count is higher, which in a running form means tries
            // from before it was created. Later passes find the two counts equal and leave the
            // running wait alone.
            pw_wrong = t.wrong;
            // With 4 wrong tries stored at time 1000 the delay is 8 s; at 1003 there are 5 s left,
            // at 1020 the result is negative and becomes 0. If the clock now says 900, the
            // difference would be 108 s, and the plain delay of 8 s is used instead.
            const double left = double(t.last) + pw_delay(t.wrong) - double(std::time(nullptr));
            // A clock set back cannot shorten the wait below a whole one from now.
            const double wait = double(t.last) > double(std::time(nullptr)) ? pw_delay(t.wrong)
                                                                            : std::max(0.0, left);
            // The stored time is wall clock, the form's own deadline is monotonic, so only the
            // remaining seconds are carried over. The maximum keeps a longer wait that is already
            // running.
            pw_next_try = std::max(pw_next_try, sys::monotonicSeconds() + wait);
        }
        // One height serves both tool panels, because init_tools makes them equally high. It must
        // be read before they are folded to 0, and on a repeated pass only after the previous pass
        // has restored them.
        const int height = p_toolsnormal->Height();
        // While the panel is open the user must not navigate away, since the caller is still on
        // the stack waiting for the answer. The same function undoes this when called with false.
        auto lock = [this](bool on) {
            screenview::lock_navigation(on);
            for (ui::TTabSheet* t : {ts_channels, ts_comments, ts_params, ts_special})
                t->SetEnabled(!on);
            p_password->SetVisible(on);
        };
        lock(true);
        p_toolsnormal->SetHeight(0);
        p_toolsprotect->SetHeight(0);
        e_password->SetText("");
        e_password->SetFocus();
        // Restores the page on every way out of this pass, including the early return on cancel
        // and an exception.
        struct Unlock {
            std::function<void()> fn;
            ~Unlock() { fn(); }
        } unlock{[this, lock, height] {
            lock(false);
            p_toolsnormal->SetHeight(height);
            p_toolsprotect->SetHeight(height);
        }};
        if (!ui::Application::GetView()) {
            // Without a view a scripted answer stands in for the user: its fill types the
            // password, its result is the button.
            ui::DialogRequest req;
            req.kind = ui::DialogKind::Form;
            req.caption = "Please confirm with password";
            req.text = p_password->Name();
            req.form = this;
            ui::DialogAnswer a = ui::ExecuteDialog(req);
            if (a.fill) a.fill(*this);
            // If the fill already pressed a button, pwid is set and stays. Otherwise mrOk becomes
            // 1 and any other result -1, so the polling loop below is not entered.
            if (pwid == 0) pwid = a.result == ui::mrOk ? 1 : -1;
        }
        // While the wait after wrong passwords runs, the panel says so and takes no input.
        auto show_wait = [this] {
            const double left = pw_next_try - sys::monotonicSeconds();
            const bool wait = left > 0;
            // Enabled() equal to wait means the field is in the wrong state: still open though a
            // wait runs, or still closed though it is over. Only then are the controls switched,
            // so the focus is not grabbed on each poll. Cancel stays usable throughout.
            if (e_password->Enabled() == wait) {
                e_password->SetEnabled(!wait);
                b_ok->SetEnabled(!wait);
                if (!wait) e_password->SetFocus();
            }
            // The whole seconds plus one avoid showing 0 while time is left: 3.2 s reads as 4, 0.4
            // s as 1.
            const std::string caption =
                wait ? "Wrong password: next try in " + std::to_string(int(left) + 1) + " s"
                     : std::string("Please confirm with password");
            // This runs about every 10 ms; setting the caption only when it differs saves needless
            // repainting.
            if (l_password->Caption() != caption) l_password->SetCaption(caption);
        };
        show_wait();
        // Handling messages here is what lets the key and button handlers change pwid at all; the
        // short sleep keeps the loop from using a full processor core. When the program ends, pwid
        // is still 0 and the check below returns false.
        while (pwid == 0 && !ui::Application::Terminated()) {
            ui::Application::ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            show_wait();
        }
        if (pwid != 1) return false;
        // The text is copied and the field emptied at once, so the password does not stay in the
        // control during a wait or a message. The copy is wiped right after the comparison.
        std::string typed = e_password->Text();
        e_password->SetText("");
        // After wrong passwords the next one is compared only when its wait has passed; the
        // panel takes no input meanwhile, the view keeps running.
        if (sys::monotonicSeconds() < pw_next_try) {
            e_password->SetEnabled(false);
            b_ok->SetEnabled(false);
            while (sys::monotonicSeconds() < pw_next_try && !ui::Application::Terminated()) {
                ui::Application::ProcessMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            show_wait();
        }
        const bool right = u_secrets::matches(expected, typed);
        u_secrets::wipe(typed);
        if (!right) {
            // Count first, then compute the delay from the new count. The deadline uses the
            // monotonic clock, which a change of date does not move; the stored time is wall
            // clock, because a monotonic value means nothing to a later run.
            ++pw_wrong;
            pw_next_try = sys::monotonicSeconds() + pw_delay(pw_wrong);
            u_secrets::set_tries({pw_wrong, static_cast<int64_t>(std::time(nullptr))});
            // The page is restored before the message appears, not after it. The function is then
            // replaced by an empty one, since the destructor runs at the continue as well and
            // would restore a second time.
            unlock.fn();
            unlock.fn = [] {};
            uf_def::mymessage(true, false, "Error !!!", "Wrong password, try again", ui::mtError,
                              ui::mbOK);
            continue;
        }
        // A right password clears both counts, the form's and the stored one, so the next mistake
        // starts again at 1 s.
        pw_wrong = 0;
        u_secrets::set_tries({});
        // quiet drops only this reminder; the messages for a locked tool and a wrong password
        // still appear.
        if (!quiet)
            uf_def::mymessage(true, false, "Warning !",
                              "!!! Be carefull by changing the following parameters !!!",
                              ui::mtWarning, ui::mbOK);
        return true;
    }
}

double Tf_settings::pw_delay(int32_t wrong) {
    // 1 s after the first wrong password, doubling up to a minute.
    if (wrong <= 0) return 0;
    // The shift is capped at 6, so a large count cannot shift past the width of the number. Counts
    // 1, 2, 3 and 6 give 1, 2, 4 and 32 s; from 7 on the power is 64 and the limit makes it 60.
    return std::min(60.0, double(1u << std::min(wrong - 1, 6)));
}

// Both sides of the explorer start in the same folder, set before the dialog is shown. The
// dialog's result is not needed here, unlike in b_updatesClick.
void Tf_settings::b_copymoveClick() {
    if (!f_explorer) return;
    const std::string start = exports_folder();
    f_explorer->set_folders(start, start);
    f_explorer->show_action(
        3, "Copy or move selected files from left to right directory selection",
        "PDF (*.pdf)|*.pdf|Excel (*.xls*)|*.xls*|BMP (*.bmp)|*.bmp|JPG (*.jpg)|*.jpg|Text "
        "(*.txt)|*.txt|7Zip (*.7z)|*.7z|all files (*.*)|*.*");
}

void Tf_settings::b_cleardataClick() {
    // Comment, histogram and time-course files can be made again from the block files.
    const std::string folder = program_folder() + databasedir + "/" + datadir + "/";
    // Only files that can be spared belong in this list. The block files the others are made from
    // must stay out of it, because their contents could not be restored.
    for (const char* ext : {".cmt", ".his", ".tc", ".rvlog"})
        mvtools::deleteallfiles_ext(ext, folder);
    uf_def::mymessage(true, false, "Confirmation", "The redundant files has been deleted",
                      ui::mtConfirmation, ui::mbOK);
}

void Tf_settings::b_rawsaveClick() {
    // Switching off needs no check; only switching on asks for free disk space.
    if (!b_rawsave->Down()) return;
    const uint8_t code = screenview::checkfreespace(0);
    // The code is a set of bits and only the one of value 2 refuses raw saving: 2 and 3 do, 1 does
    // not. The switch is then put back up and its look refreshed before the message is shown.
    if (code & 2) {
        b_rawsave->SetDown(false);
        b_rawsave->show_checked();
        screenview::freespace_message(4, 2);
    }
}

void Tf_settings::b_setdatetimeClick() {
    if (f_datetimeconfirm) f_datetimeconfirm->ShowModal();
}

// Runs for switching on and for switching off alike. The engine's data is cleared first, so that
// the boards refreshed at the end do not start from the previous mode's state. Without a main
// window there is no view to leave or refresh.
void Tf_settings::b_forcesimulClick() {
    if (engine_) engine_->clear_all();
    if (!screenview::mainwindow()) return;
    screenview::leave_settings();
    screenview::refresh_boards();
}

// Pauses the screen, adjusts the probes one after another and shows one collected report. Once the
// pause is set, both answers run through to the end of the method, where it is lifted; an early
// return added in between would leave the screen paused.
void Tf_settings::b_zeroflowadjustClick() {
    if (!check_pw(u_secrets::tools_password, false)) return;
    screenview::pause(true);
    ui::TTimer* timer = screenview::status_timer();
    // Remembered so that a timer that was already off is not switched on at the end.
    const bool running = timer && timer->Enabled();
    std::string result;
    const int32_t answer =
        uf_def::mymessage(true, false, "Information",
                          std::string("Zero Flow Adjustment !\r\n") + "\r\n" + "Be sure:" + "\r\n" +
                              "- all lines with Flow Probes has NO Flow         " + "\r\n" +
                              "- Probes are clamped on to the tube correctly ",
                          ui::mtInformation, ui::mbOKCancel);
    if (answer == ui::mrOk) {
        result = "Flow Zero Adjustment\r\n\r\n";
        // The status timer is held only for the adjustment itself, so that its tick does not work
        // with the boards in the meantime.
        if (timer) timer->SetEnabled(false);
        if (engine_)
            for (Tvexdatacalc* c : engine_->boardchannels) {
                // Empty channels, channels without a device and probes of another type are passed
                // over and get no line in the report. If none qualifies, the report is just its
                // heading.
                if (!c || !c->vex || c->vex->rheaderakt.headerprobe.typ != 2) continue;
                const std::string sn = c->vex->rheaderakt.headerprobe.SNstr;
                uf_def::mymessage(false, false, "Moment please",
                                  std::string("Flow Zero Adjustment") + "\r\n" + "of probe-SN: " +
                                      sn + "\r\n" + "(it takes up to 10 seconds per probe)",
                                  ui::mtInformation, 0);
                // The call returns only when the probe is done, so the message before it is shown
                // without buttons and removed by code. An error does not stop the loop: its number
                // and text go into the report and the next probe follows.
                const int32_t r = pavo_DSK_FlowSensorAutoZeroAdjust(c->vex->usbHandle, 1, 10000);
                uf_def::mymessage_hide();
                result += "Result for probe-SN " + sn + ":\r\n" + "Error=" + std::to_string(r) +
                          ": " + c->vex->errortxt(r) + "\r\n" + "\r\n";
            }
    } else {
        result = "Zero Flow Adjustment canceled";
    }
    if (timer) {
        // The timer returns to its earlier state, and one tick is run by hand so that the status
        // is current at once. This happens after a cancel too.
        timer->SetEnabled(running);
        screenview::status_tick(timer);
    }
    uf_def::mymessage(true, false, "Information", result, ui::mtInformation, ui::mbOK);
    screenview::pause(false);
}

void Tf_settings::l_ptoolsDblClick() {
    if (!check_pw(u_secrets::protected_tools_password, false)) return;
    // The entry opens an application of another operating system.
    uf_def::mymessage(true, false, "Information",
                      "The protected system tool is an application of another operating system;\r\n"
                      "it does not exist on this system.",
                      ui::mtInformation, ui::mbOK);
}

// Takes one of two ways by the extension of the chosen file: an update program is checked and
// started here, an archive is checked and handed to a separate updater while this program closes.
// Both work on a private copy, so what was checked is what gets used, even if the chosen file
// changes meanwhile. Up to the split, each refusal or cancel returns with nothing changed.
void Tf_settings::b_updatesClick() {
    if (!check_pw(u_secrets::tools_password, false)) return;
    if (!f_explorer) return;
    const std::string start = exports_folder();
    f_explorer->set_folders(start, start);
    if (f_explorer->show_action(
            1, "Please select path and the update file",
            "TRX update files|update_TRX*.*|TRX backup files|Backup_Tarnex_*.7z") != 0)
        return;
    const std::string file = f_explorer->lastdat;
    std::error_code ec;
    // An empty name, a folder or a file that has vanished ends the action silently; the error_code
    // overload does not throw.
    if (file.empty() || !fs::is_regular_file(file, ec)) return;
    if (uf_def::mymessage(true, false, "Question ?",
                          "After update the system will logout!\r\nContinue?", ui::mtConfirmation,
                          ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    // Upper case makes ".7z" and ".7Z" compare alike with the extension constants.
    const std::string ext = ansiUpperCase(extractFileExt(file));
    const std::string program = program_folder();
    const std::string key = program + u_update::key_name;
    if (ext == u_update::ext_program) {
        // The update program: checked on a private copy, which is the one started.
        std::string folder, error;
        u_update::Check c = u_update::Check::unreadable;
        // On failure the copy's name is empty and c tells why; on success c is replaced by the
        // result of the signature check. folder receives the place of the copy, which this method
        // must remove if the update does not go ahead.
        const std::string copy = u_update::private_copy(file, folder, &c);
        if (!copy.empty()) c = u_update::verify(copy, key);
        if (c != u_update::Check::ok)
            error = u_update::check_text(c);
        else {
            // A copied file need not be executable, so the owner gets full rights before the
            // start. An error here is not looked at; it would show up as a failed start.
            fs::permissions(copy, fs::perms::owner_all, ec);
            const int r = mvtools::oapi ? mvtools::oapi->CreateProcessAsLogon(
                                              u_secrets::get(u_secrets::local_user).value_or(""),
                                              "", copy, "")
                                        : ENOSYS;
            // The start reports an errno value, 0 for success. Without the API object ENOSYS
            // stands in, so the user sees a text in that case as well.
            if (r != 0) error = std::strerror(r);
        }
        if (!error.empty()) {
            // Removed only on failure; after a good start the program is running from this folder.
            fs::remove_all(folder, ec);
            uf_def::mymessage(true, false, "Error !!!", error, ui::mtError, ui::mbOK);
        }
        return;
    }
    if (ext != u_update::ext_archive) return;
    std::string error;
    // From here on there is no return before the end: every outcome, exceptions included, sets
    // error or leaves it empty and then reaches the message and the matching pause(false).
    screenview::pause(true);
    try {
        // The cheap conditions come first, the archive tool and a writable program folder, so that
        // a large archive is not copied and checked in vain.
        if (!sys::findInPath(u_update::sevenzip)) {
            error = "7z.exe not found ";
        } else if (const std::string unwritable = u_update::unwritable(program);
                   !unwritable.empty()) {
            error = unwritable;
        } else {
            // A signed update, or a backup this program wrote itself (its checksum is recorded
            // in the user's own records folder).
            std::string folder, why;
            u_update::Check c = u_update::Check::unreadable;
            const std::string copy = u_update::private_copy(file, folder, &c);
            const std::string records = u_update::records_folder();
            if (!copy.empty()) c = u_update::verify(copy, key);
            // A key others can change stops everything.
            if (c != u_update::Check::ok && c != u_update::Check::unsafe_key &&
                c != u_update::Check::key_not_file && !copy.empty() &&
                u_update::recorded_backup(records, copy, why))
                c = u_update::Check::ok;
            std::string password = u_secrets::get(u_secrets::archive_password).value_or("");
            // A refused backup list is reported before the signature result, as it is the more
            // exact reason. When the list is in order but does not name this file, why stays empty
            // and the signature result is shown.
            if (!why.empty()) {
                error = "The list of trusted backups is refused: " + why;
            } else if (c != u_update::Check::ok) {
                error = u_update::check_text(c);
            } else if (error = u_update::refusal(
                           u_update::inspect(copy, password, program + u_update::log_name), copy,
                           folder, program);
                       error.empty()) {
                const int32_t answer =
                    uf_def::mymessage(true, false, "Question ?",
                                      "Backup files before update?\r(be sure there is enough place "
                                      "in directory,\rbackup file has "
                                      "similar size like update file)",
                                      ui::mtConfirmation, ui::mbYesNoCancel);
                // Closing the question counts like Cancel. The text travels through error, which
                // also has the private copy removed below.
                if (answer != ui::mrYes && answer != ui::mrNo) {
                    error = "Update canceled";
                } else {
                    u_update::Plan plan;
                    // The updater is given this process as the one to wait for, since the files it
                    // replaces belong to the running program.
                    plan.wait_pid = static_cast<int>(getpid());
                    plan.archive = copy;
                    plan.program = program;
                    plan.records = records;
                    // The backup goes beside the file the user chose, not into the private folder,
                    // and its name carries the current version. With No the name stays unset.
                    if (answer == ui::mrYes)
                        plan.backup = u_update::backup_name(
                            fs::path(file).parent_path().string(),
                            oabout ? oabout->get_fileversion() : std::string());
                    // The plan only says whether a password follows. The password itself goes
                    // separately as one line of input, so it does not appear in the updater's
                    // arguments; both copies are wiped after use.
                    plan.password = !password.empty();
                    std::string input = plan.password ? password + "\n" : std::string();
                    int e = 0;
                    const int pid = u_update::start(program + u_update::updater_name,
                                                    u_update::arguments(plan), input, e);
                    u_secrets::wipe(input);
                    if (pid <= 0) {
                        error = "The update process could not be started: " +
                                std::string(std::strerror(e));
                    } else {
                        // The program ends so that the update can replace its files.
                        exittimer->SetInterval(200);
                        // The delay of 200 ms lets this handler finish and lift the pause before
                        // the main window is closed.
                        exittimer->SetEnabled(true);
                    }
                }
            }
            u_secrets::wipe(password);
            // Without an error the folder must stay, because the updater still has to read the
            // archive from it after this program has ended.
            if (!error.empty()) fs::remove_all(folder, ec);
        }
    } catch (...) {
        error = "Exception while update";
    }
    if (!error.empty()) uf_def::mymessage(true, false, "Error !!!", error, ui::mtError, ui::mbOK);
    screenview::pause(false);
}

void Tf_settings::exittimerTimer() {
    // Switched off first, as ProcessMessages could otherwise deliver another tick and enter this
    // handler again. Messages still waiting are handled before the main window closes.
    exittimer->SetEnabled(false);
    ui::Application::ProcessMessages();
    screenview::close_main();
}
