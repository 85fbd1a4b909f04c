#include "ui/bars.h"

#include <QPainter>

TNEToolBarHorz::TNEToolBarHorz(QWidget *parent) : TNEBasePanel(parent)
{
    setContentsMargins(0, 0, 0, 1); // the client area ends above the bottom line
}

void TNEToolBarHorz::paint(QPainter &painter)
{
    paintBackground(painter);
    painter.setPen(uicolors::Line);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}
