// The field's object-level property rows: behaviour flags, style, margins and scrolling, the plain text
// forms, list hilites, tabs and the keyboard hints. The text-range rows follow in the parent table.
#include <cstdio>
#include <cstring>

#include "engine/objects/object_properties.h"
#include "engine/objects/property_id.h"
#include "engine/script/exec_context.h"
#include "engine/text/field.h"
#include "engine/text/field_tabs.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_range_formats.h"
#include "engine/text/text_range_table.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

namespace
{
// The accessors below reach their field through this cast. Nothing checks the object's type, so
// these rows may be used just with a target whose object is a ZVField.
ZVField *Self(void *p_target)
{
    return static_cast<ZVField *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// The target's part picks the card whose paragraphs are read or changed. Accessors for field-wide
// settings such as flags and margins leave it unused.
uint32_t CardOf(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->part;
}

// ---- Enumerations.

const ZVExecEnumTypeElement kFieldStyleElements[] = {
    {"scrolling", 0, false}, {"rectangle", 1, false}, {"transparent", 2, false},
    {"shadow", 3, false},    {"opaque", 4, false},
};
// The 5 must match the number of elements above. The values are the ones GetStyle returns and
// SetStyle switches on, so a new style needs a change in all three places.
const ZVExecEnumTypeInfo kFieldStyleType = {"Interface.FieldStyle", 5, kFieldStyleElements};

const ZVExecEnumTypeElement kCursorMovementElements[] = {
    {"default", 0, false}, {"visual", 1, false}, {"logical", 2, false}};
const ZVExecEnumTypeInfo kCursorMovementType = {"Interface.CursorMovement", 3, kCursorMovementElements};

// "auto" is -1 and not 0, because 0 already stands for ltr; ZVFieldGetTextDirectionValue gives the
// same -1 when there is no field.
const ZVExecEnumTypeElement kTextDirectionElements[] = {{"auto", -1, false}, {"rtl", 1, false}, {"ltr", 0, false}};
const ZVExecEnumTypeInfo kTextDirectionType = {"Interface.TextDirection", 3, kTextDirectionElements};

// SetKeyboardType narrows these values to one byte, so a new one has to stay below 256, and the
// element count in the type below has to grow with the list. The same holds for the return key
// types.
const ZVExecEnumTypeElement kKeyboardTypeElements[] = {
    {"", 0, false},        {"default", 1, false}, {"alphabet", 2, false}, {"numeric", 3, false},
    {"decimal", 4, false}, {"number", 5, false},  {"phone", 6, false},    {"email", 7, false},
    {"url", 8, false},     {"contact", 9, false},
};
const ZVExecEnumTypeInfo kKeyboardTypeType = {"Interface.KeyboardType", 10, kKeyboardTypeElements};

const ZVExecEnumTypeElement kReturnKeyTypeElements[] = {
    {"", 0, false},      {"default", 1, false}, {"go", 2, false},     {"google", 3, false},
    {"join", 4, false},  {"next", 5, false},    {"route", 6, false},  {"search", 7, false},
    {"send", 8, false},  {"yahoo", 9, false},   {"done", 10, false},  {"emergency call", 11, false},
};
const ZVExecEnumTypeInfo kReturnKeyTypeType = {"Interface.ReturnKeyType", 12, kReturnKeyTypeElements};

// These values are the field's flag bits themselves, not an index. GetTextAlign can therefore
// return the masked flags as they are and SetTextAlign can set them directly; justify, 0x600, is
// the center and right bits together.
const ZVExecEnumTypeElement kTextAlignElements[] = {
    {"left", 0, false}, {"center", 0x200, false}, {"right", 0x400, false}, {"justify", 0x600, false}};
const ZVExecEnumTypeInfo kTextAlignType = {"Interface.TextAlign", 4, kTextAlignElements};

// Paragraphs of differing encodings read as "mixed", which no script can set.
const ZVExecEnumTypeElement kEncodingElements[] = {
    {"native", 0, false}, {"unicode", 1, false}, {"mixed", 2, true}};
const ZVExecEnumTypeInfo kEncodingType = {"Interface.Encoding", 3, kEncodingElements};

// ---- Custom types.

struct FieldRanges
{
    // Counts pairs, not numbers: the array holds twice as many integers, with the start of range i
    // at i * 2 and its end at i * 2 + 1.
    uint32_t count;
    int32_t *pairs;
};

// Reads one "start,end" pair per line. The result is emptied first and emptied again when a line
// is malformed, so after a failure there is no half-filled list and no array left to free.
void ParseRanges(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    FieldRanges &t_ranges = *static_cast<FieldRanges *>(r_native);
    t_ranges = FieldRanges{0, nullptr};
    char *t_text = nullptr;
    if (!ZVStringConvertToCString(p_text, t_text))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The array is sized before parsing, with one pair for each newline and one for the last line.
    // Blank lines make this an upper limit: "1,3", a blank line and "5,9" reserve three pairs, but
    // count ends at 2.
    uint32_t t_lines = 1;
    for (const char *c = t_text; *c != '\0'; c++)
        t_lines += *c == '\n' ? 1 : 0;
    if (!ZVMemoryNewArray(size_t(t_lines) * 2, t_ranges.pairs))
    {
        ZVMemoryDeallocate(t_text);
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Walks the text in place. A blank line in the middle still starts with its newline, so it
    // does not end the loop; a trailing newline leaves nothing behind it and does.
    for (char *t_line = t_text; t_line != nullptr && *t_line != '\0';)
    {
        char *t_next = std::strchr(t_line, '\n');
        // The newline becomes a terminator, so that sscanf and the check after it see just this
        // line. On the last line t_next stays null, which ends the loop.
        if (t_next != nullptr)
            *t_next++ = '\0';
        if (*t_line != '\0')
        {
            int t_start, t_end, t_used = 0;
            // %n stores how many characters were read and is not counted in the result, so 2 means
            // both numbers were found. Anything left over then fails the line: "1,3" stops at its
            // end, while "1,3x" stops at the x and is refused. Blanks around the numbers are
            // accepted.
            if (std::sscanf(t_line, " %d , %d %n", &t_start, &t_end, &t_used) != 2 || t_line[t_used] != '\0')
            {
                ZVMemoryDeleteArray(t_ranges.pairs);
                t_ranges = FieldRanges{0, nullptr};
                ZVMemoryDeallocate(t_text);
                // A malformed list raises a specific script error, unlike the memory and
                // conversion failures, which just set the error status.
                x_context.Throw(kZVExecErrorPropertyBadList);
                return;
            }
            t_ranges.pairs[t_ranges.count * 2] = t_start;
            t_ranges.pairs[t_ranges.count * 2 + 1] = t_end;
            t_ranges.count++;
        }
        t_line = t_next;
    }
    ZVMemoryDeallocate(t_text);
}

// Writes what ParseRanges reads. The newline goes in front of every pair but the first, so the
// text has no trailing newline; no ranges give a text of no characters.
void FormatRanges(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    FieldRanges &t_ranges = *static_cast<FieldRanges *>(p_native);
    ZVAutoRelease<ZVStringRef> t_text;
    bool t_ok = ZVStringCreateMutable(0, t_text.Out());
    for (uint32_t i = 0; t_ok && i < t_ranges.count; i++)
        t_ok = ZVStringAppendFormat(t_text.Get(), i == 0 ? "%d,%d" : "\n%d,%d", t_ranges.pairs[i * 2],
                                    t_ranges.pairs[i * 2 + 1]);
    if (!t_ok || !ZVStringCopy(t_text.Get(), r_text))
        x_context.SetStatus(kZVExecStatusError);
}

void FreeRanges(ZVExecContext &, void *p_native)
{
    FieldRanges &t_ranges = *static_cast<FieldRanges *>(p_native);
    ZVMemoryDeleteArray(t_ranges.pairs);
    // Clearing the struct keeps it from holding on to the freed array.
    t_ranges = FieldRanges{0, nullptr};
}

const ZVExecCustomTypeInfo kFieldRangesType = {"Interface.FieldRanges", sizeof(FieldRanges), ParseRanges,
                                               FormatRanges, FreeRanges};

struct TabAlignments
{
    int32_t *alignments;
    uint32_t count;
};

void ParseTabAligns(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    TabAlignments &t_aligns = *static_cast<TabAlignments *>(r_native);
    t_aligns = TabAlignments{nullptr, 0};
    uint16_t t_count = 0;
    // The parser counts in 16 bits, so a local takes the count, and it is stored just after
    // success. After a failure count is still 0.
    if (!ZVFieldParseTabAlignList(x_context, p_text, t_aligns.alignments, t_count))
        return;
    t_aligns.count = t_count;
}

void FormatTabAligns(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    TabAlignments &t_aligns = *static_cast<TabAlignments *>(p_native);
    ZVFieldFormatTabAlignList(x_context, t_aligns.alignments, uint16_t(t_aligns.count), r_text);
}

void FreeTabAligns(ZVExecContext &, void *p_native)
{
    TabAlignments &t_aligns = *static_cast<TabAlignments *>(p_native);
    ZVMemoryDeleteArray(t_aligns.alignments);
    t_aligns = TabAlignments{nullptr, 0};
}

// The functions stand in the order parse, format, free, and the size must be that of the struct
// they cast to, since they get it as a bare pointer.
const ZVExecCustomTypeInfo kTabAlignmentsType = {"Interface.FieldTabAlignments", sizeof(TabAlignments),
                                                 ParseTabAligns, FormatTabAligns, FreeTabAligns};

// ---- Flags.

template <uint32_t kMask> void GetFlag(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetFlag(kMask);
}

// For flags that are stored without any new layout here, such as autoTab or dontSearch. A flag
// that changes how the text is laid out needs one of the two variants below.
template <uint32_t kMask> void SetFlag(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->SetFlag(kMask, p_flag);
}

// ChangeFlag tells whether the flag really changed, so writing the value it already has costs no
// layout. Used for fixedLineHeight and hGrid.
template <uint32_t kMask> void SetFlagKeepScroll(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVField *t_field = Self(p_target);
    if (t_field->ChangeFlag(kMask, p_flag))
        t_field->RelayoutKeepScroll();
}

// The same test followed by RelayoutReclamp in place of RelayoutKeepScroll; used for showLines and
// threeDHilite.
template <uint32_t kMask> void SetFlagReclamp(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVField *t_field = Self(p_target);
    if (t_field->ChangeFlag(kMask, p_flag))
        t_field->RelayoutReclamp();
}

void SetDontWrap(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVField *t_field = Self(p_target);
    // List fields and grids never wrap.
    if (t_field->GetFlag(kZVFieldFlagListBehavior | kZVFieldFlagVGrid))
        p_flag = true;
    // A false given to a list field or grid has become true by now, without an error. If the flag
    // was set already, nothing is laid out.
    if (t_field->ChangeFlag(kZVFieldFlagDontWrap, p_flag))
        t_field->RelayoutKeepScroll();
}

void SetVGrid(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVField *t_field = Self(p_target);
    bool t_changed = t_field->ChangeFlag(kZVFieldFlagVGrid, p_flag);
    // ChangeFlag stands to the left of || so that it runs even when the grid flag changed; the
    // other way round it would be skipped and dontWrap stay as it was. Turning the grid off leaves
    // dontWrap on.
    if (p_flag)
        t_changed = t_field->ChangeFlag(kZVFieldFlagDontWrap, true) || t_changed;
    if (t_changed)
        t_field->RelayoutKeepScroll();
}

// lockText and traversalOn share one body: a list field always runs it, with lockText counted as set.
void ApplyLockOrTraversal(ZVField *p_field, uint32_t p_mask, bool p_flag)
{
    // A list field skips the early return, so even writing the same value clears the cursor state,
    // checks the focus and lays out again.
    bool t_list = p_field->IsListField();
    if (p_field->GetFlag(p_mask) == p_flag && !t_list)
        return;
    p_field->SetFlag(p_mask, p_flag);
    p_field->SetState(kZVFieldStateCursorSwitched, false);
    // The test comes after the flag was written, so a call that has just cleared traversalOn sees
    // it off and gives up the focus at once. The selection is dropped before the focus is.
    if (p_field->GetState(kZVObjectStateKeyFocused) && !p_field->GetFlag(kZVObjectFlagTraversalOn))
    {
        p_field->Unselect(false, false);
        p_field->KeyUnfocus();
    }
    // The scrollbars are taken out of keyboard traversal on every pass, whichever flag is being
    // set. Either pointer may be null.
    for (ZVControl *t_bar : {p_field->GetVScrollbar(), p_field->GetHScrollbar()})
        if (t_bar != nullptr)
            t_bar->SetFlag(kZVObjectFlagTraversalOn, false);
    p_field->RelayoutReclamp();
}

void SetLockText(ZVExecContext &, void *p_target, bool p_flag)
{
    ApplyLockOrTraversal(Self(p_target), kZVFieldFlagLockText, p_flag);
}

void SetListBehavior(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVField *t_field = Self(p_target);
    // Hilites are cleared before the change test, so an open field loses them even when
    // listBehavior is set to the value it has.
    if (t_field->IsOpen())
        t_field->SetHilitedLines(nullptr, 0);
    if (!t_field->ChangeFlag(kZVFieldFlagListBehavior, p_flag))
        return;
    // Turning the list on also locks the text and stops wrapping. The flags are set directly, so
    // the focus handling of SetLockText does not run, and turning the list off leaves both set.
    if (p_flag)
        t_field->SetFlag(kZVFieldFlagLockText | kZVFieldFlagDontWrap, true);
    t_field->RelayoutKeepScroll();
}

void SetSharedText(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->SetSharedText(p_flag);
}

void GetAutoHilite(ZVExecContext &, void *p_target, bool &r_flag)
{
    // The field stores the opposite, a flag for no auto hilite, so this property needs its own
    // pair of accessors in place of the flag templates; the setter inverts in the same way.
    r_flag = !Self(p_target)->GetFlag(kZVFieldFlagNoAutoHilite);
}

void SetAutoHilite(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->SetFlag(kZVFieldFlagNoAutoHilite, !p_flag);
}

// ---- Style.

void GetStyle(ZVExecContext &, void *p_target, int32_t &r_style)
{
    // The style is not stored but worked out from flags, and the order of the tests decides. A
    // field with a vertical scrollbar is "scrolling" whatever else is set, and one with opaque,
    // shadow and border is "shadow", since shadow is tested before border.
    ZVField *t_field = Self(p_target);
    if (t_field->GetFlag(kZVFieldFlagVScrollbar))
        r_style = 0;
    else if (!t_field->GetFlag(kZVObjectFlagOpaque))
        r_style = 2;
    else if (t_field->GetFlag(kZVObjectFlagShadow))
        r_style = 3;
    else if (t_field->GetFlag(kZVObjectFlagShowBorder))
        r_style = 1;
    else
        r_style = 4;
}

void SetStyle(ZVExecContext &, void *p_target, int32_t p_style)
{
    ZVField *t_field = Self(p_target);
    // Kept to find out at the end whether anything changed; setting the style the field already
    // has can then skip the relayout.
    uint32_t t_old = t_field->GetFlags();
    // Border, opaque and shadow are cleared together, so each case below just sets the ones its
    // style needs.
    t_field->SetFlag(kZVObjectFlagShowBorder | kZVObjectFlagOpaque | kZVObjectFlagShadow, false);
    if (p_style == 0)
    {
        // The bar is asked for just when the flag says there is none, and this must be read before
        // the flag is set below.
        if (!t_field->GetFlag(kZVFieldFlagVScrollbar))
            t_field->SetHasScrollbar(true, true);
        t_field->SetFlag(kZVFieldFlagVScrollbar, true);
        t_field->SetFlag(kZVObjectFlagShowBorder | kZVObjectFlagOpaque, true);
    }
    else
    {
        // The other styles drop both scrollbars, vertical first. While the vertical flag stood,
        // GetStyle would go on answering "scrolling".
        t_field->SetHasScrollbar(true, false);
        t_field->SetHasScrollbar(false, false);
        switch (p_style)
        {
        case 1:
            t_field->SetFlag(kZVObjectFlagShowBorder | kZVObjectFlagOpaque, true);
            break;
        case 2:
            // Opaque stays cleared here, and that is what GetStyle reads as "transparent".
            t_field->SetFlag(kZVObjectFlagThreeD, true);
            break;
        case 3:
            t_field->SetFlag(kZVObjectFlagShowBorder | kZVObjectFlagOpaque | kZVObjectFlagShadow, true);
            break;
        default:
            t_field->SetFlag(kZVObjectFlagOpaque, true);
            break;
        }
    }
    // Flags are compared as a whole, so a scrollbar flag that changed counts as much as a border
    // or shadow.
    if (t_field->GetFlags() != t_old)
    {
        t_field->MarkLayerChanged();
        t_field->RelayoutKeepScroll();
    }
}

// ---- Numbers.

void GetFirstIndent(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetFirstIndent();
}

void SetFirstIndent(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVField *t_field = Self(p_target);
    t_field->SetFirstIndent(int16_t(p_value));
    t_field->RelayoutReclamp();
}

void GetWideMargins(ZVExecContext &, void *p_target, bool &r_flag)
{
    // No flag is kept for this property: a left margin at or above the wide value reads as true,
    // also when it was set through some other property.
    r_flag = Self(p_target)->GetLeftMargin() >= kZVFieldWideMargin;
}

void SetWideMargins(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVField *t_field = Self(p_target);
    int16_t t_margin = p_flag ? kZVFieldWideMargin : kZVFieldDefaultMargin;
    // The left margin speaks for all four. If it already has the wanted width, the other three are
    // left alone even when they differ.
    if (t_field->GetLeftMargin() == t_margin)
        return;
    t_field->StoreMargins(t_margin, t_margin, t_margin, t_margin);
    t_field->RelayoutReclamp();
}

void GetHScroll(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetHScrollValue();
}

void SetHScroll(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVField *t_field = Self(p_target);
    // HScroll takes a distance, not a position, so the current value is subtracted: going from 30
    // to 100 scrolls by 70. SetVScroll does the same vertically.
    t_field->HScroll(p_value - t_field->GetHScrollValue(), true);
}

void GetVScroll(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetVScrollValue();
}

void SetVScroll(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVField *t_field = Self(p_target);
    t_field->VScroll(p_value - t_field->GetVScrollValue(), true);
}

template <bool kVertical> void SetScrollbar(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVField *t_field = Self(p_target);
    uint32_t t_flag = kVertical ? kZVFieldFlagVScrollbar : kZVFieldFlagHScrollbar;
    // Returning here keeps SetHasScrollbar from being asked for a bar that is already there, or to
    // remove one that is not.
    if (t_field->GetFlag(t_flag) == p_flag)
        return;
    t_field->SetHasScrollbar(kVertical, p_flag);
    if (kVertical)
        t_field->RelayoutKeepScroll();
    else
        t_field->RelayoutReclamp();
}

void GetScrollbarWidth(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Self(p_target)->GetScrollbarWidth();
}

void SetScrollbarWidth(ZVExecContext &, void *p_target, uint32_t p_value)
{
    ZVField *t_field = Self(p_target);
    if (t_field->GetScrollbarWidth() == p_value)
        return;
    t_field->SetScrollbarWidth(uint16_t(p_value));
    // Bars that exist already have rectangles of their own, which the field's stored width does
    // not change, so each is resized here. Either may be null.
    for (ZVControl *t_bar : {t_field->GetVScrollbar(), t_field->GetHScrollbar()})
        if (t_bar != nullptr)
        {
            ZVRectangle t_rect = t_bar->GetRect();
            // Thickness is the width of the vertical bar but the height of the horizontal one;
            // position and length stay as they were.
            if (t_bar == t_field->GetVScrollbar())
                t_rect.width = uint16_t(p_value);
            else
                t_rect.height = uint16_t(p_value);
            t_bar->SetRect(t_rect);
        }
    t_field->RelayoutKeepScroll();
}

// The frame around the text: the border on each side and an embedded scrollbar.
int32_t FrameWidth(ZVField *p_field, bool p_horizontal)
{
    int32_t t_frame = p_field->GetFlag(kZVObjectFlagShowBorder) ? 2 * p_field->GetBorderWidth() : 0;
    // The bars count crosswise: the vertical one takes room from the width, the horizontal one
    // from the height. With a border of 2 and a vertical bar of 16, the frame is 2 * 2 + 16 = 20
    // wide.
    if (p_horizontal ? p_field->GetVScrollbar() != nullptr : p_field->GetHScrollbar() != nullptr)
        t_frame += p_field->GetScrollbarWidth();
    return t_frame;
}

void GetFormattedWidth(ZVExecContext &, void *p_target, int32_t &r_value)
{
    ZVField *t_field = Self(p_target);
    // A closed field reports 0, because the width is measured just while the field is open.
    r_value = 0;
    if (!t_field->IsOpen())
        return;
    int32_t t_width = t_field->GetLeftMargin() + t_field->GetRightMargin() +
                      int32_t(ZVFieldMeasureFormattedWidth(t_field)) + FrameWidth(t_field, true);
    // In a wrapping field the bar that FrameWidth added is taken off again. With margins of 8 and
    // 8, text 200 wide, a border of 2 and a bar of 16, the result is 236 when dontWrap is set and
    // 220 when it is not.
    if (t_field->GetVScrollbar() != nullptr && !t_field->GetFlag(kZVFieldFlagDontWrap))
        t_width -= t_field->GetScrollbarWidth();
    r_value = t_width;
}

void GetFormattedHeight(ZVExecContext &, void *p_target, int32_t &r_value)
{
    ZVField *t_field = Self(p_target);
    r_value = 0;
    if (!t_field->IsOpen())
        return;
    // Takes the frame along the height, so a horizontal bar counts here, and then subtracts a
    // fixed 12. Margins of 8 and 8, text 100 high, a border of 2 and no bar give 16 + 100 + 4 - 12
    // = 108.
    r_value = t_field->GetTopMargin() + t_field->GetBottomMargin() + int32_t(ZVFieldMeasureTextHeight(t_field)) +
              FrameWidth(t_field, false) - 12;
}

// One getter serves four enumeration rows; the number is fixed at compile time in each row. 3, the
// return key type, is handled by the default case, so a fifth use would need a case of its own.
template <uint32_t kWhich> void GetEnumField(ZVExecContext &, void *p_target, int32_t &r_value)
{
    ZVField *t_field = Self(p_target);
    switch (kWhich)
    {
    case 0:
        r_value = t_field->GetCursorMovement();
        break;
    case 1:
        r_value = t_field->GetTextDirection();
        break;
    case 2:
        r_value = t_field->GetKeyboardType();
        break;
    default:
        r_value = t_field->GetReturnKeyType();
        break;
    }
}

// Stores the value with no layout, unlike SetTextDirection below, which lays the text out again
// from the top.
void SetCursorMovement(ZVExecContext &, void *p_target, int32_t p_value)
{
    Self(p_target)->SetCursorMovement(p_value);
}

void SetTextDirection(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVField *t_field = Self(p_target);
    t_field->SetTextDirection(p_value);
    t_field->RelayoutFromTop();
}

// The cast loses nothing for the values the enumeration lists, which end at 9; those of the return
// key type end at 11.
void SetKeyboardType(ZVExecContext &, void *p_target, int32_t p_value)
{
    Self(p_target)->SetKeyboardType(uint8_t(p_value));
}

void SetReturnKeyType(ZVExecContext &, void *p_target, int32_t p_value)
{
    Self(p_target)->SetReturnKeyType(uint8_t(p_value));
}

// ---- Text.

void GetText(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    // 0 to INT32_MAX stands for the whole text of the card, whatever its length. The other text
    // forms ask for their range in the same way.
    if (!Self(p_target)->ExportText(CardOf(p_target), 0, INT32_MAX, r_text))
        x_context.SetStatus(kZVExecStatusError);
}

void SetText(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    if (!Self(p_target)->SetPlainText(CardOf(p_target), p_text, false))
        x_context.SetStatus(kZVExecStatusError);
}

void GetPlainText(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    if (!Self(p_target)->ExportPlainText(CardOf(p_target), 0, INT32_MAX, r_text))
        x_context.SetStatus(kZVExecStatusError);
}

void GetFormattedText(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    if (!Self(p_target)->ExportFormattedText(CardOf(p_target), 0, INT32_MAX, r_text))
        x_context.SetStatus(kZVExecStatusError);
}

void SetFormattedText(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVField *t_field = Self(p_target);
    // The last argument is what sets this apart from SetText, which passes false to the same
    // method.
    if (!t_field->SetPlainText(CardOf(p_target), p_text, true))
        x_context.SetStatus(kZVExecStatusError);
    t_field->RelayoutKeepScroll();
}

// The UTF-16 forms hold the text in host byte order.
bool EncodeUnicode(ZVStringRef p_text, ZVDataRef &r_data)
{
    unichar_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToUnicode(p_text, t_chars, t_count))
        return false;
    // Each unit takes two bytes, so 3 units make 6 bytes. The converted characters are released
    // below whether or not the data could be made.
    bool t_ok = ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_chars), t_count * 2, r_data);
    ZVMemoryDeallocate(t_chars);
    return t_ok;
}

