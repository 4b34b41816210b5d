// The ini file, edit and spin edit components on their own, over real ini files, and the grid
// window on its own.
#include <fstream>

#include "RvAdvSpinEdit.h"
#include "RvEdit.h"
#include "RvGrid.h"
#include "RvIniFile.h"
#include "frames_fixture.h"

namespace {

class Components : public FramesTest {
  protected:
    std::string file(const std::string& name, const std::string& text) {
        const std::string p = dir_ + "/" + name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Message texts shown since the last call.
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        const auto all = ui::Responder::Shown();
        for (size_t i = seen_; i < all.size(); ++i) {
            EXPECT_EQ(all[i].request.type, ui::mtWarning);
            out.push_back(all[i].request.text);
        }
        seen_ = all.size();
        return out;
    }
    static void enter(TRvEdit& e, const std::string& text) {
        e.SetText(text);
        uint16_t key = ui::VK_RETURN;
        e.DoKeyDown(key, 0);
    }
};

}  // namespace

TEST_F(Components, EditReadsItsModeAndContentFromTwoKeys) {
    TRvIniFile ini(nullptr);
    EXPECT_EQ(ini.FileName(), "default.ini");
    ini.SetFileName(
        file("a.ini", "[S]\nnum.Numeric=1\nnum.Value=2.5\ntxt.Numeric=0\ntxt.Value=KLV 7 \n"));
    TRvEdit e(nullptr);
    EXPECT_EQ(e.IniKey(), "Morva_Edit_Component");
    EXPECT_EQ(e.Text(), "0");
    e.SetRvIniFile(&ini);
    e.SetIniSection("S");
    e.SetIniKey("none");
    e.SetNumeric(true);
    e.SetText("x");
    e.ReadIni();  // neither key: text mode, text 0
    EXPECT_FALSE(e.Numeric());
    EXPECT_EQ(e.Text(), "0");
    e.SetIniKey("num");
    e.ReadIni();
    EXPECT_TRUE(e.Numeric());
    EXPECT_EQ(e.Value(), 2.5);
    EXPECT_EQ(e.Text(), "2.5");
    e.SetIniKey("txt");
    e.ReadIni();
    EXPECT_FALSE(e.Numeric());
    EXPECT_EQ(e.Text(), "KLV 7");  // the ini routines trim the value

    // Assigned properties act on nothing; typing changes only the text.
    e.SetIniKey("num");
    e.ReadIni();
    e.SetValue(9);
    EXPECT_EQ(e.Text(), "2.5");
    e.SetText("7");
    EXPECT_EQ(e.Value(), 9);
    e.WriteIni();
    EXPECT_EQ(e.Value(), 7);
    EXPECT_EQ(ini.ReadFloat("S", "num.Value", -1), 7);
    EXPECT_EQ(ini.ReadFloat("S", "num.Numeric", -1), 1);
    // A text that is no number: the mode key is written, the value key and Value stay.
    e.SetText("seven");
    EXPECT_THROW(e.WriteIni(), std::invalid_argument);
    EXPECT_EQ(e.Value(), 7);
    EXPECT_EQ(ini.ReadFloat("S", "num.Value", -1), 7);
}

TEST_F(Components, EditConfirmsRoundsAndClampsOnEnter) {
    TRvEdit e(nullptr);
    e.SetIniKey("Board_Parameter_SN");
    e.SetNumeric(true);
    std::vector<std::string> order;
    e.OnKeyDown = [&](ui::TObject*, uint16_t&, ui::TShiftState) { order.push_back(e.Text()); };
    struct Case {
        double step;
        const char* typed;
        double value;
        const char* text;
        bool warns;
    };
    const Case cases[] = {
        {0.5, "12.3", 12.5, "12.5", false},
        {0.5, "12.2", 12, "12", false},
        {1, "10000.4", 10000, "10000", false},
        {1, "10000.6", 10000, "10000", true},
        {1, "-3", 0, "0", true},
        {1, "-2.5", 0, "0", true},
        {1, "2.5", 3, "3", false},
        {1, "4,5", 5, "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        e.SetStepValue(c.step);
        enter(e, c.typed);
        EXPECT_EQ(e.Value(), c.value);
        EXPECT_EQ(e.Text(), c.text);
        // The form's key handler runs after the text was confirmed.
        EXPECT_EQ(order.back(), c.text);
        const auto w = warnings();
        if (c.warns)
            EXPECT_EQ(w, std::vector<std::string>{
                             "Board_Parameter_SN: Input value expired range [0-10000]"});
        else
            EXPECT_TRUE(w.empty());
    }
    // Crossed bounds: the lower one wins.
    e.SetMinValue(10);
    e.SetMaxValue(5);
    enter(e, "7");
    EXPECT_EQ(e.Value(), 10);
    warnings();
    // A text that is no number stops at the conversion; Value and text stay.
    e.SetMinValue(0);
    e.SetMaxValue(100);
    e.SetText("abc");
    EXPECT_THROW(e.UpdateValue(), std::invalid_argument);
    EXPECT_EQ(e.Value(), 10);
    EXPECT_EQ(e.Text(), "abc");
    // Other keys leave the text alone.
    uint16_t key = 'A';
    e.DoKeyDown(key, 0);
    EXPECT_EQ(e.Text(), "abc");

    // Text mode: the length limit.
    e.SetNumeric(false);
    e.SetMaxTextSize(8);
    enter(e, "0123456789");
    EXPECT_EQ(e.Text(), "01234567");
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "Board_Parameter_SN: Input text expired the maximal length 8"});
    enter(e, "abcdefgh");
    EXPECT_EQ(e.Text(), "abcdefgh");
    EXPECT_TRUE(warnings().empty());
    e.SetMaxTextSize(0);
    key = ui::VK_TAB;
    e.DoKeyDown(key, 0);
    EXPECT_EQ(e.Text(), "");
    warnings();
}

