// The circular list with its cursor, the object queue, the stack and the observation point.
#include "base/observer.h"
#include "base/simplelist.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a small number into a pointer used as a token: the tests compare its value and never
// dereference it. The lists are filled from 1, which keeps 0 free to mean "no element" in the
// tables below.
void *item(intptr_t n)
{
    return reinterpret_cast<void *>(n);
}

// Err has to be named by the caller, as it cannot be deduced from the arguments. An exception of
// an unrelated type is not caught here and leaves the function, so GoogleTest fails the whole
// test.
template <typename Err>
void expectError(const std::function<void()> &call, const char *message)
{
    try {
        call();
        // Reached when the call returns normally. The failure is non-fatal, so the checks that
        // follow still run.
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const Err &e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(message));
    }
}

// Walks the list from the start and collects the items.
std::vector<void *> walk(TNESimpleList &list)
{
    std::vector<void *> items;
    // Uses the list's own cursor: the element that was current is lost and the list is left at its
    // end. Check Current() before walking, not after.
    for (list.Rewind(); !list.AtEnd(); list.Advance())
        items.push_back(list.Current());
    return items;
}

TEST(SimpleList, CurrentErrors)
{
    TNESimpleList list;
    EXPECT_TRUE(list.AtEnd());
    expectError<ENEEmptyStructureErr>([&] { list.Current(); }, "Empty structure error");
    expectError<ENEEmptyStructureErr>([&] { list.RemoveCurrent(); }, "Empty structure error");
    expectError<ENEEmptyStructureErr>([&] { list.RemoveFirst(); }, "Empty structure error");
    // The list is no longer empty, but Append selects nothing, so the same calls now fail with the
    // other error until Rewind.
    list.Append(item(1));
    expectError<ENEInvalidElementErr>([&] { list.Current(); }, "Invalid element error");
    expectError<ENEInvalidElementErr>([&] { list.RemoveCurrent(); }, "Invalid element error");
    list.Rewind();
    EXPECT_EQ(list.Current(), item(1));
}

TEST(SimpleList, AppendKeepsTheCurrentElement)
{
    TNESimpleList list;
    list.Append(item(1));
    list.Rewind();
    // Current is the node after the cursor, and in a circle of one node that is the node itself. A
    // cursor left on node 1 would make 2 current.
    list.Append(item(2)); // the cursor stood on the tail: it must follow
    EXPECT_EQ(list.Current(), item(1));
    list.Advance();
    EXPECT_EQ(list.Current(), item(2));
    // Current is now the tail with the cursor one node behind it, so a new tail must not disturb
    // it.
    list.Append(item(3));
    EXPECT_EQ(list.Current(), item(2));
    EXPECT_EQ(walk(list), (std::vector<void *>{item(1), item(2), item(3)}));
    EXPECT_EQ(list.Count(), 3);
}

TEST(SimpleList, RemoveCurrentAndFirst)
{
    struct Case {
        const char *name;
        int removeAt;                 // index of the element removed by RemoveCurrent
        std::vector<intptr_t> left;   // the list afterwards
        intptr_t currentAfter;        // 0: the walk is at its end
    };
    const Case cases[] = {
        {"first", 0, {2, 3}, 2},
        {"middle", 1, {1, 3}, 3},
        {"last", 2, {1, 2}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNESimpleList list;
        for (intptr_t n = 1; n <= 3; ++n)
            list.Append(item(n));
        list.Rewind();
        for (int i = 0; i < c.removeAt; ++i)
            list.Advance();
        // removeAt counts from 0 and the items from 1: index 1 takes out item 2.
        EXPECT_EQ(list.RemoveCurrent(), item(c.removeAt + 1));
        EXPECT_EQ(list.Count(), 2);
        // The element after the removed one becomes current without an Advance. Behind the tail
        // there is none, so the walk ends instead of wrapping round to item 1.
        if (c.currentAfter == 0)
            EXPECT_TRUE(list.AtEnd());
        else
            EXPECT_EQ(list.Current(), item(c.currentAfter));
        std::vector<void *> expected;
        for (intptr_t n : c.left)
            expected.push_back(item(n));
        // Comes after the check of the current element, because walk moves the cursor.
        EXPECT_EQ(walk(list), expected);
    }
}

TEST(SimpleList, RemovingTheOnlyElementEmptiesTheList)
{
    TNESimpleList list;
    list.Append(item(7));
    // RemoveCurrent needs a selected element; RemoveFirst below works straight after Append.
    list.Rewind();
    EXPECT_EQ(list.RemoveCurrent(), item(7));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.AtEnd());
    // A list that was emptied has to accept items again as a new one does.
    list.Append(item(8));
    EXPECT_EQ(list.RemoveFirst(), item(8));
    EXPECT_TRUE(list.AtEnd());
    expectError<ENEEmptyStructureErr>([&] { list.Current(); }, "Empty structure error");
}

