// The older build's data explorer opens the conversion library's window from its View menu.
#include <gtest/gtest.h>

#include "DataExplorer.h"
#include "form_fixture.h"

namespace {

class Explorer : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        form().tbtnExpertDialog.Click();
        ASSERT_NE(FormDebugDataExplorer, nullptr);
        forgetDialogs();
    }
    TFormDebugDataExplorer& x() { return *FormDebugDataExplorer; }
    static ui::TForm* conversionWindow() {
        for (ui::TForm* f : ui::Screen().Forms())
            if (f->Name() == "VexConvertForm") return f;
        return nullptr;
    }
};

TEST_F(Explorer, ShowUlvernUiOpensTheConversionWindowByMenuAndKey) {
    EXPECT_TRUE(x().ShowUlvernUi.Visible());
    EXPECT_EQ(x().ShowUlvernUi.Caption(), "Show Ulverns UI from DLL");
    const auto log = x().GuiLog.AdvMemoLog.Lines().ToVector();
    const auto inputs = x().SGUiInput.Rows(1);
    if (ui::TForm* w = conversionWindow()) w->Hide();

    x().ShowUlvernUi.Click();
    ui::TForm* w = conversionWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Visible());
    w->Hide();
    uint16_t key = 'R';
    x().DoKeyDown(key, ui::ssCtrl);
    EXPECT_TRUE(w->Visible());
    // Nothing else happens: no log line, no message, the grids and the view as they were.
    EXPECT_EQ(x().GuiLog.AdvMemoLog.Lines().ToVector(), log);
    EXPECT_EQ(x().SGUiInput.Rows(1), inputs);
    EXPECT_TRUE(x().GuiLog.Visible());
    EXPECT_TRUE(takeDialogs().empty());
}

}  // namespace