bool DecodeUnicode(ZVDataRef p_data, ZVStringRef &r_text)
{
    uint32_t t_length = ZVDataGetLength(p_data);
    // The bytes are read as 16-bit units in host order, and half the length is the unit count. The
    // division drops an odd last byte: 7 bytes give 3 units.
    return ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(ZVDataGetBytePtr(p_data)), t_length / 2,
                                   r_text);
}

// The form picks the export: 0 is the text, 1 the plain text and 2 the formatted text. Each is the
// export behind the matching string property, so the two differ just in how they are encoded.
template <uint32_t kForm> void GetUnicodeForm(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    ZVField *t_field = Self(p_target);
    ZVAutoRelease<ZVStringRef> t_text;
    bool t_ok = kForm == 0   ? t_field->ExportText(CardOf(p_target), 0, INT32_MAX, t_text.Out())
                : kForm == 1 ? t_field->ExportPlainText(CardOf(p_target), 0, INT32_MAX, t_text.Out())
                             : t_field->ExportFormattedText(CardOf(p_target), 0, INT32_MAX, t_text.Out());
    if (!t_ok || !EncodeUnicode(t_text.Get(), r_data))
        x_context.SetStatus(kZVExecStatusError);
}

template <bool kFormatted> void SetUnicodeForm(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!DecodeUnicode(p_data, t_text.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Handing over to the string setters means that both ways of setting the text store it, lay it
    // out and report failure alike.
    if (kFormatted)
        SetFormattedText(x_context, p_target, t_text.Get());
    else
        SetText(x_context, p_target, t_text.Get());
}

// The richer formats work over the whole text of the card through their own readers and writers.
template <bool kEffective> void GetHTMLText(ZVExecContext &x_context, void *p_target, ZVValueRef &r_html)
{
    if (!ZVFieldExportHTMLOfRange(Self(p_target), CardOf(p_target), 0, INT32_MAX, kEffective, r_html))
        x_context.SetStatus(kZVExecStatusError);
}

void SetHTMLText(ZVExecContext &x_context, void *p_target, ZVValueRef p_html)
{
    ZVField *t_field = Self(p_target);
    // An import that loads images can come back here before it is done (a chunk's import holds the
    // no-messages state bit instead).
    constexpr uint32_t kNoMessagesState = 0x2;
    if (t_field->IsImportInProgress() || t_field->GetState(kNoMessagesState))
    {
        // The refusal is given as the result string and the status is left alone, so the script is
        // not stopped by an error.
        x_context.SetResultNativeString("can't set HTMLtext while images are loading");
        return;
    }
    // Marks the field for the length of the import, so that a nested call is refused above. The
    // mark is taken off before the result is looked at; a failed import would otherwise block
    // later ones.
    t_field->SetImportInProgress(true);
    bool t_ok = ZVFieldImportHTMLIntoRange(x_context, t_field, CardOf(p_target), 0, INT32_MAX, p_html);
    t_field->SetImportInProgress(false);
    if (!t_ok)
        x_context.SetStatus(kZVExecStatusError);
}

void GetRTFText(ZVExecContext &x_context, void *p_target, ZVStringRef &r_rtf)
{
    if (!ZVFieldExportRTFOfRange(Self(p_target), CardOf(p_target), 0, INT32_MAX, r_rtf))
        x_context.SetStatus(kZVExecStatusError);
}

void SetRTFText(ZVExecContext &x_context, void *p_target, ZVStringRef p_rtf)
{
    if (!ZVFieldImportRTFIntoRange(x_context, Self(p_target), CardOf(p_target), 0, INT32_MAX, p_rtf))
        x_context.SetStatus(kZVExecStatusError);
}

// The two switches make four rows from one body: styledText and formattedStyledText, each with a
// plain and an effective form. Just the plain styledText row has a setter.
template <bool kFormatted, bool kEffective>
void GetStyledText(ZVExecContext &x_context, void *p_target, ZVArrayRef &r_array)
{
    if (!ZVFieldExportStyledArrayOfRange(Self(p_target), CardOf(p_target), 0, INT32_MAX, kFormatted, kEffective,
                                         r_array))
        x_context.SetStatus(kZVExecStatusError);
}

void SetStyledText(ZVExecContext &x_context, void *p_target, ZVArrayRef p_array)
{
    if (!ZVFieldImportStyledArrayIntoRange(x_context, Self(p_target), CardOf(p_target), 0, INT32_MAX, p_array))
        x_context.SetStatus(kZVExecStatusError);
}

void GetLabel(ZVExecContext &, void *p_target, ZVStringRef &r_label)
{
    ZVStringRef t_label = Self(p_target)->GetLabel();
    // A field without a label answers with the empty string, not null. The value is retained
    // because the caller receives a reference of its own.
    r_label = ZVValueRetain(t_label != nullptr ? t_label : kZVEmptyString);
}

void SetLabel(ZVExecContext &, void *p_target, ZVStringRef p_label)
{
    Self(p_target)->SetLabel(p_label);
}

void GetEncoding(ZVExecContext &, void *p_target, int32_t &r_value)
{
    ZVField *t_field = Self(p_target);
    // The current paragraphs come first, and the target's card is asked just when there are none.
    ZVParagraph *t_first = t_field->GetCurrentParagraphs();
    if (t_first == nullptr)
        t_first = t_field->GetParagraphs(CardOf(p_target));
    r_value = 0;
    if (t_first == nullptr)
        return;
    bool t_native = false, t_unicode = false;
    ZVParagraph *t_paragraph = t_first;
    // Paragraphs form a ring, so the walk ends on coming back to the first one; testing at the
    // bottom makes a single paragraph count too.
    do
    {
        (t_paragraph->GetEncoding() == 0 ? t_native : t_unicode) = true;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_first);
    // Both kinds present give 2, "mixed"; otherwise one unicode paragraph means they all are. With
    // no paragraphs the answer was already 0, native.
    r_value = t_native && t_unicode ? 2 : t_unicode ? 1 : 0;
}

// ---- Hilited lines.

void GetHilitedLines(ZVExecContext &x_context, void *p_target, uint32_t &r_count, int32_t *&r_lines)
{
    ZVField *t_field = Self(p_target);
    r_count = 0;
    r_lines = nullptr;
    // Hilited lines belong to list fields: other fields read as having none, and setting them
    // there is ignored without an error.
    if (!t_field->IsListField())
        return;
    if (!t_field->GetHilitedLines(CardOf(p_target), r_count, r_lines))
        x_context.SetStatus(kZVExecStatusError);
}

void SetHilitedLines(ZVExecContext &, void *p_target, uint32_t p_count, int32_t *p_lines)
{
    ZVField *t_field = Self(p_target);
    if (!t_field->IsListField())
        return;
    t_field->SetHilitedLines(CardOf(p_target), p_lines, p_count);
    if (t_field->IsOpen())
        t_field->Redraw();
}

// ---- Flagged ranges.

void GetFlaggedRanges(ZVExecContext &x_context, void *p_target, void *r_native)
{
    ZVField *t_field = Self(p_target);
    FieldRanges &t_ranges = *static_cast<FieldRanges *>(r_native);
    t_ranges = FieldRanges{0, nullptr};
    ZVParagraph *t_first = t_field->GetParagraphs(CardOf(p_target));
    if (t_first == nullptr)
        return;
    // The position of the paragraph within the card's text, in units. The runs know just positions
    // within their paragraph, so this is added to each pair.
    int32_t t_offset = 0;
    ZVParagraph *t_paragraph = t_first;
    do
    {
        int32_t *t_pairs = nullptr;
        uint32_t t_count = 0;
        if (!t_paragraph->FlaggedRanges(0, int32_t(t_paragraph->GetLength()), t_pairs, t_count))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        for (uint32_t i = 0; i < t_count; i++)
        {
            // The array grows by one pair at a time: a larger one is allocated, the earlier pairs
            // are copied and the old one is freed.
            int32_t *t_grown = nullptr;
            if (!ZVMemoryNewArray(size_t(t_ranges.count + 1) * 2, t_grown))
            {
                ZVMemoryDeleteArray(t_pairs);
                x_context.SetStatus(kZVExecStatusError);
                return;
            }
            // Before the first pair there is no array to copy from.
            if (t_ranges.count != 0)
                std::memcpy(t_grown, t_ranges.pairs, t_ranges.count * 2 * sizeof(int32_t));
            ZVMemoryDeleteArray(t_ranges.pairs);
            t_ranges.pairs = t_grown;
            int32_t t_start = t_offset + t_pairs[i * 2], t_end = t_offset + t_pairs[i * 2 + 1];
            // Converted after the offset is added, because the conversion works on positions in
            // the whole card's text and scripts count characters, not units.
            t_field->UnitRangeToCharRange(CardOf(p_target), t_start, t_end);
            // Shown counted from 1, both ends inclusive.
            t_ranges.pairs[t_ranges.count * 2] = t_start + 1;
            // The start gains 1 and the end does not, because an end that is excluded when
            // counting from 0 is the same number as an included end counting from 1: [2,5) is
            // shown as 3,5.
            t_ranges.pairs[t_ranges.count * 2 + 1] = t_end;
            t_ranges.count++;
        }
        ZVMemoryDeleteArray(t_pairs);
        // The 1 is for the separator between paragraphs: after a first paragraph of 4 units, the
        // second starts at 5.
        t_offset += int32_t(t_paragraph->GetLength()) + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_first);
}

// Sets the flagged bit on the runs over a unit range of the card's text.
void FlagRange(ZVParagraph *p_first, int32_t p_start, int32_t p_end, bool p_flag)
{
    int32_t t_offset = 0;
    ZVParagraph *t_paragraph = p_first;
    do
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        // Moves the range into the paragraph's own positions and clamps it there. For [3,9) over
        // paragraphs of 5 and 6 units, the first gets 3 to 5; the second starts at 6, so it gets
        // -3 to 3, clamped to 0 to 3.
        int32_t t_from = p_start - t_offset, t_to = p_end - t_offset;
        if (t_from < 0)
            t_from = 0;
        if (t_to > t_length)
            t_to = t_length;
        if (t_from < t_to)
        {
            bool t_split = false;
            // Runs are cut at both ends of the range first, so that the flag covers exactly this
            // text and not the rest of a run that is just partly inside.
            ZVBlock *t_run = t_paragraph->SplitRunsForRange(t_from, t_to, t_split);
            ZVBlock *t_head = t_paragraph->GetRuns();
            while (t_run != nullptr && t_run->GetStart() < t_to)
            {
                t_run->SetFlagged(p_flag);
                // The runs are a ring as well. Stopping at the head keeps the loop from going
                // round again when the range reaches the paragraph's end.
                t_run = t_run->NextRun() != t_head ? t_run->NextRun() : nullptr;
            }
            t_paragraph->MarkRunsChanged();
        }
        t_offset += t_length + 1;
        // Paragraphs that start at or behind p_end cannot overlap the range, so the walk stops
        // early.
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_first && t_offset < p_end);
}

