// The appearance side of the common properties: the value types the object model declares, colours,
// pixels and patterns with their inheritance, font attributes and text styles, the theme queries, the
// geometry rules, and the table's accessors of colours, patterns and fonts.
#include <cstring>

#include "engine/objects/control_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/focus_services.h"
#include "engine/objects/font_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_properties_private.h"
#include "engine/objects/pattern_services.h"
#include "engine/objects/redraw.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/theme_services.h"
#include "engine/runtime/event_queue.h"
#include "engine/script/exec_context.h"
#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

// ---- Accessor helpers.

static ZVObject *Self(void *p_target)
{
    return ZVObjectPropTargetObject(p_target);
}

// The element part of a property such as textStyle[bold], as a name; the textStyle element
// accessors further down pass it to ZVObjectTextStyleKindFromName.
static ZVNameRef IndexOf(void *p_target)
{
    return ZVObjectPropTargetIndex(p_target);
}

// Reports a failed allocation by setting the status to error, without a numbered error as Throw
// gives. It returns void so that an accessor can write it as its return expression and leave in
// one statement.
static void OutOfMemory(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
}

// ---- Redraw requests of the accessors.

void ZVObjectRedraw(ZVObject *p_object)
{
    ZVObjectRedrawGrown(p_object, 0);
}

// Asks for the object's area to be drawn again, widened by p_grow pixels on each side. For a grow
// of 4 the rectangle 10,10 with size 100 by 20 becomes 6,6 with size 108 by 28: the origin moves
// by the grow, the size takes it twice. Cards and stacks ignore the grow, since their whole window
// is marked.
void ZVObjectRedrawGrown(ZVObject *p_object, int32_t p_grow)
{
    // A closed object is not on screen, so the setters can call this after each change without
    // testing for it themselves.
    if (!p_object->IsOpen())
        return;
    // A card or a stack shows under everything on it: its whole window is drawn again.
    if (p_object->GetType() == kZVChunkTypeCard || p_object->GetType() == kZVChunkTypeStack)
    {
        ZVObjectHandle t_stack = p_object->GetStack();
        if (t_stack.IsValid())
            g_zv_stack_object_services->stack_dirty_all(t_stack.Get());
        // Cards and stacks leave here whether or not a stack was found, so the type comparison
        // below applies to the other types alone.
        return;
    }
    // This relies on the numeric order of the chunk types: a type below the group has no area to
    // draw, a group or anything above it has one. A new type value must be placed with this test
    // in mind; ZVObjectSetGeometry makes the same split.
    if (p_object->GetType() < kZVChunkTypeGroup)
        return;
    // The effective rectangle takes in the focus border, so a border that was just removed or
    // recoloured is drawn over too.
    ZVRectangle t_rect = p_object->GetRectangle(true);
    if (p_grow != 0)
        t_rect = ZVU_set_rect32(int32_t(t_rect.x) - p_grow, int32_t(t_rect.y) - p_grow,
                                int32_t(t_rect.width) + 2 * p_grow, int32_t(t_rect.height) + 2 * p_grow);
    ZVRedrawInvalidateStackRect(p_object, t_rect);
}

// The member is named through ZVObjectFields but applied to a plain ZVObject through a member
// pointer, so the object needs no cast to ZVObjectFields.
void ZVObjectFields::DestroyHandlers(ZVObject *p_object)
{
    (p_object->*(&ZVObjectFields::DestroyHandlerList))();
}

// ---- Interface.Layer.

static void LayerParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    // The native value is untyped storage of the size given in the type's row, so this cast must
    // agree with that size. On a bad text the storage is left as it was and the error tells the
    // caller not to use it.
    uint32_t &r_layer = *static_cast<uint32_t *>(r_native);
    if (ZVStringIsEqualToCString(p_text, "top", kZVStringOptionCaseless))
        r_layer = 32767;
    else if (ZVStringIsEqualToCString(p_text, "bottom", kZVStringOptionCaseless))
        r_layer = 1;
    else
    {
        // The number goes through a signed parse, so a negative text is recognised and refused
        // instead of wrapping to a huge layer, and the largest accepted layer is 2147483647. Zero
        // is accepted here.
        int32_t t_value;
        if (!ZVU_string_to_int32(p_text, t_value) || t_value < 0)
        {
            x_context.Throw(kZVExecErrorBadLayer);
            return;
        }
        r_layer = uint32_t(t_value);
    }
}

// Writes the number in every case: a layer set as "top" reads back as 32767, not as the word.
static void LayerFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    if (!ZVStringFormat(r_text, "%d", int32_t(*static_cast<uint32_t *>(p_native))))
        x_context.SetStatus(kZVExecStatusError);
}

// The free step of the value types whose native form holds no reference or allocation: layer, text
// style, shadow and tri-state share it.
static void FreeNothing(ZVExecContext &, void *) {}

// The row order is name, native size, parse, format, free. The size has to match the type that the
// parse and format functions cast to.
const ZVExecCustomTypeInfo kZVInterfaceLayerTypeInfo = {"Interface.Layer", sizeof(uint32_t), LayerParse,
                                                        LayerFormat, FreeNothing};

// ---- Interface.TextStyle.

static const char *const kZVTextWeightNames[10] = {"undefined", "ultralight", "extralight", "light",
                                                   "semilight", "medium",     "demibold",   "bold",
                                                   "extrabold", "ultrabold"};
// As with the weights, the position in the table is the stored value: "condensed" is 3 and
// "normal" is 5. Reordering the names would change what stored styles mean.
static const char *const kZVTextWidthNames[10] = {"undefined",     "ultracondensed", "extracondensed", "condensed",
                                                  "semicondensed", "normal",         "semiexpanded",   "expanded",
                                                  "extraexpanded", "ultraexpanded"};

// The weight is a number from 0 to 9 in the low four bits, not a set of flags, so it must be
// cleared before a new one is put in.
constexpr uint16_t kZVTextStyleWeightMask = 0x000F;
// The width uses the next four bits in the same way; the value is shifted by 4 when stored and
// read. Plain is 0x55: medium weight 5 and normal width 5 with no flag set.
constexpr uint16_t kZVTextStyleWidthMask = 0x00F0;
constexpr uint16_t kZVTextStyleItalic = 0x100;
constexpr uint16_t kZVTextStyleOblique = 0x200;
constexpr uint16_t kZVTextStyleBox = 0x400;
constexpr uint16_t kZVTextStyleThreeDBox = 0x800;
// Both box bits together, cleared before either is set, so that parsing a list leaves at most one
// kind of box.
constexpr uint16_t kZVTextStyleBoxes = 0x0C00;
constexpr uint16_t kZVTextStyleUnderline = 0x1000;
constexpr uint16_t kZVTextStyleStrikeout = 0x2000;
constexpr uint16_t kZVTextStyleLink = 0x4000;
// The neutral weight and the values that the element form stores when it turns bold on or off;
// they are positions in the weight table above.
constexpr uint16_t kZVTextWeightMedium = 5;
constexpr uint16_t kZVTextWeightBold = 7;
constexpr uint16_t kZVTextWidthNormal = 5;
constexpr uint16_t kZVTextWidthCondensed = 3;
constexpr uint16_t kZVTextWidthExpanded = 7;

// Compares the length first, then the letters without regard to case. The equal length is what
// stops "bold" from matching the start of "boldface", and the characters need no terminating zero.
// Returns the position in the table or -1.
static int32_t FindWord(const char *const *p_names, uint32_t p_count, const char_t *p_chars, uint32_t p_length)
{
    for (uint32_t i = 0; i < p_count; i++)
        if (strlen(p_names[i]) == p_length && strncasecmp(p_names[i], (const char *)p_chars, p_length) == 0)
            return int32_t(i);
    return -1;
}

// Treats the single word as a table of one entry, so it keeps the same rules on length and case as
// the table searches.
static bool WordIs(const char *p_word, const char_t *p_chars, uint32_t p_length)
{
    return FindWord(&p_word, 1, p_chars, p_length) == 0;
}

// One word of a style text applied to the style; false for a word that is no style.
static bool ApplyStyleWord(const char_t *p_chars, uint32_t p_length, ZVTextStyle &x_style)
{
    // Weights are tried first, then widths, then the flags. No word stands in two of the tables,
    // so the order does not change the result, but within a text a later weight replaces an
    // earlier one: "light,bold" ends with weight 7.
    int32_t t_index = FindWord(kZVTextWeightNames, 10, p_chars, p_length);
    if (t_index >= 0)
    {
        x_style = ZVTextStyle((x_style & ~kZVTextStyleWeightMask) | uint16_t(t_index));
        return true;
    }
    // A width word replaces the width nibble alone: "expanded" turns 0x57 into 0x77 and leaves the
    // bold weight in place.
    t_index = FindWord(kZVTextWidthNames, 10, p_chars, p_length);
    if (t_index >= 0)
    {
        x_style = ZVTextStyle((x_style & ~kZVTextStyleWidthMask) | uint16_t(t_index << 4));
        return true;
    }
    // Flags add up, with two exceptions. "plain" and "mixed" reset the whole style, so
    // "bold,plain" is plain while "plain,bold" is bold; and the two box words replace each other.
    if (WordIs("oblique", p_chars, p_length))
        x_style |= kZVTextStyleOblique;
    else if (WordIs("italic", p_chars, p_length))
        x_style |= kZVTextStyleItalic;
    else if (WordIs("plain", p_chars, p_length) || WordIs("mixed", p_chars, p_length))
        x_style = kZVTextStylePlain;
    else if (WordIs("box", p_chars, p_length))
        x_style = ZVTextStyle((x_style & ~kZVTextStyleBoxes) | kZVTextStyleBox);
    else if (WordIs("threedbox", p_chars, p_length))
        x_style = ZVTextStyle((x_style & ~kZVTextStyleBoxes) | kZVTextStyleThreeDBox);
    else if (WordIs("underline", p_chars, p_length))
        x_style |= kZVTextStyleUnderline;
    else if (WordIs("strikeout", p_chars, p_length))
        x_style |= kZVTextStyleStrikeout;
    else if (WordIs("group", p_chars, p_length) || WordIs("link", p_chars, p_length))
        x_style |= kZVTextStyleLink;
    else
        return false;
    // Reached by the flag words that matched; an empty word matches nothing and takes the false
    // path above.
    return true;
}

