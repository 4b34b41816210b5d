#include "uf_def.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include "colours.h"
#include "commenttext.h"
#include "engineview.h"
#include "fileview.h"
#include "forms.h"
#include "gauss_dll.h"
#include "k_about.h"
#include "loopview.h"
#include "mv_api.h"
#include "mv_datetime.h"
#include "mv_omess.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mv_otimer.h"
#include "mvtools.h"
#include "mvvar.h"
#include "mymessage.h"
#include "sys.h"
#include "u_blockfile.h"
#include "u_fileconvert.h"
#include "u_scopes.h"
#include "u_secrets.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_autoeval.h"
#include "uf_comments.h"
#include "uf_datetimeconfirm.h"
#include "uf_explorer.h"
#include "uf_export.h"
#include "uf_filter.h"
#include "uf_live.h"
#include "uf_main.h"
#include "uf_mess.h"
#include "uf_message.h"
#include "uf_orsena.h"
#include "uf_report.h"
#include "uf_settime.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "uf_sysinfo.h"
#include "uf_volume.h"
#include "ufr_channelmess.h"

Tf_def* f_def = nullptr;
o_timer* starttimer = nullptr;

static def_view* fill_defview() {
    return f_def;
}

static void fill_defview_create(ui::TComponent* owner) {
    if (!f_def) f_def = ui::Application::CreateForm<Tf_def>(owner);
}

static void fill_defview_close() {
    if (!f_def) return;
    f_def->inclosing = true;
    f_def->Close();
    Tf_def* d = f_def;
    f_def = nullptr;
    d->Release();
}

namespace fs = std::filesystem;

namespace {

bool g_closedThrough = false;
// The measurement system the shell made and handed out (bind_engine); null before and after.
TTrx* g_engine = nullptr;

template <class T>
T* make(ui::TWinControl* parent, const char* name, const char* caption = nullptr) {
    T* c = new T(parent);
    c->SetName(name);
    c->SetParent(parent);
    if (caption) c->SetCaption(caption);
    return c;
}

void styleButton(ui::TButton* b, int textPx) {
    b->Font().SetHeight(-textPx);
    b->Font().SetColor(rgb(34, 34, 34));
    b->SetColor(butcol);
}

void colourPanel(ui::TPanel* p) {
    p->SetColor(cback);
    p->Font().SetColor(cfont);
    p->SetBevelOuter(ui::bvNone);
    p->SetCaption("");
}

void progress(int position) {
    if (mvtools::omessage) mvtools::omessage->pbar3(100, position);
}

// Runs one free step; a failure is remembered and the next step still runs.
template <class F>
void guarded(bool& failed, F&& step) {
    try {
        step();
    } catch (...) {
        failed = true;
    }
}

template <class T>
void freeForm(T*& f) {
    if (!f) return;
    T* g = f;
    f = nullptr;
    g->Hide();
    ui::Free(g);
}

}  // namespace

