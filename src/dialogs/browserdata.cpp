/*
 * Turns image records into what the browser displays: a sort state, a comparison, row texts and
 * detail rows. The comparison works column by column through one helper, used first for the chosen
 * column and then for breaking ties. Formats that depend on the locale are prepared once and
 * passed in, so a long list does not look them up for each row.
 */
#include "dialogs/browserdata.h"

#include "base/assist.h"
#include "model/attributes.h"

#include <QDateTime>

namespace {

template <typename T>
int sign(T a, T b)
{
    // Compares rather than subtracts, since a difference of two large sizes could overflow.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNames(const TNEImageAttr &a, const TNEImageAttr &b)
{
    // Lower-cased as the locale does it, then by code unit.
    return sign(a.FileName.toLower().compare(b.FileName.toLower(), Qt::CaseSensitive), 0);
}

int compareColumn(const TNEImageAttr &a, const TNEImageAttr &b, int column)
{
    switch (column) {
    case bcName: return compareNames(a, b);
    case bcDate: return CompareFloat(a.FileDate, b.FileDate);
    case bcSize: return sign(a.FileSize, b.FileSize);
    case bcAttributes: return CompareAttributeLetters(a.Attributes, b.Attributes);
    // An unknown column counts as a tie, which leaves the decision to the tie-breaking columns.
    default: return 0;
    }
}

QString decimal2(double value, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', 2);
}

} // namespace

BrowserSort SortOfOrder(TNESortOrder order)
{
    if (order > soAttributesAscending)
        order = soDateAscending;
    // Order 5, for example, gives column 2 and direction 1: size, ascending.
    return BrowserSort{order / 2, quint8(order % 2)};
}

TNESortOrder OrderOfSort(const BrowserSort &sort)
{
    return TNESortOrder(2 * sort.Column + (sort.Direction ? 1 : 0));
}

int CompareBrowserRecords(const TNEImageAttr &a, const TNEImageAttr &b, const BrowserSort &sort)
{
    int result = compareColumn(a, b, sort.Column);
    // Negated before the tie-break loop, so that the loop's result keeps its ascending sense.
    if (sort.Direction == 0)
        result = -result;
    // The sort column is compared again here, but it has already tied and gives 0 once more.
    for (int column = bcName; result == 0 && column < BrowserColumnCount; ++column)
        result = compareColumn(a, b, column);
    return result;
}

BrowserTextFormats::BrowserTextFormats(const QLocale &locale)
    : Locale(locale), ShortDate(locale, locale.dateFormat(QLocale::ShortFormat), TDatePattern::Date),
      LongTime(locale, LongTimeFormat(locale), TDatePattern::Time), Separator(locale.groupSeparator())
{
}

QString BrowserDateText(TDateTime date, const BrowserTextFormats &formats)
{
    QDate day;
    QTime time;
    DecodeDateTime(date, day, time);
    QString text;
    text.reserve(32);
    formats.ShortDate.AppendTo(text, day);
    if (time != QTime(0, 0)) {
        text += u' ';
        formats.LongTime.AppendTo(text, time);
    }
    return text;
}

QStringList BrowserRowTexts(const TNEImageAttr &attr, const BrowserTextFormats &formats)
{
    return {attr.FileName, BrowserDateText(attr.FileDate, formats), FormatThousands(attr.FileSize, formats.Separator),
            AttributeLetters(attr.Attributes)};
}

QVector<QStringList> BrowserDetailRows(const TNEImageAttr &attr, int width, int height, const QLocale &locale)
{
    const QString separator = locale.groupSeparator();
    // Widened before multiplying: 30000 x 30000 x 3 is 2,700,000,000, beyond a 32-bit int.
    const qint64 dataSize = qint64(width) * height * 3;
    QVector<QStringList> rows{
        {QStringLiteral("Width:"), QString::number(width), QStringLiteral("pixels")},
        {QStringLiteral("Height:"), QString::number(height), QStringLiteral("pixels")},
        {QStringLiteral("24-bit data size:"), FormatThousands(dataSize, separator), QStringLiteral("bytes")},
        {QStringLiteral("File size:"), FormatThousands(attr.FileSize, separator), QStringLiteral("bytes")},
    };
    // A 4000 x 3000 picture holds 36,000,000 bytes, so a file of 9,000,000 gives 0.75, shown as
    // 75.00 percent. An empty picture gives 0 and avoids the division.
    const double compression = dataSize > 0 ? 1.0 - double(attr.FileSize) / double(dataSize) : 0.0;
    if (compression > 0)
        rows.append({QStringLiteral("File compression:"), decimal2(compression * 100, locale), QStringLiteral("%")});
    if (attr.Angle != 0)
        rows.append({QStringLiteral("Rotation:"), decimal2(attr.Angle, locale), QStringLiteral("degrees")});
    // Zero or a negative value stands for no camera date, and both rows are left out.
    if (attr.CameraDate > 0) {
        const QDateTime taken = FromDateTime(attr.CameraDate);
        rows.append({QStringLiteral("Camera date:"), locale.toString(taken.date(), QLocale::ShortFormat), QString()});
        rows.append({QStringLiteral("Camera time:"), locale.toString(taken.time(), LongTimeFormat(locale)), QString()});
    }
    return rows;
}
