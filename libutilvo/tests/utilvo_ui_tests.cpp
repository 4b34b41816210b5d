// The wait bar and the busy dialog on the headless form layer: the responder serves the wait
// bar's modal loop until its worker ends it, or cancels it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "libutilvo.h"
#include "ui.h"
#include "utv_test_ui.h"

using Clock = std::chrono::steady_clock;

using utvtest::findForm;

namespace {

struct Pass {
    int32_t userData;
    int position;
    bool cancelEnabled;
    std::string caption, status;
};
std::vector<Pass> gPasses;
std::atomic<int> gCurrent{0};
std::atomic<bool> gHold{false};  // the step stays busy until released
std::atomic<bool> gInside{false};

// One step of work: records what the dialog shows, then moves on by one.
int32_t step(int32_t userData) {
    gInside = true;
    Pass p{userData, 0, true, {}, {}};
    ui::Application::Synchronize([&] {
        ui::TForm* f = findForm("CUPDialog");
        p.position = f->Find<ui::TProgressBar>("pbProgress")->Position();
        p.cancelEnabled = f->Find<ui::TButton>("btnCancel")->Enabled();
        p.caption = f->Caption();
        p.status = f->Find<ui::TLabel>("lblStatus")->Caption();
    });
    gPasses.push_back(p);
    for (auto end = Clock::now() + std::chrono::seconds(60); gHold && Clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    UTV_WaitbarSetProgress(++gCurrent, 3);
    gInside = false;
    return 0;
}

// One step that moves current past the total (the user data).
int32_t stepPast(int32_t total) {
    Pass p{total, 0, true, {}, {}};
    ui::Application::Synchronize([&] {
        p.position = findForm("CUPDialog")->Find<ui::TProgressBar>("pbProgress")->Position();
    });
    gPasses.push_back(p);
    UTV_WaitbarSetProgress(total + 1, total);
    return 0;
}

// Serves the modal loop until the dialog has ended, after act (on the GUI thread).
void answerModal(std::function<void(ui::TForm&)> act = {}) {
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [act](ui::TForm& f) {
        if (act) act(f);
        ui::Application::WaitFor([&] { return f.ModalResult() != ui::mrNone; }, 60000);
    }));
}

class UtilvoUi : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Responder::Reset();
        gPasses.clear();
        gCurrent = 0;
        gHold = false;
    }
    void TearDown() override {
        UTV_WaitbarDestroy();
        UTV_BusyDlgDestroy();
        ui::Responder::Reset();
    }
};

}  // namespace

TEST_F(UtilvoUi, WaitbarLoopRunsTheCallbackUntilCurrentPassesTotal) {
    // Before the wait bar exists the setters change nothing.
    UTV_WaitbarSetProgress(5, 3);
    UTV_WaitbarSetExecCallback(step, 99);
    UTV_WaitbarCreate();
    UTV_WaitbarSetProgress(0, 3);
    UTV_WaitbarSetExecCallback(step, 7);
    UTV_WaitbarSetCaption(u"Archiving");
    UTV_WaitbarSetStatusText(u"Record \u00fc");
    UTV_WaitbarAllowCancel(false);
    answerModal();
    EXPECT_EQ(UTV_WaitbarShowModal(), 1);
    ASSERT_EQ(gPasses.size(), 4u);
    const int positions[] = {0, 33, 66, 100};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gPasses[i].userData, 7);
        EXPECT_EQ(gPasses[i].position, positions[i]);
        EXPECT_FALSE(gPasses[i].cancelEnabled);  // from the first pass on
        EXPECT_EQ(gPasses[i].caption, "Archiving");
        EXPECT_EQ(gPasses[i].status, "Record \xfc");
    }
    // Values stay as set across shows: current is above total, the dialog ends at once.
    answerModal();
    EXPECT_EQ(UTV_WaitbarShowModal(), 1);
    EXPECT_EQ(gPasses.size(), 4u);

    // An empty or negative total shows 0 %; a large current does not overflow.
    const struct {
        int32_t current, total, percent;
    } totals[] = {{0, 0, 0}, {-5, -1, 0}, {2000000000, 2000000000, 100}};
    for (const auto& t : totals) {
        gPasses.clear();
        gCurrent = t.current;
        UTV_WaitbarSetProgress(t.current, t.total);
        UTV_WaitbarSetExecCallback(stepPast, t.total);
        answerModal();
        EXPECT_EQ(UTV_WaitbarShowModal(), 1);
        ASSERT_EQ(gPasses.size(), 1u);
        EXPECT_EQ(gPasses[0].position, t.percent) << t.current << " of " << t.total;
    }
}

