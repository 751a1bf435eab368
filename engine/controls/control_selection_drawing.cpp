// The selection decorations of controls: the dashed marquee and eight round handles of a selected
// control, the children of a group before the group, and a graphic's edit handles after it.
#include "engine/controls/control.h"
#include "engine/controls/control_drawing.h"
#include "engine/controls/graphic.h"
#include "engine/controls/graphic_edit_tool.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"

// Centres the handles on the corners and edge middles, row by row from the top left, leaving out
// the centre. For a rectangle of 100 by 50 at 10,20 and size 7, the columns start at 7, 56 and 107
// and the rows at 17, 41 and 67.
void ZVControlComputeHandleRects(const ZVRectangle &p_rect, uint16_t p_size, ZVRectangle r_handles[8])
{
    int32_t d = p_size / 2;
    // Halves rounded toward minus infinity, as the arithmetic shift gives.
    int32_t X[3] = {p_rect.x - d, p_rect.x + ((int32_t(p_rect.width) - p_size) >> 1), p_rect.x + p_rect.width - d};
    int32_t Y[3] = {p_rect.y - d, p_rect.y + ((int32_t(p_rect.height) - p_size) >> 1), p_rect.y + p_rect.height - d};
    uint32_t n = 0;
    for (uint32_t i = 0; i < 3; i++)
        for (uint32_t j = 0; j < 3; j++)
            if (i != 1 || j != 1)
                r_handles[n++] = {int16_t(X[j]), int16_t(Y[i]), p_size, p_size};
}

namespace
{

// Quality goes back to 0 at the end, but opacity, function and foreground stay as set here, so
// later drawing must set its own.
void DrawOwnSelection(ZVControl *p_control, ZVContext *p_context)
{
    if (!p_control->GetState(kZVObjectStateSelected) || g_engine.hide_selection_handles)
        return;
    p_context->SetOpacity(255);
    p_context->SetQuality(1);
    p_context->SetFunction(kZVInkSrcCopy);
    ZVRectangle t_rect = p_control->GetRect();
    // Drawn before the handles, so that they lie over the dashes.
    ZVObjectDrawMarquee(p_control, p_context, t_rect);
    ZVRectangle t_handles[8];
    ZVControlComputeHandleRects(t_rect, g_engine.selection_handle_size, t_handles);
    bool t_locked = p_control->GetFlag(kZVObjectFlagLockLocation);
    if (t_locked)
        p_context->SetFillStyle(kZVFillStippled, nullptr, 0, 0);
    p_context->SetForeground(g_engine.selection_handle_color);
    for (const ZVRectangle &t_handle : t_handles)
        p_context->FillArc(t_handle, 0, 360, false);
    // Stippled handles mark a locked location; without this reset, what is drawn next would be
    // stippled too.
    if (t_locked)
        p_context->SetFillStyle(kZVFillSolid, nullptr, 0, 0);
    p_context->SetQuality(0);
}

} // namespace

void ZVControlDrawSelection(ZVControl *p_control, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    if (p_control == nullptr || !p_control->IsOpen())
        return;
    if (ZVGroup *t_group = ZVGroupCast(p_control))
    {
        ZVControl *t_head = t_group->GetControlsHead();
        ZVControl *t_child = t_head;
        if (t_child != nullptr)
            do
            {
                // Skipping a hidden child that is a group skips everything inside it as well.
                if (t_child->IsOpen() && (t_child->GetFlag(kZVObjectFlagVisible) || t_child->GetShowInvisibles()))
                    ZVControlDrawSelection(t_child, p_context, p_dirty);
                // The children form a ring, so the walk ends on meeting the head again.
                t_child = static_cast<ZVControl *>(t_child->Next());
            } while (t_child != t_head);
    }
    DrawOwnSelection(p_control, p_context);
    // Edit handles depend only on there being an edit tool, not on the selected state or
    // hide_selection_handles.
    if (ZVGraphic *t_graphic = ZVGraphicCast(p_control))
        if (t_graphic->GetEditTool() != nullptr)
            t_graphic->GetEditTool()->DrawHandles(p_context);
}
