// The accessors of the text-range rows (private to the text-range table and its three bodies). Each takes
// the execution context, the chunk target (ZVChunkTextRangeTarget) and the value in the shape its row's
// value type fixes (engine/script/property_type.h).
#pragma once

#include <cstdint>

#include "engine/script/property_type.h"
#include "foundation/value.h"

class ZVExecContext;

// Native forms of the custom value types of the rows.
struct ZVTextRangeTabAlignments
{
    // The tab alignment getter hands out a fresh ZVMemoryAllocateCopy of the paragraph's array, so
    // the receiver owns it and later edits to the paragraph don't reach it. The setter only passes
    // the array on to the paragraph setter and doesn't free it.
    int32_t *alignments; // ZVMemory array
    // Counts elements, not bytes: 3 alignments take 12 bytes. The getter fills it in only after
    // the copy has succeeded, so a count above 0 goes with a usable array, while a mixed, absent
    // or empty list reads as 0.
    uint32_t count;
};
// Counted in pairs, unlike the struct above, so code that walks the integers has to double the
// count.
struct ZVTextRangeFieldRanges
{
    // With a count of 3 the array holds 6 integers, and pair i sits at indexes 2 * i and 2 * i +
    // 1.
    uint32_t count;
    int32_t *pairs; // ZVMemory array of 2 * count
};
// Values of custom types reach the accessors as void * and are cast to their native struct without
// a check, so a row's type info and its accessor must agree on the struct. The compiler can't
// catch a mismatch.
extern const ZVExecCustomTypeInfo kZVTextRangeTabAlignmentsTypeInfo;
extern const ZVExecCustomTypeInfo kZVTextRangeFieldRangesTypeInfo;

// An alias, not a new type: definitions that spell the parameter ZVExecContext, or use another
// alias of it, still match these declarations.
typedef ZVExecContext ZVTextRangeContext;

// ---- Text forms, positions, geometry.
void ZVTextRangeGetText(ZVTextRangeContext &, void *, ZVStringRef &);
void ZVTextRangeSetText(ZVTextRangeContext &, void *, ZVStringRef);
void ZVTextRangeGetUnicodeText(ZVTextRangeContext &, void *, ZVDataRef &);
void ZVTextRangeSetUnicodeText(ZVTextRangeContext &, void *, ZVDataRef);
void ZVTextRangeGetPlainText(ZVTextRangeContext &, void *, ZVStringRef &);
void ZVTextRangeGetUnicodePlainText(ZVTextRangeContext &, void *, ZVDataRef &);
void ZVTextRangeGetFormattedText(ZVTextRangeContext &, void *, ZVStringRef &);
void ZVTextRangeGetUnicodeFormattedText(ZVTextRangeContext &, void *, ZVDataRef &);
void ZVTextRangeGetRTFText(ZVTextRangeContext &, void *, ZVStringRef &);
void ZVTextRangeSetRTFText(ZVTextRangeContext &, void *, ZVStringRef);
void ZVTextRangeGetHTMLText(ZVTextRangeContext &, void *, ZVValueRef &);
void ZVTextRangeGetEffectiveHTMLText(ZVTextRangeContext &, void *, ZVValueRef &);
void ZVTextRangeSetHTMLText(ZVTextRangeContext &, void *, ZVValueRef);
void ZVTextRangeGetStyledText(ZVTextRangeContext &, void *, ZVArrayRef &);
void ZVTextRangeGetEffectiveStyledText(ZVTextRangeContext &, void *, ZVArrayRef &);
void ZVTextRangeSetStyledText(ZVTextRangeContext &, void *, ZVArrayRef);
void ZVTextRangeGetFormattedStyledText(ZVTextRangeContext &, void *, ZVArrayRef &);
void ZVTextRangeGetEffectiveFormattedStyledText(ZVTextRangeContext &, void *, ZVArrayRef &);
void ZVTextRangeGetCharIndex(ZVTextRangeContext &, void *, uint32_t &);
void ZVTextRangeGetLineIndex(ZVTextRangeContext &, void *, uint32_t &);
void ZVTextRangeGetFormattedLeft(ZVTextRangeContext &, void *, int32_t &);
void ZVTextRangeGetFormattedTop(ZVTextRangeContext &, void *, int32_t &);
void ZVTextRangeGetFormattedWidth(ZVTextRangeContext &, void *, int32_t &);
void ZVTextRangeGetFormattedHeight(ZVTextRangeContext &, void *, int32_t &);
void ZVTextRangeGetFormattedRect(ZVTextRangeContext &, void *, ZVRectangle32 &);
void ZVTextRangeGetEncoding(ZVTextRangeContext &, void *, int32_t &);
void ZVTextRangeGetFlaggedRanges(ZVTextRangeContext &, void *, void *);
void ZVTextRangeSetFlaggedRanges(ZVTextRangeContext &, void *, void *);