Tf_def::Tf_def(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_def");
    SetCaption("Tarnex");
    SetBorderStyle(ui::bsNone);
    SetColor(cback);
    SetBounds(0, 0, 1280, 800);
    p_topbar = make<ui::TPanel>(this, "p_topbar");
    p_topbar->SetAlign(ui::alTop);
    p_topbar->SetHeight(21);
    p_topbar->SetColor(cwarn);
    p_topbar->SetBevelOuter(ui::bvNone);
    p_topbar->SetVisible(false);
    l_datetimetop = make<ui::TLabel>(p_topbar, "l_datetimetop");
    l_datetimetop->SetAlign(ui::alLeft);
    l_datetimetop->SetWidth(200);
    p_version = make<ui::TPanel>(p_topbar, "p_version", "");
    p_version->SetAlign(ui::alRight);
    p_version->SetWidth(260);
    p_version->SetBevelOuter(ui::bvNone);

    p_main = make<ui::TPanel>(this, "p_main");
    p_main->SetAlign(ui::alClient);
    colourPanel(p_main);
    p_main->SetColor(ui::clBlack);
    Image1 = make<ui::TImage>(p_main, "Image1");
    Image1->SetAlign(ui::alTop);
    Image1->SetHeight(130);
    Image1->OnGesture = [this](ui::TObject*, ui::TGestureDirection d) { Image1Gesture(d); };
    Image2 = make<ui::TImage>(p_main, "Image2");
    Image2->SetAlign(ui::alBottom);
    Image2->SetHeight(100);
    Image2->OnGesture = [this](ui::TObject*, ui::TGestureDirection d) { Image2Gesture(d); };
    Memo = make<ui::TMemo>(p_main, "Memo");
    Memo->SetAlign(ui::alBottom);
    Memo->SetHeight(500);
    Memo->SetVisible(false);

    p_pcuser = make<ui::TPanel>(p_main, "p_pcuser");
    p_pcuser->SetAlign(ui::alLeft);
    p_pcuser->SetWidth(250);
    colourPanel(p_pcuser);
    b_test = make<ui::TButton>(p_pcuser, "b_test", "test");
    b_cmd = make<ui::TButton>(p_pcuser, "b_cmd", "&cmd -> \"Explorer\"");
    b_explorer = make<ui::TButton>(p_pcuser, "b_explorer", "Explorer");
    p_logoff = make<ui::TPanel>(p_main, "p_logoff");
    p_logoff->SetAlign(ui::alRight);
    p_logoff->SetWidth(250);
    colourPanel(p_logoff);
    b_autologonUser = make<ui::TButton>(p_logoff, "b_autologonUser", "Auto Login User");
    b_autologonTRX = make<ui::TButton>(p_logoff, "b_autologonTRX", "Auto Login TRX");
    b_autologoff = make<ui::TButton>(p_logoff, "b_autologoff", "Auto Login Off");
    b_loggoff = make<ui::TButton>(p_logoff, "b_loggoff", "Log off");
    b_reboot = make<ui::TButton>(p_logoff, "b_reboot", "Reboot");
    int y = 10;
    for (ui::TButton* b : {b_test, b_cmd, b_explorer}) {
        styleButton(b, 20);
        b->SetBounds(10, y, 230, 70);
        y += 80;
    }
    y = 10;
    for (ui::TButton* b : {b_autologonUser, b_autologonTRX, b_autologoff, b_loggoff, b_reboot}) {
        styleButton(b, 20);
        b->SetBounds(10, y, 230, 70);
        y += 80;
    }

    p_spaceright = make<ui::TPanel>(p_main, "p_spaceright");
    p_spaceright->SetAlign(ui::alRight);
    p_spaceright->SetWidth(10);
    colourPanel(p_spaceright);
    p_spaceright->SetColor(ui::clBlack);

    p_buttons = make<ui::TPanel>(p_main, "p_buttons");
    p_buttons->SetAlign(ui::alClient);
    colourPanel(p_buttons);
    p_buttons->SetColor(ui::clBlack);
    p_buttons->SetAlignWithMargins(true);
    p_buttons->SetMargins(ui::TRect{350, 30, 340, 30});
    b_shutdown = make<ui::TButton>(p_buttons, "b_shutdown", "Shutdown");
    b_hibernate = make<ui::TButton>(p_buttons, "b_hibernate", "Hibernate");
    b_close = make<ui::TButton>(p_buttons, "b_close", "  Back to Windows");
    b_back = make<ui::TButton>(p_buttons, "b_back", "      Back to TRX    ");
    for (ui::TButton* b : {b_shutdown, b_hibernate, b_close, b_back}) styleButton(b, 40);

    b_shutdown->OnClick = [this](ui::TObject*) { b_shutdownClick(); };
    b_reboot->OnClick = [this](ui::TObject*) { b_rebootClick(); };
    b_loggoff->OnClick = [this](ui::TObject*) { b_loggoffClick(); };
    b_close->OnClick = [this](ui::TObject*) { b_closeClick(); };
    b_hibernate->OnClick = [this](ui::TObject*) { b_hibernateClick(); };
    b_back->OnClick = [this](ui::TObject*) { b_backClick(); };
    b_explorer->OnClick = [this](ui::TObject*) { b_explorerClick(); };
    b_cmd->OnClick = [this](ui::TObject*) { b_cmdClick(); };
    b_test->OnClick = [this](ui::TObject*) { b_testClick(); };
    b_autologonUser->OnClick = [this](ui::TObject*) { set_autologon(2, true); };
    b_autologonTRX->OnClick = [this](ui::TObject*) { set_autologon(1, true); };
    b_autologoff->OnClick = [this](ui::TObject*) { set_autologon(1, false); };

    OnShow = [this](ui::TObject*) { show_it(); };
    OnResize = [this](ui::TObject*) { arrange(); };
    p_buttons->OnResize = [this](ui::TObject*) { arrange(); };
    OnCloseQuery = [this](ui::TObject*, bool& can) { can = inclosing; };
    OnClose = [this](ui::TObject*, ui::TCloseAction& a) { FormClose(a); };

    // FormCreate
    show_logoff = false;
    startcounts = 0;
    inclosing = false;
    p_buttons->SetVisible(false);
    arrange();
    PCuser = true;
    FTPon = false;
}

