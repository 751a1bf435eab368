#include "engine/text/field.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/field_roles.h"
#include "engine/text/field_selection.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

constexpr uint32_t kZVFieldKeyReturn = 0xFF0D;
constexpr uint32_t kZVFieldKeyBackSpace = 0xFF08;
constexpr uint32_t kZVFieldKeyLeft = 0xFF51;
constexpr uint32_t kZVFieldKeyDown = 0xFF54;

// Replaces the selection (or, without one, the end of the text) by the text; the caret follows it.
bool InsertAtSelection(ZVField *p_field, ZVStringRef p_text)
{
    int32_t t_start = 0, t_end = 0;
    if (!ZVFieldGetSelectionRange(p_field, t_start, t_end))
        return p_field->ReplaceTextOfRange(0, kZVFieldEndOfText, kZVFieldEndOfText, p_text, false, 0);
    if (!p_field->ReplaceTextOfRange(0, t_start, t_end, p_text, false, 0))
        return false;
    int32_t t_caret = t_start + int32_t(ZVStringGetLength(p_text));
    ZVFieldSetSelection(p_field, t_caret, t_caret);
    return true;
}

bool DeleteBackwards(ZVField *p_field)
{
    int32_t t_start = 0, t_end = 0;
    if (!ZVFieldGetSelectionRange(p_field, t_start, t_end))
    {
        // The length counts each paragraph's end; the last one is no character of the text.
        int32_t t_length = ZVField::GetTextLength(p_field->GetParagraphs(0)) - 1;
        if (t_length <= 0)
            return true;
        return p_field->ReplaceTextOfRange(0, t_length - 1, t_length, kZVEmptyString, false, 0);
    }
    if (t_start == t_end)
    {
        if (t_start == 0)
            return true;
        // The character before the caret, a surrogate pair whole: moving left over it finds its start.
        int32_t t_before = 0, t_before_end = 0, t_anchor = 0, t_caret = 0;
        if (!ZVFieldMoveCaretByKey(p_field, kZVFieldKeyLeft, false) ||
            !ZVFieldGetSelection(p_field, t_before, t_before_end, t_anchor, t_caret))
            return false;
        ZVFieldSetSelection(p_field, t_end, t_before);
    }
    return InsertAtSelection(p_field, kZVEmptyString);
}

} // namespace

bool ZVField::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    if (ZVObject::KeyDown(p_text, p_key))
        return true;
    if (GetFlag(kZVFieldFlagLockText) || IsListField())
        return false;
    if (p_key >= kZVFieldKeyLeft && p_key <= kZVFieldKeyDown)
    {
        // With textArrows off the arrow keys are the scripts' alone.
        if (!g_engine.text_arrows)
            return false;
        bool t_shift = (ZVEngineGetMouseState().modifiers & kZVModifierShift) != 0;
        if (!ZVFieldMoveCaretByKey(this, p_key, t_shift))
            return false;
        Message(ZVNAME("selectionChanged"));
        return true;
    }
    if (p_key == kZVFieldKeyBackSpace)
        return DeleteBackwards(this);
    if (p_key == kZVFieldKeyReturn)
        return InsertAtSelection(this, ZVSTR("\n"));
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
        return false;
    unichar_t t_first = ZVStringGetCharAtIndex(p_text, 0);
    if (t_first < 32 || t_first == 127)
        return false;
    return InsertAtSelection(this, p_text);
}
