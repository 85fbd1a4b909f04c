// Indexed object containers: the plain TNEObjectContainer, the sorted TNEOrganizedContainer
// and TNEObjectIterator, an index iterator that stays on its item while the container changes.
// Every change is announced through Observers() with a change record (LastChange/ChangeIndex).
#pragma once

#include "base/error.h"
#include "base/method.h"
#include "base/object.h"
#include "base/observer.h"
#include "base/simplelist.h"

#include <memory>
#include <vector>

ORBEL_FIXED_ERROR(ENELockedContainerErr, "Locked container");
ORBEL_FIXED_ERROR(ENEInvalidIndexErr, "Invalid index");
ORBEL_FIXED_ERROR(ENEDuplicateItemErr, "Duplicate item");

// The kinds of change a container announces (LastChange()).
enum ContainerChange : int {
    ccNone = 0,      // nothing recorded (also after a bulk change: AssignSorted, Resort)
    ccDestroyed = 1, // the container is going away
    ccDeleted = 2,   // the item at ChangeIndex() was deleted
    ccInserted = 3,  // an item was inserted at ChangeIndex()
};

class TNEAbstractContainer : public Object {
public:
    // Called for every item by ForEach; setting stop ends the walk.
    using ForEachMethod = Method<void(int index, Object *item, void *arg, bool &stop)>;

    TNEAbstractContainer() : observers_(this) {}
    ~TNEAbstractContainer() override = default;

    // True while a ForEach runs; Add, Delete and Clear then raise ENELockedContainerErr.
    bool Locked() const { return locked_; }
    // Whether deleted items are freed by the container.
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }
    // The last change (ContainerChange) and its index, valid while listeners are notified.
    int LastChange() const { return lastChange_; }
    int ChangeIndex() const { return changeIndex_; }
    TNEObservationPoint &Observers() { return observers_; }
    int Count() const { return count_; }

    virtual Object *GetItem(int index) const = 0;
    virtual void Remove(Object *item) = 0;
    virtual void Add(Object *item) = 0;
    virtual void Clear() = 0;
    virtual bool IsValidIndex(int index) const = 0;
    virtual bool Contains(Object *item) const = 0;
    virtual void ForEach(void *arg, ForEachMethod method) = 0;

protected:
    void clearChange()
    {
        lastChange_ = ccNone;
        changeIndex_ = 0;
    }
    void announce(int change, int index)
    {
        lastChange_ = change;
        changeIndex_ = index;
        observers_.Notify();
    }

    bool locked_ = false;
    bool ownsObjects_ = false;
    int lastChange_ = ccNone;
    int changeIndex_ = 0;
    int count_ = 0;

private:
    TNEObservationPoint observers_;
};

// Items in insertion order in one array. The array grows and shrinks by the rule
//   a = round-half-even(Count * 0.5), at least 1; Capacity = Count + a; ShrinkBelow = Count - a
// applied when Count exceeds Capacity or falls below ShrinkBelow: capacities 2, 5, 9, 15, 24...
// at counts 1, 3, 6, 10, 16...
class TNEObjectContainer : public TNEAbstractContainer {
public:
    TNEObjectContainer() = default;
    // Clears (freeing owned items), then tells listeners LastChange() == ccDestroyed.
    // Exceptions from listeners are swallowed here: a destructor cannot pass them on.
    ~TNEObjectContainer() override;

    int Capacity() const { return capacity_; }

    Object *GetItem(int index) const override;
    // Deletes the first entry that is the same object; absent: ENEInvalidIndexErr.
    void Remove(Object *item) override;
    void Add(Object *item) override;
    // Deletes from the last index down to 0 (each deletion announced), then frees the array.
    void Clear() override;
    bool IsValidIndex(int index) const override { return index >= 0 && index < count_; }
    bool Contains(Object *item) const override;
    // Calls method for index 0, 1, ... while index < Count() and stop is not set; the
    // container is Locked() meanwhile.
    void ForEach(void *arg, ForEachMethod method) override;
    // Takes out the item at index (freeing it when OwnsObjects()), moving the rest down.
    virtual void Delete(int index);

protected:
    // Reallocates the array for count_ by the growth rule above.
    void resize();
    // Checks Locked() (after clearing the change record).
    void beginChange();
    // Identity search; Count() when absent.
    int identityIndex(Object *item) const;
    // Makes room at index (count_ + 1, growing as needed) and stores item there.
    void insertAt(int index, Object *item);
    // Replaces the whole array by items with capacity by the growth rule.
    void replaceAll(std::vector<Object *> items);

