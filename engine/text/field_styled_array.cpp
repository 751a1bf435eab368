// Styled-text arrays. The writer is one walk of the field text walker; the reader accepts what the writer
// makes and the looser forms scripts build by hand: runs without a paragraph around them, nested lists of
// paragraphs, line feeds inside run texts.
#include <new>
#include <string>

#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/text/field.h"
#include "engine/text/field_export.h"
#include "engine/text/field_styled_array.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_format_support.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

using namespace text_format;

namespace
{
// ---- Writing.

bool Put(ZVArrayRef p_array, const char *p_key, ZVValueRef p_value)
{
    // A null value counts as a failed store, so a caller that must tolerate a missing value has to
    // test for it first, as RunStyleArray does for the font.
    return p_value != nullptr && ZVArrayStoreValue(p_array, false, ZVNAME(p_key), p_value);
}

// Takes over the caller's reference: the value is released whether or not the store worked, so
// callers can pass a freshly made value and forget it.
bool PutAndRelease(ZVArrayRef p_array, const char *p_key, ZVValueRef p_value)
{
    bool t_ok = Put(p_array, p_key, p_value);
    ZVValueRelease(p_value);
    return t_ok;
}

bool PutInteger(ZVArrayRef p_array, const char *p_key, int32_t p_value)
{
    // If the number cannot be made, the && stops before the store and there is nothing to release.
    // PutText follows the same pattern.
    ZVNumberRef t_number = nullptr;
    return ZVNumberCreateWithInteger(p_value, t_number) && PutAndRelease(p_array, p_key, t_number);
}

bool PutText(ZVArrayRef p_array, const char *p_key, const std::string &p_ascii)
{
    ZVStringRef t_text = nullptr;
    return MakeNativeString(p_ascii, t_text) && PutAndRelease(p_array, p_key, t_text);
}

bool PutBool(ZVArrayRef p_array, const char *p_key, bool p_value)
{
    // The two constants are shared and no reference to them is taken here, so this goes through
    // Put and not PutAndRelease.
    return Put(p_array, p_key, p_value ? kZVTrueString : kZVFalseString);
}

bool PutColor(ZVArrayRef p_array, const char *p_key, uint32_t p_packed)
{
    // Colors are written as decimal components in red, green, blue order, so components 255, 128
    // and 0 become "255,128,0".
    return PutText(p_array, p_key,
                   std::to_string(Red(p_packed)) + "," + std::to_string(Green(p_packed)) + "," +
                       std::to_string(Blue(p_packed)));
}

// With e false, an attribute is written when the style marks it as present. With e true, most keys
// are written regardless, so a script sees the values in force. The list keys and backgroundColor
// stay tied to their presence bits in both modes.
bool ParagraphStyleArray(const ZVFieldParagraphStyle &s, bool e, ZVArrayRef &r_array)
{
    if (!ZVArrayCreateMutable(r_array))
        return false;
    static const char *const kAligns[] = {"left", "center", "right", "justify"};
    static const char *const kLists[] = {"",           "disc",        "circle",      "square",      "decimal",
                                         "lower latin", "upper latin", "lower roman", "upper roman", "skip"};
    uint8_t p1 = s.presence1, p2 = s.presence2, p3 = s.presence3;
    // Each later store is guarded by t_ok, so after the first failure the remaining keys are
    // passed over and false comes back at the end.
    bool t_ok = true;
    // layout_bits packs three fields: alignment in bits 0-1, list style in bits 2-5, list depth in
    // bits 6-9. The value 0x4E gives alignment 2 ("right"), list style 3 ("square") and depth 1,
    // which is written as listDepth 2.
    if (e || (p1 & kZVParagraphStyleTextAlign))
        t_ok = t_ok && PutText(r_array, "textAlign", kAligns[s.layout_bits & 3]);
    bool t_list = (p1 & kZVParagraphStyleList) != 0;
    uint32_t t_list_style = (s.layout_bits >> 2) & 0xF;
    if (t_list && t_list_style != 0)
    {
        // The four-bit style can reach 15 but the table ends at 9, so larger values use entry 0
        // and do not index past it. Depth is stored from zero and written from one.
        t_ok = t_ok && PutText(r_array, "listStyle", kLists[t_list_style <= 9 ? t_list_style : 0]) &&
               PutInteger(r_array, "listDepth", int32_t((s.layout_bits >> 6) & 0xF) + 1);
    }
    // listIndent and firstIndent exclude each other: when a list indent is present, firstIndent is
    // left out, even in effective mode.
    bool t_list_indent = (p2 & kZVParagraphStyleListIndent) != 0;
    if (t_list_indent)
        t_ok = t_ok && PutInteger(r_array, "listIndent", s.list_indent);
    else if (e || (p1 & kZVParagraphStyleFirstIndent))
        t_ok = t_ok && PutInteger(r_array, "firstIndent", s.first_indent);
    if (e || (p1 & kZVParagraphStyleLeftIndent))
        t_ok = t_ok && PutInteger(r_array, "leftIndent", s.left_indent);
    if (p3 & kZVParagraphStyleListIndex)
        t_ok = t_ok && PutInteger(r_array, "listIndex", s.list_index);
    if (e || (p1 & kZVParagraphStyleRightIndent))
        t_ok = t_ok && PutInteger(r_array, "rightIndent", s.right_indent);
    if (e || (p1 & kZVParagraphStyleSpaceAbove))
        t_ok = t_ok && PutInteger(r_array, "spaceAbove", s.space_above);
    if (e || (p1 & kZVParagraphStyleSpaceBelow))
        t_ok = t_ok && PutInteger(r_array, "spaceBelow", s.space_below);
    if (e || (p1 & kZVParagraphStyleTabStops))
    {
        // A null stop pointer forces the count to 0, whatever tab_stop_count says, so the helper
        // is not told to read through it. The alignments below are guarded the same way.
        std::string t_stops;
        AppendTabStops(t_stops, s.tab_stops, s.tab_stops != nullptr ? s.tab_stop_count : 0);
        t_ok = t_ok && PutText(r_array, "tabStops", t_stops);
    }
    if (e || (p2 & kZVParagraphStyleTabAlign))
    {
        std::string t_aligns;
        AppendTabAlignments(t_aligns, s.tab_alignments, s.tab_alignments != nullptr ? s.tab_alignment_count : 0);
        t_ok = t_ok && PutText(r_array, "tabAlign", t_aligns);
    }
    // There is no e here, unlike borderColor below: a paragraph without its own background gets no
    // key, even in effective mode.
    if (p2 & kZVParagraphStyleBackgroundColor)
        t_ok = t_ok && PutColor(r_array, "backgroundColor", s.background_color);
    if (e || (p2 & kZVParagraphStyleBorderWidth))
        t_ok = t_ok && PutInteger(r_array, "borderWidth", s.border_width);
    if (e || (p2 & kZVParagraphStyleHGrid))
        t_ok = t_ok && PutBool(r_array, "hGrid", (s.flag_bits & kZVParagraphStyleFlagHGrid) != 0);
    if (e || (p2 & kZVParagraphStyleVGrid))
        t_ok = t_ok && PutBool(r_array, "vGrid", (s.flag_bits & kZVParagraphStyleFlagVGrid) != 0);
    if (e || (p2 & kZVParagraphStyleBorderColor))
        t_ok = t_ok && PutColor(r_array, "borderColor", s.border_color);
    if (e || (p2 & kZVParagraphStyleDontWrap))
        t_ok = t_ok && PutBool(r_array, "dontWrap", (s.flag_bits & kZVParagraphStyleFlagDontWrap) != 0);
    if (e || (p3 & kZVParagraphStylePadding))
        t_ok = t_ok && PutInteger(r_array, "padding", s.padding);
    // Hidden is decided by the flag itself and not by a presence bit. Outside effective mode the
    // key therefore appears only when it is true.
    if (e || (s.flag_bits & kZVParagraphStyleFlagHidden))
        t_ok = t_ok && PutBool(r_array, "hidden", (s.flag_bits & kZVParagraphStyleFlagHidden) != 0);
    return t_ok;
}

// Works like ParagraphStyleArray. Background, link text, image source and shift are written only
// when present; color, font, style and size are also written in effective mode.
bool RunStyleArray(const ZVFieldRunStyle &s, bool e, ZVArrayRef &r_array)
{
    if (!ZVArrayCreateMutable(r_array))
        return false;
    bool t_ok = true;
    if (e || (s.presence & kZVRunStyleTextColor))
        t_ok = t_ok && PutColor(r_array, "textColor", s.text_color);
    if (s.presence & kZVRunStyleBackColor)
        t_ok = t_ok && PutColor(r_array, "backgroundColor", s.back_color);
    if (s.presence & kZVRunStyleLinkText)
        t_ok = t_ok && Put(r_array, "linkText", s.link_text);
    if (s.presence & kZVRunStyleImageSource)
        t_ok = t_ok && Put(r_array, "imageSource", s.image_source);
    // Effective mode can get here without a font, and Put would report a null value as a failure
    // of the whole export, hence the separate null test.
    if ((e || (s.presence & kZVRunStyleTextFont)) && s.text_font != nullptr)
        t_ok = t_ok && Put(r_array, "textFont", ZVNameGetString(s.text_font));
    if (e || (s.presence & kZVRunStyleTextStyle))
    {
        ZVStringRef t_names = nullptr;
        t_ok = t_ok && ZVObjectFormatTextStyle(s.text_style, t_names) && PutAndRelease(r_array, "textStyle", t_names);
    }
    if (e || (s.presence & kZVRunStyleTextSize))
        t_ok = t_ok && PutInteger(r_array, "textSize", s.text_size);
    if (s.presence & kZVRunStyleTextShift)
        t_ok = t_ok && PutInteger(r_array, "textShift", s.text_shift);
    return t_ok;
}

// Turns walker events into nested arrays: result[paragraph]["runs"][run]. The current paragraph,
// its runs and one pending run are held here until complete. The run stays pending because a line
// break event after it still adds to its text; the next run or the paragraph's end stores it.
struct ArrayWriter
{
    bool effective = false;
    bool ok = true;
    ZVArrayRef result = nullptr;
    ZVArrayRef paragraph = nullptr;
    ZVArrayRef runs = nullptr;
    ZVArrayRef run = nullptr;
    ZVStringRef run_text = nullptr; // mutable, the pending run's "text"
    int32_t paragraph_index = 0;
    int32_t run_index = 0;

