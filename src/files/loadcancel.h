// Stopping a load part-way: the decoders ask a cancel check between chunks of the file and
// every few rows of the picture, so that a large picture nobody wants any more stops within
// milliseconds instead of decoding to the end.
#pragma once

#include "base/error.h"

#include <functional>

// Answers true once the load is no longer wanted. Called on the loading thread, also from
// inside a codec library's callbacks, so it must not raise (a raise there ends the program).
using CancelCheck = std::function<bool()>;

// A load stopped by its cancel check; the bitmap it was loading into is null.
ORBEL_FIXED_ERROR(LoadCancelledError, "The load was cancelled");

// True when cancelled is set and answers true.
inline bool IsLoadCancelled(const CancelCheck &cancelled) noexcept
{
    return cancelled && cancelled();
}

// Raises LoadCancelledError when cancelled answers true.
inline void CheckLoadCancelled(const CancelCheck &cancelled)
{
    if (IsLoadCancelled(cancelled))
        throw LoadCancelledError();
}
