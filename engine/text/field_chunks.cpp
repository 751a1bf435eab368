// How a field describes ranges of its text as chunk expressions, and what chunk expressions of scripts ask
// of fields (and of buttons, whose text is their menu text): the text to mark, and putting text into a
// marked range.
#include <new>
#include <utility>
#include <vector>

#include "engine/controls/button.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/script/marked_text.h"
#include "engine/script/token_ids.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/text/field.h"
#include "engine/text/field_chunks.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_range_formats.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

// ---- Button text, for the chunk edits here and for delete.

// A button's text is its menu text: an edit builds the new whole text and gives it to the button, whose own
// setter then resets the chosen item and re-applies the text as setting the text property does.
bool ZVButtonReplaceTextRange(ZVButton *p_button, ZVStringRef p_base, uint32_t p_start, uint32_t p_finish,
                              ZVStringRef p_value)
{
    uint32_t t_length = ZVStringGetLength(p_base);
    if (p_finish > t_length)
        p_finish = t_length;
    if (p_start > p_finish)
        p_start = p_finish;
    ZVAutoRelease<ZVStringRef> t_edited, t_text;
    if (!ZVStringCreateMutable(0, t_edited.Out()) ||
        !ZVStringAppendSubstring(t_edited.Get(), p_base, ZVRangeMake(0, p_start)) ||
        !ZVStringAppend(t_edited.Get(), p_value) ||
        !ZVStringAppendSubstring(t_edited.Get(), p_base, ZVRangeMake(p_finish, t_length - p_finish)) ||
        !ZVStringCopy(t_edited.Get(), t_text.Out()))
        return false;
    p_button->SetMenuText(t_text.Get());
    return true;
}

ZVStringRef ZVButtonGetText(ZVButton *p_button)
{
    return p_button->GetMenuText() != nullptr ? p_button->GetMenuText() : kZVEmptyString;
}

namespace
{
// The field's number on its stack's current card (as scripts name it there), 0 when it is not on it.
uint32_t NumberOf(ZVField *p_field)
{
    ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get());
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    uint32_t t_number = 0;
    if (t_card == nullptr || !t_card->CountObjects(kZVChunkTypeField, kZVCardLayerAny, p_field, t_number, false))
        return 0;
    return t_number;
}

// "card field" is how a field directly on a card is named when its stack addresses the old way.
bool UsesCardForm(ZVField *p_field)
{
    ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get());
    ZVObject *t_owner = p_field->GetOwner();
    return t_stack != nullptr && t_stack->GetHCAddressing() &&
           (t_owner == nullptr || t_owner->GetType() != kZVChunkTypeGroup);
}

bool PutIntoButton(ZVExecContext &x_context, ZVButton *p_button, ZVStringRef p_value, uint32_t p_preposition,
                   const ZVMarkedText &p_mark)
{
    // With a chunk the marked text is the whole text as resolved, delimiters added by padding included;
    // without one the range is the whole current text. Byte chunks mark data, which a menu text is not.
    if (p_mark.text != nullptr && ZVValueGetTypeCode(p_mark.text) == kZVValueTypeCodeData)
    {
        x_context.Throw(kZVExecErrorChunkPutElements);
        return false;
    }
    ZVStringRef t_base = p_mark.text != nullptr ? static_cast<ZVStringRef>(p_mark.text) : ZVButtonGetText(p_button);
    uint32_t t_start = 0, t_finish = ZVStringGetLength(t_base);
    if (p_mark.text != nullptr)
    {
        t_start = p_mark.start < p_mark.finish ? p_mark.start : p_mark.finish;
        t_finish = p_mark.finish;
    }
    if (p_preposition == kZVChunkPrepositionAfter)
        t_start = t_finish;
    else if (p_preposition == kZVChunkPrepositionBefore)
        t_finish = t_start;
    if (!ZVButtonReplaceTextRange(p_button, t_base, t_start, t_finish, p_value))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

uint32_t LineOf(ZVParagraph *p_first, int32_t p_index)
{
    int32_t t_start = p_index, t_end = p_index;
    uint32_t t_number = 1;
    ZVField::ParagraphAtIndex(p_first, t_start, t_end, &t_number);
    return t_number;
}
} // namespace

