// The name a saved picture proposes: the source's name with a version counter that no entry of
// the target folder uses yet ("photo.jpg" -> "photo_v001", "photo_v007.jpg" -> "photo_v008").
#pragma once

#include <QString>
#include <QStringList>

// fileName without its folder part and without its extension (a dot at the very start is part
// of the name: ".profile" stays ".profile").
QString NameWithoutExtension(const QString &fileName);

// The versioned name (no extension) of fileName that no entry of entries begins with. A name
// ending in "_v" or "_V" and a decimal counter (a 32-bit value) counts on from that counter,
// zero-padded to three digits; any other name gets "_v" and counts from 1. Entries are
// compared literally: case matters and "*", "?", "[" are plain characters.
QString VersionedName(const QString &fileName, const QStringList &entries);

// The same against every entry of folder (files, folders, hidden entries, anything).
QString VersionedNameIn(const QString &fileName, const QString &folder);

// Every entry name of folder but "." and ".."; empty when it cannot be read.
QStringList FolderEntryNames(const QString &folder);
