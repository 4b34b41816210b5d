/*
 * Lays out a paginated document in printer pixels and shows it in a zoomable, scrolling preview or
 * sends it to the printer. BeginDoc reads the paper data and opens the first page; the drawing
 * calls then record onto the page attached to canvas_, moving currentYPos_ down and starting new
 * pages through CheckYPos; EndDoc adds the last footer and shows page 1. Callers pass millimetres,
 * which are converted on entry, so margins, columns and tab stops are kept in pixels of the
 * current resolution. Headers, footers and column headers are stored as text with a packed format
 * word and replayed when a page needs them. Preview and print both replay the same recorded pages,
 * scaled to their target.
 */
#include "Pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "sysutils.h"

namespace {

constexpr int kScreenPpi = 96;
constexpr int kMaxTabs = 20;

// Computes a * b / c rounded to the nearest integer, with halves away from zero, and returns -1
// for a zero divisor. For example, 210 mm at 96 ppi is mulDiv(2100, 96, 254) = 793.7, which gives
// 794.
int mulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return -1;
    const double v = double(a) * double(b) / double(c);
    return int(std::lround(v));
}

// Rounds halves to even, as the zoom steps have always done.
int roundEven(double v) {
    return int(std::nearbyint(v));
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Replaces the first page number token in the text, in upper or lower case. Lowering keeps the
// length, so a position found in the lowered copy is valid in the original.
void replacePageNumber(std::string& text, int page) {
    static const std::string token = "<<pagenumber>>";
    const size_t at = lower(text).find(token);
    if (at != std::string::npos) text.replace(at, token.size(), std::to_string(page));
}

// Describes the font and resolution of the last line height measurement; LineHeightPx measures
// again when one of them differs.
struct LineCache {
    std::string name;
    int size = 0;
    ui::TFontStyles style = 0;
    int ppi = 0;
    int height = 0;
};
// Shared by all TPages objects, unlike lineHeight_, which belongs to each of them.
LineCache g_lineCache;

}  // namespace

UI_DEFINE_CLASS(TPages, ui::TScrollBox, {})

TPages::TPages(ui::TComponent* owner) : ui::TScrollBox(owner) {
    SetBounds(0, 0, 200, 150);
    SetTabStop(true);
    Font().SetName("Courier New");
    Font().SetSize(12);
    zoomTimer_.SetEnabled(false);
    zoomTimer_.SetInterval(200);
    // The timer handler holds its own reference to the flag, so it can still read it after the
    // object is gone. The destructor sets it to false, and a late tick then does nothing.
    auto alive = alive_;
    zoomTimer_.OnTimer = [this, alive](ui::TObject*) {
        if (*alive) ZoomStep(zoomIn_, -1, -1);
    };
    tab_.fill(0);
    SetTabStops({20});
    hasPrinter_ = ui::Printer().Installed();
    GetPrinterParams();
    preview_.SetName("fPreviewSurface");
    preview_.SetParent(this);
    preview_.OnPaint = [this](ui::TObject*) { PaintPreview(); };
    preview_.OnMouseDown = [this](ui::TObject*, ui::TMouseButton b, ui::TShiftState s, int x,
                                  int y) {
        // A handler set by the owner replaces the built-in click zoom completely.
        if (OnMouseDown) {
            OnMouseDown(this, b, s, x, y);
            return;
        }
        // The left button zooms in, the others zoom out. The first step is centred on the click;
        // while the button is held, the timer repeats the step every 200 ms around the middle.
        zoomIn_ = b == ui::mbLeft;
        ZoomStep(zoomIn_, x, y);
        zoomTimer_.SetEnabled(true);
        SetFocus();
    };
    preview_.OnMouseUp = [this](ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
        zoomTimer_.SetEnabled(false);
    };
    Layout();
}

TPages::~TPages() {
    *alive_ = false;
    // The timer is stopped and the canvas detached before the members they work on are destroyed.
    zoomTimer_.SetEnabled(false);
    canvas_.Attach(nullptr);
}

// ---- printer ------------------------------------------------------------------------------
void TPages::GetPrinterParams() {
    ui::TPrinter& printer = ui::Printer();
    if (!forceScreen_ && hasPrinter_) {
        currentPrinter_ = printer.PrinterName();
        // The orientation is set before Params is read, so that the width and height fetched next
        // belong to it.
        if (printer.Orientation() != orientation_) printer.SetOrientation(orientation_);
        ui::PrinterParams pp;
        if (printer.Params(pp)) {
            ppiX_ = pp.PpiX;
            ppiY_ = pp.PpiY;
            physW_ = pp.PhysWidth;
            physH_ = pp.PhysHeight;
            offX_ = pp.OffsetX;
            offY_ = pp.OffsetY;
            // A quarter of a millimetre: at 600 ppi 5.9 pixels, rounded to 6.
            defaultLineWidth_ = int(std::lround(ppiY_ / 25.4 * 0.25));
            rand = {int(std::lround(offX_ * 25.4 / ppiX_)), int(std::lround(offY_ * 25.4 / ppiY_))};
            return;
        }
        // A printer that gives no parameters counts as absent from here on, and the layout falls
        // through to the screen values.
        hasPrinter_ = false;
    }
    ui::PrinterParams pp;
    // hasPrinter_ can still be true here only when a screen layout is forced. The printer's paper
    // is then scaled to 96 ppi: 4961 pixels at 600 ppi become 794.
    if (hasPrinter_ && printer.Params(pp) && pp.PpiX > 0 && pp.PpiY > 0) {
        physW_ = int(std::lround(double(pp.PhysWidth) * kScreenPpi / pp.PpiX));
        physH_ = int(std::lround(double(pp.PhysHeight) * kScreenPpi / pp.PpiY));
    } else {
        // Without a usable printer the page is A4, 794 x 1123 pixels, with the sides swapped for
        // landscape.
        physW_ = mulDiv(2100, kScreenPpi, 254);
        physH_ = mulDiv(2970, kScreenPpi, 254);
        if (orientation_ == ui::poLandscape) std::swap(physW_, physH_);
    }
    // Assumes an unprintable border of 6 mm, which is 23 pixels at 96 ppi.
    offX_ = offY_ = mulDiv(60, kScreenPpi, 254);
    ppiX_ = ppiY_ = kScreenPpi;
    defaultLineWidth_ = int(std::lround(kScreenPpi / 25.4 * 0.3));
}

// ---- units --------------------------------------------------------------------------------
int TPages::MmToPrinterPxX(double mm) const {
    // 10 mm give 236 pixels at 600 ppi and 38 at 96 ppi. Each conversion rounds, so converting
    // there and back may differ slightly from the start value.
    return int(std::lround(mm * ppiX_ / 25.4));
}
int TPages::MmToPrinterPxY(double mm) const {
    return int(std::lround(mm * ppiY_ / 25.4));
}
int TPages::PrinterPxToMmX(int px) const {
    return int(std::lround(px * 25.4 / ppiX_));
}
int TPages::PrinterPxToMmY(int px) const {
    return int(std::lround(px * 25.4 / ppiY_));
}
// Goes from printer resolution to 96 ppi and then applies the zoom percentage: 4961 pixels at 600
// ppi and 50 percent zoom give 397.
int TPages::PrinterPxToScreenPxX(int px) const {
    return int(std::lround(double(px) * kScreenPpi / ppiX_ * zoom_ / 100.0));
}
int TPages::PrinterPxToScreenPxY(int px) const {
    return int(std::lround(double(px) * kScreenPpi / ppiY_ * zoom_ / 100.0));
}
int TPages::CurrentYPos() const {
    return mulDiv(currentYPos_, 254, 10 * ppiX_);
}
void TPages::SetCurrentYPos(int mm) {
    currentYPos_ = MmToPrinterPxY(mm);
}
ui::TRect TPages::PageMargins() const {
    return {PrinterPxToMmX(marginsPx_.Left), PrinterPxToMmY(marginsPx_.Top),
            PrinterPxToMmX(marginsPx_.Right), PrinterPxToMmY(marginsPx_.Bottom)};
}
void TPages::SetPageMargins(const ui::TRect& mm) {
    marginsPx_ = {MmToPrinterPxX(mm.Left), MmToPrinterPxY(mm.Top), MmToPrinterPxX(mm.Right),
                  MmToPrinterPxY(mm.Bottom)};
}
ui::TSize TPages::PaperSize() const {
    // The factor 254 / (10 * ppi) stands for 25.4 / ppi in integers: 794 pixels at 96 ppi give 210
    // mm.
    return {mulDiv(physW_, 254, 10 * ppiX_), mulDiv(physH_, 254, 10 * ppiY_)};
}

