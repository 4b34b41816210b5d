// The print page component and the print preview, through the Qt view offscreen: pages
// composed and read back, zoom and page steps, printing into PDF files and the preview's
// fitting, saving, printing and failure handling.

#include <filesystem>

#include "Pages.h"
#include "mv_special.h"
#include "output_support.h"
#include "png_support.h"
#include "uf_message.h"
#include "uf_preview.h"

namespace fs = std::filesystem;

namespace {

// Returns the text of an EPagesError thrown by fn, or an empty string when fn ends normally, so
// comparing with "" asserts that nothing was raised. Exceptions of other types pass through to the
// caller.
std::string errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EPagesError& e) {
        return e.what();
    }
    return "";
}

// A picture with something on it.
ui::TBitmap picture(int w, int h) {
    ui::TBitmap b;
    b.SetSize(w, h);
    b.Canvas().Brush().Color = ui::clYellow;
    b.Canvas().FillRect({0, 0, w, h});
    b.Canvas().Pen().Color = ui::clBlue;
    b.Canvas().MoveTo(0, 0);
    b.Canvas().LineTo(w, h);
    b.Canvas().Brush().Color = ui::clRed;
    // The ellipse covers the middle half in both directions: 800 x 200 gives 200 to 600 by 50 to
    // 150. For a picture 1 pixel wide both of its x values become 0 by integer division.
    b.Canvas().Ellipse(w / 4, h / 4, w * 3 / 4, h * 3 / 4);
    return b;
}

// Gives a pointer into the page's own list, so it is valid only while that page exists and its
// list does not change. Null when no such operation was drawn. Unlike pageTexts it does not look
// into pages drawn into this one.
const ui::CanvasOp* firstOp(const ui::PageRecord& p, ui::CanvasOp::Kind k) {
    for (const auto& op : p.Ops)
        if (op.kind == k) return &op;
    return nullptr;
}

// Without a message box the result is empty, so a comparison fails with a readable text instead of
// dereferencing null.
std::string lastMessage() {
    return f_message ? f_message->message : std::string();
}

}  // namespace

