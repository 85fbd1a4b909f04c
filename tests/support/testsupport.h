// Shared helpers of the test suites: temporary folders, picture comparison, hex dumps,
// random pictures.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

namespace testsupport {

// A temporary folder removed when the object goes away. path() ends without "/".
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    // Writes bytes to a file in the folder and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir dir_;
};

// Hex dump of at most maxBytes bytes, 16 to a line, for failure messages.
std::string hexDump(const uint8_t *data, size_t size, size_t maxBytes = 256);

// Empty when both pictures have the same size, format and pixel bytes (stride padding
// ignored); otherwise a description of the first difference with a hex dump around it.
std::string comparePictures(const QImage &expected, const QImage &actual);

// Largest per-channel difference and how many channel values differ; both 0 when equal.
struct PictureDiff {
    int maxDelta = 0;
    long long differing = 0;
    long long total = 0;
};
PictureDiff diffPictures(const QImage &a, const QImage &b);

// A Format_BGR888 picture filled from a fixed seed (same seed, same picture).
QImage randomPicture(int width, int height, uint32_t seed);

// The folder with fixtures generated at build time (ORBEL_TEST_DATA), or an empty text.
QString testDataDir();

// True when this process runs as the superuser, whom folder permissions do not stop.
bool runningAsSuperuser();

// Runs the current test once more in a child process of this test program, as the user nobody
// (through setpriv), so that a folder it may not write or read stops it as it stops any user:
// a test of permissions calls this when runningAsSuperuser() and the child, not the superuser,
// runs the test's body. Returns an empty text when the child ran the test and it passed,
// otherwise what went wrong with the child's output. Whatever the test works on must be made
// by the child (the parent's temporary folders are the superuser's).
std::string runCurrentTestAsNobody();

} // namespace testsupport
