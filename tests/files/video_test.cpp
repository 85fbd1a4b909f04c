/*
 * Writes small AVI clips of flat-coloured frames into a temporary folder and checks which frame
 * CaptureVideoFrame returns for a given time. Since every frame has a single colour, the colour of
 * the captured picture tells which frame it is. The failure tests start from a marker picture and
 * require a false result with that picture untouched. The remaining tests cut a clip at many
 * lengths and capture on a second thread.
 */
#include "files/video.h"

#include "clipwriter.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using clipwriter::ClipSpec;
using clipwriter::FlatFrames;
using clipwriter::VideoCodec;

namespace {

// Frame i has colour i. Any two of these differ by at least 140 in some channel, far above the
// largest tolerance of 8, so coding loss cannot make one frame pass for another.
const std::vector<QColor> kColours = {QColor(200, 40, 30), QColor(30, 180, 60), QColor(40, 60, 200),
                                      QColor(220, 220, 40), QColor(20, 20, 20), QColor(240, 240, 240)};

// A picture that must survive every failed capture.
QImage Marker()
{
    // The fixed seed makes every call return the same picture, so a test can call this again to
    // get the expected value.
    return testsupport::randomPicture(7, 5, 42);
}

// Largest channel difference between every pixel of image and colour.
int MaxDeltaFrom(const QImage &image, const QColor &colour)
{
    // An image without pixels gives 0, a perfect match, so the result of the capture has to be
    // checked as well. For example, a pixel of (205, 38, 30) against (200, 40, 30) gives 5.
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            worst = std::max({worst, std::abs(c.red() - colour.red()), std::abs(c.green() - colour.green()),
                              std::abs(c.blue() - colour.blue())});
        }
    return worst;
}

QString WriteClip(const testsupport::TempDir &dir, const QString &name, const ClipSpec &params)
{
    const QString path = dir.file(name);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a QString. The path comes back even when writing failed.
    EXPECT_TRUE(clipwriter::WriteAviClip(path, params)) << name.toStdString();
    return path;
}

struct CodecCase {
    const char *name;
    VideoCodec codec;
    // Largest channel difference allowed for the codec; 0 asks for the exact colour.
    int tolerance;
};

class CaptureVideoFrameCodec : public testing::TestWithParam<CodecCase> {};