TEST_F(UtilvoUi, WaitbarCancelPathsAndTheirWaits) {
    UTV_WaitbarCreate();
    // Without a callback the dialog stays open until the user cancels.
    answerModal([](ui::TForm& f) {
        ui::Application::WaitFor(
            [&] { return f.Find<ui::TLabel>("lblStatus")->Caption() == "Status"; }, 30000);
        f.Find<ui::TButton>("btnCancel")->Click();
    });
    EXPECT_EQ(UTV_WaitbarShowModal(), 65538);
    EXPECT_EQ(findForm("CUPDialog")->Find<ui::TLabel>("lblStatus")->Caption(),
              "Terminating the current progress..");

    // A callback that stays busy: both waits, then the dialog ends anyway.
    UTV_WaitbarSetProgress(0, 3);
    UTV_WaitbarSetExecCallback(step, 0);
    gHold = true;
    Clock::time_point t0;
    answerModal([&](ui::TForm& f) {
        ui::Application::WaitFor([] { return gInside.load(); }, 30000);
        t0 = Clock::now();
        f.Close();  // the window menu's close command
    });
    EXPECT_EQ(UTV_WaitbarShowModal(), 65538);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(950));
    EXPECT_TRUE(gInside.load());  // still busy when the dialog ended
    EXPECT_EQ(findForm("CUPDialog")->Find<ui::TLabel>("lblStatus")->Caption(),
              "Current progress terminated");
    // The worker is never ended: the wait bar goes, its state stays until the worker left.
    UTV_WaitbarDestroy();
    EXPECT_EQ(findForm("CUPDialog"), nullptr);
    gHold = false;
    ui::Application::WaitFor([] { return !gInside.load(); }, 30000);
    ui::Application::WaitFor([] { return false; }, 100);
    EXPECT_EQ(gPasses.size(), 1u);
    EXPECT_EQ(UTV_WaitbarShowModal(), -1);  // no wait bar
}

TEST_F(UtilvoUi, BusyDialogCoversTheOwnerAndCentresItsBox) {
    ui::TForm owner(nullptr);
    owner.SetName("Host");
    owner.SetBounds(100, 100, 800, 600);
    owner.Show();
    UTV_BusyDlgDestroy();  // without a busy dialog: nothing changes
    EXPECT_TRUE(owner.Enabled());

    ASSERT_NE(UTV_BusyDlgCreate(&owner), 0);
    ui::TForm* box = findForm("BusyDialog");
    ui::TForm* mask = findForm("BusyDialogMask");
    ASSERT_TRUE(box && mask);
    const struct {
        ui::TForm* f;
        int l, t, w, h, alpha;
        const char* caption;
    } windows[] = {{box, 350, 355, 300, 90, 255, "Busy Dialog"},
                   {mask, 100, 100, 800, 600, 100, "Busy Dialog Mask"}};
    for (const auto& w : windows) {
        EXPECT_EQ(w.f->Left(), w.l);
        EXPECT_EQ(w.f->Top(), w.t);
        EXPECT_EQ(w.f->Width(), w.w);
        EXPECT_EQ(w.f->Height(), w.h);
        EXPECT_EQ(w.f->AlphaBlendValue(), w.alpha);
        EXPECT_EQ(w.f->Caption(), w.caption);
        EXPECT_FALSE(w.f->Enabled());
        EXPECT_TRUE(w.f->Visible());
        EXPECT_EQ(w.f->Color(), 0xFF8000);
    }
    EXPECT_EQ(box->FormStyle(), ui::fsStayOnTop);
    auto* text = box->Find<ui::TLabel>("lblText");
    EXPECT_EQ(text->Top(), 30);
    EXPECT_EQ(text->Height(), 30);
    EXPECT_EQ(text->Width(), 300);
    UTV_BusyDlgSetText("Archiving record 4");
    EXPECT_EQ(text->Caption(), "Archiving record 4");
    UTV_BusyDlgSetText("");
    EXPECT_EQ(text->Caption(), "");

    owner.SetEnabled(false);  // as a caller does for the busy time
    UTV_BusyDlgDestroy();
    EXPECT_TRUE(owner.Enabled());
    EXPECT_EQ(findForm("BusyDialog"), nullptr);
    EXPECT_EQ(findForm("BusyDialogMask"), nullptr);

    // Without an owner the windows keep their first places; an unknown owner is refused.
    ASSERT_NE(UTV_BusyDlgCreate(nullptr), 0);
    EXPECT_EQ(findForm("BusyDialog")->Left(), 30);
    EXPECT_EQ(findForm("BusyDialogMask")->Width(), 400);
    EXPECT_EQ(findForm("BusyDialogMask")->AlphaBlendValue(), 255);
    UTV_BusyDlgDestroy();
    ui::Responder::PushResult(ui::mrOk);
    int notAForm = 0;
    EXPECT_EQ(UTV_BusyDlgCreate(&notAForm), 0);
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "Warning - Busy Dialog");
    EXPECT_EQ(shown[0].request.text, "Unable to create background busy dialog");
}