// One TPages object composes all documents here one after the other. Each BeginDoc starts again at
// a single page, even at the group part, where the document before it was not ended.
TEST_F(OutputTest, PagesComposeTextBreakLinesAndMoveGroupsWhole) {
    TPages pages(nullptr);
    // A document without output keeps its first page.
    pages.BeginDoc();
    pages.EndDoc();
    EXPECT_EQ(pages.PageCount(), 1);
    EXPECT_EQ(pages.Page(), 1);

    pages.BeginDoc();
    // The placeholder is matched regardless of case, and only its first occurrence in a text is
    // replaced: on page 1 the second one stays as typed.
    pages.DrawText("Page <<PageNumber>> of <<pagenumber>>");
    pages.NewPage();
    pages.DrawText("at <<PAGENUMBER>>");
    pages.EndDoc();
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_NE(pageTexts(*pages.Pages()[0]).find("Page 1 of <<pagenumber>>"), std::string::npos);
    EXPECT_NE(pageTexts(*pages.Pages()[1]).find("at 2"), std::string::npos);

    // A word longer than the width is broken inside the word; at a blank the blanks go.
    const std::string word(120, 'W');
    std::string rest;
    // Without a blank to break at, the cut falls inside the word. The two pieces must add up to
    // the 120 letters, so nothing is lost or doubled at the cut.
    const std::string line = TrimLine(pages.Canvas(), word, 300, rest);
    EXPECT_FALSE(line.empty());
    EXPECT_FALSE(rest.empty());
    EXPECT_EQ(line + rest, word);
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
    // The limit is the width of "alpha beta gam", which ends inside "gamma". The line therefore
    // goes back to the blank before that word, and this blank appears in neither part.
    const std::string head =
        TrimLine(pages.Canvas(), words, pages.Canvas().TextWidth("alpha beta gam"), rest);
    EXPECT_EQ(head, "alpha beta");
    EXPECT_EQ(rest, "gamma delta epsilon zeta eta theta iota kappa");

    // A long paragraph flows over several lines of the page.
    pages.BeginDoc();
    const int y0 = pages.CurrentYPos();
    std::string para;
    for (int i = 0; i < 40; ++i) para += "word" + std::to_string(i) + " ";
    pages.DrawText(para);
    // The position after the paragraph must lie at least three line heights, less 2 pixels, below
    // its start. A paragraph drawn on one line would fail here.
    EXPECT_GE(pages.CurrentYPos() - y0, 3 * pages.LineHeight() - 2);

    // A group that does not fit any more moves whole to the next page.
    pages.BeginDoc();
    pages.DrawText("first");
    while (pages.HasSpaceForLines(4)) pages.DrawText("filler");
    // The filler loop has ended, so fewer than four lines are free on page 1. The eight lines of
    // the group cannot fit there, whatever the page and font size are.
    pages.BeginGroup();
    for (int i = 0; i < 8; ++i) pages.DrawText("group line " + std::to_string(i));
    pages.EndGroup();
    pages.DrawText("after the group");
    pages.EndDoc();
    ASSERT_EQ(pages.PageCount(), 2);
    const std::string p1 = pageTexts(*pages.Pages()[0]), p2 = pageTexts(*pages.Pages()[1]);
    EXPECT_EQ(p1.find("group line"), std::string::npos);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(p2.find("group line " + std::to_string(i)), std::string::npos) << i;
    // Text that follows a moved group continues behind it on page 2 and does not return to the
    // space left free on page 1.
    EXPECT_NE(p2.find("after the group"), std::string::npos);

    // Currency columns put negative numbers in parentheses.
    EXPECT_EQ(ConvertNegsToParentheses("-12"), "(12)");
    EXPECT_EQ(ConvertNegsToParentheses("12"), "12");
    pages.BeginDoc();
    pages.NegsToParenthesesInCurrCols = true;
    pages.AddColumn(10, 60, caLeft);
    pages.AddColumn(70, 120, caCurrency);
    pages.AddColumnHeaders({"Item", "Amount"});
    // One text per column in the order of the AddColumn calls: "fee" goes to the left-aligned
    // column, and "-12" to the currency column, where it becomes "(12)".
    pages.DrawTextAcrossCols({"fee", "-12"});
    pages.DrawLinesInCurrencyCols(true);
    pages.EndDoc();
    const std::string cols = pageTexts(*pages.Pages()[0]);
    for (const char* t : {"Item", "Amount", "fee", "(12)"})
        EXPECT_NE(cols.find(t), std::string::npos) << t;
    // Column indexes count from 0, so 1 is the currency column, and its left edge comes back as
    // the value given to AddColumn.
    EXPECT_EQ(pages.GetColumnInfo(1).ColLeft, 70);
}

