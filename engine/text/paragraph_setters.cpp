// Paragraph attribute setters with their presence rules.

#include "engine/text/paragraph_setters.h"

#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/text/field_tabs.h"
#include "engine/text/paragraph.h"
#include "foundation/memory.h"
#include "foundation/string.h"

// Stores paragraph attributes in a record where a flag bit marks each attribute as present and a
// separate field, or a few bits of the same flags word, holds its value. Setting a value goes
// through EnsureAttributes first, and GetMutableAttributes is then used without a null check, so
// that order must stay. Removing a value works only on a record that already exists, clearing the
// flag and the value together. List depth and list indent also turn the paragraph into a list, and
// the two kinds of indent displace each other. The pixel functions at the end stand apart and
// touch no paragraph.
static constexpr uint32_t kListBits = (0xFu << kZVParagraphAttrListStyleShift) | (0xFu << kZVParagraphAttrListDepthShift);

// A list set by an attribute that needs one (a depth, an indent) starts as a disc list at depth 1.
static void s_start_list(ZVParagraphAttrs *a)
{
    // A paragraph already in a list keeps its style and depth.
    if (a->flags & kZVParagraphAttrList)
        return;
    // Depth is stored less one, so clearing its four bits already means depth 1. Old style bits
    // must go too, or they would be ORed into the disc value.
    a->flags = (a->flags & ~kListBits) | kZVParagraphAttrList | (kZVListStyleDisc << kZVParagraphAttrListStyleShift);
}

