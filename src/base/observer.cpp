#include "base/observer.h"

#include <algorithm>

TNEObservationPoint::~TNEObservationPoint()
{
    // A notification still running (a listener destroyed the owner) must call nobody else.
    for (const Record &record : subscribers_)
        record->removed = true;
}

void TNEObservationPoint::Subscribe(Listener listener)
{
    subscribers_.push_back(std::make_shared<Subscriber>(Subscriber{listener}));
}

void TNEObservationPoint::Unsubscribe(Listener listener)
{
    auto it = std::find_if(subscribers_.begin(), subscribers_.end(),
                           [&](const Record &record) { return record->method == listener; });
    if (it == subscribers_.end())
        return;
    (*it)->removed = true;
    subscribers_.erase(it);
}

void TNEObservationPoint::Notify()
{
    // Walk a copy: listeners may change the list or notify again without disturbing this run.
    const std::vector<Record> snapshot = subscribers_;
    Object *owner = owner_;
    for (const Record &record : snapshot) {
        if (!record->removed)
            record->method(owner);
    }
}