int TPages::LineHeight() {
    return PrinterPxToMmY(LineHeightPx());
}

// Returns the distance from one text line to the next for the current canvas font, at least 1
// pixel. The unspaced height is kept in lineHeight_, and line spacing is added on each call, so a
// changed spacing needs no new measurement.
int TPages::LineHeightPx() {
    const ui::TFont& f = canvas_.Font();
    if (lineHeight_ == 0 || g_lineCache.name != f.Name() || g_lineCache.size != f.Size() ||
        g_lineCache.style != f.Style() || g_lineCache.ppi != ppiY_) {
        std::shared_ptr<ui::PageRecord> tmp;
        // Text can be measured before a page exists, for instance when footers are added early. An
        // empty temporary page supplies the resolution and is detached again afterwards.
        if (!canvas_.Page()) {
            tmp = std::make_shared<ui::PageRecord>();
            tmp->PpiX = ppiX_;
            tmp->PpiY = ppiY_;
            canvas_.Attach(tmp);
        }
        lineHeight_ = std::max(1, canvas_.TextExtent("Wg").cy);
        if (tmp) canvas_.Attach(nullptr);
        g_lineCache = {f.Name(), f.Size(), f.Style(), ppiY_, lineHeight_};
    }
    int lh = lineHeight_;
    // Headers and footers keep single spacing whatever the body uses. With a height of 15, one and
    // a half spacing gives 22.5, rounded to 23.
    if (!inHeaderOrFooter_) {
        if (lineSpacing_ == lsOneAndHalf)
            lh = int(std::lround(lh * 1.5));
        else if (lineSpacing_ == lsDouble)
            lh *= 2;
    }
    return lh;
}

// ---- document -----------------------------------------------------------------------------
void TPages::Clear() {
    canvas_.Attach(nullptr);
    groupPage_.reset();
    pages_.clear();
    headerLines_.clear();
    footerLines_.clear();
    columns_.clear();
    columnHeaderList_.clear();
    footerHeight_ = footerGap_ = 0;
    currPreviewPage_ = 0;
    SetTabStops({20});
    Layout();
}

void TPages::BeginDoc() {
    Clear();
    hasPrinter_ = ui::Printer().Installed();
    GetPrinterParams();
    hangIndent_ = 0;
    align_ = taLeft;
    currentFormat_ = 0;
    // The canvas font starts from the control's font, and lineHeight_ = 0 forces a new measurement
    // for it.
    canvas_.Font().Assign(Font());
    lineHeight_ = 0;
    // The margins are converted with the resolution just read by GetPrinterParams, and
    // NewPageInternal needs them for its first y position.
    SetPageMargins({10, 10, 10, 10});
    virtualPageNum_ = 0;
    // Spell checking needs both lists and is decided once per document; a list set later has no
    // effect until the next BeginDoc.
    doSpellCheck_ = SpellCheckOutput && SpellCheckDictionary;
    if (doSpellCheck_) SpellCheckOutput->Clear();
    NewPageInternal();
    // Turns the zoom mode back into a SetZoom argument, so that fit and width are recalculated for
    // the possibly changed paper.
    const int z = zoomStatus_ == zsFit ? -2 : zoomStatus_ == zsWidth ? -1 : zoom_;
    const int keep = zoom_;
    zoom_ = 0;  // re-applied even when unchanged
    SetZoom(z);
    // SetZoom leaves 0 standing when it rejects the value, so the former zoom is put back.
    if (zoom_ == 0) zoom_ = keep;
}

// Finishes the current page with its footer and opens the next one. An open group is taken off the
// old page and drawn whole on the new one; it counts as ended then, and a later EndGroup finds
// nothing to do.
void TPages::NewPageInternal() {
    int groupHeight = 0;
    std::shared_ptr<ui::PageRecord> group;
    if (groupPage_) {
        group = groupPage_;
        groupPage_.reset();
        // Inside a group currentYPos_ counts from the group's top, so it is the height used so
        // far. It has to be saved before the y position is reset.
        groupHeight = currentYPos_;
        if (!pages_.empty()) canvas_.Attach(pages_.back());
    }
    // The canvas was put back on the last page above, because the footer belongs there and not on
    // the group.
    if (!pages_.empty()) DoFooter();
    canvas_.Attach(nullptr);
    auto page = std::make_shared<ui::PageRecord>();
    page->Width = physW_;
    page->Height = physH_;
    page->PpiX = ppiX_;
    page->PpiY = ppiY_;
    pages_.push_back(page);
    canvas_.Attach(page);
    // Size and style of the running text carry over to the new page, while the remaining font
    // properties come from the control's font.
    const ui::TFontStyles style = canvas_.Font().Style();
    const int size = canvas_.Font().Size();
    canvas_.Font().Assign(Font());
    canvas_.Font().SetSize(size > 0 ? size : Font().Size());
    canvas_.Font().SetStyle(style);
    canvas_.Pen().Width = std::max(1, ppiX_ / kScreenPpi);
    ++virtualPageNum_;
    currentYPos_ = marginsPx_.Top;
    // Called with the page attached and y at the top margin, before the header flag is cleared, so
    // header lines set by the handler already apply to this page.
    if (OnNewPage) OnNewPage(this, int(pages_.size()));
    // The header is not drawn yet; the first output on the page does that through CheckYPos.
    headerDone_ = false;
    columnHeaderPrinted_ = false;
    if (group) {
        DoHeader();
        groupVerticalSpace_ = physH_;
        // Column headers already drawn inside the group move along with it. If the group used
        // columns under headers from the old page, they are printed again above it.
        if (columnHeaderInGroup_)
            columnHeaderPrinted_ = true;
        else if (columnsUsedInGroup_ && !columnHeaderList_.empty())
            PrintColumnHeaders();
        // The target rectangle has the group's own size, so it is copied without scaling. Only the
        // part in use then counts for the y position.
        canvas_.DrawPage({0, currentYPos_, group->Width, currentYPos_ + group->Height}, group);
        currentYPos_ += groupHeight;
        columnHeaderInGroup_ = columnsUsedInGroup_ = false;
    }
}

void TPages::EndDoc() {
    if (canvas_.Page()) {
        DoFooter();
        if (groupPage_) EndGroup();
    }
    canvas_.Attach(nullptr);
    // A headerDone_ that is still false means no output step has called for the header on the last
    // page, so this page is dropped. A first page stays even when empty.
    if (pages_.size() > 1 && !headerDone_) pages_.pop_back();
    // Preview pages count from 1, and 0 stands for no page.
    currPreviewPage_ = pages_.empty() ? 0 : 1;
    if (OnPreviewPageChanged) OnPreviewPageChanged(this);
    Layout();
}

void TPages::NewPage() {
    // A group is to stay on one page, so a forced break within it is refused with an exception.
    if (groupPage_) throw EPagesError("Cannot call NewPage within a group block.");
    if (!canvas_.Page()) return;
    NewPageInternal();
}

int TPages::CurrentBottomLimit() const {
    // Within a group y starts at 0, so its limit is the space that was left below its start, not a
    // position on the page.
    if (groupPage_) return groupVerticalSpace_;
    return physH_ - marginsPx_.Bottom - footerHeight_;
}

bool TPages::HasSpaceForLines(int count) {
    // The comparison is strict: at y 1000 with two lines of 18 and a limit of 1036, the lines
    // would end exactly on the limit and count as not fitting.
    return currentYPos_ + count * LineHeightPx() < CurrentBottomLimit();
}

