/*
 * Checks how the date and rotation of a picture are read from EXIF data, how the date is written
 * back, and how file times map to the same date type. The reading tests build whole JPEG files in
 * memory, from the fixtures or tag by tag with Tiff(), and compare what ReadExif finds; the
 * writing tests compare the fixed block byte for byte and read it back. Expected dates come from
 * Date(), and ExpectSameDate allows for floating-point rounding. Tests that need files use a
 * temporary folder, and the time zone test changes TZ for the whole process and restores it.
 */
#include "files/meta.h"

#include "exiffixtures.h"
#include "files/imagehandler.h"
#include "files/pngcodec.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exiffixtures;

namespace {

// The parts are encoded by the library itself, and an impossible date is reported as a test
// failure instead of passing on as a silent zero.
TDateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, 0, v));
    return v;
}

// Dates are compared to the millisecond.
void ExpectSameDate(TDateTime expected, TDateTime actual)
{
    // A TDateTime counts days, and a day has 86,400,000 milliseconds, so the tolerance is half a
    // millisecond.
    EXPECT_NEAR(expected, actual, 0.5 / 86400000.0)
        << FromDateTime(expected).toString(Qt::ISODateWithMs).toStdString() << " vs "
        << FromDateTime(actual).toString(Qt::ISODateWithMs).toStdString();
}

// These are the 19 visible characters without a closing zero; tests that need the zero append it.
// The text stands for the same moment as Date(2009, 11, 9, 14, 5, 33).
const QByteArray kDateText = "2009:11:09 14:05:33";

// --- ReadExif: orientation ---------------------------------------------------------------

struct OrientationCase {
    int orientation;
    // In degrees, with a quarter turn to the left given as -90, not 270. Mirrored orientations
    // keep only their turn, so 2 gives 0 and 5 gives -90, and values outside 1 to 8 give 0.
    int rotation;
};

class ReadExifOrientation : public testing::TestWithParam<std::tuple<OrientationCase, bool>> {};

// Ten orientations in two byte orders make twenty tests.
TEST_P(ReadExifOrientation, MapsToRotationInBothByteOrders)
{
    const auto [c, bigEndian] = GetParam();
    // The file carries no date, so the date of 5 set below can become 0 only if ReadExif clears
    // it.
    const QByteArray file = CameraJpeg(bigEndian, c.orientation, {});
    TNEImageMeta meta;
    meta.CameraDate = 5; // must be reset
    ASSERT_TRUE(ReadExif(&file, meta)) << testsupport::hexDump(reinterpret_cast<const uint8_t *>(file.data()), file.size());
    EXPECT_EQ(meta.Rotation, c.rotation);
    EXPECT_EQ(meta.CameraDate, 0);
}

INSTANTIATE_TEST_SUITE_P(Values, ReadExifOrientation,
                         testing::Combine(testing::Values(OrientationCase{1, 0}, OrientationCase{2, 0},
                                                          OrientationCase{3, 180}, OrientationCase{4, 180},
                                                          OrientationCase{5, -90}, OrientationCase{6, 90},
                                                          OrientationCase{7, 90}, OrientationCase{8, -90},
                                                          OrientationCase{9, 0}, OrientationCase{0, 0}),
                                          testing::Bool()));

// --- ReadExif: layouts --------------------------------------------------------------------

struct LayoutCase {
    // Hyphens are allowed here, as they are replaced when the test name is made.
    const char *name;
    QByteArray file;
    // The expected return value. True means that an EXIF block was recognised, even if none of its
    // tags could be read; rotation and date are then 0.
    bool found;
    int rotation;
    TDateTime date;
};

