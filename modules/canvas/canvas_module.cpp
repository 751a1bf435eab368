// The canvas module's start and end, its error types, name tables, interning maker, list readers and stores.
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "foundation/array.h"
#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/typeinfo.h"
#include "modules/canvas/canvas_private.h"
#include "modules/script.h"

namespace
{

// One row describes one error type; RegisterErrors turns the row at index i into s_errors[i], and
// the throwing functions use the error kind as that same index. A row out of place would therefore
// raise the wrong error without anything failing to build.
struct ErrorRow
{
    // Only the last part of the registered name; RegisterErrors puts the module's dotted prefix in
    // front of it.
    const char *name;
    // The %{...} parts name values that belong to the single error. Kinds with such parts need
    // ZVCanvasThrowWithInfo, since ZVCanvasThrow passes no info along.
    const char *message;
};

// In the order of ZVCanvasErrorKind.
constexpr ErrorRow kErrorRows[kZVCanvasErrorCount] = {
    {"RectangleListFormatError", "Rectangle parameter must be a list of 4 numbers."},
    {"PointListFormatError", "Point parameter must be a list of 2 numbers."},
    {"ColorListFormatError", "Color parameter must be a list of 3 or 4 numbers between 0 and 1."},
    {"ScaleListFormatError", "Scale parameter must be a list of 1 or 2 numbers."},
    {"TranslationListFormatError", "Translation parameter must be a list of 2 numbers."},
    {"SkewListFormatError", "Skew parameter must be a list of 2 numbers."},
    {"RadiiListFormatError", "Radii parameter must be a list of 2 numbers."},
    {"ImageSizeListFormatError", "image size parameter must be a list of 2 integers greater than 0."},
    {"TransformMatrixListFormatError", "transform matrix parameter must be a list of 6 numbers."},
    {"TransformDecomposeError", "Unable to decompose transform matrix."},
    {"ImageRepReferencedError", "Unable to create image from reference."},
    {"ImageRepDataError", "Unable to create image from data."},
    {"ImageRepPixelsError", "Unable to create image with pixels."},
    {"ImageRepGetGeometryError", "Unable to get image geometry."},
    {"ImageRepGetMetadataError", "Unable to get image metadata."},
    {"ImageRepGetDensityError", "Unable to get image density."},
    {"ImageRepLockError", "Unable to lock image pixels."},
    {"GradientInvalidRampError", "Gradient ramps must have at least one stop."},
    {"GradientStopRangeError", "Gradient stop offset must be between 0 and 1."},
    {"GradientStopOrderError", "Gradient stops must be provided in order of increasing offset."},
    {"GradientTypeError", "Unrecognised gradient type."},
    {"EffectInvalidPropertyError", "Unrecognised effect property \"%{property}\"."},
    {"EffectPropertyNotAvailableError", "Property \"%{property}\" not valid for effect type %{type}"},
    {"EffectPropertyInvalidValueError", "Invalid value for effect property \"%{property}\" - %{value}"},
    {"PathPointListFormatError", "Invalid value in list of points."},
    {"SVGPathParseError", "Unable to parse path data: \"%{reason}\" at position %{position}"},
};

// Filled by RegisterErrors and released by ZVCanvasModuleFinalize. Throwing before the module has
// started would hand a null type to the error calls.
ZVTypeInfoRef s_errors[kZVCanvasErrorCount] = {};

// Pairs a C string table with its length, because the length is lost once the array is seen as a
// pointer. The count has to be changed by hand when a name is added.
struct NameTableRow
{
    const char *const *names;
    uint32_t count;
};

// The position of a name is the value kept in the canvas state and passed unchanged to the
// graphics context, so "source over" is blend mode 2. Reordering this list would change what gets
// drawn, not just how it is spelled.
constexpr const char *kBlendModes[] = {
    "clear", "copy", "source over", "source in", "source out", "source atop", "destination over",
    "destination in", "destination out", "destination atop", "xor", "plus darker", "plus lighter", "multiply",
    "screen", "overlay", "darken", "lighten", "color dodge", "color burn", "soft light", "hard light",
    "difference", "exclusion", "hue", "saturation", "color", "luminosity"};
constexpr const char *kEffectTypes[] = {"color overlay", "inner shadow", "outer shadow", "inner glow", "outer glow"};
constexpr const char *kEffectProperties[] = {"color", "blend mode", "size",     "spread",
                                             "distance", "angle",   "knockout", "source"};
constexpr const char *kEffectSources[] = {"edge", "center"};
constexpr const char *kGradientTypes[] = {"linear", "radial", "conical", "diamond", "spiral", "xy", "sqrtxy"};
constexpr const char *kFillRules[] = {"non zero", "even odd"};
// Index 2, "medium", is the quality a new canvas starts with.
constexpr const char *kImageQualities[] = {"none", "low", "medium", "high"};
constexpr const char *kJoinStyles[] = {"bevel", "round", "miter"};
constexpr const char *kCapStyles[] = {"butt", "round", "square"};

// In the order of ZVCanvasNameTable.
constexpr NameTableRow kNameTables[kZVCanvasNameTableCount] = {
    {kBlendModes, 28},   {kEffectTypes, 5}, {kEffectProperties, 8}, {kEffectSources, 2}, {kGradientTypes, 7},
    {kFillRules, 2},     {kImageQualities, 4}, {kJoinStyles, 3},    {kCapStyles, 3},
};

// Parallel to kNameTables: s_names[t][i] is the string object for kNameTables[t].names[i]. A null
// entry means that table has not been built, and both name functions test for it.
ZVStringRef *s_names[kZVCanvasNameTableCount] = {};

// These three shared values are created once at start. Each variable owns one reference, and the
// accessors lend the value out without retaining it, so a caller that keeps one must retain it.
ZVValueRef s_identity = nullptr;
ZVValueRef s_default_color = nullptr;
ZVValueRef s_empty_path = nullptr;
// Becomes true only after every part of the start has succeeded, so a failed start can be tried
// again.
bool s_started = false;

// Stops at the first failure and leaves the types already made in s_errors; cleaning up is left to
// ZVCanvasModuleFinalize, which the caller runs.
bool RegisterErrors()
{
    for (uint32_t i = 0; i < kZVCanvasErrorCount; i++)
    {
        ZVStringRef t_name = nullptr;
        if (!ZVStringFormat(t_name, "com.quorvane.canvas.%s", kErrorRows[i].name))
            return false;
        ZVNameRef t_key = nullptr;
        bool t_made = ZVNameCreate(t_name, t_key);
        // Both temporaries are released before the result is tested, so the failure paths have
        // nothing left to free.
        ZVValueRelease(t_name);
        if (!t_made)
            return false;
        t_made = ZVNamedErrorTypeInfoCreate(t_key, ZVNAME("canvas"), ZVSTR(kErrorRows[i].message), s_errors[i]);
        ZVValueRelease(t_key);
        if (!t_made)
            return false;
    }
    return true;
}

// Unbinds the type from its name before dropping the reference, and only if it is bound. Setting
// the variable to null makes a second call harmless, which matters because finalizing also runs
// after a start that got only part of the way.
void ReleaseNamed(ZVTypeInfoRef &x_type)
{
    if (x_type != nullptr && ZVNamedTypeInfoIsBound(x_type))
        ZVNamedTypeInfoUnbind(x_type);
    ZVValueRelease(x_type);
    x_type = nullptr;
}

bool InternNames()
{
    for (uint32_t t = 0; t < kZVCanvasNameTableCount; t++)
    {
        // The trailing () sets every slot to null. If a later string cannot be made, ReleaseNames
        // still walks the whole table and finds null, not garbage, in the unfilled slots.
        ZVStringRef *t_strings = new (std::nothrow) ZVStringRef[kNameTables[t].count]();
        if (t_strings == nullptr)
            return ZVErrorThrowOutOfMemory();
        // Stored before the strings are made, so that a half-filled table can be reached and freed
        // by ReleaseNames.
        s_names[t] = t_strings;
        for (uint32_t i = 0; i < kNameTables[t].count; i++)
            if (!ZVStringCreateWithCString(kNameTables[t].names[i], t_strings[i]))
                return false;
    }
    return true;
}

// Copes with a partly built set: tables that were never allocated are skipped, and pointers are
// cleared so the names can be built again.
void ReleaseNames()
{
    for (uint32_t t = 0; t < kZVCanvasNameTableCount; t++)
    {
        if (s_names[t] == nullptr)
            continue;
        for (uint32_t i = 0; i < kNameTables[t].count; i++)
            ZVValueRelease(s_names[t][i]);
        delete[] s_names[t];
        s_names[t] = nullptr;
    }
}

} // namespace