// Splits the text at commas and applies the words from left to right on top of plain.
// "bold,italic" goes from 0x55 to 0x57 to 0x157. The result is written after the last word was
// accepted, so a bad word leaves r_style unchanged.
bool ZVObjectParseTextStyle(ZVStringRef p_text, ZVTextStyle &r_style)
{
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_text, t_length);
    // Two cases meet here. An empty text gives 0, which the setters take as "no own style". A text
    // without native characters also gives 0 but is reported as bad unless it is empty.
    if (t_chars == nullptr || t_length == 0)
    {
        r_style = 0;
        return t_chars != nullptr || ZVStringIsEmpty(p_text);
    }
    ZVTextStyle t_style = kZVTextStylePlain;
    uint32_t t_start = 0;
    // The test includes t_start equal to the length, so a text ending in a comma has one more,
    // empty, word and is refused: "bold," fails, as "bold,,italic" does.
    while (t_start <= t_length)
    {
        uint32_t t_end = t_start;
        while (t_end < t_length && t_chars[t_end] != ',')
            t_end++;
        // Blanks are skipped before a word but not after it: "bold, italic" is accepted, "bold
        // ,italic" is not.
        uint32_t t_word = t_start;
        while (t_word < t_end && t_chars[t_word] == ' ')
            t_word++;
        if (!ApplyStyleWord(t_chars + t_word, t_end - t_word, t_style))
            return false;
        t_start = t_end + 1;
    }
    r_style = t_style;
    return true;
}

// The reverse of the parse, in a fixed order of words: weight, slant, boxes, underline, strikeout,
// link, width. 0x157 gives "bold,italic": weight 7 is named, the normal width 5 is left out. The
// order in which the words were once given is not kept.
bool ZVObjectFormatTextStyle(ZVTextStyle p_style, ZVStringRef &r_text)
{
    if (p_style == 0)
        return ZVStringCopy(kZVEmptyString, r_text);
    // Plain is answered here because both its weight and its width are the neutral ones that the
    // code below leaves out, which would make an empty text.
    if (p_style == kZVTextStylePlain)
        return ZVStringCreateWithCString("plain", r_text);
    // Room for the longest answer: weight, one slant word, two boxes, underline, strikeout, link
    // and width make eight. Another style word needs a look at this size.
    const char *t_words[9];
    uint32_t t_count = 0;
    uint32_t t_weight = p_style & kZVTextStyleWeightMask;
    uint32_t t_width = (p_style & kZVTextStyleWidthMask) >> 4;
    // Values 10 to 15 fit in the four bits but have no name, so they read "undefined" like 0;
    // without this check the index would run past the table.
    if (t_weight != kZVTextWeightMedium)
        t_words[t_count++] = kZVTextWeightNames[t_weight <= 9 ? t_weight : 0];
    // When both slant bits are set, italic is the one that is named.
    if ((p_style & kZVTextStyleItalic) != 0)
        t_words[t_count++] = "italic";
    else if ((p_style & kZVTextStyleOblique) != 0)
        t_words[t_count++] = "oblique";
    if ((p_style & kZVTextStyleBox) != 0)
        t_words[t_count++] = "box";
    if ((p_style & kZVTextStyleThreeDBox) != 0)
        t_words[t_count++] = "threedbox";
    if ((p_style & kZVTextStyleUnderline) != 0)
        t_words[t_count++] = "underline";
    if ((p_style & kZVTextStyleStrikeout) != 0)
        t_words[t_count++] = "strikeout";
    if ((p_style & kZVTextStyleLink) != 0)
        t_words[t_count++] = "link";
    if (t_width != kZVTextWidthNormal)
        t_words[t_count++] = kZVTextWidthNames[t_width <= 9 ? t_width : 0];
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
        if (!ZVStringAppendFormat(t_text, i == 0 ? "%s" : ",%s", t_words[i]))
            return false;
    // The caller gets its own reference; the mutable text built here is released when the function
    // returns.
    return ZVStringCopy(t_text, r_text);
}

// Adapts the plain parse to the property machinery: the parse itself knows no context, so that
// code without one can use it, and the failure becomes the text style error here.
static void TextStyleParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    if (!ZVObjectParseTextStyle(p_text, *static_cast<ZVTextStyle *>(r_native)))
        x_context.Throw(kZVExecErrorBadTextStyle);
}

static void TextStyleFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    if (!ZVObjectFormatTextStyle(*static_cast<ZVTextStyle *>(p_native), r_text))
        x_context.SetStatus(kZVExecStatusError);
}

const ZVExecCustomTypeInfo kZVInterfaceTextStyleTypeInfo = {"Interface.TextStyle", sizeof(ZVTextStyle),
                                                            TextStyleParse, TextStyleFormat, FreeNothing};

// The style kinds of the element form (textStyle[bold]): 1 bold, 2 condensed, 3 expanded, 4 italic,
// 5 oblique, 6 box, 7 threedbox, 8 underline, 9 strikeout, 10 link.
static const char *const kZVTextStyleKindNames[10] = {"bold", "condensed", "expanded",  "italic",    "oblique",
                                                      "box",  "threedbox", "underline", "strikeout", "link"};
// Indexed by kind minus one, in step with the names above. The first three are 0 because bold,
// condensed and expanded are values of the weight and width fields, not bits; the two functions
// below handle those by their own cases.
static const uint16_t kZVTextStyleKindBits[10] = {0, 0, 0, kZVTextStyleItalic, kZVTextStyleOblique,
                                                  kZVTextStyleBox, kZVTextStyleThreeDBox, kZVTextStyleUnderline,
                                                  kZVTextStyleStrikeout, kZVTextStyleLink};

// Kinds count from 1, so "bold" at position 0 becomes 1 and "link" becomes 10. Words that name no
// kind, such as "plain" or "ultrabold", answer false and leave r_kind alone.
bool ZVObjectTextStyleKindFromName(ZVNameRef p_name, uint32_t &r_kind)
{
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(ZVNameGetString(p_name), t_length);
    if (t_chars == nullptr)
        return false;
    int32_t t_index = FindWord(kZVTextStyleKindNames, 10, t_chars, t_length);
    if (t_index < 0)
        return false;
    r_kind = uint32_t(t_index) + 1;
    return true;
}

// Bold, condensed and expanded are ranges rather than exact values: weights 6 to 9 count as bold,
// widths 1 to 4 as condensed and 6 to 9 as expanded. The undefined value 0 is none of them.
bool ZVObjectTextStyleHasKind(ZVTextStyle p_style, uint32_t p_kind)
{
    uint32_t t_weight = p_style & kZVTextStyleWeightMask;
    uint32_t t_width = (p_style & kZVTextStyleWidthMask) >> 4;
    switch (p_kind)
    {
    case 1:
        return t_weight > kZVTextWeightMedium && t_weight <= 9;
    case 2:
        return t_width != 0 && t_width < kZVTextWidthNormal;
    case 3:
        return t_width > kZVTextWidthNormal && t_width <= 9;
    default:
        // The range test comes before the table lookup, so kind 0 or 11 answers false without
        // reading outside the table.
        return p_kind >= 4 && p_kind <= 10 && (p_style & kZVTextStyleKindBits[p_kind - 1]) != 0;
    }
}

// Returns the changed style and stores nothing. Turning bold on for plain gives 0x57, condensed
// 0x35 and expanded 0x75; turning any of them off puts the field back to its neutral 5. The other
// fields and flags stay as they were.
ZVTextStyle ZVObjectTextStyleSetKind(ZVTextStyle p_style, uint32_t p_kind, bool p_on)
{
    switch (p_kind)
    {
    case 1:
        return ZVTextStyle((p_style & ~kZVTextStyleWeightMask) | (p_on ? kZVTextWeightBold : kZVTextWeightMedium));
    case 2:
        return ZVTextStyle((p_style & ~kZVTextStyleWidthMask) |
                           ((p_on ? kZVTextWidthCondensed : kZVTextWidthNormal) << 4));
    case 3:
        return ZVTextStyle((p_style & ~kZVTextStyleWidthMask) |
                           ((p_on ? kZVTextWidthExpanded : kZVTextWidthNormal) << 4));
    default:
        // An unknown kind gives the style back unchanged.
        if (p_kind < 4 || p_kind > 10)
            return p_style;
        // The flag kinds are independent here: unlike the parse, setting box does not clear
        // threedbox.
        return p_on ? ZVTextStyle(p_style | kZVTextStyleKindBits[p_kind - 1])
                    : ZVTextStyle(p_style & ~kZVTextStyleKindBits[p_kind - 1]);
    }
}

// ---- Interface.Shadow and Interface.TriState.

static void ShadowParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    ZVInterfaceShadow &r_shadow = *static_cast<ZVInterfaceShadow *>(r_native);
    bool t_flag;
    int16_t t_number;
    // The boolean form is tried first and remembered in is_boolean, so the value can be written
    // back in the form it was given: "true" is kept as a boolean with value 1, "4" as the number
    // 4.
    if (ZVU_string_to_boolean(p_text, t_flag))
        r_shadow = ZVInterfaceShadow{true, int16_t(t_flag ? 1 : 0)};
    else if (ZVU_string_to_int16(p_text, t_number))
        r_shadow = ZVInterfaceShadow{false, t_number};
    else
        x_context.Throw(kZVExecErrorBadShadow);
}

static void ShadowFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const ZVInterfaceShadow &t_shadow = *static_cast<const ZVInterfaceShadow *>(p_native);
    // Follows is_boolean, not the value: a value of 1 reads "true" if it was set as a boolean and
    // "1" if it was set as a number.
    bool t_made = t_shadow.is_boolean ? ZVStringCreateWithCString(t_shadow.value != 0 ? "true" : "false", r_text)
                                      : ZVStringFormat(r_text, "%d", int32_t(t_shadow.value));
    if (!t_made)
        x_context.SetStatus(kZVExecStatusError);
}

