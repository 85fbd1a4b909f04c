#include "files/safefile.h"

#include "files/imagehandler.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

[[noreturn]] void fail(const QString &fileName, int code)
{
    const QString message =
        QStringLiteral("Cannot write \"%1\": %2").arg(fileName, qt_error_string(code));
    throw withSystemError(ImageFileError(message), code);
}

// The file a name stands for: a symbolic link is followed (also a dangling one, whose target
// is then created), so that a save replaces the linked file and keeps the link.
QString resolvedTarget(const QString &fileName)
{
    QString target = fileName;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

// The unbuffered device the content is written to. It keeps the system's reason for the
// first failed write, which the writer reports with the file's name.
class TemporaryFile : public QIODevice {
public:
    explicit TemporaryFile(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int Failure() const { return failure_; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size && failure_ == 0) {
            const ssize_t n =
                ::write(fd_, data + done, size_t(std::min<qint64>(size - done, 1 << 30)));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EINTR)
                failure_ = errno;
            else if (n == 0)
                failure_ = EIO; // a regular file takes at least one byte or says why not
        }
        if (failure_ == 0)
            return done;
        setErrorString(qt_error_string(failure_));
        return -1;
    }

private:
    int fd_;
    int failure_ = 0;
};

// A new file beside target, named after it (shortened, so that a long name leaves room for the
// rest), with the permissions of the file it replaces (a new file gets those the user's file
// mask leaves of rw-rw-rw-).
int createTemporary(const QString &target, const QString &fileName, QString &name)
{
    const QFileInfo info(target);
    struct stat old {};
    const bool replaces =
        ::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name =
            info.path() + QStringLiteral("/.%1.%2.tmp")
                              .arg(info.fileName().left(100))
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            fail(fileName, errno);
        if (replaces)
            ::fchmod(fd, old.st_mode & 0777);
        return fd;
    }
    fail(fileName, EEXIST);
}

// Removes the temporary file unless it has become the target.
class TemporaryGuard {
public:
    TemporaryGuard(int fd, const QString &name) : fd_(fd), name_(name) {}
    ~TemporaryGuard()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty())
            ::unlink(QFile::encodeName(name_).constData());
    }
    TemporaryGuard(const TemporaryGuard &) = delete;
    TemporaryGuard &operator=(const TemporaryGuard &) = delete;

    // Syncs and closes the file; the system's reason when that fails, else 0.
    int Close()
    {
        const int synced = ::fsync(fd_) == 0 ? 0 : errno;
        const int closed = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        return synced ? synced : closed;
    }
    void Renamed() { name_.clear(); }

private:
    int fd_;
    QString name_;
};

// A rename is on the disk only once its folder is. A folder that cannot be synced (some file
// systems refuse) changes nothing: the new file is complete and in place.
void syncFolder(const QString &target)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(target).path()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void writeContent(const std::function<void(QIODevice &)> &write, TemporaryFile &device,
                  const QString &fileName)
{
    try {
        write(device);
    } catch (const ImageFileError &) {
        if (device.Failure())
            fail(fileName, device.Failure()); // the same failure, said with the file's name
        throw;
    }
    if (device.Failure())
        fail(fileName, device.Failure());
}

} // namespace

void WriteBytes(QIODevice &file, const char *data, qint64 size)
{
    if (file.write(data, size) != size)
        throw ImageFileError(QStringLiteral("Cannot write the file: %1").arg(file.errorString()));
}

void WriteFileSafely(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    const QString target = resolvedTarget(fileName);
    QString temporaryName;
    const int fd = createTemporary(target, fileName, temporaryName);
    TemporaryGuard temporary(fd, temporaryName);
    TemporaryFile device(fd);
    writeContent(write, device, fileName);
    // The data reaches the disk before the name does: a crash in between leaves the old file.
    if (const int failure = temporary.Close())
        fail(fileName, failure);
    if (::rename(QFile::encodeName(temporaryName).constData(),
                 QFile::encodeName(target).constData()) != 0)
        fail(fileName, errno);
    temporary.Renamed();
    syncFolder(target);
}
