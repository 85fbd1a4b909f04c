// The key hash, the red-black tree, the hash map with its chains, iteration and the typed maps.
#include "base/hashmap.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using Node = TNEGenericTree::Node;

// ---------------------------------------------------------------- key hash

TEST(KeyHash, CheckValues)
{
    struct Case {
        QByteArray bytes;
        uint32_t hash;
    };
    // The second key is the same text as UTF-16 bytes. Its length is passed explicitly because the
    // zero bytes would otherwise end it after the first letter.
    const Case cases[] = {
        {QByteArray("abc"), 0xD9D5C2DBu},
        {QByteArray("a\0b\0c\0", 6), 0xEA8B23B8u},
        {QByteArray(), 0x00000000u}, // FFFFFFFF complemented
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        // The hash is a signed number, and D9D5C2DB has the top bit set, so both sides are
        // compared as unsigned.
        EXPECT_EQ(static_cast<uint32_t>(NEKeyHash(c.bytes.constData(), static_cast<int>(c.bytes.size()))), c.hash);
    }
}

// ---------------------------------------------------------------- tree

// Checks the red-black invariants and parent links below node; returns the black height.
int blackHeight(const TNEGenericTree &tree, const Node *node, const Node *parent, int64_t lo, int64_t hi,
                int &nodes)
{
    // The shared Nil node stands for every missing child and counts as one black level.
    if (node == tree.Nil())
        return 1;
    ++nodes;
    EXPECT_EQ(node->Parent, parent);
    // The bounds are exclusive and 64 bits wide, so even the smallest and largest 32-bit keys lie
    // strictly between the starting limits.
    EXPECT_GT(node->Key, lo);
    EXPECT_LT(node->Key, hi);
    // Color 1 is red and 0 is black. A red node may have only black children, and Nil passes
    // because it is black itself.
    if (node->Color == 1) {
        EXPECT_EQ(node->Left->Color, 0) << "red node " << node->Key << " with a red child";
        EXPECT_EQ(node->Right->Color, 0) << "red node " << node->Key << " with a red child";
    }
    const int left = blackHeight(tree, node->Left, node, lo, node->Key, nodes);
    const int right = blackHeight(tree, node->Right, node, node->Key, hi, nodes);
    EXPECT_EQ(left, right) << "unequal black heights under " << node->Key;
    // Both sides must agree, so the left height stands for the whole subtree; only a black node
    // adds a level.
    return left + (node->Color == 0 ? 1 : 0);
}

void checkTree(const TNEGenericTree &tree, const std::map<int32_t, void *> &expected)
{
    const Node *nil = tree.Nil();
    // The sentinel must stay black and point to itself, even after deletions, because the tree
    // code and the height check read its fields like those of a real node.
    EXPECT_EQ(nil->Color, 0);
    EXPECT_EQ(nil->Left, nil);
    EXPECT_EQ(nil->Right, nil);
    EXPECT_EQ(tree.Root()->Color, 0);
    int nodes = 0;
    // Nothing above the root is known here, so its own parent link is passed as the expected one;
    // the links below it are really checked.
    if (tree.Root() != nil)
        blackHeight(tree, tree.Root(), tree.Root()->Parent, INT64_MIN, INT64_MAX, nodes);
    // Catches nodes that became unreachable while still being counted.
    EXPECT_EQ(nodes, tree.Count());
    ASSERT_EQ(tree.Count(), static_cast<int>(expected.size()));
    // In-order walk forwards and backwards.
    auto it = expected.begin();
    // std::map orders its keys as signed numbers just like the tree, so the two walks can run side
    // by side. The check inside stops before the end of the map would be read.
    for (HashPosition p = tree.First(); !p.AtEnd(); p = tree.Next(p), ++it) {
        ASSERT_NE(it, expected.end());
        EXPECT_EQ(static_cast<Node *>(p.Node)->Key, it->first);
        EXPECT_EQ(static_cast<Node *>(p.Node)->Value, it->second);
    }
    EXPECT_EQ(it, expected.end());
    auto rit = expected.rbegin();
    for (HashPosition p = tree.Last(); !p.AtEnd(); p = tree.Prev(p), ++rit) {
        ASSERT_NE(rit, expected.rend());
        EXPECT_EQ(static_cast<Node *>(p.Node)->Key, rit->first);
    }
    EXPECT_EQ(rit, expected.rend());
}