const ZVExecCustomTypeInfo kZVInterfaceShadowTypeInfo = {"Interface.Shadow", sizeof(ZVInterfaceShadow),
                                                         ShadowParse, ShadowFormat, FreeNothing};

// Tests "mixed" before the boolean words, without regard to case. Failure raises the same error
// number as a bad shadow.
static void TriStateParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    uint32_t &r_state = *static_cast<uint32_t *>(r_native);
    bool t_flag;
    if (ZVStringIsEqualToCString(p_text, "mixed", kZVStringOptionCaseless))
        r_state = kZVTriStateMixed;
    else if (ZVU_string_to_boolean(p_text, t_flag))
        r_state = t_flag ? kZVTriStateTrue : kZVTriStateFalse;
    else
        x_context.Throw(kZVExecErrorBadShadow);
}

static void TriStateFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    uint32_t t_state = *static_cast<uint32_t *>(p_native);
    // Any state other than 0 and mixed reads as "true".
    const char *t_word = t_state == kZVTriStateMixed ? "mixed" : (t_state != 0 ? "true" : "false");
    if (!ZVStringCreateWithCString(t_word, r_text))
        x_context.SetStatus(kZVExecStatusError);
}

const ZVExecCustomTypeInfo kZVInterfaceTriStateTypeInfo = {"Interface.TriState", sizeof(uint32_t),
                                                           TriStateParse, TriStateFormat, FreeNothing};

// ---- Enumerations.

static const ZVExecEnumTypeElement kZVTextAlignElements[] = {
    {"left", 0, false}, {"", 0, false}, {"center", 0x200, false}, {"right", 0x400, false}, {"justify", 0x600, false},
};
// The values of the rows above are the alignment bits of the object's flags themselves (mask
// 0x600), so the textAlign accessors hand them over without a conversion. "left" and the empty
// text share 0. The count must follow the number of rows, as in the tables below.
const ZVExecEnumTypeInfo kZVInterfaceTextAlignTypeInfo = {"Interface.TextAlign", 5, kZVTextAlignElements};

static const ZVExecEnumTypeElement kZVEncodingElements[] = {{"native", 0, true}, {"unicode", 1, true}};
// The two values are the ones that ZVObjectPropGetEncoding returns: 1 when the object's unicode
// font flag is set, else 0.
const ZVExecEnumTypeInfo kZVInterfaceEncodingTypeInfo = {"Interface.Encoding", 2, kZVEncodingElements};

static const ZVExecEnumTypeElement kZVThemeElements[] = {{"", 0, false}, {"native", 1, false}, {"legacy", 2, false}};
// 0 means that the object leaves the choice to its owners, as ZVObjectGetEffectiveTheme walks past
// it. 1 is the answer when no owner chooses, and 2 sets the top bit of the theme state.
const ZVExecEnumTypeInfo kZVInterfaceThemeTypeInfo = {"Interface.Theme", 3, kZVThemeElements};

static const ZVExecEnumTypeElement kZVScriptStatusElements[] = {
    {"compiled", 0, false}, {"uncompiled", 1, false}, {"warning", 2, false}, {"error", 3, false}};
const ZVExecEnumTypeInfo kZVInterfaceScriptStatusTypeInfo = {"Interface.ScriptStatus", 4, kZVScriptStatusElements};

// ---- Pattern ids.

uint32_t ZVPatternIdToStored(uint32_t p_id)
{
    // Id 1 is stored as 137 and 164 as 300; 165 and 0 are stored as they are.
    if (p_id >= 1 && p_id <= kZVBuiltInPatternLast)
        return p_id + kZVBuiltInPatternOffset;
    return p_id;
}

// The bounds mirror the conversion above: 136 is returned unchanged, 137 gives 1, 300 gives 164,
// 301 is returned unchanged. Both functions must change together if the offset or the last id
// does.
uint32_t ZVPatternIdFromStored(uint32_t p_stored)
{
    if (p_stored > kZVBuiltInPatternOffset && p_stored <= kZVBuiltInPatternOffset + kZVBuiltInPatternLast)
        return p_stored - kZVBuiltInPatternOffset;
    return p_stored;
}

// ---- Own colours and patterns. The entries live in the slots of the colour and pattern arrays.

static void ReleasePatternOf(ZVObjectPattern &x_pattern)
{
    // Clears the pointer after the release, so that a slot whose object does not hold patterns at
    // the moment ends up without one instead of with a released one.
    if (x_pattern.pattern != nullptr)
        g_zv_pattern_services->release(x_pattern.pattern);
    x_pattern.pattern = nullptr;
}

// Does nothing when the index has no pattern, so ZVObjectSetOwnColor can call it without asking
// first.
static void RemoveOwnPattern(ZVObject *p_object, uint32_t p_index)
{
    uint32_t t_position;
    if (ZVObjectGetPatternSlot(p_object, p_index, t_position))
        ZVObjectRemovePatternSlot(p_object, p_index, t_position);
}

// Looks at this object alone. On false neither r_color nor r_name is written, which the effective
// getter uses to go on to the next owner with the same variable.
bool ZVObjectGetOwnColor(const ZVObject *p_object, uint32_t p_index, ZVColor &r_color, ZVStringRef *r_name)
{
    uint32_t t_position;
    if (!ZVObjectGetColorSlot(p_object, p_index, t_position))
        return false;
    r_color = p_object->GetColors()[t_position];
    if (r_name != nullptr)
        *r_name = p_object->GetColorNames()[t_position];
    return true;
}

bool ZVObjectGetOwnPattern(const ZVObject *p_object, uint32_t p_index, uint32_t &r_id)
{
    uint32_t t_position;
    if (!ZVObjectGetPatternSlot(p_object, p_index, t_position))
        return false;
    // The slot holds the stored form of the id; the conversion back is made here, so callers deal
    // in the ids that scripts use.
    r_id = ZVPatternIdFromStored(p_object->GetPatterns()[t_position].image_id);
    return true;
}

void ZVObjectRemoveOwnColor(ZVObject *p_object, uint32_t p_index)
{
    uint32_t t_position;
    if (ZVObjectGetColorSlot(p_object, p_index, t_position))
        ZVObjectRemoveColorSlot(p_object, p_index, t_position);
}

// Stores the colour before it drops a pattern of the same index, so when no slot can be had the
// object keeps the pattern it had.
bool ZVObjectSetOwnColor(ZVObject *p_object, uint32_t p_index, const ZVColor &p_color, ZVStringRef p_name)
{
    uint32_t t_position;
    if (!ZVObjectAddColorSlot(p_object, p_index, t_position))
        return false;
    ZVStringRef &x_name = (p_object->*ZVObjectFields::color_names)[t_position];
    (p_object->*ZVObjectFields::colors)[t_position] = p_color;
    // The new name is retained before the old one is released. Setting a colour again with the
    // name it already holds therefore cannot free that name in between.
    ZVStringRef t_old = x_name;
    x_name = p_name != nullptr ? ZVValueRetain(p_name) : nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
    // An index has a colour or a pattern, never both.
    RemoveOwnPattern(p_object, p_index);
    return true;
}

// Patterns are acquired while the object is open, and by a stack that was opened before.
static bool HoldsPatterns(ZVObject *p_object)
{
    // The service is asked about closed stacks alone; for other closed objects the answer is
    // false.
    return p_object->IsOpen() ||
           (p_object->GetType() == kZVChunkTypeStack && g_zv_pattern_services->stack_has_open_patterns(p_object));
}

// Id 0 is a removal, which needs no slot. Otherwise the order is: get a slot, release the pattern
// it held, store the new id, acquire the new pattern if the object holds patterns now, and then
// drop the own colour of the index. A failure to get the slot leaves colour and pattern as they
// were.
bool ZVObjectSetOwnPattern(ZVObject *p_object, uint32_t p_index, uint32_t p_id)
{
    if (p_id == 0)
    {
        RemoveOwnPattern(p_object, p_index);
        return true;
    }
    uint32_t t_position;
    if (!ZVObjectAddPatternSlot(p_object, p_index, t_position))
        return false;
    ZVObjectPattern &x_pattern = (p_object->*ZVObjectFields::patterns)[t_position];
    ReleasePatternOf(x_pattern);
    x_pattern.image_id = ZVPatternIdToStored(p_id);
    // A closed object records just the id here and its pattern pointer stays null.
    if (HoldsPatterns(p_object))
        x_pattern.pattern = g_zv_pattern_services->acquire(x_pattern.image_id, p_object);
    ZVObjectRemoveOwnColor(p_object, p_index);
    return true;
}

// The colour and pattern properties' ids of the indices, for the theme queries.
static uint32_t ColorPropertyOfIndex(uint32_t p_index)
{
    // Needs the eight colour property ids to follow one another in the order of the indices,
    // starting with the fore colour at index 0.
    return kZVPropertyIdForeColor + p_index;
}

// Tries four sources in turn and leaves at the first that answers. An owner's colour therefore
// wins over the theme, however far up it is, and the theme is asked about the object itself rather
// than an owner. Black is the last resort, so r_color is set in every case.
void ZVObjectGetEffectiveColor(const ZVObject *p_object, uint32_t p_index, ZVColor &r_color)
{
    for (const ZVObject *t_object = p_object; t_object != nullptr; t_object = t_object->GetOwner())
        if (ZVObjectGetOwnColor(t_object, p_index, r_color, nullptr))
            return;
    ZVThemeQuery t_query;
    if (ZVObjectGetThemeQuery(p_object, ColorPropertyOfIndex(p_index), t_query) &&
        g_zv_theme_services->get_control_color(t_query.control_type, t_query.part, t_query.state, t_query.attribute,
                                               r_color))
        return;
    if (!g_zv_stack_object_services->dispatcher_get_default_color(p_index, r_color))
        r_color = ZVColor{0, 0, 0};
}