void SetFlaggedRanges(ZVExecContext &, void *p_target, void *p_native)
{
    ZVField *t_field = Self(p_target);
    FieldRanges &t_ranges = *static_cast<FieldRanges *>(p_native);
    ZVParagraph *t_first = t_field->GetParagraphs(CardOf(p_target));
    if (t_first == nullptr)
        return;
    // The new list replaces the old one: the flag is first cleared over the whole text, then set
    // for each range. An empty list therefore removes all flags.
    FlagRange(t_first, 0, ZVField::GetTextLength(t_first), false);
    for (uint32_t i = 0; i < t_ranges.count; i++)
    {
        // Turns a range counted from 1 with both ends included back into one from 0 with the end
        // excluded: 3,5 becomes [2,5).
        int32_t t_start = t_ranges.pairs[i * 2] - 1, t_end = t_ranges.pairs[i * 2 + 1];
        if (t_start < 0)
            t_start = 0;
        // Empty and reversed ranges are passed over without an error: 5,3 becomes 4 and 3 and is
        // skipped.
        if (t_end <= t_start)
            continue;
        // The range is given in characters while FlagRange works in units, so it must be converted
        // first.
        t_field->CharRangeToUnitRange(CardOf(p_target), t_start, t_end);
        FlagRange(t_first, t_start, t_end, true);
    }
    t_field->Redraw();
}

