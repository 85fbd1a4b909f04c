// The image library: the image files of one folder in a chosen sort order, with one current
// image. Hands out the attribute record of any image, reads an image's camera metadata the
// first time it is asked for, and keeps per image the rotation and clip settings the user
// chose. GUI thread only; worker threads receive copies of attribute records.
#pragma once

#include "base/container.h"
#include "files/formats.h"
#include "model/imageobj.h"
#include "model/sortorder.h"

#include <QString>
#include <functional>
#include <vector>

class TNEMap_StringToObject;
struct FoundEntry;
struct ScanProblems;

class TNEImageModel : public Object {
public:
    // An empty library sorted by date ascending.
    TNEImageModel();
    ~TNEImageModel() override;

    // Clear, then scan folder (taken as it is; it ends with "/").
    void Open(const QString &folder);
    // Frees every image; Folder becomes empty, CurrentIndex -1 and ScanError empty, also when
    // freeing raised.
    void Clear();
    // Scans the same folder again. Images the user turned or clipped keep those settings (and
    // their metadata) when their file is unchanged. CurrentIndex is -1 afterwards.
    void Refresh();

    int Count() const { return items_.Count(); }
    // The image at index; null when index is not valid.
    TNEImageObj *Item(int index) const;
    // Sets the current image when index is valid and differs; otherwise nothing changes.
    void SetCurrent(int index);
    // The image named name becomes current: the first (in library order) whose name is exactly
    // name, else the first whose name equals it ignoring case; -1 when there is none.
    void SelectByName(const QString &name);
    // Re-sorts when order differs, keeping the same image current.
    void SetSortOrder(TNESortOrder order);

    // The current image's record (EmptyImageAttr without one). Reads the camera metadata on
    // the first request unless it is suspended: the EXIF orientation becomes the Angle. An
    // error while reading passes on; the read is not tried again.
    void GetCurrentAttr(TNEImageAttr &attr);
    // The same for the image at index (EmptyImageAttr for an invalid index); CurrentIndex is
    // the same afterwards.
    void GetAttr(int index, TNEImageAttr &attr);
    // Stores attr's Angle, ClipMargin and FlipClip on the current image, if any.
    void SetCurrentTransform(const TNEImageAttr &attr);
    // Paired calls: while suspended, attribute requests do not read camera metadata.
    void SuspendMeta(bool on) { metaSuspendCount_ += on ? 1 : -1; }
    bool IsMetaSuspended() const { return metaSuspendCount_ > 0; }

    // Receives a line for each file a scan leaves out because its name cannot be opened
    // again from its text form; without a receiver the lines go to qWarning(). The layers
    // above hand them to the program's log.
    void SetScanReport(std::function<void(const QString &line)> report) { scanReport_ = std::move(report); }
    // The system's message when the last scan could not read the folder (no permission, gone);
    // empty when it was read. The library is then empty.
    const QString &ScanError() const { return scanError_; }

    // The comparer of the library order (negative, zero, positive).
    int CompareImages(Object *a, Object *b);

    const QString &Folder() const { return folder_; }
    TNESortOrder SortOrder() const { return sortOrder_; }
    int CurrentIndex() const { return currentIndex_; }
    TNEOrganizedContainer &Items() { return items_; }

private:
    // The scan of Open and Refresh; keepMap (or null) holds the turned images of a refresh.
    void scanFolder(TNEMap_StringToObject *keepMap);
    // The image for one entry: the kept one when it is unchanged, else a new one.
    TNEImageObj *imageFor(const FoundEntry &entry, TNEMap_StringToObject *keepMap);
    // Keeps the scan's folder error and reports the names it left out.
    void reportScanProblems(const ScanProblems &problems);
    // Reads obj's camera metadata (MetaRead is set first).
    void readMeta(TNEImageObj &obj);
    // Index of obj itself among the items that compare equal to it; -1 when absent.
    int indexOfObject(TNEImageObj *obj) const;

    TNEOrganizedContainer items_;
    QString folder_;
    TNESortOrder sortOrder_ = DefaultSortOrder;
    int currentIndex_ = -1;
    int metaSuspendCount_ = 0;
    QString scanError_;
    std::function<void(const QString &)> scanReport_;
};

// The library order of two images under order (the comparer without the model).
int CompareImageObjs(const TNEImageObj &a, const TNEImageObj &b, TNESortOrder order);
