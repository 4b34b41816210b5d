/*
 * Declares TPages, a scroll box that both holds a document and shows it. Text and shape methods
 * work on one canvas at a current vertical position, the results are kept as shared page records,
 * and a paint box inside the scroll box is the surface for the preview. Header, footer and column
 * header lines are stored as lists apart from the pages, so they can be used again for later
 * pages. Callers give positions in millimetres while the records use printer pixels, and the unit
 * helpers convert between the two.
 */
#pragma once
// Printable pages: text, lines, boxes, arrows and bitmaps composed in millimetres and text
// lines, recorded page by page in the printer's pixels (or A4 in screen pixels without a
// printer), shown one at a time as a zoomable preview and printed as a range of pages.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "extctrls.h"
#include "forms.h"
#include "printers.h"

// Derives from std::runtime_error and takes over its constructors, so a handler for std::exception
// also catches it and what() gives the message.
class EPagesError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum TLineSpacing { lsSingle, lsOneAndHalf, lsDouble };
enum TTextAlign { taLeft, taRight, taCenter, taJustified };
enum TZoomStatus { zsPercent, zsFit, zsWidth };
enum TColAlign { caLeft, caRight, caCurrency };

struct TColRec {
    int ColLeft = 0, ColRight = 0;
    TColAlign ColAlign = caLeft;
};

// Kept beside the text of a header or footer line, so the line can be repeated with its own
// format, font name and margins whatever is set at that moment. Column header lines store just the
// text and the format word.
struct THdrFtrRec {
    uint32_t Format = 0;
    std::string FontName;
    int LeftMargin = 0, RightMargin = 0;
};

// Format word of header, footer and column header lines.
enum : uint32_t {
    fwSizeMask = 0xFF,
    // Bits 8 and 9 lie between the size byte and fwBold, which leaves room for the four TTextAlign
    // values 0 to 3. Size 12, alignment 1 and bold give 12 + 0x100 + 0x400 = 0x50C. An alignment
    // of 4 would shift to 0x400 and read as bold.
    fwAlignShift = 8,
    fwBold = 0x400,
    fwUnderline = 0x800,
    fwItalic = 0x1000,
    fwDoubleLine = 0x4000,
    fwSingleLine = 0x8000
};

using TZoomChangedEvent = std::function<void(ui::TObject* Sender, int Zoom, TZoomStatus Status)>;
using TNewPageEvent = std::function<void(ui::TObject* Sender, int PageCount)>;

class TPages : public ui::TScrollBox {
    UI_CLASS(TPages)
  public:
    explicit TPages(ui::TComponent* owner);
    ~TPages() override;

    // Document.
    void BeginDoc();
    void EndDoc();
    void Clear();
    void NewPage();
    void NewLine();
    void NewLines(int count);
    void BeginGroup();
    void EndGroup();
    bool HasSpaceForLines(int count);

    // Text.
    void DrawText(const std::string& text);
    void DrawTextAt(const std::string& text, int x);
    void DrawAngledTextAt(const std::string& text, int x, int angle);
    void SetTabStops(const std::vector<int>& mm);

    // Lines and shapes (mm).
    void DrawLine(bool dbl);
    void DrawDashedLine();
    void DrawBox(int left, int top, int right, int bottom);
    void DrawBoxFilled(int left, int top, int right, int bottom, ui::TColor colour);
    void DrawArrow(ui::TPoint p1, ui::TPoint p2, bool solid, int headSize);
    bool DrawBMP(const ui::TRect& mm, const ui::TBitmap& bmp);

    // Headers and footers.
    void AddTextToHeader(const std::string& text);
    void AddTextToHeaderAt(const std::string& text, int x);
    void AddLineToHeader(bool dbl);
    void AddTextToFooter(const std::string& text);
    void AddTextToFooterAt(const std::string& text, int x);
    void AddLineToFooter(bool dbl);
    void ClearHeaders();
    void ClearFooters();

    // Columns (mm).
    void AddColumn(int left, int right, TColAlign align);
    void AddColumnHeaders(const std::vector<std::string>& texts);
    void DrawTextAcrossCols(const std::vector<std::string>& texts);
    void DrawLinesInCurrencyCols(bool dbl);
    bool ColumnHeadersNeeded() const;
    // Returns a copy, so changing the result does not move the column.
    TColRec GetColumnInfo(int index) const;
    void ClearColumns();
    void ClearColumnHeaders();
    int ColumnCount() const { return int(columns_.size()); }

