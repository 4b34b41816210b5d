// The browser through the Qt view, offscreen: what it shows.
#include <QImage>

#include "dbl_test.h"
#include "ui_qt.h"

using namespace dbltest;

struct BrowserView : Host {
    fs::path pngDir;
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        Host::SetUp();
        // Kept where the PNGs can be looked at when MV_KEEP_PNG is set.
        const char* keep = std::getenv("MV_KEEP_PNG");
        pngDir = keep ? fs::path(keep) : dir.path();
        fs::create_directories(pngDir);
    }
};

TEST_F(BrowserView, TheBrowserShowsItsMenuGridsAndRows) {
    AddPatient("PID20261218-09-05-33ABCDEF01", "Anna Schmidt", "3");
    AddPatient("PID20261218-10-00-00ABCDEF01", "Bert Meier", "0");
    AddRecord("PID20261218-10-00-00ABCDEF01", "MID20261218-10-01-00", "1", "1");
    AddRecord("PID20261218-10-00-00ABCDEF01", "MID20261218-10-02-00", "2", "0");
    Init();
    QImage img;
    std::vector<std::string> clipped;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& d = dynamic_cast<TRvSQLiteViewDlg&>(f);
        d.PanelSearch.Show();
        d.tabPat.MoveTo(1);
        for (int i = 0; i < 5; ++i) ui::Application::ProcessMessages();
        const auto png = pngDir / "browser.png";
        EXPECT_TRUE(f.SaveToPng(png.string()));
        img = QImage(QString::fromStdString(png.string()));
        clipped = ui_qt::clippedCaptions(&f);
        d.btnDBCancel.Click();
    }));
    ui::Screen().SetMetrics(1280, 1024, ui::Rect(0, 0, 1280, 1000));
    DBL_DBExplorer(false, "", "", true, true, true);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 1280);
    EXPECT_EQ(img.height(), 1000);
    for (const auto& c : clipped) ADD_FAILURE() << "clipped: " << c;
    // The patient grid: a white row above the current row's grey.
    EXPECT_EQ(QColor(img.pixel(600, 130)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(600, 190)), QColor(160, 160, 164));
}

TEST_F(BrowserView, TheEditAndImportPagesFitTheirCaptions) {
    AddPatient("P1", "Anna Schmidt");
    AddRecord("P1", "M1", "1");
    Init();
    std::vector<std::string> clipped;
    QImage edit, import;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& d = dynamic_cast<TRvSQLiteViewDlg&>(f);
        const auto shot = [&](const char* name) {
            for (int i = 0; i < 5; ++i) ui::Application::ProcessMessages();
            const auto png = pngDir / name;
            EXPECT_TRUE(f.SaveToPng(png.string()));
            for (const auto& c : ui_qt::clippedCaptions(&f))
                clipped.push_back(std::string(name) + ": " + c);
            return QImage(QString::fromStdString(png.string()));
        };
        d.btnShowEditDB.Click();
        edit = shot("browser_edit.png");
        d.btnHideEditDB.Click();
        d.btnDBImport.Click();
        import = shot("browser_import.png");
        d.btnImportPatientDataCancel.Click();
        d.btnDBArchive.Click();
        shot("browser_export.png");
        d.btnDBArchive.Click();
        d.btnDBCancel.Click();
    }));
    ui::Screen().SetMetrics(1280, 1024, ui::Rect(0, 0, 1280, 1000));
    DBL_DBExplorer(false, "", "", true, true, true);
    EXPECT_FALSE(edit.isNull());
    EXPECT_FALSE(import.isNull());
    for (const auto& c : clipped) ADD_FAILURE() << "clipped: " << c;
}
