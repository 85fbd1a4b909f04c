// Small single-threaded collections: a circular singly linked list with a cursor, a first-in
// first-out queue of objects on top of it, and a linked stack.
#pragma once

#include "base/error.h"
#include "base/object.h"

ORBEL_FIXED_ERROR(ENEEmptyStructureErr, "Empty structure error");
ORBEL_FIXED_ERROR(ENEInvalidElementErr, "Invalid element error");

// Circular singly linked list. The first element is the successor of the tail; the cursor is
// the node BEFORE the current element, so the current element can be unlinked in O(1).
// The list owns its nodes, never its items.
class TNESimpleList {
public:
    struct Node {
        Node *Next;
        void *Item;
    };

    TNESimpleList() = default;
    TNESimpleList(const TNESimpleList &) = delete;
    TNESimpleList &operator=(const TNESimpleList &) = delete;
    ~TNESimpleList();

    // Appends item after the last element; the current element does not change.
    Node *Append(void *item);
    // Unlinks the first element and returns its item; ENEEmptyStructureErr when empty.
    void *RemoveFirst();
    // Makes the first element current (no effect on an empty list).
    void Rewind();
    // Moves to the next element; AtEnd() once the last one has been passed.
    void Advance();
    // The current item: ENEEmptyStructureErr when empty, ENEInvalidElementErr when AtEnd().
    void *Current() const;
    // Unlinks the current element (same errors as Current()); the one after it becomes current.
    // Removing the last element ends the walk (AtEnd() becomes true).
    void *RemoveCurrent();

    int Count() const { return count_; }
    // True after construction and after the walk has passed the last element.
    bool AtEnd() const { return atEnd_; }

private:
    void checkCurrent() const;
    void *unlinkAfter(Node *before);

    int count_ = 0;
    Node *cursor_ = nullptr;
    Node *tail_ = nullptr;
    bool atEnd_ = true;
};

// A first-in first-out queue of objects (not owned).
class TNEObjectList {
public:
    void Add(Object *obj) { list_.Append(obj); }
    // The oldest object; ENEEmptyStructureErr when empty.
    Object *Pop() { return static_cast<Object *>(list_.RemoveFirst()); }
    int Count() const { return list_.Count(); }

private:
    TNESimpleList list_;
};

// Linked stack of untyped items (not owned).
class TNESimpleStack {
public:
    TNESimpleStack() = default;
    TNESimpleStack(const TNESimpleStack &) = delete;
    TNESimpleStack &operator=(const TNESimpleStack &) = delete;
    ~TNESimpleStack();

    void Push(void *item);
    // The top item; ENEEmptyStructureErr when empty.
    void *Pop();
    int Count() const { return count_; }

private:
    struct Node {
        Node *Below;
        void *Item;
    };
    int count_ = 0;
    Node *top_ = nullptr;
};
