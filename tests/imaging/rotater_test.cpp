/*
 * Compares TNEImageRotater with reference::Rotate for many angles, sizes, boxes and filters in
 * each engine variant. The engine can work with std::sin or with its own fast sine: the first must
 * match the reference exactly, the second within a tight bound and identically in all variants. A
 * separate test measures the fast sine itself. The rest covers the accepted angle range, the
 * direction of a quarter turn, the background in the corners, and the same progress, abort and
 * refusal rules as the sizer tests.
 */
#include "enginevariants.h"
#include "imaging/rotater.h"
#include "imaging/rotatersine.h"
#include "reference.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

struct RotateCase {
    const char *name;
    int srcW, srcH, dstW, dstH;
    double angle;
    // Size that the whole turned picture is scaled to. Zero for both takes the scale from the
    // destination's size instead.
    double boxW, boxH;
    int startRow;
    double locus;
    int radius;
    TColor back;
};

// Destination sizes are chosen for the scale they produce. A 60 x 40 picture at 45 degrees needs
// (60 + 40) * 0.7071 = 70.7 pixels each way, so 71 x 71 is almost scale 1. A 150 x 100 picture at
// 17.5 degrees needs about 173.1 x 140.5: a width of 180 enlarges it slightly, and 172 reduces it
// slightly.
const RotateCase rotateCases[] = {
    {"zero-same-size", 30, 20, 30, 20, 0.0, 0, 0, 0, 1.0, 3, 0xFFFFFF},
    {"quarter-turn", 40, 25, 25, 40, 90.0, 0, 0, 0, 1.0, 3, 0xFFFFFF},
    {"diagonal-box", 60, 40, 71, 71, 45.0, 0, 0, 0, 1.0, 3, 0x336699},
    {"enlarge-negative", 50, 30, 120, 90, -17.5, 0, 0, 0, 1.0, 3, 0x000000},
    {"almost-full-turn", 33, 27, 40, 35, 359.5, 0, 0, 0, 1.0, 3, 0xFFFFFF},
    {"almost-full-back", 33, 27, 40, 35, -359.5, 0, 0, 0, 1.0, 3, 0xFFFFFF},
    {"reduce", 200, 150, 50, 40, 30.0, 0, 0, 0, 0.5, 2, 0x808080},
    {"reduce-one-axis", 120, 40, 30, 90, 200.0, 0, 0, 0, 1.0, 3, 0xFFFFFF},
    {"clip-box", 80, 60, 40, 30, 10.0, 160, 120, 0, 1.0, 3, 0xFFFFFF},
    {"one-pixel-wide", 1, 20, 10, 10, 10.0, 0, 0, 0, 1.0, 3, 0x102030},
    {"one-pixel-high", 20, 1, 9, 12, -100.0, 0, 0, 0, 1.0, 3, 0x102030},
    {"one-pixel", 1, 1, 5, 5, 33.0, 0, 0, 0, 1.0, 3, 0x102030},
    {"start-row", 64, 48, 70, 60, 25.0, 0, 0, 17, 1.0, 3, 0xFFFFFF},
    {"locus-min-radius-1", 50, 40, 60, 50, -71.0, 0, 0, 0, 0.1, 1, 0xFFFFFF},
    {"locus-max-radius-8", 50, 40, 60, 50, 123.4, 0, 0, 0, 9.9, 8, 0xFFFFFF},
    {"large-source-centre", 1100, 720, 160, 120, 12.3, 1300, 900, 0, 1.0, 3, 0xFFFFFF},
    // A picture smaller than its destination: whole rows and long runs of columns miss it.
    {"picture-in-margins", 40, 30, 130, 110, 20.0, 45, 40, 0, 1.0, 3, 0x123456},
    {"quarter-in-margins", 40, 30, 90, 80, 90.0, 30, 40, 0, 1.0, 3, 0x123456},
    // Windows of seven and eight columns whose every weight counts (a window of seven at
    // radius 3 only arises on whole positions, where its end weights are nearly zero).
    {"radius-2-mild-reduce", 64, 48, 53, 46, 17.5, 0, 0, 0, 1.0, 2, 0xFFFFFF},
    // Long runs of windows of eight rows and eight columns inside the source, which vector
    // code may compute several pixels at a time: at scale 1, slightly reduced, with another
    // locus, and turned the other way.
    {"runs-of-full-windows", 150, 100, 180, 140, 17.5, 0, 0, 0, 1.0, 3, 0xFFFFFF},
    {"runs-slightly-reduced", 150, 100, 172, 139, 17.5, 0, 0, 0, 1.0, 3, 0x000000},
    {"runs-other-locus", 150, 100, 200, 170, 33.0, 0, 0, 0, 0.7, 3, 0x808080},
    {"runs-turned-back", 120, 90, 150, 150, -62.0, 0, 0, 0, 1.0, 3, 0xFFFFFF},
};

