// The hourglass: shows the wait cursor for the lifetime of the guard and restores the
// cursor before it, also when the guarded work raises.
#pragma once

class TNEWaitCursor {
public:
    TNEWaitCursor();
    ~TNEWaitCursor();
    TNEWaitCursor(const TNEWaitCursor &) = delete;
    TNEWaitCursor &operator=(const TNEWaitCursor &) = delete;
};
