// Associative containers: a red-black tree keyed by signed 32-bit integers, a hash map from
// byte strings to pointers built on it (the key's 32-bit hash is the tree key; keys whose
// hashes coincide share a chain), an iterator, and the two typed string maps.
#pragma once

#include "base/error.h"
#include "base/method.h"
#include "base/object.h"
#include "base/observer.h"

#include <QString>
#include <cstdint>

ORBEL_FIXED_ERROR(ENEInvalidIteratorErr, "Invalid iterator error");

// The 32-bit hash of length key bytes: the table of polynomial 04C11DB7 built for
// most-significant-bit-first processing, applied with the least-significant-bit-first update,
// start FFFFFFFF, result complemented. "abc" (3 bytes) gives D9D5C2DB.
int32_t NEKeyHash(const void *key, int length);

// A place in an iteration: tree node and (for the hash) chain entry; both null = the end.
struct HashPosition {
    void *Node = nullptr;
    void *Entry = nullptr;
    bool AtEnd() const { return Node == nullptr; }
    friend bool operator==(const HashPosition &, const HashPosition &) = default;
};

// Called with (key, address of the value) whenever a value is about to be dropped or replaced.
using ReleaseMethod = Method<void(int32_t key, void **value)>;

// Common base of the iterable containers: an observation point and the iteration slots.
class TNEGenericIteratable : public Object {
public:
    TNEGenericIteratable() : observers_(this) {}
    TNEObservationPoint &Observers() { return observers_; }

    virtual HashPosition First() const = 0;
    virtual HashPosition Last() const = 0;
    virtual HashPosition Next(const HashPosition &position) const = 0;
    virtual HashPosition Prev(const HashPosition &position) const = 0;

private:
    TNEObservationPoint observers_;
};

// Red-black tree with one shared sentinel (Nil) for every missing child and a header node
// whose left child is the root. One untyped value per key.
class TNEGenericTree : public TNEGenericIteratable {
public:
    struct Node {
        uint8_t Color; // 1 red, 0 black
        int32_t Key;
        Node *Left;
        Node *Parent;
        Node *Right;
        void *Value;
    };

    explicit TNEGenericTree(ReleaseMethod onRelease = {});
    ~TNEGenericTree() override;

    int Count() const { return count_; }
    // The node with key, or null.
    Node *Find(int32_t key) const;
    // The value under key, or null.
    void *Lookup(int32_t key) const;
    // Non-null value: Insert. Null: notifies Observers, then deletes the node of key if any.
    void Put(int32_t key, void *value);
    // Inserts key; an existing key's old value goes to OnRelease and the value is replaced.
    void Insert(int32_t key, void *value);
    // Unlinks and frees node (null: nothing), handing its value to OnRelease.
    void Delete(Node *node);
    // Notifies Observers, then frees every node (each value to OnRelease).
    void Clear();
    // The next/previous node in key order, or Nil().
    Node *Successor(Node *node) const;
    Node *Predecessor(Node *node) const;
    // The sentinel and the root (Nil() when empty), for walks and checks.
    Node *Nil() const { return nil_; }
    Node *Root() const { return header_->Left; }

    HashPosition First() const override;
    HashPosition Last() const override;
    HashPosition Next(const HashPosition &position) const override;
    HashPosition Prev(const HashPosition &position) const override;

    ReleaseMethod OnRelease;

private:
    void rotateLeft(Node *x);
    void rotateRight(Node *x);
    void insertFixup(Node *z);
    void deleteFixup(Node *x);
    void resetSentinels();
    Node *leftmost() const;
    Node *rightmost() const;

    int count_ = 0;
    Node *nil_;
    Node *header_;
};

// Map from byte strings to untyped pointers. Iteration order: ascending signed key hash, and
// within one hash the most recently inserted key first.
class TNEGenericHash : public TNEGenericIteratable {
public:
    struct Entry {
        unsigned char *KeyData;
        int KeyLength;
        Entry *Next;
        void *Value;
    };

    // onRelease is called with (0, address of the value) whenever a value is dropped or
    // replaced (removal, replacement, clearing, destruction).
    explicit TNEGenericHash(ReleaseMethod onRelease = {});
    ~TNEGenericHash() override;

    int Count() const { return count_; }
    // Non-null value: insert or replace; null: remove the key (absent: nothing).
    void Put(const void *key, int length, void *value);
    // The value under the key, or null.
    void *Get(const void *key, int length) const;
    // Removes every entry.
    void Clear();

    HashPosition First() const override;
    HashPosition Last() const override;
    HashPosition Next(const HashPosition &position) const override;
    HashPosition Prev(const HashPosition &position) const override;
    // The key bytes and length at position (null and 0 at the end).
    const void *KeyAt(const HashPosition &position, int &length) const;
    // The value at position (null at the end).
    void *ValueAt(const HashPosition &position) const;

    ReleaseMethod OnRelease;

private:
    void releaseChain(int32_t key, void **chain);
    Entry *findEntry(int32_t hash, const void *key, int length) const;
    void removeKey(int32_t hash, const void *key, int length);
    void freeEntry(Entry *entry);

    int count_ = 0;
    TNEGenericTree tree_;
};

// Walks a map: First(), then while !Eof(): read, Next(). Reset() (also called by the map's
// Observers) returns it to no position.
class TNEGenericIterator : public Object {
public:
    explicit TNEGenericIterator(TNEGenericIteratable &owner);
    ~TNEGenericIterator() override;

    void First() { position_ = owner_->First(); }
    bool Eof() const { return position_.AtEnd(); }
    void Next();
    void Reset() { position_ = HashPosition(); }

    TNEGenericIteratable *Owner() const { return owner_; }
    const HashPosition &Position() const { return position_; }

private:
    void ownerChanged(Object *) { Reset(); }

    TNEGenericIteratable *owner_;
    HashPosition position_;
};

// Case-sensitive string keys (the UTF-16 code units, 2 bytes each) to non-zero integers.
class TNEMap_StringToInteger : public TNEGenericHash {
public:
    using TNEGenericHash::TNEGenericHash;
    using TNEGenericHash::KeyAt;
    using TNEGenericHash::ValueAt;

    // 0 removes the key (0 cannot be stored).
    void Put(const QString &key, int value);
    // The value, 0 when absent.
    int Get(const QString &key) const;
    // The key and value under an iterator of this map (empty / 0 at the end);
    // another map's iterator raises ENEInvalidIteratorErr.
    QString KeyAt(const TNEGenericIterator &iterator) const;
    int ValueAt(const TNEGenericIterator &iterator) const;
};

// Case-sensitive string keys to objects (not owned unless OnRelease frees them).
class TNEMap_StringToObject : public TNEGenericHash {
public:
    using TNEGenericHash::TNEGenericHash;
    using TNEGenericHash::KeyAt;
    using TNEGenericHash::ValueAt;

    // Null removes the key.
    void Put(const QString &key, Object *obj);
    Object *Get(const QString &key) const;
    QString KeyAt(const TNEGenericIterator &iterator) const;
    Object *ValueAt(const TNEGenericIterator &iterator) const;
};
