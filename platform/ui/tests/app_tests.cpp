// Application loop, threads, timers and the dialog service headless.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "ui.h"

using namespace ui;

namespace {
// The responder and the terminated flag are reached through static calls and outlive a single
// test, so both are reset before each one. Resetting the responder afterwards too keeps scripted
// answers and handlers from reaching whatever runs next.
struct ResponderReset : ::testing::Test {
    void SetUp() override {
        Responder::Reset();
        Application::ResetTerminated();
    }
    void TearDown() override { Responder::Reset(); }
};

// A small modal form with one input and one button. The controls are members, so they are already
// built when the constructor body gives them their parent, and a click on Ok is enough to end
// ShowModal with mrOk.
class AskForm : public TForm {
  public:
    explicit AskForm(TComponent* owner) : TForm(owner) {
        SetName("AskForm");
        SetCaption("Patient");
        NameEdit.SetParent(this);
        Ok.SetParent(this);
        Ok.SetModalResult(mrOk);
    }
    TEdit NameEdit{this};
    TButton Ok{this};
};
}  // namespace

using Loop = ResponderReset;
using Dialogs = ResponderReset;

TEST_F(Loop, SynchronizeFromFourWorkersRunsOnTheGuiThread) {
    const auto gui = std::this_thread::get_id();
    std::atomic<int> done{0};
    int onGui = 0;  // touched only on the GUI thread
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                Application::Synchronize([&] {
                    // The counter needs no atomic because the calls are expected to run on one
                    // thread. A call that ran elsewhere would not be counted, and the total at the
                    // end would fall short of 4 * 50 = 200.
                    if (std::this_thread::get_id() == gui) ++onGui;
                });
            ++done;
        });
    // The GUI thread has to serve the calls while it waits. Each worker raises done only after its
    // last Synchronize has returned, so once it reaches 4 the plain joins below cannot block on an
    // unserved call.
    EXPECT_TRUE(Application::WaitFor([&] { return done == 4; }, 10000));
    for (auto& t : workers) t.join();
    EXPECT_EQ(onGui, 200);
}

