// Object containers: growth rule, change records, locking, ownership, the sorted container
// and the iterator that keeps its item.
#include "base/container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Test element whose key decides sorting and whose id names it in expected lists. When alive is
// given, the constructor raises the counter and the destructor lowers it, so a test can tell
// exactly when an item is freed. A null alive turns the counting off.
struct Item : Object {
    Item(int key, int id, int *alive = nullptr) : key(key), id(id), alive(alive)
    {
        if (alive)
            ++*alive;
    }
    ~Item() override
    {
        if (alive)
            --*alive;
    }
    int key;
    int id;
    int *alive;
};

// Sorting by key as a bound method. method() stores the address of this object, so a ByKey has to
// outlive the containers that use it; the tests declare it before the container for that reason.
// The result is a plain difference, 5 against 3 giving 2, which stays in range for the small keys
// used here.
struct ByKey {
    int calls = 0;
    int compare(Object *a, Object *b)
    {
        ++calls;
        return static_cast<Item *>(a)->key - static_cast<Item *>(b)->key;
    }
    TNEOrganizedContainer::Comparer method() { return {this, &ByKey::compare}; }
};

// Records every notification as (LastChange, ChangeIndex, Count).
struct ChangeLog {
    // The subscription holds this log's address, so a log must stay where it was built until it
    // unsubscribes.
    explicit ChangeLog(TNEAbstractContainer &c) : container(&c) { c.Observers().Subscribe({this, &ChangeLog::changed}); }
    // Unsubscribing needs a live container. When the container went first, changed() has already
    // cleared the pointer and nothing is touched here.
    ~ChangeLog()
    {
        if (container)
            container->Observers().Unsubscribe({this, &ChangeLog::changed});
    }
    void changed(Object *owner)
    {
        // Once ccDestroyed has cleared the pointer, a further notification would fail this
        // comparison.
        EXPECT_EQ(owner, container);
        auto *c = static_cast<TNEAbstractContainer *>(owner);
        // Copied during the notification because the container keeps only its latest record. The
        // count is the one after the change, so the first Add gives {3, 0, 1}.
        changes.push_back({c->LastChange(), c->ChangeIndex(), c->Count()});
        if (c->LastChange() == ccDestroyed)
            container = nullptr;
    }
    struct Change {
        int kind, index, count;
        bool operator==(const Change &) const = default;
    };
    TNEAbstractContainer *container;
    std::vector<Change> changes;
};

// Passes only if the call raises Err with exactly this text. A missing exception is a non-fatal
// failure, so the test goes on; an exception of another type is not caught here and ends the test.
template <typename Err>
void expectError(const std::function<void()> &call, const char *message)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const Err &e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(message));
    }
}

// The cast is unchecked, so the container must hold nothing but Item objects.
std::vector<int> ids(const TNEObjectContainer &c)
{
    std::vector<int> result;
    for (int i = 0; i < c.Count(); ++i)
        result.push_back(static_cast<Item *>(c.GetItem(i))->id);
    return result;
}

// ---------------------------------------------------------------- plain container

TEST(ObjectContainer, GrowsAndShrinksByTheRule)
{
    // The expected capacities fit count plus half the count, rounded, with at least 1 added: 1
    // gives 2, 3 gives 5 (1.5 rounds to 2), 6 gives 9. Storage shrinks once the count drops below
    // a third of the capacity: at 24 that is 7, giving 7 + 4 = 11; at 11 the whole third is 3, so
    // 3 items stay and 2 shrink to 3.
    struct Step {
        int count;
        int capacity;
    };
    // Filling: reallocations at counts 1, 3, 6, 10 and 16.
    const Step growing[] = {{1, 2}, {2, 2}, {3, 5}, {4, 5}, {5, 5}, {6, 9}, {7, 9}, {8, 9},
                            {9, 9}, {10, 15}, {11, 15}, {15, 15}, {16, 24}};
    // Emptying from 16 (capacity 24, shrink below 8).
    const Step shrinking[] = {{8, 24}, {7, 11}, {3, 11}, {2, 3}, {1, 3}, {0, 1}};
    TNEObjectContainer c;
    // The items below are created with new and no other pointer to them is kept, so the container
    // has to free them.
    c.SetOwnsObjects(true);
    EXPECT_EQ(c.Capacity(), 0);
    for (const Step &s : growing) {
        SCOPED_TRACE(s.count);
        // Adds or deletes one item at a time until the next listed count, so skipped counts such
        // as 12 to 14 still go through the growth rule.
        while (c.Count() < s.count)
            c.Add(new Item(0, c.Count()));
        EXPECT_EQ(c.Capacity(), s.capacity);
    }
    for (const Step &s : shrinking) {
        SCOPED_TRACE(s.count);
        while (c.Count() > s.count)
            c.Delete(c.Count() - 1);
        EXPECT_EQ(c.Capacity(), s.capacity);
    }
}

