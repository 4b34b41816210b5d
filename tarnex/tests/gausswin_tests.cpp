// The Gauss histogram window without a view: what its data source hands in, the axes and box
// plots, the result table's layouts, and the ".hst" export and import.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gauss_dll.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "test_util.h"
#include "uf_message.h"

namespace {

// What the registered data source hands over.
std::function<void()> feed;
void feed_source() {
    if (feed) feed();
}

struct Channel {
    std::vector<float> x, y;
    std::array<float, 11> gp{};
};

// 200 classes of width 10 at 5, 15, ...; counts by class index.
Channel channel(std::initializer_list<std::pair<int, float>> counts, bool block = true) {
    Channel c;
    c.x.resize(203);
    c.y.assign(203, 0);
    for (size_t i = 0; i < c.x.size(); ++i) c.x[i] = float(10 * i + 5);
    float total = 0;
    for (auto [i, n] : counts) {
        c.y[size_t(i)] = n;
        total += n;
    }
    if (block) {
        c.gp[2] = total;
        c.gp[4] = 2000;
        c.gp[5] = 10;
    }
    return c;
}

class GaussWindow : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        mvtools::mvtools_init();
        delete mvtools::oreg;
        mvtools::oreg = new oreg_tool(dir.file("tarnex"));
        mvtools::oreg->programpath = dir.folder();
        gauss_create();
        gauss_setcallbackproc(&feed_source);
    }
    void TearDown() override {
        gauss_free();
        feed = nullptr;
        delete f_message;
        f_message = nullptr;
        UiTest::TearDown();
    }
    // The three channels hand in a, b and c (empty: no data) on every refresh.
    void source(const Channel& a, const Channel& b, const Channel& c, bool block = true) {
        chans = {a, b, c};
        feed = [this, block] {
            for (int k = 0; k < 3; ++k) {
                Channel& ch = chans[size_t(k)];
                if (ch.x.empty()) continue;
                const int32_t r =
                    block ? gauss_setsource2024(k + 1, 200, int(0x1000 * (k + 1)), ch.x.data(),
                                                ch.y.data(), ch.gp.data(), int32_t(ch.x.size()))
                          : gauss_setsource(k + 1, 200, int(0x1000 * (k + 1)), ch.x.data(),
                                            ch.y.data(), int32_t(ch.x.size()));
                EXPECT_EQ(r, 0);
            }
        };
    }
    Tf_gausshist& g() { return *f_gauss; }
    std::string cell(int c, int r) { return g().colgrid->Cells(c, r); }
    TempDir dir;
    std::array<Channel, 3> chans;
};

}  // namespace

TEST_F(GaussWindow, TheInterfaceNeedsTheWindowAndReportsWhatItTook) {
    gauss_free();
    const Channel c = channel({{10, 5}});
    EXPECT_EQ(gauss_setsource(1, 200, 7, c.x.data(), c.y.data()), 1);
    gauss_create();
    EXPECT_EQ(gauss_setsource(1, 200, 7, c.x.data(), c.y.data(), 203), 0);
    EXPECT_EQ(gauss_setsource(1, 200, 7, c.x.data(), c.y.data(), 203), 0);  // the same again
    EXPECT_EQ(g().ch(1).datanz, 200);
    EXPECT_EQ(g().ch(1).col, 7u);
    EXPECT_EQ(g().ch(1).xw[202], 2025.0f);
    EXPECT_EQ(g().ch(1).xw[203], 0.0f);  // beyond the source: zero
    EXPECT_EQ(gauss_setsource(4, 200, 7, c.x.data(), c.y.data()), 2);
}

TEST_F(GaussWindow, ARefreshScalesSizesAndSetsTheAxesFromTheCounts) {
    source(channel({{10, 57}, {11, 20}}), {}, {});
    g().b_refreshClick();
    EXPECT_TRUE(g().ch(1).an);
    EXPECT_FALSE(g().ch(2).an);
    EXPECT_FALSE(g().cb_show2->Enabled());  // no classes: its box is disabled
    EXPECT_EQ(g().histmy, 57);
    EXPECT_EQ(g().scope->YAxis().Max(), 60);
    EXPECT_EQ(g().histmx, 2000);  // the largest bound of the range controls
    EXPECT_EQ(g().scope->XAxis().Max(), 2000);
    EXPECT_FLOAT_EQ(g().chw, 10);
    EXPECT_EQ(g().ch(1).xsanz, 1995);  // the integer sizes below the last class size
    EXPECT_EQ(g().xoff, 0);
    chans[0].y[10] = 60;
    g().cb_xshift->SetChecked(true);  // runs the refresh
    EXPECT_EQ(g().scope->YAxis().Max(), 70);
    EXPECT_FLOAT_EQ(g().xoff, 2.5f);
    EXPECT_FLOAT_EQ(g().ch(1).xw_shift[10], 105 - 2.5f);  // channel 1 moves left
    g().cb_xshift->SetChecked(false);
    g().ev_xsizefak->setsingle(3, 2);
    g().b_refreshClick();
    EXPECT_FLOAT_EQ(g().ch(1).xw[10], 210);
    EXPECT_FLOAT_EQ(g().chw, 20);
}

