// The row protocol every engine keeps, written once: check the arguments, read the source in
// 24 bits, switch the destination to 24 bits, raise the busy flag, report row 0, then compute
// the rows from the start row down, reporting y + 1 after row y and stopping on an abort.
//
// The caller's source is never changed: a source in another format is read through a 24-bit
// copy owned by the driver (a 24-bit source is shared, not copied). The destination is
// converted in place only when it has another format; a 24-bit destination keeps its pixels,
// so rows above the start row, computed by an earlier call that was stopped, stay exactly
// as they are and the call finishes the picture.
//
// Use: construct; when Started() is false, return (bad arguments, no memory for the 24-bit
// pictures, or an abort at row 0); otherwise plan from Source() and Destination() and Run.
#pragma once

#include "imaging/pixel.h"
#include "imaging/workers.h"

#include <QImage>

#include <functional>
#include <optional>

class RowDriver {
public:
    // Does nothing and calls nothing unless src holds a pixel, src or dst is usable and
    // 0 <= startRow < dst.height(). busy is true from the report of row 0 until the driver
    // is destroyed (also when an exception passes). busy and onProgress, the engine's own
    // members, must outlive the driver.
    // A part of a larger destination (see DestinationPart) counts as usable when the whole
    // destination is.
    RowDriver(const QImage &src, QImage &dst, int startRow, bool &busy, const TNERowProgressEvent &onProgress,
              const DestinationPart &part = {});
    RowDriver(const RowDriver &) = delete;
    RowDriver &operator=(const RowDriver &) = delete;

    // The arguments were good and the callback did not abort at row 0.
    bool Started() const { return started_; }

    // The 24-bit source and destination; valid while the driver lives.
    const ConstPixelView &Source() const { return src_; }
    const PixelView &Destination() const { return dst_; }
    // The number of pixels the call computes: the destination's width times its rows from
    // the start row on.
    long long PixelsToCompute() const;

    // Computes rows startRow .. height - 1 with compute (see RowTask) on up to threads
    // threads, each row followed by its report on the calling thread; rowGroup as RowTask's.
    // False when the callback stopped it. Only after Started().
    bool Run(std::function<void(int row, uint8_t *out, int thread)> compute, int threads,
             int rowGroup = 1);

private:
    const TNERowProgressEvent &onProgress_;
    QImage source_; // the caller's source or its 24-bit copy
    ConstPixelView src_;
    PixelView dst_;
    int startRow_ = 0;
    std::optional<BusyScope> busy_;
    bool started_ = false;
};