// Prepares for printing a line: draws a pending header and breaks the page if the line does not
// fit. The header comes first because it moves y down and so takes part in the space test.
void TPages::CheckYPos() {
    // Headers and footers print through the same routines. Without this exit a footer line, which
    // lies below the body limit, would start a new page from within the page change.
    if (inHeaderOrFooter_ || !canvas_.Page()) return;
    if (!headerDone_) DoHeader();
    if (!HasSpaceForLines(1)) {
        NewPageInternal();
        // When a group was moved, NewPageInternal has drawn the header already, and the flag
        // prevents a second one.
        if (!headerDone_) DoHeader();
    }
}

void TPages::NewLine() {
    if (!canvas_.Page()) return;
    CheckYPos();
    currentYPos_ += LineHeightPx();
}

void TPages::NewLines(int count) {
    for (int i = 0; i < count; ++i) NewLine();
}

// Redirects the following output to a separate recording that can move to the next page as a
// whole. On a page whose header is still pending, no group is opened.
void TPages::BeginGroup() {
    if (!headerDone_ || !canvas_.Page()) return;
    if (groupPage_) throw EPagesError("Group already started!");
    // With room for fewer than two lines, the output continues at the top of a new page without a
    // group, and the matching EndGroup does nothing.
    if (!HasSpaceForLines(2)) {
        NewPageInternal();
        DoHeader();
        return;
    }
    // The space is taken while currentYPos_ is still a page position; the reset to 0 below makes
    // it relative to the group.
    groupVerticalSpace_ = physH_ - currentYPos_ - marginsPx_.Bottom - footerHeight_;
    groupVerticalPos_ = currentYPos_;
    groupPage_ = std::make_shared<ui::PageRecord>();
    groupPage_->Width = physW_;
    groupPage_->Height = groupVerticalSpace_ + offY_;
    groupPage_->PpiX = ppiX_;
    groupPage_->PpiY = ppiY_;
    canvas_.Attach(groupPage_);
    currentYPos_ = 0;
    columnHeaderInGroup_ = columnsUsedInGroup_ = false;
}

// Copies the group onto the page at the place where it began and continues below its used height.
// Without an open group it returns at once, so it may be called after a page break has already
// placed the group.
void TPages::EndGroup() {
    if (!groupPage_) return;
    auto group = groupPage_;
    // Cleared before drawing, so that space checks use the page limit again.
    groupPage_.reset();
    const int height = currentYPos_;
    canvas_.Attach(pages_.back());
    canvas_.DrawPage({0, groupVerticalPos_, group->Width, groupVerticalPos_ + group->Height},
                     group);
    currentYPos_ = groupVerticalPos_ + height;
    columnHeaderInGroup_ = columnsUsedInGroup_ = false;
}

// ---- headers and footers ------------------------------------------------------------------
void TPages::StoreLayout() {
    savedFlags_ = currentFormat_;
    savedFontName_ = canvas_.Font().Name();
    savedFontSize_ = canvas_.Font().Size();
    savedFontStyle_ = canvas_.Font().Style();
    savedAlign_ = align_;
    savedLeftMargin_ = marginsPx_.Left;
    savedRightMargin_ = marginsPx_.Right;
}
void TPages::RestoreLayout() {
    currentFormat_ = savedFlags_;
    canvas_.Font().SetName(savedFontName_);
    canvas_.Font().SetSize(savedFontSize_);
    canvas_.Font().SetStyle(savedFontStyle_);
    align_ = savedAlign_;
    marginsPx_.Left = savedLeftMargin_;
    marginsPx_.Right = savedRightMargin_;
}

void TPages::DoHeader() {
    // Set before anything is printed and also when there are no header lines, so that the header
    // is handled once per page.
    headerDone_ = true;
    if (headerLines_.empty()) return;
    StoreLayout();
    inHeaderOrFooter_ = true;
    if (OnStartPageHeader) OnStartPageHeader(this);
    for (const auto& [text, rec] : headerLines_) {
        canvas_.Font().SetName(rec.FontName);
        marginsPx_.Left = rec.LeftMargin;
        marginsPx_.Right = rec.RightMargin;
        PrintFormattedLine(text, rec.Format ? rec.Format : 0);
    }
    if (OnEndPageHeader) OnEndPageHeader(this);
    inHeaderOrFooter_ = false;
    // Leaves half a line below the header, measured in the header's font because the layout is
    // restored afterwards.
    currentYPos_ += LineHeightPx() / 2;
    RestoreLayout();
}

// Prints the footer lines at the bottom of the attached page and then puts y back, so the body
// position is not affected.
void TPages::DoFooter() {
    if (footerLines_.empty()) return;
    StoreLayout();
    const int keepY = currentYPos_;
    inHeaderOrFooter_ = true;
    // footerHeight_ includes the gap, so adding the gap back leaves it free above the first line.
    // With height 1123, bottom margin 38, gap 4 and two lines of 16, footerHeight_ is 36; printing
    // starts at 1053 and ends at 1085, exactly on the margin.
    currentYPos_ = physH_ + footerGap_ - marginsPx_.Bottom - footerHeight_;
    if (OnStartPageFooter) OnStartPageFooter(this);
    for (const auto& [text, rec] : footerLines_) {
        canvas_.Font().SetName(rec.FontName);
        marginsPx_.Left = rec.LeftMargin;
        marginsPx_.Right = rec.RightMargin;
        PrintFormattedLine(text, rec.Format);
    }
    if (OnEndPageFooter) OnEndPageFooter(this);
    inHeaderOrFooter_ = false;
    currentYPos_ = keepY;
    RestoreLayout();
}

namespace {
// Packs font size, alignment and style into one word, which ApplyFormat unpacks again. The size is
// limited to 4 to 255 so that it stays within its bits.
uint32_t formatWord(uint32_t current, int size, TTextAlign align, ui::TFontStyles style) {
    uint32_t f = uint32_t(std::clamp(size, 4, 255)) | (uint32_t(align) << fwAlignShift);
    if (style & ui::fsBold) f |= fwBold;
    if (style & ui::fsUnderline) f |= fwUnderline;
    if (style & ui::fsItalic) f |= fwItalic;
    (void)current;
    return f;
}
}  // namespace

// Stores the text with the layout valid now, including the side margins; later changes to font or
// margins do not alter it. The canvas font is used if it is set, otherwise the control's font.
void TPages::AddTextToHeader(const std::string& text) {
    headerLines_.push_back(
        {text,
         {formatWord(currentFormat_, canvas_.Font().Size() ? canvas_.Font().Size() : Font().Size(),
                     align_, canvas_.Font().Style()),
          canvas_.Font().Name().empty() ? Font().Name() : canvas_.Font().Name(), marginsPx_.Left,
          marginsPx_.Right}});
}
void TPages::AddTextToHeaderAt(const std::string& text, int x) {
    AddTextToHeader(text);
    // The upper 16 bits carry the x position in millimetres: 120 is stored as 120 << 16 and read
    // back with >> 16. A position of 0 leaves them empty, and the text is printed as a normal
    // wrapped line.
    headerLines_.back().second.Format =
        (headerLines_.back().second.Format & 0xFFFF) | (uint32_t(x) << 16);
}
void TPages::AddLineToHeader(bool dbl) {
    AddTextToHeader("");
    // The empty text is never printed, since PrintFormattedLine handles the line flags before it
    // looks at the text.
    headerLines_.back().second.Format |= dbl ? fwDoubleLine : fwSingleLine;
}
void TPages::AddTextToFooter(const std::string& text) {
    // The first footer entry reserves a gap of a quarter line between body and footer.
    if (footerLines_.empty()) footerGap_ = footerHeight_ = LineHeightPx() / 4;
    footerLines_.push_back(
        {text,
         {formatWord(currentFormat_, canvas_.Font().Size() ? canvas_.Font().Size() : Font().Size(),
                     align_, canvas_.Font().Style()),
          canvas_.Font().Name().empty() ? Font().Name() : canvas_.Font().Name(), marginsPx_.Left,
          marginsPx_.Right}});
    // Each added line lowers the limit in CurrentBottomLimit, so footers should be complete before
    // body text reaches the bottom of a page.
    footerHeight_ += LineHeightPx();
}
void TPages::AddTextToFooterAt(const std::string& text, int x) {
    if (footerLines_.empty()) footerGap_ = footerHeight_ = LineHeightPx() / 4;
    AddTextToFooter(text);
    // Text at a fixed position does not move y when printed and so shares its line with the next
    // entry. The height added for it is taken back.
    footerHeight_ -= LineHeightPx();
    footerLines_.back().second.Format =
        (footerLines_.back().second.Format & 0xFFFF) | (uint32_t(x) << 16);
}
void TPages::AddLineToFooter(bool dbl) {
    AddTextToFooter("");
    footerLines_.back().second.Format |= dbl ? fwDoubleLine : fwSingleLine;
}
void TPages::ClearHeaders() {
    headerLines_.clear();
}
void TPages::ClearFooters() {
    footerLines_.clear();
    // Gives the reserved footer space back to the body text.
    footerHeight_ = footerGap_ = 0;
}