TEST_F(GaussWindow, BoxPlotsStepDownFromTheTopOfTheYAxis) {
    const Channel c = channel({{9, 10}, {10, 20}, {11, 10}});
    source(c, c, c);
    g().b_refreshClick();
    g().scope->YAxis().SetRange(0, 1000);
    g().refresh_it();
    for (int k = 1; k <= 3; ++k) {
        const ui::TScopeChannel& box = g().scope->Channels(k + 14);
        ASSERT_EQ(box.Count(), 9u);
        const double top = 990 - 30.0 * (k - 1);
        EXPECT_DOUBLE_EQ(box.YAt(0), top) << k;
        EXPECT_DOUBLE_EQ(box.YAt(1), top - 10) << k;
        EXPECT_DOUBLE_EQ(box.YAt(8), top - 20) << k;  // the mean tick ends 10 below the box
        EXPECT_DOUBLE_EQ(box.XAt(0), 95);             // q25
        EXPECT_DOUBLE_EQ(box.XAt(2), 105);            // q75
        EXPECT_DOUBLE_EQ(box.XAt(7), 105);            // mean
        EXPECT_EQ(box.Color(), ui::TColor(0x1000 * k));
    }
    EXPECT_EQ(g().scope->YAxis().Max(), 30);  // the counts' own top again
}

