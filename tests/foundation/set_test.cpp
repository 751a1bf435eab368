// Index sets: limb layout, equality that ignores trailing zero limbs, the set algebra, iteration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/set.h"
#include "foundation/set_private.h"
#include "foundation/string.h"
#include "tests/foundation/set_members.h"

namespace
{
// The caller owns the set returned, which is immutable. An empty list passes a count of 0.
ZVSetRef Set(std::vector<uint32_t> p_indices)
{
    ZVSetRef t_set = nullptr;
    EXPECT_TRUE(ZVSetCreateWithIndices(p_indices.data(), uint32_t(p_indices.size()), t_set));
    return t_set;
}

// Indices are included one at a time, so the set has to grow as higher ones arrive. The tests use
// it where a set is changed in place.
ZVSetRef MutableSet(std::vector<uint32_t> p_indices)
{
    ZVSetRef t_set = nullptr;
    EXPECT_TRUE(ZVSetCreateMutable(t_set));
    for (uint32_t t_index : p_indices)
        EXPECT_TRUE(ZVSetIncludeIndex(t_set, t_index));
    return t_set;
}

// Copies the text out before t_text releases the string on return, and gives "<failed>" where
// there is no description.
std::string Describe(ZVValueRef p_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVValueCopyDescription(p_value, t_text.Out()))
        return "<failed>";
    return ZVStringGetCString(t_text);
}

TEST(SetTest, IndicesAreBitsOfThirtyTwoBitLimbs)
{
    // Index i is bit i % 32 of limb i / 32. So 0 and 31 give 0x00000001 and 0x80000000 in limb 0,
    // and 32 is bit 0 of limb 1. The second 31 sets a bit already set.
    ZVAutoRelease<ZVSetRef> t_set(Set({0, 31, 32, 31}));
    ASSERT_EQ(t_set.Get()->limb_count, 2u);
    EXPECT_EQ(t_set.Get()->limbs[0], 0x80000001u);
    EXPECT_EQ(t_set.Get()->limbs[1], 0x00000001u);
    EXPECT_EQ(Describe(t_set), "{0,31,32}");
    EXPECT_FALSE(ZVSetIsMutable(t_set));

    ZVAutoRelease<ZVSetRef> t_none(Set({}));
    // No indices give the shared empty set itself, compared here by reference.
    EXPECT_EQ(t_none.Get(), kZVEmptySet);
    EXPECT_EQ(Describe(t_none), "{}");
}

TEST(SetTest, TrailingZeroLimbsChangeNeitherEqualityNorHash)
{
    uint32_t *t_limbs;
    // The buffer comes from ZVMemoryAllocate because the set takes it over below; the test does
    // not free it.
    ASSERT_TRUE(ZVMemoryAllocate(2 * sizeof(uint32_t), t_limbs));
    // Bit 1 of limb 0 is index 1, and the zero limb covers 32 to 63 with no members, so this set
    // must equal the singleton of 1.
    t_limbs[0] = 0x2;
    t_limbs[1] = 0;
    ZVAutoRelease<ZVSetRef> t_padded;
    ASSERT_TRUE(ZVSetCreateWithLimbsAndRelease(t_limbs, 2, t_padded.Out()));
    ZVAutoRelease<ZVSetRef> t_plain;
    ASSERT_TRUE(ZVSetCreateSingleton(1, t_plain.Out()));
    EXPECT_TRUE(ZVValueIsEqualTo(t_padded, t_plain));
    EXPECT_EQ(ZVValueHash(t_padded), ZVValueHash(t_plain));

    // Emptied limbs likewise: a set whose members were all removed equals the empty set.
    ZVAutoRelease<ZVSetRef> t_emptied(MutableSet({70}));
    // Index 70 is bit 6 of limb 2. Once it is cleared no member is left, whatever limbs the set
    // still keeps.
    ASSERT_TRUE(ZVSetExcludeIndex(t_emptied, 70));
    EXPECT_TRUE(ZVSetIsEmpty(t_emptied));
    EXPECT_TRUE(ZVValueIsEqualTo(t_emptied, kZVEmptySet));
    EXPECT_EQ(ZVValueHash(t_emptied), ZVValueHash(kZVEmptySet));
}

TEST(SetTest, IterationGivesMembersInOrderAndMovesPastEach)
{
    ZVAutoRelease<ZVSetRef> t_set(Set({70, 3}));
    uint32_t t_position = 0, t_index = 0;
    // The position is the lowest index still to be looked at: starting from 0 the call finds 3 and
    // leaves 4, then finds 70 and leaves 71. The order is ascending, though 70 was listed first.
    ASSERT_TRUE(ZVSetIterate(t_set, t_position, t_index));
    EXPECT_EQ(t_index, 3u);
    EXPECT_EQ(t_position, 4u);
    ASSERT_TRUE(ZVSetIterate(t_set, t_position, t_index));
    EXPECT_EQ(t_index, 70u);
    EXPECT_EQ(t_position, 71u);
    EXPECT_FALSE(ZVSetIterate(t_set, t_position, t_index));

    // The position is all the state there is, so iteration can be resumed from any index set by
    // hand.
    t_position = 4;
    ASSERT_TRUE(ZVSetIterate(t_set, t_position, t_index));
    EXPECT_EQ(t_index, 70u);
}

