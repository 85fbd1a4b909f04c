// What orbel-cli loads at its start: none of FFmpeg's libraries, which only a clip needs (they
// come with the video module on the first clip).
#include "files/imagehandler.h"
#include "files/meta.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

struct ProcessResult {
    int exitCode = -1;
    QString out, err;
};

ProcessResult RunProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << qPrintable(program) << " did not finish";
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(CliStartup, LinksNoneOfFfmpegsLibraries)
{
    const ProcessResult r = RunProgram(QStringLiteral("ldd"), {QStringLiteral(ORBEL_CLI)}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    for (const char *lib : {"libavcodec", "libavformat", "libavutil", "libswscale"})
        EXPECT_FALSE(r.out.contains(QLatin1String(lib))) << lib << " is loaded at start:\n" << qPrintable(r.out);
}

// With the module gone, pictures load as before and only a clip says that it cannot be read.
TEST(CliStartup, OnlyAClipLooksForTheVideoModule)
{
    testsupport::TempDir dir;
    const QString jpg = dir.file("a.jpg");
    ImageHandler().SaveImage(testsupport::randomPicture(7, 5, 1), ifJpeg, jpg, TNEImageMeta(), 90, 6);
    const QString clip = dir.write("b.avi", "RIFF....AVI LIST");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORBEL_VIDEO_MODULE"), dir.file("missing.so"));

    const ProcessResult picture = RunProgram(QStringLiteral(ORBEL_CLI), {QStringLiteral("info"), jpg}, env);
    EXPECT_EQ(picture.exitCode, 0);
    EXPECT_EQ(picture.out, jpg + "\t3\t7\t5\t-\t0\n");
    EXPECT_FALSE(picture.err.contains(QLatin1String("video module"))) << qPrintable(picture.err);

    const ProcessResult both = RunProgram(QStringLiteral(ORBEL_CLI), {QStringLiteral("info"), clip, clip, jpg}, env);
    EXPECT_EQ(both.err.count(QLatin1String("no video module")), 1) << qPrintable(both.err);
    EXPECT_TRUE(both.out.endsWith(jpg + "\t3\t7\t5\t-\t0\n")) << qPrintable(both.out);
}
