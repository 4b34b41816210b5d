#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mv_ostrings.h"
#include "uc_ev.h"

using namespace ui;

namespace {

struct Typed {
    const char* text;
    bool enter;
    double value;       // value afterwards
    bool red;           // text colour red afterwards
    int events;         // valuechanged raised
    const char* shown;  // text in the edit afterwards ("." stands for the decimal separator)
};

void typeText(Tev& ev, const std::string& text, bool enter) {
    ev.edit->UserSetText(text);
    if (enter) {
        uint16_t key = VK_RETURN;
        ev.edit->DoKeyDown(key, 0);
    }
}

std::string withSeparator(std::string s, char sep) {
    for (char& c : s)
        if (c == '.') c = sep;
    return s;
}

class TevParse : public ::testing::TestWithParam<char> {
  protected:
    void SetUp() override {
        old_ = systemFormatSettings().DecimalSeparator;
        systemFormatSettings().DecimalSeparator = GetParam();
    }
    void TearDown() override { systemFormatSettings().DecimalSeparator = old_; }
    char old_ = '.';
};

TEST_P(TevParse, TypedTextParsesClampsAndMarks) {
    const Typed cases[] = {
        {"1,5", false, 1.5, false, 0, "1,5"},
        {"1.5", false, 1.5, false, 0, "1.5"},
        {"1,5", true, 1.5, false, 1, "1.50"},
        {"7.25", true, 7.25, false, 1, "7.25"},
        {"12", true, 10, true, 1, "10.00"},
        {"-3", true, 0, true, 1, "0.00"},
        {"abc", false, 2, true, 0, "abc"},
        {"abc", true, 2, false, 1, "2.00"},  // the refresh discards the text and shows the value
        {"1.234.5", false, 2, true, 0, "1.234.5"},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.text);
        Tev ev(nullptr);
        ev.setsingle(0, 0);
        ev.setsingle(1, 10);
        ev.setinteger(3, 2);
        ev.setsingle(3, 2);
        int events = 0;
        ev.valuechanged = [&](TObject* s) {
            EXPECT_EQ(s, &ev);
            ++events;
        };
        typeText(ev, c.text, c.enter);
        EXPECT_DOUBLE_EQ(ev.value(), c.value);
        EXPECT_EQ(ev.edit->Font().Color() == clRed, c.red);
        EXPECT_EQ(events, c.events);
        const std::string shown =
            c.enter ? withSeparator(c.shown, GetParam()) : std::string(c.shown);
        EXPECT_EQ(ev.edit->Text(), shown);
        EXPECT_FALSE(c.enter && (ev.edit->Font().Style() & fsItalic));
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, TevParse, ::testing::Values('.', ','));

struct Shown {
    int decimals;
    double value;
    const char* text;
};

TEST(Tev, DisplayFormats) {
    const Shown cases[] = {
        {0, 3, "3"},
        {2, 1.25, "1.25"},
        {1, 1.25, "1.3"},  // halves away from zero
        {3, -0.5, "-0.500"},
        {-3, 12345, "1.235E+04"},
        {-1, 0.00123, "1.2E-03"},
        {0, 1234567, "1234567"},
    };
    for (const Shown& c : cases) {
        Tev ev(nullptr);
        ev.setsingle(0, -1e7);
        ev.setsingle(1, 1e7);
        ev.setinteger(3, c.decimals);
        ev.setsingle(3, c.value);
        EXPECT_EQ(ev.edit->Text(), c.text) << c.decimals << " " << c.value;
    }
}

TEST(Tev, ValueSetterQuantisesAndRaisesOnlyOnChange) {
    Tev ev(nullptr);
    ev.setsingle(0, -100);
    ev.setsingle(1, 100);
    ev.setinteger(3, 3);
    int events = 0;
    ev.valuechanged = [&](TObject*) { ++events; };
    ev.setsingle(3, 0.1);
    ev.setsingle(3, 0.1);
    EXPECT_EQ(events, 1);
    ev.setsingle(3, 0.1 + 5e-11);
    EXPECT_EQ(events, 1);
    ev.setsingle(3, 250);  // clamped and marked
    EXPECT_EQ(events, 2);
    EXPECT_EQ(ev.value(), 100);
    EXPECT_EQ(ev.edit->Font().Color(), clRed);
    ev.setsingle(3, 5);
    EXPECT_NE(ev.edit->Font().Color(), clRed);
    // Changing the range moves the value without display or event.
    ev.setsingle(1, 2);
    EXPECT_EQ(ev.value(), 2);
    EXPECT_EQ(ev.edit->Text(), "5.000");
    EXPECT_EQ(events, 3);
}

TEST(Tev, AutomaticStepAndRoundedValue) {
    struct Step {
        double value, before, after;
    } cases[] = {{0.05, 1, 0.001}, {0, 0.5, 0.5}, {123.4, 7, 1}, {-2000, 1, 10}, {0.5, 1, 0.01}};
    for (const Step& c : cases) {
        Tev ev(nullptr);
        ev.setsingle(0, -1e6);
        ev.setsingle(1, 1e6);
        ev.setinteger(3, 4);
        ev.setsingle(3, c.value);
        ev.setsingle(2, c.before);
        ev.setsingle(2, 0);
        EXPECT_FLOAT_EQ(static_cast<float>(ev.increment()), static_cast<float>(c.after)) << c.value;
    }
    struct Round {
        double v;
        int r;
    } rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4, 2}, {-3.6, -4}};
    for (const Round& c : rounds) {
        Tev ev(nullptr);
        ev.setsingle(0, -10);
        ev.setsingle(1, 10);
        ev.setinteger(3, 2);
        ev.setsingle(3, c.v);
        EXPECT_EQ(ev.get_rvalue(), c.r) << c.v;
    }
}

