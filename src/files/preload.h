// The first picture of a program start, decoded on a thread of its own from the moment the
// program starts, while the program builds and shows its window: the first picture on screen
// then costs the larger of the two, not both. The window never waits for it: it is told when
// the picture is ready, and, for a large JPEG, when a quick reduced stand-in is (see
// DecodeJpegStandIn), which it may show until the picture itself is prepared.
#pragma once

#include "files/filestamp.h"
#include "files/jpegcodec.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// Starts decoding fileName (the full path as the viewer will ask for it) with the image
// handler. With a standInBox, a JPEG larger than that box needs is first decoded reduced, as a
// stand-in. At most one preload is held; a later call while one is held does nothing.
void PreloadImage(const QString &fileName, QSize standInBox = {});

// A program that preloads before its application object exists says so first, and again
// once it exists: pictures read by Qt's own readers (BMP) find those through the library
// paths the application object sets up while it is built, so their decoding waits for it.
// JPEG and PNG, read by their own libraries, start at once.
void HoldQtReadersUntilApplication();
void PreloadApplicationReady();

// The preload has ended (or none was started): taking it will not wait.
bool PreloadEnded();

// The preload has ended, or it decodes a JPEG too small for a stand-in, which ends about when
// a window is built; false while a stand-in is decoded, and for other formats.
bool PreloadEndsSoon();

// A preload of exactly fileName is held: running or ended, and not yet taken or dropped.
bool PreloadHolds(const QString &fileName);

// The function the preload calls on its own thread when its stand-in is ready and when it
// ends. An empty function stops the calls: once this returns, none runs or comes. A listener
// set after the preload ended is not called: ask PreloadEnded first.
void SetPreloadListener(std::function<void()> listener);

// Hands over the stand-in of exactly fileName's preload once it is decoded, once; false (and
// standIn untouched) when there is none (yet), it was taken, or the preload is of another file.
bool TakePreloadedStandIn(const QString &fileName, JpegStandIn &standIn);

// Takes the preload. For exactly fileName: waits for it to end and forgets it; when the file
// loaded and has not changed since (FileStamp), hands over its bitmap and answers true. For
// any other file the preload is not wanted: it is stopped and dropped without waiting for it,
// and its memory goes. False (bitmap untouched) then, when there is no preload, or when the
// file failed to load (the caller loads it itself and meets the error there).
bool TakePreloadedImage(const QString &fileName, QImage &bitmap);
