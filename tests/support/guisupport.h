// Helpers of the widget tests: a window shown and made active, a widget's picture, the texts
// of a list's rows. Message boxes and modal dialogs are answered by ModalAnswer
// (modalanswer.h) and OnModal (onmodal.h).
#pragma once

#include <QImage>
#include <QStringList>

#include <functional>

class QTreeWidget;
class QWidget;

namespace testsupport {

// Shows the window, makes it the active window and waits until it is; false when it never
// became active.
[[nodiscard]] bool showAndActivate(QWidget *window);

// What the widget and its children paint, in device pixels (a scaled screen gives a picture
// larger than the widget), Format_RGB32. The widget need not be shown.
QImage widgetPicture(QWidget *widget);

// The texts of the top-level rows of a list in their shown order, one column.
QStringList rowNames(const QTreeWidget *list, int column = 0);

// Runs a real event loop (one that blocks between events, so the application's idle handler
// runs as it does in the program) until done() holds or timeoutMs passed; returns done().
// QTest::qWait never blocks and so never reaches the idle handler.
[[nodiscard]] bool runLoopUntil(const std::function<bool()> &done, int timeoutMs = 10000);

} // namespace testsupport