    // result is deliberately absent: ZVFieldExportStyledArray hands it on or releases it. The four
    // members here are null again once a paragraph end has been handled, so they hold something
    // only if the walk stopped inside a paragraph.
    ~ArrayWriter()
    {
        ZVValueRelease(paragraph);
        ZVValueRelease(runs);
        ZVValueRelease(run);
        ZVValueRelease(run_text);
    }

    bool StorePendingRun()
    {
        // Nothing pending is a success, which covers the first run of a paragraph and a paragraph
        // without runs.
        if (run == nullptr)
            return true;
        // The text goes in only now, when no more line breaks can be added to it. run_index still
        // names this run, since Event raises it after this call.
        bool t_ok = Put(run, "text", run_text) && ZVArrayStoreValueAtIndex(runs, run_index, run);
        ZVValueRelease(run);
        ZVValueRelease(run_text);
        // Cleared even when the store failed; otherwise the destructor would release the same
        // references a second time.
        run = nullptr;
        run_text = nullptr;
        return t_ok;
    }

    bool Event(uint32_t p_kind, const ZVFieldExportEvent &p_event)
    {
        switch (p_kind)
        {
        case kZVFieldExportEventParagraphBegin:
        {
            // Raised before use, so paragraph keys start at 1 and run keys restart at 1 in each
            // paragraph. That gives the unbroken 1..N keys IsSequence asks for on the way back in.
            paragraph_index++;
            run_index = 0;
            // These calls overwrite the members without releasing them, which relies on the
            // previous paragraph end having set both to null.
            if (!ZVArrayCreateMutable(paragraph) || !ZVArrayCreateMutable(runs))
                return ok = false;
            // A paragraph with no style of its own gets no "style" key at all, unless effective
            // values were asked for.
            if (p_event.has_paragraph_style || effective)
            {
                ZVArrayRef t_style = nullptr;
                ok = ParagraphStyleArray(p_event.paragraph_style, effective, t_style) &&
                     PutAndRelease(paragraph, "style", t_style);
                if (!ok)
                    ZVValueRelease(t_style);
            }
            if (ok && (p_event.paragraph_style.presence3 & kZVParagraphStyleMetadata) != 0)
                ok = Put(paragraph, "metadata", p_event.paragraph_style.metadata);
            return ok;
        }
        case kZVFieldExportEventNativeRun:
        case kZVFieldExportEventUnicodeRun:
        {
            // The earlier run must be stored before run_index moves on, or it would land under the
            // key of the run that starts here.
            if (!StorePendingRun())
                return ok = false;
            run_index++;
            // The run's text is a mutable copy of its part of the paragraph text, so that line
            // breaks can be appended without touching the source.
            if (!ZVArrayCreateMutable(run) ||
                !ZVStringMutableCopySubstring(p_event.text, ZVRangeMake(uint32_t(p_event.start),
                                                                        uint32_t(p_event.length)),
                                              run_text))
                return ok = false;
            if (p_event.has_run_style && (p_event.run_style.presence & kZVRunStyleMetadata) != 0)
                ok = Put(run, "metadata", p_event.run_style.metadata);
            if (ok && (p_event.has_run_style || effective))
            {
                ZVArrayRef t_style = nullptr;
                ok = RunStyleArray(p_event.run_style, effective, t_style) && PutAndRelease(run, "style", t_style);
                if (!ok)
                    ZVValueRelease(t_style);
            }
            return ok;
        }
        case kZVFieldExportEventLineBreak:
            // A soft line break becomes a vertical tab at the end of the pending run: "one"
            // followed by a break is stored as "one" plus 0x0B. With no run pending, the break
            // leaves no trace.
            if (run_text != nullptr)
                ok = ZVStringAppendChar(run_text, 0x0B);
            return ok;
        case kZVFieldExportEventParagraphEnd:
            // Stored from the inside out: last run into runs, runs into the paragraph, paragraph
            // into result. An empty paragraph still gets an empty "runs" array, and that key is
            // what makes the reader see a paragraph.
            ok = StorePendingRun() && Put(paragraph, "runs", runs) &&
                 ZVArrayStoreValueAtIndex(result, paragraph_index, paragraph);
            // Both references are dropped on success and failure alike, and the nulls keep the
            // destructor from releasing them again.
            ZVValueRelease(paragraph);
            ZVValueRelease(runs);
            paragraph = nullptr;
            runs = nullptr;
            return ok;
        default:
            return true;
        }
    }
};

bool WriterCallback(void *p_context, uint32_t p_kind, const ZVFieldExportEvent &p_event)
{
    return static_cast<ArrayWriter *>(p_context)->Event(p_kind, p_event);
}

// ---- Reading.

bool IsArray(ZVValueRef p_value)
{
    return p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray;
}

// Keys exactly 1..N.
bool IsSequence(ZVArrayRef p_array)
{
    // With N entries and each of 1..N found, there is no room for another key. An empty array
    // passes too, so callers for whom empty means something else test the count as well.
    uint32_t t_count = ZVArrayGetCount(p_array);
    for (uint32_t i = 1; i <= t_count; i++)
    {
        ZVValueRef t_value = nullptr;
        if (!ZVArrayFetchValueAtIndex(p_array, int32_t(i), t_value))
            return false;
    }
    return true;
}

// Gives null for a missing key. The reference is borrowed from the array: callers do not release
// it and use it only while the array lives.
ZVValueRef Fetch(ZVArrayRef p_array, const char *p_key)
{
    ZVValueRef t_value = nullptr;
    if (!ZVArrayFetchValue(p_array, false, ZVNAME(p_key), t_value))
        return nullptr;
    return t_value;
}

// The text of a scalar value (null for arrays and other values that have none).
ZVStringRef TextOf(ZVExecContext &x_context, ZVValueRef p_value)
{
    // The caller owns the result, which is why strings and names are retained here and why callers
    // wrap the result in ZVAutoRelease.
    if (p_value == nullptr)
        return nullptr;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeString:
        return ZVValueRetain(static_cast<ZVStringRef>(p_value));
    case kZVValueTypeCodeName:
        return ZVValueRetain(ZVNameGetString(static_cast<ZVNameRef>(p_value)));
    case kZVValueTypeCodeNumber:
    case kZVValueTypeCodeBoolean:
    {
        ZVStringRef t_text = nullptr;
        // The status is put back after the conversion, so a value that will not convert reads as
        // having no text and does not stop the running script.
        ZVExecStatus t_status = x_context.GetStatus();
        if (!x_context.ConvertToString(p_value, t_text))
            t_text = nullptr;
        x_context.SetStatus(t_status);
        return t_text;
    }
    default:
        return nullptr;
    }
}