TEST(ObjectContainer, ChangeRecordsAndNotifications)
{
    int alive = 0;
    Item a(1, 1, &alive), b(2, 2, &alive), d(3, 3, &alive);
    TNEObjectContainer c;
    // Declared after the container, so it is destroyed first and unsubscribes while the container
    // still exists.
    ChangeLog log(c);
    c.Add(&a);
    c.Add(&b);
    c.Add(&d);
    c.Remove(&b);
    c.Delete(0);
    using C = ChangeLog::Change;
    // Kind 3 is an insertion and kind 2 a deletion. Removing b reports its old index 1 with 2
    // items left; Delete(0) then takes a, which leaves d alone.
    EXPECT_EQ(log.changes, (std::vector<C>{{3, 0, 1}, {3, 1, 2}, {3, 2, 3}, {2, 1, 2}, {2, 0, 1}}));
    EXPECT_EQ(ids(c), std::vector<int>{3});
    EXPECT_EQ(alive, 3); // not owned: nothing freed
    EXPECT_TRUE(c.Contains(&d));
    EXPECT_FALSE(c.Contains(&a));
}

TEST(ObjectContainer, RejectedCallsRaiseAndClearTheRecord)
{
    Item a(1, 1), b(2, 2);
    TNEObjectContainer c;
    c.Add(&a);
    // Subscribed after the Add, so an entry in the log could only come from one of the refused
    // calls.
    ChangeLog log(c);
    expectError<ENEInvalidIndexErr>([&] { c.Delete(1); }, "Invalid index");
    expectError<ENEInvalidIndexErr>([&] { c.Delete(-1); }, "Invalid index");
    expectError<ENEInvalidIndexErr>([&] { c.GetItem(1); }, "Invalid index");
    expectError<ENEInvalidIndexErr>([&] { c.Remove(&b); }, "Invalid index"); // absent
    // The successful Add had left a record, and after the refused calls it reads ccNone. Listeners
    // hear nothing about a refusal.
    EXPECT_EQ(c.LastChange(), ccNone);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_TRUE(log.changes.empty());
    EXPECT_FALSE(c.IsValidIndex(1));
    EXPECT_TRUE(c.IsValidIndex(0));
}

// Callback for ForEach with switches for stopping, changing the container and throwing. It expects
// its own address as the extra argument, which shows that ForEach hands that pointer through
// unchanged.
struct Visitor {
    TNEObjectContainer *container = nullptr;
    std::vector<int> seen;
    // Indexes start at 0, so -1 means the walk is not stopped.
    int stopAt = -1;
    bool addInside = false;
    bool throwInside = false;
    void visit(int index, Object *item, void *arg, bool &stop)
    {
        EXPECT_EQ(arg, this);
        EXPECT_TRUE(container->Locked());
        seen.push_back(static_cast<Item *>(item)->id);
        // Reading by index stays allowed under the lock; only changes are refused.
        EXPECT_EQ(container->GetItem(index), item);
        if (index == stopAt)
            stop = true;
        if (addInside) {
            Item extra(0, 0);
            expectError<ENELockedContainerErr>([&] { container->Add(&extra); }, "Locked container");
            expectError<ENELockedContainerErr>([&] { container->Delete(0); }, "Locked container");
            expectError<ENELockedContainerErr>([&] { container->Clear(); }, "Locked container");
        }
        // Comes after the item was recorded and checked, so a throwing visit still counts as seen.
        if (throwInside)
            throw ENEInvalidIndexErr();
    }
};

