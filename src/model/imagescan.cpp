// Building the library from a folder scan: Open's and Refresh's common step, and the
// keep-map through which a refresh hands unchanged turned images back.
#include "base/hashmap.h"
#include "model/folderscan.h"
#include "model/imagemodel.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// Frees the objects a refresh kept but the scan did not claim (files deleted or changed).
struct KeepMapLeftovers {
    TNEMap_StringToObject &map;
    ~KeepMapLeftovers()
    {
        TNEGenericIterator it(map);
        for (it.First(); !it.Eof(); it.Next())
            delete map.ValueAt(it);
    }
};

bool isTurned(const TNEImageObj &obj)
{
    return obj.Angle != 0 || obj.ClipMargin || obj.FlipClip;
}

// A name on disk for a log line: ASCII as it is, every other byte as \xNN (the name is not
// valid text, so it has no other faithful form).
QString escapedName(const QByteArray &name)
{
    QString text;
    for (const char c : name) {
        const auto byte = uchar(c);
        if (byte >= 0x20 && byte < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return text;
}

} // namespace

void TNEImageModel::reportScanProblems(const ScanProblems &problems)
{
    if (problems.FolderError != 0)
        scanError_ = qt_error_string(problems.FolderError);
    for (const QByteArray &name : problems.Unlisted) {
        const QString line = QStringLiteral("Not listed: \"%1%2\": the name is not valid in the system's encoding")
                                 .arg(folder_, escapedName(name));
        if (scanReport_)
            scanReport_(line);
        else
            qWarning("%s", qUtf8Printable(line));
    }
}

void TNEImageModel::scanFolder(TNEMap_StringToObject *keepMap)
{
    if (folder_.isEmpty())
        return;
    ScanProblems problems;
    const std::vector<FoundEntry> entries = ScanImageFolder(folder_, ScanExtensions(), &problems);
    reportScanProblems(problems);
    // The library order is that of inserting the entries one at a time, in scan order, after
    // their equals: the same as a stable sort of the scan order (after the images already
    // held, which precede new equals). Sorting once and loading the container in one step
    // avoids moving the array for every insertion.
    std::vector<Object *> all;
    all.reserve(size_t(Count()) + entries.size());
    for (int i = 0; i < Count(); ++i)
        all.push_back(items_.GetItem(i));
    try {
        for (const FoundEntry &entry : entries)
            all.push_back(imageFor(entry, keepMap));
        std::stable_sort(all.begin(), all.end(), [this](Object *a, Object *b) {
            return CompareImageObjs(*static_cast<TNEImageObj *>(a), *static_cast<TNEImageObj *>(b), sortOrder_) < 0;
        });
        items_.AssignSorted(all);
    } catch (...) {
        // Only the images of this scan are freed; the held ones stay in the container.
        std::vector<Object *> fresh;
        for (int i = 0; i < Count(); ++i)
            fresh.push_back(items_.GetItem(i));
        std::sort(fresh.begin(), fresh.end());
        for (Object *obj : all) {
            if (!std::binary_search(fresh.begin(), fresh.end(), obj))
                delete obj;
        }
        throw;
    }
}

TNEImageObj *TNEImageModel::imageFor(const FoundEntry &entry, TNEMap_StringToObject *keepMap)
{
    const QString &name = entry.Name; // as on disk: " a.png" and "a.png" are two files
    TNEImageObj *candidate = nullptr;
    if (keepMap != nullptr && keepMap->Count() > 0) {
        const QString key = folder_ + name;
        candidate = static_cast<TNEImageObj *>(keepMap->Get(key));
        if (candidate != nullptr)
            keepMap->Put(key, nullptr); // out of the map, not freed
    }
    if (candidate != nullptr &&
        (candidate->Attributes != entry.Attributes || candidate->FileDate != entry.Date || candidate->FileSize != entry.Size)) {
        delete candidate;
        candidate = nullptr;
    }
    if (candidate == nullptr)
        candidate = new TNEImageObj(name, entry.Attributes, entry.Size, entry.Date);
    return candidate;
}

void TNEImageModel::Refresh()
{
    TNEMap_StringToObject keep; // no release action: the map never frees
    KeepMapLeftovers leftovers{keep};
    {
        std::vector<Object *> rest;
        for (int i = 0; i < Count(); ++i) {
            TNEImageObj *obj = Item(i);
            const QString key = isTurned(*obj) ? folder_ + obj->FileName : QString();
            if (!key.isEmpty() && keep.Get(key) == nullptr)
                keep.Put(key, obj);
            else
                rest.push_back(obj);
        }
        // Take the kept images out without freeing them.
        struct Owning {
            TNEOrganizedContainer &items;
            ~Owning() { items.SetOwnsObjects(true); }
        } owning{items_};
        items_.SetOwnsObjects(false);
        items_.AssignSorted(std::move(rest));
    }
    const QString folder = folder_;
    Clear(); // frees the images not kept
    folder_ = folder;
    scanFolder(&keep);
}
