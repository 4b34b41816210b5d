// The main program resting between what a user does: the real main form with the Qt view
// offscreen on three simulated boards (the demonstration bubbles), run through the main screen,
// the automatic evaluation after its "Start" was refused, the record dialog, the pre check, 30 s
// of live measurement, the database window and a message window. For each
// phase it prints the process's CPU time per second of wall time (one core = 100 %) and that of
// the GUI thread alone, and the resident memory at the start and end of the live phase.
//
//   build/release/bench/tarnex_live_bench [live seconds] [idle seconds]

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "boardsim.h"
#include "extctrls.h"
#include "forms.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "sqldb.h"
#include "sys.h"
#include "tarnex_start.h"
#include "u_secrets.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_autoeval.h"
#include "uf_db.h"
#include "uf_def.h"
#include "uf_editboth.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "uf_message.h"
#include "uf_status.h"
#include "uf_tabboth.h"
#include "ui_qt.h"

namespace fs = std::filesystem;

namespace {

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
// Called on the GUI thread only.
double guiCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
double residentMiB() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Phase {
    std::string name;
    double wall0 = 0, proc0 = 0, gui0 = 0;
    double wall = 0, proc = 0, gui = 0;
};
std::vector<Phase> phases;

void begin(const std::string& name) {
    phases.push_back({name, wallSeconds(), processCpuSeconds(), guiCpuSeconds()});
    std::fprintf(stderr, "bench: %s ...\n", name.c_str());
}
void end() {
    Phase& p = phases.back();
    p.wall = wallSeconds() - p.wall0;
    p.proc = processCpuSeconds() - p.proc0;
    p.gui = guiCpuSeconds() - p.gui0;
}
double since() { return wallSeconds() - phases.back().wall0; }

// Steps run in order from a timer of the message loop (the program's own nested loops run it
// too): each waits for its condition, then acts once.
class Script {
public:
    struct Step {
        std::function<bool()> when;
        std::function<void()> act;
    };
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)), timer_(nullptr) {
        timer_.SetInterval(100);
        timer_.OnTimer = [this](ui::TObject*) {
            if (next_ < steps_.size() && steps_[next_].when()) steps_[next_++].act();
        };
        timer_.SetEnabled(true);
    }
    bool through() const { return next_ == steps_.size(); }

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    ui::TTimer timer_;
};

// A phase: begins a second after `when` holds (the window drawn and resting), ends after
// `seconds`, then `then` acts.
std::vector<Script::Step> phase(const std::string& name, std::function<bool()> when, double seconds,
                                std::function<void()> then) {
    auto shown = std::make_shared<double>(0);
    return {{std::move(when), [shown] { *shown = wallSeconds(); }},
            {[shown] { return wallSeconds() - *shown >= 1.0; }, [name] { begin(name); }},
            {[seconds] { return since() >= seconds; },
             [then = std::move(then)] {
                 end();
                 then();
             }}};
}
std::vector<Script::Step> operator+(std::vector<Script::Step> a, const std::vector<Script::Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs the program's own message loop (as after start-up) until the script is through.
void runLoop(Script& s) {
    ui::TTimer quit(nullptr);
    quit.SetInterval(100);
    quit.OnTimer = [&](ui::TObject*) {
        if (s.through() && ui::Application::GetView()) ui::Application::GetView()->Quit();
    };
    quit.SetEnabled(true);
    ui::Application::Run();
}

bool recordDialog() { return PatDB && PatDB->form() && PatDB->form()->f_tabboth->Visible(); }
int64_t headerSecond(int slot) {
    return std::llround(double(trx->boardchannels[size_t(slot)]->vex->rheaderakt.mtime_ms) / 1000.0);
}
bool allAtSecond(int64_t s) {
    for (int k = 0; k < 3; ++k)
        if (headerSecond(k) < s) return false;
    return true;
}

void writeDatabase(const std::string& file) {
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/tarnex/database/TRX.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    sqldb::Database db(file, sqldb::OpenMode::ReadWriteCreate);
    db.executeScript(schema.str());
}

}  // namespace

