// The folder search of the image library: one pass over a folder, keeping the entries whose
// names end in one of the image extensions.
#pragma once

#include "base/datetime.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// One entry of the folder as the search reports it.
struct TNEFoundEntry {
    QString Name;        // as found (not trimmed)
    int32_t Attributes;  // faReadOnly, faHidden, faSystem, faDirectory
    qint64 Size;
    TDateTime Date;      // last-write time, local
};

// Every entry of folder (files, folders and anything else, hidden ones included) whose name
// ends in "." and one of extensions, compared ignoring case, in the order of one search per
// extension: extensions in list order, and within one extension the order of the folder.
// Names are data: no character of them is a pattern. An entry that vanishes while the folder
// is read is left out; a folder that cannot be read gives nothing.
std::vector<TNEFoundEntry> ScanImageFolder(const QString &folder, const QStringList &extensions);

// The extensions of the format table, in the order the library scans them.
QStringList ScanExtensions();
