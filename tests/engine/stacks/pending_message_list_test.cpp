// The pending-message array: inserting, removing and moving entries at indices.
#include <gtest/gtest.h>

#include "engine/runtime/pending_message_list.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// Makes an entry with an empty object handle and no parameters. The id is what the tests use to
// follow an entry through moves.
ZVPendingMessage Entry(const char *p_name, double p_due, uint32_t p_id)
{
    return ZVPendingMessage{ZVObjectHandle(), ZVNAME(p_name), p_due, nullptr, p_id};
}

// Lists the ids in array order, so one comparison checks both the order and the count.
std::vector<uint32_t> Ids(const ZVPendingMessageList &p_list)
{
    std::vector<uint32_t> t_ids;
    for (uint32_t i = 0; i < p_list.Count(); i++)
        t_ids.push_back(p_list[i].id);
    return t_ids;
}

} // namespace

TEST(PendingMessageListTest, InsertingAtAnIndexShiftsTheRestAndAtTheCountAppends)
{
    ZVPendingMessageList t_list;
    ASSERT_TRUE(t_list.InsertAt(0, Entry("a", 1, 1)));
    ASSERT_TRUE(t_list.InsertAt(1, Entry("c", 3, 3)));
    ASSERT_TRUE(t_list.InsertAt(1, Entry("b", 2, 2)));
    ASSERT_TRUE(t_list.InsertAt(t_list.Count(), Entry("d", 4, 4)));
    // The third insert went to index 1 and pushed 3 up to index 2; the fourth used the count as
    // its index and so was appended.
    EXPECT_EQ(Ids(t_list), (std::vector<uint32_t>{1, 2, 3, 4}));
    // The array grows one slot at a time.
    EXPECT_EQ(t_list.Capacity(), 4u);
    EXPECT_TRUE(ZVNameIsEqualToCaseless(t_list[2].name, ZVNAME("C")));
}

TEST(PendingMessageListTest, RemovingTheOnlyEntryKeepsTheArray)
{
    ZVPendingMessageList t_list;
    ASSERT_TRUE(t_list.InsertAt(0, Entry("only", 1, 7)));
    t_list.RemoveAt(0, true);
    EXPECT_EQ(t_list.Count(), 0u);
    EXPECT_EQ(t_list.Capacity(), 1u);
    ASSERT_TRUE(t_list.InsertAt(0, Entry("again", 1, 8)));
    // Still one slot: the emptied array was kept, and the second insert reused it instead of
    // growing.
    EXPECT_EQ(t_list.Capacity(), 1u);
}

TEST(PendingMessageListTest, MovingAnEntryLaterRetimesItAndClosesTheGap)
{
    ZVPendingMessageList t_list;
    for (uint32_t i = 0; i < 3; i++)
        ASSERT_TRUE(t_list.InsertAt(i, Entry("m", i, i)));
    // The destination index comes first, then the source. Taking out id 0 leaves 1, 2, and the
    // entry then lands at index 2, so the destination is its final position once the gap has
    // closed.
    t_list.Move(2, 0, 9.5);
    EXPECT_EQ(Ids(t_list), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_DOUBLE_EQ(t_list[2].due, 9.5);
}

TEST(PendingMessageListTest, TheListHoldsItsOwnReferenceToEachName)
{
    ZVNameRef t_name;
    ASSERT_TRUE(ZVNameCreate(ZVSTR("pendingListOwnName"), t_name));
    // Counts are compared with this starting value, because others may hold references to the name
    // as well.
    uint32_t t_before = ZVValueGetRetainCount(t_name);
    {
        ZVPendingMessageList t_list;
        ASSERT_TRUE(t_list.InsertAt(0, ZVPendingMessage{ZVObjectHandle(), t_name, 1, nullptr, 1}));
        ASSERT_TRUE(t_list.InsertAt(0, ZVPendingMessage{ZVObjectHandle(), t_name, 0, nullptr, 2}));
        EXPECT_EQ(ZVValueGetRetainCount(t_name), t_before + 2);
        // A move carries the entry's reference along. Taking another would leak the name, and
        // dropping one would free it too early.
        t_list.Move(1, 0, 5);
        EXPECT_EQ(ZVValueGetRetainCount(t_name), t_before + 2);
    }
    // The inner scope has destroyed the list, which must give back both references and leave the
    // test's own.
    EXPECT_EQ(ZVValueGetRetainCount(t_name), t_before);
    ZVValueRelease(t_name);
}
