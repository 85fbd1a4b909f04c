#include "ui/application.h"

#include "base/error.h"
#include "ui/prompts.h"

#include <QAbstractEventDispatcher>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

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
        SetBoxButtonGlyphs(box);
        box.exec();
    } catch (...) {
        // Showing failed: the log has the line.
    }
    boxOpen = false;
}

// Calls the idle handler each time the GUI thread's dispatcher is about to block. A handler that
// wants another call soon gets a short timer, whose expiry wakes the loop, which then blocks
// again and comes back here.
class IdlePump : public QObject {
public:
    IdlePump()
    {
        wake_.setSingleShot(true);
        wake_.setInterval(16);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { run(); });
    }

    IdleHandler handler;

private:
    void run()
    {
        if (running_ || !handler)
            return;
        running_ = true;
        bool done = true;
        IdleHandler call = handler; // the handler may replace itself
        RunGuarded([&] { call(done); });
        running_ = false;
        if (!done && !wake_.isActive())
            wake_.start();
    }

    QTimer wake_;
    bool running_ = false;
};

IdlePump *idlePump()
{
    static QPointer<IdlePump> pump;
    if (!pump) {
        pump = new IdlePump;
        pump->setParent(QCoreApplication::instance());
    }
    return pump;
}

} // namespace

void SetIdleHandler(IdleHandler handler)
{
    idlePump()->handler = std::move(handler);
}

IdleHandler CurrentIdleHandler()
{
    return idlePump()->handler;
}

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
