// Saving through the image handler: extension correction, formats, the EXIF splice, the
// camera-date chunk, the cached stream, and failures that must never destroy a file.
#include "codecfixtures.h"
#include "testsupport.h"

#include "files/imagehandler.h"
#include "files/jpegcodec.h"
#include "files/pngcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using namespace codecfixtures;
using testsupport::TempDir;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TNEImageMeta datedMeta()
{
    TNEImageMeta meta;
    TryEncodeDateTime(2009, 11, 9, 14, 5, 33, 0, meta.CameraDate);
    return meta;
}

void save(const QImage &bitmap, TNEImageFormat format, const QString &fileName,
          const TNEImageMeta &meta = EmptyImageMeta())
{
    ImageHandler().SaveImage(bitmap, format, fileName, meta, 90, 7);
}

// A smooth picture, which JPEG keeps within a few levels.
QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 100));
    return picture;
}

class SaveImageTest : public testing::Test {
protected:
    void TearDown() override
    {
        std::lock_guard guard(ImageFileLock());
        CloseCachedImageStream();
    }
    TempDir dir;
    QImage picture = gradient(23, 14);
};

// Lowers the largest file this process may write, so that writes really fail (for root
// too); SIGXFSZ is ignored so that the write reports EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

} // namespace

TEST_F(SaveImageTest, ExtensionIsCorrectedToTheFormat)
{
    const struct {
        TNEImageFormat format;
        const char *given;
        const char *written;
    } cases[] = {
        {ifJpeg, "photo.jpeg", "photo.jpg"}, {ifJpeg, "photo.JPG", "photo.JPG"},
        {ifPng, "picture.bmp", "picture.png"}, {ifBitmap, "plain", "plain.bmp"},
        {ifBitmap, "old.dib", "old.bmp"},     {ifPng, "two.dots.PNG", "two.dots.PNG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        save(picture, c.format, dir.file(c.given));
        EXPECT_TRUE(QFile::exists(dir.file(c.written)));
        EXPECT_EQ(SavedFileName(dir.file(c.given), c.format), dir.file(c.written));
        if (QString(c.given) != c.written) {
            EXPECT_FALSE(QFile::exists(dir.file(c.given)));
        }
    }
}

TEST_F(SaveImageTest, UnsupportedFormatsRaiseAndWriteNothing)
{
    for (TNEImageFormat format : {ifNone, ifVideo, TNEImageFormat(9)}) {
        SCOPED_TRACE(int(format));
        try {
            save(picture, format, dir.file("clip.avi"));
            ADD_FAILURE() << "no error";
        } catch (const ENEUnsupportedFormatErr &e) {
            EXPECT_EQ(e.message(), "Unsupported format");
        }
    }
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}

TEST_F(SaveImageTest, MissingFolderWritesNothingAndRaisesNothing)
{
    const QString folder = dir.file("not-there");
    EXPECT_NO_THROW(save(picture, ifPng, folder + "/a.png"));
    EXPECT_NO_THROW(save(picture, ifVideo, folder + "/a.avi"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}

TEST_F(SaveImageTest, EachFormatReadsBack)
{
    const struct {
        TNEImageFormat format;
        const char *name;
        int tolerance;
    } cases[] = {{ifBitmap, "a.bmp", 0}, {ifPng, "a.png", 0}, {ifJpeg, "a.jpg", 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        save(picture, c.format, dir.file(c.name));
        QImage back;
        ImageHandler().LoadImage(dir.file(c.name), back);
        back.convertTo(QImage::Format_BGR888);
        ASSERT_EQ(back.size(), picture.size());
        EXPECT_LE(testsupport::diffPictures(picture, back).maxDelta, c.tolerance);
    }
}

// Without metadata the file is exactly the encoder's stream; with a camera date it is the
// 72-byte EXIF block followed by the encoder's stream without its start-of-image marker.
TEST_F(SaveImageTest, JpegCarriesTheExifBlockSplicedInFront)
{
    const QByteArray encoded = EncodeJpeg(picture, 90);
    save(picture, ifJpeg, dir.file("plain.jpg"));
    EXPECT_EQ(contentOf(dir.file("plain.jpg")), encoded);

    const TNEImageMeta meta = datedMeta();
    save(picture, ifJpeg, dir.file("dated.jpg"), meta);
    const QByteArray file = contentOf(dir.file("dated.jpg"));
    const QByteArray block = ExifHeaderBlock(meta);
    ASSERT_EQ(block.size(), 72);
    EXPECT_EQ(file.left(72), block);
    EXPECT_EQ(file.mid(72), encoded.mid(2));
    EXPECT_EQ(file.indexOf(QByteArray("\xFF\xD8", 2), 1), -1) << "a second start-of-image marker";
    TNEImageMeta back;
    EXPECT_TRUE(ReadExif(&file, back));
    EXPECT_DOUBLE_EQ(back.CameraDate, meta.CameraDate);
    QImage loaded;
    ImageHandler().LoadImage(dir.file("dated.jpg"), loaded);
    EXPECT_EQ(loaded.size(), picture.size());
}

TEST_F(SaveImageTest, PngCarriesTheCreationTimeBeforeTheImageData)
{
    const TNEImageMeta meta = datedMeta();
    save(picture, ifPng, dir.file("dated.png"), meta);
    const QByteArray file = contentOf(dir.file("dated.png"));
    const QByteArrayList types = ChunkTypes(file);
    ASSERT_TRUE(types.contains("tEXt"));
    EXPECT_LT(types.indexOf("tEXt"), types.indexOf("IDAT"));
    TNEImageMeta back;
    EXPECT_TRUE(ReadPngCreationTime(&file, back));
    EXPECT_DOUBLE_EQ(back.CameraDate, meta.CameraDate);

    save(picture, ifPng, dir.file("plain.png"));
    EXPECT_FALSE(ChunkTypes(contentOf(dir.file("plain.png"))).contains("tEXt"));
}

TEST_F(SaveImageTest, SavingOverTheCachedFileClosesItFirst)
{
    const QString path = dir.file("a.BMP");
    save(picture, ifBitmap, path);
    QImage bitmap;
    ImageHandler().LoadImage(path, bitmap); // stays open as the cached stream
    {
        std::lock_guard guard(ImageFileLock());
        ASSERT_NE(CachedImageStream(), nullptr);
    }
    const QImage other = testsupport::randomPicture(5, 5, 99);
    save(other, ifBitmap, path);
    {
        std::lock_guard guard(ImageFileLock());
        EXPECT_EQ(CachedImageStream(), nullptr);
    }
    ImageHandler().LoadImage(path, bitmap);
    EXPECT_EQ(bitmap.size(), QSize(5, 5));
}

// A save that fails part-way leaves the file it would have replaced exactly as it was, and
// no temporary file behind; its error names the file and the system's reason (a full disk
// says "No space left on device" the same way).
TEST_F(SaveImageTest, FailedWriteKeepsTheOldFile)
{
    const QByteArray old("the old content");
    const struct {
        TNEImageFormat format;
        const char *name;
    } cases[] = {{ifBitmap, "keep.bmp"}, {ifPng, "keep.png"}, {ifJpeg, "keep.jpg"}};
    const QImage large = testsupport::randomPicture(300, 200, 3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(c.name, old);
        QString message;
        int code = 0;
        try {
            const FileSizeLimit limit(4096);
            save(large, c.format, path);
        } catch (const ImageFileError &error) {
            message = error.message();
            code = error.systemError();
        }
        EXPECT_EQ(message.toStdString(),
                  QStringLiteral("Cannot write \"%1\": File too large").arg(path).toStdString());
        EXPECT_EQ(code, EFBIG);
        EXPECT_EQ(contentOf(path), old);
    }
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"keep.bmp", "keep.jpg", "keep.png"}));
}

TEST_F(SaveImageTest, FailuresBeforeWritingKeepTheOldFile)
{
    const QByteArray old("the old content");
    const QString path = dir.write("keep.bmp", old);
    EXPECT_THROW(save(QImage(), ifBitmap, path), ImageEncodeError);
    EXPECT_THROW(save(QImage(), ifPng, dir.file("keep.png")), ImageEncodeError);
    EXPECT_EQ(contentOf(path), old);
    // A folder where the file should go is not replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    EXPECT_THROW(save(picture, ifPng, dir.file("folder.png")), ImageFileError);
    EXPECT_TRUE(QFileInfo(dir.file("folder.png")).isDir());
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"folder.png", "keep.bmp"}));
}

// The new file takes the place of the old one with the old one's permissions, and a save over
// a symbolic link replaces the file it links to, keeping the link.
TEST_F(SaveImageTest, SaveKeepsPermissionsAndLinks)
{
    const QString path = dir.write("kept.png", "old");
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    save(picture, ifPng, path);
    const QFile::Permissions ownerGroupOther(0x7077);
    EXPECT_EQ(QFileInfo(path).permissions() & ownerGroupOther,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QString link = dir.file("link.png");
    ASSERT_TRUE(QFile::link(path, link));
    save(gradient(5, 4), ifPng, link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QImage saved;
    ImageHandler().LoadImage(path, saved);
    EXPECT_EQ(saved.size(), QSize(5, 4));
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"kept.png", "link.png"}));
}
