// What the library browser shows of an image, as plain data: the order of its list, the
// texts of a list row and the rows of the details table. No widgets here, so the rules are
// tested as tables.
#pragma once

#include "base/datetime.h"
#include "files/formats.h"
#include "model/sortorder.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

// The browser's list columns; the sort order byte is 2 x column + direction.
enum BrowserColumn : int { bcName = 0, bcDate = 1, bcSize = 2, bcAttributes = 3 };
inline constexpr int BrowserColumnCount = 4;

// The list's sort state for a library order; orders beyond 7 show as date ascending.
struct BrowserSort {
    int Column = bcDate;
    quint8 Direction = 1; // 1 ascending, 0 descending
};
BrowserSort SortOfOrder(TNESortOrder order);
TNESortOrder OrderOfSort(const BrowserSort &sort);

// a against b in the list: by the sort column, negated when descending; a tie is broken,
// always ascending, by lower-cased name, date, size and attribute letters. Negative, 0 or
// positive.
int CompareBrowserRecords(const TNEImageAttr &a, const TNEImageAttr &b, const BrowserSort &sort);

// The locale's formats of the list texts, looked up once for a whole list.
struct BrowserTextFormats {
    BrowserTextFormats(const QLocale &locale = QLocale::system());
    QLocale Locale;
    TDatePattern ShortDate;
    TDatePattern LongTime;
    QString Separator;
};

// A file date as the list shows it: the short date, and the long time unless it is exactly
// midnight.
QString BrowserDateText(TDateTime date, const BrowserTextFormats &formats = {});

// The texts of the list row of an image: name, date, size with thousands separators and the
// attribute letters.
QStringList BrowserRowTexts(const TNEImageAttr &attr, const BrowserTextFormats &formats = {});

// The details table of an image whose loaded picture is width x height: rows of label, value
// and unit. Width, height, 24-bit data size and file size always; the compression when the
// file is smaller than its data; the rotation when there is one; camera date and time when
// the file carries a camera date.
QVector<QStringList> BrowserDetailRows(const TNEImageAttr &attr, int width, int height,
                                       const QLocale &locale = QLocale::system());
