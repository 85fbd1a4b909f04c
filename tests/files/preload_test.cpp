// The start-up preload: the picture it decoded goes to the first caller asking for that very
// file, exactly as a load of its own would give it; any other request drops it.
#include "files/imagehandler.h"
#include "files/preload.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
