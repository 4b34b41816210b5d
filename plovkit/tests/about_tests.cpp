// The about box, headless: its lines, the text files and its keys.

#include <gtest/gtest.h>

#include <fstream>

#include "AboutDlg.h"
#include "frames_fixture.h"
#include "runvel.h"

namespace {
class AboutBox : public FramesTest {
  protected:
    // Copies the memo's text, so a result taken before a click can be compared with the one after
    // it.
    static std::vector<std::string> lines(const TFormAbout& a) {
        std::vector<std::string> out;
        for (int i = 0; i < a.Memo.Lines().Count(); ++i) out.push_back(a.Memo.Lines()[i]);
        return out;
    }
};

bool moduleLine(const std::string& line, const std::string& module) {
    // "name - Release a.b.c.d Build d-m-yyyy h:m:s", numbers without leading zeros.
    const std::string head = module + " - Release ";
    if (line.rfind(head, 0) != 0) return false;
    const size_t build = line.find(" Build ");
    if (build == std::string::npos) return false;
    int d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // Exactly six conversions must succeed: the final %c would catch any text after the seconds
    // and make it seven.
    if (std::sscanf(line.c_str() + build, " Build %d-%d-%d %d:%d:%d%c", &d, &m, &y, &h, &mi, &s,
                    &tail) != 6)
        return false;
    // Rebuilding the text from the numbers finds leading zeros, which sscanf accepts: "05" is read
    // as 5 and written back as "5", so the comparison fails.
    const std::string expect = " Build " + std::to_string(d) + "-" + std::to_string(m) + "-" +
                               std::to_string(y) + " " + std::to_string(h) + ":" +
                               std::to_string(mi) + ":" + std::to_string(s);
    return line.substr(build) == expect;
}
}  // namespace

TEST_F(AboutBox, SeventeenLinesRebuiltAndAMissingModuleKeepsItsLine) {
    TFormAbout a(nullptr);
    EXPECT_EQ(a.Caption(), "About");
    EXPECT_EQ(a.ActiveControl(), &a.btnExit);
    auto l = lines(a);
    ASSERT_EQ(l.size(), 17u);
    EXPECT_EQ(l[0], "Plovkit - Morva Doppler Software Development Kit");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], "Modules:");
    for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(moduleLine(l[3 + i], a.Modules[i])) << l[3 + i];
    EXPECT_NE(l[3].find(" - Release 1."), std::string::npos) << l[3];
    EXPECT_EQ(l[9], "");
    EXPECT_EQ(l[10].substr(l[10].size() - 5), " " + std::to_string(RvNow()->year));
    EXPECT_EQ(l[13].rfind("00000 ", 0), 0u);
    EXPECT_EQ(l[14].rfind("Telefon: ", 0), 0u);
    EXPECT_EQ(l[15].rfind("Telefax: ", 0), 0u);
    EXPECT_EQ(l[16].rfind("E-Mail:  ", 0), 0u);
    a.btnAbout.Click();
    EXPECT_EQ(lines(a), l);  // the same lines again, not a second copy

    a.Modules[2] = "libNoSuchModule.so";
    a.btnAbout.Click();
    l = lines(a);
    ASSERT_EQ(l.size(), 17u);
    EXPECT_EQ(l[5], "libNoSuchModule.so - Release  Build 0-0-0 0:0:0");
    EXPECT_TRUE(moduleLine(l[6], "libNumvex.so"));
    // The one module that cannot be found brings up one dialog, and the remaining lines are still
    // written.
    const auto boxes = dialogs();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Toolwen Exception");
}

TEST_F(AboutBox, TextFilesAndTheirMissingLines) {
    TFormAbout a(nullptr);
    std::ofstream("ChangeLog.txt", std::ios::binary) << "1.0 first\r\n1.1 second\r\n";
    // Only the change log has been written so far, so this click has to show the line for a
    // missing file.
    a.btnCopyright.Click();
    EXPECT_EQ(lines(a), (std::vector<std::string>{"Copyright.txt does not exist."}));
    a.btnChangeLog.Click();
    EXPECT_EQ(lines(a), (std::vector<std::string>{"1.0 first", "1.1 second"}));
    // Unicode marked by its byte-order mark comes in the system code page.
    std::ofstream("Copyright.txt", std::ios::binary) << std::string("\xFF\xFE\xFC\x00r\x00", 6);
    a.btnCopyright.Click();
    // After the mark FF FE the file holds FC 00 and 72 00, two UTF-16 units that come out as the
    // single bytes FC and 72.
    EXPECT_EQ(lines(a), (std::vector<std::string>{"\xFCr"}));
    std::filesystem::remove("ChangeLog.txt");
    // The file is looked for again at each click, so the text shown before does not linger once it
    // is deleted.
    a.btnChangeLog.Click();
    EXPECT_EQ(lines(a), (std::vector<std::string>{"ChangeLog.txt does not exist."}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(AboutBox, ReturnPressesAboutEscapePressesCopyrightExitCloses) {
    TFormAbout a(nullptr);
    // Puts a single line into the memo first, so that the 17 lines after Return prove that the
    // about button was pressed.
    a.btnCopyright.Click();
    uint16_t key = ui::VK_RETURN;
    a.Memo.DoKeyDown(key, 0);  // the default button
    EXPECT_EQ(lines(a).size(), 17u);
    key = ui::VK_ESCAPE;
    a.btnExit.DoKeyDown(key, 0);  // a button has the focus: still the cancel button
    EXPECT_EQ(lines(a), (std::vector<std::string>{"Copyright.txt does not exist."}));
    // A key set to 0 has been used up, so the focused button does not handle it as well.
    EXPECT_EQ(key, 0);
    a.Show();
    a.btnExit.Click();
    EXPECT_FALSE(a.Visible());
}