// Turns hyphens into underscores, which GoogleTest requires; names must stay different from each
// other after that.
std::string caseName(const ::testing::TestParamInfo<RotateCase> &info)
{
    std::string n = info.param.name;
    for (char &ch : n)
        if (ch == '-')
            ch = '_';
    return n;
}

// The fixed seed gives the reference and each engine run the same starting picture, so rows above
// startRow take part in the comparison.
QImage canvas(int w, int h)
{
    return testsupport::randomPicture(w, h, 0xC0FFEEu);
}

// One complete engine run with all settings of a case. It uses the variant in force at the call,
// so callers that loop over variants must hold a VariantScope around it.
QImage runEngine(const RotateCase &c, const QImage &src, bool exactSine)
{
    QImage source = src;
    QImage dst = canvas(c.dstW, c.dstH);
    TNEImageRotater rotater;
    rotater.SetAngle(c.angle);
    rotater.SetBackColor(c.back);
    rotater.SetFilter(c.locus, c.radius);
    rotater.SetExactSine(exactSine);
    rotater.Rotate(source, dst, c.boxW, c.boxH, c.startRow);
    return dst;
}

class RotaterMatchesReference : public ::testing::TestWithParam<RotateCase> {};

// With std::sin the engine equals the reference byte for byte; with the fast sine it may
// differ by one level in at most 0.1 % of the channel values, and all variants agree.
TEST_P(RotaterMatchesReference, InEveryVariant)
{
    const RotateCase &c = GetParam();
    const QImage src = testsupport::randomPicture(c.srcW, c.srcH, c.srcW * 31u + c.srcH);
    QImage expected = canvas(c.dstW, c.dstH);
    // The braces follow the declaration order of RotaterParams, in which the box comes last,
    // unlike in RotateCase.
    reference::Rotate(src, expected, c.startRow, {c.angle, c.back, c.locus, c.radius, c.boxW, c.boxH});
    // Keeps the first variant's fast result. The bound against the reference would let two
    // variants differ from each other by a level here and there; comparing them directly does not.
    QImage firstFast;
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        VariantScope scope(variant);
        EXPECT_EQ(testsupport::comparePictures(expected, runEngine(c, src, true)), "");
        const QImage fast = runEngine(c, src, false);
        const testsupport::PictureDiff diff = testsupport::diffPictures(expected, fast);
        EXPECT_LE(diff.maxDelta, 1);
        // Multiplying keeps the limit in whole numbers. A 180 x 140 destination has 75600 channel
        // values, so at most 75 of them may differ.
        EXPECT_LE(diff.differing * 1000, diff.total);
        if (firstFast.isNull())
            firstFast = fast;
        else
            EXPECT_EQ(testsupport::comparePictures(firstFast, fast), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RotaterMatchesReference, ::testing::ValuesIn(rotateCases), caseName);

TEST(RotaterSine, WithinOneUnitInTheLastPlace)
{
    // A fixed seed repeats the same arguments on each run.
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> dist(-40.0, 40.0);
    for (int i = 0; i < 200000; ++i) {
        // The first hundred arguments are 1, 1/2, 1/4 and so on down to 2 to the power -99, sizes
        // that the uniform range would practically never produce. The others spread over several
        // full periods on both sides of zero.
        const double x = i < 100 ? std::ldexp(1.0, -i) : dist(gen);
        const double fast = rotatersine::Sin(x), exact = std::sin(x);
        // The allowed error is the gap from the exact value to the next larger double, so it
        // shrinks with the result. For a sine between 0.5 and 1 it is 2 to the power -53.
        ASSERT_LE(std::fabs(fast - exact), std::nextafter(std::fabs(exact), INFINITY) - std::fabs(exact))
            << "x = " << x;
    }
}

// The limits themselves are outside the range, and angles are not wrapped: -400 gives 0, not -40.
// Accepted angles must come back exactly as they were set.
TEST(ImageRotater, AngleOutsideTheOpenRangeBecomesZero)
{
    TNEImageRotater rotater;
    const std::pair<double, double> cases[] = {{359.9, 359.9}, {-359.9, -359.9}, {360.0, 0.0}, {-400.0, 0.0},
                                               {-360.0, 0.0},   {45.0, 45.0}};
    for (const auto &[in, stored] : cases) {
        rotater.SetAngle(in);
        EXPECT_EQ(rotater.Angle(), stored) << in;
    }
}

// A 12 x 7 picture turned by 90 degrees exactly fills 7 x 12, so the scale is 1. One level is
// allowed because the computed cosine of 90 degrees is not exactly zero, which puts positions a
// trace beside whole pixels.
TEST(ImageRotater, QuarterTurnMatchesAClockwiseTurnUpToRounding)
{
    QImage src = testsupport::randomPicture(12, 7, 3);
    QImage dst(7, 12, QImage::Format_BGR888);
    TNEImageRotater rotater;
    rotater.SetAngle(90);
    rotater.Rotate(src, dst, 0, 0, 0);
    // QTransform turns clockwise for positive angles, as y points down, so this also fixes the
    // direction. The conversion makes both pictures the same format before they are compared.
    const QImage turned = src.transformed(QTransform().rotate(90));
    EXPECT_LE(testsupport::diffPictures(turned.convertToFormat(QImage::Format_BGR888), dst).maxDelta, 1);
}

TEST(ImageRotater, CornersOfADiagonalTurnAreBackground)
{
    QImage src = testsupport::randomPicture(40, 40, 3);
    // The diagonal of a 40 x 40 square is 56.6, so 57 gives a scale just above 1. Corner pixels
    // then map about 20 pixels outside the source, well beyond the window's reach of about 3, and
    // must be pure background.
    QImage dst(57, 57, QImage::Format_BGR888);
    TNEImageRotater rotater;
    rotater.SetAngle(45);
    rotater.SetBackColor(0x0000FF); // red
    rotater.Rotate(src, dst, 0, 0, 0);
    for (QPoint p : {QPoint(0, 0), QPoint(56, 0), QPoint(0, 56), QPoint(56, 56)}) {
        const uint8_t *px = dst.constScanLine(p.y()) + 3 * p.x();
        // TColor keeps red in its lowest byte, while the picture stores blue, green, red, so red
        // is the third byte.
        EXPECT_EQ(px[0], 0);
        EXPECT_EQ(px[1], 0);
        EXPECT_EQ(px[2], 255);
    }
}

struct Call {
    int row, count;
    // Sampled inside the callback and checked after Rotate has returned.
    bool busy, sameThread;
};

class RotaterProgress : public ::testing::TestWithParam<EngineVariant> {};

TEST_P(RotaterProgress, ReportsEveryRowInOrder)
{
    VariantScope scope(GetParam());
    QImage src = testsupport::randomPicture(50, 40, 4);
    QImage dst = canvas(45, 30);
    TNEImageRotater rotater;
    rotater.SetAngle(-17.5);
    std::vector<Call> calls;
    const auto caller = std::this_thread::get_id();
    rotater.SetOnProgress([&](int row, int count, bool &) {
        calls.push_back({row, count, rotater.Busy(), std::this_thread::get_id() == caller});
    });
    rotater.Rotate(src, dst, 0, 0, 5);
    EXPECT_FALSE(rotater.Busy());
    // Row 0 first, then one report for each of rows 5 .. 29: 26 in all. Entry 1 must be row 6 and
    // entry 25 row 30.
    ASSERT_EQ(calls.size(), 26u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].row, i == 0 ? 0 : int(i) + 5);
        EXPECT_EQ(calls[i].count, 30);
        EXPECT_TRUE(calls[i].busy);
        EXPECT_TRUE(calls[i].sameThread);
    }
}

