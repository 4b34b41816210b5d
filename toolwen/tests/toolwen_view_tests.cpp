// The debug plot through the Qt view, offscreen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "toolwen.h"
#include "ui.h"
#include "ui_qt.h"

TEST(ToolwenView, DebugPlotDrawsGreyFrameAndTheGivenSeries) {
    // Set before the view is installed, so Qt starts without needing a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    std::vector<float> i(1000), q(1000);
    for (int k = 0; k < 1000; ++k) {
        // The argument reaches about 20 radians, a little over three periods, so both curves cross
        // the plot several times.
        i[k] = static_cast<float>(std::sin(k * 0.02));
        q[k] = static_cast<float>(std::cos(k * 0.02));
    }
    ASSERT_EQ(TW_DebugPlot(20, 20, 600, 400, 1000, 0, i.data(), q.data(), nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    ui::TForm* f = nullptr;
    for (auto* g : ui::Screen().Forms())
        if (g->Name() == "TwDebugPlot") f = g;
    ASSERT_NE(f, nullptr);
    // Gives the view a few rounds of messages to show and paint the form before the picture is
    // taken.
    for (int k = 0; k < 5; ++k) ui::Application::ProcessMessages();
    const auto png = std::filesystem::temp_directory_path() /
                     ("tw_debugplot_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(f->SaveToPng(png.string()));
    const QImage img(QString::fromStdString(png.string()));
    // The image is already in memory, so the file can go before the checks that may end the test.
    std::filesystem::remove(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 600);
    EXPECT_EQ(img.height(), 400);
    // This point lies on the left frame line, halfway down.
    const QColor frame = img.pixelColor(1, 200);
    EXPECT_EQ(frame.red(), frame.green());
    EXPECT_LT(frame.red(), 200);  // grey, not the white background
    int blue = 0, red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Each comparison adds 0 or 1. The first series is drawn in blue and the second in
            // red; each line spans 588 columns, so more than 300 clearly coloured pixels are
            // expected even where edges blend or curves cross.
            blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
            red += c.red() > 200 && c.blue() < 80 && c.green() < 80;
        }
    EXPECT_GT(blue, 300);
    EXPECT_GT(red, 300);
}
