// The colour palette control: its record, the grid of cells, the click that selects a colour.
#include "engine/controls/color_palette.h"
#include "engine/controls/control_kinds.h"

#include <new>

#include "engine/objects/custom_properties.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/name_constants.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/stack.h"

namespace
{
// The mouse handlers act on these two tools; under any other, a press with the main button is
// undone and refused.
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolPointer = 16;

// The plain screen is a true-colour display.
constexpr uint32_t kScreenDepth = 32;
// Equals the 16 x 16 cells of the grid at kScreenDepth, so each cell index from 0 to 255 has its
// own entry.
constexpr uint32_t kPaletteSize = 256;

// An object without a valid stack counts as being under the browse tool, so a press on it still
// selects a colour.
uint32_t ToolOf(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}
} // namespace

const ZVPropertyTable kZVColorPalettePropertyTable = {&kZVControlPropertyTable, 0, nullptr};

// Both callers here pass kScreenDepth, 32, which takes the default case and gives 16 x 16.
void ZVColorPaletteGetGrid(uint32_t p_depth, uint32_t &r_columns, uint32_t &r_rows)
{
    switch (p_depth)
    {
    case 1:
        r_columns = 2, r_rows = 1;
        break;
    case 2:
        r_columns = 2, r_rows = 2;
        break;
    case 4:
        r_columns = 4, r_rows = 4;
        break;
    case 6:
        r_columns = 8, r_rows = 8;
        break;
    default:
        r_columns = 16, r_rows = 16;
        break;
    }
}

// The screen's palette is the one a single colour number picks (entries 1 to 256, from white down to
// black); the cells show it darkest first, so that the first cell is black.
uint32_t ZVColorPaletteGetScreenColor(uint32_t p_index)
{
    // Index 0 gives entry 256 and index 255 gives entry 1. A larger index also gives 1, which
    // keeps the unsigned subtraction from reaching 0 or wrapping.
    uint32_t t_entry = p_index < kPaletteSize ? kPaletteSize - p_index : 1;
    ZVAutoRelease<ZVStringRef> t_text;
    ZVColor t_color{0, 0, 0};
    if (!ZVStringFormat(t_text.Out(), "%u", t_entry) || !ZVScreen::ParseColor(t_text.Get(), t_color))
        return 0xFF000000u;
    // Keeps the high byte of each component, so 0xFFFF becomes 0xFF. The top byte is always 0xFF,
    // so a chosen black is 0xFF000000 and stays distinct from 0, which means no selection.
    return 0xFF000000u | (uint32_t(t_color.red >> 8) << 16) | (uint32_t(t_color.green >> 8) << 8) |
           uint32_t(t_color.blue >> 8);
}

ZVColorPalette::ZVColorPalette(const ZVColorPalette &p_source) : ZVControl(p_source) {}

// The part number is ignored, as nothing here is stored per card. Each step runs only if the one
// before succeeded, and the first failure is returned.
ZVIOStatus ZVColorPalette::Save(ZVStreamRef p_stream, uint32_t, bool p_force_extended, uint32_t p_version)
{
    ZVIOStatus t_status = ZVIOWriteUInt8(p_stream, kZVStackFileTagColorPalette);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVObjectSave(this, p_stream, false, p_force_extended, p_version);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVObjectSavePropertySetRecords(this, p_stream, p_version);
    return t_status;
}

// Reads in the order Save writes, but without the leading tag byte, which must already have been
// consumed.
ZVIOStatus ZVColorPalette::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZVIOStatus t_status = ZVObjectLoad(this, p_stream, p_version);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
    return t_status;
}

uint32_t ZVColorPalette::CellAt(int32_t p_x, int32_t p_y) const
{
    uint32_t t_columns, t_rows;
    ZVColorPaletteGetGrid(kScreenDepth, t_columns, t_rows);
    // An empty rectangle would make the divisions below divide by zero.
    if (m_rect.width == 0 || m_rect.height == 0)
        return 0;
    // A point outside the rectangle (a press that slid off) takes the nearest cell.
    int32_t t_dx = p_x - m_rect.x, t_dy = p_y - m_rect.y;
    // Stopping at width - 1 keeps the column inside the grid: with width 160 and 16 columns, an
    // offset of 200 becomes 159, and 159 * 16 / 160 is 15.
    t_dx = t_dx < 0 ? 0 : t_dx >= m_rect.width ? m_rect.width - 1 : t_dx;
    t_dy = t_dy < 0 ? 0 : t_dy >= m_rect.height ? m_rect.height - 1 : t_dy;
    uint32_t t_row = uint32_t(t_dy) * t_rows / m_rect.height;
    uint32_t t_column = uint32_t(t_dx) * t_columns / m_rect.width;
    return t_columns * t_row + t_column;
}

