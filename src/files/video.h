// One still frame of a video clip, decoded with FFmpeg in the video module (videomodule.h).
#pragma once

#include <QImage>
#include <QString>

// Decodes the frame of the clip's first video stream shown at streamTime (seconds) into
// bitmap (QImage::Format_BGR888). On any failure - no such file, not a clip, no video stream,
// undecodable or too slow to decode - returns false and leaves bitmap unchanged; never throws.
bool CaptureVideoFrame(const QString &fileName, QImage &bitmap, double streamTime);
