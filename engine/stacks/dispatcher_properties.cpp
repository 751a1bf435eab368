// The dispatcher's property table: the root defaults of the inherited text and colour properties, one
// read-only row each, answered by ZVDispatcher::GetDefaultProperty in the form the objects' rows give them.
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/dispatcher.h"
#include "foundation/string.h"

namespace
{
// Both casts are unchecked: these rows may only be read with a ZVObjectPropertyTarget whose object
// is the dispatcher.
ZVDispatcher *Self(void *p_target)
{
    return static_cast<ZVDispatcher *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// The default as a value; the style and the alignment read as their words, as objects give them.
template <uint32_t kId> void GetDefault(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    ZVExecValue t_value{};
    // With no default to give, the read ends in an error status and r_value stays untouched.
    if (!Self(p_target)->GetDefaultProperty(kId, t_value))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // kId is fixed for each instantiation, so a given row always takes the same side of this test.
    if (kId == kZVPropertyIdTextStyle || kId == kZVPropertyIdTextAlign)
    {
        // The number is needed first, since both word lookups below start from an unsigned
        // integer.
        if (!ZVExecValueConvertInPlace(x_context, t_value, kZVExecValueTypeUInt))
            return;
        uint32_t t_number = t_value.uint_value;
        ZVStringRef t_text = nullptr;
        if (kId == kZVPropertyIdTextStyle)
        {
            // The formatter reads its input through a pointer, so the number is first put into a
            // variable of the enum's own type.
            ZVTextStyle t_style = ZVTextStyle(t_number);
            kZVInterfaceTextStyleTypeInfo.format(x_context, &t_style, t_text);
        }
        else
        {
            // Looks the number up by value and takes the first match. Elements marked output_only
            // are skipped, and a number that matches nothing leaves t_text null.
            for (uint32_t i = 0; i < kZVInterfaceTextAlignTypeInfo.count; i++)
                if (!kZVInterfaceTextAlignTypeInfo.elements[i].output_only &&
                    uint32_t(kZVInterfaceTextAlignTypeInfo.elements[i].value) == t_number)
                {
                    ZVStringCreateWithCString(kZVInterfaceTextAlignTypeInfo.elements[i].tag, t_text);
                    break;
                }
        }
        // Catches a failure from either branch: a style that gave no text, an alignment with no
        // matching element, or a string that could not be made.
        if (t_text == nullptr)
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        // The string goes out through r_value with no release here, so the reference passes to the
        // caller.
        r_value = t_text;
        return;
    }
    if (!ZVExecValueConvertInPlace(x_context, t_value, kZVExecValueTypeValueRef))
        return;
    r_value = t_value.valueref_value;
}

// The accessor is given no property id, so the id goes in as a template argument and each row gets
// its own GetDefault.
#define ZV_DEFAULT_ROW(id)                                                                                     \
    {id, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(GetDefault<id>), nullptr, false, false,         \
     kZVPropertyChunkKindObject}

// Sorted by id.
const ZVPropertyInfo kRows[] = {
    ZV_DEFAULT_ROW(kZVPropertyIdForePixel),     ZV_DEFAULT_ROW(kZVPropertyIdBackPixel),
    ZV_DEFAULT_ROW(kZVPropertyIdHilitePixel),   ZV_DEFAULT_ROW(kZVPropertyIdBorderPixel),
    ZV_DEFAULT_ROW(kZVPropertyIdTopPixel),      ZV_DEFAULT_ROW(kZVPropertyIdBottomPixel),
    ZV_DEFAULT_ROW(kZVPropertyIdShadowPixel),   ZV_DEFAULT_ROW(kZVPropertyIdFocusPixel),
    ZV_DEFAULT_ROW(kZVPropertyIdForeColor),     ZV_DEFAULT_ROW(kZVPropertyIdBackColor),
    ZV_DEFAULT_ROW(kZVPropertyIdHiliteColor),   ZV_DEFAULT_ROW(kZVPropertyIdBorderColor),
    ZV_DEFAULT_ROW(kZVPropertyIdTopColor),      ZV_DEFAULT_ROW(kZVPropertyIdBottomColor),
    ZV_DEFAULT_ROW(kZVPropertyIdShadowColor),   ZV_DEFAULT_ROW(kZVPropertyIdFocusColor),
    ZV_DEFAULT_ROW(kZVPropertyIdForePattern),   ZV_DEFAULT_ROW(kZVPropertyIdBackPattern),
    ZV_DEFAULT_ROW(kZVPropertyIdHilitePattern), ZV_DEFAULT_ROW(kZVPropertyIdBorderPattern),
    ZV_DEFAULT_ROW(kZVPropertyIdTopPattern),    ZV_DEFAULT_ROW(kZVPropertyIdBottomPattern),
    ZV_DEFAULT_ROW(kZVPropertyIdShadowPattern), ZV_DEFAULT_ROW(kZVPropertyIdFocusPattern),
    ZV_DEFAULT_ROW(kZVPropertyIdTextAlign),     ZV_DEFAULT_ROW(kZVPropertyIdTextFont),
    ZV_DEFAULT_ROW(kZVPropertyIdTextHeight),    ZV_DEFAULT_ROW(kZVPropertyIdTextSize),
    ZV_DEFAULT_ROW(kZVPropertyIdTextStyle),
};

#undef ZV_DEFAULT_ROW
} // namespace

// The row count comes from the array's size, so a new row needs no change here, but it must go in
// at its place in id order.
const ZVPropertyTable kZVDispatcherPropertyTable = {&kZVObjectPropertyTable, sizeof(kRows) / sizeof(kRows[0]),
                                                    kRows};

