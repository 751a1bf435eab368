#include "engine/text/field.h"

#include <algorithm>

#include "engine/controls/control.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/modifier_keys.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/name_constants.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/field_list_selection.h"
#include "engine/text/field_caret_blink.h"
#include "engine/text/field_selection.h"
#include "engine/text/line_layout.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

constexpr uint32_t kKeyReturn = 0xFF0D;
constexpr uint32_t kKeyEnter = 0xFF8D;
constexpr uint32_t kKeyBackSpace = 0xFF08;
constexpr uint32_t kKeyHome = 0xFF50;
constexpr uint32_t kKeyLeft = 0xFF51;
constexpr uint32_t kKeyUp = 0xFF52;
constexpr uint32_t kKeyRight = 0xFF53;
constexpr uint32_t kKeyDown = 0xFF54;
constexpr uint32_t kKeyPageUp = 0xFF55;
constexpr uint32_t kKeyPageDown = 0xFF56;
constexpr uint32_t kKeyEnd = 0xFF57;

// What a moving key does, by its modifiers: none, Control, Alt, Control and Alt.
enum class KeyAction : uint8_t
{
    kNone,
    kMove,
    kFocusFirst,
    kFocusLast,
    kFocusNext,
    kFocusPrevious,
};

struct KeyBinding
{
    KeyAction action;
    ZVFieldCaretMove move;
};

constexpr KeyBinding Move(ZVFieldCaretMove p_move)
{
    return KeyBinding{KeyAction::kMove, p_move};
}
constexpr KeyBinding Focus(KeyAction p_action)
{
    return KeyBinding{p_action, ZVFieldCaretMove::kLeft};
}

struct KeyRow
{
    uint32_t key;
    KeyBinding bindings[4];
};

using M = ZVFieldCaretMove;

constexpr KeyRow kStandardRows[] = {
    {kKeyHome, {Move(M::kLineStart), Move(M::kTextStart), Move(M::kTextStart), Focus(KeyAction::kFocusFirst)}},
    {kKeyLeft, {Move(M::kLeft), Move(M::kWordLeft), Move(M::kLeft), Focus(KeyAction::kFocusPrevious)}},
    {kKeyUp, {Move(M::kUp), Move(M::kTextStart), Move(M::kUp), Focus(KeyAction::kFocusPrevious)}},
    {kKeyRight, {Move(M::kRight), Move(M::kWordRight), Move(M::kRight), Focus(KeyAction::kFocusNext)}},
    {kKeyDown, {Move(M::kDown), Move(M::kTextEnd), Move(M::kDown), Focus(KeyAction::kFocusNext)}},
    {kKeyPageUp, {Move(M::kPageUp), Move(M::kPageUp), Move(M::kPageUp), Move(M::kPageUp)}},
    {kKeyPageDown, {Move(M::kPageDown), Move(M::kPageDown), Move(M::kPageDown), Move(M::kPageDown)}},
    {kKeyEnd, {Move(M::kLineEnd), Move(M::kTextEnd), Move(M::kTextEnd), Focus(KeyAction::kFocusLast)}},
};

// With emacsKeyBindings Home and End keep to the line and Control moves the focus.
constexpr KeyRow kEmacsRows[] = {
    {kKeyHome,
     {Move(M::kLineStart), Focus(KeyAction::kFocusFirst), Move(M::kLineStart), Focus(KeyAction::kFocusFirst)}},
    {kKeyLeft, {Move(M::kLeft), Move(M::kWordLeft), Move(M::kLeft), Focus(KeyAction::kFocusPrevious)}},
    {kKeyUp, {Move(M::kUp), Focus(KeyAction::kFocusPrevious), Move(M::kUp), Focus(KeyAction::kFocusPrevious)}},
    {kKeyRight, {Move(M::kRight), Move(M::kWordRight), Move(M::kRight), Focus(KeyAction::kFocusNext)}},
    {kKeyDown, {Move(M::kDown), Focus(KeyAction::kFocusNext), Move(M::kDown), Focus(KeyAction::kFocusNext)}},
    {kKeyPageUp, {Move(M::kPageUp), Move(M::kPageUp), Move(M::kPageUp), Move(M::kPageUp)}},
    {kKeyPageDown, {Move(M::kPageDown), Move(M::kPageDown), Move(M::kPageDown), Move(M::kPageDown)}},
    {kKeyEnd, {Move(M::kLineEnd), Focus(KeyAction::kFocusLast), Move(M::kLineEnd), Focus(KeyAction::kFocusLast)}},
};