// Turns a number into a pointer that only serves as a marker and is not dereferenced. Callers pass
// nonzero numbers, since a null value means removal to Put.
void *valueOf(int n)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(n));
}

// Notes what would be released without freeing it, since the values are not real objects.
struct ReleaseLog {
    std::vector<std::pair<int32_t, void *>> calls;
    void release(int32_t key, void **value) { calls.emplace_back(key, *value); }
};

TEST(GenericTree, RandomInsertDeleteKeepsInvariants)
{
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Declared before the tree so that it still exists when the tree is destroyed.
        ReleaseLog log;
        TNEGenericTree tree(ReleaseMethod(&log, &ReleaseLog::release));
        std::map<int32_t, void *> expected;
        const int range = round % 2 ? 64 : 100000; // small range: many replacements and misses
        std::uniform_int_distribution<int32_t> key(-range, range);
        size_t released = 0;
        for (int step = 0; step < 400; ++step) {
            const int32_t k = key(random);
            // Two of three steps on average insert, so the tree grows while deletions keep mixing
            // in.
            if (random() % 3 != 0) {
                // The count test comes first because the index operator would create a missing
                // entry in the expected map.
                const void *old = expected.count(k) ? expected[k] : nullptr;
                tree.Insert(k, valueOf(step + 1));
                expected[k] = valueOf(step + 1);
                if (old != nullptr) {
                    // Replacing a value must release the old one exactly once, with its key; a new
                    // key must release nothing.
                    ASSERT_EQ(log.calls.size(), released + 1);
                    EXPECT_EQ(log.calls.back(), std::make_pair(k, const_cast<void *>(old)));
                    released = log.calls.size();
                }
            } else {
                Node *node = tree.Find(k);
                EXPECT_EQ(node != nullptr, expected.count(k) == 1);
                // Find returns null for an absent key and Delete accepts that null, so a miss
                // passes without a release.
                tree.Delete(node);
                if (expected.erase(k)) {
                    ASSERT_EQ(log.calls.size(), released + 1);
                    EXPECT_EQ(log.calls.back().first, k);
                    released = log.calls.size();
                }
            }
            if (step % 40 == 0 || step == 399)
                checkTree(tree, expected);
            // A fatal check inside checkTree leaves only that function, so the loop tests for
            // failures itself and stops at the first broken state.
            if (HasFailure())
                return;
        }
        for (const auto &[k, v] : expected)
            EXPECT_EQ(tree.Lookup(k), v);
        // One above the largest key that can be drawn, so it was certainly not inserted.
        EXPECT_EQ(tree.Lookup(range + 1), nullptr);
    }
}

TEST(GenericTree, AscendingAndDescendingRunsStayBalanced)
{
    TNEGenericTree tree;
    std::map<int32_t, void *> expected;
    // Sorted input is the worst case for an unbalanced tree, which would become a list; here it
    // forces constant rotations on one side and then on the other.
    for (int k = 1; k <= 1000; ++k) {
        tree.Insert(k, valueOf(k));
        expected[k] = valueOf(k);
    }
    for (int k = -1; k >= -1000; --k) {
        tree.Insert(k, valueOf(-k));
        expected[k] = valueOf(-k);
    }
    // The extreme keys would expose a comparison done by subtraction, which overflows between
    // them.
    tree.Insert(INT32_MIN, valueOf(7));
    tree.Insert(INT32_MAX, valueOf(8));
    expected[INT32_MIN] = valueOf(7);
    expected[INT32_MAX] = valueOf(8);
    checkTree(tree, expected);
    // Takes out 500 of 2002 nodes, spread over the upper half, and the invariants must hold after
    // that as well.
    for (int k = 1; k <= 1000; k += 2) {
        tree.Delete(tree.Find(k));
        expected.erase(k);
    }
    checkTree(tree, expected);
}