// Returns the result of the throw, so that callers can write "return ZVCanvasThrow(...)" from a
// bool function.
bool ZVCanvasThrow(ZVCanvasErrorKind p_kind)
{
    return ZVErrorCreateAndThrow(s_errors[p_kind], nullptr);
}

// The extra arguments go straight to ZVErrorCreateV and must follow its conventions. The result is
// false on every path, whether the wanted error was thrown or could not be created.
bool ZVCanvasThrowWithInfo(ZVCanvasErrorKind p_kind, ...)
{
    va_list t_args;
    va_start(t_args, p_kind);
    ZVErrorRef t_error = nullptr;
    bool t_made = ZVErrorCreateV(t_error, s_errors[p_kind], t_args);
    va_end(t_args);
    if (!t_made)
        return false;
    ZVErrorThrow(t_error);
    // Drops the local reference, which is no longer needed once the error has been thrown.
    ZVValueRelease(t_error);
    return false;
}

// A linear search that ignores case, so "Source Over" in the blend mode table gives 2. An unknown
// name returns false, throws nothing and leaves r_index as it was; callers choose between ignoring
// it and raising an error.
bool ZVCanvasNameLookup(ZVCanvasNameTable p_table, ZVStringRef p_name, int32_t &r_index)
{
    if (p_name == nullptr || s_names[p_table] == nullptr)
        return false;
    for (uint32_t i = 0; i < kNameTables[p_table].count; i++)
        if (ZVStringIsEqualTo(p_name, s_names[p_table][i], kZVStringOptionCaselessNormalised))
        {
            r_index = int32_t(i);
            return true;
        }
    return false;
}

