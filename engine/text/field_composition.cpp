#include "engine/text/field_composition.h"

#include <algorithm>

#include "engine/objects/geometry.h"
#include "engine/objects/object_handle.h"
#include "engine/runtime/mode_services.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/stack.h"
#include "engine/text/field.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/field_selection.h"
#include "engine/text/field_undo.h"
#include "foundation/string.h"

namespace
{
struct Composition
{
    // Held through a handle: a deleted field no longer shows a composition, and no other field inherits it.
    ZVObjectHandle field;
    ZVFieldComposition range;
    // An input method's composition, which may be empty; the cursor is relative to its start.
    bool composing = false;
    int32_t cursor = 0;
    // The text's length when the composition last changed it: another edit since moves the text under the
    // composed range, which then no longer holds the composed text.
    int32_t text_length = 0;
};

// Never destroyed: handles must not be released after the object cells are gone at exit.
Composition &State()
{
    static Composition *s_state = new Composition();
    return *s_state;
}
} // namespace

void ZVFieldSetComposition(ZVField *p_field, const ZVFieldComposition &p_composition)
{
    Composition &t_state = State();
    if (p_composition.end <= p_composition.start || p_composition.start < 0)
    {
        ZVFieldClearComposition(p_field);
        return;
    }
    t_state.field = p_field;
    t_state.range = p_composition;
    int32_t t_length = p_composition.end - p_composition.start;
    t_state.range.clause_start = std::clamp(p_composition.clause_start, 0, t_length);
    t_state.range.clause_end = std::clamp(p_composition.clause_end, t_state.range.clause_start, t_length);
}

void ZVFieldClearComposition(ZVField *p_field)
{
    Composition &t_state = State();
    if (t_state.field.Get() == p_field)
    {
        t_state.field = nullptr;
        t_state.range = ZVFieldComposition();
        t_state.composing = false;
        t_state.cursor = 0;
    }
}

bool ZVFieldGetComposition(ZVField *p_field, ZVFieldComposition &r_composition)
{
    Composition &t_state = State();
    if (p_field == nullptr || t_state.field.Get() != p_field || t_state.range.end <= t_state.range.start)
        return false;
    r_composition = t_state.range;
    return true;
}

namespace
{

bool Editable(ZVField *p_field)
{
    return p_field->IsOpen() && !p_field->GetFlag(kZVFieldFlagLockText) && !p_field->IsListField();
}

int32_t ShownLength(ZVField *p_field)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    return t_head != nullptr ? std::max(0, ZVField::GetTextLength(t_head) - 1) : 0;
}

// The selection, else the end of the text.
void SelectionOrEnd(ZVField *p_field, int32_t &r_start, int32_t &r_end)
{
    if (!ZVFieldGetSelectionRange(p_field, r_start, r_end))
        r_start = r_end = ShownLength(p_field);
}

void PlaceCaret(ZVField *p_field)
{
    const Composition &t_state = State();
    int32_t t_caret = t_state.range.start + t_state.cursor;
    ZVFieldSetSelection(p_field, t_caret, t_caret);
}

// Replaces [start, end) without touching the undo steps that lie before it or the field's edited mark.
bool ReplaceQuietly(ZVField *p_field, int32_t p_start, int32_t p_end, ZVStringRef p_text)
{
    bool t_edited = p_field->GetState(kZVFieldStateTextChanged);
    ZVFieldForgetUndoBefore(p_field, p_start);
    bool t_ok = p_field->ReplaceTextOfRange(0, p_start, p_end, p_text, true, 0);
    p_field->SetState(kZVFieldStateTextChanged, t_edited);
    return t_ok;
}

void Forget()
{
    Composition &t_state = State();
    t_state.field = nullptr;
    t_state.range = ZVFieldComposition();
    t_state.composing = false;
    t_state.cursor = 0;
    t_state.text_length = 0;
}

// A composition whose text was edited by other means starts again at the selection, leaving what it had
// composed as typed: replacing its old range would replace other text.
void RestartWhenStale(ZVField *p_field)
{
    Composition &t_state = State();
    if (ShownLength(p_field) == t_state.text_length)
        return;
    int32_t t_cursor = t_state.cursor;
    Forget();
    int32_t t_start = 0, t_end = 0;
    SelectionOrEnd(p_field, t_start, t_end);
    t_state.field = p_field;
    t_state.composing = true;
    t_state.cursor = t_cursor;
    t_state.range.start = t_state.range.end = t_start;
}

} // namespace

