// The view's grid: a string grid as a table whose cells the grid itself gives.

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "qt_painter.h"
#include "qt_view.h"

namespace ui_qt {

namespace {

// Owner-drawn grid cells go through the model's DrawCell.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(ui::TStringGrid* g, QObject* p) : QStyledItemDelegate(p), g_(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt,
               const QModelIndex& idx) const override {
        if (!g_->OnDrawCell && g_->DefaultDrawing() && !g_->DrawsOwnCells()) {
            QStyledItemDelegate::paint(p, opt, idx);
            return;
        }
        ui::TGridDrawState st = 0;
        if (opt.state & QStyle::State_Selected) st |= ui::gdSelected;
        if (opt.state & QStyle::State_HasFocus) st |= ui::gdFocused;
        if (idx.column() < g_->FixedCols() || idx.row() < g_->FixedRows()) st |= ui::gdFixed;
        QRect r = opt.rect;
        p->save();
        QtPainter qp(*p);
        g_->DrawCell(idx.column(), idx.row(), ui::Bounds(r.x(), r.y(), r.width(), r.height()), st,
                     qp);
        p->restore();
    }
    ui::TStringGrid* g_;
};

// The grid's cells as an item model: texts are asked of the grid for the cells Qt shows, so the
// view keeps nothing per cell, however many rows the grid has.
class GridModel : public QAbstractTableModel {
  public:
    GridModel(ui::TStringGrid* g, QObject* p)
        : QAbstractTableModel(p), g_(g), rows_(g->RowCount()), cols_(g->ColCount()) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : cols_;
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || i.row() >= g_->RowCount() || i.column() >= g_->ColCount()) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return toQt(g_->DisplayText(i.column(), i.row()));
        if (role == Qt::BackgroundRole && fixed(i)) return QBrush(toQColor(g_->FixedColor()));
        if (role == Qt::FontRole && fixed(i) && g_->FixedFont().Modified())
            return toQFont(g_->FixedFont());
        if (role == Qt::ForegroundRole && fixed(i) && g_->FixedFont().Modified())
            return QBrush(toQColor(g_->FixedFont().Color()));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) |
                                       (g_->CellAlignment() == ui::taCenter ? Qt::AlignHCenter
                                        : g_->CellAlignment() == ui::taRightJustify
                                            ? Qt::AlignRight
                                            : Qt::AlignLeft));
        return {};
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override {
        if (role != Qt::EditRole || !i.isValid()) return false;
        userEvent([&] { g_->UserEditCell(i.column(), i.row(), fromQt(v.toString())); });
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        if (!i.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags fl = Qt::ItemIsEnabled;
        if (!fixed(i)) fl |= Qt::ItemIsSelectable;
        if (!fixed(i) && (g_->Options() & ui::goEditing)) fl |= Qt::ItemIsEditable;
        return fl;
    }
    // Brings the counts in step (a reset is lazy: nothing is asked until Qt paints) or marks
    // every cell changed (Qt repaints only what it shows).
    void Refresh() {
        if (rows_ != g_->RowCount() || cols_ != g_->ColCount()) {
            beginResetModel();
            rows_ = g_->RowCount();
            cols_ = g_->ColCount();
            endResetModel();
        } else if (rows_ > 0 && cols_ > 0) {
            emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
        }
    }

  private:
    bool fixed(const QModelIndex& i) const {
        return i.column() < g_->FixedCols() || i.row() < g_->FixedRows();
    }
    ui::TStringGrid* g_;
    int rows_, cols_;
};

// A grid's table: a click or a keyboard move ends as the model's cell or range selection; a grid
// with its own drag rule gets the mouse moves instead of Qt's drag selection.
class GridView : public QTableView {
  public:
    GridView(ui::TStringGrid* g, QWidget* p) : QTableView(p), g_(g) {}
    ui::TStringGrid* g_;
    std::vector<int> customRows;  // rows shown with a height other than the default

  protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!g_->HandlesDrag()) {
            QTableView::mouseMoveEvent(e);
            return;
        }
        if (g_syncing) return;
        const QPoint p = e->position().toPoint();
        const ui::TShiftState sh = shiftOf(e->modifiers(), e->buttons());
        userEvent([&] { g_->MouseMove(sh, p.x(), p.y()); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QTableView::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton) Report();
    }
    void keyPressEvent(QKeyEvent* e) override {
        const QModelIndex before = currentIndex();
        QTableView::keyPressEvent(e);
        if (currentIndex() != before) Report();
    }

  private:
    // The selection Qt shows, as the model's current cell or range.
    void Report() {
        if (g_syncing) return;
        const QModelIndexList sel = selectionModel()->selectedIndexes();
        if (sel.isEmpty()) return;
        int l = sel.front().column(), r = l, t = sel.front().row(), b = t;
        for (const QModelIndex& i : sel) {
            l = std::min(l, i.column()), r = std::max(r, i.column());
            t = std::min(t, i.row()), b = std::max(b, i.row());
        }
        userEvent([&] {
            if (l == r && t == b)
                g_->UserSelectCell(l, t);
            else
                g_->UserSelectRange({l, t, r, b});
        });
    }
};

}  // namespace