TEST_F(Loop, JoiningAWorkerServesItsSynchronizeCalls) {
    int value = 0;
    std::thread worker([&] { Application::Synchronize([&] { value = 42; }); });
    Application::JoinServing(worker);  // a plain join here would never return
    EXPECT_EQ(value, 42);
    // Exceptions come back to the calling worker.
    bool caught = false;
    std::thread thrower([&] {
        try {
            // The exception is thrown inside the call run for the worker and must surface at this
            // Synchronize, where the worker's own catch block sees it.
            Application::Synchronize([] { throw std::runtime_error("x"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
    });
    Application::JoinServing(thrower);
    EXPECT_TRUE(caught);
}

TEST_F(Loop, QueuedCallsRunLaterInOrderAndTimersFireWhileTheLoopRuns) {
    std::vector<int> order;
    Application::Queue([&] { order.push_back(1); });
    Application::Queue([&] { order.push_back(2); });
    // Queue must not run the call on the spot, even when used from the GUI thread; ProcessMessages
    // below does that, in the order of queueing.
    EXPECT_TRUE(order.empty());
    Application::ProcessMessages();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    TComponent owner(nullptr);
    TTimer t(&owner);
    t.SetInterval(5);
    int ticks = 0;
    t.OnTimer = [&](TObject*) {
        // Ending on the third tick makes the count exact: a tick delivered after Terminate would
        // raise it to 4 and fail the check after Run.
        if (++ticks == 3) Application::Terminate();
    };
    Application::Run();  // ends through Terminate in the handler
    EXPECT_EQ(ticks, 3);
    t.SetEnabled(false);
    // Run was left through Terminate, so the flag is cleared before looping again. The following
    // wait is meant to time out: false shows that the disabled timer gave no fourth tick.
    Application::ResetTerminated();
    EXPECT_FALSE(Application::WaitFor([&] { return ticks > 3; }, 30));
}

TEST_F(Loop, ACallThatRunsALoopOfItsOwnLeavesTheCallsBehindItToThatLoop) {
    // A modal window opened from a queued call: the calls queued behind it run meanwhile.
    std::vector<int> order;
    bool servedInside = false;
    Application::Queue([&] {
        order.push_back(1);
        // The nested wait must serve the second queued call, which brings the size to 2 before 3
        // is added. If that call were held back until the outer one returned, the wait would time
        // out and the order would be 1, 3, 2.
        servedInside = Application::WaitFor([&] { return order.size() == 2; }, 10000);
        order.push_back(3);
    });
    Application::Queue([&] { order.push_back(2); });
    Application::ProcessMessages();
    EXPECT_TRUE(servedInside);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(Dialogs, MessageBoxesAreAnsweredByTheResponderAndRecorded) {
    // Pushed results are used up in order, one for each dialog: mrNo goes to MessageDlg and IDYES
    // to MessageBox. The handler set further down answers the dialogs that come after them.
    Responder::PushResult(mrNo);
    Responder::PushResult(IDYES);
    EXPECT_EQ(MessageDlg("Delete the record?", mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(Application::MessageBox("Overwrite?", "Question ?", MB_YESNO | MB_ICONQUESTION),
              IDYES);
    Responder::SetHandler([](const DialogRequest& r) -> std::optional<DialogAnswer> {
        if (r.kind == DialogKind::Input) return DialogAnswer::Value("Smith");
        if (r.kind == DialogKind::OpenFile) return DialogAnswer::Value("/tmp/a.rawvo3");
        return std::nullopt;
    });
    // The old text is what the dialog offers. The answer overwrites the variable, but the recorded
    // request must still hold "old", as checked on shown[2].
    std::string name = "old";
    EXPECT_TRUE(InputQuery("Patient", "Name:", name));
    EXPECT_EQ(name, "Smith");
    TComponent owner(nullptr);
    TOpenDialog od(&owner);
    od.Filter = "Raw data (*.rawvo3)|*.rawvo3";
    EXPECT_TRUE(od.Execute());
    EXPECT_EQ(od.FileName, "/tmp/a.rawvo3");

    auto shown = Responder::Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].request.caption, "Confirm");
    EXPECT_EQ(shown[0].request.text, "Delete the record?");
    EXPECT_EQ(shown[0].request.buttonTexts, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(shown[0].answer.result, mrNo);
    EXPECT_EQ(shown[1].request.caption, "Question ?");
    // No dialog type was passed to MessageBox; it is derived from the MB_ICONQUESTION flag.
    EXPECT_EQ(shown[1].request.type, mtConfirmation);
    EXPECT_EQ(shown[2].request.value, "old");
    EXPECT_EQ(shown[3].request.filter, "Raw data (*.rawvo3)|*.rawvo3");
}

TEST_F(Dialogs, AModalFormIsFilledByTheResponderAndGivesItsResult) {
    AskForm f(nullptr);
    int shows = 0, closes = 0;
    f.OnShow = [&](TObject*) { ++shows; };
    f.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    // The answer itself carries mrNone, so the mrOk expected below can only come from the button
    // clicked inside the callback.
    Responder::Push(DialogAnswer::Form(mrNone, [](TForm& form) {
        auto& a = dynamic_cast<AskForm&>(form);
        a.NameEdit.SetText("Miller");
        a.Ok.Click();  // sets the modal result as a user's click would
    }));
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(f.NameEdit.Text(), "Miller");
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(closes, 1);
    // A refusing OnCloseQuery keeps the form open for the next answer.
    int queries = 0;
    // The first query is refused (1 > 1 is false) and the second is allowed. The mrOk answer is
    // therefore spent without closing the form, and mrCancel ends it. Together with the first
    // ShowModal this makes three recorded dialogs.
    f.OnCloseQuery = [&](TObject*, bool& can) { can = ++queries > 1; };
    Responder::PushResult(mrOk);
    Responder::PushResult(mrCancel);
    EXPECT_EQ(f.ShowModal(), mrCancel);
    auto shown = Responder::Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].request.kind, DialogKind::Form);
    EXPECT_EQ(shown[0].request.caption, "Patient");
    EXPECT_EQ(shown[0].formName, "AskForm");
}

TEST_F(Dialogs, ADialogFromAWorkerIsShownOnTheGuiThread) {
    // The GUI thread's id is captured here, while the test body runs on it. The handler then
    // encodes the thread it was called on in its answer, and the worker gets mrOk only if that was
    // the GUI thread.
    Responder::SetHandler(
        [gui = std::this_thread::get_id()](const DialogRequest&) -> std::optional<DialogAnswer> {
            return DialogAnswer::Result(std::this_thread::get_id() == gui ? mrOk : mrAbort);
        });
    int result = 0;
    std::thread w([&] { result = MessageDlg("From a worker", mtWarning, mbOK); });
    Application::JoinServing(w);
    EXPECT_EQ(result, mrOk);
}

// Without view and responder nobody answers on the GUI thread, which may run no loop at all: a
// worker's dialog is logged and takes its default answer on the worker, while the GUI thread
// does nothing but wait.
TEST_F(Dialogs, WithoutViewAndResponderAWorkersDialogDoesNotWaitForTheGuiThread) {
    Responder::SetUnanswered(Responder::Unanswered::DefaultAnswer);
    std::vector<std::string> log;
    std::mutex logLock;
    int owner = 0;
    AddDialogLog(&owner, [&](const std::string& line) {
        // This callback runs for a dialog raised on the worker, so access to the list is locked.
        std::lock_guard lk(logLock);
        log.push_back(line);
    });
    std::atomic<int> result{-1};
    std::thread w([&] { result = MessageDlg("Stop?", mtConfirmation, mbYesNo); });
    w.join();  // the GUI thread serves nothing meanwhile
    EXPECT_EQ(result.load(), mrYes);
    // The callback refers to locals of this test, so it is removed before the ASSERT below, which
    // could leave the function early. The address of owner serves as the key for both calls.
    RemoveDialogLog(&owner);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(
        log[0],
        "Dialog without a user, message: caption \"Confirm\", text \"Stop?\", buttons Yes, No; "
        "answered Yes");
    EXPECT_EQ(Responder::Shown().size(), 1u);
}

TEST_F(Dialogs, AnUnansweredDialogFailsLoudly) {
    Responder::SetUnanswered(Responder::Unanswered::Throw);
    EXPECT_THROW(ShowMessage("Nobody answers"), UnansweredDialog);
    AskForm f(nullptr);
    // The exception must also leave the form hidden, not stuck in its modal state.
    EXPECT_THROW(f.ShowModal(), UnansweredDialog);
    EXPECT_FALSE(f.Visible());
    Responder::SetUnanswered(Responder::Unanswered::Abort);
    // The threadsafe style starts the test binary anew for the dying child instead of just
    // forking, which matters in a program that also uses threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MessageDlg("Really?", mtConfirmation, mbYesNo),
                 "Unanswered message: caption \"Confirm\", text \"Really\\?\"");
}

// A host without view and responder: every dialog is logged and takes its default answer.
TEST_F(Dialogs, WithoutViewAndResponderADialogIsLoggedAndTakesItsDefault) {
    Responder::SetUnanswered(Responder::Unanswered::DefaultAnswer);
    std::vector<std::string> log;
    int owner = 0;
    AddDialogLog(&owner, [&](const std::string& line) { log.push_back(line); });
    // Each case shows one dialog and reduces its outcome to an int. The lambdas capture nothing,
    // since they must convert to a plain function pointer.
    struct Case {
        int (*show)();
        int result;
    };
    const Case cases[] = {
        {[] { return MessageDlg("get_param error code -3: ", mtError, mbOK); }, mrOk},
        {[] { return MessageDlg("Really?", mtConfirmation, mbYesNo); }, mrYes},
        {[] { return MessageDlg("Save?", mtConfirmation, mbYesNoCancel); }, mrYes},
        {[] { return MessageDlg("Again?", mtWarning, mbAbortRetryIgnore); }, mrRetry},
        {[] { return MessageDlg("Close?", mtWarning, mbNo | mbCancel); }, mrNo},
        {[] { return MessageBox("Overwrite?", "Question", MB_YESNO | MB_DEFBUTTON2); }, IDNO},
        {[] { return MessageBox("Device lost", "USB", MB_RETRYCANCEL); }, IDRETRY},
        {[] { return MessageBox("Stop?", "Measuring", MB_OKCANCEL | MB_DEFBUTTON2); }, IDCANCEL},
        {[] {
             std::string v = "5";
             // An input query counts as confirmed and leaves the offered value alone; the file and
             // folder dialogs below count as cancelled, even with a name already filled in.
             return InputQuery("Gain", "Value:", v) && v == "5" ? 1 : 0;
         },
         1},
        {[] {
             TOpenDialog d(nullptr);
             d.FileName = "a.rawvo3";
             return d.Execute() ? 1 : 0;
         },
         0},
        {[] {
             std::string dir = "/x";
             return SelectDirectory("Folder", "", dir) ? 1 : 0;
         },
         0},
        {[] {
             AskForm f(nullptr);
             const int r = f.ShowModal();
             // The -1 matches no expected result, so a form left visible fails the case even if
             // its modal result is right.
             return f.Visible() ? -1 : r;
         },
         mrCancel},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].show(), cases[i].result);
    }
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_EQ(
        log[0],
        "Dialog without a user, message: caption \"Error\", text \"get_param error code -3: \", "
        "buttons OK; answered OK");
    EXPECT_EQ(
        log[5],
        "Dialog without a user, message: caption \"Question\", text \"Overwrite?\", buttons Yes, "
        "No; answered No");
    EXPECT_EQ(log[11],
              "Dialog without a user, modal form: caption \"Patient\", text \"AskForm\"; answered "
              "Cancel");
    EXPECT_EQ(Responder::Shown().size(), std::size(cases));

    RemoveDialogLog(&owner);
    // With the log removed, the line must go to stderr instead, and the old list must not grow.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageDlg("Nobody logs this one", mtInformation, mbOK), mrOk);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "caption \"Information\", text \"Nobody logs this one\""),
              std::string::npos);
    EXPECT_EQ(log.size(), std::size(cases));

    // The mode is still DefaultAnswer, yet after a scripted answer the next dialog without one
    // must abort the process, not take its default.
    Responder::PushResult(mrOk);  // a test that scripts answers hears of the unforeseen ones
    ShowMessage("answered");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ShowMessage("unforeseen"), "Unanswered message");
}

