/*
 * Tests the circular, doubly linked node list by giving each node a letter and reading the whole
 * ring back as a string. The links live inside the nodes, and a list is just a pointer to its
 * first node, which the operations take by reference when they may have to change it. Most tests
 * start from a fixture holding the ring abcde, change it, then compare both head and order. Nodes
 * on the stack that join the fixture's ring are taken out again before the test ends.
 */
#include "engine/objects/list_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Node : ZVListNode
{
    explicit Node(char p_tag) : tag(p_tag) {}
    char tag;
};

// The ring from p_start as its tags, checked to be circular both ways.
std::string Ring(ZVListNode *p_start)
{
    std::string t_tags;
    // A null head is an empty list and reads as an empty string.
    if (p_start == nullptr)
        return t_tags;
    ZVListNode *t_node = p_start;
    // The test comes last because the walk starts at the very node that ends it.
    do
    {
        EXPECT_EQ(t_node->Next()->Prev(), t_node) << "broken prev link after " << static_cast<Node *>(t_node)->tag;
        t_tags += static_cast<Node *>(t_node)->tag;
        t_node = t_node->Next();
        // The longest ring here has seven nodes, so passing 64 means the links loop without
        // reaching the start. Stopping turns an endless loop into a failure.
        if (t_tags.size() > 64)
        {
            ADD_FAILURE() << "ring does not come back to its start";
            break;
        }
    } while (t_node != p_start);
    return t_tags;
}

// Five nodes a..e appended in order to one list.
struct ListOfFive : ::testing::Test
{
    ListOfFive()
    {
        for (char c = 'a'; c <= 'e'; c++)
            nodes.push_back(new Node(c));
        for (Node *t_node : nodes)
            t_node->AppendTo(head);
    }
    // Nodes may still be linked when deleted, as each one takes itself out of its ring on
    // destruction.
    ~ListOfFive() override
    {
        for (Node *t_node : nodes)
            delete t_node;
    }
    // Finds a node by position, so it holds only while the vector is whole. Once b is erased,
    // n('c') would return d.
    Node *n(char c) { return nodes[c - 'a']; }
    std::vector<Node *> nodes;
    Node *head = nullptr;
};
} // namespace

TEST(ListNodeTest, NewAndCopiedNodesAreSelfLinked)
{
    Node a('a'), b('b');
    ZVListNode *t_head = nullptr;
    a.AppendTo(t_head);
    b.AppendTo(t_head);
    // The copy must not inherit the links, or it would point into a ring whose nodes do not point
    // back.
    Node t_copy(a);
    EXPECT_TRUE(t_copy.IsAlone());
    EXPECT_EQ(Ring(t_head), "ab");
    b.RemoveFrom(t_head);
    a.RemoveFrom(t_head);
}

TEST(ListNodeTest, AppendToEmptyListMakesTheNodeTheHeadWithoutTouchingItsLinks)
{
    Node a('a'), b('b');
    ZVListNode *t_other = nullptr;
    a.AppendTo(t_other);
    b.AppendTo(t_other);
    // a is not alone: appending to an empty list takes its ring as it is.
    Node *t_head = nullptr;
    a.AppendTo(t_head);
    EXPECT_EQ(t_head, &a);
    EXPECT_EQ(Ring(t_head), "ab");
    b.RemoveFrom(t_head);
    a.RemoveFrom(t_head);
}

TEST_F(ListOfFive, AppendKeepsOrderAndTheHeadIsTheFirst)
{
    EXPECT_EQ(head, n('a'));
    EXPECT_EQ(Ring(head), "abcde");
    // The tail is one step back from the head, so no walk is needed to reach it.
    EXPECT_EQ(head->Prev(), n('e'));
}

TEST_F(ListOfFive, RemoveFromTheHeadMovesTheHeadToTheSecond)
{
    ZVListNode *t_removed = n('a')->RemoveFrom(head);
    EXPECT_EQ(t_removed, n('a'));
    EXPECT_EQ(head, n('b'));
    EXPECT_EQ(Ring(head), "bcde");
    EXPECT_TRUE(n('a')->IsAlone());
}

