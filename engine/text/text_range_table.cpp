// The text-range rows of the field's property table, sorted by property id (rows of one id in the order
// the lookup must meet them), and the value types only these rows use.

#include "engine/text/text_range_table.h"

#include <cstdio>
#include <cstring>

#include "engine/controls/control.h"
#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/text/field_tabs.h"
#include "engine/text/text_range_accessors.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// ---- Value types.

static const ZVExecEnumTypeElement kZVListStyleElements[] = {
    {"", 0, false},           {"disc", 1, false},        {"circle", 2, false},      {"square", 3, false},
    {"decimal", 4, false},    {"lower latin", 5, false}, {"upper latin", 6, false}, {"lower roman", 7, false},
    {"upper roman", 8, false}, {"skip", 9, false},
};
// The 10 must equal the number of elements in the array above. The values run from 0 to 9 in array
// order, with the empty name as 0. Row 598 (list style) uses this type.
const ZVExecEnumTypeInfo kZVInterfaceListStyleTypeInfo = {"Interface.ListStyle", 10, kZVListStyleElements};

// Turns script text into the native tab alignment list. It sets no status of its own: the list
// parser is given the context, and its result here decides only whether the count is stored.
static void TabAlignmentsParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    ZVTextRangeTabAlignments &r_value = *static_cast<ZVTextRangeTabAlignments *>(r_native);
    // Written before anything can fail, so the value starts out as an empty list whatever the
    // storage held.
    r_value = ZVTextRangeTabAlignments{nullptr, 0};
    // The parser reports its count as a uint16_t, so it goes through a local and not straight into
    // the field of the struct.
    uint16_t t_count = 0;
    // The count is copied only on success. After a failed parse it stays 0, so no reader of the
    // value walks entries that were not parsed.
    if (ZVFieldParseTabAlignList(x_context, p_text, r_value.alignments, t_count))
        r_value.count = t_count;
}

// The reverse of TabAlignmentsParse. It only reads the native value, which still owns its array
// afterwards.
static void TabAlignmentsFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const ZVTextRangeTabAlignments &t_value = *static_cast<const ZVTextRangeTabAlignments *>(p_native);
    // The count is narrowed to 16 bits, the width the parser fills in, so a count that came from
    // TabAlignmentsParse passes through unchanged.
    ZVFieldFormatTabAlignList(x_context, t_value.alignments, uint16_t(t_value.count), r_text);
}

// Releases what the value owns, not the struct itself, whose storage belongs to whoever passed
// p_native.
static void TabAlignmentsFree(ZVExecContext &, void *p_native)
{
    ZVTextRangeTabAlignments &x_value = *static_cast<ZVTextRangeTabAlignments *>(p_native);
    // Arrays put into this struct, by the parser or by a getter, must come from the allocator that
    // this call belongs to.
    ZVMemoryDeallocate(x_value.alignments);
    // Resetting the value leaves no pointer to the released array and no count that would promise
    // entries.
    x_value = ZVTextRangeTabAlignments{nullptr, 0};
}

// The size tells users of the type how much storage a native value needs, and the three callbacks
// follow in the order parse, format, free. Both rows of id 609 refer to this type, so the plain
// and the effective getter must fill the same struct.
const ZVExecCustomTypeInfo kZVTextRangeTabAlignmentsTypeInfo = {
    "Interface.FieldTabAlignments", sizeof(ZVTextRangeTabAlignments), TabAlignmentsParse, TabAlignmentsFormat,
    TabAlignmentsFree};

