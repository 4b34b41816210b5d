// The diagram frames shown through the Qt view, offscreen: what the plots draw, read back from
// the plot widgets and their pictures, and the user's keys and typing through the real widgets.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "FrameSpectrogram.h"
#include "ScaleXY.h"
#include "ScopeBase.h"
#include "frames_fixture.h"
#include "program_folder.h"
#include "qcustomplot.h"
#include "ui_qt.h"

namespace {

// Wraps one frame in a form and lets it fill the client area. The frame's initializer runs before
// the constructor body, so the frame exists by the time its parent and alignment are set.
template <class Frame>
class Host : public ui::TForm {
  public:
    Host(int width, int height) : ui::TForm(nullptr) {
        SetName("Host");
        SetCaption("Diagram");
        SetBounds(0, 0, width, height);
        frame.SetParent(this);
        frame.SetAlign(ui::alClient);
    }
    Frame frame{this};
};

class FramesView : public FramesTest {
  protected:
    // Qt reads the platform variable when the application object is made, so it is set before the
    // view is installed.
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
    template <class F>
    void show(Host<F>& h) {
        // Both event queues are run after showing, so that layout and painting have settled before
        // a test reads widget geometry or takes a picture.
        h.Show();
        ui::Application::ProcessMessages();
        QApplication::processEvents();
    }
    // Null when the control has no widget yet or its widget is of another class, so callers assert
    // on the result after show().
    static QCustomPlot* plot(const ui::TControl& c) {
        return qobject_cast<QCustomPlot*>(ui_qt::widgetOf(&c));
    }
    static QLineEdit* line(const ui::TEdit& e) {
        return qobject_cast<QLineEdit*>(ui_qt::widgetOf(&e));
    }
    // Writes the shown form as PNG into the test folder and keeps a copy beside the tests.
    template <class F>
    QImage picture(Host<F>& h, const std::string& name) {
        const std::string png = file(name);
        EXPECT_TRUE(h.SaveToPng(png));
        mvtest::keepPicture(png, std::string("plovkit_") + name);
        return QImage(QString::fromStdString(png));
    }
    // Pixels within a rectangle of a picture: of a colour, or where one primary dominates (lines
    // drawn smoothed).
    static int count(const QImage& img, const QRect& r, QColor c, int tol = 40) {
        // The tolerance applies to the sum of the three channel differences, not to each channel.
        // With tol 0 just the exact colour counts.
        return countIf(img, r, [&](QColor p) {
            return std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) +
                       std::abs(p.blue() - c.blue()) <=
                   tol;
        });
    }
    template <class Pred>
    static int countIf(const QImage& img, const QRect& r, Pred pred) {
        int n = 0;
        // The rectangle is clipped to the picture, so one reaching past an edge counts fewer
        // pixels instead of reading outside, and one wholly outside gives 0.
        for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
                if (pred(img.pixelColor(x, y))) ++n;
        return n;
    }
    // The primary is 0 for red, 1 for green, 2 for blue. It has to exceed 150 and lead the
    // stronger of the other two by 50: (200, 120, 100) is red with a lead of 80, while the pale
    // (255, 230, 230) with a lead of 25 is not. Greys have no lead and fail for each primary.
    static bool mostly(QColor p, int primary) {
        const int v[3] = {p.red(), p.green(), p.blue()};
        return v[primary] > 150 &&
               v[primary] - std::max(v[(primary + 1) % 3], v[(primary + 2) % 3]) >= 50;
    }
    // Share of the plot area's columns where a line of that primary colour passes within two
    // pixels of the value's row.
    template <class F>
    static double coverage(const QImage& img, Host<F>& h, QCustomPlot* p, double value,
                           int primary) {
        const QRect a = area(h, p);
        // coordToPixel gives a position inside the plot widget, while the picture shows the whole
        // form, so the row is mapped into the form's coordinates first.
        const int row =
            p->mapTo(ui_qt::widgetOf(&h), QPoint(0, int(p->yAxis->coordToPixel(value)))).y();
        int hit = 0;
        // One column at a time, a strip five pixels high from row - 2 to row + 2 is searched. A
        // column counts once however many pixels match, so the share stays between 0 and 1.
        for (int x = a.left(); x <= a.right(); ++x)
            if (countIf(img, QRect(x, row - 2, 1, 5),
                        [&](QColor c) { return mostly(c, primary); }) > 0)
                ++hit;
        return double(hit) / a.width();
    }
    // The plot area of a plot widget in the form's picture.
    template <class F>
    static QRect area(Host<F>& h, QCustomPlot* p) {
        QRect r = p->axisRect()->rect();
        return QRect(p->mapTo(ui_qt::widgetOf(&h), r.topLeft()), r.size());
    }
};

