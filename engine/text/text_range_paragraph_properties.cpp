// The text-range properties of paragraphs: lists, indents, alignment, spacing, tabs, colours, borders,
// padding, grid lines, wrapping, hiding and metadata. Getters answer the touched paragraphs' common value
// or "mixed"; setters change every paragraph the range touches, as a whole.

#include "engine/text/field_tabs.h"
#include "engine/text/paragraph_setters.h"
#include "engine/text/text_range_accessors.h"
#include "engine/text/text_range_target.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
// Compares two paragraphs' values while a range is read. Stops and Alignments bring their own
// operator== that looks at the elements, so equal lists kept in separate arrays count as the same
// value.
template <typename T> bool Same(const T &a, const T &b)
{
    return a == b;
}

// Reads one attribute over the touched paragraphs. p_get returns false for a paragraph that has no
// value to give. Callers tell three outcomes apart: mixed, has_value, and neither of them, which
// means that no value was found.
template <typename T, typename Get>
ZVTextRangeResult<T> Paragraphs(ZVExecContext &x_context, const ZVTextRange &p_range, Get p_get)
{
    ZVTextRangeResult<T> t_result;
    ZVParagraphsGetParagraphValueOfRange(x_context, ZVTextRangeParagraphs(p_range), p_range.start, p_range.end, p_get,
                                         Same<T>, t_result);
    return t_result;
}

// Runs p_apply on the paragraphs of the range through the field's own walker. p_relayout says
// whether the change can move text; a setter that passes false has to see to any redraw itself.
// p_apply returns false on failure.
template <typename Apply>
void SetParagraphs(ZVExecContext &x_context, const ZVTextRange &p_range, bool p_relayout, Apply p_apply)
{
    ZVFieldSetParagraphValueOfRange(x_context, p_range.field, p_relayout, p_range.part, p_range.start, p_range.end,
                                    [&](ZVExecContext &x, ZVParagraph *p_paragraph) {
                                        // The general error is set only when the setter has left
                                        // none of its own, so a more precise error isn't
                                        // overwritten.
                                        if (!p_apply(x, p_paragraph) && !x.HasError())
                                            x.SetStatus(kZVExecStatusError);
                                    });
}

// ---- The integer attributes, plain (own value or none) and effective.

enum Number
{
    // These constants are template arguments of the getters and setters below and pick the case in
    // OwnNumber, EffectiveNumber and SetNumberOn. A new attribute needs a case in each of those
    // that its rows use.
    kListDepth,
    kListIndent,
    kListIndex,
    kFirstIndent,
    kLeftIndent,
    kRightIndent,
    kTextAlign,
    kSpaceAbove,
    kSpaceBelow,
    kBorderWidth,
    kPadding,
};

// Returns whether the paragraph has the attribute itself. Most cases write r_value before testing
// the flag, so after a false result its content means nothing.
bool OwnNumber(const ZVParagraph *p, Number p_which, int32_t &r_value)
{
    // A paragraph may have no attribute record at all; it then has no own values, and nothing is
    // written.
    const ZVParagraphAttrs *a = p->GetAttributes();
    if (a == nullptr)
        return false;
    switch (p_which)
    {
    case kListDepth:
        // Depth is stored from 0 but shown from 1, so a stored 0 reads as 1 and a stored 2 as 3.
        r_value = int32_t(p->GetListDepth()) + 1;
        return (a->flags & kZVParagraphAttrList) != 0;
    case kListIndent:
        r_value = p->GetListIndent();
        return (a->flags & kZVParagraphAttrListIndent) != 0;
    case kListIndex:
        r_value = a->list_index;
        return (a->flags & kZVParagraphAttrListIndex) != 0;
    case kFirstIndent:
        r_value = a->indent;
        return (a->flags & kZVParagraphAttrFirstIndent) != 0;
    case kLeftIndent:
        r_value = a->left_indent;
        return (a->flags & kZVParagraphAttrLeftIndent) != 0;
    case kRightIndent:
        r_value = a->right_indent;
        return (a->flags & kZVParagraphAttrRightIndent) != 0;
    case kTextAlign:
        // The property value is the paragraph's alignment moved up nine bits: 1 reads as 512 and 2
        // as 1024. EffectiveNumber has to use the same shift, or the plain and effective forms of
        // one alignment would differ.
        r_value = int32_t(p->GetTextAlign() << 9);
        return (a->flags & kZVParagraphAttrTextAlign) != 0;
    case kSpaceAbove:
        // The cast to uint16_t keeps spacing from reading as negative: 40000 kept in a signed
        // 16-bit field would otherwise come out as -25536.
        r_value = uint16_t(a->space_above);
        return (a->flags & kZVParagraphAttrSpaceAbove) != 0;
    case kSpaceBelow:
        r_value = uint16_t(a->space_below);
        return (a->flags & kZVParagraphAttrSpaceBelow) != 0;
    case kBorderWidth:
        r_value = a->border_width;
        return (a->flags & kZVParagraphAttrBorderWidth) != 0;
    case kPadding:
        r_value = a->padding;
        return (a->flags & kZVParagraphAttrPadding) != 0;
    }
    return false;
}