TEST_F(OutputTest, PagesRepeatHeadersAndFootersAndCollectUnknownWords) {
    TPages pages(nullptr);
    ui::TStringList dictionary{"the", "known", "words"}, unknown;
    // The component gets the addresses of both lists, which belong to the test, so they must exist
    // for as long as text is drawn.
    pages.SpellCheckDictionary = &dictionary;
    pages.SpellCheckOutput = &unknown;
    pages.BeginDoc();
    // Header and footer are set before the first body text, so page 1 carries them too. The
    // placeholder is filled in anew for each page.
    pages.AddTextToHeader("Header of page <<pagenumber>>");
    pages.AddLineToHeader(false);
    pages.AddTextToFooter("Footer line");
    // Eighty lines overflow the first page, so the page breaks happen inside DrawText without a
    // call of NewPage. The closing number makes each line different and gives the word check
    // numbers to ignore.
    for (int i = 0; i < 80; ++i)
        pages.DrawText("the known words and a mistpyed one " + std::to_string(i));
    // Drawn after all text, so the shapes land on the last page, where the polygon and the
    // rectangle are looked up below.
    pages.DrawBox(20, 20, 60, 40);
    pages.DrawBoxFilled(70, 20, 90, 40, ui::clYellow);
    pages.DrawArrow({20, 50}, {60, 70}, true, 3);
    pages.EndDoc();
    ASSERT_GE(pages.PageCount(), 2);
    for (int n = 0; n < pages.PageCount(); ++n) {
        const std::string t = pageTexts(*pages.Pages()[size_t(n)]);
        EXPECT_NE(t.find("Header of page " + std::to_string(n + 1)), std::string::npos) << n;
        EXPECT_NE(t.find("Footer line"), std::string::npos) << n;
    }
    // The footer stands below every text line of the page.
    const ui::PageRecord& first = *pages.Pages()[0];
    // Both start at -1, so a missing footer leaves footerY at -1 and the comparison below fails.
    // Header texts count as other text, which does no harm because they stand higher.
    int footerY = -1, lastTextY = -1;
    for (const auto& op : first.Ops) {
        if (op.kind != ui::CanvasOp::Text) continue;
        if (op.text == "Footer line")
            footerY = op.r.Top;
        else
            lastTextY = std::max(lastTextY, op.r.Top);
    }
    EXPECT_GT(footerY, lastTextY);
    // The top of the footer text lies at least 10 mm above the lower edge of the page.
    EXPECT_LE(footerY, first.Height - pages.MmToPrinterPxY(10));
    // "mistpyed", "and", "a" and "one" are not in the dictionary; numbers never count.
    EXPECT_GE(unknown.IndexOf("mistpyed"), 0);
    EXPECT_EQ(unknown.IndexOf("known"), -1);
    EXPECT_EQ(unknown.IndexOf("0"), -1);
    // The object slot of an entry holds a plain integer, not a pointer. It is 1 here although the
    // word was drawn 80 times over several pages.
    EXPECT_EQ(reinterpret_cast<intptr_t>(unknown.Objects(unknown.IndexOf("mistpyed"))), 1);
    const ui::PageRecord& last = *pages.Pages().back();
    EXPECT_NE(firstOp(last, ui::CanvasOp::Polygon), nullptr);
    EXPECT_NE(firstOp(last, ui::CanvasOp::Rectangle), nullptr);
}

TEST_F(OutputTest, PagesRaiseTheirErrors) {
    TPages pages(nullptr);
    pages.BeginDoc();
    pages.DrawText("header done");
    struct Case {
        std::function<void()> fn;
        const char* text;
    } cases[] = {
        {[&] {
             pages.SetTabStops({0, 10});
         },
         "Tabs stops must be greater than 0."},
        {[&] {
             pages.SetTabStops({10, 5});
         },
         "Tabs stops must be in ascending order"},
        {[&] {
             pages.AddColumn(10, 50, caLeft);
             pages.AddColumn(40, 80, caRight);
         },
         "Columns overlap!"},
        {[&] { pages.GetColumnInfo(5); }, "GetColumnInfo: index out of range"},
        {[&] {
             // The first call succeeds and only the second raises, so the group stays open. The
             // NewPage case after it relies on that.
             pages.BeginGroup();
             pages.BeginGroup();
         },
         "Group already started!"},
        {[&] { pages.NewPage(); }, "Cannot call NewPage within a group block."},
    };
    // The cases run in the order of the table and share one document, so moving the last two apart
    // or swapping them changes what is raised.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.fn), c.text);
    // Closes the group left open by the cases above.
    pages.EndGroup();
    EXPECT_EQ(errorOf([&] { pages.SetTabStops({15}); }), "");
    // Zeros behind the last stop are accepted, while the zero in front of 10 was refused above.
    EXPECT_EQ(errorOf([&] { pages.SetTabStops({5, 30, 0, 0}); }), "");
    // Tabs place the parts at their stops.
    pages.SetTabStops({40});
    pages.DrawText("left\tright");
    pages.EndDoc();
    const ui::PageRecord& pg = *pages.Pages()[0];
    int xLeft = -1, xRight = -1;
    for (const auto& op : pg.Ops) {
        if (op.kind != ui::CanvasOp::Text) continue;
        if (op.text == "left") xLeft = op.r.Left;
        if (op.text == "right") xRight = op.r.Left;
    }
    EXPECT_EQ(xLeft, pages.MmToPrinterPxX(10));
    // Tab stops count from the left margin of 10 mm, not from the edge of the paper. The two
    // distances are converted separately and then added, since converting 50 mm at once could
    // round to another pixel.
    EXPECT_EQ(xRight, pages.MmToPrinterPxX(10) + pages.MmToPrinterPxX(40));
}

