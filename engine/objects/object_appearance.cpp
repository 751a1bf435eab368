// Effective colours, patterns and fonts, the shared drawing services, snapshots and intersection.
#include "engine/objects/object_appearance.h"

#include <algorithm>
#include <cmath>

#include "engine/objects/control_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/font_services.h"
#include "engine/objects/font_table_services.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_record_private.h"
#include "engine/objects/pattern_services.h"
#include "engine/objects/stack_object_services.h"
#include "foundation/bidi.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"

using F = ZVObjectRecordFields;

// The dispatcher owns the main stacks and has no object type of its own; colours and fonts are not
// inherited from it.
static bool s_is_dispatcher(const ZVObject *p_object)
{
    return p_object->GetType() == kZVChunkTypeNone;
}

// Every walk up the owner chain in this code steps through here, so a loop over owners ends with
// null both at an object without an owner and just below the dispatcher.
static ZVObject *s_owner_below_dispatcher(const ZVObject *p_object)
{
    ZVObject *t_owner = p_object->GetOwner();
    if (t_owner == nullptr || s_is_dispatcher(t_owner))
        return nullptr;
    return t_owner;
}

// ---- Colour indices.

uint32_t ZVObjectMapColorIndex(uint32_t p_index, bool &r_dimmed)
{
    // Reports whether the index asks for the dimmed variant. This has to be read from the raw
    // index, because after the mapping 10 looks the same as 8 and 11 the same as 9.
    r_dimmed = p_index == 10 || p_index == 11 || p_index == 14;
    switch (p_index)
    {
    case 8:
    case 10:
    case 13:
        return kZVObjectColorFore;
    case 9:
    case 11:
    case 14:
        return kZVObjectColorBack;
    case 12:
        return kZVObjectColorHilite;
    default:
        // An index outside the stored range falls back to the fore colour, so the result can be
        // used directly for a slot lookup.
        return p_index < kZVObjectColorIndexCount ? p_index : kZVObjectColorFore;
    }
}

// ---- Slots.

static bool s_get_slot(const ZVObject *p_object, uint32_t p_bit, uint32_t &r_position)
{
    // One 16-bit mask records both kinds of slot: colours in the low bits, patterns from
    // kZVObjectPatternMaskShift up. The arrays are packed, holding an entry for each set bit in
    // bit order, so a slot's position is the number of set bits below its own within the same
    // half.
    uint16_t t_mask = p_object->GetColorMask();
    if (p_bit >= 16 || (t_mask & (1u << p_bit)) == 0)
        return false;
    // With colour bits 0, 1 and 3 set, bit 3 leaves 0b0011 below it, and the popcount gives
    // position 2. For a pattern bit the shift drops the colour bits first, since they count
    // entries of another array.
    uint32_t t_below = t_mask & ((1u << p_bit) - 1);
    if (p_bit >= kZVObjectPatternMaskShift)
        t_below >>= kZVObjectPatternMaskShift;
    else
        t_below &= 0xff;
    r_position = uint32_t(__builtin_popcount(t_below));
    return true;
}

// The range check keeps a colour index from reaching into the pattern half of the mask. r_position
// is written only when the slot exists.
bool ZVObjectGetColorSlot(const ZVObject *p_object, uint32_t p_index, uint32_t &r_position)
{
    return p_index < kZVObjectColorIndexCount && s_get_slot(p_object, p_index, r_position);
}

bool ZVObjectGetPatternSlot(const ZVObject *p_object, uint32_t p_index, uint32_t &r_position)
{
    return p_index < kZVObjectColorIndexCount &&
           s_get_slot(p_object, p_index + kZVObjectPatternMaskShift, r_position);
}

// Returns the existing slot if there is one. Otherwise it builds arrays one entry longer and swaps
// them in once both allocations have succeeded, so a failure leaves the object as it was. p_index
// must be a stored colour index, as ZVObjectMapColorIndex returns, because it is used directly as
// a bit number.
bool ZVObjectAddColorSlot(ZVObject *p_object, uint32_t p_index, uint32_t &r_position)
{
    if (ZVObjectGetColorSlot(p_object, p_index, r_position))
        return true;
    uint32_t t_count = p_object->GetColorCount();
    ZVColor *t_colors;
    ZVStringRef *t_names;
    if (!ZVMemoryNewArray(t_count + 1, t_colors))
        return false;
    if (!ZVMemoryNewArray(t_count + 1, t_names))
    {
        ZVMemoryDeleteArray(t_colors);
        return false;
    }
    uint16_t t_mask = uint16_t(p_object->GetColorMask() | (1u << p_index));
    // The new entry goes where its bit falls among the set ones. With bits 0 and 3 set, adding bit
    // 1 gives position 1, and the old entry for bit 3 moves from 1 to 2.
    uint32_t t_position = uint32_t(__builtin_popcount(t_mask & ((1u << p_index) - 1) & 0xff));
    // i runs over the new arrays and j over the old ones; j stands still at the gap, which moves
    // the later entries up by one.
    for (uint32_t i = 0, j = 0; i <= t_count; i++)
    {
        if (i == t_position)
            continue;
        t_colors[i] = p_object->GetColors()[j];
        t_names[i] = p_object->GetColorNames()[j];
        j++;
    }
    // The names were moved as plain references, so only the old arrays are freed; releasing the
    // strings here would leave the new array with dead ones.
    ZVMemoryDeleteArray(p_object->*F::colors);
    ZVMemoryDeleteArray(p_object->*F::color_names);
    p_object->*F::colors = t_colors;
    p_object->*F::color_names = t_names;
    p_object->*F::color_count = uint16_t(t_count + 1);
    // Mask, count and arrays have to change together, since s_get_slot derives positions from the
    // mask alone.
    p_object->*F::color_mask = t_mask;
    r_position = t_position;
    return true;
}

// p_position must be the slot found for p_index: the position picks the array entry and the index
// picks the mask bit, and nothing here compares the two.
void ZVObjectRemoveColorSlot(ZVObject *p_object, uint32_t p_index, uint32_t p_position)
{
    uint32_t t_count = p_object->GetColorCount();
    if (p_position >= t_count)
        return;
    ZVColor *t_colors = p_object->*F::colors;
    ZVStringRef *t_names = p_object->*F::color_names;
    if (t_names[p_position] != nullptr)
        ZVValueRelease(t_names[p_position]);
    // Closes the gap in place. The arrays keep their allocated length, and the count is what
    // limits the entries in use; ZVObjectAddColorSlot allocates afresh from that count.
    for (uint32_t i = p_position + 1; i < t_count; i++)
    {
        t_colors[i - 1] = t_colors[i];
        t_names[i - 1] = t_names[i];
    }
    p_object->*F::color_count = uint16_t(t_count - 1);
    p_object->*F::color_mask = uint16_t(p_object->GetColorMask() & ~(1u << p_index));
}

