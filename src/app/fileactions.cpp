/*
 * Passes a file or picture to the desktop through Qt: the trash, the clipboard, or a D-Bus call to
 * the file manager. The functions share no state. Showing a file has two ways to fall back on
 * opening its folder: at once when there is no session bus, or later when the call's reply is an
 * error.
 */
#include "app/fileactions.h"

#include "ui/application.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

bool MoveFileToTrash(const QString &path, QString &error)
{
    QFile file(path);
    if (file.moveToTrash())
        return true;
    error = file.errorString();
    return false;
}

void CopyPictureToClipboard(const QImage &picture)
{
    // Setting the ratio detaches this copy, so the caller's picture keeps its own scale.
    QImage copy = picture;
    copy.setDevicePixelRatio(1.0);
    QApplication::clipboard()->setImage(copy);
}

namespace {

void openFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        ReportMessage(QStringLiteral("No program to show the folder \"%1\" was found").arg(folder),
                      mkWarning, true);
}

} // namespace

void ShowFileInFolder(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and then a startup id; both arguments must be present to
    // match its signature.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Answered later: a file manager that is started for the call takes its time, and the
    // window stays responsive meanwhile.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    // The lambda runs after this function has returned, so it holds path by value. The watcher is
    // still emitting its signal here, hence deleteLater rather than delete.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [watcher, path] {
        watcher->deleteLater();
        if (watcher->isError())
            RunGuarded([&path] { openFolderOf(path); });
    });
}
