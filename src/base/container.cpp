/*
 * Keeps object pointers in an array that it grows and shrinks itself, in insertion order or, for
 * the organized container, in the order given by compare. Add and Delete first call beginChange,
 * which refuses them while the container is locked, and announce the change once it is made.
 * Iterators listen to these announcements and shift their index to stay on their item. Search is
 * binary, so the organized container works only while its array is sorted: when the order of held
 * items changes, Resort must run before the next lookup.
 */
#include "base/container.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// The growth step for count items: half the count, halves to even, at least 1.
int growthStep(int count)
{
    const int a = static_cast<int>(std::nearbyint(count * 0.5)); // default mode: halves to even
    return std::max(a, 1);
}

} // namespace

TNEObjectContainer::~TNEObjectContainer()
{
    try {
        // Clear throws on a locked container, which would leave the items unfreed here.
        locked_ = false;
        Clear();
    } catch (...) {
        // A listener's exception cannot leave a destructor; the items are freed regardless.
    }
    try {
        announce(ccDestroyed, 0);
    } catch (...) {
    }
}

void TNEObjectContainer::resize()
{
    // The spare room and the shrink limit both come from the current count. For a count of 6 the
    // step is 3: room for 9, and the next shrink when fewer than 3 remain. The gap between the
    // limits keeps alternate adds and deletes from reallocating each time.
    const int a = growthStep(count_);
    const int capacity = count_ + a;
    auto items = std::make_unique<Object *[]>(capacity);
    // While growing, count_ already includes the new item, so the old capacity bounds the copy.
    std::copy_n(items_.get(), std::min(count_, capacity_), items.get());
    items_ = std::move(items);
    capacity_ = capacity;
    shrinkBelow_ = count_ - a;
}

void TNEObjectContainer::beginChange()
{
    clearChange();
    if (locked_)
        throw ENELockedContainerErr();
}

Object *TNEObjectContainer::GetItem(int index) const
{
    if (!IsValidIndex(index))
        throw ENEInvalidIndexErr();
    return items_[index];
}

int TNEObjectContainer::identityIndex(Object *item) const
{
    for (int i = 0; i < count_; ++i) {
        if (items_[i] == item)
            return i;
    }
    return count_;
}

void TNEObjectContainer::Remove(Object *item)
{
    // An item that is not held gives count_, which Delete rejects as an invalid index.
    Delete(identityIndex(item));
}

bool TNEObjectContainer::Contains(Object *item) const
{
    return identityIndex(item) < count_;
}

void TNEObjectContainer::insertAt(int index, Object *item)
{
    // Grow before touching the count so that a failed allocation leaves the container as it was.
    if (capacity_ < count_ + 1) {
        // resize() sizes the array from count_, so the count is raised for the call and then put
        // back until the item is in place.
        ++count_;
        try {
            resize();
        } catch (...) {
            --count_;
            throw;
        }
        --count_;
    }
    // The ranges overlap, so the move runs from the end; a forward move would overwrite items not
    // yet moved.
    std::move_backward(items_.get() + index, items_.get() + count_, items_.get() + count_ + 1);
    items_[index] = item;
    ++count_;
}

void TNEObjectContainer::Add(Object *item)
{
    beginChange();
    insertAt(count_, item);
    announce(ccInserted, count_ - 1);
}

void TNEObjectContainer::Delete(int index)
{
    beginChange();
    if (!IsValidIndex(index))
        throw ENEInvalidIndexErr();
    Object *item = items_[index];
    std::move(items_.get() + index + 1, items_.get() + count_, items_.get() + index);
    --count_;
    if (count_ < shrinkBelow_)
        resize();
    if (ownsObjects_)
        delete item;
    // An owned item is already freed by now, so listeners get only the index it had.
    announce(ccDeleted, index);
}

void TNEObjectContainer::Clear()
{
    // Delete checks the lock as well, but an empty container would never reach it.
    if (locked_)
        throw ENELockedContainerErr();
    try {
        // Going from the end, no Delete has to move other items. Delete lowers the count before it
        // announces, so the item whose listener raised is not freed again below.
        for (int i = count_ - 1; i >= 0; --i)
            Delete(i);
    } catch (...) {
        // A listener raised: the rest goes without announcements, and the owned items are
        // still freed rather than lost with the array.
        if (ownsObjects_) {
            for (int i = 0; i < count_; ++i)
                delete items_[i];
        }
        replaceAll({});
        throw;
    }
    replaceAll({});
}

// Allocates before it changes anything, so a failed allocation leaves the container as it was.
void TNEObjectContainer::replaceAll(std::vector<Object *> items)
{
    const int count = static_cast<int>(items.size());
    if (count == 0) {
        items_.reset();
        count_ = capacity_ = shrinkBelow_ = 0;
        return;
    }
    const int a = growthStep(count);
    auto array = std::make_unique<Object *[]>(count + a);
    std::copy(items.begin(), items.end(), array.get());
    items_ = std::move(array);
    count_ = count;
    capacity_ = count + a;
    shrinkBelow_ = count - a;
}