    // Output.
    void PrintPages(int from, int to);
    void SetPage(int n);
    void SetZoom(int value);

    // Unit helpers.
    int MmToPrinterPxX(double mm) const;
    int MmToPrinterPxY(double mm) const;
    int PrinterPxToMmX(int px) const;
    int PrinterPxToMmY(int px) const;
    int PrinterPxToScreenPxX(int px) const;
    int PrinterPxToScreenPxY(int px) const;

    // Properties.
    bool NegsToParenthesesInCurrCols = false;
    double HangIndent() const { return hangIndent_; }
    // Only stores the value, as do the setters below for line spacing, orientation, alignment and
    // screen resolution. Nothing is redrawn or measured during the call.
    void SetHangIndent(double mm) { hangIndent_ = mm; }
    TLineSpacing LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(TLineSpacing s) { lineSpacing_ = s; }
    ui::TPrinterOrientation Orientation() const { return orientation_; }
    void SetOrientation(ui::TPrinterOrientation o) { orientation_ = o; }
    TTextAlign TextAlign() const { return align_; }
    void SetTextAlign(TTextAlign a) { align_ = a; }
    int Zoom() const { return zoom_; }
    TZoomStatus ZoomStatus() const { return zoomStatus_; }
    bool ForceScreenResolution() const { return forceScreen_; }
    void SetForceScreenResolution(bool v) { forceScreen_ = v; }
    // Hands out the object's own canvas by reference, so font or pen changes made through it act
    // on the canvas the class draws with, not on a copy.
    ui::TCanvas& Canvas() { return canvas_; }
    int CurrentYPos() const;  // mm
    void SetCurrentYPos(int mm);
    int LineHeight();  // mm
    int LineHeightPx();
    const std::string& PrinterName() const { return currentPrinter_; }
    // Starts at 0, before a page has been chosen. Pages count from 1, so the index into Pages() is
    // Page() - 1 and a result of 0 has no record.
    int Page() const { return currPreviewPage_; }
    int PageCount() const { return int(pages_.size()); }
    ui::TRect PageMargins() const;  // mm
    void SetPageMargins(const ui::TRect& mm);
    ui::TSize PaperSize() const;  // mm
    ui::TPoint PrinterPxPerInch() const { return {ppiX_, ppiY_}; }
    int VirtualPageNum() const { return virtualPageNum_; }
    ui::TStringList* SpellCheckOutput = nullptr;
    ui::TStringList* SpellCheckDictionary = nullptr;
    bool HasPrinterInstalled() const { return hasPrinter_; }
    // The printer's unprintable offsets in whole mm.
    ui::TPoint rand{0, 0};

    TZoomChangedEvent OnZoomChanged;
    ui::TNotifyEvent OnPreviewPageChanged;
    TNewPageEvent OnNewPage;
    ui::TNotifyEvent OnStartPageHeader, OnEndPageHeader, OnStartPageFooter, OnEndPageFooter,
        OnStartColumnHeader, OnEndColumnHeader;

    // The recorded pages (1-based page n is Pages()[n-1]).
    const std::vector<std::shared_ptr<ui::PageRecord>>& Pages() const { return pages_; }
    // Preview state: the paint box, scroll position and the zoom timer.
    ui::TPaintBox& PreviewSurface() { return preview_; }
    ui::TPoint ScrollPos() const { return {scrollX_, scrollY_}; }
    void SetScrollPos(int x, int y);
    ui::TPoint ScrollRange() const;
    int ScrollIncrement() const { return scrollIncrement_; }
    ui::TTimer& ZoomTimer() { return zoomTimer_; }
    // One zoom step at a point of the paint box (what a held mouse button repeats).
    void ZoomStep(bool in, int x, int y);
    void KeyDown(uint16_t& key, ui::TShiftState shift) override;
    void MouseWheel(int delta);

  protected:
    void Resized() override;

  private:
    void GetPrinterParams();
    void NewPageInternal();
    void CheckYPos();
    void DoHeader();
    void DoFooter();
    int PenWidth();
    // Takes the text by value, as HandleTabsAndPrint does, so it can change its copy without
    // touching the caller's string or a stored line.
    void PrintFormattedLine(std::string text, uint32_t format);
    void ApplyFormat(uint32_t format);
    void WrapLeftJustified(const std::string& text);
    void WrapRightCenter(const std::string& text);
    std::string HandleTabsAndPrint(std::string text, int x, int right);
    void PrintJustified(const std::string& line, int x, int width);
    void TextOutAt(int x, int y, const std::string& text);
    void DrawHorzLine(bool dbl, int left, int right);
    void PrintColumnHeaders();
    void ColumnHeaderCheck();
    void SpellCheck(const std::string& text);
    void Layout();
    void PaintPreview();
    void StoreLayout();
    void RestoreLayout();
    int CurrentBottomLimit() const;
    ui::TColor FontColor();