// The string is lent, not given: a caller that stores it must retain it. An index outside the
// table gives null.
ZVStringRef ZVCanvasNameOf(ZVCanvasNameTable p_table, int32_t p_index)
{
    if (s_names[p_table] == nullptr || p_index < 0 || uint32_t(p_index) >= kNameTables[p_table].count)
        return nullptr;
    return s_names[p_table][p_index];
}

// The cast is unchecked, so the value must already be known to be a custom value;
// ZVCanvasValueIsOfType can establish that.
void *ZVCanvasPayloadPtr(ZVValueRef p_value)
{
    return ZVCustomValueGetContentsPtr(static_cast<ZVCustomValueRef>(p_value));
}

// Copies the payload bytes into a new custom value, then exchanges it for the interned one, so
// r_value may be a value that existed before.
bool ZVCanvasMakeInterned(ZVTypeInfoRef p_type, const void *p_payload, size_t p_size, void (*p_retain)(void *),
                          ZVValueRef &r_value)
{
    ZVCustomValueRef t_value = nullptr;
    if (!ZVValueCreateCustom(p_type, p_size, t_value))
        return false;
    void *t_contents = ZVCustomValueGetContentsPtr(t_value);
    memcpy(t_contents, p_payload, p_size);
    // The byte copy duplicates pointers without taking references. The callback must add them
    // before interning, because the new value may be released there and would otherwise give up
    // references that the caller still owns.
    if (p_retain != nullptr)
        p_retain(t_contents);
    return ZVValueInterAndRelease(t_value, r_value);
}

