// The panels every owner-drawn control derives from: TNEBasePanel (opaque, double-buffered,
// flat colour) and TNEOutlinePanel (a base panel with one-pixel lines on chosen sides around
// one inner control), and the small self-drawn helpers: ruler, opaque edit, grid of texts.
#pragma once

#include "ui/colors.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QPainter;

// An opaque panel that paints itself into an off-screen picture first (double-buffered) and
// then onto the screen. Derived controls override paint(); the default fills the background.
class TNEBasePanel : public QWidget {
    Q_OBJECT
public:
    explicit TNEBasePanel(QWidget *parent = nullptr);

    // The panel's own colour (RGB 208,216,224 at creation), or its parent's colour while
    // parentColor() is on.
    QColor color() const;
    void setColor(const QColor &color);
    // "Takes its parent's colour": the colour follows the parent base panel (or, for any other
    // parent, its palette's window colour).
    bool parentColor() const { return parentColor_; }
    void setParentColor(bool value);

    // Paints the whole control into painter (origin at the control's top left). Used by
    // paintEvent and by anyone who wants the control's picture (the gallery).
    void paintTo(QPainter &painter);

protected:
    // Draws the control; the default paints the background.
    virtual void paint(QPainter &painter);
    // Fills the client area with color().
    void paintBackground(QPainter &painter);

    void paintEvent(QPaintEvent *event) override;

private:
    void paintBuffered(QPainter &painter, const QRect &part);

    QColor color_;
    bool parentColor_ = false;
};

// Sides of a TNEOutlinePanel's outline.
enum OutlineSide : int { osLeft = 1, osTop = 2, osRight = 4, osBottom = 8, osAll = 15 };

// A base panel framed by one-pixel lines on the sides in sides(), holding one inner control
// laid out over the client area less those lines.
class TNEOutlinePanel : public TNEBasePanel {
    Q_OBJECT
public:
    explicit TNEOutlinePanel(QWidget *parent = nullptr);

    QWidget *innerControl() const { return inner_; }
    // Parents the control to this panel and lays it out (nothing when unchanged).
    void setInnerControl(QWidget *control);
    QColor lineColor() const { return lineColor_; }
    void setLineColor(const QColor &color);
    int sides() const { return sides_; }
    // Stores the mask (osLeft | osTop | ...); no repaint, the next layout uses it.
    void setSides(int mask) { sides_ = mask; }

    int innerWidth() const;
    int innerHeight() const;
    void setInnerWidth(int w);
    void setInnerHeight(int h);
    // The inner control's rectangle: the client area less one pixel on every side in sides().
    QRect innerRect() const;

protected:
    void paint(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutInner();
    int horzLines() const;
    int vertLines() const;

    QPointer<QWidget> inner_;
    QColor lineColor_;
    int sides_ = osAll;
};

// A caption followed by a horizontal line across the rest of the width; 21 high.
class TNEHorzRuler : public QWidget {
    Q_OBJECT
public:
    explicit TNEHorzRuler(QWidget *parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString &text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};

// A line edit that paints its whole area itself (opaque, no background showing through).
class TNEOpaqueEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNEOpaqueEdit(QWidget *parent = nullptr);
};

// A table of texts that sizes itself to its content: columns 8 apart, rows 8 apart and a
// margin of 8 around. Fill it between BeginGrid and EndGrid.
class TNEGridPanel : public TNEBasePanel {
    Q_OBJECT
public:
    explicit TNEGridPanel(QWidget *parent = nullptr);

    // Starts a new table of columnCount columns; missing alignments are left-justified.
    void BeginGrid(int columnCount, const QVector<Qt::Alignment> &alignments = {});
    // Adds a row (only while filling); missing values are empty.
    void AddRow(const QStringList &values);
    // Measures the cells, repaints and sizes the panel to the table.
    void EndGrid();

    bool updating() const { return updating_; }
    int rowHeight() const { return rowHeight_; }
    int rowCount() const { return cells_.isEmpty() ? 0 : int(cells_.first().size()); }
    int columnCount() const { return int(cells_.size()); }
    const QVector<int> &columnWidths() const { return columnWidths_; }
    QString cell(int column, int row) const { return cells_.value(column).value(row); }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &color);

protected:
    void paint(QPainter &painter) override;

private:
    bool updating_ = false;
    QVector<Qt::Alignment> alignments_;
    QVector<QStringList> cells_;
    int rowHeight_ = 0;
    QVector<int> columnWidths_;
    QColor textColor_;
};