bool ZVField::FormatCharChunk(int32_t p_start, int32_t p_end, bool p_already_chars, ZVStringRef &r_text)
{
    int32_t t_start = p_start, t_end = p_end;
    if (!p_already_chars)
        UnitRangeToCharRange(0, t_start, t_end);
    return ZVStringFormat(r_text, UsesCardForm(this) ? "char %d to %d of card field %u" : "char %d to %d of field %u",
                          t_start + 1, t_end, NumberOf(this));
}

bool ZVField::FormatLineChunk(int32_t p_start, int32_t p_end, ZVStringRef &r_text)
{
    ZVParagraph *t_first = GetParagraphs(0);
    if (t_first == nullptr)
        return ZVStringCopy(kZVEmptyString, r_text);
    uint32_t t_from = LineOf(t_first, p_start), t_to = LineOf(t_first, p_end);
    bool t_card = UsesCardForm(this);
    if (t_from == t_to)
        return ZVStringFormat(r_text, t_card ? "line %u of card field %u" : "line %u of field %u", t_from,
                              NumberOf(this));
    return ZVStringFormat(r_text, t_card ? "line %u to %u of card field %u" : "line %u to %u of field %u", t_from,
                          t_to, NumberOf(this));
}

// ---- The found text for the engine's found functions.

bool ZVFieldDescribeFound(ZVObject *p_field, ZVFoundTextForm p_form, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVField *t_field = ZVFieldCast(p_field);
    if (t_field == nullptr || !t_field->HasFoundText())
        return false;
    int32_t t_start = t_field->GetFoundStart();
    int32_t t_end = t_start + t_field->GetFoundLength();
    switch (p_form)
    {
    case kZVFoundTextChunk:
        return t_field->FormatCharChunk(t_start, t_end, false, r_text);
    case kZVFoundTextLine:
        return t_field->FormatLineChunk(t_start, t_end, r_text);
    case kZVFoundTextLoc:
    {
        // The found text's start: its x on its line and the top of the line, on the card.
        ZVRectangle32 t_rect;
        if (!ZVFieldGetFormattedRectOfRange(t_field, 0, t_start, t_start, t_rect))
            return ZVStringCopy(kZVEmptyString, r_text);
        return ZVStringFormat(r_text, "%d,%d", t_rect.x, t_rect.y);
    }
    default:
        return t_field->ExportText(0, t_start, t_end, r_text);
    }
}

// ---- Chunk expressions over fields.

bool ZVInterfaceGetObjectText(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, uint32_t p_function,
                              ZVMarkedText &r_mark)
{
    ZVField *t_field = ZVFieldCast(p_object);
    ZVStringRef t_button_text = nullptr;
    if (t_field == nullptr && ZVButtonCopyText(p_object, t_button_text))
    {
        // A button's text has no found range: the found functions name fields only.
        r_mark.Reset(t_button_text);
        return true;
    }
    if (t_field == nullptr)
    {
        r_mark.Reset(ZVValueRetain(kZVEmptyString));
        x_context.Throw(kZVExecErrorChunkNotInContainer);
        return false;
    }
    ZVStringRef t_text = nullptr;
    if (!t_field->ExportText(p_part, 0, INT32_MAX, t_text))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    r_mark.Reset(t_text);
    // The found functions mark the found text (or found line) inside the whole text.
    int32_t t_start, t_end;
    if ((p_function == kZVFunctionIdFoundchunk || p_function == kZVFunctionIdFoundtext ||
         p_function == kZVFunctionIdFoundline) &&
        t_field->GetFoundRange(p_function == kZVFunctionIdFoundline, false, t_start, t_end))
    {
        r_mark.start = uint32_t(t_start);
        r_mark.finish = uint32_t(t_end);
    }
    return true;
}

