#pragma once
// Fonts, pens, brushes, the canvas and bitmaps. A canvas forwards its drawing to a painter:
// the view supplies one that paints on screen or into an image; headless, bitmaps record
// what was drawn on them.

#include <memory>
#include <string>
#include <vector>

#include "classes.h"

namespace ui {

using TFontStyles = uint8_t;
enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class UI_API TFont : public TPersistent {
    UI_CLASS(TFont)
  public:
    TFont();
    // A copy takes the values, never the hook: the hook belongs to the font's owner, so a
    // canvas font set from a control's font does not report its changes as the control's.
    TFont(const TFont& o);
    TFont& operator=(const TFont& o);
    const std::string& Name() const { return name_; }
    void SetName(const std::string& n);
    int Size() const { return size_; }  // points
    void SetSize(int s);
    // Height in pixels at 96 dpi (negative in the VCL's sense is accepted too).
    int Height() const;
    void SetHeight(int h);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles s);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    // Turn of the text in tenths of a degree, counter-clockwise (900: reading upwards).
    int Orientation() const { return orientation_; }
    void SetOrientation(int tenths);
    bool Assign(const TPersistent& source) override;
    bool operator==(const TFont& o) const;
    // True once anything was set (a view then applies the font instead of its default).
    bool Modified() const { return modified_; }

    std::function<void()> ChangeHook;

  private:
    void Changed();
    std::string name_ = "Tahoma";
    int size_ = 8;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    int orientation_ = 0;
    bool modified_ = false;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class UI_API TPen : public TPersistent {
    UI_CLASS(TPen)
  public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TColor GetColor() const { return Color; }
    void SetColor(TColor c) { Color = c; }
    int GetWidth() const { return Width; }
    void SetWidth(int w) { Width = w; }
    bool Assign(const TPersistent& source) override;
};

class UI_API TBrush : public TPersistent {
    UI_CLASS(TBrush)
  public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    TColor GetColor() const { return Color; }
    void SetColor(TColor c) { Color = c; }
    bool Assign(const TPersistent& source) override;
};

class TBitmap;
struct PageRecord;

// One drawing operation, as a painter receives it.
struct CanvasOp {
    enum Kind {
        Line,
        Rectangle,
        FillRect,
        FrameRect,
        Ellipse,
        RoundRect,
        Polyline,
        Polygon,
        Text,
        TextRect,
        Pixel,
        Draw,
        StretchDraw,
        Clear,
        Page
    };
    Kind kind = Line;
    TRect r;                     // bounds (Line: Left/Top to Right/Bottom)
    std::vector<TPoint> points;  // Polyline, Polygon
    std::string text;            // 8-bit text
    int textFlags = 0;           // TextRect: alignment bits below
    TColor penColor = clBlack;
    int penWidth = 1;
    TPenStyle penStyle = psSolid;
    TColor brushColor = clWhite;
    TBrushStyle brushStyle = bsSolid;
    std::string fontName;
    int fontSize = 8;
    TFontStyles fontStyle = 0;
    TColor fontColor = clBlack;
    // Text, TextRect: turn in tenths of a degree, counter-clockwise about the start point
    // (Text: r's top-left, which r gives unturned; TextRect: the point, else r's centre).
    int fontOrientation = 0;
    std::shared_ptr<const TBitmap> bitmap;   // Draw, StretchDraw
    std::shared_ptr<const PageRecord> page;  // Page: a recorded page stretched into r
    int rx = 0, ry = 0;                      // RoundRect radii
};
enum : int {
    tfLeft = 0,
    tfCenter = 1,
    tfRight = 2,
    tfVCenter = 4,
    tfBottom = 8,
    tfSingleLine = 16,
    tfWordBreak = 32,
    tfEndEllipsis = 64  // a single line that does not fit ends in "..." where it is cut
};

// The target of a canvas: the view implements it with QPainter.
class UI_API Painter {
  public:
    virtual ~Painter();
    virtual void Paint(const CanvasOp& op) = 0;
    virtual TSize TextExtent(const std::string& text, const TFont& font) = 0;
};

class UI_API TCanvas : public TPersistent {
    UI_CLASS(TCanvas)
  public:
    TCanvas();
    ~TCanvas() override;
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }
    TPoint PenPos() const { return penPos_; }
    void SetPenPos(TPoint p) { penPos_ = p; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Ellipse(int l, int t, int r, int b);
    void RoundRect(int l, int t, int r, int b, int rx, int ry);
    void Polyline(const std::vector<TPoint>& pts);
    void Polygon(const std::vector<TPoint>& pts);
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    void TextRectFlags(const TRect& r, const std::string& text, int flags);
    void SetPixel(int x, int y, TColor c);
    void Draw(int x, int y, const TBitmap& bmp);
    void StretchDraw(const TRect& r, const TBitmap& bmp);
    // A recorded page (printers.h) drawn into r.
    void DrawPage(const TRect& r, std::shared_ptr<const PageRecord> page);
    TSize TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    // The text as it fits `width` pixels: whole, or its longest start with "\x85" (the
    // ellipsis) after it, which shows it was cut; just the mark where nothing more fits.
    std::string Elided(const std::string& text, int width);

    // Where drawing goes; null: nowhere (headless paint boxes).
    void SetPainter(Painter* p) { painter_ = p; }
    Painter* GetPainter() const { return painter_; }

  private:
    CanvasOp Op(CanvasOp::Kind k) const;
    void Emit(CanvasOp op);
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
    Painter* painter_ = nullptr;
};

// A bitmap keeps the operations drawn on it (with its size); a view renders them into an
// image. Pixels set with SetPixel or loaded from a file are kept as ARGB values.
class UI_API TBitmap : public TPersistent {
    UI_CLASS(TBitmap)
  public:
    TBitmap();
    TBitmap(const TBitmap& o);
    ~TBitmap() override;
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w);
    void SetHeight(int h);
    void SetSize(int w, int h);
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    TCanvas& Canvas() { return canvas_; }
    const std::vector<CanvasOp>& Ops() const { return ops_; }
    // Bumped on every change, for views that cache the rendered image.
    uint64_t Version() const { return version_; }
    void Clear();  // removes everything drawn
    bool Assign(const TPersistent& source) override;
    // Optional raster content (ARGB, row by row), e.g. from LoadFromFile through a view.
    const std::vector<uint32_t>& Raster() const { return raster_; }
    void SetRaster(int w, int h, std::vector<uint32_t> argb);
    // Loading and saving image files needs a view (it decodes and encodes); false without.
    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName) const;
    // In a named format ("BMP", "JPG", "PNG") whatever the file name says.
    bool SaveToFileAs(const std::string& fileName, const std::string& format) const;

    std::function<void()> ChangeHook;

  private:
    class Recorder;
    std::unique_ptr<Recorder> recorder_;
    TCanvas canvas_;
    std::vector<CanvasOp> ops_;
    std::vector<uint32_t> raster_;
    int width_ = 0, height_ = 0;
    uint64_t version_ = 0;
    friend class Recorder;
};

class UI_API TPicture : public TPersistent {
    UI_CLASS(TPicture)
  public:
    TBitmap& Bitmap() { return bitmap_; }
    const TBitmap& Bitmap() const { return bitmap_; }
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    bool LoadFromFile(const std::string& f) { return bitmap_.LoadFromFile(f); }
    bool SaveToFile(const std::string& f) const { return bitmap_.SaveToFile(f); }
    bool Assign(const TPersistent& source) override;

  private:
    TBitmap bitmap_;
};

}  // namespace ui
