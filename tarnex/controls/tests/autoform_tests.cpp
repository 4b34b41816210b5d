#include <gtest/gtest.h>

#include <cstdlib>

#include "sys.h"
#include "test_support.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_values.h"

using namespace ui;

namespace {

// A form with one of each persisted control, a frame with a numeric edit of its own, and a
// panel that owns an edit and a frame whose check box lies on the frame's own panel.
class TfTest : public TFautoform {
  public:
    Tev* ev_a;
    Tevp* evp_a;
    Tsv* sv_a;
    Tcb* cb_a;
    Tmcb* mcb_a;
    Trg* rg_a;
    Tbp* bp_a;
    Tcp* cp_a;
    Tb* b_a;
    TFrame* fr_values;
    Tev* ev_frame;
    Tev* ev_late = nullptr;
    TPanel* p_a;
    Tev* ev_panel;
    TFrame* fr_panel;
    Tcb* cb_framepanel;

    explicit TfTest(TComponent* owner, bool lateControl = false) : TFautoform(owner) {
        SetName("f_test");
        SetBounds(100, 80, 400, 300);
        ev_a = make<Tev>("ev_a");
        ev_a->setsingle(0, 0);
        ev_a->setsingle(1, 100);
        ev_a->setinteger(3, 2);
        ev_a->setsingle(3, 1);
        evp_a = make<Tevp>("evp_a");
        evp_a->setsingle(3, 100);
        evp_a->setinteger(1, 1);
        sv_a = make<Tsv>("sv_a");
        cb_a = make<Tcb>("cb_a");
        mcb_a = make<Tmcb>("mcb_a");
        rg_a = make<Trg>("rg_a");
        rg_a->Items().SetText("one\ntwo\nthree\n");
        rg_a->SetItemIndex(0);
        bp_a = make<Tbp>("bp_a");
        cp_a = make<Tcp>("cp_a");
        cp_a->Setheadercaption("Panel");
        cp_a->SetBounds(0, 200, 300, 90);
        b_a = make<Tb>("b_a");
        fr_values = make<TFrame>("fr_values");
        ev_frame = new Tev(fr_values);
        ev_frame->SetName("ev_frame");
        ev_frame->SetParent(fr_values);
        ev_frame->setsingle(1, 1000);
        p_a = make<TPanel>("p_a");
        ev_panel = owned<Tev>(p_a, "ev_panel");
        ev_panel->setsingle(1, 1000);
        fr_panel = owned<TFrame>(p_a, "fr_panel");
        cb_framepanel = owned<Tcb>(owned<TPanel>(fr_panel, "p_frame"), "cb_framepanel");
        if (lateControl) {
            // A control whose stored text cannot be read comes before this one.
            ev_late = make<Tev>("ev_late");
            ev_late->setsingle(1, 1000);
        }
    }

  private:
    template <class T>
    T* make(const char* name) {
        return owned<T>(this, name);
    }
    // Owned and parented by a container other than the form.
    template <class T>
    T* owned(TWinControl* parent, const char* name) {
        T* c = new T(parent);
        c->SetName(name);
        c->SetParent(parent);
        return c;
    }
};

struct Autoform : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        useSettingsIn(dir);
        Screen().SetMetrics(1280, 1024, Rect(0, 0, 1280, 984));
    }
    std::unique_ptr<TMemIniFile> ini() { return std::make_unique<TMemIniFile>(settingsFile(dir)); }
};

void setValues(TfTest& f) {
    f.ev_a->setsingle(3, 7.5);
    f.evp_a->setvalue(1, 3.5);
    f.evp_a->setvalue(2, 4.5);
    f.sv_a->settext(0, "Flow");
    f.sv_a->settext(1, "12");
    f.sv_a->settext(2, "ml/s");
    f.cb_a->SetChecked(true);
    f.mcb_a->set_checked(true);
    f.rg_a->SetItemIndex(2);
    f.bp_a->set_checked(true);
    f.cp_a->setCollapse(true);
    f.ev_frame->setsingle(3, 250);
    f.ev_panel->setsingle(3, 125);
    f.cb_framepanel->SetChecked(true);
    f.SetBounds(30, 40, 500, 350);
}