// Lines of "first,last".
static void FieldRangesParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    // Works in two passes over a private C string copy. The first counts lines to size the array,
    // the second cuts the copy into lines and reads one pair from each. For "2,5\n\n8,9" the first
    // pass finds 3 lines and makes room for 6 integers; the second skips the blank line and ends
    // with count 2 and pairs 2,5,8,9.
    ZVTextRangeFieldRanges &r_value = *static_cast<ZVTextRangeFieldRanges *>(r_native);
    // The value stays empty until the last statement of the function, so each error return leaves
    // a count of 0 and a null pointer, with nothing for the caller to release.
    r_value = ZVTextRangeFieldRanges{0, nullptr};
    char *t_text = nullptr;
    // Once this succeeds the copy belongs to this function, and each later way out has to release
    // it. It must be a private copy because the loop below writes terminators into it.
    if (!ZVStringConvertToCString(p_text, t_text))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Starts at 1 because the last line need not end in a newline. This is an upper bound: blank
    // lines and a trailing newline are counted too. Empty text gives 1, so an array of two
    // integers is allocated and the count ends as 0.
    uint32_t t_lines = 1;
    for (const char *c = t_text; *c != 0; c++)
        t_lines += *c == '\n' ? 1 : 0;
    int32_t *t_pairs = nullptr;
    // Two integers per line. The widening to size_t comes before the doubling, so the product is
    // not computed in 32 bits.
    if (!ZVMemoryNewArray(size_t(t_lines) * 2, t_pairs))
    {
        // The text copy is the only thing held at this point, since the array was not obtained.
        ZVMemoryDeallocate(t_text);
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    uint32_t t_count = 0;
    // Stops in two ways: t_line is null after a last line without a newline, or it points at the
    // terminator after a trailing newline. "2,5\n" therefore gives one pair and no complaint about
    // an empty last line.
    for (char *t_line = t_text; t_line != nullptr && *t_line != 0;)
    {
        // The newline is searched before the line is read, because the cut below must be in place
        // before sscanf runs: %d and blanks in the format skip newlines and would read on into the
        // next line.
        char *t_next = strchr(t_line, '\n');
        // Overwrites the newline with a terminator and moves t_next to the first character after
        // it. Without a newline t_next stays null and this is the last line.
        if (t_next != nullptr)
            *t_next++ = 0;
        int t_first, t_last, t_used = 0;
        // A blank line has become an empty string through the cut above. It is passed over without
        // taking a slot in the array.
        if (*t_line != 0)
        {
            // sscanf does not count %n, so 2 means both numbers were read, and only then is t_used
            // looked at. It holds the position after the second number and any blanks, which must
            // be the end of the line. " 2 , 5 " passes; "2,5x" stops at position 3 on the x and is
            // refused; "2" yields one number and is refused. A line of blanks alone is refused as
            // well, unlike an empty one.
            if (sscanf(t_line, " %d , %d %n", &t_first, &t_last, &t_used) != 2 || t_line[t_used] != 0)
            {
                // One bad line rejects the whole list: pairs read before it are dropped along with
                // the array.
                ZVMemoryDeleteArray(t_pairs);
                ZVMemoryDeallocate(t_text);
                // Malformed text is thrown as a specific script error, whereas the failures to
                // convert or allocate above only set the error status.
                x_context.Throw(kZVExecErrorPropertyBadList);
                return;
            }
            // The numbers are stored as read, with no check of sign or order. SetFlaggedRanges
            // passes over pairs whose first is below 1 or whose last is before the first.
            t_pairs[2 * t_count] = t_first;
            t_pairs[2 * t_count + 1] = t_last;
            t_count++;
        }
        // t_next is null after the last line, which ends the loop.
        t_line = t_next;
    }
    ZVMemoryDeallocate(t_text);
    // Hands the array over to the value, and FieldRangesFree releases it later. The count is the
    // number of pairs, not of integers, and may be smaller than the room allocated.
    r_value = ZVTextRangeFieldRanges{t_count, t_pairs};
}

