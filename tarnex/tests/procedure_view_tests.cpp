// A measurement of a raw-data simulation through the whole program with its Qt view: the
// running measurement screen and the stored measurement loaded into it, rendered offscreen.

#include <cstdlib>

#include "png_support.h"
#include "procedure_support.h"
#include "ui_qt.h"

TEST_F(Procedure, TheRunningAndTheLoadedMeasurementScreenRender) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    start(0);
    writeSimulationSet(40);
    Tf_main& m = *f_main;
    const std::string running = dir.file("running.png");
    bool saved = false;
    Script::Step look = askToStop(10);
    const auto stop = look.act;
    look.act = [&, stop] {
        saved = f_main->SaveToPng(running);
        stop();
    };
    Script user({confirmNewRecord(), endPreCheck(m.b_simul), look, answerYes()}, 120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    expectLoaded(10);
    ASSERT_TRUE(saved);
    EXPECT_GT(colours(running), 8u);
    keep(running, "tarnex_measuring.png");
    ui::Application::ProcessMessages();
    const std::string loaded = dir.file("loaded.png");
    ASSERT_TRUE(f_main->SaveToPng(loaded));
    EXPECT_GT(colours(loaded), 8u);
    // The comment strip gives the record ident (p_patient2) no room beside its info and
    // action panels; every other caption fits.
    for (const auto& line : ui_qt::clippedCaptions(f_main))
        if (line.rfind("f_main.p_patient2 ", 0) != 0) ADD_FAILURE() << line;
    keep(loaded, "tarnex_measured.png");
}
