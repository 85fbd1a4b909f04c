// The plain work of the folder locator: parsing what the user typed into root, folder and
// mask, reading a folder into entries, matching file masks, ordering entries, checking a file
// name, and the mount points offered instead of drives. No widgets here.
#pragma once

#include "base/datetime.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// One directory entry as the locator lists it.
struct LocatorEntry {
    QString Name; // exactly as on disk
    int32_t Attributes = 0; // faReadOnly, faHidden, faSystem, faDirectory
    qint64 Size = 0; // 0 for folders
    TDateTime Time = 0; // last-write time, local; 0 when unknown

    bool IsFolder() const;
};

// A path split the way the locator keeps it: Root is "/" (the only root), Folder the path
// below it ending with "/" (empty at the root), Mask the file mask of the listing. Name is the
// file that a typed path named, to be focused in the listing (empty when it named none).
struct LocatorPath {
    QString Root;
    QString Folder;
    QString Mask;
    QString Name;
};

// A folder the program hands over (a path as it is on disk, never read as typed text: ";",
// "*", "?", "[" and blanks in it are parts of names) with the mask to list it with ("*.*"
// when empty). A relative or empty folder is below currentDir.
LocatorPath LocatorFolderPath(const QString &folder, const QString &mask,
                              const QString &currentDir);

// Parses the text typed into the path edit; relative text is below currentDir (the folder on
// screen). Names are data first, patterns last:
// 1. A text that names an existing folder as a whole is that folder, mask "*.*"; one that
//    names an existing file is its folder, mask "*.*", with the file as Name. So "trip;paris",
//    "a*b" or "q?.jpg" typed in full are found as themselves.
// 2. Otherwise the part up to the last "/" is the folder and the rest the mask. When that
//    folder exists, a ";" in it is part of a name and only the mask is cut at its first ";"
//    ("/pics/trip;paris/*.jpg;*.png" lists trip;paris with "*.jpg").
// 3. Otherwise only the text before the first ";" counts ("a;b" keeps "a"), split as in 2.
// An empty mask is "*.*".
LocatorPath ParseLocatorPath(const QString &text, const QString &currentDir);

// True when name matches mask: "*" stands for any run of characters, "?" for one, every other
// character (including "[") only for itself, ignoring case. "*.*" and "*" match every name.
bool MaskMatches(const QString &mask, const QString &name);

// The entries of folder (ending with "/"): its sub-folders whose names do not begin with ".",
// then every other entry whose name matches mask. Names are kept exactly; a name that could not
// be opened again from its text is left out. A folder that cannot be read gives nothing.
std::vector<LocatorEntry> ReadLocatorFolder(const QString &folder, const QString &mask);

// Negative when a comes first under sortKey (2 x column + direction; columns 0 name, 1 time,
// 2 size, 3 attributes; direction 1 ascending): folders before files whatever the key; files
// by the key's column; folders, and files the key cannot tell apart, by name, time, size and
// attributes ascending. Names compare lower-cased; two names differing only in case, and
// otherwise equal, end up in the order of their exact spelling.
int CompareLocatorEntries(const LocatorEntry &a, const LocatorEntry &b, int sortKey);

// The lower-cased extension of name without its dot ("" when it has none).
QString LowerExtension(const QString &name);
// True when extensions (a delimited list of lower-case extensions without dot) is empty, or
// holds the lower-cased extension of name.
bool HasAcceptedExtension(const QString &name, const QString &extensions);
// A file name the locator can return: not empty, an extension from extensions (which must not
// be empty), more than the dot and extension alone, and none of / : < > ? \ |.
bool IsAcceptableFileName(const QString &name, const QString &extensions);

// The column texts of an entry.
QString EntryTimeText(TDateTime time);
QString EntrySizeText(const LocatorEntry &entry);

// A mounted real file system.
struct MountPoint {
    QString Path; // the mount point
    QString Device; // what is mounted there
};

// The mount points of real file systems in the text of /proc/self/mounts, "/" first (even
// when the text lacks it), each once, pseudo file systems (proc, sysfs, tmpfs, cgroup, ...)
// left out.
std::vector<MountPoint> RealMountPoints(const QByteArray &mountsText);
// The picker's text of a mount point: the path, then a blank and the device when the device
// is a device file or a network source.
QString MountPointText(const MountPoint &mount);