TEST_F(FramesView, ScopeFrameShowsItsChannelsLabelsAndGrid) {
    Host<TScopeBase> h(900, 380);
    TScopeBase& f = h.frame;
    f.SetIniSection("Diagram1");
    f.SR = 0.04;
    std::vector<double> x(1000), y0(1000, 1000), y1(1000, 2000), y2(1000, 3000);
    for (int j = 0; j < 1000; ++j) x[size_t(j)] = j;
    f.PlotChannel(0, "Ch0", ui::clBlue, x.data(), y0.data(), 1000, 9);
    f.PlotChannel(1, "Ch1", ui::clRed, x.data(), y1.data(), 1000, 9);
    f.PlotChannel(2, "Ch2", ui::clLime, x.data(), y2.data(), 1000, 9);
    f.XYScale.edtYMin.SetText("0");
    f.XYScale.edtYMax.SetText("4096");
    f.XYScale.cbXAutoRange.SetChecked(true);
    f.ApplyXYScale();
    f.DisplayStatusText("Board 1: 25 frames/s");
    show(h);
    QCustomPlot* p = plot(f.Scope);
    ASSERT_NE(p, nullptr);

    QImage off = picture(h, "ScopeFrame.png");
    const QRect a = area(h, p);
    // Each channel's line at its value in its colour: blue 1000, red 2000, lime 3000.
    EXPECT_GT(coverage(off, h, p, 1000, 2), 0.95);
    EXPECT_GT(coverage(off, h, p, 2000, 0), 0.95);
    EXPECT_GT(coverage(off, h, p, 3000, 1), 0.95);
    // No channel runs at 2500, so this shows that the coverage measure does not report a line
    // where there is none.
    EXPECT_EQ(coverage(off, h, p, 2500, 0), 0);
    EXPECT_EQ(count(off, a, QColor(192, 192, 192), 0), 0) << "no grid without Grid";

    // X tick labels from the plot: the sample index times SR, rounded.
    const QVector<double> ticks = p->xAxis->tickVector();
    const QVector<QString> labels = p->xAxis->tickVectorLabels();
    ASSERT_GE(ticks.size(), 4);
    for (int i = 0; i < ticks.size(); ++i) {
        // Ticks sit on multiples of 100 samples. At SR 0.04 the label is floor(tick * 0.04 + 0.5),
        // so tick 100 reads 4 and tick 200 reads 8.
        EXPECT_EQ(std::fmod(ticks[i], 100), 0) << ticks[i];
        EXPECT_EQ(labels[i].toStdString(), std::to_string(int(std::floor(ticks[i] * 0.04 + 0.5))))
            << ticks[i];
    }
    // With SR 1 the label equals the sample index itself, which shows that RefreshView makes the
    // labels again from the changed factor.
    f.SR = 1;
    f.RefreshView();
    ui::Application::ProcessMessages();
    EXPECT_EQ(p->xAxis->tickVectorLabels().value(1).toStdString(),
              std::to_string(int(p->xAxis->tickVector().value(1))));

    f.GridOnOff.Click();
    ui::Application::ProcessMessages();
    QImage on = picture(h, "ScopeFrameGrid.png");
    EXPECT_TRUE(p->xAxis->grid()->visible() && p->yAxis->grid()->visible());
    EXPECT_GT(count(on, a, QColor(192, 192, 192), 0), 200) << "dotted silver grid lines";

    // The scope's own picture save.
    saveAs = file("shot");
    // The save dialog is answered with a name that has no extension, and the picture is then
    // looked for as shot.png, so the frame has to add the ending.
    f.btnSaveScreenshotClick(&f.btnSaveScreenshot);
    QImage shot(QString::fromStdString(file("shot.png")));
    EXPECT_EQ(shot.size(), p->size());
    EXPECT_EQ(messages(), std::vector<std::string>{});
    h.Hide();
}

