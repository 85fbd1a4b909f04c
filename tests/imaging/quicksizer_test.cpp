/*
 * Holds TNEQuickSizer to the results of quickreference::Resize and to small pictures whose values
 * can be worked out by hand. The parameterised test computes one expected picture for a case and
 * then repeats the engine run under each variant from AllEngineVariants, with a VariantScope alive
 * around the sizer. The later tests fix the contract around the pixels: format conversion, reading
 * and writing the same picture, the order of progress reports, abort, exceptions from the
 * callback, and calls that must change nothing. Pictures come from randomPicture with fixed seeds,
 * so expected and actual destinations can start from equal content.
 */
#include "imaging/quicksizer.h"

#include "enginevariants.h"
#include "quickreference.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <thread>
#include <vector>

using testsupport::comparePictures;
using testsupport::randomPicture;

namespace {

struct SizeCase {
    const char *name;
    int srcWidth, srcHeight;
    int dstWidth, dstHeight;
    // First row to be written. It has to lie in 0 .. dstHeight - 1; the values outside that range
    // are covered by the bad-argument test.
    int startRow;
};

// Destinations start as random pictures, so rows before startRow must come out unchanged.
const SizeCase kSizeCases[] = {
    {"one pixel into 5x4", 1, 1, 5, 4, 0},
    {"2x2 doubled", 2, 2, 4, 4, 0},
    {"6x6 halved", 6, 6, 3, 3, 0},
    {"9x9 to a third", 9, 9, 3, 3, 0},
    {"1 px wide enlarged", 1, 7, 5, 13, 0},
    {"1 px wide reduced in height", 1, 40, 3, 9, 2},
    {"1 px high", 7, 1, 16, 5, 0},
    {"1 px high reduced in width", 40, 1, 9, 3, 1},
    {"to 1 px wide", 30, 20, 1, 7, 0},
    {"to 1 px high", 30, 20, 8, 1, 0},
    {"wider, lower", 37, 23, 100, 11, 0},
    {"narrower, taller", 100, 11, 37, 23, 5},
    {"reduced both ways", 300, 200, 127, 83, 0},
    {"reduced, start in the middle", 300, 200, 127, 83, 41},
    {"reduced, last row only", 300, 200, 127, 83, 82},
    {"enlarged both ways", 50, 40, 311, 217, 0},
    {"enlarged, start row", 50, 40, 311, 217, 100},
    {"same size", 123, 77, 123, 77, 0},
    {"one more column", 123, 77, 124, 77, 0},
    {"large reduced", 1203, 731, 400, 300, 0},
    {"large enlarged", 1203, 731, 1301, 733, 17},
    {"large mixed", 1203, 731, 700, 900, 0},
    {"large strongly reduced", 1203, 731, 150, 90, 0}, // neighbours too far apart for one load
};

class QuickSizerExact : public ::testing::TestWithParam<SizeCase> {};

TEST_P(QuickSizerExact, MatchesReferenceForEveryInstructionSetAndThreadCount)
{
    const SizeCase &c = GetParam();
    const QImage src = randomPicture(c.srcWidth, c.srcHeight, 11 + c.srcWidth);
    // Both destinations are deep copies of this picture. A row that the engine skips or writes by
    // mistake therefore shows as a difference, also above startRow.
    const QImage before = randomPicture(c.dstWidth, c.dstHeight, 7 + c.dstHeight);
    QImage expected = before.copy();
    quickreference::Resize(src, expected, c.startRow);
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        // The scope is a named local, so it lasts to the end of the loop body and covers both the
        // sizer's construction and its run.
        VariantScope scope(variant);
        QImage dst = before.copy();
        TNEQuickSizer sizer;
        sizer.Resize(src, dst, c.startRow);
        EXPECT_EQ(comparePictures(expected, dst), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickSizerExact, ::testing::ValuesIn(kSizeCases),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and the names must differ within the suite. "2x2
                             // doubled" becomes "2x2_doubled"; two case names that differ only in
                             // punctuation would collide.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// Builds a picture from rows of bytes in blue, green, red order, so each row must hold 3 * width
// values. A longer row would write past its pixels. QImage pads scan lines to four bytes: a row of
// width 2 has 6 bytes of data in a line of 8, which is why rows are copied one at a time.
QImage fromRows(int width, const std::vector<std::vector<uint8_t>> &rows)
{
    QImage img(width, int(rows.size()), QImage::Format_BGR888);
    for (int y = 0; y < img.height(); ++y)
        std::copy(rows[size_t(y)].begin(), rows[size_t(y)].end(), img.scanLine(y));
    return img;
}

// Resizes under whatever variant is in force. The black fill gives the new picture defined
// content, so a row the engine failed to write would compare the same way on each run.
QImage resized(const QImage &src, int width, int height)
{
    QImage dst(width, height, QImage::Format_BGR888);
    dst.fill(Qt::black);
    TNEQuickSizer sizer;
    sizer.Resize(src, dst, 0);
    return dst;
}

TEST(QuickSizer, HalvingAveragesFourPixelsRoundingHalvesToEven)
{
    // Blue channel of the 2 x 2 block: 0, 1, 2, 3 -> mean 1.5 -> 2; green 1, 2, 1, 2 -> 1.5 -> 2;
    // red 0, 1, 0, 2 -> 0.75 -> 1. Second block: 10, 11, 10, 11 -> 10.5 -> 10.
    const QImage src = fromRows(4, {{0, 1, 0, 1, 2, 1, 10, 10, 10, 11, 11, 11},
                                    {2, 1, 0, 3, 2, 2, 10, 10, 10, 11, 11, 11}});
    // The second block is what separates the rounding rules: 10.5 gives 10 here but would give 11
    // if halves were rounded up, while 1.5 gives 2 either way.
    const QImage expected = fromRows(2, {{2, 2, 1, 10, 10, 10}});
    EXPECT_EQ(comparePictures(expected, resized(src, 2, 1)), "");
}

TEST(QuickSizer, ReducingToAThirdTakesTheCentrePixel)
{
    const QImage src = randomPicture(9, 6, 3);
    const QImage dst = resized(src, 3, 2);
    // Pixel centres map to (x + 0.5) * 3 - 0.5 = 3x + 1, a whole position, so the neighbours get
    // no weight. Destination column 2 reads source column 7 of 0 .. 8.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.pixel(x, y), src.pixel(3 * x + 1, 3 * y + 1)) << x << "," << y;
}

TEST(QuickSizer, DoublingRepeatsEdgesAndBlendsInside)
{
    // Blue channel only: 0 and 100 on top, 200 and 40 below.
    const QImage src = fromRows(2, {{0, 0, 0, 100, 0, 0}, {200, 0, 0, 40, 0, 0}});
    // Destination x lies at source position x / 2 - 0.25, that is -0.25, 0.25, 0.75 and 1.25, and
    // the two outer ones are held at the edge. For row 1, column 1 the top row gives 25 and the
    // bottom row 160, so the value is 0.75 * 25 + 0.25 * 160 = 58.75, stored as 59.
    const QImage dst = resized(src, 4, 4);
    // Columns 0 and 3 repeat the edge, columns 1 and 2 weigh 0.75/0.25; rows likewise.
    const int expected[4][4] = {{0, 25, 75, 100}, {50, 59, 76, 85}, {150, 126, 79, 55}, {200, 160, 80, 40}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.constScanLine(y)[3 * x], expected[y][x]) << x << "," << y;
}

// Weights that do not add up to one, or rounding that drifts, would shift a flat colour. The value
// 255 also leaves no room above it, and the three different channels expose a swapped order.
TEST(QuickSizer, ConstantPictureStaysConstant)
{
    QImage src(57, 31, QImage::Format_BGR888);
    src.fill(QColor(200, 17, 255));
    // In turn: narrower and taller, wider and lower, unchanged, and reduced both ways.
    for (auto size : {QSize(13, 90), QSize(200, 7), QSize(57, 31), QSize(5, 5)}) {
        const QImage dst = resized(src, size.width(), size.height());
        QImage expected(size, QImage::Format_BGR888);
        expected.fill(QColor(200, 17, 255));
        EXPECT_EQ(comparePictures(expected, dst), "");
    }
}

TEST(QuickSizer, ConvertsBothPicturesTo24BitsAndLeavesSourceAlone)
{
    const QImage src24 = randomPicture(40, 30, 5);
    const QImage src32 = src24.convertToFormat(QImage::Format_RGB32);
    // The destination is handed over in a 32-bit format and must come back as Format_BGR888. Its
    // white fill plays no part in the comparison, because start row 0 means that each row is
    // written.
    QImage dst(90, 20, QImage::Format_RGB32);
    dst.fill(Qt::white);
    QImage expected(90, 20, QImage::Format_BGR888);
    // The reference gets the 24-bit picture and the engine its 32-bit conversion. Both hold the
    // same colours, so the results must agree.
    quickreference::Resize(src24, expected, 0);
    TNEQuickSizer sizer;
    sizer.Resize(src32, dst, 0);
    EXPECT_EQ(dst.format(), QImage::Format_BGR888);
    EXPECT_EQ(src32.format(), QImage::Format_RGB32);
    EXPECT_EQ(comparePictures(expected, dst), "");
}

TEST(QuickSizer, ResizingAPictureIntoItsOwnCopyReadsTheOriginal)
{
    QImage picture = randomPicture(64, 48, 9);
    // The reference needs its own deep copy, since the call below overwrites picture while it is
    // also the source. An engine that read rows it had already replaced would differ from this
    // result.
    const QImage original = picture.copy();
    QImage expected = picture.copy();
    quickreference::Resize(original, expected, 0);
    TNEQuickSizer sizer;
    sizer.Resize(picture, picture, 0); // same size: every output pixel reads the source
    EXPECT_EQ(comparePictures(expected, picture), "");
}

// --- progress and abort -------------------------------------------------------------------

struct ProgressLog {
    // The callback only records and the test compares afterwards. Both flags start true and are
    // combined with &=, so a single bad call leaves them false whatever follows.
    std::vector<int> rows;
    bool allOnCallingThread = true;
    bool alwaysBusy = true;
};

TEST(QuickSizer, ReportsRowZeroThenEveryRowOnTheCallingThread)
{
    const QImage src = randomPicture(400, 300, 1);
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        VariantScope scope(variant);
        for (int startRow : {0, 150}) {
            QImage dst(250, 170, QImage::Format_BGR888);
            TNEQuickSizer sizer;
            ProgressLog log;
            const auto caller = std::this_thread::get_id();
            // The callback captures sizer and log by reference; both outlive the Resize call that
            // uses them.
            sizer.SetOnProgress([&](int row, int rowCount, bool &) {
                EXPECT_EQ(rowCount, 170);
                log.rows.push_back(row);
                log.allOnCallingThread &= std::this_thread::get_id() == caller;
                log.alwaysBusy &= sizer.Busy();
            });
            EXPECT_FALSE(sizer.Busy());
            sizer.Resize(src, dst, startRow);
            EXPECT_FALSE(sizer.Busy());
            // Row 0 is reported before any work, then y + 1 after row y. Start row 150 of 170
            // gives 0, 151 .. 170, which is 21 calls; start row 0 gives 171.
            std::vector<int> expected{0};
            for (int y = startRow; y < 170; ++y)
                expected.push_back(y + 1);
            EXPECT_EQ(log.rows, expected);
            EXPECT_TRUE(log.allOnCallingThread);
            EXPECT_TRUE(log.alwaysBusy);
        }
    }
}

TEST(QuickSizer, AbortLeavesEveryLaterRowUntouched)
{
    const QImage src = randomPicture(500, 400, 2);
    const QImage before = randomPicture(300, 200, 3);
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        VariantScope scope(variant);
        // Report k comes before row k is written. Aborting at 0 must leave the whole picture
        // alone, at 57 it keeps rows 0 .. 56, and at 199 only the last row stays as it was.
        for (int abortAt : {0, 1, 57, 199}) {
            SCOPED_TRACE(abortAt);
            QImage expected = before.copy();
            QImage full = before.copy();
            quickreference::Resize(src, full, 0);
            // Builds the expected mixture: finished rows from the full reference result, the rest
            // from the starting picture. 900 is 300 pixels of 3 bytes.
            for (int y = 0; y < abortAt; ++y)
                std::copy_n(full.constScanLine(y), 900, expected.scanLine(y));
            QImage dst = before.copy();
            TNEQuickSizer sizer;
            int calls = 0;
            sizer.SetOnProgress([&](int row, int, bool &abort) {
                ++calls;
                abort = row == abortAt;
            });
            sizer.Resize(src, dst, 0);
            // Equality also shows that no report follows the abort. With several threads, rows
            // prepared ahead must neither be reported nor reach dst.
            EXPECT_EQ(calls, abortAt + 1);
            EXPECT_FALSE(sizer.Busy());
            EXPECT_EQ(comparePictures(expected, dst), "");
        }
    }
}

TEST(QuickSizer, ExceptionFromTheCallbackClearsBusy)
{
    const QImage src = randomPicture(400, 300, 2);
    // One thread and two, because the exception has to pass out of Resize in both arrangements and
    // Busy must be reset on that way out as well as on a normal return.
    for (int threads : {1, 2}) {
        VariantScope scope({DetectedSimdLevel(), threads});
        QImage dst(200, 150, QImage::Format_BGR888);
        TNEQuickSizer sizer;
        sizer.SetOnProgress([](int row, int, bool &) {
            if (row == 20)
                throw std::runtime_error("stop");
        });
        EXPECT_THROW(sizer.Resize(src, dst, 0), std::runtime_error);
        EXPECT_FALSE(sizer.Busy());
    }
}

// One call that must be refused. An empty dstSize stands for a null destination.
struct BadCall {
    const char *name;
    QImage src;
    QSize dstSize;
    int startRow;
};

TEST(QuickSizer, BadArgumentsDoNothingAndCallNothing)
{
    // One pixel of width on both sides is refused even though the heights 10 and 4 differ, whereas
    // the size cases above resize a one pixel wide source to a width of 3 or 5.
    const BadCall calls[] = {
        {"negative start row", randomPicture(10, 10, 1), QSize(5, 5), -1},
        {"start row at the height", randomPicture(10, 10, 1), QSize(5, 5), 5},
        {"neither usable", randomPicture(1, 10, 1), QSize(1, 4), 0},
        {"1x1 into 1x1", randomPicture(1, 1, 1), QSize(1, 1), 0},
        {"empty source", QImage(), QSize(5, 5), 0},
        {"empty destination", randomPicture(10, 10, 1), QSize(0, 0), 0},
    };
    for (const BadCall &c : calls) {
        SCOPED_TRACE(c.name);
        QImage dst = c.dstSize.isEmpty() ? QImage() : randomPicture(c.dstSize.width(), c.dstSize.height(), 4);
        if (!dst.isNull())
            dst = dst.convertToFormat(QImage::Format_RGB32); // not even converted
        // Taken after the conversion, so the checks below notice a changed format as well as
        // changed pixels.
        const QImage before = dst.copy();
        TNEQuickSizer sizer;
        int callbacks = 0;
        sizer.SetOnProgress([&](int, int, bool &) { ++callbacks; });
        sizer.Resize(c.src, dst, c.startRow);
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(dst.format(), before.format());
        EXPECT_TRUE(dst == before);
    }
}

} // namespace