// A TIFF structure written tag by tag, for directories the camera writer does not make.
QByteArray Tiff(bool bigEndian, const std::vector<Tag> &ifd0, uint32_t ifd0Count, const std::vector<Tag> &exif = {},
                uint32_t exifCount = 0, const QByteArray &tail = {})
{
    TiffWriter w(bigEndian);
    // The byte order mark comes first, and the number 42 and the offset of the first directory
    // follow in that order. The offset is 8 because the directory starts right behind this header.
    w.bytes(bigEndian ? "MM" : "II");
    w.word(42);
    w.dword(8);
    // The count is passed apart from the tags, so a directory can claim another number of entries
    // than it holds, as the zero-count cases do.
    w.directory(ifd0, ifd0Count);
    // Either condition is enough: a directory with tags but a count of 0 must be written as well.
    if (!exif.empty() || exifCount != 0)
        w.directory(exif, exifCount);
    // The tail follows the last directory, which is where TextAt() points when both directories
    // are present.
    w.bytes(tail);
    return w.data();
}

// Offset of the EXIF directory and of the text behind it in Tiff() for n IFD0 entries.
constexpr uint32_t ExifAt(uint32_t n) { return 8 + 2 + 12 * n + 4; }
// A directory takes 2 bytes for its count, 12 for each entry and 4 for the offset of the next one.
// With one entry in each, ExifAt(1) = 8 + 2 + 12 + 4 = 26 and TextAt(1, 1) = 26 + 2 + 12 + 4 = 44,
// counted from the start of the TIFF data.
constexpr uint32_t TextAt(uint32_t n, uint32_t m) { return ExifAt(n) + 2 + 12 * m + 4; }