// ---- text ---------------------------------------------------------------------------------
ui::TColor TPages::FontColor() {
    return canvas_.Font().Color();
}

// Draws with a clear brush so that the text background does not cover what lies beneath. The brush
// is solid afterwards, whatever it was before, and the text goes through the spell check.
void TPages::TextOutAt(int x, int y, const std::string& text) {
    canvas_.Brush().Style = ui::bsClear;
    canvas_.TextOut(x, y, text);
    canvas_.Brush().Style = ui::bsSolid;
    SpellCheck(text);
}

// Sets size, alignment and style of the canvas from a format word; the font name is not part of it
// and stays.
void TPages::ApplyFormat(uint32_t format) {
    currentFormat_ = format;
    canvas_.Font().SetSize(std::clamp(int(format & fwSizeMask), 4, 255));
    align_ = TTextAlign((format >> fwAlignShift) & 3);
    ui::TFontStyles st = 0;
    if (format & fwBold) st |= ui::fsBold;
    if (format & fwUnderline) st |= ui::fsUnderline;
    if (format & fwItalic) st |= ui::fsItalic;
    canvas_.Font().SetStyle(st);
}

// Prints one line of text, or a ruled line, according to the format word; 0 means the current
// layout. Trailing blanks are cut first, as they would shift right-aligned and centred text.
void TPages::PrintFormattedLine(std::string text, uint32_t format) {
    if (!canvas_.Page()) return;
    text = RTrim(text);
    replacePageNumber(text, virtualPageNum_);
    if (format != 0) ApplyFormat(format);
    // Line flags come before the text test, because ruled lines are stored with an empty text.
    if (format & (fwSingleLine | fwDoubleLine)) {
        CheckYPos();
        DrawHorzLine((format & fwDoubleLine) != 0, marginsPx_.Left, physW_ - marginsPx_.Right);
        currentYPos_ += LineHeightPx();
        return;
    }
    if (text.empty()) {
        NewLine();
        return;
    }
    // Below 0x10000 no x position is stored, so the text wraps between the margins and moves y on.
    // Positioned text is drawn unwrapped and leaves y where it is.
    if (format < 0x10000) {
        if (align_ == taRight || align_ == taCenter)
            WrapRightCenter(text);
        else
            WrapLeftJustified(text);
        return;
    }
    CheckYPos();
    TextOutAt(MmToPrinterPxX(format >> 16), currentYPos_, text);
}

// Splits the text at line breaks, with a CR LF pair counting as one, and prints each part with the
// current layout. A break at the very end adds no blank line, so "a\n" prints one line, while an
// empty text prints a blank one.
void TPages::DrawText(const std::string& text) {
    std::string part;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i == text.size() && part.empty() && !text.empty()) break;
            PrintFormattedLine(part, 0);
            part.clear();
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else
            part += text[i];
    }
}

// Prints the text line by line until nothing is left. It ends because each pass takes off at least
// one character or a tab.
void TPages::WrapLeftJustified(const std::string& input) {
    const int left = marginsPx_.Left, right = physW_ - marginsPx_.Right;
    const int width = right - left;
    const int hang = MmToPrinterPxX(std::fabs(hangIndent_));
    std::string text = input;
    bool first = true;
    while (!text.empty()) {
        CheckYPos();
        int x = left;
        // A negative hanging indent moves the first line in, a positive one the lines after it.
        // The positive case is skipped when the indent would use up the whole width.
        if (hangIndent_ < 0 && first) x += hang;
        if (hangIndent_ > 0 && !first && hang < width) x += hang;
        text = HandleTabsAndPrint(text, x, right);
        first = false;
        if (!text.empty()) currentYPos_ += LineHeightPx();
    }
    currentYPos_ += LineHeightPx();
}

// Prints one output line starting at x, moving to a tab stop at each tab, and returns the text
// left for the next line. It does not change y; the caller does.
std::string TPages::HandleTabsAndPrint(std::string text, int x, int right) {
    int pos = x;
    while (true) {
        const size_t tab = text.find('\t');
        std::string rest;
        if (tab == std::string::npos) {
            std::string line = TrimLine(canvas_, text, right - pos, rest);
            // Only a line with text following it is stretched; the last line of a paragraph keeps
            // its natural spacing.
            if (align_ == taJustified && !rest.empty())
                PrintJustified(line, pos, right - pos);
            else
                TextOutAt(pos, currentYPos_, line);
            return rest;
        }
        std::string part = text.substr(0, tab);
        std::string line = TrimLine(canvas_, part, right - pos, rest);
        if (!rest.empty()) {
            TextOutAt(pos, currentYPos_, line);
            // The part before the tab did not fit, so its remainder goes back together with the
            // tab and all that follows.
            return rest + text.substr(tab);
        }
        TextOutAt(pos, currentYPos_, part);
        // The next stop must lie beyond the text plus one blank. With stops every 20 mm at 96 ppi
        // and a left margin of 38, they lie at 114, 189 and so on; text ending at 120 continues at
        // 189.
        const int end = pos + canvas_.TextWidth(part + " ");
        int stop = -1;
        for (int i = 0; i < tabCount_; ++i)
            if (marginsPx_.Left + tab_[size_t(i)] > end) {
                stop = marginsPx_.Left + tab_[size_t(i)];
                break;
            }
        // Without a stop, or with one closer than 5 pixels to the right edge, the tab works as a
        // line break and is dropped.
        if (stop < 0 || stop > right - 5) return text.substr(tab + 1);
        pos = stop;
        text = text.substr(tab + 1);
    }
}

// Draws the words one by one and spreads the free width over the gaps. Runs of blanks in the line
// count as one gap, and a single word is printed unstretched, which also keeps the gap count above
// 0.
void TPages::PrintJustified(const std::string& line, int x, int width) {
    std::vector<std::string> words;
    std::string w;
    for (char c : line) {
        if (c == ' ') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else
            w += c;
    }
    if (!w.empty()) words.push_back(w);
    if (words.size() < 2) {
        TextOutAt(x, currentYPos_, line);
        return;
    }
    int used = 0;
    for (const auto& s : words) used += canvas_.TextWidth(s);
    const int gaps = int(words.size()) - 1;
    const int space = std::max(0, width - used);
    int pos = x;
    for (size_t i = 0; i < words.size(); ++i) {
        TextOutAt(pos, currentYPos_, words[i]);
        // The pixels left by the division go one each to the first gaps: 63 free pixels over 4
        // gaps give 16, 16, 16 and 15.
        pos += canvas_.TextWidth(words[i]) + space / gaps + (int(i) < space % gaps ? 1 : 0);
    }
}

