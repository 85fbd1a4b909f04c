#include "ui/windowpixels.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it, and the reads still map
#endif

namespace {

// Maps the pages of [bits, bits + size) for writing without changing a byte: the kernel
// allocates them in one call, and one read of each page then enters it in the page tables of
// this process (on a virtual machine with shadow page tables that is a second fault).
void mapPages(const unsigned char *bits, size_t size)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(bits) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(bits) + size;
    madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
    unsigned char sum = 0;
    for (uintptr_t at = first < uintptr_t(bits) ? first + page : first; at < end; at += page)
        sum ^= *reinterpret_cast<const volatile unsigned char *>(at);
    (void)sum;
}

} // namespace

WindowPixels::WindowPixels(QWidget &window)
{
    window.winId(); // the native window, which the backing store paints for
    QBackingStore *store = window.backingStore();
    QWindow *handle = window.windowHandle();
    if (!store || !handle)
        return;
    store->resize(window.size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage &image = *static_cast<const QImage *>(device);
    if (image.isNull())
        return;
    // The store may unmap its memory when it is resized or goes: the mapping ends before the
    // window handles any event that can lead there.
    window_ = &window;
    handle_ = handle;
    handle->installEventFilter(this);
    window.installEventFilter(this);
    const unsigned char *bits = image.constBits();
    const size_t size = size_t(image.sizeInBytes());
    mapper_ = std::thread([bits, size] {
        pthread_setname_np(pthread_self(), "orbel-pixels");
        mapPages(bits, size);
    });
}

WindowPixels::~WindowPixels()
{
    finish();
}

bool WindowPixels::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::UpdateRequest:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::PlatformSurface: finish(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// Waits for the mapping, and stops watching the window's events.
void WindowPixels::finish()
{
    if (mapper_.joinable())
        mapper_.join();
    if (window_)
        window_->removeEventFilter(this);
    if (handle_)
        handle_->removeEventFilter(this);
    window_ = nullptr;
    handle_ = nullptr;
}