TEST_F(GaussWindow, TheResultTableLayoutsShowTheStatistics) {
    // Mean 105, deviation sqrt(2000 / 39), 40 bubbles, area 400.
    source(channel({{9, 10}, {10, 20}, {11, 10}}), {}, {});
    g().b_refreshClick();
    struct Case {
        int layout;
        std::vector<std::tuple<int, std::string, std::string>> rows;  // row, label, value
    };
    const Case cases[] = {
        {3,
         {{1, "Begin", "0"},
          {2, "End", "2000"},
          {3, "Count", "40"},
          {6,
           "\xB5"
           "1",
           "105"},
          {7, "Error1 %", "6.8"},
          {8, "sigma1", "7.16"},
          {9, "Amp1", "22.3"},
          {10, "Stat2", ""},
          {11, "\xB5=Mean", "105"},
          {12, "Q50 \xB5m", "105"},
          {13, "Q25 \xB5m", "95"},
          {14, "Q75 \xB5m", "105"},
          {16, "QL \xB5m", "10"},
          {17, "QR \xB5m", "0"},
          {18, "QL %", "9.5"},
          {19, "QR %", "0.0"},
          {21, "QW %", "9.5"}}},
        {0,
         {{10, "peak2", "400.0"},
          {11,
           "\xB5"
           "2",
           "0.0"},
          {12, "Error2 %", "-"},
          {21, "mean [\xB5m]", "105.0"},
          {23, "error [%]", "9.5"},
          {24, "Q25[\xB5m]", "95.0"},
          {25, "Q75[\xB5m]", "105.0"},
          {26, "Delta R-L [\xB5m]", "-10.0"}}},
        {1,
         {{11, "My", "105.0"},
          {12, "SDn", "40.0"},
          {13, "ESD", "7.2"},
          {14, "ESD %", "6.8"},
          {16, "SEM", "1.1"},
          {22, "ESD L", "5.9"},
          {23, "ESD R", "5.9"},
          {24, "Q25[\xB5m]", ""}}},
        {2,
         {{10, "Area", "400.0"},
          {11, "FWHW \xB5m", "17"},
          {12, "FWHW %", "16"},
          {13, "UG \xB5m", "0"},
          {14, "OG \xB5m", "2000"},
          {16, "In %", "100.0"},
          {17, "Under %", "0.0"},
          {18, "Over %test", "0.0"},
          {24, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        g().rg_colgrid->SetItemIndex(c.layout);
        g().recalc_it();
        for (const auto& [row, label, value] : c.rows) {
            EXPECT_EQ(cell(0, row), label) << row;
            EXPECT_EQ(cell(1, row), value) << row;
        }
        EXPECT_EQ(cell(2, 3), "");  // a channel without data
    }
    // Row 5 and its like are the white heading rows.
    EXPECT_EQ(cell(0, 5), "peak1");
}

TEST_F(GaussWindow, ASourceWithoutParameterBlockIsEvaluated) {
    source(channel({{0, 4}, {9, 10}, {10, 20}, {11, 10}}, false), {}, {}, false);
    g().b_refreshClick();
    const stat_rec& s = g().ch(1).stat;
    EXPECT_EQ(s.count, 44);  // class 0 counts in the statistics ...
    // ... but not in the quantiles: 25 % of all 44 is reached at class 10, not at class 9.
    EXPECT_DOUBLE_EQ(s.q25, 105);
    EXPECT_DOUBLE_EQ(s.flaeche, 440);
}

TEST_F(GaussWindow, TheRangeControlsRestrictTheFit) {
    source(channel({{9, 10}, {10, 20}, {11, 10}, {30, 50}}), {}, {});
    g().b_refreshClick();
    EXPECT_EQ(g().ch(1).stat.count, 90);
    g().evp_range1->setvalue(2, 115);  // the handler runs: bounds inclusive
    EXPECT_DOUBLE_EQ(g().ch(1).bereich[1], 115);
    EXPECT_EQ(g().ch(1).gr.pktanz, 12);  // classes 0 to 11, the last on the bound
    EXPECT_DOUBLE_EQ(g().ch(1).gr.xa[12], 115);
    EXPECT_EQ(cell(1, 2), "115");
    EXPECT_DOUBLE_EQ(g().ch(1).curpos[1], 115);
    g().b_resetrangeClick();
    EXPECT_DOUBLE_EQ(g().ch(1).bereich[1], 2000);
    EXPECT_EQ(g().evp_range1->getvalue(2), 2000);
    EXPECT_EQ(g().ch(1).gr.pktanz, 200);
}

TEST_F(GaussWindow, AnExportedFileImportsAsTheDataSource) {
    source(channel({{9, 10}, {10, 20}, {11, 10}}), channel({{20, 7}}), channel({{30, 3.5f}}));
    g().cb_xshift->SetChecked(true);
    const std::string hst = dir.file("h.hst");
    ui::Responder::Push(ui::DialogAnswer::Value(dir.file("h.txt")));
    g().b_exportClick();
    const std::string text = readAll(hst);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "x1 ; y1 ; x2 ; y2\r\n");
    // Row 10: x of channel 3 as drawn (shifted right by 2.5), then the three counts.
    std::string row10 = text;
    for (int i = 0; i < 11; ++i) row10 = row10.substr(row10.find('\n') + 1);
    EXPECT_EQ(row10.substr(0, row10.find('\r')), "107.500 ; 20.000 ; 0.000 ; 0.000 ; ");

    ui::Responder::Push(ui::DialogAnswer::Value(hst));
    g().b_importClick();
    EXPECT_TRUE(impact);
    EXPECT_TRUE(g().cb_import->Checked());
    EXPECT_TRUE(g().cb_import->Enabled());
    EXPECT_FALSE(g().b_refresh->Enabled());
    EXPECT_EQ(imp_datanz, 200);
    EXPECT_EQ(g().ch(1).datanz, 200);
    EXPECT_FLOAT_EQ(g().ch(1).yh[10], 20);
    EXPECT_FLOAT_EQ(g().ch(2).yh[20], 7);
    EXPECT_FLOAT_EQ(g().ch(3).yh[30], 3.5f);
    EXPECT_FLOAT_EQ(g().ch(1).xw[10], 107.5f);
    EXPECT_EQ(g().ch(1).col, 0xFFFF00u);
    // Unchecking goes back to the program's source.
    g().cb_import->SetChecked(false);
    EXPECT_FALSE(impact);
    EXPECT_FALSE(g().cb_import->Enabled());
    EXPECT_TRUE(g().b_refresh->Enabled());
    EXPECT_EQ(imp_datanz, 0);
    EXPECT_FLOAT_EQ(g().ch(1).xw[10], 105);
    EXPECT_EQ(g().ch(1).col, 0x1000u);
}

TEST_F(GaussWindow, ImportReadsShortLinesAndRefusesLongFiles) {
    source(channel({{9, 10}}), {}, {});
    struct Case {
        std::string text;
        int rows;
        std::array<float, 4> last;
    };
    const Case cases[] = {
        {"x1 ; y1 ; x2 ; y2\r\n5.000 ; 2.000 ; \r\n15,5 ; 1 ; 2 ; 3 ; \r\n", 2, {15.5f, 1, 2, 3}},
        {"x1 ; y1 ; x2 ; y2\n5 ; 2\n", 1, {5, 2, 0, 0}},  // missing numbers read 0
        {"x1 ; y1 ; x2 ; y2\r\n", 1, {0, 0, 0, 0}},       // only the first line: one row of zeros
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeAll(dir.file("in.hst"), c.text);
        ASSERT_TRUE(g().import_hst(dir.file("in.hst")));
        ASSERT_EQ(imp_datanz, c.rows);
        const size_t i = size_t(c.rows - 1);
        EXPECT_EQ((std::array<float, 4>{imp_x[i], imp_y1[i], imp_y2[i], imp_y3[i]}), c.last);
    }
    std::string big = "x1 ; y1 ; x2 ; y2\r\n";
    for (int i = 0; i < imp_maxlines + 1; ++i) big += "1 ; 2 ; 3 ; 4 ; \r\n";
    writeAll(dir.file("big.hst"), big);
    ui::Responder::Push(ui::DialogAnswer::Value(dir.file("big.hst")));
    g().b_importClick();
    EXPECT_FALSE(impact);  // the source stays
    EXPECT_EQ(imp_datanz, 1);
    EXPECT_FLOAT_EQ(g().ch(1).yh[9], 10);
    ASSERT_NE(f_message, nullptr);
    EXPECT_NE(f_message->message.find("more than 10000 lines"), std::string::npos);
    // Exactly the limit is read.
    big = big.substr(0, big.size() - std::string("1 ; 2 ; 3 ; 4 ; \r\n").size());
    writeAll(dir.file("big.hst"), big);
    ASSERT_TRUE(g().import_hst(dir.file("big.hst")));
    EXPECT_EQ(imp_datanz, imp_maxlines);
    // Sizes beyond the histograms and counts no integer holds are unreadable: nothing is taken.
    for (const char* text :
         {"h\r\n1 ; 2 ; 3 ; 4 ; \r\n2 ; 2 ; 3 ; 4 ; \r\n2e9 ; 1 ; 1 ; 1 ; \r\n",
          "h\r\n1 ; 3e9 ; 3 ; 4 ; \r\n", "h\r\n-2001 ; 2 ; 3 ; 4 ; \r\n",
          "h\r\n5 ; 1 ; 2e9 ; 1 ; \r\n", "h\r\n5 ; 1 ; 1 ; 6e7 ; \r\n15 ; 1 ; 1 ; 6e7 ; \r\n"}) {
        SCOPED_TRACE(text);
        writeAll(dir.file("wild.hst"), text);
        EXPECT_FALSE(g().import_hst(dir.file("wild.hst")));
        EXPECT_EQ(imp_datanz, imp_maxlines);
        ASSERT_NE(f_message, nullptr);
        EXPECT_NE(f_message->message.find("out of range: " + dir.file("wild.hst")),
                  std::string::npos);
    }
}

TEST_F(GaussWindow, BarWidthFollowsThePlotAndFallsBackTo100) {
    source(channel({{9, 10}, {10, 20}}), {}, {});
    g().b_refreshClick();
    const ui::TRect area = g().scope->PlotArea();
    const double w = area.Right - area.Left;
    EXPECT_EQ(g().get_balkenwidth(), int32_t(std::nearbyint(w / (2000 / 10.0))));
    g().cb_xshift->SetChecked(true);
    EXPECT_EQ(g().get_balkenwidth(), int32_t(std::nearbyint(w / (2000 / 10.0 * 4))));
    g().scope->XAxis().SetRange(5, 5);  // no span: the width cannot be computed
    EXPECT_EQ(g().get_balkenwidth(), 100);
}

TEST_F(GaussWindow, ChoicesAreStoredButRangesAndShowBoxesStartAfresh) {
    g().rg_function->SetItemIndex(2);
    g().ev_mrprozwidth->setsingle(3, 40);
    g().evp_range1->setvalue(2, 500);
    g().cb_show2->SetChecked(false);
    gauss_free();
    gauss_create();
    EXPECT_EQ(g().rg_function->ItemIndex(), 2);
    EXPECT_EQ(g().ev_mrprozwidth->value(), 40);
    EXPECT_EQ(g().evp_range1->getvalue(2), 2000);
    EXPECT_TRUE(g().cb_show2->Checked());
}