// The same walk as for colours, but it ends at the last owner: there is no theme pattern and no
// default one, hence the boolean answer.
bool ZVObjectGetEffectivePattern(const ZVObject *p_object, uint32_t p_index, uint32_t &r_id)
{
    for (const ZVObject *t_object = p_object; t_object != nullptr; t_object = t_object->GetOwner())
        if (ZVObjectGetOwnPattern(t_object, p_index, r_id))
            return true;
    return false;
}

// ---- Fonts.

static const ZVObjectFontAttributes *OwnAttributes(const ZVObject *p_object)
{
    return p_object->GetFontAttributes();
}

// Each of the three attributes is settled on its own. If an object has just a size of 18 and its
// owner a font, a size of 12 and a style, the result is the owner's font and style with size 18,
// and all three bits are returned. The outputs are complete in every case; the returned bits tell
// what was found rather than filled in.
uint8_t ZVObjectGetFontAttributes(const ZVObject *p_object, ZVNameRef &r_name, uint16_t &r_size,
                                  ZVTextStyle &r_style)
{
    uint8_t t_found = 0;
    r_name = nullptr;
    r_size = 0;
    r_style = 0;
    // The object first, then its owners (an object without an owner takes the default stack's); what one
    // level gives is not asked of the next. The walk is bounded so that a stack that is its own default
    // stack ends it.
    const ZVObject *t_object = p_object;
    for (uint32_t t_depth = 0; t_object != nullptr && t_depth < 64; t_depth++)
    {
        // The flags say which fields of the record count. The found bits are updated after the
        // three tests, so a level's own bits do not hide its own values.
        uint8_t t_flags = t_object->GetFontFlags();
        const ZVObjectFontAttributes *t_attributes = OwnAttributes(t_object);
        if (t_attributes != nullptr)
        {
            if ((t_flags & kZVObjectFontFlagHasFont) != 0 && (t_found & kZVObjectFontFlagHasFont) == 0)
                r_name = t_attributes->text_font;
            if ((t_flags & kZVObjectFontFlagHasSize) != 0 && (t_found & kZVObjectFontFlagHasSize) == 0)
                r_size = t_attributes->text_size;
            if ((t_flags & kZVObjectFontFlagHasStyle) != 0 && (t_found & kZVObjectFontFlagHasStyle) == 0)
                r_style = t_attributes->text_style;
            t_found |= t_flags & kZVObjectFontFlagHasAttributes;
        }
        // All three are known, so the remaining owners need not be visited.
        if ((t_found & kZVObjectFontFlagHasAttributes) == kZVObjectFontFlagHasAttributes)
            break;
        const ZVObject *t_next = t_object->GetOwner();
        // The default stack stands in for an owner when the starting object itself has none. A
        // walk that reaches the top through owners ends there instead. When the object is the
        // default stack, the walk ends as well.
        if (t_next == nullptr && t_object == p_object)
        {
            t_next = ZVEngineGetDefaultStack();
            if (t_next == p_object)
                t_next = nullptr;
        }
        t_object = t_next;
    }
    // What the object and its owners leave open comes from the theme's font for the object's control type;
    // the answer still tells only what the object and its owners gave.
    uint8_t t_given = t_found;
    // The theme that has no fonts answers none whatever the query: the query's state (the object's stack,
    // its current card, the pointer) is then not worth finding, for every run of every field a save walks.
    bool t_theme_has_fonts =
        g_zv_theme_services->get_control_font != g_zv_theme_services.GetDefaults().get_control_font;
    // The theme is asked when the font or the size is missing; a missing style alone does not lead
    // there, since the theme call gives no style.
    if (t_theme_has_fonts && (t_given & (kZVObjectFontFlagHasFont | kZVObjectFontFlagHasSize)) !=
                                 (kZVObjectFontFlagHasFont | kZVObjectFontFlagHasSize))
    {
        ZVThemeQuery t_query;
        ZVNameRef t_theme_name = nullptr;
        uint16_t t_theme_size = 0;
        if (ZVObjectGetThemeQuery(p_object, kZVPropertyIdTextFont, t_query) &&
            g_zv_theme_services->get_control_font(t_query.control_type, t_query.part, t_query.state, t_theme_name,
                                                  t_theme_size))
        {
            // The theme fills gaps and does not replace: a name is taken if none was found and the
            // theme gives a usable one, and the size is judged separately. t_given records this,
            // so t_found keeps what the objects gave.
            if ((t_given & kZVObjectFontFlagHasFont) == 0 && t_theme_name != nullptr && !ZVNameIsEmpty(t_theme_name))
            {
                r_name = t_theme_name;
                t_given |= kZVObjectFontFlagHasFont;
            }
            if ((t_given & kZVObjectFontFlagHasSize) == 0 && t_theme_size != 0)
            {
                r_size = t_theme_size;
                t_given |= kZVObjectFontFlagHasSize;
            }
        }
    }
    if ((t_given & kZVObjectFontFlagHasFont) == 0)
    {
        // A literal name lives as long as the foundation; looking it up costs more than the rest of this.
        static ZVNameRef s_default_font = nullptr;
        if (s_default_font == nullptr)
            s_default_font = ZVNAME("Helvetica");
        r_name = s_default_font;
    }
    // The last defaults. The style is tested against t_found because the theme cannot have
    // supplied it; both tests together leave no output at its initial 0.
    if ((t_given & kZVObjectFontFlagHasSize) == 0)
        r_size = 14;
    if ((t_found & kZVObjectFontFlagHasStyle) == 0)
        r_style = kZVTextStylePlain;
    return t_found;
}

bool ZVObjectFontAttributesAreTheOwnersChain(const ZVObject *p_object)
{
    // All three conditions matter. Any own attribute would make the result differ, a missing owner
    // would send the walk to the default stack, and a theme with fonts is queried with the
    // object's own control type and state. The theme test is the one that
    // ZVObjectGetFontAttributes makes before it queries.
    return (p_object->GetFontFlags() & kZVObjectFontFlagHasAttributes) == 0 && p_object->GetOwner() != nullptr &&
           g_zv_theme_services->get_control_font == g_zv_theme_services.GetDefaults().get_control_font;
}

uint16_t ZVObjectGetEffectiveTextHeight(const ZVObject *p_object)
{
    if (p_object->GetTextHeight() != 0)
        return p_object->GetTextHeight();
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(p_object, t_name, t_size, t_style);
    // Widened to 32 bits before the multiplication, then rounded down: size 12 gives 16, size 14
    // gives 18.
    return uint16_t(uint32_t(t_size) * 4 / 3);
}

// The one place that writes the font record and its flag bits, used by the text font, size and
// style setters with one bit each. It creates the record at the first need and frees it with the
// last attribute. The font name is owned by the record while the font bit is set. Redrawing and
// font recomputation are left to the caller.
bool ZVObjectSetFontAttributesMasked(ZVObject *p_object, uint8_t p_mask, ZVNameRef p_name, ZVTextStyle p_style,
                                     uint16_t p_size)
{
    ZVObjectFontAttributes *&x_attributes = p_object->*ZVObjectFields::font_attributes;
    uint8_t &x_flags = p_object->*ZVObjectFields::font_flags;
    if (x_attributes == nullptr)
    {
        if (!ZVMemoryNew(x_attributes))
            return false;
        // A new record holds nothing, so bits without a record behind them must go; otherwise the
        // font branch below would release a name that was never stored. The flag bits outside the
        // three attributes are kept.
        x_flags &= ~kZVObjectFontFlagHasAttributes;
    }
    if ((p_mask & kZVObjectFontFlagHasFont) != 0)
    {
        if ((x_flags & kZVObjectFontFlagHasFont) != 0)
            ZVValueRelease(x_attributes->text_font);
        // Pointer and bit are cleared together first, so a null or empty name leaves the attribute
        // absent, and a given name then sets both again.
        x_attributes->text_font = nullptr;
        x_flags &= ~kZVObjectFontFlagHasFont;
        if (p_name != nullptr && !ZVNameIsEmpty(p_name))
        {
            x_attributes->text_font = ZVValueRetain(p_name);
            x_flags |= kZVObjectFontFlagHasFont;
        }
    }
    if ((p_mask & kZVObjectFontFlagHasStyle) != 0)
    {
        x_attributes->text_style = p_style;
        // The value 0 means absent: the bit follows the value, and the getters ask the next owner.
        // An own plain style has to be stored as 0x55, not as 0.
        x_flags = p_style != 0 ? uint8_t(x_flags | kZVObjectFontFlagHasStyle)
                               : uint8_t(x_flags & ~kZVObjectFontFlagHasStyle);
    }
    if ((p_mask & kZVObjectFontFlagHasSize) != 0)
    {
        x_attributes->text_size = p_size;
        x_flags = p_size != 0 ? uint8_t(x_flags | kZVObjectFontFlagHasSize)
                              : uint8_t(x_flags & ~kZVObjectFontFlagHasSize);
    }
    // With none of the three bits left the record holds no name either, as the font branch has
    // released it, so it can be deleted. Readers test the record for null before they use it.
    if ((x_flags & kZVObjectFontFlagHasAttributes) == 0)
    {
        ZVMemoryDelete(x_attributes);
        x_attributes = nullptr;
    }
    return true;
}

// The object's own theme counts first. 0 means unset and is passed over.
uint32_t ZVObjectGetEffectiveTheme(const ZVObject *p_object)
{
    for (const ZVObject *t_object = p_object; t_object != nullptr; t_object = t_object->GetOwner())
        if (t_object->GetTheme() != 0)
            return t_object->GetTheme();
    return 1;
}

// ---- Theme queries.

uint32_t ZVObjectGetThemeControlType(const ZVObject *p_object)
{
    // A theme class set on the object wins over its type, also for stacks and cards.
    if (p_object->GetThemeClass() != 0)
        return p_object->GetThemeClass();
    // Stacks and cards are windows unless told otherwise.
    if (p_object->GetType() == kZVChunkTypeStack || p_object->GetType() == kZVChunkTypeCard)
        return 21;
    return 0;
}

