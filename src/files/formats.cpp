#include "files/formats.h"

#include "base/hashmap.h"

#include <QFileInfo>
#include <array>
#include <utility>
#include <vector>

namespace {

// The table with a snapshot of its entries in iteration order. Walking the map itself
// registers an iterator with it, which is not safe from several threads; the snapshot is
// taken once, while only one thread exists, and read-only afterwards.
struct ExtensionTable {
    TNEMap_StringToInteger map;
    std::vector<std::pair<QString, int>> entries; // iteration order, keys lower-cased

    ExtensionTable()
    {
        static const std::pair<const char *, int> kEntries[] = {
            {"avi", ifVideo}, {"bmp", ifBitmap}, {"dib", ifBitmap}, {"jfif", ifJpeg},
            {"jpe", ifJpeg},  {"jpeg", ifJpeg},  {"jpg", ifJpeg},   {"png", ifPng},
        };
        for (const auto &[key, value] : kEntries)
            map.Put(QString::fromLatin1(key), value);
        TNEGenericIterator it(map);
        for (it.First(); !it.Eof(); it.Next())
            entries.emplace_back(map.KeyAt(it).toLower(), map.ValueAt(it));
    }
};

ExtensionTable &table()
{
    static ExtensionTable instance; // thread-safe initialisation
    return instance;
}

// The extension of a name: from the last "." after the last "/" to the end, without the dot.
QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash)
        return QString();
    return fileName.mid(dot + 1);
}

} // namespace

TNEMap_StringToInteger &ImageExtensions()
{
    return table().map;
}

TNEImageFormat FormatOfFile(const QString &fileName)
{
    const QString ext = extensionOf(fileName).toLower();
    if (ext.isEmpty())
        return ifNone;
    for (const auto &[key, value] : table().entries)
        if (key == ext)
            return TNEImageFormat(value);
    return ifNone;
}

QString FormatExtension(TNEImageFormat format)
{
    switch (format) {
    case ifVideo:
        return QStringLiteral("avi");
    case ifBitmap:
        return QStringLiteral("bmp");
    case ifJpeg:
        return QStringLiteral("jpg");
    case ifPng:
        return QStringLiteral("png");
    default:
        return QString();
    }
}

QString SavedFileName(const QString &fileName, TNEImageFormat format)
{
    if (format != ifBitmap && format != ifJpeg && format != ifPng)
        return fileName;
    const QString ext = QLatin1Char('.') + FormatExtension(format);
    const qsizetype nameStart = fileName.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) // no extension
        return fileName + ext;
    if (fileName.mid(dot).toLower() == ext)
        return fileName;
    return fileName.left(dot) + ext;
}

QString ImageExtensionList()
{
    // Lower-case letters pass the list escaping unchanged, so each key is written as it is.
    QString list;
    for (const auto &entry : table().entries)
        list += entry.first + QLatin1Char(';');
    return list;
}

const TNEImageAttr &EmptyImageAttr()
{
    static const TNEImageAttr empty;
    return empty;
}

bool IsEmptyImageAttr(const TNEImageAttr &attr)
{
    return SameImageAttr(attr, EmptyImageAttr());
}

bool SameImageAttr(const TNEImageAttr &a, const TNEImageAttr &b)
{
    // Doubles compare by value, so an angle of 0.0 equals -0.0.
    return a.Attributes == b.Attributes && a.FileDate == b.FileDate && a.FileSize == b.FileSize &&
           a.Format == b.Format && a.Angle == b.Angle && a.ClipMargin == b.ClipMargin &&
           a.FlipClip == b.FlipClip && a.FileName.toLower() == b.FileName.toLower();
}