// ---- Runs.
void ZVTextRangeGetTextColor(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeGetEffectiveTextColor(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeSetTextColor(ZVTextRangeContext &, void *, void *);
void ZVTextRangeGetBackColor(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeGetEffectiveBackColor(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeSetBackColor(ZVTextRangeContext &, void *, void *);
void ZVTextRangeGetTextFont(ZVTextRangeContext &, void *, bool &, ZVStringRef &);
void ZVTextRangeGetEffectiveTextFont(ZVTextRangeContext &, void *, bool &, ZVStringRef &);
void ZVTextRangeSetTextFont(ZVTextRangeContext &, void *, ZVStringRef);
void ZVTextRangeGetTextSize(ZVTextRangeContext &, void *, bool &, uint32_t *&);
// The effective size comes back through a plain reference, while the getter above has a pointer it
// can set to null. This row therefore has no way to answer "none"; the shift and style kind pairs
// below differ in the same way.
void ZVTextRangeGetEffectiveTextSize(ZVTextRangeContext &, void *, bool &, uint32_t &);
void ZVTextRangeSetTextSize(ZVTextRangeContext &, void *, uint32_t *);
void ZVTextRangeGetTextStyle(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeGetEffectiveTextStyle(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeSetTextStyle(ZVTextRangeContext &, void *, void *);
void ZVTextRangeGetTextShift(ZVTextRangeContext &, void *, bool &, int32_t *&);
void ZVTextRangeGetEffectiveTextShift(ZVTextRangeContext &, void *, bool &, int32_t &);
void ZVTextRangeSetTextShift(ZVTextRangeContext &, void *, int32_t *);
void ZVTextRangeGetStyleKind(ZVTextRangeContext &, void *, bool &, bool *&);
void ZVTextRangeGetEffectiveStyleKind(ZVTextRangeContext &, void *, bool &, bool &);
void ZVTextRangeSetStyleKind(ZVTextRangeContext &, void *, bool *);
void ZVTextRangeGetLinkText(ZVTextRangeContext &, void *, ZVStringRef &);
void ZVTextRangeSetLinkText(ZVTextRangeContext &, void *, ZVStringRef);
void ZVTextRangeGetImageSource(ZVTextRangeContext &, void *, ZVStringRef &);
void ZVTextRangeSetImageSource(ZVTextRangeContext &, void *, ZVStringRef);
void ZVTextRangeGetRunMetadata(ZVTextRangeContext &, void *, ZVStringRef &);
void ZVTextRangeSetRunMetadata(ZVTextRangeContext &, void *, ZVStringRef);
void ZVTextRangeGetVisited(ZVTextRangeContext &, void *, bool &);
void ZVTextRangeSetVisited(ZVTextRangeContext &, void *, bool);
void ZVTextRangeGetFlagged(ZVTextRangeContext &, void *, bool &, bool &);
void ZVTextRangeSetFlagged(ZVTextRangeContext &, void *, bool);

// ---- Paragraphs.
void ZVTextRangeGetListStyle(ZVTextRangeContext &, void *, bool &, int32_t &);
// Takes the style by value, so there is no null to stand for "none". The getter likewise reports a
// style for every paragraph it reads.
void ZVTextRangeSetListStyle(ZVTextRangeContext &, void *, int32_t);
// In this and the other pointer getters of the paragraph rows, the pointer comes in aimed at the
// caller's storage. A common value is written through it, and the pointer is set to null when the
// touched paragraphs have no value of their own. The bool reports differing values and has to be
// looked at first. Depths read from 1.
void ZVTextRangeGetListDepth(ZVTextRangeContext &, void *, bool &, uint32_t *&);
// In the paragraph setters that take a pointer, null means "no value" and stays distinct from a
// pointer to 0 all the way to the paragraph setter.
void ZVTextRangeSetListDepth(ZVTextRangeContext &, void *, uint32_t *);
void ZVTextRangeGetListIndent(ZVTextRangeContext &, void *, bool &, int32_t *&);
void ZVTextRangeSetListIndent(ZVTextRangeContext &, void *, int32_t *);
void ZVTextRangeGetListIndex(ZVTextRangeContext &, void *, bool &, uint32_t *&);
// The effective getters of the paragraph rows ask the paragraph for the value in force instead of
// testing whether it has its own, so they answer a number even where the plain getter answers
// null.
void ZVTextRangeGetEffectiveListIndex(ZVTextRangeContext &, void *, bool &, uint32_t &);
void ZVTextRangeSetListIndex(ZVTextRangeContext &, void *, uint32_t *);
void ZVTextRangeGetFirstIndent(ZVTextRangeContext &, void *, bool &, int32_t *&);
void ZVTextRangeGetEffectiveFirstIndent(ZVTextRangeContext &, void *, bool &, int32_t &);
void ZVTextRangeSetFirstIndent(ZVTextRangeContext &, void *, int32_t *);
void ZVTextRangeGetLeftIndent(ZVTextRangeContext &, void *, bool &, int32_t *&);
void ZVTextRangeGetEffectiveLeftIndent(ZVTextRangeContext &, void *, bool &, int32_t &);
void ZVTextRangeSetLeftIndent(ZVTextRangeContext &, void *, int32_t *);
void ZVTextRangeGetRightIndent(ZVTextRangeContext &, void *, bool &, int32_t *&);
void ZVTextRangeGetEffectiveRightIndent(ZVTextRangeContext &, void *, bool &, int32_t &);
void ZVTextRangeSetRightIndent(ZVTextRangeContext &, void *, int32_t *);
// The value is the paragraph's alignment shifted left by nine bits, in both the plain and the
// effective form, so alignment 1 reads as 512.
void ZVTextRangeGetTextAlign(ZVTextRangeContext &, void *, bool &, int32_t *&);
void ZVTextRangeGetEffectiveTextAlign(ZVTextRangeContext &, void *, bool &, int32_t &);
void ZVTextRangeSetTextAlign(ZVTextRangeContext &, void *, int32_t *);
void ZVTextRangeGetSpaceAbove(ZVTextRangeContext &, void *, bool &, uint32_t *&);
void ZVTextRangeGetEffectiveSpaceAbove(ZVTextRangeContext &, void *, bool &, uint32_t &);
void ZVTextRangeSetSpaceAbove(ZVTextRangeContext &, void *, uint32_t *);
void ZVTextRangeGetSpaceBelow(ZVTextRangeContext &, void *, bool &, uint32_t *&);
void ZVTextRangeGetEffectiveSpaceBelow(ZVTextRangeContext &, void *, bool &, uint32_t &);
void ZVTextRangeSetSpaceBelow(ZVTextRangeContext &, void *, uint32_t *);
void ZVTextRangeGetBorderWidth(ZVTextRangeContext &, void *, bool &, uint32_t *&);
void ZVTextRangeGetEffectiveBorderWidth(ZVTextRangeContext &, void *, bool &, uint32_t &);
void ZVTextRangeSetBorderWidth(ZVTextRangeContext &, void *, uint32_t *);
void ZVTextRangeGetPadding(ZVTextRangeContext &, void *, bool &, uint32_t *&);
void ZVTextRangeGetEffectivePadding(ZVTextRangeContext &, void *, bool &, uint32_t &);
void ZVTextRangeSetPadding(ZVTextRangeContext &, void *, uint32_t *);
// The array is newly allocated with ZVMemoryNewArray and passes to the caller. A mixed, absent or
// empty list gives a null array and a count of 0.
void ZVTextRangeGetTabStops(ZVTextRangeContext &, void *, bool &, uint32_t &, int32_t *&);
void ZVTextRangeGetEffectiveTabStops(ZVTextRangeContext &, void *, bool &, uint32_t &, int32_t *&);
void ZVTextRangeSetTabStops(ZVTextRangeContext &, void *, uint32_t, int32_t *);
// Widths are the distances between neighbouring stops, worked out from the same stored list as the
// tab stops: stops 50, 120 and 200 read as widths 50, 70 and 80.
void ZVTextRangeGetTabWidths(ZVTextRangeContext &, void *, bool &, uint32_t &, int32_t *&);
void ZVTextRangeGetEffectiveTabWidths(ZVTextRangeContext &, void *, bool &, uint32_t &, int32_t *&);
void ZVTextRangeSetTabWidths(ZVTextRangeContext &, void *, uint32_t, int32_t *);
// The last argument must point to a ZVTextRangeTabAlignments, which the getter resets before it
// does anything else.
void ZVTextRangeGetTabAlign(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeGetEffectiveTabAlign(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeSetTabAlign(ZVTextRangeContext &, void *, void *);
// The last argument must point to a ZVInterfaceNamedColor. An empty name in it stands for "no
// common colour", whether the paragraphs have none of their own or differ.
void ZVTextRangeGetParagraphBackColor(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeSetParagraphBackColor(ZVTextRangeContext &, void *, void *);
void ZVTextRangeGetBorderColor(ZVTextRangeContext &, void *, bool &, void *);
void ZVTextRangeSetBorderColor(ZVTextRangeContext &, void *, void *);
void ZVTextRangeGetHGrid(ZVTextRangeContext &, void *, bool &, bool *&);
void ZVTextRangeGetEffectiveHGrid(ZVTextRangeContext &, void *, bool &, bool &);
// Three states can be set: null for no own setting, or a pointer to true or false. An explicit
// false therefore differs from an unset switch.
void ZVTextRangeSetHGrid(ZVTextRangeContext &, void *, bool *);
void ZVTextRangeGetVGrid(ZVTextRangeContext &, void *, bool &, bool *&);
void ZVTextRangeGetEffectiveVGrid(ZVTextRangeContext &, void *, bool &, bool &);
void ZVTextRangeSetVGrid(ZVTextRangeContext &, void *, bool *);
void ZVTextRangeGetDontWrap(ZVTextRangeContext &, void *, bool &, bool *&);
void ZVTextRangeGetEffectiveDontWrap(ZVTextRangeContext &, void *, bool &, bool &);
void ZVTextRangeSetDontWrap(ZVTextRangeContext &, void *, bool *);
void ZVTextRangeGetHidden(ZVTextRangeContext &, void *, bool &, bool &);
void ZVTextRangeSetHidden(ZVTextRangeContext &, void *, bool);
// Visible is the inverse view of the same paragraph state as hidden, so setting either one changes
// what both answer.
void ZVTextRangeGetVisible(ZVTextRangeContext &, void *, bool &, bool &);
void ZVTextRangeSetVisible(ZVTextRangeContext &, void *, bool);
// This getter has no mixed flag; paragraphs with differing metadata read as the empty string.
void ZVTextRangeGetParagraphMetadata(ZVTextRangeContext &, void *, ZVStringRef &);
void ZVTextRangeSetParagraphMetadata(ZVTextRangeContext &, void *, ZVStringRef);