// ---- Tabs.

void GetTabStops(ZVExecContext &x_context, void *p_target, uint32_t &r_count, int32_t *&r_values)
{
    ZVField *t_field = Self(p_target);
    r_count = 0;
    r_values = nullptr;
    uint16_t t_count = t_field->GetTabStopCount();
    if (t_count == 0)
        return;
    // The stops are widened from 16 to 32 bits into a new array that goes to the caller. The count
    // is set last, so a failed allocation leaves it at 0.
    if (!ZVMemoryNewArray(t_count, r_values))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    for (uint16_t i = 0; i < t_count; i++)
        r_values[i] = t_field->GetTabStops()[i];
    r_count = t_count;
}

void GetTabWidths(ZVExecContext &x_context, void *p_target, uint32_t &r_count, int32_t *&r_values)
{
    GetTabStops(x_context, p_target, r_count, r_values);
    // Goes from the last stop to the first, so that each one is reduced by a neighbour that is
    // still a position: 50, 120, 200 becomes 50, 70, 80. Going forward would subtract widths
    // already worked out. After a failure the count is 0 and nothing runs.
    for (uint32_t i = r_count; i > 1; i--)
        r_values[i - 1] -= r_values[i - 2];
}

// Serves both tabStops and tabWidths; kRelative tells ZVFieldMakeTabStops that the numbers are
// widths and not positions. The field is left as it was when the list is refused.
template <bool kRelative> void SetTabs(ZVExecContext &x_context, void *p_target, uint32_t p_count, int32_t *p_values)
{
    ZVField *t_field = Self(p_target);
    uint16_t *t_stops = nullptr;
    uint16_t t_count = 0;
    if (!ZVFieldMakeTabStops(x_context, p_values, p_count, kRelative, t_stops, t_count))
        return;
    // The new array is handed over to the field and is not freed here.
    t_field->SetTabStops(t_stops, t_count);
    t_field->RelayoutKeepScroll();
}

