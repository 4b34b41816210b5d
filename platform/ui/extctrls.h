#pragma once
// Timers, images, paint boxes and shapes.

#include "controls.h"

namespace ui {

// OnTimer runs on the GUI thread every Interval ms while Enabled (and while the loop runs).
// A timer whose handler is still running (it pumps messages) is not fired again meanwhile.
class UI_API TTimer : public TComponent {
    UI_CLASS(TTimer)
  public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    TNotifyEvent OnTimer;

    // For the application loop.
    int64_t DueMicros() const { return due_; }
    bool Armed() const { return enabled_ && interval_ > 0; }
    void Fire();
    void Restart();

  private:
    bool enabled_ = true;
    unsigned interval_ = 1000;
    int64_t due_ = 0;
    bool firing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A swipe over a control: the direction of the stroke.
enum TGestureDirection { sdNone, sdLeft, sdRight, sdUp, sdDown };
using TGestureEvent = std::function<void(TObject* Sender, TGestureDirection Direction)>;

class UI_API TImage : public TGraphicControl {
    UI_CLASS(TImage)
  public:
    explicit TImage(TComponent* owner);
    // A press, a stroke of at least GestureDistance pixels and a release on the picture raise
    // OnGesture with the stroke's main direction (the view forwards the mouse or touch).
    TGestureEvent OnGesture;
    int GestureDistance = 40;
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override;
    TPicture& Picture() { return picture_; }
    // The picture's bitmap canvas (sized to the control when empty, as the VCL does).
    TCanvas& Canvas();
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    void PaintTo(Painter& p) override;

  private:
    TPicture picture_;
    bool stretch_ = false, proportional_ = false, center_ = false;
    bool stroke_ = false;
    int strokeX_ = 0, strokeY_ = 0;
};

class UI_API TPaintBox : public TGraphicControl {
    UI_CLASS(TPaintBox)
  public:
    explicit TPaintBox(TComponent* owner);
    // The view's paint: OnPaint with Canvas drawing through p.
    void PaintTo(Painter& p) override;
    TNotifyEvent OnPaint;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class UI_API TShape : public TGraphicControl {
    UI_CLASS(TShape)
  public:
    explicit TShape(TComponent* owner);
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType s);
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    void PaintTo(Painter& p) override;

  private:
    TShapeType shape_ = stRectangle;
    TPen pen_;
    TBrush brush_;
};

}  // namespace ui
