// Memory for large pixel buffers. Fresh pages are expensive to touch the first time with
// 4 KB pages, so big blocks are mapped 2 MB aligned and marked for transparent huge pages;
// their first touch then costs a fraction. Small blocks come from the ordinary heap.
#pragma once

#include <QImage>
#include <cstddef>
#include <memory>

// A zero-filled block of at least `bytes` bytes, 64-byte aligned. Throws std::bad_alloc.
void *AllocateLarge(std::size_t bytes);
// Frees a block of AllocateLarge; `bytes` must be the size it was asked for.
void FreeLarge(void *block, std::size_t bytes);

// A Format_BGR888 bitmap filled with black whose pixels live in an AllocateLarge block
// (rows 4-byte aligned as QImage expects). Null when the size is not positive or too large.
QImage NewBitmap24(int width, int height);

// A typed, owned AllocateLarge block (scratch lines, row slots).
template <typename T> class TNELargeArray {
public:
    TNELargeArray() = default;
    explicit TNELargeArray(std::size_t count)
        : data_(count ? static_cast<T *>(AllocateLarge(count * sizeof(T))) : nullptr), count_(count)
    {
    }
    TNELargeArray(const TNELargeArray &) = delete;
    TNELargeArray &operator=(const TNELargeArray &) = delete;
    TNELargeArray(TNELargeArray &&other) noexcept { swap(other); }
    TNELargeArray &operator=(TNELargeArray &&other) noexcept
    {
        TNELargeArray(std::move(other)).swap(*this);
        return *this;
    }
    ~TNELargeArray()
    {
        if (data_)
            FreeLarge(data_, count_ * sizeof(T));
    }

    T *data() const { return data_; }
    std::size_t size() const { return count_; }
    T &operator[](std::size_t i) const { return data_[i]; }

private:
    void swap(TNELargeArray &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
    }

    T *data_ = nullptr;
    std::size_t count_ = 0;
};
