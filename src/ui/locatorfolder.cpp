#include "ui/locatorfolder.h"

#include "base/assist.h"
#include "base/delimit.h"
#include "files/meta.h"
#include "model/attributes.h"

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

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

bool statEntry(int dirFd, const char *name, struct stat &st)
{
    // A link counts as what it points to; a dangling one as itself.
    return fstatat(dirFd, name, &st, 0) == 0 || fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool readOnlyFileSystem(int dirFd)
{
    struct statvfs fs;
    return fstatvfs(dirFd, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

// The text of a name on disk; false when it does not encode back to the same bytes, so that
// the listed name would open no file.
bool nameOf(const char *native, QString &name)
{
    name = QFile::decodeName(native);
    return QFile::encodeName(name) == native;
}

int sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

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

bool isPseudoFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> pseudo = {
        "proc",     "sysfs",     "tmpfs",      "devtmpfs",    "devpts",   "cgroup",     "cgroup2",
        "securityfs", "pstore",  "debugfs",    "tracefs",     "configfs", "fusectl",    "mqueue",
        "hugetlbfs", "bpf",      "autofs",     "binfmt_misc", "efivarfs", "ramfs",      "rpc_pipefs",
        "nsfs",     "selinuxfs", "nfsd",       "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "rootfs",
    };
    return pseudo.contains(type);
}

} // namespace

bool LocatorEntry::IsFolder() const { return (Attributes & faDirectory) != 0; }

LocatorPath ParseLocatorPath(const QString &text, const QString &currentDir)
{
    QString s = text.trimmed();
    const qsizetype semicolon = s.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        s = s.left(semicolon).trimmed();
    if (s.isEmpty())
        s = QStringLiteral("*.*");
    const qsizetype slash = s.lastIndexOf(NEPathDelimiter);
    QString dir = s.left(slash + 1);
    QString mask = s.mid(slash + 1);
    // A relative folder (or none) is below the current one.
    if (!dir.startsWith(NEPathDelimiter))
        dir = IncludeTrailingDelimiter(currentDir) + dir;
    if (QFileInfo(dir + mask).isDir()) {
        if (!mask.isEmpty())
            dir += mask + NEPathDelimiter;
        mask = QStringLiteral("*.*");
    }
    const QString full = IncludeTrailingDelimiter(QDir::cleanPath(dir));
    return {QString(NEPathDelimiter), full.mid(1), mask};
}

bool MaskMatches(const QString &mask, const QString &name)
{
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
            p = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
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
    const int dirFd = dirfd(dir.get());
    const AttributeReader reader(readOnlyFileSystem(dirFd));
    while (const dirent *found = readdir(dir.get())) {
        struct stat st;
        QString name;
        if (!statEntry(dirFd, found->d_name, st) || !nameOf(found->d_name, name))
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        // "." and ".." are among the folders left out.
        if (isFolder ? name.startsWith(QLatin1Char('.')) : !MaskMatches(mask, name))
            continue;
        LocatorEntry entry{name, reader.Attributes(st, found->d_name), isFolder ? 0 : qint64(st.st_size),
                           SearchRecDate(st)};
        (isFolder ? folders : files).push_back(std::move(entry));
    }
    folders.insert(folders.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    return folders;
}

int CompareLocatorEntries(const LocatorEntry &a, const LocatorEntry &b, int sortKey)
{
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder() ? -1 : 1;
    if (!a.IsFolder()) {
        const int result = compareColumn((sortKey >> 1) & 3, a, b);
        if (result != 0)
            return (sortKey & 1) ? result : -result;
    }
    for (int column = 0; column < 4; ++column)
        if (const int result = compareColumn(column, a, b))
            return result;
    return sign(a.Name.compare(b.Name));
}

QString LowerExtension(const QString &name) { return ExtractFileExt(name).mid(1).toLower(); }

bool HasAcceptedExtension(const QString &name, const QString &extensions)
{
    if (extensions.isEmpty())
        return true;
    const QString extension = LowerExtension(name);
    return !extension.isEmpty() && ItemPosition(extension, extensions) >= 0;
}

bool IsAcceptableFileName(const QString &name, const QString &extensions)
{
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
    if (local.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(local.time(), LongTimeFormat(locale));
    return text;
}

QString EntrySizeText(const LocatorEntry &entry) { return FormatThousands(entry.IsFolder() ? 0 : entry.Size); }

std::vector<MountPoint> RealMountPoints(const QByteArray &mountsText)
{
    std::vector<MountPoint> mounts{{QStringLiteral("/"), QString()}};
    for (const QByteArray &line : mountsText.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3 || isPseudoFileSystem(fields[2]))
            continue;
        const QString path = QFile::decodeName(unescapeMountField(fields[1]));
        const QString device = QFile::decodeName(unescapeMountField(fields[0]));
        if (!path.startsWith(NEPathDelimiter))
            continue;
        auto same = std::find_if(mounts.begin(), mounts.end(), [&](const MountPoint &m) { return m.Path == path; });
        if (same == mounts.end())
            mounts.push_back({path, device});
        else if (same->Device.isEmpty())
            same->Device = device;
    }
    return mounts;
}

QString MountPointText(const MountPoint &mount)
{
    const bool tells = mount.Device.startsWith(NEPathDelimiter) || mount.Device.contains(QLatin1Char(':'));
    return tells ? mount.Path + QLatin1Char(' ') + mount.Device : mount.Path;
}