TEST(Tev, UpDownAndKeysStep) {
    Tev ev(nullptr);
    ev.setsingle(0, 0);
    ev.setsingle(1, 100);
    ev.setsingle(2, 0.5);
    ev.setinteger(3, 1);
    int events = 0;
    ev.valuechanged = [&](TObject*) { ++events; };
    for (int i = 0; i < 3; ++i) {
        ev.UpDown->ClickButton(btNext);
        EXPECT_EQ(events, i);  // nothing during the step itself
        ev.UpDown->MouseUp(mbLeft, 0, 1, 1);
        EXPECT_EQ(events, i + 1);
    }
    EXPECT_DOUBLE_EQ(ev.value(), 1.5);
    ev.UpDown->ClickButton(btPrev);
    EXPECT_DOUBLE_EQ(ev.value(), 1.0);
    uint16_t key = VK_PRIOR;
    ev.edit->DoKeyDown(key, 0);
    EXPECT_DOUBLE_EQ(ev.value(), 6.0);
    key = VK_DOWN;
    ev.edit->DoKeyDown(key, 0);
    EXPECT_DOUBLE_EQ(ev.value(), 5.5);
    EXPECT_EQ(events, 5);  // keys go through the value setter, which raises
}

TEST(Tev, LayoutAndSetters) {
    Tev ev(nullptr);
    ev.SetBounds(0, 0, 150, ev.Height());
    const int eh = ev.edit->Height();
    EXPECT_EQ(ev.UpDown->Width(), 2 * eh);
    EXPECT_EQ(ev.UpDown->Left(), 150 - 2 * eh);
    const int F = 150 - 2 * eh;
    EXPECT_EQ(ev.ftext->Width(), F * 50 / 100);
    EXPECT_EQ(ev.edit->Left(), F * 50 / 100);
    EXPECT_EQ(ev.edit->Width(), F - F * 50 / 100);
    ev.setinteger(1, 95);
    EXPECT_EQ(ev.proz(), 50);
    ev.setinteger(1, 30);
    EXPECT_EQ(ev.ftext->Width(), F * 30 / 100);
    ev.set_stepable(false);
    EXPECT_FALSE(ev.UpDown->Visible());
    EXPECT_EQ(ev.edit->Width(), 150 - 150 * 30 / 100);
    ev.settext("");
    EXPECT_EQ(ev.ftext->Width(), 0);
    EXPECT_EQ(ev.edit->Width(), 150);
    ev.setinteger(2, 4);  // inner margin grows the control to fit the edit
    EXPECT_EQ(ev.Height(), eh + 8);
}