// Wraps like the left-aligned case but places each line by its own width. Tab stops have no fixed
// start here, so a tab becomes four blanks.
void TPages::WrapRightCenter(const std::string& input) {
    std::string text;
    for (char c : input) {
        if (c == '\t')
            text += "    ";
        else
            text += c;
    }
    const int left = marginsPx_.Left, right = physW_ - marginsPx_.Right;
    while (!text.empty()) {
        CheckYPos();
        std::string rest;
        std::string line = TrimLine(canvas_, text, right - left, rest);
        const int tw = canvas_.TextWidth(line);
        const int x = align_ == taRight ? right - tw - 1 : left + (right - left - tw) / 2;
        TextOutAt(x, currentYPos_, line);
        text = rest;
        if (!text.empty()) currentYPos_ += LineHeightPx();
    }
    currentYPos_ += LineHeightPx();
}

// Draws one unwrapped text at x millimetres from the page edge, not from the margin. Depending on
// the alignment, x is its left end, its right end or its middle. y stays, so further texts can go
// on the same line.
void TPages::DrawTextAt(const std::string& input, int x) {
    if (!canvas_.Page()) return;
    CheckYPos();
    std::string text = input;
    replacePageNumber(text, virtualPageNum_);
    const int px = MmToPrinterPxX(x);
    const int tw = canvas_.TextWidth(text);
    int at = px;
    if (align_ == taRight)
        at = px - 1 - tw;
    else if (align_ == taCenter)
        at = px - tw / 2;
    TextOutAt(at, currentYPos_, text);
}

void TPages::DrawAngledTextAt(const std::string& text, int x, int angle) {
    if (!canvas_.Page()) return;
    CheckYPos();
    const int keep = canvas_.Font().Orientation();
    // The font takes its orientation in tenths of a degree. It is put back afterwards, since later
    // text uses the same font.
    canvas_.Font().SetOrientation(angle * 10);
    TextOutAt(MmToPrinterPxX(x), currentYPos_, text);
    canvas_.Font().SetOrientation(keep);
}

// Takes either a list of stops or a single step, in millimetres. Trailing zeros are ignored: {30,
// 50, 0} sets two stops, while {20} sets one every 20 mm up to 400. The checks run before a field
// is changed, so after an exception the former stops still apply.
void TPages::SetTabStops(const std::vector<int>& mm) {
    std::vector<int> v = mm;
    while (!v.empty() && v.back() == 0) v.pop_back();
    if (v.size() > 1) {
        if (v[0] <= 0) throw EPagesError("Tabs stops must be greater than 0.");
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i] <= v[i - 1]) throw EPagesError("Tabs stops must be in ascending order");
        tabCount_ = int(std::min<size_t>(v.size(), kMaxTabs));
        for (int i = 0; i < tabCount_; ++i) tab_[size_t(i)] = MmToPrinterPxX(v[size_t(i)]);
        return;
    }
    const int step = v.empty() ? 20 : v[0];
    if (step <= 0) throw EPagesError("Tabs stops must be greater than 0.");
    tabCount_ = kMaxTabs;
    for (int i = 0; i < kMaxTabs; ++i) tab_[size_t(i)] = MmToPrinterPxX(double(step) * (i + 1));
}

// Splits the text into lower-case words and adds those not found in the dictionary to the output
// list. Apostrophes and inner hyphens belong to a word; one that begins with a digit or an
// apostrophe is not looked up.
void TPages::SpellCheck(const std::string& text) {
    if (!doSpellCheck_ || !SpellCheckOutput || !SpellCheckDictionary) return;
    const std::string s = lower(text);
    auto isWordChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '\'';
    };
    size_t i = 0;
    while (i < s.size()) {
        if (!isWordChar(s[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && (isWordChar(s[j]) || s[j] == '-')) ++j;
        std::string word = s.substr(i, j - i);
        const bool followedByDigit = j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]));
        while (!word.empty() && !std::isalnum(static_cast<unsigned char>(word.back())))
            word.pop_back();
        if (!word.empty() && std::isalpha(static_cast<unsigned char>(word[0])) &&
            !followedByDigit && SpellCheckDictionary->IndexOf(word) < 0)
            SpellCheckOutput->AddObject(word,
                                        reinterpret_cast<ui::TObject*>(intptr_t(pages_.size())));
        i = j;
    }
}

// ---- lines and shapes ---------------------------------------------------------------------
int TPages::PenWidth() {
    int w = mulDiv(defaultLineWidth_, canvas_.Font().Size(), 8);
    if (canvas_.Font().Style() & ui::fsBold) ++w;
    return std::max(1, w);
}

// Draws the line around the middle of the current text line and leaves y to the caller, so that
// several columns can be underlined at the same height.
void TPages::DrawHorzLine(bool dbl, int left, int right) {
    const int pw = PenWidth();
    const int lh = LineHeightPx();
    canvas_.Pen().Width = pw;
    canvas_.Pen().Color = FontColor();
    canvas_.Pen().Style = ui::psSolid;
    if (!dbl) {
        const int y = currentYPos_ + lh / 2 - pw / 2;
        canvas_.MoveTo(left, y);
        canvas_.LineTo(right, y);
    } else {
        const int y = currentYPos_ + lh / 2 - pw;
        canvas_.MoveTo(left, y);
        canvas_.LineTo(right, y);
        // A distance of two pen widths between the line centres leaves a gap of one pen width.
        canvas_.MoveTo(left, y + 2 * pw);
        canvas_.LineTo(right, y + 2 * pw);
    }
}

void TPages::DrawLine(bool dbl) {
    if (!canvas_.Page()) return;
    CheckYPos();
    DrawHorzLine(dbl, marginsPx_.Left, physW_ - marginsPx_.Right);
    currentYPos_ += LineHeightPx();
}

void TPages::DrawDashedLine() {
    if (!canvas_.Page()) return;
    CheckYPos();
    canvas_.Pen().Width = 1;
    canvas_.Pen().Style = ui::psDash;
    canvas_.Pen().Color = FontColor();
    const int y = currentYPos_ + LineHeightPx() / 2;
    canvas_.MoveTo(marginsPx_.Left, y);
    canvas_.LineTo(physW_ - marginsPx_.Right, y);
    // The box routines do not set the pen style, so without this they would be drawn dashed as
    // well.
    canvas_.Pen().Style = ui::psSolid;
    currentYPos_ += LineHeightPx();
}

// Takes millimetres from the page edge, or from the top of the group while one is open, since the
// canvas then records the group. It neither checks the space left nor moves y.
void TPages::DrawBox(int left, int top, int right, int bottom) {
    if (!canvas_.Page()) return;
    // Draws a pending header first, since these shapes do not go through CheckYPos.
    if (!headerDone_) DoHeader();
    canvas_.Pen().Width = PenWidth();
    canvas_.Brush().Style = ui::bsClear;
    canvas_.Rectangle(MmToPrinterPxX(left), MmToPrinterPxY(top), MmToPrinterPxX(right),
                      MmToPrinterPxY(bottom));
    canvas_.Brush().Style = ui::bsSolid;
}

void TPages::DrawBoxFilled(int left, int top, int right, int bottom, ui::TColor colour) {
    if (!canvas_.Page()) return;
    if (!headerDone_) DoHeader();
    // The brush colour is put back so that later solid areas do not take on the fill colour.
    const ui::TColor keep = canvas_.Brush().Color;
    canvas_.Brush().Color = colour;
    canvas_.Brush().Style = ui::bsSolid;
    canvas_.Pen().Width = PenWidth();
    canvas_.Rectangle(MmToPrinterPxX(left), MmToPrinterPxY(top), MmToPrinterPxX(right),
                      MmToPrinterPxY(bottom));
    canvas_.Brush().Color = keep;
}

void TPages::DrawArrow(ui::TPoint p1, ui::TPoint p2, bool solid, int headSize) {
    if (!canvas_.Page()) return;
    if (!headerDone_) DoHeader();
    canvas_.Pen().Width = PenWidth();
    DrawArrowInternal(canvas_, {MmToPrinterPxX(p1.X), MmToPrinterPxY(p1.Y)},
                      {MmToPrinterPxX(p2.X), MmToPrinterPxY(p2.Y)}, solid,
                      MmToPrinterPxX(std::max(0, headSize)));
}

