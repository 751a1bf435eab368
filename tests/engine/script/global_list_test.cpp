/*
 * Checks that ZVGlobalListAdd keeps a growing array of pointers to global variables without
 * duplicates, and that it stops at the largest count 16 bits can hold.
 */
#include "engine/script/global_list.h"

#include <gtest/gtest.h>

#include "engine/script/variable.h"
#include "foundation/memory.h"
#include "foundation/name.h"

namespace
{

TEST(GlobalListTest, HoldsEachGlobalOnceWhateverItsCase)
{
    ZVVariable **t_globals = nullptr;
    uint16_t t_count = 0;
    ASSERT_TRUE(ZVGlobalListAdd(t_globals, t_count, ZVNAME("gListFirst")));
    ASSERT_TRUE(ZVGlobalListAdd(t_globals, t_count, ZVNAME("GLISTFIRST")));
    ASSERT_TRUE(ZVGlobalListAdd(t_globals, t_count, ZVNAME("gListSecond")));
    ASSERT_EQ(t_count, 2u);
    ZVVariable *t_first = nullptr;
    ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME("gListFirst"), t_first));
    EXPECT_EQ(t_globals[0], t_first);
    EXPECT_NE(t_globals[1], t_first);
    // Only the array is freed; the variables it points to belong to the engine's globals and stay.
    ZVMemoryDeleteArray(t_globals);
}

// The count is 16 bits: a full list refuses one more global instead of wrapping its count to 0 and writing
// past what it holds.
TEST(GlobalListTest, AFullListRefusesAnotherGlobal)
{
    ZVVariable *t_held = nullptr;
    ASSERT_TRUE(ZVVariableLookupGlobal(ZVNAME("gListHeld"), t_held));
    ZVVariable **t_globals = nullptr;
    uint32_t t_capacity = 0;
    ASSERT_TRUE(ZVMemoryResizeArray(0xFFFFu, t_globals, t_capacity));
    // Each slot must hold a real variable, because an add compares the new global with those
    // already held.
    for (uint32_t i = 0; i < t_capacity; i++)
        t_globals[i] = t_held;
    uint16_t t_count = 0xFFFF;

    // A global already in the list needs no new slot, so even a full list accepts it.
    EXPECT_TRUE(ZVGlobalListAdd(t_globals, t_count, ZVNAME("gListHeld")));
    EXPECT_FALSE(ZVGlobalListAdd(t_globals, t_count, ZVNAME("gListOneTooMany")));
    EXPECT_EQ(t_count, 0xFFFFu);
    ZVMemoryDeleteArray(t_globals);
}

} // namespace