Tf_def::~Tf_def() {
    if (f_def == this) f_def = nullptr;
}

void Tf_def::arrange() {
    const int w = p_buttons->ClientWidth(), h = p_buttons->ClientHeight();
    b_shutdown->SetBounds(0, 0, w, 90);
    b_hibernate->SetBounds(0, 100, w, 90);
    b_close->SetBounds(0, std::max(200, h - 190), w, 90);
    b_back->SetBounds(0, std::max(300, h - 90), w, 90);
}

bool Tf_def::devicemode(const std::vector<std::string>& args, const std::string& user) {
    const std::string tested =
        o_api::check_params("TRX", args) ? std::string("TRX") : ansiUpperCase(user);
    return tested.find("TRX") != std::string::npos;
}

void Tf_def::check_User() {
    PCuser = !devicemode(o_api::processArguments(), uf_def::GetUser());
}

void Tf_def::reg_read() {
    if (!mvtools::oreg) return;
    mvtools::oreg->auto_open();
    if (mvtools::oreg->reg)
        startcounts = mvtools::oreg->reg->ReadInteger("def", Name() + "_StartCounts", startcounts);
    mvtools::oreg->free();
}

void Tf_def::reg_write() {
    if (!mvtools::oreg) return;
    mvtools::oreg->auto_open();
    if (mvtools::oreg->reg)
        mvtools::oreg->reg->WriteInteger("def", Name() + "_StartCounts", startcounts);
    mvtools::oreg->free();
}

void Tf_def::defpanels(ui::TControl* pmain, ui::TControl* pmitte, ui::TControl* pleft,
                       ui::TControl* ptop) {
    uf_def::defpanels(pmain, pmitte, pleft, ptop);
}

bool Tf_def::set_atomic_status(int32_t value) {
    if (!atomic_status) return false;
    if (value >= 0) {
        atomic_status->store(value);
        if (atomic_message) atomic_message->close();
        // An exit asked meanwhile follows now, from the message loop (not inside the step that
        // ended the busy state).
        if (leaving_) {
            std::function<void()> then = std::move(*leaving_);
            leaving_.reset();
            ui::Application::Queue([then = std::move(then)] {
                if (f_def) f_def->leave(then);
            });
        }
        return false;
    }
    int32_t cur = atomic_status->load();
    for (;;) {
        if (cur < 0) {
            if (atomic_message)
                atomic_message->show("status error",
                                     "Moment please,  action not possible in the moment");
            return true;
        }
        if (atomic_status->exchange(cur, value)) return false;
    }
}

