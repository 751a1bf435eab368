#include "engine/objects/key_codes.h"
#include "engine/text/field.h"

#include <algorithm>
#include <span>

#include "engine/controls/control.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/undo_list.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "engine/text/field_clipboard.h"
#include "engine/text/field_composition.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/field_list_selection.h"
#include "engine/text/field_caret_blink.h"
#include "engine/text/field_selection.h"
#include "engine/text/field_undo.h"
#include "engine/text/line_layout.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

namespace
{

// The editing actions of the keys.
enum Action : uint8_t
{
    kType = 0,
    kDeleteCharBefore = 1,
    kDeleteWordBefore = 3,
    kDeleteCharAfter = 4,
    kDeleteWordAfter = 5,
    kUndo = 11,
    kCut = 12,
    kNothing = 13,
    kCopy = 14,
    kPaste = 15,
    kFocusFirst = 17,
    kFocusLast = 18,
    kFocusNext = 19,
    kFocusPrevious = 20,
    kMoveLeft = 23,
    kMoveWordLeft = 25,
    kMoveParagraphStart = 27,
    kMoveRight = 28,
    kMoveWordRight = 30,
    kMoveParagraphEnd = 32,
    kMoveUp = 33,
    kMoveDown = 34,
    kMovePageUp = 35,
    kMovePageDown = 36,
    kMoveLineStart = 37,
    kMoveLineEnd = 38,
    kMoveLineStartToo = 39,
    kMoveParagraphStartToo = 40,
    kMoveTextStart = 42,
    kMoveLineEndToo = 43,
    kMoveParagraphEndToo = 44,
    kMoveTextEnd = 46,
    kCentreCaretLine = 47,
    kSelectAll = 58,
};

// A key's actions by its modifiers: none, Control, Alt, Control and Alt. Letters are lower case here.
struct KeyRow
{
    uint32_t key;
    uint8_t actions[4];
};

// The rows both tables share.
constexpr KeyRow kSharedRows[] = {
    {kZVKeyLeft, {23, 25, 23, 20}},
    {kZVKeyRight, {28, 30, 28, 19}},
    {kZVKeyPageUp, {35, 35, 35, 35}},
    {kZVKeyPageDown, {36, 36, 36, 36}},
    {kZVKeySelect, {38, 18, 38, 18}},
    {kZVKeyBackSpace, {1, 3, 11, 0}},
    {kZVKeyInsert, {0, 14, 0, 0}},
    {kZVKeyCut, {12, 12, 12, 12}},
    {kZVKeyCopy, {14, 14, 14, 14}},
    {kZVKeyPaste, {15, 15, 15, 15}},
    {kZVKeyUndo, {11, 11, 11, 11}},
};

constexpr KeyRow kStandardRows[] = {
    {kZVKeyHome, {39, 42, 42, 17}},
    {kZVKeyUp, {33, 42, 33, 20}},
    {kZVKeyDown, {34, 46, 34, 19}},
    {kZVKeyEnd, {43, 46, 46, 18}},
    {kZVKeyDelete, {4, 5, 11, 0}},
    {'a', {0, 58, 0, 0}},
    {'c', {0, 14, 0, 0}},
    {'v', {0, 15, 0, 0}},
    {'x', {0, 12, 0, 0}},
    {'z', {0, 11, 0, 0}},
};

// With emacsKeyBindings Home and End keep to the line, Control moves the focus, Delete removes backwards
// and the Control letters move and delete.
constexpr KeyRow kEmacsRows[] = {
    {kZVKeyHome, {37, 17, 37, 17}},
    {kZVKeyUp, {33, 20, 33, 20}},
    {kZVKeyDown, {34, 19, 34, 19}},
    {kZVKeyEnd, {38, 18, 38, 18}},
    {kZVKeyDelete, {1, 3, 11, 0}},
    {'a', {0, 39, 40, 27}},
    {'b', {0, 23, 0, 25}},
    {'d', {0, 4, 5, 0}},
    {'e', {0, 43, 44, 32}},
    {'f', {0, 28, 0, 30}},
    {'h', {0, 1, 0, 3}},
    {'k', {0, 13, 0, 0}},
    {'l', {0, 47, 0, 0}},
    {'n', {0, 34, 0, 34}},
    {'p', {0, 33, 0, 33}},
    {'v', {0, 36, 35, 42}},
    {'y', {0, 15, 0, 0}},
    {'[', {0, 39, 27, 42}},
    {']', {0, 43, 32, 46}},
};

uint8_t ActionOf(uint32_t p_key, uint16_t p_modifiers)
{
    bool t_shift = (p_modifiers & kZVModifierShift) != 0;
    if (p_key == kZVKeyInsert && t_shift)
        return kPaste;
    uint32_t t_index = ((p_modifiers & kZVModifierControl) != 0 ? 1u : 0u) |
                       ((p_modifiers & kZVModifierOption) != 0 ? 2u : 0u);
    if (p_key >= 'A' && p_key <= 'Z')
        p_key += 'a' - 'A';
    std::span<const KeyRow> t_rows = g_engine.emacs_key_bindings ? std::span<const KeyRow>(kEmacsRows)
                                                                 : std::span<const KeyRow>(kStandardRows);
    for (std::span<const KeyRow> t_table : {t_rows, std::span<const KeyRow>(kSharedRows)})
        for (const KeyRow &t_row : t_table)
            if (t_row.key == p_key)
                return t_row.actions[t_index];
    return kType;
}

// The caret move of an action; false for an action that is no caret move.
bool MoveOf(uint8_t p_action, ZVFieldCaretMove &r_move)
{
    using M = ZVFieldCaretMove;
    switch (p_action)
    {
    case kMoveLeft: r_move = M::kLeft; return true;
    case kMoveWordLeft: r_move = M::kWordLeft; return true;
    case kMoveRight: r_move = M::kRight; return true;
    case kMoveWordRight: r_move = M::kWordRight; return true;
    case kMoveUp: r_move = M::kUp; return true;
    case kMoveDown: r_move = M::kDown; return true;
    case kMovePageUp: r_move = M::kPageUp; return true;
    case kMovePageDown: r_move = M::kPageDown; return true;
    case kMoveLineStart:
    case kMoveLineStartToo: r_move = M::kLineStart; return true;
    case kMoveLineEnd:
    case kMoveLineEndToo: r_move = M::kLineEnd; return true;
    case kMoveTextStart: r_move = M::kTextStart; return true;
    case kMoveTextEnd: r_move = M::kTextEnd; return true;
    case kMoveParagraphStart:
    case kMoveParagraphStartToo: r_move = M::kParagraphStart; return true;
    case kMoveParagraphEnd:
    case kMoveParagraphEndToo: r_move = M::kParagraphEnd; return true;
    default: return false;
    }
}

ZVCard *CardOf(ZVObject *p_control)
{
    ZVObject *t_owner = p_control->GetOwner();
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    return ZVCardCast(t_owner);
}

bool MoveFocus(ZVField *p_field, uint8_t p_action)
{
    ZVCard *t_card = CardOf(p_field);
    if (t_card == nullptr)
        return false;
    bool t_backwards = p_action == kFocusLast || p_action == kFocusPrevious;
    bool t_from_start = p_action == kFocusFirst || p_action == kFocusLast;
    return t_card->MoveKeyboardFocus(t_backwards, t_from_start);
}

enum class EditStep : uint8_t
{
    // Grows the last step when it goes on where that one ended.
    kTyped,
    kOwnStep,
    kNone,
};

// Replaces the selection (or, without one, the end of the text) by the text; the caret follows it.
bool InsertAtSelection(ZVField *p_field, ZVStringRef p_text, EditStep p_step)
{
    // The edit is marked after it is made: replacing text through the field clears the mark.
    int32_t t_start = 0, t_end = 0;
    bool t_selection = ZVFieldGetSelectionRange(p_field, t_start, t_end);
    if (!t_selection)
    {
        ZVParagraph *t_head = p_field->GetCurrentParagraphs();
        t_start = t_end = t_head != nullptr ? std::max(0, ZVField::GetTextLength(t_head) - 1) : 0;
    }
    int32_t t_length = int32_t(ZVStringGetLength(p_text));
    if (p_step != EditStep::kNone)
        ZVFieldRecordEdit(p_field, t_start, t_end, t_length, p_step == EditStep::kTyped);
    else
        ZVFieldForgetUndoBefore(p_field, t_start);
    if (!p_field->ReplaceTextOfRange(0, t_start, t_end, p_text, true, 0))
    {
        ZVFieldForgetUndo(p_field);
        return false;
    }
    p_field->SetState(kZVFieldStateTextChanged, true);
    if (t_selection)
    {
        int32_t t_caret = t_start + t_length;
        ZVFieldSetSelection(p_field, t_caret, t_caret);
    }
    p_field->SignalTextChanged();
    return true;
}

// The deleting actions: the selection, else the character or word before or after the caret (across a
// paragraph's end at its edge, which joins the two); without a caret the last character of the text.
bool DeleteByAction(ZVField *p_field, uint8_t p_action)
{
    int32_t t_start = 0, t_end = 0, t_anchor = 0, t_caret = 0;
    if (!ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_caret))
    {
        // The length counts each paragraph's end; the last one is no character of the text.
        ZVParagraph *t_head = p_field->GetCurrentParagraphs();
        int32_t t_length = t_head != nullptr ? ZVField::GetTextLength(t_head) - 1 : 0;
        if (t_length <= 0)
            return true;
        t_start = t_length - 1;
        t_end = t_length;
    }
    else if (t_start == t_end)
    {
        bool t_forwards = p_action == kDeleteCharAfter || p_action == kDeleteWordAfter;
        bool t_word = p_action == kDeleteWordBefore || p_action == kDeleteWordAfter;
        int32_t t_other = ZVFieldStepFrom(p_field, t_caret, t_word, t_forwards);
        t_start = std::min(t_caret, t_other);
        t_end = std::max(t_caret, t_other);
        // At the start or end of the text there is nothing to remove.
        if (t_start == t_end)
            return true;
    }
    ZVFieldRecordEdit(p_field, t_start, t_end, 0, false);
    if (!p_field->ReplaceTextOfRange(0, t_start, t_end, kZVEmptyString, true, 0))
    {
        ZVFieldForgetUndo(p_field);
        return false;
    }
    p_field->SetState(kZVFieldStateTextChanged, true);
    ZVFieldSetSelection(p_field, t_start, t_start);
    p_field->SignalTextChanged();
    return true;
}

} // namespace

