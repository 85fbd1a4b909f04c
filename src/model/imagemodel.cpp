#include "model/imagemodel.h"

#include "base/hashmap.h"
#include "files/meta.h"
#include "model/folderscan.h"

#include <algorithm>
#include <memory>

TNEImageModel::TNEImageModel()
{
    items_.SetComparer(TNEOrganizedContainer::Comparer(this, &TNEImageModel::CompareImages));
    items_.SetOwnsObjects(true);
}

TNEImageModel::~TNEImageModel() = default;

void TNEImageModel::Open(const QString &folder)
{
    Clear();
    folder_ = folder; // exactly as given: " photos/" and "photos/" are two folders
    scanFolder(nullptr);
}

void TNEImageModel::Clear()
{
    struct Reset {
        TNEImageModel *model;
        ~Reset()
        {
            model->folder_.clear();
            model->currentIndex_ = -1;
            model->scanError_.clear();
        }
    } reset{this};
    items_.Clear();
}

TNEImageObj *TNEImageModel::Item(int index) const
{
    return items_.IsValidIndex(index) ? static_cast<TNEImageObj *>(items_.GetItem(index)) : nullptr;
}

void TNEImageModel::SetCurrent(int index)
{
    if (index != currentIndex_ && items_.IsValidIndex(index))
        currentIndex_ = index;
}

void TNEImageModel::SelectByName(const QString &name)
{
    // Two files may differ only in case: the exact name wins, else the first that matches
    // ignoring case (both lower-cased, then compared code unit by code unit).
    const QString lower = name.toLower();
    int caseless = -1;
    for (int i = 0; i < Count(); ++i) {
        const TNEImageObj *obj = Item(i);
        if (obj->FileName == name) {
            currentIndex_ = i;
            return;
        }
        if (caseless < 0 && obj->LowerName() == lower)
            caseless = i;
    }
    currentIndex_ = caseless;
}

int TNEImageModel::indexOfObject(TNEImageObj *obj) const
{
    for (int i = items_.Search(obj, 0); i < Count(); ++i) {
        if (items_.GetItem(i) == obj)
            return i;
        if (CompareImageObjs(*Item(i), *obj, sortOrder_) != 0)
            break;
    }
    return -1;
}

void TNEImageModel::SetSortOrder(TNESortOrder order)
{
    if (order == sortOrder_)
        return;
    sortOrder_ = order;
    TNEImageObj *current = Item(currentIndex_);
    currentIndex_ = -1;
    // A stable sort of the present order is the same as inserting each image again, in that
    // order, after its equals.
    items_.Resort();
    if (current != nullptr)
        currentIndex_ = indexOfObject(current);
}

void TNEImageModel::GetCurrentAttr(TNEImageAttr &attr)
{
    attr = EmptyImageAttr();
    TNEImageObj *obj = Item(currentIndex_);
    if (obj == nullptr)
        return;
    if (metaSuspendCount_ == 0 && !obj->MetaRead)
        readMeta(*obj);
    attr.Attributes = obj->Attributes;
    attr.FileDate = obj->FileDate;
    attr.FileName = obj->FileName;
    attr.FileSize = obj->FileSize;
    attr.CameraDate = obj->Meta.CameraDate;
    attr.Format = obj->Format;
    attr.Angle = obj->Angle;
    attr.ClipMargin = obj->ClipMargin;
    attr.FlipClip = obj->FlipClip;
}

void TNEImageModel::readMeta(TNEImageObj &obj)
{
    obj.MetaRead = true; // before reading: the file is asked once
    const TNEImageMeta meta = ReadImageMeta(folder_ + obj.FileName);
    // The camera's orientation replaces any angle set before.
    obj.Meta.CameraDate = meta.CameraDate;
    obj.SetAngle(meta.Rotation);
}

void TNEImageModel::GetAttr(int index, TNEImageAttr &attr)
{
    struct Restore {
        int &current;
        int saved;
        ~Restore() { current = saved; }
    } restore{currentIndex_, currentIndex_};
    currentIndex_ = index;
    GetCurrentAttr(attr);
}

void TNEImageModel::SetCurrentTransform(const TNEImageAttr &attr)
{
    TNEImageObj *obj = Item(currentIndex_);
    if (obj == nullptr)
        return;
    obj->SetAngle(attr.Angle);
    obj->SetClipMargin(attr.ClipMargin);
    obj->SetFlipClip(attr.FlipClip);
}
