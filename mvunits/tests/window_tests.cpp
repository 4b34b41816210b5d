#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dialogs.h"
#include "k_about.h"
#include "mv_omess.h"
#include "mvtools.h"
#include "mvvar.h"
#include "test_util.h"

namespace {

using MessageWindow = UiTest;

TEST_F(MessageWindow, TextLinesAndSize) {
    omessage_tool m;
    EXPECT_FALSE(m.visible());
    m.pbar(200, 50);  // nothing before the window exists
    EXPECT_EQ(m.fmymessage, nullptr);
    m.show("Moment please", "loading#measurement");
    ASSERT_NE(m.fmymessage, nullptr);
    Tf_mymessage& f = *m.fmymessage;
    EXPECT_TRUE(m.visible());
    EXPECT_EQ(f.Caption(), "Moment please");
    EXPECT_EQ(f.FormStyle(), ui::fsStayOnTop);
    ASSERT_EQ(f.Memo1.Lines().Count(), 3);
    EXPECT_EQ(f.Memo1.Lines()[0], "");
    EXPECT_EQ(f.Memo1.Lines()[1], "loading");
    EXPECT_EQ(f.Memo1.Lines()[2], "measurement");
    const int fh = std::abs(f.Memo1.Font().Height());
    EXPECT_EQ(f.Memo1.Height(), 5 * fh);
    EXPECT_EQ(f.Memo1.Width(), f.Memo1.Font().Size() * (11 + 5));
    EXPECT_FALSE(f.p_timer.Visible());

    // The same text again changes only the caption.
    f.Memo1.Lines().Add("marker");
    m.show("Other", "loading#measurement");
    EXPECT_EQ(f.Caption(), "Other");
    EXPECT_EQ(f.Memo1.Lines().Count(), 4);
    // A CR separates lines as "#" does.
    m.show("Other", "a\rbb");
    ASSERT_EQ(f.Memo1.Lines().Count(), 3);
    EXPECT_EQ(f.Memo1.Lines()[2], "bb");
    f.SetLeft(300);
    m.show("fix", "x");
    EXPECT_EQ(f.Left(), 0);
    EXPECT_EQ(f.Top(), 0);
    m.hide();
    EXPECT_FALSE(m.visible());
    m.unhide();
    EXPECT_TRUE(m.visible());
    m.free();
    EXPECT_FALSE(m.visible());
}

// A held wait of several steps keeps its window's size whatever each step's text, so the
// window neither shrinks nor moves while the screen beneath it is busy; the next wait is sized
// to its own text.
TEST_F(MessageWindow, AHeldWaitKeepsOneSize) {
    omessage_tool m;
    m.hold("Moment please", "Export system info");
    Tf_mymessage& f = *m.fmymessage;
    int w = f.Width(), h = f.Height();
    for (const char* step : {"Check device\r1", "get Probe information \r2", "x",
                             "Refresh devices\rboard 1\rboard 2\rboard 3", "y"}) {
        SCOPED_TRACE(step);
        m.show("Moment please", step);
        EXPECT_GE(f.Width(), w);
        EXPECT_GE(f.Height(), h);
        w = f.Width();
        h = f.Height();
        m.hide();
        EXPECT_EQ(f.Width(), w);
        EXPECT_EQ(f.Height(), h);
    }
    m.release();
    EXPECT_FALSE(m.visible());
    m.show("Moment please", "x");
    EXPECT_LT(f.Width(), w);
    EXPECT_LT(f.Height(), h);
}

// The window is shown at the size it keeps: one mapped first and resized after shows a black or
// stale frame while the caller's work keeps the loop from running. A wait with a bar has the
// bar's room from its first show.
TEST_F(MessageWindow, ShownAtItsFinalSize) {
    omessage_tool m;
    m.reset_timer();  // the window exists, not yet shown
    Tf_mymessage& f = *m.fmymessage;
    std::vector<std::pair<int, int>> shown;
    f.OnShow = [&](ui::TObject*) { shown.emplace_back(f.Width(), f.Height()); };
    m.show("Moment please", "Program starting#on three boards", true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(f.Width(), f.Height()));
    EXPECT_TRUE(f.p_bar.Visible());
    for (int p : {10, 50, 100}) {
        m.pbar3(100, p);
        EXPECT_EQ(std::make_pair(f.Width(), f.Height()), shown[0]) << p;
    }
    m.hide();
    m.show("Moment please", "x");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], std::make_pair(f.Width(), f.Height()));
    EXPECT_FALSE(f.p_timer.Visible());
    EXPECT_LT(f.Height(), shown[0].second);
}

// The steps of the system info export show in one window of one size and place, its text in
// a box that is read-only instead of disabled (a disabled box greys its text).
TEST_F(MessageWindow, TheStepsOfAWaitShareOneWindowOfOneSize) {
    omessage_tool m;
    m.hold("Moment please", "Export system info");
    Tf_mymessage& f = *m.fmymessage;
    const ui::TRect first = f.BoundsRect();
    for (const char* step : {"Refresh devices", "Count devices", "Check device \r0",
                             "Check device \r1", "Check device \r2", "get Probe information \r0",
                             "get Probe information \r2", "Refresh devices"}) {
        SCOPED_TRACE(step);
        m.show("Moment please", step);
        EXPECT_EQ(f.BoundsRect(), first);
        m.hide();
        EXPECT_EQ(f.BoundsRect(), first);
    }
    m.release();
    EXPECT_FALSE(m.visible());
    EXPECT_TRUE(f.Memo1.Enabled());
    EXPECT_TRUE(f.Memo1.ReadOnly());
    EXPECT_FALSE(f.Memo1.TabStop());
    EXPECT_FALSE(f.Memo1.BorderVisible());
}