// Works like ZVObjectAddColorSlot for the pattern half of the mask: the new entry starts with no
// pattern, and the object is untouched if the allocation fails.
bool ZVObjectAddPatternSlot(ZVObject *p_object, uint32_t p_index, uint32_t &r_position)
{
    if (ZVObjectGetPatternSlot(p_object, p_index, r_position))
        return true;
    uint32_t t_count = p_object->GetPatternCount();
    ZVObjectPattern *t_patterns;
    if (!ZVMemoryNewArray(t_count + 1, t_patterns))
        return false;
    uint32_t t_bit = p_index + kZVObjectPatternMaskShift;
    uint16_t t_mask = uint16_t(p_object->GetColorMask() | (1u << t_bit));
    // The colour bits are shifted out before counting. With the colours 0 and 1 set and a pattern
    // on 0, adding pattern 2 gives position 1, not 3.
    uint32_t t_position = uint32_t(__builtin_popcount((t_mask & ((1u << t_bit) - 1)) >> kZVObjectPatternMaskShift));
    for (uint32_t i = 0, j = 0; i <= t_count; i++)
    {
        if (i == t_position)
        {
            t_patterns[i] = ZVObjectPattern{0, nullptr};
            continue;
        }
        t_patterns[i] = p_object->GetPatterns()[j++];
    }
    ZVMemoryDeleteArray(p_object->*F::patterns);
    p_object->*F::patterns = t_patterns;
    p_object->*F::pattern_count = uint16_t(t_count + 1);
    p_object->*F::color_mask = t_mask;
    r_position = t_position;
    return true;
}

void ZVObjectRemovePatternSlot(ZVObject *p_object, uint32_t p_index, uint32_t p_position)
{
    uint32_t t_count = p_object->GetPatternCount();
    if (p_position >= t_count)
        return;
    ZVObjectPattern *t_patterns = p_object->*F::patterns;
    // The slot holds a reference to its pattern, so it is given back before the later entries are
    // moved over it.
    if (t_patterns[p_position].pattern != nullptr)
        g_zv_pattern_services->release(t_patterns[p_position].pattern);
    for (uint32_t i = p_position + 1; i < t_count; i++)
        t_patterns[i - 1] = t_patterns[i];
    p_object->*F::pattern_count = uint16_t(t_count - 1);
    p_object->*F::color_mask =
        uint16_t(p_object->GetColorMask() & ~(1u << (p_index + kZVObjectPatternMaskShift)));
}

// Null or empty text clears the pattern, and so does "0". Text that is no number, or a negative
// one, adds an execution error and leaves the pattern alone; an index out of range fails without
// an error.
bool ZVObjectSetPattern(ZVObject *p_object, uint32_t p_index, ZVStringRef p_text)
{
    if (p_index >= kZVObjectColorIndexCount)
        return false;
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
        return ZVObjectSetOwnPattern(p_object, p_index, 0);
    int32_t t_value;
    if (!ZVU_string_to_int32(p_text, t_value) || t_value < 0)
    {
        ZVExecErrorsAddWithValue(kZVExecErrorBadPattern, 0, 0, p_text);
        return false;
    }
    // A pattern of 0 is no pattern: the own one goes, as with the empty text.
    return ZVObjectSetOwnPattern(p_object, p_index, uint32_t(t_value));
}

// Takes a line for each stored colour index, in index order. Missing or empty lines clear their
// pattern and extra lines are ignored, so null text clears them all. A bad line stops the work,
// and the patterns set before it stay set.
bool ZVObjectSetPatterns(ZVObject *p_object, ZVStringRef p_text)
{
    ZVRange *t_ranges = nullptr;
    uint32_t t_count = 0;
    if (p_text != nullptr && !ZVStringBreakIntoChunks(p_text, '\n', kZVStringOptionExact, t_ranges, t_count))
        return false;
    bool t_ok = true;
    for (uint32_t i = 0; t_ok && i < kZVObjectColorIndexCount; i++)
    {
        ZVStringRef t_line = nullptr;
        // Past the last line t_line stays null, which ZVObjectSetPattern takes as a request to
        // clear.
        if (i < t_count && !ZVStringCopySubstring(p_text, t_ranges[i], t_line))
        {
            t_ok = false;
            break;
        }
        t_ok = ZVObjectSetPattern(p_object, i, t_line);
        if (t_line != nullptr)
            ZVValueRelease(t_line);
    }
    ZVMemoryDeleteArray(t_ranges);
    return t_ok;
}

// ---- Effective colours.

// The colour the top of the chain gives an index that nobody set.
static void s_top_level_color(ZVObject *p_object, uint32_t p_index, ZVColor &r_color)
{
    bool t_dimmed;
    uint32_t t_base = ZVObjectMapColorIndex(p_index, t_dimmed);
    uint32_t t_attribute;
    // The raw index is tested along with the mapped one because 9 and 12 part from their base
    // here: 9 maps to the back colour but asks the theme for attribute 240, and 12 maps to the
    // hilite but asks for 241. The order of the tests matters for this.
    if (t_base == kZVObjectColorFore || p_index == 9)
        t_attribute = 240;
    else if (t_base == kZVObjectColorBack || p_index == 12)
        t_attribute = 241;
    else if (t_base == kZVObjectColorHilite)
        t_attribute = 242;
    else if (t_base == kZVObjectColorBorder)
        t_attribute = 243;
    else if (t_base == kZVObjectColorTop)
        t_attribute = 244;
    else if (t_base == kZVObjectColorBottom)
        t_attribute = 245;
    else if (t_base == kZVObjectColorShadow)
        t_attribute = 246;
    else
        t_attribute = 239;
    // The theme has the first say. The choices below, made from the mapped index, apply only when
    // it has no colour to give.
    if (g_zv_theme_services->get_index_color(t_attribute, t_dimmed, r_color))
        return;

    ZVColor t_background;
    g_zv_theme_services->get_screen_color(kZVScreenColorBackground, t_background);
    // A dark background wants light text and edges.
    bool t_dark = uint32_t(t_background.red) + t_background.green + t_background.blue < 3u * 0x8000;
    switch (t_base)
    {
    // Without a theme the border takes the look's own frame colour, the fore colour's: a white frame
    // (and a white default ring) vanishes on a white card.
    case kZVObjectColorFore:
    case kZVObjectColorBottom:
    case kZVObjectColorBorder:
        g_zv_theme_services->get_screen_color(t_dark ? kZVScreenColorWhite : kZVScreenColorBlack, r_color);
        return;
    case kZVObjectColorBack:
        r_color = t_background;
        return;
    case kZVObjectColorHilite:
        if (p_object->GetType() == kZVChunkTypeButton)
            g_zv_theme_services->get_screen_color(kZVScreenColorButtonHilite, r_color);
        else
            r_color = g_engine.hilite_color;
        return;
    case kZVObjectColorTop:
        g_zv_theme_services->get_screen_color(t_dark ? kZVScreenColorBlack : kZVScreenColorWhite, r_color);
        return;
    case kZVObjectColorFocus:
        g_zv_theme_services->get_screen_color(kZVScreenColorFocus, r_color);
        return;
    default:
        g_zv_theme_services->get_screen_color(kZVScreenColorWhite, r_color);
        return;
    }
}

