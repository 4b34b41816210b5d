// The export window and the report on a small generated measurement loaded as usual, through
// the Qt view offscreen: the workbook read back from its archive, the text export, and the
// report's PDF read back with poppler's tools.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>

#include "commenttext.h"
#include "foreign_user_support.h"
#include "measfile_support.h"
#include "output_support.h"
#include "png_support.h"
#include "qcustomplot.h"
#include "sqldb.h"
#include "sys.h"
#include "temp_dir.h"
#include "u_blockfile.h"
#include "u_scopes.h"
#include "uf_comments.h"
#include "uf_export.h"
#include "uf_report.h"
#include "ufr_channelmess.h"
#include "ufr_hochlabel.h"
#include "xlsx_reader.h"

namespace fs = std::filesystem;

class ExportTest : public MeasfileTest {
  protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        MeasfileTest::SetUp();
        PatDB->dbdatadir = dir.folder();
        PatDB->actrec.path = "M0001";
        PatDB->actpat.Name = "M\xFCller Hans";
        PatDB->actpat.ident = "P-17";
        PatDB->actpat.PID = 46000.5;
        PatDB->actrec.PID = 46000.5;
        PatDB->actrec.MID = 46001.25;
        PatDB->actrec.ident = "run 3";
        PatDB->actrec.observer = "Dr. Weiss";
        f_export = ui::Application::CreateForm<Tf_export>(nullptr);
        f_report = ui::Application::CreateForm<Tf_report>(nullptr);
        f_export->set_engine(trx);
        f_report->set_engine(trx);
    }
    void TearDown() override {
        ui::Free(f_report);
        f_report = nullptr;
        ui::Free(f_export);
        f_export = nullptr;
        MeasfileTest::TearDown();
    }
    // A measurement of `last` seconds on three boards, converted and loaded; comments of the
    // seconds in `comments` ("note #s" for all boards); then the probe kinds of the slots.
    void loadMeasurement(int last, const std::vector<int>& comments,
                         std::array<int, 3> kinds = {1, 1, 1}) {
        trx->anzdev = 3;
        ASSERT_TRUE(blockfile->new_(dat));
        for (int s = 1; s <= last; ++s) {
            for (int b = 0; b < 3; ++b) {
                std::array<float, ut_quen::hiseclen> hs{};
                hs[25] = 1;
                hs[40] = 1;
                ASSERT_EQ(blockfile->save_hisec(b, s, hs.data()), 0);
                r_tc r;
                r.rnr = {uint8_t(b), uint8_t(b), uint8_t(b)};
                r.typ = 1;
                r.time = s;
                r.rbub = {2, 9, 1, 50, 1, 2};
                r.temp_stm = 30;
                ASSERT_EQ(blockfile->work_rtc(false, r, s, b), 0);
            }
            for (int c : comments)
                if (c == s) {
                    r_warning w{0, false, 255, "Co1", "note #" + std::to_string(s)};
                    ASSERT_EQ(blockfile->work_warn(false, w, s, 255), 0);
                }
        }
        blockfile->close();
        ASSERT_EQ(blockfile->load(dat), 0);
        for (int k = 0; k < 3; ++k) {
            slot(k).vex->rnr.chanr = uint8_t(k);
            slot(k).vex->rnr.devid = uint8_t(k);
            probe(k).typ = kinds[size_t(k)];
            probe(k).SNstr = "SN" + std::to_string(k);
            probe(k).bubprobe.calib_A = 1.25f;
            if (auto* fr = channel_frame(slot(k))) fr->set_messchannel(slot(k).vex.get());
        }
    }
    // The measurement screen as the program shows a loaded measurement.
    void showScreen() {
        showMeasurementScreen(1280, 800);
        f_comments->Show();
        // The values of the probes set above, drawn as the end of a load draws them.
        scopes->b_zoomoffClick(nullptr);
        ui::Application::ProcessMessages();
    }
    // What the screen shows: the navigation state and each channel's values and histograms.
    static std::vector<std::string> screen() {
        std::vector<std::string> v{
            f_comments->l_total->Caption(),
            std::to_string(f_mess->b_zoom->Down()) + std::to_string(f_mess->b_roi->Down())};
        ui::TScope& m = *Tscopes::master();
        for (int i = 0; i < 5; ++i)
            v.push_back(std::to_string(m.Cursors(i).Position) +
                        (m.Cursors(i).Visible ? " shown" : ""));
        for (Tfr_channelmess* f : f_mess->frames()) {
            v.push_back(std::to_string(f->p_bubvalues->Tag()));
            for (Tfr_hochlabel* h : {f->hl_number, f->hl_volume, f->hl_over})
                v.push_back(h->Label0->Caption() + "e" + h->Label2->Caption() +
                            h->Label3->Caption());
            for (ui::TLabel* l : {f->l_number1, f->l_volume1, f->l_over1})
                v.push_back(l->Caption());
            for (int c = 0; c < 2; ++c) {
                std::string d;
                for (double y : f->scope_hi->Channels(c).Y()) d += std::to_string(y) + ",";
                v.push_back(d);
            }
        }
        return v;
    }
    // A report run: the result memos of the first page and the channel pages' histograms.
    std::vector<std::string> report() {
        ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk));
        f_report->start_it(false, false, false);
        std::vector<std::string> v;
        for (int k = 1; k <= 3; ++k)
            for (const std::string& l :
                 f_report->report.find("l_channels" + std::to_string(k))->lines)
                v.push_back(l);
        for (int n = 2; n <= 4; ++n)
            for (const char* pic : {"p_hinum", "p_hivol"}) {
                const report::Object* o = f_report->report.find(pic + std::to_string(n));
                const std::string png = dir.file("picture.png");
                EXPECT_TRUE(o && o->picture && o->picture->SaveToFileAs(png, "PNG")) << pic << n;
                v.push_back(pic + std::to_string(n) + " " +
                            std::to_string(std::hash<std::string>{}(readAll(png))));
            }
        return v;
    }
    std::string exported(const std::string& ext) const { return Tf_export::get_expname() + ext; }
    std::string message() const { return f_message ? f_message->message : std::string(); }
    void excel() {
        ui::Responder::PushResult(ui::mrOk);
        f_export->b_excelClick();
    }
};