// Returns false when no document is open, the bitmap is empty or the rectangle has no area; y is
// not moved.
bool TPages::DrawBMP(const ui::TRect& mm, const ui::TBitmap& bmp) {
    if (!canvas_.Page()) return false;
    if (!headerDone_) DoHeader();
    return PrintBitmap(canvas_,
                       {MmToPrinterPxX(mm.Left), MmToPrinterPxY(mm.Top), MmToPrinterPxX(mm.Right),
                        MmToPrinterPxY(mm.Bottom)},
                       bmp);
}

// ---- columns ------------------------------------------------------------------------------
void TPages::AddColumn(int left, int right, TColAlign align) {
    const int l = MmToPrinterPxX(left), r = MmToPrinterPxX(right);
    if (!columns_.empty() && l < columns_.back().ColRight) throw EPagesError("Columns overlap!");
    columns_.push_back({l, r, align});
}

// Returns a copy converted to millimetres, while the stored column keeps its pixels. An index
// outside the list throws.
TColRec TPages::GetColumnInfo(int index) const {
    if (index < 0 || index >= int(columns_.size()))
        throw EPagesError("GetColumnInfo: index out of range");
    TColRec c = columns_[size_t(index)];
    c.ColLeft = PrinterPxToMmX(c.ColLeft);
    c.ColRight = PrinterPxToMmX(c.ColRight);
    return c;
}

void TPages::ClearColumns() {
    columns_.clear();
}
void TPages::ClearColumnHeaders() {
    columnHeaderList_.clear();
}
bool TPages::ColumnHeadersNeeded() const {
    return !columnHeaderList_.empty() && !columnHeaderPrinted_;
}

void TPages::AddColumnHeaders(const std::vector<std::string>& texts) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        // A zero character separates the texts, so empty ones keep their place;
        // GetSubstringFromStringArray takes them apart again.
        if (i) joined += '\0';
        joined += texts[i];
    }
    columnHeaderList_.push_back(
        {joined,
         formatWord(currentFormat_, canvas_.Font().Size() ? canvas_.Font().Size() : Font().Size(),
                    align_, canvas_.Font().Style())});
    // Makes the headers print again before the next table row, even if older ones are already on
    // this page.
    columnHeaderPrinted_ = false;
}

namespace {
// Draws one row of a table without moving y. Columns without a text, or with an empty one, are
// left out, and texts beyond the last column are ignored.
void drawAcross(ui::TCanvas& c, const std::vector<TColRec>& cols,
                const std::vector<std::string>& texts, int y, int rightMargin, bool negs) {
    for (int i = int(cols.size()) - 1; i >= 0; --i) {
        if (size_t(i) >= texts.size() || texts[size_t(i)].empty()) continue;
        const TColRec& col = cols[size_t(i)];
        std::string t = texts[size_t(i)];
        // Left-aligned text may run past its own column into the free space up to the next one, or
        // up to the right margin in the last column.
        const int clipRight =
            size_t(i) + 1 < cols.size() ? cols[size_t(i) + 1].ColLeft : rightMargin;
        c.Brush().Style = ui::bsClear;
        switch (col.ColAlign) {
            case caLeft:
                c.TextRectFlags({col.ColLeft, y, clipRight, y + c.TextHeight(t)}, t, ui::tfLeft);
                break;
            case caRight: {
                const int tw = c.TextWidth(t);
                c.TextRectFlags({col.ColLeft, y, col.ColRight, y + c.TextHeight(t)}, t,
                                ui::tfRight);
                (void)tw;
                break;
            }
            case caCurrency: {
                if (negs) t = ConvertNegsToParentheses(t);
                int right = col.ColRight - 1;
                // The closing parenthesis is placed outside the column edge, so the digits of
                // (12.50) stand exactly below those of 12.50.
                if (!t.empty() && t.back() == ')') right += c.TextWidth(")");
                c.TextOut(right - c.TextWidth(t), y, t);
                break;
            }
        }
        c.Brush().Style = ui::bsSolid;
    }
}
}  // namespace

// Prints the stored header rows, each in its own format, and puts size, style and alignment back
// for the table body.
void TPages::PrintColumnHeaders() {
    CheckYPos();
    if (OnStartColumnHeader) OnStartColumnHeader(this);
    const int keepSize = canvas_.Font().Size();
    const ui::TFontStyles keepStyle = canvas_.Font().Style();
    const TTextAlign keepAlign = align_;
    for (const auto& [joined, fmt] : columnHeaderList_) {
        ApplyFormat(fmt);
        std::vector<std::string> texts;
        // Indexes past the stored texts yield empty strings, which drawAcross skips; a row can
        // show at most 20 headers.
        for (int i = 0; i < 20; ++i) {
            std::string s = GetSubstringFromStringArray(joined, i);
            texts.push_back(s);
        }
        drawAcross(canvas_, columns_, texts, currentYPos_, physW_ - marginsPx_.Right,
                   NegsToParenthesesInCurrCols);
        currentYPos_ += LineHeightPx();
    }
    if (OnEndColumnHeader) OnEndColumnHeader(this);
    currentYPos_ += LineHeightPx() / 3;
    canvas_.Font().SetSize(keepSize);
    canvas_.Font().SetStyle(keepStyle);
    align_ = keepAlign;
    columnHeaderPrinted_ = true;
    // Tells NewPageInternal that the headers are part of the group, so that it does not print them
    // a second time when the group moves.
    if (groupPage_) columnHeaderInGroup_ = true;
}

// Called before each table row. CheckYPos comes first because a page break clears
// columnHeaderPrinted_, and so the headers are repeated on the new page.
void TPages::ColumnHeaderCheck() {
    CheckYPos();
    // Lets NewPageInternal print the column headers above the group if it has to move.
    if (groupPage_) columnsUsedInGroup_ = true;
    if (!columnHeaderList_.empty() && !columnHeaderPrinted_) {
        // The two extra lines keep headers from standing at the foot of a page without rows below
        // them.
        if (!HasSpaceForLines(int(columnHeaderList_.size()) + 2)) {
            NewPageInternal();
            DoHeader();
        }
        PrintColumnHeaders();
    }
}

void TPages::DrawTextAcrossCols(const std::vector<std::string>& texts) {
    if (!canvas_.Page()) return;
    ColumnHeaderCheck();
    drawAcross(canvas_, columns_, texts, currentYPos_, physW_ - marginsPx_.Right,
               NegsToParenthesesInCurrCols);
    // drawAcross writes directly to the canvas and not through TextOutAt, so the spell check is
    // called here.
    for (const auto& t : texts) SpellCheck(t);
    currentYPos_ += LineHeightPx();
}

void TPages::DrawLinesInCurrencyCols(bool dbl) {
    if (!canvas_.Page()) return;
    ColumnHeaderCheck();
    for (const auto& c : columns_)
        if (c.ColAlign == caCurrency) DrawHorzLine(dbl, c.ColLeft, c.ColRight);
    currentYPos_ += LineHeightPx();
}

// ---- preview ------------------------------------------------------------------------------
void TPages::Resized() {
    ui::TScrollBox::Resized();
    if (zoomStatus_ != zsPercent) {
        const int z = zoomStatus_ == zsFit ? -2 : -1;
        // The changed status keeps SetZoom from returning early when the new size gives the same
        // percentage; the preview must still be placed again.
        zoomStatus_ = zsPercent;
        SetZoom(z);
    } else
        Layout();
}

ui::TPoint TPages::ScrollRange() const {
    return {preview_.Width(), preview_.Height()};
}

// Limits the position to the preview area lying outside the window; a page smaller than the window
// stays at 0. The range is the current preview size, so after a zoom Layout must have run first.
void TPages::SetScrollPos(int x, int y) {
    const ui::TPoint range = ScrollRange();
    scrollX_ = std::clamp(x, 0, std::max(0, range.X - ClientWidth()));
    scrollY_ = std::clamp(y, 0, std::max(0, range.Y - ClientHeight()));
    Layout();
}