// Looked for in this order: the object's own colour, its own pattern (at its top-left; a stack's at 0, 0),
// the disabled-text colour for the fore colour of a disabled object, the theme's background for an opaque
// enabled object under a native look, the owner (not the dispatcher), and at the top the theme's or the
// screen's colour.
bool ZVObjectGetColorForIndex(ZVObject *p_object, uint32_t p_index, bool p_use_theme, ZVColor &r_color,
                              ZVObjectPattern &r_pattern, ZVPoint &r_origin)
{
    bool t_dimmed;
    uint32_t t_base = ZVObjectMapColorIndex(p_index, t_dimmed);
    uint32_t t_position;
    // Slots are looked up under the mapped index, so an object that sets its fore colour also
    // answers for 8, 10 and 13.
    if (ZVObjectGetColorSlot(p_object, t_base, t_position))
    {
        r_color = p_object->GetColors()[t_position];
        return true;
    }
    if (ZVObjectGetPatternSlot(p_object, t_base, t_position))
    {
        r_pattern = p_object->GetPatterns()[t_position];
        if (p_object->GetType() == kZVChunkTypeStack)
            r_origin = ZVPoint{0, 0};
        else
            r_origin = ZVPoint{p_object->GetRect().x, p_object->GetRect().y};
        return false;
    }
    bool t_disabled = p_object->GetFlag(kZVObjectFlagDisabled);
    // The flag is read from the object at this level of the recursion. An enabled object inside a
    // disabled owner therefore gets the disabled-text colour too, unless one of them below or at
    // that owner has its own fore colour or pattern.
    if (t_base == kZVObjectColorFore && t_disabled)
    {
        g_zv_theme_services->get_screen_color(kZVScreenColorDisabledText, r_color);
        return true;
    }
    if (g_engine.look_and_feel != 2 && p_use_theme && p_object->GetFlag(kZVObjectFlagOpaque) && !t_disabled &&
        t_base == kZVObjectColorBack)
    {
        if (!g_zv_theme_services->get_object_background(p_object, r_color))
            g_zv_theme_services->get_screen_color(kZVScreenColorBackground, r_color);
        return true;
    }
    ZVObject *t_owner = s_owner_below_dispatcher(p_object);
    // The raw index goes up the chain rather than the mapped one, because s_top_level_color still
    // needs it to tell the dimmed and special indices apart.
    if (t_owner != nullptr)
        return ZVObjectGetColorForIndex(t_owner, p_index, p_use_theme, r_color, r_pattern, r_origin);
    s_top_level_color(p_object, p_index, r_color);
    return true;
}

// Walks the owners for a plain colour alone: patterns, the disabled state and theme backgrounds
// play no part. It can therefore differ from what ZVObjectGetColorForIndex chooses for drawing.
uint32_t ZVObjectGetEffectiveColorPixel(ZVObject *p_object, uint32_t p_index)
{
    bool t_dimmed;
    uint32_t t_base = ZVObjectMapColorIndex(p_index, t_dimmed);
    ZVColor t_color;
    bool t_found = false;
    for (ZVObject *t_object = p_object; !t_found && t_object != nullptr; t_object = s_owner_below_dispatcher(t_object))
    {
        uint32_t t_position;
        if (ZVObjectGetColorSlot(t_object, t_base, t_position))
        {
            t_color = t_object->GetColors()[t_position];
            t_found = true;
        }
    }
    if (!t_found)
    {
        if (t_base == kZVObjectColorBack)
            g_zv_theme_services->get_screen_color(kZVScreenColorBackground, t_color);
        else if (t_base == kZVObjectColorHilite)
            t_color = g_engine.hilite_color;
        else if (t_base == kZVObjectColorFocus)
            g_zv_theme_services->get_screen_color(kZVScreenColorSelection, t_color);
        else
            g_zv_theme_services->get_screen_color(kZVScreenColorBlack, t_color);
    }
    // Packs the colour as opaque ARGB with 8 bits a channel, keeping the high byte of each 16-bit
    // value: red 0x80FF, green 0 and blue 0xFFFF give 0xFF8000FF.
    return 0xff000000u | (uint32_t(t_color.red >> 8) << 16) | (uint32_t(t_color.green >> 8) << 8) |
           uint32_t(t_color.blue >> 8);
}

// ---- Font attributes.

ZVNameRef ZVObjectGetEffectiveTextFont(ZVObject *p_object)
{
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(p_object, t_name, t_size, t_style);
    return t_name;
}

uint16_t ZVObjectGetEffectiveTextSize(ZVObject *p_object)
{
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(p_object, t_name, t_size, t_style);
    return t_size;
}

ZVTextStyle ZVObjectGetEffectiveTextStyle(ZVObject *p_object)
{
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(p_object, t_name, t_size, t_style);
    return t_style;
}

bool ZVObjectSetFontAttributes(ZVObject *p_object, ZVNameRef p_name, uint16_t p_size, ZVTextStyle p_style)
{
    return ZVObjectSetFontAttributesMasked(p_object, kZVObjectFontFlagHasAttributes, p_name, p_style, p_size);
}

// The table entry replaces name, size and style only in so far as the object already has
// attributes of its own. An object that inherits its font attributes goes on inheriting them.
bool ZVObjectSetFontFromTableIndex(ZVObject *p_object, uint16_t p_index)
{
    ZVNameRef t_name;
    uint16_t t_size, t_style;
    bool t_unicode;
    g_zv_font_table_services->lookup(p_index, t_name, t_size, t_style, t_unicode);
    uint8_t t_mask = p_object->GetFontFlags() & kZVObjectFontFlagHasAttributes;
    if (t_mask != 0 && !ZVObjectSetFontAttributesMasked(p_object, t_mask, t_name, t_style, t_size))
        return false;
    if (t_unicode)
        p_object->*F::font_flags |= kZVObjectFontFlagUnicodeFont;
    return true;
}