// One part for all objects: the theme queries carry 0 here, and the argument is unused.
uint32_t ZVObjectGetThemeControlPart(const ZVObject *)
{
    return 0;
}

// Collects the state word for the theme from the object, its stack, the pointer and the focus. Bit
// 0 is disabled, bit 2 hovered, bit 3 active, 0x200 a stack with the key focus and bit 31 the
// legacy theme. An enabled object away from the current card under the native theme gives 0.
uint32_t ZVObjectGetThemeState(const ZVObject *p_object)
{
    uint32_t t_state = 0;
    if (p_object->GetFlag(kZVObjectFlagDisabled))
        t_state |= 1u << 0;
    // GetStack is not a const member, hence the cast; the object is not changed here.
    ZVObjectHandle t_stack = const_cast<ZVObject *>(p_object)->GetStack();
    ZVObject *t_card = t_stack.IsValid() ? g_zv_stack_object_services->stack_get_current_card(t_stack.Get()) : nullptr;
    bool t_on_current_card = false;
    // The walk starts at the owner, so the card itself does not count as being on the card.
    // Without a stack t_card is null, no owner equals it and the flag stays false.
    for (ZVObject *t_owner = p_object->GetOwner(); t_owner != nullptr; t_owner = t_owner->GetOwner())
        if (t_owner == t_card)
            t_on_current_card = true;
    // Hovered and active are asked only of an object shown under the pointer: on the current card of the
    // stack the pointer is over.
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    if (t_on_current_card && t_mouse.mouse_stack.IsValid() && t_mouse.mouse_stack.Get() == t_stack.Get())
    {
        // The plain rectangle is used, without the focus border. The right and bottom edges are
        // outside: an object at 5 with width 10 is hovered for positions 5 to 14. The sums are
        // made in 32 bits so that they cannot overflow the 16-bit coordinates.
        ZVRectangle t_rect = p_object->GetRectangle(false);
        int32_t t_x = t_mouse.mouse_x, t_y = t_mouse.mouse_y;
        if (t_x >= t_rect.x && t_x < int32_t(t_rect.x) + int32_t(t_rect.width) && t_y >= t_rect.y &&
            t_y < int32_t(t_rect.y) + int32_t(t_rect.height))
            t_state |= 1u << 2;
        if (g_zv_focus_services->get_active_focused_object() == p_object)
            t_state |= 1u << 3;
    }
    if (t_on_current_card && t_stack.IsValid() && t_stack.Get()->GetState(kZVObjectStateKeyFocused))
        t_state |= 0x200;
    if (ZVObjectGetEffectiveTheme(p_object) == 2)
        t_state |= 1u << 31;
    return t_state;
}

// Maps a property id to the attribute the theme knows it by, then adds the object's type, part and
// state. Pixel and colour forms of one index share an attribute. r_query is filled after the
// switch, so an id without a query leaves it untouched.
bool ZVObjectGetThemeQuery(const ZVObject *p_object, uint32_t p_property, ZVThemeQuery &r_query)
{
    ZVThemeQueryKind t_kind = kZVThemeQueryKindColor;
    uint32_t t_attribute;
    uint32_t t_extra_state = 0;
    switch (p_property)
    {
    case kZVPropertyIdForePixel:
    case kZVPropertyIdForeColor:
        t_attribute = 1;
        break;
    case kZVPropertyIdBackPixel:
    case kZVPropertyIdBackColor:
        t_attribute = 3;
        break;
    case kZVPropertyIdHilitePixel:
    case kZVPropertyIdHiliteColor:
        t_attribute = 3;
        // The hilite colour is asked for as the back colour with one more state bit; this bit is
        // what tells the two queries apart.
        t_extra_state = 0x100;
        break;
    case kZVPropertyIdBorderPixel:
    case kZVPropertyIdBorderColor:
        t_attribute = 6;
        break;
    case kZVPropertyIdShadowPixel:
    case kZVPropertyIdShadowColor:
        t_attribute = 5;
        break;
    case kZVPropertyIdFocusPixel:
    case kZVPropertyIdFocusColor:
        t_attribute = 7;
        break;
    case kZVPropertyIdTopColor:
        t_attribute = 8;
        break;
    case kZVPropertyIdBottomColor:
        t_attribute = 9;
        break;
    case kZVPropertyIdTextFont:
        t_kind = kZVThemeQueryKindFont;
        t_attribute = 0;
        break;
    case kZVPropertyIdTextSize:
        t_kind = kZVThemeQueryKindSize;
        t_attribute = 2;
        break;
    default:
        return false;
    }
    r_query.control_type = ZVObjectGetThemeControlType(p_object);
    r_query.part = ZVObjectGetThemeControlPart(p_object);
    r_query.state = ZVObjectGetThemeState(p_object) | t_extra_state;
    r_query.attribute = t_attribute;
    r_query.kind = t_kind;
    return true;
}

// ---- Geometry.

static int32_t Right(const ZVRectangle &p_rect)
{
    // The edge just past the last pixel, x plus width, computed in 32 bits. Right minus left is
    // therefore exactly the width.
    return int32_t(p_rect.x) + int32_t(p_rect.width);
}

static int32_t Bottom(const ZVRectangle &p_rect)
{
    return int32_t(p_rect.y) + int32_t(p_rect.height);
}

// Derives the point from the rectangle each time; no point is stored. The result is narrowed to
// the 16-bit fields of ZVPoint.
bool ZVObjectGetGeometryPoint(const ZVObject *p_object, uint32_t p_property, bool p_effective, ZVPoint &r_point)
{
    ZVRectangle t_rect = p_object->GetRectangle(p_effective);
    int32_t t_x, t_y;
    switch (p_property)
    {
    case kZVPropertyIdLocation:
        // Half the width is rounded down: x 10 with width 5 gives 12. The setter below subtracts
        // the same half, so setting the location that was just read leaves the object where it is.
        t_x = int32_t(t_rect.x) + int32_t(t_rect.width) / 2;
        t_y = int32_t(t_rect.y) + int32_t(t_rect.height) / 2;
        break;
    case kZVPropertyIdTopLeft:
        t_x = t_rect.x;
        t_y = t_rect.y;
        break;
    case kZVPropertyIdTopRight:
        t_x = Right(t_rect);
        t_y = t_rect.y;
        break;
    case kZVPropertyIdBottomLeft:
        t_x = t_rect.x;
        t_y = Bottom(t_rect);
        break;
    case kZVPropertyIdBottomRight:
        t_x = Right(t_rect);
        t_y = Bottom(t_rect);
        break;
    default:
        return false;
    }
    r_point = ZVPoint{int16_t(t_x), int16_t(t_y)};
    return true;
}

// Moves the object so that the named point lies at p_point; width and height stay. With
// p_effective both the rectangle read and the one handed on are effective, and ZVObjectSetGeometry
// converts back.
bool ZVObjectSetGeometryPoint(ZVObject *p_object, uint32_t p_property, bool p_effective, ZVPoint p_point)
{
    ZVRectangle t_rect = p_object->GetRectangle(p_effective);
    int32_t t_width = t_rect.width;
    int32_t t_height = t_rect.height;
    int32_t t_x, t_y;
    switch (p_property)
    {
    case kZVPropertyIdLocation:
        t_x = p_point.x - t_width / 2;
        t_y = p_point.y - t_height / 2;
        break;
    case kZVPropertyIdTopLeft:
        t_x = p_point.x;
        t_y = p_point.y;
        break;
    case kZVPropertyIdTopRight:
        t_x = p_point.x - t_width;
        t_y = p_point.y;
        break;
    case kZVPropertyIdBottomLeft:
        t_x = p_point.x;
        t_y = p_point.y - t_height;
        break;
    case kZVPropertyIdBottomRight:
        t_x = p_point.x - t_width;
        t_y = p_point.y - t_height;
        break;
    default:
        return false;
    }
    ZVObjectSetGeometry(p_object, ZVU_set_rect32(t_x, t_y, t_width, t_height), p_effective);
    return true;
}

bool ZVObjectGetGeometryInteger(const ZVObject *p_object, uint32_t p_property, bool p_effective, int32_t &r_value)
{
    ZVRectangle t_rect = p_object->GetRectangle(p_effective);
    switch (p_property)
    {
    case kZVPropertyIdLeft:
        r_value = t_rect.x;
        return true;
    case kZVPropertyIdTop:
        r_value = t_rect.y;
        return true;
    case kZVPropertyIdRight:
        r_value = Right(t_rect);
        return true;
    case kZVPropertyIdBottom:
        r_value = Bottom(t_rect);
        return true;
    case kZVPropertyIdWidth:
        r_value = t_rect.width;
        return true;
    case kZVPropertyIdHeight:
        r_value = t_rect.height;
        return true;
    default:
        return false;
    }
}

// The four edges move the object and keep its size: setting the right to 200 on a width of 50 puts
// the left at 150. Width and height change the size, and they are the two cases where the
// lockLocation flag matters.
bool ZVObjectSetGeometryInteger(ZVObject *p_object, uint32_t p_property, bool p_effective, int32_t p_value)
{
    ZVRectangle t_rect = p_object->GetRectangle(p_effective);
    int32_t t_x = t_rect.x;
    int32_t t_y = t_rect.y;
    int32_t t_width = t_rect.width;
    int32_t t_height = t_rect.height;
    bool t_centred = !p_object->GetFlag(kZVObjectFlagLockLocation);
    switch (p_property)
    {
    case kZVPropertyIdLeft:
        t_x = p_value;
        break;
    case kZVPropertyIdTop:
        t_y = p_value;
        break;
    case kZVPropertyIdRight:
        t_x = p_value - t_width;
        break;
    case kZVPropertyIdBottom:
        t_y = p_value - t_height;
        break;
    case kZVPropertyIdWidth:
    {
        // A size below 1, negative values included, becomes 1. Going from width 100 to 50 moves x
        // by 25 to keep the centre; from 100 to 101 the half of -1 rounds to 0 and the left edge
        // stays.
        int32_t t_new = p_value < 1 ? 1 : p_value;
        // Without lockLocation the object keeps its centre.
        if (t_centred)
            t_x += (t_width - t_new) / 2;
        t_width = t_new;
        break;
    }
    case kZVPropertyIdHeight:
    {
        int32_t t_new = p_value < 1 ? 1 : p_value;
        // The same rule downwards: the top moves by half the change unless lockLocation holds it.
        if (t_centred)
            t_y += (t_height - t_new) / 2;
        t_height = t_new;
        break;
    }
    default:
        return false;
    }
    ZVObjectSetGeometry(p_object, ZVU_set_rect32(t_x, t_y, t_width, t_height), p_effective);
    return true;
}

