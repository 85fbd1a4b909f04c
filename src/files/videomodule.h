// The boundary between the files layer and the video module (orbel-video.so), the one place
// that links FFmpeg. The module is loaded by the first clip, so that a start of the program
// and every picture that is not a clip go without FFmpeg's hundred-odd libraries. Plain C
// types only: the module knows nothing of Qt.
#pragma once

#include <cstddef>

extern "C" {

// Hands out the caller's memory for a frame of width x height pixels of 3 bytes (blue, green,
// red): the first row, with the distance between rows in *stride; null when there is none.
// Never throws.
using OrbelVideoFrameBuffer = unsigned char *(*)(void *context, int width, int height, std::ptrdiff_t *stride);

// Decodes the frame of the clip's first video stream shown at streamTime (seconds) of the
// regular file path (in the file system's encoding) into the memory frameBuffer hands out.
// Returns 1 when a whole frame was written, 0 on any failure. Never throws.
using OrbelVideoCapture = int (*)(const char *path, double streamTime, OrbelVideoFrameBuffer frameBuffer,
                                  void *context);
}

// The module's one exported symbol, of type OrbelVideoCapture. The number changes with any
// change of the signature, so that a stale module is refused rather than called wrongly.
inline constexpr char kOrbelVideoCaptureSymbol[] = "orbel_video_capture_v1";