int main(int argc, char** argv) {
    const double liveSeconds = argc > 1 ? std::atof(argv[1]) : 30;
    const double idleSeconds = argc > 2 ? std::atof(argv[2]) : 10;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // A run folder of its own: database from the schema, settings, locks, secrets.
    std::string tmpl = (fs::temp_directory_path() / "tarnex_live_bench_XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 2;
    const fs::path dir = tmpl;
    fs::create_directories(dir / "Database");
    fs::create_directories(dir / "locks");
    writeDatabase((dir / "Database" / "TRX.rdb").string());
    sys::InstanceLock::setFolder(dir / "locks");
    u_secrets::set_folder(dir.string() + "/secrets");
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool((dir / "tarnex").string());
    mvtools::oreg->programpath = dir.string() + "/";
    boardsim::Bench::instance().configureDemo(3);

    ui_qt::install(argc, argv);
    ui::Responder::SetHandler([](const ui::DialogRequest&) { return std::nullopt; });
    if (tarnex_start::startup() != 0 || !f_main || !trx) {
        std::fprintf(stderr, "bench: the program did not start\n");
        return 1;
    }
    Tf_main& m = *f_main;
    m.bs_proberefresh->SetDown(false);  // as the procedure does: no device refresh meanwhile
    f_status->fStatustimer->SetEnabled(false);
    std::fprintf(stderr, "bench: %d boards\n", int(trx->anzopen));

    // The main screen, resting.
    {
        Script s(phase("main screen", [] { return true; }, idleSeconds, [] {}));
        runLoop(s);
    }
    m.bs_proberefresh->SetDown(true);
    f_status->fStatustimer->SetEnabled(true);

    // The automatic evaluation's "Start" refused (no expert code given), then the loop resting.
    // Clicked outside the script's timer, as a user's click.
    if (f_autoeval) {
        f_autoeval->Show();
        ui::Application::ProcessMessages();
        ui::Responder::PushResult(ui::mrCancel);  // the expert code dialog: no code given
        const double clicked = wallSeconds();
        Script s(phase("automatic evaluation after Start", [] { return true; }, idleSeconds,
                       [] { f_autoeval->b_cancel->Click(); }));
        f_autoeval->b_start->Click();
        std::fprintf(stderr, "bench: \"Start\" returned after %.1f s\n", wallSeconds() - clicked);
        if (!s.through()) runLoop(s);
        f_autoeval->Hide();
    }


    // A measurement: record dialog, pre check, live, stop.
    double rss0 = 0, rss1 = 0;
    std::vector<int32_t> first(3), last(3);
    {
        Script s(phase("record dialog", recordDialog, idleSeconds,
                       [] {
                           PatDB->form()->f_tabboth->b_select->Click();
                           PatDB->form()->f_editboth->b_start->Click();
                       }) +
                 phase("pre check",
                       [&] {
                           return trx->allchavar.vorcheck && f_status->p_main->Visible() && m.bs_measure->Visible() &&
                                  m.bs_measure->get_enabled() && allAtSecond(2);
                       },
                       idleSeconds, [&] { m.bs_measure->Click(); }) +
                 std::vector<Script::Step>{{[] { return !trx->allchavar.vorcheck && trx->allchavar.pavo_running; },
                                            [&] {
                                                rss0 = residentMiB();
                                                for (int k = 0; k < 3; ++k) first[size_t(k)] = trx->boardchannels[size_t(k)]->rtc_lasttime;
                                                begin("live measurement");
                                            }},
                                           {[&] { return since() >= liveSeconds; },
                                            [&] {
                                                end();
                                                rss1 = residentMiB();
                                                for (int k = 0; k < 3; ++k) last[size_t(k)] = trx->boardchannels[size_t(k)]->rtc_lasttime;
                                                f_mess->b_stop->Click();
                                            }},
                                           {[] { return f_message && f_message->Visible() && f_message->message == "Finish measurement?"; },
                                            [] { f_message->b_yes->Click(); }}});
        m.bs_measure->Click();
        if (!s.through()) std::fprintf(stderr, "bench: the measurement did not run through\n");
    }

    // "Open Database": the database window, then its message after "Back".
    {
        Script s(phase("database window", recordDialog, idleSeconds, [] { PatDB->form()->f_tabboth->b_cancel->Click(); }) +
                 phase("message window", [] { return f_message && f_message->Visible() && f_message->modal; }, idleSeconds,
                       [] { f_message->b_ok->Click(); }));
        m.bs_load->Click();
        if (!s.through()) std::fprintf(stderr, "bench: the database window did not run through\n");
    }

    std::printf("%-34s %8s %12s %12s\n", "phase", "wall s", "process %", "GUI thread %");
    for (const Phase& p : phases)
        std::printf("%-34s %8.1f %12.1f %12.1f\n", p.name.c_str(), p.wall, 100.0 * p.proc / p.wall,
                    100.0 * p.gui / p.wall);
    std::printf("resident memory: %.1f MiB at the start of the live phase, %.1f MiB at its end\n", rss0, rss1);
    std::printf("seconds evaluated in the live phase per slot:");
    for (int k = 0; k < 3; ++k) std::printf(" %d", int(last[size_t(k)] - first[size_t(k)]));
    std::printf("\n");
    std::fflush(stdout);

    uf_def::set_closed_through(false);
    f_main->Close();
    ui::Application::ProcessMessages();
    mvtools::release_doppelstart();
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::_Exit(0);
}
