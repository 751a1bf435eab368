// The image's presses: under the browse tool (and for the other buttons) the scripts hear them as of any
// control; under the pointer and image tools button 1 edits the control (selecting, moving, resizing,
// drawing a new image out).
#include "engine/media/image.h"
#include "engine/media/image_magnifier.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"

#include "engine/objects/engine_utilities.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"

namespace
{

// The tool decides where a press goes. Browse, help, image and pointer moves go to ZVControl.
// Paint tools work through the mutable rep, which gets the pointer from MouseMove, starts on
// MouseDown and finishes on MouseUp.
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolHelp = 10;
constexpr uint32_t kToolImage = 11;
constexpr uint32_t kToolPointer = 16;

uint32_t ToolOfImage(ZVObject *p_image)
{
    ZVObjectHandle t_stack = p_image->GetStack();
    // An image without a valid stack counts as under the browse tool, so its presses never edit
    // pixels.
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

bool IsObjectTool(uint32_t p_tool)
{
    return p_tool == kToolImage || p_tool == kToolPointer;
}

// The tools whose presses edit the image's pixels.
bool IsPaintTool(uint32_t p_tool)
{
    // The lasso is not in this list, so MouseDown refuses its button 1 press, while MouseMove
    // names it separately and still reports its moves.
    switch (p_tool)
    {
    case kZVPaintToolBrush:
    case kZVPaintToolBucket:
    case kZVPaintToolCurve:
    case kZVPaintToolEraser:
    case kZVPaintToolLine:
    case kZVPaintToolOval:
    case kZVPaintToolPencil:
    case kZVPaintToolPolygon:
    case kZVPaintToolRectangle:
    case kZVPaintToolRegularPolygon:
    case kZVPaintToolRoundRect:
    case kZVPaintToolSelect:
    case kZVPaintToolSpray:
        return true;
    default:
        return false;
    }
}

ZVMutableImageRep *EditedRep(ZVImage *p_image)
{
    // The cast holds only while the image is being edited, so that is tested first. Otherwise the
    // result is null, which callers must expect.
    return p_image->IsEditing() ? static_cast<ZVMutableImageRep *>(p_image->GetRep()) : nullptr;
}

} // namespace

bool ZVImage::MouseMove(int32_t p_x, int32_t p_y)
{
    uint32_t t_tool = ToolOfImage(this);
    if (t_tool == kToolBrowse || t_tool == kToolHelp || IsObjectTool(t_tool))
        return ZVControl::MouseMove(p_x, p_y);
    if ((!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()))
        return false;
    // Kept in card coordinates because MouseDown and MouseUp receive only a button and take the
    // position from here.
    m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
    // A frame drag takes the move before the rep sees it, so moving the region does not paint.
    if (GetState(kZVImageStateMagnifierDrag))
    {
        ZVImageMagnifierFrameDragTo(this, p_x, p_y);
        return true;
    }
    // The rep is asked before the rectangle test below, so a stroke goes on when the pointer
    // leaves the image.
    if (ZVMutableImageRep *t_rep = EditedRep(this); t_rep != nullptr && t_rep->MouseMove(p_x, p_y))
        return true;
    if (!IsPaintTool(t_tool) && t_tool != kZVPaintToolLasso)
        return false;
    if (GetFlag(kZVImageFlagFileReference) || !ZVU_point_in_rect(m_rect, p_x, p_y))
        return false;
    MessageWithTwoNumbers(kZVNameMouseMove, p_x, p_y);
    return true;
}

bool ZVImage::MouseDown(uint32_t p_button)
{
    // One press at a time: while a button is held, a second one is refused until MouseUp clears
    // the state.
    if (GetState(kZVControlStatePressed))
        return false;
    if (GetState(kZVObjectStateGrab))
        return ZVControl::MouseDown(p_button);
    uint32_t t_tool = ToolOfImage(this);
    // Button 2 passes under every tool. A refusal here comes before the pressed state is set, so
    // the matching release is refused as well.
    if (p_button != 2 && t_tool != kToolBrowse && t_tool != kToolHelp && !IsObjectTool(t_tool) &&
        !IsPaintTool(t_tool))
        return false;
    SetState(kZVControlStatePressed, true);
    if (p_button == 2)
        MessageWithNumber(kZVNameMouseDown, p_button);
    else if (IsPaintTool(t_tool) && ZVImageMagnifierBeginFrameDrag(this, m_last_mouse.x, m_last_mouse.y))
    {
        // The press is on the magnifier's frame, which follows the pointer until the release.
    }
    else if ((t_tool == kZVPaintToolBrush || t_tool == kZVPaintToolEraser || t_tool == kZVPaintToolPencil ||
              t_tool == kZVPaintToolSpray) &&
             (ZVEngineGetMouseState().modifiers & kZVModifierControl) != 0)
    {
        // A control-click with a drawing tool opens the magnifier there, or closes it.
        if (GetState(kZVImageStateMagnify))
            ZVImageCloseMagnifier(this, true);
        else
            ZVImageOpenMagnifier(this, ZVPoint{int16_t(m_last_mouse.x - m_rect.x), int16_t(m_last_mouse.y - m_rect.y)});
    }
    else if (IsPaintTool(t_tool))
    {
        // An image showing a file is not painted on: the press does nothing.
        if (BeginEditing())
        {
            ZVMutableImageRep *t_rep = EditedRep(this);
            // The rep starts its action at the last point it was told, so it needs the position
            // before the press. This move also ends a selection left over from the select tool.
            t_rep->MouseMove(m_last_mouse.x, m_last_mouse.y);
            t_rep->MouseDown(p_button);
        }
    }
    else if (p_button == 1 && IsObjectTool(t_tool))
    {
        // The rep maps points through a copy of the image's rectangle, so edits are committed
        // before the control can be moved or resized.
        CommitEditing();
        MouseDownWithTool(true);
    }
    else if (t_tool != kToolHelp)
        MessageWithNumber(kZVNameMouseDown, p_button);
    return true;
}

bool ZVImage::MouseUp(uint32_t p_button)
{
    if (!GetState(kZVControlStatePressed))
        return false;
    if (GetState(kZVObjectStateGrab))
        return ZVControl::MouseUp(p_button);
    SetState(kZVControlStatePressed, false);
    // Judged by the last recorded move: a release outside the rectangle is reported as
    // mouseRelease, one inside as mouseUp.
    bool t_outside = !ZVU_point_in_rect(m_rect, m_last_mouse.x, m_last_mouse.y);
    // A control the grab command moves only hears of the release.
    if (GetState(kZVControlStateGrabbed))
    {
        SetState(kZVControlStateGrabbed, false);
        MessageWithNumber(t_outside ? kZVNameMouseRelease : kZVNameMouseUp, p_button);
        return true;
    }
    if (GetState(kZVImageStateMagnifierDrag))
    {
        // The press that began this drag never reached the rep, so its release stops here too.
        SetState(kZVImageStateMagnifierDrag, false);
        return true;
    }
    // The rep declines the release under browse, help, image and pointer, which then fall through
    // to the cases below.
    if (ZVMutableImageRep *t_rep = EditedRep(this); t_rep != nullptr && t_rep->MouseUp(p_button))
        return true;
    uint32_t t_tool = ToolOfImage(this);
    if (t_tool == kToolHelp)
    {
        // Help is sent on the release; a button 1 press under this tool only sets the pressed
        // state.
        SendHelp();
        return true;
    }
    if (p_button == 1 && IsObjectTool(t_tool))
    {
        EndMouseDrag(true, t_outside);
        return true;
    }
    // Under a paint tool with nothing being edited, such as an image showing a file, the release
    // is consumed without a message.
    if (t_tool == kToolBrowse || IsObjectTool(t_tool))
        MessageWithNumber(t_outside ? kZVNameMouseRelease : kZVNameMouseUp, p_button);
    return true;
}
