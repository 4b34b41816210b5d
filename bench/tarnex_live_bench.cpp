// The main program resting between what a user does: the real main form with the Qt view
// offscreen on three simulated boards (the demonstration bubbles), run through the main screen,
// the automatic evaluation after its "Start" was refused, the record dialog, the pre check, 30 s
// of live measurement, the database window and the question of its "Delete". For each
// phase it prints the process's CPU time per second of wall time (one core = 100 %) and that of
// the GUI thread alone, for the live phase that of each thread, and the resident memory at the
// start and end of the live phase.
//
// The live phase may begin where a measurement of some minutes would be: its first pass holds
// the seconds of those minutes, evaluated, stored and drawn through the per-second calls of the
// data loop, with warnings in the comment strip; the screen's first drawing of that state and
// the seconds the boards delivered meanwhile are a phase of their own before the live phase.
// Given several starting points, it runs once for each, in a process of its own.
//
//   build/release/bench/tarnex_live_bench [live seconds] [idle seconds] [minutes[,minutes...]]

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "boardsim.h"
#include "extctrls.h"
#include "forms.h"
#include "mv_oreg.h"
#include "mv_otimer.h"
#include "mvtools.h"
#include "sqldb.h"
#include "sys.h"
#include "tarnex_start.h"
#include "u_secrets.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_autoeval.h"
#include "uf_comments.h"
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

using bench::processCpuSeconds;
using bench::wallSeconds;
// Called on the GUI thread only.
inline double guiCpuSeconds() {
    return bench::threadCpuSeconds();
}
double residentMiB() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// CPU seconds of each thread of the process, by name and id.
std::map<std::string, double> threadCpuSeconds() {
    std::map<std::string, double> out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(e.path() / "stat");
        std::string line;
        std::getline(in, line);
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atof(field.c_str());
            if (i == 15) stime = std::atof(field.c_str());
        }
        out[line.substr(open + 1, close - open - 1) + "/" + e.path().filename().string()] +=
            (utime + stime) / tick;
    }
    return out;
}

struct Phase {
    std::string name;
    double wall0 = 0, proc0 = 0, gui0 = 0;
    double wall = 0, proc = 0, gui = 0;
    std::map<std::string, double> threads0, threads;
};
std::vector<Phase> phases;