// Writes the pairs back in the form FieldRangesParse reads, so the text of a get can be parsed
// again for a set.
static void FieldRangesFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const ZVTextRangeFieldRanges &t_value = *static_cast<const ZVTextRangeFieldRanges *>(p_native);
    ZVAutoRelease<ZVStringRef> t_text;
    // t_ok carries the result through the whole function: once a step fails, the loop stops and
    // the copy at the end is not tried.
    bool t_ok = ZVStringCreateMutable(0, t_text.Out());
    // The newline goes in front of each pair except the first, so there is none at the end. Pairs
    // 2,5,8,9 with count 2 give "2,5\n8,9", and a count of 0 gives an empty string.
    for (uint32_t i = 0; t_ok && i < t_value.count; i++)
        t_ok = ZVStringAppendFormat(t_text.Get(), i == 0 ? "%d,%d" : "\n%d,%d", t_value.pairs[2 * i],
                                    t_value.pairs[2 * i + 1]);
    // The caller receives its own string from the copy, while the mutable one is released when
    // t_text goes out of scope, on failure too.
    if (!t_ok || !ZVStringCopy(t_text.Get(), r_text))
        x_context.SetStatus(kZVExecStatusError);
}

// Releases the array of pairs for values filled by FieldRangesParse as well as by
// GetFlaggedRanges, so both must allocate in a way this call accepts.
static void FieldRangesFree(ZVExecContext &, void *p_native)
{
    ZVTextRangeFieldRanges &x_value = *static_cast<ZVTextRangeFieldRanges *>(p_native);
    ZVMemoryDeallocate(x_value.pairs);
    // Clears pointer and count together, so that the value reads as an empty list afterwards.
    x_value = ZVTextRangeFieldRanges{0, nullptr};
}

// Used by row 608, whose getter and setter take the native struct through a void pointer. The cast
// in those accessors and the size given here must therefore name the same struct.
const ZVExecCustomTypeInfo kZVTextRangeFieldRangesTypeInfo = {"Interface.FieldRanges", sizeof(ZVTextRangeFieldRanges),
                                                              FieldRangesParse, FieldRangesFormat, FieldRangesFree};

// ---- Rows.

// id, effective, type, type info, getter, setter, has effective, array, kind
#define ZV_ROW(id, eff, type, info, get, set, has_eff, kind)                                                     \
    {id, eff, type, info, ZVPropertyAccessorOf(get), set, has_eff, false, kind}
// ZV_ROW wraps the getter itself but takes the setter ready-made, because a read-only row has to
// pass a plain null there. Setters therefore go through this macro. ZV_ROW also fixes the array
// field to false, which is why the two element rows of id 661 are written out in full.
#define ZV_SET(f) ZVPropertyAccessorOf(f)
#define ZV_NO_SET nullptr

namespace
{
// R marks rows answered for a range of characters and P rows answered for the paragraphs the range
// touches. An id may have rows of both kinds, as 240 and 595 do.
constexpr uint32_t R = kZVPropertyChunkKindTextRange;
constexpr uint32_t P = kZVPropertyChunkKindParagraph;
// Shortens the rows of the three color ids, 239, 240 and 242, which share one type info.
const ZVExecCustomTypeInfo *const kColor = &kZVInterfaceNamedColorTypeInfo;
} // namespace

