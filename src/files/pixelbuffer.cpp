#include "files/pixelbuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr size_t HugePage = size_t(2) << 20;

struct TNEMappedBlock {
    void *base;
    size_t length;
};

void freeMappedBlock(void *info)
{
    auto *block = static_cast<TNEMappedBlock *>(info);
    munmap(block->base, block->length);
    delete block;
}

// Maps size bytes (rounded up to whole huge pages) at a 2 MB boundary: reserves one huge page
// more, then gives back the unaligned head and the tail.
TNEMappedBlock *mapAligned(size_t size)
{
    const size_t length = (size + HugePage - 1) & ~(HugePage - 1);
    const size_t reserve = length + HugePage;
    void *raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + HugePage - 1) & ~uintptr_t(HugePage - 1);
    const size_t head = aligned - start;
    if (head)
        munmap(raw, head);
    if (reserve - head > length)
        munmap(reinterpret_cast<void *>(aligned + length), reserve - head - length);
    void *base = reinterpret_cast<void *>(aligned);
    // Only a hint: without huge pages the buffer works the same, only its first touch is slower.
    madvise(base, length, MADV_HUGEPAGE);
    auto *block = new (std::nothrow) TNEMappedBlock{base, length};
    if (!block)
        munmap(base, length);
    return block;
}

} // namespace

QImage NewImageBuffer(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // 32-bit aligned rows, as QImage lays out its own buffers.
    const qsizetype bytesPerLine = ((qsizetype(width) * depth + 31) >> 5) << 2;
    const size_t size = size_t(bytesPerLine) * size_t(height);
    if (size < HugePage)
        return QImage(width, height, format);
    TNEMappedBlock *block = mapAligned(size);
    if (!block)
        return QImage();
    return QImage(static_cast<uchar *>(block->base), width, height, bytesPerLine, format,
                  freeMappedBlock, block);
}
