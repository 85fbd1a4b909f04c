// Writes short AVI clips with FFmpeg's own encoders: the bundled sample clip, and the
// clips the tests and the fuzzers' seeds are made of.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace clipwriter {

enum class VideoCodec { Mjpeg, Ffv1, RawVideo };

struct ClipSpec {
    std::vector<QImage> frames; // all of one size; none for a clip with audio alone
    int framesPerSecond = 10;
    VideoCodec codec = VideoCodec::Mjpeg;
    bool audio = false;       // a PCM audio stream, ahead of the video stream
};

// False when FFmpeg cannot write the clip.
bool WriteAviClip(const QString &path, const ClipSpec &params);

// Frames of one flat colour each, width x height.
std::vector<QImage> FlatFrames(int width, int height, const std::vector<QColor> &colours);

} // namespace clipwriter
