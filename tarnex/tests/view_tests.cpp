// The message window and the settings form rendered through the Qt view.

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "forms.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "mymessage.h"
#include "png_support.h"
#include "test_util.h"
#include "uc_collapse.h"
#include "uc_vexdatacalc.h"
#include "uf_filter.h"
#include "uf_live.h"
#include "uf_message.h"
#include "uf_settings.h"
#include "uf_volume.h"
#include "ui_qt.h"

TEST(CoreView, MessageWindowAndSettingsRenderToPng) {
    // Has to come before install, as Qt picks its platform when the application object is created.
    // Offscreen needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    TempDir dir;
    mvtools::mvtools_init();
    // The previous object is owned through this global pointer and is freed before a new one, with
    // its path in the temporary folder, takes its place.
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(dir.file("tarnex"));
    // Creates f_message if there is none yet, so the pointer is checked only after this call. \r
    // separates the lines of the text.
    uf_def::mymessage(false, false, "Information",
                      "no device connected\r(autorefresh is switched off)", ui::mtInformation,
                      ui::mbOK);
    ASSERT_NE(f_message, nullptr);
    EXPECT_EQ(f_message->Caption(), "Message");
    f_settings = ui::Application::CreateForm<Tf_settings>(nullptr);
    f_settings->Show();
    ui::Application::ProcessMessages();
    for (ui::TForm* f : std::initializer_list<ui::TForm*>{f_message, f_settings}) {
        const std::string png = dir.file(f->Name() + ".png");
        ASSERT_TRUE(f->SaveToPng(png)) << f->Name();
        // An empty window would have just a few colours, so the count tells a drawn form from a
        // blank one.
        EXPECT_GT(colours(png), 4u) << f->Name();
        for (const std::string& c : ui_qt::clippedCaptions(f))
            ADD_FAILURE() << f->Name() << ": " << c;
        keep(png, "tarnex_" + f->Name() + ".png");
    }
    // A text too long for the screen: smaller type, the window and its button on the screen.
    std::string many;
    // 45 lines are more than fit into 800 pixels at the normal type size.
    for (int i = 0; i < 45; ++i) many += "line " + std::to_string(i) + " of a long list of files\r";
    uf_def::mymessage(false, true, "Information", many, ui::mtInformation, ui::mbOK);
    ui::Application::ProcessMessages();
    EXPECT_LE(f_message->Height(), 800);
    // Top is relative to the parent: the button's to p_buttons, the panel's to the window. The sum
    // is the button's lower edge within the window.
    EXPECT_LE(f_message->b_ok->Top() + f_message->p_buttons->Top() + f_message->b_ok->Height(),
              800);
    for (const std::string& c : ui_qt::clippedCaptions(f_message)) ADD_FAILURE() << c;
    uf_def::mymessage_hide();
    EXPECT_FALSE(f_message->Visible());
    f_settings->Hide();
    // The forms are freed while the Qt view is still installed, and the pointers are cleared
    // because later tests in this process share these globals.
    ui::Free(f_settings);
    f_settings = nullptr;
    delete f_message;
    f_message = nullptr;
    ui_qt::uninstall();
}

// A turned label aligned in its panel paints its text and then rests: a label that took its
// text's size while painting fought its alignment and was painted again without end (a live
// phase at a whole core).
namespace {
struct CountedLabel : TVerticalLabel {
    using TVerticalLabel::TVerticalLabel;
    void PaintTo(ui::Painter& p) override {
        // Counts before handing over to the real painting, so the label behaves as usual.
        ++paints;
        TVerticalLabel::PaintTo(p);
    }
    int paints = 0;
};
}  // namespace

TEST(CoreView, AnAlignedTurnedLabelRestsOncePainted) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    TempDir dir;
    {
        // The inner block destroys label, panel and form, in that order, before uninstall takes
        // the view away.
        ui::TForm form(nullptr);
        form.SetBounds(0, 0, 200, 300);
        TFlatPanel panel(&form);
        panel.SetParent(&form);
        panel.SetBounds(150, 20, 24, 260);
        CountedLabel label(&panel);
        label.SetParent(&panel);
        label.SetCaption("hh:mm");
        label.SetAlign(ui::alClient);
        form.Show();
        // Runs the event loop for 400 ms instead of a single pass, since a label that triggers its
        // own repaint puts each new request into a later pass.
        const auto settle = [] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            while (std::chrono::steady_clock::now() < end) {
                ui::Application::ProcessMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        settle();
        const std::string png = dir.file("turned_label.png");
        ASSERT_TRUE(form.SaveToPng(png));
        EXPECT_GT(colours(png), 2u);
        // Saving the picture may paint the label too. Those paints are let through before the
        // count is taken.
        settle();
        // Without this a label that was not painted at all would pass the comparison of 0 with 0.
        ASSERT_GT(label.paints, 0);
        const int painted = label.paints;
        settle();
        EXPECT_EQ(label.paints, painted) << "painted again with nothing changed";
        // The height comes from the alignment and not from the short text.
        EXPECT_EQ(label.Height(), panel.ClientHeight());
        form.Hide();
    }
    ui_qt::uninstall();
}