void expectRestored(TfTest& f) {
    EXPECT_DOUBLE_EQ(f.ev_a->value(), 7.5);
    EXPECT_DOUBLE_EQ(f.evp_a->getvalue(1), 3.5);
    EXPECT_DOUBLE_EQ(f.evp_a->getvalue(2), 4.5);
    EXPECT_EQ(f.sv_a->gettext(0), "Flow");
    EXPECT_EQ(f.sv_a->gettext(1), "12");
    EXPECT_EQ(f.sv_a->gettext(2), "ml/s");
    EXPECT_TRUE(f.cb_a->Checked());
    EXPECT_TRUE(f.mcb_a->get_checked());
    EXPECT_EQ(f.rg_a->ItemIndex(), 2);
    EXPECT_TRUE(f.bp_a->checked());
    EXPECT_EQ(f.bp_a->Color(), 0xEEEEEE);
    EXPECT_TRUE(f.cp_a->Collapsed());
    EXPECT_DOUBLE_EQ(f.ev_frame->value(), 250);
    EXPECT_DOUBLE_EQ(f.ev_panel->value(), 125);
    EXPECT_TRUE(f.cb_framepanel->Checked());
    EXPECT_EQ(f.BoundsRect(), Bounds(30, 40, 500, 350));
}

// Run by the round-trip test in a process of its own.
TEST(AutoformChild, Run) {
    const char* folder = std::getenv("MV_CONTROLS_CHILD_DIR");
    const char* phase = std::getenv("MV_CONTROLS_CHILD_PHASE");
    if (!folder || !phase) GTEST_SKIP() << "started by AutoformProcess only";
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(std::string(folder) + "/tarnex");
    Screen().SetMetrics(1280, 1024, Rect(0, 0, 1280, 984));
    auto* f = Application::CreateForm<TfTest>(nullptr);
    if (std::string(phase) == "write") {
        EXPECT_DOUBLE_EQ(f->ev_a->value(), 1);  // nothing stored yet
        setValues(*f);
    } else {
        expectRestored(*f);
    }
    Free(f);
}

TEST_F(Autoform, ValuesSurviveARestartInANewProcess) {
    const std::string self = sys::programPath().string();
    ::setenv("MV_CONTROLS_CHILD_DIR", dir.path().c_str(), 1);
    for (const char* phase : {"write", "read"}) {
        ::setenv("MV_CONTROLS_CHILD_PHASE", phase, 1);
        const sys::RunResult r = sys::runProgram(self, {"--gtest_filter=AutoformChild.Run"}, true);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 0) << phase;
        if (std::string(phase) == "read") break;
        // The keys the controls store under.
        auto f = ini();
        const std::pair<const char*, const char*> keys[] = {
            {"top", "40"},         {"left", "30"},          {"height", "350"},
            {"width", "500"},      {"windowstate", "1"},    {"ev_a", "7.5"},
            {"evp_a_1", "3.5"},    {"evp_a_2", "4.5"},      {"evp_a_checked", "0"},
            {"sv_a_txt0", "Flow"}, {"sv_a_txt1", "12"},     {"sv_a_txt2", "ml/s"},
            {"cb_a_checked", "1"}, {"mcb_a_checked", "1"},  {"rg_a", "2"},
            {"bp_a_checked", "1"}, {"cp_a_collapsed", "1"},
        };
        for (const auto& [key, value] : keys)
            EXPECT_EQ(f->ReadString("f_test", key, "<none>"), value) << key;
        EXPECT_EQ(f->ReadString("fr_values", "ev_frame", "<none>"), "250");
        EXPECT_FALSE(f->ValueExists("f_test", "ev_frame"));
        // Through the form's panels, under the form's or the frame's section.
        EXPECT_EQ(f->ReadString("f_test", "ev_panel", "<none>"), "125");
        EXPECT_EQ(f->ReadString("fr_panel", "cb_framepanel_checked", "<none>"), "1");
        EXPECT_FALSE(f->ValueExists("f_test", "cb_framepanel_checked"));
        // The parts of a value pair or check-box panel are not stored by themselves.
        EXPECT_FALSE(f->ValueExists("f_test", "_checked"));
        EXPECT_FALSE(f->ValueExists("f_test", ""));
        EXPECT_FALSE(f->ValueExists("f_test", "b_a"));
        EXPECT_FALSE(f->ValueExists("f_test", "b_a_checked"));
    }
    ::unsetenv("MV_CONTROLS_CHILD_DIR");
    ::unsetenv("MV_CONTROLS_CHILD_PHASE");
}

TEST_F(Autoform, RestoreRaisesEventsBeforeTheCreateHandler) {
    {
        auto f = ini();
        f->WriteString("f_test", "cb_a_checked", "1");
        f->WriteString("f_test", "evp_a_checked", "1");
        f->WriteString("f_test", "evp_a_1", "9,5");  // either separator
        f->UpdateFile();
    }
    auto* form = new TfTest(nullptr);
    std::vector<std::string> seen;
    form->cb_a->OnClick = [&](TObject*) {
        seen.push_back(form->fis_init ? "click late" : "click");
    };
    form->OnCreate = [&](TObject*) { seen.push_back(form->fis_init ? "create" : "create early"); };
    form->AfterConstruction();
    EXPECT_EQ(seen, (std::vector<std::string>{"click", "create"}));
    EXPECT_TRUE(form->evp_a->getbool(3));
    EXPECT_DOUBLE_EQ(form->evp_a->getvalue(1), 9.5);
    EXPECT_DOUBLE_EQ(form->evp_a->getvalue(2), 9.5);  // follows value 1
    Free(form);
    EXPECT_EQ(ini()->ReadString("f_test", "evp_a_checked", ""), "1");
}

