#pragma once
// Scopes (Y and X-Y channels over axes) and waterfalls (rolling intensity maps). The model
// keeps the data; the view draws it (coalescing changes into one redraw per loop turn).

#include <deque>

#include "controls.h"

namespace ui {

class TScope;
class TWaterfall;

enum TScopeLineStyle { slLine, slPoints, slLinePoints, slSteps, slBars };
// Shape of the points of a channel drawn with points.
enum TScopePointShape { psDisc, psPlus, psStar };

class UI_API TScopeChannel {
  public:
    const std::string& Name() const { return name_; }
    void SetName(const std::string& n);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    int LineWidth() const { return lineWidth_; }
    void SetLineWidth(int w);
    TScopeLineStyle Style() const { return style_; }
    void SetStyle(TScopeLineStyle s);
    // Y channels: x of sample i is X0 + i * DX.
    double X0() const { return x0_; }
    double DX() const { return dx_; }
    void SetXScale(double x0, double dx);
    // Rolling channels keep at most this many points (0: no limit).
    size_t MaxPoints() const { return maxPoints_; }
    void SetMaxPoints(size_t n);
    // Points drawn as discs of this size in pixels on top of the line (0: none).
    int PointSize() const { return pointSize_; }
    void SetPointSize(int px);
    TScopePointShape PointShape() const { return pointShape_; }
    void SetPointShape(TScopePointShape s);
    // Bars and points filled down to the x axis.
    bool Shaded() const { return shaded_; }
    void SetShaded(bool v);

    void AddPoint(double y);         // Y channel
    void AddXY(double x, double y);  // makes the channel X-Y
    void SetData(const double* y, size_t n);
    void SetData(const float* y, size_t n);
    void SetData(const std::vector<double>& y) { SetData(y.data(), y.size()); }
    void SetXYData(const double* x, const double* y, size_t n);
    void SetXYData(const float* x, const float* y, size_t n);
    void SetXYData(const std::vector<double>& x, const std::vector<double>& y);
    void Clear();

    bool IsXY() const { return xy_; }
    size_t Count() const { return y_.size(); }
    double XAt(size_t i) const { return xy_ ? x_[i] : x0_ + static_cast<double>(i + shift_) * dx_; }
    double YAt(size_t i) const { return y_[i]; }
    const std::deque<double>& Y() const { return y_; }
    const std::deque<double>& X() const { return x_; }

  private:
    friend class TScope;
    template <class T>
    void Replace(bool xy, const T* x, const T* y, size_t n);
    void DropPoints();
    void Trim();
    void Touch();
    TScope* scope_ = nullptr;
    std::string name_;
    TColor color_ = clBlue;
    bool visible_ = true;
    int lineWidth_ = 1;
    int pointSize_ = 0;
    TScopePointShape pointShape_ = psDisc;
    bool shaded_ = false;
    TScopeLineStyle style_ = slLine;
    double x0_ = 0, dx_ = 1;
    size_t maxPoints_ = 0;
    size_t shift_ = 0;  // points dropped from the front of a rolling Y channel
    bool xy_ = false;
    std::deque<double> x_, y_;
};

// Text of the tick label at an axis value; the handler may change the proposed text.
using TAxisLabelEvent = std::function<void(TObject* Sender, double Value, std::string& Label)>;

class UI_API TScopeAxis {
  public:
    double Min() const { return min_; }
    double Max() const { return max_; }
    void SetRange(double mn, double mx);
    bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool v);
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Logarithmic() const { return log_; }
    void SetLogarithmic(bool v);
    // Major ticks at whole multiples of the step (0: the view's own ticks); the view may show
    // every n-th of them so that the labels stay readable.
    double TickStep() const { return tickStep_; }
    void SetTickStep(double step);
    // The step of the major ticks shown over a span of so many pixels: the tick step times 1,
    // 2 or 5 times a power of ten, at most one tick per 70 pixels (30 on an upright axis); 0
    // without a tick step (the view's own ticks).
    double ShownTickStep(double span, int pixels, bool upright) const;
    int Decimals() const { return decimals_; }
    void SetDecimals(int d);
    // Minor ticks between two major ones.
    int MinorTicks() const { return minorTicks_; }
    void SetMinorTicks(int n);
    // The label of a tick: the value with Decimals, then OnCustomLabel when set.
    std::string TickLabel(double value) const;
    TAxisLabelEvent OnCustomLabel;
    // Grid lines at the major ticks, and the line at value 0.
    bool GridVisible() const { return grid_; }
    void SetGridVisible(bool v);
    bool ZeroLineVisible() const { return zeroLine_; }
    void SetZeroLineVisible(bool v);
    // Values grow toward the axis' start (right to left, top to bottom).
    bool Reversed() const { return reversed_; }
    void SetReversed(bool v);

