// The header and raw explorer through the Qt view, offscreen: a large file, what the grid shows,
// the drag rule and the clipboard through the real widgets.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "AboutDlg.h"
#include "Adc_autoconfig.h"
#include "Adc_manualconfig.h"
#include "HdrRawDataExplorer.h"
#include "HexEdit.h"
#include "frames_fixture.h"
#include "program_folder.h"
#include "ui_qt.h"

namespace {

// Drives the explorer, the about and configuration forms and the hex edit through their real Qt
// widgets on an offscreen platform. A test shows a form, lets both event queues run with settle(),
// then compares the state of the ui controls with that of the widgets behind them. Files are
// opened through the form's own button, with a handler answering the dialog in the user's place.
// Input and program changes are followed by settle() before their effect on the widgets is read.
class HexViewQt : public FramesTest {
  protected:
    static void SetUpTestSuite() {
        // Set before install(), because Qt reads the variable when its application object is
        // built; the 1 replaces a value from the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
    }
    static void settle() {
        ui::Application::ProcessMessages();
        QApplication::processEvents();
    }
    void open(TFormHdrRawExplorer& x, const std::string& path) {
        // The handler has to be in place before the click that asks for a file. It holds its own
        // copy of the path, since callers pass a temporary string.
        ui::Responder::SetHandler(
            [path](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind == ui::DialogKind::OpenFile) return ui::DialogAnswer::Value(path);
                return ui::DialogAnswer::Result(ui::mrOk);
            });
        x.btnOpenFile.Click();
        settle();
    }
};

}  // namespace

