// The colour palette control (type 58, "colorPalette"): the screen's palette as a grid of colour cells,
// which remembers the colour last clicked. Its stack-file record is tag 17, the object part and the custom
// property sets; the selected colour is not saved.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/objects/object_kind.h"

// The control's properties and none of its own.
extern const ZVPropertyTable kZVColorPalettePropertyTable;

class ZVColorPalette : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeColorPalette, "colorPalette", &kZVColorPalettePropertyTable, &ZVObjectVisitor::OnControl)

  public:
    ZVColorPalette() = default;
    // The copy has no colour selected.
    ZVColorPalette(const ZVColorPalette &p_source);

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;

    bool MouseMove(int32_t p_x, int32_t p_y) override;
    // A click with the browse tool selects the colour of the cell under the mouse.
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;
    bool Count(uint32_t p_type, ZVObject *p_stop, uint32_t &x_counter) override;

    // 0xFFRRGGBB, 0 when none is selected.
    uint32_t GetSelectedColor() const { return m_selected; }
    // The cell under a point of the control's rectangle (row-major), kept within the grid.
    uint32_t CellAt(int32_t p_x, int32_t p_y) const;
    // The cell's rectangle in the grid drawn inside the border.
    ZVRectangle CellRect(uint32_t p_row, uint32_t p_column) const;

  private:
    uint32_t m_selected = 0;
};

// The grid for the screen's depth: 1 bit 2 x 1, 2 bits 2 x 2, 4 bits 4 x 4, 6 bits 8 x 8, else 16 x 16.
void ZVColorPaletteGetGrid(uint32_t p_depth, uint32_t &r_columns, uint32_t &r_rows);
// Entry k of the screen's palette as 0xFFRRGGBB.
uint32_t ZVColorPaletteGetScreenColor(uint32_t p_index);
ZVColorPalette *ZVColorPaletteCast(ZVObject *p_object);
