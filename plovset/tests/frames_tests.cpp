// The older build's axis range frame, scope frame and about box, headless, with real settings
// files in the test's folder.
#include <optional>

#include "AboutDlg.h"
#include "Globalvariables.h"
#include "RvIniFile.h"
#include "ScaleXY.h"
#include "ScopeBase.h"
#include "frames_fixture.h"

namespace {

using Frames = FramesTest;
const std::string kRange =
    "The minimal value must be less than the maximal one. The current input values are:\r\n";
const std::string kConvert = "Can not convert the input string to a floating number.";

std::array<std::string, 4> texts(TFrameXYScale& f) {
    return {f.edtXMin.Text(), f.edtXMax.Text(), f.edtYMin.Text(), f.edtYMax.Text()};
}
std::array<double, 4> limits(const TFrameXYScale& f) {
    return {f.XMin, f.XMax, f.YMin, f.YMax};
}

TEST_F(Frames, AFreshFrameAndAReadingWithoutKeys) {
    TFrameXYScale f(nullptr);
    EXPECT_EQ(texts(f), (std::array<std::string, 4>{"-2000", "2000", "-2000", "2000"}));
    EXPECT_FALSE(f.cbXAutoRange.Checked());
    EXPECT_FALSE(f.cbYAutoRange.Checked());
    EXPECT_EQ(limits(f), (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_EQ(f.IniFile, nullptr);
    EXPECT_EQ(f.IniSection, "");
    EXPECT_EQ(f.IniKey, "");
    f.ReadIni();  // no settings file: nothing
    EXPECT_EQ(texts(f)[0], "-2000");

    TRvIniFile ini(nullptr);
    ini.SetFileName(file("Plovset.ini"));
    f.IniFile = &ini;
    f.IniSection = "Diagram1";
    f.IniKey = "XYScale0";
    f.ReadIni();
    EXPECT_TRUE(f.cbXAutoRange.Checked());
    EXPECT_TRUE(f.cbYAutoRange.Checked());
    EXPECT_EQ(texts(f), (std::array<std::string, 4>{"0", "1024", "-2000", "2000"}));
    EXPECT_TRUE(messages().empty());

    // A stored range comes back; the limits are checked as one unit after the reading.
    f.edtXMax.SetText("512");
    f.WriteIni();
    TFrameXYScale g(nullptr);
    g.IniFile = &ini;
    g.IniSection = "Diagram1";
    g.IniKey = "XYScale0";
    g.ReadIni();
    EXPECT_EQ(texts(g), (std::array<std::string, 4>{"0", "512", "-2000", "2000"}));
    EXPECT_EQ(limits(g), (std::array<double, 4>{0, 512, -2000, 2000}));
}

TEST_F(Frames, TheFourLimitsAreCheckedAsOneUnit) {
    // Each step writes its texts, then one check runs through the edits' change handler.
    struct Step {
        const char* what;
        bool xAuto;
        std::array<const char*, 4> texts;  // nullptr: leave the edit
        std::optional<std::string> shown;  // the last message of the step
        std::array<double, 4> stored;
    };
    const Step steps[] = {
        {"a lone minus first is silent", false, {"-", nullptr, nullptr, nullptr}, {}, {0, 0, 0, 0}},
        {"an emptied edit", false, {"", nullptr, nullptr, nullptr}, kConvert, {0, 0, 0, 0}},
        {"then a valid unit",
         false,
         {"-5", nullptr, nullptr, nullptr},
         {},
         {-5, 2000, -2000, 2000}},
        {"X automatic with X 5 and 3, then a Y edit",
         true,
         {"5", "3", nullptr, "100"},
         kRange + "xmin = 5; xmax = 3\r\nymin = -2000; ymax = 100",
         {-5, 2000, -2000, 2000}},
        {"a valid X with Y min equal to Y max",
         false,
         {"1", "3", "7", "7"},
         kRange + "xmin = 1; xmax = 3\r\nymin = 7; ymax = 7",
         {-5, 2000, -2000, 2000}},
        {"correcting the one wrong edit stores all four",
         false,
         {nullptr, nullptr, nullptr, "9"},
         {},
         {1, 3, 7, 9}},
    };
    TFrameXYScale f(nullptr);
    ui::TEdit* edits[] = {&f.edtXMin, &f.edtXMax, &f.edtYMin, &f.edtYMax};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (size_t i = 0; i < 4; ++i)
            if (s.texts[i]) edits[i]->SetText(s.texts[i]);
        if (f.cbXAutoRange.Checked() != s.xAuto) {
            f.cbXAutoRange.SetChecked(s.xAuto);
            f.cbXAutoRangeClick(&f.cbXAutoRange);
        }
        f.MinMaxChange(edits[3]);
        const auto shown = messages();
        if (s.shown) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), *s.shown);
        } else {
            EXPECT_TRUE(shown.empty()) << shown.front();
        }
        EXPECT_EQ(limits(f), s.stored);
        for (size_t i = 0; i < 4; ++i) {
            if (s.texts[i]) {
                EXPECT_EQ(edits[i]->Text(), s.texts[i]) << i;  // kept as written
            }
        }
        EXPECT_EQ(f.XAuto, s.xAuto);
    }
}