TEST_F(OutputTest, PagesZoomStepsPagesAndPreviewGeometry) {
    TPages pages(nullptr);
    // The fixed size gives the centring and the fit checks below a known client area.
    pages.SetBounds(0, 0, 600, 400);
    pages.BeginDoc();
    pages.DrawText("one");
    pages.NewPage();
    pages.DrawText("two");
    pages.NewPage();
    pages.DrawText("three");
    pages.EndDoc();
    ASSERT_EQ(pages.PageCount(), 3);
    int changes = 0;
    pages.OnPreviewPageChanged = [&](ui::TObject*) { ++changes; };
    struct {
        int n, shown;
    } steps[] = {{0, 1}, {99, 3}, {2, 2}, {-5, 1}};
    for (const auto& s : steps) {
        pages.SetPage(s.n);
        EXPECT_EQ(pages.Page(), s.shown) << s.n;
    }
    // Page 1 was already shown, so asking for 0, which is limited to 1, reports nothing. The steps
    // to 3, 2 and 1 each report once.
    EXPECT_EQ(changes, 3);

    std::vector<std::pair<int, TZoomStatus>> zooms;
    pages.OnZoomChanged = [&](ui::TObject*, int z, TZoomStatus st) { zooms.push_back({z, st}); };
    // A step is cut off at the limit: from 195 it goes to 200, not beyond. A further step at the
    // limit changes nothing and switches the repeat timer off.
    pages.SetZoom(195);
    pages.ZoomTimer().SetEnabled(true);
    pages.ZoomStep(true, -1, -1);
    EXPECT_EQ(pages.Zoom(), 200);
    pages.ZoomStep(true, -1, -1);
    EXPECT_EQ(pages.Zoom(), 200);
    EXPECT_FALSE(pages.ZoomTimer().Enabled());
    pages.SetZoom(25);
    pages.ZoomTimer().SetEnabled(true);
    pages.ZoomStep(false, -1, -1);
    EXPECT_EQ(pages.Zoom(), 20);
    // Reaching the lower limit of 20 leaves the timer running; it is the next step, which cannot
    // move any more, that stops it.
    EXPECT_TRUE(pages.ZoomTimer().Enabled());
    pages.ZoomStep(false, -1, -1);
    EXPECT_EQ(pages.Zoom(), 20);
    EXPECT_FALSE(pages.ZoomTimer().Enabled());
    pages.SetZoom(300);  // ignored
    EXPECT_EQ(pages.Zoom(), 20);
    ASSERT_FALSE(zooms.empty());
    EXPECT_EQ(zooms.back(), std::make_pair(20, zsPercent));

    // The paint box holds the page in screen pixels and a 10-pixel rim, centred when smaller.
    pages.SetZoom(50);
    const int w = pages.PrinterPxToScreenPxX(pages.Pages()[0]->Width) + 20;
    EXPECT_EQ(pages.PreviewSurface().Width(), w);
    // The left edge is half of the free width, or 0 once the page with its rim is wider than the
    // client area, so it does not become negative.
    EXPECT_EQ(pages.PreviewSurface().Left(), std::max((pages.ClientWidth() - w) / 2, 0));
    // Negative values select a mode instead of a percentage: -2 fits the whole page and -1 the
    // page width. The checks allow one pixel of rounding.
    pages.SetZoom(-2);
    EXPECT_EQ(pages.ZoomStatus(), zsFit);
    EXPECT_LE(pages.PreviewSurface().Height(), pages.ClientHeight() + 1);
    pages.SetZoom(-1);
    EXPECT_EQ(pages.ZoomStatus(), zsWidth);
    EXPECT_LE(pages.PreviewSurface().Width(), pages.ClientWidth() + 1);
    // Keys: Ctrl+Page Down shows the last page, Ctrl+Page Up the first.
    pages.SetPage(1);
    uint16_t key = ui::VK_NEXT;
    pages.KeyDown(key, ui::ssCtrl);
    EXPECT_EQ(pages.Page(), 3);
    key = ui::VK_PRIOR;
    pages.KeyDown(key, ui::ssCtrl);
    EXPECT_EQ(pages.Page(), 1);

    // Paper names.
    EXPECT_EQ(PaperSizeName(210, 297), "A4 (210 x 297mm)");
    EXPECT_EQ(PaperSizeName(297, 210), "A4 (297 x 210mm)");
    // The half sign is the single Latin-1 byte BD, not UTF-8. The blank after it also ends the hex
    // escape in the literal.
    EXPECT_EQ(PaperSizeName(216, 279), "Letter (8\xBD x 11\")");
    EXPECT_EQ(PaperSizeName(100, 150), "Custom (100 x 150mm)");
}

