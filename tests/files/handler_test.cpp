// Loading through the image handler: format by extension, the cached read stream and its
// reuse and close rules, ReadImageFile, errors that empty the bitmap.
#include "codecfixtures.h"
#include "testsupport.h"

#include "files/imagehandler.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace codecfixtures;
using testsupport::TempDir;

namespace {

QByteArray bmpOf(const QImage &picture)
{
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    rgb.save(&buffer, "BMP");
    return bytes;
}

QImage solid(QRgb colour, int width = 6, int height = 4)
{
    QImage picture(width, height, QImage::Format_BGR888);
    picture.fill(QColor(colour));
    return picture;
}

QRgb firstPixel(const QImage &bitmap)
{
    return bitmap.pixel(0, 0) | 0xFF000000u;
}

QImage load(const QString &fileName)
{
    QImage bitmap;
    ImageHandler().LoadImage(fileName, bitmap);
    return bitmap;
}

class ImageHandlerTest : public testing::Test {
protected:
    void TearDown() override
    {
        std::lock_guard guard(ImageFileLock());
        CloseCachedImageStream();
    }
    QFile *cached()
    {
        std::lock_guard guard(ImageFileLock());
        return CachedImageStream();
    }
    TempDir dir;
};

// Runs read on a thread of its own and gives the message it raised ("" when none). A read
// that has not returned within the deadline fails the test; it is then released by opening
// fileName for writing (a read blocked on a pipe waits for a writer), so the suite never hangs.
QString readWithDeadline(const std::function<void()> &read, const QString &fileName)
{
    std::promise<QString> outcome;
    std::future<QString> result = outcome.get_future();
    std::thread reader([&] {
        try {
            read();
            outcome.set_value(QString());
        } catch (const Error &e) {
            outcome.set_value(e.message());
        }
    });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the read blocks";
        const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        result.wait();
        if (fd >= 0)
            ::close(fd);
    }
    reader.join();
    return result.get();
}

} // namespace

// A named pipe or a device called like a picture is refused at once with a clear error. A
// pipe opened for reading would wait for a writer, with the file lock held, and every later
// load and save of the program would wait behind it.
TEST_F(ImageHandlerTest, SpecialFilesAreRefusedWithoutBlocking)
{
    QStringList specials;
    for (const char *name : {"pipe.jpg", "pipe.png", "pipe.bmp", "pipe.avi"}) {
        specials << dir.file(QString::fromLatin1(name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(specials.last()).constData(), 0644), 0);
    }
    specials << dir.file("null.png");
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(specials.last()).constData()), 0);

    for (const QString &special : specials) {
        SCOPED_TRACE(special.toStdString());
        const bool clip = special.endsWith(".avi"); // a clip that cannot be captured is no error
        QImage bitmap = solid(qRgb(1, 2, 3));
        const QString loadError = readWithDeadline([&] { ImageHandler().LoadImage(special, bitmap); }, special);
        EXPECT_EQ(loadError, clip ? QString() : QStringLiteral("Cannot open \"%1\": Not a regular file").arg(special));
        EXPECT_EQ(bitmap.isNull(), !clip);
        QByteArray content("kept");
        const QString readError = readWithDeadline([&] { ReadImageFile(special, content); }, special);
        EXPECT_TRUE(readError.endsWith(QLatin1String("Not a regular file"))) << readError.toStdString();
        EXPECT_EQ(content, "kept");
        TNEImageMeta meta{1, 90};
        EXPECT_EQ(readWithDeadline([&] { meta = ReadImageMeta(special); }, special), QString());
        EXPECT_TRUE(IsEmptyImageMeta(meta));
    }
    EXPECT_EQ(firstPixel(load(dir.write("after.png", PlainPng(solid(qRgb(0, 200, 0)))))), qRgb(0, 200, 0));
}

TEST_F(ImageHandlerTest, LoadsEachFormatByItsExtension)
{
    const QImage picture = testsupport::randomPicture(12, 8, 1);
    const struct {
        const char *name;
        QByteArray bytes;
        QImage::Format format;
    } files[] = {
        {"a.bmp", bmpOf(picture), QImage::Format_RGB32},
        {"b.DIB", bmpOf(picture), QImage::Format_RGB32},
        {"c.jpg", JpegOf(picture, JpegKind::Baseline), QImage::Format_BGR888},
        {"d.JPEG", JpegOf(picture, JpegKind::Progressive), QImage::Format_BGR888},
        {"e.png", PlainPng(picture), QImage::Format_BGR888},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QImage bitmap = load(dir.write(f.name, f.bytes));
        EXPECT_EQ(bitmap.size(), picture.size());
        EXPECT_EQ(bitmap.format(), f.format);
    }
}

TEST_F(ImageHandlerTest, UnknownExtensionGivesAnEmptyBitmapWithoutError)
{
    QImage bitmap = solid(qRgb(1, 2, 3));
    ImageHandler().LoadImage(dir.write("readme.txt", "hello"), bitmap);
    EXPECT_TRUE(bitmap.isNull());
}

// The decoder is chosen by the extension; content of another format is a clear error, and
// the bitmap is emptied.
TEST_F(ImageHandlerTest, ErrorsEmptyTheBitmapAndPassOn)
{
    const QByteArray png = PlainPng(solid(qRgb(9, 9, 9)));
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {{"png-named.jpg", png}, {"zero-byte.png", QByteArray()}, {"png-named.bmp", png}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        QImage bitmap = solid(qRgb(1, 2, 3));
        EXPECT_THROW(ImageHandler().LoadImage(dir.write(f.name, f.bytes), bitmap), ImageDecodeError);
        EXPECT_TRUE(bitmap.isNull());
    }
    QImage bitmap = solid(qRgb(1, 2, 3));
    EXPECT_THROW(ImageHandler().LoadImage(dir.file("missing.jpg"), bitmap), ImageFileError);
    EXPECT_TRUE(bitmap.isNull());
    EXPECT_THROW(ImageHandler().LoadImage(dir.file("missing.bmp"), bitmap), ImageFileError);
}

