// One image of the library: what the folder scan found, the camera metadata once read, and
// the rotation and clip settings the user chose.
#pragma once

#include "base/datetime.h"
#include "base/object.h"
#include "files/formats.h"
#include "files/meta.h"

#include <QString>
#include <cstdint>

class TNEImageObj : public Object {
public:
    // name exactly as on disk (blanks are part of it); Meta empty, MetaRead false, no rotation and no clip.
    TNEImageObj(const QString &name, int32_t attributes, qint64 size, TDateTime fileDate);

    // Stores angle when -360 < angle < 360, else 0.
    void SetAngle(double angle);
    void SetClipMargin(bool on) { ClipMargin = on; }
    void SetFlipClip(bool on) { FlipClip = on; }

    // The file name lower-cased (locale-aware), as name comparisons use it.
    const QString &LowerName() const { return lowerName_; }

    const int32_t Attributes;
    const TDateTime FileDate;
    const QString FileName;
    const qint64 FileSize;
    TNEImageMeta Meta;          // only its CameraDate is passed on
    const TNEImageFormat Format;
    bool MetaRead = false;      // read, or a read was attempted
    double Angle = 0;           // -360 < Angle < 360
    bool ClipMargin = false;
    bool FlipClip = false;

private:
    const QString lowerName_;
};