TEST(GenericTree, SuccessorAndPredecessorEndAtNil)
{
    TNEGenericTree tree;
    for (int k : {5, 3, 8})
        tree.Insert(k, valueOf(k));
    // The ends are reported as the Nil node and not as a null pointer, unlike Find on a missing
    // key.
    EXPECT_EQ(tree.Successor(tree.Find(8)), tree.Nil());
    EXPECT_EQ(tree.Predecessor(tree.Find(3)), tree.Nil());
    EXPECT_EQ(tree.Successor(tree.Find(3))->Key, 5);
    EXPECT_EQ(tree.Predecessor(tree.Find(8))->Key, 5);
}

struct NotifyCount {
    int calls = 0;
    void changed(Object *) { ++calls; }
};

TEST(GenericTree, PutNullRemovesAndNotifies)
{
    ReleaseLog log;
    NotifyCount notes;
    TNEGenericTree tree(ReleaseMethod(&log, &ReleaseLog::release));
    tree.Observers().Subscribe(TNEObservationPoint::Listener(&notes, &NotifyCount::changed));
    tree.Put(4, valueOf(40));
    tree.Put(9, valueOf(90));
    // Storing values tells observers nothing; only Put with null and Clear notify in this test.
    EXPECT_EQ(notes.calls, 0);
    tree.Put(4, nullptr);
    EXPECT_EQ(notes.calls, 1);
    EXPECT_EQ(tree.Count(), 1);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair(int32_t{4}, valueOf(40)));
    tree.Put(77, nullptr); // absent: notified, nothing removed
    EXPECT_EQ(notes.calls, 2);
    EXPECT_EQ(tree.Count(), 1);
    // Clearing sends a single notification and releases the one value left, which brings the
    // releases to two.
    tree.Clear();
    EXPECT_EQ(notes.calls, 3);
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_TRUE(tree.First().AtEnd());
    EXPECT_EQ(log.calls.size(), 2u);
    tree.Observers().Unsubscribe(TNEObservationPoint::Listener(&notes, &NotifyCount::changed));
}

// Counts the call before raising, so calls that end in an error are included.
struct ThrowingRelease {
    int calls = 0;
    void release(int32_t, void **) {
        ++calls;
        throw std::runtime_error("release failed");
    }
};

TEST(GenericTree, ReleaseErrorsDoNotStopFreeing)
{
    ThrowingRelease thrower;
    TNEGenericTree tree(ReleaseMethod(&thrower, &ThrowingRelease::release));
    for (int k = 0; k < 10; ++k)
        tree.Insert(k, valueOf(k + 1));
    // The error from releasing the old value arrives only after the new one is in place, so
    // callers see the exception together with a completed change.
    EXPECT_THROW(tree.Insert(3, valueOf(99)), std::runtime_error);
    EXPECT_EQ(tree.Lookup(3), valueOf(99)); // stored anyway
    EXPECT_THROW(tree.Delete(tree.Find(5)), std::runtime_error);
    EXPECT_EQ(tree.Find(5), nullptr);
    EXPECT_EQ(tree.Count(), 9);
    // Clear goes through all nine remaining nodes although each release raises, and passes an
    // error on afterwards.
    EXPECT_THROW(tree.Clear(), std::runtime_error);
    EXPECT_EQ(thrower.calls, 2 + 9); // every node was released and freed (LeakSanitizer checks)
    EXPECT_EQ(tree.Count(), 0);
    // The tree's destructor then runs without a handler that raises, as an exception leaving a
    // destructor would end the program.
    tree.OnRelease = {};
}

// ---------------------------------------------------------------- hash

std::vector<QString> keysInOrder(const TNEMap_StringToInteger &map, TNEGenericIterator &it)
{
    // The iterator must belong to this very map, or KeyAt raises.
    std::vector<QString> keys;
    for (it.First(); !it.Eof(); it.Next())
        keys.push_back(map.KeyAt(it));
    return keys;
}

TEST(StringMap, ExtensionTableIteratesInHashOrder)
{
    TNEMap_StringToInteger map;
    const QStringList extensions = {"avi", "bmp", "dib", "jfif", "jpe", "jpeg", "jpg", "png"};
    int code = 1;
    // Codes start at 1 because storing 0 removes a key.
    for (const QString &e : extensions)
        map.Put(e, code++);
    TNEGenericIterator it(map);
    // The order follows the signed hash of the UTF-16 bytes, not insertion or alphabet. Changing
    // the hash function or the byte form of the keys would change this list.
    const std::vector<QString> expected = {"jpe", "dib", "jfif", "avi", "png", "jpg", "bmp", "jpeg"};
    EXPECT_EQ(keysInOrder(map, it), expected);
    EXPECT_EQ(map.Count(), 8);
}

