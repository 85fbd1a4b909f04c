// Memory for large pixel buffers. Fresh pages are expensive to touch the first time with
// 4 KB pages, so big blocks are mapped 2 MB aligned and marked for transparent huge pages;
// their first touch then costs a fraction. Small blocks come from the ordinary heap.
#pragma once

#include <QImage>
#include <cstddef>
#include <memory>

// A zero-filled block of at least `bytes` bytes, 64-byte aligned. Throws std::bad_alloc.
// Large blocks come from the ones given back before when one fits (their pages are already
// present, which on these machines saves more than the zeroing costs).
void *AllocateLarge(std::size_t bytes);
// Frees a block of AllocateLarge; `bytes` must be the size it was asked for. Large blocks
// stay mapped for later calls, up to 256 MB in all (the oldest are unmapped first).
void FreeLarge(void *block, std::size_t bytes);

// A Format_BGR888 bitmap filled with black whose pixels live in an AllocateLarge block
// (rows 4-byte aligned as QImage expects). Null when the size is not positive or too large.
QImage NewBitmap24(int width, int height);

// A typed, owned AllocateLarge block (scratch lines, row slots).
template <typename T> class LargeArray {
public:
    LargeArray() = default;
    explicit LargeArray(std::size_t count)
        : data_(count ? static_cast<T *>(AllocateLarge(count * sizeof(T))) : nullptr), count_(count)
    {
    }
    LargeArray(const LargeArray &) = delete;
    LargeArray &operator=(const LargeArray &) = delete;
    LargeArray(LargeArray &&other) noexcept { swap(other); }
    LargeArray &operator=(LargeArray &&other) noexcept
    {
        LargeArray(std::move(other)).swap(*this);
        return *this;
    }
    ~LargeArray()
    {
        if (data_)
            FreeLarge(data_, count_ * sizeof(T));
    }

    T *data() const { return data_; }
    std::size_t size() const { return count_; }
    T &operator[](std::size_t i) const { return data_[i]; }

private:
    void swap(LargeArray &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
    }

    T *data_ = nullptr;
    std::size_t count_ = 0;
};

// Engine scratch: a zeroed AllocateLarge block of at least `bytes` bytes, always one of
// the large blocks that are kept for reuse (even for small requests), and its release.
void *AllocateScratch(std::size_t bytes);
void FreeScratch(void *block, std::size_t bytes);
// Puts `count` blocks of `bytes` among the kept ones with their pages already present: the
// first engine call of the program then finds scratch as warm as later calls do.
void PrepareScratch(std::size_t bytes, int count);

// Scratch memory of the engines (AllocateScratch): a running program pays for fresh pages
// once rather than at every call. The elements read as zero.
template <typename T> class ScratchArray {
public:
    ScratchArray() = default;
    explicit ScratchArray(std::size_t count) : bytes_(count * sizeof(T))
    {
        if (count)
            data_ = static_cast<T *>(AllocateScratch(bytes_));
    }
    ScratchArray(const ScratchArray &) = delete;
    ScratchArray &operator=(const ScratchArray &) = delete;
    ~ScratchArray()
    {
        if (data_)
            FreeScratch(data_, bytes_);
    }
    T *data() const { return data_; }
    T &operator[](std::size_t i) const { return data_[i]; }

private:
    std::size_t bytes_ = 0;
    T *data_ = nullptr;
};