bool NumberOf(ZVExecContext &x_context, ZVValueRef p_value, double &r_number)
{
    // Numbers go through their text form, so a script may give either the number 12 or the string
    // "12". Missing, empty and non-numeric values all give false.
    ZVAutoRelease<ZVStringRef> t_text(TextOf(x_context, p_value));
    if (t_text.Get() == nullptr || ZVStringIsEmpty(t_text.Get()))
        return false;
    bool t_converted = false;
    x_context.TryConvertToReal(t_text.Get(), t_converted, r_number);
    return t_converted;
}

// Builds a ring of paragraphs from arrays of loose shape. m_ring is the first paragraph and
// m_ring->PrevParagraph() the last, which is where runs are added. ReadSequence sorts elements
// into lists, paragraphs and bare runs, ReadRun adds text, and ApplyStyle sets run attributes. The
// reader owns the ring until Take.
class ArrayReader
{
  public:
    ArrayReader(ZVExecContext &x_context, ZVField *p_field) : m_context(x_context), m_field(p_field) {}

    ~ArrayReader() { ZVParagraphListDelete(m_ring); }

    ZVParagraph *Take()
    {
        // Ownership passes to the caller; clearing m_ring keeps the destructor from deleting the
        // ring that was handed out.
        ZVParagraph *t_ring = m_ring;
        m_ring = nullptr;
        return t_ring;
    }

