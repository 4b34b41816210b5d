// The wait bar and the busy dialog through the Qt view, offscreen: what they show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <atomic>
#include <filesystem>
#include <thread>

#include "libutilvo.h"
#include "ui.h"
#include "ui_qt.h"
#include "utv_test_ui.h"

namespace fs = std::filesystem;

using utvtest::findForm;

namespace {

std::atomic<bool> gSaved{false};
int32_t holdUntilSaved(int32_t) {
    while (!gSaved) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    UTV_WaitbarSetProgress(6, 5);
    return 0;
}

class UtilvoView : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        ui::Responder::Reset();
        // Kept where the PNGs can be looked at when MV_KEEP_PNG is set.
        const char* keep = std::getenv("MV_KEEP_PNG");
        dir = keep ? fs::path(keep)
                   : fs::temp_directory_path() / ("utilvo_view_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        ui::Responder::Reset();
        if (!std::getenv("MV_KEEP_PNG")) fs::remove_all(dir);
    }

    // Colours in a horizontal band of the image, to tell a drawn bar from an empty one.
    static QImage save(ui::TForm* f, const fs::path& png) {
        for (int i = 0; i < 5; ++i) ui::Application::ProcessMessages();
        EXPECT_TRUE(f->SaveToPng(png.string()));
        return QImage(QString::fromStdString(png.string()));
    }

    fs::path dir;
};

}  // namespace

TEST_F(UtilvoView, WaitbarShowsCaptionStatusAndProgress) {
    UTV_WaitbarCreate();
    UTV_WaitbarSetProgress(2, 5);
    UTV_WaitbarSetCaption(u"Archive");
    UTV_WaitbarSetStatusText(u"Packing record 2 of 5");
    UTV_WaitbarSetExecCallback(holdUntilSaved, 0);
    gSaved = false;
    QImage img;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto* pb = f.Find<ui::TProgressBar>("pbProgress");
        ui::Application::WaitFor([&] { return pb->Position() == 40 && f.Caption() == "Archive"; },
                                 30000);
        img = save(&f, dir / "waitbar.png");
        gSaved = true;
        ui::Application::WaitFor([&] { return f.ModalResult() != ui::mrNone; }, 30000);
    }));
    EXPECT_EQ(UTV_WaitbarShowModal(), 1);
    UTV_WaitbarDestroy();
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 281);
    // The progress bar is filled to about 40 % of its width: its left part differs from
    // its right part.
    const int y = 41 + 11;
    EXPECT_NE(img.pixel(11 + 20, y), img.pixel(11 + 230, y));
}

TEST_F(UtilvoView, BusyDialogShowsItsLineOnTheBlueBox) {
    ui::TForm owner(nullptr);
    owner.SetName("Host");
    owner.SetCaption("Database");
    owner.SetBounds(100, 100, 800, 600);
    owner.Show();
    ASSERT_NE(UTV_BusyDlgCreate(&owner), 0);
    UTV_BusyDlgSetText("Archiving, please wait");
    const QImage img = save(findForm("BusyDialog"), dir / "busy.png");
    UTV_BusyDlgDestroy();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 300);
    EXPECT_EQ(img.height(), 90);
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(0, 128, 255));
    // Dark text pixels in the middle band.
    int dark = 0;
    for (int y = 30; y < 60; ++y)
        for (int x = 0; x < 300; ++x) dark += qGray(img.pixel(x, y)) < 80;
    EXPECT_GT(dark, 50);
}
