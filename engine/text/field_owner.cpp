// What paragraphs, runs and the text-range walkers ask of the field that owns them.
#include "engine/text/field.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_owner.h"

// Free functions through which paragraphs, runs and range walkers query the field that owns them,
// without calling its methods themselves. The getters accept a null field, as a paragraph without
// an owner has, and answer with a neutral value instead of failing. A text change runs through
// three calls that share one ZVFieldRangeUpdate: begin records the field and its scroll and
// returns the paragraphs, the middle call marks each changed paragraph, and end recomputes and
// redraws.
ZVObject *ZVFieldAsObject(ZVField *p_field)
{
    return p_field;
}

ZVField *ZVFieldFromObject(ZVObject *p_object)
{
    return ZVFieldCast(p_object);
}

uint32_t ZVFieldGetTextAlignValue(const ZVField *p_field)
{
    // Moves the alignment bits down to a small number: 0x200 (center) gives 1, 0x400 (right) gives
    // 2 and 0x600 (justify) gives 3. Null gives 0, the same as left.
    return p_field != nullptr ? (p_field->GetFlags() & kZVFieldFlagTextAlignMask) >> 9 : 0;
}

int32_t ZVFieldGetFirstIndentValue(const ZVField *p_field)
{
    return p_field != nullptr ? p_field->GetFirstIndent() : 0;
}

int32_t ZVFieldGetLeftMarginValue(const ZVField *p_field)
{
    return p_field != nullptr ? p_field->GetLeftMargin() : 0;
}

bool ZVFieldGetHGridFlag(const ZVField *p_field)
{
    return p_field != nullptr && p_field->GetFlag(kZVFieldFlagHGrid);
}

bool ZVFieldGetVGridFlag(const ZVField *p_field)
{
    return p_field != nullptr && p_field->GetFlag(kZVFieldFlagVGrid);
}

bool ZVFieldGetDontWrapFlag(const ZVField *p_field)
{
    return p_field != nullptr && p_field->GetFlag(kZVFieldFlagDontWrap);
}

bool ZVFieldGetFixedLineHeightFlag(const ZVField *p_field)
{
    return p_field != nullptr && p_field->GetFlag(kZVFieldFlagFixedLineHeight);
}

bool ZVFieldGetSharedTextFlag(const ZVField *p_field)
{
    return p_field != nullptr && p_field->GetFlag(kZVFieldFlagSharedText);
}

int32_t ZVFieldGetTextDirectionValue(const ZVField *p_field)
{
    // Without a field the answer is -1, which the direction enumeration names "auto"; 0 would mean
    // ltr.
    return p_field != nullptr ? p_field->GetTextDirection() : -1;
}

bool ZVFieldGetOwnTabStops(const ZVField *p_field, const uint16_t *&r_stops, uint16_t &r_count)
{
    // Both outputs are cleared first, so a false return leaves null and 0. On true the pointer is
    // the one the field gave; no copy is made here.
    r_stops = nullptr;
    r_count = 0;
    if (p_field == nullptr || p_field->GetTabStopCount() == 0)
        return false;
    r_stops = p_field->GetTabStops();
    r_count = p_field->GetTabStopCount();
    return true;
}

bool ZVFieldGetOwnTabAlignments(const ZVField *p_field, const int32_t *&r_alignments, uint16_t &r_count)
{
    r_alignments = nullptr;
    r_count = 0;
    if (p_field == nullptr || p_field->GetTabAlignCount() == 0)
        return false;
    r_alignments = p_field->GetTabAlignments();
    r_count = p_field->GetTabAlignCount();
    return true;
}

ZVFont *ZVFieldGetOpenFont(const ZVField *p_field)
{
    // A closed field answers null too, so callers must be ready for no font even when they have a
    // field.
    return p_field != nullptr && p_field->IsOpen() ? p_field->GetFont() : nullptr;
}

ZVParagraph *ZVFieldGetParagraphs(ZVField *p_field, uint32_t p_part)
{
    return p_field != nullptr ? p_field->GetParagraphs(p_part) : nullptr;
}

// The range update keeps the scroll of an open field across the change; layout (when it lands) measures
// the changed paragraphs through Recompute.
ZVParagraph *ZVFieldBeginRangeUpdate(ZVField *p_field, bool p_relayout_all, uint32_t p_part,
                                     ZVFieldRangeUpdate &r_update)
{
    // Resetting the whole record drops values from an earlier use. The field is stored even when
    // null, which is what lets the end call return early.
    r_update = ZVFieldRangeUpdate();
    r_update.field = p_field;
    r_update.part = p_part;
    r_update.relayout_all = p_relayout_all;
    if (p_field == nullptr)
        return nullptr;
    r_update.saved[0] = p_field->GetHScrollValue();
    r_update.saved[1] = p_field->GetVScrollValue();
    return p_field->GetParagraphs(p_part);
}

void ZVFieldRangeUpdateLayoutParagraph(ZVFieldRangeUpdate &x_update, ZVParagraph *p_paragraph)
{
    // This just sets the mark; the measuring waits for Recompute in the end call.
    if (p_paragraph != nullptr)
        p_paragraph->SetNeedsLayout(true);
    (void)x_update;
}

void ZVFieldEndRangeUpdate(ZVFieldRangeUpdate &x_update)
{
    ZVField *t_field = x_update.field;
    if (t_field == nullptr || !t_field->IsOpen())
        return;
    t_field->Recompute();
    // The scroll is put back after Recompute, and just for a full relayout; otherwise it stays
    // where Recompute left it.
    if (x_update.relayout_all)
        t_field->SetScrollValues(x_update.saved[0], x_update.saved[1]);
    t_field->Redraw();
}

void ZVFieldRedrawAll(ZVField *p_field)
{
    if (p_field != nullptr)
        p_field->Redraw();
}