    // Step 2 over one sequence; the new-paragraph flag is inherited, not handed back.
    void ReadSequence(ZVArrayRef p_array, bool p_new_paragraph)
    {
        // While the flag is false, bare runs gather in the last paragraph. For the elements run a,
        // run b, a paragraph, run c: a opens a paragraph, b joins it, the paragraph stands alone,
        // and c opens a third.
        bool t_new_paragraph = p_new_paragraph;
        uint32_t t_count = ZVArrayGetCount(p_array);
        for (uint32_t i = 1; i <= t_count; i++)
        {
            ZVValueRef t_element = nullptr;
            if (!ZVArrayFetchValueAtIndex(p_array, int32_t(i), t_element) || !IsArray(t_element))
                continue;
            ZVArrayRef t_array = static_cast<ZVArrayRef>(t_element);
            // A nested list gets a copy of the flag. If it was true, a bare run after the list
            // opens its own paragraph and does not join the list's last one. An empty array is not
            // treated as a list; it falls through as a run without text and can leave an empty
            // paragraph.
            if (ZVArrayGetCount(t_array) != 0 && IsSequence(t_array))
            {
                ReadSequence(t_array, t_new_paragraph);
                continue;
            }
            // The presence of "runs" is what makes an element a paragraph; anything without it is
            // read as a run.
            ZVValueRef t_runs = Fetch(t_array, "runs");
            if (t_runs != nullptr)
            {
                if (IsArray(t_runs))
                {
                    ZVArrayRef t_run_array = static_cast<ZVArrayRef>(t_runs);
                    // An array of runs with other keys makes the whole element be skipped, style
                    // included. An empty array is accepted and gives an empty paragraph.
                    if (ZVArrayGetCount(t_run_array) != 0 && !IsSequence(t_run_array))
                        continue;
                }
                else
                {
                    // A script may write empty text where it means no runs. Any other value that
                    // is not an array makes the element be skipped.
                    ZVAutoRelease<ZVStringRef> t_text(TextOf(m_context, t_runs));
                    if (t_text.Get() == nullptr || !ZVStringIsEmpty(t_text.Get()))
                        continue;
                }
                ZVParagraph *t_paragraph = Append();
                if (t_paragraph == nullptr)
                    return;
                ZVValueRef t_style = Fetch(t_array, "style");
                if (IsArray(t_style))
                {
                    // A value that does not convert is skipped; the import carries on.
                    ZVExecStatus t_status = m_context.GetStatus();
                    t_paragraph->SetAttributesFromArray(m_context, static_cast<ZVArrayRef>(t_style));
                    m_context.SetStatus(t_status);
                }
                ZVAutoRelease<ZVStringRef> t_metadata(TextOf(m_context, Fetch(t_array, "metadata")));
                if (t_metadata.Get() != nullptr && !ZVStringIsEmpty(t_metadata.Get()))
                    t_paragraph->SetMetadata(t_metadata.Get());
                if (IsArray(t_runs))
                {
                    ZVArrayRef t_run_array = static_cast<ZVArrayRef>(t_runs);
                    uint32_t t_run_count = ZVArrayGetCount(t_run_array);
                    for (uint32_t r = 1; r <= t_run_count; r++)
                    {
                        ZVValueRef t_run = nullptr;
                        if (ZVArrayFetchValueAtIndex(t_run_array, int32_t(r), t_run) && IsArray(t_run))
                            ReadRun(static_cast<ZVArrayRef>(t_run));
                    }
                }
                // The paragraph is closed to bare runs: the next one in this sequence starts a
                // paragraph of its own.
                t_new_paragraph = true;
                continue;
            }
            if (t_new_paragraph || m_ring == nullptr)
            {
                // The paragraph is opened before the run is looked at, so it remains, empty, even
                // if ReadRun finds no text.
                t_new_paragraph = false;
                if (Append() == nullptr)
                    return;
            }
            ReadRun(t_array);
        }
    }