TEST_F(ExportTest, WorkbookOfThreeBubbleChannelsWithBlocksAndAdditionalValues) {
    loadMeasurement(20, {3, 3, 7});
    EXPECT_EQ(fs::path(Tf_export::get_expname()).filename().string(),
              "M.ller_Hans_" + fs::path(Tf_export::get_expname()).filename().string().substr(12));
    f_export->cb_alldata->SetChecked(true);
    excel();
    ASSERT_EQ(f_export->last_result, 0) << message();
    const std::string file = exported(".xlsx");
    EXPECT_EQ(message(), "OK, data exported to: \rExports/" + fs::path(file).filename().string());
    const auto sheets = readXlsx(file);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "TC-sheet");
    EXPECT_EQ(sheets[1].name, "HST_sheet");
    const XlsxSheet& tc = sheets[0];
    EXPECT_EQ(tc.text(0, 0), "Patient data");
    EXPECT_EQ(tc.text(3, 0), "name");
    EXPECT_EQ(tc.text(3, 1), "M#ller Hans");
    EXPECT_EQ(tc.text(12, 1), "0");
    EXPECT_EQ(tc.text(15, 0), "Probes data");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(tc.text(15, k + 1), "Cha" + std::to_string(k + 1));
        EXPECT_EQ(tc.text(19, k + 1), "SN" + std::to_string(k));
        EXPECT_EQ(tc.text(24, k + 1), "1.25");
    }
    const int h = 28;
    EXPECT_EQ(tc.text(h, 0), "Time in s");
    struct {
        int col;
        const char* text;
    } header[] = {{1, "Cha1 Number"}, {2, "Cha1 Volume in nl"}, {10, "Cha1 SonotBub"},
                  {11, ""},           {12, "Cha2 Number"},      {21, "Cha2 SonotBub"},
                  {22, ""},           {23, "Cha3 Number"},      {32, "Cha3 SonotBub"},
                  {33, ""},           {34, "Warnings/Comments"}};
    for (const auto& c : header) EXPECT_EQ(tc.text(h, c.col), c.text) << c.col;
    // Second 5 in row h + 1 + 5.
    const XlsxCell* vol = tc.at(h + 6, 2);
    ASSERT_NE(vol, nullptr);
    EXPECT_EQ(vol->format, "#######0.00");
    EXPECT_EQ(tc.at(h + 6, 4)->format, "##0.0");
    EXPECT_EQ(tc.at(h + 6, 5)->format, "####0.00");
    EXPECT_EQ(tc.at(h + 6, 1)->format, "");
    EXPECT_EQ(tc.at(h + 6, 0)->number, 5.0);
    // The comments of a second joined, without "#".
    const std::string c3 = tc.text(h + 4, 34);
    EXPECT_NE(c3.find("note 3; "), std::string::npos) << c3;
    EXPECT_EQ(c3.find('#'), std::string::npos) << c3;
    EXPECT_EQ(tc.text(h + 6, 34), "");

    const XlsxSheet& hst = sheets[1];
    EXPECT_EQ(hst.text(0, 0), "Patient data");
    EXPECT_EQ(hst.text(14, 0), "Probes data");
    const int t = 27;
    EXPECT_EQ(hst.text(t, 0), "Time ranges in s");
    EXPECT_EQ(hst.text(t, 1), "Total range");
    EXPECT_EQ(hst.text(t, 3), "Roi range");
    EXPECT_EQ(hst.at(t + 2, 1)->number, 20.0);
    const int hh = t + 4;
    EXPECT_EQ(hst.text(hh, 0), "Channel size in mym");
    EXPECT_EQ(hst.text(hh, 1), "Cha1 Number");
    EXPECT_EQ(hst.text(hh, 3), "Cha3 Number");
    EXPECT_EQ(hst.text(hh, 4), "Cha1 ROI Number");
    EXPECT_EQ(hst.text(hh, 6), "Cha3 ROI Number");
    EXPECT_EQ(hst.text(hh + 201, 0), "Overranges");
    for (int q = 1; q <= 3; ++q) {
        ASSERT_NE(hst.at(hh + 201 + q, 0), nullptr) << q;
        EXPECT_NE(hst.at(hh + 201 + q, q), nullptr) << q;
        EXPECT_NE(hst.at(hh + 201 + q, 3 + q), nullptr) << q;
    }
    // The region mode is left again.
    EXPECT_FALSE(f_mess->b_roi->Down());

    // A second export is numbered.
    excel();
    EXPECT_TRUE(fs::exists(Tf_export::get_expname() + "_01.xlsx"));
}