ZVRectangle ZVColorPalette::CellRect(uint32_t p_row, uint32_t p_column) const
{
    uint32_t t_columns, t_rows;
    ZVColorPaletteGetGrid(kScreenDepth, t_columns, t_rows);
    int32_t t_inset = m_border_width;
    int32_t t_left = m_rect.x + t_inset, t_top = m_rect.y + t_inset;
    int32_t W = m_rect.width - 2 * t_inset, H = m_rect.height - 2 * t_inset;
    // A border wider than half the control leaves no room; cells then get zero size instead of a
    // negative one that would wrap in the unsigned fields.
    if (W < 0)
        W = 0;
    if (H < 0)
        H = 0;
    // Integer division spreads the remainder over the cells.
    int32_t t_cell_top = t_top + int32_t(p_row) * H / int32_t(t_rows);
    // Uses the formula that gives the next row its top, so neighbours share an edge with no gap or
    // overlap. With H 100 and 16 rows, row 2 spans 12 to 18 and row 3 spans 18 to 25.
    int32_t t_cell_bottom = t_top + int32_t(p_row + 1) * H / int32_t(t_rows);
    int32_t t_cell_left = t_left + int32_t(p_column) * W / int32_t(t_columns);
    int32_t t_cell_right = t_left + int32_t(p_column + 1) * W / int32_t(t_columns);
    return ZVRectangle{int16_t(t_cell_left), int16_t(t_cell_top), uint16_t(t_cell_right - t_cell_left),
                       uint16_t(t_cell_bottom - t_cell_top)};
}

bool ZVColorPalette::MouseMove(int32_t p_x, int32_t p_y)
{
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return false;
    // While the control is being moved or resized, the base class handles the whole movement.
    if (GetState(kZVControlStateMoving | kZVControlStateResizing))
        return ZVControl::MouseMove(p_x, p_y);
    // MouseDown gets no coordinates and picks its cell from this point, so it is stored before the
    // test for being inside.
    m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
    // Outside the rectangle the control still claims the mouse while a press is held.
    if (!ZVU_point_in_rect(m_rect, p_x, p_y))
        return GetState(kZVControlStatePressed);
    uint32_t t_tool = ToolOf(this);
    return t_tool == kToolBrowse || t_tool == kToolPointer;
}

bool ZVColorPalette::MouseDown(uint32_t p_button)
{
    if (GetState(kZVControlStatePressed))
        return false;
    // Set before the tool is looked at, because MouseUp ignores a release without it.
    SetState(kZVControlStatePressed, true);
    // These buttons only send their message, whatever the tool, and leave the selected colour
    // alone.
    if (p_button == 2 || p_button == 3)
    {
        MessageWithNumber(kZVNameMouseDown, p_button);
        return true;
    }
    switch (ToolOf(this))
    {
    case kToolBrowse:
        // The selection changes before mouseDown is sent, so it is already in place when the
        // message goes out.
        m_selected = ZVColorPaletteGetScreenColor(CellAt(m_last_mouse.x, m_last_mouse.y));
        Redraw();
        MessageWithNumber(kZVNameMouseDown, 1);
        return true;
    case kToolPointer:
        MouseDownWithTool(true);
        return true;
    default:
        // Takes back the state set above; otherwise the next press would be refused as a repeat.
        SetState(kZVControlStatePressed, false);
        return false;
    }
}

bool ZVColorPalette::MouseUp(uint32_t p_button)
{
    if (!GetState(kZVControlStatePressed))
        return false;
    // Cleared before any message or drag end, and for every tool, so no path leaves the control
    // pressed.
    SetState(kZVControlStatePressed, false);
    if (p_button == 2 || p_button == 3)
    {
        MessageWithNumber(kZVNameMouseUp, p_button);
        return true;
    }
    // The tool is read afresh, so a tool changed since the press decides how the release is
    // handled.
    switch (ToolOf(this))
    {
    case kToolBrowse:
        // Wherever the mouse is: the colour was chosen on the press.
        MessageWithNumber(kZVNameMouseUp, 1);
        return true;
    case kToolPointer:
        EndMouseDrag(true, false);
        return true;
    default:
        return false;
    }
}

// Returns null when allocation fails. The placement and invisible arguments matter only when
// attaching.
ZVControl *ZVColorPalette::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    ZVColorPalette *t_copy = new (std::nothrow) ZVColorPalette(*this);
    if (t_copy != nullptr && p_attach)
        t_copy->Attach(p_placement, p_invisible);
    return t_copy;
}

// Counts itself before comparing with p_stop, so the object stopped at is included in the total.
bool ZVColorPalette::Count(uint32_t p_type, ZVObject *p_stop, uint32_t &x_counter)
{
    if (p_type == kZVChunkTypeColorPalette || p_type == kZVControlAnyType)
        x_counter += 1;
    return p_stop == this;
}

// The static_cast relies on both checks: an object with this type number but another property
// table gives null.
ZVColorPalette *ZVColorPaletteCast(ZVObject *p_object)
{
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeColorPalette ||
        p_object->GetPropertyTable() != &kZVColorPalettePropertyTable)
        return nullptr;
    return static_cast<ZVColorPalette *>(p_object);
}

ZVControl *ZVColorPaletteCreate()
{
    return new (std::nothrow) ZVColorPalette();
}
