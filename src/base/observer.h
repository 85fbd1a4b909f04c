// TNEObservationPoint: the list of listeners through which containers and controllers tell
// others about their changes.
#pragma once

#include "base/method.h"
#include "base/object.h"

#include <memory>
#include <vector>

class TNEObservationPoint {
public:
    using Listener = Method<void(Object *owner)>;

    // owner is passed to every listener.
    explicit TNEObservationPoint(Object *owner) : owner_(owner) {}
    TNEObservationPoint(const TNEObservationPoint &) = delete;
    TNEObservationPoint &operator=(const TNEObservationPoint &) = delete;
    ~TNEObservationPoint();

    // Adds a listener at the end (the same listener may be subscribed more than once).
    void Subscribe(Listener listener);
    // Removes the first subscriber equal to listener (same object and member); none: no-op.
    void Unsubscribe(Listener listener);
    // Calls every subscriber in subscription order with the owner. Re-entrant: a listener may
    // unsubscribe itself or others, subscribe, or notify this point again from inside its
    // call. Every listener subscribed when the notification starts and still subscribed when
    // its turn comes is called exactly once; listeners subscribed meanwhile are not called by
    // this run. An exception from a listener ends the run and passes to the caller.
    void Notify();
    int Count() const { return static_cast<int>(subscribers_.size()); }

private:
    struct Subscriber {
        Listener method;
        bool removed = false;
    };
    // Shared so that a running notification's copy keeps records alive that were removed
    // from the list meanwhile, and can see that they were removed.
    using Record = std::shared_ptr<Subscriber>;

    Object *owner_;
    std::vector<Record> subscribers_;
};