bool ZVParagraphSetTextAlignProperty(ZVParagraph *p_paragraph, const int32_t *p_align)
{
    if (p_align == nullptr)
    {
        if (ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes())
            a->flags &= ~(kZVParagraphAttrTextAlign | (0x3u << kZVParagraphAttrTextAlignShift));
        return true;
    }
    if (!p_paragraph->EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    // The alignment numbers are multiples of 512, so shifting by 9 gives a two-bit code: 0, 512,
    // 1024 and 1536 become 0, 1, 2 and 3. Other bits are dropped without an error.
    uint32_t t_align = (uint32_t(*p_align) >> 9) & 0x3;
    a->flags = (a->flags & ~(0x3u << kZVParagraphAttrTextAlignShift)) | kZVParagraphAttrTextAlign |
               (t_align << kZVParagraphAttrTextAlignShift);
    return true;
}

bool ZVParagraphSetListStyleProperty(ZVParagraph *p_paragraph, int32_t p_style)
{
    // Negative styles must be refused before the cast below, which would turn them into huge
    // unsigned numbers.
    if (p_style < 0 || p_style > int32_t(kZVListStyleSkip))
        return false;
    p_paragraph->SetListStyle(uint32_t(p_style));
    // Nothing is returned by SetListStyle here, so success is judged by reading the style back.
    // Style 0 counts as done without that check.
    return p_style == 0 || p_paragraph->GetListStyle() == uint32_t(p_style);
}

bool ZVParagraphSetListDepthProperty(ZVExecContext &x_context, ZVParagraph *p_paragraph, const uint32_t *p_depth)
{
    if (p_depth == nullptr)
        return true;
    // Checked before a record is ensured, so a bad depth leaves the paragraph as it was. It also
    // protects the subtraction below: depth 0 would wrap round and set bits across the whole flags
    // word.
    if (*p_depth < 1 || *p_depth > kZVListDepthMax)
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    if (!p_paragraph->EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    s_start_list(a);
    // Runs after s_start_list, which would otherwise reset the depth of a new list. Depth 3 is
    // stored as 2, and 16 as 15, the largest value four bits hold.
    a->flags = (a->flags & ~(0xFu << kZVParagraphAttrListDepthShift)) | ((*p_depth - 1) << kZVParagraphAttrListDepthShift);
    return true;
}

static int16_t s_clamp16(int32_t p_value)
{
    return int16_t(p_value < -32768 ? -32768 : p_value > 32767 ? 32767 : p_value);
}

// Setting an indent on a paragraph outside a list makes it a disc list at depth 1. Removing the
// indent later does not undo that list.
bool ZVParagraphSetListIndentProperty(ZVParagraph *p_paragraph, const int32_t *p_indent)
{
    if (p_indent == nullptr)
    {
        if (ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes())
            if (a->flags & kZVParagraphAttrListIndent)
            {
                // Reached only when the shared indent field belongs to the list indent; a first
                // indent stored there survives.
                a->flags &= ~kZVParagraphAttrListIndent;
                a->indent = 0;
            }
        return true;
    }
    if (!p_paragraph->EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    a->indent = s_clamp16(*p_indent);
    // Both flags change in one step, so the shared field never counts as list indent and first
    // indent at once.
    a->flags = (a->flags | kZVParagraphAttrListIndent) & ~kZVParagraphAttrFirstIndent;
    if ((a->flags & kZVParagraphAttrList) == 0)
    {
        s_start_list(a);
        a->flags &= ~(0xFu << kZVParagraphAttrListDepthShift);
    }
    return true;
}

bool ZVParagraphSetListIndexProperty(ZVParagraph *p_paragraph, const uint32_t *p_index)
{
    if (p_index == nullptr)
    {
        if (ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes())
        {
            a->flags &= ~kZVParagraphAttrListIndex;
            a->list_index = 0;
        }
        return true;
    }
    if (!p_paragraph->EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    // Clamped before narrowing: 0 becomes 1 and 70000 becomes 65535, whereas a bare cast would
    // turn 65536 into 0.
    a->list_index = uint16_t(*p_index < 1 ? 1 : *p_index > 65535 ? 65535 : *p_index);
    a->flags |= kZVParagraphAttrListIndex;
    return true;
}

// Mirrors the list indent setter over the same field, but leaves the paragraph's list state alone.
bool ZVParagraphSetFirstIndentProperty(ZVParagraph *p_paragraph, const int32_t *p_indent)
{
    if (p_indent == nullptr)
    {
        if (ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes())
            if (a->flags & kZVParagraphAttrFirstIndent)
            {
                a->flags &= ~kZVParagraphAttrFirstIndent;
                a->indent = 0;
            }
        return true;
    }
    if (!p_paragraph->EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    a->indent = s_clamp16(*p_indent);
    // The two indents share one field: the list indent no longer holds.
    a->flags = (a->flags | kZVParagraphAttrFirstIndent) & ~kZVParagraphAttrListIndent;
    return true;
}

bool ZVParagraphSetNumberProperty(ZVParagraph *p_paragraph, uint32_t p_bit, const int32_t *p_value)
{
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    // With no record there is nothing to remove. Past this point a null value implies an existing
    // record, so the switch can write through the pointer in both cases.
    if (p_value == nullptr && a == nullptr)
        return true;
    if (p_value != nullptr)
    {
        if (!p_paragraph->EnsureAttributes())
            return false;
        a = p_paragraph->GetMutableAttributes();
    }
    // Removal runs through the same switch with 0, which resets the field before its flag is
    // cleared.
    int32_t v = p_value != nullptr ? *p_value : 0;
    switch (p_bit)
    {
    case kZVParagraphAttrLeftIndent:
        a->left_indent = s_clamp16(v);
        break;
    case kZVParagraphAttrRightIndent:
        a->right_indent = s_clamp16(v);
        break;
    case kZVParagraphAttrSpaceAbove:
        // The field is signed but holds the range 0 to 65535 as a bit pattern: 40000 is stored as
        // -25536. Code reading it has to cast back to uint16_t to get the number.
        a->space_above = int16_t(uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v));
        break;
    case kZVParagraphAttrSpaceBelow:
        a->space_below = int16_t(uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v));
        break;
    case kZVParagraphAttrBorderWidth:
        a->border_width = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        break;
    case kZVParagraphAttrPadding:
        a->padding = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        break;
    default:
        // An unknown bit returns before the flags are touched, so it cannot mark an attribute as
        // present.
        return false;
    }
    if (p_value != nullptr)
        a->flags |= p_bit;
    else
        a->flags &= ~p_bit;
    return true;
}

bool ZVParagraphSetTabStopsProperty(ZVExecContext &x_context, ZVParagraph *p_paragraph, const int32_t *p_values,
                                    uint32_t p_count, bool p_relative)
{
    uint16_t *t_stops = nullptr;
    uint16_t t_count = 0;
    // The new stops are made before the record is touched, so a failure here leaves the old tabs
    // in place.
    if (p_count != 0 && !ZVFieldMakeTabStops(x_context, p_values, p_count, p_relative, t_stops, t_count))
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    // Covers both an empty input and values that produced no stops.
    if (t_count == 0)
    {
        ZVMemoryDeallocate(t_stops);
        if (a != nullptr)
        {
            ZVMemoryDeallocate(a->tabs);
            a->tabs = nullptr;
            a->tab_count = 0;
            a->flags &= ~kZVParagraphAttrTabStops;
        }
        return true;
    }
    if (!p_paragraph->EnsureAttributes())
    {
        // The record has not taken the new array yet, so it must be freed here.
        ZVMemoryDeallocate(t_stops);
        return false;
    }
    a = p_paragraph->GetMutableAttributes();
    // The record owns its array: the old one is freed before the pointer is overwritten, and the
    // new one then belongs to the record.
    ZVMemoryDeallocate(a->tabs);
    a->tabs = t_stops;
    a->tab_count = t_count;
    a->flags |= kZVParagraphAttrTabStops;
    return true;
}

bool ZVParagraphSetTabAlignProperty(ZVParagraph *p_paragraph, const int32_t *p_alignments, uint32_t p_count)
{
    // Limits the copy and the stored 16-bit count alike, so they agree. Given 70000 entries, the
    // first 65535 are kept.
    if (p_count > 65535)
        p_count = 65535;
    int32_t *t_copy = nullptr;
    if (p_count != 0 && !ZVMemoryAllocateCopy(p_alignments, sizeof(int32_t) * p_count, t_copy))
        return false;
    if (!p_paragraph->EnsureAttributes())
    {
        ZVMemoryDeallocate(t_copy);
        return false;
    }
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    ZVMemoryDeallocate(a->tab_alignments);
    a->tab_alignments = t_copy;
    a->tab_alignment_count = uint16_t(p_count);
    // Set even when the count is 0 and the pointer null; the flag alone tells an own empty list
    // from no list.
    a->flags |= kZVParagraphAttrTabAlign;
    return true;
}

bool ZVParagraphSetColorProperty(ZVParagraph *p_paragraph, uint32_t p_bit, const ZVInterfaceNamedColor &p_color)
{
    // Only a name that is present and empty removes the colour. A null name means the colour is
    // given by its channels and is stored below.
    if (p_color.name != nullptr && ZVStringIsEmpty(p_color.name))
    {
        if (ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes())
        {
            a->flags &= ~p_bit;
            (p_bit == kZVParagraphAttrBackgroundColor ? a->background_color : a->border_color) = 0;
        }
        return true;
    }
    if (!p_paragraph->EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    // A named colour was resolved to its channels by the value's parser.
    (p_bit == kZVParagraphAttrBackgroundColor ? a->background_color : a->border_color) =
        ZVParagraphPackColor(p_color.color);
    a->flags |= p_bit;
    return true;
}

bool ZVParagraphSetSwitchProperty(ZVParagraph *p_paragraph, uint32_t p_bit, const bool *p_value)
{
    // The presence bit in flags and the value bit in switches are different masks. Any bit other
    // than the two grid ones selects the wrap switch.
    uint8_t t_switch = p_bit == kZVParagraphAttrHGrid   ? kZVParagraphSwitchHGrid
                       : p_bit == kZVParagraphAttrVGrid ? kZVParagraphSwitchVGrid
                                                        : kZVParagraphSwitchDontWrap;
    if (p_value == nullptr)
    {
        if (ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes())
        {
            a->flags &= ~p_bit;
            a->switches &= uint8_t(~t_switch);
        }
        return true;
    }
    if (!p_paragraph->EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    // Presence is recorded for false as well, which keeps an explicit false distinct from an unset
    // attribute.
    a->flags |= p_bit;
    if (*p_value)
        a->switches |= t_switch;
    else
        a->switches &= uint8_t(~t_switch);
    return true;
}

bool ZVParagraphSetHiddenProperty(ZVParagraph *p_paragraph, bool p_hidden)
{
    if (!p_hidden)
    {
        if (ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes())
        {
            a->flags &= ~kZVParagraphAttrHidden;
            // Presence and value move together here, so hidden has no stored false state.
            a->switches &= uint8_t(~kZVParagraphSwitchHidden);
        }
        return true;
    }
    if (!p_paragraph->EnsureAttributes())
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    a->flags |= kZVParagraphAttrHidden;
    a->switches |= kZVParagraphSwitchHidden;
    return true;
}

bool ZVParagraphSetMetadataProperty(ZVParagraph *p_paragraph, ZVStringRef p_metadata)
{
    if (p_metadata == nullptr)
    {
        if (ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes())
        {
            ZVValueRelease(a->metadata);
            a->metadata = nullptr;
            a->flags &= ~kZVParagraphAttrMetadata;
        }
        return true;
    }
    ZVValueRef t_unique;
    // Both steps come before the old string is released, so a failure keeps the previous metadata.
    // The record is ensured first, so no string reference is left over when that fails.
    if (!p_paragraph->EnsureAttributes() || !ZVValueInter(p_metadata, t_unique))
        return false;
    ZVParagraphAttrs *a = p_paragraph->GetMutableAttributes();
    ZVValueRelease(a->metadata);
    // The reference obtained above now belongs to the record, which releases it on replacement or
    // removal.
    a->metadata = static_cast<ZVStringRef>(t_unique);
    a->flags |= kZVParagraphAttrMetadata;
    return true;
}

void ZVColorUnpackPixel(uint32_t p_order, uint32_t p_pixel, uint8_t &r_red, uint8_t &r_green, uint8_t &r_blue,
                        uint8_t &r_alpha)
{
    // Each cast keeps the low eight bits of the shifted pixel. For 0x80FF4020, b3 to b0 are 0x80,
    // 0xFF, 0x40 and 0x20, so order 0 reads red as 0xFF while order 2 reads it as 0x80.
    uint8_t b3 = uint8_t(p_pixel >> 24), b2 = uint8_t(p_pixel >> 16), b1 = uint8_t(p_pixel >> 8), b0 = uint8_t(p_pixel);
    switch (p_order)
    {
    case 0:
        r_alpha = b3, r_red = b2, r_green = b1, r_blue = b0;
        break;
    case 1:
        r_alpha = b3, r_blue = b2, r_green = b1, r_red = b0;
        break;
    case 2:
        r_red = b3, r_green = b2, r_blue = b1, r_alpha = b0;
        break;
    case 3:
        r_blue = b3, r_green = b2, r_red = b1, r_alpha = b0;
        break;
    default:
        r_red = r_green = r_blue = r_alpha = 0;
        break;
    }
}

void ZVColorSetPixel(ZVColor &r_color, uint32_t p_pixel, uint32_t p_order)
{
    uint8_t r, g, b, a;
    ZVColorUnpackPixel(p_order, p_pixel, r, g, b, a);
    // Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 255 reaches
    // the full 65535. Alpha is unpacked but not stored, and an unknown order gives black.
    r_color.red = uint16_t(r * 257);
    r_color.green = uint16_t(g * 257);
    r_color.blue = uint16_t(b * 257);
}