// Asks the paragraph's getters without testing any flag, so there is an answer whether or not the
// paragraph has its own value.
int32_t EffectiveNumber(const ZVParagraph *p, Number p_which)
{
    switch (p_which)
    {
    case kListIndex:
        return int32_t(p->GetListIndex());
    case kFirstIndent:
        return p->GetFirstIndent();
    case kLeftIndent:
        return p->GetLeftIndent();
    case kRightIndent:
        return p->GetRightIndent();
    case kTextAlign:
        return int32_t(p->GetTextAlign() << 9);
    case kSpaceAbove:
        return uint16_t(p->GetSpaceAbove());
    case kSpaceBelow:
        return uint16_t(p->GetSpaceBelow());
    case kBorderWidth:
        return int32_t(p->GetBorderWidth());
    case kPadding:
        return int32_t(p->GetPadding());
    // List depth and list indent end up here and read as 0, because no row asks for their
    // effective form.
    default:
        return 0;
    }
}

// x_value comes in pointing at the caller's storage. The common value is written through it, or
// the pointer itself is set to null when there is none. If the target gives no range, the pointer
// and its storage stay as they were, with r_mixed false.
template <Number kWhich, typename T> void GetNumber(ZVExecContext &x_context, void *p_target, bool &r_mixed, T *&x_value)
{
    r_mixed = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<int32_t>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, int32_t &r_value) {
        return OwnNumber(p, kWhich, r_value);
    });
    r_mixed = t_result.mixed;
    // Mixed without a common value changes nothing here, so the caller has to test r_mixed before
    // it trusts the pointer.
    if (t_result.has_value)
        *x_value = T(t_result.value);
    else if (!t_result.mixed)
        x_value = nullptr;
}

// The callback returns true for each paragraph, so "none" isn't an outcome and a plain reference
// is enough. r_value is zeroed first so that a target without a range reads as 0.
template <Number kWhich, typename T> void GetEffectiveNumber(ZVExecContext &x_context, void *p_target, bool &r_mixed, T &r_value)
{
    r_mixed = false;
    r_value = 0;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<int32_t>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, int32_t &r) {
        r = EffectiveNumber(p, kWhich);
        return true;
    });
    r_mixed = t_result.mixed;
    r_value = T(t_result.value);
}

// Sets one attribute of one paragraph. A null p_value means "no value" and is handed on as null,
// not turned into 0.
bool SetNumberOn(ZVExecContext &x_context, ZVParagraph *p, Number p_which, const int32_t *p_value)
{
    // List depth and list index take unsigned numbers, so negatives are cut off at 0: -5 becomes 0
    // and 7 stays 7. The other cases get the signed value as it came.
    uint32_t t_unsigned = p_value != nullptr && *p_value > 0 ? uint32_t(*p_value) : 0;
    // The 0 computed for a null p_value is never passed on; null stays null, which keeps "no
    // value" apart from an explicit 0.
    const uint32_t *t_unsigned_ptr = p_value != nullptr ? &t_unsigned : nullptr;
    switch (p_which)
    {
    case kListDepth:
        // The depth setter can raise an error of its own. It then counts as handled, and the error
        // already in the context is the one that stands.
        return ZVParagraphSetListDepthProperty(x_context, p, t_unsigned_ptr) || x_context.HasError();
    case kListIndent:
        return ZVParagraphSetListIndentProperty(p, p_value);
    case kListIndex:
        return ZVParagraphSetListIndexProperty(p, t_unsigned_ptr);
    case kFirstIndent:
        return ZVParagraphSetFirstIndentProperty(p, p_value);
    case kLeftIndent:
        // The sides' indents, the spacing, the border width and the padding share one setter, and
        // the attribute bit tells it which field to change.
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrLeftIndent, p_value);
    case kRightIndent:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrRightIndent, p_value);
    case kTextAlign:
        return ZVParagraphSetTextAlignProperty(p, p_value);
    case kSpaceAbove:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrSpaceAbove, p_value);
    case kSpaceBelow:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrSpaceBelow, p_value);
    case kBorderWidth:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrBorderWidth, p_value);
    case kPadding:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrPadding, p_value);
    }
    return false;
}

