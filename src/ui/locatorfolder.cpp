/*
 * Turns typed or handed-over text into a folder, a mask and a name, reads the folder into entries,
 * and supplies the order and texts in which they are shown. Both path functions end in
 * splitFolder, so their Folder part carries no leading "/" and is read back with Root in front of
 * it. ReadLocatorFolder only puts folders before files; the finer order comes from calling
 * CompareLocatorEntries on its result. The mount point functions are separate from this path and
 * work on text alone. No call changes state that a later one sees.
 */
#include "ui/locatorfolder.h"

#include "base/assist.h"
#include "base/delimit.h"
#include "files/meta.h"
#include "model/attributes.h"
#include "model/folderscan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// unique_ptr runs its deleter only for a non-null pointer, so a failed opendir never reaches
// closedir.
struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int would lose it: two sizes
// 4294967296 bytes apart would look equal.
int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareColumn(int column, const LocatorEntry &a, const LocatorEntry &b)
{
    switch (column) {
    case 0: return sign(a.Name.toLower().compare(b.Name.toLower()));
    case 1: return CompareFloat(a.Time, b.Time);
    case 2: return sign(a.Size - b.Size);
    default: return CompareAttributeLetters(a.Attributes, b.Attributes);
    }
}

// Octal escapes of /proc/self/mounts ("\040" for a blank) back to their bytes.
QByteArray unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash. A shorter tail, text that is not
        // octal, or a value from 256 up is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The type must match exactly, and a type that is not in the table counts as a real file system.
bool isPseudoFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> pseudo = {
        "proc",        "sysfs",      "tmpfs",       "devtmpfs", "devpts",
        "cgroup",      "cgroup2",    "securityfs",  "pstore",   "debugfs",
        "tracefs",     "configfs",   "fusectl",     "mqueue",   "hugetlbfs",
        "bpf",         "autofs",     "binfmt_misc", "efivarfs", "ramfs",
        "rpc_pipefs",  "nsfs",       "selinuxfs",   "nfsd",     "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.lxcfs", "rootfs",
    };
    return pseudo.contains(type);
}

// An empty path gives currentDir itself, with its closing "/".
QString absoluteIn(const QString &path, const QString &currentDir)
{
    return path.startsWith(NEPathDelimiter) ? path : IncludeTrailingDelimiter(currentDir) + path;
}

// The text before the first ";", trimmed (all of it when there is none).
QString beforeSemicolon(const QString &text)
{
    // Without a ";" indexOf gives -1, and left() with a negative count returns the whole text.
    return text.left(text.indexOf(QLatin1Char(';'))).trimmed();
}

// An absolute folder path split into the locator's root and folder; an empty mask lists all.
LocatorPath splitFolder(const QString &dir, const QString &mask, const QString &name)
{
    // cleanPath works on the text only: "/home/u/../v/" becomes "/home/v". It also drops the
    // closing "/", which therefore has to be put back before the leading one is cut off as Root.
    const QString full = IncludeTrailingDelimiter(QDir::cleanPath(dir));
    return {QString(NEPathDelimiter), full.mid(1), mask.isEmpty() ? QStringLiteral("*.*") : mask,
            name};
}

// dir (absolute, ending in "/") with mask; a mask that names a folder of dir is that folder
// (a folder typed without its last "/").
LocatorPath folderAndMask(const QString &dir, const QString &mask)
{
    // The folder test comes before any use as a pattern, so a folder really called "a*b" is
    // entered and not matched.
    if (!mask.isEmpty() && QFileInfo(dir + mask).isDir())
        return splitFolder(dir + mask, QString(), QString());
    return splitFolder(dir, mask, QString());
}

} // namespace

bool LocatorEntry::IsFolder() const
{
    return (Attributes & faDirectory) != 0;
}

LocatorPath LocatorFolderPath(const QString &folder, const QString &mask, const QString &currentDir)
{
    return splitFolder(absoluteIn(folder, currentDir), mask, QString());
}

LocatorPath ParseLocatorPath(const QString &text, const QString &currentDir)
{
    const QString s = text.trimmed();
    if (!s.isEmpty()) {
        const QString whole = absoluteIn(s, currentDir);
        const QFileInfo info(whole);
        if (info.isDir())
            return splitFolder(whole, QString(), QString());
        // The mask is left empty so that the whole folder is listed, whatever the file's name, and
        // the file can be focused. The path is absolute here, so a "/" is always found.
        if (info.exists()) {
            const qsizetype slash = whole.lastIndexOf(NEPathDelimiter);
            return splitFolder(whole.left(slash + 1), QString(), whole.mid(slash + 1));
        }
    }
    // Without a "/" the index is -1, so left(0) is empty and mid(0) is the whole text: "*.png"
    // typed while "/home/u/" is shown lists that folder with "*.png".
    const qsizetype slash = s.lastIndexOf(NEPathDelimiter);
    const QString dir = absoluteIn(s.left(slash + 1), currentDir);
    if (QFileInfo(dir).isDir())
        return folderAndMask(dir, beforeSemicolon(s.mid(slash + 1)));
    const QString kept = beforeSemicolon(s);
    const qsizetype keptSlash = kept.lastIndexOf(NEPathDelimiter);
    return folderAndMask(absoluteIn(kept.left(keptSlash + 1), currentDir), kept.mid(keptSlash + 1));
}

