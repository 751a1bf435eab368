/*
 * Keeps the blink of a single caret in two shared values: a handle to the field that has it and a
 * flag for its on phase. Starting sets both and sends the field a delayed message; Timer turns
 * that message into a step, which flips the phase and schedules the next one. The chain ends when
 * a step finds the field unfit or a stop cancels the message.
 */
#include "engine/text/field_caret_blink.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/object_handle.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/name_constants.h"
#include "engine/text/field.h"
#include "engine/text/field_caret_place.h"
#include "engine/text/field_mouse.h"

namespace
{

constexpr uint32_t kLookMacintosh = 4;

ZVObjectHandle s_caret_field;
bool s_shown = false;

// A caret blinks in an open, focused field that takes typing.
bool Blinks(ZVField *p_field)
{
    return p_field->IsOpen() && p_field->GetState(kZVControlStateFocused) &&
           !p_field->GetFlag(kZVFieldFlagLockText) && !p_field->IsListField();
}

void Schedule(ZVField *p_field)
{
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(p_field, kZVNameInternal, g_engine.blink_rate);
}

} // namespace

void ZVFieldCaretBlinkStart(ZVField *p_field)
{
    if (!Blinks(p_field))
        return;
    ZVField *t_previous = ZVFieldCaretBlinkGetField();
    // Stopped while the handle still names the old field: after the Set below, the stop would
    // return early and skip the redraw that removes its caret.
    if (t_previous != nullptr && t_previous != p_field)
        ZVFieldCaretBlinkStop(t_previous);
    s_caret_field.Set(p_field);
    s_shown = true;
    Schedule(p_field);
    p_field->Redraw();
}

void ZVFieldCaretBlinkStop(ZVField *p_field)
{
    // Cancelled before the ownership test, so a field that is not the caret field loses its
    // pending step too, while the other field's caret stays.
    if (g_engine.screen != nullptr)
        g_engine.screen->CancelMessages(p_field, kZVNameInternal);
    if (s_caret_field.Get() != p_field)
        return;
    s_caret_field.Release();
    s_shown = false;
    p_field->Redraw();
}

void ZVFieldCaretBlinkShow(ZVField *p_field)
{
    if (s_caret_field.Get() != p_field || s_shown || !Blinks(p_field))
        return;
    // Nothing is scheduled here: with 200 ms left on the pending step, the caret shows for 200 ms
    // and then flips.
    s_shown = true;
    p_field->Redraw();
}

void ZVFieldCaretBlinkStep(ZVField *p_field)
{
    // A step that outlived the focus (or a field that closed or locked) ends the blink.
    if (!Blinks(p_field) || s_caret_field.Get() != p_field)
    {
        ZVFieldCaretBlinkStop(p_field);
        return;
    }
    // While a drag passes over, the drop caret stands in for the caret and the blink holds its phase.
    if (!p_field->GetState(kZVFieldStateDropCaret))
        s_shown = !s_shown;
    Schedule(p_field);
    p_field->Redraw();
}

ZVField *ZVFieldCaretBlinkGetField()
{
    return ZVFieldCast(s_caret_field.Get());
}

bool ZVFieldCaretBlinkIsShown(const ZVField *p_field)
{
    if (p_field == nullptr || s_caret_field.Get() != p_field || !s_shown || !p_field->IsOpen())
        return false;
    int32_t t_start = 0, t_end = 0;
    ZVField *t_field = const_cast<ZVField *>(p_field);
    // Under the Macintosh look a selection from 3 to 7 hides the caret; an empty one from 3 to 3
    // does not.
    return g_engine.look_and_feel != kLookMacintosh || !ZVFieldGetSelectionRange(t_field, t_start, t_end) ||
           t_start == t_end;
}

void ZVField::Timer(ZVNameRef p_name, ZVParameter *p_parameters)
{
    if (ZVNameIsEqualToCaseless(p_name, kZVNameInternal))
        ZVFieldCaretBlinkStep(this);
    else if (ZVNameIsEqualToCaseless(p_name, kZVNameInternal2))
    {
        // True whenever the drop caret is up, even if nothing scrolled, which keeps the
        // selection's auto-scroll out of a drag.
        if (!ZVFieldDropCaretStep(this))
            ZVFieldAutoScrollStep(this);
    }
    else
        ZVControl::Timer(p_name, p_parameters);
}