TEST(Tevp, CheckedBoxCouplesSecondValue) {
    Tevp p(nullptr);
    p.setsingle(2, 0);
    p.setsingle(3, 50);
    p.setinteger(1, 1);
    std::vector<std::string> order;
    p.value1changed = [&](TObject* s) {
        EXPECT_EQ(s, &p);
        order.push_back("1");
    };
    p.value2changed = [&](TObject*) { order.push_back("2"); };
    p.setbool(2, true);
    p.setvalue(2, 7);
    order.clear();
    p.setbool(3, true);
    EXPECT_TRUE(p.getbool(3));
    EXPECT_FALSE(p.fval2->Enabled());
    EXPECT_DOUBLE_EQ(p.getvalue(2), 0);
    order.clear();
    p.setvalue(1, 12.5);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2"}));
    EXPECT_DOUBLE_EQ(p.getvalue(2), 12.5);
    EXPECT_EQ(p.frval1, 12);
    // Typing into edit 1 follows as well.
    order.clear();
    p.fval1->edit->UserSetText("20");
    uint16_t key = VK_RETURN;
    p.fval1->edit->DoKeyDown(key, 0);
    EXPECT_DOUBLE_EQ(p.getvalue(2), 20);
    EXPECT_EQ(order.front(), "1");
    // Unchecked: independent again.
    p.setbool(3, false);
    EXPECT_TRUE(p.fval2->Enabled());
    order.clear();
    p.setvalue(1, 3);
    EXPECT_EQ(order, (std::vector<std::string>{"1"}));
    EXPECT_DOUBLE_EQ(p.getvalue(2), 20);
}

TEST(Tevp, HidingSecondEditChecksAndHidesTheBox) {
    Tevp p(nullptr);
    p.setsingle(3, 100);
    p.setbool(2, true);
    p.setbool(1, false);
    EXPECT_FALSE(p.getbool(1));
    EXPECT_FALSE(p.getbool(2));
    EXPECT_TRUE(p.getbool(3));
    p.setvalue(1, 42);
    EXPECT_DOUBLE_EQ(p.getvalue(2), 42);
    EXPECT_EQ(p.getsingle(3), 100);
    EXPECT_EQ(p.getsingle(4), 0);
}

TEST(Tevp, Layout) {
    Tevp p(nullptr);
    const int eh = p.fval1->Height();
    EXPECT_EQ(p.Height(), std::max(15, eh));
    const int cap = 300 * 50 / 100 - 2, A = 300 - cap - 2;
    EXPECT_EQ(p.ftext->Width(), cap);
    // Box hidden, edit 2 shown.
    EXPECT_EQ(p.fval1->Width(), A / 2);
    EXPECT_EQ(p.fval2->Width(), A / 2);
    EXPECT_EQ(p.fval2->Left(), 300 - A / 2 - 2);
    p.setbool(2, true);
    EXPECT_EQ(p.fcb->Width(), 35);
    EXPECT_EQ(p.fval1->Width(), (A - 35) / 2);
    EXPECT_EQ(p.fcb->Left(), cap + (A - 35) / 2);
    p.setbool(1, false);
    EXPECT_EQ(p.fval1->Width(), A);
    EXPECT_EQ(p.fval2->Width(), 0);
    EXPECT_EQ(p.getcolor(1), clRed);
    EXPECT_EQ(p.getcolor(2), clLime);
    EXPECT_EQ(p.gettext(), "evp- Hallo");
}

}  // namespace