TEST_F(OutputTest, WithoutPrinterPagesAreA4InScreenPixels) {
    // SetUp has cleared the output file, so the list is empty unless the machine has a real
    // printer, whose resolution and paper would change the numbers below.
    if (!ui::Printer().Printers().empty()) GTEST_SKIP() << "this machine has a printer";
    TPages pages(nullptr);
    pages.BeginDoc();
    pages.EndDoc();
    EXPECT_FALSE(pages.HasPrinterInstalled());
    EXPECT_EQ(pages.PrinterPxPerInch().X, 96);
    // 210 mm at 96 pixels per inch are 210 / 25.4 * 96 = 793.7, rounded to 794; 297 mm give
    // 1122.5, rounded to 1123.
    EXPECT_EQ(pages.Pages()[0]->Width, 794);
    EXPECT_EQ(pages.Pages()[0]->Height, 1123);
    EXPECT_EQ(pages.PaperSize().cx, 210);
    EXPECT_EQ(pages.PaperSize().cy, 297);
    EXPECT_EQ(errorOf([&] { pages.PrintPages(1, 0); }),
              "No printer driver is currently installed.");
    // The preview's print reports it and closes.
    const ui::TBitmap bmp = picture(300, 200);
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [](ui::TForm& f) {
        // The answer for the message box must be queued before the click, because the box comes up
        // while Click is still running.
        ui::Responder::PushResult(ui::mrOk);
        dynamic_cast<Tf_Preview&>(f).btnPrint.Click();
    }));
    EXPECT_FALSE(mv_special::myprint_bmp(bmp));
    EXPECT_EQ(lastMessage(), "error\rImage was not printed");
}

TEST_F(OutputTest, PrintPagesRangesIntoPdfFiles) {
    const std::string first = dir.file("first.pdf"), rest = dir.file("rest.pdf");
    // Setting an output file makes the file printer count as installed. It is set before the pages
    // are created, so they take their metrics from it.
    ui::Printer().SetOutputFile(first);
    TPages pages(nullptr);
    EXPECT_TRUE(pages.HasPrinterInstalled());
    pages.BeginDoc();
    EXPECT_EQ(pages.PaperSize().cx, 210);
    EXPECT_EQ(pages.PaperSize().cy, 297);
    for (const char* t : {"first page", "second page", "third page"}) {
        // On the untouched first page the position is still at the top margin, so "first page"
        // stays there. The drawn text and line then move it down, and each further text gets a new
        // page.
        if (pages.PageCount() > 1 || pages.CurrentYPos() > pages.PageMargins().Top) pages.NewPage();
        pages.DrawText(t);
        pages.DrawLine(false);
    }
    pages.EndDoc();
    ASSERT_EQ(pages.PageCount(), 3);
    pages.PrintPages(1, 1);
    EXPECT_EQ(pdfPages(first), 1);
    std::string text = pdfText(first);
    EXPECT_NE(text.find("first page"), std::string::npos) << text;
    EXPECT_EQ(text.find("second page"), std::string::npos);
    ui::Printer().SetOutputFile(rest);
    // A last page of 0 means up to the end, so pages 2 and 3 are printed. The composed pages are
    // used again without a new BeginDoc.
    pages.PrintPages(2, 0);
    EXPECT_EQ(pdfPages(rest), 2);
    text = pdfText(rest);
    EXPECT_EQ(text.find("first page"), std::string::npos);
    EXPECT_NE(text.find("second page"), std::string::npos);
    EXPECT_NE(text.find("third page"), std::string::npos);
    EXPECT_EQ(CurrentPrinterPaperSize(), "A4 (210 x 297mm)");
}

