#include "ui/application.h"

#include "base/error.h"
#include "ui/prompts.h"

#include <QMessageBox>

namespace {

bool boxOpen = false;

// The text the user sees: the exception's own message.
QString messageOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

void report(const QString &logged, const QString &shown) noexcept
{
    WriteLog(mkError, logged);
    if (boxOpen || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    try {
        boxOpen = true;
        QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), TrimBlanks(shown),
                        QMessageBox::Ok, QCoreApplication::closingDown() ? nullptr : QApplication::activeWindow());
        box.exec();
    } catch (...) {
        // Showing failed: the log has the line.
    }
    boxOpen = false;
}

} // namespace

void HandleException() noexcept
{
    try {
        throw;
    } catch (const std::exception &error) {
        report(ExceptionClassName(error) + QStringLiteral(": ") + messageOf(error), messageOf(error));
    } catch (...) {
        const QString text = QStringLiteral("Unknown exception");
        report(text, text);
    }
}

OrbelApplication::OrbelApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool OrbelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}
