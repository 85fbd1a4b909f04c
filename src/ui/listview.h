// TNEListView: the report-style list of every dialog (the locator, the picker, the browser):
// a QTreeWidget without root decoration whose header draws the sort arrow, and which hands
// its input to a TNEListController.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>

class TNEListController;
class SortHeaderView;

class TNEListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TNEListView(QWidget *parent = nullptr);
    // Tells the controller that its view goes.
    ~TNEListView() override;

    SortHeaderView *SortHeader() const { return header_; }
    TNEListController *Controller() const { return controller_; }
    // Set by the controller that configures the view.
    void SetController(TNEListController *controller) { controller_ = controller; }

    int SortColumn() const;
    quint8 SortDirection() const;
    // Stores the column (-1: no arrow) and repaints the old and new header sections.
    void SetSortColumn(int index);
    // 0 descending, 1 ascending.
    void SetSortDirection(quint8 value);
    // Widens the sort column to its caption + 2 frame widths + 20 when it is narrower.
    void FitSortColumn();

    // Hot tracking: the row under the mouse is underlined and the cursor is a hand over it.
    void SetHotTrack(bool value);
    bool HotTrack() const { return hotTrack_; }
    QTreeWidgetItem *HotItem() const;

    bool NeedsHeaderRepaint() const { return needsHeaderRepaint_; }

    // The item of a top-level row (the view holds a flat list).
    int IndexOfItem(const QTreeWidgetItem *item) const;

signals:
    // The item's selection changed (item, selected).
    void itemSelectChanged(QTreeWidgetItem *item, bool selected);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void SetHotIndex(const QModelIndex &index);

    SortHeaderView *header_;
    TNEListController *controller_ = nullptr;
    QPersistentModelIndex hotIndex_;
    bool hotTrack_ = false;
    bool needsHeaderRepaint_ = true;
};

// Selects an item: nothing on an empty list; the first item when none is given; it becomes
// the current (focused) item, the only selected one, and is scrolled fully into view.
void SelectItem(TNEListView *view, QTreeWidgetItem *item);
