// The hourglass: shows the wait cursor for the lifetime of the guard and restores the
// cursor before it, also when the guarded work raises.
#pragma once

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
