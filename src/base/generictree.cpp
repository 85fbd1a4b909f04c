// The red-black tree behind the hash map. Every missing child is the one sentinel Nil; the
// header's left child is the root and the root's parent is the header, so the root needs no
// special case in rotations and transplants.
#include "base/hashmap.h"
#include "base/simplelist.h"

#include <exception>
#include <memory>

namespace {

// Keeps one untyped value per signed 32-bit key in a balanced search tree and walks the keys in
// ascending order. Insert and Delete change the links first and then restore the colour rules
// through insertFixup and deleteFixup, which rebalance with the two rotations. A value leaving the
// tree goes to OnRelease, and its node is freed even when that action raises. Clear and a Put of
// null notify the observers before touching any node, so iterators can drop their positions in
// time.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kRed = 1;

} // namespace

TNEGenericTree::TNEGenericTree(ReleaseMethod onRelease)
    : OnRelease(onRelease), nil_(new Node{}), header_(new Node{})
{
    // Needed before any other use: the new nodes hold null links, while every walk ends by
    // comparing with nil_.
    resetSentinels();
}

TNEGenericTree::~TNEGenericTree()
{
    try {
        Clear();
    } catch (...) {
        // Every node is freed regardless; a release action's error cannot leave a destructor.
    }
    delete nil_;
    delete header_;
}

void TNEGenericTree::resetSentinels()
{
    *nil_ = Node{kBlack, 0, nil_, nil_, nil_, nullptr};
    *header_ = Node{kBlack, 0, nil_, nil_, nil_, nullptr};
}

TNEGenericTree::Node *TNEGenericTree::Find(int32_t key) const
{
    Node *x = header_->Left;
    while (x != nil_) {
        if (key == x->Key)
            return x;
        x = key < x->Key ? x->Left : x->Right;
    }
    return nullptr;
}

void *TNEGenericTree::Lookup(int32_t key) const
{
    Node *node = Find(key);
    return node != nullptr ? node->Value : nullptr;
}

void TNEGenericTree::Put(int32_t key, void *value)
{
    if (value != nullptr) {
        Insert(key, value);
        return;
    }
    // Listeners run before the lookup, so Find sees the tree as they leave it. They are told even
    // when the key turns out to be absent.
    Observers().Notify();
    Delete(Find(key));
}

void TNEGenericTree::Insert(int32_t key, void *value)
{
    Node *parent = header_;
    Node *x = header_->Left;
    while (x != nil_) {
        if (key == x->Key) {
            struct Store { // stores the new value also when the release action raises
                Node *node;
                void *value;
                ~Store() { node->Value = value; }
            } store{x, value};
            // The slot still holds the old value during this call; whatever the action writes
            // there is overwritten when store goes out of scope.
            if (OnRelease)
                OnRelease(x->Key, &x->Value);
            return;
        }
        parent = x;
        x = key < x->Key ? x->Left : x->Right;
    }
    // A red node leaves the number of blacks on every path unchanged, so the only rule it can
    // break is that a red node has no red parent.
    Node *z = new Node{kRed, key, nil_, parent, nil_, value};
    // The header's key 0 is no real key, so it must not be compared: key 5 in an empty tree would
    // otherwise land on the header's right.
    if (parent == header_ || key < parent->Key)
        parent->Left = z;
    else
        parent->Right = z;
    insertFixup(z);
    // Recolouring in the fix-up can leave the root red, and a first node starts red. Blackening
    // the root adds one black to every path alike.
    header_->Left->Color = kBlack;
    ++count_;
}

void TNEGenericTree::rotateLeft(Node *x)
{
    Node *y = x->Right;
    x->Right = y->Left;
    // The sentinel is shared, so a rotation leaves its Parent alone.
    if (y->Left != nil_)
        y->Left->Parent = x;
    y->Parent = x->Parent;
    // For the root this branch is taken and updates header_->Left, which makes y the new root.
    if (x == x->Parent->Left)
        x->Parent->Left = y;
    else
        x->Parent->Right = y;
    y->Left = x;
    x->Parent = y;
}

void TNEGenericTree::rotateRight(Node *x)
{
    Node *y = x->Left;
    x->Left = y->Right;
    if (y->Right != nil_)
        y->Right->Parent = x;
    y->Parent = x->Parent;
    if (x == x->Parent->Right)
        x->Parent->Right = y;
    else
        x->Parent->Left = y;
    y->Right = x;
    x->Parent = y;
}