  private:
    friend class TScope;
    friend class TWaterfall;
    void Touch();
    TScope* scope_ = nullptr;
    TWaterfall* waterfall_ = nullptr;
    double min_ = 0, max_ = 1000;
    bool autoScale_ = true;
    std::string title_;
    bool visible_ = true;
    bool log_ = false;
    double tickStep_ = 0;
    int decimals_ = -1;
    int minorTicks_ = 0;
    bool grid_ = true, zeroLine_ = true, reversed_ = false;
};

enum TScopeCursorKind { ckVertical, ckHorizontal };

struct UI_API TScopeCursor {
    TScopeCursorKind Kind = ckVertical;
    double Position = 0;
    TColor Color = clRed;
    bool Visible = true;
};

// A text at a point of the plot; Angle turns it counter-clockwise in degrees (90 reads upward).
struct UI_API TScopeMark {
    double X = 0, Y = 0;
    std::string Text;
    TColor Color = clBlack;
    int Angle = 0;
    int FontSize = 0;  // 0: the scope's font size
    bool Bold = false;
    double TextDX = 0;    // the text is drawn this far (in x units) from X
    bool Opaque = false;  // the text on the plot's colour, over the curves under it
};

// Two cursors joined: the region between them shaded as the selection.
struct UI_API TScopeCursorLink {
    int From = 0, To = 1;
    bool MeasureLine = false;
    bool SelectionVisible = false;
    TColor SelectionColor = clGray;
};

// What a mouse drag on the plot does: draw a rectangle to zoom, or move the range.
enum TScopeNavMode { nmZoom, nmPan };

class UI_API TScope : public TWinControl {
    UI_CLASS(TScope)
  public:
    explicit TScope(TComponent* owner);
    ~TScope() override;

    int ChannelCount() const { return static_cast<int>(channels_.size()); }
    // Makes channels up to n (existing data stays).
    void SetChannelCount(int n);
    TScopeChannel& Channels(int i);
    TScopeChannel& AddChannel(const std::string& name, TColor color);
    TScopeAxis& XAxis() { return x_; }
    TScopeAxis& YAxis() { return y_; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t);
    bool ShowLegend() const { return legend_; }
    void SetShowLegend(bool v);
    TColor PlotColor() const { return plotColor_; }
    void SetPlotColor(TColor c);
    TColor GridColor() const { return gridColor_; }
    void SetGridColor(TColor c);
    // Vertical: the X axis runs upward on the left and the values grow sideways.
    bool Vertical() const { return vertical_; }
    void SetVertical(bool v);
    // The scope's own picture save: a save dialog, then the view writes the plot as PNG. False
    // when the user cancels or the picture cannot be written (an error box says why).
    bool ExecuteSaveAction();

    int CursorCount() const { return static_cast<int>(cursors_.size()); }
    TScopeCursor& Cursors(int i) { return cursors_.at(static_cast<size_t>(i)); }
    int AddCursor(TScopeCursorKind kind, double pos, TColor c);
    void SetCursorPosition(int i, double pos);
    void ClearCursors();

    int MarkCount() const { return static_cast<int>(marks_.size()); }
    const TScopeMark& Marks(int i) const { return marks_.at(static_cast<size_t>(i)); }
    void AddMark(double x, double y, const std::string& text, TColor c = clBlack);
    void AddMark(const TScopeMark& m);
    void DeleteMark(int i);
    void ClearMarks();

    int CursorLinkCount() const { return static_cast<int>(links_.size()); }
    TScopeCursorLink& CursorLinks(int i) { return links_.at(static_cast<size_t>(i)); }
    int AddCursorLink(int from, int to);

    TScopeNavMode NavMode() const { return navMode_; }
    void SetNavMode(TScopeNavMode m);
    // Zooms and pans by the mouse change the x range only.
    bool XOnlyZoom() const { return xOnlyZoom_; }
    void SetXOnlyZoom(bool v);
    // New points of a scope fed once a second are drawn at most this often (milliseconds; 0:
    // as often as the view draws); cursors, zoom and looks are drawn at once.
    int PointsPeriodMs() const { return pointsPeriodMs_; }
    void SetPointsPeriodMs(int ms) { pointsPeriodMs_ = ms; }
    bool ToolBarVisible() const { return toolBar_; }
    void SetToolBarVisible(bool v);
    // Space between the control's edges and the plot area, in pixels.
    TRect Margins() const { return margins_; }
    void SetMargins(const TRect& m);
    // The plot area in client pixels: the view's when it has drawn the scope, else the client
    // rectangle less the margins.
    TRect PlotArea() const;
    void SetViewPlotArea(const TRect& r) { viewArea_ = r; }
    // The shown x value at a client pixel column; false outside the plot area.
    bool XAtPixel(int x, double& value) const;
    // The zoom-off button of the x-axis tool bar: back to the axes' ranges, then OnZoom.
    void ZoomOff();

