// Releasing containers nested far deeper than the machine stack could recurse: every level is freed and
// nothing overflows.
#include <gtest/gtest.h>

#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"

namespace
{
constexpr uint32_t kDepth = 1000000;

// Each level holds the one below, alternating arrays and proper lists when p_mixed is set; the innermost
// holds the leaf, which shows by its retain count whether every level was freed.
ZVValueRef MakeNested(bool p_mixed, ZVStringRef p_leaf)
{
    ZVValueRef t_value = ZVValueRetain(p_leaf);
    for (uint32_t i = 0; i < kDepth; i++)
    {
        if (p_mixed && i % 2 == 1)
        {
            ZVProperListRef t_list = nullptr;
            EXPECT_TRUE(ZVProperListCreate(&t_value, 1, t_list));
            ZVValueRelease(t_value);
            t_value = t_list;
            continue;
        }
        ZVArrayRef t_array = nullptr;
        EXPECT_TRUE(ZVArrayCreateMutable(t_array));
        EXPECT_TRUE(ZVArrayStoreValueAtIndex(t_array, 1, t_value));
        ZVValueRelease(t_value);
        t_value = t_array;
    }
    return t_value;
}
} // namespace

TEST(DeepReleaseTest, ContainersNestedAMillionDeepAreReleasedWithoutRecursing)
{
    for (bool t_mixed : {false, true})
    {
        SCOPED_TRACE(t_mixed ? "arrays and proper lists" : "arrays");
        ZVStringRef t_leaf = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString("leaf", t_leaf));
        ZVValueRef t_nested = MakeNested(t_mixed, t_leaf);
        EXPECT_EQ(ZVValueGetRetainCount(t_leaf), 2u);
        ZVValueRelease(t_nested);
        EXPECT_EQ(ZVValueGetRetainCount(t_leaf), 1u);
        ZVValueRelease(t_leaf);
    }
}