TEST_F(ExportTest, WithoutBlocksAFlowChannelHasOneTcColumnAndTheTextExportHasBubbleChannels) {
    loadMeasurement(10, {}, {1, 2, 1});
    // The flow channel has flow in second 1 only.
    slot(1).vflow[1] = 1.25f;
    f_export->cb_patdata->SetChecked(false);
    f_export->cb_probedata->SetChecked(false);
    f_export->mcb_tchist->set_checked(true);
    excel();
    const auto sheets = readXlsx(exported(".xlsx"));
    ASSERT_EQ(sheets.size(), 2u);
    const XlsxSheet& tc = sheets[0];
    EXPECT_EQ(tc.text(0, 0), "Time in s");
    EXPECT_EQ(tc.text(0, 4), "Cha1 ACC in percent");
    EXPECT_EQ(tc.text(0, 5), "");
    EXPECT_EQ(tc.text(0, 6), "Cha2 Flow in l/min");
    EXPECT_EQ(tc.text(0, 8), "Cha3 Number");
    EXPECT_EQ(tc.text(0, 13), "Warnings/Comments");
    ASSERT_NE(tc.at(1, 0), nullptr);
    EXPECT_EQ(tc.at(1, 0)->number, 0.0);
    ASSERT_NE(tc.at(2, 6), nullptr);
    EXPECT_EQ(tc.at(2, 6)->format, "#0.00");
    EXPECT_EQ(tc.at(2, 6)->number, 1.25);
    EXPECT_EQ(tc.at(3, 6), nullptr);  // no flow measured
    const XlsxSheet& hst = sheets[1];
    EXPECT_EQ(hst.text(1, 0), "Time ranges in s");
    EXPECT_EQ(hst.text(5, 1), "Cha1 Number");
    EXPECT_EQ(hst.text(5, 2), "Cha3 Number");
    EXPECT_EQ(hst.text(5, 3), "Cha1 ROI Number");
    EXPECT_EQ(hst.text(5, 4), "Cha3 ROI Number");
    EXPECT_EQ(hst.text(5, 5), "");

    const std::string txt = readAll(exported(".txt"));
    ASSERT_FALSE(txt.empty());
    const std::string head = txt.substr(0, txt.find("\r\n"));
    EXPECT_EQ(head.rfind("time in sec;Cha1_5;Cha1_15;", 0), 0u) << head.substr(0, 60);
    EXPECT_NE(head.find("Cha1_1995;Cha1_over;Cha3_5;"), std::string::npos);
    EXPECT_EQ(head.find("Cha2"), std::string::npos);
    EXPECT_EQ(head.back(), ';');
    size_t lines = 0;
    for (size_t at = 0; (at = txt.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 1u + 11u);  // the header and seconds 0 to 10
    EXPECT_NE(txt.find("\r\n5;0;0;1;"), std::string::npos);
}

// A patient name longer than a file name may be: the workbook, its text export and the PDF
// are written under names the file system takes, the name cut, the date and time whole; the
// report's first page keeps the name in its row, the measure's rows below it as with a short
// name.
TEST_F(ExportTest, ALongPatientNameIsExportedUnderANameThatFits) {
    loadMeasurement(10, {3});
    showScreen();
    const auto firstPage = [&] {
        ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
            auto& r = dynamic_cast<Tf_report&>(f);
            ui::Responder::PushResult(ui::mrOk);
            r.b_pdf->Click();
            r.bs_back->Click();
        }));
        f_report->start_it(false, false, false);
        const auto& page = *f_report->prepared.front();
        return ui::RenderPage(page, page.Width, page.Height);
    };
    const std::vector<uint32_t> shortName = firstPage();
    const int width = f_report->prepared.front()->Width,
              height = f_report->prepared.front()->Height;
    const report::Page* p1 = f_report->report.page("Page1");
    const report::Object* meas = f_report->report.find("l_meas");
    ASSERT_TRUE(p1 && meas);
    // The rows from the measure's title down to the probes.
    const double px = height / p1->height;
    const size_t from = size_t((p1->marginTop + meas->top) * px) * size_t(width),
                 to = size_t((p1->marginTop + meas->top + 35) * px) * size_t(width);
    const struct {
        const char* what;
        std::string name;
    } cases[] = {{"300 letters", std::string(300, 'n')},
                 {"300 umlauts", std::string(300, '\xFC')},
                 {"528 in words", [] {
                      std::string n;
                      while (n.size() < 528) n += "Maximiliane ";
                      return n.substr(0, 528);
                  }()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PatDB->actpat.Name = c.name;
        const std::string base = Tf_export::get_expname();
        const std::string file = fs::path(base).filename().string();
        EXPECT_LE(file.size() + 7 + 5, sys::kNameMax) << file;
        EXPECT_EQ(file.substr(file.size() - 20), "_10.12.2025_06.00.00");
        f_export->mcb_tchist->set_checked(true);
        excel();
        EXPECT_EQ(f_export->last_result, 0) << message();
        EXPECT_EQ(readXlsx(exported(".xlsx")).size(), 2u);
        EXPECT_FALSE(readAll(exported(".txt")).empty());
        const std::vector<uint32_t> page = firstPage();
        EXPECT_TRUE(fs::exists(exported(".pdf"))) << message();
        // Cut at the end of its row, with the mark of the cut.
        const std::string text = pdfText(exported(".pdf"));
        const size_t start = text.find(sys::cp1252ToUtf8(c.name.substr(0, 20)));
        EXPECT_NE(start, std::string::npos);
        const size_t mark = text.find("\xE2\x80\xA6", start);
        EXPECT_NE(mark, std::string::npos) << "no mark of the cut";
        EXPECT_EQ(text.substr(start, mark - start).find('\n'), std::string::npos)
            << "the mark not on the name's row: " << text.substr(start, 200);
        ASSERT_EQ(page.size(), shortName.size());
        EXPECT_TRUE(std::equal(page.begin() + long(from), page.begin() + long(to),
                               shortName.begin() + long(from)))
            << "the name runs over the rows below it";
        // The first page, for a look.
        QImage img(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, page[size_t(y) * size_t(img.width()) + size_t(x)]);
        const std::string png = dir.file(std::string("long_name_") + c.what + ".png");
        ASSERT_TRUE(img.save(QString::fromStdString(png)));
        keep(png, "tarnex_report_long_name_" + std::to_string(c.name.size()) +
                      (c.name[0] == '\xFC' ? "_umlauts" : "") + ".png");
        for (const auto& e : fs::directory_iterator(dir.file("Exports"))) fs::remove(e.path());
    }
}

