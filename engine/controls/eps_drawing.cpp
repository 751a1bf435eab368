// The EPS control's placeholder: PostScript is not rendered, so the control shows its background, an
// outline while it is moved or resized, its border and its focus border.
#include "engine/controls/control_drawing.h"
#include "engine/controls/eps.h"
#include "engine/objects/object_appearance.h"

void ZVEPS::Draw(ZVContext *p_context, const ZVRectangle &, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_rect = GetRect();
    if (GetFlag(kZVObjectFlagOpaque))
    {
        ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
        p_context->FillRect(t_rect, false);
    }
    // While it is dragged or resized (pressed) the outline shows where it goes.
    if (GetState(kZVControlStatePressed))
    {
        ZVObjectSetForeground(this, p_context, kZVObjectColorFore, false);
        p_context->DrawRect(t_rect, true);
    }
    ZVControlDrawFrame(this, p_context, t_rect, false);
    ZVControlDrawFocusBorder(this, p_context, t_rect);
    ZVControlDrawEnd(this, p_context, p_isolated);
}