TEST_F(Frames, ACommaSeparatorConverts) {
    struct Restore {
        char old = Globalvariables::DecimalSeparator.load();
        ~Restore() { Globalvariables::DecimalSeparator.store(old); }
    } restore;
    Globalvariables::DecimalSeparator.store(',');
    TFrameXYScale f(nullptr);
    f.edtXMin.SetText("1,5");
    f.CheckAndApplyRange();
    EXPECT_EQ(f.XMin, 1.5);
    EXPECT_TRUE(messages().empty());
    f.edtXMin.SetText("2.5");  // not the separator in use
    f.CheckAndApplyRange();
    EXPECT_EQ(messages(), std::vector<std::string>{kConvert});
    EXPECT_EQ(f.XMin, 1.5);
}

TEST_F(Frames, TheScopeFramesChannelTwoStartsClearedAndFollowsTheSettings) {
    TRvIniFile ini(nullptr);
    ini.SetFileName(file("Plovset.ini"));
    {
        TScopeBase f(nullptr);
        EXPECT_TRUE(f.ChannelBox(0).Checked());
        EXPECT_TRUE(f.ChannelBox(1).Checked());
        EXPECT_FALSE(f.ChannelBox(2).Checked());
        EXPECT_FALSE(f.ChannelBox(3).Checked());
        EXPECT_EQ(f.ChannelBox(2).Caption(), "Ch2");
        EXPECT_EQ(f.ChannelBox(2).Hint(), "original REF signal");
        f.SetIniFile(&ini);
        f.SetIniSection("Diagram1");
        f.ReadIni();
        EXPECT_FALSE(f.ChannelBox(2).Checked());
    }
    ini.WriteFloat("Diagram1", "VisibleCh2", 1);
    TScopeBase f(nullptr);
    f.SetIniFile(&ini);
    f.SetIniSection("Diagram1");
    f.ReadIni();
    EXPECT_TRUE(f.ChannelBox(2).Checked());
}

TEST_F(Frames, TheAboutBoxListsSevenModulesTheConversionLibraryFirst) {
    TFormAbout a(nullptr);
    std::vector<std::string> l;
    for (int i = 0; i < a.Memo.Lines().Count(); ++i) l.push_back(a.Memo.Lines()[i]);
    ASSERT_GE(l.size(), 11u);
    EXPECT_EQ(l[0], "Plovkit - Morva Doppler Software Development Kit");
    EXPECT_EQ(l[2], "Modules:");
    const char* names[] = {"libVexDopplerConvert.so",
                           "libPlovset.so",
                           "libLinkvex.so",
                           "libRunvel.so",
                           "libNumvex.so",
                           "libRawvo.so",
                           "libToolwen.so"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(l[3 + i].rfind(std::string(names[i]) + " - Release ", 0), 0u) << l[3 + i];
        EXPECT_NE(l[3 + i].find(" Build "), std::string::npos) << l[3 + i];
    }
    EXPECT_EQ(l[10], "");
    for (const std::string& line : l) EXPECT_EQ(line.find("libPlovkit.so"), std::string::npos);
    for (size_t i : {3, 4}) EXPECT_NE(l[i].find(" - Release 1."), std::string::npos) << l[i];
}

}  // namespace
