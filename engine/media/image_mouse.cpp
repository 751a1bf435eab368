// The image's presses under the pointer and image tools: the control's editing (selecting, moving,
// resizing, drawing a new image out).
#include "engine/media/image.h"

#include "engine/stacks/stack.h"

namespace
{

constexpr uint32_t kToolImage = 11;
constexpr uint32_t kToolPointer = 16;

bool EditsAsObject(ZVObject *p_image, uint32_t p_button)
{
    if (p_button != 1)
        return false;
    ZVObjectHandle t_stack = p_image->GetStack();
    uint32_t t_tool = t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : 0;
    return t_tool == kToolImage || t_tool == kToolPointer;
}

} // namespace

bool ZVImage::MouseDown(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVControl::MouseDown(p_button);
    if (GetState(kZVControlStatePressed) || !EditsAsObject(this, p_button))
        return false;
    SetState(kZVControlStatePressed, true);
    MouseDownWithTool(true);
    return true;
}

bool ZVImage::MouseUp(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab))
        return ZVControl::MouseUp(p_button);
    if (!GetState(kZVControlStatePressed) || !EditsAsObject(this, p_button))
        return false;
    SetState(kZVControlStatePressed, false);
    EndMouseDrag(true, false);
    return true;
}