TEST(StringMap, PutGetRemoveAndCase)
{
    struct Step {
        const char *key;
        int value; // 0 removes
        int count;  // Count() afterwards
    };
    // Steps run on the same map, so each count depends on the ones before. Zero cannot be stored,
    // since it means removal, and Get also returns 0 for an absent key.
    const Step steps[] = {
        {"avi", 1, 1},
        {"AVI", 2, 2},  // keys are case-sensitive
        {"avi", 3, 2},  // replaced, not added
        {"bmp", 0, 2},  // removing an absent key does nothing
        {"avi", 0, 1},  // removing a present key
        {"", 5, 2},     // the empty key is a key
        {"AVI", -7, 2}, // negative values are stored
    };
    TNEMap_StringToInteger map;
    std::map<QString, int> expected;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.key);
        map.Put(QString::fromLatin1(s.key), s.value);
        if (s.value == 0)
            expected.erase(s.key);
        else
            expected[s.key] = s.value;
        EXPECT_EQ(map.Count(), s.count);
        for (const auto &[k, v] : expected)
            EXPECT_EQ(map.Get(k), v);
    }
    EXPECT_EQ(map.Get("avi"), 0);
    EXPECT_EQ(map.Get("Avi"), 0);
}

// Two strings whose key bytes (UTF-16) have the same hash, 69FD7E73.
std::pair<QByteArray, QByteArray> collidingKeys()
{
    auto bytes = [](const char *text) {
        const QString s = QString::fromLatin1(text);
        // Copies the bytes, because the string they come from ends with this call. Six characters
        // give the 12 bytes used as length below.
        return QByteArray(reinterpret_cast<const char *>(s.constData()), s.size() * 2);
    };
    return {bytes("opnzba"), bytes("axfqzu")};
}

// Expects key 0 with each release: the hash map does not pass the hash to its handler, so a
// handler can rely only on the value.
struct ValueReleases {
    std::vector<void *> released;
    void release(int32_t key, void **value)
    {
        EXPECT_EQ(key, 0);
        released.push_back(*value);
    }
};

TEST(GenericHash, CollidingKeysShareAChain)
{
    const auto [first, second] = collidingKeys();
    // The rest of the test means nothing unless the two keys really collide, so this is a fatal
    // check.
    ASSERT_EQ(static_cast<uint32_t>(NEKeyHash(first.constData(), 12)), 0x69FD7E73u);
    ASSERT_EQ(static_cast<uint32_t>(NEKeyHash(second.constData(), 12)), 0x69FD7E73u);
    ValueReleases log;
    TNEGenericHash map(ReleaseMethod(&log, &ValueReleases::release));
    map.Put(first.constData(), 12, valueOf(1));
    map.Put(second.constData(), 12, valueOf(2));
    map.Put("zz", 2, valueOf(3));
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Get(first.constData(), 12), valueOf(1));
    EXPECT_EQ(map.Get(second.constData(), 12), valueOf(2));

    // Within a chain the newest key comes first, forwards and backwards.
    std::vector<void *> forward, backward;
    for (HashPosition p = map.First(); !p.AtEnd(); p = map.Next(p))
        forward.push_back(map.ValueAt(p));
    // Inserting at the front turns the backward walk around, so it must equal the forward one,
    // including the order inside the chain.
    for (HashPosition p = map.Last(); !p.AtEnd(); p = map.Prev(p))
        backward.insert(backward.begin(), map.ValueAt(p));
    EXPECT_EQ(forward, backward);
    ASSERT_EQ(forward.size(), 3u);
    const auto at = std::find(forward.begin(), forward.end(), valueOf(2));
    ASSERT_NE(at + 1, forward.end());
    // The second key was added later, so its value 2 comes directly before value 1 of the same
    // chain.
    EXPECT_EQ(*(at + 1), valueOf(1));

    // Replacing a chained key keeps the chain.
    map.Put(first.constData(), 12, valueOf(11));
    EXPECT_EQ(log.released, std::vector<void *>{valueOf(1)});
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Get(second.constData(), 12), valueOf(2));

    // Removing one leaves the other, whichever goes first.
    map.Put(second.constData(), 12, nullptr);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Get(second.constData(), 12), nullptr);
    EXPECT_EQ(map.Get(first.constData(), 12), valueOf(11));
    // Added again, the key returns to the front of the chain, which puts the other one at the end
    // for the next removal.
    map.Put(second.constData(), 12, valueOf(2));
    map.Put(first.constData(), 12, nullptr); // the older entry, at the end of the chain
    EXPECT_EQ(map.Get(second.constData(), 12), valueOf(2));
    EXPECT_EQ(map.Get(first.constData(), 12), nullptr);
    map.Put(second.constData(), 12, nullptr); // the chain's only entry
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Get("zz", 2), valueOf(3));
    // In order: 1 was replaced, 2 removed, 11 removed, and the newly added 2 removed. Value 3 is
    // still stored and so is missing here.
    EXPECT_EQ(log.released, (std::vector<void *>{valueOf(1), valueOf(2), valueOf(11), valueOf(2)}));
}