TEST_P(RotaterProgress, AbortLeavesLaterRowsUntouched)
{
    VariantScope scope(GetParam());
    const QImage src = testsupport::randomPicture(80, 60, 6);
    // The filter and background here must equal the rotater's defaults, because the aborted runs
    // below set only the angle and the exact sine.
    const RotateCase c{"abort", 80, 60, 90, 70, 33.0, 0, 0, 0, 1.0, 3, 0xFFFFFF};
    // The engine's own unaborted run under the same variant serves as the expected picture, so
    // this test isolates the effect of the abort.
    const QImage full = runEngine(c, src, true);
    const QImage before = canvas(90, 70);
    for (int abortAt : {0, 1, 23, 69}) {
        SCOPED_TRACE(abortAt);
        QImage source = src;
        QImage dst = before;
        TNEImageRotater rotater;
        rotater.SetAngle(33.0);
        rotater.SetExactSine(true);
        // -1 cannot be mistaken for a reported row if the callback is never reached.
        int last = -1;
        rotater.SetOnProgress([&](int row, int, bool &abort) {
            last = row;
            abort = row == abortAt;
        });
        rotater.Rotate(source, dst, 0, 0, 0);
        EXPECT_EQ(last, abortAt);
        // Report k precedes row k, so aborting at 23 keeps rows 0 .. 22 and leaves row 23 onwards
        // as it was. 270 is 90 pixels of 3 bytes, without the scan line's padding.
        for (int y = 0; y < dst.height(); ++y) {
            const QImage &want = y < abortAt ? full : before;
            ASSERT_EQ(0, memcmp(want.constScanLine(y), dst.constScanLine(y), 270)) << "row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, RotaterProgress, ::testing::ValuesIn(AllEngineVariants()),
                         [](const auto &info) {
                             // The slash in variant names has to go, as GoogleTest rejects it.
                             std::string n = info.param.name();
                             for (char &ch : n)
                                 if (ch == '/')
                                     ch = '_';
                             return n;
                         });

TEST(ImageRotater, BadArgumentsDoNothingAndCallNothing)
{
    struct Case {
        const char *name;
        QImage src, dst;
        int startRow;
    };
    const QImage pic = testsupport::randomPicture(8, 6, 1);
    // The third entry is one pixel wide on both sides and is refused although its heights 6 and 4
    // differ.
    const Case cases[] = {
        {"negative start", pic, canvas(5, 5), -1},
        {"start at height", pic, canvas(5, 5), 5},
        {"neither usable", testsupport::randomPicture(1, 6, 1), canvas(1, 4), 0},
        {"null source", QImage(), canvas(5, 5), 0},
        {"null destination", pic, QImage(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage src = c.src, dst = c.dst;
        // A deep copy, so a write to dst cannot reach the picture it is compared with. For the
        // null destination the copy is null too.
        const QImage before = dst.copy();
        int calls = 0;
        TNEImageRotater rotater;
        rotater.SetAngle(20);
        rotater.SetOnProgress([&](int, int, bool &) { ++calls; });
        rotater.Rotate(src, dst, 0, 0, c.startRow);
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(rotater.Busy());
        EXPECT_EQ(testsupport::comparePictures(before, dst), "");
    }
}

} // namespace
