#include "imaging/bitmapmemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>
#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t SmallLimit = std::size_t(256) << 10;

std::size_t roundUp(std::size_t v, std::size_t to)
{
    return (v + to - 1) / to * to;
}

void freeBitmapBlock(void *info)
{
    auto *blockSize = static_cast<std::size_t *>(info);
    // The size sits in front of the pixels (see NewBitmap24).
    FreeLarge(blockSize, *blockSize);
}

} // namespace

void *AllocateScratch(std::size_t bytes)
{
    return AllocateLarge(std::max(bytes, SmallLimit));
}

void FreeScratch(void *block, std::size_t bytes)
{
    FreeLarge(block, std::max(bytes, SmallLimit));
}

void PrepareScratch(std::size_t bytes, int count)
{
    std::vector<void *> taken;
    for (int i = 0; i < count; ++i) {
        void *block = AllocateScratch(bytes);
        std::memset(block, 0, bytes); // makes the pages present
        taken.push_back(block);
    }
    for (void *block : taken)
        FreeScratch(block, bytes);
}

namespace {

// Large blocks a program gave back, kept mapped for the next ones: on these machines the
// first touch of fresh memory costs more than the work done on it (a new picture of the
// same size as the last one would otherwise pay that at every step). Regions are whole huge
// pages; a larger region is split and the rest kept. At most KeepBytes are held; the
// oldest regions go first. The limit is kept low: what is held here is resident memory the
// program no longer uses, and a decoded photograph given back (tens of megabytes) would
// otherwise stay with the program long after its picture went.
constexpr std::size_t KeepBytes = std::size_t(64) << 20;

struct FreeRegion {
    std::uintptr_t start;
    std::size_t length;
};

struct Recycler {
    std::mutex mutex;
    std::vector<FreeRegion> regions; // oldest first
    std::size_t held = 0;
};

Recycler &recycler()
{
    static auto *r = new Recycler;
    return *r;
}

void *takeRecycled(std::size_t length)
{
    Recycler &r = recycler();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::size_t best = r.regions.size();
    for (std::size_t i = 0; i < r.regions.size(); ++i)
        if (r.regions[i].length >= length && (best == r.regions.size() || r.regions[i].length < r.regions[best].length))
            best = i;
    if (best == r.regions.size())
        return nullptr;
    const FreeRegion region = r.regions[best];
    r.regions.erase(r.regions.begin() + std::ptrdiff_t(best));
    r.held -= region.length;
    if (region.length > length) {
        r.regions.push_back({region.start + length, region.length - length});
        r.held += region.length - length;
    }
    return reinterpret_cast<void *>(region.start);
}

} // namespace

void *AllocateLarge(std::size_t bytes)
{
    if (bytes == 0)
        bytes = 1;
    if (bytes < SmallLimit) {
        void *p = std::aligned_alloc(64, roundUp(bytes, 64));
        if (!p)
            throw std::bad_alloc();
        std::memset(p, 0, bytes);
        return p;
    }
    if (bytes > std::numeric_limits<std::size_t>::max() / 2)
        throw std::bad_alloc();
    const std::size_t length = roundUp(bytes, HugePage);
    if (void *block = takeRecycled(length)) {
        std::memset(block, 0, bytes);
        return block;
    }
    // Map 2 MB more than needed and trim both ends so the block starts on a huge page.
    const std::size_t mapped = length + HugePage;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, HugePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::size_t tail = mapped - (aligned - start) - length;
    if (tail)
        munmap(reinterpret_cast<void *>(aligned + length), tail);
    void *block = reinterpret_cast<void *>(aligned);
    madvise(block, length, MADV_HUGEPAGE); // a hint: without huge pages it still works
    return block; // anonymous pages read as zero
}

void FreeLarge(void *block, std::size_t bytes)
{
    if (!block)
        return;
    if (bytes == 0)
        bytes = 1;
    if (bytes < SmallLimit) {
        std::free(block);
        return;
    }
    const std::size_t length = roundUp(bytes, HugePage);
    if (length <= KeepBytes) {
        Recycler &r = recycler();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.regions.push_back({reinterpret_cast<std::uintptr_t>(block), length});
        r.held += length;
        while (r.held > KeepBytes) {
            const FreeRegion oldest = r.regions.front();
            r.regions.erase(r.regions.begin());
            r.held -= oldest.length;
            munmap(reinterpret_cast<void *>(oldest.start), oldest.length);
        }
        return;
    }
    munmap(block, length);
}

QImage NewBitmap24(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const std::size_t stride = roundUp(std::size_t(width) * 3, 4);
    if (stride > std::size_t(std::numeric_limits<int>::max()))
        return QImage();
    // 64 bytes in front hold the block size for the cleanup function and keep the pixels
    // cache-line aligned.
    const std::size_t bytes = 64 + stride * std::size_t(height);
    void *block = nullptr;
    try {
        block = AllocateLarge(bytes);
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    *static_cast<std::size_t *>(block) = bytes;
    uchar *pixels = static_cast<uchar *>(block) + 64;
    return QImage(pixels, width, height, qsizetype(stride), QImage::Format_BGR888, freeBitmapBlock, block);
}