// Turns the row's pointer, signed or unsigned, into a flag and an int32_t once, before the walk,
// so each paragraph is given the same value.
template <Number kWhich, typename T> void SetNumber(ZVExecContext &x_context, void *p_target, T *p_value)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    bool t_has = p_value != nullptr;
    int32_t t_value = t_has ? int32_t(*p_value) : 0;
    // Captured by copy: &t_value is the address of the closure's own member, which lives only as
    // long as this call. The paragraph setters may read it but not keep the pointer.
    SetParagraphs(x_context, t_range, true, [=](ZVExecContext &x, ZVParagraph *p) {
        return SetNumberOn(x, p, kWhich, t_has ? &t_value : nullptr);
    });
}

// ---- List style.

void GetListStyle(ZVExecContext &x_context, void *p_target, bool &r_mixed, int32_t &r_style)
{
    r_mixed = false;
    r_style = 0;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<int32_t>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, int32_t &r) {
        // A paragraph outside any list still has a style to report, so this returns true for each
        // one and the row has no "none" state.
        r = int32_t(p->GetListStyle());
        return true;
    });
    r_mixed = t_result.mixed;
    r_style = t_result.value;
}

void SetListStyle(ZVExecContext &x_context, void *p_target, int32_t p_style)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    SetParagraphs(x_context, t_range, true,
                  [p_style](ZVExecContext &, ZVParagraph *p) { return ZVParagraphSetListStyleProperty(p, p_style); });
}

// ---- Switches.

template <uint32_t kBit> bool OwnSwitch(const ZVParagraph *p, uint8_t &r_on)
{
    // Two bits are involved: the attribute bit says that the paragraph has its own setting, the
    // switch bit says whether it is on. Without this test an unset switch would read as an
    // explicit off.
    if (!p->HasAttribute(kBit))
        return false;
    // Whatever isn't one of the two grid bits is taken as "don't wrap". A further switch needs its
    // own branch here and in EffectiveSwitch, or it would silently read the wrapping state.
    uint8_t t_switch = kBit == kZVParagraphAttrHGrid ? kZVParagraphSwitchHGrid
                       : kBit == kZVParagraphAttrVGrid ? kZVParagraphSwitchVGrid
                                                       : kZVParagraphSwitchDontWrap;
    // The record is used without a null test, which relies on HasAttribute answering false for a
    // paragraph that has no record.
    r_on = (p->GetAttributes()->switches & t_switch) != 0 ? 1 : 0;
    return true;
}

// Uses the paragraph's resolved getters, so a switch that isn't set on the paragraph still gives 0
// or 1.
template <uint32_t kBit> uint8_t EffectiveSwitch(const ZVParagraph *p)
{
    bool t_on = kBit == kZVParagraphAttrHGrid ? p->GetHGrid() : kBit == kZVParagraphAttrVGrid ? p->GetVGrid() : p->GetDontWrap();
    return t_on ? 1 : 0;
}

// Follows the pointer convention of GetNumber: null for no own setting, otherwise true or false
// written to the caller's storage.
template <uint32_t kBit> void GetSwitch(ZVExecContext &x_context, void *p_target, bool &r_mixed, bool *&x_on)
{
    r_mixed = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<uint8_t>(x_context, t_range,
                                        [](ZVExecContext &, const ZVParagraph *p, uint8_t &r) { return OwnSwitch<kBit>(p, r); });
    r_mixed = t_result.mixed;
    if (t_result.has_value)
        *x_on = t_result.value != 0;
    else if (!t_result.mixed)
        x_on = nullptr;
}

