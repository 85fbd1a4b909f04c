/*
 * Fills an image's fixed fields once from the scan's values and limits which rotation angles it
 * stores.
 */
#include "model/imageobj.h"

TNEImageObj::TNEImageObj(const QString &name, int32_t attributes, qint64 size, TDateTime fileDate)
    : Attributes(attributes), FileDate(fileDate), FileName(name), FileSize(size),
      Format(FormatOfFile(FileName)), lowerName_(FileName.toLower())
{
}

void TNEImageObj::SetAngle(double angle)
{
    Angle = (angle > -360 && angle < 360) ? angle : 0;
}
