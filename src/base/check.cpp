/*
 * Prints a failed check to stderr and aborts, and tells whether the caller runs on the application
 * object's thread.
 */
#include "base/check.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

void CheckFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

bool IsGuiThreadOrNoApplication()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}
