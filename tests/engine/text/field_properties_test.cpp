#include <gtest/gtest.h>

#include "engine/controls/control.h"
#include "engine/objects/property_table.h"
#include "engine/text/field.h"
#include "engine/text/text_range_table.h"

TEST(FieldPropertiesTest, TheTableIsSortedAndWithItsTextRangeRowsHoldsEveryFieldRow)
{
    EXPECT_TRUE(ZVPropertyTableIsSorted(&kZVFieldPropertyTable));
    // 54 rows of the field object, then the 81 rows of text ranges and paragraphs, then the control's.
    EXPECT_EQ(kZVFieldPropertyTable.count, 54u);
    ASSERT_EQ(kZVFieldPropertyTable.parent, &kZVFieldTextRangePropertyTable);
    EXPECT_EQ(kZVFieldPropertyTable.count + kZVFieldTextRangePropertyTable.count, 135u);
    EXPECT_EQ(kZVFieldTextRangePropertyTable.parent, &kZVControlPropertyTable);
    for (uint32_t i = 0; i < kZVFieldPropertyTable.count; i++)
        EXPECT_EQ(kZVFieldPropertyTable.rows[i].chunk_kind, uint32_t(kZVPropertyChunkKindObject));
    // The effective textAlign is read-only; the plain one is optional and settable.
    const ZVPropertyInfo *t_plain = ZVPropertyTableFind(&kZVFieldPropertyTable, 297, false, false, 0);
    const ZVPropertyInfo *t_effective = ZVPropertyTableFind(&kZVFieldPropertyTable, 297, true, false, 0);
    ASSERT_NE(t_plain, nullptr);
    ASSERT_NE(t_effective, nullptr);
    EXPECT_NE(t_plain->setter, nullptr);
    EXPECT_EQ(t_effective->setter, nullptr);
    ZVField t_field;
    EXPECT_EQ(t_field.GetPropertyTable(), &kZVFieldPropertyTable);
    EXPECT_EQ(ZVFieldCast(&t_field), &t_field);
}
