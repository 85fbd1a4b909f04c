/*
 * Checks the pixel helpers that the imaging engines build on: rounding and channel order when a
 * pixel is stored, the filter kernels, and the conversion and sizing of 24-bit bitmaps. Expected
 * values are written out by hand or compared bit for bit with a formula, and the bitmap tests also
 * look at buffer addresses to tell sharing from copying.
 */
#include "imaging/bitmapmemory.h"
#include "imaging/pixel.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

TEST(StorePixel, ClampsAndRoundsHalfToEven)
{
    struct Case {
        double in;
        uint8_t out;
    };
    // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Values beyond the range end at 0
    // or 255, however large, and a NaN must come out as 0.
    const Case cases[] = {{2.5, 2},        {3.5, 4},       {254.5, 254}, {0.5, 0},   {1.5, 2},
                          {-0.4, 0},       {-1e9, 0},      {255.4, 255}, {255.5, 255}, {1e300, 255},
                          {std::nan(""), 0}, {127.49999, 127}, {127.5000001, 128}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        uint8_t px[3] = {9, 9, 9};
        StorePixel(c.in, 0.0, 255.0, px);
        EXPECT_EQ(px[2], c.out); // red goes to byte 2
        EXPECT_EQ(px[1], 0);
        EXPECT_EQ(px[0], 255);
    }
}

TEST(ColorToPixel, BlueFirst)
{
    uint8_t px[3];
    // The highest of the three colour bytes, 0x11, is blue and comes first in memory; the lowest,
    // 0x33, is red and comes last.
    ColorToPixel(0x00112233, px);
    EXPECT_EQ(px[0], 0x11);
    EXPECT_EQ(px[1], 0x22);
    EXPECT_EQ(px[2], 0x33);
}

TEST(Kernels, SincAndLorentz)
{
    EXPECT_EQ(Sinc(0.0), 1.0);
    const double x = 0.3;
    const double px = std::numbers::pi * x;
    // Exact equality, so rearranging the kernel's arithmetic can fail this test even where the
    // result is mathematically the same.
    EXPECT_EQ(Sinc(x), std::sin(px) / px);
    EXPECT_NEAR(Sinc(1.0), 0.0, 1e-15);
    EXPECT_EQ(Lorentz(0.0), 1.0);
    // 1 / (1 + 2 * 2) = 0.2.
    EXPECT_EQ(Lorentz(2.0), 0.2);
    EXPECT_EQ(WindowedSinc(x, 0.5), Sinc(x) * Lorentz(x / 0.5));
}

TEST(IsUsableBitmap, NeedsTwoPixelsEachWay)
{
    EXPECT_FALSE(IsUsableBitmap(QImage()));
    EXPECT_FALSE(IsUsableBitmap(QImage(1, 5, QImage::Format_BGR888)));
    EXPECT_FALSE(IsUsableBitmap(QImage(5, 1, QImage::Format_BGR888)));
    // Size decides, not pixel format: a 32-bit picture passes too.
    EXPECT_TRUE(IsUsableBitmap(QImage(2, 2, QImage::Format_RGB32)));
}

TEST(EnsurePixelFormat24, ConvertsKeepingPixels)
{
    const QImage original = testsupport::randomPicture(7, 5, 3);
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_ARGB32,
                                  QImage::Format_BGR888}) {
        SCOPED_TRACE(int(format));
        QImage img = original.convertToFormat(format);
        EnsurePixelFormat24(img);
        EXPECT_EQ(testsupport::comparePictures(original, img), "");
    }
    QImage same = original;
    EnsurePixelFormat24(same);
    // QImage shares its buffer between copies until one is written to, so an equal address shows
    // that a picture already in the right format was neither converted nor opened for writing.
    EXPECT_EQ(same.constBits(), original.constBits()); // not even detached
}

TEST(EnsurePixelFormat24, CompositesTransparencyOverWhite)
{
    const struct {
        QRgb argb;
        uint8_t b, g, r;
    } cases[] = {
        {qRgba(10, 20, 30, 255), 30, 20, 10},  // opaque: unchanged
        {qRgba(10, 20, 30, 0), 255, 255, 255}, // fully transparent: white
        {qRgba(0, 0, 0, 128), 127, 127, 127},  // half-transparent black
        {qRgba(255, 0, 0, 128), 127, 127, 255},
    };
    // With alpha 128, white shows through at 255 - 128 = 127. Black therefore becomes 127 in each
    // channel, while pure red keeps 128 + 127 = 255 in red and gets 127 in the other two.
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGBA8888}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << format << " " << std::hex << c.argb);
            QImage img(2, 1, QImage::Format_ARGB32);
            img.setPixel(0, 0, c.argb);
            img.setPixel(1, 0, c.argb);
            img.convertTo(format);
            EnsurePixelFormat24(img);
            ASSERT_EQ(img.format(), QImage::Format_BGR888);
            // Looks at the second pixel, three bytes in, so a wrong step from pixel to pixel would
            // show.
            const uint8_t *px = img.constScanLine(0) + 3;
            EXPECT_EQ(px[0], c.b);
            EXPECT_EQ(px[1], c.g);
            EXPECT_EQ(px[2], c.r);
        }
    }
}

TEST(SetBitmapSize24, KeepsPixelsOfSameSizeAndGivesBlackOtherwise)
{
    QImage img = testsupport::randomPicture(6, 4, 1);
    const QImage copy = img.copy();
    SetBitmapSize24(img, 6, 4);
    EXPECT_EQ(testsupport::comparePictures(copy, img), "");
    // Three pixels of three bytes make nine bytes a row, which is why the inner loop below runs to
    // 9.
    SetBitmapSize24(img, 3, 9);
    ASSERT_EQ(img.size(), QSize(3, 9));
    ASSERT_EQ(img.format(), QImage::Format_BGR888);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(img.constScanLine(y)[x], 0);
}

TEST(NewBitmap24, LargeBitmapIsWritableAndSurvivesCopies)
{
    QImage img = NewBitmap24(1500, 1000);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(img.constBits()) % 64, 0u);
    // Byte 4499 of row 999 is the last pixel byte of the bitmap: 1500 * 3 - 1.
    img.scanLine(999)[4499] = 7;
    QImage copy = img;
    // Drops the first owner; the buffer must stay allocated for as long as the copy still refers
    // to it.
    img = QImage();
    EXPECT_EQ(copy.constScanLine(999)[4499], 7);
    EXPECT_TRUE(NewBitmap24(0, 5).isNull());
}
