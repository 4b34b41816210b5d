/*
 * Runs timers and draws pictures, custom-painted areas and basic shapes. A timer only stores when
 * it is next due, on the monotonic clock, and tells Application about changes; the application
 * loop is expected to call Fire. The visual controls keep their settings and draw only inside
 * PaintTo, through the Painter passed in, while their setters report a change through Changed.
 */
#include "extctrls.h"

#include <algorithm>

#include "forms.h"
#include "sys.h"

namespace ui {

UI_DEFINE_CLASS(TTimer, TComponent,
                {prop::Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true),
                 prop::Int("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000, "Cardinal")})
TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    // A new timer is already enabled with 1000 ms, so its due time is set before the loop learns
    // of it.
    Restart();
    Application::RegisterTimer(this);
}
// Clears the shared flag first, so that a Fire still on the stack can tell that its timer is gone.
TTimer::~TTimer() {
    *alive_ = false;
    Application::UnregisterTimer(this);
}
void TTimer::Restart() {
    // Widened to 64 bits before multiplying: 5,000,000 ms is 5,000,000,000 microseconds, too many
    // for 32 bits.
    due_ = sys::monotonicMicros() + int64_t(interval_) * 1000;
    Application::TimerChanged(this);
}
// Enabling starts a full new interval. Disabling leaves the due time alone, since Armed then
// reports false.
void TTimer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    if (v) Restart();
}
// A new interval counts from now; setting the same value again does not postpone the next event.
void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}
void TTimer::Fire() {
    if (firing_) return;
    // Set before the handler runs, so the interval counts from the start of the event, and missed
    // ticks are not made up.
    due_ = sys::monotonicMicros() + int64_t(interval_) * 1000;
    if (!OnTimer) return;
    firing_ = true;
    // The handler may free the timer; keep the event alive and touch nothing after it then.
    TNotifyEvent ev = OnTimer;
    std::shared_ptr<bool> alive = alive_;
    ev(this);
    if (*alive) firing_ = false;
}

UI_DEFINE_CLASS(TImage, TGraphicControl,
                {prop::Object("Picture", "TPicture", &TImage::Picture),
                 prop::Bool("Stretch", &TImage::Stretch, &TImage::SetStretch, false),
                 prop::Bool("Proportional", &TImage::Proportional, &TImage::SetProportional, false),
                 prop::Bool("Center", &TImage::Center, &TImage::SetCenter, false)})
TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
    picture_.Bitmap().ChangeHook = [this] { Changed("Picture"); };
}
void TImage::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    if (b == mbLeft) {
        stroke_ = true;
        strokeX_ = x;
        strokeY_ = y;
    }
    TGraphicControl::MouseDown(b, s, x, y);
}
// The base class handles the release first. The stroke flag is then cleared, so a release without
// a left press on the picture raises no gesture.
void TImage::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    TGraphicControl::MouseUp(b, s, x, y);
    if (b != mbLeft || !stroke_) return;
    stroke_ = false;
    const int dx = x - strokeX_, dy = y - strokeY_;
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    TGestureDirection d = sdNone;
    // One axis must be strictly longer: a move of -60, 20 is sdLeft, while an exact diagonal of
    // 50, 50 gives no gesture.
    if (adx >= GestureDistance && adx > ady)
        d = dx < 0 ? sdLeft : sdRight;
    else if (ady >= GestureDistance && ady > adx)
        d = dy < 0 ? sdUp : sdDown;
    if (d != sdNone && OnGesture) OnGesture(this, d);
}
// Asking for the canvas of an empty picture creates a bitmap of the control's current size; a
// later resize of the control does not change it here.
TCanvas& TImage::Canvas() {
    if (picture_.Bitmap().Empty()) picture_.Bitmap().SetSize(Width(), Height());
    return picture_.Bitmap().Canvas();
}
void TImage::SetStretch(bool v) {
    stretch_ = v;
    Changed("Picture");
}
void TImage::SetProportional(bool v) {
    proportional_ = v;
    Changed("Picture");
}
void TImage::SetCenter(bool v) {
    center_ = v;
    Changed("Picture");
}
void TImage::PaintTo(Painter& p) {
    const TBitmap& b = picture_.Bitmap();
    // Also keeps the scale below from dividing by zero.
    if (b.Empty()) return;
    TCanvas c;
    c.SetPainter(&p);
    TRect r = Bounds(0, 0, b.Width(), b.Height());
    if (stretch_) {
        r = ClientRect();
        if (proportional_) {
            // The smaller ratio makes the whole bitmap fit. A 210 x 100 bitmap in a 105 x 105
            // control gets a scale of 0.5 and is drawn at 105 x 50. Proportional has no effect
            // without Stretch.
            double s = std::min(double(Width()) / b.Width(), double(Height()) / b.Height());
            int w = int(b.Width() * s), h = int(b.Height() * s);
            r = Bounds(0, 0, w, h);
        }
    }
    if (center_) {
        // In that example the offsets are 0 and 27. An unscaled bitmap larger than the control
        // gets negative offsets, so its middle shows.
        int dx = (Width() - r.Width()) / 2, dy = (Height() - r.Height()) / 2;
        r = Bounds(dx, dy, r.Width(), r.Height());
    }
    c.StretchDraw(r, b);
}

UI_DEFINE_CLASS(TPaintBox, TGraphicControl, {})
TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
}
// The painter is lent only for this call; the previous one is put back so that Canvas does not
// keep a pointer to p.
void TPaintBox::PaintTo(Painter& p) {
    Painter* old = Canvas().GetPainter();
    Canvas().SetPainter(&p);
    if (OnPaint) OnPaint(this);
    Canvas().SetPainter(old);
}

UI_DEFINE_CLASS(TShape, TGraphicControl,
                {prop::Enum("Shape", "TShapeType",
                            {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse",
                             "stCircle"},
                            &TShape::Shape, &TShape::SetShape, stRectangle)})
TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 65);
}
void TShape::SetShape(TShapeType s) {
    shape_ = s;
    Changed("Paint");
}
void TShape::PaintTo(Painter& p) {
    TCanvas c;
    c.SetPainter(&p);
    // The canvas is local, so the shape's own pen and brush are assigned to it at each paint.
    c.Pen().Assign(pen_);
    c.Brush().Assign(brush_);
    int w = Width(), h = Height();
    int x = 0, y = 0;
    // These shapes use the largest centred square: at 65 x 41 the side is 41 and x is 12.
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        int s = std::min(w, h);
        x = (w - s) / 2;
        y = (h - s) / 2;
        w = h = s;
    }
    switch (shape_) {
        case stRectangle:
        case stSquare:
            c.Rectangle(x, y, x + w, y + h);
            break;
        case stRoundRect:
        case stRoundSquare:
            // The corner size is a quarter of the shorter side, so it scales with the shape: 16
            // for a side of 65.
            c.RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
            break;
        case stEllipse:
        case stCircle:
            c.Ellipse(x, y, x + w, y + h);
            break;
    }
}

}  // namespace ui