// Looks up the effective attributes, inherited ones included, and adds them to the font table,
// which gives the index.
bool ZVObjectGetFontTableIndex(ZVObject *p_object, uint16_t &r_index)
{
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(p_object, t_name, t_size, t_style);
    bool t_unicode = (p_object->GetFontFlags() & kZVObjectFontFlagUnicodeText) != 0;
    return g_zv_font_table_services->add(t_name, t_size, t_style, t_unicode, r_index);
}

// ---- Fonts.

static bool s_chain_has_fonts(ZVObject *p_object)
{
    for (ZVObject *t_object = p_object; t_object != nullptr; t_object = s_owner_below_dispatcher(t_object))
        if (t_object->GetFont() == nullptr)
            return false;
    return true;
}

// Whether the object makes a font of its own rather than sharing its owner's. A themed control type (any
// but the generic type 0) asks the theme for its look, and so for its own font.
static bool s_makes_own_font(ZVObject *p_object)
{
    return (p_object->GetFontFlags() & kZVObjectFontFlagHasAttributes) != 0 || p_object->GetTheme() != 0 ||
           ZVObjectGetThemeControlType(p_object) != 0;
}

// On success r_font is either null or a reference that the caller owns. The three sources are the
// font services for the object's attributes, the owner's font shared by retaining it, and the
// theme.
static bool s_make_font(ZVObject *p_object, ZVFont *p_owner_font, ZVFont *&r_font)
{
    r_font = nullptr;
    if (s_makes_own_font(p_object))
    {
        ZVNameRef t_name;
        uint16_t t_size;
        ZVTextStyle t_style;
        ZVObjectGetFontAttributes(p_object, t_name, t_size, t_style);
        // The style bits and the printer flag travel to the font services in one value.
        uint16_t t_flags = t_style;
        // Text laid out for the printer measures with printer fonts all the way down.
        if ((p_owner_font != nullptr && g_zv_font_services->is_printer_font(p_owner_font)) ||
            p_object->FormatsForPrinting())
            t_flags |= kZVFontFlagPrinter;
        // "(Default)" asks for the theme's font; having none is no failure.
        if (ZVStringIsEqualToCString(ZVNameGetString(t_name), "(Default)", kZVStringOptionCaseless))
        {
            g_zv_theme_services->get_object_font(p_object, r_font);
            return true;
        }
        return g_zv_font_services->create(t_name, t_size, t_flags, r_font);
    }
    if (p_owner_font != nullptr)
    {
        r_font = g_zv_font_services->retain(p_owner_font);
        return true;
    }
    g_zv_theme_services->get_object_font(p_object, r_font);
    return true;
}

// Makes sure the object has a font and stores it in the object. r_font is borrowed from there, so
// a caller that keeps it must retain it, as ZVObjectGetFont does. r_font may be null on success,
// when the theme has no font or an image has none.
bool ZVObjectComputeFont(ZVObject *p_object, ZVFont *&r_font)
{
    // Images draw no text.
    if (p_object->GetType() == kZVChunkTypeImage)
    {
        r_font = p_object->GetFont();
        return true;
    }
    ZVObject *t_owner = s_owner_below_dispatcher(p_object);
    // A stored font is reused only while every owner has one as well; with a gap in the chain the
    // font is made anew from the owner's.
    if (p_object->GetFont() != nullptr && (t_owner == nullptr || s_chain_has_fonts(t_owner)))
    {
        r_font = p_object->GetFont();
        return true;
    }

    // The owner's font first; one made only for this call goes again afterwards.
    bool t_temporary = false;
    ZVFont *t_owner_font = nullptr;
    if (t_owner != nullptr)
    {
        if (t_owner->GetFont() == nullptr)
        {
            ZVFont *t_made = nullptr;
            // The recursion fills the owner's own missing ancestors in the same way and clears
            // them on its way out, so after the call each owner that lacked a font lacks one
            // again.
            if (!ZVObjectComputeFont(t_owner, t_made))
                return false;
            t_owner->*F::font = t_made;
            t_temporary = true;
        }
        t_owner_font = t_owner->GetFont();
    }

    ZVFont *t_font;
    bool t_ok = s_make_font(p_object, t_owner_font, t_font);
    // This has to wait until s_make_font is done, because the new font may be a retained copy of
    // the owner's. It also runs when making the font failed.
    if (t_temporary)
        ZVObjectReleaseFont(t_owner);
    // On failure the object keeps the font it had.
    if (!t_ok)
        return false;
    // The new font holds its own reference, so the old one goes even when the cache gave the same font.
    ZVFont *t_old = p_object->GetFont();
    p_object->*F::font = t_font;
    if (t_old != nullptr)
        g_zv_font_services->release(t_old);
    r_font = t_font;
    return true;
}

// Gives back the object's reference and leaves it without a font. The field is cleared before the
// release, so it does not point at a font that may be gone.
void ZVObjectReleaseFont(ZVObject *p_object)
{
    ZVFont *t_font = p_object->GetFont();
    p_object->*F::font = nullptr;
    if (t_font != nullptr)
        g_zv_font_services->release(t_font);
}

// The caller gets a reference of its own and must release it. A font computed here also stays
// stored in the object, even in a closed one.
ZVFont *ZVObjectGetFont(ZVObject *p_object)
{
    ZVFont *t_font = p_object->GetFont();
    if (t_font == nullptr && !ZVObjectComputeFont(p_object, t_font))
        return nullptr;
    return t_font != nullptr ? g_zv_font_services->retain(t_font) : nullptr;
}

