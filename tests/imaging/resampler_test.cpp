/*
 * Compares TNEImageSizer with reference::Resize over sizes, start rows, loci and radii in each
 * engine variant, then checks properties that need no reference, such as a flat colour staying
 * flat. The size cases set the filter explicitly, while several later tests leave it alone and so
 * also rely on the engine's defaults matching those of SizerParams. The remaining tests cover
 * progress, abort, a throwing callback and refused arguments. Starting pictures come from canvas,
 * which returns the same content for the same arguments, so untouched rows can be compared too.
 */
#include "enginevariants.h"
#include "imaging/resampler.h"
#include "reference.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SizeCase {
    const char *name;
    int srcW, srcH, dstW, dstH;
    int startRow;
    // The filter settings go to the reference and to the engine alike; the table spans loci 0.1 to
    // 9.9 and radii 1 to 8.
    double locus;
    int radius;
};

const SizeCase sizeCases[] = {
    {"tiny-enlarge", 2, 2, 7, 5, 0, 1.0, 3},
    {"one-pixel-source", 1, 1, 4, 3, 0, 1.0, 3},
    {"one-pixel-wide", 1, 9, 6, 4, 0, 1.0, 3},
    {"one-pixel-high", 11, 1, 5, 7, 0, 2.5, 2},
    {"to-one-row", 13, 9, 8, 1, 0, 1.0, 3},
    {"same-size", 17, 13, 17, 13, 0, 1.0, 3},
    {"reduce-both", 301, 203, 97, 61, 0, 1.0, 3},
    {"enlarge-both", 53, 37, 211, 149, 0, 1.0, 3},
    {"wide-narrow", 120, 40, 260, 17, 0, 0.7, 4},
    {"narrow-wide", 40, 120, 17, 260, 0, 1.3, 2},
    {"start-row", 90, 70, 64, 48, 20, 1.0, 3},
    {"start-last-row", 90, 70, 64, 48, 47, 1.0, 3},
    {"locus-min-radius-1", 80, 60, 33, 91, 0, 0.1, 1},
    {"locus-max-radius-8", 80, 60, 33, 91, 0, 9.9, 8},
    {"radius-8-reduce", 200, 150, 23, 19, 0, 4.0, 8},
    {"odd-stride", 33, 21, 45, 23, 3, 1.0, 5},
    {"large", 1111, 733, 640, 411, 0, 1.0, 3},
};

// Destination content. The exclusive-or changes the seed, so a destination does not share its seed
// with a source made from the same small number.
QImage canvas(int w, int h, uint32_t seed)
{
    return testsupport::randomPicture(w, h, seed ^ 0xA5A5u);
}