// Sets size and place of the preview from paper size, zoom and scroll position, and requests a
// repaint. The extra 20 pixels are a border of 10 on each side. A page smaller than the window is
// centred: width 417 in 800 starts at 191.
void TPages::Layout() {
    const int w = PrinterPxToScreenPxX(physW_) + 20;
    const int h = PrinterPxToScreenPxY(physH_) + 20;
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, w - ClientWidth()));
    scrollY_ = std::clamp(scrollY_, 0, std::max(0, h - ClientHeight()));
    const int left = std::max((ClientWidth() - w) / 2, 0) - scrollX_;
    const int top = std::max((ClientHeight() - h) / 2, 0) - scrollY_;
    preview_.SetBounds(left, top, w, h);
    preview_.Invalidate();
}

void TPages::PaintPreview() {
    ui::TCanvas& c = preview_.Canvas();
    c.Brush().Color = Color();
    c.Brush().Style = ui::bsSolid;
    c.FillRect({0, 0, preview_.Width(), preview_.Height()});
    const ui::TRect page{10, 10, preview_.Width() - 10, preview_.Height() - 10};
    c.Brush().Color = ui::clWhite;
    c.Pen().Color = ui::TColor(0x808080);
    c.Pen().Width = 1;
    c.Rectangle(page);
    // Without a current page an empty sheet is shown. Otherwise the recorded page is scaled into
    // the sheet, one pixel inside its frame.
    if (currPreviewPage_ >= 1 && currPreviewPage_ <= int(pages_.size()))
        c.DrawPage({page.Left + 1, page.Top + 1, page.Right - 1, page.Bottom - 1},
                   pages_[size_t(currPreviewPage_ - 1)]);
    c.Brush().Color = ui::TColor(0x808080);
    // Two strips of 3 pixels, moved 3 pixels down and right, form the shadow of the sheet.
    c.FillRect({page.Right, 13, page.Right + 3, preview_.Height() - 7});
    c.FillRect({13, page.Bottom, preview_.Width() - 7, page.Bottom + 3});
}

// Takes 10 to 200 as a percentage, -1 for page width and -2 for the whole page; other values are
// ignored. The event fires only when percentage or mode changes.
void TPages::SetZoom(int value) {
    int z = 0;
    TZoomStatus st = zsPercent;
    // The percentage at which the sheet fills the window less its border, rounded down. A window
    // of 816 with 4961 pixels at 600 ppi gives 100. The 64-bit factor keeps the product from
    // overflowing.
    const int zx =
        int((ClientWidth() - 20) * int64_t(ppiX_) * 100 / std::max(1, physW_) / kScreenPpi);
    const int zy =
        int((ClientHeight() - 20) * int64_t(ppiY_) * 100 / std::max(1, physH_) / kScreenPpi);
    if (value >= 10 && value <= 200)
        z = value;
    else if (value == -2) {
        z = std::max(std::min(zx, zy), 10);
        st = zsFit;
    } else if (value == -1) {
        z = std::max(zx, 10);
        st = zsWidth;
    } else
        return;
    if (z == zoom_ && st == zoomStatus_) return;
    zoom_ = z;
    zoomStatus_ = st;
    // Arrow keys scroll by one text line at the new scale; zoom_ must be set before, since the
    // conversion uses it.
    scrollIncrement_ = std::max(1, PrinterPxToScreenPxY(LineHeightPx()));
    Layout();
    if (OnZoomChanged) OnZoomChanged(this, zoom_, zoomStatus_);
}

// Changes the zoom to a neighbouring multiple of 10 and stops the repeat timer at the ends of the
// range. A negative x or y means the middle of the page.
void TPages::ZoomStep(bool in, int x, int y) {
    int z = zoom_;
    if (in) {
        if (z >= 200) {
            zoomTimer_.SetEnabled(false);
            return;
        }
        // From 100 the step goes to 110, while 47 gives 5.7, rounded to 6, and so 60.
        z = std::min(200, roundEven((z + 10) / 10.0) * 10);
    } else {
        if (z <= 20) {
            zoomTimer_.SetEnabled(false);
            return;
        }
        z = roundEven((z - 10) / 10.0) * 10;
    }
    // The point under the mouse keeps its place within the page.
    double px = 50, py = 50;
    if (x >= 0 && y >= 0 && preview_.Width() > 0 && preview_.Height() > 0) {
        px = std::clamp(100.0 * x / preview_.Width(), 0.0, 100.0);
        py = std::clamp(100.0 * y / preview_.Height(), 0.0, 100.0);
    }
    // Must come before the range is read, because the preview gets its new size in Layout.
    SetZoom(z);
    const ui::TPoint range = ScrollRange();
    // A click at 25 percent of the width, with a preview of 1000 in a window of 600, scrolls to 25
    // * 400 / 100 = 100. Negative results for a small page are limited to 0 by SetScrollPos.
    SetScrollPos(int(px * (range.X - ClientWidth()) / 100),
                 int(py * (range.Y - ClientHeight()) / 100));
}

// Page numbers outside the document are moved to the nearest valid one. The event fires only on a
// real change, and the scroll position stays.
void TPages::SetPage(int n) {
    if (pages_.empty()) return;
    n = std::clamp(n, 1, int(pages_.size()));
    if (n == currPreviewPage_) return;
    currPreviewPage_ = n;
    preview_.Invalidate();
    if (OnPreviewPageChanged) OnPreviewPageChanged(this);
}

void TPages::KeyDown(uint16_t& key, ui::TShiftState shift) {
    ui::TScrollBox::KeyDown(key, shift);
    // The base class may consume the key by setting it to 0.
    if (key == 0) return;
    const bool ctrl = (shift & ui::ssCtrl) != 0;
    const int line = std::max(1, scrollIncrement_);
    const ui::TPoint range = ScrollRange();
    const int maxY = std::max(0, range.Y - ClientHeight());
    // Scrolls within the page and turns the page only when the position could not change, so the
    // edge is reached first. Going forward starts at the top of the next page, going back at the
    // bottom of the previous one. maxY stays valid across the change because Layout sizes every
    // page alike.
    auto vertical = [&](int delta) {
        const int before = scrollY_;
        SetScrollPos(scrollX_, scrollY_ + delta);
        if (scrollY_ != before) return;
        if (delta > 0 && currPreviewPage_ < int(pages_.size())) {
            SetPage(currPreviewPage_ + 1);
            SetScrollPos(scrollX_, 0);
        } else if (delta < 0 && currPreviewPage_ > 1) {
            SetPage(currPreviewPage_ - 1);
            SetScrollPos(scrollX_, maxY);
        }
    };
    switch (key) {
        case ui::VK_DOWN:
            vertical(line);
            break;
        case ui::VK_UP:
            vertical(-line);
            break;
        case ui::VK_RIGHT:
            SetScrollPos(scrollX_ + line, scrollY_);
            break;
        case ui::VK_LEFT:
            SetScrollPos(scrollX_ - line, scrollY_);
            break;
        case ui::VK_NEXT:
            if (ctrl)
                SetPage(int(pages_.size()));
            else
                vertical(std::max(1, ClientHeight() - line));
            break;
        case ui::VK_PRIOR:
            if (ctrl)
                SetPage(1);
            else
                vertical(-std::max(1, ClientHeight() - line));
            break;
        case ui::VK_ADD:
        case 0xBB:  // the plus key of the main keyboard
            if (ctrl) ZoomStep(true, -1, -1);
            break;
        case ui::VK_SUBTRACT:
        case 0xBD:  // the minus key of the main keyboard
            if (ctrl) ZoomStep(false, -1, -1);
            break;
        default:
            return;
    }
}

// One call counts as one arrow key press, whatever the size of delta, and so also turns pages at
// the edges.
void TPages::MouseWheel(int delta) {
    uint16_t key = delta < 0 ? ui::VK_DOWN : ui::VK_UP;
    KeyDown(key, 0);
}