TEST(GenericHash, ReplacingReleasesOldValueOnce)
{
    ValueReleases log;
    TNEGenericHash map(ReleaseMethod(&log, &ValueReleases::release));
    map.Put("key", 3, valueOf(1));
    map.Put("key", 3, valueOf(2));
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(log.released, std::vector<void *>{valueOf(1)});
    EXPECT_EQ(map.Get("key", 3), valueOf(2));
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    // Clear releases only the current value; the one replaced earlier must not come up a second
    // time.
    EXPECT_EQ(log.released, (std::vector<void *>{valueOf(1), valueOf(2)}));
    EXPECT_EQ(map.Get("key", 3), nullptr);
}

// Holds a reference to the counter, which therefore has to outlive the object.
struct Tracked : Object {
    explicit Tracked(int &alive) : alive_(alive) { ++alive_; }
    ~Tracked() override { --alive_; }
    int &alive_;
};

// Release handler that makes a map the owner of its objects. It deletes through Object, whose
// virtual destructor reaches the real type.
struct ObjectFreer {
    int calls = 0;
    void release(int32_t, void **value)
    {
        ++calls;
        delete static_cast<Object *>(*value);
        *value = nullptr;
    }
};

TEST(StringMap, DestroyingFreesEveryObjectOnce)
{
    int alive = 0;
    ObjectFreer freer;
    {
        TNEMap_StringToObject map(ReleaseMethod(&freer, &ObjectFreer::release));
        for (int i = 0; i < 50; ++i)
            map.Put(QString::number(i), new Tracked(alive));
        map.Put("7", new Tracked(alive)); // replacement frees the old one
        map.Put("8", nullptr);            // removal frees
        // 51 objects were created; the replacement and the removal freed one each, leaving 49.
        EXPECT_EQ(alive, 49);
        EXPECT_EQ(freer.calls, 2);
    }
    EXPECT_EQ(alive, 0);
    // The 2 early releases and 49 at destruction make 51, one for each object created, so nothing
    // is freed twice or forgotten.
    EXPECT_EQ(freer.calls, 51);
}

TEST(StringMap, ObjectMapKeysAndValues)
{
    int alive = 0;
    Tracked a(alive), b(alive);
    // Built without a release handler, so the map does not own the two objects, which live on the
    // stack.
    TNEMap_StringToObject map;
    map.Put("a", &a);
    map.Put("b", &b);
    EXPECT_EQ(map.Get("a"), &a);
    EXPECT_EQ(map.Get("c"), nullptr);
    TNEGenericIterator it(map);
    std::map<QString, Object *> seen;
    for (it.First(); !it.Eof(); it.Next())
        seen[map.KeyAt(it)] = map.ValueAt(it);
    EXPECT_EQ(seen, (std::map<QString, Object *>{{"a", &a}, {"b", &b}}));
    EXPECT_EQ(map.KeyAt(it), QString()); // at the end
    EXPECT_EQ(map.ValueAt(it), nullptr);
}