template <uint32_t kBit> void GetEffectiveSwitch(ZVExecContext &x_context, void *p_target, bool &r_mixed, bool &r_on)
{
    r_mixed = false;
    r_on = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<uint8_t>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, uint8_t &r) {
        r = EffectiveSwitch<kBit>(p);
        return true;
    });
    r_mixed = t_result.mixed;
    r_on = t_result.value != 0;
}

// A null p_on reaches the paragraph setter as null, which is a different request from switching
// the attribute off.
template <uint32_t kBit> void SetSwitch(ZVExecContext &x_context, void *p_target, bool *p_on)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    bool t_has = p_on != nullptr;
    // The test comes first, so a null p_on is never dereferenced; the false it yields is then
    // ignored because t_has is false.
    bool t_on = t_has && *p_on;
    SetParagraphs(x_context, t_range, true, [=](ZVExecContext &, ZVParagraph *p) {
        return ZVParagraphSetSwitchProperty(p, kBit, t_has ? &t_on : nullptr);
    });
}

// Serves both the hidden and the visible row from the one hidden state. There is no
// own-or-effective distinction, as each paragraph is either hidden or not.
template <bool kVisible> void GetHidden(ZVExecContext &x_context, void *p_target, bool &r_mixed, bool &r_value)
{
    r_mixed = false;
    r_value = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<uint8_t>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, uint8_t &r) {
        r = p->IsHidden() ? 1 : 0;
        return true;
    });
    r_mixed = t_result.mixed;
    // Comparing with kVisible flips the answer for the visible row only. A hidden paragraph gives
    // true != true, so visible is false, and true != false, so hidden is true.
    r_value = (t_result.value != 0) != kVisible;
}

template <bool kVisible> void SetHidden(ZVExecContext &x_context, void *p_target, bool p_value)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // The same flip in the other direction: visible set to true gives hidden false, and hidden set
    // to true stays true.
    bool t_hidden = p_value != kVisible;
    SetParagraphs(x_context, t_range, true,
                  [t_hidden](ZVExecContext &, ZVParagraph *p) { return ZVParagraphSetHiddenProperty(p, t_hidden); });
}

// ---- Tab stops and widths: lists of integers (an empty list reads and sets as none).

struct Stops
{
    // Borrowed from the paragraph, not owned. It's good only while the paragraph's tabs stay
    // unchanged, so GetStops copies the elements before it returns.
    const uint16_t *stops = nullptr;
    uint16_t count = 0;
    bool operator==(const Stops &o) const
    {
        // Checking the counts first keeps the loop inside both arrays. Two empty lists are equal
        // without either pointer being read.
        if (count != o.count)
            return false;
        for (uint32_t i = 0; i < count; i++)
            if (stops[i] != o.stops[i])
                return false;
        return true;
    }
};

// One body for four rows: stops or widths, own or effective. The outputs are cleared first, so
// each early return leaves an empty list that needs no freeing.
template <bool kWidths, bool kEffective>
void GetStops(ZVExecContext &x_context, void *p_target, bool &r_mixed, uint32_t &r_count, int32_t *&r_elements)
{
    r_mixed = false;
    r_count = 0;
    r_elements = nullptr;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<Stops>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, Stops &r) {
        if (kEffective)
        {
            // GetTabStops has to be given this output, but its value plays no part in the list.
            bool t_cells;
            p->GetTabStops(r.stops, r.count, t_cells);
            return true;
        }
        // Without its own tab stops the paragraph reports no value, which differs from having a
        // list that others don't share.
        if (!p->HasAttribute(kZVParagraphAttrTabStops))
            return false;
        r.stops = p->GetAttributes()->tabs;
        r.count = p->GetAttributes()->tab_count;
        return true;
    });
    r_mixed = t_result.mixed;
    // A list with no elements ends here too, so it reads the same as having none, and nothing is
    // allocated for it.
    if (t_result.mixed || !t_result.has_value || t_result.value.count == 0)
        return;
    // The new array goes to the caller. r_count is raised only after this succeeds, so a failed
    // allocation still reports 0 elements along with the error.
    if (!ZVMemoryNewArray(t_result.value.count, r_elements))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    r_count = t_result.value.count;
    // Stops are positions from the left, and a width is the gap to the stop before. For 50, 120
    // and 200 the widths are 50, 120 - 50 = 70 and 200 - 120 = 80. The first has no stop before
    // it, and i > 0 keeps the index from going below the array.
    for (uint32_t i = 0; i < r_count; i++)
        r_elements[i] = int32_t(t_result.value.stops[i]) - (kWidths && i > 0 ? int32_t(t_result.value.stops[i - 1]) : 0);
}

