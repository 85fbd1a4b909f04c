// The hash map on the red-black tree: the key hash, insertion and removal with collision
// chains, iteration, and the iterator.
#include "base/hashmap.h"

#include <array>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// T[i] = i << 24 shifted left eight times, xor 04C11DB7 whenever a 1 bit falls out.
std::array<uint32_t, 256> makeKeyHashTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        table[i] = c;
    }
    return table;
}

const std::array<uint32_t, 256> kKeyHashTable = makeKeyHashTable();

bool sameKey(const TNEGenericHash::Entry *entry, const void *key, int length)
{
    return entry->KeyLength == length && (length == 0 || std::memcmp(entry->KeyData, key, length) == 0);
}

} // namespace

int32_t NEKeyHash(const void *key, int length)
{
    const auto *bytes = static_cast<const unsigned char *>(key);
    uint32_t h = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i)
        h = kKeyHashTable[(h ^ bytes[i]) & 0xFFu] ^ (h >> 8);
    return static_cast<int32_t>(~h);
}

TNEGenericHash::TNEGenericHash(ReleaseMethod onRelease)
    : OnRelease(onRelease), tree_(ReleaseMethod(this, &TNEGenericHash::releaseChain))
{
}

TNEGenericHash::~TNEGenericHash()
{
    try {
        Clear();
    } catch (...) {
        // Every entry is freed regardless; a release action's error cannot leave a destructor.
    }
}

void TNEGenericHash::freeEntry(Entry *entry)
{
    delete[] entry->KeyData;
    delete entry;
}