KeyBinding BindingOf(uint32_t p_key, uint16_t p_modifiers)
{
    uint32_t t_index = ((p_modifiers & kZVModifierControl) != 0 ? 1u : 0u) |
                       ((p_modifiers & kZVModifierOption) != 0 ? 2u : 0u);
    for (const KeyRow &t_row : g_engine.emacs_key_bindings ? kEmacsRows : kStandardRows)
        if (t_row.key == p_key)
            return t_row.bindings[t_index];
    return KeyBinding{KeyAction::kNone, M::kLeft};
}

ZVCard *CardOf(ZVObject *p_control)
{
    ZVObject *t_owner = p_control->GetOwner();
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    return ZVCardCast(t_owner);
}

bool MoveFocus(ZVField *p_field, KeyAction p_action)
{
    ZVCard *t_card = CardOf(p_field);
    if (t_card == nullptr)
        return false;
    bool t_backwards = p_action == KeyAction::kFocusLast || p_action == KeyAction::kFocusPrevious;
    bool t_from_start = p_action == KeyAction::kFocusFirst || p_action == KeyAction::kFocusLast;
    return t_card->MoveKeyboardFocus(t_backwards, t_from_start);
}

// Replaces the selection (or, without one, the end of the text) by the text; the caret follows it.
bool InsertAtSelection(ZVField *p_field, ZVStringRef p_text)
{
    // The edit is marked after it is made: replacing text through the field clears the mark.
    int32_t t_start = 0, t_end = 0;
    if (!ZVFieldGetSelectionRange(p_field, t_start, t_end))
    {
        bool t_done = p_field->ReplaceTextOfRange(0, kZVFieldEndOfText, kZVFieldEndOfText, p_text, false, 0);
        if (t_done)
            p_field->SetState(kZVFieldStateTextChanged, true);
        return t_done;
    }
    if (!p_field->ReplaceTextOfRange(0, t_start, t_end, p_text, false, 0))
        return false;
    p_field->SetState(kZVFieldStateTextChanged, true);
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
        bool t_done = p_field->ReplaceTextOfRange(0, t_length - 1, t_length, kZVEmptyString, false, 0);
        if (t_done)
            p_field->SetState(kZVFieldStateTextChanged, true);
        return t_done;
    }
    if (t_start == t_end)
    {
        if (t_start == 0)
            return true;
        // The character before the caret, a surrogate pair whole: moving left over it finds its start.
        int32_t t_before = 0, t_before_end = 0, t_anchor = 0, t_caret = 0;
        if (!ZVFieldMoveCaret(p_field, ZVFieldCaretMove::kPreviousCharacter, false) ||
            !ZVFieldGetSelection(p_field, t_before, t_before_end, t_anchor, t_caret))
            return false;
        ZVFieldSetSelection(p_field, t_end, t_before);
    }
    return InsertAtSelection(p_field, kZVEmptyString);
}

// With autoTab, Return on the last line the view shows moves the focus on instead of breaking the line:
// there is no room below the caret for another line.
bool ReturnMovesFocus(ZVField *p_field)
{
    if (!p_field->GetFlag(kZVFieldFlagAutoTab))
        return false;
    int32_t t_start = 0, t_end = 0, t_anchor = 0, t_caret = 0, t_x = 0, t_y = 0, t_height = 0;
    if (!ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_caret) ||
        !ZVFieldGetPointOfIndex(p_field, t_caret, t_x, t_y, t_height))
        return false;
    int32_t t_view_bottom = p_field->GetRect().y + p_field->GetBorderWidth() + ZVFieldGetViewHeight(p_field);
    return t_y + 2 * t_height > t_view_bottom;
}

} // namespace