TEST_F(ExportTest, AnUnwritableWorkbookIsReported) {
    loadMeasurement(5, {});
    writeAll(dir.file("Exports"), "a file where the folder belongs");
    excel();
    EXPECT_EQ(f_export->last_result, 1);
    EXPECT_EQ(message().rfind("Error=1\rProblems while exporting to: \rExports/", 0), 0u)
        << message();
}

TEST_F(ExportTest, AfterAnExportTheScreenAndTheNextReportShowWhatTheyShowedBefore) {
    struct Case {
        const char* view;
        std::function<void()> choose;
    } cases[] = {
        {"the totals, as loaded", [] {}},
        {"one second at the cursor",
         [] {
             f_comments->l_totalClick(nullptr);
             Tscopes::master()->SetCursorPosition(0, 7);
             scopes->CursorsPositionChange(Tscopes::master());
         }},
        {"a region",
         [] {
             f_mess->b_roi->SetDown(true);
             scopes->b_zoomroiClick(f_mess->b_roi);
             Tscopes::master()->SetCursorPosition(3, 4);
             Tscopes::master()->SetCursorPosition(4, 12);
             scopes->CursorsPositionChange(Tscopes::master());
         }},
    };
    for (const Case& c : cases) {
        loadMeasurement(20, {3});
        showScreen();
        c.choose();
        const std::vector<std::string> before = report(), shown = screen();
        f_export->mcb_tchist->set_checked(true);
        excel();
        ASSERT_EQ(f_export->last_result, 0) << c.view << ": " << message();
        EXPECT_EQ(screen(), shown) << c.view;
        EXPECT_EQ(report(), before) << c.view;
    }
}

