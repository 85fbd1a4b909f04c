/*
 * Points the process at a bus address that fails at once where the search for a session bus would
 * be in vain. SkipHopelessBusLaunch reads the environment, probes the file system and hands the
 * findings to SessionBusAddressFor, which decides from its arguments alone. An empty answer leaves
 * the environment as it was.
 */
#include "ui/startprep.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSocket(const std::string &path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a socket counts too.
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Whether `dbus-launch` can be started: libdbus tries its own install folder, then the PATH.
bool launcherInstalled()
{
    if (::access("/usr/bin/dbus-launch", X_OK) == 0)
        return true;
    const char *path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        // npos + 1 wraps to 0, so without this test the last folder would be searched forever.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty())
            folder = ".";
        if (::access((std::string(folder) + "/dbus-launch").c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray SessionBusAddressFor(const QByteArray &address, const QByteArray &runtimeDir,
                                bool runtimeBusExists, bool launcherInstalled)
{
    if (!address.isEmpty() || runtimeDir.isEmpty() || runtimeBusExists || launcherInstalled)
        return {};
    return "unix:path=" + runtimeDir + "/bus";
}

void SkipHopelessBusLaunch()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    // These two tests spare the file probes when the answer is already known.
    if (!address.isEmpty() || runtimeDir.isEmpty())
        return;
    const QByteArray chosen = SessionBusAddressFor(
        address, runtimeDir, isSocket(runtimeDir.toStdString() + "/bus"), launcherInstalled());
    if (!chosen.isEmpty())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", chosen.constData(), 1);
}