// ---- printing -----------------------------------------------------------------------------
void TPages::PrintPages(int from, int to) {
    if (!hasPrinter_ || !ui::Printer().Installed())
        throw EPagesError("No printer driver is currently installed.");
    ui::TPrinter& printer = ui::Printer();
    // If another printer has been chosen since the layout, the recorded pages no longer match its
    // resolution and are scaled to its full paper size instead.
    const bool changed = !forceScreen_ && printer.PrinterName() != currentPrinter_;
    ui::PrinterParams target;
    if (changed || forceScreen_) {
        if (!printer.Params(target)) throw EPagesError("No printer driver is currently installed.");
    }
    if (pages_.empty()) return;
    const int first = std::max(from - 1, 0);
    const int last = to > 0 ? std::min(to - 1, int(pages_.size()) - 1) : int(pages_.size()) - 1;
    ui::PrintJob job;
    job.title = ui::Application::Title() + " document";
    job.orientation = physW_ > physH_ ? ui::poLandscape : ui::poPortrait;
    for (int i = first; i <= last; ++i) {
        const auto& pg = pages_[size_t(i)];
        ui::TRect r;
        if (forceScreen_)
            r = {-target.OffsetX, -target.OffsetY, target.PhysWidth - target.OffsetX,
                 target.PhysHeight - target.OffsetY};
        else if (changed)
            r = {-target.OffsetX, -target.OffsetY, target.PhysWidth - target.OffsetX,
                 target.PhysHeight - target.OffsetY};
        else
            r = {-offX_, -offY_, pg->Width - offX_, pg->Height - offY_};
        job.pages.push_back({pg, r});
    }
    if (job.pages.empty()) return;
    if (!printer.Print(job)) throw EPagesError("Printing failed.");
}

// ---- free functions -----------------------------------------------------------------------
bool PrinterDriverExists() {
    return ui::Printer().Installed();
}
std::string CurrentPrinterName() {
    return ui::Printer().PrinterName();
}

// Compares whole millimetres exactly, with separate entries for portrait and landscape. 210 x 297
// gives the A4 name, 211 x 297 a custom one.
std::string PaperSizeName(int w, int h) {
    struct Entry {
        int w, h;
        const char* name;
    };
    static const Entry table[] = {
        {210, 148, "A5 (210 x 148mm)"},      {297, 210, "A4 (297 x 210mm)"},
        {279, 216, "Letter (11 x 8\xBD\")"}, {356, 216, "Legal (14 x 8\xBD\")"},
        {420, 297, "A3 (420 x 297mm)"},      {148, 210, "A5 (148 x 210mm)"},
        {210, 297, "A4 (210 x 297mm)"},      {216, 279, "Letter (8\xBD x 11\")"},
        {216, 356, "Legal (8\xBD x 14\")"},  {297, 420, "A3 (297 x 420mm)"}};
    for (const auto& e : table)
        if (e.w == w && e.h == h) return e.name;
    return "Custom (" + std::to_string(w) + " x " + std::to_string(h) + "mm)";
}

std::string CurrentPrinterPaperSize(int* widthMm, int* heightMm) {
    int w = 0, h = 0;
    ui::PrinterParams pp;
    // If the printer gives no usable data, both sizes are 0 and the name reads "Custom (0 x 0mm)".
    if (ui::Printer().Params(pp) && pp.PpiX > 0 && pp.PpiY > 0) {
        // Rounding to whole millimetres is what lets the table match: 5100 pixels at 600 ppi are
        // 215.9 mm and become the 216 of Letter.
        w = mulDiv(pp.PhysWidth, 254, 10 * pp.PpiX);
        h = mulDiv(pp.PhysHeight, 254, 10 * pp.PpiY);
    }
    if (widthMm) *widthMm = w;
    if (heightMm) *heightMm = h;
    return PaperSizeName(w, h);
}

std::string ConvertNegsToParentheses(const std::string& s) {
    // Only a minus in first place counts: "-12.50" becomes "(12.50)", while a blank before the
    // minus leaves the text unchanged.
    if (!s.empty() && s[0] == '-') return "(" + s.substr(1) + ")";
    return s;
}

// Removes blanks and tabs at the end; other characters such as line breaks stay.
std::string RTrim(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
    return s.substr(0, n);
}

int Max(int a, int b) {
    return a > b ? a : b;
}
int Min(int a, int b) {
    return a < b ? a : b;
}

// Returns the part of the text that fits into width and puts the remainder into rest, which is
// empty when all of it fits. It breaks at a blank where possible and within a word otherwise.
std::string TrimLine(ui::TCanvas& canvas, const std::string& text, int width, std::string& rest) {
    rest.clear();
    if (text.empty() || canvas.TextWidth(text) <= width) return text;
    // The number of characters that fit.
    size_t lo = 0, hi = text.size();
    // Binary search for the longest prefix that fits. Rounding mid up makes sure that lo grows, so
    // the loop ends.
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (canvas.TextWidth(text.substr(0, mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // At least one character is taken even if it is too wide; otherwise the wrapping loops of the
    // callers would never finish.
    size_t fit = std::max<size_t>(lo, 1);
    // The search starts at the first character that no longer fits, so a blank there still allows
    // a full line. In "alpha beta gamma" with 10 fitting characters, the line is "alpha beta" and
    // the rest "gamma"; with 8 it is "alpha" and "beta gamma".
    size_t brk = text.rfind(' ', fit);
    if (brk != std::string::npos && brk > 0 && brk <= fit) {
        size_t end = brk;
        while (end > 0 && text[end - 1] == ' ') --end;
        size_t start = brk;
        while (start < text.size() && text[start] == ' ') ++start;
        // If only blanks stand before the break, the line would be empty, so the cut at the width
        // below is used instead.
        if (end > 0) {
            rest = text.substr(start);
            return text.substr(0, end);
        }
    }
    size_t start = fit;
    while (start < text.size() && text[start] == ' ') ++start;
    rest = text.substr(start);
    return text.substr(0, fit);
}

void DrawArrowInternal(ui::TCanvas& canvas, ui::TPoint p1, ui::TPoint p2, bool solid,
                       int headSize) {
    canvas.MoveTo(p1.X, p1.Y);
    canvas.LineTo(p2.X, p2.Y);
    const double dx = p2.X - p1.X, dy = p2.Y - p1.Y;
    const double len = std::hypot(dx, dy);
    // Without a length there is no direction, and the division below would be by zero; only the
    // line is drawn then.
    if (len <= 0 || headSize <= 0) return;
    const double ux = dx / len, uy = dy / len;
    // The head is a triangle with its tip at p2, its base headSize back and reaching headSize to
    // each side. An arrow from (0,0) to (100,0) with size 10 gets the base corners (90,10) and
    // (90,-10).
    const double bx = p2.X - ux * headSize, by = p2.Y - uy * headSize;
    const ui::TPoint a{int(std::lround(bx - uy * headSize)), int(std::lround(by + ux * headSize))};
    const ui::TPoint b{int(std::lround(bx + uy * headSize)), int(std::lround(by - ux * headSize))};
    const ui::TColor keep = canvas.Brush().Color;
    if (solid) canvas.Brush().Color = canvas.Pen().Color;
    canvas.Polygon({p2, a, b});
    canvas.Brush().Color = keep;
}

bool PrintBitmap(ui::TCanvas& canvas, const ui::TRect& r, const ui::TBitmap& bmp) {
    if (bmp.Empty() || r.Width() <= 0 || r.Height() <= 0) return false;
    canvas.StretchDraw(r, bmp);
    return true;
}

// Returns the piece with the given index, counted from 0. For the pieces A, empty and C, index 2
// gives C; index 1 and index 3 both give an empty string, so an empty piece and a missing one look
// the same.
std::string GetSubstringFromStringArray(const std::string& joined, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t z = joined.find('\0', start);
        if (z == std::string::npos) return {};
        start = z + 1;
    }
    const size_t z = joined.find('\0', start);
    return joined.substr(start, z == std::string::npos ? std::string::npos : z - start);
}