  private:
    ZVParagraph *Append()
    {
        // An allocation failure comes back as null and leaves the ring unchanged; callers then
        // stop reading.
        ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph();
        if (t_paragraph == nullptr)
            return nullptr;
        t_paragraph->SetOwner(m_field);
        if (m_ring == nullptr)
            m_ring = t_paragraph;
        else
        {
            // The paragraph that was last has all its runs by now, so its runs are merged before
            // the new one goes in behind it. The final paragraph has no successor, so
            // ZVFieldImportStyledArray merges that one.
            m_ring->PrevParagraph()->MergeRuns();
            t_paragraph->AppendTo(m_ring);
        }
        return t_paragraph;
    }

    void ReadRun(ZVArrayRef p_run)
    {
        // Runs may be nested in lists to any depth; they are flattened in order into the current
        // paragraph.
        if (ZVArrayGetCount(p_run) != 0 && IsSequence(p_run))
        {
            uint32_t t_count = ZVArrayGetCount(p_run);
            for (uint32_t i = 1; i <= t_count; i++)
            {
                ZVValueRef t_element = nullptr;
                if (ZVArrayFetchValueAtIndex(p_run, int32_t(i), t_element) && IsArray(t_element))
                    ReadRun(static_cast<ZVArrayRef>(t_element));
            }
            return;
        }
        ZVValueRef t_style_value = Fetch(p_run, "style");
        // A style that is not an array is ignored, and the run's text is still read.
        ZVArrayRef t_style = IsArray(t_style_value) ? static_cast<ZVArrayRef>(t_style_value) : nullptr;
        ZVAutoRelease<ZVStringRef> t_metadata(TextOf(m_context, Fetch(p_run, "metadata")));
        ZVAutoRelease<ZVStringRef> t_text(TextOf(m_context, Fetch(p_run, "text")));
        // "unicodeText" is consulted only when "text" is missing, empty or has no text form. If
        // neither gives text, the run is dropped along with its style and metadata.
        if (t_text.Get() == nullptr || ZVStringIsEmpty(t_text.Get()))
            t_text.Reset(TextOf(m_context, Fetch(p_run, "unicodeText")));
        if (t_text.Get() == nullptr || ZVStringIsEmpty(t_text.Get()))
            return;
        if (m_ring == nullptr && Append() == nullptr)
            return;
        uint32_t t_length = ZVStringGetLength(t_text.Get());
        uint32_t t_start = 0;
        // The index runs one past the last character so that the end acts as a final separator.
        // For "ab\ncd", i = 2 adds "ab" and opens a paragraph with t_start 3, then i = 5 adds "cd"
        // and stops. "ab\n" ends with an empty paragraph.
        for (uint32_t i = 0; i <= t_length; i++)
        {
            if (i < t_length && ZVStringGetCharAtIndex(t_text.Get(), i) != '\n')
                continue;
            // Two line feeds in a row leave no text between them, so no run is added and the
            // paragraph between stays empty.
            if (i > t_start)
            {
                ZVAutoRelease<ZVStringRef> t_piece;
                if (!ZVStringCopySubstring(t_text.Get(), ZVRangeMake(t_start, i - t_start), t_piece.Out()))
                    return;
                ZVBlock *t_block = m_ring->PrevParagraph()->AppendRun(t_piece.Get());
                if (t_block != nullptr)
                    ApplyStyle(t_block, t_style, t_metadata.Get());
            }
            if (i == t_length)
                break;
            // Must be taken before Append, after which PrevParagraph() is the new paragraph
            // itself.
            ZVParagraph *t_before = m_ring->PrevParagraph();
            ZVParagraph *t_paragraph = Append();
            if (t_paragraph == nullptr)
                return;
            // Paragraphs split off at a line feed look like the one they came from, except that
            // its list index is not repeated.
            t_paragraph->CopyAttributesFrom(t_before);
            t_paragraph->SetListIndex(0);
            t_start = i + 1;
        }
    }

