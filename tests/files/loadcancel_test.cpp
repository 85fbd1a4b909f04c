// Stopping a load part-way: every decoder asks its cancel check all along the picture, not
// once, and stops at the first "yes" with LoadCancelledError; the image handler passes the
// check through the file's read and the decode.
#include "codecfixtures.h"
#include "testsupport.h"

#include "files/bmpcodec.h"
#include "files/imagehandler.h"
#include "files/jpegcodec.h"
#include "files/pngcodec.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace codecfixtures;

namespace {

// Tall and narrow: many rows, little work per row.
constexpr int Width = 64;
constexpr int Height = 2048;

QImage tallPicture()
{
    return testsupport::randomPicture(Width, Height, 7);
}

QByteArray bmpOf(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EncodeBmp(picture, &buffer);
    return bytes;
}

QImage decodeBmp(const QByteArray &bytes, const CancelCheck &cancelled)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return DecodeBmp(&buffer, cancelled);
}

struct CancelCase {
    const char *name;
    QByteArray (*file)();
    QImage (*decode)(const QByteArray &, const CancelCheck &);
};

const CancelCase Cases[] = {
    {"baseline_jpeg", [] { return JpegOf(tallPicture(), JpegKind::Baseline); },
     [](const QByteArray &b, const CancelCheck &c) {
         return DecodeJpeg(b.constData(), b.size(), c);
     }},
    {"progressive_jpeg", [] { return JpegOf(tallPicture(), JpegKind::Progressive); },
     [](const QByteArray &b, const CancelCheck &c) {
         return DecodeJpeg(b.constData(), b.size(), c);
     }},
    {"png", [] { return PlainPng(tallPicture()); },
     [](const QByteArray &b, const CancelCheck &c) {
         return DecodePng(b.constData(), b.size(), c);
     }},
    {"bmp", [] { return bmpOf(tallPicture()); }, decodeBmp},
};

class DecodeCancelTest : public testing::TestWithParam<CancelCase> {};

// A check that never says stop is asked again and again while the rows are decoded: a large
// picture is asked every few rows, however long its decode takes.
TEST_P(DecodeCancelTest, CheckIsAskedAllAlongThePicture)
{
    const CancelCase c = GetParam();
    int asked = 0;
    const QImage picture = c.decode(c.file(), [&] { return ++asked, false; });
    EXPECT_EQ(picture.size(), QSize(Width, Height));
    EXPECT_GE(asked, 16) << "asked only at the start, or not at all";
}

// The third question says stop: the decode ends there with LoadCancelledError and asks no
// more.
TEST_P(DecodeCancelTest, FirstYesStopsTheDecodeAtOnce)
{
    const CancelCase c = GetParam();
    const QByteArray file = c.file();
    int asked = 0;
    EXPECT_THROW(c.decode(file, [&] { return ++asked >= 3; }), LoadCancelledError);
    EXPECT_EQ(asked, 3);
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecodeCancelTest, testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Through the image handler, from a file: a cancelled load raises and leaves the bitmap null,
// whatever it held; an uncancelled one with a check loads the picture.
TEST(LoadCancelTest, HandlerPassesTheCheckToEveryFormat)
{
    testsupport::TempDir dir;
    const QImage picture = tallPicture();
    for (const char *name : {"tall.jpg", "tall.png", "tall.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = dir.file(QString::fromLatin1(name));
        ImageHandler().SaveImage(picture, FormatOfFile(path), path, EmptyImageMeta(), 90, 1);
        QImage bitmap(5, 5, QImage::Format_RGB32);
        EXPECT_THROW(ImageHandler().LoadImage(path, bitmap, [] { return true; }),
                     LoadCancelledError);
        EXPECT_TRUE(bitmap.isNull());
        ImageHandler().LoadImage(path, bitmap, [] { return false; });
        EXPECT_EQ(bitmap.size(), picture.size());
    }
    std::lock_guard guard(ImageFileLock());
    CloseCachedImageStream();
}

} // namespace
