// The engine's constant names.
#include <gtest/gtest.h>

#include "engine/stacks/name_constants.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

TEST(NameConstantTableTest, EveryRowBecomesANameThatComparesCaselessly)
{
    ASSERT_TRUE(ZVNameConstantTableCreate());
    EXPECT_EQ(kZVNameConstantCount, 315u);
    for (uint32_t i = 0; i < kZVNameConstantCount; i++)
    {
        ZVNameRef t_name = ZVNameConstantTableGetName(i);
        ASSERT_NE(t_name, nullptr) << i;
        EXPECT_TRUE(ZVStringIsEqualToCString(ZVNameGetString(t_name), ZVNameConstantTableGetText(i),
                                             kZVStringOptionExact))
            << i;
    }
    EXPECT_TRUE(ZVNameIsEqualToCaseless(kZVNameMouseUp, ZVNAME("MOUSEUP")));
    EXPECT_TRUE(ZVStringIsEqualToCString(ZVNameGetString(kZVNameStyleDefault), "(Default)", kZVStringOptionExact));
    // The first and last rows, 0 and 314 of 315, pin both ends of the table, so a row added or
    // dropped shows up here as well as in the count.
    EXPECT_STREQ(ZVNameConstantTableGetText(0), "msg");
    EXPECT_STREQ(ZVNameConstantTableGetText(314), "(System)");
    ZVNameConstantTableRelease();
    // Releasing the table also sets the constants back to null, so they may be used only between
    // create and release.
    EXPECT_EQ(kZVNameMouseUp, nullptr);
}

TEST(NameConstantTableTest, ReleasingAndCreatingAgainLeavesNoExtraReferences)
{
    // Equal text gives the same name object, so the probe sees the table's reference come and go:
    // one more while the table exists, none after. The second create and release would expose a
    // reference lost in either cycle.
    ZVNameRef t_probe;
    ASSERT_TRUE(ZVNameCreate(ZVSTR("shutDownRequest"), t_probe));
    uint32_t t_before = ZVValueGetRetainCount(t_probe);
    ASSERT_TRUE(ZVNameConstantTableCreate());
    EXPECT_EQ(kZVNameShutDownRequest, t_probe);
    EXPECT_EQ(ZVValueGetRetainCount(t_probe), t_before + 1);
    ZVNameConstantTableRelease();
    ASSERT_TRUE(ZVNameConstantTableCreate());
    ZVNameConstantTableRelease();
    EXPECT_EQ(ZVValueGetRetainCount(t_probe), t_before);
    ZVValueRelease(t_probe);
}
