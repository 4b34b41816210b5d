// The hex number edit, headless: keys, overwrite, stepping within limits, digits and leaving.

#include <gtest/gtest.h>

#include "HexEdit.h"
#include "frames_fixture.h"

namespace {
class HexEditTest : public FramesTest {
  protected:
    ui::TForm form{nullptr};
    THexEdit edit{&form};
    int changes = 0;
    void SetUp() override {
        FramesTest::SetUp();
        edit.SetParent(&form);
        edit.OnChange = [this](ui::TObject*) { ++changes; };
    }
    void type(char c) { edit.DoKeyPress(c); }
    void key(uint16_t k) { edit.DoKeyDown(k, 0); }
};
}  // namespace

TEST_F(HexEditTest, NewEditDigitsAndValueTexts) {
    EXPECT_EQ(edit.Text(), "0");
    EXPECT_EQ(edit.GetValue(), 0u);
    edit.SetDigits(4);
    EXPECT_EQ(edit.Text(), "0000");
    struct Case {
        uint32_t value;
        std::string text;
    };
    for (const Case& c :
         std::vector<Case>{{0x1F, "001F"}, {0x12345, "12345"}, {0xFFFFFFFF, "FFFFFFFF"}}) {
        edit.SetValue(c.value);
        EXPECT_EQ(edit.Text(), c.text);
        EXPECT_EQ(edit.GetValue(), c.value);
    }
    // Texts that are no 32-bit hex number read as MinValue.
    edit.SetMinValue(7);
    edit.SetMaxValue(0xFFFFFFFF);
    for (const char* bad : {"", "12-3", "1 2", "100000000", "xyz"}) {
        edit.SetText(bad);
        EXPECT_EQ(edit.GetValue(), 7u) << bad;
        EXPECT_EQ(edit.Text(), "0007") << bad;
    }
    edit.SetMinValue(0);
    edit.SetMaxValue(0);
    edit.SetText("1a");
    EXPECT_EQ(edit.GetValue(), 0x1Au);
}

TEST_F(HexEditTest, StepsWrapWithoutLimitsAndStopAtThem) {
    edit.SetValue(0xFFFFFFFF);
    key(ui::VK_UP);
    EXPECT_EQ(edit.GetValue(), 0u);
    key(ui::VK_DOWN);
    EXPECT_EQ(edit.Text(), "FFFFFFFF");
    uint16_t k = ui::VK_DOWN;
    edit.DoKeyDown(k, 0);
    EXPECT_EQ(k, 0);  // consumed
    edit.SetMaxValue(0x20);
    EXPECT_EQ(edit.GetValue(), 0x20u);  // above the new maximum: lowered at once
    edit.SetMinValue(0x10);
    key(ui::VK_UP);
    EXPECT_EQ(edit.GetValue(), 0x20u);
    edit.SetValue(0x10);
    key(ui::VK_DOWN);
    EXPECT_EQ(edit.GetValue(), 0x10u);
    edit.Increment = 8;
    key(ui::VK_UP);
    EXPECT_EQ(edit.GetValue(), 0x18u);
    edit.SetMinValue(0x19);  // above the value: raised at once
    EXPECT_EQ(edit.GetValue(), 0x19u);
    // Typed text beyond the limit is brought back when the focus leaves.
    edit.SetText("30");
    edit.DoExit();
    EXPECT_EQ(edit.Text(), "20");
    // A read-only edit beeps and keeps its value.
    edit.SetReadOnly(true);
    const int beeps = ui::BeepCount();
    key(ui::VK_UP);
    EXPECT_EQ(ui::BeepCount(), beeps + 1);
    EXPECT_EQ(edit.Text(), "20");
}

TEST_F(HexEditTest, KeyFilterOverwriteAndBackspace) {
    edit.SetText("1234");
    edit.SetSelStart(1);
    changes = 0;
    type('9');
    EXPECT_EQ(edit.Text(), "1934");
    EXPECT_EQ(changes, 1);  // the removed character raised none
    EXPECT_EQ(edit.SelStart(), 2);
    type('b');  // lower case becomes upper case
    EXPECT_EQ(edit.Text(), "19B4");
    edit.SetSelStart(4);
    type('5');  // at the end: appended
    EXPECT_EQ(edit.Text(), "19B45");
    char bs = 8;
    edit.DoKeyPress(bs);  // only moves the caret
    EXPECT_EQ(edit.Text(), "19B45");
    EXPECT_EQ(edit.SelStart(), 4);

    struct Case {
        char key;
        bool beeps;
    };
    for (const Case& c : std::vector<Case>{{'g', true},
                                           {'z', true},
                                           {13, true},
                                           {'~', true},
                                           {static_cast<char>(0xE4), true},
                                           {'-', false},
                                           {' ', false},
                                           {'.', false},
                                           {'F', false}}) {
        const int before = ui::BeepCount();
        EXPECT_EQ(edit.IsValidChar(c.key), !c.beeps) << int(c.key);
        char k = c.key;
        edit.DoKeyPress(k);
        EXPECT_EQ(ui::BeepCount(), before + (c.beeps ? 1 : 0)) << int(c.key);
    }
    // A minus sign is taken while typing; the text falls back to MinValue on leaving.
    edit.SetText("12");
    edit.SetSelStart(0);
    type('-');
    EXPECT_EQ(edit.Text(), "-12");
    edit.DoExit();
    EXPECT_EQ(edit.Text(), "0");

    // Cut and paste do nothing.
    edit.SetText("AB");
    edit.SelectAll();
    ui::Clipboard().SetAsText("77");
    uint16_t paste = 'V';
    edit.DoKeyDown(paste, ui::ssCtrl);
    uint16_t cut = ui::VK_DELETE;
    edit.DoKeyDown(cut, ui::ssShift);
    EXPECT_EQ(paste, 0);
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(edit.Text(), "AB");

    // Without overwrite, digits are inserted and Backspace deletes.
    edit.Overwrite = false;
    edit.SetText("12");
    edit.SetSelLength(0);
    edit.SetSelStart(1);
    type('a');
    EXPECT_EQ(edit.Text(), "1A2");
    bs = 8;
    edit.DoKeyPress(bs);
    EXPECT_EQ(edit.Text(), "12");
}
