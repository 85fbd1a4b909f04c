// TNEColumnSizer: fits the columns of a report list to their captions and their items.
#pragma once

#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;

class TNEColumnSizer {
public:
    // Each width starts as its column caption's text width + 15.
    explicit TNEColumnSizer(QTreeWidget *view);

    // Widens the columns for an item: column 0 its caption + icon width + 10, every other
    // column its sub-item's text + 14.
    void MeasureItem(const QTreeWidgetItem *item);
    // Gives every column its width.
    void ApplyWidths();
    const QVector<int> &Widths() const { return widths_; }

private:
    QTreeWidget *view_;
    QVector<int> widths_;
};
