// orbel-cli list, run as a process: the library of a folder in a sort order, its metadata,
// special files, usage errors and folders that cannot be listed.
#include "files/imagehandler.h"
#include "files/meta.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempDir;

namespace {

struct CliResult {
    int exitCode = -1;
    QStringList lines; // standard output
    QString errors;    // standard error
};

// Runs program with args; a run that does not end within the deadline is killed and fails
// the test (a read blocked on a pipe would otherwise hang the suite).
CliResult run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "orbel-cli did not finish";
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(p.readAllStandardError())};
}

CliResult list(const QStringList &args)
{
    return run(QStringLiteral(ORBEL_CLI), QStringList{"list"} + args);
}

// The columns of a line without the file date (which depends on the time zone).
QString withoutDate(const QString &line)
{
    QStringList columns = line.split(QLatin1Char('\t'));
    if (columns.size() > 2)
        columns.removeAt(2);
    return columns.join(QLatin1Char('\t'));
}

QStringList withoutDates(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines)
        result << withoutDate(line);
    return result;
}

QString savePicture(const TempDir &dir, const QString &name, TNEImageFormat format, int width,
                    const TNEImageMeta &meta = {})
{
    const QString path = dir.file(name);
    ImageHandler().SaveImage(testsupport::randomPicture(width, 4, 1), format, path, meta, 90, 6);
    return path;
}

} // namespace

// Names exactly as on disk (blanks included), in the chosen order; the camera date only with
// --meta, where a file whose metadata cannot be read is listed without it.
TEST(CliList, ListsTheLibraryInItsOrder)
{
    TempDir dir;
    TDateTime date = 0;
    ASSERT_TRUE(TryEncodeDateTime(2009, 11, 9, 14, 5, 33, 0, date));
    savePicture(dir, "b.bmp", ifBitmap, 2);
    savePicture(dir, " b.bmp", ifBitmap, 3);
    dir.write("broken.png", QByteArray(5000, 'x'));
    const QString jpg = savePicture(dir, "a.jpg", ifJpeg, 40, {date, 0});
    dir.write("notes.txt", "x");
    const qint64 jpgSize = QFileInfo(jpg).size();
    const QString sizes[] = {QString::number(QFileInfo(dir.file("b.bmp")).size()),
                             QString::number(QFileInfo(dir.file(" b.bmp")).size()), QString::number(jpgSize)};

    const CliResult plain = list({dir.path(), "--sort", "1"}); // names ascending
    EXPECT_EQ(plain.exitCode, 0) << plain.errors.toStdString();
    EXPECT_EQ(withoutDates(plain.lines), QStringList({"0\t b.bmp\t" + sizes[1] + "\t\t2\t0\t-",
                                                      "1\ta.jpg\t" + sizes[2] + "\t\t3\t0\t-",
                                                      "2\tb.bmp\t" + sizes[0] + "\t\t2\t0\t-",
                                                      "3\tbroken.png\t5000\t\t4\t0\t-"}));

    const CliResult meta = list({dir.path(), "--sort", "4", "--meta"}); // sizes descending
    EXPECT_EQ(meta.exitCode, 0) << meta.errors.toStdString();
    ASSERT_EQ(meta.lines.size(), 4);
    EXPECT_EQ(withoutDate(meta.lines[0]), "0\tbroken.png\t5000\t\t4\t0\t-");
    EXPECT_EQ(withoutDate(meta.lines[1]), "1\ta.jpg\t" + sizes[2] + "\t\t3\t0\t2009-11-09 14:05:33");
    EXPECT_EQ(meta.errors, "");
}

// A named pipe called like a picture is listed (as a system entry) and neither the listing
// nor the metadata read waits for a writer.
TEST(CliList, NamedPipeIsListedWithoutBlocking)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe.jpg")).constData(), 0644), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe.png")).constData(), 0644), 0);
    const CliResult r = list({dir.path(), "--meta", "--sort", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(withoutDates(r.lines), QStringList({"0\tpipe.jpg\t0\tS\t3\t0\t-", "1\tpipe.png\t0\tS\t4\t0\t-"}));
}

// A name that is not valid text cannot be opened from the listing: it is left out and said so
// on standard error; the listing itself succeeds.
TEST(CliList, NameThatCannotBeOpenedAgainIsLeftOutAndTold)
{
    TempDir dir;
    const int fd = ::open((QFile::encodeName(dir.path()) + "/x\xFF.png").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    dir.write("ok.png", "x");
    const CliResult r = list({dir.path()});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_TRUE(r.lines[0].startsWith("0\tok.png\t")) << r.lines[0].toStdString();
    EXPECT_EQ(r.errors, "orbel-cli: Not listed: \"" + dir.path() + "/x\\xFF.png\": the name is not valid in the system's "
                        "encoding\n");
}

TEST(CliList, UsageErrorsExitWithTwo)
{
    TempDir dir;
    const struct {
        QStringList args;
        const char *message; // empty: accepted
    } cases[] = {
        {{}, "list needs a FOLDER"},
        {{dir.path(), "--sort", "8"}, "--sort takes a sort order from 0 to 7"},
        {{dir.path(), "--sort", "255"}, "--sort takes a sort order from 0 to 7"},
        {{dir.path(), "--sort", "-1"}, "--sort takes a sort order from 0 to 7"},
        {{dir.path(), "--sort", "x"}, "--sort takes a sort order from 0 to 7"},
        {{dir.path(), "--sort"}, "--sort takes a sort order from 0 to 7"},
        {{dir.path(), "--deep"}, "unexpected argument \"--deep\""},
        {{dir.path(), dir.path()}, "unexpected argument"},
        {{dir.path(), "--sort", "0"}, ""},
        {{dir.path(), "--sort", "7"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = list(c.args);
        if (*c.message == '\0') {
            EXPECT_EQ(r.exitCode, 0);
            continue;
        }
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.errors.startsWith(QStringLiteral("orbel-cli: ") + c.message)) << r.errors.toStdString();
    }
}

// A folder that cannot be listed is an error with the README's convention, never an empty
// listing that passes for success.
TEST(CliList, FolderThatCannotBeListedFails)
{
    TempDir dir;
    const QString file = dir.write("a.png", "x");
    const QString missing = dir.file("gone");
    for (const auto &[path, message] : {std::pair(file, "not a folder"), std::pair(missing, "not a folder")}) {
        const CliResult r = list({path});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.lines.isEmpty());
        EXPECT_EQ(r.errors, "orbel-cli: " + path + ": " + message + "\n");
    }

    // A folder the user may not read. Permissions do not stop root, so as root the command
    // runs as the user nobody (when setpriv is there to switch).
    QStringList runner;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            GTEST_SKIP() << "running as root without setpriv: permissions do not stop reading a folder";
        runner = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    const QString locked = dir.file("locked");
    dir.write("locked/b.png", "x");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0300), 0); // may enter, may not read
    const QStringList args = QStringList{QStringLiteral(ORBEL_CLI), "list", locked};
    const CliResult r = runner.isEmpty() ? run(args[0], args.mid(1)) : run(runner[0], runner.mid(1) + args);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_EQ(r.errors, "orbel-cli: " + locked + ": " + qt_error_string(EACCES) + "\n");
}
