// Image file formats, the extension table and the attribute record that travels between the
// library, the view, the jobs and the dialogs.
#pragma once

#include "base/datetime.h"

#include <QString>
#include <cstdint>

// Format code of an image file, from its extension. Other values may occur (a stored byte);
// they are "no image" everywhere.
enum TNEImageFormat : uint8_t {
    ifNone = 0,   // not an image file
    ifVideo = 1,  // avi: the first frame of the clip
    ifBitmap = 2, // bmp, dib
    ifJpeg = 3,   // jfif, jpe, jpeg, jpg
    ifPng = 4,    // png
};

class TNEMap_StringToInteger;

// The extension table: lower-case extensions without the dot -> format codes. Built once,
// before anything else reads it, and never changed afterwards.
TNEMap_StringToInteger &ImageExtensions();

// Format code from the extension of a file name or path; ifNone when it is not in the table.
// Safe from any thread.
TNEImageFormat FormatOfFile(const QString &fileName);
// Canonical extension without the dot ("jpg" for JPEG); empty for ifNone and unknown codes.
QString FormatExtension(TNEImageFormat format);
// The path a picture of format (ifBitmap, ifJpeg or ifPng) is saved under when the user asks
// for fileName: the extension of the name corrected to the format's own when it differs
// ignoring case ("photo.jpeg" saved as JPEG is "photo.jpg", "a.bmp" saved as PNG "a.png"), or
// appended to a name without one; the folder part is kept as given. Any other format gives
// fileName unchanged. Every place that names a saved file goes through here.
QString SavedFileName(const QString &fileName, TNEImageFormat format);
// Every extension of the table in the table's iteration order, each followed by ";":
// "jpe;dib;jfif;avi;png;jpg;bmp;jpeg;". Safe from any thread.
QString ImageExtensionList();

// The attributes of one image file, copied whole (never shared between threads).
struct TNEImageAttr {
    int32_t Attributes = 0;     // file-system attribute bits (read-only 1, hidden 2, system 4, directory 16)
    TDateTime FileDate = 0;     // last-write time, local; 0 when unknown
    QString FileName;           // name without folder
    qint64 FileSize = 0;        // bytes
    TDateTime CameraDate = 0;   // when the picture was taken; 0 when the file carries none
    TNEImageFormat Format = ifNone;
    double Angle = 0;           // degrees, positive clockwise, -360 < Angle < 360
    bool ClipMargin = false;    // clip away the margins a rotation uncovers
    bool FlipClip = false;      // clip rectangle with width and height exchanged
};

// The record that means "no image".
const TNEImageAttr &EmptyImageAttr();
bool IsEmptyImageAttr(const TNEImageAttr &attr);
// Equal in everything but the camera date; file names compared ignoring case.
bool SameImageAttr(const TNEImageAttr &a, const TNEImageAttr &b);
