// Preparations at the program's start, before the application object exists.
#pragma once

#include <QByteArray>

// The session bus address the program should use instead of libdbus's own search, or an empty
// array for that search. libdbus looks for the bus in DBUS_SESSION_BUS_ADDRESS, then at
// $XDG_RUNTIME_DIR/bus, and last forks `dbus-launch --autolaunch`. Where neither of the first
// two names a bus and no dbus-launch is installed, that fork can only fail, yet it copies the
// whole process while the window is being built (Qt's accessibility asks for the bus then):
// the answer is then the runtime directory's own address, which fails at once as the fork
// would. runtimeBusExists tells whether the runtime directory holds a bus socket.
QByteArray SessionBusAddressFor(const QByteArray &address, const QByteArray &runtimeDir,
                                bool runtimeBusExists, bool launcherInstalled);

// Applies SessionBusAddressFor to this process's environment. Call at the start of main,
// before any other thread runs (it may set an environment variable).
void SkipHopelessBusLaunch();
