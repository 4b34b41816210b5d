// The view's plot axes: ticks and labels as the model's axis gives them.

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "qcustomplot.h"
#include "qt_painter.h"
#include "qt_view.h"

namespace ui_qt {

namespace {

// Ticks of a model axis: whole multiples of its tick step, every n-th of them where they would
// crowd, labelled by the model (its decimals and custom label handler).
class ModelTicker : public QCPAxisTicker {
  public:
    ModelTicker(const ui::TScopeAxis* axis, QCPAxis* qaxis) : axis_(axis), qaxis_(qaxis) {}
    const ui::TScopeAxis* axis_;
    QCPAxis* qaxis_;

  protected:
    double getTickStep(const QCPRange& range) override {
        if (axis_->TickStep() <= 0) return readableStep(QCPAxisTicker::getTickStep(range));
        const bool vertical = qaxis_->orientation() == Qt::Vertical;
        const int pixels = vertical ? qaxis_->axisRect()->height() : qaxis_->axisRect()->width();
        return axis_->ShownTickStep(range.size(), pixels, vertical);
    }
    int getSubTickCount(double) override { return axis_->MinorTicks(); }
    // A fixed step on a vertical logarithmic axis crowds its upper end: from the top down, a tick
    // closer to the last one kept than a label's height is dropped.
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
        QVector<double> ticks = QCPAxisTicker::createTickVector(tickStep, range);
        if (qaxis_->scaleType() != QCPAxis::stLogarithmic || qaxis_->orientation() != Qt::Vertical)
            return ticks;
        const double gap = QFontMetrics(qaxis_->tickLabelFont()).height();
        QVector<double> kept;
        double last = 0;
        for (int i = int(ticks.size()) - 1; i >= 0; --i) {
            if (ticks[i] <= 0) continue;
            const double y = qaxis_->coordToPixel(ticks[i]);
            if (!kept.isEmpty() && std::fabs(y - last) < gap) continue;
            kept.prepend(ticks[i]);
            last = y;
        }
        return kept;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return toQt(axis_->TickLabel(
            std::fabs(tick) < 1e-9 * std::max(1.0, qaxis_->range().size()) ? 0 : tick));
    }
    // A text that the label handler gives several ticks in a row (a unit) stands once, at the
    // last of them; the ticks before it show their values.
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                       QChar format, int precision) override {
        QVector<QString> labels =
            QCPAxisTicker::createLabelVector(ticks, locale, format, precision);
        for (int i = int(labels.size()) - 2; i >= 0; --i) {
            bool number = false;
            QLocale::c().toDouble(labels[i], &number);
            if (!labels[i].isEmpty() && !number && labels[i] == labels[i + 1])
                labels[i] = axis_->Decimals() >= 0
                                ? QString::number(ticks[i], 'f', axis_->Decimals())
                                : QString::number(ticks[i]);
        }
        return labels;
    }

  private:
    // With a fixed number of decimals the automatic step is 1, 2 or 5 times a power of ten and
    // no finer than the decimals show, so every label is the value at its tick.
    double readableStep(double step) const {
        if (axis_->Decimals() < 0 || step <= 0 || qaxis_->scaleType() == QCPAxis::stLogarithmic)
            return step;
        const double mag = std::pow(10.0, std::floor(std::log10(step)));
        const double m = step / mag;
        step = (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * mag;
        return std::max(step, std::pow(10.0, -axis_->Decimals()));
    }
};

}  // namespace

// Ticks, labels, grid and zero line of a model axis on a plot axis.
void applyAxis(const ui::TScopeAxis& a, QCPAxis* q, ui::TColor gridColor) {
    const bool custom =
        a.TickStep() > 0 || a.Decimals() >= 0 || a.OnCustomLabel || a.MinorTicks() > 0;
    auto* mt = dynamic_cast<ModelTicker*>(q->ticker().data());
    if (custom && (!mt || mt->axis_ != &a))
        q->setTicker(QSharedPointer<QCPAxisTicker>(new ModelTicker(&a, q)));
    else if (!custom && mt)
        q->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    q->setRangeReversed(a.Reversed());
    const QPen pen(toQColor(gridColor), 0, Qt::DotLine);
    q->grid()->setVisible(a.GridVisible() || a.ZeroLineVisible());
    q->grid()->setPen(a.GridVisible() ? pen : QPen(Qt::NoPen));
    if (!a.ZeroLineVisible())
        q->grid()->setZeroLinePen(Qt::NoPen);
    else if (!a.GridVisible())
        q->grid()->setZeroLinePen(pen);
}

}  // namespace ui_qt
