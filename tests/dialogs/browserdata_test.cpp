// The browser's list order with its tie-break and the rows of its details table, as data.
#include "dialogs/browserdata.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TNEImageAttr record(const char *name, TDateTime date, qint64 size, int32_t attributes = 0)
{
    TNEImageAttr attr;
    attr.FileName = QString::fromUtf8(name);
    attr.FileDate = date;
    attr.FileSize = size;
    attr.Attributes = attributes;
    attr.Format = ifJpeg;
    return attr;
}

QStringList sortedNames(std::vector<TNEImageAttr> records, TNESortOrder order)
{
    const BrowserSort sort = SortOfOrder(order);
    std::sort(records.begin(), records.end(), [&](const TNEImageAttr &a, const TNEImageAttr &b) {
        return CompareBrowserRecords(a, b, sort) < 0;
    });
    QStringList names;
    for (const TNEImageAttr &r : records)
        names << r.FileName;
    return names;
}

TEST(BrowserOrder, EveryColumnBothWaysWithTiesAlwaysAscending)
{
    // Ties: b and A share a date; A and d share a size; "A.jpg" and "a.jpg" differ only in case
    // (tied on the name, then broken by date); c and the hidden ".e" have the same attribute
    // letters as nobody else.
    const std::vector<TNEImageAttr> records = {
        record("b.jpg", 100.5, 300),        record("A.jpg", 100.5, 100), record("c.jpg", 90.0, 200, 1),
        record("d.png", 120.25, 100),       record("a.jpg", 130.0, 50),  record(".e.jpg", 130.0, 50, 2),
    };
    struct Case {
        TNESortOrder order;
        QStringList names;
    };
    const Case cases[] = {
        {soNameAscending, {".e.jpg", "A.jpg", "a.jpg", "b.jpg", "c.jpg", "d.png"}},
        // Descending by name; "A.jpg" and "a.jpg" tie and stay in date order.
        {soNameDescending, {"d.png", "c.jpg", "b.jpg", "A.jpg", "a.jpg", ".e.jpg"}},
        {soDateAscending, {"c.jpg", "A.jpg", "b.jpg", "d.png", ".e.jpg", "a.jpg"}},
        // Descending by date, ties by name ascending: A before b, .e before a.
        {soDateDescending, {".e.jpg", "a.jpg", "d.png", "A.jpg", "b.jpg", "c.jpg"}},
        {soSizeAscending, {".e.jpg", "a.jpg", "A.jpg", "d.png", "c.jpg", "b.jpg"}},
        {soSizeDescending, {"b.jpg", "c.jpg", "A.jpg", "d.png", ".e.jpg", "a.jpg"}},
        // Letters "" < "H" < "R": the empty ones by name.
        {soAttributesAscending, {"A.jpg", "a.jpg", "b.jpg", "d.png", ".e.jpg", "c.jpg"}},
        {soAttributesDescending, {"c.jpg", ".e.jpg", "A.jpg", "a.jpg", "b.jpg", "d.png"}},
        // Orders outside 0..7 show as date ascending.
        {200, {"c.jpg", "A.jpg", "b.jpg", "d.png", ".e.jpg", "a.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.order));
        // Joined, so that a failure prints the names.
        EXPECT_EQ(sortedNames(records, c.order).join(u' ').toStdString(), c.names.join(u' ').toStdString());
    }
}

TEST(BrowserOrder, SortStateAndOrderByteRoundTrip)
{
    for (int order = 0; order <= 7; ++order) {
        const BrowserSort sort = SortOfOrder(TNESortOrder(order));
        EXPECT_EQ(sort.Column, order / 2);
        EXPECT_EQ(sort.Direction, order % 2);
        EXPECT_EQ(OrderOfSort(sort), order);
    }
    EXPECT_EQ(OrderOfSort(SortOfOrder(8)), soDateAscending);
}

QStringList row(const char *label, const QString &value, const char *unit)
{
    return {QString::fromUtf8(label), value, QString::fromUtf8(unit)};
}

TEST(BrowserDetails, RowsAndWhenEachShows)
{
    const QLocale c = QLocale::c();
    TNEImageAttr jpeg = record("photo.jpg", 100, 102400);
    TNEImageAttr bitmap = record("plain.bmp", 100, 921654);
    bitmap.Format = ifBitmap;
    TNEImageAttr turned = jpeg;
    turned.Angle = -45.5;
    TNEImageAttr dated = jpeg;
    TryEncodeDateTime(2021, 5, 4, 13, 14, 15, 0, dated.CameraDate);
    const QStringList width = row("Width:", "640", "pixels"), height = row("Height:", "480", "pixels");
    const QStringList data = row("24-bit data size:", "921,600", "bytes");
    struct Case {
        const char *name;
        TNEImageAttr attr;
        QVector<QStringList> rows;
    };
    const Case cases[] = {
        {"compressed", jpeg,
         {width, height, data, row("File size:", "102,400", "bytes"), row("File compression:", "88.89", "%")}},
        // A file not smaller than its data shows no compression.
        {"uncompressed", bitmap, {width, height, data, row("File size:", "921,654", "bytes")}},
        {"rotation", turned,
         {width, height, data, row("File size:", "102,400", "bytes"), row("File compression:", "88.89", "%"),
          row("Rotation:", "-45.50", "degrees")}},
        {"cameraDate", dated,
         {width, height, data, row("File size:", "102,400", "bytes"), row("File compression:", "88.89", "%"),
          row("Camera date:", c.toString(QDate(2021, 5, 4), QLocale::ShortFormat), ""),
          row("Camera time:", "13:14:15", "")}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(BrowserDetailRows(k.attr, 640, 480, c), k.rows);
    }
}

TEST(BrowserDetails, EmptyPictureHasNoCompressionRow)
{
    const QVector<QStringList> rows = BrowserDetailRows(record("x.jpg", 1, 10), 0, 0, QLocale::c());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2][1], QStringLiteral("0"));
}

TEST(BrowserRow, DateShowsTheTimeUnlessMidnight)
{
    const QLocale c = QLocale::c();
    TDateTime midnight = 0, afternoon = 0;
    TryEncodeDateTime(2020, 2, 29, 0, 0, 0, 0, midnight);
    TryEncodeDateTime(2020, 2, 29, 15, 4, 5, 0, afternoon);
    const QString day = c.toString(QDate(2020, 2, 29), QLocale::ShortFormat);
    EXPECT_EQ(BrowserDateText(midnight, c), day);
    EXPECT_EQ(BrowserDateText(afternoon, c), day + " 15:04:05");
    EXPECT_EQ(BrowserRowTexts(record(".x.png", midnight, 1234567, 3), c),
              (QStringList{".x.png", day, "1,234,567", "HR"}));
}

} // namespace