TEST(ObjectContainer, ForEachLocksAndStops)
{
    Item items[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
    TNEObjectContainer c;
    for (Item &i : items)
        c.Add(&i);
    Visitor v;
    v.container = &c;
    v.addInside = true;
    // The first argument reaches visit() as arg. Seeing ids 0 to 3 in order also proves that the
    // refused Add, Delete and Clear calls left the walk undisturbed.
    c.ForEach(&v, {&v, &Visitor::visit});
    EXPECT_EQ(v.seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(c.Locked());
    Item extra(0, 9);
    c.Add(&extra); // works again
    EXPECT_EQ(c.Count(), 5);

    Visitor stopper;
    stopper.container = &c;
    stopper.stopAt = 1;
    c.ForEach(&stopper, {&stopper, &Visitor::visit});
    // Setting stop ends the walk after the current item, so index 1 is still visited and the other
    // three are not.
    EXPECT_EQ(stopper.seen, (std::vector<int>{0, 1}));

    Visitor thrower;
    thrower.container = &c;
    thrower.throwInside = true;
    EXPECT_THROW(c.ForEach(&thrower, {&thrower, &Visitor::visit}), ENEInvalidIndexErr);
    // The lock must be dropped when an exception leaves ForEach too. Otherwise later changes to
    // the container would be refused with ENELockedContainerErr.
    EXPECT_FALSE(c.Locked());
}

TEST(ObjectContainer, OwnedItemsAreFreedOnDeleteClearAndDestruction)
{
    int alive = 0;
    auto c = std::make_unique<TNEObjectContainer>();
    c->SetOwnsObjects(true);
    for (int i = 0; i < 6; ++i)
        c->Add(new Item(0, i, &alive));
    c->Delete(2);
    EXPECT_EQ(alive, 5);
    {
        // The block ends this log's subscription before the second filling, so the later log
        // starts on its own.
        ChangeLog log(*c);
        c->Clear();
        using C = ChangeLog::Change;
        // Clear deletes from the end, so with five items the index runs from 4 down to 0 and
        // equals the count left after each deletion.
        EXPECT_EQ(log.changes, (std::vector<C>{{2, 4, 4}, {2, 3, 3}, {2, 2, 2}, {2, 1, 1}, {2, 0, 0}}));
    }
    EXPECT_EQ(alive, 0);
    // Clear gives the storage back completely, whereas deleting items one by one down to none
    // leaves a capacity of 1.
    EXPECT_EQ(c->Capacity(), 0);
    for (int i = 0; i < 3; ++i)
        c->Add(new Item(0, i, &alive));
    // This log outlives the container on purpose: reset() sends ccDestroyed, the log drops its
    // pointer, and its destructor then leaves the freed container alone.
    ChangeLog log(*c);
    c.reset();
    EXPECT_EQ(alive, 0);
    // Three deletions, then once "being destroyed".
    ASSERT_EQ(log.changes.size(), 4u);
    EXPECT_EQ(log.changes.back().kind, ccDestroyed);
    EXPECT_EQ(std::count_if(log.changes.begin(), log.changes.end(), [](auto &ch) { return ch.kind == ccDestroyed; }), 1);
}

// Raises on the second notification only, so deletions before and after the failing one can be
// observed.
struct FailingListener {
    int calls = 0;
    void changed(Object *)
    {
        if (++calls == 2)
            throw ENEInvalidElementErr();
    }
};

TEST(ObjectContainer, ClearFreesEverythingWhenAListenerRaises)
{
    int alive = 0;
    TNEObjectContainer c;
    c.SetOwnsObjects(true);
    for (int i = 0; i < 5; ++i)
        c.Add(new Item(0, i, &alive));
    FailingListener listener;
    c.Observers().Subscribe({&listener, &FailingListener::changed});
    // The error surfaces only after the work is complete: the three items behind the failing
    // deletion are freed as well, and the storage is released.
    EXPECT_THROW(c.Clear(), ENEInvalidElementErr);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Capacity(), 0);
    EXPECT_EQ(alive, 0);
    // The listener is destroyed before the container, whose destruction notifies once more, so it
    // has to be taken off the list here.
    c.Observers().Unsubscribe({&listener, &FailingListener::changed});
}

// ---------------------------------------------------------------- organized container

TEST(OrganizedContainer, AddAfterEqualsAndDuplicates)
{
    ByKey order;
    TNEOrganizedContainer c;
    c.SetComparer(order.method());
    ChangeLog log(c);
    Item i1(5, 1), i2(3, 2), i3(5, 3), i4(1, 4), i5(5, 5);
    for (Item *i : {&i1, &i2, &i3, &i4, &i5})
        c.Add(i);
    EXPECT_EQ(ids(c), (std::vector<int>{4, 2, 1, 3, 5})); // equal keys in insertion order
    using C = ChangeLog::Change;
    // The third item has key 5 like the first and lands at index 2, behind it. Key 1 goes to the
    // front, and the last 5 goes to index 4, behind both equals.
    EXPECT_EQ(log.changes, (std::vector<C>{{3, 0, 1}, {3, 0, 2}, {3, 2, 3}, {3, 0, 4}, {3, 4, 5}}));
    // The same object again: found right before the insertion point.
    expectError<ENEDuplicateItemErr>([&] { c.Add(&i5); }, "Duplicate item");
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c.LastChange(), ccNone);
}

