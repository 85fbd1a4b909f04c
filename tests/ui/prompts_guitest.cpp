// Messages, questions and the log file.
#include "modalanswer.h"
#include "qtprinters.h"
#include "testsupport.h"

#include "base/error.h"
#include "ui/log.h"
#include "ui/prompts.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace {

// Gives the tests an error type with a fixed text. Reports show it as "SampleError: Sample
// failure", unless another text is passed to its constructor.
ORBEL_FIXED_ERROR(SampleError, "Sample failure");

class PromptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable has to be set before InitLog, which takes the log file name from it.
        qputenv("ORBEL_LOG", dir.file(QStringLiteral("logs/orbel.log")).toLocal8Bit());
        InitLog();
        // Level 0 admits errors only. Tests that expect warnings or questions in the file must
        // raise it themselves.
        SetLogLevel(0);
    }
    // The log name and level are global and outlive the fixture. The variable is removed before
    // InitLog runs again, so that later tests do not keep a log path inside this test's folder.
    void TearDown() override
    {
        SetLogLevel(0);
        qunsetenv("ORBEL_LOG");
        InitLog();
    }

    QString logPath() const { return dir.file(QStringLiteral("logs/orbel.log")); }
    // The lines of the log file, without their CR LF ends.
    QStringList logLines() const
    {
        QFile file(logPath());
        // A missing file counts as no lines, so a test can check that nothing was written without
        // first checking that the file exists.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"));
        // The last line also ends with CR LF, so the split leaves an empty piece behind it:
        // "a\r\nb\r\n" gives a, b and an empty string. An empty file gives just that one piece and
        // so ends as no lines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The text of a line after its prefix, date and time.
    static QString lineText(const QString &line, TNEMessageKind kind)
    {
        // An empty message of the same kind is formatted only to measure the prefix. The time in
        // it may differ from the one in the line, so this works only as long as date and time have
        // a fixed width.
        const QString empty = FormatLogLine(kind, QString());
        return line.mid(empty.size());
    }

    // Googletest builds a new fixture for each test, so the tests do not share a folder or a log
    // file.
    testsupport::TempDir dir;
};

TEST_F(PromptsTest, LogFileNameFollowsEnvironment)
{
    EXPECT_EQ(LogFileName(), logPath());
    qunsetenv("ORBEL_LOG");
    qputenv("XDG_STATE_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(DefaultLogFileName(), dir.path() + QStringLiteral("/orbel/orbel.log"));
    qunsetenv("XDG_STATE_HOME");
    // Without the XDG variable the path lies under the home folder, which differs between
    // machines, so only its end is compared.
    EXPECT_TRUE(DefaultLogFileName().endsWith(QStringLiteral("/.local/state/orbel/orbel.log")));
}

TEST_F(PromptsTest, ErrorWithTabsAndBreaksStandsOnOneTrimmedLine)
{
    // Blanks at both ends are dropped and each inner control character becomes one space. The tab
    // gives one space, but CR and LF give one each, which is why two spaces stand before "third".
    ReportMessage(QStringLiteral("  first\tsecond\r\nthird\n "), mkError, false);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Err: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" first second  third"))) << lines[0].toStdString();
    EXPECT_EQ(lineText(lines[0], mkError), QStringLiteral("first second  third"));
}

