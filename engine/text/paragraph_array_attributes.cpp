// The paragraph keys of styled-text arrays, applied through the same setters as the properties.

#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/script/property_type.h"
#include "engine/text/field_tabs.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_setters.h"
#include "engine/text/text_range_table.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
// The order of these values carries no meaning; kKeys ties a name to its key and Apply switches on
// the key. A new key needs a row in kKeys and a case in Apply. Without the case it would go
// through the integer conversion and then be accepted with no effect.
enum Key
{
    kTextAlign,
    kListStyle,
    kListDepth,
    kListIndent,
    kFirstIndent,
    kLeftIndent,
    kRightIndent,
    kSpaceAbove,
    kSpaceBelow,
    kTabStops,
    kTabAlign,
    kBackgroundColor,
    kBorderWidth,
    kBorderColor,
    kHGrid,
    kVGrid,
    kDontWrap,
    kPadding,
    kListIndex,
    kHidden,
};

// SetAttributesFromArray walks this table from top to bottom, so the row order is the order in
// which the setters run, whatever the order of the array. It matters where two attributes touch
// the same data: listIndent and firstIndent share the record's indent field, and when the array
// holds both, firstIndent is set last.
const struct
{
    const char *name;
    Key key;
} kKeys[] = {
    {"textAlign", kTextAlign},     {"listStyle", kListStyle},       {"listDepth", kListDepth},
    {"listIndent", kListIndent},   {"firstIndent", kFirstIndent},   {"leftIndent", kLeftIndent},
    {"rightIndent", kRightIndent}, {"spaceAbove", kSpaceAbove},     {"spaceBelow", kSpaceBelow},
    {"tabStops", kTabStops},       {"tabAlign", kTabAlign},         {"backgroundColor", kBackgroundColor},
    {"borderWidth", kBorderWidth}, {"borderColor", kBorderColor},   {"hGrid", kHGrid},
    {"vGrid", kVGrid},             {"dontWrap", kDontWrap},         {"padding", kPadding},
    {"listIndex", kListIndex},     {"hidden", kHidden},
};

// True only for the true value.
bool IsTrue(ZVExecContext &x_context, ZVValueRef p_value)
{
    // Text that does not match kZVTrueString, with case ignored, counts as false, and so does a
    // value that cannot be turned into a string. An unrecognised value therefore switches the
    // attribute off.
    ZVStringRef t_text = nullptr;
    bool t_true = x_context.ConvertToString(p_value, t_text) &&
                  ZVStringIsEqualTo(t_text, kZVTrueString, kZVStringOptionCaseless);
    ZVValueRelease(t_text);
    return t_true;
}