// Brings the stored font up to date after a change and returns whether it differs or p_force is
// set. An object with its own font makes it again; another takes over p_parent_font, which may be
// null.
bool ZVObjectRecomputeFonts(ZVObject *p_object, ZVFont *p_parent_font, bool p_force)
{
    ZVFont *t_old = p_object->GetFont();
    if (s_makes_own_font(p_object))
    {
        // Hold the old font so that the cache cannot hand back a freed one as "the same".
        if (t_old != nullptr)
            g_zv_font_services->retain(t_old);
        // The field must be empty before ZVObjectComputeFont is called, or its shortcut would
        // return the old font unchanged.
        ZVObjectReleaseFont(p_object);
        ZVFont *t_font;
        bool t_ok = ZVObjectComputeFont(p_object, t_font);
        // Fonts are compared by pointer, so the same font handed out again by the cache counts as
        // no change. A failed computation counts as a change, since the object has lost its font.
        bool t_changed = !t_ok || t_font != t_old;
        if (t_old != nullptr)
            g_zv_font_services->release(t_old);
        return t_changed || p_force;
    }
    // The object already shares the parent's font, so its reference stays as it is.
    if (t_old == p_parent_font)
        return p_force;
    p_object->*F::font = p_parent_font != nullptr ? g_zv_font_services->retain(p_parent_font) : nullptr;
    if (t_old != nullptr)
        g_zv_font_services->release(t_old);
    return true;
}

// The result is relative to the baseline: with an ascent of 12 and a descent of 4 it starts at y =
// -12 and is 16 high. Empty text has no width but keeps the line's height, and without a font the
// rectangle is empty.
ZVRectangle ZVObjectMeasureText(ZVObject *p_object, ZVStringRef p_text)
{
    ZVFont *t_font = p_object->GetFont();
    bool t_temporary = false;
    if (t_font == nullptr)
    {
        if (!ZVObjectComputeFont(p_object, t_font))
            return ZVRectangle{0, 0, 0, 0};
        // An open object keeps the font for later calls; a closed one gives it back once the text
        // is measured.
        t_temporary = !p_object->IsOpen();
    }
    int32_t t_width = 0, t_ascent = 0, t_descent = 0;
    if (t_font != nullptr)
    {
        g_zv_font_services->measure_text(t_font, p_text, t_width, t_ascent, t_descent);
        if (p_text == nullptr || ZVStringIsEmpty(p_text))
            t_width = 0;
    }
    if (t_temporary)
        ZVObjectReleaseFont(p_object);
    return ZVU_set_rect32(0, -t_ascent, t_width, t_ascent + t_descent);
}

void ZVObjectDrawText(ZVObject *, ZVContext *p_context, int32_t p_x, int32_t p_y, ZVStringRef p_text,
                      ZVFont *p_font)
{
    // The text's first strong character decides its direction.
    bool t_right_to_left = p_text != nullptr && ZVBidiIsFirstStrongRightToLeft(p_text, 0);
    g_zv_drawing_services->draw_text(p_context, p_x, p_y, p_text, p_font, t_right_to_left);
}

// ---- Drawing services.

void ZVObjectSetForeground(ZVObject *p_object, ZVContext *p_context, uint32_t p_index, bool p_lowered)
{
    uint32_t t_index = p_index;
    if (p_lowered)
    {
        if (t_index == kZVObjectColorBack || t_index == 14)
            t_index = kZVObjectColorHilite;
        else if (t_index == kZVObjectColorTop)
            t_index = kZVObjectColorBottom;
        else if (t_index == kZVObjectColorBottom)
            t_index = kZVObjectColorTop;
    }
    ZVColor t_color;
    ZVObjectPattern t_pattern{};
    ZVPoint t_origin{};
    if (!ZVObjectGetColorForIndex(p_object, t_index, true, t_color, t_pattern, t_origin))
    {
        // The tiles line up with the object drawn, or with the control whose effects layer it is drawn into.
        ZVObject *t_anchor = p_object;
        // The walk goes from the object outwards while the owners are controls, so the nearest
        // control with effects becomes the anchor, and that may be the object itself.
        for (ZVObject *t_control = p_object; t_control != nullptr && ZVChunkTypeIsControl(t_control->GetType());
             t_control = t_control->GetOwner())
            if (g_zv_control_services->control_has_bitmap_effects(t_control))
            {
                t_anchor = t_control;
                break;
            }
        if (t_anchor->GetType() == kZVChunkTypeStack)
            t_origin = ZVPoint{0, 0};
        else
            t_origin = ZVPoint{t_anchor->GetRect().x, t_anchor->GetRect().y};
        g_zv_drawing_services->set_fill_pattern(p_context, t_pattern, t_origin);
        return;
    }
    // On a one-bit screen a colour equal to what lies beneath would vanish: it is inverted.
    if (g_zv_drawing_services->get_depth(p_context) == 1 && t_index != kZVObjectColorBack)
    {
        bool t_hilite_beneath = p_object->GetFlag(kZVObjectFlagOpaque) && p_object->GetState(0x40);
        ZVColor t_beneath;
        ZVObjectPattern t_ignored{};
        ZVPoint t_ignored_origin{};
        // A pattern beneath returns false and has no single colour to compare, so the colour is
        // then left alone. Inverting flips every bit of a channel: 0 becomes 0xFFFF.
        if (ZVObjectGetColorForIndex(p_object, t_hilite_beneath ? kZVObjectColorHilite : kZVObjectColorBack, true,
                                     t_beneath, t_ignored, t_ignored_origin) &&
            t_beneath.red == t_color.red && t_beneath.green == t_color.green && t_beneath.blue == t_color.blue)
            t_color = ZVColor{uint16_t(~t_color.red), uint16_t(~t_color.green), uint16_t(~t_color.blue)};
    }
    g_zv_drawing_services->set_foreground_color(p_context, t_color);
}

void ZVObjectDrawShadow(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_rect, int32_t p_offset)
{
    ZVObjectSetForeground(p_object, p_context, kZVObjectColorShadow, false);
    int32_t x = p_rect.x, y = p_rect.y, w = p_rect.width, h = p_rect.height;
    // The sign picks the sides. For a rectangle at 0, 0 of 100 by 50, an offset of 4 fills the
    // bands (4, 46, 96, 4) and (96, 4, 4, 46) at the bottom and right; -4 fills (0, 0, 96, 4) and
    // (0, 4, 4, 42) at the top and left.
    if (p_offset >= 0)
    {
        int32_t s = p_offset;
        g_zv_drawing_services->fill_rect(p_context, ZVU_set_rect32(x + s, y + h - s, w - s, s));
        g_zv_drawing_services->fill_rect(p_context, ZVU_set_rect32(x + w - s, y + s, s, h - s));
    }
    else
    {
        int32_t d = -p_offset;
        g_zv_drawing_services->fill_rect(p_context, ZVU_set_rect32(x, y, w - d, d));
        g_zv_drawing_services->fill_rect(p_context, ZVU_set_rect32(x, y + d, d, h - 2 * d));
    }
}

