// Delimited lists: every item escaped and followed by ";" (the empty list is ""). The escape
// keeps + / 0-9 A-Z a-z and writes every other UTF-16 code unit as "=" and four upper-case hex
// digits, so items may hold any text, the delimiter included.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr QChar NEDelimiter = QLatin1Char(';');

QString EscapeItem(const QString &text);
// The inverse of EscapeItem; an "=" with fewer than four code units after it is dropped with
// the rest of the text.
QString UnescapeItem(const QString &text);
// list += EscapeItem(item) + ";".
void AppendItem(QString &list, const QString &item);
QString JoinItems(const QStringList &items);
// The item after position (start with 0); the empty text when there are no more items, so an
// empty item ends a reading loop. position is left on the item's ";".
QString NextItem(int &position, const QString &list);
// The position from which NextItem returns the first item equal to item (case-sensitive);
// when absent, a position from which NextItem returns nothing.
int ItemPosition(const QString &item, const QString &list);
// The item with the 0-based index, or the empty text.
QString ItemAt(int index, const QString &list);
