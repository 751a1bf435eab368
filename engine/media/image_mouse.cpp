// The image's presses: under the browse tool (and for the other buttons) the scripts hear them as of any
// control; under the pointer and image tools button 1 edits the control (selecting, moving, resizing,
// drawing a new image out).
#include "engine/media/image.h"

#include "engine/objects/engine_utilities.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"

namespace
{

constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolHelp = 10;
constexpr uint32_t kToolImage = 11;
constexpr uint32_t kToolPointer = 16;

uint32_t ToolOfImage(ZVObject *p_image)
{
    ZVObjectHandle t_stack = p_image->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

bool IsObjectTool(uint32_t p_tool)
{
    return p_tool == kToolImage || p_tool == kToolPointer;
}

} // namespace

bool ZVImage::MouseDown(uint32_t p_button)
{
    if (GetState(kZVControlStatePressed))
        return false;
    if (GetState(kZVObjectStateGrab))
        return ZVControl::MouseDown(p_button);
    uint32_t t_tool = ToolOfImage(this);
    // The paint tools draw into the image's pixels, which need its editable form: not here.
    if (p_button != 2 && t_tool != kToolBrowse && t_tool != kToolHelp && !IsObjectTool(t_tool))
        return false;
    SetState(kZVControlStatePressed, true);
    if (p_button == 1 && IsObjectTool(t_tool))
        MouseDownWithTool(true);
    else if (t_tool != kToolHelp || p_button == 2)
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
    bool t_outside = !ZVU_point_in_rect(m_rect, m_last_mouse.x, m_last_mouse.y);
    // A control the grab command moves only hears of the release.
    if (GetState(kZVControlStateGrabbed))
    {
        SetState(kZVControlStateGrabbed, false);
        MessageWithNumber(t_outside ? kZVNameMouseRelease : kZVNameMouseUp, p_button);
        return true;
    }
    uint32_t t_tool = ToolOfImage(this);
    if (t_tool == kToolHelp)
    {
        SendHelp();
        return true;
    }
    if (p_button == 1 && IsObjectTool(t_tool))
    {
        EndMouseDrag(true, t_outside);
        return true;
    }
    if (t_tool == kToolBrowse || IsObjectTool(t_tool))
        MessageWithNumber(t_outside ? kZVNameMouseRelease : kZVNameMouseUp, p_button);
    return true;
}
