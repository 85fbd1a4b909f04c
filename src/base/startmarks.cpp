/*
 * Prints each named start mark once on standard error; the environment is read a single time, and
 * a mutex guards the list of names.
 */
#include "base/startmarks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

bool marksWanted()
{
    static const bool wanted = [] {
        const char *value = std::getenv("ORBEL_START_MARKS");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return wanted;
}

} // namespace

double MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void StartMark(const char *name)
{
    if (!marksWanted())
        return;
    // Taken before the lock, so that waiting for another thread does not shift the printed time.
    const double now = MonotonicMilliseconds();
    static std::mutex mutex;
    // Pointers are kept, not copies, so a name must stay valid, as a literal does.
    static std::vector<const char *> seen; // the names marked so far (a handful)
    std::lock_guard guard(mutex);
    for (const char *other : seen)
        if (std::strcmp(other, name) == 0)
            return;
    seen.push_back(name);
    std::fprintf(stderr, "orbel-mark %.3f %s\n", now, name);
}