// On entry z is red and the only possible fault is a red parent. Inserting 1, 2, 3 puts red 3
// under red 2 under black 1: the uncle is Nil, so 2 turns black, 1 turns red, and rotating 1 left
// makes 2 the root.
void TNEGenericTree::insertFixup(Node *z)
{
    // The header is black, so the loop stops below the root.
    while (z->Parent->Color == kRed) {
        Node *p = z->Parent;
        // A red parent cannot be the root, so g is a real node and not the header.
        Node *g = p->Parent;
        if (p == g->Left) {
            Node *uncle = g->Right;
            // Moving g's black down to both children keeps the path counts, but the now red g may
            // clash with its own parent, so the check resumes two levels higher.
            if (uncle->Color == kRed) {
                p->Color = uncle->Color = kBlack;
                g->Color = kRed;
                z = g;
                continue;
            }
            if (z == p->Right) {
                z = p;
                rotateLeft(z);
                p = z->Parent;
            }
            p->Color = kBlack;
            g->Color = kRed;
            rotateRight(g);
        } else {
            Node *uncle = g->Left;
            if (uncle->Color == kRed) {
                p->Color = uncle->Color = kBlack;
                g->Color = kRed;
                z = g;
                continue;
            }
            if (z == p->Left) {
                z = p;
                rotateRight(z);
                p = z->Parent;
            }
            p->Color = kBlack;
            g->Color = kRed;
            rotateLeft(g);
        }
    }
}

namespace {

// Puts v where u was (v may be the sentinel, whose parent is then set, as the fix-up needs).
void transplant(TNEGenericTree::Node *u, TNEGenericTree::Node *v)
{
    // Only the link from above and v's Parent change; u keeps its own links, so Delete can still
    // read z's children afterwards.
    if (u == u->Parent->Left)
        u->Parent->Left = v;
    else
        u->Parent->Right = v;
    v->Parent = u->Parent;
}

} // namespace

void TNEGenericTree::Delete(Node *z)
{
    if (z == nullptr || z == nil_ || z == header_)
        return;
    Node *x;
    // Tracks the colour that disappears from the tree's structure, while x is the node that moves
    // into the gap.
    uint8_t unlinkedColor = z->Color;
    if (z->Left == nil_) {
        x = z->Right;
        transplant(z, z->Right);
    } else if (z->Right == nil_) {
        x = z->Left;
        transplant(z, z->Left);
    } else {
        // With two children, the smallest node of the right subtree replaces z. The node itself is
        // relinked rather than its contents copied, so pointers to it stay valid.
        Node *y = z->Right;
        while (y->Left != nil_)
            y = y->Left;
        unlinkedColor = y->Color;
        x = y->Right;
        if (y->Parent == z) {
            // Looks redundant but matters when x is the sentinel, because deleteFixup finds its
            // starting place through x->Parent.
            x->Parent = y;
        } else {
            transplant(y, y->Right);
            y->Right = z->Right;
            y->Right->Parent = y;
        }
        transplant(z, y);
        y->Left = z->Left;
        y->Left->Parent = y;
        // Taking over z's colour keeps the counts here unchanged, so a black can be missing only
        // where y stood.
        y->Color = z->Color;
    }
    if (unlinkedColor == kBlack)
        deleteFixup(x);
    nil_->Parent = nil_;
    --count_;
    // The node is already unlinked and uncounted when the action runs, yet stays allocated until
    // it returns, so the value's address remains usable.
    std::unique_ptr<Node> freed(z); // freed also when the release action raises
    if (OnRelease)
        OnRelease(z->Key, &z->Value);
}

// Paths through x are one black short. Each round either repairs this near x or passes the
// shortage to the parent, until x is red or the root.
void TNEGenericTree::deleteFixup(Node *x)
{
    while (x != header_->Left && x->Color == kBlack) {
        Node *p = x->Parent;
        if (x == p->Left) {
            Node *w = p->Right;
            // A red sibling has black children, so after this rotation the new sibling is black
            // and the cases below apply.
            if (w->Color == kRed) {
                w->Color = kBlack;
                p->Color = kRed;
                rotateLeft(p);
                w = p->Right;
            }
            // Reddening w makes both sides equally short, so the shortage moves up to p. If p is
            // red, the loop ends and the last line blackens it.
            if (w->Left->Color == kBlack && w->Right->Color == kBlack) {
                w->Color = kRed;
                x = p;
                continue;
            }
            // Only the child of w nearer to x is red; this rotation moves the red to the far side,
            // where the final step needs it.
            if (w->Right->Color == kBlack) {
                w->Left->Color = kBlack;
                w->Color = kRed;
                rotateRight(w);
                w = p->Right;
            }
            // The rotation gives x's side the missing black, and w inherits p's colour so nothing
            // changes for the nodes above.
            w->Color = p->Color;
            p->Color = kBlack;
            w->Right->Color = kBlack;
            rotateLeft(p);
        } else {
            Node *w = p->Left;
            if (w->Color == kRed) {
                w->Color = kBlack;
                p->Color = kRed;
                rotateRight(p);
                w = p->Left;
            }
            if (w->Right->Color == kBlack && w->Left->Color == kBlack) {
                w->Color = kRed;
                x = p;
                continue;
            }
            if (w->Left->Color == kBlack) {
                w->Right->Color = kBlack;
                w->Color = kRed;
                rotateLeft(w);
                w = p->Left;
            }
            w->Color = p->Color;
            p->Color = kBlack;
            w->Left->Color = kBlack;
            rotateRight(p);
        }
        // Ends the loop, as the repair is complete, and lets the last line keep the root black.
        x = header_->Left;
    }
    x->Color = kBlack;
}

