#include "imaging/rowdriver.h"

RowDriver::RowDriver(const QImage &src, QImage &dst, int startRow, bool &busy, const TNERowProgressEvent &onProgress,
                     const DestinationPart &part)
    : onProgress_(onProgress), source_(src), startRow_(startRow)
{
    const bool usableDestination =
        part.IsWhole() ? IsUsableBitmap(dst) : !dst.isNull() && part.wholeWidth > 1 && part.wholeHeight > 1;
    if (src.isNull() || !(IsUsableBitmap(src) || usableDestination) || startRow < 0 || startRow >= dst.height())
        return;
    EnsurePixelFormat24(source_); // converts the driver's shared copy, never the caller's picture
    EnsurePixelFormat24(dst);
    if (source_.isNull() || dst.isNull())
        return; // no memory for the conversion
    busy_.emplace(busy);
    bool abort = false;
    if (onProgress_)
        onProgress_(0, dst.height(), abort);
    if (abort)
        return;
    src_ = ConstPixelViewOf(source_);
    dst_ = PixelViewOf(dst); // detaches a shared destination: only now that rows will be written
    started_ = true;
}

long long RowDriver::PixelsToCompute() const
{
    return static_cast<long long>(dst_.width) * (dst_.height - startRow_);
}

bool RowDriver::Run(std::function<void(int row, uint8_t *out, int thread)> compute, int threads,
                    int rowGroup)
{
    RowTask task;
    task.rowGroup = rowGroup;
    task.dst = dst_;
    task.firstRow = startRow_;
    task.endRow = dst_.height;
    task.compute = std::move(compute);
    if (onProgress_) { // without a callback the threads write straight into dst
        task.afterRow = [this](int y) {
            bool stop = false;
            onProgress_(y + 1, dst_.height, stop);
            return !stop;
        };
    }
    return RunRows(task, threads);
}