TEST(SimpleList, RemoveFirstUnderTheCursor)
{
    TNESimpleList list;
    for (intptr_t n = 1; n <= 3; ++n)
        list.Append(item(n));
    list.Rewind();
    list.Advance(); // current = 2, cursor on node 1
    // Takes out the very node the cursor stands on, yet 2 must stay current.
    EXPECT_EQ(list.RemoveFirst(), item(1));
    EXPECT_EQ(list.Current(), item(2));
    // Now 2 is both first and current, so its removal moves the current element on to 3.
    EXPECT_EQ(list.RemoveFirst(), item(2));
    EXPECT_EQ(list.Current(), item(3));
}

TEST(ObjectList, FirstInFirstOut)
{
    // Declared before the queue, so they are destroyed after it. Pop must hand back these same
    // addresses.
    Object a, b, c;
    TNEObjectList queue;
    queue.Add(&a);
    queue.Add(&b);
    EXPECT_EQ(queue.Pop(), &a);
    // Added between two pops, it must line up behind b, which is still waiting.
    queue.Add(&c);
    EXPECT_EQ(queue.Pop(), &b);
    EXPECT_EQ(queue.Pop(), &c);
    EXPECT_EQ(queue.Count(), 0);
    expectError<ENEEmptyStructureErr>([&] { queue.Pop(); }, "Empty structure error");
}

TEST(SimpleStack, LastInFirstOut)
{
    TNESimpleStack stack;
    expectError<ENEEmptyStructureErr>([&] { stack.Pop(); }, "Empty structure error");
    for (intptr_t n = 1; n <= 3; ++n)
        stack.Push(item(n));
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(stack.Pop(), item(3));
    EXPECT_EQ(stack.Pop(), item(2));
    stack.Push(item(4)); // left on the stack: the destructor frees its node
    // Item 1 was not popped, so it remains below 4.
    EXPECT_EQ(stack.Count(), 2);
}

// ---------------------------------------------------------------- observation point

// Listeners that log their calls and, by their configuration, act on the point meanwhile.
struct Listeners {
    // Stands before point because members are constructed in this order, and point is given the
    // owner's address.
    Object owner;
    TNEObservationPoint point{&owner};
    // One letter for each call, in call order; parentheses enclose a nested run.
    std::string log;
    std::string unsubscribeOnCall; // names that unsubscribe themselves when called
    char removeOther = 0;          // A removes this listener when called
    int nestedDepth = 0;           // B notifies again this many levels deep
    char lateSubscriber = 0;       // C subscribes this listener when called

    void call(char name, Object *who)
    {
        EXPECT_EQ(who, &owner);
        log += name;
        // Runs while Notify is still going through the listeners. The letter is logged first, so
        // the call shows even when the listener leaves.
        if (unsubscribeOnCall.find(name) != std::string::npos)
            point.Unsubscribe(listener(name));
    }
    void a(Object *who)
    {
        call('A', who);
        if (removeOther)
            point.Unsubscribe(listener(removeOther));
    }
    void b(Object *who)
    {
        call('B', who);
        if (nestedDepth > 0) {
            // Counted down before notifying, because the nested run calls b again and the
            // recursion would otherwise not end.
            --nestedDepth;
            log += '(';
            point.Notify();
            log += ')';
        }
    }
    void c(Object *who)
    {
        call('C', who);
        if (lateSubscriber) {
            point.Subscribe(listener(lateSubscriber));
            // Cleared so that the second run does not subscribe the same listener twice.
            lateSubscriber = 0;
        }
    }
    void d(Object *who) { call('D', who); }
    // Builds a new value on each call. Unsubscribe can still find the subscribed one, because
    // listeners compare equal by object and member function.
    TNEObservationPoint::Listener listener(char name)
    {
        switch (name) {
        case 'A': return {this, &Listeners::a};
        case 'B': return {this, &Listeners::b};
        case 'C': return {this, &Listeners::c};
        default: return {this, &Listeners::d};
        }
    }
};

