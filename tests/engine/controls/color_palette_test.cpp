// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "engine/controls/color_palette.h"
#include "engine/controls/control_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/stacks/stack_file.h"
#include "foundation/name.h"
#include "tests/engine/controls/control_record_fixture.h"

namespace
{
// Adds a placed, scripted palette to the record fixture, so one class serves both the mouse tests
// and the record tests. Tests that only compute geometry or counts build a bare ZVColorPalette on
// the stack instead.
class ColorPaletteTest : public ControlRecordTest
{
  protected:
    // Gives the palette an owner and a rectangle before attaching it to the first card, then a
    // script, and opens the stack last. The script appends the message name and button number to
    // gLog, so the order of messages can be read back as one string.
    ZVColorPalette *Placed(const ZVRectangle &p_rect)
    {
        AddCards(m_main, 1);
        ZVColorPalette *t_palette = static_cast<ZVColorPalette *>(ZVColorPaletteCreate());
        t_palette->SetOwner(CardAt(m_main, 0));
        t_palette->SetRect(p_rect);
        t_palette->Attach(0, false);
        ZVAutoRelease<ZVStringRef> t_script;
        EXPECT_TRUE(ZVStringCreateWithCString(
            "on mouseDown b\n  global gLog\n  put \"down \" & b & \",\" after gLog\nend mouseDown\n"
            "on mouseUp b\n  global gLog\n  put \"up \" & b & \",\" after gLog\nend mouseUp\n",
            t_script.Out()));
        t_palette->SetScriptText(t_script.Get());
        // The script flag goes on before ParseScript, after the text has been set.
        t_palette->SetFlag(kZVObjectFlagScript, true);
        t_palette->ParseScript(false, true);
        m_main->Open();
        // The log is emptied after the stack has opened, so a test reads just what its own clicks
        // add.
        ZVVariableLookupGlobalAndSet(ZVSTR("gLog"), kZVEmptyString);
        return t_palette;
    }
};
} // namespace

TEST_F(ColorPaletteTest, TheGridFollowsTheScreenDepth)
{
    struct Case
    {
        uint32_t depth, columns, rows;
    };
    // Columns times rows is two to the power of the depth up to 8: depth 4 gives 4 by 4 for 16
    // colours, depth 6 gives 8 by 8 for 64. Depth 32 stays at the 16 by 16 grid of depth 8.
    const Case kCases[] = {{1, 2, 1}, {2, 2, 2}, {4, 4, 4}, {6, 8, 8}, {8, 16, 16}, {32, 16, 16}};
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.depth);
        uint32_t t_columns = 0, t_rows = 0;
        ZVColorPaletteGetGrid(t_case.depth, t_columns, t_rows);
        EXPECT_EQ(t_columns, t_case.columns);
        EXPECT_EQ(t_rows, t_case.rows);
    }
}

TEST_F(ColorPaletteTest, CellsShareTheInnerWidthOutWithoutGaps)
{
    ZVColorPalette t_palette;
    t_palette.SetRect(ZVRectangle{0, 0, 104, 104});
    // Inside a border of 2 the grid is 100 wide: 16 cells of 6 or 7 pixels, edge to edge.
    int32_t t_right = 2;
    // 100 / 16 is 6.25, so equal cells cannot fill the width: four cells of 7 and twelve of 6 make
    // 28 + 72 = 100. Each cell must start where the one before it ended.
    for (uint32_t t_column = 0; t_column < 16; t_column++)
    {
        ZVRectangle t_cell = t_palette.CellRect(0, t_column);
        EXPECT_EQ(t_cell.x, t_right);
        EXPECT_TRUE(t_cell.width == 6 || t_cell.width == 7) << t_cell.width;
        t_right = t_cell.x + t_cell.width;
    }
    // The last cell ends at 2 + 100, where the right border begins.
    EXPECT_EQ(t_right, 102);
}

