// The text-range rows: the table the lookups halve over, and which row a chunk property reaches.

#include <gtest/gtest.h>

#include "engine/controls/control.h"
#include "engine/text/text_range_table.h"

namespace
{
// Checks the text-range property table in two steps. The first test walks all rows for what
// lookups and callers rely on: the order, a getter in each row, and one of two chunk kinds. The
// second asks for single rows by id, effective form, array form and kind, and compares what comes
// back. Lookups depend on the order, so a failure in the first test can explain failures in the
// second.
TEST(TextRangeTableTest, RowsAreSortedReadableAndOfTextKinds)
{
    const ZVPropertyTable *t_table = &kZVFieldTextRangePropertyTable;
    EXPECT_TRUE(ZVPropertyTableIsSorted(t_table));
    // The parent is compared by address: it has to be the control table itself.
    EXPECT_EQ(t_table->parent, &kZVControlPropertyTable);
    for (uint32_t i = 0; i < t_table->count; i++)
    {
        const ZVPropertyInfo &t_row = t_table->rows[i];
        EXPECT_NE(t_row.getter, nullptr) << t_row.id;
        EXPECT_TRUE(t_row.chunk_kind == kZVPropertyChunkKindTextRange || t_row.chunk_kind == kZVPropertyChunkKindParagraph)
            << t_row.id;
        // Effective rows are read-only.
        if (t_row.effective)
        {
            EXPECT_EQ(t_row.setter, nullptr) << t_row.id;
        }
    }
}

TEST(TextRangeTableTest, LookupsFindTheRowOfTheAskedKindAndForm)
{
    const ZVPropertyTable *t_table = &kZVFieldTextRangePropertyTable;
    struct
    {
        uint32_t id;
        bool effective;
        bool array;
        uint32_t kind;
        bool found;
        // Looked at only when a row is found, so it is false in the cases that expect none.
        bool writable;
    } const kCases[] = {
        {298, false, false, kZVPropertyChunkKindParagraph, false, false}, // no paragraph row for textFont
        {298, false, false, kZVPropertyChunkKindTextRange, true, true},
        {298, true, false, kZVPropertyChunkKindTextRange, true, false},
        {297, false, false, kZVPropertyChunkKindParagraph, true, true},   // textAlign
        {297, false, false, kZVPropertyChunkKindTextRange, false, false},
        {595, false, false, kZVPropertyChunkKindParagraph, true, true},   // metadata of lines
        {595, false, false, kZVPropertyChunkKindTextRange, true, true},   // metadata of runs
        {595, true, false, kZVPropertyChunkKindTextRange, true, true},    // no effective form: the one row
        {661, false, true, kZVPropertyChunkKindTextRange, true, true},    // textStyle[key]
        {661, true, true, kZVPropertyChunkKindTextRange, true, false},
        {578, false, false, kZVPropertyChunkKindTextRange, true, false},  // plainText is read-only
        {563, false, false, kZVPropertyChunkKindTextRange, true, false},  // formattedRect
    };
    for (const auto &t_case : kCases)
    {
        // The id alone does not name a row. For 298 the plain form is writable and the effective
        // one read-only, while asking for the paragraph kind finds nothing.
        const ZVPropertyInfo *t_row = ZVPropertyTableFind(t_table, t_case.id, t_case.effective, t_case.array, t_case.kind);
        // Stops at the first case whose presence is wrong; mismatches in the checks below let the
        // remaining cases run.
        ASSERT_EQ(t_row != nullptr, t_case.found) << t_case.id << " kind " << t_case.kind;
        if (t_row != nullptr)
        {
            // An id such as 595 has a row for each kind, so finding some row is not enough: it
            // must be of the kind asked for.
            EXPECT_EQ(t_row->chunk_kind, t_case.kind) << t_case.id;
            EXPECT_EQ(t_row->setter != nullptr, t_case.writable) << t_case.id;
        }
    }
}
} // namespace