std::vector<LayoutCase> LayoutCases()
{
    const TDateTime date = Date(2009, 11, 9, 14, 5, 33);
    const QByteArray camera = App1Exif(ExifTiff(true, 6, kDateText));
    // With a count of 0 the first directory is read up to a zero tag. Orientation 8 stands before
    // that tag and 3 behind it, so the result has to be -90 and not 180.
    const QByteArray tiffZeroCount =
        Tiff(false, {{0x0112, 3, 1, 8}, {0x0000, 0, 0, 0}, {0x0112, 3, 1, 3}}, 0); // stops at the zero tag
    const QByteArray textAndZero = kDateText + QByteArray(1, '\0');
    // Neighbouring cases mark the borders of the search. A thumbnail of 100 bytes is passed over
    // but one of 101 is not, as the scan moves in pairs; 2010 is still within reach and 2012 is
    // not. A SHORT orientation of 0x0306 counts by its low byte, 6, and gives 90. A date count of
    // 11 keeps only "2009:11:09 " and so gives midnight. Offsets that point outside the data lose
    // only the value behind them, while the block still counts as found.
    return {
        {"camera-mm", Jpeg(camera), true, 90, date},
        {"camera-ii", CameraJpeg(false, 6, kDateText), true, 90, date},
        {"date-only", CameraJpeg(true, kNoOrientation, kDateText), true, 0, date},
        {"exif-without-tags", CameraJpeg(false, kNoOrientation, {}), true, 0, 0},
        {"jfif-app0-then-exif", Jpeg(App0Jfif() + camera), true, 90, date},
        {"app0-thumbnail-even-offset", Jpeg(App0Jfif(100) + camera), true, 90, date},
        {"app0-thumbnail-odd-offset", Jpeg(App0Jfif(101) + camera), false, 0, 0},
        {"app0-thumbnail-short", Jpeg(App0Jfif(2) + camera), false, 0, 0}, // APP1 before the scan start
        {"app1-at-last-scanned-pair", Jpeg(App0Jfif(2010) + camera), true, 90, date},
        {"app1-beyond-scan-limit", Jpeg(App0Jfif(2012) + camera), false, 0, 0},
        {"not-a-jpeg", QByteArray("GIF89a") + camera, false, 0, 0},
        {"app1-xmp", Jpeg(QByteArray("\xFF\xE1\x00\x10http://ns.a", 16)), false, 0, 0},
        {"app1-identifier-exifx", Jpeg(QByteArray("\xFF\xE1\x00\x10" "Exifx", 9) + ExifTiff(true, 6)), false, 0, 0},
        {"app1-identifier-exi", Jpeg(QByteArray("\xFF\xE1\x00\x10" "Exi\0\0\0", 10) + ExifTiff(true, 6)), false, 0, 0},
        {"no-app1", Jpeg(App0Jfif()), false, 0, 0},
        {"zero-count-ifd0-reads-to-zero-tag", Jpeg(App1Exif(tiffZeroCount)), true, -90, 0},
        {"zero-count-exif-ifd-reads-nothing",
         Jpeg(App1Exif(Tiff(true, {{0x8769, 4, 1, ExifAt(1)}}, 1, {{0x9003, 2, 20, TextAt(1, 1)}}, 0, textAndZero))),
         true, 0, 0},
        {"orientation-long-mm", Jpeg(App1Exif(Tiff(true, {{0x0112, 4, 1, 8}}, 1))), true, -90, 0},
        {"orientation-short-high-byte-ignored-mm", Jpeg(App1Exif(Tiff(true, {{0x0112, 3, 1, 0x0306}}, 1))), true, 90, 0},
        {"orientation-short-high-byte-ignored-ii", Jpeg(App1Exif(Tiff(false, {{0x0112, 3, 1, 0x0306}}, 1))), true, 90, 0},
        {"orientation-byte-type-ii", Jpeg(App1Exif(Tiff(false, {{0x0112, 1, 1, 3}}, 1))), true, 180, 0},
        {"date-limit-cuts-time",
         Jpeg(App1Exif(Tiff(true, {{0x8769, 4, 1, ExifAt(1)}}, 1, {{0x9003, 2, 11, TextAt(1, 1)}}, 1, textAndZero))),
         true, 0, Date(2009, 11, 9)},
        {"date-after-other-exif-tags",
         Jpeg(App1Exif(Tiff(false, {{0x8769, 4, 1, ExifAt(1)}}, 1, {{0x829A, 5, 1, 0}, {0x9003, 2, 20, TextAt(1, 2)}},
                            2, textAndZero))),
         true, 0, date},
        {"placeholder-date", CameraJpeg(true, 1, "0000:00:00 00:00:00"), true, 0, 0},
        {"ifd0-offset-out-of-range", Jpeg(App1Exif(QByteArray("MM\x00\x2A\xFF\xFF\xFF\x00", 8))), true, 0, 0},
        {"ifd0-offset-negative-as-signed", Jpeg(App1Exif(QByteArray("II\x2A\x00\x00\x00\x00\x80", 8))), true, 0, 0},
        {"exif-ifd-offset-out-of-range",
         Jpeg(App1Exif(Tiff(true, {{0x0112, 3, 1, 6}, {0x8769, 4, 1, 0xFFFFFFF0u}}, 2))), true, 90, 0},
        {"date-text-offset-out-of-range",
         Jpeg(App1Exif(Tiff(true, {{0x8769, 4, 1, ExifAt(1)}}, 1, {{0x9003, 2, 20, 0x7FFFFFFF}}, 1))), true, 0, 0},
        {"date-text-runs-off-the-end",
         QByteArray("\xFF\xD8", 2) +
             App1Exif(Tiff(true, {{0x8769, 4, 1, ExifAt(1)}}, 1, {{0x9003, 2, 0, TextAt(1, 1)}}, 1, kDateText)),
         true, 0, 0},
        {"empty", QByteArray(), false, 0, 0},
        {"soi-only", QByteArray("\xFF\xD8", 2), false, 0, 0},
    };
}

class ReadExifLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ReadExifLayout, FindsWhatTheFileCarries)
{
    const LayoutCase &c = GetParam();
    TNEImageMeta meta;
    EXPECT_EQ(ReadExif(&c.file, meta), c.found)
        << testsupport::hexDump(reinterpret_cast<const uint8_t *>(c.file.data()), c.file.size(), 128);
    EXPECT_EQ(meta.Rotation, c.rotation);
    // Where no date is expected both sides are 0, so the same comparison also shows that none was
    // made up.
    ExpectSameDate(c.date, meta.CameraDate);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadExifLayout, testing::ValuesIn(LayoutCases()),
                         [](const testing::TestParamInfo<LayoutCase> &info) {
                             // Test names may hold only letters, digits and underscores.
                             return QByteArray(info.param.name).replace('-', '_').toStdString();
                         });

