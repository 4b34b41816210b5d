/*
 * Turns drawing calls into self-contained operations and keeps bitmaps as lists of them. TCanvas
 * copies its current pen, brush and font into each operation and hands it to its painter; without
 * a painter the operation is dropped. A bitmap's canvas has a Recorder as its painter, which
 * appends to ops_, while raster_ holds pixels set from outside. Changing a bitmap raises version_
 * and then calls ChangeHook, if set. Image files are left to the view, so loading and saving fail
 * without one.
 */
#include "graphics.h"

#include <cmath>

#include "forms.h"

namespace ui {

UI_DEFINE_CLASS(TFont, TPersistent,
                {prop::Str("Name", &TFont::Name, &TFont::SetName, "TFontName"),
                 prop::Int("Size", &TFont::Size, &TFont::SetSize),
                 prop::Int("Height", &TFont::Height, &TFont::SetHeight),
                 prop::Set("Style", "TFontStyles",
                           {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &TFont::Style,
                           &TFont::SetStyle),
                 prop::Int("Color", &TFont::Color, &TFont::SetColor, {}, "TColor")})

TFont::TFont() = default;
TFont::TFont(const TFont& o)
    : TPersistent(o),
      name_(o.name_),
      size_(o.size_),
      style_(o.style_),
      color_(o.color_),
      orientation_(o.orientation_),
      modified_(o.modified_) {}
TFont& TFont::operator=(const TFont& o) {
    if (this == &o) return *this;
    // Compared before copying, since afterwards the two are equal. The assignment leaves the
    // target's ChangeHook in place and takes modified_ from the source, whereas Assign sets it.
    const bool same = *this == o;
    name_ = o.name_;
    size_ = o.size_;
    style_ = o.style_;
    color_ = o.color_;
    orientation_ = o.orientation_;
    modified_ = o.modified_;
    if (!same && ChangeHook) ChangeHook();
    return *this;
}
void TFont::Changed() {
    modified_ = true;
    if (ChangeHook) ChangeHook();
}
void TFont::SetName(const std::string& n) {
    if (n == name_) return;
    name_ = n;
    Changed();
}
void TFont::SetSize(int s) {
    // A negative size is a pixel height at 96 per inch, turned into points of 72 per inch; the 48
    // rounds to nearest. For -13: (936 + 48) / 96 = 10.
    if (s < 0) s = (-s * 72 + 48) / 96;
    if (s == size_) return;
    size_ = s;
    Changed();
}
int TFont::Height() const {
    // The way back to pixels, rounded by the 36: size 10 gives -(960 + 36) / 72 = -13. A size
    // survives the trip through Height and back, but a height need not: 14 becomes size 11, which
    // reads as -15.
    return -(size_ * 96 + 36) / 72;
}
void TFont::SetHeight(int h) {
    int px = h < 0 ? -h : h;
    SetSize((px * 72 + 48) / 96);
}
void TFont::SetStyle(TFontStyles s) {
    if (s == style_) return;
    style_ = s;
    Changed();
}
void TFont::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Changed();
}
void TFont::SetOrientation(int tenths) {
    if (tenths == orientation_) return;
    orientation_ = tenths;
    Changed();
}
bool TFont::Assign(const TPersistent& source) {
    auto* f = dynamic_cast<const TFont*>(&source);
    if (!f) return false;
    // Equal fonts, the same object included, count as assigned without setting modified_ or
    // calling the hook.
    if (*this == *f) return true;
    name_ = f->name_;
    size_ = f->size_;
    style_ = f->style_;
    color_ = f->color_;
    orientation_ = f->orientation_;
    Changed();
    return true;
}
bool TFont::operator==(const TFont& o) const {
    return name_ == o.name_ && size_ == o.size_ && style_ == o.style_ && color_ == o.color_ &&
           orientation_ == o.orientation_;
}

UI_DEFINE_CLASS(TPen, TPersistent,
                {prop::Int("Color", &TPen::GetColor, &TPen::SetColor, {}, "TColor"),
                 prop::Int("Width", &TPen::GetWidth, &TPen::SetWidth, 1)})
bool TPen::Assign(const TPersistent& source) {
    auto* p = dynamic_cast<const TPen*>(&source);
    if (!p) return false;
    Color = p->Color;
    Width = p->Width;
    Style = p->Style;
    return true;
}
UI_DEFINE_CLASS(TBrush, TPersistent,
                {prop::Int("Color", &TBrush::GetColor, &TBrush::SetColor, {}, "TColor")})
bool TBrush::Assign(const TPersistent& source) {
    auto* b = dynamic_cast<const TBrush*>(&source);
    if (!b) return false;
    Color = b->Color;
    Style = b->Style;
    return true;
}

Painter::~Painter() = default;

// ---- canvas ---------------------------------------------------------------------------------
UI_DEFINE_CLASS(TCanvas, TPersistent, {})
TCanvas::TCanvas() {
    font_.SetColor(clBlack);
}
TCanvas::~TCanvas() = default;

// Copies the values, so later changes to the pen, brush or font leave an operation already
// recorded as it was.
CanvasOp TCanvas::Op(CanvasOp::Kind k) const {
    CanvasOp op;
    op.kind = k;
    op.penColor = pen_.Color;
    op.penWidth = pen_.Width;
    op.penStyle = pen_.Style;
    op.brushColor = brush_.Color;
    op.brushStyle = brush_.Style;
    op.fontName = font_.Name();
    op.fontSize = font_.Size();
    op.fontStyle = font_.Style();
    op.fontColor = font_.Color();
    op.fontOrientation = font_.Orientation();
    return op;
}
void TCanvas::Emit(CanvasOp op) {
    if (painter_) painter_->Paint(op);
}
void TCanvas::MoveTo(int x, int y) {
    penPos_ = {x, y};
}
void TCanvas::LineTo(int x, int y) {
    CanvasOp op = Op(CanvasOp::Line);
    // For a line, r holds start and end and is not a normalised box: Right may be smaller than
    // Left. The pen moves even when no painter takes the operation.
    op.r = {penPos_.X, penPos_.Y, x, y};
    penPos_ = {x, y};
    Emit(std::move(op));
}
void TCanvas::Rectangle(int l, int t, int r, int b) {
    CanvasOp op = Op(CanvasOp::Rectangle);
    op.r = {l, t, r, b};
    Emit(std::move(op));
}
void TCanvas::FillRect(const TRect& r) {
    CanvasOp op = Op(CanvasOp::FillRect);
    op.r = r;
    Emit(std::move(op));
}
void TCanvas::FrameRect(const TRect& r) {
    CanvasOp op = Op(CanvasOp::FrameRect);
    op.r = r;
    Emit(std::move(op));
}
void TCanvas::Ellipse(int l, int t, int r, int b) {
    CanvasOp op = Op(CanvasOp::Ellipse);
    op.r = {l, t, r, b};
    Emit(std::move(op));
}
void TCanvas::RoundRect(int l, int t, int r, int b, int rx, int ry) {
    CanvasOp op = Op(CanvasOp::RoundRect);
    op.r = {l, t, r, b};
    op.rx = rx;
    op.ry = ry;
    Emit(std::move(op));
}
void TCanvas::Polyline(const std::vector<TPoint>& pts) {
    CanvasOp op = Op(CanvasOp::Polyline);
    op.points = pts;
    // An empty list leaves the pen where it is, though the operation is still sent.
    if (!pts.empty()) penPos_ = pts.back();
    Emit(std::move(op));
}
void TCanvas::Polygon(const std::vector<TPoint>& pts) {
    CanvasOp op = Op(CanvasOp::Polygon);
    op.points = pts;
    Emit(std::move(op));
}
void TCanvas::TextOut(int x, int y, const std::string& text) {
    CanvasOp op = Op(CanvasOp::Text);
    TSize sz = TextExtent(text);
    op.r = Bounds(x, y, sz.cx, sz.cy);
    op.text = text;
    if (op.fontOrientation % 3600 == 0) {
        penPos_ = {x + sz.cx, y};
    } else {  // along the turned base line
        // Orientation is in tenths of a degree, and y grows downwards, hence the minus below. Text
        // 40 wide, turned by 900 at (100, 100), leaves the pen at (100, 60).
        const double a = op.fontOrientation * 3.14159265358979323846 / 1800.0;
        penPos_ = {x + static_cast<int>(std::lround(sz.cx * std::cos(a))),
                   y - static_cast<int>(std::lround(sz.cx * std::sin(a)))};
    }
    Emit(std::move(op));
}
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    CanvasOp op = Op(CanvasOp::TextRect);
    op.r = r;
    // The single point carries the text's position. TextRectFlags sends the same kind of operation
    // with flags and no point, so a painter can tell the two apart.
    op.points = {TPoint{x, y}};
    op.text = text;
    Emit(std::move(op));
}
void TCanvas::TextRectFlags(const TRect& r, const std::string& text, int flags) {
    CanvasOp op = Op(CanvasOp::TextRect);
    op.r = r;
    op.text = text;
    op.textFlags = flags;
    Emit(std::move(op));
}
void TCanvas::SetPixel(int x, int y, TColor c) {
    CanvasOp op = Op(CanvasOp::Pixel);
    op.r = {x, y, x + 1, y + 1};
    op.penColor = c;
    Emit(std::move(op));
}
void TCanvas::Draw(int x, int y, const TBitmap& bmp) {
    CanvasOp op = Op(CanvasOp::Draw);
    op.r = Bounds(x, y, bmp.Width(), bmp.Height());
    // The operation holds its own copy, so drawing on bmp later, or drawing a bitmap onto itself,
    // does not change what was recorded.
    op.bitmap = std::make_shared<TBitmap>(bmp);
    Emit(std::move(op));
}
void TCanvas::StretchDraw(const TRect& r, const TBitmap& bmp) {
    CanvasOp op = Op(CanvasOp::StretchDraw);
    op.r = r;
    op.bitmap = std::make_shared<TBitmap>(bmp);
    Emit(std::move(op));
}
void TCanvas::DrawPage(const TRect& r, std::shared_ptr<const PageRecord> page) {
    if (!page) return;
    CanvasOp op = Op(CanvasOp::Page);
    op.r = r;
    // The page is shared, not copied; it is const, so nobody can alter it through this pointer.
    op.page = std::move(page);
    Emit(std::move(op));
}
TSize TCanvas::TextExtent(const std::string& text) {
    if (painter_) return painter_->TextExtent(text, font_);
    if (View* v = Application::GetView()) return v->TextExtent(text, font_);
    // Headless estimate: average glyph width about 0.6 of the pixel height.
    int px = -font_.Height();
    // The length counts bytes, and the product comes before the division: 5 bytes at size 10 have
    // px 13, so 5 * 83 / 10 = 41 wide and 13 + 3 = 16 high.
    return {static_cast<int>(text.size()) * (px * 6 + 5) / 10, px + px / 4};
}

