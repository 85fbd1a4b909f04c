#include "ui/startprep.h"

#include <gtest/gtest.h>

// The session bus's address is set only where libdbus would otherwise fork a dbus-launch that
// is not installed; wherever a bus may be found or launched, libdbus keeps its own search.
TEST(StartPrep, SessionBusAddressOnlyWhereTheLaunchCannotSucceed)
{
    struct Case {
        const char *address;
        const char *runtimeDir;
        bool runtimeBus;
        bool launcher;
        const char *expected;
    };
    const Case cases[] = {
        {"", "/run/user/1000", false, false, "unix:path=/run/user/1000/bus"},
        {"unix:path=/tmp/bus", "/run/user/1000", false, false, ""}, // the user's own choice
        {"", "/run/user/1000", true, false, ""},                    // libdbus finds that bus
        {"", "/run/user/1000", false, true, ""},                    // dbus-launch may start one
        {"", "", false, false, ""},                                  // no runtime folder to name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << " | " << c.runtimeDir << " | " << c.runtimeBus
                                        << c.launcher);
        EXPECT_EQ(SessionBusAddressFor(c.address, c.runtimeDir, c.runtimeBus, c.launcher),
                  QByteArray(c.expected));
    }
}