    // Zoom: a view range over the axes; ZoomReset goes back to the axes' own ranges.
    bool Zoomed() const { return zoomed_; }
    TRect ZoomRectPixels() const { return {}; }
    void ZoomTo(double xmin, double xmax, double ymin, double ymax);
    void ZoomReset();
    void ZoomRange(double& xmin, double& xmax, double& ymin, double& ymax) const;
    bool AllowZoom() const { return allowZoom_; }
    void SetAllowZoom(bool v) { allowZoom_ = v; }

    // Ranges the data spans (visible channels); false when there are no points.
    bool DataRange(double& xmin, double& xmax, double& ymin, double& ymax) const;
    // The ranges that are shown: zoom, else auto-scale from the data, else the axes.
    void ShownRange(double& xmin, double& xmax, double& ymin, double& ymax) const;
    // Held: an auto-scaled axis keeps the range it last took while the data stay inside it
    // and span at least half of it (a live scope fed every frame then keeps its axes, and is
    // not laid out anew for each frame); otherwise it takes the data's range again.
    bool AutoRangeHeld() const { return holdAuto_; }
    void SetAutoRangeHeld(bool v);
    // Everything since the last view update; the view clears it.
    uint64_t Version() const { return version_; }
    void Touch();
    void ClearAll();

    // The user zoomed or moved a cursor in the view.
    void UserZoom(double xmin, double xmax, double ymin, double ymax);
    void UserMoveCursor(int i, double pos);
    TNotifyEvent OnZoom;
    std::function<void(TObject* Sender, int Cursor, double Position)> OnCursorMove;

  private:
    std::vector<std::unique_ptr<TScopeChannel>> channels_;
    TScopeAxis x_, y_;
    std::string title_;
    bool legend_ = false;
    TColor plotColor_ = clWhite, gridColor_ = clSilver;
    bool vertical_ = false;
    std::vector<TScopeCursor> cursors_;
    std::vector<TScopeMark> marks_;
    std::vector<TScopeCursorLink> links_;
    TScopeNavMode navMode_ = nmZoom;
    bool xOnlyZoom_ = false, toolBar_ = false;
    int pointsPeriodMs_ = 0;
    TRect margins_{0, 0, 0, 0}, viewArea_{0, 0, 0, 0};
    bool zoomed_ = false, allowZoom_ = true;
    double zx0_ = 0, zx1_ = 0, zy0_ = 0, zy1_ = 0;
    struct HeldRange {
        bool set = false;
        double lo = 0, hi = 0;
    };
    bool holdAuto_ = false;
    mutable HeldRange heldX_, heldY_;
    static void holdRange(bool autoScale, double& lo, double& hi, HeldRange& held);
    uint64_t version_ = 0;
};

// A rolling map: each column is one spectrum (Rows values); the newest on the right.
class UI_API TWaterfall : public TWinControl {
    UI_CLASS(TWaterfall)
  public:
    explicit TWaterfall(TComponent* owner);
    int Rows() const { return rows_; }
    void SetRows(int n);  // clears the columns
    int MaxColumns() const { return maxColumns_; }
    void SetMaxColumns(int n);
    void AddColumn(const float* values, size_t n);
    void AddColumn(const std::vector<double>& values);
    void Clear();
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::vector<float>& Column(int i) const { return columns_.at(static_cast<size_t>(i)); }
    // Colour scale: values at or below Min get the first colour, at or above Max the last.
    double ScaleMin() const { return scaleMin_; }
    double ScaleMax() const { return scaleMax_; }
    void SetScale(double mn, double mx);
    bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool v);
    // Decades between Min and Max; a Min of 0 or below starts three decades below Max.
    bool LogScale() const { return logScale_; }
    void SetLogScale(bool v);
    const std::vector<TColor>& Gradient() const { return gradient_; }
    void SetGradient(std::vector<TColor> stops);
    // Where a value lies on the colour scale, 0 (first colour) to 1 (last); always finite.
    double Level(double v) const;
    TColor ColorOf(double v) const;
    // Axis ranges for labelling: X over the columns (time), Y over the rows (frequency).
    TScopeAxis& XAxis() { return xAxis_; }
    TScopeAxis& YAxis() { return yAxis_; }
    uint64_t Version() const { return version_; }

  private:
    friend class TScopeAxis;
    void Touch();
    int rows_ = 256, maxColumns_ = 200;
    std::deque<std::vector<float>> columns_;
    double scaleMin_ = 0, scaleMax_ = 1;
    bool autoScale_ = false, logScale_ = false;
    std::vector<TColor> gradient_{clBlack, clBlue, clAqua, clLime, clYellow, clRed};
    TScopeAxis xAxis_, yAxis_;
    uint64_t version_ = 0;
};

}  // namespace ui