bool ZVFieldCutSelection(ZVField *p_field)
{
    int32_t t_start = 0, t_end = 0;
    if (!ZVFieldGetSelectionRange(p_field, t_start, t_end) || t_start == t_end)
        return true;
    if (!ZVFieldCopySelection(p_field))
        return false;
    if (p_field->GetFlag(kZVFieldFlagLockText) || p_field->IsListField())
        return true;
    return DeleteByAction(p_field, kDeleteCharBefore);
}

bool ZVFieldPasteText(ZVField *p_field, ZVStringRef p_text)
{
    if (p_field->GetFlag(kZVFieldFlagLockText) || p_field->IsListField() || !p_field->IsOpen())
        return false;
    ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get());
    if (t_stack != nullptr && t_stack->GetCantModify())
        return false;
    if (!InsertAtSelection(p_field, p_text, EditStep::kOwnStep))
        return false;
    ZVFieldScrollCaretIntoView(p_field);
    return true;
}

namespace
{

// The wheel scrolls by 15% of the view: up and down need a vertical scrollbar, right and left a horizontal
// one; Shift turns a vertical turn of the wheel into a horizontal scroll and back.
bool ScrollByWheel(ZVField *p_field, uint32_t p_key, bool p_shift)
{
    bool t_vertical_key = p_key == kZVKeyWheelUp || p_key == kZVKeyWheelDown;
    if (!p_field->GetFlag(t_vertical_key ? kZVFieldFlagVScrollbar : kZVFieldFlagHScrollbar))
        return true;
    bool t_vertical = t_vertical_key != p_shift;
    int32_t t_step = (t_vertical ? ZVFieldGetViewHeight(p_field) : ZVFieldGetViewWidth(p_field)) * 15 / 100;
    if (p_key == kZVKeyWheelUp || p_key == kZVKeyWheelLeft)
        t_step = -t_step;
    if (t_vertical)
        p_field->VScroll(t_step, true);
    else
        p_field->HScroll(t_step, true);
    p_field->LayoutScrollbars();
    ZVAutoRelease<ZVStringRef> t_value;
    int32_t t_scroll = t_vertical ? p_field->GetVScrollValue() : p_field->GetHScrollValue();
    if (ZVStringFormat(t_value.Out(), "%d", t_scroll))
        p_field->MessageWithValue(ZVNAME("scrollbarDrag"), t_value.Get());
    return true;
}

bool SelectAll(ZVField *p_field)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr)
        return false;
    ZVFieldSetSelection(p_field, 0, ZVField::GetTextLength(t_head));
    return true;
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

