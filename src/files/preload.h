// The first picture of a program start, decoded on a thread of its own while the program
// builds its window: the first picture on screen then costs the larger of the two, not both.
#pragma once

#include "files/filestamp.h"

#include <QImage>
#include <QString>

// Starts decoding fileName (the full path as the viewer will ask for it) with the image
// handler. At most one preload runs; a later call while one is held does nothing.
void PreloadImage(const QString &fileName);

// The preload has ended (or none was started): taking it will not wait.
bool PreloadEnded();

// Waits for the preload to end and forgets it. When it was of exactly fileName, the file
// loaded and has not changed since (FileStamp), hands over its bitmap and answers true. False (bitmap untouched) when there is no
// preload, for any other file (whose preload is dropped), or when the file failed to load
// (the caller loads it itself and meets the error there).
bool TakePreloadedImage(const QString &fileName, QImage &bitmap);
