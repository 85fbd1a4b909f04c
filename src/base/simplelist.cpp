#include "base/simplelist.h"

TNESimpleList::~TNESimpleList()
{
    while (count_ > 0)
        RemoveFirst();
}

TNESimpleList::Node *TNESimpleList::Append(void *item)
{
    Node *node = new Node{nullptr, item};
    if (tail_ == nullptr) {
        node->Next = node;
        cursor_ = node;
    } else {
        node->Next = tail_->Next;
        tail_->Next = node;
        // The cursor stands before the current element; when that is the first element the
        // cursor was the tail and must follow it, or the new node would become current.
        if (cursor_ == tail_)
            cursor_ = node;
    }
    tail_ = node;
    ++count_;
    return node;
}

void *TNESimpleList::unlinkAfter(Node *before)
{
    Node *node = before->Next;
    if (node == before) {
        cursor_ = nullptr;
        tail_ = nullptr;
        atEnd_ = true;
    } else {
        before->Next = node->Next;
        if (node == tail_)
            tail_ = before;
        if (node == cursor_)
            cursor_ = before;
    }
    void *item = node->Item;
    delete node;
    --count_;
    return item;
}

void *TNESimpleList::RemoveFirst()
{
    if (count_ == 0)
        throw ENEEmptyStructureErr();
    return unlinkAfter(tail_);
}

void TNESimpleList::Rewind()
{
    if (count_ == 0)
        return;
    cursor_ = tail_;
    atEnd_ = false;
}

void TNESimpleList::Advance()
{
    if (atEnd_)
        return;
    cursor_ = cursor_->Next;
    atEnd_ = cursor_ == tail_;
}

void TNESimpleList::checkCurrent() const
{
    if (count_ == 0)
        throw ENEEmptyStructureErr();
    if (atEnd_)
        throw ENEInvalidElementErr();
}

void *TNESimpleList::Current() const
{
    checkCurrent();
    return cursor_->Next->Item;
}

void *TNESimpleList::RemoveCurrent()
{
    checkCurrent();
    // Removing the last element leaves the cursor on the new tail: the walk has passed the end.
    const bool wasLast = cursor_->Next == tail_;
    void *item = unlinkAfter(cursor_);
    if (wasLast)
        atEnd_ = true;
    return item;
}

TNESimpleStack::~TNESimpleStack()
{
    while (count_ > 0)
        Pop();
}

void TNESimpleStack::Push(void *item)
{
    top_ = new Node{top_, item};
    ++count_;
}

void *TNESimpleStack::Pop()
{
    if (top_ == nullptr)
        throw ENEEmptyStructureErr();
    Node *node = top_;
    top_ = node->Below;
    void *item = node->Item;
    delete node;
    --count_;
    return item;
}