    void ApplyStyle(ZVBlock *p_run, ZVArrayRef p_style, ZVStringRef p_metadata)
    {
        // Metadata comes before the style test because a run may carry metadata without any style.
        if (p_metadata != nullptr && !ZVStringIsEmpty(p_metadata))
            p_run->SetMetadata(p_metadata);
        if (p_style == nullptr)
            return;
        uint32_t t_color;
        ZVAutoRelease<ZVStringRef> t_text(TextOf(m_context, Fetch(p_style, "textColor")));
        // Each key stands alone: a missing or unreadable value leaves that attribute unset and the
        // next key is still tried.
        if (ParseColor(t_text.Get(), t_color))
        {
            ZVColor t_value = ZVParagraphUnpackColor(t_color);
            p_run->SetTextColor(&t_value);
        }
        t_text.Reset(TextOf(m_context, Fetch(p_style, "backgroundColor")));
        if (ParseColor(t_text.Get(), t_color))
        {
            ZVColor t_value = ZVParagraphUnpackColor(t_color);
            p_run->SetBackColor(&t_value);
        }
        double t_number;
        if (NumberOf(m_context, Fetch(p_style, "textShift"), t_number))
        {
            // Limited before the cast, since converting a double outside the range of int16_t is
            // undefined. 40000 becomes 32767, and -3.7 loses its fraction and becomes -3.
            int16_t t_shift = int16_t(t_number < -32768 ? -32768 : t_number > 32767 ? 32767 : t_number);
            p_run->SetTextShiftValue(&t_shift);
        }
        t_text.Reset(TextOf(m_context, Fetch(p_style, "textFont")));
        if (t_text.Get() != nullptr && !ZVStringIsEmpty(t_text.Get()))
        {
            // "Name,language" names the font only.
            uint32_t t_length = ZVStringGetLength(t_text.Get());
            // Without a comma the whole text is the name. A comma in first place leaves an empty
            // name, and the font is not set.
            uint32_t t_comma = 0;
            while (t_comma < t_length && ZVStringGetCharAtIndex(t_text.Get(), t_comma) != ',')
                t_comma++;
            ZVAutoRelease<ZVStringRef> t_font;
            if (ZVStringCopySubstring(t_text.Get(), ZVRangeMake(0, t_comma), t_font.Out()) &&
                !ZVStringIsEmpty(t_font.Get()))
                p_run->SetTextFont(t_font.Get());
        }
        // A negative size is ignored and not raised to 0, while one that is too large is limited:
        // 70000 becomes 65535.
        if (NumberOf(m_context, Fetch(p_style, "textSize"), t_number) && t_number >= 0)
        {
            uint16_t t_size = uint16_t(t_number > 65535 ? 65535 : t_number);
            p_run->SetTextSize(&t_size);
        }
        t_text.Reset(TextOf(m_context, Fetch(p_style, "textStyle")));
        ZVTextStyle t_text_style;
        if (t_text.Get() != nullptr && !ZVStringIsEmpty(t_text.Get()) && ParseLeadingStyle(t_text.Get(), t_text_style))
            p_run->SetTextStyle(t_text_style);
        t_text.Reset(TextOf(m_context, Fetch(p_style, "linkText")));
        if (t_text.Get() != nullptr && !ZVStringIsEmpty(t_text.Get()))
            p_run->SetLinkText(t_text.Get());
        t_text.Reset(TextOf(m_context, Fetch(p_style, "imageSource")));
        if (t_text.Get() != nullptr && !ZVStringIsEmpty(t_text.Get()))
            p_run->SetImageSource(t_text.Get());
    }