TEST_F(ListOfFive, RemoveFromInTheMiddleLeavesTheHead)
{
    n('c')->RemoveFrom(head);
    EXPECT_EQ(head, n('a'));
    EXPECT_EQ(Ring(head), "abde");
    EXPECT_TRUE(n('c')->IsAlone());
}

TEST(ListNodeTest, RemoveFromTheOnlyNodeLeavesTheHeadNull)
{
    Node a('a');
    Node *t_head = nullptr;
    a.AppendTo(t_head);
    a.RemoveFrom(t_head);
    EXPECT_EQ(t_head, nullptr);
    EXPECT_TRUE(a.IsAlone());
}

TEST_F(ListOfFive, MoveToFrontOfTheHeadChangesNothing)
{
    n('a')->MoveToFront(head);
    EXPECT_EQ(head, n('a'));
    EXPECT_EQ(Ring(head), "abcde");
}

TEST_F(ListOfFive, MoveToFrontOfTheTailRotatesTheList)
{
    // The cyclic order stays the same; only the starting point moves from a to e.
    n('e')->MoveToFront(head);
    EXPECT_EQ(head, n('e'));
    EXPECT_EQ(Ring(head), "eabcd");
}

TEST_F(ListOfFive, MoveToFrontFromTheMiddleKeepsTheOthersInOrder)
{
    n('c')->MoveToFront(head);
    EXPECT_EQ(Ring(head), "cabde");
}

TEST_F(ListOfFive, MoveToFrontTakesANodeOutOfAnotherList)
{
    Node x('x'), y('y');
    Node *t_other = nullptr;
    x.AppendTo(t_other);
    y.AppendTo(t_other);
    // Only the destination head is passed, so t_other cannot be updated. It stays right because y
    // is not the first node there.
    y.MoveToFront(head);
    EXPECT_EQ(Ring(head), "yabcde");
    EXPECT_EQ(Ring(t_other), "x");
    y.RemoveFrom(head);
    x.RemoveFrom(t_other);
}

TEST_F(ListOfFive, InsertAtFrontSplicesAWholeRingBeforeTheHead)
{
    Node x('x'), y('y');
    Node *t_other = nullptr;
    x.AppendTo(t_other);
    y.AppendTo(t_other);
    x.InsertAtFront(head);
    EXPECT_EQ(head, &x);
    EXPECT_EQ(Ring(head), "xyabcde");
    x.RemoveFrom(head);
    y.RemoveFrom(head);
}

TEST_F(ListOfFive, InsertAfterPutsTheRingRightAfterTheNode)
{
    Node x('x'), y('y');
    Node *t_other = nullptr;
    x.AppendTo(t_other);
    y.AppendTo(t_other);
    // Called on the node already in the list, with the ring to insert as the argument. The ring
    // opens before x, so x and y land between b and c.
    n('b')->InsertAfter(&x);
    EXPECT_EQ(Ring(head), "abxycde");
    x.RemoveFrom(head);
    y.RemoveFrom(head);
    EXPECT_EQ(Ring(head), "abcde");
}

// The call in effect exchanges the predecessors of the two nodes: e, which came before a, now
// comes before d, and c comes before a. Doing it twice restores the first state.
TEST_F(ListOfFive, InsertBeforeWithinOneRingSplitsIt)
{
    // n lies three places after a: the ring splits into (a, b, c) and (d, e).
    n('a')->InsertBefore(n('d'));
    EXPECT_EQ(Ring(n('a')), "abc");
    EXPECT_EQ(Ring(n('d')), "de");
    // Splicing them again joins them back: d's ring goes in before a.
    n('a')->InsertBefore(n('d'));
    EXPECT_EQ(Ring(n('a')), "abcde");
}

TEST_F(ListOfFive, DestroyingANodeLeavesTheRestCircular)
{
    n('d')->RemoveFrom(head);
    n('e')->RemoveFrom(head);
    delete nodes[1];
    // Without this the fixture would delete b a second time.
    nodes.erase(nodes.begin() + 1);
    EXPECT_EQ(Ring(head), "ac");
}
