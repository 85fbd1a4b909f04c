#include "dialogs/versionedname.h"

#include <QDir>

#include <climits>

namespace {

// The counter a name already carries: base ends in the "v" or "V" after the last "_", and the
// digits after it run to the end of the name; false when the name carries none.
bool SplitCounter(const QString &name, QString &base, qint64 &counter)
{
    const qsizetype bar = name.lastIndexOf(u'_');
    if (bar < 0 || bar + 2 >= name.size())
        return false;
    const QChar v = name.at(bar + 1);
    if (v != u'v' && v != u'V')
        return false;
    const QString digits = name.mid(bar + 2);
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    const int n = digits.toInt(&ok); // at most INT_MAX: "a valid 32-bit integer"
    if (!ok)
        return false;
    base = name.left(bar + 2);
    counter = n;
    return true;
}

bool AnyBeginsWith(const QStringList &entries, const QString &prefix)
{
    for (const QString &entry : entries)
        if (entry.startsWith(prefix, Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace

QString NameWithoutExtension(const QString &fileName)
{
    QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString VersionedName(const QString &fileName, const QStringList &entries)
{
    const QString name = NameWithoutExtension(fileName);
    QString base;
    qint64 counter = 0;
    if (!SplitCounter(name, base, counter)) {
        base = name + QStringLiteral("_v");
        counter = 0;
    }
    // Only the entries that begin with the base can take a candidate: look at those alone.
    QStringList near;
    for (const QString &entry : entries)
        if (entry.startsWith(base, Qt::CaseSensitive))
            near.append(entry);
    while (counter < INT_MAX) {
        ++counter;
        const QString candidate = base + QStringLiteral("%1").arg(counter, 3, 10, QChar(u'0'));
        if (!AnyBeginsWith(near, candidate))
            return candidate;
    }
    return name + QStringLiteral("_v001");
}

QStringList FolderEntryNames(const QString &folder)
{
    // Names are data: no name filter, so "*" or "[" in an entry is just a character.
    const QDir dir(folder);
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDir::Unsorted);
}

QString VersionedNameIn(const QString &fileName, const QString &folder)
{
    return VersionedName(fileName, FolderEntryNames(folder));
}