// Passes the caller's array on for each paragraph without copying it, so it has to stay alive and
// unchanged until the walk ends. kWidths tells the paragraph setter that the numbers are gaps, not
// positions.
template <bool kWidths> void SetStops(ZVExecContext &x_context, void *p_target, uint32_t p_count, int32_t *p_elements)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    SetParagraphs(x_context, t_range, true, [=](ZVExecContext &x, ZVParagraph *p) {
        return ZVParagraphSetTabStopsProperty(x, p, p_elements, p_count, kWidths);
    });
}

// ---- Tab alignments (the Interface.FieldTabAlignments value).

struct Alignments
{
    // Borrowed from the paragraph in the same way as Stops, so GetTabAlign copies it for the
    // caller.
    const int32_t *alignments = nullptr;
    uint16_t count = 0;
    bool operator==(const Alignments &o) const
    {
        if (count != o.count)
            return false;
        for (uint32_t i = 0; i < count; i++)
            if (alignments[i] != o.alignments[i])
                return false;
        return true;
    }
};

// r_native has to point to a ZVTextRangeTabAlignments, as it's cast without a check. Any array
// already held there is dropped without being freed, so it must come in owning nothing.
template <bool kEffective> void GetTabAlign(ZVExecContext &x_context, void *p_target, bool &r_mixed, void *r_native)
{
    ZVTextRangeTabAlignments &r_value = *static_cast<ZVTextRangeTabAlignments *>(r_native);
    r_value = ZVTextRangeTabAlignments{nullptr, 0};
    r_mixed = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<Alignments>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, Alignments &r) {
        if (kEffective)
        {
            // The effective form takes what the paragraph resolves, while the plain form below
            // reads the stored array only if the attribute is set.
            p->GetTabAlignments(r.alignments, r.count);
            return true;
        }
        if (!p->HasAttribute(kZVParagraphAttrTabAlign))
            return false;
        r.alignments = p->GetAttributes()->tab_alignments;
        r.count = p->GetAttributes()->tab_alignment_count;
        return true;
    });
    r_mixed = t_result.mixed;
    if (t_result.mixed || !t_result.has_value || t_result.value.count == 0)
        return;
    // The size is in bytes, 4 for each alignment, so 3 alignments copy 12. The count is set
    // afterwards, and a failed copy therefore leaves it at 0.
    if (!ZVMemoryAllocateCopy(t_result.value.alignments, sizeof(int32_t) * t_result.value.count, r_value.alignments))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    r_value.count = t_result.value.count;
}

// p_native is bound to a reference at once and must not be null. Setting no alignments is
// expressed by a count of 0 in the struct.
void SetTabAlign(ZVExecContext &x_context, void *p_target, void *p_native)
{
    const ZVTextRangeTabAlignments &t_value = *static_cast<const ZVTextRangeTabAlignments *>(p_native);
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // Capturing by reference is enough because the walk finishes before this function returns, and
    // each paragraph reads the same caller-owned array.
    SetParagraphs(x_context, t_range, true, [&](ZVExecContext &, ZVParagraph *p) {
        return ZVParagraphSetTabAlignProperty(p, t_value.alignments, t_value.count);
    });
}

// ---- Colours: own ones only, with no fallback in either form.

template <uint32_t kBit> void GetColor(ZVExecContext &x_context, void *p_target, bool &r_mixed, void *r_native)
{
    ZVInterfaceNamedColor &r_color = *static_cast<ZVInterfaceNamedColor *>(r_native);
    // A null name means that the colour is given by its numbers. If the target yields no range,
    // this and the zeros below are what the caller gets.
    r_color.name = nullptr;
    r_color.color = ZVColor{0, 0, 0};
    r_mixed = false;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<uint32_t>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, uint32_t &r) {
        if (!p->HasAttribute(kBit))
            return false;
        // Only the background bit is tested, so any other kBit reads the border colour.
        r = kBit == kZVParagraphAttrBackgroundColor ? p->GetAttributes()->background_color : p->GetAttributes()->border_color;
        return true;
    });
    r_mixed = t_result.mixed;
    // A common colour is unpacked and the name stays null. Otherwise the name becomes the empty
    // string, which covers both "none" and "mixed"; r_mixed tells the two apart. The string goes
    // through ZVTextRangeRetain, as the text handed out by GetMetadata does.
    if (t_result.has_value)
        r_color.color = ZVParagraphUnpackColor(t_result.value);
    else
        r_color.name = ZVTextRangeRetain(kZVEmptyString);
}

