// The scope frame: settings from and to the ini file, the plot modes, the channels and the data
// export (under a locale whose decimal separator is a comma).
#include <clocale>
#include <cstdlib>

#include "RvIniFile.h"
#include "ScopeBase.h"
#include "frames_fixture.h"

namespace {

class Scope : public FramesTest {
  protected:
    void SetUp() override {
        FramesTest::SetUp();
        ini.SetFileName(file("Plovkit.ini"));
    }
    // A frame as the diagram window sets it up.
    void bind(TScopeBase& f, const std::string& section = "Diagram1") {
        f.SetIniFile(&ini);
        f.SetIniSection(section);
    }
    TRvIniFile ini{nullptr};
};

TEST_F(Scope, ConstructionTouchesNoFileAndLeavesSrAtOne) {
    TScopeBase f(nullptr);
    EXPECT_EQ(f.NameDescription, "FrameScopeBase");
    EXPECT_EQ(f.SR, 1);
    EXPECT_EQ(f.PlotMode, 0);
    EXPECT_EQ(f.ChannelCount(), 5);
    EXPECT_EQ(f.IniFile, nullptr);
    EXPECT_EQ(f.XYScale.IniFile, nullptr);
    EXPECT_TRUE(f.Scope.XAxis().AutoScale());
    EXPECT_EQ(f.Scope.XAxis().Max(), 1024);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(f.Scope.Channels(i).Visible()) << i;
    EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "no default.ini in the current folder";
    // Without an ini file the settings operations do nothing.
    f.WriteIni();
    f.ReadIni();
    f.SetPlotMode(2);
    EXPECT_EQ(f.PlotMode, 2);
    EXPECT_EQ(f.SR, 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(Scope, AnEmptySectionGivesTheDefaults) {
    TScopeBase f(nullptr);
    bind(f);
    f.ReadIni();
    f.ApplyXYScale();
    EXPECT_TRUE(f.GridOnOff.Checked());
    EXPECT_TRUE(f.Scope.XAxis().GridVisible() && f.Scope.YAxis().ZeroLineVisible());
    const ui::TColor colors[] = {16711680, 255, 65280, -16777203, 16711935};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.ChannelBox(i).Checked(), i == 0) << i;
        EXPECT_EQ(f.Scope.Channels(i).Visible(), i == 0) << i;
        EXPECT_EQ(f.ChannelBox(i).Font().Color(), colors[i]) << i;
    }
    EXPECT_EQ(f.PlotMode, 0);
    EXPECT_EQ(
        (std::array<double, 4>{f.XYScale.XMin, f.XYScale.XMax, f.XYScale.YMin, f.XYScale.YMax}),
        (std::array<double, 4>{0, 1000, -2000, 2000}));
    EXPECT_FALSE(f.XYScale.XAuto || f.XYScale.YAuto);
    EXPECT_FALSE(f.Scope.XAxis().AutoScale());
    EXPECT_EQ(f.Scope.XAxis().Max(), 1000);
    EXPECT_EQ(f.Scope.YAxis().Min(), -2000);
    EXPECT_EQ(f.SR, 0.04);
    EXPECT_TRUE(messages().empty());

    // Colours and the plot mode are cut toward zero; written back as numbers.
    ini.WriteString("Diagram2", "ColorCh1", "255.9");
    ini.WriteString("Diagram2", "ColorCh3", "-16777203.7");
    ini.WriteString("Diagram2", "PlotMode", "1.8");
    ini.WriteString("Diagram2", "GridOnOff", "0");
    TScopeBase g(nullptr);
    bind(g, "Diagram2");
    g.ReadIni();
    EXPECT_EQ(g.CheckBoxCh1.Font().Color(), 255);
    EXPECT_EQ(g.CheckBoxCh3.Font().Color(), -16777203);
    EXPECT_EQ(g.PlotMode, 1);
    EXPECT_FALSE(g.GridOnOff.Checked());
    g.ExportDataPath = "exports";
    g.WriteIni();
    EXPECT_EQ(ini.ReadString("Diagram2", "ColorCh3", ""), "-16777203");
    EXPECT_EQ(ini.ReadString("Diagram2", "VisibleCh0", ""), "1");
    EXPECT_EQ(ini.ReadString("Diagram2", "ExportDataPath", ""), "exports");
    EXPECT_EQ(ini.ReadString("Diagram2", "XYScale1.XMax", ""), "1000");
    EXPECT_EQ(ini.ReadString("Diagram2", "SamplingRate", ""), "0.04");

    // Values no integer holds read as unreadable: the defaults.
    ini.WriteString("Diagram3", "ColorCh1", "9.9e300");
    ini.WriteString("Diagram3", "ColorCh2", "-3e9");
    ini.WriteString("Diagram3", "PlotMode", "1e20");
    TScopeBase h(nullptr);
    bind(h, "Diagram3");
    h.ReadIni();
    EXPECT_EQ(h.CheckBoxCh1.Font().Color(), f.CheckBoxCh1.Font().Color());
    EXPECT_EQ(h.CheckBoxCh2.Font().Color(), f.CheckBoxCh2.Font().Color());
    EXPECT_EQ(h.PlotMode, 0);
}

TEST_F(Scope, PlotModeRoundTrip) {
    ini.WriteFloat("Diagram1", "XYScale1.XMin", 1500);
    ini.WriteFloat("Diagram1", "XYScale1.XMax", 3000);
    ini.WriteFloat("Diagram1", "XYScale1.YAuto", 1);
    TScopeBase f(nullptr);
    bind(f);
    f.XYScale.edtXMin.UserSetText("-10");
    f.XYScale.edtYMax.UserSetText("50");
    f.SR = 0.025;
    f.SetPlotMode(1);
    EXPECT_EQ(ini.ReadString("Diagram1", "XYScale0.XMin", ""), "-10");
    EXPECT_EQ(ini.ReadString("Diagram1", "XYScale0.YMax", ""), "50");
    EXPECT_EQ(ini.ReadString("Diagram1", "SamplingRate", ""), "0.025") << "one key for all modes";
    EXPECT_EQ(f.SR, 0.025);
    f.ApplyXYScale();
    EXPECT_EQ(f.XYScale.XMin, 1500) << "a stored range beyond the shown one comes back as stored";
    EXPECT_EQ(f.Scope.XAxis().Min(), 1500);
    EXPECT_EQ(f.Scope.XAxis().Max(), 3000);
    EXPECT_TRUE(f.XYScale.YAuto && f.Scope.YAxis().AutoScale());
    f.SetPlotMode(0);
    f.ApplyXYScale();
    EXPECT_EQ(f.XYScale.edtXMin.Text(), "-10");
    EXPECT_EQ(f.XYScale.edtYMax.Text(), "50");
    EXPECT_EQ(f.Scope.XAxis().Min(), -10);
    EXPECT_EQ(f.Scope.YAxis().Max(), 50);
    EXPECT_FALSE(f.Scope.YAxis().AutoScale());
    EXPECT_TRUE(messages().empty());
}

TEST_F(Scope, PlotChannelReadsEveryTypeCode) {
    TScopeBase f(nullptr);
    const int16_t i16[] = {-3, 7};
    const uint16_t u16[] = {65535, 2};
    const int32_t i32[] = {-100000, 5};
    const uint32_t u32[] = {4000000000u, 9};
    const float f32[] = {0.5f, -1.25f};
    const double f64[] = {1e-9, 3};
    struct Case {
        int32_t type;
        const void* data;
        std::vector<double> expect;  // empty: the data stay as they were
    };
    const Case cases[] = {{3, i16, {-3, 7}},  {4, u16, {65535, 2}},   {5, i32, {-100000, 5}},
                          {6, u32, {4e9, 9}}, {7, f32, {0.5, -1.25}}, {9, f64, {1e-9, 3}},
                          {2, u16, {}},       {8, f64, {}},           {14, f64, {}}};
    const double before[] = {42, 43};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        f.Scope.Channels(3).SetXYData(before, before, 2);
        f.ConfigChannel(3, {"x", ui::clBlack, false});
        f.PlotChannel(3, "Channel3", ui::clNavy, c.data, c.data, 2, c.type);
        EXPECT_EQ(f.Scope.Channels(3).Name(), "Channel3");
        EXPECT_EQ(f.Scope.Channels(3).Color(), ui::clNavy);
        EXPECT_TRUE(f.Scope.Channels(3).Visible());
        EXPECT_EQ(f.CheckBoxCh3.Caption(), "Channel3");
        EXPECT_EQ(f.CheckBoxCh3.Hint(), "Channel3");
        EXPECT_EQ(f.CheckBoxCh3.Font().Color(), ui::clNavy);
        const std::vector<double> want = c.expect.empty() ? std::vector<double>{42, 43} : c.expect;
        ASSERT_EQ(f.Scope.Channels(3).Count(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(f.Scope.Channels(3).XAt(k), want[k]);
            EXPECT_EQ(f.Scope.Channels(3).YAt(k), want[k]);
        }
    }
    // An index beyond the last channel does nothing.
    f.PlotChannel(5, "none", ui::clRed, f64, f64, 2, 9);
    f.ConfigChannel(7, {"none", ui::clRed, true});
    EXPECT_EQ(f.Scope.ChannelCount(), 5);
}

TEST_F(Scope, ChannelCheckBoxesAndStatusText) {
    TScopeBase f(nullptr);
    struct Case {
        int index;
        bool show;
        std::array<int, 5> widths;
    };
    const Case cases[] = {{-1, false, {0, 0, 0, 0, 0}},     {2, true, {0, 0, 60, 0, 0}},
                          {5, true, {0, 0, 60, 0, 0}},      {-2, true, {0, 0, 60, 0, 0}},
                          {-1, true, {60, 60, 60, 60, 60}}, {4, false, {60, 60, 60, 60, 0}}};
    for (const Case& c : cases) {
        f.ShowChannelCheckBox(c.index, c.show);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(f.ChannelBox(i).Width(), c.widths[size_t(i)]) << c.index << " " << i;
            EXPECT_TRUE(f.ChannelBox(i).Visible());
        }
    }
    f.CheckBoxCh2.Click();
    EXPECT_FALSE(f.CheckBoxCh2.Checked());
    EXPECT_FALSE(f.Scope.Channels(2).Visible());
    EXPECT_TRUE(f.Scope.Channels(1).Visible());
    f.DisplayStatusText("Frame 12");
    EXPECT_EQ(f.StatusBar.Panels(0).Text(), "<FONT face=\"Segoe UI\" size=\"11\">Frame 12</FONT>");
}