bool ZVInterfacePutIntoObject(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition,
                              ZVObject *p_object, uint32_t p_part, const ZVMarkedText &p_mark, bool p_binary)
{
    ZVField *t_field = ZVFieldCast(p_object);
    ZVButton *t_button = t_field == nullptr ? ZVButtonCast(p_object) : nullptr;
    if (t_field == nullptr && (t_button == nullptr || p_binary))
    {
        x_context.Throw(kZVExecErrorChunkPutElements);
        return false;
    }
    ZVAutoRelease<ZVStringRef> t_text;
    if (p_binary)
    {
        ZVDataRef t_data = static_cast<ZVDataRef>(p_value);
        if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVDataGetBytePtr(t_data)),
                                           ZVDataGetLength(t_data), t_text.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
    }
    else if (!x_context.ConvertToString(p_value, t_text.Out()))
    {
        x_context.Throw(kZVExecErrorChunkCantSetText);
        return false;
    }
    if (t_button != nullptr)
        return PutIntoButton(x_context, t_button, t_text.Get(), p_preposition, p_mark);
    // The whole field (no chunk named).
    if (p_mark.text == nullptr)
    {
        bool t_ok;
        if (p_preposition == kZVChunkPrepositionInto)
            t_ok = t_field->SetText(p_part, t_text.Get());
        else
        {
            int32_t t_at = p_preposition == kZVChunkPrepositionAfter ? kZVFieldEndOfText : 0;
            t_ok = t_field->ReplaceTextOfRange(p_part, t_at, t_at, t_text.Get(), false, 1);
        }
        if (t_ok)
            t_field->TextChanged();
        return t_ok;
    }
    // Padding added delimiters to the marked text: they go into the field first, where the marked text
    // first differs from the field's.
    if (p_mark.inserted != 0)
    {
        ZVAutoRelease<ZVStringRef> t_current;
        if (!t_field->ExportText(p_part, 0, INT32_MAX, t_current.Out()))
            return false;
        ZVStringRef t_marked = static_cast<ZVStringRef>(p_mark.text);
        uint32_t t_length = ZVStringGetLength(t_current.Get());
        uint32_t t_at = 0;
        while (t_at < t_length &&
               ZVStringGetCharAtIndex(t_current.Get(), t_at) == ZVStringGetCharAtIndex(t_marked, t_at))
            t_at++;
        ZVAutoRelease<ZVStringRef> t_padding;
        if (!ZVStringCopySubstring(t_marked, ZVRangeMake(t_at, p_mark.inserted), t_padding.Out()) ||
            !t_field->ReplaceTextOfRange(p_part, int32_t(t_at), int32_t(t_at), t_padding.Get(), false, 1))
            return false;
    }
    int32_t t_start = int32_t(p_mark.start < p_mark.finish ? p_mark.start : p_mark.finish);
    int32_t t_finish = int32_t(p_mark.finish);
    if (p_preposition == kZVChunkPrepositionAfter)
        t_start = t_finish;
    else if (p_preposition == kZVChunkPrepositionBefore)
        t_finish = t_start;
    if (!t_field->ReplaceTextOfRange(p_part, t_start, t_finish, t_text.Get(), false, 1))
        return false;
    t_field->TextChanged();
    return true;
}

// ---- What other parts of the engine ask of fields.

void ZVFieldUnselect(ZVObject *p_field, bool p_stop_composition, bool p_keep_focus)
{
    if (ZVField *t_field = ZVFieldCast(p_field))
        t_field->Unselect(p_stop_composition, p_keep_focus);
}

bool ZVFieldCopySelectedText(ZVObject *p_field, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVField *t_field = ZVFieldCast(p_field);
    return t_field != nullptr && t_field->CopySelectedText(r_text);
}

uint32_t ZVFieldGetFirstHilitedLine(ZVObject *p_field)
{
    ZVField *t_field = ZVFieldCast(p_field);
    return t_field != nullptr ? t_field->GetFirstHilitedLine() : 0;
}