TEST(ReadExif, NullStreamGivesFalseAndEmptyMeta)
{
    // The old values must be gone after the call, although there is no data to read.
    TNEImageMeta meta{7, 90};
    EXPECT_FALSE(ReadExif(nullptr, meta));
    EXPECT_TRUE(IsEmptyImageMeta(meta));
}

TEST(ReadExif, BigAndLittleEndianGiveTheSameMeta)
{
    // These are the four orientations without mirroring, one for each rotation.
    for (int orientation : {1, 3, 6, 8}) {
        SCOPED_TRACE(orientation);
        TNEImageMeta mm, ii;
        const QByteArray a = CameraJpeg(true, orientation, kDateText), b = CameraJpeg(false, orientation, kDateText);
        ASSERT_TRUE(ReadExif(&a, mm));
        ASSERT_TRUE(ReadExif(&b, ii));
        EXPECT_EQ(mm.Rotation, ii.Rotation);
        // Both files carry the same text, so the dates must be equal to the last bit and no
        // tolerance is needed.
        EXPECT_EQ(mm.CameraDate, ii.CameraDate);
        // Without this line two readings that both missed the date would pass as equal.
        EXPECT_NE(mm.CameraDate, 0);
    }
}

// Every prefix of a camera file reads without touching memory past its end (the sanitizers
// watch), and what is found is either nothing or the true value - never bytes left over from
// an earlier read taken for a date.
TEST(ReadExif, TruncatedFilesFindTrueValuesOrNothing)
{
    const TDateTime date = Date(2009, 11, 9, 14, 5, 33);
    for (bool bigEndian : {true, false}) {
        // Orientation 8 gives -90, a value that cannot be mistaken for the 0 of a missing tag.
        const QByteArray full = Jpeg(App0Jfif() + App1Exif(ExifTiff(bigEndian, 8, kDateText)));
        // The loop runs from the empty file to the whole one, both included.
        for (qsizetype n = 0; n <= full.size(); ++n) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "MM" : "II") << " length " << n);
            const QByteArray part = full.left(n); // a copy of its own, so ASan sees its true end
            TNEImageMeta meta;
            // The border of 28 is made up of 2 bytes for the start marker, 18 for APP0, 4 for the
            // marker and length of APP1, and 4 for "Exif".
            const bool found = ReadExif(&part, meta);
            // The APP1 head needs "Exif" (up to offset 28); its two zero bytes may be missing,
            // as the bytes a short read leaves alone still hold the zero of APP0's "JFIF\0".
            EXPECT_EQ(found, n >= 28);
            // Once the head is found, a file cut before the orientation tag gives 0, and a longer
            // one gives the true -90.
            EXPECT_TRUE(meta.Rotation == 0 || meta.Rotation == -90) << meta.Rotation;
            EXPECT_TRUE(meta.CameraDate == 0 || meta.CameraDate == date) << meta.CameraDate;
        }
        // The prefixes may all pass with nothing found, so the whole file is checked for its real
        // values.
        TNEImageMeta meta;
        ASSERT_TRUE(ReadExif(&full, meta));
        EXPECT_EQ(meta.Rotation, -90);
        EXPECT_EQ(meta.CameraDate, date);
    }
}

// --- ParseExifDate, CameraDateText ------------------------------------------------------------

struct DateCase {
    const char *text;
    // Year 0 can serve as the mark for "no date" because the earliest date among the texts is in
    // year 1.
    int y, mo, d, h, mi, s; // y == 0: no date
};

class ParseExifDateCases : public testing::TestWithParam<DateCase> {};

TEST_P(ParseExifDateCases, GivesTheDateOrZero)
{
    const DateCase &c = GetParam();
    const TDateTime expected = c.y == 0 ? 0 : Date(c.y, c.mo, c.d, c.h, c.mi, c.s);
    // Both sides are encoded from whole numbers, so they are compared exactly.
    EXPECT_EQ(ParseExifDate(QByteArray(c.text)), expected) << c.text;
}

