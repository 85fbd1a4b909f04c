// The folder search of the image library: one pass over a folder, keeping the entries whose
// names end in one of the image extensions.
#pragma once

#include "base/datetime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <sys/stat.h>
#include <vector>

// One entry of the folder as the search reports it.
struct FoundEntry {
    QString Name;        // as found (not trimmed)
    int32_t Attributes;  // faReadOnly, faHidden, faSystem, faDirectory
    qint64 Size;
    TDateTime Date;      // last-write time, local
};

// What a scan could not list.
struct ScanProblems {
    int FolderError = 0;               // errno when the folder could not be read; 0 when it was
    std::vector<QByteArray> Unlisted;  // names (as bytes on disk) that have no text form opening them again
};

// Every entry of folder (files, folders and anything else, hidden ones included) whose name
// ends in "." and one of extensions, compared ignoring case, in the order of one search per
// extension: extensions in list order, and within one extension the order of the folder.
// Names are data: no character of them is a pattern, and they are kept exactly as on disk.
// An entry that vanishes while the folder is read is left out, and so is one whose name does
// not survive the way back from text to the file system (bytes that are not valid in the
// system's encoding): listed, it could not be opened. A folder that cannot be read gives
// nothing. When problems is given, it tells both.
std::vector<FoundEntry> ScanImageFolder(const QString &folder, const QStringList &extensions,
                                           ScanProblems *problems = nullptr);

// The extensions of the format table, in the order the library scans them.
QStringList ScanExtensions();

// Helpers of every folder listing (the library's scan and the folder locator):
// The status of the entry name of the open folder dirFd; a link counts as what it points to,
// a dangling one as itself. False when the entry is gone.
bool StatFolderEntry(int dirFd, const char *name, struct stat &st);
// The folder dirFd lies on a file system mounted read-only.
bool OnReadOnlyFileSystem(int dirFd);
// The text of a name on disk; false when it does not encode back to the same bytes, so that
// the listed name would open no file.
bool NameFromNative(const char *native, QString &name);