void GetTabAlign(ZVExecContext &x_context, void *p_target, void *r_native)
{
    ZVField *t_field = Self(p_target);
    TabAlignments &t_aligns = *static_cast<TabAlignments *>(r_native);
    t_aligns = TabAlignments{nullptr, 0};
    uint16_t t_count = t_field->GetTabAlignCount();
    if (t_count == 0)
        return;
    if (!ZVMemoryNewArray(t_count, t_aligns.alignments))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The caller gets a copy, because FreeTabAligns deletes the array it is given, and that must
    // not be the field's own.
    std::memcpy(t_aligns.alignments, t_field->GetTabAlignments(), t_count * sizeof(int32_t));
    t_aligns.count = t_count;
}

void SetTabAlign(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVField *t_field = Self(p_target);
    TabAlignments &t_aligns = *static_cast<TabAlignments *>(p_native);
    int32_t *t_copy = nullptr;
    // The field counts alignments in 16 bits, so a longer list is refused before it is cut by the
    // cast below. The field gets a copy for the same reason as in the getter; an empty list
    // allocates nothing and passes null with 0.
    if (t_aligns.count > 0xFFFF || (t_aligns.count != 0 && !ZVMemoryNewArray(t_aligns.count, t_copy)))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (t_aligns.count != 0)
        std::memcpy(t_copy, t_aligns.alignments, t_aligns.count * sizeof(int32_t));
    t_field->SetTabAlignments(t_copy, uint16_t(t_aligns.count));
    t_field->RelayoutFromTop();
}