// The common end of the geometry setters: it converts an effective rectangle to the plain one,
// stops if nothing changed, stores and redraws, and then refreshes the mouse state.
void ZVObjectSetGeometry(ZVObject *p_object, const ZVRectangle &p_rect, bool p_effective)
{
    ZVRectangle t_plain = p_object->GetRectangle(false);
    ZVRectangle t_rect = p_rect;
    if (p_effective)
    {
        // The effective rectangle differs from the plain one by the focus border: take the difference off.
        ZVRectangle t_effective = p_object->GetRectangle(true);
        // Adds the difference between the current plain and effective rectangles to each field.
        // With plain 10,10,100,20 and effective 7,7,106,26, a new effective rectangle of
        // 17,7,106,26 becomes 20,10,100,20. The border is taken to stay the same across the
        // change.
        t_rect = ZVU_set_rect32(int32_t(p_rect.x) + (t_plain.x - t_effective.x),
                                int32_t(p_rect.y) + (t_plain.y - t_effective.y),
                                int32_t(p_rect.width) + (int32_t(t_plain.width) - int32_t(t_effective.width)),
                                int32_t(p_rect.height) + (int32_t(t_plain.height) - int32_t(t_effective.height)));
    }
    // An unchanged rectangle ends here, without a redraw, a notice to the group or a mouse
    // refresh.
    if (t_rect.x == t_plain.x && t_rect.y == t_plain.y && t_rect.width == t_plain.width &&
        t_rect.height == t_plain.height)
        return;
    if (p_object->GetType() >= kZVChunkTypeGroup)
    {
        // The resize flag is worked out while t_plain still holds the old size. The owning group
        // is told after the new rectangle is set, so that it works from the new position.
        bool t_resized = t_rect.width != t_plain.width || t_rect.height != t_plain.height;
        g_zv_control_services->object_set_rect_and_redraw(p_object, t_rect, t_resized);
        g_zv_control_services->object_notify_owning_group(p_object);
    }
    else
        p_object->SetRectangle(t_rect);
    // Whether the pointer entered or left the object is for the mouse state to work out.
    g_zv_input_services->refresh_mouse_state(p_object);
}

// ---- Pixels, colours and patterns. The index is a template argument: one accessor per colour index.

static uint32_t PackPixel(const ZVColor &p_color)
{
    // Keeps the high byte of each 16-bit channel and packs them as 0xRRGGBB. ZVObjectSetPixelProp
    // widens by 257, which repeats the byte (0x12 becomes 0x1212), so a pixel that was set reads
    // back exactly.
    return (uint32_t(p_color.red >> 8) << 16) | (uint32_t(p_color.green >> 8) << 8) | uint32_t(p_color.blue >> 8);
}

// An optional value: x_pixel comes in pointing to storage for the number, and setting the pointer
// to null says that the object has no colour of its own. The other optional getters work the same
// way.
template <uint32_t kIndex> void ZVObjectPropGetPixel(ZVExecContext &, void *p_target, uint32_t *&x_pixel)
{
    ZVColor t_color;
    if (!ZVObjectGetOwnColor(Self(p_target), kIndex, t_color, nullptr))
    {
        x_pixel = nullptr;
        return;
    }
    *x_pixel = PackPixel(t_color);
}

// Not optional, since the effective colour ends in a default.
template <uint32_t kIndex> void ZVObjectPropGetEffectivePixel(ZVExecContext &, void *p_target, uint32_t &r_pixel)
{
    ZVColor t_color;
    ZVObjectGetEffectiveColor(Self(p_target), kIndex, t_color);
    r_pixel = PackPixel(t_color);
}

template <uint32_t kIndex>
void ZVObjectPropSetPixelAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_pixel)
{
    ZVObjectSetPixelProp(Self(p_target), x_context, kIndex, p_pixel);
}

void ZVObjectSetPixelProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index, const uint32_t *p_pixel)
{
    // A null pointer is the empty value in a script and takes the own colour away; a later read
    // then gives the inherited one in the effective form.
    if (p_pixel == nullptr)
        ZVObjectRemoveOwnColor(p_object, p_index);
    else
    {
        // Each 8-bit channel widened to 16 bits; a colour set by pixel has no name.
        ZVColor t_color = {uint16_t(((*p_pixel >> 16) & 0xff) * 257), uint16_t(((*p_pixel >> 8) & 0xff) * 257),
                           uint16_t((*p_pixel & 0xff) * 257)};
        if (!ZVObjectSetOwnColor(p_object, p_index, t_color, nullptr))
        {
            OutOfMemory(x_context);
            return;
        }
    }
    ZVObjectRedraw(p_object);
}

// Fills the colour and hands the caller a reference to the name. The name tells three cases apart:
// a real name, null for a colour given as numbers, and the empty text for no own colour.
// ZVObjectSetColorProp reads the name by the same rule.
template <uint32_t kIndex> void ZVObjectPropGetColor(ZVExecContext &, void *p_target, void *r_native)
{
    ZVInterfaceNamedColor &r_color = *static_cast<ZVInterfaceNamedColor *>(r_native);
    ZVStringRef t_name = nullptr;
    if (!ZVObjectGetOwnColor(Self(p_target), kIndex, r_color.color, &t_name))
    {
        // No own colour reads as empty.
        r_color.color = ZVColor{0, 0, 0};
        r_color.name = ZVValueRetain(kZVEmptyString);
        return;
    }
    r_color.name = t_name != nullptr ? ZVValueRetain(t_name) : nullptr;
}

template <uint32_t kIndex> void ZVObjectPropGetEffectiveColor(ZVExecContext &, void *p_target, void *r_native)
{
    ZVInterfaceNamedColor &r_color = *static_cast<ZVInterfaceNamedColor *>(r_native);
    // The effective colour is given by its numbers: ZVObjectGetEffectiveColor does not say which
    // name an owner's colour was set by.
    r_color.name = nullptr;
    ZVObjectGetEffectiveColor(Self(p_target), kIndex, r_color.color);
}

template <uint32_t kIndex> void ZVObjectPropSetColorAccessor(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObjectSetColorProp(Self(p_target), x_context, kIndex, *static_cast<ZVInterfaceNamedColor *>(p_native));
}

// A graphic gives up its gradient of the role (fill: back, stroke: fore) before the colour or pattern of
// that role is set (engine/controls/graphic.cpp).

void ZVObjectSetColorProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index,
                          const ZVInterfaceNamedColor &p_color)
{
    // Called before the change, and also when the colour is about to be removed.
    g_zv_control_services->graphic_color_will_change(p_object, p_index);
    // An empty name removes the colour, while a null name stands for a colour given as numbers and
    // is stored, so the null test has to come first.
    if (p_color.name != nullptr && ZVStringIsEmpty(p_color.name))
        ZVObjectRemoveOwnColor(p_object, p_index);
    else if (!ZVObjectSetOwnColor(p_object, p_index, p_color.color, p_color.name))
    {
        OutOfMemory(x_context);
        return;
    }
    ZVObjectRedraw(p_object);
}

// Without an own pattern the value is 0, not null; the effective form below sets the pointer to
// null instead.
template <uint32_t kIndex> void ZVObjectPropGetPattern(ZVExecContext &, void *p_target, uint32_t *&x_id)
{
    if (!ZVObjectGetOwnPattern(Self(p_target), kIndex, *x_id))
        *x_id = 0;
}

template <uint32_t kIndex> void ZVObjectPropGetEffectivePattern(ZVExecContext &, void *p_target, uint32_t *&x_id)
{
    if (!ZVObjectGetEffectivePattern(Self(p_target), kIndex, *x_id))
        x_id = nullptr;
}

template <uint32_t kIndex>
void ZVObjectPropSetPatternAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_id)
{
    ZVObjectSetPatternProp(Self(p_target), x_context, kIndex, p_id);
}

void ZVObjectSetPatternProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index, const uint32_t *p_id)
{
    g_zv_control_services->graphic_color_will_change(p_object, p_index);
    // A null pointer and an id of 0 both reach ZVObjectSetOwnPattern as 0 and remove the pattern.
    if (!ZVObjectSetOwnPattern(p_object, p_index, p_id != nullptr ? *p_id : 0))
    {
        OutOfMemory(x_context);
        return;
    }
    ZVObjectRedraw(p_object);
}

// penPattern, brushPattern: they read empty and set the fore pattern.
void ZVObjectPropGetNoPattern(ZVExecContext &, void *, uint32_t *&x_id)
{
    x_id = nullptr;
}

// penBack, fillBack: kept for old scripts; nothing is stored.
void ZVObjectPropGetNothing(ZVExecContext &, void *, ZVValueRef &r_value)
{
    r_value = nullptr;
}

void ZVObjectPropSetNothing(ZVExecContext &, void *, ZVValueRef) {}

// The eight colour or pattern slots as eight lines, p_line(index, text) appending each slot's own line
// (nothing for an empty slot; false when memory runs out).
template <typename F> static void JoinSlotLines(ZVExecContext &x_context, F p_line, ZVStringRef &r_text)
{
    // Set first so that the caller has a null text on each failure path.
    r_text = nullptr;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return OutOfMemory(x_context);
    // Seven line breaks are written whatever the slots hold, so a line's position gives its index.
    // With just index 1 set to "red" the text is one break, the word, and six more breaks.
    for (uint32_t i = 0; i < 8; i++)
    {
        bool t_made = p_line(i, ZVStringRef(t_text));
        if (t_made && i < 7)
            t_made = ZVStringAppendChar(t_text, '\n');
        if (!t_made)
            return OutOfMemory(x_context);
    }
    if (!ZVStringCopy(t_text, r_text))
        OutOfMemory(x_context);
}