    // A style list with an unknown name keeps the names before it: the error is noted and the import goes
    // on. False when not even the first name is known.
    bool ParseLeadingStyle(ZVStringRef p_text, ZVTextStyle &r_style)
    {
        if (ZVObjectParseTextStyle(p_text, r_style))
            return true;
        // Throw records the error, then the saved status is restored so that the script carries
        // on.
        ZVExecStatus t_status = m_context.GetStatus();
        m_context.Throw(kZVExecErrorBadTextStyle, p_text);
        m_context.SetStatus(t_status);
        // Cuts the list at its last comma and tries again, moving left until a prefix parses. If
        // the middle name of "bold,wobbly,italic" is unknown, "bold,wobbly" fails and "bold" is
        // kept; italic is lost although it is known.
        uint32_t t_end = ZVStringGetLength(p_text);
        while (t_end > 0)
        {
            t_end--;
            if (ZVStringGetCharAtIndex(p_text, t_end) != ',')
                continue;
            ZVAutoRelease<ZVStringRef> t_prefix;
            if (!ZVStringCopySubstring(p_text, ZVRangeMake(0, t_end), t_prefix.Out()))
                return false;
            if (ZVObjectParseTextStyle(t_prefix.Get(), r_style))
                return true;
        }
        return false;
    }

