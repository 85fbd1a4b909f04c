// The start-up preload: the picture it decoded goes to the first caller asking for that very
// file, exactly as a load of its own would give it; any other request drops it.
#include "files/imagehandler.h"
#include "files/jpegcodec.h"
#include "files/preload.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QString sample(const char *name)
{
    return qEnvironmentVariable("ORBEL_SAMPLES") + QStringLiteral("/") + QString::fromLatin1(name);
}

TEST(Preload, HandsTheDecodedPictureToTheSameFileOnce)
{
    const QString file = sample("landscape.jpg");
    QImage direct;
    ImageHandler().LoadImage(file, direct);

    PreloadImage(file);
    QImage taken;
    ASSERT_TRUE(TakePreloadedImage(file, taken));
    EXPECT_EQ(taken, direct);
    QImage again;
    EXPECT_FALSE(TakePreloadedImage(file, again)); // once only
    EXPECT_TRUE(again.isNull());
}

TEST(Preload, OtherFilesAndFailuresLoadThemselves)
{
    PreloadImage(sample("landscape.jpg"));
    QImage bitmap;
    EXPECT_FALSE(TakePreloadedImage(sample("portrait.jpg"), bitmap)); // and the preload is gone
    EXPECT_FALSE(TakePreloadedImage(sample("landscape.jpg"), bitmap));
    EXPECT_TRUE(bitmap.isNull());

    QTemporaryDir dir;
    const QString broken = dir.path() + QStringLiteral("/broken.jpg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xff\xd8\xff\xe0 not a picture");
    f.close();
    PreloadImage(broken);
    EXPECT_FALSE(TakePreloadedImage(broken, bitmap));
    EXPECT_TRUE(bitmap.isNull());
}

// A JPEG of width x height in dir, with detail in every block.
QString writeJpeg(const QTemporaryDir &dir, const char *name, int width, int height)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
    const QString file = dir.path() + QStringLiteral("/") + QString::fromLatin1(name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EncodeJpeg(picture, 90));
    return file;
}

bool waitForEnd()
{
    for (int i = 0; i < 60000 && !PreloadEnded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return PreloadEnded();
}

// A large JPEG gives a reduced stand-in first, then the picture exactly as a load gives it;
// the listener hears of both.
TEST(Preload, LargeJpegGivesAStandInThenThePicture)
{
    QTemporaryDir dir;
    const QString file = writeJpeg(dir, "large.jpg", 640, 480);
    QImage direct;
    ImageHandler().LoadImage(file, direct);

    std::atomic<int> calls{0};
    PreloadImage(file, QSize(100, 100));
    SetPreloadListener([&calls] { ++calls; });
    ASSERT_TRUE(waitForEnd());
    JpegStandIn standIn;
    ASSERT_TRUE(TakePreloadedStandIn(file, standIn));
    EXPECT_EQ(standIn.FullSize, QSize(640, 480));
    EXPECT_EQ(standIn.Frame.size(), QSize(160, 120));
    EXPECT_FALSE(TakePreloadedStandIn(file, standIn)) << "once only";
    QImage taken;
    ASSERT_TRUE(TakePreloadedImage(file, taken));
    EXPECT_EQ(taken, direct);
    SetPreloadListener({});
    // The listener was set after the start: it heard the end, and the stand-in unless that
    // was ready before it was set.
    EXPECT_GE(calls.load(), 1);
    EXPECT_LE(calls.load(), 2);
}

TEST(Preload, NoStandInWithoutABoxOrForASmallPicture)
{
    QTemporaryDir dir;
    const QString file = writeJpeg(dir, "small.jpg", 120, 90);
    for (QSize box : {QSize(), QSize(100, 100)}) {
        PreloadImage(file, box);
        ASSERT_TRUE(waitForEnd());
        JpegStandIn standIn;
        EXPECT_FALSE(TakePreloadedStandIn(file, standIn));
        QImage taken;
        EXPECT_TRUE(TakePreloadedImage(file, taken));
        EXPECT_EQ(taken.size(), QSize(120, 90));
    }
}

// Asking for another file drops the preload: its stand-in and picture go, a new preload can
// start, and the listener of the dropped one is not called again.
TEST(Preload, AnotherFileDropsThePreloadAndItsStandIn)
{
    QTemporaryDir dir;
    const QString first = writeJpeg(dir, "first.jpg", 640, 480);
    const QString second = writeJpeg(dir, "second.jpg", 640, 480);
    PreloadImage(first, QSize(100, 100));
    ASSERT_TRUE(PreloadHolds(first));
    QImage bitmap;
    EXPECT_FALSE(TakePreloadedImage(second, bitmap));
    EXPECT_FALSE(PreloadHolds(first));
    JpegStandIn standIn;
    EXPECT_FALSE(TakePreloadedStandIn(first, standIn));
    EXPECT_FALSE(TakePreloadedImage(first, bitmap));
    EXPECT_TRUE(bitmap.isNull());

    PreloadImage(second, QSize(100, 100));
    EXPECT_TRUE(PreloadHolds(second));
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(TakePreloadedStandIn(second, standIn));
    EXPECT_TRUE(TakePreloadedImage(second, bitmap));
}

} // namespace

namespace {

// Before the application object is built, Qt's own BMP reader must not run on another thread
// (it looks up its plugins through paths the application sets up meanwhile): a held BMP
// preload waits until the application is ready, a JPEG one does not, and a wanted-elsewhere
// BMP preload that waits is dropped at once.
TEST(Preload, BmpWaitsForTheApplicationWhileJpegGoesAhead)
{
    const QString bmp = sample("landscape.bmp");
    HoldQtReadersUntilApplication();
    PreloadImage(bmp);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < deadline) {
        ASSERT_FALSE(PreloadEnded()) << "the BMP was read before the application was ready";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PreloadApplicationReady();
    QImage taken;
    ASSERT_TRUE(TakePreloadedImage(bmp, taken));
    QImage direct;
    ImageHandler().LoadImage(bmp, direct);
    EXPECT_EQ(taken, direct);

    HoldQtReadersUntilApplication();
    PreloadImage(sample("landscape.jpg"));
    QImage jpeg;
    EXPECT_TRUE(TakePreloadedImage(sample("landscape.jpg"), jpeg)) << "a JPEG does not wait";
    PreloadImage(bmp);
    QImage other;
    EXPECT_FALSE(TakePreloadedImage(sample("landscape.jpg"), other));
    const auto dropped = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!PreloadEnded() && std::chrono::steady_clock::now() < dropped)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(PreloadEnded()) << "the dropped preload still waits";
    PreloadApplicationReady();
}

} // namespace