TEST_F(ExportTest, ReportWritesItsTemplateAndAPdfWithLogAndScreenshotPages) {
    std::vector<int> comments;
    for (int s = 1; s <= 121; ++s) comments.push_back(s);
    loadMeasurement(130, comments);
    showScreen();
    fs::create_directories(dir.file("Exports"));
    for (int i = 1; i <= 3; ++i) {
        ui::TBitmap shot;
        shot.SetSize(320, 200);
        shot.Canvas().Brush().Color = i == 2 ? ui::clBlue : ui::clGreen;
        shot.Canvas().FillRect({0, 0, 320, 200});
        char nr[16];
        std::snprintf(nr, sizeof nr, "%03d", i);
        ASSERT_TRUE(shot.SaveToFileAs(
            dir.file(std::string("Exports/M0001_") + nr + (i == 3 ? ".bmp" : ".jpg")),
            i == 3 ? "BMP" : "JPG"));
    }
    const std::string tmpl = dir.file("TRX_Report.fr3");
    ASSERT_FALSE(fs::exists(tmpl));
    std::string png;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& r = dynamic_cast<Tf_report&>(f);
        png = dir.file("report.png");
        EXPECT_TRUE(ui_qt::savePng(&r, png));
        ui::Responder::PushResult(ui::mrOk);
        r.b_pdf->Click();
        ui::Responder::PushResult(ui::mrOk);
        r.b_pdf->Click();
        r.bs_back->Click();
    }));
    f_report->start_it(true, true, true);
    EXPECT_EQ(ui::Responder::Pending(), 0u) << message();
    ASSERT_TRUE(fs::exists(tmpl));
    EXPECT_EQ(readAll(tmpl).rfind("TRX_Report 1", 0), 0u);
    const std::string pdf = exported(".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_TRUE(fs::exists(Tf_export::get_expname() + "_01.pdf"));
    EXPECT_EQ(message(), "OK, data exported to: \rExports/" +
                             fs::path(Tf_export::get_expname() + "_01.pdf").filename().string());
    // Four template pages, two log pages (121 lines), two screenshot pages (three pictures).
    EXPECT_EQ(pdfPages(pdf), 8);
    const std::string info = pdfInfo(pdf);
    EXPECT_NE(info.find("Tarnex Report"), std::string::npos) << info;
    const std::string text = pdfText(pdf);
    for (const char* s :
         {"Tarnex Report", "Patient:", "PIdent:", "P-17", "run 3", "Duration = 130s",
          "Observer: Dr. Weiss", "Logpage 1", "Logpage 2", "Screenshots", "1 of 8", "8 of 8"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    // The running program's file version (this test program carries the program's record).
    const auto version = sys::readModuleVersion(sys::programPath());
    ASSERT_TRUE(version.has_value());
    EXPECT_NE(text.find("SW-Version: " + version->text()), std::string::npos)
        << text.substr(0, 400);
    EXPECT_EQ(text.find("[PAGE#]"), std::string::npos);
    EXPECT_EQ(text.find("[DATE]"), std::string::npos);
    EXPECT_NE(text.find("note #121"), std::string::npos);
    // The channel pages carry the copied displays and the strip drawn for the page.
    for (const char* pic : {"p_num2", "p_vol2", "p_hinum2", "p_hivol2"}) {
        const report::Object* o = f_report->report.find(pic);
        ASSERT_NE(o, nullptr) << pic;
        EXPECT_TRUE(o->picture && !o->picture->Empty()) << pic;
    }
    const report::Object* strip = f_report->report.find("p_tc2");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->drawing && !strip->drawing->Ops.empty());
    ASSERT_FALSE(png.empty());
    EXPECT_GT(colours(png), 4u);
    keep(png, "tarnex_report.png");
    // The first page and a log page as pictures, for a look.
    for (int n : {0, 1, 4}) {
        const auto& page = *f_report->prepared[size_t(n)];
        auto px = ui::RenderPage(page, page.Width / 2, page.Height / 2);
        QImage img(page.Width / 2, page.Height / 2, QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, px[size_t(y) * size_t(img.width()) + size_t(x)]);
        const std::string out = dir.file("page" + std::to_string(n) + ".png");
        ASSERT_TRUE(img.save(QString::fromStdString(out)));
        keep(out, "tarnex_report_page" + std::to_string(n + 1) + ".png");
    }
}

// Another local user at the temporary folder while the report is built and written as PDF:
// files of theirs that anybody may write and links to the user's database at the names the
// report's pictures took there, and every name that appears read and swapped for such a link.
// Nothing of the report goes there: nothing appears, nothing of theirs is written, the database
// is whole and its bytes are the same.
TEST_F(ExportTest, AnotherUserAtTheTemporaryFolderGetsNothingOfTheReport) {
    if (!ForeignUser::possible()) GTEST_SKIP() << "a second user's identity needs root";
    loadMeasurement(30, {5, 20});
    showScreen();
    fs::create_directories(dir.file("Exports"));
    const fs::path db = dir.path() / "Database" / "TRX.rdb";
    fs::create_directories(db.parent_path());
    {
        sqldb::Database d(db, sqldb::OpenMode::ReadWriteCreate);
        d.executeScript("CREATE TABLE pat (name TEXT); INSERT INTO pat VALUES ('M\xFCller Hans');");
    }
    const std::string before = readAll(db.string());
    mvtest::TempDir shared("shared");
    std::vector<std::string> planted;
    for (int n = 0; n < 64; ++n)
        planted.push_back("report_" + std::to_string(::getpid()) + "_" + std::to_string(n) +
                          ".png");
    const TmpdirAt tmp(shared.path());
    ForeignUser other(shared.path(), planted, db, {db, exported(".pdf")});
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& r = dynamic_cast<Tf_report&>(f);
        ui::Responder::PushResult(ui::mrOk);
        r.b_pdf->Click();
        r.bs_back->Click();
    }));
    f_report->start_it(true, true, true);
    const ForeignUser::Report got = other.stop();
    ASSERT_TRUE(got.ready);
    ASSERT_TRUE(fs::exists(exported(".pdf"))) << message();
    for (const char* pic : {"p_num2", "p_hinum2"}) {
        const report::Object* o = f_report->report.find(pic);
        EXPECT_TRUE(o && o->picture && !o->picture->Empty()) << pic;
    }
    for (const auto& n : got.seen) ADD_FAILURE() << "appeared in the temporary folder: " << n;
    for (const auto& n : got.written) ADD_FAILURE() << "written into the other's file: " << n;
    for (const auto& n : got.opened) ADD_FAILURE() << "the other user opened " << n;
    EXPECT_EQ(readAll(db.string()), before);
    sqldb::Database d(db, sqldb::OpenMode::ReadOnly);
    EXPECT_EQ(d.scalar("PRAGMA integrity_check").value_or(""), "ok");
    EXPECT_EQ(d.scalar("SELECT name FROM pat").value_or(""), "M\xFCller Hans");
}

// The comment labels of the strip take the report's colours with the strip's font: dark on the
// report's light strip, light again on the screen after it.
TEST_F(ExportTest, TheReportsCommentStripShowsItsLabels) {
    loadMeasurement(30, {5, 20});
    showScreen();
    ui::TScope& strip = *f_comments->scope_tc;
    ASSERT_EQ(strip.MarkCount(), 2);
    const ui::TColor screen = strip.Marks(0).Color;
    EXPECT_NE(screen, strip.PlotColor());
    std::vector<ui::TColor> inReport;
    ui::TColor reportPlot = 0, reportFont = 0;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        for (int i = 0; i < strip.MarkCount(); ++i) inReport.push_back(strip.Marks(i).Color);
        reportPlot = strip.PlotColor();
        reportFont = strip.Font().Color();
        dynamic_cast<Tf_report&>(f).bs_back->Click();
    }));
    f_report->start_it(true, true, true);
    ASSERT_EQ(inReport.size(), 2u);
    for (ui::TColor c : inReport) {
        EXPECT_EQ(c, reportFont);
        EXPECT_NE(c, reportPlot) << "labels in the strip's own colour";
    }
    for (int i = 0; i < strip.MarkCount(); ++i) EXPECT_EQ(strip.Marks(i).Color, screen);
}