// ---- Pages: what fits on each page needs measured layout.

void GetPageHeights(ZVExecContext &x_context, void *p_target, uint32_t &r_count, int32_t *&r_values)
{
    r_count = 0;
    r_values = nullptr;
    ZVField *t_field = Self(p_target);
    // A closed field has no measured pages, so it gives an empty list and no error.
    if (t_field->IsOpen() && !ZVFieldComputePages(t_field, false, r_count, r_values))
        x_context.SetStatus(kZVExecStatusError);
}

void GetPageRanges(ZVExecContext &x_context, void *p_target, void *r_native)
{
    FieldRanges &t_ranges = *static_cast<FieldRanges *>(r_native);
    t_ranges = FieldRanges{0, nullptr};
    ZVField *t_field = Self(p_target);
    uint32_t t_count = 0;
    if (t_field->IsOpen() && !ZVFieldComputePages(t_field, true, t_count, t_ranges.pairs))
        x_context.SetStatus(kZVExecStatusError);
    // The pages come back as a flat list of numbers, a start and an end for each page, while
    // FieldRanges counts pairs: 6 numbers are 3 ranges.
    t_ranges.count = t_count / 2;
}

// ---- Text alignment.

void GetTextAlign(ZVExecContext &, void *p_target, int32_t *&x_value)
{
    *x_value = int32_t(Self(p_target)->GetFlags() & kZVFieldFlagTextAlignMask);
}

