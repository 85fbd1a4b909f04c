#include "ui/columnsizer.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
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
    // The margins the style puts around an item's text and its image, on each side; a width
    // below them (and the pixel the text's own width may round up to) ends the text in "...".
    const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    for (int i = 0; i < widths_.size(); ++i) {
        int w;
        if (i == 0) {
            // The small image counts only when the list shows images.
            QSize iconSize = view_->iconSize();
            if (!iconSize.isValid())
                iconSize = QSize(16, 16);
            const bool image = !item->icon(0).isNull();
            w = metrics.horizontalAdvance(item->text(0)) + (image ? std::max(0, iconSize.width()) : 0) +
                std::max(10, (image ? 4 : 2) * margin + 1);
        } else {
            w = metrics.horizontalAdvance(item->text(i)) + std::max(14, 2 * margin + 1);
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