    ZVExecContext &m_context;
    ZVField *m_field;
    ZVParagraph *m_ring = nullptr;
};
} // namespace

bool ZVFieldExportStyledArray(ZVField *p_field, ZVParagraph *p_first, int32_t p_start, int32_t p_end,
                              bool p_formatted, bool p_effective, ZVArrayRef &r_array)
{
    // r_array is written only on success, so a caller's variable keeps its old value when this
    // returns false.
    ArrayWriter t_writer;
    t_writer.effective = p_effective;
    if (!ZVArrayCreateMutable(t_writer.result))
        return false;
    // Line break events are requested only for formatted output; without them the writer adds no
    // vertical tabs.
    uint32_t t_flags = kZVFieldExportParagraphs | kZVFieldExportRuns | kZVFieldExportParagraphStyles |
                       kZVFieldExportRunStyles | (p_formatted ? kZVFieldExportLineBreaks : 0) |
                       (p_effective ? kZVFieldExportEffective : 0);
    // The writer's own ok is checked in addition to the walk's result, so a failed store is not
    // reported as success.
    bool t_ok = ZVFieldExportRange(p_field, t_flags, p_first, p_start, p_end, WriterCallback, &t_writer) &&
                t_writer.ok;
    if (!t_ok)
    {
        ZVValueRelease(t_writer.result);
        return false;
    }
    r_array = t_writer.result;
    return true;
}

ZVParagraph *ZVFieldImportStyledArray(ZVExecContext &x_context, ZVField *p_field, ZVArrayRef p_array)
{
    // An empty array passes this test but produces no paragraphs, so null is also the answer for
    // it.
    if (p_array == nullptr || !IsSequence(p_array))
        return nullptr;
    ArrayReader t_reader(x_context, p_field);
    // Starting with true makes a leading bare run open the first paragraph.
    t_reader.ReadSequence(p_array, true);
    ZVParagraph *t_ring = t_reader.Take();
    if (t_ring != nullptr)
        t_ring->PrevParagraph()->MergeRuns();
    return t_ring;
}
