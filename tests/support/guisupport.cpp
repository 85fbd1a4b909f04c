/*
 * Shows widgets, reads back what they display and runs the event loop until a condition holds.
 */
#include "guisupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QTest>
#include <QTimer>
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

// The condition is polled every 5 ms inside the loop, and also before and after it, so done() must
// bear repeated calls. A condition that already holds skips the loop, and one that comes true
// right at the timeout still counts.
bool runLoopUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(5);
    if (!done())
        loop.exec();
    return done();
}

} // namespace testsupport
