// orbel-cli info, run as a process: one tab-separated line per file, errors, exit status.
#include "files/imagehandler.h"
#include "files/meta.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <sys/stat.h>

using testsupport::TempDir;

namespace {

struct CliResult {
    // Stays -1 for a run that crashed or was killed, so it cannot pass for one of the exit
    // statuses the tests expect, which are 0 and 1.
    int exitCode = -1;
    QStringList lines;
};

CliResult info(const QStringList &files)
{
    QProcess p;
    p.start(QStringLiteral(ORBEL_CLI), QStringList{"info"} + files);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "orbel-cli did not finish";
        p.kill();
        p.waitForFinished();
    }
    // The output ends in a newline, so a plain split would leave an empty last entry. Skipping
    // empty parts keeps one entry per printed line, which the list comparisons and the size check
    // rely on.
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, lines};
}

// A date of 0 means no camera date and is printed as a dash. The picture is 7 by 5, hence the 7
// and 5 in the expected lines.
QString save(const TempDir &dir, const QString &name, TNEImageFormat format, TDateTime date = 0)
{
    TNEImageMeta meta;
    meta.CameraDate = date;
    const QString path = dir.file(name);
    ImageHandler().SaveImage(testsupport::randomPicture(7, 5, 1), format, path, meta, 90, 6);
    return path;
}

} // namespace

TEST(CliInfo, PrintsSizeDateAndRotationOfEachFile)
{
    TempDir dir;
    TDateTime date = 0;
    ASSERT_TRUE(TryEncodeDateTime(2009, 11, 9, 14, 5, 33, 0, date));
    const QString jpg = save(dir, "a.jpg", ifJpeg, date);
    const QString png = save(dir, "b.png", ifPng, date);
    const QString bmp = save(dir, "c.bmp", ifBitmap);
    const QString txt = dir.write("notes.txt", "hello");
    const CliResult r = info({jpg, png, bmp, txt});
    EXPECT_EQ(r.exitCode, 0);
    // The columns are path, format number, width, height, camera date and rotation. A file that is
    // no picture gets zeros and a dash and, unlike a failed load, leaves the exit status at 0.
    EXPECT_EQ(r.lines, QStringList({jpg + "\t3\t7\t5\t2009-11-09 14:05:33\t0", png + "\t4\t7\t5\t2009-11-09 14:05:33\t0",
                                    bmp + "\t2\t7\t5\t-\t0", txt + "\t0\t0\t0\t-\t0"}));
}

TEST(CliInfo, FailedLoadsPrintTheErrorAndSetTheExitStatus)
{
    TempDir dir;
    const QString good = save(dir, "good.png", ifPng);
    const QString bad = dir.write("bad.jpg", "not a jpeg");
    const QString missing = dir.file("missing.png");
    const CliResult r = info({bad, good, missing});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.lines.size(), 3);
    // The format number follows the name, not the content: bad.jpg is still 3 and the missing PNG
    // still 4.
    EXPECT_TRUE(r.lines[0].startsWith(bad + "\t3\terror\tJPEG: Not a JPEG file")) << r.lines[0].toStdString();
    EXPECT_EQ(r.lines[1], good + "\t4\t7\t5\t-\t0");
    EXPECT_TRUE(r.lines[2].startsWith(missing + "\t4\terror\t")) << r.lines[2].toStdString();
}

// A named pipe called like a picture is refused at once (opening it for reading would wait
// for a writer); the run is bounded by the helper's deadline.
TEST(CliInfo, NamedPipeIsRefusedWithoutBlocking)
{
    TempDir dir;
    const QString pipe = dir.file("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const CliResult r = info({pipe});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.lines, QStringList({pipe + "\t3\terror\tCannot open \"" + pipe + "\": Not a regular file"}));
}