TEST_F(Scope, XLabelsFollowTheScaleFactor) {
    TScopeBase f(nullptr);
    struct Case {
        double sample, sr;
        const char* label;
    };
    const Case cases[] = {
        {250, 0.04, "10"},  {0, 123.456, "0"},         {0, 0.04, "0"},
        {3, 0.5, "2"},      {-3, 0.5, "-1"},           {1000, 1, "1000"},
        {512, 40, "20480"}, {99999999, 1, "99999999"}, {123456789, 1, "1.2345679E8"}};
    for (const Case& c : cases) {
        f.SR = c.sr;
        std::string label = "?";
        f.ScopeXAxisCustomLabel(&f.Scope, c.sample, label);
        EXPECT_EQ(label, c.label) << c.sample << " x " << c.sr;
        EXPECT_EQ(f.Scope.XAxis().TickLabel(c.sample), c.label)
            << "the scope's own axis asks the frame";
    }
}

// The data export runs under a locale with a decimal comma, made for the test.
class ScopeExport : public Scope {
  protected:
    static void SetUpTestSuite() {
        localeDir_ = std::filesystem::temp_directory_path() /
                     ("plovkit_locale_" + std::to_string(::getpid()));
        std::filesystem::create_directories(localeDir_);
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 " + (localeDir_ / "de_DE.UTF-8").string() + " 2>/dev/null";
        localeMade_ = std::system(cmd.c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(localeDir_); }
    void SetUp() override {
        Scope::SetUp();
        ASSERT_TRUE(localeMade_) << "localedef failed (package locales)";
        setenv("LOCPATH", localeDir_.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        Scope::TearDown();
    }
    // The one data file the export wrote, and the box that named it.
    std::string exported() {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(exportDir()))
            files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        if (files.empty()) return {};
        const std::string name = files[0].filename().string();
        EXPECT_TRUE(name.starts_with("Data_Diagram1_") && name.ends_with(".txt")) << name;
        EXPECT_EQ(name.size(), std::string("Data_Diagram1_2024-05-17_14-03-09-042.txt").size())
            << name;
        EXPECT_EQ(messages(), (std::vector<std::string>{"Saved data to:\r\n" + files[0].string()}));
        std::string text = slurp(files[0].string());
        std::filesystem::remove(files[0]);
        return text;
    }
    std::string exportDir() const { return dir_ + "/exports"; }
    static inline std::filesystem::path localeDir_;
    static inline bool localeMade_ = false;
};

TEST_F(ScopeExport, ThousandPointsOfFiveChannels) {
    TScopeBase f(nullptr);
    f.SetIniSection("Diagram1");
    std::filesystem::create_directories(exportDir());
    f.ExportDataPath = exportDir();
    std::vector<double> x(1000), y(1000);
    for (int j = 0; j < 1000; ++j) x[size_t(j)] = j * 0.04, y[size_t(j)] = 2048.5 + j;
    for (int c = 0; c < 5; ++c) {
        std::vector<double> yc(y.begin(), y.begin() + (c == 4 ? 10 : 1000));
        for (double& v : yc) v += c;
        std::vector<double> xc(x.begin(), x.begin() + static_cast<long>(yc.size()));
        f.Scope.Channels(c).SetXYData(xc, yc);
    }
    f.btnSaveCurrentDataClick(&f.btnSaveCurrentData);
    const std::string text = exported();
    std::vector<std::string> lines;
    for (size_t p = 0; p < text.size();) {
        size_t e = text.find("\r\n", p);
        ASSERT_NE(e, std::string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines[0], "x;y[0];y[1];y[2];y[3];y[4];");
    for (const std::string& l : lines) EXPECT_EQ(l.back(), ';');
    EXPECT_EQ(lines[1], "0;2048.5;2049.5;2050.5;2051.5;2052.5;");
    EXPECT_EQ(lines[26], "1;2073.5;2074.5;2075.5;2076.5;0;");
    EXPECT_EQ(lines[11], "0.4;2058.5;2059.5;2060.5;2061.5;0;") << "a shorter channel gives zeros";
    EXPECT_EQ(lines[1000], "39.96;3047.5;3048.5;3049.5;3050.5;0;");
    EXPECT_EQ(text.find(','), std::string::npos);
}

TEST_F(ScopeExport, EmptyChannelZeroAndAnUnopenableFile) {
    TScopeBase f(nullptr);
    f.SetIniSection("Diagram1");
    std::filesystem::create_directories(exportDir());
    f.ExportDataPath = exportDir();
    const double v[] = {1, 2, 3};
    f.Scope.Channels(1).SetXYData(v, v, 3);
    f.btnSaveCurrentDataClick(nullptr);
    EXPECT_EQ(exported(), "x;y[0];y[1];y[2];y[3];y[4];\r\n");

    f.ExportDataPath = dir_ + "/missing";
    f.btnSaveCurrentDataClick(nullptr);
    auto shown = dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "Open file for axporting data to ascii file failed!");
    EXPECT_EQ(shown[0].request.type, ui::mtError);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

TEST_F(Scope, PictureSaveWithoutAViewFailsClearly) {
    TScopeBase f(nullptr);
    saveAs = file("shot.png");
    f.btnSaveScreenshotClick(&f.btnSaveScreenshot);
    auto shown = dialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.kind, ui::DialogKind::SaveFile);
    EXPECT_EQ(shown[1].request.type, ui::mtError);
    EXPECT_EQ(shown[1].request.text, "The picture cannot be saved: no plot is shown.");
    EXPECT_FALSE(std::filesystem::exists(saveAs));
}

}  // namespace
