// The colour palette: a grid of the screen palette's colours (darkest first) inside the border, the
// selected colour's cell outlined.
#include "engine/controls/color_palette.h"
#include "engine/controls/control_drawing.h"
#include "engine/objects/object_appearance.h"

void ZVColorPalette::Draw(ZVContext *p_context, const ZVRectangle &, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    uint32_t t_columns, t_rows;
    // A full-colour screen: the grid of 16 by 16.
    ZVColorPaletteGetGrid(32, t_columns, t_rows);
    for (uint32_t t_row = 0; t_row < t_rows; t_row++)
        for (uint32_t t_column = 0; t_column < t_columns; t_column++)
        {
            uint32_t t_color = ZVColorPaletteGetScreenColor(t_row * t_columns + t_column);
            p_context->SetForeground({uint16_t(((t_color >> 16) & 0xFF) * 257), uint16_t(((t_color >> 8) & 0xFF) * 257),
                                      uint16_t((t_color & 0xFF) * 257)});
            ZVRectangle t_cell = CellRect(t_row, t_column);
            p_context->FillRect(t_cell, false);
            if (m_selected != 0 && t_color == m_selected)
            {
                p_context->SetForeground({0xFFFF, 0xFFFF, 0xFFFF});
                p_context->DrawRect(t_cell, true);
            }
        }
    ZVControlDrawFrame(this, p_context, GetRect(), true);
    ZVControlDrawFocusBorder(this, p_context, GetRect());
    ZVControlDrawEnd(this, p_context, p_isolated);
}