std::string TCanvas::Elided(const std::string& text, int width) {
    if (TextWidth(text) <= width) return text;
    static const std::string mark = "\x85";
    // The longest start that fits with the mark; the blanks and commas it ends in go.
    size_t lo = 0, hi = text.size();
    // lo is a length that fits, or 0, and hi the largest still possible; this relies on longer
    // text not being narrower. mid is rounded up: with lo 3 and hi 4, a mid of 3 could leave lo
    // unchanged forever. If nothing fits, the mark alone is returned, even if wider than width.
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (TextWidth(text.substr(0, mid) + mark) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    while (lo > 0 && (text[lo - 1] == ' ' || text[lo - 1] == ',')) --lo;
    return text.substr(0, lo) + mark;
}

// ---- bitmaps --------------------------------------------------------------------------------
class TBitmap::Recorder : public Painter {
  public:
    explicit Recorder(TBitmap& b) : bmp_(b) {}
    void Paint(const CanvasOp& op) override {
        // Only a solid fill over the whole bitmap may drop the earlier content. This keeps the
        // list from growing when a picture is repainted from its background each time; the fill
        // itself then becomes the first operation.
        if (op.kind == CanvasOp::FillRect && op.r.Left <= 0 && op.r.Top <= 0 &&
            op.r.Right >= bmp_.width_ && op.r.Bottom >= bmp_.height_ && op.brushStyle == bsSolid) {
            bmp_.ops_.clear();  // covers everything drawn before
            bmp_.raster_.clear();
        }
        bmp_.ops_.push_back(op);
        ++bmp_.version_;
        if (bmp_.ChangeHook) bmp_.ChangeHook();
    }
    TSize TextExtent(const std::string& text, const TFont& font) override {
        if (View* v = Application::GetView()) return v->TextExtent(text, font);
        // The same estimate as in TCanvas::TextExtent, which hands over to this method for a
        // bitmap's canvas; a change to one formula belongs in both.
        int px = -font.Height();
        return {static_cast<int>(text.size()) * (px * 6 + 5) / 10, px + px / 4};
    }

  private:
    TBitmap& bmp_;
};

UI_DEFINE_CLASS(TBitmap, TPersistent,
                {prop::Int("Width", &TBitmap::Width, &TBitmap::SetWidth),
                 prop::Int("Height", &TBitmap::Height, &TBitmap::SetHeight)})
TBitmap::TBitmap() : recorder_(std::make_unique<Recorder>(*this)) {
    canvas_.SetPainter(recorder_.get());
}
// Starting from the default constructor gives the copy its own recorder. A recorder is bound to
// one bitmap, and sharing it would send drawing on the copy to the source. The canvas's pen, brush
// and font are not copied.
TBitmap::TBitmap(const TBitmap& o) : TBitmap() {
    ops_ = o.ops_;
    raster_ = o.raster_;
    width_ = o.width_;
    height_ = o.height_;
    version_ = o.version_;
}
TBitmap::~TBitmap() = default;
void TBitmap::SetWidth(int w) {
    SetSize(w, height_);
}
void TBitmap::SetHeight(int h) {
    SetSize(width_, h);
}
void TBitmap::SetSize(int w, int h) {
    if (w == width_ && h == height_) return;
    // Negative sizes become 0. What was recorded or loaded stays, neither scaled nor cut.
    width_ = w < 0 ? 0 : w;
    height_ = h < 0 ? 0 : h;
    ++version_;
    if (ChangeHook) ChangeHook();
}
void TBitmap::Clear() {
    ops_.clear();
    raster_.clear();
    ++version_;
    if (ChangeHook) ChangeHook();
}
bool TBitmap::Assign(const TPersistent& source) {
    auto* b = dynamic_cast<const TBitmap*>(&source);
    if (!b) return false;
    if (b == this) return true;
    ops_ = b->ops_;
    raster_ = b->raster_;
    width_ = b->width_;
    height_ = b->height_;
    // Counts on from this bitmap's own number instead of taking the source's, so the version
    // changes even when both had the same one.
    ++version_;
    if (ChangeHook) ChangeHook();
    return true;
}
void TBitmap::SetRaster(int w, int h, std::vector<uint32_t> argb) {
    width_ = w;
    height_ = h;
    raster_ = std::move(argb);
    // The pixels replace the whole picture, so operations recorded earlier must go.
    ops_.clear();
    ++version_;
    if (ChangeHook) ChangeHook();
}
bool TBitmap::LoadFromFile(const std::string& fileName) {
    View* v = Application::GetView();
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    // Loading goes into locals first, so a failure leaves the bitmap as it was.
    if (!v || !v->LoadImage(fileName, w, h, px)) return false;
    SetRaster(w, h, std::move(px));
    return true;
}
bool TBitmap::SaveToFile(const std::string& fileName) const {
    View* v = Application::GetView();
    return v && v->SaveImage(*this, fileName);
}

bool TBitmap::SaveToFileAs(const std::string& fileName, const std::string& format) const {
    View* v = Application::GetView();
    // A view that does not override SaveImageAs ignores the format and saves as SaveImage does.
    return v && v->SaveImageAs(*this, fileName, format);
}

UI_DEFINE_CLASS(TPicture, TPersistent, {})
bool TPicture::Assign(const TPersistent& source) {
    // A picture hands over its bitmap; any other source goes to TBitmap::Assign, which returns
    // false unless it is a bitmap.
    if (auto* p = dynamic_cast<const TPicture*>(&source)) return bitmap_.Assign(p->bitmap_);
    return bitmap_.Assign(source);
}

}  // namespace ui