TEST_F(OutputTest, PreviewFitsTheBitmapSavesItAndPrintsPageOne) {
    const std::string pdf = dir.file("printed.pdf");
    ui::Printer().SetOutputFile(pdf);
    // A wide picture fills the width between the borders.
    const ui::TBitmap wide = picture(800, 200);
    ui::TRect placed;
    ui::TRect bounds;
    const std::string saved = dir.file("shots/wide");
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& p = dynamic_cast<Tf_Preview&>(f);
        const ui::CanvasOp* op = firstOp(*p.Pages1->Pages()[0], ui::CanvasOp::StretchDraw);
        ASSERT_NE(op, nullptr);
        // Copied out of the form, because the preview no longer exists when myprint_bmp returns
        // and the position is compared only after that.
        placed = op->r;
        bounds = {p.Left(), p.Top(), p.Width(), p.Height()};
        EXPECT_GE(p.evp_border.getvalue(1), p.Pages1->rand.X);
        // The orientation group starts on landscape.
        EXPECT_EQ(p.StatusBar1.Panels(2).Text(), "PDF file  -  A4 (297 x 210mm)");
        p.Show();
        const std::string png = dir.file("preview.png");
        ASSERT_TRUE(ui_qt::savePng(&p, png));
        EXPECT_GT(colours(png), 4u);
        for (const std::string& c : ui_qt::clippedCaptions(&p)) ADD_FAILURE() << c;
        keep(png, "tarnex_preview.png");
        p.Hide();
        // "Save as" with the bitmap filter and no extension writes a BMP file.
        ui::DialogAnswer a = ui::DialogAnswer::Value(saved);
        a.filterIndex = 2;
        // Answers are taken in the order they were pushed: first the save dialog, then the message
        // box that reports the saved file.
        ui::Responder::Push(a);
        ui::Responder::PushResult(ui::mrOk);
        p.btnsave.Click();
    }));
    // The result tells whether the image was printed, so saving alone gives false.
    EXPECT_FALSE(mv_special::myprint_bmp(wide));
    EXPECT_EQ(lastMessage(), "Image saved to \r" + saved + ".bmp");
    EXPECT_EQ(readAll(saved + ".bmp").substr(0, 2), "BM");
    {
        // A second component with the same orientation supplies the expected millimetre conversion
        // and margins, independently of the preview.
        TPages probe(nullptr);
        probe.SetOrientation(ui::poLandscape);
        probe.BeginDoc();
        const int bx = std::max(10, probe.rand.X), by = std::max(10, probe.rand.Y);
        EXPECT_EQ(placed.Left, probe.MmToPrinterPxX(bx));
        EXPECT_EQ(placed.Top, probe.MmToPrinterPxY(by));
        EXPECT_EQ(placed.Right, probe.MmToPrinterPxX(297 - bx));
        // The picture is 4:1, so its height is a quarter of the width used. With borders of 10 mm
        // that is 277 / 4 = 69.25, rounded to 69, and the lower edge lies at 79 mm.
        EXPECT_EQ(placed.Bottom, probe.MmToPrinterPxY(by + std::lround((297 - 2 * bx) / 4.0)));
    }

    // A tall picture fills the height; "&Refresh" shows it again at the same place; a png name
    // gets JPEG data; "&Print" prints page 1 into the file printer.
    const ui::TBitmap tall = picture(100, 900);
    int shown = 0;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& p = dynamic_cast<Tf_Preview&>(f);
        ++shown;
        const ui::CanvasOp* op = firstOp(*p.Pages1->Pages()[0], ui::CanvasOp::StretchDraw);
        ASSERT_NE(op, nullptr);
        // The 1:9 shape must be kept: a width under a fifth of the height leaves room for rounding
        // but rules out a stretched picture.
        EXPECT_LT(op->r.Width(), op->r.Height() / 5);
        bounds = {p.Left(), p.Top(), p.Width(), p.Height()};
        p.btnrefresh.Click();
    }));
    // Queued before myprint_bmp starts, this answer serves the second preview, which opens after
    // the refresh. The shown counter proves that both ran.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& p = dynamic_cast<Tf_Preview&>(f);
        ++shown;
        EXPECT_EQ((ui::TRect{p.Left(), p.Top(), p.Width(), p.Height()}), bounds);
        p.btnZoomIn.Click();
        EXPECT_EQ(p.StatusBar1.Panels(1).Text(),
                  std::to_string(uf_preview::zoom[size_t(p.ZoomIndex)]) + "%");
        ui::DialogAnswer a = ui::DialogAnswer::Value(dir.file("tall.png"));
        a.filterIndex = 1;
        ui::Responder::Push(a);
        ui::Responder::PushResult(ui::mrOk);
        p.btnsave.Click();
    }));
    EXPECT_FALSE(mv_special::myprint_bmp(tall));
    EXPECT_EQ(shown, 2);
    // FF D8 are the bytes every JPEG file starts with; a PNG file would start with 89 50.
    EXPECT_EQ(readAll(dir.file("tall.png")).substr(0, 2), "\xFF\xD8");
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        ui::Responder::PushResult(ui::mrOk);
        dynamic_cast<Tf_Preview&>(f).btnPrint.Click();
    }));
    EXPECT_TRUE(mv_special::myprint_bmp(tall));
    EXPECT_EQ(lastMessage(), "Image succesfull printed");
    EXPECT_EQ(pdfPages(pdf), 1);
    // The global form pointer is back to null once the preview has closed.
    EXPECT_EQ(f_Preview, nullptr);
}

