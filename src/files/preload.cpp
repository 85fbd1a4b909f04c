#include "files/preload.h"

#include "base/startmarks.h"
#include "files/formats.h"
#include "files/imagehandler.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <pthread.h>

namespace {

struct Preload {
    std::mutex mutex; // guards everything below but the flags, and the thread's start and end
    QString fileName; // empty once the preload is taken or dropped
    std::thread worker;
    QImage bitmap;
    bool loaded = false;
    FileStamp stamp; // of the file before it was read
    JpegStandIn standIn;
    std::function<void()> listener; // called with the mutex held
    std::atomic<bool> ended{true};
    std::atomic<bool> quick{false}; // a JPEG too small for a stand-in
    std::atomic<bool> cancelled{false};
    // False from HoldQtReadersUntilApplication until PreloadApplicationReady; guarded by
    // mutex and announced through applicationBuilt (as is a cancel while waiting).
    bool applicationReady = true;
    std::condition_variable applicationBuilt;

    ~Preload()
    {
        {
            std::lock_guard guard(mutex);
            cancelled = true;
        }
        applicationBuilt.notify_all();
        if (worker.joinable())
            worker.join();
    }
};

Preload &preload()
{
    static Preload instance;
    return instance;
}

// On the worker: keeps what it decoded of fileName unless the preload was dropped meanwhile,
// then tells the listener.
void publish(Preload &p, const QString &fileName, const std::function<void(Preload &)> &keep)
{
    std::lock_guard guard(p.mutex);
    if (p.fileName != fileName)
        return;
    keep(p);
    if (p.listener)
        p.listener();
}

// Qt's own readers (BMP) look for their plugins through the application's library paths:
// before the application object is built they are not to be touched from another thread.
void waitForApplication(Preload &p, const QString &fileName)
{
    if (FormatOfFile(fileName) != ifBitmap)
        return;
    std::unique_lock lock(p.mutex);
    p.applicationBuilt.wait(lock, [&p] { return p.applicationReady || p.cancelled.load(); });
}

// A JPEG is read once and decoded twice: reduced for the stand-in, then whole, exactly as
// the image handler decodes it. Anything else loads through the handler.
QImage decode(Preload &p, const QString &fileName, QSize standInBox)
{
    const CancelCheck cancelled = [&p] { return p.cancelled.load(); };
    if (standInBox.isEmpty() || FormatOfFile(fileName) != ifJpeg) {
        waitForApplication(p, fileName);
        CheckLoadCancelled(cancelled);
        QImage bitmap;
        ImageHandler().LoadImage(fileName, bitmap, cancelled);
        return bitmap;
    }
    QByteArray data;
    ReadImageFile(fileName, data);
    CheckLoadCancelled(cancelled);
    JpegStandIn standIn = DecodeJpegStandIn(data.constData(), data.size(), standInBox, cancelled);
    p.quick = standIn.Frame.isNull();
    if (!standIn.Frame.isNull()) {
        StartMark("stand-in decoded");
        publish(p, fileName, [&standIn](Preload &q) { q.standIn = std::move(standIn); });
    }
    return DecodeJpeg(data.constData(), data.size(), cancelled);
}

void run(Preload &p, const QString &fileName, QSize standInBox)
{
    const FileStamp stamp = StampOfFile(fileName);
    QImage bitmap;
    try {
        bitmap = decode(p, fileName, standInBox);
        StartMark("picture decoded");
    } catch (...) {
        bitmap = QImage(); // the caller loads the file itself and meets the error
    }
    publish(p, fileName, [&](Preload &q) {
        q.bitmap = std::move(bitmap);
        q.loaded = !q.bitmap.isNull();
        q.stamp = stamp;
        q.ended = true;
    });
    p.ended = true; // also when the preload was dropped
}

} // namespace

void PreloadImage(const QString &fileName, QSize standInBox)
{
    Preload &p = preload();
    std::unique_lock lock(p.mutex);
    if (fileName.isEmpty() || !p.fileName.isEmpty())
        return;
    if (p.worker.joinable()) {
        // A dropped preload, stopped already: it ends within a few rows.
        std::thread old = std::move(p.worker);
        lock.unlock();
        old.join();
        lock.lock();
    }
    p.fileName = fileName;
    p.loaded = false;
    p.bitmap = QImage();
    p.standIn = JpegStandIn();
    p.listener = {}; // a listener belongs to one preload
    p.cancelled = false;
    p.quick = false;
    p.ended = false;
    p.worker = std::thread([&p, fileName, standInBox] {
        pthread_setname_np(pthread_self(), "orbel-preload");
        run(p, fileName, standInBox);
    });
}

void HoldQtReadersUntilApplication()
{
    Preload &p = preload();
    std::lock_guard guard(p.mutex);
    p.applicationReady = false;
}

void PreloadApplicationReady()
{
    Preload &p = preload();
    {
        std::lock_guard guard(p.mutex);
        p.applicationReady = true;
    }
    p.applicationBuilt.notify_all();
}

bool PreloadEnded()
{
    return preload().ended;
}

bool PreloadEndsSoon()
{
    return PreloadEnded() || preload().quick;
}

bool PreloadHolds(const QString &fileName)
{
    Preload &p = preload();
    std::lock_guard guard(p.mutex);
    return !fileName.isEmpty() && p.fileName == fileName;
}

void SetPreloadListener(std::function<void()> listener)
{
    Preload &p = preload();
    std::lock_guard guard(p.mutex);
    p.listener = std::move(listener);
}

bool TakePreloadedStandIn(const QString &fileName, JpegStandIn &standIn)
{
    Preload &p = preload();
    std::lock_guard guard(p.mutex);
    if (fileName.isEmpty() || p.fileName != fileName || p.standIn.Frame.isNull())
        return false;
    standIn = std::exchange(p.standIn, JpegStandIn());
    return true;
}

bool TakePreloadedImage(const QString &fileName, QImage &bitmap)
{
    Preload &p = preload();
    std::unique_lock lock(p.mutex);
    if (p.fileName.isEmpty())
        return false;
    if (p.fileName != fileName) {
        // Not wanted: it stops at its next check and keeps nothing (publish sees the name gone).
        p.cancelled = true;
        p.applicationBuilt.notify_all(); // a preload waiting for the application ends too
        p.fileName.clear();
        p.standIn = JpegStandIn();
        p.bitmap = QImage();
        return false;
    }
    std::thread worker = std::move(p.worker);
    lock.unlock();
    if (worker.joinable())
        worker.join();
    lock.lock();
    p.fileName.clear();
    p.standIn = JpegStandIn();
    // A file rewritten since it was read is read again by the caller.
    const bool loaded = p.loaded && p.stamp == StampOfFile(fileName);
    if (loaded)
        bitmap = std::move(p.bitmap);
    p.bitmap = QImage();
    return loaded;
}