TEST(ObservationPoint, NotifyIsReentrant)
{
    struct Case {
        const char *name;
        const char *unsubscribeOnCall;
        char removeOther;
        int nestedDepth;
        char lateSubscriber;
        const char *firstRun;
        const char *secondRun;
    };
    // With "B notifies again, A leaves", A logs and unsubscribes, B opens the parenthesis, the
    // nested run finds B and C, and the outer run goes on with C: "AB(BC)C". When C leaves inside
    // the nested run, the outer run must notice and skip it: "AB(ABC)".
    const Case cases[] = {
        {"plain order", "", 0, 0, 0, "ABC", "ABC"},
        {"A unsubscribes itself", "A", 0, 0, 0, "ABC", "BC"},
        {"B unsubscribes itself", "B", 0, 0, 0, "ABC", "AC"},
        {"C unsubscribes itself", "C", 0, 0, 0, "ABC", "AB"},
        {"A removes C before its turn", "", 'C', 0, 0, "AB", "AB"},
        {"A removes B before its turn", "", 'B', 0, 0, "AC", "AC"},
        {"B notifies again", "", 0, 1, 0, "AB(ABC)C", "ABC"},
        {"B notifies again, A leaves", "A", 0, 1, 0, "AB(BC)C", "BC"},
        {"B notifies twice nested", "", 0, 2, 0, "AB(AB(ABC)C)C", "ABC"},
        {"C unsubscribes itself inside a nested run", "C", 0, 1, 0, "AB(ABC)", "AB"},
        {"a listener subscribed meanwhile waits for the next run", "", 0, 0, 'D', "ABC", "ABCD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Listeners l;
        l.unsubscribeOnCall = c.unsubscribeOnCall;
        l.removeOther = c.removeOther;
        l.nestedDepth = c.nestedDepth;
        l.lateSubscriber = c.lateSubscriber;
        for (char name : {'A', 'B', 'C'})
            l.point.Subscribe(l.listener(name));
        l.point.Notify();
        EXPECT_EQ(l.log, c.firstRun);
        l.log.clear();
        // The second run should show only what the first one left behind. nestedDepth and
        // lateSubscriber have used themselves up by now.
        l.removeOther = 0;
        l.point.Notify();
        EXPECT_EQ(l.log, c.secondRun);
    }
}

TEST(ObservationPoint, UnsubscribeRemovesFirstEqualOnly)
{
    Listeners l;
    l.point.Subscribe(l.listener('A'));
    l.point.Subscribe(l.listener('B'));
    l.point.Subscribe(l.listener('A'));
    EXPECT_EQ(l.point.Count(), 3);
    l.point.Unsubscribe(l.listener('A'));
    EXPECT_EQ(l.point.Count(), 2);
    l.point.Notify();
    // Had the later A been removed instead, the log would read "AB".
    EXPECT_EQ(l.log, "BA");
    Listeners other; // same member, other object: not equal
    l.point.Unsubscribe(other.listener('B'));
    l.point.Unsubscribe(l.listener('D')); // never subscribed
    EXPECT_EQ(l.point.Count(), 2);
}

struct Thrower {
    void fail(Object *) { throw ENEInvalidElementErr(); }
};

TEST(ObservationPoint, ListenerErrorPassesToTheCaller)
{
    Listeners l;
    Thrower thrower;
    l.point.Subscribe(l.listener('A'));
    l.point.Subscribe(TNEObservationPoint::Listener(&thrower, &Thrower::fail));
    l.point.Subscribe(l.listener('C'));
    // The exception leaves Notify in the middle of the run: A was called before it, and C is not
    // reached.
    EXPECT_THROW(l.point.Notify(), ENEInvalidElementErr);
    EXPECT_EQ(l.log, "A");
}

struct PointKiller {
    // Owned here and not by the test body, so that a listener can destroy the point during its own
    // Notify. The log lies outside the point and survives it.
    std::unique_ptr<TNEObservationPoint> point;
    std::string log;
    void kill(Object *)
    {
        log += 'K';
        point.reset();
    }
    void other(Object *) { log += 'O'; }
};

TEST(ObservationPoint, DestroyedByAListenerCallsNobodyElse)
{
    Object owner;
    PointKiller k;
    k.point = std::make_unique<TNEObservationPoint>(&owner);
    k.point->Subscribe({&k, &PointKiller::kill});
    k.point->Subscribe({&k, &PointKiller::other});
    // The point is deleted inside this call, so Notify may not touch its own members once kill
    // returns. The missing "O" shows that the run stopped.
    k.point->Notify();
    EXPECT_EQ(k.log, "K");
    EXPECT_EQ(k.point, nullptr);
}

} // namespace
