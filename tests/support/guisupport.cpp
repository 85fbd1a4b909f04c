#include "guisupport.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

namespace testsupport {

bool showAndActivate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QImage widgetPicture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QStringList rowNames(const QTreeWidget *list, int column)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(column);
    return names;
}

} // namespace testsupport