    // Constructed with this while TPages is still being built: the base class is ready, but the
    // members declared below are not, so code run by the paint box's constructor must not use
    // them.
    ui::TPaintBox preview_{this};
    ui::TPageCanvas canvas_;
    std::shared_ptr<ui::PageRecord> groupPage_;
    std::vector<std::shared_ptr<ui::PageRecord>> pages_;
    std::vector<std::pair<std::string, THdrFtrRec>> headerLines_, footerLines_;
    std::vector<TColRec> columns_;
    std::vector<std::pair<std::string, uint32_t>> columnHeaderList_;
    ui::TTimer zoomTimer_{this};
    bool doSpellCheck_ = false;
    // Room for 20 tab stops. tabCount_ tells how many entries count and has to stay within 0 to
    // 20, however long the list given to SetTabStops is.
    std::array<int, 20> tab_{};
    int tabCount_ = 0;
    std::string currentPrinter_;
    ui::TPrinterOrientation orientation_ = ui::poPortrait;
    int defaultLineWidth_ = 1;
    int virtualPageNum_ = 0;
    int currPreviewPage_ = 0;
    bool zoomIn_ = true;
    int lineHeight_ = 0;
    TLineSpacing lineSpacing_ = lsSingle;
    int currentYPos_ = 0;
    double hangIndent_ = 0;
    TTextAlign align_ = taLeft;
    ui::TRect marginsPx_{};
    bool hasPrinter_ = false;
    // These defaults keep the resolution from being zero before printer or screen values replace
    // them.
    int ppiX_ = 96, ppiY_ = 96;
    int physW_ = 0, physH_ = 0;
    int offX_ = 0, offY_ = 0;
    int zoom_ = 100;
    TZoomStatus zoomStatus_ = zsPercent;
    bool forceScreen_ = false;
    bool headerDone_ = false;
    int footerHeight_ = 0, footerGap_ = 0;
    bool inHeaderOrFooter_ = false;
    bool columnHeaderPrinted_ = false, columnHeaderInGroup_ = false, columnsUsedInGroup_ = false;
    int groupVerticalSpace_ = 0, groupVerticalPos_ = 0;
    // One set of saved values, not a stack: storing a second layout before the first is restored
    // overwrites it.
    uint32_t savedFlags_ = 0;
    std::string savedFontName_;
    TTextAlign savedAlign_ = taLeft;
    int savedLeftMargin_ = 0, savedRightMargin_ = 0;
    int savedFontSize_ = 0;
    ui::TFontStyles savedFontStyle_ = 0;
    uint32_t currentFormat_ = 0;
    int scrollX_ = 0, scrollY_ = 0, scrollIncrement_ = 0;
    // Members are destroyed in reverse order, so this flag, declared last, goes before zoomTimer_
    // and preview_. A weak pointer to it has then expired while those two still exist, which lets
    // a delayed call notice that the object is going. Keep it last.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Free functions of the unit.
bool PrinterDriverExists();
std::string CurrentPrinterName();
// The paper of the current printer named ("A4 (210 x 297mm)", "Custom (w x hmm)"); the sizes
// in mm are given back (0 when they cannot be read).
std::string CurrentPrinterPaperSize(int* widthMm = nullptr, int* heightMm = nullptr);
// The name of a paper size in mm.
std::string PaperSizeName(int widthMm, int heightMm);
std::string ConvertNegsToParentheses(const std::string& s);
std::string RTrim(const std::string& s);
int Max(int a, int b);
int Min(int a, int b);
// Breaks text to the width on the canvas: returns the part that fits; rest gets the remainder.
std::string TrimLine(ui::TCanvas& canvas, const std::string& text, int width, std::string& rest);
void DrawArrowInternal(ui::TCanvas& canvas, ui::TPoint p1, ui::TPoint p2, bool solid, int headSize);
bool PrintBitmap(ui::TCanvas& canvas, const ui::TRect& r, const ui::TBitmap& bmp);
std::string GetSubstringFromStringArray(const std::string& joined, int index);