TEST(OrganizedContainer, SearchIndexOfContains)
{
    ByKey order;
    TNEOrganizedContainer c;
    c.SetComparer(order.method());
    std::vector<std::unique_ptr<Item>> items;
    for (int key : {10, 20, 20, 30})
        items.push_back(std::make_unique<Item>(key, key));
    for (auto &i : items)
        c.Add(i.get());
    struct Case {
        int key;
        int lower, upper, indexOf;
    };
    // Search with 0 gives the first index whose key is not below the probe, and with 1 the first
    // index whose key is above it. Key 20 gives 1 and 3, a run of two; absent key 15 gives 1
    // twice, the place where it would be inserted.
    const Case cases[] = {{5, 0, 0, -1}, {10, 0, 1, 0}, {15, 1, 1, -1}, {20, 1, 3, 1}, {30, 3, 4, 3}, {35, 4, 4, -1}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.key);
        // The probe is a separate object that was not added, so these lookups can succeed only
        // through the comparer and not through identity.
        Item probe(cs.key, 0);
        EXPECT_EQ(c.Search(&probe, 0), cs.lower);
        EXPECT_EQ(c.Search(&probe, 1), cs.upper);
        EXPECT_EQ(c.IndexOf(&probe), cs.indexOf);
        EXPECT_EQ(c.Contains(&probe), cs.indexOf >= 0); // an equal item counts
    }
}

TEST(OrganizedContainer, RemoveDeletesTheObjectAmongEquals)
{
    ByKey order;
    TNEOrganizedContainer c;
    c.SetComparer(order.method());
    Item a(1, 1), b(2, 2), d(2, 3), e(2, 4), f(3, 5);
    for (Item *i : {&a, &b, &d, &e, &f})
        c.Add(i);
    // Three items share key 2, so the comparer alone cannot pick one. Remove has to go through the
    // equal run for this very object and leave b and e in their order.
    c.Remove(&d);
    EXPECT_EQ(ids(c), (std::vector<int>{1, 2, 4, 5}));
    c.Remove(&f);
    EXPECT_EQ(ids(c), (std::vector<int>{1, 2, 4}));
    // Key 9 sorts behind everything, so its search position equals Count(), where there is no item
    // to look at. The call must raise there.
    Item beyond(9, 9);
    expectError<ENEInvalidIndexErr>([&] { c.Remove(&beyond); }, "Invalid index");
}

// One-at-a-time Add, the reference for the bulk operations.
std::vector<int> addOneByOne(const std::vector<Item *> &items, ByKey &order)
{
    TNEOrganizedContainer c;
    c.SetComparer(order.method());
    for (Item *i : items)
        c.Add(i);
    return ids(c);
}