// Takes over the caller's reference to p_new and releases the one the variable held. Storing the
// value already present uses up the extra reference and changes nothing else.
void ZVCanvasStore(ZVValueRef p_new, ZVValueRef &x_variable)
{
    if (p_new == x_variable)
    {
        ZVValueRelease(p_new);
        return;
    }
    ZVValueRef t_old = x_variable;
    x_variable = p_new;
    ZVValueRelease(t_old);
}

// Also consumes one reference to p_new, which is why getters retain a value before passing it
// here. The old result is released last, after the new one is in place.
void ZVCanvasGive(ZVValueRef p_new, ZVValueRef &r_result)
{
    ZVValueRef t_old = r_result;
    r_result = p_new;
    ZVValueRelease(t_old);
}

// Accepts the exact type or one that conforms to it. The type code is tested first, so numbers,
// strings and null simply answer false.
bool ZVCanvasValueIsOfType(ZVValueRef p_value, ZVTypeInfoRef p_type)
{
    if (p_value == nullptr || p_type == nullptr || ZVValueGetTypeCode(p_value) != kZVValueTypeCodeCustom)
        return false;
    ZVTypeInfoRef t_type = ZVValueGetTypeInfo(p_value);
    return t_type == p_type || ZVTypeInfoConforms(t_type, p_type);
}

// Reads a plain number directly, and a foreign value that conforms to number by bridging it first.
// Anything else returns false with r_number untouched.
bool ZVCanvasNumberOfElement(ZVValueRef p_element, double &r_number)
{
    if (p_element == nullptr)
        return false;
    if (ZVValueGetTypeCode(p_element) == kZVValueTypeCodeNumber)
    {
        r_number = ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_element));
        return true;
    }
    if (ZVValueGetTypeCode(p_element) != kZVValueTypeCodeForeignValue ||
        !ZVTypeInfoConforms(ZVValueGetTypeInfo(p_element), kZVNumberTypeInfo))
        return false;
    ZVValueRef t_bridged = nullptr;
    if (!ZVScriptBridgeValue(p_element, t_bridged))
    {
        // The caller reports its own error for a bad element, so the one left by the failed
        // bridging is cleared.
        ZVErrorReset();
        return false;
    }
    bool t_number = ZVValueGetTypeCode(t_bridged) == kZVValueTypeCodeNumber;
    if (t_number)
        r_number = ZVNumberFetchAsReal(static_cast<ZVNumberRef>(t_bridged));
    ZVValueRelease(t_bridged);
    return t_number;
}

// Needs exactly p_count elements and room for as many doubles. Elements are written as they are
// read, so after a failure r_numbers may be partly overwritten.
bool ZVCanvasReadNumberList(ZVProperListRef p_list, uint32_t p_count, ZVCanvasErrorKind p_error, double *r_numbers)
{
    if (p_list == nullptr || ZVProperListGetLength(p_list) != p_count)
        return ZVCanvasThrow(p_error);
    for (uint32_t i = 0; i < p_count; i++)
        if (!ZVCanvasNumberOfElement(ZVProperListFetchElementAtIndex(p_list, i), r_numbers[i]))
            return ZVCanvasThrow(p_error);
    return true;
}

// One number stands for both axes: {2} gives 2 and 2, while {2, 3} gives 2 and 3. A null list
// counts as length 0 and raises p_error.
bool ZVCanvasReadScaleList(ZVProperListRef p_list, ZVCanvasErrorKind p_error, double r_scale[2])
{
    uint32_t t_length = p_list != nullptr ? ZVProperListGetLength(p_list) : 0;
    if (t_length != 1 && t_length != 2)
        return ZVCanvasThrow(p_error);
    if (!ZVCanvasReadNumberList(p_list, t_length, p_error, r_scale))
        return false;
    if (t_length == 1)
        r_scale[1] = r_scale[0];
    return true;
}