// One character other than a digit separates two numbers, whichever it is: "-", "/" and "T" all
// work, but two in a row or one in front give no date. Missing time parts count as 0, anything
// after the seconds is ignored and leading zeros do no harm. Month 13, 30 February, hour 24 and
// year 10000 are refused, not carried over, and a number of twenty digits must not wrap round into
// a valid year.
INSTANTIATE_TEST_SUITE_P(Texts, ParseExifDateCases,
                         testing::Values(DateCase{"2009:11:09 14:05:33", 2009, 11, 9, 14, 5, 33},
                                         DateCase{"2009:11:09 14:05", 2009, 11, 9, 14, 5, 0},
                                         DateCase{"2009-11-09", 2009, 11, 9, 0, 0, 0},
                                         DateCase{"2009/11/09 23:59:59", 2009, 11, 9, 23, 59, 59},
                                         DateCase{"2009:11:09T14:05:33Z", 2009, 11, 9, 14, 5, 33},
                                         DateCase{"2009:11:09 14:05:33:99", 2009, 11, 9, 14, 5, 33},
                                         DateCase{"02009:011:09 014:05:33", 2009, 11, 9, 14, 5, 33},
                                         DateCase{"0001:01:01 00:00:00", 1, 1, 1, 0, 0, 0},
                                         DateCase{"9999:12:31 23:59:59", 9999, 12, 31, 23, 59, 59},
                                         DateCase{"0000:00:00 00:00:00", 0, 0, 0, 0, 0, 0},
                                         DateCase{"", 0, 0, 0, 0, 0, 0},
                                         DateCase{"no digits here", 0, 0, 0, 0, 0, 0},
                                         DateCase{"2009:13:01 00:00:00", 0, 0, 0, 0, 0, 0},
                                         DateCase{"2009:02:30 00:00:00", 0, 0, 0, 0, 0, 0},
                                         DateCase{"2009:11:09 24:00:00", 0, 0, 0, 0, 0, 0},
                                         DateCase{"2009:11:09 12:60:00", 0, 0, 0, 0, 0, 0},
                                         DateCase{"2009::11:09", 0, 0, 0, 0, 0, 0},
                                         DateCase{" 2009:11:09", 0, 0, 0, 0, 0, 0},
                                         DateCase{"10000:01:01", 0, 0, 0, 0, 0, 0},
                                         DateCase{"99999999999999999999:01:01", 0, 0, 0, 0, 0, 0}));

TEST(CameraDateText, FormatsNineteenCharacters)
{
    EXPECT_EQ(CameraDateText(Date(2009, 11, 9, 14, 5, 33)), kDateText);
    EXPECT_EQ(CameraDateText(Date(1, 2, 3, 4, 5, 6)), "0001:02:03 04:05:06");
    EXPECT_EQ(CameraDateText(Date(2009, 11, 9, 14, 5, 33) + 0.999 / 86400), kDateText); // seconds are cut, not rounded
    // A billion days lies far beyond year 9999, which four digits cannot show, so the placeholder
    // text is written. The same holds for a value that is not a number.
    EXPECT_EQ(CameraDateText(1e9), "0000:00:00 00:00:00");
    EXPECT_EQ(CameraDateText(std::nan("")), "0000:00:00 00:00:00");
    // The round trip covers a leap day, a date before 1970 and one before 1899-12-30, the day
    // counted as 0, where the stored number is negative.
    for (const char *text : {"2024:02:29 23:59:59", "1950:06:15 00:00:01", "1899:12:29 12:00:00"})
        EXPECT_EQ(CameraDateText(ParseExifDate(text)), text);
}

// --- ExifHeaderBlock, WriteExifHeader -------------------------------------------------------