TEST_F(Components, SpinEditAndFileSwitches) {
    TRvAdvSpinEdit s(nullptr);
    s.SetIniSection("HardwareParameter");
    s.SetIniKey("PRF_Time");
    s.SetStdValue(12.5f);
    s.SetMinFloatValue(0);
    s.SetMaxFloatValue(1000);
    s.SetFloatValue(3);
    s.ReadIni();  // no ini component: nothing happens
    s.WriteIni();
    EXPECT_EQ(s.FloatValue(), 3);

    TRvIniFile ini(nullptr);
    const std::string a = file("a.ini", "[HardwareParameter]\nPRF_Time=0.25\n");
    const std::string b = file("b.ini", "");
    ini.SetFileName(b);
    s.SetIniFile(&ini);  // reads at once: the key is missing
    EXPECT_EQ(s.FloatValue(), 12.5);
    ini.SetFileName(a);
    s.ReadIni();
    EXPECT_EQ(s.FloatValue(), 0.25);

    // Written to another file and back: both files complete.
    TRvEdit e(nullptr);
    e.SetRvIniFile(&ini);
    e.SetIniSection("HardwareParameter");
    e.SetIniKey("Board_Parameter_SN");
    e.SetNumeric(true);
    e.SetText("1234");
    ini.SetFileName(b);
    s.SetFloatValue(1E-6);
    s.WriteIni();
    e.WriteIni();
    ini.SetFileName(a);
    s.SetFloatValue(1);
    s.WriteIni();
    e.WriteIni();
    TRvIniFile check(nullptr);
    check.SetFileName(b);
    EXPECT_EQ(check.ReadString("HardwareParameter", "PRF_Time", ""), "1E-6");
    EXPECT_EQ(check.ReadString("HardwareParameter", "Board_Parameter_SN.Value", ""), "1234");
    check.SetFileName(a);
    EXPECT_EQ(check.ReadString("HardwareParameter", "PRF_Time", ""), "1");
    EXPECT_EQ(check.ReadString("HardwareParameter", "Board_Parameter_SN.Numeric", ""), "1");
    EXPECT_EQ(check.ReadFloat("HardwareParameter", "missing", 4.5), 4.5);
    check.WriteString("X", "empty", "");
    EXPECT_EQ(check.ReadFloat("X", "empty", 4.5), 4.5);
    check.WriteString("X", "word", "fast");
    EXPECT_EQ(check.ReadFloat("X", "word", 4.5), 4.5);
}

TEST_F(Components, GridWindowSetUpCellsAndTheirLimits) {
    TRvGridForm g(nullptr);
    EXPECT_EQ(g.Caption(), "Grid ");
    EXPECT_EQ(g.Grid.Width(), 500);
    g.SetCell(0, 1, "title");
    g.InitGrid("Three rows", 3, 2, nullptr);
    EXPECT_EQ(g.Caption(), "Three rows");
    ASSERT_EQ(g.Grid.RowCount(), 4);
    ASSERT_EQ(g.Grid.ColCount(), 3);
    EXPECT_EQ(g.Grid.Cols(0), (std::vector<std::string>{"", "0", "1", "2"}));
    EXPECT_EQ(g.Grid.ColWidths(0), 40);
    EXPECT_EQ(g.Grid.ColWidths(1), 12);  // the design's widths stay
    EXPECT_EQ(g.Grid.ColWidths(2), 472);
    EXPECT_EQ(g.Grid.Cells(1, 0), "title");  // row 0 is the caller's
    for (int r = 1; r < 4; ++r) EXPECT_EQ(g.Grid.Cells(1, r) + g.Grid.Cells(2, r), "");

    const int32_t widths[] = {0, 120};
    g.InitGrid("w", 3, 2, widths);
    EXPECT_EQ(g.Grid.ColWidths(1), 12);
    EXPECT_EQ(g.Grid.ColWidths(2), 120);
    g.FitColumns();
    EXPECT_EQ(g.Grid.ColWidths(1), 230);
    EXPECT_EQ(g.Grid.ColWidths(2), 230);

    g.SetCell(0, 2, "Title");
    g.SetCell(2, 1, "a");
    g.SetCellInt(3, 2, -17);
    EXPECT_EQ(g.Grid.Cells(2, 3), "-17");
    g.ClearCells();
    EXPECT_EQ(g.Grid.Cells(2, 0), "Title");
    EXPECT_EQ(g.Grid.Cells(1, 2), "");
    EXPECT_EQ(g.Grid.Cells(0, 2), "1");

    // Cells outside the grid are ignored, negative counts give an empty grid, and fitting a grid
    // without a data column does nothing.
    g.SetCell(9, 9, "far");
    g.SetCell(-1, 0, "before");
    g.SetCellInt(0, 3, 1);
    EXPECT_EQ(g.Grid.RowCount(), 4);
    g.InitGrid("none", -2, -5, nullptr);
    EXPECT_EQ(g.Grid.RowCount(), 1);
    EXPECT_EQ(g.Grid.ColCount(), 1);
    const int w0 = g.Grid.ColWidths(0);
    g.FitColumns();
    EXPECT_EQ(g.Grid.ColWidths(0), w0);
    EXPECT_FALSE(g.Visible());
}