void Tf_def::Init() {
    // 1
    FTPon = mvtools::oapi && mvtools::oapi->check_params("ftp");
    progress(10);
    // 2
    if (!scopes) scopes = new Tscopes;
    // 3
    atomic_message = std::make_unique<omessage_tool>();
    atomic_status = std::make_unique<Tatomic>(0);
    set_atomic_status(0);
    // 4
    if (!blockfile) blockfile = new Tblockfile;
    if (!fileconvert) fileconvert = new tfileconvert;
    blockfile->set_view(fileview());
    fileconvert->set_view(fileview());
    progress(15);
    // 5: the version information object lives with the utility units.
    if (!oabout) oabout = new o_about();
    progress(20);
    // 6
    delete f_message;
    f_message = new Tf_message(this);
    f_message->SetVisible(false);
    progress(25);
    // 7, 8, 9
    f_mess = ui::Application::CreateForm<Tf_mess>(this);
    f_mess->SetVisible(false);
    progress(30);
    f_comments = ui::Application::CreateForm<Tf_comments>(this);
    f_comments->SetVisible(false);
    f_status = ui::Application::CreateForm<Tf_status>(this);
    f_status->SetVisible(false);
    progress(40);
    // 10, 11
    if (!f_settings) f_settings = ui::Application::CreateForm<Tf_settings>(this);
    f_settings->SetVisible(false);
    f_sysinfo = ui::Application::CreateForm<Tf_sysinfo>(this);
    f_sysinfo->SetVisible(false);
    progress(50);
    // 12, 13: the system shows on the screens (the forms take it once they all exist).
    TTrx* const engine = TTrx::create("trx");
    trx = engine;
    if (engine) {
        engine->view = engineview();
        engine->draw = loopview();
    }
    progress(55);
    if (engine)
        engine->init({f_mess->fr_channelmess1, f_mess->fr_channelmess2, f_mess->fr_channelmess3});
    progress(60);
    // 14
    f_live = ui::Application::CreateForm<Tf_live>(this);
    f_live->SetVisible(false);
    progress(65);
    // 15
    f_volume = ui::Application::CreateForm<Tf_volume>(this);
    f_explorer = ui::Application::CreateForm<Tf_explorer>(this);
    f_settime = ui::Application::CreateForm<Tf_settime>(this);
    f_export = ui::Application::CreateForm<Tf_export>(this);
    f_report = ui::Application::CreateForm<Tf_report>(this);
    f_filter = ui::Application::CreateForm<Tf_filter>(this);
    f_datetimeconfirm = ui::Application::CreateForm<Tf_datetimeconfirm>(this);
    f_autoeval = ui::Application::CreateForm<Tf_autoeval>(this);
    // The files, the screens, the settings and the evaluation work on the system.
    uf_def::bind_engine(engine);
    progress(70);
    // 16, 17
    PatDB = new c_trxdb;
    f_Orsena = ui::Application::CreateForm<Tf_Orsena>(this);
    progress(75);
    // 18: the content panels move into the main form, which switches between them.
    if (f_main) {
        f_mess->p_main->SetParent(f_main->p_main);
        f_settings->p_main->SetParent(f_main->p_main);
        f_status->p_main->SetParent(f_main->p_main);
        f_sysinfo->p_main->SetParent(f_main->p_main);
    }
    progress(80);
    // 19
    f_mess->Init();
    f_settings->init();
    f_status->init();
    f_sysinfo->init();
    progress(85);
    // 20
    f_settings->p_main->SetVisible(false);
    f_sysinfo->p_main->SetVisible(false);
    f_mess->p_main->SetVisible(false);
    f_status->p_main->SetVisible(false);
    progress(90);
    // 21
    f_mess->FormResize(f_mess);
    // 22
    if (engine) {
        const std::string db = engine->allchavar.dbdat;
        const std::string folder = fs::path(db).parent_path().string();
        const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
        PatDB->init(db, (folder.empty() ? std::string() : folder + "/") + "Data",
                    program + "Archives");
    }
    progress(100);
    // 23
    if (engine) f_status->show_channels(engine->boardchannels);
    // 24
    gauss_create();
    gauss_setcallbackproc(&uf_def::callback_gauss);
    uf_def::gauss_view = [] {
        uf_def::r_gaussview v;
        if (!f_mess) return v;
        v.hist2000 = f_mess->cb_hist2000->Checked();
        const auto frames = f_mess->frames();
        for (size_t c = 0; c < 3; ++c) {
            Tfr_channelmess* fr = frames[c];
            if (!fr) continue;
            v.whole[c] = fr->p_bubvalues->Tag() == 1;
            v.counts[c] = fr->aktscopechannel == 3;
            v.colour[c] = fr->l_typ->Font().Color();
        }
        return v;
    };
    // 25
    f_autoeval->init();
    f_Orsena->init();
    // 26
    reg_read();
}