void TNEGenericTree::Clear()
{
    Observers().Notify();
    std::exception_ptr failure;
    TNESimpleStack stack;
    if (header_->Left != nil_)
        stack.Push(header_->Left);
    while (stack.Count() > 0) {
        // Children are stacked before their parent is freed, since its links are gone afterwards.
        // The explicit stack also avoids recursion.
        Node *node = static_cast<Node *>(stack.Pop());
        if (node->Left != nil_)
            stack.Push(node->Left);
        if (node->Right != nil_)
            stack.Push(node->Right);
        try {
            if (OnRelease)
                OnRelease(node->Key, &node->Value);
        } catch (...) {
            // Keep freeing the other nodes; the first error passes on afterwards.
            if (!failure)
                failure = std::current_exception();
        }
        delete node;
    }
    count_ = 0;
    // Done before the rethrow, so a caller that catches the error finds an empty, usable tree.
    resetSentinels();
    if (failure)
        std::rethrow_exception(failure);
}

TNEGenericTree::Node *TNEGenericTree::Successor(Node *node) const
{
    if (node->Right != nil_) {
        node = node->Right;
        while (node->Left != nil_)
            node = node->Left;
        return node;
    }
    // Without a right subtree, climbs until it leaves a left subtree. With root 2 over 1 and 3,
    // the successor of 1 is 2, while 3 climbs to the header and gives Nil.
    Node *y = node->Parent;
    while (y != header_ && node == y->Right) {
        node = y;
        y = y->Parent;
    }
    return y == header_ ? nil_ : y;
}

TNEGenericTree::Node *TNEGenericTree::Predecessor(Node *node) const
{
    if (node->Left != nil_) {
        node = node->Left;
        while (node->Right != nil_)
            node = node->Right;
        return node;
    }
    Node *y = node->Parent;
    // The root is the header's left child and would count as one more left step, so the header
    // test ends the climb.
    while (y != header_ && node == y->Left) {
        node = y;
        y = y->Parent;
    }
    return y == header_ ? nil_ : y;
}

TNEGenericTree::Node *TNEGenericTree::leftmost() const
{
    Node *x = header_->Left;
    if (x == nil_)
        return nullptr;
    while (x->Left != nil_)
        x = x->Left;
    return x;
}

TNEGenericTree::Node *TNEGenericTree::rightmost() const
{
    Node *x = header_->Left;
    if (x == nil_)
        return nullptr;
    while (x->Right != nil_)
        x = x->Right;
    return x;
}

namespace {

HashPosition nodePosition(TNEGenericTree::Node *node, const TNEGenericTree::Node *nil)
{
    // Accepts both end marks: null from leftmost and rightmost on an empty tree, and Nil from
    // Successor and Predecessor.
    return node == nullptr || node == nil ? HashPosition() : HashPosition{node, nullptr};
}

} // namespace

HashPosition TNEGenericTree::First() const
{
    return nodePosition(leftmost(), nil_);
}

HashPosition TNEGenericTree::Last() const
{
    return nodePosition(rightmost(), nil_);
}

HashPosition TNEGenericTree::Next(const HashPosition &position) const
{
    // Stepping from the end stays at the end; it does not wrap round to the first node.
    if (position.AtEnd())
        return {};
    return nodePosition(Successor(static_cast<Node *>(position.Node)), nil_);
}

HashPosition TNEGenericTree::Prev(const HashPosition &position) const
{
    if (position.AtEnd())
        return {};
    return nodePosition(Predecessor(static_cast<Node *>(position.Node)), nil_);
}
