#include "ui/columnsizer.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

TNEColumnSizer::TNEColumnSizer(QTreeWidget *view) : view_(view)
{
    if (!view_)
        return;
    const QFontMetrics metrics(view_->font());
    const QTreeWidgetItem *header = view_->headerItem();
    for (int i = 0; i < view_->columnCount(); ++i)
        widths_.append(metrics.horizontalAdvance(header ? header->text(i) : QString()) + 15);
}

void TNEColumnSizer::MeasureItem(const QTreeWidgetItem *item)
{
    if (!item || !view_)
        return;
    const QFontMetrics metrics(view_->font());
    for (int i = 0; i < widths_.size(); ++i) {
        int w;
        if (i == 0) {
            // The small image counts only when the list shows images.
            QSize iconSize = view_->iconSize();
            if (!iconSize.isValid())
                iconSize = QSize(16, 16);
            const int image = item->icon(0).isNull() ? 0 : iconSize.width();
            w = metrics.horizontalAdvance(item->text(0)) + std::max(0, image) + 10;
        } else {
            w = metrics.horizontalAdvance(item->text(i)) + 14;
        }
        widths_[i] = std::max(widths_[i], w);
    }
}

void TNEColumnSizer::ApplyWidths()
{
    if (!view_)
        return;
    for (int i = 0; i < widths_.size(); ++i)
        view_->setColumnWidth(i, widths_[i]);
}