// Steady tones (frequency, magnitude) through the column feeder's steps.
void feed(TFrameSpect& f, std::vector<std::pair<double, float>> tones, int columns) {
    std::vector<float> freq(f.FftSize), mag(f.FftSize, 0.0f);
    // Bin FftSize / 2 is 0 Hz and the bins below it are negative frequencies. At 25 Hz per bin,
    // 2000 Hz lies 80 bins above the middle.
    for (uint32_t k = 0; k < f.FftSize; ++k)
        freq[k] = (float(k) - float(f.FftSize / 2)) * f.BinWidthHz;
    // A tone fills the bins closer than one and a half bin widths. At 25 Hz per bin a tone at 2000
    // Hz sets 1975, 2000 and 2025 Hz, so its line is three rows thick.
    for (uint32_t k = 0; k < f.FftSize; ++k)
        for (auto [hz, m] : tones)
            if (std::fabs(freq[k] - hz) < f.BinWidthHz * 1.5) mag[k] = m;
    // Finds the first bin at or above a limit, starting from a given bin. If no bin reaches the
    // limit, the value passed as keep is returned and the previous bound stays.
    auto first = [&](float limit, uint32_t from, uint32_t keep) {
        for (uint32_t k = from; k < f.FftSize; ++k)
            if (freq[k] >= limit) return k;
        return keep;
    };
    f.StartBin = first(f.FreqMinHz, 0, f.StartBin);
    // The search for the end begins at the new StartBin, so StartBin has to be settled first.
    // EndBin itself is excluded from the range.
    f.EndBin = first(f.FreqMaxHz, f.StartBin, f.EndBin);
    // Magnitudes below ThresMin become 0 and those above ThresMax are cut to it, before either
    // display gets the column.
    for (uint32_t k = f.StartBin; k < f.EndBin; ++k)
        mag[k] = mag[k] < f.ThresMin ? 0 : std::min(mag[k], f.ThresMax);
    if (f.AxisDirty) {
        f.AxisDirty = false;
        std::copy(freq.begin(), freq.end(), f.FreqAxis.begin());
    }
    const int rows = int(f.EndBin - f.StartBin);
    if (f.Spect.Rows() != rows) f.Spect.SetRows(rows);
    for (int c = 0; c < columns; ++c) {
        // The spectrogram and the side bar get the same slice from StartBin, so spectrogram row r
        // and side bar point r stand for the same bin. The test of their heights relies on this.
        f.Spect.AddColumn(mag.data() + f.StartBin, size_t(rows));
        f.Scope.Channels(0).SetXYData(f.FreqAxis.data() + f.StartBin, mag.data() + f.StartBin,
                                      size_t(rows));
        ++f.ColumnCount;
    }
}