// The tree's release action: a node's value is the head of its chain. Frees every entry of
// the chain, handing each value to OnRelease; an error of one does not stop the others.
void TNEGenericHash::releaseChain(int32_t, void **chain)
{
    std::exception_ptr failure;
    Entry *entry = static_cast<Entry *>(*chain);
    *chain = nullptr;
    while (entry != nullptr) {
        Entry *next = entry->Next;
        --count_;
        try {
            if (OnRelease)
                OnRelease(0, &entry->Value);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        freeEntry(entry);
        entry = next;
    }
    if (failure)
        std::rethrow_exception(failure);
}

TNEGenericHash::Entry *TNEGenericHash::findEntry(int32_t hash, const void *key, int length) const
{
    TNEGenericTree::Node *node = tree_.Find(hash);
    for (Entry *e = node ? static_cast<Entry *>(node->Value) : nullptr; e != nullptr; e = e->Next) {
        if (sameKey(e, key, length))
            return e;
    }
    return nullptr;
}

void TNEGenericHash::Put(const void *key, int length, void *value)
{
    if (length < 0)
        length = 0;
    const int32_t hash = NEKeyHash(key, length);
    if (value == nullptr) {
        removeKey(hash, key, length);
        return;
    }
    if (Entry *existing = findEntry(hash, key, length)) {
        struct Store { // the new value is stored also when the release action raises
            Entry *entry;
            void *value;
            ~Store() { entry->Value = value; }
        } store{existing, value};
        if (OnRelease)
            OnRelease(0, &existing->Value);
        return;
    }
    // Build the entry completely before linking it, so a failed allocation changes nothing.
    auto keyCopy = std::make_unique<unsigned char[]>(length > 0 ? length : 1);
    if (length > 0)
        std::memcpy(keyCopy.get(), key, length);
    auto entry = std::make_unique<Entry>(Entry{keyCopy.get(), length, nullptr, value});
    if (TNEGenericTree::Node *node = tree_.Find(hash)) {
        // A different key with the same hash: the newest entry heads the chain.
        entry->Next = static_cast<Entry *>(node->Value);
        node->Value = entry.get();
    } else {
        tree_.Insert(hash, entry.get());
    }
    keyCopy.release();
    entry.release();
    ++count_;
}

void TNEGenericHash::removeKey(int32_t hash, const void *key, int length)
{
    TNEGenericTree::Node *node = tree_.Find(hash);
    if (node == nullptr)
        return;
    Entry *previous = nullptr;
    Entry *entry = static_cast<Entry *>(node->Value);
    while (entry != nullptr && !sameKey(entry, key, length)) {
        previous = entry;
        entry = entry->Next;
    }
    if (entry == nullptr)
        return;
    if (previous == nullptr && entry->Next == nullptr) {
        tree_.Delete(node); // the chain release frees the entry
        return;
    }
    if (previous != nullptr)
        previous->Next = entry->Next;
    else
        node->Value = entry->Next;
    --count_;
    std::unique_ptr<Entry, void (*)(Entry *)> freed(entry, [](Entry *e) {
        delete[] e->KeyData;
        delete e;
    });
    if (OnRelease)
        OnRelease(0, &entry->Value);
}

void *TNEGenericHash::Get(const void *key, int length) const
{
    if (length < 0)
        length = 0;
    Entry *entry = findEntry(NEKeyHash(key, length), key, length);
    return entry != nullptr ? entry->Value : nullptr;
}

void TNEGenericHash::Clear()
{
    struct ResetCount { // whatever a release action did, the map is empty afterwards
        int &count;
        ~ResetCount() { count = 0; }
    } reset{count_};
    tree_.Clear();
}

namespace {

using Node = TNEGenericTree::Node;
using Entry = TNEGenericHash::Entry;

HashPosition headOf(Node *node)
{
    return HashPosition{node, node->Value};
}

HashPosition tailOf(Node *node)
{
    auto *entry = static_cast<Entry *>(node->Value);
    while (entry->Next != nullptr)
        entry = entry->Next;
    return HashPosition{node, entry};
}

} // namespace

HashPosition TNEGenericHash::First() const
{
    const HashPosition first = tree_.First();
    return first.AtEnd() ? first : headOf(static_cast<Node *>(first.Node));
}

// The last entry of the last chain, so that walking back with Prev meets every entry.
HashPosition TNEGenericHash::Last() const
{
    const HashPosition last = tree_.Last();
    return last.AtEnd() ? last : tailOf(static_cast<Node *>(last.Node));
}

HashPosition TNEGenericHash::Next(const HashPosition &position) const
{
    if (position.AtEnd())
        return {};
    auto *entry = static_cast<Entry *>(position.Entry);
    if (entry != nullptr && entry->Next != nullptr)
        return HashPosition{position.Node, entry->Next};
    Node *next = tree_.Successor(static_cast<Node *>(position.Node));
    return next == tree_.Nil() ? HashPosition() : headOf(next);
}

HashPosition TNEGenericHash::Prev(const HashPosition &position) const
{
    if (position.AtEnd())
        return {};
    auto *node = static_cast<Node *>(position.Node);
    auto *head = static_cast<Entry *>(node->Value);
    if (position.Entry == head) {
        Node *previous = tree_.Predecessor(node);
        return previous == tree_.Nil() ? HashPosition() : tailOf(previous);
    }
    Entry *entry = head;
    while (entry->Next != position.Entry)
        entry = entry->Next;
    return HashPosition{node, entry};
}

const void *TNEGenericHash::KeyAt(const HashPosition &position, int &length) const
{
    auto *entry = static_cast<const Entry *>(position.Entry);
    if (position.AtEnd() || entry == nullptr) {
        length = 0;
        return nullptr;
    }
    length = entry->KeyLength;
    return entry->KeyData;
}

void *TNEGenericHash::ValueAt(const HashPosition &position) const
{
    auto *entry = static_cast<const Entry *>(position.Entry);
    return position.AtEnd() || entry == nullptr ? nullptr : entry->Value;
}

TNEGenericIterator::TNEGenericIterator(TNEGenericIteratable &owner) : owner_(&owner)
{
    owner.Observers().Subscribe(TNEObservationPoint::Listener(this, &TNEGenericIterator::ownerChanged));
}

TNEGenericIterator::~TNEGenericIterator()
{
    owner_->Observers().Unsubscribe(TNEObservationPoint::Listener(this, &TNEGenericIterator::ownerChanged));
}

void TNEGenericIterator::Next()
{
    if (!Eof())
        position_ = owner_->Next(position_);
}