namespace {

// Saves the form's picture beside the run tree for a look and checks its captions fit.
void renderForm(ui::TForm* f, const TempDir& dir) {
    // Handles the pending show and layout events first, so that the picture has the finished form.
    ui::Application::ProcessMessages();
    const std::string png = dir.file(f->Name() + ".png");
    ASSERT_TRUE(f->SaveToPng(png)) << f->Name();
    EXPECT_GT(colours(png), 4u) << f->Name();
    for (const std::string& c : ui_qt::clippedCaptions(f)) ADD_FAILURE() << f->Name() << ": " << c;
    // Every window fits the 1280 x 800 touch screen.
    EXPECT_LE(f->Width(), 1280) << f->Name();
    EXPECT_LE(f->Height(), 800) << f->Name();
    keep(png, "tarnex_" + f->Name() + ".png");
}

}  // namespace

TEST(CoreView, LiveWindowShowsEachBoardsFrame) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    TempDir dir;
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(dir.file("tarnex"));
    f_live = ui::Application::CreateForm<Tf_live>(nullptr);
    f_live->Show();
    namespace A = ut_quen::ENoutarr;
    namespace P = ut_quen::ENoutpara;
    // Owns the channels up to the end of the test. They outlive f_live, which is freed further
    // down and was given references to them.
    std::array<std::unique_ptr<Tvexdatacalc>, 3> channels;
    for (int d = 0; d < 3; ++d) {
        auto c = std::make_unique<Tvexdatacalc>();
        c->vex->rheaderakt.headerprobe.typ = 1;
        c->vex->rheaderakt.headerprobe.SNstr = "SN00" + std::to_string(d);
        c->vex->rheaderakt.headerprobe.selposition = "venous";
        // liverow gives a pointer into the channel's own data, so writing through it fills the
        // frame that show_did draws.
        float* e = c->liverow(A::erg);
        e[P::headtime] = 12.5f + d;
        e[P::frame] = 300 + d;
        e[P::threshaku] = 40;
        e[P::bubanz] = 2;
        float* bub = c->liverow(A::Bubbles);
        // Two bubbles: the first element holds the count, and the values of the second bubble
        // start ten places after those of the first, at 12 instead of 2.
        bub[0] = 2;
        bub[2] = 700;
        bub[3] = 150;
        bub[12] = 1300;
        bub[13] = 90;
        for (int i = 0; i < 2048; ++i) {
            const float t = float(i) / 2048.0f;
            c->liverow(A::Iin)[i] = 200 * std::sin(60 * t + d);
            c->liverow(A::Qin)[i] = 200 * std::cos(60 * t + d);
            // Swings between 20 and 180. 7 * t runs through a little more than one full cycle, so
            // both ends are reached.
            c->liverow(A::Min)[i] = 100 + 80 * std::sin(7 * t);
            c->liverow(A::fx)[i] = float(i);
            c->liverow(A::ftor)[i] = i > 200 && i < 1800 ? 3 : 0;
            // A bell curve around sample 900. At 1020, one width of 120 further on, it has dropped
            // from 2 to about 0.74.
            c->liverow(A::fMin)[i] = 2 * std::exp(-std::pow((i - 900.0f) / 120.0f, 2));
            c->liverow(A::fMout)[i] = 1.5f * std::exp(-std::pow((i - 900.0f) / 120.0f, 2));
        }
        f_live->show_did(d, f_live->fr_scope(d), *c);
        // Moved only after show_did has used *c, as c is null afterwards. The channel itself stays
        // at its address.
        channels[size_t(d)] = std::move(c);
    }
    EXPECT_EQ(f_live->fr_scope2->Memo->Lines().Count(), 4);
    for (int i = 0; i < 40; ++i) {
        f_live->sg_algo->SetCells(0, i, std::to_string(i) + ": option");
        f_live->sg_algo->SetCells(1, i, "0.00");
    }
    renderForm(f_live, dir);
    // The option grid opens at its first option.
    EXPECT_EQ(f_live->sg_algo->TopRow(), 0);
    ui::Free(f_live);
    f_live = nullptr;
    ui_qt::uninstall();
}

TEST(CoreView, FilterAndAudioWindowsRender) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    TempDir dir;
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(dir.file("tarnex"));
    f_filter = ui::Application::CreateForm<Tf_filter>(nullptr);
    f_filter->b_filter1->SetDown(true);
    f_filter->Show();
    // Calls the timer's handler directly, so the picture does not depend on when the timer fires.
    f_filter->showtimerTimer(nullptr);
    renderForm(f_filter, dir);
    f_volume = ui::Application::CreateForm<Tf_volume>(nullptr);
    f_volume->show_it(true);
    f_volume->showtimerTimer(nullptr);
    renderForm(f_volume, dir);
    ui::Free(f_volume);
    f_volume = nullptr;
    ui::Free(f_filter);
    f_filter = nullptr;
    ui_qt::uninstall();
}