// A row must keep several things in step. Ids never decrease. Where an id has an effective form,
// its plain row comes first, both rows have has_eff set, and the effective row has no setter. The
// type info is null except for the enum and custom types. The type has to fit the value parameter
// of the accessor: Int32 goes with int32_t &, BinaryString with ZVDataRef &. Kind order differs by
// id: 240 lists paragraphs first, 595 runs first. The paragraph rows of 240 and 242 use one getter
// for both forms.
static const ZVPropertyInfo kZVFieldTextRangeRows[] = {
    // textColor (runs)
    ZV_ROW(239, false, kZVPropertyTypeMixedCustom, kColor, ZVTextRangeGetTextColor, ZV_SET(ZVTextRangeSetTextColor), true, R),
    ZV_ROW(239, true, kZVPropertyTypeMixedCustom, kColor, ZVTextRangeGetEffectiveTextColor, ZV_NO_SET, true, R),
    // backColor: paragraphs, then runs
    ZV_ROW(240, false, kZVPropertyTypeMixedCustom, kColor, ZVTextRangeGetParagraphBackColor, ZV_SET(ZVTextRangeSetParagraphBackColor), true, P),
    ZV_ROW(240, true, kZVPropertyTypeMixedCustom, kColor, ZVTextRangeGetParagraphBackColor, ZV_NO_SET, true, P),
    ZV_ROW(240, false, kZVPropertyTypeMixedCustom, kColor, ZVTextRangeGetBackColor, ZV_SET(ZVTextRangeSetBackColor), true, R),
    ZV_ROW(240, true, kZVPropertyTypeMixedCustom, kColor, ZVTextRangeGetEffectiveBackColor, ZV_NO_SET, true, R),
    // borderColor
    ZV_ROW(242, false, kZVPropertyTypeMixedCustom, kColor, ZVTextRangeGetBorderColor, ZV_SET(ZVTextRangeSetBorderColor), true, P),
    ZV_ROW(242, true, kZVPropertyTypeMixedCustom, kColor, ZVTextRangeGetBorderColor, ZV_NO_SET, true, P),
    // hidden, visible
    ZV_ROW(272, false, kZVPropertyTypeMixedBool, nullptr, ZVTextRangeGetHidden, ZV_SET(ZVTextRangeSetHidden), false, P),
    ZV_ROW(273, false, kZVPropertyTypeMixedBool, nullptr, ZVTextRangeGetVisible, ZV_SET(ZVTextRangeSetVisible), false, P),
    // borderWidth
    ZV_ROW(275, false, kZVPropertyTypeMixedOptionalUInt8, nullptr, ZVTextRangeGetBorderWidth, ZV_SET(ZVTextRangeSetBorderWidth), true, P),
    ZV_ROW(275, true, kZVPropertyTypeMixedUInt32, nullptr, ZVTextRangeGetEffectiveBorderWidth, ZV_NO_SET, true, P),
    // textAlign
    ZV_ROW(297, false, kZVPropertyTypeMixedOptionalEnum, &kZVInterfaceTextAlignTypeInfo, ZVTextRangeGetTextAlign, ZV_SET(ZVTextRangeSetTextAlign), true, P),
    ZV_ROW(297, true, kZVPropertyTypeMixedEnum, &kZVInterfaceTextAlignTypeInfo, ZVTextRangeGetEffectiveTextAlign, ZV_NO_SET, true, P),
    // textFont, textSize, textShift
    ZV_ROW(298, false, kZVPropertyTypeMixedOptionalString, nullptr, ZVTextRangeGetTextFont, ZV_SET(ZVTextRangeSetTextFont), true, R),
    ZV_ROW(298, true, kZVPropertyTypeMixedOptionalString, nullptr, ZVTextRangeGetEffectiveTextFont, ZV_NO_SET, true, R),
    ZV_ROW(300, false, kZVPropertyTypeMixedOptionalUInt16, nullptr, ZVTextRangeGetTextSize, ZV_SET(ZVTextRangeSetTextSize), true, R),
    ZV_ROW(300, true, kZVPropertyTypeMixedUInt16, nullptr, ZVTextRangeGetEffectiveTextSize, ZV_NO_SET, true, R),
    ZV_ROW(301, false, kZVPropertyTypeMixedOptionalInt16, nullptr, ZVTextRangeGetTextShift, ZV_SET(ZVTextRangeSetTextShift), true, R),
    ZV_ROW(301, true, kZVPropertyTypeMixedInt16, nullptr, ZVTextRangeGetEffectiveTextShift, ZV_NO_SET, true, R),
    // visited
    ZV_ROW(500, false, kZVPropertyTypeBool, nullptr, ZVTextRangeGetVisited, ZV_SET(ZVTextRangeSetVisited), false, R),
    // dontWrap, firstIndent
    ZV_ROW(552, false, kZVPropertyTypeMixedOptionalBool, nullptr, ZVTextRangeGetDontWrap, ZV_SET(ZVTextRangeSetDontWrap), true, P),
    ZV_ROW(552, true, kZVPropertyTypeMixedBool, nullptr, ZVTextRangeGetEffectiveDontWrap, ZV_NO_SET, true, P),
    ZV_ROW(555, false, kZVPropertyTypeMixedOptionalInt16, nullptr, ZVTextRangeGetFirstIndent, ZV_SET(ZVTextRangeSetFirstIndent), true, P),
    ZV_ROW(555, true, kZVPropertyTypeMixedInt16, nullptr, ZVTextRangeGetEffectiveFirstIndent, ZV_NO_SET, true, P),
    // formatted geometry
    ZV_ROW(559, false, kZVPropertyTypeInt32, nullptr, ZVTextRangeGetFormattedLeft, ZV_NO_SET, false, R),
    ZV_ROW(560, false, kZVPropertyTypeInt32, nullptr, ZVTextRangeGetFormattedTop, ZV_NO_SET, false, R),
    ZV_ROW(561, false, kZVPropertyTypeInt32, nullptr, ZVTextRangeGetFormattedWidth, ZV_NO_SET, false, R),
    ZV_ROW(562, false, kZVPropertyTypeInt32, nullptr, ZVTextRangeGetFormattedHeight, ZV_NO_SET, false, R),
    ZV_ROW(563, false, kZVPropertyTypeRectangle32, nullptr, ZVTextRangeGetFormattedRect, ZV_NO_SET, false, R),
    // text forms
    ZV_ROW(572, false, kZVPropertyTypeString, nullptr, ZVTextRangeGetText, ZV_SET(ZVTextRangeSetText), false, R),
    ZV_ROW(573, false, kZVPropertyTypeBinaryString, nullptr, ZVTextRangeGetUnicodeText, ZV_SET(ZVTextRangeSetUnicodeText), false, R),
    ZV_ROW(574, false, kZVPropertyTypeAny, nullptr, ZVTextRangeGetHTMLText, ZV_SET(ZVTextRangeSetHTMLText), true, R),
    ZV_ROW(574, true, kZVPropertyTypeAny, nullptr, ZVTextRangeGetEffectiveHTMLText, ZV_NO_SET, true, R),
    ZV_ROW(575, false, kZVPropertyTypeString, nullptr, ZVTextRangeGetRTFText, ZV_SET(ZVTextRangeSetRTFText), false, R),
    ZV_ROW(576, false, kZVPropertyTypeArray, nullptr, ZVTextRangeGetStyledText, ZV_SET(ZVTextRangeSetStyledText), true, R),
    ZV_ROW(576, true, kZVPropertyTypeArray, nullptr, ZVTextRangeGetEffectiveStyledText, ZV_NO_SET, true, R),
    ZV_ROW(577, false, kZVPropertyTypeArray, nullptr, ZVTextRangeGetFormattedStyledText, ZV_NO_SET, true, R),
    ZV_ROW(577, true, kZVPropertyTypeArray, nullptr, ZVTextRangeGetEffectiveFormattedStyledText, ZV_NO_SET, true, R),
    ZV_ROW(578, false, kZVPropertyTypeString, nullptr, ZVTextRangeGetPlainText, ZV_NO_SET, false, R),
    ZV_ROW(579, false, kZVPropertyTypeBinaryString, nullptr, ZVTextRangeGetUnicodePlainText, ZV_NO_SET, false, R),
    ZV_ROW(580, false, kZVPropertyTypeString, nullptr, ZVTextRangeGetFormattedText, ZV_NO_SET, false, R),
    ZV_ROW(581, false, kZVPropertyTypeBinaryString, nullptr, ZVTextRangeGetUnicodeFormattedText, ZV_NO_SET, false, R),
    // tabStops, hGrid, vGrid
    ZV_ROW(585, false, kZVPropertyTypeMixedItemsOfInteger, nullptr, ZVTextRangeGetTabStops, ZV_SET(ZVTextRangeSetTabStops), true, P),
    ZV_ROW(585, true, kZVPropertyTypeMixedItemsOfInteger, nullptr, ZVTextRangeGetEffectiveTabStops, ZV_NO_SET, true, P),
    ZV_ROW(589, false, kZVPropertyTypeMixedOptionalBool, nullptr, ZVTextRangeGetHGrid, ZV_SET(ZVTextRangeSetHGrid), true, P),
    ZV_ROW(589, true, kZVPropertyTypeMixedBool, nullptr, ZVTextRangeGetEffectiveHGrid, ZV_NO_SET, true, P),
    ZV_ROW(590, false, kZVPropertyTypeMixedOptionalBool, nullptr, ZVTextRangeGetVGrid, ZV_SET(ZVTextRangeSetVGrid), true, P),
    ZV_ROW(590, true, kZVPropertyTypeMixedBool, nullptr, ZVTextRangeGetEffectiveVGrid, ZV_NO_SET, true, P),
    // linkText, imageSource, metadata (runs, then paragraphs)
    ZV_ROW(593, false, kZVPropertyTypeString, nullptr, ZVTextRangeGetLinkText, ZV_SET(ZVTextRangeSetLinkText), false, R),
    ZV_ROW(594, false, kZVPropertyTypeString, nullptr, ZVTextRangeGetImageSource, ZV_SET(ZVTextRangeSetImageSource), false, R),
    ZV_ROW(595, false, kZVPropertyTypeString, nullptr, ZVTextRangeGetRunMetadata, ZV_SET(ZVTextRangeSetRunMetadata), false, R),
    ZV_ROW(595, false, kZVPropertyTypeString, nullptr, ZVTextRangeGetParagraphMetadata, ZV_SET(ZVTextRangeSetParagraphMetadata), false, P),
    // charIndex, lineIndex
    ZV_ROW(596, false, kZVPropertyTypeUInt32, nullptr, ZVTextRangeGetCharIndex, ZV_NO_SET, false, R),
    ZV_ROW(597, false, kZVPropertyTypeUInt32, nullptr, ZVTextRangeGetLineIndex, ZV_NO_SET, false, R),
    // lists
    ZV_ROW(598, false, kZVPropertyTypeMixedEnum, &kZVInterfaceListStyleTypeInfo, ZVTextRangeGetListStyle, ZV_SET(ZVTextRangeSetListStyle), false, P),
    ZV_ROW(599, false, kZVPropertyTypeMixedOptionalUInt16, nullptr, ZVTextRangeGetListDepth, ZV_SET(ZVTextRangeSetListDepth), false, P),
    ZV_ROW(600, false, kZVPropertyTypeMixedOptionalInt16, nullptr, ZVTextRangeGetListIndent, ZV_SET(ZVTextRangeSetListIndent), false, P),
    ZV_ROW(601, false, kZVPropertyTypeMixedOptionalUInt16, nullptr, ZVTextRangeGetListIndex, ZV_SET(ZVTextRangeSetListIndex), true, P),
    ZV_ROW(601, true, kZVPropertyTypeMixedUInt16, nullptr, ZVTextRangeGetEffectiveListIndex, ZV_NO_SET, true, P),
    // spaceAbove, spaceBelow, leftIndent, rightIndent, padding
    ZV_ROW(602, false, kZVPropertyTypeMixedOptionalUInt16, nullptr, ZVTextRangeGetSpaceAbove, ZV_SET(ZVTextRangeSetSpaceAbove), true, P),
    ZV_ROW(602, true, kZVPropertyTypeMixedUInt16, nullptr, ZVTextRangeGetEffectiveSpaceAbove, ZV_NO_SET, true, P),
    ZV_ROW(603, false, kZVPropertyTypeMixedOptionalUInt16, nullptr, ZVTextRangeGetSpaceBelow, ZV_SET(ZVTextRangeSetSpaceBelow), true, P),
    ZV_ROW(603, true, kZVPropertyTypeMixedUInt16, nullptr, ZVTextRangeGetEffectiveSpaceBelow, ZV_NO_SET, true, P),
    ZV_ROW(604, false, kZVPropertyTypeMixedOptionalInt16, nullptr, ZVTextRangeGetLeftIndent, ZV_SET(ZVTextRangeSetLeftIndent), true, P),
    ZV_ROW(604, true, kZVPropertyTypeMixedInt16, nullptr, ZVTextRangeGetEffectiveLeftIndent, ZV_NO_SET, true, P),
    ZV_ROW(605, false, kZVPropertyTypeMixedOptionalInt16, nullptr, ZVTextRangeGetRightIndent, ZV_SET(ZVTextRangeSetRightIndent), true, P),
    ZV_ROW(605, true, kZVPropertyTypeMixedInt16, nullptr, ZVTextRangeGetEffectiveRightIndent, ZV_NO_SET, true, P),
    ZV_ROW(606, false, kZVPropertyTypeMixedOptionalUInt8, nullptr, ZVTextRangeGetPadding, ZV_SET(ZVTextRangeSetPadding), true, P),
    ZV_ROW(606, true, kZVPropertyTypeMixedUInt32, nullptr, ZVTextRangeGetEffectivePadding, ZV_NO_SET, true, P),
    // flagged, flaggedRanges
    ZV_ROW(607, false, kZVPropertyTypeMixedBool, nullptr, ZVTextRangeGetFlagged, ZV_SET(ZVTextRangeSetFlagged), false, R),
    ZV_ROW(608, false, kZVPropertyTypeCustom, &kZVTextRangeFieldRangesTypeInfo, ZVTextRangeGetFlaggedRanges, ZV_SET(ZVTextRangeSetFlaggedRanges), false, R),
    // tabAlign, tabWidths
    ZV_ROW(609, false, kZVPropertyTypeMixedCustom, &kZVTextRangeTabAlignmentsTypeInfo, ZVTextRangeGetTabAlign, ZV_SET(ZVTextRangeSetTabAlign), true, P),
    ZV_ROW(609, true, kZVPropertyTypeMixedCustom, &kZVTextRangeTabAlignmentsTypeInfo, ZVTextRangeGetEffectiveTabAlign, ZV_NO_SET, true, P),
    ZV_ROW(610, false, kZVPropertyTypeMixedItemsOfInteger, nullptr, ZVTextRangeGetTabWidths, ZV_SET(ZVTextRangeSetTabWidths), true, P),
    ZV_ROW(610, true, kZVPropertyTypeMixedItemsOfInteger, nullptr, ZVTextRangeGetEffectiveTabWidths, ZV_NO_SET, true, P),
    // encoding
    ZV_ROW(611, false, kZVPropertyTypeEnum, &kZVInterfaceEncodingTypeInfo, ZVTextRangeGetEncoding, ZV_NO_SET, false, R),
    // textStyle: plain, effective, then the element forms
    ZV_ROW(661, false, kZVPropertyTypeMixedCustom, &kZVInterfaceTextStyleTypeInfo, ZVTextRangeGetTextStyle, ZV_SET(ZVTextRangeSetTextStyle), true, R),
    ZV_ROW(661, true, kZVPropertyTypeMixedCustom, &kZVInterfaceTextStyleTypeInfo, ZVTextRangeGetEffectiveTextStyle, ZV_NO_SET, true, R),
    {661, false, kZVPropertyTypeMixedOptionalBool, nullptr, ZVPropertyAccessorOf(ZVTextRangeGetStyleKind),
     ZVPropertyAccessorOf(ZVTextRangeSetStyleKind), true, true, R},
    {661, true, kZVPropertyTypeMixedBool, nullptr, ZVPropertyAccessorOf(ZVTextRangeGetEffectiveStyleKind), nullptr, true,
     true, R},
};

// The row count is computed from the array, so adding or removing a row needs no change here.
const ZVPropertyTable kZVFieldTextRangePropertyTable = {
    &kZVControlPropertyTable, uint32_t(sizeof(kZVFieldTextRangeRows) / sizeof(kZVFieldTextRangeRows[0])),
    kZVFieldTextRangeRows};
