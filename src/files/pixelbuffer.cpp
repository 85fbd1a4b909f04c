#include "files/pixelbuffer.h"

#include "imaging/bitmapmemory.h"

#include <cstddef>
#include <limits>
#include <new>

namespace {

// The block starts with its size (the cleanup function needs it); the pixels follow at a
// cache-line boundary.
constexpr std::size_t HeaderBytes = 64;

void freeBlock(void *info)
{
    auto *block = static_cast<std::size_t *>(info);
    FreeLarge(block, *block);
}

} // namespace

QImage NewImageBuffer(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // 32-bit aligned rows, as QImage lays out its own buffers.
    const std::size_t bytesPerLine = ((std::size_t(width) * std::size_t(depth) + 31) >> 5) << 2;
    if (bytesPerLine > std::size_t(std::numeric_limits<int>::max()))
        return QImage();
    const std::size_t bytes = HeaderBytes + bytesPerLine * std::size_t(height);
    void *block = nullptr;
    try {
        // Large blocks are mapped 2 MB aligned for transparent huge pages, so that the
        // decoder's first write to each page is cheap.
        block = AllocateLarge(bytes);
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    *static_cast<std::size_t *>(block) = bytes;
    uchar *pixels = static_cast<uchar *>(block) + HeaderBytes;
    return QImage(pixels, width, height, qsizetype(bytesPerLine), format, freeBlock, block);
}