TEST(OrganizedContainer, ResortAndAssignSortedEqualOneAtATimeAdd)
{
    // The fixed seed keeps the generated keys the same from run to run, so a failing round can be
    // repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        // Ranges from 0 to 199, so empty containers are covered as well.
        const int n = static_cast<int>(random() % 200);
        std::vector<std::unique_ptr<Item>> owned;
        std::vector<Item *> items;
        for (int i = 0; i < n; ++i) {
            // Only 12 different keys for up to 199 items, so ties are frequent and the order among
            // equals really gets tested. The id is the insertion position.
            owned.push_back(std::make_unique<Item>(static_cast<int>(random() % 12), i));
            items.push_back(owned.back().get());
        }
        ByKey byKey;
        const std::vector<int> expected = addOneByOne(items, byKey);

        // Resort after the order changed: keys were added in another order (by id).
        TNEOrganizedContainer c;
        c.SetComparer(byKey.method());
        for (Item *i : items)
            c.Add(i);
        std::shuffle(items.begin(), items.end(), random);
        // Keys change without the container knowing, which breaks its sort order until Resort puts
        // it right.
        for (Item *i : items)
            i->key = -i->key; // reversed order...
        c.Resort();
        for (Item *i : items)
            i->key = -i->key; // ...and back, so the expected order is ties by current position
        std::vector<Item *> current;
        for (int i = 0; i < c.Count(); ++i)
            current.push_back(static_cast<Item *>(c.GetItem(i)));
        // Add places an item behind its equals, so feeding the items in their current order yields
        // a stable sort of that order. That is what Resort must reproduce.
        const std::vector<int> expectedResort = addOneByOne(current, byKey);
        ChangeLog log(c);
        c.Resort();
        EXPECT_EQ(ids(c), expectedResort);
        using C = ChangeLog::Change;
        // The whole reordering is reported once, as ccNone with index 0 and the full count, even
        // when the container is empty.
        EXPECT_EQ(log.changes, (std::vector<C>{{ccNone, 0, n}}));

        // AssignSorted with the caller's stable sort.
        std::vector<Item *> sorted(owned.size());
        std::transform(owned.begin(), owned.end(), sorted.begin(), [](auto &p) { return p.get(); });
        // Must be stable: AssignSorted takes the order as given, and equal keys have to keep
        // insertion order to match the one-by-one result.
        std::stable_sort(sorted.begin(), sorted.end(), [](Item *a, Item *b) { return a->key < b->key; });
        TNEOrganizedContainer bulk;
        bulk.SetComparer(byKey.method());
        ChangeLog bulkLog(bulk);
        bulk.AssignSorted(std::vector<Object *>(sorted.begin(), sorted.end()));
        EXPECT_EQ(ids(bulk), expected);
        EXPECT_EQ(bulkLog.changes, (std::vector<C>{{ccNone, 0, n}}));
        // Half the count, rounded, but at least 1: 7 items give 7 + 4 = 11, and 1 item gives 2
        // because 0.5 rounds to 0 and is raised. An empty load keeps capacity 0.
        const int a = std::max(1, static_cast<int>(std::nearbyint(n * 0.5)));
        EXPECT_EQ(bulk.Capacity(), n == 0 ? 0 : n + a);
        // The container goes on working by the growth rule after the bulk load.
        Item extra(5, 1000);
        bulk.Add(&extra);
        EXPECT_EQ(bulk.Count(), n + 1);
        EXPECT_GE(bulk.Capacity(), n + 1);
        // The extra item is a local that dies before the container, so it is taken out again.
        bulk.Remove(&extra);
    }
}

TEST(OrganizedContainer, AssignSortedFreesOnlyDroppedOwnedItems)
{
    int alive = 0;
    ByKey order;
    TNEOrganizedContainer c;
    c.SetComparer(order.method());
    c.SetOwnsObjects(true);
    auto *keep = new Item(2, 1, &alive);
    auto *drop = new Item(1, 2, &alive);
    c.Add(keep);
    c.Add(drop);
    auto *fresh = new Item(3, 3, &alive);
    // The new list must already be in comparer order, here keys 2 and 3. The kept item is in both
    // the old and the new list and must survive, while the one left out is freed, so alive goes
    // from 3 to 2.
    c.AssignSorted({keep, fresh});
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(ids(c), (std::vector<int>{1, 3}));
    bool locked = false;
    struct LockedTry {
        bool *locked;
        TNEOrganizedContainer *c;
        void visit(int, Object *, void *, bool &stop)
        {
            stop = true;
            try {
                // If this were accepted, both owned items would be freed during the walk. The
                // unchanged alive count at the end shows that the refusal comes before anything is
                // dropped.
                c->AssignSorted({});
            } catch (const ENELockedContainerErr &) {
                *locked = true;
            }
            EXPECT_THROW(c->Resort(), ENELockedContainerErr);
        }
    } tryer{&locked, &c};
    c.ForEach(nullptr, {&tryer, &LockedTry::visit});
    EXPECT_TRUE(locked);
    EXPECT_EQ(alive, 2);
}

// ---------------------------------------------------------------- iterator