// Takes six points as x, y pairs, enough for the L-shaped strips of a border. The array reference
// lets callers pass a braced list and makes the compiler reject one with more than twelve values.
static void s_fill_polygon(ZVContext *p_context, const int32_t (&p_coords)[12])
{
    ZVPoint t_points[6];
    for (uint32_t i = 0; i < 6; i++)
        t_points[i] = ZVPoint{int16_t(p_coords[2 * i]), int16_t(p_coords[2 * i + 1])};
    g_zv_drawing_services->fill_polygon(p_context, t_points, 6);
}

static void s_set_screen_color(ZVContext *p_context, ZVScreenColor p_which)
{
    ZVColor t_color;
    g_zv_theme_services->get_screen_color(p_which, t_color);
    g_zv_drawing_services->set_foreground_color(p_context, t_color);
}

void ZVObjectDraw3DBorder(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_rect, uint32_t p_kind,
                          uint32_t p_width)
{
    uint32_t t_look = g_engine.look_and_feel;
    if (t_look == 3)
        return;
    int32_t x = p_rect.x, y = p_rect.y;
    // The edges are brought to 16 bits because the points of the polygons are.
    int32_t R = int16_t(x + p_rect.width);
    int32_t B = int16_t(y + p_rect.height);
    uint32_t n = p_width;
    // Limits the strips to half the height, so that those at the top and bottom do not cross. A
    // height of 0 or 1 gives 0, and nothing is drawn.
    if (n > uint32_t(p_rect.height / 2))
        n = p_rect.height / 2;
    if (n == 0)
        return;
    bool t_lowered = p_kind == 2 || p_kind == 3;
    int32_t t_n = int32_t(n);

    // Two L-shapes are enough here: one for the top and left, one for the bottom and right.
    // ZVObjectSetForeground swaps their colours for the lowered kinds 2 and 3.
    if (t_look == 2 || n != 2)
    {
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorTop, t_lowered);
        s_fill_polygon(p_context, {x, y, R, y, R, y + t_n, x + t_n, y + t_n, x + t_n, B, x, B});
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorBottom, t_lowered);
        s_fill_polygon(p_context, {R, B, x, B, x + t_n, B - t_n, R - t_n, B - t_n, R - t_n, y + t_n, R, y});
        return;
    }

    // Two pixels under the other looks: four one-pixel rings, the outer and inner edges in their own colours.
    switch (p_kind)
    {
    case 0:
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorTop, false);
        break;
    case 2:
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorBottom, false);
        break;
    case 1:
        if (p_object->GetFlag(kZVObjectFlagOpaque))
            s_set_screen_color(p_context, kZVScreenColorGrey);
        else
            ZVObjectSetForeground(p_object, p_context, kZVObjectColorBack, false);
        break;
    default:
        s_set_screen_color(p_context, kZVScreenColorBlack);
        break;
    }
    s_fill_polygon(p_context, {x + 1, y + 1, R, y + 1, R, y + 2, x + 2, y + 2, x + 2, B, x + 1, B});

    switch (p_kind)
    {
    case 1:
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorTop, false);
        break;
    case 3:
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorBottom, false);
        break;
    case 0:
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorBack, false);
        break;
    default:
        s_set_screen_color(p_context, kZVScreenColorBlack);
        break;
    }
    s_fill_polygon(p_context, {x + 2, y + 2, R - 1, y + 2, R - 1, y + 3, x + 3, y + 3, x + 3, B - 1, x + 2, B - 1});

    if (p_kind == 0 || p_kind == 1)
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorBottom, false);
    else if (!((t_look == 1 || t_look == 4) && p_kind == 2))
    {
        // A field's inner edge is its owner's back colour, the colour around it.
        ZVObject *t_owner = p_object->GetType() == kZVChunkTypeField ? s_owner_below_dispatcher(p_object) : nullptr;
        ZVObjectSetForeground(t_owner != nullptr ? t_owner : p_object, p_context, kZVObjectColorBack, false);
    }
    s_fill_polygon(p_context, {R - 1, B - 1, x + 1, B - 1, x + 2, B - 2, R - 2, B - 2, R - 2, y + 2, R - 1, y + 1});

    if (p_kind == 0 || p_kind == 1)
        s_set_screen_color(p_context, kZVScreenColorBlack);
    else
        ZVObjectSetForeground(p_object, p_context, kZVObjectColorTop, false);
    s_fill_polygon(p_context, {R, B, x, B, x + 1, B - 1, R - 1, B - 1, R - 1, y + 1, R, y});
}

void ZVObjectDrawBorder(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_rect, uint32_t p_width)
{
    if (p_width == 0)
        return;
    // Stroking may change the context's line settings, so they are saved and put back around it.
    g_zv_drawing_services->save_line_settings(p_context);
    ZVObjectSetForeground(p_object, p_context, kZVObjectColorBorder, false);
    g_zv_drawing_services->stroke_rect(p_context, p_rect, p_width);
    g_zv_drawing_services->restore_line_settings(p_context);
}

void ZVObjectDrawMarquee(ZVObject *, ZVContext *p_context, const ZVRectangle &p_rect)
{
    // One pixel on, one off. The second pass starts one step further into the pattern, so white
    // fills the gaps the black pass left, and the outline shows on light and dark backgrounds
    // alike.
    static const uint8_t kDashes[2] = {1, 1};
    g_zv_drawing_services->save_line_settings(p_context);
    g_zv_drawing_services->set_dashes(p_context, 0, kDashes, 2);
    s_set_screen_color(p_context, kZVScreenColorBlack);
    g_zv_drawing_services->stroke_rect(p_context, p_rect, 1);
    g_zv_drawing_services->set_dashes(p_context, 1, kDashes, 2);
    s_set_screen_color(p_context, kZVScreenColorWhite);
    g_zv_drawing_services->stroke_rect(p_context, p_rect, 1);
    g_zv_drawing_services->restore_line_settings(p_context);
}

