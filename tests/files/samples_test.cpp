// The bundled samples carry the metadata the generator gives them.
#include "files/jpegcodec.h"
#include "files/meta.h"
#include "files/pngcodec.h"
#include "files/video.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The name is appended to the ORBEL_SAMPLES folder; with the variable unset the path becomes
// "/clip.avi", at the file system root.
QString Sample(const char *name)
{
    return qEnvironmentVariable("ORBEL_SAMPLES") + "/" + name;
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray ReadSample(const char *name)
{
    QFile file(Sample(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only day and hour vary: Date(15, 10) is 2024-06-15 10:30:15.
TDateTime Date(int day, int hour)
{
    TDateTime date = 0;
    EXPECT_TRUE(TryEncodeDateTime(2024, 6, day, hour, 30, 15, 0, date));
    return date;
}

class Samples : public testing::Test {
protected:
    void SetUp() override
    {
        // clip.avi stands for the whole set: without it every test here is skipped, but if only
        // another sample is absent the tests still run.
        if (!QFile::exists(Sample("clip.avi")))
            GTEST_SKIP() << "samples not generated (build target orbel-samples)";
    }
};

TEST_F(Samples, TurnedJpegsCarryOrientationAndCameraDate)
{
    const struct {
        const char *name;
        int rotation;
        TDateTime date;
    } cases[] = {{"portrait-exif6.jpg", 90, Date(15, 10)}, {"portrait-exif8.jpg", -90, Date(16, 18)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = ReadSample(c.name);
        TNEImageMeta meta;
        ASSERT_TRUE(ReadExif(&bytes, meta));
        EXPECT_EQ(meta.Rotation, c.rotation);
        EXPECT_EQ(meta.CameraDate, c.date);
        // Decoding leaves the orientation to the caller, so both files give 1200 x 800 despite
        // rotations of 90 and -90.
        EXPECT_EQ(DecodeJpeg(bytes.constData(), bytes.size()).size(), QSize(1200, 800)); // stored turned
    }
}

TEST_F(Samples, PngCarriesCreationTime)
{
    const QByteArray bytes = ReadSample("landscape-dated.png");
    TNEImageMeta meta;
    ASSERT_TRUE(ReadPngCreationTime(&bytes, meta));
    EXPECT_EQ(meta.CameraDate, Date(17, 7));
}

TEST_F(Samples, ClipGivesItsFirstFrame)
{
    QImage frame;
    // Stops the test when capture fails, since the size check needs a captured frame.
    ASSERT_TRUE(CaptureVideoFrame(Sample("clip.avi"), frame, 0.0));
    EXPECT_EQ(frame.size(), QSize(320, 240));
}

} // namespace