bool ZVFieldIsComposing(ZVField *p_field)
{
    const Composition &t_state = State();
    return p_field != nullptr && t_state.composing && t_state.field.Get() == p_field;
}

void ZVFieldStartComposition(ZVField *p_field)
{
    if (ZVFieldIsComposing(p_field))
        return;
    // One composition at a time: one going on in another field ends there with its text.
    if (ZVField *t_other = State().composing ? ZVFieldCast(State().field.Get()) : nullptr)
        ZVFieldStopComposition(t_other, false, false);
    Forget();
    int32_t t_start = 0, t_end = 0;
    SelectionOrEnd(p_field, t_start, t_end);
    Composition &t_state = State();
    t_state.field = p_field;
    t_state.composing = true;
    t_state.range.start = t_state.range.end = t_start;
    t_state.text_length = ShownLength(p_field);
}

bool ZVFieldComposeText(ZVField *p_field, ZVStringRef p_text)
{
    if (!ZVFieldIsComposing(p_field) || !Editable(p_field))
        return false;
    RestartWhenStale(p_field);
    Composition &t_state = State();
    int32_t t_from = t_state.range.start, t_to = t_state.range.end;
    // The first composed text takes the place of the selection.
    int32_t t_start = 0, t_end = 0;
    if (t_from == t_to && ZVFieldGetSelectionRange(p_field, t_start, t_end))
    {
        t_from = t_start;
        t_to = t_end;
    }
    if (!ReplaceQuietly(p_field, t_from, t_to, p_text))
        return false;
    int32_t t_length = int32_t(ZVStringGetLength(p_text));
    t_state.range.start = t_from;
    t_state.range.end = t_from + t_length;
    t_state.range.clause_start = t_state.range.clause_end = 0;
    t_state.cursor = std::clamp(t_state.cursor, 0, t_length);
    t_state.text_length = ShownLength(p_field);
    PlaceCaret(p_field);
    ZVFieldScrollCaretIntoView(p_field);
    p_field->Redraw();
    return true;
}

void ZVFieldSetCompositionCursor(ZVField *p_field, int32_t p_offset)
{
    if (!ZVFieldIsComposing(p_field))
        return;
    Composition &t_state = State();
    t_state.cursor = std::clamp(p_offset, 0, t_state.range.end - t_state.range.start);
    PlaceCaret(p_field);
    p_field->Redraw();
}

bool ZVFieldGetCompositionCaret(ZVField *p_field, int32_t &r_index)
{
    if (!ZVFieldIsComposing(p_field))
        return false;
    const Composition &t_state = State();
    // Text edited by other means leaves the composition standing for text that is no longer there.
    if (t_state.range.end <= t_state.range.start || ShownLength(p_field) != t_state.text_length)
        return false;
    r_index = t_state.range.start + std::clamp(t_state.cursor, 0, t_state.range.end - t_state.range.start);
    return true;
}

void ZVFieldStopComposition(ZVField *p_field, bool p_delete, bool p_cancel)
{
    if (!ZVFieldIsComposing(p_field))
        return;
    // Text edited by other means is left alone: the composed range no longer holds it.
    RestartWhenStale(p_field);
    ZVFieldComposition t_range = State().range;
    Forget();
    if (p_cancel)
        ZVModeConfigureIme(p_field->GetStack().Get(), false, 0, 0);
    if (t_range.end <= t_range.start)
        return;
    if (p_delete)
    {
        if (ReplaceQuietly(p_field, t_range.start, t_range.end, kZVEmptyString))
            ZVFieldSetSelection(p_field, t_range.start, t_range.start);
    }
    else
    {
        // Kept, the composed text is the field's own from now on.
        ZVFieldSetSelection(p_field, t_range.end, t_range.end);
    }
    p_field->SetState(kZVFieldStateTextChanged, true);
    p_field->Redraw();
}

void ZVFieldCheckCompositionSelection(ZVField *p_field)
{
    if (!ZVFieldIsComposing(p_field))
        return;
    const ZVFieldComposition &t_range = State().range;
    int32_t t_start = 0, t_end = 0;
    if (!ZVFieldGetSelectionRange(p_field, t_start, t_end) || t_start < t_range.start || t_end > t_range.end)
        ZVFieldStopComposition(p_field, false, true);
}

