// orbel-cli transform, run as a process: options, geometry, output, dates and errors.
#include "files/geometry.h"
#include "files/imagehandler.h"
#include "files/meta.h"
#include "files/pngcodec.h"
#include "files/transformer.h"
#include "imaging/simdlevel.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using testsupport::comparePictures;
using testsupport::randomPicture;
using testsupport::TempDir;

namespace {

struct CliResult {
    // -1 stands for a run ended by a signal, which keeps it apart from the command's own statuses
    // 0, 1 and 2.
    int exitCode = -1;
    QString err;
};

CliResult cli(const QStringList &args, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    QProcess p;
    // In the child, before the command starts: the file-size limit, and the signal a write
    // beyond it raises back at its default (ending the process), as a shell leaves it.
    p.setChildProcessModifier([fileSizeLimit] {
        // An ignored signal stays ignored across exec, so without this the child could inherit
        // that state from whatever started the tests, and the file-size test would prove nothing.
        std::signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit != RLIM_INFINITY) {
            rlimit limit{};
            // Reads the current limits first so that only the soft one changes. The hard limit is
            // passed back as it was.
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    p.start(QStringLiteral(ORBEL_CLI), QStringList{"transform"} + args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// True when a line of text starts with prefix (Qt may print its own notes before ours).
bool hasLine(const QString &text, const QString &prefix)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return true;
    return false;
}

// A PNG source written by the program's own writer, optionally with a camera date.
QString writeSource(const TempDir &dir, const QString &name, const QImage &picture, TDateTime cameraDate = 0)
{
    // The format follows the extension of name: "in.png" is stored without loss, so the command
    // sees exactly the given pixels, while "in.jpg" becomes a JPEG of quality 95 whose pixels may
    // differ.
    TNEImageMeta meta = EmptyImageMeta();
    meta.CameraDate = cameraDate;
    const QString path = dir.file(name);
    ImageHandler().SaveImage(picture, FormatOfFile(path), path, meta, 95, 6);
    return path;
}

QImage load24(const QString &path)
{
    // Brings each file to the same 24-bit layout that expected() returns, so a comparison sees
    // pixel values and not the storage format the loader chose.
    QImage img;
    ImageHandler().LoadImage(path, img);
    return img.convertToFormat(QImage::Format_BGR888);
}

// What the transformer gives for the options the command was run with.
QImage expected(const QImage &src, TNESizeMode mode, TNESizeF box, double zoom, double angle, bool clip,
                bool flip, TNEImageQuality quality, TColor back = 0xFFFFFF)
{
    // The attributes must be complete before TransformSize, which works out the rotated size that
    // Transform then needs. box and zoom are copies, so the caller's table row stays unchanged
    // whatever happens to them here.
    TNEImageAttr attr;
    attr.Angle = angle;
    attr.ClipMargin = clip;
    attr.FlipClip = flip;
    TNESizeF rotated;
    TransformSize(attr, mode, SizeF(src.width(), src.height()), box, rotated, zoom);
    TNEImageTransformer t;
    t.SetQuality(quality);
    t.SetBackColor(back);
    QImage dst;
    t.Transform(src, dst, attr, box, rotated, 0);
    return dst.convertToFormat(QImage::Format_BGR888);
}

// One transformation described twice: options is what the command line gets, the other fields are
// the same request as arguments for expected(). Change both together. Rows in smZoom mode carry a
// 1 x 1 box, and rows that fit a size carry a zoom of 1.
struct GeometryCase {
    const char *name;
    QStringList options;
    TNESizeMode mode;
    TNESizeF box;
    double zoom;
    double angle;
    bool clip, flip;
    TNEImageQuality quality;
    // Holds red in the low byte, the reverse of the option's RRGGBB text: "--back 336699" is red
    // 33, green 66, blue 99 and is written here as 0x996633.
    TColor back;
};

TEST(TransformCommand, WritesWhatTheTransformerGives)
{
    TempDir dir;
    const QImage src = randomPicture(120, 80, 3);
    const QString in = writeSource(dir, "in.png", src);
    // The first row pins the defaults: zoom 1, no rotation, high quality, white background. The
    // width row limits the width to 70 and gives the largest 32-bit integer as height, so the
    // height does not restrict the result.
    const GeometryCase cases[] = {
        {"no size option", {}, smZoom, SizeF(1, 1), 1.0, 0, false, false, iqHigh, 0xFFFFFF},
        {"fit, fast", {"--fit", "50x40", "--quality", "fast"}, smFitSize, SizeF(50, 40), 1, 0, false, false, iqFast,
         0xFFFFFF},
        {"width, high", {"--width", "70"}, smFitWidth, SizeF(70, 2147483647.0), 1, 0, false, false, iqHigh, 0xFFFFFF},
        {"zoom", {"--zoom", "0.5", "--quality", "fast"}, smZoom, SizeF(1, 1), 0.5, 0, false, false, iqFast, 0xFFFFFF},
        {"angle, back", {"--angle", "17.5", "--back", "336699", "--quality", "fast"}, smZoom, SizeF(1, 1), 1, 17.5,
         false, false, iqFast, 0x996633},
        {"clip", {"--angle", "-30", "--clip", "--fit", "90x90"}, smFitSize, SizeF(90, 90), 1, -30, true, false,
         iqHigh, 0xFFFFFF},
        {"flipped clip", {"--clip", "--flip", "--quality", "fast"}, smZoom, SizeF(1, 1), 1, 0, true, true, iqFast,
         0xFFFFFF},
    };
    for (const GeometryCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.file("out.png");
        // All rows write to the same name. Without the removal, a run that wrote nothing could be
        // compared with the picture of the row before.
        QFile::remove(out);
        const CliResult r = cli(QStringList{in, out} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("orbel-cli:")) << r.err.toStdString();
        const QImage want = expected(src, c.mode, c.box, c.zoom, c.angle, c.clip, c.flip, c.quality, c.back);
        // comparePictures returns an empty text for a match. PNG loses nothing, so the comparison
        // can be made on the written file.
        EXPECT_EQ(comparePictures(want, load24(out)), "");
    }
}

TEST(TransformCommand, TimePrintsTheThreeStagesOnStandardError)
{
    TempDir dir;
    const QString in = writeSource(dir, "in.png", randomPicture(64, 48, 1));
    const CliResult r = cli({in, dir.file("out.bmp"), "--width", "32", "--time"});
    ASSERT_EQ(r.exitCode, 0);
    // With the multiline option, ^ and $ match at each line, so the timing line is found even when
    // other notes stand around it on standard error.
    static const QRegularExpression line(
        QStringLiteral("^load_ms=[0-9]+\\.[0-9]+ transform_ms=[0-9]+\\.[0-9]+ save_ms=[0-9]+\\.[0-9]+$"),
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(r.err).hasMatch()) << r.err.toStdString();
    // Only the width is given, so the height follows the source's proportions: 48 * 32 / 64 = 24.
    EXPECT_EQ(QImage(dir.file("out.bmp")).size(), QSize(32, 24));
}

// Every instruction set can be asked for; the processor's best caps it, --time names the one
// used, and the picture is the same on each.
TEST(TransformCommand, SimdPicksTheInstructionSetUpToTheProcessors)
{
    TempDir dir;
    const QImage src = randomPicture(90, 70, 5);
    const QString in = writeSource(dir, "in.png", src);
    // Computed once in the test's own process and compared with the file from every level, so the
    // levels must agree with each other too.
    const QImage want = expected(src, smZoom, SizeF(1, 1), 1, 17.5, false, false, iqHigh);
    for (SimdLevel level :
         {SimdLevel::Scalar, SimdLevel::SSE2, SimdLevel::AVX2, SimdLevel::AVX512}) {
        SCOPED_TRACE(SimdLevelName(level));
        const QString out = dir.file("out.bmp");
        QFile::remove(out);
        const CliResult r =
            cli({in, out, "--angle", "17.5", "--simd", SimdLevelName(level), "--time"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Relies on the enumerators rising from Scalar to AVX512. On a processor whose best is
        // AVX2, asking for AVX512 must report AVX2, while asking for SSE2 still reports SSE2.
        const SimdLevel used = std::min(level, DetectedSimdLevel());
        EXPECT_TRUE(
            r.err.split(QLatin1Char('\n')).contains(QStringLiteral("simd=") + SimdLevelName(used)))
            << r.err.toStdString();
        EXPECT_EQ(comparePictures(want, load24(out)), "");
    }
}

TEST(TransformCommand, CarriesCameraDateAndFileDateOver)
{
    TempDir dir;
    const TDateTime camera = 45000.5; // 2023-03-15 12:00
    const QString in = writeSource(dir, "in.jpg", randomPicture(60, 40, 2), camera);
    // A quarter of a day is 06:00, and the day is 1000 days before the camera date, so a mix-up of
    // the two dates would show.
    const TDateTime fileDate = 44000.25;
    // Must come after writeSource, because writing the file sets its date anew.
    ASSERT_TRUE(SetFileDate(in, fileDate));
    const QString out = dir.file("out.png");
    const CliResult r = cli({in, out, "--zoom", "2", "--quality", "fast"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    TNEImageMeta meta;
    ASSERT_TRUE(ReadPngCreationTime(&data, meta));
    // Dates count in days, so 1.0 / 86400 allows a difference of one second, for storage that
    // keeps no finer fractions.
    EXPECT_NEAR(meta.CameraDate, camera, 1.0 / 86400);
    EXPECT_NEAR(SearchRecDate(QFileInfo(out)), fileDate, 1.0 / 86400);
}

TEST(TransformCommand, WritesUnderTheFormatsOwnExtension)
{
    TempDir dir;
    const QString in = writeSource(dir, "in.png", randomPicture(20, 20, 2));
    // The upper-case long extension is accepted as JPEG, but the file appears under the format's
    // usual "jpg".
    const CliResult r = cli({in, dir.file("out.JPEG"), "--jpeg-quality", "50"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file("out.jpg")));
}

TEST(TransformCommand, UsageErrorsExitWithTwo)
{
    // The named files need not exist: arguments are judged before any file is opened, otherwise a
    // missing a.png would give status 1. Two size options exclude each other, a last option
    // without its value is refused, and instruction set names are case-sensitive.
    const QStringList calls[] = {
        {},
        {"only-one.png"},
        {"a.png", "b.png", "c.png"},
        {"a.png", "b.png", "--fit", "0x10"},
        {"a.png", "b.png", "--fit", "10"},
        {"a.png", "b.png", "--fit", "10x10", "--width", "5"},
        {"a.png", "b.png", "--zoom", "-1"},
        {"a.png", "b.png", "--angle", "360"},
        {"a.png", "b.png", "--quality", "best"},
        {"a.png", "b.png", "--locus", "10"},
        {"a.png", "b.png", "--radius", "9"},
        {"a.png", "b.png", "--back", "12345G"},
        {"a.png", "b.png", "--jpeg-quality", "0"},
        {"a.png", "b.png", "--png-compression", "10"},
        {"a.png", "b.png", "--simd", "avx3"},
        {"a.png", "b.png", "--simd", "AVX2"},
        {"a.png", "b.png", "--sharpen"},
        {"a.png", "b.png", "--width"},
    };
    for (const QStringList &args : calls) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = cli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(hasLine(r.err, "orbel-cli: ")) << r.err.toStdString();
    }
}

TEST(TransformCommand, FileErrorsNameTheFileAndExitWithOne)
{
    TempDir dir;
    const QString in = writeSource(dir, "in.png", randomPicture(20, 20, 2));
    const QString broken = dir.write("broken.png", QByteArray("not a picture"));
    const struct {
        // file is the path the message must name: the source when loading fails, as in the first
        // three rows, and the destination when the output cannot be written, as in the last two.
        QString src, dst, file;
    } calls[] = {
        {dir.file("missing.png"), dir.file("out.png"), dir.file("missing.png")},
        {broken, dir.file("out.png"), broken},
        {dir.write("notes.txt", "text"), dir.file("out.png"), dir.file("notes.txt")},
        {in, dir.file("out.txt"), dir.file("out.txt")},
        {in, dir.file("no-such-folder/out.png"), dir.file("no-such-folder/out.png")},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.src.toStdString() + " -> " + c.dst.toStdString());
        const CliResult r = cli({c.src, c.dst});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(hasLine(r.err, "orbel-cli: " + c.file + ": ")) << r.err.toStdString();
        // Checked after each row, since a failed run must not leave an output behind, whichever
        // side the error was on.
        EXPECT_FALSE(QFileInfo::exists(dir.file("out.png")));
    }
}

// Under a file-size limit (prlimit --fsize, ulimit -f) a write beyond it fails like any other:
// the command says which file and why and exits 1, leaving no file, whole or partial.
TEST(TransformCommand, WriteBeyondTheFileSizeLimitIsAnErrorNotTheEnd)
{
    TempDir dir;
    const QString in = writeSource(dir, "in.png", randomPicture(300, 200, 4));
    // The pixels alone take 300 * 200 * 3 = 180000 bytes, nine times the limit of 20000. The limit
    // is set in the child only, so writing the source above is not affected.
    const QString out = dir.file("out.bmp"); // 180 kB, beyond the limit
    const CliResult r = cli({in, out}, 20000);
    EXPECT_EQ(r.exitCode, 1) << "ended by a signal, or no error";
    EXPECT_TRUE(
        hasLine(r.err, "orbel-cli: " + out + ": Cannot write \"" + out + "\": File too large"))
        << r.err.toStdString();
    // Hidden files are listed as well, so a temporary file left under a dotted name would also
    // fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"in.png"}));
}

} // namespace