// Makes lists of up to eight numbers, the size of the local array; a larger count returns false
// before any number is made.
bool ZVCanvasMakeNumberList(const double *p_numbers, uint32_t p_count, ZVProperListRef &r_list)
{
    ZVValueRef t_values[8];
    uint32_t t_made = 0;
    bool t_success = p_count <= 8;
    for (; t_success && t_made < p_count; t_made++)
    {
        ZVNumberRef t_number = nullptr;
        t_success = ZVNumberCreateWithReal(p_numbers[t_made], t_number);
        t_values[t_made] = t_number;
        // Leaves before t_made is raised, so the release loop covers just the numbers that were
        // created.
        if (!t_success)
            break;
    }
    if (t_success)
        t_success = ZVProperListCreate(t_values, p_count, r_list);
    for (uint32_t i = 0; i < t_made; i++)
        ZVValueRelease(t_values[i]);
    return t_success;
}

ZVValueRef ZVCanvasIdentityTransform()
{
    return s_identity;
}

ZVValueRef ZVCanvasDefaultColor()
{
    return s_default_color;
}

ZVValueRef ZVCanvasEmptyPath()
{
    return s_empty_path;
}

// Packs the red, green, blue, alpha floats into one word with alpha in the top byte. Components
// are cut off, not rounded: 0.5 becomes 127.5 and then 127, so opaque half red is 0xFF7F0000.
uint32_t ZVCanvasColorToARGB(ZVValueRef p_color)
{
    const float *t_rgba = static_cast<const float *>(ZVCanvasPayloadPtr(p_color));
    auto t_byte = [](float p_component) -> uint32_t {
        float t_scaled = p_component * 255.0f;
        // Written as a negation so that NaN, which fails every comparison, also ends up as 0 and
        // never reaches the integer conversion.
        if (!(t_scaled > 0))
            return 0;
        if (t_scaled > 255)
            return 255;
        return uint32_t(t_scaled);
    };
    return t_byte(t_rgba[3]) << 24 | t_byte(t_rgba[0]) << 16 | t_byte(t_rgba[1]) << 8 | t_byte(t_rgba[2]);
}

// Safe to call repeatedly. Names and types come first because the shared values below are
// instances of those types.
bool ZVCanvasModuleInitialize()
{
    if (s_started)
        return true;
    if (!RegisterErrors() || !InternNames() || !ZVCanvasRegisterTypes())
    {
        ZVCanvasModuleFinalize();
        return false;
    }
    ZVGAffineTransform t_identity = ZVGAffineTransformMakeIdentity();
    ZVGPathRef t_empty = nullptr;
    bool t_made = ZVCanvasTransformCreateWithZVGAffineTransform(t_identity, s_identity) &&
                  ZVCanvasColorCreateRGBA(0, 0, 0, 1, s_default_color) && ZVGPathCreateMutable(t_empty) &&
                  ZVCanvasPathCreateWithZVGPath(t_empty, s_empty_path);
    // The path value made above does not depend on this local reference; it is dropped on success
    // and failure alike.
    ZVGPathRelease(t_empty);
    if (!t_made)
    {
        ZVCanvasModuleFinalize();
        return false;
    }
    s_started = true;
    return true;
}

// Runs at shutdown and after a failed start, so each step must accept things that were never
// created. The shared values and the default font go before the types they are instances of are
// unregistered.
void ZVCanvasModuleFinalize()
{
    ZVValueRelease(s_identity);
    ZVValueRelease(s_default_color);
    ZVValueRelease(s_empty_path);
    s_identity = s_default_color = s_empty_path = nullptr;
    ZVCanvasReleaseDefaultFont();
    ZVCanvasUnregisterTypes();
    ReleaseNames();
    for (ZVTypeInfoRef &t_error : s_errors)
        ReleaseNamed(t_error);
    s_started = false;
}

// Used by the module's type rows and by anything that keeps a named type of its own.
void ZVCanvasReleaseNamedType(ZVTypeInfoRef &x_type)
{
    ReleaseNamed(x_type);
}
