// The axis range frame through its edits, check boxes and keys, and its ini keys.
#include "RvIniFile.h"
#include "ScaleXY.h"
#include "frames_fixture.h"

namespace {

using Frames = FramesTest;
const std::string kRange =
    "Minimal value must be less than the maximal one. The current input values are:\r\n";
const std::string kEmpty = "The input of xmin/xmax/ymin/ymax can not be empty.";
const std::string kConvert = "Can not convert the input string to a floating number.";

void type(ui::TEdit& e, const std::string& text) {
    e.UserSetText(text);
}
void press(ui::TEdit& e, uint16_t key) {
    e.DoKeyDown(key, 0);
}

TEST_F(Frames, AxisRangeEdgeCasesThroughEditsAndKeys) {
    struct Case {
        const char* what;
        bool accept;                       // first accept 0..1000 and -2000..2000 with Enter
        bool xAuto;                        // check XAuto before typing
        std::array<const char*, 4> typed;  // nullptr: leave the edit
        uint16_t key;
        std::vector<std::string> shown;
        std::array<double, 4> accepted;  // XMin, XMax, YMin, YMax
        std::array<const char*, 4> texts;
    };
    const Case cases[] = {
        {"equal minimum and maximum",
         true,
         false,
         {"5", "5", nullptr, nullptr},
         ui::VK_RETURN,
         {kRange + "xmin = 5; xmax = 5"},
         {0, 1000, -2000, 2000},
         {"0", "1000", "-2000", "2000"}},
        {"minimum above maximum on Y",
         true,
         false,
         {nullptr, nullptr, "3", "-1.5"},
         ui::VK_TAB,
         {kRange + "ymin = 3; ymax = -1.5"},
         {0, 1000, -2000, 2000},
         {"0", "1000", "-2000", "2000"}},
        {"a lone minus is silent",
         true,
         false,
         {nullptr, nullptr, "-", "7"},
         ui::VK_RETURN,
         {},
         {0, 1000, -2000, 2000},
         {"0", "1000", "-", "7"}},
        {"then -5 is checked",
         true,
         false,
         {nullptr, nullptr, "-5", "7"},
         ui::VK_RETURN,
         {},
         {0, 1000, -5, 7},
         {"0", "1000", "-5", "7"}},
        {"auto X is not parsed, Y still is",
         true,
         true,
         {"abc", "x", "9", "1"},
         ui::VK_RETURN,
         {kRange + "ymin = 9; ymax = 1"},
         {0, 1000, -2000, 2000},
         {"abc", "x", "-2000", "2000"}},
        {"a conversion error keeps the text",
         true,
         false,
         {nullptr, "12a", nullptr, nullptr},
         ui::VK_RETURN,
         {kConvert},
         {0, 1000, -2000, 2000},
         {"0", "12a", "-2000", "2000"}},
        {"an empty edit puts back all four",
         true,
         false,
         {"10", "20", "30", ""},
         ui::VK_RETURN,
         {kEmpty},
         {0, 1000, -2000, 2000},
         {"0", "1000", "-2000", "2000"}},
        {"on first use the restore values are 0",
         false,
         false,
         {nullptr, "", nullptr, nullptr},
         ui::VK_TAB,
         {kEmpty},
         {0, 0, 0, 0},
         {"0", "0", "0", "0"}},
        {"decimals and exponents",
         true,
         false,
         {"-0.5", "2.5e3", nullptr, nullptr},
         ui::VK_RETURN,
         {},
         {-0.5, 2500, -2000, 2000},
         {"-0.5", "2.5e3", "-2000", "2000"}},
        {"letters and digits do not check",
         true,
         false,
         {"9", "1", nullptr, nullptr},
         'A',
         {},
         {0, 1000, -2000, 2000},
         {"9", "1", "-2000", "2000"}},
        {"nor does Escape",
         true,
         false,
         {"9", "1", nullptr, nullptr},
         ui::VK_ESCAPE,
         {},
         {0, 1000, -2000, 2000},
         {"9", "1", "-2000", "2000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFrameXYScale f(nullptr);
        ui::TEdit* edits[] = {&f.edtXMin, &f.edtXMax, &f.edtYMin, &f.edtYMax};
        if (c.accept) press(f.edtXMin, ui::VK_RETURN);
        if (c.xAuto) f.cbXAutoRange.SetChecked(true);
        EXPECT_EQ(f.edtXMin.ReadOnly(), c.xAuto);
        messages();
        // Read-only edits take no typing; a program (an ini load) may still write them.
        for (int i = 0; i < 4; ++i)
            if (c.typed[i])
                edits[i]->ReadOnly() ? edits[i]->SetText(c.typed[i]) : type(*edits[i], c.typed[i]);
        EXPECT_TRUE(messages().empty()) << "typing alone checks nothing";
        press(*edits[3], c.key);
        EXPECT_EQ(messages(), c.shown);
        EXPECT_EQ((std::array<double, 4>{f.XMin, f.XMax, f.YMin, f.YMax}), c.accepted);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(edits[i]->Text(), c.texts[i]) << i;
        EXPECT_EQ(f.XAuto, c.xAuto);
    }
}

TEST_F(Frames, AxisRangeAutoSwitchAndDefaults) {
    TFrameXYScale f(nullptr);
    EXPECT_EQ(f.IniFile, nullptr);
    EXPECT_TRUE(f.IniKey.empty() && f.IniSection.empty());
    EXPECT_EQ(f.edtXMax.Text(), "1000");
    EXPECT_EQ(f.edtYMin.Text(), "-2000");

    f.cbYAutoRange.Click();
    EXPECT_TRUE(f.YAuto);
    EXPECT_TRUE(f.edtYMin.ReadOnly() && f.edtYMax.ReadOnly());
    EXPECT_EQ(f.edtYMax.Color(), ui::clBtnFace);
    EXPECT_EQ(f.XMax, 1000) << "the switch runs the check, X is accepted";
    f.cbYAutoRange.Click();
    EXPECT_FALSE(f.YAuto || f.edtYMin.ReadOnly());
    EXPECT_EQ(f.edtYMax.Color(), ui::clWindow);
    EXPECT_EQ(f.YMin, -2000);

    f.SetDefaults(1.2, 2.7, -2.5, 0.9, -0.1, 7);
    EXPECT_TRUE(f.cbXAutoRange.Checked());
    EXPECT_FALSE(f.cbYAutoRange.Checked());
    EXPECT_EQ(f.edtXMin.Text(), "2");
    EXPECT_EQ(f.edtXMax.Text(), "-3");
    EXPECT_EQ(f.edtYMin.Text(), "-1");
    EXPECT_EQ(f.edtYMax.Text(), "7");
    EXPECT_TRUE(messages().empty()) << "X is automatic; Y -1..7 is accepted silently";
}

TEST_F(Frames, AxisRangeIniKeysInTheirOrders) {
    TRvIniFile ini(nullptr);
    ini.SetFileName(file("Plovkit.ini"));
    TFrameXYScale f(nullptr);
    f.ReadIni();
    f.WriteIni();
    EXPECT_FALSE(std::filesystem::exists(file("Plovkit.ini")))
        << "without an ini file nothing happens";
    EXPECT_FALSE(std::filesystem::exists(file("default.ini")));

    f.IniFile = &ini;
    f.IniSection = "Diagram1";
    f.IniKey = "XYScale0";
    f.edtXMin.SetText("-0.5");
    f.WriteIni();
    EXPECT_EQ(slurp(file("Plovkit.ini")),
              "[Diagram1]\r\nXYScale0.XMin=-0.5\r\nXYScale0.XMax=1000\r\nXYScale0.XAuto=0\r\n"
              "XYScale0.YMin=-2000\r\nXYScale0.YMax=2000\r\nXYScale0.YAuto=0\r\n");

    // Read order, seen through the controls' events.
    std::vector<std::string> order;
    for (ui::TEdit* e : {&f.edtXMin, &f.edtXMax, &f.edtYMin, &f.edtYMax})
        e->OnChange = [&order](ui::TObject* s) {
            order.push_back(static_cast<ui::TEdit*>(s)->Name());
        };
    f.cbXAutoRange.OnClick = [&order](ui::TObject*) { order.push_back("cbXAutoRange"); };
    f.cbYAutoRange.OnClick = [&order](ui::TObject*) { order.push_back("cbYAutoRange"); };
    int k = 0;
    for (const char* key : {"XAuto", "XMin", "XMax", "YAuto", "YMin", "YMax"})
        ini.WriteFloat("Diagram1", std::string("XYScale0.") + key,
                       ++k);  // each differs from what is shown
    f.ReadIni();
    EXPECT_EQ(order, (std::vector<std::string>{"cbXAutoRange", "edtXMin", "edtXMax", "cbYAutoRange",
                                               "edtYMin", "edtYMax", "edtXMin"}))
        << "each value fires its event, then the owner's change handler once more for the loaded "
           "whole";

    // Missing keys give the defaults.
    TFrameXYScale g(nullptr);
    g.IniFile = &ini;
    g.IniSection = "Diagram2";
    g.IniKey = "XYScale1";
    g.SetDefaults(0, 10, 20, 1, 30, 40);
    g.edtXMin.SetText("999");
    g.ReadIni();
    EXPECT_EQ(g.edtXMin.Text(), "10");
    EXPECT_EQ(g.edtYMax.Text(), "40");
    EXPECT_TRUE(g.cbYAutoRange.Checked());
    EXPECT_EQ(g.XMin, 10);
    EXPECT_EQ(g.XMax, 20);

    // A non-number fails the write there; the keys before it stay written.
    g.IniSection = "Diagram3";
    g.edtXMax.SetText("ten");
    EXPECT_THROW(g.WriteIni(), std::invalid_argument);
    EXPECT_EQ(ini.ReadString("Diagram3", "XYScale1.XMin", ""), "10");
    EXPECT_EQ(ini.ReadString("Diagram3", "XYScale1.XAuto", "none"), "none");
    EXPECT_FALSE(std::filesystem::exists(file("default.ini")));
}

TEST_F(Frames, AStoredRangeBeyondTheShownOneLoadsAsStored) {
    TRvIniFile ini(nullptr);
    ini.SetFileName(file("Plovkit.ini"));
    ini.WriteFloat("Diagram1", "XYScale0.XMin", 1500);
    ini.WriteFloat("Diagram1", "XYScale0.XMax", 3000);
    ini.WriteFloat("Diagram1", "XYScale0.YMin", -9000);
    ini.WriteFloat("Diagram1", "XYScale0.YMax", -8000);
    TFrameXYScale f(nullptr);
    // Bound as an owner binds it: every change checks.
    for (ui::TEdit* e : {&f.edtXMin, &f.edtXMax, &f.edtYMin, &f.edtYMax})
        e->OnChange = [&f](ui::TObject* s) { f.MinMaxChange(s); };
    press(f.edtXMin, ui::VK_RETURN);
    f.IniFile = &ini;
    f.IniSection = "Diagram1";
    f.IniKey = "XYScale0";
    messages();
    f.ReadIni();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ((std::array<double, 4>{f.XMin, f.XMax, f.YMin, f.YMax}),
              (std::array<double, 4>{1500, 3000, -9000, -8000}));
    EXPECT_EQ(f.edtXMin.Text(), "1500");
}

TEST_F(Frames, TheFramesOwnRestoresDoNotReenterTheCheck) {
    TFrameXYScale f(nullptr);
    int checks = 0;
    for (ui::TEdit* e : {&f.edtXMin, &f.edtXMax, &f.edtYMin, &f.edtYMax})
        e->OnChange = [&](ui::TObject* s) {
            ++checks;
            f.MinMaxChange(s);
        };
    press(f.edtXMin, ui::VK_RETURN);
    type(f.edtXMax, "-7");  // -> 0 >= -7: refused, X restored to 0..1000
    EXPECT_EQ(messages(), (std::vector<std::string>{kRange + "xmin = 0; xmax = -7"}));
    EXPECT_EQ(f.edtXMax.Text(), "1000");
    EXPECT_EQ(f.XMax, 1000);
    EXPECT_EQ(checks, 2)
        << "the typed change and the restore of the maximum (the minimum is unchanged)";
}

}  // namespace
