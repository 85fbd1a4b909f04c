/*
 * Passes progress and the stop request between threads through fields guarded by lock_. A
 * preparation runs from Start through its reports to the one Take that sees ended_, which either
 * RequestStop or a final report sets.
 */
#include "app/viewprogress.h"

#include "base/check.h"

void ViewProgress::Start()
{
    ORBEL_ASSERT_GUI_THREAD();
    std::lock_guard guard(lock_);
    ended_ = false;
    position_ = 0;
    max_ = 0;
    active_ = true;
}

void ViewProgress::Report(int position, int max, bool &stop)
{
    std::lock_guard guard(lock_);
    // Until Start clears ended_, later reports are told to stop too.
    stop = stop || ended_;
    if (stop) {
        ended_ = true;
        position_ = 0;
        max_ = 0;
    } else {
        position_ = position;
        max_ = max;
    }
}

void ViewProgress::RequestStop()
{
    ORBEL_ASSERT_GUI_THREAD();
    std::lock_guard guard(lock_);
    ended_ = true;
}

ViewProgress::Poll ViewProgress::Take()
{
    ORBEL_ASSERT_GUI_THREAD();
    std::lock_guard guard(lock_);
    Poll poll;
    poll.active = active_;
    if (!active_)
        return poll;
    if (ended_) {
        active_ = false;
        poll.ended = true;
    } else {
        poll.position = position_;
        poll.max = max_;
    }
    return poll;
}

bool ViewProgress::Active() const
{
    ORBEL_ASSERT_GUI_THREAD();
    std::lock_guard guard(lock_);
    return active_;
}