// The lines of a colours or patterns text; only the first eight (r_count) have a slot.
static bool SplitSlotLines(ZVStringRef p_text, ZVProperListRef &r_lines, uint32_t &r_count)
{
    if (!ZVStringSplitByDelimiter(p_text, ZVSTR("\n"), kZVStringOptionExact, r_lines))
        return false;
    r_count = ZVProperListGetLength(r_lines);
    if (r_count > 8)
        r_count = 8;
    return true;
}

// colors: eight lines of own (or effective) colours.
template <bool kEffective> void ZVObjectPropGetColors(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVObject *t_object = Self(p_target);
    JoinSlotLines(
        x_context,
        [&](uint32_t p_index, ZVStringRef x_text) {
            ZVColor t_color;
            ZVStringRef t_name = nullptr;
            bool t_has = true;
            if (kEffective)
                ZVObjectGetEffectiveColor(t_object, p_index, t_color);
            else
                t_has = ZVObjectGetOwnColor(t_object, p_index, t_color, &t_name);
            // An empty slot appends nothing and counts as success; false is kept for failed
            // memory.
            if (!t_has)
                return true;
            ZVAutoRelease<ZVStringRef> t_line;
            bool t_made =
                t_name != nullptr ? ZVStringCopy(t_name, t_line.Out()) : ZVU_format_color(t_color, t_line.Out());
            return t_made && ZVStringAppend(x_text, t_line);
        },
        r_text);
}

// Works through the lines in order, so colours before a bad line are stored and stay. The error
// raised by the parse remains in the context for the script to see.
void ZVObjectPropSetColors(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVObject *t_object = Self(p_target);
    ZVAutoRelease<ZVProperListRef> t_lines;
    uint32_t t_count;
    if (!SplitSlotLines(p_text, t_lines.Out(), t_count))
        return OutOfMemory(x_context);
    bool t_failed = false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVStringRef t_line = static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_lines, i));
        if (ZVStringIsEmpty(t_line))
        {
            ZVObjectRemoveOwnColor(t_object, i);
            continue;
        }
        // After a bad line the later colours no longer take effect; empty lines still remove theirs.
        if (t_failed)
            continue;
        ZVInterfaceNamedColor t_color = {nullptr, {0, 0, 0}};
        kZVInterfaceNamedColorTypeInfo.parse(x_context, t_line, &t_color);
        if (x_context.HasError())
        {
            t_failed = true;
            // The free step also runs after a failed parse, since the value was started with a
            // null name above.
            kZVInterfaceNamedColorTypeInfo.free(x_context, &t_color);
            continue;
        }
        bool t_stored = ZVObjectSetOwnColor(t_object, i, t_color.color, t_color.name);
        // ZVObjectSetOwnColor has retained the name for the slot, so the parsed value's own
        // reference is dropped here whether the store worked or not.
        kZVInterfaceNamedColorTypeInfo.free(x_context, &t_color);
        if (!t_stored)
        {
            OutOfMemory(x_context);
            t_failed = true;
        }
    }
    if (!t_failed)
        ZVObjectRedraw(t_object);
}

// The ids are written as scripts know them, without the built-in offset, because both getters
// convert them.
template <bool kEffective> void ZVObjectPropGetPatterns(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVObject *t_object = Self(p_target);
    JoinSlotLines(
        x_context,
        [&](uint32_t p_index, ZVStringRef x_text) {
            uint32_t t_id;
            bool t_has = kEffective ? ZVObjectGetEffectivePattern(t_object, p_index, t_id)
                                    : ZVObjectGetOwnPattern(t_object, p_index, t_id);
            return !t_has || ZVStringAppendFormat(x_text, "%u", t_id);
        },
        r_text);
}

// Lines "5", "x", "7" set indices 0 and 2 and succeed, since the good third line clears the mark.
// Lines "5", "x" and an empty one set index 0 and then fail, because an empty line does not clear
// it. A line "0" removes the pattern of its index.
void ZVObjectPropSetPatterns(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVObject *t_object = Self(p_target);
    ZVAutoRelease<ZVProperListRef> t_lines;
    uint32_t t_count;
    if (!SplitSlotLines(p_text, t_lines.Out(), t_count))
        return OutOfMemory(x_context);
    // An empty line keeps its index; a line that is no whole number is skipped, and when the last non-empty
    // line was one of those the set fails.
    bool t_last_bad = false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVStringRef t_line = static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_lines, i));
        if (ZVStringIsEmpty(t_line))
            continue;
        int32_t t_id;
        if (!ZVU_string_to_int32(t_line, t_id) || t_id < 0)
        {
            t_last_bad = true;
            continue;
        }
        t_last_bad = false;
        if (!ZVObjectSetOwnPattern(t_object, i, uint32_t(t_id)))
            return OutOfMemory(x_context);
    }
    if (t_last_bad)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVObjectRedraw(t_object);
}

// ---- Font attributes.

// A closed stack with a live owner computes its font for the duration of a font change.
namespace
{
// Gives such a stack a font while one of the text setters runs, so that ZVObjectRecomputeFonts has
// the old font to start from. It must be created before the attribute changes and outlive
// FontChanged; the setters declare it first, which makes it the last to be destroyed.
class ZVTemporaryFont
{
  public:
    explicit ZVTemporaryFont(ZVObject *p_object) : m_object(p_object)
    {
        // Any one of these conditions turns the class into a no-op: not a stack, already open, no
        // live owner, or a font present already. In the last case the font belongs to someone else
        // and must not be released here.
        if (p_object->GetType() != kZVChunkTypeStack || p_object->IsOpen() || !p_object->GetOwnerHandle().IsValid() ||
            p_object->GetFont() != nullptr)
            return;
        ZVFont *t_font;
        if (ZVObjectComputeFont(p_object, t_font) && t_font != nullptr)
        {
            p_object->*ZVObjectFields::font = t_font;
            m_computed = true;
        }
    }
    ~ZVTemporaryFont()
    {
        if (!m_computed)
            return;
        // Reads the field again instead of remembering the font from the constructor, because the
        // recomputation may have put another one there. The field is cleared before the release so
        // that it does not point to a released font.
        ZVFont *t_font = m_object->*ZVObjectFields::font;
        m_object->*ZVObjectFields::font = nullptr;
        g_zv_font_services->release(t_font);
    }
    // A copy would release the same font a second time in its destructor.
    ZVTemporaryFont(const ZVTemporaryFont &) = delete;
    ZVTemporaryFont &operator=(const ZVTemporaryFont &) = delete;

  private:
    ZVObject *m_object;
    bool m_computed = false;
};
} // namespace

// After a font attribute changed: an open object (or a stack with a live owner) recomputes its font with
// its stack's, and its layout when the font changed.
static void FontChanged(ZVObject *p_object)
{
    bool t_live = p_object->IsOpen() ||
                  (p_object->GetType() == kZVChunkTypeStack && p_object->GetOwnerHandle().IsValid());
    if (!t_live)
        return;
    ZVObjectHandle t_stack = p_object->GetStack();
    // A stack has no parent font here: GetStack may give the stack itself, and its own font must
    // not serve as the parent of itself.
    ZVFont *t_parent = t_stack.IsValid() && t_stack.Get() != p_object ? t_stack.Get()->GetFont() : nullptr;
    if (ZVObjectRecomputeFonts(p_object, t_parent, false))
    {
        p_object->Recompute();
        ZVObjectRedraw(p_object);
    }
}

// The own height or nothing: a stored 0 means that the height follows the text size, and reads as
// empty.
void ZVObjectPropGetTextHeight(ZVExecContext &, void *p_target, uint32_t *&x_height)
{
    ZVObject *t_object = Self(p_target);
    if (t_object->GetTextHeight() == 0)
    {
        x_height = nullptr;
        return;
    }
    *x_height = ZVObjectGetEffectiveTextHeight(t_object);
}

void ZVObjectPropGetEffectiveTextHeight(ZVExecContext &, void *p_target, uint32_t &r_height)
{
    r_height = ZVObjectGetEffectiveTextHeight(Self(p_target));
}

void ZVObjectPropSetTextHeightAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_height)
{
    ZVObjectSetTextHeight(Self(p_target), x_context, p_height);
}

// Empty is stored as 0, which makes the height follow the text size again. The font is not
// affected, so the layout and the redraw are asked for directly instead of through FontChanged.
void ZVObjectSetTextHeight(ZVObject *p_object, ZVExecContext &, const uint32_t *p_height)
{
    p_object->*ZVObjectFields::text_height = uint16_t(p_height != nullptr ? *p_height : 0);
    p_object->Recompute();
    ZVObjectRedraw(p_object);
}

void ZVObjectPropGetTextAlign(ZVExecContext &, void *p_target, int32_t *&x_align)
{
    *x_align = int32_t(Self(p_target)->GetFlags() & 0x600);
}

// The alignment is not inherited: the effective form reads the object's own bits, as the plain
// form does.
void ZVObjectPropGetEffectiveTextAlign(ZVExecContext &, void *p_target, int32_t &r_align)
{
    r_align = int32_t(Self(p_target)->GetFlags() & 0x600);
}

void ZVObjectPropSetTextAlign(ZVExecContext &, void *p_target, int32_t *p_align)
{
    ZVObject *t_object = Self(p_target);
    // Clears both alignment bits first, so an empty value gives left, and "center" after "justify"
    // does not keep the 0x400 bit. The mask on the new value keeps it from reaching other flags.
    uint32_t t_flags = t_object->GetFlags() & ~uint32_t(0x600);
    if (p_align != nullptr)
        t_flags |= uint32_t(*p_align) & 0x600;
    t_object->*ZVObjectFields::flags = t_flags;
    ZVObjectRedraw(t_object);
}

