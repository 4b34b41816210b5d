#include "tarnex_start.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

#include "dialogs.h"
#include "forms.h"
#include "h_pavo.h"
#include "mv_omess.h"
#include "mv_oreg.h"
#include "mv_otimer.h"
#include "mv_pw.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "nv_wisdom.h"
#include "sys.h"
#include "u_update.h"
#include "uc_db.h"
#include "uf_datetimeconfirm.h"
#include "uf_def.h"
#include "uf_main.h"
#include "uf_message.h"
#include "uf_settings.h"
#include "uf_sysinfo.h"
#include "ut_trx.h"

namespace tarnex_start {

namespace {

// Trace records come from the libraries' threads too.
void traceLine(const char* line) {
    static std::mutex lock;
    static trace_filter filter;
    std::lock_guard<std::mutex> g(lock);
    const std::string out = filter.line(line);
    if (!out.empty()) std::fwrite(out.data(), 1, out.size(), stderr);
}

std::string seconds(double micros) {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", micros / 1e6);
    return t;
}

void sayPlans(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The machine's transform plans (see nv_wisdom.h). A plans file in the user's cache is checked
// by the maker beside the program, in a process of its own: FFTW ends the process that reads
// wisdom not fitting its planner, so such a file is set aside (and said so) instead of ending
// every start. A file that passes is imported here. Without a good file the program starts on
// estimated plans at once and the maker makes the file beside it at the lowest priority: this
// run keeps estimated plans to its end (the kind of plans never changes within a run, so no
// result changes mid-way) and the next start takes the file. Where the cache cannot take the
// file the plans are not made at all (each start would make them again): standard error says
// where, once. A build without the maker beside it (a test's) reads the file itself.
void prepareTransforms() {
    if (nv_wisdom::loaded()) return;
    const std::filesystem::path file = nv_wisdom::file();
    std::string why;
    if (!nv_wisdom::storable(file, why)) {
        sayPlans("Transform plans are estimated: they cannot be stored in " +
                 (file.empty() ? std::string("a cache folder") : file.parent_path().string()) +
                 " (" + why + ")\n");
        return;
    }
    const std::string maker = (sys::programDir() / "nvwisdom").string();
    if (::access(maker.c_str(), X_OK) != 0) {
        nv_wisdom::load();
        return;
    }
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        const sys::RunResult r = sys::runProgram(maker, {"--check", file.string()}, false);
        int status = 0;
        bool ended = false;
        if (r.started) {
            // Some tens of milliseconds; a machine that cannot give it in this time gets
            // estimated plans, the file left for a later start.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!(ended = waitpid(r.pid, &status, WNOHANG) == r.pid) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!ended) {
                ::kill(r.pid, SIGKILL);
                waitpid(r.pid, nullptr, 0);
                sayPlans("Transform plans are estimated: the check of " + file.string() +
                         " did not end in time\n");
                return;
            }
        }
        if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            if (nv_wisdom::load()) return;
        } else if (ended && WIFSIGNALED(status)) {
            const std::filesystem::path aside = file.string() + ".set-aside";
            std::filesystem::rename(file, aside, ec);
            sayPlans("Transform plans file set aside as " + aside.string() +
                     ": its check ended by signal " + std::to_string(WTERMSIG(status)) + "\n");
        }
    }
    const sys::RunResult r = sys::runProgram(maker, {"--beside", file.string()}, false);
    if (!r.started) return;
    std::thread([pid = r.pid] { waitpid(pid, nullptr, 0); }).detach();
    sayPlans(
        "Transform plans are estimated at this start; the plans of this computer are made "
        "beside it into " +
        file.string() + " for the next start\n");
}

}  // namespace

std::string trace_filter::line(const char* record) {
    if (!record) return {};
    std::string_view r(record);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.remove_suffix(1);
    // "yyyy-mm-dd hh:mm:ss LEVEL:pid text"
    const size_t date = r.find(' ');
    const size_t time = date == std::string_view::npos ? date : r.find(' ', date + 1);
    const size_t colon = time == std::string_view::npos ? time : r.find(':', time + 1);
    const size_t pid = colon == std::string_view::npos ? colon : r.find(' ', colon + 1);
    if (pid == std::string_view::npos) {
        // Not a logger record: passed on as it is, once.
        if (!seen_.insert(std::string(r)).second) return {};
        return sys::cp1252ToUtf8(r) + "\n";
    }
    const std::string_view level = r.substr(time + 1, colon - time - 1);
    if (level == "TRACE" || level == "DBG") return {};
    const std::string_view text = r.substr(pid + 1);
    std::string key(level);
    key += ' ';
    if (level == "INFO") {
        // Numbers aside: the same line for every frame, board or second is one line.
        for (size_t i = 0; i < text.size(); ++i) {
            const bool digit = text[i] >= '0' && text[i] <= '9';
            if (!digit)
                key += text[i];
            else if (key.back() != '#')
                key += '#';
        }
    } else {
        key += text;
    }
    // Bounded: a long run of distinct lines starts over rather than growing without end.
    if (seen_.size() >= 4096) seen_.clear();
    if (!seen_.insert(std::move(key)).second) return {};
    return sys::cp1252ToUtf8(r) + "\n";
}