void Tf_def::FormClose(ui::TCloseAction& action) {
    if (!inclosing) {
        action = ui::caNone;
        return;
    }
    bool failed = false;
    guarded(failed, [] { freeForm(f_Orsena); });
    guarded(failed, [] { gauss_free(); });
    guarded(failed, [] {
        delete PatDB;
        PatDB = nullptr;
    });
    guarded(failed, [] { freeForm(f_filter); });
    guarded(failed, [] { freeForm(f_report); });
    guarded(failed, [] { freeForm(f_export); });
    guarded(failed, [] { freeForm(f_settime); });
    guarded(failed, [] { freeForm(f_explorer); });
    guarded(failed, [] {
        Tf_message* m = f_message;
        f_message = nullptr;
        if (m) {
            m->Hide();
            delete m;
        }
    });
    guarded(failed, [] { freeForm(f_sysinfo); });
    guarded(failed, [] { freeForm(f_settings); });
    guarded(failed, [] { freeForm(f_status); });
    guarded(failed, [] { freeForm(f_datetimeconfirm); });
    guarded(failed, [] {
        if (blockfile) blockfile->close();
        delete blockfile;
        blockfile = nullptr;
        delete fileconvert;
        fileconvert = nullptr;
    });
    guarded(failed, [this] { atomic_status.reset(); });
    guarded(failed, [this] {
        if (atomic_message) atomic_message->close();
        atomic_message.reset();
    });
    guarded(failed, [] { freeForm(f_live); });
    guarded(failed, [] {
        freeForm(f_volume);
        uf_live_free();
    });
    guarded(failed, [] { freeForm(f_mess); });
    guarded(failed, [] { freeForm(f_comments); });
    guarded(failed, [] { freeForm(f_autoeval); });
    guarded(failed, [] {
        uf_def::gauss_view = nullptr;
        delete scopes;
        scopes = nullptr;
    });
    // Last: the measurement system (threads, calculation, device library, channels).
    guarded(failed, [] {
        TTrx* t = g_engine;
        trx = nullptr;
        uf_def::bind_engine(nullptr);
        if (t) {
            if (t->allchavar.pavo_running) t->pavo_stop(true);
            t->close();
            delete t;
        }
    });
    closed_clean = !failed;
    if (!failed) {
        startcounts = startcounts + 1;
        reg_write();
    }
    action = ui::caHide;
}

void Tf_def::show_it() {
    const bool expert = mvvar::koenner;
    p_main->SetVisible(true);
    b_close->SetVisible(expert || PCuser);
    b_hibernate->SetVisible(expert || !PCuser);
    p_pcuser->SetVisible(expert);
    p_logoff->SetVisible(expert || show_logoff);
    // The centre panel keeps 350 pixels from each screen edge, side panels included.
    const int left = 350 - (p_pcuser->Visible() ? p_pcuser->Width() : 0);
    const int right = 350 - (p_logoff->Visible() ? p_logoff->Width() : 0) - p_spaceright->Width();
    p_buttons->SetMargins(ui::TRect{std::max(0, left), 30, std::max(0, right), 30});
    arrange();
}

void Tf_def::Image1Gesture(ui::TGestureDirection d) {
    if (d != ui::sdDown) return;
    show_logoff = !show_logoff;
    if (f_main)
        f_main->show_it();
    else
        show_it();
}

void Tf_def::Image2Gesture(ui::TGestureDirection d) {
    if (d != ui::sdLeft) return;
    if (mvvar::koenner)
        mvvar::koenner = false;
    else if (mvtools::morvapw())
        mvvar::koenner = true;
    if (f_main)
        f_main->show_it();
    else
        show_it();
}

