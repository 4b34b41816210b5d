#include <gtest/gtest.h>

#include "WaitbarGUI2.h"

TEST(Waitbar, ShortensLongTexts) {
    const std::string t39(39, 'a');
    EXPECT_EQ(TRvWaitbar::Shorten(t39), t39);
    const std::string t40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    ASSERT_EQ(t40.size(), 40u);
    EXPECT_EQ(TRvWaitbar::Shorten(t40), "abcdefghijklmnopqrs...tuvwxyz0123456789ABCD");
    EXPECT_EQ(TRvWaitbar::Shorten(t40).size(), 43u);
    EXPECT_EQ(TRvWaitbar::Shorten(""), "");
}

TEST(Waitbar, ShowsTextsAndProgressAndHidesWhatIsNotGiven) {
    TRvWaitbar bar(nullptr);
    EXPECT_FALSE(bar.Visible());
    EXPECT_EQ(bar.Caption(), "Please wait...");
    EXPECT_EQ(bar.ClientWidth(), 322);
    EXPECT_EQ(bar.ClientHeight(), 62);
    EXPECT_EQ(bar.Panel.Width(), 320);
    EXPECT_EQ(bar.Panel.Height(), 60);
    EXPECT_EQ(bar.BorderStyle(), ui::bsNone);

    bar.SetStatusText("Importing", "", -1);
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(bar.StatusTop.Caption(), "Importing");
    EXPECT_FALSE(bar.StatusBottom.Visible());
    EXPECT_FALSE(bar.Progressbar.Visible());

    bar.SetStatusText("Archiving", std::string(45, 'x'), 100);
    EXPECT_TRUE(bar.StatusBottom.Visible());
    EXPECT_EQ(bar.StatusBottom.Caption().size(), 43u);
    EXPECT_TRUE(bar.Progressbar.Visible());
    EXPECT_EQ(bar.Progressbar.Position(), 100);

    bar.CloseBar();
    EXPECT_FALSE(bar.Visible());
    EXPECT_EQ(bar.Progressbar.Position(), 0);
    bar.CloseBar();  // harmless when hidden
    bar.SetStatusText("Again", "x", 0);
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(bar.StatusTop.Caption(), "Again");
    EXPECT_EQ(bar.Progressbar.Position(), 0);
}