int32_t startup() {
    pavo_set_log_cb(&traceLine);
    mvtools::mvtools_init();
    // A settings file that is no plain file (a FIFO would hold the start) is refused by its
    // name before anything reads it.
    if (mvtools::oreg) {
        mvtools::oreg->init();
        if (!mvtools::oreg->refused.empty()) {
            const std::string title = sys::pathToCp1252(sys::programPath().stem());
            ui::MessageBox(mvtools::oreg->refused + ": " + title + " does not start.", title,
                           ui::MB_OK);
            return 1;
        }
    }
    mvtools::set_expert_code_entry(&mv_pw::_morvapw);
    ut_trx_init();
    // 1
    uf_def::mymessage(false, false, "Information", "\r\nProgram starting\r\n", ui::mtInformation,
                      0);
    if (f_message && mvtools::omessage) f_message->style_wait(*mvtools::omessage);
    // 2
    delete starttimer;
    starttimer = new o_timer();
    starttimer->init(10);
    const double t0 = starttimer->lz();
    // 3: the lock is named after the program file until the title is set.
    ui::Application::SetTitle(sys::pathToCp1252(sys::programPath().stem()));
    if (mvtools::check_doppelstart()) {
        uf_def::mymessage_hide();
        return 1;
    }
    // Patients' data is for the program's user alone: a data folder of the user's found open to
    // others is narrowed.
    const std::string program =
        mvtools::oreg ? mvtools::oreg->programpath : sys::pathToCp1252(sys::programDir()) + "/";
    for (const std::string& d : {databasedir, databasedir + "/" + datadir, Exportdir, Archivedir})
        if (const std::string done = sys::narrowFolder(sys::pathFromCp1252(program + d));
            !done.empty())
            std::fprintf(stderr, "%s\n", done.c_str());
    // An update cut off while it replaced the program's files is finished or rolled back
    // before anything of the program is loaded; the user is told which after the start.
    const std::string repaired = u_update::repair(u_update::records_folder());
    prepareTransforms();
    // 4, 5
    f_main = ui::Application::CreateForm<Tf_main>(nullptr);
    ui::Application::SetTitle("Tarnex");
    // 6
    f_def->check_User();
    uf_def::mymessage_hide();
    const double t1 = starttimer->lz();
    // 7, 8
    // The start's steps show their progress in the bar.
    if (mvtools::omessage) mvtools::omessage->show("Moment please", "Program starting", true);
    f_main->warnstr(false, ui::Application::Title());
    f_def->Show();
    f_def->Repaint();
    // 9
    f_main->init();
    const double t2 = starttimer->lz();
    if (mvtools::omessage) mvtools::omessage->hide();
    // 10
    if (!f_def->PCuser && f_datetimeconfirm) f_datetimeconfirm->ShowModal();
    // 11
    if (f_sysinfo) f_sysinfo->sysrefresh(true, false);
    // 12
    f_main->show_status(false);
    f_main->bs_proberefresh->SetDown(true);
    f_main->Show();
    f_def->Hide();
    // 13
    if (!PatDB || !PatDB->is_init()) {
        uf_def::mymessage(true, true, "Warning",
                          "No valid database found\r\n" +
                              (PatDB && (PatDB->init_result == 15 || PatDB->init_result == 16)
                                   ? c_trxdb::errortxt(PatDB->init_result) + "\r\n"
                                   : std::string()) +
                              "Please select the database file",
                          ui::mtWarning, ui::mbOK);
        if (f_settings) f_settings->choose_database();
    }
    if (!repaired.empty())
        uf_def::mymessage(true, true, "Warning", repaired, ui::mtWarning, ui::mbOK);
    // An update that was not applied says why, once.
    if (const std::string failed = u_update::take_failure(u_update::records_folder());
        !failed.empty())
        uf_def::mymessage(true, true, "Error !!!",
                          "The last update was not applied:\r\n" + failed + "\r\n(see " +
                              u_update::log_name + " in the program folder)",
                          ui::mtError, ui::mbOK);
    // 14
    f_main->bs_proberefreshClick();
    // 15
    const double t3 = starttimer->lz(), t4 = starttimer->lz();
    f_main->Statusbar->Panels(1).SetText(seconds(t1 - t0) + "s = create");
    f_main->Statusbar->Panels(3).SetText(seconds(t2 - t1) + "s = inits");
    f_main->Statusbar->Panels(4).SetText(seconds(t3 - t1) + "s = refresh status");
    f_main->Statusbar->Panels(5).SetText(seconds(t4 - t0) + "s = all");
    // 16
    f_def->p_main->SetVisible(false);
    // 17
    if (f_sysinfo) f_sysinfo->checkfreespace(2);
    return 0;
}

int run() {
    if (startup() != 0) return 1;
    ui::Application::Run();
    mvtools::release_doppelstart();
    return 0;
}

}  // namespace tarnex_start