// Moves the object against p_other without changing its size. Codes 1 to 5 place it horizontally
// and 6 to 10 vertically; any other code keeps that coordinate, so one direction can be aligned
// alone.
void ZVObjectAlignRect(ZVObject *p_object, const ZVRectangle &p_other, uint32_t p_horizontal,
                       uint32_t p_vertical)
{
    ZVRectangle t_rect = p_object->GetRect();
    int32_t t_x = t_rect.x, t_y = t_rect.y;
    int32_t t_right = p_other.x + p_other.width;
    int32_t t_bottom = p_other.y + p_other.height;
    // For an object 20 wide and another at x = 100 that is 60 wide, codes 1 to 5 give 80, 100,
    // 120, 140 and 160: outside left, left edges, centres, right edges, outside right.
    switch (p_horizontal)
    {
    case 1: t_x = p_other.x - t_rect.width; break;
    case 2: t_x = p_other.x; break;
    // The width is made signed before the subtraction, so a wider object is centred too: 80
    // against 60 gives an offset of -10.
    case 3: t_x = p_other.x + (int32_t(p_other.width) - t_rect.width) / 2; break;
    case 4: t_x = t_right - t_rect.width; break;
    case 5: t_x = t_right; break;
    default: break;
    }
    switch (p_vertical)
    {
    case 6: t_y = p_other.y - t_rect.height; break;
    case 7: t_y = p_other.y; break;
    case 8: t_y = p_other.y + (int32_t(p_other.height) - t_rect.height) / 2; break;
    case 9: t_y = t_bottom - t_rect.height; break;
    case 10: t_y = t_bottom; break;
    default: break;
    }
    p_object->SetRectangle(ZVU_set_rect32(t_x, t_y, t_rect.width, t_rect.height));
}

// ---- Rectangles.

ZVFloatRectangle ZVU_rect_to_float_rect(const ZVRectangle &p_rect)
{
    return ZVFloatRectangle{float(p_rect.x), float(p_rect.y), float(p_rect.width), float(p_rect.height)};
}

static int32_t s_clamp(double p_value, int32_t p_low, int32_t p_high)
{
    // NaN has to be caught first: it fails both comparisons below, and converting it to an integer
    // is undefined.
    if (std::isnan(p_value))
        return 0;
    if (p_value < p_low)
        return p_low;
    if (p_value > p_high)
        return p_high;
    return int32_t(p_value);
}

// Fits the edges into the 16-bit fields of ZVRectangle, with signed positions and unsigned sizes.
static ZVRectangle s_bounds_to_rect(double p_left, double p_top, double p_right, double p_bottom)
{
    int32_t t_x = s_clamp(p_left, -32768, 32767);
    int32_t t_y = s_clamp(p_top, -32768, 32767);
    // The size is measured from the clamped position, which keeps the far edge in place: left
    // -40000 and right 100 give x = -32768 and a width of 32868.
    int32_t t_width = s_clamp(p_right - double(t_x), 0, 65535);
    int32_t t_height = s_clamp(p_bottom - double(t_y), 0, 65535);
    return ZVRectangle{int16_t(t_x), int16_t(t_y), uint16_t(t_width), uint16_t(t_height)};
}

ZVRectangle ZVU_float_rect_to_rect(const ZVFloatRectangle &p_rect)
{
    double t_left = std::floor(double(p_rect.x));
    double t_top = std::floor(double(p_rect.y));
    double t_right = std::ceil(double(p_rect.x) + double(p_rect.width));
    double t_bottom = std::ceil(double(p_rect.y) + double(p_rect.height));
    return s_bounds_to_rect(t_left, t_top, t_right, t_bottom);
}

// Maps the four corners and takes their extremes, since a rotated or skewed rectangle no longer
// has its edges along the axes. A quarter turn {0, 1, -1, 0, 0, 0} of a 10 by 4 rectangle at 0, 0
// gives x = -4, y = 0, 4 wide and 10 high.
ZVFloatRectangle ZVU_transform_rect_bounds(const float p_matrix[6], float p_x, float p_y, float p_width,
                                           float p_height)
{
    const float a = p_matrix[0], b = p_matrix[1], c = p_matrix[2], d = p_matrix[3];
    const float tx = p_matrix[4], ty = p_matrix[5];
    float t_left = INFINITY, t_top = INFINITY, t_right = -INFINITY, t_bottom = -INFINITY;
    for (float x : {p_x, p_x + p_width})
        for (float y : {p_y, p_y + p_height})
        {
            float t_x = a * x + c * y + tx;
            float t_y = b * x + d * y + ty;
            t_left = std::min(t_left, t_x);
            t_right = std::max(t_right, t_x);
            t_top = std::min(t_top, t_y);
            t_bottom = std::max(t_bottom, t_y);
        }
    return ZVFloatRectangle{t_left, t_top, t_right - t_left, t_bottom - t_top};
}

ZVRectangle32 ZVU_float_rect_integer_bounds(const ZVFloatRectangle &p_rect)
{
    // In doubles, so that the far edges of large floats neither overflow nor lose the rounding.
    auto t_coord = [](double p_value) -> int32_t {
        // The negated comparison also catches NaN, which becomes INT32_MIN; t_extent turns NaN
        // into 0 in the same way.
        if (!(p_value >= double(INT32_MIN)))
            return INT32_MIN;
        return p_value > double(INT32_MAX) ? INT32_MAX : int32_t(p_value);
    };
    auto t_extent = [](double p_value) -> int32_t {
        if (!(p_value > 0))
            return 0;
        return p_value > double(INT32_MAX) ? INT32_MAX : int32_t(p_value);
    };
    double t_left = std::floor(double(p_rect.x));
    double t_top = std::floor(double(p_rect.y));
    double t_right = std::ceil(double(p_rect.x) + double(p_rect.width));
    double t_bottom = std::ceil(double(p_rect.y) + double(p_rect.height));
    int32_t t_x = t_coord(t_left);
    int32_t t_y = t_coord(t_top);
    // As in s_bounds_to_rect, the extents are taken from the clamped corner, not from the
    // unclamped one.
    return ZVRectangle32{t_x, t_y, t_extent(t_right - double(t_x)), t_extent(t_bottom - double(t_y))};
}

// Rounds inwards, so the result holds only whole pixels inside the float rectangle: x = 1.25 with
// a width of 2.5 runs from 2 to 3, a width of 1.
ZVRectangle ZVU_float_rect_to_rect_inner(const ZVFloatRectangle &p_rect)
{
    double t_left = std::ceil(double(p_rect.x));
    double t_top = std::ceil(double(p_rect.y));
    double t_right = std::floor(double(p_rect.x) + double(p_rect.width));
    double t_bottom = std::floor(double(p_rect.y) + double(p_rect.height));
    // A rectangle with no whole pixel ends up with its far edge before the near one: 1.25 to 1.75
    // gives 2 and 1. The size then becomes 0 instead of negative.
    if (t_right < t_left)
        t_right = t_left;
    if (t_bottom < t_top)
        t_bottom = t_top;
    return s_bounds_to_rect(t_left, t_top, t_right, t_bottom);
}

// ---- Snapshots and intersection.

