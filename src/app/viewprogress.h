// ViewProgress: what the view's preparation reports to the main window, the one state the main
// window shares with a worker. The transform job reports each row from its worker thread and
// reads back whether the user stopped it; the GUI thread starts a report, stops it and polls it
// from the idle handler. Every method says which thread may call it and checks it.
#pragma once

#include <mutex>

class ViewProgress {
public:
    // What the idle handler learns from one poll.
    struct Poll {
        bool active = false; // a preparation was reported and not yet polled as ended
        bool ended = false;  // it ended (finished or stopped) since the last poll
        int position = 0;
        int max = 0;
    };

    // GUI thread: a preparation starts (the view's OnStarting).
    void Start();
    // Any thread: the preparation reached position of max rows; stop is set when the user
    // stopped it. A report with stop already set (the view's end of a preparation) ends it.
    void Report(int position, int max, bool &stop);
    // GUI thread: the user stops the preparation; the worker learns it at its next row.
    void RequestStop();
    // GUI thread: the state for the idle handler. A poll that sees the end also clears the
    // active state, so the end is seen once.
    Poll Take();
    // GUI thread: a preparation is reported and its end not yet polled.
    bool Active() const;

private:
    mutable std::mutex lock_;
    bool active_ = false;
    bool ended_ = false;
    int position_ = 0;
    int max_ = 0;
};
