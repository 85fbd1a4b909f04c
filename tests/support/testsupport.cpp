/*
 * Gives the tests temporary files, picture checks and a way to repeat a test without superuser
 * rights. comparePictures describes the first difference using hexDump, while diffPictures
 * measures the difference over the whole picture. runCurrentTestAsNobody starts this same program
 * again, filtered to the running test, and judges it by exit code and output.
 */
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <unistd.h>

namespace testsupport {

// QTemporaryDir replaces the XXXXXX with random characters, so parallel runs get separate folders.
TempDir::TempDir() : dir_(QDir::tempPath() + "/orbel-test-XXXXXX") {}

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// Offsets count from data, not from the start of a larger buffer. With 300 bytes and a limit of
// 256, it prints 16 lines and then "... (44 more bytes)".
std::string hexDump(const uint8_t *data, size_t size, size_t maxBytes)
{
    std::ostringstream out;
    const size_t n = size < maxBytes ? size : maxBytes;
    char buf[32];
    for (size_t i = 0; i < n; ++i) {
        if (i % 16 == 0) {
            std::snprintf(buf, sizeof buf, "%s%04zx:", i ? "\n" : "", i);
            out << buf;
        }
        std::snprintf(buf, sizeof buf, " %02x", data[i]);
        out << buf;
    }
    if (n < size)
        out << "\n... (" << size - n << " more bytes)";
    return out.str();
}

std::string comparePictures(const QImage &expected, const QImage &actual)
{
    std::ostringstream out;
    if (expected.isNull() != actual.isNull())
        return expected.isNull() ? "expected a null picture" : "got a null picture";
    if (expected.size() != actual.size()) {
        out << "size " << actual.width() << "x" << actual.height() << ", expected " << expected.width()
            << "x" << expected.height();
        return out.str();
    }
    if (expected.format() != actual.format()) {
        out << "format " << actual.format() << ", expected " << expected.format();
        return out.str();
    }
    // Only pixel bytes count: a BGR888 row 5 pixels wide has 15, although its scan line takes up
    // 16.
    const int rowBytes = expected.width() * expected.depth() / 8;
    for (int y = 0; y < expected.height(); ++y) {
        const uint8_t *e = expected.constScanLine(y);
        const uint8_t *a = actual.constScanLine(y);
        if (std::memcmp(e, a, rowBytes) == 0)
            continue;
        int x = 0;
        // No bound is needed, because memcmp has just found a difference in this row.
        while (e[x] == a[x])
            ++x;
        // The window starts up to 16 bytes before the difference and spans at most 48. With x =
        // 100 in a row of 120 bytes, it starts at 84 and holds 36.
        const int from = x >= 16 ? x - 16 : 0;
        const int len = rowBytes - from < 48 ? rowBytes - from : 48;
        out << "row " << y << " differs at byte " << x << " (expected " << int(e[x]) << ", got " << int(a[x])
            << ")\nexpected from byte " << from << ":\n"
            << hexDump(e + from, len) << "\nactual:\n"
            << hexDump(a + from, len);
        return out.str();
    }
    return {};
}

PictureDiff diffPictures(const QImage &a, const QImage &b)
{
    PictureDiff d;
    if (a.size() != b.size() || a.format() != b.format()) {
        // A byte difference cannot exceed 255, so 256 marks pictures that cannot be compared;
        // total stays 0.
        d.maxDelta = 256;
        return d;
    }
    const int rowBytes = a.width() * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y) {
        const uint8_t *p = a.constScanLine(y);
        const uint8_t *q = b.constScanLine(y);
        for (int i = 0; i < rowBytes; ++i) {
            const int delta = std::abs(int(p[i]) - int(q[i]));
            if (delta) {
                ++d.differing;
                if (delta > d.maxDelta)
                    d.maxDelta = delta;
            }
        }
        d.total += rowBytes;
    }
    return d;
}

QImage randomPicture(int width, int height, uint32_t seed)
{
    QImage img(width, height, QImage::Format_BGR888);
    std::mt19937 gen(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = img.scanLine(y);
        // Takes the top byte of each 32-bit output and leaves the row padding unset. The standard
        // fixes the mt19937 sequence, so a seed gives the same pixels on any platform.
        for (int i = 0; i < width * 3; ++i)
            row[i] = uint8_t(gen() >> 24);
    }
    return img;
}

QString testDataDir()
{
    return qEnvironmentVariable("ORBEL_TEST_DATA");
}

bool runningAsSuperuser()
{
    return ::geteuid() == 0;
}

std::string runCurrentTestAsNobody()
{
    // This is null outside a running test, for instance in code that runs before RUN_ALL_TESTS.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return "no test is running";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return "setpriv is not installed (util-linux): cannot run the test as the user nobody";
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + test->name();
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The link is resolved here in the parent, since inside setpriv /proc/self/exe would name
    // setpriv itself. Clearing the groups drops the superuser's supplementary groups, which could
    // still grant access.
    child.start(setpriv,
                {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                 QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), "--gtest_filter=" + name});
    child.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Exit code 0 is not enough: a filter that matches nothing, or a skipped test, also ends with
    // 0, so the test's own OK line must appear in the output.
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        output.contains("[       OK ] " + name);
    if (passed)
        return {};
    return "the test as the user nobody did not pass (exit code " +
           std::to_string(child.exitCode()) + "):\n" + output.toStdString();
}

} // namespace testsupport
