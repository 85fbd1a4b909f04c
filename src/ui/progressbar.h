// The owner-drawn progress bar: a filled part drawn with three lighter rows at the top,
// three darker rows at the bottom and a dark edge, the rest in the back colour.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>

class TNEProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TNEProgressBar(QWidget *parent = nullptr);

    int Position() const { return position_; }
    int Max() const { return max_; }
    // The filled width in pixels.
    int Filled() const { return filled_; }
    QColor Color() const { return color_; }
    QColor BackColor() const { return backColor_; }
    // Shade k of the base colour, k from -3 (darkest) to 3 (lightest); 0 is the colour.
    QColor Shade(int k) const { return shades_[k + 3]; }

    // Ignored when negative or unchanged.
    void SetPosition(int value);
    // Ignored when not positive or unchanged.
    void SetMax(int value);
    // Recomputes the shades.
    void SetColor(const QColor &color);
    void SetBackColor(const QColor &color);

    // The seven shades of a base colour: per channel c, d = round(min(c, 255 - c) / 4) with
    // halves to even, shade k = c + k * d.
    static std::array<QColor, 7> ComputeShades(const QColor &color);
    // Position / max of width, rounded half to even; below 1 none, at most the width.
    static int ComputeFilled(int position, int max, int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Recompute();

    QColor color_;
    QColor backColor_;
    std::array<QColor, 7> shades_;
    int position_ = 0;
    int filled_ = 0;
    int max_ = 100;
};
