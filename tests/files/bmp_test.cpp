// BMP/DIB decoding through Qt with the header checked first, and encoding.
#include "codecfixtures.h"
#include "testsupport.h"

#include "files/bmpcodec.h"
#include "files/imagehandler.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace codecfixtures;

namespace {

QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return DecodeBmp(&buffer);
}

QByteArray encode(const QImage &picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EncodeBmp(picture, &buffer);
    return buffer.data();
}

} // namespace

// The depths Qt writes (1, 8, 24 and 32 bits) read back to the same colours.
TEST(BmpCodec, WrittenDepthsReadBack)
{
    const QImage source = testsupport::randomPicture(19, 11, 4);
    const QImage::Format formats[] = {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB32,
                                      QImage::Format_BGR888, QImage::Format_ARGB32};
    for (QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        const QImage picture = source.convertToFormat(format);
        const QImage back = decode(encode(picture));
        EXPECT_EQ(testsupport::comparePictures(picture.convertToFormat(QImage::Format_RGB32),
                                               back.convertToFormat(QImage::Format_RGB32)),
                  "");
    }
}

TEST(BmpCodec, Os2HeaderAndRle8AndTopDownDecode)
{
    const QImage source = testsupport::randomPicture(7, 5, 6);
    EXPECT_EQ(testsupport::comparePictures(source, decode(Os2Bmp(source)).convertToFormat(QImage::Format_BGR888)), "");

    for (const QByteArray &file : {Rle8Bmp(), Rle4Bmp()}) {
        const QImage rle = decode(file);
        ASSERT_EQ(rle.size(), QSize(4, 2));
        const QRgb expected[] = {qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(rle.pixel(x, y) | 0xFF000000u, expected[x]) << x << "," << y;
    }

    const QImage topDown = decode(BmpDeclaring(2, -2, 16));
    ASSERT_EQ(topDown.size(), QSize(2, 2));
    EXPECT_EQ(topDown.pixel(1, 1) | 0xFF000000u, qRgb(0x40, 0x40, 0x40));
}

// Damaged and hostile files give an error that says what is wrong, never a picture.
TEST(BmpCodec, DamagedFilesRaiseClearErrors)
{
    const QByteArray good = encode(testsupport::randomPicture(30, 20, 2).convertToFormat(QImage::Format_RGB32));
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"zero-byte", QByteArray(), "Empty file"},
        {"png-named-bmp", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "Not a BMP file"},
        {"header-cut-short", good.left(20), "The header is cut short"},
        {"pixels-cut-short", good.left(good.size() - 10), "The pixel data is cut short"},
        {"no-pixels", BmpDeclaring(0, 5, 0), "The picture has no pixels"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ImageDecodeError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
        }
    }
}

// Run-length data that ends before the picture is complete is refused like uncompressed data
// cut short (Qt alone would fill the missing rows with black). The data of both fixtures is
// two rows of 8 bytes and the 2-byte end-of-bitmap code; the picture is complete once the
// last row's pixels are there, even without the codes that follow them.
TEST(BmpCodec, RunLengthDataCutShortIsRefused)
{
    const struct {
        const char *name;
        qsizetype dataBytes; // of the 18 bytes of pixel data, how many the file keeps
        bool complete;
    } cuts[] = {
        {"nothing", 0, false},          {"half-a-code", 1, false},    {"inside-first-row", 5, false},
        {"after-first-row", 8, false},  {"last-row-short", 12, false},
        {"last-pixels-no-end", 14, true}, {"no-end-of-bitmap", 16, true}, {"whole", 18, true},
    };
    for (const auto &[format, file] : {std::pair("rle8", Rle8Bmp()), std::pair("rle4", Rle4Bmp())}) {
        for (const auto &c : cuts) {
            SCOPED_TRACE(std::string(format) + " " + c.name);
            const QByteArray cut = file.left(file.size() - 18 + c.dataBytes);
            if (c.complete) {
                EXPECT_EQ(decode(cut).size(), QSize(4, 2));
                continue;
            }
            try {
                decode(cut);
                ADD_FAILURE() << "no error";
            } catch (const ImageDecodeError &e) {
                EXPECT_TRUE(e.message().contains(QLatin1String("The pixel data is cut short"))) << e.what();
            }
        }
    }
}

TEST(BmpCodec, DeclaredSizeBeyondTheLimitsIsRefusedBeforeDecoding)
{
    const struct {
        int32_t w, h;
    } sizes[] = {{65536, 1}, {1, -65536}, {20001, 20000}, {0x7FFFFFFF, 0x7FFFFFFF}, {1, INT32_MIN}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        EXPECT_THROW(decode(BmpDeclaring(s.w, s.h, 12)), ImageTooLargeError);
    }
}

TEST(BmpCodec, EmptyPictureIsNotEncoded)
{
    EXPECT_THROW(encode(QImage()), ImageEncodeError);
}