TEST(ExifHeaderBlock, IsTheFixed72ByteBlock)
{
    // The lengths and offsets fit together: 0x44 = 68 is the block without its first two markers,
    // 72 - 4. Offset 0x1A = 26 leads to the EXIF directory and 0x28 = 40 to the text, both counted
    // from "MM" at byte 12, so the text starts at byte 52. Its length 0x14 = 20 includes the
    // closing zero. The spaces in the hex text are skipped by fromHex.
    const QByteArray expected = QByteArray::fromHex("FFD8FFE10044457869660000"
                                                    "4D4D002A00000008"
                                                    "0001876900040000000100 00001A00000000"
                                                    "0001900300020000001400000028")
                                    .append(kDateText)
                                    .append('\0');
    // The rotation of 90 leaves no trace in the expected bytes, which hold a date tag but no
    // orientation.
    const QByteArray block = ExifHeaderBlock({Date(2009, 11, 9, 14, 5, 33), 90});
    ASSERT_EQ(block.size(), 72);
    EXPECT_EQ(block, expected) << testsupport::hexDump(reinterpret_cast<const uint8_t *>(block.data()), block.size());
}

TEST(ExifHeaderBlock, EmptyMetaGivesNothingAndRotationOnlyStillWritesTheBlock)
{
    EXPECT_TRUE(ExifHeaderBlock(EmptyImageMeta()).isEmpty());
    // A rotation alone makes the meta not empty, so the block is written, with the date 0 turned
    // into text as the day it stands for.
    const QByteArray block = ExifHeaderBlock({0, 90});
    EXPECT_EQ(block.size(), 72);
    // The text starts at byte 52, which is 12 bytes of markers, length and identifier plus the
    // offset 40, and takes 19 characters.
    EXPECT_EQ(block.mid(52, 19), "1899:12:30 00:00:00");
}

TEST(ExifHeaderBlock, ReadsBackToTheSecond)
{
    const TNEImageMeta meta{Date(2021, 3, 14, 15, 9, 26) + 0.4 / 86400, -90};
    // The block is only the head of a JPEG, so an end marker is added to make a small file of it.
    const QByteArray file = ExifHeaderBlock(meta) + QByteArray("\xFF\xD9", 2);
    TNEImageMeta back;
    ASSERT_TRUE(ReadExif(&file, back));
    // The extra 0.4 seconds are lost, because the text has no place for parts of a second.
    EXPECT_EQ(back.CameraDate, Date(2021, 3, 14, 15, 9, 26));
    EXPECT_EQ(back.Rotation, 0); // the rotation is not written
}

