// The video module is found and loaded by the first clip, once per process; without a usable
// module every capture fails with the bitmap untouched and a single warning. Each case runs in
// a child process of its own, so that each one makes the first capture.
#include "files/video.h"

#include "clipwriter.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {

int gModuleWarnings = 0;

void CountModuleWarnings(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("video module")))
        ++gModuleWarnings;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// In the child: two captures with ORBEL_VIDEO_MODULE set to module (unset when empty). Exits 0
// when both give a frame of the clip's size, or both fail and leave the bitmap as it was, as
// expected; 1 when the result is wrong, 2 when the warning did not come exactly as often as
// it should (once for a missing module, never otherwise).
[[noreturn]] void CaptureTwiceAndExit(const QString &clip, const QByteArray &module, bool expectFrame)
{
    if (module.isEmpty())
        qunsetenv("ORBEL_VIDEO_MODULE");
    else
        qputenv("ORBEL_VIDEO_MODULE", module);
    qInstallMessageHandler(CountModuleWarnings);
    const QImage marker = testsupport::randomPicture(7, 5, 3);
    bool right = true;
    for (int i = 0; i < 2; ++i) {
        QImage bitmap = marker;
        const bool captured = CaptureVideoFrame(clip, bitmap, 0.0);
        right = right && captured == expectFrame &&
                (captured ? bitmap.size() == QSize(24, 16) : bitmap == marker);
    }
    const int code = !right ? 1 : gModuleWarnings != (expectFrame ? 0 : 1) ? 2 : 0;
    std::fflush(stderr);
    std::_Exit(code);
}

QByteArray LibcPath()
{
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void *>(&std::fflush), &info), 0);
    return info.dli_fname;
}

struct ModuleCase {
    const char *name;
    QByteArray (*module)(const QString &clip);
    bool frame;
};

class VideoModule : public testing::TestWithParam<ModuleCase> {};

TEST_P(VideoModule, IsLoadedOnceOrFailsEveryCaptureWithOneWarning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempDir dir;
    const QString clip = dir.file("clip.avi");
    ASSERT_TRUE(clipwriter::WriteAviClip(clip, {clipwriter::FlatFrames(24, 16, {QColor(10, 200, 30)}), 10,
                                                clipwriter::VideoCodec::RawVideo, false}));
    const QByteArray module = GetParam().module(clip);
    EXPECT_EXIT(CaptureTwiceAndExit(clip, module, GetParam().frame), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modules, VideoModule,
    testing::Values(ModuleCase{"BuildTree", [](const QString &) { return QByteArray(); }, true},
                    ModuleCase{"Named", [](const QString &) { return QByteArray(ORBEL_VIDEO_MODULE_FILE); }, true},
                    ModuleCase{"Missing", [](const QString &clip) { return QFile::encodeName(clip + ".so"); }, false},
                    ModuleCase{"NotALibrary", [](const QString &clip) { return QFile::encodeName(clip); }, false},
                    ModuleCase{"NoEntryPoint", [](const QString &) { return LibcPath(); }, false}),
    [](const testing::TestParamInfo<ModuleCase> &info) { return std::string(info.param.name); });

} // namespace