TEST(StringMap, KeysAreUtf16CodeUnits)
{
    TNEMap_StringToInteger map;
    const QString key = QString::fromUtf8("é\xF0\x9F\x98\x80x"); // with a surrogate pair
    map.Put(key, 9);
    // e-acute, the surrogate pair of U+1F600, x: each code unit low byte first.
    const QByteArray bytes("\xE9\x00\x3D\xD8\x00\xDE\x78\x00", 8);
    // Calls the base class with raw bytes to get past the string version. Four code units make 8
    // bytes, and the number 9 is stored as a pointer-sized value.
    EXPECT_EQ(map.TNEGenericHash::Get(bytes.constData(), 8), valueOf(9));
    TNEGenericIterator it(map);
    it.First();
    EXPECT_EQ(map.KeyAt(it), key);
}

TEST(StringMap, EmptyMapIteration)
{
    TNEMap_StringToInteger map;
    TNEGenericIterator it(map);
    it.First();
    EXPECT_TRUE(it.Eof());
    // Reading at the end gives an empty key and 0, and no exception; only an iterator of another
    // map raises.
    EXPECT_EQ(map.KeyAt(it), QString());
    EXPECT_EQ(map.ValueAt(it), 0);
    it.Next(); // harmless at the end
    EXPECT_TRUE(it.Eof());
}

TEST(StringMap, ForeignIteratorIsRefused)
{
    TNEMap_StringToInteger ints, otherInts;
    TNEMap_StringToObject objects;
    ints.Put("a", 1);
    // Belongs to a map of the same type, so the refusal must rest on which map owns the iterator
    // and not on the map's type.
    TNEGenericIterator foreign(otherInts);
    TNEGenericIterator objectIt(ints);
    try {
        ints.KeyAt(foreign);
        FAIL() << "no exception";
    } catch (const ENEInvalidIteratorErr &e) {
        EXPECT_EQ(e.message(), "Invalid iterator error");
        EXPECT_EQ(e.report(), "ENEInvalidIteratorErr: Invalid iterator error");
    }
    EXPECT_THROW(ints.ValueAt(foreign), ENEInvalidIteratorErr);
    EXPECT_THROW(objects.KeyAt(objectIt), ENEInvalidIteratorErr);
    EXPECT_THROW(objects.ValueAt(objectIt), ENEInvalidIteratorErr);
}

TEST(GenericIterator, ResetByOwnerNotificationAndUnsubscribedOnDestruction)
{
    TNEMap_StringToInteger map;
    map.Put("a", 1);
    {
        TNEGenericIterator it(map);
        EXPECT_EQ(map.Observers().Count(), 1);
        it.First();
        EXPECT_FALSE(it.Eof());
        // Any notification from its map sends this iterator to the end, while the object iterator
        // keeps its place. A loop that changes the map has to start again with First.
        map.Observers().Notify();
        EXPECT_TRUE(it.Eof());
    }
    EXPECT_EQ(map.Observers().Count(), 0);
}

TEST(GenericHash, RandomOperationsMatchStdMap)
{
    std::mt19937 random(777);
    TNEMap_StringToInteger map;
    std::map<QString, int> expected;
    for (int step = 0; step < 3000; ++step) {
        // 300 possible keys over 3000 steps, so replacements and removals of present keys are
        // frequent.
        const QString key = QString::number(random() % 300, 36);
        const int value = random() % 4 == 0 ? 0 : static_cast<int>(random() % 1000) + 1;
        map.Put(key, value);
        if (value == 0)
            expected.erase(key);
        else
            expected[key] = value;
    }
    ASSERT_EQ(map.Count(), static_cast<int>(expected.size()));
    TNEGenericIterator it(map);
    std::map<QString, int> seen;
    int32_t lastHash = INT32_MIN;
    for (it.First(); !it.Eof(); it.Next()) {
        const QString key = map.KeyAt(it);
        const int32_t h = NEKeyHash(key.constData(), static_cast<int>(key.size() * 2));
        // Equal neighbours are allowed because colliding keys share one hash.
        EXPECT_GE(h, lastHash); // ascending signed hash
        lastHash = h;
        // The emplace fails for a key that is visited twice, so duplicates in the walk are caught
        // here and missing keys by the final comparison.
        EXPECT_TRUE(seen.emplace(key, map.ValueAt(it)).second);
    }
    EXPECT_EQ(seen, expected);
}

} // namespace
