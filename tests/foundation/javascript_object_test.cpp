/*
 * Checks values that stand for JavaScript objects by number: equality and hash depend on the
 * number alone, and a release function runs when the last reference goes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/javascript_object.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
// Filled by Remember, a plain function with no context argument, so the log has to be global and
// is cleared before use.
std::vector<int32_t> s_released;

void Remember(int32_t p_id)
{
    s_released.push_back(p_id);
}
} // namespace

TEST(JSObjectTest, ReferencesToOneObjectAreEqualAndHashAlikeWhateverTheirReleaseFunctions)
{
    ZVCustomValueRef t_first = nullptr, t_second = nullptr, t_other = nullptr;
    ASSERT_TRUE(ZVJSObjectCreate(7, Remember, t_first));
    ASSERT_TRUE(ZVJSObjectCreate(7, nullptr, t_second));
    ASSERT_TRUE(ZVJSObjectCreate(8, Remember, t_other));
    EXPECT_TRUE(ZVValueIsEqualTo(t_first, t_second));
    EXPECT_EQ(ZVValueHash(t_first), ZVValueHash(t_second));
    EXPECT_FALSE(ZVValueIsEqualTo(t_first, t_other));
    EXPECT_EQ(ZVJSObjectGetID(t_other), 8);
    ZVStringRef t_description = nullptr;
    ASSERT_TRUE(ZVValueCopyDescription(t_other, t_description));
    EXPECT_TRUE(ZVStringIsEqualTo(t_description, ZVSTR("<javascript object 8>"), kZVStringOptionExact));
    ZVValueRelease(t_description);

    // The release function hears of its object once, when the last reference goes; none is called for a
    // reference without one.
    s_released.clear();
    ZVValueRef t_copy = nullptr;
    // The copy adds a reference, so releasing t_first alone must not report object 7 yet.
    ASSERT_TRUE(ZVValueCopy(t_first, t_copy));
    ZVValueRelease(t_first);
    EXPECT_TRUE(s_released.empty());
    ZVValueRelease(t_copy);
    ZVValueRelease(t_second);
    ZVValueRelease(t_other);
    // 7 appears once although two references used that number, since t_second had no function to
    // call.
    EXPECT_EQ(s_released, (std::vector<int32_t>{7, 8}));
}