// A background colour moves no text, so it skips the relayout that the border colour asks for and
// redraws the field instead.
template <uint32_t kBit> void SetColor(ZVExecContext &x_context, void *p_target, void *p_native)
{
    const ZVInterfaceNamedColor &t_color = *static_cast<const ZVInterfaceNamedColor *>(p_native);
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    bool t_background = kBit == kZVParagraphAttrBackgroundColor;
    SetParagraphs(x_context, t_range, !t_background,
                  [&](ZVExecContext &, ZVParagraph *p) { return ZVParagraphSetColorProperty(p, kBit, t_color); });
    // One redraw after the walk covers all the changed paragraphs. It has to come last, or the
    // field would be drawn with the old colour.
    if (t_background)
        ZVFieldRedrawAll(t_range.field);
}

// ---- Metadata of paragraphs.

void GetMetadata(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    // This row has no mixed flag, so the result has to express disagreement through the text
    // itself.
    r_text = nullptr;
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    auto t_result = Paragraphs<ZVStringRef>(x_context, t_range, [](ZVExecContext &, const ZVParagraph *p, ZVStringRef &r) {
        // Only borrows the paragraph's string while values are compared; the reference for the
        // caller is taken once at the end.
        r = p->GetMetadata();
        return true;
    });
    // Paragraphs that differ give the empty string, so a caller can't tell them from paragraphs
    // whose metadata is empty.
    r_text = ZVTextRangeRetain(t_result.mixed ? kZVEmptyString : t_result.value);
}

void SetMetadata(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVTextRange t_range;
    if (!ZVTextRangeFromTarget(x_context, p_target, t_range))
        return;
    // Null is turned into the empty string here, so the paragraph setter never sees a null text.
    ZVStringRef t_text = p_text != nullptr ? p_text : kZVEmptyString;
    // Metadata doesn't affect the lines, so no relayout is asked for.
    SetParagraphs(x_context, t_range, false,
                  [t_text](ZVExecContext &, ZVParagraph *p) { return ZVParagraphSetMetadataProperty(p, t_text); });
}
} // namespace

// ---- The accessors of the rows.