    std::unique_ptr<Object *[]> items_;
    int capacity_ = 0;
    int shrinkBelow_ = 0;
};

// Items kept in comparer order; an item goes after all items that compare equal to it.
class TNEOrganizedContainer : public TNEObjectContainer {
public:
    // Negative, zero or positive as a sorts before, with or after b.
    using Comparer = Method<int(Object *a, Object *b)>;

    // Sets the order; the items already held are not resorted (see Resort). Without a
    // comparer every item compares equal, so items keep insertion order.
    void SetComparer(Comparer comparer) { comparer_ = comparer; }
    const Comparer &GetComparer() const { return comparer_; }

    // Binary search: bias 0 gives the first position whose item is not less than item
    // (lower bound), bias 1 the first position whose item is greater (upper bound).
    int Search(Object *item, int bias) const;
    // The lower-bound position when its item compares equal to item, else -1.
    int IndexOf(Object *item) const;

    // Inserts after all equal items; the same object right before that position raises
    // ENEDuplicateItemErr.
    void Add(Object *item) override;
    // Deletes item: searched among the items that compare equal to it (from the lower bound);
    // when it is not among them, the lower-bound element is deleted (ENEInvalidIndexErr when
    // that is past the end).
    void Remove(Object *item) override;
    // IndexOf(item) >= 0 (an equal item counts).
    bool Contains(Object *item) const override;

    // Bulk load: replaces the whole content by items, which the caller has already put in
    // comparer order (ties in the order one-at-a-time Add would give them). In one step:
    // Locked() raises ENELockedContainerErr; former items that are not among the new ones are
    // freed when OwnsObjects(); Capacity() = n + max(1, round-half-even(n * 0.5)) (0 for no
    // items); listeners are notified once with LastChange() == ccNone and ChangeIndex() == 0.
    // The order is the caller's promise and is not checked.
    void AssignSorted(std::vector<Object *> items);
    // Re-sorts the items stably with the current comparer in O(n log n); the result equals
    // adding the items one at a time (after their equals) in their current order.
    // Locked() raises ENELockedContainerErr; listeners are notified once with
    // LastChange() == ccNone and ChangeIndex() == 0.
    void Resort();

private:
    int compare(Object *a, Object *b) const { return comparer_ ? comparer_(a, b) : 0; }

    Comparer comparer_;
};

// Abstract iterator interface of the containers.
class TNEAbstractIterator : public Object {
public:
    virtual Object *Current() const = 0;
    virtual void RemoveCurrent() = 0;
    virtual void First() = 0;
    virtual bool Eof() const = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prev() = 0;
};

// Walks a container by index. It listens to the container: a deletion below its index moves
// it down by one, an insertion at or below its index moves it up by one, so it stays on its
// item; after its own item is deleted it stands on the one that followed. When the container
// is destroyed first, the iterator detaches and is Eof from then on.
class TNEObjectIterator : public TNEAbstractIterator {
public:
    explicit TNEObjectIterator(TNEObjectContainer &container);
    ~TNEObjectIterator() override;

    // The item at Index(); ENEInvalidIndexErr when Eof().
    Object *Current() const override;
    // The container's Remove(Current()); nothing at Eof().
    void RemoveCurrent() override;
    void First() override { index_ = 0; }
    bool Eof() const override;
    void Last() override;
    void Next() override { ++index_; }
    void Prev() override { --index_; }
    int Index() const { return index_; }

private:
    void containerChanged(Object *owner);

    TNEObjectContainer *container_;
    int index_ = 0;
};