TEST_F(ImageHandlerTest, BombsAreRefusedWithImageTooLarge)
{
    const QByteArray smallPng = PlainPng(solid(qRgb(0, 0, 0)));
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"bomb.jpg", JpegDeclaring(20001, 20000)},
        {"bomb.png", PngDeclaring(smallPng, 70000, 1)},
        {"bomb.bmp", BmpDeclaring(30000, 30000, 16)},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        QImage bitmap;
        try {
            ImageHandler().LoadImage(dir.write(f.name, f.bytes), bitmap);
            ADD_FAILURE() << "no error";
        } catch (const ImageTooLargeError &e) {
            EXPECT_EQ(e.message(), "Image too large");
        }
    }
}

// A clip that cannot be captured leaves the bitmap as it was and raises nothing.
TEST_F(ImageHandlerTest, UncapturableClipLeavesTheBitmapAlone)
{
    QImage bitmap = solid(qRgb(1, 2, 3));
    ImageHandler().LoadImage(dir.write("notaclip.avi", "RIFF....AVI garbage"), bitmap);
    EXPECT_EQ(firstPixel(bitmap), qRgb(1, 2, 3));
}

// Bitmap loads and metadata reads leave the file open; the same file is not reopened; JPEG
// and PNG loads close it.
TEST_F(ImageHandlerTest, CachedStreamFollowsTheRules)
{
    const QString a = dir.write("a.BMP", bmpOf(solid(qRgb(200, 0, 0))));
    const QString b = dir.write("b.jpg", JpegOf(solid(qRgb(0, 200, 0)), JpegKind::Baseline));
    load(a);
    QFile *first = cached();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileName(), a);
    EXPECT_TRUE(first->isOpen());
    load(a);
    EXPECT_EQ(cached(), first); // reused, not reopened
    QByteArray content;
    ReadImageFile(a, content);
    EXPECT_EQ(cached(), first);
    load(b);
    EXPECT_EQ(cached(), nullptr);
    ReadImageFile(b, content);
    ASSERT_NE(cached(), nullptr);
    EXPECT_EQ(cached()->fileName(), b);
}

// File names are case-sensitive here: a.bmp and A.bmp are two files, and the cached stream
// of one is never taken for the other.
TEST_F(ImageHandlerTest, NamesDifferingOnlyInCaseAreTwoFiles)
{
    const QString lower = dir.write("a.bmp", bmpOf(solid(qRgb(200, 0, 0))));
    const QString upper = dir.write("A.bmp", bmpOf(solid(qRgb(0, 0, 200))));
    EXPECT_EQ(firstPixel(load(lower)), qRgb(200, 0, 0));
    EXPECT_EQ(firstPixel(load(upper)), qRgb(0, 0, 200));
    EXPECT_EQ(cached()->fileName(), upper);
}

// Nothing stops another program from replacing a file while it is open here; the cached
// stream must then not hand out the old content.
TEST_F(ImageHandlerTest, FileReplacedBehindTheCachedStreamIsReadAnew)
{
    const QString path = dir.write("x.bmp", bmpOf(solid(qRgb(200, 0, 0))));
    EXPECT_EQ(firstPixel(load(path)), qRgb(200, 0, 0));
    QSaveFile replacement(path); // a new file renamed over the old one
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.write(bmpOf(solid(qRgb(0, 0, 200))));
    ASSERT_TRUE(replacement.commit());
    EXPECT_EQ(firstPixel(load(path)), qRgb(0, 0, 200));
}

TEST_F(ImageHandlerTest, ReadImageFileAppends)
{
    const QString path = dir.write("data.png", QByteArray("0123456789"));
    QByteArray target("head:");
    ReadImageFile(path, target);
    ReadImageFile(path, target); // the reused stream starts again at 0
    EXPECT_EQ(target, QByteArray("head:01234567890123456789"));
    EXPECT_THROW(ReadImageFile(dir.file("missing.png"), target), ImageFileError);
    EXPECT_EQ(target, QByteArray("head:01234567890123456789"));
    EXPECT_THROW(ReadImageFile(dir.path(), target), ImageFileError); // a folder
}

// Loads from several threads at once are serialised by the lock and all get their picture.
TEST_F(ImageHandlerTest, ConcurrentLoadsAreSerialised)
{
    const QString files[] = {dir.write("r.bmp", bmpOf(solid(qRgb(200, 0, 0)))),
                             dir.write("g.png", PlainPng(solid(qRgb(0, 200, 0)))),
                             dir.write("b.jpg", JpegOf(solid(qRgb(0, 0, 200)), JpegKind::Baseline))};
    std::atomic<int> wrong{0};
    auto worker = [&](int first) {
        for (int i = 0; i < 30; ++i) {
            const int k = (first + i) % 3;
            const QRgb p = firstPixel(load(files[k]));
            const int channel = k == 0 ? qRed(p) : k == 1 ? qGreen(p) : qBlue(p);
            if (channel < 190)
                ++wrong;
        }
    };
    std::thread t1(worker, 0), t2(worker, 1), t3(worker, 2);
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(wrong, 0);
}