void begin(const std::string& name) {
    phases.push_back({name,
                      wallSeconds(),
                      processCpuSeconds(),
                      guiCpuSeconds(),
                      0,
                      0,
                      0,
                      threadCpuSeconds(),
                      {}});
    std::fprintf(stderr, "bench: %s ...\n", name.c_str());
}
void end() {
    Phase& p = phases.back();
    p.wall = wallSeconds() - p.wall0;
    p.proc = processCpuSeconds() - p.proc0;
    p.gui = guiCpuSeconds() - p.gui0;
    p.threads = threadCpuSeconds();
    for (auto& [name, cpu] : p.threads) cpu -= p.threads0.count(name) ? p.threads0[name] : 0;
}
double since() {
    return wallSeconds() - phases.back().wall0;
}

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
std::vector<Script::Step> operator+(std::vector<Script::Step> a,
                                    const std::vector<Script::Step>& b) {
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

bool recordDialog() {
    return PatDB && PatDB->form() && PatDB->form()->f_tabboth->Visible();
}
int64_t headerSecond(int slot) {
    return std::llround(double(trx->boardchannels[size_t(slot)]->vex->rheaderakt.mtime_ms) /
                        1000.0);
}
bool allAtSecond(int64_t s) {
    for (int k = 0; k < 3; ++k)
        if (headerSecond(k) < s) return false;
    return true;
}

// Each slot back to about a second per second of wall time (at most three in the last two),
// at least two seconds after the phase began. Polled by the script's timer.
bool caughtUp() {
    struct Seen {
        double wall;
        std::vector<int32_t> last;
    };
    static std::vector<Seen> seen;
    const double now = wallSeconds();
    std::vector<int32_t> last(3);
    for (int k = 0; k < 3; ++k) last[size_t(k)] = trx->boardchannels[size_t(k)]->rtc_lasttime;
    seen.push_back({now, last});
    while (seen.size() > 1 && now - seen[1].wall >= 2.0) seen.erase(seen.begin());
    if (since() < 2.0 || now - seen.front().wall < 2.0) return false;
    for (int k = 0; k < 3; ++k)
        if (last[size_t(k)] - seen.front().last[size_t(k)] > 3) return false;
    return true;
}

bool allEvaluated(int32_t s) {
    for (int k = 0; k < 3; ++k)
        if (trx->boardchannels[size_t(k)]->rtc_lasttime < s) return false;
    return true;
}

void writeDatabase(const std::string& file) {
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/tarnex/database/TRX.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    sqldb::Database db(file, sqldb::OpenMode::ReadWriteCreate);
    db.executeScript(schema.str());
}

// Brings the measurement to where it would be after `minutes`: each slot's seconds after its
// last one evaluated, stored and drawn as the data loop does it for a record of varying
// bubbles, a warning a minute in the comment strip; the boards' clocks then run on from there.
void prefill(int minutes) {
    const int32_t seconds = minutes * 60;
    if (seconds <= 0) return;
    const double t0 = wallSeconds();
    for (int k = 0; k < 3; ++k) {
        Tvex& v = *trx->boardchannels[size_t(k)]->vex;
        v.rheaderakt.mtime_offsetms += int64_t(seconds) * 1000;
        v.rheaderakt.mtime_ms += int64_t(seconds) * 1000;
        v.rheaderakt.last_mtime_ms += int64_t(seconds) * 1000;
    }
    uint32_t noise = 12345;
    auto next = [&noise] {
        noise = noise * 1103515245u + 12345u;
        return float((noise >> 16) % 100);
    };
    for (int32_t i = 1; i <= seconds; ++i)
        for (int k = 0; k < 3; ++k) {
            Tvexdatacalc& c = *trx->boardchannels[size_t(k)];
            Tvex& v = *c.vex;
            const int32_t s = c.rtc_lasttime + 1;
            // The second's bubbles over the size classes, and their sums: none to three, about
            // as many as the demonstration scene gives.
            std::fill(v.hisec.begin(), v.hisec.begin() + 2001, 0.0f);
            const int bubbles = int(next()) / 25;
            for (int b = 0; b < bubbles; ++b) v.hisec[size_t(20 + int(next()) * 5)] += 1;
            v.sumsec[ut_quen::ENoutpara::bubanz] = float(bubbles);
            v.sumsec[ut_quen::ENoutpara::bubover] = next() < 5 ? 1 : 0;
            v.sumsec[ut_quen::ENoutpara::bubvol] = 300 + 5 * next();
            if (i % 60 == 30 && f_comments)
                f_comments->add_comment(v.rnr.bid, "War", "Signal too low", s, true);
            c.eval_sec(s);
            trx->duration = std::max(trx->duration, s);
        }
    if (f_comments) f_comments->draw_tc();
    // The measurement's own clock ran those minutes too, so that a restart goes on from there;
    // and the time the prefill took is no silence of the boards (the data loop would restart
    // them for it).
    trx->allchavar.start_steady_ms -= int64_t(seconds) * 1000;
    for (Tvexdatacalc* c : trx->boardchannels) c->vex->overtimer->init(overtout * 1000);
    std::fprintf(stderr, "bench: %d minutes filled in %.1f s\n", minutes, wallSeconds() - t0);
}

// Runs this bench once for each starting point, each in a process of its own.
int runEach(char** argv, const std::string& list) {
    std::stringstream in(list);
    std::string one;
    while (std::getline(in, one, ',')) {
        std::printf("---- live phase from minute %s\n", one.c_str());
        std::fflush(stdout);
        std::string live = argv[1], idle = argv[2];
        char* args[] = {argv[0], live.data(), idle.data(), one.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) return 2;
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const double liveSeconds = argc > 1 ? std::atof(argv[1]) : 30;
    const double idleSeconds = argc > 2 ? std::atof(argv[2]) : 10;
    const std::string startingPoints = argc > 3 ? argv[3] : "0";
    if (startingPoints.find(',') != std::string::npos) {
        std::string live = std::to_string(liveSeconds), idle = std::to_string(idleSeconds);
        char* args[] = {argv[0], live.data(), idle.data(), nullptr};
        return runEach(args, startingPoints);
    }
    const int startMinute = std::atoi(startingPoints.c_str());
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
        Script s(phase(
            "main screen", [] { return true; }, idleSeconds, [] {}));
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
        Script s(phase(
            "automatic evaluation after Start", [] { return true; }, idleSeconds,
            [] { f_autoeval->b_cancel->Click(); }));
        f_autoeval->b_start->Click();
        std::fprintf(stderr, "bench: \"Start\" returned after %.1f s\n", wallSeconds() - clicked);
        if (!s.through()) runLoop(s);
        f_autoeval->Hide();
    }

    // A measurement: record dialog, pre check, live, stop.
    double rss0 = 0, rss1 = 0;
    bool restarted = false;
    std::vector<int32_t> first(3), last(3);
    {
        Script s(phase("record dialog", recordDialog, idleSeconds,
                       [] {
                           PatDB->form()->f_tabboth->b_select->Click();
                           PatDB->form()->f_editboth->b_start->Click();
                       }) +
                 phase(
                     "pre check",
                     [&] {
                         return trx->allchavar.vorcheck && f_status->p_main->Visible() &&
                                m.bs_measure->Visible() && m.bs_measure->get_enabled() &&
                                allAtSecond(2);
                     },
                     idleSeconds, [&] { m.bs_measure->Click(); }) +
                 // Once the data loop has evaluated its first second (its clocks set).
                 std::vector<Script::Step>{
                     {[] {
                          return !trx->allchavar.vorcheck && trx->allchavar.pavo_running &&
                                 allEvaluated(1);
                      },
                      [&] {
                          prefill(startMinute);
                          if (startMinute > 0) begin("catching up after the prefill");
                      }},
                     // The screen draws the prefilled state for the first time and the loop
                     // evaluates the seconds the boards delivered meanwhile: once, not what a
                     // measurement of that length costs per second. The live phase begins when
                     // each slot is back to one second per second.
                     {[&] { return startMinute <= 0 || caughtUp(); },
                      [&] {
                          if (startMinute > 0) end();
                          rss0 = residentMiB();
                          for (int k = 0; k < 3; ++k)
                              first[size_t(k)] = trx->boardchannels[size_t(k)]->rtc_lasttime;
                          begin("live measurement");
                      }},
                     {[&] { return since() >= liveSeconds; },
                      [&] {
                          end();
                          rss1 = residentMiB();
                          if (const char* png = std::getenv("TARNEX_LIVE_BENCH_PNG"))
                              ui_qt::savePng(f_main, png);
                          for (int k = 0; k < 3; ++k)
                              last[size_t(k)] = trx->boardchannels[size_t(k)]->rtc_lasttime;
                          restarted = trx->allchavar.offsetmisec != 0;
                          f_mess->b_stop->Click();
                      }},
                     {[] {
                          return f_message && f_message->Visible() &&
                                 f_message->message == "Finish measurement?";
                      },
                      [] { f_message->b_yes->Click(); }}});
        m.bs_measure->Click();
        if (!s.through()) std::fprintf(stderr, "bench: the measurement did not run through\n");
    }

    // "Open Database": the database window, then the question its "Delete" asks of the record
    // just measured (answered "No": nothing is deleted), then "Back".
    {
        Script s(phase("database window", recordDialog, idleSeconds,
                       // Queued: the question waits in a loop of its own, which runs this
                       // script's timer only once its handler has returned.
                       [] {
                           ui::Application::Queue(
                               [] { PatDB->form()->f_tabboth->b_recdel->Click(); });
                       }) +
                 phase(
                     "message window",
                     [] {
                         return f_message && f_message->Visible() && f_message->modal &&
                                f_message->message ==
                                    "Delete this measurement from Database and also all the "
                                    "saved data?";
                     },
                     idleSeconds, [] { f_message->b_no->Click(); }) +
                 std::vector<Script::Step>{
                     {[] { return !(f_message && f_message->Visible()) && recordDialog(); },
                      [] { PatDB->form()->f_tabboth->b_cancel->Click(); }}});
        m.bs_load->Click();
        if (!s.through()) std::fprintf(stderr, "bench: the database window did not run through\n");
    }

    std::printf("%-34s %8s %12s %12s\n", "phase", "wall s", "process %", "GUI thread %");
    for (const Phase& p : phases)
        std::printf("%-34s %8.1f %12.1f %12.1f\n", p.name.c_str(), p.wall, 100.0 * p.proc / p.wall,
                    100.0 * p.gui / p.wall);
    for (const Phase& p : phases) {
        if (p.name != "live measurement") continue;
        std::printf("threads of the live phase (%% of one core):");
        for (const auto& [name, cpu] : p.threads)
            if (cpu > 0) std::printf(" %s %.1f,", name.c_str(), 100.0 * cpu / p.wall);
        std::printf("\n");
    }
    std::printf("resident memory: %.1f MiB at the start of the live phase, %.1f MiB at its end\n",
                rss0, rss1);
    std::printf("seconds evaluated in the live phase per slot:");
    for (int k = 0; k < 3; ++k) std::printf(" %d", int(last[size_t(k)] - first[size_t(k)]));
    std::printf("\nautomatic restart: %s\n", restarted ? "yes" : "none");
    std::fflush(stdout);

    uf_def::set_closed_through(false);
    f_main->Close();
    ui::Application::ProcessMessages();
    mvtools::release_doppelstart();
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::_Exit(0);
}
