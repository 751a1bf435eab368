// The text-range properties computed from the text: its forms (text, plain and formatted text and their
// UTF-16 data, rtfText, htmlText, styled-text arrays), positions (charIndex, lineIndex), the laid-out
// geometry, the encoding and the flagged ranges.

#include "engine/text/field.h"
#include "engine/text/text_range_accessors.h"
#include "engine/text/text_range_formats.h"
#include "engine/text/text_range_target.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"

// Set on the field while an import builds its new paragraphs (and while images of an htmlText import
// load).
static constexpr uint32_t kZVFieldStateImporting = 0x2;

namespace
{
// Selects at compile time which export the getter templates below use, so the string and the
// UTF-16 getters share one switch.
enum TextForm
{
    kText,
    kPlain,
    kFormatted,
};

bool Export(const ZVTextRange &p_range, TextForm p_form, ZVStringRef &r_text)
{
    switch (p_form)
    {
    case kText:
        return p_range.field->ExportText(p_range.part, p_range.start, p_range.end, r_text);
    case kPlain:
        return p_range.field->ExportPlainText(p_range.part, p_range.start, p_range.end, r_text);
    // Covers kFormatted; as the default it also gives each path through the function a return.
    default:
        return p_range.field->ExportFormattedText(p_range.part, p_range.start, p_range.end, r_text);
    }
}

template <TextForm kForm> void GetText(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    // Cleared first, so a target that is no field leaves null. The error status is then already
    // set by ZVTextRangeFromTarget.
    r_text = nullptr;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    if (!Export(t_range, kForm, r_text))
        x_context.SetStatus(kZVExecStatusError);
}

template <TextForm kForm> void GetUnicodeText(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    r_data = nullptr;
    ZVTextRange t_range;
    ZVStringRef t_text = nullptr;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // The encoding call consumes t_text, so it is not released here. It runs only if the export
    // succeeded.
    if (!Export(t_range, kForm, t_text) || !ZVStringEncodeAndRelease(t_text, kZVStringEncodingUTF16, false, r_data))
    {
        r_data = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void Replace(ZVExecContext &x_context, const ZVTextRange &p_range, ZVStringRef p_text)
{
    // The range covers the old text, so an empty p_text deletes it, and an empty range makes this
    // an insertion.
    if (!p_range.field->ReplaceTextOfRange(p_range.part, p_range.start, p_range.end, p_text, false, 1))
        x_context.SetStatus(kZVExecStatusError);
}

void SetText(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVTextRange t_range;
    // A null string counts as empty and clears the range, while SetUnicodeText treats null data as
    // an error.
    if (ZVTextRangeFromTarget(x_context, p_target, t_range))
        Replace(x_context, t_range, p_text != nullptr ? p_text : kZVEmptyString);
}

void SetUnicodeText(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // Decoding finishes before the range is replaced, so undecodable data does not overwrite the
    // old text.
    ZVAutoRelease<ZVStringRef> t_text;
    if (p_data == nullptr || !ZVStringDecode(p_data, kZVStringEncodingUTF16, false, t_text.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    Replace(x_context, t_range, t_text.Get());
}

// ---- The formats whose readers and writers belong to the format layer.

void GetRTF(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVTextRange t_range;
    if (ZVTextRangeFromTarget(x_context, p_target, t_range) &&
        !ZVFieldExportRTFOfRange(t_range.field, t_range.part, t_range.start, t_range.end, r_text))
        x_context.SetStatus(kZVExecStatusError);
}

// Imports run with the field's no-messages bit set, so that building the new paragraphs sends nothing.
template <typename F> void Import(ZVExecContext &x_context, const ZVTextRange &p_range, F p_import)
{
    // The earlier state is kept and put back below instead of simply clearing the bit, so an
    // import started while the bit is already set does not end the quiet state of the outer one.
    bool t_was_quiet = p_range.object->GetState(kZVFieldStateImporting);
    p_range.object->SetState(kZVFieldStateImporting, true);
    bool t_ok = p_import();
    p_range.object->SetState(kZVFieldStateImporting, t_was_quiet);
    // An error the import has already raised is left as it is; the general status is set only when
    // it failed without one.
    if (!t_ok && !x_context.HasError())
        x_context.SetStatus(kZVExecStatusError);
}

void SetRTF(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    Import(x_context, t_range, [&] {
        return ZVFieldImportRTFIntoRange(x_context, t_range.field, t_range.part, t_range.start, t_range.end, p_text);
    });
}

// The plain and the effective getter differ only in the flag passed to the exporter.
template <bool kEffective> void GetHTML(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    r_value = nullptr;
    ZVTextRange t_range;
    if (ZVTextRangeFromTarget(x_context, p_target, t_range) &&
        !ZVFieldExportHTMLOfRange(t_range.field, t_range.part, t_range.start, t_range.end, kEffective, r_value))
        x_context.SetStatus(kZVExecStatusError);
}

void SetHTML(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // An import still running (its images loading) holds the bit: this one is refused, without failing.
    if (t_range.object->GetState(kZVFieldStateImporting) || t_range.field->IsImportInProgress())
    {
        x_context.SetResultNativeString("can't set HTMLtext while images are loading");
        return;
    }
    // The test above has to come before this call: Import sets the same bit, so a later test would
    // find it set by this very import.
    Import(x_context, t_range, [&] {
        return ZVFieldImportHTMLIntoRange(x_context, t_range.field, t_range.part, t_range.start, t_range.end, p_value);
    });
}

// kFormatted separates ids 576 and 577, and kEffective separates the two rows of each.
template <bool kFormatted, bool kEffective> void GetStyled(ZVExecContext &x_context, void *p_target, ZVArrayRef &r_array)
{
    r_array = nullptr;
    ZVTextRange t_range;
    if (ZVTextRangeFromTarget(x_context, p_target, t_range) &&
        !ZVFieldExportStyledArrayOfRange(t_range.field, t_range.part, t_range.start, t_range.end, kFormatted,
                                         kEffective, r_array))
        x_context.SetStatus(kZVExecStatusError);
}

void SetStyled(ZVExecContext &x_context, void *p_target, ZVArrayRef p_array)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    Import(x_context, t_range, [&] {
        return ZVFieldImportStyledArrayIntoRange(x_context, t_range.field, t_range.part, t_range.start, t_range.end,
                                                 p_array);
    });
}

// ---- Positions.

void GetCharIndex(ZVExecContext &x_context, void *p_target, uint32_t &r_index)
{
    r_index = 0;
    ZVTextRange t_range;
    // Counts characters, not code units, from the start of the text and adds 1, so a range at unit
    // 0 has index 1. If the two units before the range form one character, the index is 2, not 3.
    if (ZVTextRangeFromTarget(x_context, p_target, t_range))
        r_index = uint32_t(t_range.field->CountChars(t_range.part, 0, t_range.start)) + 1;
}

void GetLineIndex(ZVExecContext &x_context, void *p_target, uint32_t &r_index)
{
    r_index = 0;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    ZVParagraph *t_head = ZVTextRangeParagraphs(t_range);
    // The index is that of the paragraph where the range starts, not of a line as laid out. A
    // field without paragraphs reports 1, and 0 is left for a failed target.
    r_index = t_head != nullptr ? ZVTextRangeLocate(t_head, t_range.start, t_range.end).index : 1;
}

// ---- Geometry: zeros for a field that is not laid out.

ZVRectangle32 FormattedRect(ZVExecContext &x_context, void *p_target)
{
    ZVRectangle32 t_rect = {0, 0, 0, 0};
    ZVTextRange t_range;
    // A failed measurement sets no error. The rectangle is zeroed again because the call may have
    // written part of it.
    if (ZVTextRangeFromTarget(x_context, p_target, t_range) &&
        !ZVFieldGetFormattedRectOfRange(t_range.field, t_range.part, t_range.start, t_range.end, t_rect))
        t_rect = ZVRectangle32{0, 0, 0, 0};
    return t_rect;
}

void GetFormattedLeft(ZVExecContext &x_context, void *p_target, int32_t &r_value)
{
    // Each of the single-value getters measures the whole rectangle and picks one member from it.
    r_value = FormattedRect(x_context, p_target).x;
}
void GetFormattedTop(ZVExecContext &x_context, void *p_target, int32_t &r_value)
{
    r_value = FormattedRect(x_context, p_target).y;
}
void GetFormattedWidth(ZVExecContext &x_context, void *p_target, int32_t &r_value)
{
    r_value = FormattedRect(x_context, p_target).width;
}
void GetFormattedHeight(ZVExecContext &x_context, void *p_target, int32_t &r_value)
{
    r_value = FormattedRect(x_context, p_target).height;
}
void GetFormattedRect(ZVExecContext &x_context, void *p_target, ZVRectangle32 &r_rect)
{
    r_rect = FormattedRect(x_context, p_target);
}

void GetEncoding(ZVExecContext &x_context, void *p_target, int32_t &r_encoding)
{
    r_encoding = 0;
    ZVTextRange t_range;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    if (!t_range.field->ExportText(t_range.part, t_range.start, t_range.end, t_text.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Judges the text of this range alone: 0 when all of it can be native, otherwise 1. An empty
    // range is judged on its empty text.
    r_encoding = ZVStringCanBeNative(t_text.Get()) ? 0 : 1;
}

// ---- Flagged ranges: pairs of 1-based, inclusive character positions counted from the range's first
// character, the same in both directions (so that a get can be set back).

void GetFlaggedRanges(ZVExecContext &x_context, void *p_target, void *r_native)
{
    // Collects flagged stretches paragraph by paragraph as code units, then turns them into
    // characters. Take "abcd" and "efgh" as paragraphs, the range 2 to 8 and "fg" flagged. The
    // second paragraph yields 1,3, its base 5 makes that 6,8, and counting characters from unit 2
    // gives the pair 5,6.
    ZVTextRangeFieldRanges &r_ranges = *static_cast<ZVTextRangeFieldRanges *>(r_native);
    r_ranges = ZVTextRangeFieldRanges{0, nullptr};
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    ZVParagraph *t_head = ZVTextRangeParagraphs(t_range);
    if (t_head == nullptr)
        return;
    ZVTextRangeLocation t_at = ZVTextRangeLocate(t_head, t_range.start, t_range.end);
    // Absolute code unit of the located paragraph's start.
    int32_t t_base = t_range.start - t_at.start;
    ZVParagraph *t_paragraph = t_at.paragraph;
    // Both are relative to the current paragraph, and t_end may lie beyond it when the range spans
    // several.
    int32_t t_start = t_at.start, t_end = t_at.end;
    int32_t *t_units = nullptr;
    uint32_t t_count = 0;
    for (;;)
    {
        // FlaggedRanges adds to the same array on each pass. Only the entries from here on are
        // still relative; shifting the earlier ones again would move them twice.
        uint32_t t_before = t_count;
        if (!t_paragraph->FlaggedRanges(t_start, t_end, t_units, t_count))
        {
            // r_ranges is still empty here, so the partial array has to be released by this
            // function.
            ZVMemoryDeallocate(t_units);
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        for (uint32_t i = t_before; i < t_count; i++)
            t_units[i] += t_base;
        int32_t t_length = int32_t(t_paragraph->GetLength());
        // The extra 1 is the separator after each paragraph. With a length of 4, an end of 8
        // becomes 3 in the next paragraph, and the base grows by 5.
        t_end -= t_length + 1;
        t_base += t_length + 1;
        t_start = 0;
        // An end below 1 means no unit of the next paragraph is in the range. The paragraphs form
        // a ring, so meeting the head again also ends the walk.
        if (t_end < 1 || t_paragraph->NextParagraph() == t_head)
            break;
        t_paragraph = t_paragraph->NextParagraph();
    }
    for (uint32_t i = 0; i < t_count; i += 2)
    {
        // The first position gets 1 added because it is 1-based. The last needs none: the unit end
        // is exclusive, so the count up to it is already the inclusive position.
        int32_t t_first = t_range.field->CountChars(t_range.part, t_range.start, t_units[i]) + 1;
        int32_t t_last = t_range.field->CountChars(t_range.part, t_range.start, t_units[i + 1]);
        t_units[i] = t_first;
        t_units[i + 1] = t_last;
    }
    // t_count counts integers, two per pair. The array now belongs to r_ranges and is released
    // through FieldRangesFree.
    r_ranges.count = t_count / 2;
    r_ranges.pairs = t_units;
}

void SetFlaggedRanges(ZVExecContext &x_context, void *p_target, void *p_native)
{
    const ZVTextRangeFieldRanges &t_ranges = *static_cast<const ZVTextRangeFieldRanges *>(p_native);
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // Unflags the whole range first, so that afterwards only the given pairs are flagged. An empty
    // list thus simply clears it.
    ZVFieldSetRunValueOfRange(x_context, t_range.field, false, t_range.part, t_range.start, t_range.end,
                              [](ZVExecContext &, ZVBlock *p_run) { p_run->SetFlagged(false); });
    // Characters before the range, needed because the pairs count from its start. Flagging changes
    // no text, so the number holds for the whole loop.
    int32_t t_range_chars = t_range.field->CountChars(t_range.part, 0, t_range.start);
    for (uint32_t i = 0; i < t_ranges.count && !x_context.HasError(); i++)
    {
        int32_t t_first = t_ranges.pairs[2 * i], t_last = t_ranges.pairs[2 * i + 1];
        // Pairs that make no sense are skipped without an error, and the rest still apply.
        if (t_first < 1 || t_last < t_first)
            continue;
        // Makes a zero-based, end-exclusive range over the whole text. With 2 characters before
        // the range, the pair 5,6 becomes 6 to 8.
        int32_t t_start = t_range_chars + t_first - 1, t_end = t_range_chars + t_last;
        // Converts both positions in place from characters to code units, so the comparisons with
        // t_range.end below are in the same unit.
        t_range.field->CharRangeToUnitRange(t_range.part, t_start, t_end);
        // A pair reaches no further than the range.
        if (t_end > t_range.end)
            t_end = t_range.end;
        // Drops a pair that starts at or after the end of the range, which the cap above has left
        // empty or reversed.
        if (t_start >= t_end)
            continue;
        ZVFieldSetRunValueOfRange(x_context, t_range.field, false, t_range.part, t_start, t_end,
                                  [](ZVExecContext &, ZVBlock *p_run) { p_run->SetFlagged(true); });
    }
    // One redraw after the loop covers the clearing and all pairs, and it also runs when an error
    // ended the loop early.
    ZVFieldRedrawAll(t_range.field);
}
} // namespace

// ---- The accessors of the rows.

typedef ZVExecContext Ctx;
// These functions give the table's rows names with external linkage, since the code above sits in
// an unnamed namespace. Each only forwards, and the template arguments pick the form.
void ZVTextRangeGetText(Ctx &c, void *t, ZVStringRef &v) { GetText<kText>(c, t, v); }
void ZVTextRangeSetText(Ctx &c, void *t, ZVStringRef v) { SetText(c, t, v); }
void ZVTextRangeGetUnicodeText(Ctx &c, void *t, ZVDataRef &v) { GetUnicodeText<kText>(c, t, v); }
void ZVTextRangeSetUnicodeText(Ctx &c, void *t, ZVDataRef v) { SetUnicodeText(c, t, v); }
void ZVTextRangeGetPlainText(Ctx &c, void *t, ZVStringRef &v) { GetText<kPlain>(c, t, v); }
void ZVTextRangeGetUnicodePlainText(Ctx &c, void *t, ZVDataRef &v) { GetUnicodeText<kPlain>(c, t, v); }
void ZVTextRangeGetFormattedText(Ctx &c, void *t, ZVStringRef &v) { GetText<kFormatted>(c, t, v); }
void ZVTextRangeGetUnicodeFormattedText(Ctx &c, void *t, ZVDataRef &v) { GetUnicodeText<kFormatted>(c, t, v); }
void ZVTextRangeGetRTFText(Ctx &c, void *t, ZVStringRef &v) { GetRTF(c, t, v); }
void ZVTextRangeSetRTFText(Ctx &c, void *t, ZVStringRef v) { SetRTF(c, t, v); }
void ZVTextRangeGetHTMLText(Ctx &c, void *t, ZVValueRef &v) { GetHTML<false>(c, t, v); }
void ZVTextRangeGetEffectiveHTMLText(Ctx &c, void *t, ZVValueRef &v) { GetHTML<true>(c, t, v); }
void ZVTextRangeSetHTMLText(Ctx &c, void *t, ZVValueRef v) { SetHTML(c, t, v); }
void ZVTextRangeGetStyledText(Ctx &c, void *t, ZVArrayRef &v) { GetStyled<false, false>(c, t, v); }
void ZVTextRangeGetEffectiveStyledText(Ctx &c, void *t, ZVArrayRef &v) { GetStyled<false, true>(c, t, v); }
void ZVTextRangeSetStyledText(Ctx &c, void *t, ZVArrayRef v) { SetStyled(c, t, v); }
void ZVTextRangeGetFormattedStyledText(Ctx &c, void *t, ZVArrayRef &v) { GetStyled<true, false>(c, t, v); }
void ZVTextRangeGetEffectiveFormattedStyledText(Ctx &c, void *t, ZVArrayRef &v) { GetStyled<true, true>(c, t, v); }
void ZVTextRangeGetCharIndex(Ctx &c, void *t, uint32_t &v) { GetCharIndex(c, t, v); }
void ZVTextRangeGetLineIndex(Ctx &c, void *t, uint32_t &v) { GetLineIndex(c, t, v); }
void ZVTextRangeGetFormattedLeft(Ctx &c, void *t, int32_t &v) { GetFormattedLeft(c, t, v); }
void ZVTextRangeGetFormattedTop(Ctx &c, void *t, int32_t &v) { GetFormattedTop(c, t, v); }
void ZVTextRangeGetFormattedWidth(Ctx &c, void *t, int32_t &v) { GetFormattedWidth(c, t, v); }
void ZVTextRangeGetFormattedHeight(Ctx &c, void *t, int32_t &v) { GetFormattedHeight(c, t, v); }
void ZVTextRangeGetFormattedRect(Ctx &c, void *t, ZVRectangle32 &v) { GetFormattedRect(c, t, v); }
void ZVTextRangeGetEncoding(Ctx &c, void *t, int32_t &v) { GetEncoding(c, t, v); }
void ZVTextRangeGetFlaggedRanges(Ctx &c, void *t, void *v) { GetFlaggedRanges(c, t, v); }
void ZVTextRangeSetFlaggedRanges(Ctx &c, void *t, void *v) { SetFlaggedRanges(c, t, v); }
