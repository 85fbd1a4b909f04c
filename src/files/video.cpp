// CaptureVideoFrame: hands the clip to the video module, loaded by the first clip.
//
// FFmpeg and the hundred-odd libraries it pulls in live only in the module (orbel-video.so),
// so a start of the program and every picture that is not a clip go without them. The module
// is looked for, in order: at the path ORBEL_VIDEO_MODULE names (then nowhere else); in the
// module folder of an installed program, relative to the executable; where the build tree puts
// it. Without a module every capture fails, with one warning.
#include "files/video.h"

#include "files/videomodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace {

constexpr char kModuleFile[] = "orbel-video.so";

QStringList ModuleCandidates()
{
    const QByteArray named = qgetenv("ORBEL_VIDEO_MODULE");
    if (!named.isEmpty())
        return {QFile::decodeName(named)};
    QStringList paths;
    // The executable's own folder, whatever the current folder and however it was started.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        paths << QDir::cleanPath(QFileInfo(exe).path() + QStringLiteral("/" ORBEL_VIDEO_MODULE_DIR "/") + kModuleFile);
    paths << QStringLiteral(ORBEL_VIDEO_MODULE_BUILD_PATH);
    return paths;
}

// Opens the first module that loads and has the entry point; the module stays loaded for the
// life of the process.
OrbelVideoCapture LoadModule()
{
    QStringList faults;
    for (const QString &path : ModuleCandidates()) {
        if (!QFileInfo::exists(path)) {
            faults << path + QStringLiteral(": not found");
            continue;
        }
        void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            faults << QString::fromLocal8Bit(::dlerror());
            continue;
        }
        if (void *entry = ::dlsym(handle, kOrbelVideoCaptureSymbol))
            return reinterpret_cast<OrbelVideoCapture>(entry);
        faults << path + QStringLiteral(": no ") + QLatin1String(kOrbelVideoCaptureSymbol);
        ::dlclose(handle);
    }
    qWarning("Clips cannot be read: no video module (%s)", qUtf8Printable(faults.join(QStringLiteral("; "))));
    return nullptr;
}

OrbelVideoCapture VideoModule()
{
    static const OrbelVideoCapture capture = LoadModule(); // once, whichever thread comes first
    return capture;
}

// The module's frame goes straight into a picture of ours: no copy.
unsigned char *FrameBuffer(void *context, int width, int height, std::ptrdiff_t *stride) noexcept
{
    try {
        QImage &frame = *static_cast<QImage *>(context);
        frame = QImage(width, height, QImage::Format_BGR888);
        if (frame.isNull())
            return nullptr;
        *stride = frame.bytesPerLine();
        return frame.bits();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

bool CaptureVideoFrame(const QString &fileName, QImage &bitmap, double streamTime)
{
    try {
        const OrbelVideoCapture capture = VideoModule();
        if (capture == nullptr)
            return false;
        QImage frame;
        if (capture(QFile::encodeName(fileName).constData(), streamTime, FrameBuffer, &frame) == 0)
            return false;
        bitmap = frame;
        return true;
    } catch (...) { // out of memory: no frame
        return false;
    }
}