bool MaskMatches(const QString &mask, const QString &name)
{
    // Taken literally, "*.*" would demand a dot and miss a name such as "README".
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    const QString m = mask.toLower(), n = name.toLower();
    // Greedy match with one back-track point: the last "*" seen.
    qsizetype p = 0, i = 0, star = -1, resume = 0;
    while (i < n.size()) {
        if (p < m.size() && m[p] == QLatin1Char('*')) {
            star = p++;
            resume = i;
        } else if (p < m.size() && (m[p] == QLatin1Char('?') || m[p] == n[i])) {
            ++p;
            ++i;
        } else if (star >= 0) {
            // The last star takes one more character and the rest of the mask is tried again. For
            // "a*b" and "axbyb" it takes "x", then "xb", then "xby", where the final "b" fits.
            p = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may stand for nothing, can be left in the mask; a
    // remaining "?" or letter means no match.
    while (p < m.size() && m[p] == QLatin1Char('*'))
        ++p;
    return p == m.size();
}

std::vector<LocatorEntry> ReadLocatorFolder(const QString &folder, const QString &mask)
{
    std::vector<LocatorEntry> folders, files;
    std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return folders;
    // The descriptor belongs to the directory stream and is closed with it, so it must not be
    // closed here or used after dir is gone.
    const int dirFd = dirfd(dir.get());
    const AttributeReader reader(OnReadOnlyFileSystem(dirFd));
    // readdir returns null at the end and on an error alike, so a failure halfway keeps the
    // entries read so far.
    while (const dirent *found = readdir(dir.get())) {
        struct stat st;
        QString name;
        // One entry that cannot be examined or named is skipped without ending the listing.
        if (!StatFolderEntry(dirFd, found->d_name, st) || !NameFromNative(found->d_name, name))
            continue;
        // The mask applies to files only, and the leading dot hides only folders: a file such as
        // ".profile" is listed when the mask matches it.
        const bool isFolder = S_ISDIR(st.st_mode);
        // "." and ".." are among the folders left out.
        if (isFolder ? name.startsWith(QLatin1Char('.')) : !MaskMatches(mask, name))
            continue;
        LocatorEntry entry{name, reader.Attributes(st, found->d_name),
                           isFolder ? 0 : qint64(st.st_size), SearchRecDate(st)};
        (isFolder ? folders : files).push_back(std::move(entry));
    }
    folders.insert(folders.end(), std::make_move_iterator(files.begin()),
                   std::make_move_iterator(files.end()));
    return folders;
}

int CompareLocatorEntries(const LocatorEntry &a, const LocatorEntry &b, int sortKey)
{
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder() ? -1 : 1;
    // Folders skip the chosen column and go straight to the fixed order below, so a descending key
    // does not reverse them.
    if (!a.IsFolder()) {
        // Key 4 is column 2 with direction 0, size descending: for 10 and 20 bytes the column
        // gives -1, which is turned into 1, so the larger file comes first.
        const int result = compareColumn((sortKey >> 1) & 3, a, b);
        if (result != 0)
            return (sortKey & 1) ? result : -result;
    }
    // Ties are settled in ascending order even under a descending key.
    for (int column = 0; column < 4; ++column)
        if (const int result = compareColumn(column, a, b))
            return result;
    return sign(a.Name.compare(b.Name));
}

QString LowerExtension(const QString &name)
{
    return ExtractFileExt(name).mid(1).toLower();
}

bool HasAcceptedExtension(const QString &name, const QString &extensions)
{
    if (extensions.isEmpty())
        return true;
    const QString extension = LowerExtension(name);
    return !extension.isEmpty() && ItemPosition(extension, extensions) >= 0;
}

bool IsAcceptableFileName(const QString &name, const QString &extensions)
{
    // Unlike HasAcceptedExtension, this has no early way out for an empty list. A name like ".JPG"
    // is refused below because in lower case it is nothing but the dot and extension.
    const QString extension = LowerExtension(name);
    return !extension.isEmpty() && ItemPosition(extension, extensions) >= 0 &&
           name.toLower() != QLatin1Char('.') + extension && IsValidNameText(name);
}

QString EntryTimeText(TDateTime time)
{
    if (time == 0)
        return QString();
    const QDateTime local = FromDateTime(time);
    if (!local.isValid())
        return QString();
    const QLocale locale = QLocale::system();
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    // A time of exactly midnight is shown as the date alone.
    if (local.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(local.time(), LongTimeFormat(locale));
    return text;
}

QString EntrySizeText(const LocatorEntry &entry)
{
    return FormatThousands(entry.IsFolder() ? 0 : entry.Size);
}

std::vector<MountPoint> RealMountPoints(const QByteArray &mountsText)
{
    // The root is entered in advance without a device, which puts it first; its own line fills the
    // device in later.
    std::vector<MountPoint> mounts{{QStringLiteral("/"), QString()}};
    for (const QByteArray &line : mountsText.split('\n')) {
        // Blanks inside a path are still escaped here, so splitting must come before unescaping.
        // The empty piece after the last line break falls out through the field count.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3 || isPseudoFileSystem(fields[2]))
            continue;
        const QString path = QFile::decodeName(unescapeMountField(fields[1]));
        const QString device = QFile::decodeName(unescapeMountField(fields[0]));
        if (!path.startsWith(NEPathDelimiter))
            continue;
        // A path seen before gets no second entry, and its device is set only while empty, so the
        // first device named for a path stays.
        auto same = std::find_if(mounts.begin(), mounts.end(),
                                 [&](const MountPoint &m) { return m.Path == path; });
        if (same == mounts.end())
            mounts.push_back({path, device});
        else if (same->Device.isEmpty())
            same->Device = device;
    }
    return mounts;
}

QString MountPointText(const MountPoint &mount)
{
    // "/dev/sdb1" and "server:/export" are shown behind the path; a bare name such as "tank" is
    // not.
    const bool tells =
        mount.Device.startsWith(NEPathDelimiter) || mount.Device.contains(QLatin1Char(':'));
    return tells ? mount.Path + QLatin1Char(' ') + mount.Device : mount.Path;
}