// One rule for everyone who asks a file about itself (the library, orbel-cli info and
// transform): what the file carries, or nothing at all when it cannot be read; never an error.
TEST(ReadImageMeta, GivesWhatTheFileCarriesOrNothing)
{
    testsupport::TempDir dir;
    const TDateTime date = Date(2009, 11, 9, 14, 5, 33);
    PngImage png;
    png.Bitmap = testsupport::randomPicture(3, 2, 1);
    // The PNG gets its date through its own writer, not through an EXIF block.
    WritePngCreationTime(&png, {date, 0});
    const QByteArray camera = CameraJpeg(false, 6, kDateText);
    // Only the start of a JPEG is read: the fullest layout the reader accepts (APP1 at the last
    // scanned pair, its date at the end of a 64 KiB segment) in front of 4 MiB of picture data.
    const int padding = 65000;
    // The text offset is 44 + 65000 = 65044, and with its 20 bytes the TIFF data is 65,064 bytes
    // long. Adding 6 for the identifier and 2 for the length field gives 65,072, still below the
    // 65,535 that a segment length can express.
    const QByteArray fullest =
        Jpeg(App0Jfif(2010) + App1Exif(Tiff(true, {{0x8769, 4, 1, ExifAt(1)}}, 1,
                                            {{0x9003, 2, 20, TextAt(1, 1) + padding}}, 1,
                                            QByteArray(padding, '\x55') + kDateText + QByteArray(1, '\0')))) +
        QByteArray(4 << 20, '\x11');
    // The folder bears the name of a picture, so the path exists but there is no file content to
    // read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    const struct {
        const char *name;
        // Null is not the same as empty here: it marks paths that are left as they are, either
        // missing or, for folder.jpg, already made as a folder.
        QByteArray bytes; // null: not written
        TNEImageMeta meta;
    } cases[] = {
        {"camera.jpg", camera, {date, 90}},
        {"large.jpg", fullest, {date, 0}},
        {"camera-and-picture.jpg", camera + QByteArray(1 << 20, '\x11'), {date, 90}},
        {"dated.png", EncodePng(png), {date, 0}},
        {"camera.bmp", camera, {}},          // a bitmap carries no metadata
        {"plain.jpg", Jpeg(App0Jfif()), {}}, // no EXIF block
        {"broken.png", "not a png", {}},     // does not decode
        {"missing.jpg", QByteArray(), {}},
        {"folder.jpg", QByteArray(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.bytes.isNull() ? dir.file(c.name) : dir.write(c.name, c.bytes);
        // Starting from values that no case expects shows that the result really was assigned,
        // even where it is empty.
        TNEImageMeta meta{1, 1};
        EXPECT_NO_THROW(meta = ReadImageMeta(path));
        ExpectSameDate(c.meta.CameraDate, meta.CameraDate);
        EXPECT_EQ(meta.Rotation, c.meta.Rotation);
    }
}

TEST(WriteExifHeader, WritesTheBlockOrNothing)
{
    const TNEImageMeta meta{Date(2009, 11, 9, 14, 5, 33), 0};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteExifHeader(&buffer, EmptyImageMeta());
    EXPECT_EQ(buffer.size(), 0);
    WriteExifHeader(&buffer, meta);
    // The buffer holds one block and nothing else, so the earlier call with an empty meta wrote no
    // bytes either.
    EXPECT_EQ(buffer.data(), ExifHeaderBlock(meta));
    WriteExifHeader(nullptr, meta); // nothing to write to: no effect
}

TEST(EmptyImageMeta, IsEmptyOnlyWithoutDateAndRotation)
{
    EXPECT_TRUE(IsEmptyImageMeta(EmptyImageMeta()));
    // Either field alone is enough to make the meta count as not empty.
    EXPECT_FALSE(IsEmptyImageMeta({1.5, 0}));
    EXPECT_FALSE(IsEmptyImageMeta({0, 180}));
}

// --- SetFileDate, SearchRecDate ---------------------------------------------------------------

struct stat StatOf(const QString &path)
{
    // The structure is zeroed first, so a failed call returns zeros and not random memory. The
    // failure is noted with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st;
}

TEST(SetFileDate, SetsTheLastWriteTimeOnly)
{
    testsupport::TempDir dir;
    const QString file = dir.write("a.jpg", "data");
    // The first entry is the access time and the second the write time. They differ, so a mix-up
    // of the two would show.
    const timespec access[2] = {{1000000000, 0}, {1100000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), access, 0), 0);
    // The dates cover a part of a second, the last second of a year and a time before 1970, which
    // is negative in the file system.
    for (TDateTime date : {Date(2009, 11, 9, 14, 5, 33) + 0.25 / 86400, Date(1999, 12, 31, 23, 59, 59), Date(1950, 1, 1)}) {
        SCOPED_TRACE(FromDateTime(date).toString(Qt::ISODateWithMs).toStdString());
        ASSERT_TRUE(SetFileDate(file, date));
        const struct stat st = StatOf(file);
        EXPECT_EQ(st.st_atim.tv_sec, 1000000000); // access time kept
        // The date is read back from the stat data, from QFileInfo and from Qt's own conversion,
        // so an error that setting and reading share would still be caught by the last.
        ExpectSameDate(date, SearchRecDate(st));
        ExpectSameDate(date, SearchRecDate(QFileInfo(file)));
        EXPECT_EQ(QFileInfo(file).lastModified(), FromDateTime(date));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "data"); // the content is untouched
}

