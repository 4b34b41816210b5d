// Toolwen's error box and debug plot on the headless model.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "toolwen.h"
#include "ui.h"

namespace {
// Makes the test's thread the GUI thread and clears the recorded dialogs before and after each
// test, so none carries over to the next.
class ToolwenUi : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Application::SetGuiThread();
        ui::Responder::Reset();
    }
    void TearDown() override { ui::Responder::Reset(); }
};
}  // namespace

TEST_F(ToolwenUi, VersionFailureShowsToolwenExceptionAndLeavesTheBuffer) {
    // The process number in the name keeps test runs at the same time from sharing the file.
    const auto noRecord = std::filesystem::temp_directory_path() /
                          ("tw_norecord_" + std::to_string(::getpid()) + ".so");
    std::ofstream(noRecord) << "not a library";
    struct Case {
        std::string name, textPart;
    };
    // One case is a file that does not exist, with a non-ASCII byte that must reach the message
    // unchanged; the other exists but is no library.
    const Case cases[] = {{"Missing\xE4.dll", "Missing\xE4.dll"},
                          {noRecord.string(), "cannot be read"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Responder::Reset();
        // Queues the answer to the error box before the call that shows it.
        ui::Responder::PushResult(ui::mrOk);
        char buf[256];
        // The fill byte and the 77 are markers: if they are still there after the failure, the
        // tested ends of the buffer and the length were not written.
        std::memset(buf, 'k', sizeof buf);
        int32_t len = 77;
        EXPECT_EQ(TW_GetFileVersion(c.name.c_str(), buf, &len), TW_ERR_VERSION);
        EXPECT_EQ(buf[0], 'k');
        EXPECT_EQ(buf[255], 'k');
        EXPECT_EQ(len, 77);
        const auto shown = ui::Responder::Shown();
        // The reset at the top of the loop makes this count cover the current case alone.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.caption, "Toolwen Exception");
        EXPECT_EQ(shown[0].request.type, ui::mtError);
        EXPECT_NE(shown[0].request.text.find(c.textPart), std::string::npos)
            << shown[0].request.text;
    }
    std::filesystem::remove(noRecord);
}

TEST_F(ToolwenUi, DebugPlotShowsCopiesOfTheGivenSeriesAtItsPlace) {
    std::vector<float> i(1000), q(1000);
    for (int k = 0; k < 1000; ++k) {
        i[k] = static_cast<float>(k % 50);
        // The second series mirrors the first, so the values run from -49 to 49.
        q[k] = -i[k];
    }
    EXPECT_EQ(TW_DebugPlot(20, 20, 600, 400, 1000, 0, i.data(), q.data(), nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    ui::TForm* f = nullptr;
    // The form's type is private to the library, so it is found through its name in the screen's
    // list.
    for (auto* g : ui::Screen().Forms())
        if (g->Name() == "TwDebugPlot") f = g;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->BoundsRect(), ui::Bounds(20, 20, 600, 400));
    EXPECT_EQ(f->BorderStyle(), ui::bsNone);
    // No dialog was recorded, so the plot call raised no error box.
    EXPECT_TRUE(ui::Responder::Shown().empty());
}