class SizerMatchesReference : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizerMatchesReference, InEveryVariant)
{
    const SizeCase &c = GetParam();
    // The unsigned factor makes the whole sum unsigned, and each pair of source dimensions in the
    // table gets a fixed seed.
    const QImage src = testsupport::randomPicture(c.srcW, c.srcH, c.srcW * 7919u + c.srcH);
    QImage expected = canvas(c.dstW, c.dstH, 1);
    // Computed once, outside the variant loop. The braces fill SizerParams in declaration order:
    // locus, then radius.
    reference::Resize(src, expected, c.startRow, {c.locus, c.radius});
    for (const EngineVariant &variant : AllEngineVariants()) {
        SCOPED_TRACE(variant.name());
        VariantScope scope(variant);
        // A copied QImage shares its pixels until one side writes, so this gives each run its own
        // object without touching src.
        QImage source = src;
        QImage dst = canvas(c.dstW, c.dstH, 1);
        TNEImageSizer sizer;
        sizer.SetLowpassLocus(c.locus);
        sizer.SetSamplingRadius(c.radius);
        sizer.Resize(source, dst, c.startRow);
        EXPECT_EQ(testsupport::comparePictures(expected, dst), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SizerMatchesReference, ::testing::ValuesIn(sizeCases),
                         [](const auto &info) {
                             // GoogleTest allows no hyphen in a parameter name: "start-row"
                             // becomes "start_row".
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

// Holds only if the weights of each window add up to one after normalising. Radius 8 gives long
// windows that reach over the edges, and the three slightly different channels expose a swapped
// order.
TEST(ImageSizer, UniformGreyStaysGrey)
{
    QImage src(37, 23, QImage::Format_BGR888);
    src.fill(QColor(90, 91, 92));
    for (QSize size : {QSize(80, 9), QSize(5, 50), QSize(37, 23)}) {
        QImage dst(size, QImage::Format_BGR888);
        TNEImageSizer sizer;
        sizer.SetSamplingRadius(8);
        sizer.Resize(src, dst, 0);
        QImage grey(size, QImage::Format_BGR888);
        grey.fill(QColor(90, 91, 92));
        EXPECT_EQ(testsupport::comparePictures(grey, dst), "");
    }
}

TEST(ImageSizer, SameSizeKeepsThePictureUpToRounding)
{
    QImage src = testsupport::randomPicture(40, 30, 5);
    QImage dst(40, 30, QImage::Format_BGR888);
    TNEImageSizer sizer;
    sizer.Resize(src, dst, 0);
    // At scale 1 each window is centred on a source pixel, and its neighbours lie at whole
    // distances where their weights are nearly zero. One level is left for what remains of them.
    EXPECT_LE(testsupport::diffPictures(src, dst).maxDelta, 1);
}

TEST(ImageSizer, OnePixelWideSourceRepeatsItsColumn)
{
    QImage src = testsupport::randomPicture(1, 20, 8);
    QImage dst(9, 13, QImage::Format_BGR888);
    TNEImageSizer sizer;
    sizer.Resize(src, dst, 0);
    // With a single source column each horizontal tap is clamped to it, so the weights only
    // rebuild that column's value. Each pixel is compared with the first one in its row, byte for
    // byte.
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 1; x < dst.width(); ++x)
            ASSERT_EQ(0, memcmp(dst.constScanLine(y), dst.constScanLine(y) + 3 * x, 3)) << x << "," << y;
}

TEST(ImageSizer, ConvertsTheDestinationTo24BitsAndReadsTheSourceAsItIs)
{
    // The source stays in its 32-bit format, while the reference below reads the 24-bit picture
    // from the same seed. No filter is set, so the engine's defaults must agree with the
    // reference's locus 1.0 and radius 3.
    QImage src = testsupport::randomPicture(20, 10, 2).convertToFormat(QImage::Format_RGB32);
    QImage dst(10, 5, QImage::Format_ARGB32);
    TNEImageSizer sizer;
    sizer.Resize(src, dst, 0);
    EXPECT_EQ(src.format(), QImage::Format_RGB32);
    EXPECT_EQ(dst.format(), QImage::Format_BGR888);
    QImage expected(10, 5, QImage::Format_BGR888);
    reference::Resize(testsupport::randomPicture(20, 10, 2), expected, 0, {});
    EXPECT_EQ(testsupport::comparePictures(expected, dst), "");
}

// The progress and abort contract, in every variant: calls (0, h), (start + 1, h) ... (h, h)
// on the calling thread while Busy; an abort at report k leaves rows k.. untouched.
struct Call {
    // Filled inside the callback, because Busy and the current thread only mean something at that
    // moment; the test evaluates the records after Resize returns.
    int row, count;
    bool busy;
    bool sameThread;
};

class ProgressContract : public ::testing::TestWithParam<EngineVariant> {};

TEST_P(ProgressContract, ReportsEveryRowInOrder)
{
    VariantScope scope(GetParam());
    QImage src = testsupport::randomPicture(120, 90, 4);
    QImage dst = canvas(70, 50, 9);
    TNEImageSizer sizer;
    std::vector<Call> calls;
    const auto caller = std::this_thread::get_id();
    sizer.SetOnProgress([&](int row, int count, bool &) {
        calls.push_back({row, count, sizer.Busy(), std::this_thread::get_id() == caller});
    });
    sizer.Resize(src, dst, 10);
    EXPECT_FALSE(sizer.Busy());
    // One report of row 0 and one for each of rows 10 .. 49 make 41. The size is asserted first
    // because the loop indexes by it; entry 1 must be row 11 and entry 40 row 50.
    ASSERT_EQ(calls.size(), 41u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].row, i == 0 ? 0 : int(i) + 10);
        EXPECT_EQ(calls[i].count, 50);
        EXPECT_TRUE(calls[i].busy);
        EXPECT_TRUE(calls[i].sameThread);
    }
}

TEST_P(ProgressContract, AbortLeavesLaterRowsUntouched)
{
    VariantScope scope(GetParam());
    const QImage src = testsupport::randomPicture(160, 120, 6);
    QImage full = canvas(150, 100, 3);
    // The whole picture without an abort; rows before the abort must equal it.
    reference::Resize(src, full, 0, {});
    const QImage before = canvas(150, 100, 3);
    for (int abortAt : {0, 1, 37, 99}) {
        SCOPED_TRACE(abortAt);
        QImage source = src;
        // Shares its pixels with before until the first write, when QImage gives dst its own copy,
        // so before stays valid for the comparison.
        QImage dst = before;
        TNEImageSizer sizer;
        // -1 tells "never called" apart from a report of row 0, which is what the abort at 0 has
        // to produce.
        int last = -1;
        sizer.SetOnProgress([&](int row, int, bool &abort) {
            last = row;
            abort = row == abortAt;
        });
        sizer.Resize(source, dst, 0);
        // The last report seen is the one that asked to stop, so nothing may be reported after it.
        EXPECT_EQ(last, abortAt);
        for (int y = 0; y < dst.height(); ++y) {
            const QImage &want = y < abortAt ? full : before;
            // 450 is 150 pixels of 3 bytes. Scan lines are padded to 452 bytes, and the two
            // padding bytes stay out of the comparison.
            ASSERT_EQ(0, memcmp(want.constScanLine(y), dst.constScanLine(y), 450)) << "row " << y;
        }
    }
}

TEST_P(ProgressContract, ExceptionFromCallbackClearsBusy)
{
    VariantScope scope(GetParam());
    QImage src = testsupport::randomPicture(60, 60, 6);
    QImage dst(90, 90, QImage::Format_BGR888);
    TNEImageSizer sizer;
    // The report of row 5 arrives after row 4 is written, so the exception leaves Resize in the
    // middle of the work rather than before it.
    sizer.SetOnProgress([](int row, int, bool &) {
        if (row == 5)
            throw std::runtime_error("stop");
    });
    EXPECT_THROW(sizer.Resize(src, dst, 0), std::runtime_error);
    EXPECT_FALSE(sizer.Busy());
}

INSTANTIATE_TEST_SUITE_P(Variants, ProgressContract, ::testing::ValuesIn(AllEngineVariants()),
                         [](const auto &info) {
                             // Variant names contain a slash, which GoogleTest does not accept in
                             // a parameter name.
                             std::string n = info.param.name();
                             for (char &ch : n)
                                 if (ch == '/')
                                     ch = '_';
                             return n;
                         });

TEST(ImageSizer, BadArgumentsDoNothingAndCallNothing)
{
    struct Case {
        const char *name;
        QImage src, dst;
        int startRow;
    };
    const QImage pic = testsupport::randomPicture(8, 6, 1);
    // A source and destination that are both one pixel wide are refused although their heights 6
    // and 4 differ. The null pictures check that the arguments are tested before any pixel is
    // read.
    const Case cases[] = {
        {"negative start", pic, canvas(5, 5, 2), -1},
        {"start at height", pic, canvas(5, 5, 2), 5},
        {"neither usable", testsupport::randomPicture(1, 6, 1), canvas(1, 4, 2), 0},
        {"null source", QImage(), canvas(5, 5, 2), 0},
        {"null destination", pic, QImage(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resize may modify the destination it is given, so the const table entry is copied first.
        // The deep copy below is what the result is compared with.
        QImage src = c.src, dst = c.dst;
        const QImage before = dst.copy();
        int calls = 0;
        TNEImageSizer sizer;
        sizer.SetOnProgress([&](int, int, bool &) { ++calls; });
        sizer.Resize(src, dst, c.startRow);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(testsupport::comparePictures(before, dst), "");
    }
}

} // namespace