TEST(SetFileDate, FailsWhenTheFileCannotBeOpenedForWritingOrTheDateIsNoTime)
{
    testsupport::TempDir dir;
    const QString file = dir.write("b.png", "x");
    // The write time is noted before the failing calls, to show at the end that none of them
    // changed it.
    const struct stat before = StatOf(file);
    EXPECT_FALSE(SetFileDate(dir.file("missing.png"), Date(2009, 1, 1)));
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing.png"))); // nothing is created
    EXPECT_FALSE(SetFileDate(dir.path(), Date(2009, 1, 1)));  // a folder
    EXPECT_FALSE(SetFileDate(file, std::nan("")));
    // So many days cannot be turned into a calendar date, and the call has to fail before it
    // touches the file.
    EXPECT_FALSE(SetFileDate(file, 1e12));
    EXPECT_EQ(StatOf(file).st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST(SetFileDate, ReadOnlyFileFailsUnlessTheUserMayWriteItAnyway)
{
    testsupport::TempDir dir;
    const QString file = dir.write("c.bmp", "x");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    // The permission bits do not stop every user, so the expected result is asked of the system
    // and not fixed to false.
    const bool writable = ::access(QFile::encodeName(file).constData(), W_OK) == 0; // root may
    EXPECT_EQ(SetFileDate(file, Date(2009, 1, 1)), writable);
}

// The write time in local time as Qt converts it, in zones with and without summer time,
// across its changes, before 1970 and with the milliseconds of the time stamp.
TEST(SearchRecDate, ConvertsTheUtcWriteTimeToLocalTime)
{
    const QByteArray savedZone = qgetenv("TZ");
    // An unset variable and an empty one are different settings, so whether TZ was there is
    // remembered apart from its value.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    struct Restore {
        QByteArray zone;
        bool had;
        // As a destructor this runs however the test is left, so later tests in the same process
        // get the original zone back.
        ~Restore()
        {
            if (had)
                qputenv("TZ", zone);
            else
                qunsetenv("TZ");
            // The C library keeps the zone it has read, and a change of the variable counts only
            // after this call.
            tzset();
        }
    } restore{savedZone, hadZone};
    const struct {
        qint64 seconds;
        long nanoseconds;
    } stamps[] = {
        {1257775533, 250000000}, // 2009-11-09 14:05:33.25 UTC
        {1711846799, 999999999}, // the second before summer time began in Berlin, 2024-03-31
        {1711846800, 0},
        {1729990799, 500000000}, // the second before it ended, 2024-10-27
        {1729990800, 0},
        {0, 1000000},
        {-86400 * 365 * 30 - 1, 999000000}, // 1940
        {4102444800, 0},                    // 2100-01-01
    };
    // Lord Howe moves its clocks by half an hour in summer, and Kolkata is 5 hours 30 minutes
    // ahead of UTC all year, so whole-hour assumptions fail here.
    for (const char *zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata"}) {
        qputenv("TZ", zone);
        tzset();
        for (const auto &stamp : stamps) {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(stamp.seconds));
            struct stat st {};
            // The structure is filled by hand, so no file is needed and the result does not depend
            // on what the file system can store.
            st.st_mtim.tv_sec = time_t(stamp.seconds);
            st.st_mtim.tv_nsec = stamp.nanoseconds;
            // Nanoseconds are cut to whole milliseconds and count forward from the second, even
            // before 1970: 999999999 gives 999, and second -946080001 with 999 ms becomes
            // -946080000001.
            const qint64 msec = stamp.seconds * 1000 + stamp.nanoseconds / 1000000;
            // Qt's conversion is the reference: the zone rule is applied to the moment itself, so
            // the seconds on both sides of a clock change get different offsets.
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(msec, Qt::UTC).toLocalTime();
            ExpectSameDate(ToDateTime(local), SearchRecDate(st));
        }
    }
    // A file that does not exist has no write time, and 0 is returned for it.
    EXPECT_EQ(SearchRecDate(QFileInfo("/nonexistent/file.jpg")), 0);
}

} // namespace