// A list field selects all its lines, copies and cuts whole hilited lines (a locked one takes the copy and
// cut keys and changes nothing), and moves its hilite with the arrow and page keys.
bool ListKeyDown(ZVField *p_field, uint32_t p_key, uint16_t p_modifiers, bool p_shift)
{
    uint8_t t_action = ActionOf(p_key, p_modifiers);
    switch (t_action)
    {
    case kSelectAll:
        return ZVFieldListSelectAll(p_field);
    case kCopy:
    case kCut:
        if (p_field->GetFlag(kZVFieldFlagLockText))
            return true;
        if (!ZVFieldCopySelection(p_field))
            return false;
        if (t_action == kCut && !ZVFieldListDeleteHilitedLines(p_field))
            return false;
        return true;
    default:
        return ZVFieldListMoveByKey(p_field, p_key, p_shift);
    }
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
    ZVFieldStopComposition(this, false, true);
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
    // A field with tab stops types the Tab its handlers leave alone, where another moves the focus on.
    if (p_key == kZVKeyTab && GetTabStopCount() != 0 && !IsListField() && !GetFlag(kZVFieldFlagLockText))
    {
        ZVAutoRelease<ZVStringRef> t_code;
        if (!ZVStringFormat(t_code.Out(), "%d", int32_t(p_key)))
            return false;
        if (MessageWithValue(ZVNAME("rawKeyDown"), t_code.Get()) == kZVExecStatusNormal ||
            MessageWithValue(ZVNAME("tabKey"), p_text != nullptr ? p_text : kZVEmptyString) == kZVExecStatusNormal)
            return true;
        return InsertAtSelection(this, ZVSTR("\t"), EditStep::kTyped);
    }
    if (p_key == kZVKeyReturn || p_key == kZVKeyEnter)
    {
        // Return and Enter are the field's own messages, not returnKey and enterKey: a handler that
        // returns (or fails) takes the key, one that passes lets the field break the line.
        ZVAutoRelease<ZVStringRef> t_code;
        if (!ZVStringFormat(t_code.Out(), "%d", int32_t(p_key)))
            return false;
        ZVObjectHandle t_self = GetHandle();
        if (MessageWithValue(ZVNAME("rawKeyDown"), t_code.Get()) == kZVExecStatusNormal)
            return true;
        if (!t_self.IsValid())
            return true;
        ZVExecStatus t_status = Message(ZVNAME(p_key == kZVKeyReturn ? "returnInField" : "enterInField"));
        if (t_status == kZVExecStatusNormal || t_status == kZVExecStatusError || !t_self.IsValid())
            return true;
    }
    else if (ZVObject::KeyDown(p_text, p_key))
        return true;
    bool t_arrow = p_key >= kZVKeyLeft && p_key <= kZVKeyDown;
    // With textArrows off the arrow keys are the scripts' alone.
    if (t_arrow && !g_engine.text_arrows)
        return false;
    uint16_t t_modifiers = ZVEngineGetMouseState().modifiers;
    bool t_shift = (t_modifiers & kZVModifierShift) != 0;
    // The wheel scrolls any field, locked or listing; with Control or Alt it means nothing here.
    if (p_key >= kZVKeyWheelDown && p_key <= kZVKeyWheelLeft)
        return (t_modifiers & (kZVModifierControl | kZVModifierOption)) == 0 &&
               ScrollByWheel(this, p_key, t_shift);
    if (IsListField())
        return ListKeyDown(this, p_key, t_modifiers, t_shift);
    if (GetFlag(kZVFieldFlagLockText))
        return false;
    uint8_t t_action = ActionOf(p_key, t_modifiers);
    // A key that acts or types ends the input method's composition, keeping what it composed.
    if (t_action != kType || (p_text != nullptr && !ZVStringIsEmpty(p_text)))
        ZVFieldStopComposition(this, false, true);
    ZVFieldCaretMove t_move;
    if (MoveOf(t_action, t_move))
    {
        if (!ZVFieldMoveCaret(this, t_move, t_shift))
            return false;
        // A selection grown by Shift is no longer where the last step left the caret.
        if (t_shift)
            ZVFieldForgetUndo(this);
        ZVFieldScrollCaretIntoView(this);
        Message(ZVNAME("selectionChanged"));
        return true;
    }
    switch (t_action)
    {
    case kType:
        break;
    case kFocusFirst:
    case kFocusLast:
    case kFocusNext:
    case kFocusPrevious:
        return MoveFocus(this, t_action);
    case kDeleteCharBefore:
    case kDeleteWordBefore:
    case kDeleteCharAfter:
    case kDeleteWordAfter:
        if (!DeleteByAction(this, t_action))
            return false;
        ZVFieldScrollCaretIntoView(this);
        return true;
    case kUndo:
        g_undo_list.Undo();
        return true;
    case kNothing:
        return true;
    case kSelectAll:
        return SelectAll(this);
    case kCentreCaretLine:
        ZVFieldCentreCaretLine(this);
        return true;
    case kCut:
        return ZVFieldCutSelection(this);
    case kCopy:
        return ZVFieldCopySelection(this);
    case kPaste:
        return ZVFieldPaste(this);
    default:
        // Help and the wheel are left to the card and the stack.
        return false;
    }
    if (p_key == kZVKeyReturn || p_key == kZVKeyEnter)
    {
        if (ReturnMovesFocus(this))
        {
            ZVCard *t_card = CardOf(this);
            return t_card != nullptr && t_card->MoveKeyboardFocus(false, false);
        }
        // A line break is no undo step; the steps before it no longer find their text.
        return InsertAtSelection(this, ZVSTR("\n"), EditStep::kNone);
    }
    // A key with Control or Alt that means nothing to the field types nothing.
    if ((t_modifiers & (kZVModifierControl | kZVModifierOption)) != 0)
        return false;
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
        return false;
    unichar_t t_first = ZVStringGetCharAtIndex(p_text, 0);
    if (t_first < 32 || t_first == 127)
        return false;
    return InsertAtSelection(this, p_text, EditStep::kTyped);
}