void ZVField::KeyFocus()
{
    // The card sets the focus bit before telling the control.
    if (!GetFlag(kZVObjectFlagTraversalOn))
        return;
    SetState(kZVControlStateFocused, true);
    Redraw();
    if (IsListField())
    {
        Message(kZVNameFocusIn);
        return;
    }
    // Focus that does not come from a click selects the whole text of an autoTab field.
    if (GetFlag(kZVFieldFlagAutoTab) && (ZVEngineGetMouseState().buttons_down & 1u) == 0)
    {
        ZVParagraph *t_head = GetCurrentParagraphs();
        int32_t t_end = t_head != nullptr ? std::max(0, GetTextLength(t_head) - 1) : 0;
        ZVFieldSetSelection(this, 0, t_end);
    }
    ZVFieldCaretBlinkStart(this);
    Message(GetFlag(kZVFieldFlagLockText) ? kZVNameFocusIn : kZVNameOpenField);
}

void ZVField::KeyUnfocus()
{
    if (!GetState(kZVControlStateFocused))
        return;
    SetState(kZVControlStateFocused, false);
    ZVFieldCaretBlinkStop(this);
    Redraw();
    if (IsListField() || GetFlag(kZVFieldFlagLockText))
    {
        Message(kZVNameFocusOut);
        return;
    }
    if (GetState(kZVFieldStateTextChanged))
    {
        ZVObjectHandle t_self = GetHandle();
        Message(kZVNameCloseField);
        // A handler that gave the field the focus again keeps the change pending for the next leave.
        if (t_self.IsValid() && !GetState(kZVControlStateFocused))
            SetState(kZVFieldStateTextChanged, false);
        return;
    }
    Message(kZVNameExitField);
}

bool ZVField::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    if (ZVObject::KeyDown(p_text, p_key))
        return true;
    bool t_arrow = p_key >= kKeyLeft && p_key <= kKeyDown;
    // With textArrows off the arrow keys are the scripts' alone.
    if (t_arrow && !g_engine.text_arrows)
        return false;
    uint16_t t_modifiers = ZVEngineGetMouseState().modifiers;
    bool t_shift = (t_modifiers & kZVModifierShift) != 0;
    if (IsListField())
        return ZVFieldListMoveByKey(this, p_key, t_shift);
    if (GetFlag(kZVFieldFlagLockText))
        return false;
    KeyBinding t_binding = BindingOf(p_key, t_modifiers);
    switch (t_binding.action)
    {
    case KeyAction::kMove:
        if (!ZVFieldMoveCaret(this, t_binding.move, t_shift))
            return false;
        ZVFieldScrollCaretIntoView(this);
        Message(ZVNAME("selectionChanged"));
        return true;
    case KeyAction::kFocusFirst:
    case KeyAction::kFocusLast:
    case KeyAction::kFocusNext:
    case KeyAction::kFocusPrevious:
        return MoveFocus(this, t_binding.action);
    case KeyAction::kNone:
        break;
    }
    if (p_key == kKeyBackSpace)
        return DeleteBackwards(this);
    if (p_key == kKeyReturn || p_key == kKeyEnter)
    {
        if (ReturnMovesFocus(this))
        {
            ZVCard *t_card = CardOf(this);
            return t_card != nullptr && t_card->MoveKeyboardFocus(false, false);
        }
        return InsertAtSelection(this, ZVSTR("\n"));
    }
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
        return false;
    unichar_t t_first = ZVStringGetCharAtIndex(p_text, 0);
    if (t_first < 32 || t_first == 127)
        return false;
    return InsertAtSelection(this, p_text);
}