bool ZVFieldCommitComposition(ZVField *p_field, ZVStringRef p_text)
{
    if (!Editable(p_field))
        return false;
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
    {
        ZVFieldStopComposition(p_field, false, false);
        return true;
    }
    int32_t t_start = 0, t_end = 0;
    if (ZVFieldIsComposing(p_field))
        RestartWhenStale(p_field);
    if (ZVFieldIsComposing(p_field))
    {
        // The composed text goes quietly: the committed text alone is the edit.
        ZVFieldComposition t_range = State().range;
        Forget();
        if (t_range.end > t_range.start && !ReplaceQuietly(p_field, t_range.start, t_range.end, kZVEmptyString))
            return false;
        if (t_range.end > t_range.start)
            t_start = t_end = t_range.start;
        else
            SelectionOrEnd(p_field, t_start, t_end);
    }
    else
        SelectionOrEnd(p_field, t_start, t_end);
    int32_t t_length = int32_t(ZVStringGetLength(p_text));
    ZVFieldRecordEdit(p_field, t_start, t_end, t_length, true);
    if (!p_field->ReplaceTextOfRange(0, t_start, t_end, p_text, true, 0))
    {
        ZVFieldForgetUndo(p_field);
        return false;
    }
    p_field->SetState(kZVFieldStateTextChanged, true);
    ZVFieldSetSelection(p_field, t_start + t_length, t_start + t_length);
    ZVFieldScrollCaretIntoView(p_field);
    p_field->Redraw();
    return true;
}

bool ZVFieldGetCompositionRect(ZVField *p_field, int32_t p_offset, ZVRectangle &r_rect)
{
    int32_t t_index = 0;
    bool t_composed = false;
    if (ZVFieldIsComposing(p_field) && State().range.end > State().range.start)
    {
        const Composition &t_state = State();
        int32_t t_length = t_state.range.end - t_state.range.start;
        int32_t t_offset = p_offset == -1 ? t_state.cursor : p_offset;
        if (t_offset < 0 || t_offset > t_length)
            return false;
        t_index = t_state.range.start + t_offset;
        t_composed = t_offset < t_length;
    }
    else
    {
        int32_t t_start = 0, t_end = 0, t_anchor = 0;
        if (!ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_index))
            return false;
    }
    int32_t t_x = 0, t_y = 0, t_height = 0;
    if (!ZVFieldGetPointOfIndex(p_field, t_index, t_x, t_y, t_height))
        return false;
    // A composed character spans to where the next one starts on its line; a caret is one pixel wide.
    int32_t t_width = 1;
    int32_t t_next_x = 0, t_next_y = 0, t_next_height = 0;
    if (t_composed && ZVFieldGetPointOfIndex(p_field, t_index + 1, t_next_x, t_next_y, t_next_height) &&
        t_next_y == t_y && t_next_x > t_x)
        t_width = t_next_x - t_x;
    // The card's coordinates are the window's; the window sits at the stack's rectangle on the screen.
    if (ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get()))
    {
        t_x += t_stack->GetRect().x;
        t_y += t_stack->GetRect().y;
    }
    r_rect = ZVRectangle{int16_t(t_x), int16_t(t_y), uint16_t(t_width), uint16_t(std::max(0, t_height))};
    return true;
}

ZVObject *ZVFieldGetActiveField()
{
    ZVField *t_field = ZVFieldCast(ZVFieldRolesGetSelectedField());
    return t_field != nullptr && t_field->IsOpen() && t_field->GetState(kZVControlStateFocused) ? t_field : nullptr;
}

void ZVFieldImeCompose(ZVObject *p_object, bool p_composing, uint32_t p_caret_bytes, const uint16_t *p_chars,
                       uint32_t p_count)
{
    ZVField *t_field = ZVFieldCast(p_object);
    if (t_field == nullptr || !Editable(t_field))
        return;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(p_chars), p_count, t_text.Out()))
        return;
    if (!p_composing)
    {
        ZVFieldCommitComposition(t_field, t_text.Get());
        return;
    }
    ZVFieldStartComposition(t_field);
    // The cursor is an offset into the new text: the text places the caret there.
    State().cursor = int32_t(p_caret_bytes / 2);
    ZVFieldComposeText(t_field, t_text.Get());
}

bool ZVFieldGetCompositionRectOf(ZVObject *p_field, ZVRectangle &r_rect)
{
    ZVField *t_field = ZVFieldCast(p_field);
    return t_field != nullptr && ZVFieldGetCompositionRect(t_field, -1, r_rect);
}
