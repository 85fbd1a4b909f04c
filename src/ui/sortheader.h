// The column header of a TNEListView: the header paints itself as usual, then the sort arrow
// of the sort column is drawn over it.
#pragma once

#include <QHeaderView>
#include <QImage>
#include <QRect>

class SortHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit SortHeaderView(QWidget *parent = nullptr);

    int SortColumn() const { return sortColumn_; }
    // 0 descending (arrow pointing down), 1 ascending (arrow up).
    quint8 SortDirection() const { return sortDirection_; }
    void SetSortColumn(int column);
    void SetSortDirection(quint8 direction);

    // Where the arrow of a section goes: x by the section's alignment (left-aligned after the
    // caption, right-aligned before it, none for centred); empty when the section is under 8
    // pixels high or too narrow for it.
    static QRect ArrowRect(const QRect &section, Qt::Alignment alignment, int captionWidth, int frameWidth);
    // The arrow's place in this header for the sort column (empty when none is drawn).
    QRect SortArrowRect() const;

    // The 8 x 8 arrow pictures, made on first use and shared by every list: a black polygon on
    // grey 127 drawn at 16 x 16 and reduced with Reduce2x.
    static const QImage &ArrowGlyph(quint8 direction);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void UpdateSection(int column);

    int sortColumn_ = -1;
    quint8 sortDirection_ = 0;
};
