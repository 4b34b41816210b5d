// Runvel's windows through the Qt view, offscreen: they render what they hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runvel.h"
#include "ui.h"
#include "ui_qt.h"

namespace fs = std::filesystem;

namespace {

ui::TForm* findForm(const std::string& name) {
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Name() == name) return f;
    return nullptr;
}

class RunvelView : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        ui::Responder::Reset();
        dir = fs::temp_directory_path() /
              ("runvel_view_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        ui::Responder::Reset();
        fs::remove_all(dir);
    }

    // Share of pixels that differ from the most frequent colour, and the number of colours.
    static void inkOf(const QImage& img, double& ink, size_t& colours) {
        std::map<QRgb, size_t> hist;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ++hist[img.pixel(x, y)];
        size_t most = 0;
        for (auto& [c, n] : hist) most = std::max(most, n);
        const double total = static_cast<double>(img.width()) * img.height();
        ink = total > 0 ? (total - static_cast<double>(most)) / total : 0;
        colours = hist.size();
    }

    QImage render(ui::TForm* f) {
        for (int i = 0; i < 5; ++i) ui::Application::ProcessMessages();
        const std::string png = (dir / (f->Name() + ".png")).string();
        EXPECT_TRUE(f->SaveToPng(png));
        return QImage(QString::fromStdString(png));
    }

    fs::path dir;
};

}  // namespace

TEST_F(RunvelView, PlotWindowRendersItsChannelsAsAScope) {
    std::vector<float> i(1024), q(1024);
    for (int k = 0; k < 1024; ++k) {
        i[k] = static_cast<float>(800 * std::sin(k * 0.05));
        q[k] = static_cast<float>(500 * std::cos(k * 0.03));
    }
    ASSERT_EQ(RvPlotYData(0, "I", RV_RGB(0, 0, 255), i.data(), 1024, rvSingle), 0);
    ASSERT_EQ(RvPlotYData(1, "Q", RV_RGB(255, 0, 0), q.data(), 1024, rvSingle), 0);
    ui::TForm* f = findForm("RvPlot");
    ASSERT_NE(f, nullptr);
    const QImage img = render(f);
    ASSERT_FALSE(img.isNull());
    double ink = 0;
    size_t colours = 0;
    inkOf(img, ink, colours);
    EXPECT_GT(ink, 0.01);
    EXPECT_GT(colours, 4u);
    // Both channel colours appear.
    bool blue = false, red = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            blue |= c.blue() > 200 && c.red() < 60 && c.green() < 60;
            red |= c.red() > 200 && c.blue() < 60 && c.green() < 60;
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(red);
}

TEST_F(RunvelView, MessageBoardRendersMessageAndGrid) {
    RvMsgBoxHandle h = RvMbCreate();
    RvMbSetMsg(h, "Gain check", "Gains out of range", "detail");
    RvMbShowGrid(h, 5, 6);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) RvMbSetGrid(h, r, c, std::to_string(r * 10 + c).c_str());
    RvMbShow(h, 1, 0);
    ui::TForm* f = findForm("RvMsgBox");
    ASSERT_NE(f, nullptr);
    const QImage img = render(f);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 550);
    double ink = 0;
    size_t colours = 0;
    inkOf(img, ink, colours);
    EXPECT_GT(ink, 0.01);
    EXPECT_GT(colours, 4u);
    RvMbDestroy(h);
}