TEST_F(OutputTest, PrinterSetupChangesTheOrientationAndRebuildsThePage) {
    ui::Printer().SetOutputFile(dir.file("setup.pdf"));
    const ui::TBitmap bmp = picture(400, 300);
    std::vector<int> widths;
    // Answers the preview that is rebuilt after the setup dialog. It is defined here but queued
    // only inside the first answer, behind the one for the dialog.
    auto second = [&](ui::TForm& f) {
        auto& p = dynamic_cast<Tf_Preview&>(f);
        widths.push_back(p.Pages1->Pages()[0]->Width);
        EXPECT_EQ(p.rg_orie.ItemIndex(), 0);
        EXPECT_EQ(p.StatusBar1.Panels(2).Text(), "PDF file  -  A4 (210 x 297mm)");
        p.btnClose.Click();
    };
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& p = dynamic_cast<Tf_Preview&>(f);
        widths.push_back(p.Pages1->Pages()[0]->Width);
        ui::DialogAnswer a = ui::DialogAnswer::Result(ui::mrOk);
        a.orientation = 0;
        ui::Responder::Push(a);
        // The rebuilt preview opens while the click below is still running, so its answer has to
        // be waiting by then.
        ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, second));
        p.btnPrintsetup.Click();
    }));
    EXPECT_FALSE(mv_special::myprint_bmp(bmp));
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[0], widths[1]);  // landscape first, then portrait
    // The choice made in the dialog stays in the shared printer object after the preview has
    // closed.
    EXPECT_EQ(ui::Printer().Orientation(), ui::poPortrait);
}

TEST_F(OutputTest, PreviewFailuresSaveTheBitmapThenOfferRetryOrCancel) {
    ui::Printer().SetOutputFile(dir.file("never.pdf"));
    // So narrow that no page can be built from it.
    const ui::TBitmap needle = picture(1, 6000);
    bool panel = false;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrNone, [&](ui::TForm& f) {
        auto& p = dynamic_cast<Tf_Preview&>(f);
        // Noted in a variable outside the answer, so the check after the call also fails if the
        // preview never came up.
        panel = p.cp_selection.Visible() && !p.ToolBar1.Visible();
        EXPECT_FALSE(p.b_continue.checked());
        // The second choice gives up: no further preview opens, and the call returns false.
        p.rg_selection.SetItemIndex(1);
        p.b_continue.Click();
    }));
    EXPECT_FALSE(mv_special::myprint_bmp(needle));
    EXPECT_TRUE(panel);
    // The bitmap is expected in the test's own folder, which SetUp has made the program path.
    EXPECT_EQ(readAll(dir.file("lastprinterror.bmp")).substr(0, 2), "BM");
    // No queued answer is left over, so exactly one form came up and nothing can reach a later
    // dialog.
    EXPECT_EQ(ui::Responder::Pending(), 0u);
}
