// The spectrogram frame: its members, the limit edits, the row labels and the resize rule.
#include <cmath>

#include "FrameSpectrogram.h"
#include "frames_fixture.h"

namespace {

using Spectrogram = FramesTest;
// One text serves both limit pairs, so a change that crosses the band and the levels is expected
// to show it twice.
const std::string kOrder = "The maximum must be greater than or equal the minimum!";

// The derived members follow from the period: 1e6 / 40 us gives 25000 Hz, and 25000 / 1024 points
// gives 24.4140625 Hz per bin, which a float holds exactly.
TEST_F(Spectrogram, ConstructionValues) {
    TFrameSpect f(nullptr);
    EXPECT_EQ(f.SamplePeriodUs, 40.0f);
    EXPECT_EQ(f.SampleRateHz, 25000.0f);
    EXPECT_EQ(f.BinWidthHz, 24.4140625f);
    EXPECT_EQ(f.FreqMaxHz, 12000.0f);
    EXPECT_EQ(f.FreqMinHz, 0.0f);
    EXPECT_EQ(f.ThresMax, 100.0f);
    EXPECT_EQ(f.ThresMin, 0.0f);
    EXPECT_TRUE(f.AxisDirty);
    EXPECT_EQ(f.ColumnCount, 0);
    EXPECT_EQ(f.FftSize, 1024u);
    EXPECT_EQ(f.RefreshCountdown, 5u);
    EXPECT_EQ(f.StartBin, 0u);
    EXPECT_EQ(f.EndBin, 1024u);
    EXPECT_TRUE(f.cbUpdateImmediately.Checked());
    EXPECT_FALSE(f.cbUpdateImmediately.Visible());
    EXPECT_EQ(f.Spect.MaxColumns(), 250);
    EXPECT_EQ(f.Spect.ScaleMin(), 0);
    EXPECT_EQ(f.Spect.ScaleMax(), 100);
    EXPECT_TRUE(f.Spect.LogScale());
    EXPECT_TRUE(messages().empty());

    // The invariant of a new sample period.
    f.AxisDirty = false;
    // 1e6 / 50 gives 20000 Hz and 20000 / 1024 gives 19.53125. AxisDirty was cleared by hand just
    // before, so the true below must come from this call.
    f.SetSamplePeriod(50);
    EXPECT_EQ(f.SampleRateHz, 20000.0f);
    EXPECT_EQ(f.BinWidthHz, 19.53125f);
    EXPECT_TRUE(f.AxisDirty);
}

TEST_F(Spectrogram, LimitEditsClampWarnAndReset) {
    struct Case {
        const char* what;
        std::array<const char*, 4> texts;  // FreqMin, FreqMax, ThresMin, ThresMax
        std::array<float, 4> members;      // FreqMinHz, FreqMaxHz, ThresMin, ThresMax
        size_t warnings;
    };
    // Half the rate is 12500 Hz. It bounds the band minimum from below and the maximum from above,
    // so a minimum of 13000 stays while 12600 becomes 12500. A crossed pair is warned about but
    // stored as it is, neither swapped nor rejected.
    const Case cases[] = {
        {"equal limits warn not", {"500", "500", "7", "7"}, {500, 500, 7, 7}, 0},
        {"clamped to half the rate", {"-30000", "30000", "0", "100"}, {-12500, 12500, 0, 100}, 0},
        {"a level maximum below the minimum", {"0", "12000", "50", "10"}, {0, 12000, 50, 10}, 1},
        {"a band maximum below the minimum", {"2000", "1000", "0", "100"}, {2000, 1000, 0, 100}, 1},
        {"both", {"10", "-10", "2", "1"}, {10, -10, 2, 1}, 2},
        {"a clamp that crosses", {"13000", "12600", "0", "100"}, {13000, 12500, 0, 100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFrameSpect f(nullptr);
        ui::TEdit* edits[] = {&f.edtFreqMin, &f.edtFreqMax, &f.edtThresMin, &f.edtThresMax};
        // Set without the change event, then one change as the last keystroke makes it.
        for (int i = 0; i < 4; ++i) {
            // With the handler in place each SetText would evaluate a mix of new and old limits,
            // and could add warnings of its own to the count.
            auto h = std::move(edits[i]->OnChange);
            edits[i]->SetText(c.texts[size_t(i)]);
            edits[i]->OnChange = std::move(h);
        }
        // Waterfall, scope and column counter get contents first, so that the zeros checked after
        // the change prove a reset and not just a fresh frame.
        const float column[4] = {1, 2, 3, 4};
        f.Spect.AddColumn(column, 4);
        f.Scope.Channels(0).SetXYData(column, column, 4);
        f.ColumnCount = 9;
        f.AxisDirty = false;
        // Reading takes the messages out, so the count below belongs to this case alone.
        messages();
        f.edtParamChange(&f.edtThresMax);
        EXPECT_EQ((std::array<float, 4>{f.FreqMinHz, f.FreqMaxHz, f.ThresMin, f.ThresMax}),
                  c.members);
        EXPECT_EQ(messages(), std::vector<std::string>(c.warnings, kOrder));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(edits[i]->Text(), c.texts[size_t(i)]) << "the edit keeps what was typed";
        EXPECT_TRUE(f.AxisDirty);
        EXPECT_EQ(f.ColumnCount, 0);
        EXPECT_EQ(f.Spect.ColumnCount(), 0);
        EXPECT_EQ(f.Scope.Channels(0).Count(), 0u);
    }
}

TEST_F(Spectrogram, ALimitThatIsNoNumberGoesToTheExceptionReport) {
    TFrameSpect f(nullptr);
    f.edtFreqMax.UserSetText("8000");
    f.edtThresMax.SetText("80");
    // Set after the two valid edits, because their own change events would reset it to 0.
    f.ColumnCount = 3;
    // The user's keystroke raises the change, which fails at the band minimum.
    ui::Application::Guarded([&] { f.edtFreqMin.UserSetText("-"); });
    auto shown = dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.type, ui::mtError);
    EXPECT_EQ(shown[0].request.text, "'-' is not a valid floating point value");
    EXPECT_EQ(f.ThresMax, 80.0f) << "the steps before the failing edit are done";
    EXPECT_EQ(f.FreqMaxHz, 8000.0f);
    EXPECT_EQ(f.FreqMinHz, 0.0f);
    EXPECT_EQ(f.ColumnCount, 3) << "the reset after it is not";
    EXPECT_EQ(f.edtFreqMin.Text(), "-");
}

TEST_F(Spectrogram, RowLabelsAndResize) {
    TFrameSpect f(nullptr);
    struct Label {
        uint32_t startBin;
        double row;
        const char* text;
    };
    // The label is (StartBin + row - 512) * 24.4140625, rounded to whole hertz: bin 0 gives
    // -12500, 1023 gives 511 * 24.414 = 12475.6, shown as 12476, and 400 + 10 gives -102 * 24.414,
    // shown as -2490.
    const Label labels[] = {{0, 0, "-12500"}, {0, 512, "0"},     {0, 1023, "12476"},
                            {512, 0, "0"},    {512, 41, "1001"}, {400, 10, "-2490"}};
    for (const Label& l : labels) {
        f.StartBin = l.startBin;
        std::string text;
        f.SpectYAxisCustomLabel(&f.Spect, l.row, text);
        EXPECT_EQ(text, l.text) << l.startBin << " + " << l.row;
        EXPECT_EQ(f.Spect.YAxis().TickLabel(l.row), l.text)
            << "the waterfall's axis asks the frame";
    }
    struct Size {
        int width, spect, scope;
    };
    // Nine tenths and one tenth are cut to whole pixels separately, so they need not add up to the
    // width: 999 gives 899 and 99, which leaves one pixel over.
    for (const Size& s :
         {Size{1000, 900, 100}, Size{999, 899, 99}, Size{9, 8, 0}, Size{10, 9, 1}}) {
        f.SetWidth(s.width);
        EXPECT_EQ(f.MainCurvyPanel.Width(), s.width);
        EXPECT_EQ(f.Spect.Width(), s.spect) << s.width;
        EXPECT_EQ(f.Scope.Width(), s.scope) << s.width;
    }
}

// With the scale running from 0.1 to 100 the level is (log10(value) + 1) / 3, held within 0 to 1.
// Zero, negative values and NAN have no usable logarithm and land on level 0.
TEST_F(Spectrogram, LevelColoursOnTheDecadeScale) {
    TFrameSpect f(nullptr);
    const ui::TWaterfall& w = f.Spect;
    struct Case {
        double value;
        double level;
    };
    // Floor 0, ceiling 100: the scale starts three decades below the ceiling.
    const Case cases[] = {{0, 0},       {-5, 0},       {NAN, 0}, {0.05, 0}, {0.1, 0},
                          {1, 1.0 / 3}, {10, 2.0 / 3}, {100, 1}, {1e9, 1},  {INFINITY, 1}};
    for (const Case& c : cases) EXPECT_NEAR(w.Level(c.value), c.level, 1e-12) << c.value;
    EXPECT_EQ(w.ColorOf(0), ui::ColorToRGB(ui::clBtnFace));
    EXPECT_EQ(w.ColorOf(100), ui::clRed);
    EXPECT_EQ(w.ColorOf(std::sqrt(10.0) / 10 * 10), ui::ColorToRGB(ui::clAqua))
        << "the middle stop at 10^0.5";
    // A floor above zero becomes the start of the scale itself: from 1 to 100 are two decades, so
    // 10 lies in the middle.
    f.edtThresMin.SetText("1");
    EXPECT_NEAR(w.Level(10), 0.5, 1e-12);
    EXPECT_EQ(w.Level(1), 0);
}

}  // namespace