// The report's print margins leave the screen with its report: after "to PDF" and "Back" the
// time courses start where they started before.
TEST_F(ExportTest, AfterTheReportTheTimeCoursesStartWhereTheyDid) {
    loadMeasurement(86, {20, 60});
    showScreen();
    const auto starts = [] {
        std::vector<int> at;
        for (Tfr_channelmess* f : f_mess->frames())
            if (auto* p = qobject_cast<QCustomPlot*>(ui_qt::widgetOf(f->scope_tc));
                p && p->isVisible()) {
                p->replot();
                at.push_back(p->mapTo(p->window(), p->axisRect()->topLeft()).x());
            }
        return at;
    };
    ui::Application::ProcessMessages();
    const std::vector<int> before = starts();
    ASSERT_EQ(before.size(), 3u);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& r = dynamic_cast<Tf_report&>(f);
        ui::Responder::PushResult(ui::mrOk);
        r.b_pdf->Click();
        r.bs_back->Click();
    }));
    f_report->start_it(true, false, false);
    ASSERT_TRUE(fs::exists(exported(".pdf")));
    ui::Application::WaitFor([&] { return starts() == before; }, 10000);
    EXPECT_EQ(starts(), before);
}

// The PDF's channel page at every length of a measurement: the comment strip and the time
// chart under it on one time mapping, found on the page rendered at 100 dpi. The strip's ticks
// (the columns of its grid lines) stand at the chart's; each comment's label (a run of inked
// columns on the strip) stands at its time on the chart's time axis, whose line runs from the
// measurement's start to its end; no label stands anywhere else.
TEST_F(ExportTest, TheReportsStripShowsItsTicksAndLabelsOnTheChartsTimeMapping) {
    const struct {
        int seconds;
        std::vector<int> comments;
    } cases[] = {{30, {8, 21}}, {90, {20, 65}}, {240, {30, 120, 200}}, {3600, {600, 2500}}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.seconds) + "s";
        SCOPED_TRACE(name);
        // A measurement file of its own: its derived files are made anew.
        dat = dir.file("M" + name + ".trx");
        loadMeasurement(c.seconds, c.comments);
        showScreen();
        ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
            auto& r = dynamic_cast<Tf_report&>(f);
            ui::Responder::PushResult(ui::mrOk);
            r.b_pdf->Click();
            r.bs_back->Click();
        }));
        f_report->start_it(true, false, false);
        const std::string pdf = f_report->last_pdf;
        ASSERT_TRUE(!pdf.empty() && fs::exists(pdf)) << message();
        const std::string base = dir.file("page" + name);
        ASSERT_EQ(
            std::system(("pdftoppm -r 100 -f 2 -l 2 -png '" + pdf + "' '" + base + "'").c_str()),
            0);
        std::string png;
        for (const auto& e : fs::directory_iterator(dir.folder()))
            if (e.path().filename().string().rfind("page" + name + "-", 0) == 0)
                png = e.path().string();
        ASSERT_FALSE(png.empty());
        keep(png, "tarnex_report_strip_" + name + ".png");
        const QImage img(QString::fromStdString(png));
        ASSERT_FALSE(img.isNull());
        // Where the pictures lie on the page, at 100 dpi.
        const report::Page* page = f_report->report.page("Page2");
        const report::Object* tc = f_report->report.find("p_tc2");
        const report::Object* num = f_report->report.find("p_num2");
        ASSERT_TRUE(page && tc && num);
        const double mm = 100 / 25.4;
        const auto row = [&](const report::Object* o, double at) {
            return int((page->marginTop + o->top + o->height * at) * mm);
        };
        const auto dark = [&](int x, int y, int below) { return qGray(img.pixel(x, y)) < below; };
        // A column is a grid line where most of a band's rows are dark.
        const auto lines = [&](int from, int to) {
            std::vector<int> at;
            for (int x = 0; x < img.width(); ++x) {
                int n = 0;
                for (int y = from; y < to; ++y) n += dark(x, y, 185);
                if (n * 10 >= (to - from) * 3 && (at.empty() || at.back() < x - 1)) at.push_back(x);
            }
            return at;
        };
        const std::vector<int> strip = lines(row(tc, 0.05), row(tc, 0.6));
        const std::vector<int> chart = lines(row(num, 0.1), row(num, 0.8));
        ASSERT_FALSE(strip.empty());
        ASSERT_FALSE(chart.empty());
        // Each tick of the strip has the chart's tick at its x.
        for (int x : strip) {
            int best = 1 << 20;
            for (int g : chart) best = std::min(best, std::abs(g - x));
            EXPECT_LE(best, 1) << "strip tick at " << x << ", chart's "
                               << ::testing::PrintToString(chart);
        }
        // The chart's time axis: the longest dark run of a row in its lower part.
        int axisLeft = 0, axisRight = 0;
        for (int y = row(num, 0.6); y < row(num, 1.0); ++y)
            for (int x = 0, run = 0; x < img.width(); ++x) {
                run = dark(x, y, 128) ? run + 1 : 0;
                if (run > axisRight - axisLeft) {
                    axisLeft = x - run + 1;
                    axisRight = x;
                }
            }
        ASSERT_GT(axisRight - axisLeft, img.width() / 2);
        // The labels: runs of at least four columns inked on the strip above its tick texts.
        std::vector<bool> inked(size_t(img.width()) + 1, false);
        for (int x = 0; x < img.width(); ++x) {
            int n = 0;
            for (int y = row(tc, 0.05); y < row(tc, 0.7); ++y) n += dark(x, y, 128);
            inked[size_t(x)] = n >= 2;
        }
        std::vector<double> labels;
        for (int x = 0, run = 0; x < int(inked.size()); ++x) {
            if (inked[size_t(x)]) {
                ++run;
                continue;
            }
            if (run >= 4) labels.push_back(x - run / 2.0 - 0.5);
            run = 0;
        }
        std::vector<double> expected;
        for (int s : c.comments)
            expected.push_back(axisLeft + double(s) / c.seconds * (axisRight - axisLeft));
        ASSERT_EQ(labels.size(), expected.size())
            << "labels at " << ::testing::PrintToString(labels) << ", comments' times at "
            << ::testing::PrintToString(expected);
        for (size_t k = 0; k < labels.size(); ++k)
            EXPECT_NEAR(labels[k], expected[k], 3) << "comment " << k;
    }
}