TEST_P(CaptureVideoFrameCodec, GivesTheFrameAtTheStreamTime)
{
    const CodecCase &c = GetParam();
    testsupport::TempDir dir;
    const QString clip = WriteClip(dir, "clip.avi", {FlatFrames(48, 32, kColours), 10, c.codec, false});
    // At ten frames a second, frame 2 covers 0.2 up to 0.3 seconds, so both 0.25 and 0.29 must
    // give it, where rounding to the nearest frame would turn 0.29 into 3. The double nearest to
    // 0.3 lies slightly below it, yet frame 3 is expected, so simply cutting off the exact product
    // would be one frame short.
    for (const auto &[time, frame] : std::vector<std::pair<double, int>>{{0.0, 0}, {0.3, 3}, {0.5, 5}, {0.25, 2}, {0.29, 2}}) {
        SCOPED_TRACE(testing::Message() << "time " << time);
        QImage bitmap = Marker();
        ASSERT_TRUE(CaptureVideoFrame(clip, bitmap, time));
        EXPECT_EQ(bitmap.format(), QImage::Format_BGR888);
        EXPECT_EQ(bitmap.size(), QSize(48, 32));
        EXPECT_LE(MaxDeltaFrom(bitmap, kColours[size_t(frame)]), c.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CaptureVideoFrameCodec,
                         testing::Values(CodecCase{"mjpeg", VideoCodec::Mjpeg, 8}, CodecCase{"ffv1", VideoCodec::Ffv1, 3},
                                         CodecCase{"rawvideo", VideoCodec::RawVideo, 0}),
                         [](const testing::TestParamInfo<CodecCase> &info) { return std::string(info.param.name); });

// The video stream cannot be assumed to be the first one in the file.
TEST(CaptureVideoFrame, AudioStreamFirstStillGivesTheVideoFrame)
{
    testsupport::TempDir dir;
    const QString clip = WriteClip(dir, "audio-first.avi", {FlatFrames(40, 30, kColours), 10, VideoCodec::Mjpeg, true});
    QImage bitmap = Marker();
    ASSERT_TRUE(CaptureVideoFrame(clip, bitmap, 0.0));
    EXPECT_EQ(bitmap.size(), QSize(40, 30));
    EXPECT_LE(MaxDeltaFrom(bitmap, kColours[0]), 8);
}

TEST(CaptureVideoFrame, PastTheEndGivesTheLastFrame)
{
    testsupport::TempDir dir;
    const QString clip = WriteClip(dir, "short.avi", {FlatFrames(16, 16, kColours), 10, VideoCodec::RawVideo, false});
    QImage bitmap;
    // Six frames at ten a second end at 0.6 seconds, so 60 is far beyond the clip. This counts as
    // a success with the last frame, not as a failure.
    ASSERT_TRUE(CaptureVideoFrame(clip, bitmap, 60.0));
    EXPECT_EQ(MaxDeltaFrom(bitmap, kColours.back()), 0);
}

TEST(CaptureVideoFrame, OddSizesKeepTheirSize)
{
    testsupport::TempDir dir;
    // A row of 33 BGR888 pixels takes 99 bytes, which QImage pads to 100, so copying rows without
    // regard to the padding would skew the picture.
    const QString clip = WriteClip(dir, "odd.avi", {FlatFrames(33, 17, {QColor(90, 120, 150)}), 10, VideoCodec::Ffv1, false});
    QImage bitmap;
    ASSERT_TRUE(CaptureVideoFrame(clip, bitmap, 0.0));
    EXPECT_EQ(bitmap.size(), QSize(33, 17));
    EXPECT_LE(MaxDeltaFrom(bitmap, QColor(90, 120, 150)), 3);
}

// Every failure leaves the bitmap exactly as it was and raises nothing.
struct FailureCase {
    const char *name;
    // Creates the file inside the running test's own folder and returns the path to capture from.
    // It is a function because that folder does not exist yet when the cases are listed.
    QString (*make)(const testsupport::TempDir &dir);
};

QString AudioOnly(const testsupport::TempDir &dir)
{
    // A clip with sound but no frames, so the file itself is well formed and only the picture is
    // lacking.
    return WriteClip(dir, "audio-only.avi", {{}, 10, VideoCodec::Mjpeg, true});
}

QString NotAClip(const testsupport::TempDir &dir)
{
    return dir.write("letter.avi", "Dear reader,\nthis is not a clip at all.\n");
}

QString EmptyFile(const testsupport::TempDir &dir)
{
    return dir.write("empty.avi", {});
}

QString TruncatedInHeader(const testsupport::TempDir &dir)
{
    const QString full = WriteClip(dir, "full.avi", {FlatFrames(32, 32, kColours), 10, VideoCodec::Mjpeg, false});
    QFile f(full);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // Unlike the letter, these 200 bytes begin as a real clip does, so the failure comes later in
    // reading.
    return dir.write("truncated-in-header.avi", f.read(200));
}

QString Missing(const testsupport::TempDir &dir)
{
    return dir.file("missing.avi");
}

QString Folder(const testsupport::TempDir &dir)
{
    return dir.path();
}

QString Fifo(const testsupport::TempDir &dir)
{
    const QString path = dir.file("pipe.avi");
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open would
    // hang the whole test program instead of failing this case.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path; // nobody writes to it: opening it must not wait
}

class CaptureVideoFrameFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CaptureVideoFrameFailure, LeavesTheBitmapUnchanged)
{
    testsupport::TempDir dir;
    const QString path = GetParam().make(dir);
    QImage bitmap = Marker();
    EXPECT_FALSE(CaptureVideoFrame(path, bitmap, 0.0));
    EXPECT_EQ(testsupport::comparePictures(Marker(), bitmap), "");
}

INSTANTIATE_TEST_SUITE_P(Files, CaptureVideoFrameFailure,
                         testing::Values(FailureCase{"audio_only", AudioOnly}, FailureCase{"not_a_clip", NotAClip},
                                         FailureCase{"empty_file", EmptyFile},
                                         FailureCase{"truncated_in_header", TruncatedInHeader},
                                         FailureCase{"missing", Missing}, FailureCase{"folder", Folder},
                                         FailureCase{"fifo", Fifo}),
                         [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// A clip cut anywhere either still gives its first frame or leaves the bitmap alone.
TEST(CaptureVideoFrame, TruncatedClipsGiveTheFirstFrameOrNothing)
{
    testsupport::TempDir dir;
    const QString full = WriteClip(dir, "full.avi", {FlatFrames(32, 24, kColours), 10, VideoCodec::Mjpeg, true});
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    int captured = 0;
    // The added 1 keeps the step above zero and the number of rounds at 23 or fewer. With 10000
    // bytes the step is 435 and the lengths run from 0 to 9570; the full length is never tried.
    for (qsizetype n = 0; n < bytes.size(); n += bytes.size() / 23 + 1) {
        SCOPED_TRACE(testing::Message() << "length " << n);
        const QString cut = dir.write("cut.avi", bytes.left(n));
        QImage bitmap = Marker();
        if (CaptureVideoFrame(cut, bitmap, 0.0)) {
            ++captured;
            EXPECT_LE(MaxDeltaFrom(bitmap, kColours[0]), 8);
        } else {
            EXPECT_EQ(testsupport::comparePictures(Marker(), bitmap), "");
        }
    }
    // Without this, a capture that failed at every length would pass the loop.
    EXPECT_GT(captured, 0);
}

TEST(CaptureVideoFrame, WorksOnAWorkerThread)
{
    testsupport::TempDir dir;
    const QString clip = WriteClip(dir, "clip.avi", {FlatFrames(16, 8, kColours), 10, VideoCodec::Mjpeg, false});
    QImage bitmap;
    bool ok = false;
    std::thread worker([&] { ok = CaptureVideoFrame(clip, bitmap, 0.0); });
    // The join must come before ok and bitmap are read, as nothing else orders the two threads.
    // The checks stay on the main thread.
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_LE(MaxDeltaFrom(bitmap, kColours[0]), 8);
}

} // namespace
