/*
 * Implements a flat, sortable list widget that passes keys, clicks and focus to a controller and
 * reports selection changes row by row. Keys go to the controller first and reach Qt only if it
 * leaves them unconsumed, while mouse presses and focus go to Qt first, so a click has already
 * moved the current row when the controller hears of it. Sort state lives in the header; the hot
 * row lives in hotIndex_, which mouse movement sets and drawRow reads.
 */
#include "ui/listview.h"

#include "ui/listcontroller.h"
#include "ui/sortheader.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

namespace {

// Numbers start at 1 and are not reused after a view is destroyed, so names such as TNEListView_1
// stay distinct.
int nextViewNumber()
{
    static int counter = 0;
    return ++counter;
}

} // namespace

TNEListView::TNEListView(QWidget *parent) : QTreeWidget(parent), header_(new SortHeaderView(this))
{
    setObjectName(QStringLiteral("TNEListView_%1").arg(nextViewNumber()));
    setHeader(header_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
}

TNEListView::~TNEListView()
{
    if (controller_)
        controller_->ForgetView();
}

int TNEListView::SortColumn() const { return header_->SortColumn(); }
quint8 TNEListView::SortDirection() const { return header_->SortDirection(); }
void TNEListView::SetSortColumn(int index) { header_->SetSortColumn(index); }
void TNEListView::SetSortDirection(quint8 value) { header_->SetSortDirection(value); }

void TNEListView::FitSortColumn()
{
    const int column = SortColumn();
    if (column < 0 || column >= columnCount())
        return;
    // With a caption 40 pixels wide and a frame of 2, the column needs 40 + 4 + 20 = 64 pixels.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int w = header_->fontMetrics().horizontalAdvance(headerItem()->text(column)) + 2 * frame + 20;
    if (columnWidth(column) < w)
        setColumnWidth(column, w);
}

void TNEListView::SetHotTrack(bool value)
{
    hotTrack_ = value;
    // Without tracking, Qt sends move events only while a button is held, so plain hovering would
    // turn no row hot.
    setMouseTracking(value);
    if (!value)
        SetHotIndex(QModelIndex());
}

QTreeWidgetItem *TNEListView::HotItem() const { return hotIndex_.isValid() ? itemFromIndex(hotIndex_) : nullptr; }

int TNEListView::IndexOfItem(const QTreeWidgetItem *item) const
{
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

void TNEListView::SetHotIndex(const QModelIndex &index)
{
    // Reduced to column 0, so that moving between cells of one row counts as no change and causes
    // no repaint.
    const QModelIndex row = index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
    if (row == hotIndex_)
        return;
    hotIndex_ = row;
    if (row.isValid())
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    viewport()->update();
}

void TNEListView::keyPressEvent(QKeyEvent *event)
{
    // The controller sees the key first so that a key it consumes never reaches the list's
    // own handling (its type-ahead search, for one).
    if (controller_) {
        int key = event->key();
        // The key goes by reference and zero means consumed; another changed value has no effect,
        // as the list still gets the original event.
        controller_->ViewKeyDown(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
        const QString text = event->text();
        if (text.size() == 1) {
            QChar c = text.at(0);
            controller_->ViewKeyPress(c);
            if (c.isNull()) {
                event->accept();
                return;
            }
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void TNEListView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    if (controller_)
        controller_->ViewMouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TNEListView::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidget::mouseMoveEvent(event);
    if (hotTrack_)
        SetHotIndex(indexAt(event->position().toPoint()));
}

void TNEListView::leaveEvent(QEvent *event)
{
    QTreeWidget::leaveEvent(event);
    SetHotIndex(QModelIndex());
}

void TNEListView::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    if (controller_)
        controller_->ViewEntered();
    // The flag starts true and is only cleared here, so this repaint comes with the first focus
    // alone.
    if (needsHeaderRepaint_) {
        viewport()->update();
        header_->viewport()->update();
        needsHeaderRepaint_ = false;
    }
}

// Typing belongs to the controller's find bar, not to the view's own type-ahead.
void TNEListView::keyboardSearch(const QString &) {}

void TNEListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!hotTrack_ || index.siblingAtColumn(0) != hotIndex_) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    QStyleOptionViewItem hot = option;
    hot.font.setUnderline(true);
    QTreeWidget::drawRow(painter, hot, index);
}

void TNEListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeWidget::selectionChanged(selected, deselected);
    // Deselected rows are reported before selected ones, so a listener that clears its state for
    // the old row does not wipe what the new one sets. Column 0 stands for the row, giving one
    // signal per row instead of one per cell.
    for (const QModelIndex &index : deselected.indexes())
        if (index.column() == 0)
            emit itemSelectChanged(itemFromIndex(index), false);
    for (const QModelIndex &index : selected.indexes())
        if (index.column() == 0)
            emit itemSelectChanged(itemFromIndex(index), true);
}

void SelectItem(TNEListView *view, QTreeWidgetItem *item)
{
    if (!view || view->topLevelItemCount() == 0)
        return;
    if (!item)
        item = view->topLevelItem(0);
    view->setUpdatesEnabled(false);
    // NoUpdate moves the current item without touching the selection, which the select call below
    // sets for the whole row.
    view->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    if (view->selectionMode() == QAbstractItemView::MultiSelection ||
        view->selectionMode() == QAbstractItemView::ExtendedSelection)
        view->clearSelection();
    view->selectionModel()->select(view->indexFromItem(item),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollToItem(item, QAbstractItemView::EnsureVisible);
    view->setUpdatesEnabled(true);
}