TEST_F(MessageWindow, ProgressDisplays) {
    omessage_tool m;
    m.show("Moment please", "export");
    Tf_mymessage& f = *m.fmymessage;
    m.pbar(0, 10);
    EXPECT_FALSE(f.p_timer.Visible());
    m.pbar(200, 50);
    EXPECT_TRUE(f.p_timer.Visible());
    EXPECT_TRUE(f.l_time.Visible());
    EXPECT_EQ(f.p_bar.Position(), 250);
    EXPECT_EQ(f.l_proz.Caption(), "25 % ");
    m.pbar3(0, 30);  // a total of 0 counts as 100
    EXPECT_EQ(f.p_bar.Position(), 300);
    EXPECT_FALSE(f.l_proz.Visible());
    EXPECT_FALSE(f.l_time.Visible());
    m.pbar2(1000, 999);
    EXPECT_TRUE(f.l_proz.Visible());
    EXPECT_EQ(f.l_proz.Caption(), "100 % ");

    m.reset_timer();
    m.ot->start -= 30 * o_timer::frequency();  // 30 seconds into the operation
    m.pbar1(100, 25);
    EXPECT_EQ(f.p_bar.Position(), 250);
    EXPECT_EQ(f.l_time.Caption(), "00:00:30 | 00:02:00");
    EXPECT_TRUE(f.l_time.Visible());
    const std::string before = f.l_time.Caption();
    m.pbar1(100, 0);  // no progress yet: nothing changes
    m.pbar1(0, 5);
    EXPECT_EQ(f.l_time.Caption(), before);
}

TEST_F(MessageWindow, ChosenFont) {
    omessage_tool m;
    EXPECT_EQ(m.font(), nullptr);
    ui::TFont font;
    font.SetName("Arial");
    font.SetSize(14);
    m.setfont(font);
    ASSERT_NE(m.font(), nullptr);
    EXPECT_EQ(m.fmymessage->Memo1.Font().Size(), 14);
    EXPECT_EQ(m.fmymessage->l_proz.Font().Name(), "Arial");
    m.show("t", "abc");
    EXPECT_EQ(m.fmymessage->Memo1.Width(), 14 * (3 + 5));
}

using AboutWindow = UiTest;

TEST_F(AboutWindow, VersionLineAndExpertMode) {
    TempDir dir;
    const std::string prog = dir.file("tarnex");
    writeAll(prog,
             std::string("@MVVERSION|1|2|3|4|Tarnex|Bubble and flow|2024-03-07|tarnex|\0", 60));
    Tf_about about(nullptr);
    about.programFile = prog;
    mvvar::koenner = false;
    about.refresh();
    EXPECT_EQ(about.fp_fileversion.Caption(), "Software Version :  1.2.3.4");
    EXPECT_EQ(about.fp_produkt.Caption(), "Tarnex");
    EXPECT_TRUE(about.fp_description.Visible());
    EXPECT_TRUE(about.fp_zeit.Visible());
    EXPECT_EQ(about.Caption(), "Info");

    // Without an accepted code the click does not switch expert mode on.
    about.fp_fileversion.OnClick(&about.fp_fileversion);
    EXPECT_FALSE(mvvar::koenner);
    mvtools::set_expert_code_entry([] { return true; });
    about.fp_fileversion.OnClick(&about.fp_fileversion);
    EXPECT_TRUE(mvvar::koenner);
    EXPECT_TRUE(about.fp_fileversion.Font().Style() & ui::fsItalic);
    mvtools::set_expert_code_entry([] { return false; });
    about.fp_fileversion.OnClick(&about.fp_fileversion);  // switching off asks nothing
    EXPECT_FALSE(mvvar::koenner);
    EXPECT_FALSE(about.fp_fileversion.Font().Style() & ui::fsItalic);
    mvtools::set_expert_code_entry(nullptr);

    // A file without a version record.
    writeAll(prog, "no record");
    about.refresh();
    EXPECT_EQ(about.fp_fileversion.Caption(), "Software Version :  ");
    EXPECT_FALSE(about.fp_description.Visible());
}

TEST_F(AboutWindow, VersionInfoOfFiles) {
    TempDir dir;
    o_about a;
    a.FileVersion = "keep";
    a.filedate = "x";
    EXPECT_FALSE(a.get_datinfo(dir.file("missing")));
    EXPECT_EQ(a.FileVersion, "keep");
    EXPECT_EQ(a.filedate, "");
    writeAll(dir.file("lib.so"),
             std::string("@MVVERSION|4|0|0|2|Lib|Library|2024-01-01|Lib|") + std::string(1, '\0'));
    EXPECT_TRUE(a.get_datinfo(dir.file("lib.so")));
    EXPECT_EQ(a.FileVersion, "4.0.0.2");
    EXPECT_EQ(a.get_fileversion2(dir.file("lib.so")), "4.0.0.2");
    EXPECT_FALSE(a.filedate.empty());
    EXPECT_EQ(o_about::get_firma(3), 3);
    EXPECT_EQ(o_about::get_firma(7), 0);
    firma = 9;
    EXPECT_EQ(a.logo_nr(), 0);
}

}  // namespace