typedef ZVExecContext Ctx;
void ZVTextRangeGetListStyle(Ctx &c, void *t, bool &m, int32_t &v) { GetListStyle(c, t, m, v); }
void ZVTextRangeSetListStyle(Ctx &c, void *t, int32_t v) { SetListStyle(c, t, v); }
// The template takes its value type from the pointer, here uint32_t. The numbers travel as int32_t
// inside and are cast on the way out.
void ZVTextRangeGetListDepth(Ctx &c, void *t, bool &m, uint32_t *&v) { GetNumber<kListDepth>(c, t, m, v); }
void ZVTextRangeSetListDepth(Ctx &c, void *t, uint32_t *v) { SetNumber<kListDepth>(c, t, v); }
void ZVTextRangeGetListIndent(Ctx &c, void *t, bool &m, int32_t *&v) { GetNumber<kListIndent>(c, t, m, v); }
void ZVTextRangeSetListIndent(Ctx &c, void *t, int32_t *v) { SetNumber<kListIndent>(c, t, v); }
void ZVTextRangeGetListIndex(Ctx &c, void *t, bool &m, uint32_t *&v) { GetNumber<kListIndex>(c, t, m, v); }
void ZVTextRangeGetEffectiveListIndex(Ctx &c, void *t, bool &m, uint32_t &v) { GetEffectiveNumber<kListIndex>(c, t, m, v); }
void ZVTextRangeSetListIndex(Ctx &c, void *t, uint32_t *v) { SetNumber<kListIndex>(c, t, v); }
void ZVTextRangeGetFirstIndent(Ctx &c, void *t, bool &m, int32_t *&v) { GetNumber<kFirstIndent>(c, t, m, v); }
void ZVTextRangeGetEffectiveFirstIndent(Ctx &c, void *t, bool &m, int32_t &v) { GetEffectiveNumber<kFirstIndent>(c, t, m, v); }
void ZVTextRangeSetFirstIndent(Ctx &c, void *t, int32_t *v) { SetNumber<kFirstIndent>(c, t, v); }
void ZVTextRangeGetLeftIndent(Ctx &c, void *t, bool &m, int32_t *&v) { GetNumber<kLeftIndent>(c, t, m, v); }
void ZVTextRangeGetEffectiveLeftIndent(Ctx &c, void *t, bool &m, int32_t &v) { GetEffectiveNumber<kLeftIndent>(c, t, m, v); }
void ZVTextRangeSetLeftIndent(Ctx &c, void *t, int32_t *v) { SetNumber<kLeftIndent>(c, t, v); }
void ZVTextRangeGetRightIndent(Ctx &c, void *t, bool &m, int32_t *&v) { GetNumber<kRightIndent>(c, t, m, v); }
void ZVTextRangeGetEffectiveRightIndent(Ctx &c, void *t, bool &m, int32_t &v) { GetEffectiveNumber<kRightIndent>(c, t, m, v); }
void ZVTextRangeSetRightIndent(Ctx &c, void *t, int32_t *v) { SetNumber<kRightIndent>(c, t, v); }
void ZVTextRangeGetTextAlign(Ctx &c, void *t, bool &m, int32_t *&v) { GetNumber<kTextAlign>(c, t, m, v); }
void ZVTextRangeGetEffectiveTextAlign(Ctx &c, void *t, bool &m, int32_t &v) { GetEffectiveNumber<kTextAlign>(c, t, m, v); }
void ZVTextRangeSetTextAlign(Ctx &c, void *t, int32_t *v) { SetNumber<kTextAlign>(c, t, v); }
void ZVTextRangeGetSpaceAbove(Ctx &c, void *t, bool &m, uint32_t *&v) { GetNumber<kSpaceAbove>(c, t, m, v); }
void ZVTextRangeGetEffectiveSpaceAbove(Ctx &c, void *t, bool &m, uint32_t &v) { GetEffectiveNumber<kSpaceAbove>(c, t, m, v); }
void ZVTextRangeSetSpaceAbove(Ctx &c, void *t, uint32_t *v) { SetNumber<kSpaceAbove>(c, t, v); }
void ZVTextRangeGetSpaceBelow(Ctx &c, void *t, bool &m, uint32_t *&v) { GetNumber<kSpaceBelow>(c, t, m, v); }
void ZVTextRangeGetEffectiveSpaceBelow(Ctx &c, void *t, bool &m, uint32_t &v) { GetEffectiveNumber<kSpaceBelow>(c, t, m, v); }
void ZVTextRangeSetSpaceBelow(Ctx &c, void *t, uint32_t *v) { SetNumber<kSpaceBelow>(c, t, v); }
void ZVTextRangeGetBorderWidth(Ctx &c, void *t, bool &m, uint32_t *&v) { GetNumber<kBorderWidth>(c, t, m, v); }
void ZVTextRangeGetEffectiveBorderWidth(Ctx &c, void *t, bool &m, uint32_t &v) { GetEffectiveNumber<kBorderWidth>(c, t, m, v); }
void ZVTextRangeSetBorderWidth(Ctx &c, void *t, uint32_t *v) { SetNumber<kBorderWidth>(c, t, v); }
void ZVTextRangeGetPadding(Ctx &c, void *t, bool &m, uint32_t *&v) { GetNumber<kPadding>(c, t, m, v); }
void ZVTextRangeGetEffectivePadding(Ctx &c, void *t, bool &m, uint32_t &v) { GetEffectiveNumber<kPadding>(c, t, m, v); }
void ZVTextRangeSetPadding(Ctx &c, void *t, uint32_t *v) { SetNumber<kPadding>(c, t, v); }
// The first template argument selects widths and the second the effective form. Both are bools, so
// a swapped pair would compile and answer another row's question.
void ZVTextRangeGetTabStops(Ctx &c, void *t, bool &m, uint32_t &n, int32_t *&v) { GetStops<false, false>(c, t, m, n, v); }
void ZVTextRangeGetEffectiveTabStops(Ctx &c, void *t, bool &m, uint32_t &n, int32_t *&v) { GetStops<false, true>(c, t, m, n, v); }
void ZVTextRangeSetTabStops(Ctx &c, void *t, uint32_t n, int32_t *v) { SetStops<false>(c, t, n, v); }
void ZVTextRangeGetTabWidths(Ctx &c, void *t, bool &m, uint32_t &n, int32_t *&v) { GetStops<true, false>(c, t, m, n, v); }
void ZVTextRangeGetEffectiveTabWidths(Ctx &c, void *t, bool &m, uint32_t &n, int32_t *&v) { GetStops<true, true>(c, t, m, n, v); }
void ZVTextRangeSetTabWidths(Ctx &c, void *t, uint32_t n, int32_t *v) { SetStops<true>(c, t, n, v); }
void ZVTextRangeGetTabAlign(Ctx &c, void *t, bool &m, void *v) { GetTabAlign<false>(c, t, m, v); }
void ZVTextRangeGetEffectiveTabAlign(Ctx &c, void *t, bool &m, void *v) { GetTabAlign<true>(c, t, m, v); }
void ZVTextRangeSetTabAlign(Ctx &c, void *t, void *v) { SetTabAlign(c, t, v); }
// Colours have no effective accessor: a paragraph without its own background or border colour
// reads as the empty name.
void ZVTextRangeGetParagraphBackColor(Ctx &c, void *t, bool &m, void *v) { GetColor<kZVParagraphAttrBackgroundColor>(c, t, m, v); }
void ZVTextRangeSetParagraphBackColor(Ctx &c, void *t, void *v) { SetColor<kZVParagraphAttrBackgroundColor>(c, t, v); }
void ZVTextRangeGetBorderColor(Ctx &c, void *t, bool &m, void *v) { GetColor<kZVParagraphAttrBorderColor>(c, t, m, v); }
void ZVTextRangeSetBorderColor(Ctx &c, void *t, void *v) { SetColor<kZVParagraphAttrBorderColor>(c, t, v); }
void ZVTextRangeGetHGrid(Ctx &c, void *t, bool &m, bool *&v) { GetSwitch<kZVParagraphAttrHGrid>(c, t, m, v); }
void ZVTextRangeGetEffectiveHGrid(Ctx &c, void *t, bool &m, bool &v) { GetEffectiveSwitch<kZVParagraphAttrHGrid>(c, t, m, v); }
void ZVTextRangeSetHGrid(Ctx &c, void *t, bool *v) { SetSwitch<kZVParagraphAttrHGrid>(c, t, v); }
void ZVTextRangeGetVGrid(Ctx &c, void *t, bool &m, bool *&v) { GetSwitch<kZVParagraphAttrVGrid>(c, t, m, v); }
void ZVTextRangeGetEffectiveVGrid(Ctx &c, void *t, bool &m, bool &v) { GetEffectiveSwitch<kZVParagraphAttrVGrid>(c, t, m, v); }
void ZVTextRangeSetVGrid(Ctx &c, void *t, bool *v) { SetSwitch<kZVParagraphAttrVGrid>(c, t, v); }
void ZVTextRangeGetDontWrap(Ctx &c, void *t, bool &m, bool *&v) { GetSwitch<kZVParagraphAttrDontWrap>(c, t, m, v); }
void ZVTextRangeGetEffectiveDontWrap(Ctx &c, void *t, bool &m, bool &v) { GetEffectiveSwitch<kZVParagraphAttrDontWrap>(c, t, m, v); }
void ZVTextRangeSetDontWrap(Ctx &c, void *t, bool *v) { SetSwitch<kZVParagraphAttrDontWrap>(c, t, v); }
void ZVTextRangeGetHidden(Ctx &c, void *t, bool &m, bool &v) { GetHidden<false>(c, t, m, v); }
void ZVTextRangeSetHidden(Ctx &c, void *t, bool v) { SetHidden<false>(c, t, v); }
// Uses the hidden state with the flip turned on, so no separate visible state exists that could
// drift from it.
void ZVTextRangeGetVisible(Ctx &c, void *t, bool &m, bool &v) { GetHidden<true>(c, t, m, v); }
void ZVTextRangeSetVisible(Ctx &c, void *t, bool v) { SetHidden<true>(c, t, v); }
void ZVTextRangeGetParagraphMetadata(Ctx &c, void *t, ZVStringRef &v) { GetMetadata(c, t, v); }
void ZVTextRangeSetParagraphMetadata(Ctx &c, void *t, ZVStringRef v) { SetMetadata(c, t, v); }
