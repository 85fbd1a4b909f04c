#include "files/preload.h"

#include "files/imagehandler.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

struct Preload {
    std::mutex mutex; // guards fileName and the thread's start and end
    QString fileName;
    std::thread worker;
    QImage bitmap; // written by the worker, read after it was joined
    bool loaded = false;
    FileStamp stamp; // of the file before it was read; likewise
    std::atomic<bool> ended{true};

    ~Preload()
    {
        if (worker.joinable())
            worker.join();
    }
};

Preload &preload()
{
    static Preload instance;
    return instance;
}

} // namespace

void PreloadImage(const QString &fileName)
{
    Preload &p = preload();
    std::lock_guard guard(p.mutex);
    if (fileName.isEmpty() || p.worker.joinable())
        return;
    p.fileName = fileName;
    p.loaded = false;
    p.bitmap = QImage();
    p.ended = false;
    p.worker = std::thread([&p, fileName] {
        try {
            p.stamp = StampOfFile(fileName);
            ImageHandler().LoadImage(fileName, p.bitmap);
            p.loaded = !p.bitmap.isNull();
        } catch (...) {
            p.bitmap = QImage();
            p.loaded = false;
        }
        p.ended = true;
    });
}

bool PreloadEnded()
{
    return preload().ended;
}

bool TakePreloadedImage(const QString &fileName, QImage &bitmap)
{
    Preload &p = preload();
    std::lock_guard guard(p.mutex);
    if (!p.worker.joinable())
        return false;
    // The first picture asked for is the one the preload was for; another one means the
    // preload is not wanted: it ends here and its memory goes.
    p.worker.join();
    const bool mine = p.fileName == fileName;
    p.fileName.clear();
    // A file rewritten since it was read is read again by the caller.
    const bool loaded = mine && p.loaded && p.stamp == StampOfFile(fileName);
    if (loaded)
        bitmap = std::move(p.bitmap);
    p.bitmap = QImage();
    return loaded;
}