TEST_F(FramesView, SpectrogramShowsAToneAtItsRowAndTheSideBarBeside) {
    Host<TFrameSpect> h(1000, 440);
    TFrameSpect& f = h.frame;
    f.SetSamplePeriod(39.0625f);  // 25600 Hz: 25 Hz per bin, a bin at 2000 Hz
    f.edtFreqMin.SetText("-4000");
    show(h);
    feed(f, {{2000, 500}, {-2000, std::sqrt(10.0f)}}, 120);
    ui::Application::ProcessMessages();
    // 2000 Hz is 80 bins above zero and zero is 160 bins above the first bin shown at -4000 Hz, so
    // the tone sits in row 240.
    const double row = 2000 / 25.0 + 4000 / 25.0;  // rows count from the first bin shown
    std::string label;
    f.SpectYAxisCustomLabel(&f.Spect, row, label);
    ASSERT_EQ(label, "2000");
    QCustomPlot* w = plot(f.Spect);
    QCustomPlot* s = plot(f.Scope);
    ASSERT_TRUE(w && s);
    QImage img = picture(h, "Spectrogram.png");
    QWidget* form = ui_qt::widgetOf(&h);
    const QRect wa = area(h, w);
    const int y = w->mapTo(form, QPoint(0, int(std::lround(w->yAxis->coordToPixel(row))))).y();
    // Columns enter at the right: after 120 of them position 245 is filled, while position 20 is
    // still empty.
    const int xNew = w->mapTo(form, QPoint(int(w->xAxis->coordToPixel(245)), 0)).x();
    const int xOld = w->mapTo(form, QPoint(int(w->xAxis->coordToPixel(20)), 0)).x();
    const QColor face = img.pixelColor(w->mapTo(form, QPoint(2, 2)));
    EXPECT_EQ(img.pixelColor(xNew, y), QColor(255, 0, 0))
        << "the top colour at the row labelled 2000";
    EXPECT_EQ(img.pixelColor(xNew, y - 20), QColor(240, 240, 240))
        << "below the floor: the button face";
    EXPECT_EQ(img.pixelColor(xOld, y), QColor(240, 240, 240)) << "columns not yet filled";
    // Row 240 - 160 = 80 is 80 bins below zero, thus -2000 Hz, where the second tone with
    // magnitude 10^0.5 was fed.
    const int yMid =
        w->mapTo(form, QPoint(0, int(std::lround(w->yAxis->coordToPixel(row - 160))))).y();
    EXPECT_EQ(count(img, QRect(xNew, yMid, 1, 1), QColor(0, 255, 255), 8), 1)
        << "10^0.5 lies halfway up the three decades: aqua";
    (void)face;
    EXPECT_GT(count(img, QRect(wa.left(), y - 1, wa.width(), 3), QColor(255, 0, 0), 0), 100);
    EXPECT_EQ(
        count(img, QRect(wa.left(), wa.top(), wa.width(), y - 4 - wa.top()), QColor(255, 0, 0), 0),
        0);

    // The side bar: its longest bar at the same height, growing from the right.
    const QRect sa = area(h, s);
    // Looks for the pixel row with the most blue pixels. The strict comparison keeps the topmost
    // of several equally long rows, which is one reason the height is compared with a tolerance of
    // two pixels.
    int best = -1, bestLen = 0;
    for (int yy = sa.top(); yy <= sa.bottom(); ++yy) {
        int len = countIf(img, QRect(sa.left(), yy, sa.width(), 1),
                          [](QColor p) { return mostly(p, 2); });
        if (len > bestLen) bestLen = len, best = yy;
    }
    EXPECT_GT(bestLen, sa.width() / 2);
    EXPECT_NEAR(best, y, 2);
    EXPECT_TRUE(mostly(img.pixelColor(sa.right() - 2, best), 2));
    EXPECT_GE(sa.left(), wa.right());

    // Row tick labels in Hz, spaced to stay readable.
    const QVector<QString> labels = w->yAxis->tickVectorLabels();
    ASSERT_GE(labels.size(), 4);
    // At most one label for 25 pixels of plot height.
    EXPECT_LE(labels.size(), wa.height() / 25);
    for (const QString& l : labels) EXPECT_FALSE(l.contains('.')) << l.toStdString();
    h.Hide();
}

TEST_F(FramesView, TypingAndKeysReachTheFramesThroughTheView) {
    Host<TFrameXYScale> h(470, 27);
    show(h);
    QLineEdit* xMax = line(h.frame.edtXMax);
    ASSERT_NE(xMax, nullptr);
    xMax->setFocus();
    // The selection makes the typed 0 replace the old text instead of being added to it.
    xMax->selectAll();
    QTest::keyClicks(xMax, "0");
    EXPECT_EQ(h.frame.edtXMax.Text(), "0");
    EXPECT_TRUE(messages().empty());
    // Typing alone raised no message; the range is checked on Return. Minimum and maximum are then
    // both 0, which breaks the rule that the minimum is the smaller one.
    QTest::keyClick(xMax, Qt::Key_Return);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Minimal value must be less than the maximal one. The current "
                              "input values are:\r\nxmin = 0; xmax = 0"});
    EXPECT_EQ(xMax->text().toStdString(), "0") << "restored to the last accepted maximum";
    picture(h, "AxisRange.png");
    h.Hide();

    // A limit that is no number ends in the exception report; the window goes on.
    Host<TFrameSpect> s(1000, 300);
    show(s);
    QLineEdit* thres = line(s.frame.edtThresMax);
    ASSERT_NE(thres, nullptr);
    thres->setFocus();
    // The cursor goes to the end without selecting, so that each Backspace takes one character.
    // The third leaves the empty text that the error message quotes, and the text before it was 1.
    thres->end(false);
    for (int i = 0; i < 3; ++i) QTest::keyClick(thres, Qt::Key_Backspace);
    auto shown = dialogs();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().request.type, ui::mtError);
    EXPECT_EQ(shown.back().request.text, "'' is not a valid floating point value");
    EXPECT_EQ(s.frame.ThresMax, 1.0f) << "the last good text was 1";
    // Typing goes on in the same field after the error, and the limit follows again, ending at 50.
    QTest::keyClicks(thres, "50");
    EXPECT_EQ(s.frame.ThresMax, 50.0f);
    s.Hide();
}

}  // namespace