TEST_F(Autoform, SwitchesAndFailuresPerControl) {
    {
        auto f = ini();
        f->WriteString("f_test", "ev_a", "55");
        f->WriteString("f_test", "rg_a", "1");
        f->WriteString("f_test", "cb_a_checked", "not a number");
        f->WriteString("f_test", "evp_a_1",
                       "x1");  // cannot be converted: this control keeps its value
        f->WriteString("f_test", "ev_late", "77");
        f->UpdateFile();
    }
    auto* form = new TfTest(nullptr, true);
    form->ev_a->freg_read = aus;
    form->rg_a->freg_write = aus;
    form->AfterConstruction();
    EXPECT_DOUBLE_EQ(form->ev_a->value(), 1);  // as designed although the key exists
    EXPECT_EQ(form->rg_a->ItemIndex(), 1);
    EXPECT_DOUBLE_EQ(form->evp_a->getvalue(1), 0);
    EXPECT_DOUBLE_EQ(form->ev_late->value(), 77);  // the walk went on
    form->ev_a->setsingle(3, 3);
    form->rg_a->SetItemIndex(2);
    Free(form);
    auto f = ini();
    EXPECT_EQ(f->ReadString("f_test", "ev_a", ""), "3");
    EXPECT_EQ(f->ReadString("f_test", "rg_a", ""), "1");  // not written
}

TEST_F(Autoform, WindowPlacement) {
    struct Case {
        int top, left, state;
        TRect expected;
        TWindowState ws;
    } cases[] = {
        {40, 2000, 1, Bounds(10, 40, 400, 300), wsNormal},  // beyond a 1280 wide screen
        {1010, 20, 1, Bounds(20, 10, 400, 300), wsNormal},  // below the screen
        {40, 30, 2, Bounds(1, 1, 1278, 982), wsMaximized},  // fitted into the work area
        {40, 30, 7, Bounds(30, 40, 400, 300), wsNormal},    // unknown state: unchanged
    };
    for (const Case& c : cases) {
        std::filesystem::remove(settingsFile(dir));
        {
            auto f = ini();
            f->WriteInteger("f_test", "top", c.top);
            f->WriteInteger("f_test", "left", c.left);
            f->WriteInteger("f_test", "windowstate", c.state);
            f->UpdateFile();
        }
        auto* form = Application::CreateForm<TfTest>(nullptr);
        EXPECT_EQ(form->BoundsRect(), c.expected) << c.top << " " << c.left;
        EXPECT_EQ(form->WindowState(), c.ws);
        EXPECT_EQ(form->aws, c.ws);
        // Stored back as restored, whatever the state is now.
        form->SetWindowState(wsMinimized);
        Free(form);
        if (Application::MainForm() == form) Application::SetMainForm(nullptr);
        EXPECT_EQ(ini()->ReadInteger("f_test", "windowstate", -1), c.ws == wsMaximized ? 2 : 1);
    }
}

TEST_F(Autoform, SaveSwitchOffStoresNothing) {
    auto* form = Application::CreateForm<TfTest>(nullptr);
    if (Application::MainForm() == form) Application::SetMainForm(nullptr);
    form->save2ini = false;
    form->ev_a->setsingle(3, 9);
    Free(form);
    EXPECT_FALSE(ini()->SectionExists("f_test"));
}

TEST_F(Autoform, MenusAndRestoreHandler) {
    TfTest form(nullptr);
    TMainMenu own(&form);
    form.switch_menu(false, nullptr);
    TMainMenu* empty = form.leer_menu;
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(form.Menu(), empty);
    ASSERT_EQ(empty->Items().Count(), 1);
    EXPECT_EQ(empty->Items()[0]->Caption(), "menu disabled");
    empty->Items()[0]->Click();
    form.switch_menu(false, nullptr);
    EXPECT_EQ(form.leer_menu, empty);  // made once
    form.switch_menu(true, &own);
    EXPECT_EQ(form.Menu(), &own);
    form.SetWindowState(wsMinimized);
    Application::OnRestore()(nullptr);
    EXPECT_EQ(form.WindowState(), wsNormal);
    form.SetWindowState(wsMaximized);
    TMainMenu client(&form);
    form.merge_menues(&own, &client);
    EXPECT_EQ(form.WindowState(), wsMaximized);
}

}  // namespace
