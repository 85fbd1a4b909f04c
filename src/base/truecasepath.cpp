// TrueCasePath: restores the on-disk spelling of a path typed or passed on the command line.
// Each component is looked up in the folder built so far: kept when it exists as written,
// else replaced by an entry of that folder equal to it ignoring case (the smallest such name,
// so the choice does not depend on directory order), else kept as written. Names are compared
// as data; "*", "?" and "[" in a name are ordinary characters.
#include "base/assist.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

bool existsAsWritten(const QString &path, bool folderOnly)
{
    const QFileInfo info(path);
    if (folderOnly)
        return info.isDir();
    return info.exists() || info.isSymLink();
}

// The entry of folder (as prefix text, "" for the current folder) named like name ignoring case.
QString caseMatch(const QString &folder, const QString &name, bool folderOnly)
{
    const QString wanted = name.toLower();
    QString best;
    QDirIterator entries(folder.isEmpty() ? QStringLiteral(".") : folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString candidate = entries.fileName();
        if (candidate.toLower() != wanted)
            continue;
        if (folderOnly && !entries.fileInfo().isDir())
            continue;
        if (best.isNull() || candidate < best)
            best = candidate;
    }
    return best;
}

QString trueCaseComponent(const QString &folder, const QString &name, bool folderOnly)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    if (existsAsWritten(folder + name, folderOnly))
        return name;
    const QString found = caseMatch(folder, name, folderOnly);
    return found.isNull() ? name : found;
}

} // namespace

QString TrueCasePath(const QString &path)
{
    QString result;
    qsizetype start = 0;
    if (path.startsWith(NEPathDelimiter)) {
        result = NEPathDelimiter;
        start = 1;
    }
    // Every component that ends at a "/" names a folder.
    for (qsizetype end = path.indexOf(NEPathDelimiter, start); end >= 0; end = path.indexOf(NEPathDelimiter, start)) {
        result += trueCaseComponent(result, path.mid(start, end - start), true);
        result += NEPathDelimiter;
        start = end + 1;
    }
    // The last component, if any, may be a file or a folder.
    if (start < path.size())
        result += trueCaseComponent(result, path.mid(start), false);
    return result;
}