// The effective form returns the same bits as a plain number, since here there is no unset state
// to express.
void GetEffectiveTextAlign(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = int32_t(Self(p_target)->GetFlags() & kZVFieldFlagTextAlignMask);
}

void SetTextAlign(ZVExecContext &, void *p_target, int32_t *p_value)
{
    ZVField *t_field = Self(p_target);
    // The whole mask is cleared first because setting bits does not remove others: going from
    // justify, 0x600, to center, 0x200, would otherwise leave 0x400 standing. A null value stops
    // at this point, which is left alignment.
    t_field->SetFlag(kZVFieldFlagTextAlignMask, false);
    if (p_value != nullptr)
        t_field->SetFlag(uint32_t(*p_value) & kZVFieldFlagTextAlignMask, true);
    t_field->RelayoutFromTop();
}

// A short name for the last column; every row here is an object property.
constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// The setter is placed in the row as written, not wrapped, so that a read-only property can pass
// nullptr; the others wrap theirs in ZV_FIELD_SET. The false behind the id marks the plain form,
// and rows that need an effective form are written out in full.
#define ZV_FIELD_ROW(id, type, info, getter, setter) \
    {id, false, type, info, ZVPropertyAccessorOf(getter), setter, false, false, kObject}
#define ZV_FIELD_SET(setter) ZVPropertyAccessorOf(setter)
// The getter is made from the mask, but the setter is named separately, so the mask in the row and
// the one the setter writes have to be kept the same by hand.
#define ZV_FIELD_FLAG(id, mask, setter) \
    ZV_FIELD_ROW(id, kZVPropertyTypeBool, nullptr, GetFlag<mask>, ZV_FIELD_SET(setter))