TEST(ObjectIterator, KeepsItsItemWhileOthersChange)
{
    ByKey order;
    TNEOrganizedContainer c;
    c.SetComparer(order.method());
    std::vector<std::unique_ptr<Item>> items;
    for (int key : {10, 20, 30, 40})
        items.push_back(std::make_unique<Item>(key, key));
    for (auto &i : items)
        c.Add(i.get());
    TNEObjectIterator it(c);
    it.First();
    it.Next();
    it.Next(); // on 30
    struct Change {
        const char *name;
        std::function<void()> apply;
        int currentId;
    };
    Item before(5, 5), equal(30, 31), after(35, 35);
    // The steps build on each other, so their order matters. The iterator starts at index 2, and
    // inserting key 5 below pushes it to 3. When its own item goes at the end, the equal item with
    // id 31 moves into that place and becomes current.
    const Change changes[] = {
        {"insert below", [&] { c.Add(&before); }, 30},
        {"insert an equal item (after it)", [&] { c.Add(&equal); }, 30},
        {"insert above", [&] { c.Add(&after); }, 30},
        {"delete below", [&] { c.Remove(items[0].get()); }, 30},
        {"delete above", [&] { c.Remove(&after); }, 30},
        {"delete its own item: stands on the next", [&] { c.Remove(items[2].get()); }, 31},
    };
    for (const Change &ch : changes) {
        SCOPED_TRACE(ch.name);
        ch.apply();
        EXPECT_EQ(static_cast<Item *>(it.Current())->id, ch.currentId);
    }
    // Insertion at the iterator's own index moves it up (the item takes its place).
    TNEObjectContainer plain;
    Item p1(0, 1), p2(0, 2);
    plain.Add(&p1);
    TNEObjectIterator pit(plain);
    pit.Last();
    EXPECT_EQ(pit.Index(), 0);
    plain.Add(&p2);
    EXPECT_EQ(pit.Index(), 0); // inserted above
}

TEST(ObjectIterator, DeletingInTheLoopVisitsEveryItemOnce)
{
    int alive = 0;
    TNEObjectContainer c;
    c.SetOwnsObjects(true);
    // Keys repeat 0, 1, 2, so ids 0, 3, 6 and 9 are the ones removed, covering both the first and
    // the last item.
    for (int i = 0; i < 10; ++i)
        c.Add(new Item(i % 3, i, &alive));
    TNEObjectIterator it(c);
    std::vector<int> visited;
    // The loop header has no step because RemoveCurrent already stands on the following item.
    // Calling Next after it as well would skip one.
    for (it.First(); !it.Eof();) {
        auto *item = static_cast<Item *>(it.Current());
        visited.push_back(item->id);
        if (item->key == 0)
            it.RemoveCurrent(); // stands on the next item now
        else
            it.Next();
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ids(c), (std::vector<int>{1, 2, 4, 5, 7, 8}));
    EXPECT_EQ(alive, 6);
    it.RemoveCurrent(); // nothing at Eof
    EXPECT_EQ(c.Count(), 6);
    // At Eof, Current raises while RemoveCurrent quietly does nothing.
    expectError<ENEInvalidIndexErr>([&] { it.Current(); }, "Invalid index");
    // Backwards.
    std::vector<int> back;
    // Last brings the iterator back from Eof, and Prev below the first item ends at Eof just as
    // Next does above the last.
    for (it.Last(); !it.Eof(); it.Prev())
        back.push_back(static_cast<Item *>(it.Current())->id);
    EXPECT_EQ(back, (std::vector<int>{8, 7, 5, 4, 2, 1}));
}

TEST(ObjectIterator, SubscribesAndSurvivesItsContainer)
{
    auto c = std::make_unique<TNEObjectContainer>();
    Item a(0, 1);
    c->Add(&a);
    {
        TNEObjectIterator it(*c);
        // An iterator learns of changes by observing the container, and its destructor has to end
        // that subscription, or the container would notify a dead object.
        EXPECT_EQ(c->Observers().Count(), 1);
    }
    EXPECT_EQ(c->Observers().Count(), 0);
    TNEObjectIterator orphan(*c);
    orphan.First();
    EXPECT_FALSE(orphan.Eof());
    // Destroying the container detaches the iterator, so Eof turns true and Current raises without
    // reaching into freed memory.
    c.reset();
    EXPECT_TRUE(orphan.Eof());
    expectError<ENEInvalidIndexErr>([&] { orphan.Current(); }, "Invalid index");
}

} // namespace