QWidget* QtView::CreateGrid(ui::TStringGrid* g, QWidget* parent) {
    auto* q = new GridView(g, parent);
    q->horizontalHeader()->hide();
    q->verticalHeader()->hide();
    q->verticalHeader()->setMinimumSectionSize(1);
    q->horizontalHeader()->setMinimumSectionSize(1);
    q->setModel(new GridModel(g, q));
    q->setItemDelegate(new GridDelegate(g, q));
    QObject::connect(q->verticalScrollBar(), &QScrollBar::valueChanged, [g](int v) {
        if (!g_syncing) userEvent([&] { g->SetTopRow(v + g->FixedRows()); });
    });
    QObject::connect(q->horizontalScrollBar(), &QScrollBar::valueChanged, [g](int v) {
        if (!g_syncing) userEvent([&] { g->SetLeftCol(v + g->FixedCols()); });
    });
    return q;
}

void QtView::SyncGrid(Binding& b, ui::TStringGrid* g) {
    auto* q = static_cast<GridView*>(b.w.data());
    SyncGuard guard;
    static_cast<GridModel*>(q->model())->Refresh();
    // One uniform row height, set only when it changes (the header visits every row then);
    // only the rows of other heights are set one by one.
    if (q->verticalHeader()->defaultSectionSize() != g->DefaultRowHeight())
        q->verticalHeader()->setDefaultSectionSize(g->DefaultRowHeight());
    std::vector<int> custom;
    for (const auto& [r, h] : g->CustomRowHeights())
        if (r < g->RowCount()) custom.push_back(r);
    for (int r : q->customRows)
        if (r < g->RowCount() && !std::binary_search(custom.begin(), custom.end(), r))
            q->setRowHeight(r, g->DefaultRowHeight());
    for (int r : custom)
        if (q->rowHeight(r) != g->RowHeights(r)) q->setRowHeight(r, g->RowHeights(r));
    q->customRows = std::move(custom);
    for (int c = 0; c < g->ColCount(); ++c)
        if (q->columnWidth(c) != g->ColWidths(c)) q->setColumnWidth(c, g->ColWidths(c));
    q->clearSpans();
    for (const ui::TGridRect& m : g->Merges())
        q->setSpan(m.Top, m.Left, m.Bottom - m.Top + 1, m.Right - m.Left + 1);
    q->setShowGrid(g->Options() & (ui::goVertLine | ui::goHorzLine));
    q->setSelectionBehavior(g->Options() & ui::goRowSelect ? QAbstractItemView::SelectRows
                                                           : QAbstractItemView::SelectItems);
    if (!g->ShowSelection())
        q->setSelectionMode(QAbstractItemView::NoSelection);
    else
        q->setSelectionMode(g->Options() & ui::goRangeSelect
                                ? QAbstractItemView::ContiguousSelection
                                : QAbstractItemView::SingleSelection);
    q->setEditTriggers(g->Options() & ui::goEditing
                           ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
    const ui::TGridRect s = g->Selection();
    QAbstractItemModel* m = q->model();
    if (g->ShowSelection() && s.Left >= 0 && s.Top >= 0 && s.Right < g->ColCount() &&
        s.Bottom < g->RowCount() && s.Left <= s.Right && s.Top <= s.Bottom) {
        q->selectionModel()->setCurrentIndex(m->index(g->Row(), g->Col()),
                                             QItemSelectionModel::NoUpdate);
        q->selectionModel()->select(
            QItemSelection(m->index(s.Top, s.Left), m->index(s.Bottom, s.Right)),
            QItemSelectionModel::ClearAndSelect);
    } else if (!g->ShowSelection()) {
        q->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
    if (q->verticalScrollBar()->value() != g->TopRow() - g->FixedRows())
        q->verticalScrollBar()->setValue(g->TopRow() - g->FixedRows());
    if (q->horizontalScrollBar()->value() != g->LeftCol() - g->FixedCols())
        q->horizontalScrollBar()->setValue(g->LeftCol() - g->FixedCols());
    q->viewport()->update();
}

}  // namespace ui_qt