TEST_F(PromptsTest, MissingFileIsCreatedAndExistingOneAppended)
{
    EXPECT_FALSE(QFile::exists(logPath()));
    WriteLog(mkError, QStringLiteral("one"));
    EXPECT_TRUE(QFile::exists(logPath()));
    WriteLog(mkError, QStringLiteral("two"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lineText(lines[0], mkError), QStringLiteral("one"));
    EXPECT_EQ(lineText(lines[1], mkError), QStringLiteral("two"));
}

// There is no result to compare: the test passes when neither call throws or ends the program.
TEST_F(PromptsTest, UnwritableLogDropsTheLineSilently)
{
    SetLogFileName(dir.path()); // a folder cannot be opened as a file
    WriteLog(mkError, QStringLiteral("lost"));
    SetLogFileName(QString());
    WriteLog(mkError, QStringLiteral("lost"));
    SUCCEED();
}

// Level 0 admits errors, level 1 adds warnings and level 2 adds information. A kind with the value
// 3 is dropped even at level 2.
TEST_F(PromptsTest, OnlyKindsTheLevelAdmitsAreWritten)
{
    struct Case {
        int level;
        TNEMessageKind kind;
        bool written;
        const char *prefix;
    };
    const Case cases[] = {
        {0, mkError, true, "Err: "},        {0, mkWarning, false, ""},       {0, mkInformation, false, ""},
        {1, mkWarning, true, "War: "},      {2, mkInformation, true, "Inf: "},
        {2, TNEMessageKind(3), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " kind " << c.kind);
        // Each case starts without a file, so the line count below covers this case alone.
        QFile::remove(logPath());
        SetLogLevel(c.level);
        ReportMessage(QStringLiteral("text"), c.kind, false);
        const QStringList lines = logLines();
        // This must stop the test when it fails, because lines[0] is read next.
        ASSERT_EQ(lines.size(), c.written ? 1 : 0);
        if (c.written) {
            EXPECT_TRUE(lines[0].startsWith(QLatin1String(c.prefix)));
        }
    }
}

TEST_F(PromptsTest, MessageBoxesHaveTitleIconAndOkByKind)
{
    struct Case {
        TNEMessageKind kind;
        const char *title;
        QMessageBox::Icon icon;
        // The level stays at 0, so all three kinds show a box but only the error also leaves a
        // line in the log.
        int lines;
    };
    const Case cases[] = {
        {mkError, "Error", QMessageBox::Critical, 1},
        {mkWarning, "Warning", QMessageBox::Warning, 0},
        {mkInformation, "Information", QMessageBox::Information, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(logPath());
        // Must exist before ReportMessage is called, since that call blocks until the box has been
        // answered.
        ModalAnswer answer(QMessageBox::Ok);
        ReportMessage(QStringLiteral(" Shown text \n"), c.kind, true);
        ASSERT_TRUE(answer.seen());
        EXPECT_EQ(answer.title(), QLatin1String(c.title));
        EXPECT_EQ(answer.icon(), c.icon);
        EXPECT_EQ(answer.text(), QStringLiteral("Shown text"));
        EXPECT_EQ(answer.buttons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(logLines().size(), c.lines);
    }
}

TEST_F(PromptsTest, ConfirmationWithoutAskingTakesTheDefault)
{
    SetLogLevel(1);
    // No box is expected here. The object is there to notice one, and to answer it so that the
    // test would fail instead of hanging.
    ModalAnswer watcher(QMessageBox::Yes);
    EXPECT_TRUE(AskConfirmation(QStringLiteral("Keep?"), false, true));
    EXPECT_FALSE(AskConfirmation(QStringLiteral("Drop?"), false, false));
    EXPECT_FALSE(watcher.seen());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lineText(lines[0], mkWarning), QStringLiteral("Keep?"));
    EXPECT_EQ(lineText(lines[1], mkWarning), QStringLiteral("Keep? Yes (defaulted)."));
    EXPECT_EQ(lineText(lines[3], mkWarning), QStringLiteral("Drop? No (defaulted)."));
}

TEST_F(PromptsTest, ConfirmationAskedReturnsTheUsersChoice)
{
    struct Case {
        QMessageBox::StandardButton button;
        bool defaultAnswer;
        bool result;
        const char *logged;
    };
    // In both cases the button pressed is the opposite of the default answer, so a result taken
    // from the default would be noticed.
    const Case cases[] = {
        {QMessageBox::No, true, false, "Replace existing file? No (selected)."},
        {QMessageBox::Yes, false, true, "Replace existing file? Yes (selected)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged);
        QFile::remove(logPath());
        SetLogLevel(1);
        ModalAnswer answer(c.button);
        EXPECT_EQ(AskConfirmation(QStringLiteral("Replace existing file?"), true, c.defaultAnswer), c.result);
        ASSERT_TRUE(answer.seen());
        EXPECT_EQ(answer.title(), QStringLiteral("Confirm"));
        EXPECT_EQ(answer.icon(), QMessageBox::Question);
        EXPECT_EQ(answer.buttons(), QMessageBox::Yes | QMessageBox::No);
        // Yes is the box's default button in both cases, even where defaultAnswer is false. That
        // argument decides the result only when nobody is asked.
        EXPECT_EQ(answer.defaultButton(), QMessageBox::Yes);
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lineText(lines[1], mkWarning), QLatin1String(c.logged));
    }
}

TEST_F(PromptsTest, QuestionsAreNotWrittenAtLevelZero)
{
    // The question is logged as a warning, which level 0 from SetUp does not admit, yet the
    // default answer is still returned.
    EXPECT_TRUE(AskConfirmation(QStringLiteral("Go on?"), false, true));
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(PromptsTest, LastSystemErrorText)
{
    // An errno of 0 means no error and must give an empty text, not a line about error 0.
    errno = 0;
    EXPECT_EQ(GetLastApiErrorText(), QString());
    errno = ENOENT;
    EXPECT_EQ(GetLastApiErrorText(), QStringLiteral("Last system error: (#2) No such file or directory"));
    errno = 0;
}

TEST_F(PromptsTest, ErrorReportsAreComposedLineByLine)
{
    const SampleError sample;
    // With an empty message the whole part for the exception is left out of the report, its type
    // name included.
    const SampleError empty{QString()};
    const std::runtime_error foreign("disk gone");
    const QString at = QStringLiteral("@") + QString::number(ReportErrorPoint);
    struct Case {
        const char *text;
        const std::exception *error;
        int systemError; // passed by the reporter
        QString logged;
    };
    // The parts keep a fixed order and are joined by single spaces: the trimmed text, the
    // exception as type and message, the "@" point, then the system error. Empty parts leave no
    // extra space, so a report without text or exception is just the "@" part. A system error of 0
    // adds nothing.
    const Case cases[] = {
        {"Cannot open", nullptr, 0, QStringLiteral("Cannot open ") + at},
        {" Cannot open\t", &sample, 0, QStringLiteral("Cannot open SampleError: Sample failure ") + at},
        {"", &sample, 0, QStringLiteral("SampleError: Sample failure ") + at},
        {"Cannot open", &empty, 0, QStringLiteral("Cannot open ") + at},
        {"", &foreign, 0, QStringLiteral("std::runtime_error: disk gone ") + at},
        {"", nullptr, 0, at},
        {"", nullptr, EACCES, at + QStringLiteral(" Last system error: (#13) Permission denied")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged.toStdString());
        QFile::remove(logPath());
        ReportError(QString::fromLatin1(c.text), c.error, false, c.systemError);
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lineText(lines[0], mkError), c.logged);
    }
}

TEST_F(PromptsTest, SystemErrorIsReportedOnlyWithTheFailureItBelongsTo)
{
    const QString missing = dir.file(QStringLiteral("missing/file.jpg"));
    // Opens a file in a folder that does not exist and returns the ENOENT this leaves in errno.
    // errno itself stays set, and the first report below depends on that.
    const auto failingOpen = [&] {
        errno = 0;
        const int fd = ::open(QFile::encodeName(missing).constData(), O_RDONLY);
        EXPECT_EQ(fd, -1);
        return errno;
    };
    const QString noSuchFile = QStringLiteral("Last system error: (#2) No such file or directory");
    const QString at = QStringLiteral("@") + QString::number(ReportErrorPoint);

    // An errno left behind by an unrelated call is no part of a later report.
    failingOpen();
    const SampleError plain;
    ReportError(QStringLiteral("Cannot save"), &plain, false);
    // The reporter passes the code it saw at the failing call...
    const int code = failingOpen();
    // Cleared so that the system error in the report can only come from the code passed in. The
    // same is done before the third report, where only the exception carries it.
    errno = 0;
    ReportError(QStringLiteral("Cannot open"), nullptr, false, code);
    // ...or the exception of the failing call carries it.
    const SampleError carried = withSystemError(SampleError(), failingOpen());
    errno = 0;
    ReportError(QStringLiteral("Cannot read"), &carried, false);

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lineText(lines[0], mkError), QStringLiteral("Cannot save SampleError: Sample failure ") + at);
    EXPECT_EQ(lineText(lines[1], mkError), QStringLiteral("Cannot open ") + at + u' ' + noSuchFile);
    EXPECT_EQ(lineText(lines[2], mkError),
              QStringLiteral("Cannot read SampleError: Sample failure ") + at + u' ' + noSuchFile);
}

TEST_F(PromptsTest, ErrorReportShowsItsLinesInAnErrorBox)
{
    errno = 0;
    ModalAnswer answer(QMessageBox::Ok);
    const SampleError sample;
    ReportError(QStringLiteral("Cannot save"), &sample, true);
    ASSERT_TRUE(answer.seen());
    EXPECT_EQ(answer.title(), QStringLiteral("Error"));
    EXPECT_EQ(answer.icon(), QMessageBox::Critical);
    // The box shows the same parts as the log line, but separated by CR where the log has spaces.
    EXPECT_EQ(answer.text(), QStringLiteral("Cannot save\rSampleError: Sample failure\r@") +
                                 QString::number(ReportErrorPoint));
}

} // namespace
