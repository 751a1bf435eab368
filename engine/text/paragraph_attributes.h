// The optional attribute record of a paragraph (ZVParagraphAttrs) and the list labels.
//
// A paragraph allocates the record on the first set and frees it when its last presence bit goes; every
// attribute the record does not hold falls back to the owning field's value or a fixed default (the
// effective getters of ZVParagraph). Colours are packed 0xFFRRGGBB from the high bytes of the 16-bit
// ZVColor channels.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

// Presence bits (flags bits 0-19).
constexpr uint32_t kZVParagraphAttrTextAlign = 0x1;
constexpr uint32_t kZVParagraphAttrList = 0x2; // listStyle and listDepth together
constexpr uint32_t kZVParagraphAttrFirstIndent = 0x4;
constexpr uint32_t kZVParagraphAttrLeftIndent = 0x8;
constexpr uint32_t kZVParagraphAttrRightIndent = 0x10;
constexpr uint32_t kZVParagraphAttrSpaceAbove = 0x20;
constexpr uint32_t kZVParagraphAttrSpaceBelow = 0x40;
constexpr uint32_t kZVParagraphAttrTabStops = 0x80;
constexpr uint32_t kZVParagraphAttrBackgroundColor = 0x100;
constexpr uint32_t kZVParagraphAttrBorderWidth = 0x200;
constexpr uint32_t kZVParagraphAttrListIndent = 0x400;
constexpr uint32_t kZVParagraphAttrHGrid = 0x800;
constexpr uint32_t kZVParagraphAttrVGrid = 0x1000;
constexpr uint32_t kZVParagraphAttrBorderColor = 0x2000;
constexpr uint32_t kZVParagraphAttrDontWrap = 0x4000;
constexpr uint32_t kZVParagraphAttrPadding = 0x8000;
constexpr uint32_t kZVParagraphAttrHidden = 0x10000;
constexpr uint32_t kZVParagraphAttrMetadata = 0x20000;
constexpr uint32_t kZVParagraphAttrListIndex = 0x40000;
constexpr uint32_t kZVParagraphAttrTabAlign = 0x80000;
// Bits 16-19 need the second flags word in stack files.
constexpr uint32_t kZVParagraphAttrExtendedMask = 0xF0000;
constexpr uint32_t kZVParagraphAttrPresenceMask = 0xFFFFF;

// Value fields packed into the flags word above the presence bits.
constexpr uint32_t kZVParagraphAttrTextAlignShift = 20; // 2 bits: 0 left, 1 center, 2 right, 3 justify
constexpr uint32_t kZVParagraphAttrListStyleShift = 22; // 4 bits
constexpr uint32_t kZVParagraphAttrListDepthShift = 26; // 4 bits, depth - 1

// Switch bits.
constexpr uint8_t kZVParagraphSwitchVGrid = 0x1;
constexpr uint8_t kZVParagraphSwitchHGrid = 0x2;
constexpr uint8_t kZVParagraphSwitchDontWrap = 0x4;
constexpr uint8_t kZVParagraphSwitchHidden = 0x8;

enum ZVListStyle : uint32_t
{
    kZVListStyleNone = 0,
    kZVListStyleDisc = 1,
    kZVListStyleCircle = 2,
    kZVListStyleSquare = 3,
    kZVListStyleDecimal = 4,
    kZVListStyleLowerLatin = 5,
    kZVListStyleUpperLatin = 6,
    kZVListStyleLowerRoman = 7,
    kZVListStyleUpperRoman = 8,
    kZVListStyleSkip = 9,
};

constexpr uint32_t kZVListDepthMax = 16;

enum ZVTabAlignment : int32_t
{
    kZVTabAlignLeft = 0,
    kZVTabAlignCenter = 1,
    kZVTabAlignRight = 2,
};

struct ZVParagraphAttrs
{
    uint32_t flags = 0;
    uint8_t switches = 0;
    uint8_t border_width = 0;
    uint8_t padding = 0;
    // firstIndent or listIndent: the two share this field and exclude each other.
    int16_t indent = 0;
    int16_t left_indent = 0;
    int16_t right_indent = 0;
    int16_t space_above = 0;
    int16_t space_below = 0;
    uint16_t tab_count = 0;
    uint16_t *tabs = nullptr; // owned (ZVMemory array)
    uint16_t list_index = 0;
    uint32_t background_color = 0;
    uint32_t border_color = 0;
    ZVStringRef metadata = nullptr; // interned, owned reference
    uint16_t tab_alignment_count = 0;
    int32_t *tab_alignments = nullptr; // owned (ZVMemory array)
};

// A deep copy (tab stops, alignments, metadata); false when memory runs out (nothing made).
bool ZVParagraphAttrsCopy(const ZVParagraphAttrs *p_source, ZVParagraphAttrs *&r_copy);
// Frees the record with everything it owns; null is accepted.
void ZVParagraphAttrsFree(ZVParagraphAttrs *p_attrs);

// ---- Packed colours.

// 0xFF000000 plus the high bytes of red, green and blue.
uint32_t ZVParagraphPackColor(const ZVColor &p_color);
// Each byte times 257.
ZVColor ZVParagraphUnpackColor(uint32_t p_packed);

// ---- List labels.

// The bullet of styles 1-3 (U+2022, U+25E6, U+25AA); the native 0x95 when unicode is false.
unichar_t ZVFieldListBulletChar(uint32_t p_style, bool p_unicode);
// The label of styles 4-8 into a buffer of at least kZVListLabelBufferSize bytes: "n." for decimal,
// bijective base-26 letters and "." for the latin styles, a roman numeral (capped at 4000) and "." for the
// roman ones. Answers the start of the text inside the buffer (the latin form is built backwards) and its
// length; the text is NUL-terminated.
constexpr uint32_t kZVListLabelBufferSize = 18;
const char *ZVFieldFormatListLabel(uint32_t p_style, uint32_t p_number, char *r_buffer, uint32_t &r_length);