// Sorted by id.
const ZVPropertyInfo kZVFieldPropertyRows[] = {
    {kZVPropertyIdTextAlign, false, kZVPropertyTypeOptionalEnum, &kTextAlignType, ZVPropertyAccessorOf(GetTextAlign),
     ZVPropertyAccessorOf(SetTextAlign), true, false, kObject},
    {kZVPropertyIdTextAlign, true, kZVPropertyTypeEnum, &kTextAlignType, ZVPropertyAccessorOf(GetEffectiveTextAlign),
     nullptr, true, false, kObject},
    ZV_FIELD_ROW(kZVPropertyIdStyle, kZVPropertyTypeEnum, &kFieldStyleType, GetStyle, ZV_FIELD_SET(SetStyle)),
    ZV_FIELD_FLAG(kZVPropertyIdAutoArm, kZVFieldFlagAutoArm, SetFlag<kZVFieldFlagAutoArm>),
    ZV_FIELD_ROW(kZVPropertyIdAutoHilite, kZVPropertyTypeBool, nullptr, GetAutoHilite, ZV_FIELD_SET(SetAutoHilite)),
    ZV_FIELD_ROW(kZVPropertyIdLabel, kZVPropertyTypeString, nullptr, GetLabel, ZV_FIELD_SET(SetLabel)),
    ZV_FIELD_FLAG(kZVPropertyIdAutoTab, kZVFieldFlagAutoTab, SetFlag<kZVFieldFlagAutoTab>),
    ZV_FIELD_FLAG(kZVPropertyIdDontSearch, kZVFieldFlagDontSearch, SetFlag<kZVFieldFlagDontSearch>),
    ZV_FIELD_FLAG(kZVPropertyIdDontWrap, kZVFieldFlagDontWrap, SetDontWrap),
    ZV_FIELD_FLAG(kZVPropertyIdFixedLineHeight, kZVFieldFlagFixedLineHeight,
                  SetFlagKeepScroll<kZVFieldFlagFixedLineHeight>),
    ZV_FIELD_ROW(kZVPropertyIdWideMargins, kZVPropertyTypeBool, nullptr, GetWideMargins, ZV_FIELD_SET(SetWideMargins)),
    ZV_FIELD_ROW(kZVPropertyIdFirstIndent, kZVPropertyTypeInt16, nullptr, GetFirstIndent, ZV_FIELD_SET(SetFirstIndent)),
    ZV_FIELD_FLAG(kZVPropertyIdLockText, kZVFieldFlagLockText, SetLockText),
    ZV_FIELD_FLAG(kZVPropertyIdSharedText, kZVFieldFlagSharedText, SetSharedText),
    ZV_FIELD_FLAG(kZVPropertyIdShowLines, kZVFieldFlagShowLines, SetFlagReclamp<kZVFieldFlagShowLines>),
    ZV_FIELD_ROW(kZVPropertyIdFormattedWidth, kZVPropertyTypeInt16, nullptr, GetFormattedWidth, nullptr),
    ZV_FIELD_ROW(kZVPropertyIdFormattedHeight, kZVPropertyTypeInt16, nullptr, GetFormattedHeight, nullptr),
    ZV_FIELD_ROW(kZVPropertyIdHScroll, kZVPropertyTypeInt32, nullptr, GetHScroll, ZV_FIELD_SET(SetHScroll)),
    ZV_FIELD_ROW(kZVPropertyIdVScroll, kZVPropertyTypeInt32, nullptr, GetVScroll, ZV_FIELD_SET(SetVScroll)),
    ZV_FIELD_FLAG(kZVPropertyIdHScrollbar, kZVFieldFlagHScrollbar, SetScrollbar<false>),
    ZV_FIELD_FLAG(kZVPropertyIdVScrollbar, kZVFieldFlagVScrollbar, SetScrollbar<true>),
    ZV_FIELD_ROW(kZVPropertyIdScrollbarWidth, kZVPropertyTypeUInt16, nullptr, GetScrollbarWidth,
                 ZV_FIELD_SET(SetScrollbarWidth)),
    ZV_FIELD_FLAG(kZVPropertyIdListBehavior, kZVFieldFlagListBehavior, SetListBehavior),
    ZV_FIELD_ROW(kZVPropertyIdText, kZVPropertyTypeString, nullptr, GetText, ZV_FIELD_SET(SetText)),
    ZV_FIELD_ROW(kZVPropertyIdUnicodeText, kZVPropertyTypeBinaryString, nullptr, GetUnicodeForm<0>,
                 ZV_FIELD_SET(SetUnicodeForm<false>)),
    {kZVPropertyIdHtmlText, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(GetHTMLText<false>),
     ZVPropertyAccessorOf(SetHTMLText), true, false, kObject},
    {kZVPropertyIdHtmlText, true, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(GetHTMLText<true>), nullptr, true,
     false, kObject},
    ZV_FIELD_ROW(kZVPropertyIdRtfText, kZVPropertyTypeString, nullptr, GetRTFText, ZV_FIELD_SET(SetRTFText)),
    {kZVPropertyIdStyledText, false, kZVPropertyTypeArray, nullptr, ZVPropertyAccessorOf(GetStyledText<false, false>),
     ZVPropertyAccessorOf(SetStyledText), true, false, kObject},
    {kZVPropertyIdStyledText, true, kZVPropertyTypeArray, nullptr, ZVPropertyAccessorOf(GetStyledText<false, true>),
     nullptr, true, false, kObject},
    {kZVPropertyIdFormattedStyledText, false, kZVPropertyTypeArray, nullptr,
     ZVPropertyAccessorOf(GetStyledText<true, false>), nullptr, true, false, kObject},
    {kZVPropertyIdFormattedStyledText, true, kZVPropertyTypeArray, nullptr,
     ZVPropertyAccessorOf(GetStyledText<true, true>), nullptr, true, false, kObject},
    ZV_FIELD_ROW(kZVPropertyIdPlainText, kZVPropertyTypeString, nullptr, GetPlainText, nullptr),
    ZV_FIELD_ROW(kZVPropertyIdUnicodePlainText, kZVPropertyTypeBinaryString, nullptr, GetUnicodeForm<1>, nullptr),
    ZV_FIELD_ROW(kZVPropertyIdFormattedText, kZVPropertyTypeString, nullptr, GetFormattedText,
                 ZV_FIELD_SET(SetFormattedText)),
    ZV_FIELD_ROW(kZVPropertyIdUnicodeFormattedText, kZVPropertyTypeBinaryString, nullptr, GetUnicodeForm<2>,
                 ZV_FIELD_SET(SetUnicodeForm<true>)),
    ZV_FIELD_FLAG(kZVPropertyIdMultipleHilites, kZVFieldFlagMultipleHilites, SetFlag<kZVFieldFlagMultipleHilites>),
    ZV_FIELD_FLAG(kZVPropertyIdNoncontiguousHilites, kZVFieldFlagNonContiguousHilites,
                  SetFlag<kZVFieldFlagNonContiguousHilites>),
    ZV_FIELD_ROW(kZVPropertyIdHilitedLines, kZVPropertyTypeItemsOfInteger, nullptr, GetHilitedLines,
                 ZV_FIELD_SET(SetHilitedLines)),
    ZV_FIELD_ROW(kZVPropertyIdTabStops, kZVPropertyTypeItemsOfInteger, nullptr, GetTabStops,
                 ZV_FIELD_SET(SetTabs<false>)),
    ZV_FIELD_FLAG(kZVPropertyIdToggleHilites, kZVFieldFlagToggleHilites, SetFlag<kZVFieldFlagToggleHilites>),
    ZV_FIELD_FLAG(kZVPropertyIdThreeDHilite, kZVFieldFlagThreeDHilite, SetFlagReclamp<kZVFieldFlagThreeDHilite>),
    ZV_FIELD_FLAG(kZVPropertyIdHGrid, kZVFieldFlagHGrid, SetFlagKeepScroll<kZVFieldFlagHGrid>),
    ZV_FIELD_FLAG(kZVPropertyIdVGrid, kZVFieldFlagVGrid, SetVGrid),
    ZV_FIELD_ROW(kZVPropertyIdPageHeights, kZVPropertyTypeLinesOfInteger, nullptr, GetPageHeights, nullptr),
    ZV_FIELD_ROW(kZVPropertyIdPageRanges, kZVPropertyTypeCustom, &kFieldRangesType, GetPageRanges, nullptr),
    ZV_FIELD_ROW(kZVPropertyIdFlaggedRanges, kZVPropertyTypeCustom, &kFieldRangesType, GetFlaggedRanges,
                 ZV_FIELD_SET(SetFlaggedRanges)),
    ZV_FIELD_ROW(kZVPropertyIdTabAlign, kZVPropertyTypeCustom, &kTabAlignmentsType, GetTabAlign,
                 ZV_FIELD_SET(SetTabAlign)),
    ZV_FIELD_ROW(kZVPropertyIdTabWidths, kZVPropertyTypeItemsOfInteger, nullptr, GetTabWidths,
                 ZV_FIELD_SET(SetTabs<true>)),
    ZV_FIELD_ROW(kZVPropertyIdEncoding, kZVPropertyTypeEnum, &kEncodingType, GetEncoding, nullptr),
    ZV_FIELD_ROW(kZVPropertyIdCursorMovement, kZVPropertyTypeEnum, &kCursorMovementType, GetEnumField<0>,
                 ZV_FIELD_SET(SetCursorMovement)),
    ZV_FIELD_ROW(kZVPropertyIdTextDirection, kZVPropertyTypeEnum, &kTextDirectionType, GetEnumField<1>,
                 ZV_FIELD_SET(SetTextDirection)),
    ZV_FIELD_ROW(kZVPropertyIdKeyboardType, kZVPropertyTypeEnum, &kKeyboardTypeType, GetEnumField<2>,
                 ZV_FIELD_SET(SetKeyboardType)),
    ZV_FIELD_ROW(kZVPropertyIdReturnKeyType, kZVPropertyTypeEnum, &kReturnKeyTypeType, GetEnumField<3>,
                 ZV_FIELD_SET(SetReturnKeyType)),
};
} // namespace

// A const at namespace scope is private to its source file by default, so extern is needed for
// other files to link to it. The row count is computed from the array and follows when rows are
// added; the first entry links to the text-range table as the parent.
extern const ZVPropertyTable kZVFieldPropertyTable = {
    &kZVFieldTextRangePropertyTable, uint32_t(sizeof(kZVFieldPropertyRows) / sizeof(kZVFieldPropertyRows[0])),
    kZVFieldPropertyRows};