void TNEObjectContainer::ForEach(void *arg, ForEachMethod method)
{
    locked_ = true;
    try {
        bool stop = false;
        for (int index = 0; index < count_ && !stop; ++index)
            method(index, items_[index], arg, stop);
    } catch (...) {
        // Without this an exception from the method would leave the container refusing later
        // changes.
        locked_ = false;
        throw;
    }
    locked_ = false;
}

// Finds the first index whose comparison with item is not below bias. With keys 2, 5, 5, 9 and
// item 5, bias 0 gives 1, the first equal item, and bias 1 gives 3, the place after the last one.
// The result is count_ when there is no such index.
int TNEOrganizedContainer::Search(Object *item, int bias) const
{
    int lo = 0;
    int hi = count_ - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        if (compare(items_[mid], item) < bias)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return lo;
}

int TNEOrganizedContainer::IndexOf(Object *item) const
{
    const int p = Search(item, 0);
    if (!IsValidIndex(p) || compare(items_[p], item) != 0)
        return -1;
    return p;
}

bool TNEOrganizedContainer::Contains(Object *item) const
{
    return IndexOf(item) >= 0;
}

void TNEOrganizedContainer::Add(Object *item)
{
    beginChange();
    // Bias 1 places the new item after its equals, so they stay in the order they were added.
    const int p = Search(item, 1);
    if (p > 0 && items_[p - 1] == item)
        throw ENEDuplicateItemErr();
    insertAt(p, item);
    announce(ccInserted, p);
}

void TNEOrganizedContainer::Remove(Object *item)
{
    const int lower = Search(item, 0);
    // Among several equal items delete the very object asked for, not merely an equal one.
    for (int i = lower; i < count_ && compare(items_[i], item) == 0; ++i) {
        if (items_[i] == item) {
            Delete(i);
            return;
        }
    }
    Delete(lower);
}

// The caller must pass the items already in compare's order; this is not checked. Owned items that
// appear in the new list as well are kept, and the others are freed only once the new array
// stands.
void TNEOrganizedContainer::AssignSorted(std::vector<Object *> items)
{
    beginChange();
    // Everything that can fail comes before the first change: a rejected call leaves the
    // container as it was.
    std::vector<Object *> dropped;
    if (ownsObjects_ && count_ > 0) {
        const std::unordered_set<Object *> kept(items.begin(), items.end());
        for (int i = 0; i < count_; ++i) {
            if (!kept.contains(items_[i]))
                dropped.push_back(items_[i]);
        }
    }
    replaceAll(std::move(items));
    for (Object *item : dropped)
        delete item;
    announce(ccNone, 0);
}

void TNEOrganizedContainer::Resort()
{
    beginChange();
    // Sorted in a copy: a comparer that raises must not leave the array half merged.
    std::vector<Object *> sorted(items_.get(), items_.get() + count_);
    // The stable sort keeps equal items in their present order.
    std::stable_sort(sorted.begin(), sorted.end(), [this](Object *a, Object *b) { return compare(a, b) < 0; });
    std::copy(sorted.begin(), sorted.end(), items_.get());
    announce(ccNone, 0);
}

TNEObjectIterator::TNEObjectIterator(TNEObjectContainer &container) : container_(&container)
{
    container.Observers().Subscribe(TNEObservationPoint::Listener(this, &TNEObjectIterator::containerChanged));
}

TNEObjectIterator::~TNEObjectIterator()
{
    // After ccDestroyed the pointer is null, and there is no container left to unsubscribe from.
    if (container_ != nullptr)
        container_->Observers().Unsubscribe(TNEObservationPoint::Listener(this, &TNEObjectIterator::containerChanged));
}

Object *TNEObjectIterator::Current() const
{
    if (container_ == nullptr)
        throw ENEInvalidIndexErr();
    return container_->GetItem(index_);
}

void TNEObjectIterator::RemoveCurrent()
{
    if (Eof())
        return;
    container_->Remove(Current());
}

bool TNEObjectIterator::Eof() const
{
    return container_ == nullptr || index_ < 0 || index_ >= container_->Count();
}

void TNEObjectIterator::Last()
{
    index_ = container_ != nullptr ? container_->Count() - 1 : -1;
}

// Keeps the iterator on its item: at index 2, an insertion at 2 moves it to 3 and a deletion at 0
// moves it to 1. When the current item itself is deleted the index stays, so it now names the
// following item and a loop must not advance again.
void TNEObjectIterator::containerChanged(Object *)
{
    switch (container_->LastChange()) {
    case ccDeleted:
        if (container_->ChangeIndex() < index_)
            --index_;
        break;
    case ccInserted:
        if (container_->ChangeIndex() <= index_)
            ++index_;
        break;
    case ccDestroyed:
        container_ = nullptr;
        break;
    default:
        break;
    }
}
