/*
 * Lists a folder's image files in a single directory pass, yet returns them grouped by extension.
 * ScanImageFolder turns the extensions into lower-case suffixes, matches each raw name against
 * them, and stats and decodes only the names that match. Entries gather in one bucket per
 * extension, and the buckets are joined at the end. File names stay raw bytes for matching and
 * status calls; text is made only for the result.
 */
#include "model/folderscan.h"

#include "base/delimit.h"
#include "files/formats.h"
#include "files/meta.h"
#include "model/attributes.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// ".ext" of each extension, lower-case ASCII bytes; the extensions of the table are ASCII,
// so a name matches exactly when its last bytes equal one of them ignoring ASCII case.
std::vector<std::string> dotSuffixes(const QStringList &extensions)
{
    // Kept parallel to extensions: position i here is the bucket number in ScanImageFolder.
    std::vector<std::string> suffixes;
    for (const QString &e : extensions) {
        std::string suffix(1, '.');
        suffix += e.toLower().toStdString();
        suffixes.push_back(std::move(suffix));
    }
    return suffixes;
}

bool endsWithIgnoringCase(const char *name, size_t length, const std::string &suffix)
{
    // A shorter name would put tail before the start of the buffer: "png" has 3 bytes, ".png" has
    // 4.
    if (length < suffix.size())
        return false;
    const char *tail = name + length - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// Index of the extension name ends with, or -1.
int matchExtension(const char *name, const std::vector<std::string> &suffixes)
{
    const size_t length = std::strlen(name);
    // The first match wins, so an extension listed twice leaves its second bucket empty.
    for (size_t i = 0; i < suffixes.size(); ++i) {
        if (endsWithIgnoringCase(name, length, suffixes[i]))
            return int(i);
    }
    return -1;
}

} // namespace

std::vector<FoundEntry> ScanImageFolder(const QString &folder, const QStringList &extensions,
                                           ScanProblems *problems)
{
    ScanProblems ignored;
    ScanProblems &report = problems ? *problems : ignored;
    // Cleared before the early returns, so a reused record never shows an earlier scan's problems.
    report = ScanProblems();
    std::vector<FoundEntry> found;
    if (folder.isEmpty() || extensions.isEmpty())
        return found;
    std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir) {
        report.FolderError = errno;
        return found;
    }
    // Owned by dir and closed with it; it must not be closed separately.
    const int dirFd = dirfd(dir.get());
    const AttributeReader reader(OnReadOnlyFileSystem(dirFd));
    const std::vector<std::string> suffixes = dotSuffixes(extensions);
    // With jpg, png and a folder read as b.png, a.jpg, c.png, the buckets give a.jpg, b.png,
    // c.png.
    std::vector<std::vector<FoundEntry>> byExtension(suffixes.size());
    while (const dirent *entry = readdir(dir.get())) {
        const int index = matchExtension(entry->d_name, suffixes);
        struct stat st;
        if (index < 0 || !StatFolderEntry(dirFd, entry->d_name, st))
            continue;
        QString name;
        if (!NameFromNative(entry->d_name, name)) {
            report.Unlisted.emplace_back(entry->d_name);
            continue;
        }
        byExtension[size_t(index)].push_back({name, reader.Attributes(st, entry->d_name), qint64(st.st_size),
                                              SearchRecDate(st)});
    }
    size_t total = 0;
    for (const auto &group : byExtension)
        total += group.size();
    found.reserve(total);
    for (auto &group : byExtension)
        std::move(group.begin(), group.end(), std::back_inserter(found));
    return found;
}

QStringList ScanExtensions()
{
    const QString list = ImageExtensionList();
    QStringList extensions;
    int position = 0;
    for (QString e = NextItem(position, list); !e.isEmpty(); e = NextItem(position, list))
        extensions << e;
    return extensions;
}

bool StatFolderEntry(int dirFd, const char *name, struct stat &st)
{
    // The second call catches a dangling link, whose target the first cannot find. When both fail,
    // st holds nothing usable.
    return fstatat(dirFd, name, &st, 0) == 0 || fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool OnReadOnlyFileSystem(int dirFd)
{
    struct statvfs fs;
    // A failed query counts as writable.
    return fstatvfs(dirFd, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

bool NameFromNative(const char *native, QString &name)
{
    name = QFile::decodeName(native);
    return QFile::encodeName(name) == native;
}
