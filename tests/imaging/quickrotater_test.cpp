/*
 * Holds the fast rotater to the plain reference: for many sizes, angles, boxes and start rows,
 * each available instruction set and thread count must give the same bytes. Further tests cover
 * what a byte comparison cannot: the turning direction, stored angles, progress calls, abort,
 * exceptions and refused arguments. Destinations often start with random content, so that rows the
 * rotater must leave alone can be checked too. A VariantScope is set up before each engine run
 * that depends on a variant and restores the defaults when it ends.
 */
#include "imaging/quickrotater.h"

#include "enginevariants.h"
#include "quickreference.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using testsupport::comparePictures;
using testsupport::randomPicture;

namespace {

struct RotateCase {
    std::string name;
    int srcWidth, srcHeight;
    int dstWidth, dstHeight;
    double angle;
    double boxWidth, boxHeight; // 0: the destination's size
    int startRow;
    TColor back;
};

// Googletest accepts only letters, digits and underscores in parameter names, and they must be
// unique. "angle -0.500000" becomes angle__0_500000, still distinct from angle_0_500000, so new
// case names must also differ after the replacement.
std::string testName(const std::string &text)
{
    std::string n = text;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// The bounding box of a w x h picture turned by angle degrees, rounded up.
QSize boundingBox(int w, int h, double angle)
{
    // The small amount taken off before rounding up absorbs floating-point noise. At 90 degrees
    // the cosine is about 6e-17, not 0, so the width for 97 x 61 comes out a hair above 61 and
    // would otherwise round up to 62.
    const double t = angle * std::numbers::pi / 180;
    return QSize(int(std::ceil(std::fabs(h * std::sin(t)) + std::fabs(w * std::cos(t)) - 1e-9)),
                 int(std::ceil(std::fabs(w * std::sin(t)) + std::fabs(h * std::cos(t)) - 1e-9)));
}

std::vector<RotateCase> rotateCases()
{
    // A box larger than the destination shows only the middle of the turned picture: 120 x 100
    // into 60 x 50 keeps half of it each way. A smaller one leaves a margin of background. Start
    // rows go up to the last valid one, 89 of 90.
    std::vector<RotateCase> cases = {
        {"quarter turn 3x2", 3, 2, 2, 3, 90, 0, 0, 0, 0xFFFFFF},
        {"one pixel into 5x5", 1, 1, 5, 5, 30, 0, 0, 0, 0x123456},
        {"1 px wide", 1, 9, 7, 7, 17.5, 0, 0, 0, 0xFFFFFF},
        {"1 px high", 9, 1, 7, 7, -17.5, 0, 0, 2, 0x00FF00},
        {"into 1 px wide", 20, 10, 1, 9, 10, 0, 0, 0, 0xFFFFFF},
        {"clip box twice the destination", 64, 48, 60, 50, 45, 120, 100, 0, 0xFFFFFF},
        {"clip box, start row", 64, 48, 60, 50, -17.5, 90, 70, 25, 0x0000FF},
        {"box smaller than destination", 64, 48, 80, 80, 33, 40, 40, 0, 0xFFFFFF},
        {"enlarged", 30, 20, 250, 190, 12.25, 0, 0, 0, 0xFFFFFF},
        {"reduced", 300, 200, 83, 61, -71, 0, 0, 0, 0x808080},
        {"last row only", 300, 200, 120, 90, 5, 0, 0, 89, 0xFFFFFF},
        {"large", 1203, 731, 1100, 900, 17.5, 0, 0, 0, 0xFFFFFF},
        {"large clipped", 1203, 731, 1000, 700, -17.5, 1400, 1000, 100, 0xFFFFFF},
    };
    // Covers both signs, the quarter turns and values just inside a full turn. Each gets a
    // destination of exactly its own bounding box, such as 61 x 97 for 90 degrees.
    const double angles[] = {-359.5, -270, -180, -135, -90, -45, -17.5, -0.5, 0,  0.5,
                             17.5,   45,   90,   135,  180, 225, 270,   300, 359.5};
    for (double a : angles) {
        const QSize box = boundingBox(97, 61, a);
        cases.push_back({"angle " + std::to_string(a), 97, 61, box.width(), box.height(), a, 0, 0, 0, 0xFFFFFF});
    }
    return cases;
}

class QuickRotaterExact : public ::testing::TestWithParam<RotateCase> {};

TEST_P(QuickRotaterExact, MatchesReferenceForEveryInstructionSetAndThreadCount)
{
    const RotateCase &c = GetParam();
    const QImage src = randomPicture(c.srcWidth, c.srcHeight, 21 + c.srcHeight);
    // The reference and the engine start from the same random content, so rows above startRow
    // match only if neither has touched them.
    const QImage before = randomPicture(c.dstWidth, c.dstHeight, 5 + c.dstWidth);
    QImage expected = before.copy();
    quickreference::Rotate(src, expected, c.boxWidth, c.boxHeight, c.startRow, c.angle, c.back);
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        // Declared inside the loop, so the defaults are back before the next variant is chosen.
        VariantScope scope(variant);
        QImage dst = before.copy();
        TNEQuickRotater rotater;
        rotater.SetAngle(c.angle);
        rotater.SetBackColor(c.back);
        rotater.Rotate(src, dst, c.boxWidth, c.boxHeight, c.startRow);
        EXPECT_EQ(comparePictures(expected, dst), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickRotaterExact, ::testing::ValuesIn(rotateCases()),
                         [](const auto &info) { return testName(info.param.name); });

QImage rotated(const QImage &src, int width, int height, double angle, TColor back = 0xFFFFFF)
{
    QImage dst(width, height, QImage::Format_BGR888);
    // Black differs from the default white background, so a pixel the rotater skipped would not
    // pass for background.
    dst.fill(Qt::black);
    TNEQuickRotater rotater;
    rotater.SetAngle(angle);
    rotater.SetBackColor(back);
    rotater.Rotate(src, dst, 0, 0, 0);
    return dst;
}

TEST(QuickRotater, QuarterTurnOf3x2ReproducesThePixels)
{
    const QImage src = randomPicture(3, 2, 8);
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        VariantScope scope(variant);
        // Each point falls on a source pixel to within rounding, so nothing is blended. The top
        // left pixel of the result, for example, is src(0, 1), the source's bottom left.
        const QImage dst = rotated(src, 2, 3, 90);
        // Clockwise: the source's left column becomes the top row, read from the bottom up.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(dst.pixel(x, y), src.pixel(y, 1 - x)) << x << "," << y;
    }
}

TEST(QuickRotater, FortyFiveDegreesLeavesCornersBackgroundAndBlendsTheBorder)
{
    QImage src(40, 40, QImage::Format_BGR888);
    src.fill(QColor(0, 0, 0));
    // 40 * sqrt(2) is 56.57, so the box is 57 x 57, and its corners lie far from the diamond that
    // the turned square forms.
    const QSize box = boundingBox(40, 40, 45);
    const TColor back = 0x00FF00; // green
    const QImage dst = rotated(src, box.width(), box.height(), 45, back);
    for (QPoint corner : {QPoint(0, 0), QPoint(box.width() - 1, 0), QPoint(0, box.height() - 1),
                          QPoint(box.width() - 1, box.height() - 1)})
        EXPECT_EQ(dst.pixel(corner), qRgb(0, 255, 0)) << corner.x() << "," << corner.y();
    EXPECT_EQ(dst.pixel(box.width() / 2, box.height() / 2), qRgb(0, 0, 0));
    // Along the middle row, from the background to the picture: some pixel in between is a
    // blend (neither pure green nor black).
    bool blended = false;
    // The source is black and the background pure green, so a green value strictly between 0 and
    // 255 can only come from mixing the two.
    for (int x = 0; x < box.width() / 2; ++x) {
        const QRgb p = dst.pixel(x, box.height() / 2);
        blended |= qGreen(p) > 0 && qGreen(p) < 255;
    }
    EXPECT_TRUE(blended);
}

TEST(QuickRotater, AngleOutsideTheOpenRangeStoresZero)
{
    TNEQuickRotater rotater;
    const struct {
        double in, stored;
    } cases[] = {{359.5, 359.5}, {-359.5, -359.5}, {360, 0}, {-360, 0}, {-400, 0}, {720, 0}, {NAN, 0}};
    for (auto c : cases) {
        // Sets a valid angle first: a rejected value must reset the angle to 0, not leave the 17
        // in place.
        rotater.SetAngle(17);
        rotater.SetAngle(c.in);
        EXPECT_EQ(rotater.Angle(), c.stored) << c.in;
    }
}

TEST(QuickRotater, DefaultsAreWhiteAndNoAngle)
{
    TNEQuickRotater rotater;
    EXPECT_EQ(rotater.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(rotater.Angle(), 0.0);
    EXPECT_FALSE(rotater.Busy());
}

TEST(QuickRotater, PixelWhoseNeighboursAreAllOutsideIsExactlyTheBackground)
{
    // A box far larger than the destination: the picture's centre fills everything; a box
    // far smaller: the picture shrinks to the centre and the rest is background.
    const QImage src = randomPicture(20, 20, 4);
    QImage dst(50, 50, QImage::Format_BGR888);
    TNEQuickRotater rotater;
    rotater.SetAngle(10);
    // Red is the lowest byte, so this colour reads as 0x12, 0x34, 0x56 in red, green, blue order.
    rotater.SetBackColor(0x563412);
    // The turned 20 x 20 picture has a box of about 23.2 pixels, shrunk here to 5. Destination
    // pixel (0, 0) then maps to a point more than 100 pixels from the source's centre.
    rotater.Rotate(src, dst, 5, 5, 0);
    EXPECT_EQ(dst.pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(dst.pixel(49, 20), qRgb(0x12, 0x34, 0x56));
}

// --- progress and abort -------------------------------------------------------------------

TEST(QuickRotater, ReportsRowZeroThenEveryRowOnTheCallingThread)
{
    const QImage src = randomPicture(300, 200, 1);
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        VariantScope scope(variant);
        for (int startRow : {0, 99}) {
            QImage dst(320, 240, QImage::Format_BGR888);
            TNEQuickRotater rotater;
            rotater.SetAngle(-30);
            std::vector<int> rows;
            // Checked inside the callback but judged after the run; one wrong call is enough to
            // turn a flag false for good.
            bool sameThread = true, busy = true;
            const auto caller = std::this_thread::get_id();
            rotater.SetOnProgress([&](int row, int rowCount, bool &) {
                EXPECT_EQ(rowCount, 240);
                rows.push_back(row);
                sameThread &= std::this_thread::get_id() == caller;
                busy &= rotater.Busy();
            });
            rotater.Rotate(src, dst, 0, 0, startRow);
            EXPECT_FALSE(rotater.Busy());
            // The first report, row 0, comes before any row is finished. After that the number is
            // the row's index plus one, counted from the picture's top: a start row of 99 gives 0,
            // 100, 101 up to 240.
            std::vector<int> expected{0};
            for (int y = startRow; y < 240; ++y)
                expected.push_back(y + 1);
            EXPECT_EQ(rows, expected);
            EXPECT_TRUE(sameThread);
            EXPECT_TRUE(busy);
        }
    }
}

TEST(QuickRotater, AbortLeavesEveryLaterRowUntouched)
{
    const QImage src = randomPicture(300, 200, 2);
    const QImage before = randomPicture(320, 240, 3);
    QImage full = before.copy();
    quickreference::Rotate(src, full, 0, 0, 0, 17.5, 0xFFFFFF);
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        VariantScope scope(variant);
        // The callback's row number equals the count of finished rows when startRow is 0, so
        // aborting at 100 keeps rows 0 to 99, and aborting at 0 writes nothing. At 239 just the
        // last row is left out.
        for (int abortAt : {0, 1, 100, 239}) {
            SCOPED_TRACE(abortAt);
            QImage expected = before.copy();
            for (int y = 0; y < abortAt; ++y)
                std::copy_n(full.constScanLine(y), 320 * 3, expected.scanLine(y));
            // Random old content makes a row that a second thread wrote too early stand out after
            // the abort.
            QImage dst = before.copy();
            TNEQuickRotater rotater;
            rotater.SetAngle(17.5);
            int calls = 0;
            rotater.SetOnProgress([&](int row, int, bool &abort) {
                ++calls;
                abort = row == abortAt;
            });
            rotater.Rotate(src, dst, 0, 0, 0);
            // Calls 0 to abortAt have been made, and none may follow the one that asked to stop.
            EXPECT_EQ(calls, abortAt + 1);
            EXPECT_FALSE(rotater.Busy());
            EXPECT_EQ(comparePictures(expected, dst), "");
        }
    }
}

TEST(QuickRotater, ExceptionFromTheCallbackClearsBusy)
{
    const QImage src = randomPicture(300, 200, 2);
    // One and two threads are both tried, since the exception must reach the caller of Rotate
    // either way.
    for (int threads : {1, 2}) {
        VariantScope scope({DetectedSimdLevel(), threads});
        QImage dst(300, 200, QImage::Format_BGR888);
        TNEQuickRotater rotater;
        rotater.SetAngle(45);
        rotater.SetOnProgress([](int row, int, bool &) {
            if (row == 30)
                throw std::runtime_error("stop");
        });
        EXPECT_THROW(rotater.Rotate(src, dst, 0, 0, 0), std::runtime_error);
        EXPECT_FALSE(rotater.Busy());
    }
}

TEST(QuickRotater, ConvertsBothPicturesTo24BitsAndLeavesSourceAlone)
{
    const QImage src24 = randomPicture(40, 30, 5);
    const QImage src32 = src24.convertToFormat(QImage::Format_RGB32);
    QImage dst(50, 45, QImage::Format_RGB32);
    dst.fill(Qt::white);
    // Needs no fill: with start row 0 the reference writes each pixel.
    QImage expected(50, 45, QImage::Format_BGR888);
    quickreference::Rotate(src24, expected, 0, 0, 0, 30, 0xFFFFFF);
    TNEQuickRotater rotater;
    rotater.SetAngle(30);
    rotater.Rotate(src32, dst, 0, 0, 0);
    EXPECT_EQ(dst.format(), QImage::Format_BGR888);
    // The source is converted for the rotater's own use, so the caller's picture must keep its
    // 32-bit format, unlike dst.
    EXPECT_EQ(src32.format(), QImage::Format_RGB32);
    EXPECT_EQ(comparePictures(expected, dst), "");
}

TEST(QuickRotater, BadArgumentsDoNothingAndCallNothing)
{
    // A picture one pixel wide is refused here only because both sides are that narrow; the cases
    // above turn a 1 x 1 source into 5 x 5 and fill a destination one pixel wide.
    const struct {
        const char *name;
        QImage src;
        QSize dstSize;
        int startRow;
    } calls[] = {
        {"negative start row", randomPicture(10, 10, 1), QSize(5, 5), -1},
        {"start row at the height", randomPicture(10, 10, 1), QSize(5, 5), 5},
        {"neither usable", randomPicture(1, 10, 1), QSize(1, 4), 0},
        {"empty source", QImage(), QSize(5, 5), 0},
        {"empty destination", randomPicture(10, 10, 1), QSize(0, 0), 0},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        // Starts in a 32-bit format, so a conversion made before the arguments are checked would
        // show up as a changed format.
        QImage dst = c.dstSize.isEmpty()
                         ? QImage()
                         : randomPicture(c.dstSize.width(), c.dstSize.height(), 4).convertToFormat(QImage::Format_RGB32);
        const QImage before = dst.copy();
        TNEQuickRotater rotater;
        rotater.SetAngle(20);
        int callbacks = 0;
        rotater.SetOnProgress([&](int, int, bool &) { ++callbacks; });
        rotater.Rotate(c.src, dst, 0, 0, c.startRow);
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(dst.format(), before.format());
        EXPECT_TRUE(dst == before);
    }
}

} // namespace
