// Samples that carry camera metadata or are clips: JPEGs with EXIF orientation and camera
// date, a PNG with a "Creation Time" chunk, a short AVI clip.
#pragma once

#include <QImage>
#include <QString>

// Writes into folder: portrait-exif6.jpg and portrait-exif8.jpg (upright picture stored
// turned, with the orientation that turns it back, and a camera date), landscape-dated.png
// and clip.avi (a short clip over background, with a silent audio stream ahead of the
// video). False when any of them could not be written.
bool WriteCameraSamples(const QString &folder, const QImage &upright, const QImage &background);