TEST_F(HexViewQt, ExplorerShowsAMebibyteFile) {
    std::vector<char> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7) & 0xFF);
    std::memcpy(bytes.data(), "Morva raw bytes!", 16);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the form opens it.
    std::ofstream(file("big.bin"), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    TFormHdrRawExplorer x(nullptr);
    x.Show();
    settle();
    // (The status line later shows a path as long as the test folder's.)
    EXPECT_TRUE(ui_qt::clippedCaptions(&x).empty()) << ui_qt::clippedCaptions(&x).front();
    const auto t0 = std::chrono::steady_clock::now();
    open(x, file("big.bin"));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, std::chrono::seconds(20));  // generous: a loaded machine
    THexGrid& g = x.FrameHexViewer.HexGrid;
    // 1048576 bytes at 16 a row give 65536 data rows, plus the heading row 0.
    ASSERT_EQ(g.RowCount(), 65537);
    auto* table = qobject_cast<QTableView*>(ui_qt::widgetOf(&g));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), 65537);
    EXPECT_EQ(table->model()->index(1, 1).data().toString(), "4D");
    EXPECT_EQ(table->model()->index(1, 17).data().toString(), "Morva raw bytes!");
    // Column 0 holds the row's decimal offset: (65536 - 1) * 16 = 1048560.
    EXPECT_EQ(table->model()->index(65536, 0).data().toString(), "1048560");
    // The column widths of the frame and the text column wide enough for 16 characters.
    EXPECT_EQ(table->columnWidth(0), 80);
    EXPECT_EQ(table->columnWidth(1), 20);
    ui::TCanvas cv;
    cv.Font().Assign(g.Font());
    EXPECT_EQ(table->columnWidth(17), cv.TextWidth(std::string(18, 'F')));
    EXPECT_GT(table->columnWidth(17), cv.TextWidth(std::string(16, 'M')));
    EXPECT_EQ(x.Label_Status.Caption(), "Opened " + file("big.bin"));

    // The typed limit of the raw edit does not cut a longer text set by the program.
    g.UserSelectRange({1, 1, 17, 1});
    settle();
    auto* raw = qobject_cast<QLineEdit*>(ui_qt::widgetOf(&x.FrameHexViewer.Edit_RawData));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->text().toStdString(), "4D6F7276612072617720627974657321Morva raw bytes!");

    // A drag with the left button leaves one cell selected under the mouse.
    QWidget* vp = table->viewport();
    const QRect cell = table->visualRect(table->model()->index(3, 4));
    QTest::mousePress(vp, Qt::LeftButton, {}, cell.center());
    // A move names no changed button; the held left button goes in the buttons argument. With
    // columns 20 wide, 21 pixels from the centre of column 4 end in column 5.
    QMouseEvent move(QEvent::MouseMove, QPointF(cell.center() + QPoint(21, 0)),
                     vp->mapToGlobal(QPointF(cell.center() + QPoint(21, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, cell.center() + QPoint(21, 0));
    settle();
    EXPECT_EQ(g.Selection(), (ui::TGridRect{5, 3, 5, 3}));
    // Row 3, column 5 is offset (3 - 1) * 16 + (5 - 1) = 36.
    EXPECT_EQ(x.Label_Status.Caption().substr(0, 24), "Selected 1 bytes from 36");

    x.btnCopy2Clipboard.Click();
    const QString clip = QApplication::clipboard()->text();
    EXPECT_TRUE(clip.startsWith("4D 6F 72 76 61 20 72 61 77 20 62 79 74 65 73 21 \r\n"));
    // A row is 16 times two digits and a space, plus CR LF: 48 + 2 = 50 characters.
    EXPECT_EQ(clip.size(), 65536 * 50);

    g.SetTopRow(1);
    settle();
    const std::string png = file("hexview.png");
    ASSERT_TRUE(x.SaveToPng(png));
    mvtest::keepPicture(png, "plovkit_hexview.png");
    QImage img(QString::fromStdString(png));
    EXPECT_EQ(img.width(), 598);
}

TEST_F(HexViewQt, AboutAndConfigurationWindowsFitTheirCaptions) {
    TFormAbout about(nullptr);
    TAutoConfigMainForm autoConfig(nullptr);
    autoConfig.AddLogLine("Found 2 device(s)");
    autoConfig.AddLogLine("    >>Serialnumber: TRX0000001");
    autoConfig.lbFoundDevice.Items().Add("TRX0000001");
    TManualConfigMainForm manual(nullptr);
    // The list type is spelled out because the three pointers differ in type and a bare braced
    // list would not deduce.
    for (ui::TForm* f : std::initializer_list<ui::TForm*>{&about, &autoConfig, &manual}) {
        f->Show();
        settle();
        const auto clipped = ui_qt::clippedCaptions(f);
        // front() is evaluated only when the expectation fails, so never on an empty list.
        EXPECT_TRUE(clipped.empty()) << f->Name() << ": " << clipped.front();
        const std::string png = file(f->Name() + ".png");
        ASSERT_TRUE(f->SaveToPng(png));
        mvtest::keepPicture(png, std::string("plovkit_") + f->Name() + ".png");
        f->Hide();
    }
}

TEST_F(HexViewQt, HexEditTypedThroughTheLineEdit) {
    ui::TForm host(nullptr);
    host.SetBounds(0, 0, 200, 60);
    THexEdit edit(&host);
    edit.SetParent(&host);
    edit.SetBounds(10, 10, 120, 23);
    edit.SetText("1234");
    host.Show();
    settle();
    auto* line = qobject_cast<QLineEdit*>(ui_qt::widgetOf(&edit));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    settle();
    line->setCursorPosition(1);
    // The digit overwrites the one behind the cursor: 1234 with the cursor at 1 becomes 1934, not
    // 19234.
    QTest::keyClick(line, Qt::Key_9, Qt::NoModifier);
    settle();
    EXPECT_EQ(edit.Text(), "1934");
    EXPECT_EQ(line->text(), "1934");
    EXPECT_EQ(line->cursorPosition(), 2);
    // Compared as a difference, so beeps from earlier in the process do not count.
    const int beeps = ui::BeepCount();
    QTest::keyClick(line, Qt::Key_G, Qt::NoModifier);
    settle();
    EXPECT_EQ(line->text(), "1934");
    EXPECT_EQ(ui::BeepCount(), beeps + 1);
    // Up adds one at the last digit, although the cursor stands at 2.
    QTest::keyClick(line, Qt::Key_Up, Qt::NoModifier);
    settle();
    EXPECT_EQ(line->text(), "1935");
    host.Hide();
}