bool ZVObjectGetSnapshotArea(ZVObject *p_object, const ZVRectangle *p_region, bool p_with_effects,
                             ZVRectangle &r_area)
{
    if (p_object->GetType() == kZVChunkTypeStack)
        return false;
    ZVRectangle t_area;
    if (p_object->GetType() == kZVChunkTypeCard)
        t_area = p_object->GetRect();
    else
    {
        t_area = p_object->GetRectangle(true);
        if (p_with_effects)
            t_area = g_zv_drawing_services->bitmap_effects_grow_rect(p_object, t_area);
    }
    // The region is applied after the effects have grown the area, so it also cuts off their
    // margins.
    if (p_region != nullptr)
        t_area = ZVU_intersect_rect(t_area, *p_region);
    if (t_area.width == 0 || t_area.height == 0)
        return false;
    r_area = t_area;
    return true;
}

// Returns the rendered bitmap, or null for a stack, an empty area or a pixel size out of range.
// p_region limits the area, p_size replaces its width and height as the output size, and p_scale
// multiplies either.
ZVImageBitmap *ZVObjectSnapshot(ZVObject *p_object, const ZVRectangle *p_region, const ZVPoint *p_size,
                                double p_scale, bool p_with_effects)
{
    if (p_object->GetType() == kZVChunkTypeStack)
        return nullptr;
    // A closed object is opened for the call, with every closed owner; one without a live owner borrows the
    // default stack's current card. All of it is undone afterwards.
    bool t_borrowed_owner = false;
    // The owner is set before the chain is walked, so that the borrowed card and its stack are
    // opened as well if they are closed.
    if (p_object->GetOwner() == nullptr && p_object->GetType() != kZVChunkTypeStack)
    {
        ZVObject *t_stack = ZVEngineGetDefaultStack();
        ZVObject *t_card = t_stack != nullptr ? g_zv_stack_object_services->stack_get_current_card(t_stack) : nullptr;
        if (t_card != nullptr)
        {
            p_object->SetOwner(t_card);
            t_borrowed_owner = true;
        }
    }
    // Holds just the objects that this call opens, from the object outwards. Those already open
    // are left out, so they stay open afterwards. The array's size limits how many can be
    // recorded.
    ZVObject *t_opened[64];
    uint32_t t_opened_count = 0;
    for (ZVObject *t_object = p_object; t_object != nullptr && t_opened_count < 64;
         t_object = s_owner_below_dispatcher(t_object))
        if (!t_object->IsOpen())
            t_opened[t_opened_count++] = t_object;
    // Owners first, as opening a stack would.
    for (uint32_t i = t_opened_count; i > 0; i--)
        t_opened[i - 1]->Open();

    // The area is measured once the owners are open: opening a closed stack fits its card to the stack's
    // rectangle, which a resize made while it was closed has not yet reached.
    ZVImageBitmap *t_bitmap = nullptr;
    ZVRectangle t_area;
    if (ZVObjectGetSnapshotArea(p_object, p_region, p_with_effects, t_area))
    {
        double t_width = p_size != nullptr ? double(p_size->x) : double(t_area.width);
        double t_height = p_size != nullptr ? double(p_size->y) : double(t_area.height);
        // Zero, a negative scale and NaN all mean no scaling.
        if (!(p_scale > 0))
            p_scale = 1;
        // A part of a pixel counts as a whole one: a width of 101 at a scale of 1.5 gives 151.5,
        // so 152 pixels.
        double t_pixels_wide = std::ceil(t_width * p_scale);
        double t_pixels_high = std::ceil(t_height * p_scale);
        // The range is tested while the values are still doubles, before they are converted to
        // unsigned integers.
        if (t_pixels_wide >= 1 && t_pixels_high >= 1 && t_pixels_wide <= 32767 && t_pixels_high <= 32767)
            t_bitmap = g_zv_drawing_services->render_snapshot(p_object, t_area, uint32_t(t_pixels_wide),
                                                              uint32_t(t_pixels_high), p_with_effects);
    }

    // Closes in the reverse of the opening order, the object first and its outermost owner last.
    // The borrowed owner is taken away after that, while nothing opened here depends on it any
    // more.
    for (uint32_t i = 0; i < t_opened_count; i++)
        t_opened[i]->Close();
    if (t_borrowed_owner)
        p_object->SetOwner(nullptr);
    return t_bitmap;
}

// Tests in rising order of cost: first the device rectangles, then the bounds of the shapes, then
// the shapes themselves. A threshold of 0 stops at the rectangles, 1 to 255 go on to the shapes,
// and anything higher matches nothing.
bool ZVObjectIntersects(ZVObject *p_object, ZVObject *p_other, uint32_t p_threshold)
{
    if (p_threshold >= 256)
        return false;
    ZVRectangle t_rect = g_zv_drawing_services->get_device_rect(p_object);
    ZVRectangle t_other_rect = g_zv_drawing_services->get_device_rect(p_other);
    ZVRectangle t_overlap = ZVU_intersect_rect(t_rect, t_other_rect);
    if (t_overlap.width == 0 || t_overlap.height == 0)
        return false;
    if (p_threshold == 0)
        return true;

    ZVObjectShape t_shape{}, t_other_shape{};
    if (!p_object->GetShape(t_shape))
        return false;
    // Each shape obtained must be released, so a failure on the second one still gives back the
    // first.
    if (!p_other->GetShape(t_other_shape))
    {
        p_object->ReleaseShape(t_shape);
        return false;
    }
    bool t_result;
    bool t_unbounded = t_shape.kind == kZVObjectShapeKindUnbounded;
    bool t_other_unbounded = t_other_shape.kind == kZVObjectShapeKindUnbounded;
    // The rectangles are already known to overlap here, so two shapes without bounds must meet
    // somewhere in that overlap.
    if (t_unbounded && t_other_unbounded)
        t_result = true;
    else
    {
        // An unbounded shape covers everything: only the bounds of the other count.
        ZVRectangle t_bounds = t_unbounded ? t_overlap : ZVU_intersect_rect(t_overlap, t_shape.rectangle);
        if (!t_other_unbounded)
            t_bounds = ZVU_intersect_rect(t_bounds, t_other_shape.rectangle);
        // The costly comparison runs only over the part that lies within both rectangles and every
        // bounded shape.
        if (t_bounds.width == 0 || t_bounds.height == 0)
            t_result = false;
        else
            t_result = g_zv_drawing_services->shapes_intersect(p_object, t_shape, p_other, t_other_shape, t_bounds,
                                                               p_threshold);
    }
    p_other->ReleaseShape(t_other_shape);
    p_object->ReleaseShape(t_shape);
    return t_result;
}