void Tf_def::leave(std::function<void()> then) {
    // The main form's close is refused while the program is busy: the user learns that the
    // exit waits, and it follows when the busy state ends.
    if (atomic_value() < 0) {
        leaving_ = std::move(then);
        if (atomic_message) atomic_message->show("Moment please", "Close Program");
        return;
    }
    uf_def::set_closed_through(false);
    if (f_main) f_main->Close();
    if (uf_def::closed_through() && then) then();
}

void Tf_def::b_shutdownClick() {
    leave([] {
        if (mvtools::oapi) mvtools::oapi->ExWindows(EWX_POWEROFF | EWX_FORCEIFHUNG);
    });
}

void Tf_def::b_rebootClick() {
    leave([] {
        if (mvtools::oapi) mvtools::oapi->ExWindows(EWX_REBOOT | EWX_FORCEIFHUNG);
    });
}

void Tf_def::b_loggoffClick() {
    leave([] {
        if (mvtools::oapi) mvtools::oapi->ExWindows(EWX_LOGOFF | EWX_FORCEIFHUNG);
    });
}

void Tf_def::b_closeClick() {
    leave(nullptr);
}

void Tf_def::b_hibernateClick() {
    b_backClick();
    if (mvtools::oapi) mvtools::oapi->SetSuspendState(true, false, true);
}

void Tf_def::b_backClick() {
    if (f_main) {
        f_main->bs_sysinfo->SetDown(false);
        f_main->bs_settings->SetDown(false);
        f_main->show_status(false);
        f_main->Show();
        f_main->pause(false);
    }
    p_buttons->SetVisible(false);
}

void Tf_def::b_explorerClick() {
    // The file manager on the program folder.
    if (mvtools::oapi && mvtools::oreg)
        mvtools::oapi->shell(mvtools::oreg->programpath, SW_SHOWNORMAL, false);
}

void Tf_def::b_cmdClick() {
    if (!mvtools::oapi) return;
    const std::string user = u_secrets::get(u_secrets::local_user).value_or("");
    const std::string pw = u_secrets::get(u_secrets::local_password).value_or("");
    const std::string terminal =
        sys::findInPath("x-terminal-emulator") ? "x-terminal-emulator" : "xterm";
    const int code = mvtools::oapi->CreateProcessAsLogon(user, pw, terminal, "");
    if (code != 0)
        uf_def::mymessage(true, false, "Error !!!",
                          "Error starting the terminal:\r" + std::string(std::strerror(code)),
                          ui::mtError, ui::mbOK);
}

void Tf_def::b_testClick() {
    mvtools::morvapw();
}

bool Tf_def::set_autologon(int32_t account, bool on) {
    // The display manager's automatic login: a drop-in that names the account, installed by
    // the elevated step; no password is ever written.
    int code = 0;
    std::string text;
    const std::string target = "/etc/lightdm/lightdm.conf.d/50-tarnex-autologin.conf";
    std::string tmp;
    try {
        std::string user;
        if (on) {
            if (account == 1)
                user = u_secrets::get(u_secrets::account1_user).value_or("");
            else if (account == 2)
                user = u_secrets::get(u_secrets::account2_user).value_or("");
            static const std::regex valid("[a-z_][a-z0-9_-]{0,31}");
            if (!std::regex_match(user, valid)) {
                code = -2;
                text = user.empty() ? "No account is provisioned for the automatic login"
                                    : "The account name is not a valid user name";
            }
        }
        if (code == 0) {
            std::string conf = "[Seat:*]\n";
            if (on) conf += "autologin-user=" + user + "\nautologin-user-timeout=0\n";
            // Root reads it by name: it lies in a folder of this run's own that no other user
            // can reach, move or replace.
            const std::filesystem::path folder = sys::makeTempFolder("tarnex-autologin-");
            if (folder.empty()) throw std::runtime_error("temporary folder");
            tmp = (folder / "autologin.conf").string();
            if (!sys::writeFile(tmp, conf)) throw std::runtime_error("temporary file");
            // The elevated step is waited for, so the file is read before it is removed.
            const sys::RunResult r =
                on ? sys::runProgram("pkexec", {"install", "-D", "-m", "0644", tmp, target}, true)
                   : sys::runProgram("pkexec", {"rm", "-f", target}, true);
            code = !r.started ? (r.error ? r.error : ENOENT) : r.exitCode;
            if (code != 0)
                text = r.started
                           ? "The elevated step failed (exit code " + std::to_string(code) + ")"
                           : std::string(std::strerror(code));
        }
    } catch (...) {
        code = -1;
    }
    if (!tmp.empty()) {
        ::unlink(tmp.c_str());
        ::rmdir(std::filesystem::path(tmp).parent_path().c_str());
    }
    if (code == -1)
        text = "Exception while setting autologon";
    else if (code == 0)
        text = on ? "Autologon activated" : "Autologon deactivated";
    if (code != 0)
        uf_def::mymessage(true, false, "Error !!!", text, ui::mtError, ui::mbOK);
    else
        uf_def::mymessage(true, false, "Information", text, ui::mtInformation, ui::mbOK);
    return code == 0;
}