// Converts one array value to the form its setter takes, then calls that setter; false means that
// the conversion or the setter failed. Enum, text, colour and switch keys return from the first
// switch, and the rest share the integer conversion after it.
bool Apply(ZVExecContext &x_context, ZVParagraph *p, Key p_key, ZVValueRef p_value)
{
    switch (p_key)
    {
    case kTextAlign:
    case kListStyle:
    {
        int32_t t_number;
        const ZVExecEnumTypeInfo *t_info =
            p_key == kTextAlign ? &kZVInterfaceTextAlignTypeInfo : &kZVInterfaceListStyleTypeInfo;
        ZVExecValue t_value = ZVExecValueMakeValueRef(p_value);
        bool t_parsed = ZVExecParseEnum(x_context, t_info, t_value, t_number);
        // Released before the result is tested, so that the early return for a bad enum name does
        // not leak it.
        ZVExecValueRelease(t_value);
        if (!t_parsed)
            return false;
        return p_key == kTextAlign ? ZVParagraphSetTextAlignProperty(p, &t_number)
                                   : ZVParagraphSetListStyleProperty(p, t_number);
    }
    case kTabStops:
    case kTabAlign:
    {
        ZVStringRef t_text = nullptr;
        if (!x_context.ConvertToString(p_value, t_text))
            return false;
        bool t_ok;
        if (p_key == kTabStops)
        {
            uint32_t t_count = 0;
            int32_t *t_values = nullptr;
            t_ok = ZVExecParseIntegerList(t_text, ',', t_count, t_values);
            // The list parser is given no context to throw with, so the error is raised here and
            // the setter is skipped. The array is deleted on both paths.
            if (!t_ok)
                x_context.Throw(kZVExecErrorPropertyBadInteger);
            else
                t_ok = ZVParagraphSetTabStopsProperty(x_context, p, t_values, t_count, false);
            ZVMemoryDeleteArray(t_values);
        }
        else
        {
            int32_t *t_alignments = nullptr;
            uint16_t t_count = 0;
            // This parser does receive the context, so no error is raised here; the && keeps a
            // list that failed to parse away from the setter.
            t_ok = ZVFieldParseTabAlignList(x_context, t_text, t_alignments, t_count) &&
                   ZVParagraphSetTabAlignProperty(p, t_alignments, t_count);
            ZVMemoryDeleteArray(t_alignments);
        }
        ZVValueRelease(t_text);
        return t_ok;
    }
    case kBackgroundColor:
    case kBorderColor:
    {
        ZVStringRef t_text = nullptr;
        if (!x_context.ConvertToString(p_value, t_text))
            return false;
        ZVInterfaceNamedColor t_color = {nullptr, {0, 0, 0}};
        // The outcome of parse is read from the context's error state, not from a return value.
        // The colour is freed whether or not the setter ran, and after it has read the colour.
        kZVInterfaceNamedColorTypeInfo.parse(x_context, t_text, &t_color);
        ZVValueRelease(t_text);
        bool t_ok = !x_context.HasError() &&
                    ZVParagraphSetColorProperty(
                        p, p_key == kBackgroundColor ? kZVParagraphAttrBackgroundColor : kZVParagraphAttrBorderColor,
                        t_color);
        kZVInterfaceNamedColorTypeInfo.free(x_context, &t_color);
        return t_ok;
    }
    case kHGrid:
    case kVGrid:
    case kDontWrap:
    {
        bool t_on = IsTrue(x_context, p_value);
        uint32_t t_bit = p_key == kHGrid ? kZVParagraphAttrHGrid : p_key == kVGrid ? kZVParagraphAttrVGrid : kZVParagraphAttrDontWrap;
        return ZVParagraphSetSwitchProperty(p, t_bit, &t_on);
    }
    case kHidden:
        return ZVParagraphSetHiddenProperty(p, IsTrue(x_context, p_value));
    default:
        break;
    }
    int32_t t_number;
    // The keys that get this far take an integer. A value that does not convert fails before any
    // setter is called.
    if (!x_context.ConvertToInteger(p_value, t_number))
    {
        x_context.Throw(kZVExecErrorPropertyBadInteger);
        return false;
    }
    // List depth and list index are unsigned, so a negative number becomes 0 instead of wrapping
    // round: -3 gives 0 and 5 stays 5. The other keys pass the signed t_number on unchanged.
    uint32_t t_unsigned = t_number > 0 ? uint32_t(t_number) : 0;
    switch (p_key)
    {
    case kListDepth:
        return ZVParagraphSetListDepthProperty(x_context, p, &t_unsigned);
    case kListIndent:
        return ZVParagraphSetListIndentProperty(p, &t_number);
    case kFirstIndent:
        return ZVParagraphSetFirstIndentProperty(p, &t_number);
    case kLeftIndent:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrLeftIndent, &t_number);
    case kRightIndent:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrRightIndent, &t_number);
    case kSpaceAbove:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrSpaceAbove, &t_number);
    case kSpaceBelow:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrSpaceBelow, &t_number);
    case kBorderWidth:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrBorderWidth, &t_number);
    case kPadding:
        return ZVParagraphSetNumberProperty(p, kZVParagraphAttrPadding, &t_number);
    case kListIndex:
        return ZVParagraphSetListIndexProperty(p, &t_unsigned);
    default:
        return true;
    }
}
} // namespace

// Keys missing from the array are skipped and leave their attributes as they were. The walk stops
// at the first failure and undoes nothing: if rightIndent fails, a leftIndent from the same array
// stays set.
bool ZVParagraph::SetAttributesFromArray(ZVExecContext &x_context, ZVArrayRef p_array)
{
    for (const auto &t_entry : kKeys)
    {
        ZVValueRef t_value = nullptr;
        // Styled-text arrays are read caselessly.
        if (!ZVArrayFetchValue(p_array, false, ZVNAME(t_entry.name), t_value))
            continue;
        if (!Apply(x_context, this, t_entry.key, t_value))
        {
            // Apply can answer false without an error having been thrown. The plain error status
            // is set just for that case, so an error already in the context is not replaced.
            if (!x_context.HasError())
                x_context.SetStatus(kZVExecStatusError);
            CompactAttributes();
            return false;
        }
    }
    CompactAttributes();
    return true;
}