TEST(SetTest, AlgebraFollowsTheLimbCountRules)
{
    ZVAutoRelease<ZVSetRef> t_long(MutableSet({1, 40, 90}));
    ZVAutoRelease<ZVSetRef> t_short(Set({1, 2}));
    ASSERT_EQ(t_long.Get()->limb_count, 3u);
    // Index 90 lies in limb 2, so t_long starts with three limbs. Nothing past the one limb of
    // t_short can survive, so the result shrinks to one.
    ASSERT_TRUE(ZVSetIntersect(t_long, t_short));
    EXPECT_EQ(t_long.Get()->limb_count, 1u);
    EXPECT_EQ(Members(t_long), std::vector<uint32_t>({1}));

    ZVAutoRelease<ZVSetRef> t_union(MutableSet({5}));
    ZVAutoRelease<ZVSetRef> t_wide(Set({5, 100}));
    // Index 100 is in limb 3, so the target must grow from one limb to four. The union with the
    // shorter set that follows must leave the upper limbs alone.
    ASSERT_TRUE(ZVSetUnion(t_union, t_wide));
    ASSERT_TRUE(ZVSetUnion(t_union, t_short));
    EXPECT_EQ(Members(t_union), std::vector<uint32_t>({1, 2, 5, 100}));
    ASSERT_TRUE(ZVSetDifference(t_union, t_short));
    EXPECT_EQ(Members(t_union), std::vector<uint32_t>({5, 100}));
    // Target and operand are the same set here, so the operand changes while it is being read; the
    // result must still be empty.
    ASSERT_TRUE(ZVSetDifference(t_union, t_union));
    EXPECT_TRUE(ZVSetIsEmpty(t_union));

    ZVAutoRelease<ZVSetRef> t_all(Set({1, 2, 64})), t_part(Set({2, 64})), t_apart(Set({3, 65}));
    EXPECT_TRUE(ZVSetContains(t_all, t_part));
    EXPECT_FALSE(ZVSetContains(t_part, t_all));
    EXPECT_TRUE(ZVSetContains(t_part, kZVEmptySet));
    EXPECT_TRUE(ZVSetIntersects(t_all, t_part));
    // 3 and 65 fall in the same limbs as 2 and 64 but on different bits, so sharing limbs does not
    // count as intersecting.
    EXPECT_FALSE(ZVSetIntersects(t_all, t_apart));
    EXPECT_TRUE(ZVSetContainsIndex(t_all, 64));
    // This index would be in limb 3125, far past the end of the set, and is answered with false.
    EXPECT_FALSE(ZVSetContainsIndex(t_all, 100000));
}

TEST(SetTest, ChangingAnImmutableSetFailsWithoutAnError)
{
    ZVAutoRelease<ZVSetRef> t_set(Set({1}));
    EXPECT_FALSE(ZVSetIncludeIndex(t_set, 2));
    EXPECT_FALSE(ZVSetExcludeIndex(t_set, 1));
    // A union with itself would change nothing, yet it is refused: what counts is whether the set
    // is mutable, not what the result would be.
    EXPECT_FALSE(ZVSetUnion(t_set, t_set));
    EXPECT_FALSE(ZVSetIntersect(t_set, kZVEmptySet));
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(Members(t_set), std::vector<uint32_t>({1}));
}

TEST(SetTest, CopiesAreIndependentOfTheMutableSource)
{
    ZVAutoRelease<ZVSetRef> t_set(MutableSet({4}));
    ZVAutoRelease<ZVSetRef> t_copy;
    ASSERT_TRUE(ZVSetCopy(t_set, t_copy.Out()));
    EXPECT_FALSE(ZVSetIsMutable(t_copy));
    ZVAutoRelease<ZVSetRef> t_mutable_copy;
    ASSERT_TRUE(ZVSetMutableCopy(t_copy, t_mutable_copy.Out()));
    EXPECT_NE(t_mutable_copy.Get(), t_copy.Get());
    // Each mutable set is changed in its own way after the copies were made, so any limbs shared
    // between the three would show up in the member lists.
    ASSERT_TRUE(ZVSetIncludeIndex(t_set, 5));
    ASSERT_TRUE(ZVSetIncludeIndex(t_mutable_copy, 6));
    EXPECT_EQ(Members(t_copy), std::vector<uint32_t>({4}));
    EXPECT_EQ(Members(t_set), std::vector<uint32_t>({4, 5}));
    EXPECT_EQ(Members(t_mutable_copy), std::vector<uint32_t>({4, 6}));

    // The only reference changes kind in place, both ways.
    ZVSetRef t_frozen = nullptr;
    // Take hands t_set's reference to the call, so it is the only one and t_set has nothing left
    // to release.
    ASSERT_TRUE(ZVSetCopyAndRelease(t_set.Take(), t_frozen));
    EXPECT_FALSE(ZVSetIsMutable(t_frozen));
    ZVSetRef t_thawed = nullptr;
    ASSERT_TRUE(ZVSetMutableCopyAndRelease(t_frozen, t_thawed));
    EXPECT_EQ(t_thawed, t_frozen);
    EXPECT_TRUE(ZVSetIsMutable(t_thawed));
    ZVValueRelease(t_thawed);

    // A shared set is copied, and the other holder keeps the original.
    ZVValueRetain(t_copy.Get());
    ZVAutoRelease<ZVSetRef> t_separate;
    // The retain gave the set a second reference. This call uses up one and has to build a new
    // set, while t_copy keeps the other and its set stays immutable.
    ASSERT_TRUE(ZVSetMutableCopyAndRelease(t_copy, t_separate.Out()));
    EXPECT_NE(t_separate.Get(), t_copy.Get());
    EXPECT_FALSE(ZVSetIsMutable(t_copy));
}
} // namespace