namespace uf_def {

void bind_engine(TTrx* engine) {
    g_engine = engine;
    if (blockfile) blockfile->set_engine(engine);
    if (fileconvert) fileconvert->set_engine(engine);
    if (scopes) scopes->set_engine(engine);
    if (f_main) f_main->set_engine(engine);
    if (f_mess) f_mess->set_engine(engine);
    if (f_comments) f_comments->set_engine(engine);
    if (f_status) f_status->set_engine(engine);
    if (f_sysinfo) f_sysinfo->set_engine(engine);
    if (f_live) f_live->set_engine(engine);
    if (f_volume) f_volume->set_engine(engine);
    if (f_filter) f_filter->set_engine(engine);
    if (f_export) f_export->set_engine(engine);
    if (f_report) f_report->set_engine(engine);
    if (f_settings) f_settings->set_engine(engine);
    if (f_autoeval) f_autoeval->set_engine(engine);
}

namespace {

int32_t show_message(bool amodal, bool left, const std::string& title, const std::string& text,
                     ui::TMsgDlgType type, ui::TMsgDlgButtons buttons) {
    if (!f_message) f_message = new Tf_message(f_def);
    return f_message->show_its(amodal, left, title, text, type, buttons);
}

[[maybe_unused]] const bool kMessageWindow =
    (message_window =
         {
             .show = {&show_message},
             .hide = {[] {
                 if (f_message) f_message->hide_message();
             }},
             .shown = {[] { return f_message && f_message->Visible(); }},
             .result = {[] { return f_message ? f_message->buttonerg : 0; }},
             .clear_result = {[] {
                 if (f_message) f_message->buttonerg = 0;
             }},
             .modal = {[] { return f_message && f_message->modal; }},
         },
     true);

}  // namespace

static void fill_defpanels(ui::TControl* pmain, ui::TControl* pmitte, ui::TControl* pleft,
                           ui::TControl* ptop) {
    if (pmain) pmain->SetAlign(ui::alClient);
    if (pmitte) pmitte->SetAlign(ui::alClient);
    if (ptop) ptop->SetAlign(ui::alTop);
    if (pleft) pleft->SetAlign(ui::alLeft);
    std::vector<ui::TControl*> all = {pmain, pmitte, pleft, ptop};
    if (f_def) {
        all.push_back(f_def->p_pcuser);
        all.push_back(f_def->p_logoff);
    }
    for (ui::TControl* c : all) {
        if (!c) continue;
        c->SetColor(cback);
        c->Font().SetColor(cfont);
        c->SetCaption("");
        if (auto* p = dynamic_cast<ui::TPanel*>(c)) p->SetBevelOuter(ui::bvNone);
    }
    if (pmain) pmain->SetVisible(false);
    if (pleft) pleft->SetVisible(false);
}

std::string GetUser() {
    try {
        return sys::userName();
    } catch (...) {
        return {};
    }
}

std::function<r_gaussview()> gauss_view;

void callback_gauss() {
    TTrx* const engine = g_engine;
    if (!engine) return;
    r_gaussview view;
    for (size_t c = 0; c < 3; ++c) view.colour[c] = mvvar::colarr_cha[c];
    if (gauss_view) view = gauss_view();
    int32_t sum = 0;
    // The first bubble channel names the fitted histogram.
    size_t first = 3;
    for (size_t c = 0; c < 3 && first == 3; ++c)
        if (engine->boardchannels[c] &&
            engine->boardchannels[c]->vex->rheaderakt.headerprobe.typ == 1)
            first = c;
    for (size_t c = 0; c < 3; ++c) {
        Tvexdatacalc* ch = engine->boardchannels[c];
        if (!ch) continue;
        Tvexdata& d = *ch;
        const int32_t sizecode = d.vex->rheaderakt.headerprobe.probesize;
        d.higausspara[4] = static_cast<float>(ut_quen::overrangesize(sizecode));
        const bool bubble = d.vex->rheaderakt.headerprobe.typ == 1;
        // The window's channels are the display channels.
        const int32_t nr = (d.vex->rnr.chanr <= 2 ? int32_t(d.vex->rnr.chanr) : int32_t(c)) + 1;
        if (!view.hist2000) {
            const r_hidraw& h = view.whole[c] ? d.all_rhidraw : d.sel_rhidraw;
            const std::array<float, 203>& y = view.counts[c] ? h.hidrawbub : h.hidrawvol;
            if (view.whole[c]) {
                d.higausspara[1] = d.rtc.sum_over;
                d.higausspara[2] = d.rtc.sum_num;
                d.higausspara[3] = d.rtc.sum_vol;
            } else {
                d.higausspara[1] = d.rtc.rbub.over;
                d.higausspara[2] = d.rtc.rbub.num;
                d.higausspara[3] = d.rtc.rbub.vol;
            }
            const float width = d.hidrawx[2] - d.hidrawx[1];
            d.higausspara[5] = width;
            for (size_t j = 1; j <= 202; ++j) d.hidrawx[j] = d.hidrawx[j - 1] + width;
            if (bubble && f_gauss && c == first) f_gauss->set_fitted(!view.counts[c]);
            if (bubble)
                sum += gauss_setsource2024(nr, 200, view.colour[c], d.hidrawx.data(), y.data(),
                                           d.higausspara.data(), int32_t(y.size()));
        } else {
            d.higausspara[1] = d.hiall[2001];
            d.higausspara[2] = d.hiall[2002];
            d.higausspara[3] = d.hiall[2003];
            d.higausspara[5] = 10.0f * (d.hiallx[2] - d.hiallx[1]);
            if (bubble && f_gauss && c == first)
                f_gauss->set_fitted(false);  // the 2000 classes count bubbles
            if (bubble)
                sum +=
                    gauss_setsource2024(nr, 2000, view.colour[c], d.hiallx.data(), d.hiall.data(),
                                        d.higausspara.data(), int32_t(d.hiall.size()));
        }
    }
    if (sum != 0)
        ui::MessageBox(std::string(view.hist2000 ? "Error in callback2\rerror= "
                                                 : "Error in callback1\rerror= ") +
                           std::to_string(sum),
                       ui::Application::Title(), ui::MB_OK);
}

static bool fill_closed_through() {
    return g_closedThrough;
}
static void fill_set_closed_through(bool v) {
    g_closedThrough = v;
}

}  // namespace uf_def

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (defview_entry.fill = &fill_defview, defview_create_entry.fill = &fill_defview_create,
     defview_close_entry.fill = &fill_defview_close,
     uf_def::defpanels_entry.fill = &uf_def::fill_defpanels,
     uf_def::closed_through_entry.fill = &uf_def::fill_closed_through,
     uf_def::set_closed_through_entry.fill = &uf_def::fill_set_closed_through, true);