TEST_F(ExportTest, AnEditedTemplateIsUsedAndAnUnreadableOneIsReported) {
    loadMeasurement(10, {});
    const std::string tmpl = dir.file("TRX_Report.fr3");
    ASSERT_TRUE(report::save(report::builtin(), tmpl));
    std::string t = readAll(tmpl);
    const size_t title = t.find("   Tarnex Report   ");
    ASSERT_NE(title, std::string::npos);
    t.replace(title, 19, "Edited Title");
    const size_t dur = t.find("memo|l_duration|");
    t.erase(dur, t.find('\n', dur) - dur + 1);
    // An object across the page edge is a legitimate edit.
    t += "memo|edge|170|100|100|5|Arial|13|B|L|T|-|beyond the edge\n";
    writeAll(tmpl, t);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        ui::Responder::PushResult(ui::mrOk);
        dynamic_cast<Tf_report&>(f).b_pdf->Click();
    }));
    f_report->start_it(false, false, false);
    const std::string text = pdfText(exported(".pdf"));
    EXPECT_NE(text.find("Edited Title"), std::string::npos);
    EXPECT_EQ(text.find("Duration ="), std::string::npos);
    EXPECT_EQ(text.find("Available Comments"), std::string::npos);
    EXPECT_EQ(pdfPages(exported(".pdf")), 4);

    struct {
        const char* what;
        std::string text;
    } bad[] = {
        {"not a template", "garbage\n"},
        {"a negative size",
         "TRX_Report 1\npage|Page1|9|210|297|15|15|5|5\nmemo|a|0|0|-5|5|Arial|13|B|L|T|-|x\n"},
        {"a size that is no number",
         "TRX_Report 1\npage|Page1|9|210|297|15|15|5|5\npicture|p|0|0|wide|5\n"},
        {"a huge font",
         "TRX_Report 1\npage|Page1|9|210|297|15|15|5|5\nmemo|a|0|0|5|5|Arial|9999|B|L|T|-|x\n"},
        {"far too many pages", [] {
             std::string s = "TRX_Report 1\n";
             for (int i = 0; i < 40; ++i)
                 s += "page|P" + std::to_string(i) + "|9|210|297|15|15|5|5\n";
             return s;
         }()}};
    for (const auto& b : bad) {
        writeAll(tmpl, b.text);
        ui::Responder::PushResult(ui::mrOk);
        f_report->start_it(true, true, true);
        EXPECT_EQ(message(), "Error loading Report file:\rTRX_Report.fr3") << b.what;
        EXPECT_EQ(ui::Responder::Pending(), 0u) << b.what;
    }
}

TEST_F(ExportTest, TwoBoardsKeepTheThirdChannelsPlaceholdersAndDayTimeNamesTheTimeColumn) {
    loadMeasurement(10, {}, {1, 3, 1});
    trx->anzdev = 2;
    trx->allchavar.daytime = true;
    trx->allchavar.abs_startdatetime = 46001.5;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk));
    f_report->start_it(false, false, false);
    // A probe kind other than bubble or flow gives an empty results memo; channel 3 is not
    // filled and keeps the template's content.
    const report::Object* results2 = f_report->report.find("l_channels2");
    ASSERT_NE(results2, nullptr);
    EXPECT_TRUE(results2->lines.empty());
    EXPECT_TRUE(f_report->report.find("l_probes3")->lines.empty());
    EXPECT_EQ(f_report->report.find("l_channel4")->lines, std::vector<std::string>{"Channel"});
    EXPECT_FALSE(f_report->report.find("l_channels1")->lines.empty());
    EXPECT_EQ(f_report->prepared.size(), 4u);

    f_export->cb_patdata->SetChecked(false);
    f_export->cb_probedata->SetChecked(false);
    excel();
    const auto sheets = readXlsx(exported(".xlsx"));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].text(0, 0), "DayTime");
    EXPECT_EQ(sheets[0].text(1, 0), uf_export::datetimestr(46001.5));
    // Channel 2's unknown probe adds only the empty column.
    EXPECT_EQ(sheets[0].text(0, 1), "Cha1 Number");
    EXPECT_EQ(sheets[0].text(0, 6), "");
    EXPECT_EQ(sheets[0].text(0, 7), "Warnings/Comments");
}

TEST_F(ExportTest, TheExportWindowShowsEveryBoxWithItsWholeLabel) {
    f_export->Show();
    ui::Application::ProcessMessages();
    for (const auto& line : ui_qt::clippedCaptions(f_export)) ADD_FAILURE() << line;
    // Every box shows its label beside it, the panel's box too.
    for (ui::TCheckBox* c : {f_export->cb_patdata, f_export->cb_probedata, f_export->cb_alldata,
                             f_export->mcb_tchist->cb, f_export->cb_comments, f_export->cb_loglist,
                             f_export->cb_screenshots}) {
        QWidget* w = ui_qt::widgetOf(c);
        ASSERT_NE(w, nullptr) << c->Name();
        EXPECT_GE(w->width(), w->sizeHint().width()) << c->Caption();
        EXPECT_FALSE(c->Caption().empty());
    }
    const std::string png = dir.file("export.png");
    ASSERT_TRUE(f_export->SaveToPng(png));
    keep(png, "tarnex_export_window.png");
    f_export->Hide();
}

