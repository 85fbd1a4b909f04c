// PNG decoding of every colour type and depth, encoding, and the camera-date text chunk.
#include "codecfixtures.h"
#include "testsupport.h"

#include "files/imagehandler.h"
#include "files/pngcodec.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>
#include <png.h>

using namespace codecfixtures;

namespace {

QImage decode(const QByteArray &png)
{
    return DecodePng(png.constData(), png.size());
}

// Qt's own PNG reader, as an independent reference.
QImage reference(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// Keyword, zero, text: the body of a tEXt chunk.
QByteArray textBody(const char *keyword, const char *text)
{
    return QByteArray(keyword) + '\0' + QByteArray(text);
}

TDateTime dateOf(int y, int m, int d, int h, int n, int s)
{
    TDateTime t = 0;
    TryEncodeDateTime(y, m, d, h, n, s, 0, t);
    return t;
}

const PngCase kPngCases[] = {
    {PNG_COLOR_TYPE_GRAY, 1, false, false},       {PNG_COLOR_TYPE_GRAY, 2, false, false},
    {PNG_COLOR_TYPE_GRAY, 4, true, false},        {PNG_COLOR_TYPE_GRAY, 8, false, false},
    {PNG_COLOR_TYPE_GRAY, 16, false, false},      {PNG_COLOR_TYPE_GRAY, 8, false, true},
    {PNG_COLOR_TYPE_GRAY, 2, true, true},         {PNG_COLOR_TYPE_GRAY, 16, true, true},
    {PNG_COLOR_TYPE_RGB, 8, false, false},        {PNG_COLOR_TYPE_RGB, 16, false, false},
    {PNG_COLOR_TYPE_RGB, 8, true, false},         {PNG_COLOR_TYPE_RGB, 8, false, true},
    {PNG_COLOR_TYPE_RGB, 16, false, true},        {PNG_COLOR_TYPE_PALETTE, 1, false, false},
    {PNG_COLOR_TYPE_PALETTE, 2, false, false},    {PNG_COLOR_TYPE_PALETTE, 4, true, false},
    {PNG_COLOR_TYPE_PALETTE, 8, false, false},    {PNG_COLOR_TYPE_PALETTE, 8, false, true},
    {PNG_COLOR_TYPE_PALETTE, 4, false, true},     {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false}, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},   {PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
};

class PngColourTypes : public testing::TestWithParam<PngCase> {};

} // namespace

// Every colour type and depth decodes to the pixels Qt's reader sees, in the format the
// transparency and colour of the file call for.
TEST_P(PngColourTypes, DecodesLikeTheReference)
{
    const PngCase c = GetParam();
    const QByteArray file = PngOf(c);
    const QImage ours = decode(file);
    ASSERT_EQ(ours.size(), QSize(13, 7));
    const bool alpha = (c.colorType & PNG_COLOR_MASK_ALPHA) || c.transparentColor;
    const bool grey = c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    const QImage::Format expected =
        alpha ? QImage::Format_ARGB32 : (grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    EXPECT_EQ(ours.format(), expected);
    QImage ref = reference(file).convertToFormat(expected);
    if (c.transparentColor && c.bitDepth == 16) {
        // Qt's reader matches the transparent colour after reducing samples to 8 bits, so it
        // also hides pixels that are merely close to it. The reference is then the picture
        // without tRNS, with its one pixel of exactly that colour, (0, 0), made transparent.
        ref = reference(PngOf({c.colorType, c.bitDepth, c.interlaced, false})).convertToFormat(expected);
        ref.setPixel(0, 0, qRgba(qRed(ref.pixel(0, 0)), qGreen(ref.pixel(0, 0)), qBlue(ref.pixel(0, 0)), 0));
    }
    ASSERT_FALSE(ref.isNull());
    // 16-bit samples are rounded to 8 bits; Qt rounds the same way, give or take one.
    const testsupport::PictureDiff diff = testsupport::diffPictures(ref, ours);
    EXPECT_LE(diff.maxDelta, c.bitDepth == 16 ? 1 : 0) << testsupport::comparePictures(ref, ours);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, PngColourTypes, testing::ValuesIn(kPngCases),
                         [](const testing::TestParamInfo<PngCase> &info) { return info.param.name(); });

TEST(PngCodec, TransparentPixelsKeepTheirAlpha)
{
    const QImage ours = decode(PngOf({PNG_COLOR_TYPE_RGB, 8, false, true}));
    // Pixel (0, 0) carries the colour the tRNS chunk names.
    EXPECT_EQ(qAlpha(ours.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(ours.pixel(1, 0)), 255);
}

TEST(PngCodec, EncodeDecodeRoundTripIsExact)
{
    const QImage picture = testsupport::randomPicture(31, 17, 5);
    for (int level : {0, 6, 9}) {
        SCOPED_TRACE(level);
        PngImage png;
        png.Bitmap = picture;
        png.CompressionLevel = level;
        const QImage back = decode(EncodePng(png));
        EXPECT_EQ(testsupport::comparePictures(picture, back), "");
    }
}

TEST(PngCodec, GreyAndAlphaStayWhatTheyAre)
{
    QImage grey(5, 3, QImage::Format_Grayscale8);
    grey.fill(77);
    PngImage png;
    png.Bitmap = grey;
    EXPECT_EQ(testsupport::comparePictures(grey, decode(EncodePng(png))), "");

    QImage argb(4, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 40));
    png.Bitmap = argb;
    EXPECT_EQ(testsupport::comparePictures(argb, decode(EncodePng(png))), "");
}

TEST(PngCodec, CompressionLevelIsApplied)
{
    PngImage png;
    png.Bitmap = QImage(200, 100, QImage::Format_BGR888);
    png.Bitmap.fill(Qt::darkCyan);
    png.CompressionLevel = 0;
    const qsizetype stored = EncodePng(png).size();
    png.CompressionLevel = 9;
    const qsizetype compressed = EncodePng(png).size();
    EXPECT_GT(stored, 200 * 100 * 3);
    EXPECT_LT(compressed, stored / 20);
}

TEST(PngCodec, EmptyPictureIsNotEncoded)
{
    EXPECT_THROW(EncodePng(PngImage{}), ImageEncodeError);
}

// Damaged and hostile files give an error that says what is wrong, never a picture.
TEST(PngCodec, DamagedFilesRaiseClearErrors)
{
    const QByteArray good = PlainPng(testsupport::randomPicture(40, 30, 1));
    QByteArray badCrc = good;
    badCrc[20] = char(badCrc[20] ^ 1); // inside IHDR
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"zero-byte", QByteArray(), "Empty file"},
        {"truncated-in-idat", good.left(good.size() / 2), "Unexpected end of PNG data"},
        {"signature-only", good.left(8), "Unexpected end of PNG data"},
        {"jpeg-named-png", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01", 16), "Not a PNG file"},
        {"ihdr-crc-wrong", badCrc, "CRC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ImageDecodeError &e) {
            EXPECT_TRUE(e.message().startsWith("PNG: ")) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
        }
    }
}

TEST(PngCodec, DeclaredSizeBeyondTheLimitsIsRefusedBeforeDecoding)
{
    const QByteArray small = PlainPng(testsupport::randomPicture(4, 4, 2));
    const struct {
        uint32_t w, h;
    } sizes[] = {{65536, 1}, {1, 65536}, {20001, 20000}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        const QByteArray bomb = PngDeclaring(small, s.w, s.h);
        EXPECT_THROW(decode(bomb), ImageTooLargeError);
        TNEImageMeta meta;
        EXPECT_THROW(ReadPngCreationTime(&bomb, meta), ImageTooLargeError);
    }
    // At the limits themselves the header passes; the missing data then fails the decode.
    EXPECT_THROW(decode(PngDeclaring(small, 20000, 20000)), ImageDecodeError);
}

// ---- The camera-date chunk

TEST(PngCreationTime, FirstMatchingTextChunkInFileOrder)
{
    const QByteArray plain = PlainPng(testsupport::randomPicture(6, 5, 3));
    const TDateTime may = dateOf(2021, 5, 17, 8, 30, 0);
    const TDateTime june = dateOf(2022, 6, 1, 12, 0, 59);
    const struct {
        const char *name;
        QByteArray file;
        TDateTime expected;
    } cases[] = {
        {"none", plain, 0},
        {"before-idat", InsertChunk(plain, "IDAT", "tEXt", textBody("Creation Time", "2021:05:17 08:30:00")), may},
        {"after-idat", InsertChunk(plain, "IEND", "tEXt", textBody("Creation Time", "2022:06:01 12:00:59")), june},
        {"lower-case-keyword", InsertChunk(plain, "IDAT", "tEXt", textBody("creation time", "2021:05:17 08:30:00")), may},
        {"first-of-two",
         InsertChunk(InsertChunk(plain, "IEND", "tEXt", textBody("Creation Time", "2022:06:01 12:00:59")), "IDAT",
                     "tEXt", textBody("CREATION TIME", "2021:05:17 08:30:00")),
         may},
        // zTXt: keyword, zero, method 0, then deflated text; iTXt: keyword, zero, flag, method,
        // empty language and translated keyword, text.
        {"ztxt-ignored", InsertChunk(plain, "IDAT", "zTXt", textBody("Creation Time", "") + QByteArray("\0x\x9c\x03\0\0\0\0\x01", 9)), 0},
        {"itxt-ignored", InsertChunk(plain, "IDAT", "iTXt", textBody("Creation Time", "") + QByteArray("\0\0\0\0", 4) + "2021:05:17 08:30:00"), 0},
        {"other-keyword", InsertChunk(plain, "IDAT", "tEXt", textBody("Creation", "2021:05:17 08:30:00")), 0},
        {"unparsable-date", InsertChunk(plain, "IDAT", "tEXt", textBody("Creation Time", "yesterday")), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TNEImageMeta meta;
        meta.Rotation = 90;
        meta.CameraDate = 1;
        EXPECT_TRUE(ReadPngCreationTime(&c.file, meta));
        EXPECT_DOUBLE_EQ(meta.CameraDate, c.expected);
        EXPECT_EQ(meta.Rotation, 0);
    }
}

// A chunk whose length runs past the end of the data ends the walk; nothing is read beyond.
TEST(PngCreationTime, ChunkLengthsBeyondTheDataAreSafe)
{
    QByteArray file = PlainPng(testsupport::randomPicture(6, 5, 3));
    const qsizetype iend = file.size() - 12;
    file.insert(iend, QByteArray("\x7F\xFF\xFF\xF0tEXtCreation Time", 21));
    TNEImageMeta meta;
    EXPECT_TRUE(ReadPngCreationTime(&file, meta));
    EXPECT_EQ(meta.CameraDate, 0);
}

TEST(PngCreationTime, NotADecodablePngRaises)
{
    TNEImageMeta meta;
    const QByteArray notPng("GIF89a....");
    const QByteArray truncated = PlainPng(testsupport::randomPicture(30, 30, 4)).left(60);
    EXPECT_THROW(ReadPngCreationTime(&notPng, meta), ImageDecodeError);
    EXPECT_THROW(ReadPngCreationTime(&truncated, meta), ImageDecodeError);
    EXPECT_THROW(ReadPngCreationTime(nullptr, meta), ImageDecodeError);
}

TEST(PngCreationTime, WriteAddsUpdatesOrLeavesAlone)
{
    TNEImageMeta dated;
    dated.CameraDate = dateOf(2009, 11, 9, 14, 5, 33);
    PngImage png;
    WritePngCreationTime(&png, dated); // no bitmap: nothing
    EXPECT_TRUE(png.Texts.empty());
    WritePngCreationTime(nullptr, dated);

    png.Bitmap = QImage(2, 2, QImage::Format_BGR888);
    WritePngCreationTime(&png, EmptyImageMeta()); // no chunk and no date: nothing
    EXPECT_TRUE(png.Texts.empty());

    png.Texts.push_back({"Author", "me"});
    png.Texts.push_back({"creation TIME", "old"});
    WritePngCreationTime(&png, dated); // an existing chunk is updated, not doubled
    ASSERT_EQ(png.Texts.size(), 2u);
    EXPECT_EQ(png.Texts[1].Text, QByteArray("2009:11:09 14:05:33"));

    png.Texts.clear();
    WritePngCreationTime(&png, dated);
    ASSERT_EQ(png.Texts.size(), 1u);
    EXPECT_EQ(png.Texts[0].Keyword, QByteArray("Creation Time"));
    EXPECT_EQ(png.Texts[0].Text, QByteArray("2009:11:09 14:05:33"));
}

// The chunk goes in front of the first IDAT, without a terminator, and reads back to the second.
TEST(PngCreationTime, WrittenChunkPrecedesImageDataAndReadsBack)
{
    TNEImageMeta dated;
    dated.CameraDate = dateOf(2009, 11, 9, 14, 5, 33);
    PngImage png;
    png.Bitmap = testsupport::randomPicture(9, 9, 8);
    WritePngCreationTime(&png, dated);
    const QByteArray file = EncodePng(png);
    const QByteArrayList types = ChunkTypes(file);
    const qsizetype text = types.indexOf("tEXt");
    ASSERT_GE(text, 0);
    EXPECT_LT(text, types.indexOf("IDAT"));
    EXPECT_EQ(ChunkData(file, int(text)), textBody("Creation Time", "2009:11:09 14:05:33"));
    TNEImageMeta back;
    EXPECT_TRUE(ReadPngCreationTime(&file, back));
    EXPECT_DOUBLE_EQ(back.CameraDate, dated.CameraDate);
}