void ZVObjectPropGetTextFont(ZVExecContext &, void *p_target, ZVStringRef &r_font)
{
    ZVObject *t_object = Self(p_target);
    r_font = nullptr;
    // Asks for both the bit and the record, as the name is valid only with both. The caller gets
    // its own reference; null reads as empty.
    if ((t_object->GetFontFlags() & kZVObjectFontFlagHasFont) != 0 && t_object->GetFontAttributes() != nullptr)
        r_font = ZVValueRetain(ZVNameGetString(t_object->GetFontAttributes()->text_font));
}

void ZVObjectPropGetEffectiveTextFont(ZVExecContext &, void *p_target, ZVStringRef &r_font)
{
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(Self(p_target), t_name, t_size, t_style);
    // The name from the walk is borrowed, so the text is retained before it is handed out.
    r_font = ZVValueRetain(ZVNameGetString(t_name));
}

void ZVObjectPropSetTextFontAccessor(ZVExecContext &x_context, void *p_target, ZVStringRef p_font)
{
    ZVObjectSetTextFont(Self(p_target), x_context, p_font);
}

// An empty font leaves t_name null, which clears the own font, and the object then takes its
// owners'. The setter creates the name before it touches the object, so a failure there changes
// nothing.
void ZVObjectSetTextFont(ZVObject *p_object, ZVExecContext &x_context, ZVStringRef p_font)
{
    ZVTemporaryFont t_font(p_object);
    ZVAutoRelease<ZVNameRef> t_name;
    if (p_font != nullptr && !ZVStringIsEmpty(p_font))
    {
        // "name,script": only the font name is kept.
        uint32_t t_comma;
        ZVAutoRelease<ZVStringRef> t_part;
        // "Helvetica,Greek" stores "Helvetica"; without a comma the whole text is the name.
        bool t_made = ZVStringFirstIndexOfChar(p_font, ',', 0, kZVStringOptionExact, t_comma)
                          ? ZVStringCopySubstring(p_font, ZVRangeMake(0, t_comma), t_part.Out())
                          : ZVStringCopy(p_font, t_part.Out());
        if (!t_made || !ZVNameCreate(t_part, t_name.Out()))
            return OutOfMemory(x_context);
    }
    if (!ZVObjectSetFontAttributesMasked(p_object, kZVObjectFontFlagHasFont, t_name, 0, 0))
        return OutOfMemory(x_context);
    FontChanged(p_object);
}

void ZVObjectPropGetTextSize(ZVExecContext &, void *p_target, uint32_t *&x_size)
{
    ZVObject *t_object = Self(p_target);
    if ((t_object->GetFontFlags() & kZVObjectFontFlagHasSize) == 0 || t_object->GetFontAttributes() == nullptr)
    {
        x_size = nullptr;
        return;
    }
    *x_size = t_object->GetFontAttributes()->text_size;
}

void ZVObjectPropGetEffectiveTextSize(ZVExecContext &, void *p_target, uint32_t &r_size)
{
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(Self(p_target), t_name, t_size, t_style);
    r_size = t_size;
}

void ZVObjectPropSetTextSizeAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_size)
{
    ZVObjectSetTextSize(Self(p_target), x_context, p_size);
}

// An empty size and a size of 0 both clear the own size. Only after the size has been stored is
// the text height reset, so a failed allocation keeps the old height. An object set to size 18
// then has an effective height of 24.
void ZVObjectSetTextSize(ZVObject *p_object, ZVExecContext &x_context, const uint32_t *p_size)
{
    ZVTemporaryFont t_font(p_object);
    if (!ZVObjectSetFontAttributesMasked(p_object, kZVObjectFontFlagHasSize, nullptr, 0,
                                         uint16_t(p_size != nullptr ? *p_size : 0)))
        return OutOfMemory(x_context);
    // The text height follows the size again.
    p_object->*ZVObjectFields::text_height = 0;
    FontChanged(p_object);
}

// 0 stands for no own style, which fits the setter: it clears the style bit for a value of 0.
static ZVTextStyle OwnTextStyle(const ZVObject *p_object)
{
    if ((p_object->GetFontFlags() & kZVObjectFontFlagHasStyle) == 0 || p_object->GetFontAttributes() == nullptr)
        return 0;
    return p_object->GetFontAttributes()->text_style;
}

void ZVObjectPropGetTextStyle(ZVExecContext &, void *p_target, void *r_native)
{
    *static_cast<ZVTextStyle *>(r_native) = OwnTextStyle(Self(p_target));
}

// Takes the first own style up the owners as a whole; styles of several levels are not combined.
// Without one it answers the dispatcher's default.
void ZVObjectPropGetEffectiveTextStyle(ZVExecContext &, void *p_target, void *r_native)
{
    for (const ZVObject *t_object = Self(p_target); t_object != nullptr; t_object = t_object->GetOwner())
    {
        ZVTextStyle t_style = OwnTextStyle(t_object);
        if (t_style != 0)
        {
            *static_cast<ZVTextStyle *>(r_native) = t_style;
            return;
        }
    }
    *static_cast<ZVTextStyle *>(r_native) = g_zv_stack_object_services->dispatcher_get_default_text_style();
}

void ZVObjectPropSetTextStyleAccessor(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObjectSetTextStyle(Self(p_target), x_context, *static_cast<ZVTextStyle *>(p_native));
}

// A style of 0, as the empty text parses to, clears the own style.
void ZVObjectSetTextStyle(ZVObject *p_object, ZVExecContext &x_context, ZVTextStyle p_style)
{
    ZVTemporaryFont t_font(p_object);
    if (!ZVObjectSetFontAttributesMasked(p_object, kZVObjectFontFlagHasStyle, nullptr, p_style, 0))
        return OutOfMemory(x_context);
    FontChanged(p_object);
}

// textStyle[kind]: whether the style in effect on the object (its own, else plain) has the kind.
static bool StyleKindOfIndex(ZVExecContext &x_context, void *p_target, uint32_t &r_kind)
{
    if (ZVObjectTextStyleKindFromName(IndexOf(p_target), r_kind))
        return true;
    x_context.Throw(kZVExecErrorBadTextStyle);
    return false;
}

// Stops at the object: an owner's style is not looked at, so textStyle[bold] is false for an
// object that merely inherits bold.
static ZVTextStyle StyleOrPlain(const ZVObject *p_object)
{
    ZVTextStyle t_style = OwnTextStyle(p_object);
    return t_style != 0 ? t_style : kZVTextStylePlain;
}

void ZVObjectPropGetTextStyleElement(ZVExecContext &x_context, void *p_target, bool &r_flag)
{
    uint32_t t_kind;
    // Set before the lookup so that the flag has a value when the kind is unknown.
    r_flag = false;
    if (StyleKindOfIndex(x_context, p_target, t_kind))
        r_flag = ZVObjectTextStyleHasKind(StyleOrPlain(Self(p_target)), t_kind);
}

void ZVObjectPropSetTextStyleElement(ZVExecContext &x_context, void *p_target, bool p_flag)
{
    uint32_t t_kind;
    if (!StyleKindOfIndex(x_context, p_target, t_kind))
        return;
    ZVObject *t_object = Self(p_target);
    // Changes one kind and stores the whole style as the object's own. On an object without a
    // style, turning italic on stores 0x155, and turning bold off stores 0x55, an explicit plain
    // that hides the owners' style. Going through ZVObjectSetTextStyle brings the font
    // recomputation with it.
    ZVObjectSetTextStyle(t_object, x_context, ZVObjectTextStyleSetKind(StyleOrPlain(t_object), t_kind, p_flag));
}

// Reads the flag alone; the object's text is not examined.
void ZVObjectPropGetEncoding(ZVExecContext &, void *p_target, int32_t &r_encoding)
{
    r_encoding = (Self(p_target)->GetFontFlags() & kZVObjectFontFlagUnicodeText) != 0 ? 1 : 0;
}

// The accessors that the object table names, one per colour index and form.
#define ZV_INSTANTIATE_INDEX(i)                                                                                \
    template void ZVObjectPropGetPixel<i>(ZVExecContext &, void *, uint32_t *&);                             \
    template void ZVObjectPropGetEffectivePixel<i>(ZVExecContext &, void *, uint32_t &);                     \
    template void ZVObjectPropSetPixelAccessor<i>(ZVExecContext &, void *, uint32_t *);                      \
    template void ZVObjectPropGetColor<i>(ZVExecContext &, void *, void *);                                  \
    template void ZVObjectPropGetEffectiveColor<i>(ZVExecContext &, void *, void *);                         \
    template void ZVObjectPropSetColorAccessor<i>(ZVExecContext &, void *, void *);                          \
    template void ZVObjectPropGetPattern<i>(ZVExecContext &, void *, uint32_t *&);                           \
    template void ZVObjectPropGetEffectivePattern<i>(ZVExecContext &, void *, uint32_t *&);                  \
    template void ZVObjectPropSetPatternAccessor<i>(ZVExecContext &, void *, uint32_t *);
// The template bodies are in this source file, so each index that other files name has to be
// instantiated here, or the link would not find it. The list covers the eight indices 0 to 7.
ZV_INSTANTIATE_INDEX(0)
ZV_INSTANTIATE_INDEX(1)
ZV_INSTANTIATE_INDEX(2)
ZV_INSTANTIATE_INDEX(3)
ZV_INSTANTIATE_INDEX(4)
ZV_INSTANTIATE_INDEX(5)
ZV_INSTANTIATE_INDEX(6)
ZV_INSTANTIATE_INDEX(7)
#undef ZV_INSTANTIATE_INDEX
template void ZVObjectPropGetColors<false>(ZVExecContext &, void *, ZVStringRef &);
template void ZVObjectPropGetColors<true>(ZVExecContext &, void *, ZVStringRef &);
template void ZVObjectPropGetPatterns<false>(ZVExecContext &, void *, ZVStringRef &);
template void ZVObjectPropGetPatterns<true>(ZVExecContext &, void *, ZVStringRef &);