TEST_F(Dialogs, FormEventsOnShowCloseAndKeyPreview) {
    TForm f(nullptr);
    TEdit e(&f);
    e.SetParent(&f);
    std::vector<std::string> seen;
    f.OnShow = [&](TObject*) { seen.push_back("show"); };
    f.OnActivate = [&](TObject*) { seen.push_back("activate"); };
    f.OnCloseQuery = [&](TObject*, bool& can) {
        seen.push_back("query");
        can = true;
    };
    f.OnClose = [&](TObject*, TCloseAction& a) {
        seen.push_back("close");
        a = caHide;
    };
    f.SetKeyPreview(true);
    f.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        // With key preview the form sees the key before the edit does. Setting it to 0 swallows
        // F5, so "edit key" is recorded only for the Return key, which the form lets through.
        if (key == VK_F5) {
            seen.push_back("F5");
            key = 0;
        }
    };
    e.OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { seen.push_back("edit key"); };
    f.Show();
    uint16_t k = VK_F5;
    EXPECT_TRUE(e.DoKeyDown(k, 0));
    k = VK_RETURN;
    e.DoKeyDown(k, 0);
    f.Close();
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"show", "activate", "F5", "edit key", "query", "close"}));
}

TEST_F(Dialogs, AFailingHandlerEndsInTheExceptionReport) {
    Responder::PushResult(mrOk);
    Responder::PushResult(mrOk);
    int after = 0;
    Application::Guarded(
        [] { throw std::invalid_argument("'x' is not a valid floating point value"); });
    // A thrown value that is no std::exception has no message to show, so the report falls back to
    // a fixed text.
    Application::Guarded([] { throw 42; });
    Application::Guarded([&] { ++after; });
    auto shown = Responder::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.text, "'x' is not a valid floating point value");
    EXPECT_EQ(shown[0].request.type, mtError);
    EXPECT_EQ(shown[0].request.caption,
              Application::Title().empty() ? "Error" : Application::Title());
    EXPECT_EQ(shown[1].request.text, "Unknown exception");
    EXPECT_EQ(after, 1);
    // A dialog nobody answered is the test's failure, not the handler's: it passes through.
    Responder::SetUnanswered(Responder::Unanswered::Throw);
    // Both pushed answers went to the two reports above, so nothing is left for this dialog.
    EXPECT_THROW(Application::Guarded([] { MessageDlg("?", mtConfirmation, mbYesNo); }),
                 UnansweredDialog);
}