TEST_F(ColorPaletteTest, AClickSelectsTheColourOfTheCellUnderTheMouse)
{
    ZVColorPalette *t_palette = Placed(ZVRectangle{0, 0, 160, 160});
    // (1, 1) lies on the border, outside the grid, and still counts as the first cell, here black.
    // The position comes from MouseMove; MouseDown takes just the button.
    EXPECT_TRUE(t_palette->MouseMove(1, 1));
    EXPECT_TRUE(t_palette->MouseDown(1));
    EXPECT_EQ(t_palette->GetSelectedColor(), 0xFF000000u);
    EXPECT_TRUE(t_palette->MouseUp(1));
    // The last cell is the palette's light end.
    t_palette->MouseMove(159, 159);
    t_palette->MouseDown(1);
    EXPECT_EQ(t_palette->GetSelectedColor(), 0xFFFFFFFFu);
    // The release goes out wherever the mouse is.
    t_palette->MouseMove(500, 500);
    t_palette->MouseUp(1);
    EXPECT_EQ(Global("gLog"), "down 1,up 1,down 1,up 1,");
    // Cells are numbered row by row: the top right one is 15, and the bottom left one is 15 * 16 =
    // 240. Both points lie on the border and are drawn in to the nearest cell.
    EXPECT_EQ(t_palette->CellAt(159, 0), 15u);
    EXPECT_EQ(t_palette->CellAt(0, 159), 240u);
    // A copy starts with nothing selected.
    ZVColorPalette *t_copy = ZVColorPaletteCast(Keep(t_palette->Clone(false, 0, false)));
    ASSERT_NE(t_copy, nullptr);
    EXPECT_EQ(t_copy->GetSelectedColor(), 0u);
}

TEST_F(ColorPaletteTest, PalettesCountAsThemselvesAndAsControls)
{
    ZVColorPalette t_palette;
    uint32_t t_count = 0;
    // Count adds to the running total, so the three calls share one counter: one for the palette
    // type, one for the general control type and nothing for a scrollbar.
    t_palette.Count(kZVChunkTypeColorPalette, nullptr, t_count);
    t_palette.Count(kZVChunkTypeControl, nullptr, t_count);
    t_palette.Count(kZVChunkTypeScrollbar, nullptr, t_count);
    EXPECT_EQ(t_count, 2u);
}

TEST_F(ColorPaletteTest, TheRecordIsTheObjectPartAndThePropertySets)
{
    ZVColorPalette *t_prototype = Keep(static_cast<ZVColorPalette *>(ZVColorPaletteCreate()));
    t_prototype->SetOwner(m_main);
    t_prototype->SetNameFromCString("colours");
    // The text gives left, top, right and bottom, so the width is 90 - 10 = 80, which is checked
    // again after loading.
    ASSERT_EQ(Set(t_prototype, 264, "10,10,90,90"), 0u);
    // Nothing stands between the object part and the property sets, so a palette has no record
    // fields of its own. Saving the loaded palette must give back the same bytes.
    Bytes t_bytes = RecordBuilder()
                        .U8(kZVStackFileTagColorPalette)
                        .ObjectPart(t_prototype, 8100)
                        .PropertySets(t_prototype, 8100)
                        .Finish();
    ZVObject *t_read = LoadRecord(t_bytes, 8100);
    ASSERT_NE(ZVColorPaletteCast(t_read), nullptr);
    EXPECT_TRUE(t_read->HasName(ZVNAME("colours")));
    EXPECT_EQ(t_read->GetRect().width, 80);
    EXPECT_EQ(SaveRecord(t_read, 8100), t_bytes);
    // Cut short inside the object part: an error, not a palette.
    Bytes t_short(t_bytes.begin(), t_bytes.begin() + 6);
    // Six bytes are the tag and five bytes of the object part. With no object returned, the
    // fixture has nothing to keep or delete.
    EXPECT_EQ(LoadRecord(t_short, 8100, kZVIOStatusError), nullptr);
}