// A break's warning signs on the PDF's strip: a plus in each channel's row at every second the
// screen's strip shows one, and nowhere else; in the channel's colour, or in the strip's text
// colour where the channel's is the page strip's own (the screen's light signs).
TEST_F(ExportTest, TheReportsStripShowsTheBreaksWarningSignsAtTheScreensSeconds) {
    const int seconds = 240;
    const std::vector<int> breaks = {75, 76, 77, 170};
    loadMeasurement(seconds, {});
    // Each board's break warnings, as the load of their records marks them; the first channel
    // with its probe's colour.
    for (int s : breaks)
        for (uint8_t b = 0; b < 3; ++b) f_comments->add_comment(b, "Err", bubbreakwarn, s, true);
    f_comments->set_channel_colour(0, ui::clRed);
    showScreen();
    f_comments->draw_tc();
    // The screen's strip: each channel's signs in its own row.
    ui::TScope& strip = *f_comments->scope_tc;
    std::map<double, std::vector<int>> rows;  // a row's value: the seconds with a sign
    for (int k = 0; k < 3; ++k) {
        const ui::TScopeChannel& ch = strip.Channels(k);
        for (size_t i = 0; i < ch.Count(); ++i)
            if (ch.YAt(i) >= 0 && ch.YAt(i) <= 10) rows[ch.YAt(i)].push_back(int(ch.XAt(i)));
    }
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& [v, at] : rows) EXPECT_EQ(at, breaks) << "row " << v;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& r = dynamic_cast<Tf_report&>(f);
        ui::Responder::PushResult(ui::mrOk);
        r.b_pdf->Click();
        r.bs_back->Click();
    }));
    f_report->start_it(true, false, false);
    const std::string pdf = f_report->last_pdf;
    ASSERT_TRUE(!pdf.empty() && fs::exists(pdf)) << message();
    const std::string base = dir.file("breakpage");
    ASSERT_EQ(std::system(("pdftoppm -r 200 -f 2 -l 2 -png '" + pdf + "' '" + base + "'").c_str()),
              0);
    std::string png;
    for (const auto& e : fs::directory_iterator(dir.folder()))
        if (e.path().filename().string().rfind("breakpage-", 0) == 0) png = e.path().string();
    ASSERT_FALSE(png.empty());
    const QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    const report::Page* page = f_report->report.page("Page2");
    const report::Object* tc = f_report->report.find("p_tc2");
    const report::Object* num = f_report->report.find("p_num2");
    ASSERT_TRUE(page && tc && num);
    const double mm = 200 / 25.4;
    // The strip and the chart's top, kept for a look.
    const std::string part = dir.file("breakstrip.png");
    img.copy(0, int((page->marginTop + tc->top) * mm), img.width(), int((tc->height + 15) * mm))
        .save(QString::fromStdString(part));
    keep(part, "tarnex_report_strip_break.png");
    // The chart's time axis: the longest dark run of a row in its lower part.
    const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    int axisLeft = 0, axisRight = 0;
    for (int y = int((page->marginTop + num->top + num->height * 0.6) * mm);
         y < int((page->marginTop + num->top + num->height) * mm); ++y)
        for (int x = 0, run = 0; x < img.width(); ++x) {
            run = dark(x, y) ? run + 1 : 0;
            if (run > axisRight - axisLeft) {
                axisLeft = x - run + 1;
                axisRight = x;
            }
        }
    ASSERT_GT(axisRight - axisLeft, img.width() / 2);
    const auto xOf = [&](double s) { return axisLeft + s / seconds * (axisRight - axisLeft); };
    // The strip's rows as the strip draws them: 0 on its axis 3.2 mm above its bottom, 10
    // 0.5 mm below its top. Ink: dark or coloured on the strip's light grey; the grid's dotted
    // lines at the chart's ticks (every minute) are no sign.
    const double top = (page->marginTop + tc->top + 0.5) * mm,
                 axis = (page->marginTop + tc->top + tc->height - 3.2) * mm;
    const auto inked = [&](int x, int y) {
        const QColor c = img.pixelColor(x, y);
        const int hi = std::max({c.red(), c.green(), c.blue()}),
                  lo = std::min({c.red(), c.green(), c.blue()});
        return hi - lo > 80 || qGray(c.rgb()) < 128;
    };
    const auto onGrid = [&](int x) {
        for (int t = 0; t <= seconds; t += 60)
            if (std::abs(x - xOf(t)) <= 2) return true;
        return false;
    };
    const double arm = 0.6 * mm + 2;
    for (const auto& [v, at] : rows) {
        SCOPED_TRACE("row " + std::to_string(v));
        const int y = int(std::lround(axis - v / 10 * (axis - top)));
        std::vector<int> ink;
        for (int x = 0; x < img.width(); ++x)
            for (int dy = -2; dy <= 2; ++dy)
                if (!onGrid(x) && inked(x, y + dy)) {
                    ink.push_back(x);
                    break;
                }
        for (int s : at)
            EXPECT_TRUE(std::any_of(ink.begin(), ink.end(),
                                    [&](int x) { return std::abs(x - xOf(s)) <= 1.5; }))
                << "no sign at " << s << " s (x " << xOf(s) << ")";
        for (int x : ink)
            EXPECT_TRUE(std::any_of(at.begin(), at.end(),
                                    [&](int s) { return std::abs(x - xOf(s)) <= arm; }))
                << "ink at x " << x << " with no sign there";
    }
}
