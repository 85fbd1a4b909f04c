// TNEToolBarHorz: a horizontal bar panel with a line along its bottom row; its client area
// (contentsRect) is one pixel shorter than the control.
#pragma once

#include "ui/panels.h"

class TNEToolBarHorz : public TNEBasePanel {
    Q_OBJECT
public:
    explicit TNEToolBarHorz(QWidget *parent = nullptr);

protected:
    void paint(QPainter &painter) override;
};
