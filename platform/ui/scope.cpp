/*
 * Holds what a plot and a waterfall show: samples, axes, cursors, marks, zoom and colour scale,
 * with the sums that turn them into ranges, tick steps and colours. Changes end in Touch of the
 * owning control, which raises version_ and calls Changed("Data"); channels and axes reach it
 * through a back pointer that the control sets. For a plot, ShownRange settles what is visible:
 * the zoom first, then the data for automatic axes, then the fixed limits. Methods beginning with
 * User apply their change and then call the matching event.
 */
#include "scope.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "dialogs.h"
#include "forms.h"
#include "sysutils.h"

namespace ui {

// ---- channels -------------------------------------------------------------------------------
void TScopeChannel::Touch() {
    if (scope_) scope_->Touch();
}
void TScopeChannel::SetName(const std::string& n) {
    name_ = n;
    Touch();
}
void TScopeChannel::SetColor(TColor c) {
    color_ = c;
    Touch();
}
void TScopeChannel::SetVisible(bool v) {
    visible_ = v;
    Touch();
}
void TScopeChannel::SetLineWidth(int w) {
    lineWidth_ = w;
    Touch();
}
void TScopeChannel::SetPointSize(int px) {
    // Negative sizes become 0.
    pointSize_ = std::max(0, px);
    Touch();
}
void TScopeChannel::SetPointShape(TScopePointShape s) {
    pointShape_ = s;
    Touch();
}
void TScopeChannel::SetShaded(bool v) {
    shaded_ = v;
    Touch();
}
void TScopeChannel::SetStyle(TScopeLineStyle s) {
    style_ = s;
    Touch();
}
void TScopeChannel::SetXScale(double x0, double dx) {
    x0_ = x0;
    dx_ = dx;
    Touch();
}
void TScopeChannel::SetMaxPoints(size_t n) {
    maxPoints_ = n;
    Trim();
    Touch();
}
// Drops the oldest samples beyond the limit; 0 means no limit. Samples without stored x have
// theirs worked out from the index, so shift_ counts the dropped ones: with x0 0, step 1 and a
// limit of 3, five samples leave shift_ at 2 and the oldest still at x = 2.
void TScopeChannel::Trim() {
    if (!maxPoints_) return;
    while (y_.size() > maxPoints_) {
        y_.pop_front();
        if (xy_)
            x_.pop_front();
        else
            ++shift_;
    }
}
void TScopeChannel::AddPoint(double y) {
    // Once x values are stored, each sample needs one so that both queues stay equally long. It
    // continues one dx_ after the last x, or starts at x0_.
    if (xy_) {
        double x = x_.empty() ? x0_ : x_.back() + dx_;
        x_.push_back(x);
    }
    y_.push_back(y);
    Trim();
    Touch();
}
void TScopeChannel::AddXY(double x, double y) {
    // The first explicit x switches the channel to stored x values. The earlier samples are given
    // theirs first, with shift_ counted in, so they do not move on the plot.
    if (!xy_) {
        // Existing Y samples get their x values.
        for (size_t i = 0; i < y_.size(); ++i)
            x_.push_back(x0_ + static_cast<double>(i + shift_) * dx_);
        xy_ = true;
    }
    x_.push_back(x);
    y_.push_back(y);
    Trim();
    Touch();
}
template <class T>
void TScopeChannel::Replace(bool xy, const T* x, const T* y, size_t n) {
    // The same points again change nothing to draw (a NaN always counts as new).
    auto same = [n](const std::deque<double>& have, const T* v) {
        // The length is compared first, so the loop cannot read past the n values given.
        if (have.size() != n) return false;
        for (double h : have)
            if (h != static_cast<double>(*v++)) return false;
        return true;
    };
    // Equal values are not enough: after dropped samples (shift_ above 0) they would lie at other
    // x positions, and more than maxPoints_ values get trimmed, so both cases count as new.
    if (xy == xy_ && shift_ == 0 && (!maxPoints_ || n <= maxPoints_) && same(y_, y) &&
        (!xy || same(x_, x)))
        return;
    xy_ = xy;
    shift_ = 0;
    if (xy)
        x_.assign(x, x + n);
    else
        x_.clear();
    y_.assign(y, y + n);
    Trim();
    Touch();
}
void TScopeChannel::SetData(const double* y, size_t n) {
    // The type is spelled out because it cannot be deduced from nullptr.
    Replace<double>(false, nullptr, y, n);
}
void TScopeChannel::SetData(const float* y, size_t n) {
    Replace<float>(false, nullptr, y, n);
}
void TScopeChannel::SetXYData(const double* x, const double* y, size_t n) {
    Replace(true, x, y, n);
}
void TScopeChannel::SetXYData(const float* x, const float* y, size_t n) {
    Replace(true, x, y, n);
}
void TScopeChannel::SetXYData(const std::vector<double>& x, const std::vector<double>& y) {
    // When the lengths differ, the surplus of the longer vector is ignored.
    SetXYData(x.data(), y.data(), std::min(x.size(), y.size()));
}
// Sends no notice, so a caller can empty several channels and report once. The channel stays in
// its mode: with stored x values, the next AddPoint starts again at x0_.
void TScopeChannel::DropPoints() {
    x_.clear();
    y_.clear();
    shift_ = 0;
}
void TScopeChannel::Clear() {
    DropPoints();
    Touch();
}

// ---- axes -----------------------------------------------------------------------------------
void TScopeAxis::Touch() {
    // An axis belongs to a scope or to a waterfall, and the constructor of that control sets the
    // one pointer.
    if (scope_) scope_->Touch();
    if (waterfall_) waterfall_->Touch();
}
void TScopeAxis::SetRange(double mn, double mx) {
    // Limits may come in either order. Setting them ends automatic scaling, which would otherwise
    // override them.
    if (mn > mx) std::swap(mn, mx);
    min_ = mn;
    max_ = mx;
    autoScale_ = false;
    Touch();
}
void TScopeAxis::SetAutoScale(bool v) {
    autoScale_ = v;
    Touch();
}
void TScopeAxis::SetTitle(const std::string& t) {
    title_ = t;
    Touch();
}
void TScopeAxis::SetVisible(bool v) {
    visible_ = v;
    Touch();
}
void TScopeAxis::SetLogarithmic(bool v) {
    log_ = v;
    Touch();
}
void TScopeAxis::SetTickStep(double step) {
    // A step that is zero, negative or not finite is stored as 0, which stands for no fixed step.
    tickStep_ = step > 0 && std::isfinite(step) ? step : 0;
    Touch();
}
// Widens the set step by 1, 2, 5, 10, 20 and so on until the ticks fit, with one per 30 pixels
// upright or 70 otherwise, and at least two allowed. Step 1 over a span of 100 on 350 pixels
// allows 5 ticks: 1, 2, 5 and 10 give too many, 20 gives five. Returns 0 when no step is set.
double TScopeAxis::ShownTickStep(double span, int pixels, bool upright) const {
    const double step = tickStep_;
    if (step <= 0) return 0;
    const double most = std::max(2, pixels / (upright ? 30 : 70));
    static const double mult[] = {1, 2, 5};
    for (double decade = 1; decade < 1e12; decade *= 10)
        for (double m : mult)
            if (span / (step * m * decade) <= most) return step * m * decade;
    return step;
}

void TScopeAxis::SetMinorTicks(int n) {
    minorTicks_ = std::max(0, n);
    Touch();
}
void TScopeAxis::SetDecimals(int d) {
    decimals_ = d;
    Touch();
}
std::string TScopeAxis::TickLabel(double value) const {
    // Negative decimals choose the general number format. The handler gets the finished label and
    // can replace it.
    std::string label = decimals_ >= 0 ? FloatToStrF(value, decimals_) : FloatToStr(value);
    if (OnCustomLabel)
        OnCustomLabel(scope_ ? static_cast<TObject*>(scope_) : waterfall_, value, label);
    return label;
}
void TScopeAxis::SetGridVisible(bool v) {
    grid_ = v;
    Touch();
}
void TScopeAxis::SetZeroLineVisible(bool v) {
    zeroLine_ = v;
    Touch();
}
void TScopeAxis::SetReversed(bool v) {
    reversed_ = v;
    Touch();
}

// ---- scope ----------------------------------------------------------------------------------
UI_DEFINE_CLASS(TScope, TWinControl,
                {prop::Str("Title", &TScope::Title, &TScope::SetTitle),
                 prop::Bool("ShowLegend", &TScope::ShowLegend, &TScope::SetShowLegend, false),
                 prop::Int("PlotColor", &TScope::PlotColor, &TScope::SetPlotColor, {}, "TColor"),
                 prop::Int("ChannelCount", &TScope::ChannelCount, &TScope::SetChannelCount)})
TScope::TScope(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 400, 250);
    // Until these links are set, changes to the axes reach no control.
    x_.scope_ = this;
    y_.scope_ = this;
}
TScope::~TScope() = default;
void TScope::Touch() {
    ++version_;
    Changed("Data");
}
void TScope::SetChannelCount(int n) {
    while (ChannelCount() < n) AddChannel("Channel " + std::to_string(ChannelCount()), clBlue);
    while (ChannelCount() > n && n >= 0) channels_.pop_back();
    Touch();
}
TScopeChannel& TScope::Channels(int i) {
    return *channels_.at(static_cast<size_t>(i));
}
TScopeChannel& TScope::AddChannel(const std::string& name, TColor color) {
    // Each channel is allocated on its own, so the returned reference stays good when the vector
    // grows. The fields are set directly to send one notice instead of several.
    channels_.push_back(std::make_unique<TScopeChannel>());
    TScopeChannel& c = *channels_.back();
    c.scope_ = this;
    c.name_ = name;
    c.color_ = color;
    Touch();
    return c;
}
void TScope::SetTitle(const std::string& t) {
    title_ = t;
    Touch();
}
void TScope::SetShowLegend(bool v) {
    legend_ = v;
    Touch();
}
void TScope::SetPlotColor(TColor c) {
    plotColor_ = c;
    Touch();
}
void TScope::SetGridColor(TColor c) {
    gridColor_ = c;
    Touch();
}
void TScope::SetVertical(bool v) {
    vertical_ = v;
    Touch();
}
bool TScope::ExecuteSaveAction() {
    TSaveDialog dlg(nullptr);
    dlg.Title = "Save Picture";
    dlg.Filter = "PNG image (*.png)|*.png";
    dlg.DefaultExt = "png";
    dlg.Options |= ofOverwritePrompt;
    dlg.FileName = Name() + ".png";
    if (!dlg.Execute()) return false;
    std::string file = dlg.FileName;
    // A name without an extension gets ".png"; another extension is left as typed.
    if (!std::filesystem::path(file).has_extension()) file += ".png";
    View* v = Application::GetView();
    if (v && v->SaveControlPng(this, file)) return true;
    // The two texts tell a failed write from having no view to draw the picture.
    MessageDlg(v ? "The picture could not be written to " + file + "."
                 : "The picture cannot be saved: no plot is shown.",
               mtError, mbOK);
    return false;
}
// Returns the index by which the cursor is addressed from then on.
int TScope::AddCursor(TScopeCursorKind kind, double pos, TColor c) {
    cursors_.push_back({kind, pos, c, true});
    Touch();
    return CursorCount() - 1;
}
void TScope::SetCursorPosition(int i, double pos) {
    // An index out of range throws here, while DeleteMark and UserMoveCursor ignore one.
    cursors_.at(static_cast<size_t>(i)).Position = pos;
    Touch();
}
void TScope::ClearCursors() {
    cursors_.clear();
    Touch();
}
void TScope::AddMark(double x, double y, const std::string& text, TColor c) {
    marks_.push_back({x, y, text, c});
    Touch();
}
void TScope::AddMark(const TScopeMark& m) {
    marks_.push_back(m);
    Touch();
}
void TScope::DeleteMark(int i) {
    if (i < 0 || i >= MarkCount()) return;
    marks_.erase(marks_.begin() + i);
    Touch();
}
int TScope::AddCursorLink(int from, int to) {
    links_.push_back({from, to});
    Touch();
    return CursorLinkCount() - 1;
}
void TScope::SetNavMode(TScopeNavMode m) {
    navMode_ = m;
    Touch();
}
void TScope::SetXOnlyZoom(bool v) {
    xOnlyZoom_ = v;
    Touch();
}
void TScope::SetToolBarVisible(bool v) {
    toolBar_ = v;
    Touch();
}
void TScope::SetMargins(const TRect& m) {
    margins_ = m;
    Touch();
}
TRect TScope::PlotArea() const {
    // The area in viewArea_ is preferred once it has a size; until then the margins give an
    // estimate.
    if (viewArea_.Width() > 0 && viewArea_.Height() > 0) return viewArea_;
    return {margins_.Left, margins_.Top, Width() - margins_.Right, Height() - margins_.Bottom};
}
bool TScope::XAtPixel(int x, double& value) const {
    const TRect a = PlotArea();
    // Both edges count as inside. An area without width is refused, as the division below needs
    // one; value is left unchanged on false.
    if (a.Width() <= 0 || x < a.Left || x > a.Right) return false;
    double x0, x1, y0, y1;
    ShownRange(x0, x1, y0, y1);
    // With the area starting at 50, 200 wide, and a range of 0 to 10, pixel 100 gives f = 0.25 and
    // so 2.5, or 7.5 on a reversed axis.
    const double f = static_cast<double>(x - a.Left) / a.Width();
    value = x_.Reversed() ? x1 - f * (x1 - x0) : x0 + f * (x1 - x0);
    return true;
}
// Unlike ZoomReset, this also calls OnZoom. ZoomTo and UserZoom differ in the same way.
void TScope::ZoomOff() {
    ZoomReset();
    if (OnZoom) OnZoom(this);
}
void TScope::ClearMarks() {
    marks_.clear();
    Touch();
}
void TScope::ZoomTo(double xmin, double xmax, double ymin, double ymax) {
    if (xmin > xmax) std::swap(xmin, xmax);
    if (ymin > ymax) std::swap(ymin, ymax);
    zx0_ = xmin;
    zx1_ = xmax;
    zy0_ = ymin;
    zy1_ = ymax;
    zoomed_ = true;
    Touch();
}
void TScope::ZoomReset() {
    zoomed_ = false;
    Touch();
}
void TScope::ZoomRange(double& xmin, double& xmax, double& ymin, double& ymax) const {
    xmin = zx0_;
    xmax = zx1_;
    ymin = zy0_;
    ymax = zy1_;
}
// Covers visible channels only. On false the four outputs have not been set, so the result must be
// checked before they are used.
bool TScope::DataRange(double& xmin, double& xmax, double& ymin, double& ymax) const {
    bool any = false;
    for (const auto& c : channels_) {
        if (!c->Visible()) continue;
        for (size_t i = 0; i < c->Count(); ++i) {
            double x = c->XAt(i), y = c->YAt(i);
            // One infinite or NaN coordinate rules out the whole point, or it would spoil the
            // range for all others.
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            if (!any) {
                xmin = xmax = x;
                ymin = ymax = y;
                any = true;
            }
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
    }
    return any;
}
void TScope::ShownRange(double& xmin, double& xmax, double& ymin, double& ymax) const {
    // A zoom overrides fixed and automatic limits on both axes.
    if (zoomed_) {
        ZoomRange(xmin, xmax, ymin, ymax);
        return;
    }
    xmin = x_.Min();
    xmax = x_.Max();
    ymin = y_.Min();
    ymax = y_.Max();
    double a, b, c, d;
    // Without usable data even an automatic axis keeps its stored limits.
    if ((x_.AutoScale() || y_.AutoScale()) && DataRange(a, b, c, d)) {
        if (x_.AutoScale()) {
            xmin = a;
            // A single x value would give a range of no width, so it is made 1 wide.
            xmax = b > a ? b : a + 1;
        }
        if (y_.AutoScale()) {
            // Five percent of room on each side: 0 to 10 is shown as -0.5 to 10.5. A flat line
            // gets 5 percent of its value but at least 1, so 100 gives 95 to 105 and 2 gives 1 to
            // 3.
            double pad = (d - c) * 0.05;
            if (pad <= 0) pad = std::max(1.0, std::fabs(c) * 0.05);
            ymin = c - pad;
            ymax = d + pad;
        }
        // This updates heldX_ and heldY_ although the method is const, so a mere query, XAtPixel
        // included, can take a new held range.
        if (holdAuto_) {
            holdRange(x_.AutoScale(), xmin, xmax, heldX_);
            holdRange(y_.AutoScale(), ymin, ymax, heldY_);
        }
    }
}
// Keeps an automatic range steady from frame to frame, replacing lo and hi by the held limits
// while they still suit.
void TScope::holdRange(bool autoScale, double& lo, double& hi, HeldRange& held) {
    if (!autoScale) {
        held = {};
        return;
    }
    // The held range stays while the new one lies inside it and fills at least half. With 0 to 10
    // held, 1 to 8 changes nothing; 4 to 6 fills too little and 1 to 11 sticks out, so both take a
    // new range.
    if (held.set && lo >= held.lo && hi <= held.hi && hi - lo >= 0.5 * (held.hi - held.lo)) {
        lo = held.lo;
        hi = held.hi;
        return;
    }
    // Taken again: out to whole steps of about a tenth of the span, so that frames moving a
    // little inside it keep it.
    const double span = hi - lo;
    if (span > 0 && std::isfinite(span)) {
        // The step is the first of 1, 2, 5 or 10 times a power of ten that reaches a tenth of the
        // span. For 0.3 to 9.7 that tenth is 0.94 and the power 0.1, so the step becomes 1 and the
        // range 0 to 10.
        const double magnitude = std::pow(10.0, std::floor(std::log10(span / 10)));
        double step = magnitude;
        for (double f : {2.0, 5.0, 10.0})
            if (step < span / 10) step = magnitude * f;
        lo = std::floor(lo / step) * step;
        hi = std::ceil(hi / step) * step;
    }
    held = {true, lo, hi};
}
void TScope::SetAutoRangeHeld(bool v) {
    holdAuto_ = v;
    // Switching either way forgets the held ranges, so the next one is taken from the data alone.
    heldX_ = heldY_ = {};
    Touch();
}
void TScope::ClearAll() {
    // DropPoints is used instead of Clear so that one notice covers all channels. The channels
    // themselves and the cursors stay.
    for (auto& c : channels_) c->DropPoints();
    marks_.clear();
    Touch();
}
void TScope::UserZoom(double xmin, double xmax, double ymin, double ymax) {
    // The permission applies to zooming by the user; ZoomTo works regardless.
    if (!allowZoom_) return;
    ZoomTo(xmin, xmax, ymin, ymax);
    if (OnZoom) OnZoom(this);
}
void TScope::UserMoveCursor(int i, double pos) {
    if (i < 0 || i >= CursorCount()) return;
    SetCursorPosition(i, pos);
    if (OnCursorMove) OnCursorMove(this, i, pos);
}

// ---- waterfall ------------------------------------------------------------------------------
UI_DEFINE_CLASS(TWaterfall, TWinControl,
                {prop::Int("Rows", &TWaterfall::Rows, &TWaterfall::SetRows, 256),
                 prop::Int("MaxColumns", &TWaterfall::MaxColumns, &TWaterfall::SetMaxColumns, 200)})
TWaterfall::TWaterfall(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 400, 250);
    xAxis_.waterfall_ = this;
    yAxis_.waterfall_ = this;
}
void TWaterfall::Touch() {
    ++version_;
    Changed("Data");
}
void TWaterfall::SetRows(int n) {
    rows_ = std::max(1, n);
    // Stored columns have the old number of rows and would no longer fit, so they are discarded.
    columns_.clear();
    Touch();
}
void TWaterfall::SetMaxColumns(int n) {
    maxColumns_ = std::max(1, n);
    while (static_cast<int>(columns_.size()) > maxColumns_) columns_.pop_front();
    Touch();
}
void TWaterfall::AddColumn(const float* values, size_t n) {
    // Each stored column has exactly rows_ values: a short input is filled up with 0 and surplus
    // values are cut off.
    std::vector<float> col(static_cast<size_t>(rows_), 0.0f);
    std::copy(values, values + std::min(n, col.size()), col.begin());
    columns_.push_back(std::move(col));
    while (static_cast<int>(columns_.size()) > maxColumns_) columns_.pop_front();
    // The range is taken over all columns still held, after the oldest have gone, so it shrinks
    // again once a peak has scrolled out.
    if (autoScale_) {
        double mn = columns_.back().empty() ? 0 : columns_.back()[0], mx = mn;
        for (const auto& c : columns_)
            for (float v : c) {
                mn = std::min<double>(mn, v);
                mx = std::max<double>(mx, v);
            }
        scaleMin_ = mn;
        // Equal limits are spread by 1, since Level divides by their difference.
        scaleMax_ = mx > mn ? mx : mn + 1;
    }
    Touch();
}
void TWaterfall::AddColumn(const std::vector<double>& values) {
    std::vector<float> f(values.begin(), values.end());
    AddColumn(f.data(), f.size());
}
void TWaterfall::Clear() {
    columns_.clear();
    Touch();
}
void TWaterfall::SetScale(double mn, double mx) {
    if (mn > mx) std::swap(mn, mx);
    scaleMin_ = mn;
    scaleMax_ = mx;
    // Without this the next AddColumn would overwrite the limits just set.
    autoScale_ = false;
    Touch();
}
void TWaterfall::SetAutoScale(bool v) {
    // Only the flag changes; the limits stay as they are until the next AddColumn works them out.
    autoScale_ = v;
    Touch();
}
void TWaterfall::SetGradient(std::vector<TColor> stops) {
    // At least one colour is kept, because ColorOf subtracts from the number of stops and indexes
    // with the result.
    if (stops.empty()) stops = {clBlack, clWhite};
    gradient_ = std::move(stops);
    Touch();
}
void TWaterfall::SetLogScale(bool v) {
    logScale_ = v;
    Touch();
}
// Maps a value to 0 to 1 along the colour scale, linearly or by its logarithm.
double TWaterfall::Level(double v) const {
    // NaN and values at or below the floor take the first colour.
    if (!(v > scaleMin_)) return 0;
    if (!(v < scaleMax_)) return 1;
    double t = 0;
    if (logScale_) {
        if (scaleMax_ <= 0) return 1;
        // A logarithm needs a positive floor, so a lower limit of 0 or less is replaced by a
        // thousandth of the upper. With limits 0 and 1000 the floor is 1, and 10 gives 1/3 where
        // the linear scale gives 0.01.
        double lo = scaleMin_ > 0 ? scaleMin_ : scaleMax_ / 1000;
        if (v <= lo) return 0;
        t = (std::log10(v) - std::log10(lo)) / (std::log10(scaleMax_) - std::log10(lo));
    } else {
        t = (v - scaleMin_) / (scaleMax_ - scaleMin_);
    }
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0;
}
TColor TWaterfall::ColorOf(double v) const {
    if (gradient_.size() == 1) return gradient_[0];
    // The level is stretched over the gaps between stops: with three stops, 0.75 gives t = 1.5,
    // half way between the second and the third.
    double t = Level(v) * static_cast<double>(gradient_.size() - 1);
    // At level 1, t equals the last index. Holding i one below it keeps gradient_[i + 1] in range,
    // and f = 1 then gives exactly the last colour.
    size_t i = std::min(static_cast<size_t>(t), gradient_.size() - 2);
    double f = t - static_cast<double>(i);
    TColor a = ColorToRGB(gradient_[i]), b = ColorToRGB(gradient_[i + 1]);
    auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

}  // namespace ui
