/*
 * Runs handlers from a native library that describes itself through exported symbols, and gives
 * that library a table of C functions for reaching back into the engine. Prepare fetches the
 * library's description, Initialize passes it the address of s_interface, and Handle wraps script
 * parameters as ZVExternalVariable objects, calls the library's function and turns its answer into
 * a result or a thrown error. GetHandlerType and Handle read m_description without checking it, so
 * Prepare has to succeed first. Inside a call the library passes opaque references back to the
 * table's functions, which cast them with Var and Obj, and the low byte of an options word picks
 * the C type behind each untyped pointer. The shared state is s_it, swapped in for the length of
 * one Handle call, and s_result, built on first use.
 */
#include "extensions/described_external.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/control.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_handle.h"
#include "engine/runtime/screen.h"
#include "engine/script/container.h"
#include "engine/objects/property_table.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/var_ref.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "engine/script/variable.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "extensions/external_context.h"
#include "extensions/external_text.h"
#include "extensions/external_variable.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/string_units.h"
#include "foundation/string_compare.h"
#include "platform/notify.h"

namespace
{

// Handle throws with this number when a library handler returns false; the handler's result text
// goes along as the hint.
constexpr uint32_t kExecErrorExternalHandler = 634;

typedef ZVExternalError Error;

// An opaque reference is the variable's own address, so converting either way allocates nothing
// and changes no reference count. Null passes straight through, which is why the table's functions
// test the reference before calling this.
ZVExternalVariable *Var(ZVExternalVariableRef p_variable)
{
    return reinterpret_cast<ZVExternalVariable *>(p_variable);
}

// Takes the base class pointer, so a derived variable's address is converted to its base before
// the cast. Var casts back to the same base type, and the pair only works while both sides agree
// on it.
ZVExternalVariableRef Ref(ZVExternalVariable *p_variable)
{
    return reinterpret_cast<ZVExternalVariableRef>(p_variable);
}

// An object handle of the library's: a handle cell with a count of the library's references.
struct ObjectHandle
{
    // Can outlive the object it names. Code that needs the object calls Get and handles null, so a
    // reference kept by the library across a deletion yields an error code instead of a stale
    // pointer.
    ZVObjectHandle handle;
    // Starts at 1 in NewObject, goes up in ObjectRetain and down in ObjectRelease, which deletes
    // the whole cell on reaching 0. It counts the library's holds on the cell and says nothing
    // about the lifetime of the object.
    uint32_t references;
};

ObjectHandle *Obj(ZVExternalObjectRef p_object)
{
    return reinterpret_cast<ObjectHandle *>(p_object);
}

// Each call makes a separate cell, even for an object that already has one, so two references to
// the same object can differ as pointers. Returns null when memory runs out, and callers turn that
// into an out of memory error.
ZVExternalObjectRef NewObject(ZVObject *p_object)
{
    ObjectHandle *t_handle = new (std::nothrow) ObjectHandle{ZVObjectHandle(p_object), 1};
    return reinterpret_cast<ZVExternalObjectRef>(t_handle);
}

// Null when no script context is calling. Helpers for options and text fall back to fixed defaults
// in that case, while queries about the context itself fail.
ZVExecContext *Context()
{
    return ZVExecGetCallingContext();
}

// The value type sits in the low eight bits and the option fields are read separately by shifting,
// so options of 0x105 give type 5. Comparing the whole word with a type constant would fail as
// soon as any higher bit was set.
uint32_t TypeOf(uint32_t p_options)
{
    return p_options & 0xff;
}

// ---- Options.

bool CaseSensitive(uint32_t p_options)
{
    // A two-bit field: 0 defers to the running context, 2 forces case to be ignored, and the other
    // values force it to matter. With 0 and no context the answer is false.
    uint32_t t_mode = (p_options >> kZVExternalCaseSensitiveShift) & 3;
    if (t_mode == 2)
        return false;
    if (t_mode != 0)
        return true;
    ZVExecContext *t_context = Context();
    return t_context != nullptr && t_context->GetCaseSensitive();
}

bool ConvertOctals(uint32_t p_options)
{
    // Also a two-bit field: 0 defers to the running context, 1 turns octal reading on and the
    // remaining values turn it off. With 0 and no context, leading zeros are read as decimal.
    uint32_t t_mode = (p_options >> kZVExternalConvertOctalsShift) & 3;
    if (t_mode != 0)
        return t_mode == 1;
    ZVExecContext *t_context = Context();
    return t_context != nullptr && t_context->GetConvertOctals();
}

// A real as text by the options' number formatting.
bool FormatReal(double p_real, uint32_t p_options, ZVStringRef &r_text)
{
    uint32_t t_mode = (p_options >> kZVExternalNumberFormatShift) & 3;
    // Mode 0 converts through the context, so the script's own number formatting applies. If a
    // context exists and the conversion fails, that failure is returned; only the absence of a
    // context falls through to mode 3.
    if (t_mode == 0)
    {
        ZVExecContext *t_context = Context();
        ZVNumberRef t_number = nullptr;
        bool t_ok = t_context != nullptr && ZVNumberCreateWithReal(p_real, t_number) &&
                    t_context->ConvertToString(t_number, r_text);
        ZVValueRelease(t_number);
        if (t_ok || t_context != nullptr)
            return t_ok;
        t_mode = 3;
    }
    // For 0.5, mode 1 gives 0.500000, mode 2 gives 5.000000e-01 and mode 3 gives 0.5.
    return ZVStringFormat(r_text, t_mode == 1 ? "%f" : t_mode == 2 ? "%e" : "%0.16g", p_real);
}

// The text of a value for fetch, append and keys: 12 for an array.
Error TextOf(ZVValueRef p_value, uint32_t p_options, ZVStringRef &r_text)
{
    // Cleared first so that a caller can release it whatever the outcome. On success the caller
    // owns one reference to the text.
    r_text = nullptr;
    if (p_value == nullptr)
        return ZVStringCreateWithCString("", r_text) ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeArray:
        return kZVExternalErrorNotAString;
    // Numbers are handled before the general conversion because they must follow the number format
    // field in the options, which ConvertToString is not given.
    case kZVValueTypeCodeNumber:
        return FormatReal(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_value)), p_options, r_text)
                   ? kZVExternalErrorNone
                   : kZVExternalErrorOutOfMemory;
    default:
        break;
    }
    ZVExecContext *t_context = Context();
    if (t_context != nullptr && t_context->ConvertToString(p_value, r_text))
        return kZVExternalErrorNone;
    // Reached without a context, or when its conversion failed. A string is already its own text,
    // so it is returned with an extra reference to match the ownership of the other paths; other
    // types have no conversion left.
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString)
    {
        r_text = static_cast<ZVStringRef>(ZVValueRetain(p_value));
        return kZVExternalErrorNone;
    }
    return kZVExternalErrorOutOfMemory;
}

// A script value from a typed pointer (store, and the text of append).
Error ValueFromPointer(uint32_t p_type, const void *p_value, ZVValueRef &r_value)
{
    // What p_value points at depends on the type: the scalar itself for booleans and numbers, a
    // buffer and length structure for counted strings, and a pointer variable for C strings and
    // variables. On success the caller owns a reference to r_value.
    r_value = nullptr;
    bool t_ok = false;
    switch (p_type)
    {
    case kZVExternalValueVariable:
        return Var(*static_cast<const ZVExternalVariableRef *>(p_value))->GetValue(r_value)
                   ? kZVExternalErrorNone
                   : kZVExternalErrorOutOfMemory;
    case kZVExternalValueBoolean:
        // The boolean constants are shared, so one is retained here to balance the release that
        // each caller makes on every value it receives.
        r_value = ZVValueRetain(*static_cast<const bool *>(p_value) ? kZVTrue : kZVFalse);
        return kZVExternalErrorNone;
    case kZVExternalValueInteger:
    {
        ZVNumberRef t_number = nullptr;
        t_ok = ZVNumberCreateWithInteger(*static_cast<const int32_t *>(p_value), t_number);
        r_value = t_number;
        break;
    }
    case kZVExternalValueCardinal:
    {
        ZVNumberRef t_number = nullptr;
        // Goes through a double because the upper half of the unsigned range does not fit a signed
        // 32-bit integer. A double holds every 32-bit unsigned value exactly, so 4294967295
        // arrives unchanged.
        t_ok = ZVNumberCreateWithReal(double(*static_cast<const uint32_t *>(p_value)), t_number);
        r_value = t_number;
        break;
    }
    case kZVExternalValueReal:
    {
        ZVNumberRef t_number = nullptr;
        t_ok = ZVNumberCreateWithReal(*static_cast<const double *>(p_value), t_number);
        r_value = t_number;
        break;
    }
    case kZVExternalValueString:
    case kZVExternalValueUTF8String:
    {
        const ZVExternalString *t_string = static_cast<const ZVExternalString *>(p_value);
        ZVStringRef t_text = nullptr;
        // The length comes from the structure and no terminator is looked for, so the buffer need
        // not end in a zero byte.
        t_ok = ZVExternalBytesCreateString(t_string->buffer, t_string->length, p_type == kZVExternalValueUTF8String,
                                           t_text);
        r_value = t_text;
        break;
    }
    case kZVExternalValueCString:
    case kZVExternalValueUTF8CString:
    {
        ZVStringRef t_text = nullptr;
        t_ok = ZVExternalTextCreateString(*static_cast<const char *const *>(p_value),
                                          p_type == kZVExternalValueUTF8CString, t_text);
        r_value = t_text;
        break;
    }
    case kZVExternalValueUTF16String:
    case kZVExternalValueUTF16CString:
    {
        const uint16_t *t_units;
        uint32_t t_length;
        if (p_type == kZVExternalValueUTF16String)
        {
            t_units = static_cast<const ZVExternalUTF16String *>(p_value)->buffer;
            t_length = static_cast<const ZVExternalUTF16String *>(p_value)->length;
        }
        else
        {
            t_units = *static_cast<const uint16_t *const *>(p_value);
            t_length = 0;
            // Counts 16-bit units up to the zero unit, which is not included. A null pointer stops
            // the loop at once and leaves the length at 0.
            while (t_units != nullptr && t_units[t_length] != 0)
                t_length++;
        }
        // A null buffer is refused only when it claims to have content. Null with length 0 goes on
        // to string creation as a text of no units.
        if (t_units == nullptr && t_length != 0)
            return kZVExternalErrorNoValue;
        ZVStringRef t_text = nullptr;
        t_ok = ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(t_units), t_length, t_text);
        r_value = t_text;
        break;
    }
    case kZVExternalValueNativeChar:
    {
        ZVStringRef t_text = nullptr;
        // The pointer addresses a single native byte, not a C string, so exactly one byte is read.
        t_ok = ZVExternalBytesCreateString(static_cast<const char *>(p_value), 1, false, t_text);
        r_value = t_text;
        break;
    }
    default:
        return kZVExternalErrorInvalidValueType;
    }
    return t_ok ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

// Integers from text: spaces, a sign, then hexadecimal, octal (when asked) or decimal digits with an
// optional fraction of zeros only, then spaces.
Error ParseInteger(const std::string &p_text, bool p_octals, double &r_value)
{
    // The result is a double so that one parser can serve signed, unsigned and real callers. A
    // long run of digits grows past the integer range instead of wrapping, and FetchInteger checks
    // the range afterwards.
    size_t i = 0, n = p_text.size();
    // The cast to unsigned char matters: text here can hold bytes above 127, and the ctype
    // functions are undefined for negative values other than EOF.
    while (i < n && isspace((unsigned char)p_text[i]))
        i++;
    bool t_negative = false;
    if (i < n && (p_text[i] == '+' || p_text[i] == '-'))
        t_negative = p_text[i++] == '-';
    double t_value = 0;
    size_t t_digits = 0;
    // Needs a character after the zero, so a lone "0" goes on to the later branches. "0x1F" gives
    // 1 and then 1 * 16 + 15 = 31, while "0x" with nothing after it has no digits and is reported
    // as not an integer.
    if (i + 1 < n && p_text[i] == '0' && (p_text[i + 1] == 'x' || p_text[i + 1] == 'X'))
    {
        for (i += 2; i < n && isxdigit((unsigned char)p_text[i]); i++, t_digits++)
            t_value = t_value * 16 + (isdigit((unsigned char)p_text[i]) ? p_text[i] - '0' : (tolower(p_text[i]) - 'a' + 10));
    }
    else if (p_octals && i < n && p_text[i] == '0')
    {
        // The leading zero counts as a digit, so "0" alone is valid. "010" gives 0, then 1, then
        // 8. "08" stops at the 8, which is then found as leftover text and makes the whole input
        // not a number.
        for (; i < n && p_text[i] >= '0' && p_text[i] <= '7'; i++, t_digits++)
            t_value = t_value * 8 + (p_text[i] - '0');
    }
    else
    {
        for (; i < n && isdigit((unsigned char)p_text[i]); i++, t_digits++)
            t_value = t_value * 10 + (p_text[i] - '0');
        // A fraction is accepted only if it adds nothing: "12.00" gives 12 and "12.5" is not an
        // integer. Fraction digits do not raise the digit count, so ".0" is refused for having no
        // whole part.
        if (i < n && p_text[i] == '.')
        {
            for (i++; i < n && isdigit((unsigned char)p_text[i]); i++)
                if (p_text[i] != '0')
                    return kZVExternalErrorNotAnInteger;
        }
    }
    // Tested before the leftover text, so the two errors separate the cases: "abc" has no digits
    // and is not an integer, while "12abc" has digits but is not a number.
    if (t_digits == 0)
        return kZVExternalErrorNotAnInteger;
    while (i < n && isspace((unsigned char)p_text[i]))
        i++;
    if (i != n)
        return kZVExternalErrorNotANumber;
    r_value = t_negative ? -t_value : t_value;
    return kZVExternalErrorNone;
}

Error FetchInteger(ZVValueRef p_value, uint32_t p_options, bool p_cardinal, void *r_out)
{
    // Numbers and text take separate routes to a double and then share the range check. An array
    // has no text, and its error is changed from not a string to not a number because the library
    // asked for a number.
    double t_real;
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNumber)
    {
        t_real = ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_value));
        // Allows for tiny rounding errors left by arithmetic: 2.9999999999999996 counts as 3,
        // while 2.5 is refused. Rounding afterwards is needed because the cast further down
        // truncates and would turn the first of these into 2.
        if (std::fabs(t_real - std::round(t_real)) > 2.22e-15)
            return kZVExternalErrorNotAnInteger;
        t_real = std::round(t_real);
    }
    else
    {
        ZVStringRef t_text = nullptr;
        Error t_error = TextOf(p_value, 0, t_text);
        if (t_error != kZVExternalErrorNone)
            return t_error == kZVExternalErrorNotAString ? Error(kZVExternalErrorNotANumber) : t_error;
        char *t_bytes = ZVExternalStringCopyText(t_text, true);
        ZVValueRelease(t_text);
        if (t_bytes == nullptr)
            return kZVExternalErrorOutOfMemory;
        // Copied into a std::string so the C buffer can be freed at once, before any of the early
        // returns that follow.
        std::string t_string(t_bytes);
        free(t_bytes);
        t_error = ParseInteger(t_string, ConvertOctals(p_options), t_real);
        if (t_error != kZVExternalErrorNone)
            return t_error;
    }
    // The range is tested on the double before the cast, because converting an out-of-range double
    // to an integer type is undefined in C++. 4294967295 passes as a cardinal and 4294967296
    // overflows; -1 overflows as a cardinal and passes as an integer.
    if (p_cardinal)
    {
        if (t_real < 0 || t_real > 4294967295.0)
            return kZVExternalErrorNumericOverflow;
        *static_cast<uint32_t *>(r_out) = uint32_t(t_real);
    }
    else
    {
        if (t_real < -2147483648.0 || t_real > 2147483647.0)
            return kZVExternalErrorNumericOverflow;
        *static_cast<int32_t *>(r_out) = int32_t(t_real);
    }
    return kZVExternalErrorNone;
}

Error FetchReal(ZVValueRef p_value, uint32_t p_options, double &r_real)
{
    // A script number is returned as it stands; the options affect only text.
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNumber)
    {
        r_real = ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_value));
        return kZVExternalErrorNone;
    }
    ZVStringRef t_text = nullptr;
    Error t_error = TextOf(p_value, 0, t_text);
    if (t_error != kZVExternalErrorNone)
        return kZVExternalErrorNotANumber;
    char *t_bytes = ZVExternalStringCopyText(t_text, true);
    ZVValueRelease(t_text);
    if (t_bytes == nullptr)
        return kZVExternalErrorOutOfMemory;
    std::string t_string(t_bytes);
    free(t_bytes);
    // Hexadecimal and octal forms as for integers; anything else the standard conversion.
    std::string t_trimmed = t_string;
    size_t t_start = t_trimmed.find_first_not_of(" \t\r\n");
    // Index of the first character after leading space and an optional sign. For "-0x10" the text
    // starts at 0 and this is 1, so the prefix test sees "0x" and not the sign.
    size_t t_sign = t_start == std::string::npos ? 0 : t_start + (t_trimmed[t_start] == '-' || t_trimmed[t_start] == '+');
    // A zero followed by a digit goes to ParseInteger only when octals are on, so "010" is then 8
    // and otherwise 10. In "0.5" the character after the zero is a point, so it goes on to strtod
    // in both cases.
    if (t_start != std::string::npos && t_sign + 1 < t_trimmed.size() && t_trimmed[t_sign] == '0' &&
        (t_trimmed[t_sign + 1] == 'x' || t_trimmed[t_sign + 1] == 'X' ||
         (ConvertOctals(p_options) && isdigit((unsigned char)t_trimmed[t_sign + 1]))))
        return ParseInteger(t_string, ConvertOctals(p_options), r_real) == kZVExternalErrorNone
                   ? kZVExternalErrorNone
                   : kZVExternalErrorNotANumber;
    // Text for the standard conversion may be at most 383 bytes long, counting any surrounding
    // spaces.
    if (t_string.size() > 383)
        return kZVExternalErrorNotANumber;
    char *t_end = nullptr;
    r_real = strtod(t_string.c_str(), &t_end);
    // An end pointer that has not moved means strtod found no number, as with empty text. Without
    // this test such text would pass as 0.
    if (t_end == t_string.c_str())
        return kZVExternalErrorNotANumber;
    // Trailing space is allowed but nothing else, so "1.5 " is accepted and "1.5 apples" is not a
    // number.
    while (*t_end != '\0' && isspace((unsigned char)*t_end))
        t_end++;
    return *t_end == '\0' ? kZVExternalErrorNone : kZVExternalErrorNotANumber;
}

// ---- The variable functions.

Error VariableCreate(ZVExternalVariableRef *r_variable)
{
    if (r_variable == nullptr)
        return kZVExternalErrorNoVariable;
    // The new variable belongs to the library from here on, which gives it up through
    // VariableRelease.
    ZVExternalVariable *t_variable = new (std::nothrow) ZVExternalValueVariable(true);
    if (t_variable == nullptr)
        return kZVExternalErrorOutOfMemory;
    *r_variable = Ref(t_variable);
    return kZVExternalErrorNone;
}

Error VariableRetain(ZVExternalVariableRef p_variable)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    Var(p_variable)->Retain();
    return kZVExternalErrorNone;
}

Error VariableRelease(ZVExternalVariableRef p_variable)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    Var(p_variable)->Release();
    return kZVExternalErrorNone;
}

// Nothing, null or the empty string.
bool IsEmptyValue(ZVValueRef p_value)
{
    return p_value == nullptr || ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNull ||
           (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString && ZVStringIsEmpty(static_cast<ZVStringRef>(p_value)));
}

// Keys 1 to n, each once.
bool IsSequence(ZVArrayRef p_array)
{
    // Testing 1 to the count is enough. Keys in an array are distinct, so if all n of those are
    // present, none of the n elements can have another key. With keys 1, 2 and 4 the count is 3
    // and the lookup of 3 fails. An array with no elements passes.
    uint32_t t_count = ZVArrayGetCount(p_array);
    for (uint32_t i = 1; i <= t_count; i++)
    {
        ZVNameRef t_key = nullptr;
        ZVValueRef t_element = nullptr;
        bool t_has = ZVNameCreateWithIndex(int32_t(i), t_key) && ZVArrayFetchValue(p_array, false, t_key, t_element);
        ZVValueRelease(t_key);
        if (!t_has)
            return false;
    }
    return true;
}

Error VariableQuery(ZVExternalVariableRef p_variable, uint32_t p_query, void *r_result)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    if (r_result == nullptr)
        return kZVExternalErrorNoValue;
    ZVExternalVariable *t_variable = Var(p_variable);
    ZVValueRef t_value = nullptr;
    // The value is read only for queries that need it, so questions about the variable itself
    // still work when its value cannot be read. The test relies on the order of the query
    // constants: a new one placed after the format query has its value fetched, one placed before
    // does not.
    if (p_query >= kZVExternalVariableFormat && p_query != kZVExternalVariableRetainCount &&
        !t_variable->GetValue(t_value))
        return kZVExternalErrorFailed;
    Error t_error = kZVExternalErrorNone;
    bool t_empty = IsEmptyValue(t_value);
    bool t_array = t_value != nullptr && ZVValueGetTypeCode(t_value) == kZVValueTypeCodeArray;
    switch (p_query)
    {
    case kZVExternalVariableIsTemporary:
        *static_cast<bool *>(r_result) = t_variable->IsTemporary();
        break;
    case kZVExternalVariableIsTransient:
        *static_cast<bool *>(r_result) = t_variable->IsTransient();
        break;
    case kZVExternalVariableFormat:
    {
        // The answer is 4 for an array, 2 for a number, 1 for null, booleans, names, strings and
        // data, and 0 for any other type.
        uint32_t t_code = ZVValueGetTypeCode(t_value);
        *static_cast<uint32_t *>(r_result) = t_array ? 4
                                             : t_code == kZVValueTypeCodeNumber ? 2
                                             : (t_code == kZVValueTypeCodeNull || t_code == kZVValueTypeCodeBoolean ||
                                                t_code == kZVValueTypeCodeName || t_code == kZVValueTypeCodeString ||
                                                t_code == kZVValueTypeCodeData)
                                                 ? 1
                                                 : 0;
        break;
    }
    // Only a temporary variable reports its real count; any other answers 0.
    case kZVExternalVariableRetainCount:
        *static_cast<uint32_t *>(r_result) = t_variable->IsTemporary() ? t_variable->GetReferences() : 0;
        break;
    // An empty value counts as an array with no elements, here and in the sequence query.
    // VariableCountKeys agrees by giving 0 keys for it.
    case kZVExternalVariableIsAnArray:
        *static_cast<bool *>(r_result) = t_array || t_empty;
        break;
    case kZVExternalVariableIsASequence:
        *static_cast<bool *>(r_result) =
            t_empty || (t_array && IsSequence(static_cast<ZVArrayRef>(t_value)));
        break;
    case kZVExternalVariableIsEmpty:
        *static_cast<bool *>(r_result) = t_empty;
        break;
    default:
        t_error = kZVExternalErrorInvalidVariableQuery;
    }
    ZVValueRelease(t_value);
    return t_error;
}

Error VariableClear(ZVExternalVariableRef p_variable)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    // Clearing stores the empty string, which the queries then treat as an empty array as well.
    return Var(p_variable)->SetValue(kZVEmptyString) ? kZVExternalErrorNone : kZVExternalErrorFailed;
}

Error VariableExchange(ZVExternalVariableRef p_first, ZVExternalVariableRef p_second)
{
    if (p_first == nullptr || p_second == nullptr)
        return kZVExternalErrorNoVariable;
    ZVValueRef t_first = nullptr, t_second = nullptr;
    // Both values are read before either variable is written, since the second read would
    // otherwise return what had just been stored if both references led to the same place. A
    // failed read ends the chain with neither variable touched.
    bool t_ok = Var(p_first)->GetValue(t_first) && Var(p_second)->GetValue(t_second) &&
                Var(p_first)->SetValue(t_second) && Var(p_second)->SetValue(t_first);
    ZVValueRelease(t_first);
    ZVValueRelease(t_second);
    return t_ok ? kZVExternalErrorNone : kZVExternalErrorFailed;
}

Error VariableStore(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_value)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    if (p_value == nullptr)
        return kZVExternalErrorNoValue;
    ZVValueRef t_value = nullptr;
    Error t_error = ValueFromPointer(TypeOf(p_options), p_value, t_value);
    // The value is offered to the variable only after a successful conversion, so an unknown type
    // or a bad buffer leaves the old contents in place.
    if (t_error == kZVExternalErrorNone && !Var(p_variable)->SetValue(t_value))
        t_error = kZVExternalErrorOutOfMemory;
    ZVValueRelease(t_value);
    return t_error;
}

Error VariableFetch(ZVExternalVariableRef p_variable, uint32_t p_options, void *r_value)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    if (r_value == nullptr)
        return kZVExternalErrorNoValue;
    ZVExternalVariable *t_variable = Var(p_variable);
    ZVValueRef t_value = nullptr;
    if (!t_variable->GetValue(t_value))
        return kZVExternalErrorFailed;
    Error t_error = kZVExternalErrorNone;
    uint32_t t_type = TypeOf(p_options);
    switch (t_type)
    {
    // Here r_value works as an input too: it must point at a reference to an existing variable,
    // which receives the value. No new variable is made.
    case kZVExternalValueVariable:
    {
        ZVExternalVariableRef t_out = *static_cast<ZVExternalVariableRef *>(r_value);
        t_error = t_out == nullptr ? kZVExternalErrorNoVariable
                  : Var(t_out)->SetValue(t_value) ? kZVExternalErrorNone
                                                  : kZVExternalErrorOutOfMemory;
        break;
    }
    case kZVExternalValueBoolean:
    {
        // Real booleans are the two shared constants, so comparing pointers is enough. Other
        // values are judged by their text, where "TRUE" and "False" count because case is ignored.
        // Anything else, arrays included, is not a boolean.
        if (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeBoolean)
        {
            *static_cast<bool *>(r_value) = t_value == kZVTrue;
            break;
        }
        ZVStringRef t_text = nullptr;
        t_error = TextOf(t_value, p_options, t_text);
        if (t_error == kZVExternalErrorNone)
        {
            if (ZVStringIsEqualTo(t_text, ZVSTR("true"), kZVStringOptionCaseless))
                *static_cast<bool *>(r_value) = true;
            else if (ZVStringIsEqualTo(t_text, ZVSTR("false"), kZVStringOptionCaseless))
                *static_cast<bool *>(r_value) = false;
            else
                t_error = kZVExternalErrorNotABoolean;
        }
        else
            t_error = kZVExternalErrorNotABoolean;
        ZVValueRelease(t_text);
        break;
    }
    case kZVExternalValueInteger:
    case kZVExternalValueCardinal:
        t_error = FetchInteger(t_value, p_options, t_type == kZVExternalValueCardinal, r_value);
        break;
    case kZVExternalValueReal:
        t_error = FetchReal(t_value, p_options, *static_cast<double *>(r_value));
        break;
    case kZVExternalValueString:
    case kZVExternalValueCString:
    case kZVExternalValueUTF8String:
    case kZVExternalValueUTF8CString:
    case kZVExternalValueNativeChar:
    {
        ZVStringRef t_text = nullptr;
        t_error = TextOf(t_value, p_options, t_text);
        if (t_error != kZVExternalErrorNone)
            break;
        bool t_utf8 = t_type == kZVExternalValueUTF8String || t_type == kZVExternalValueUTF8CString;
        uint32_t t_length = 0;
        // The copy is one new block, and its ownership depends on the type. Native text is handed
        // to the variable through KeepBuffer, UTF-8 text goes to the library as it is, and a
        // native character is copied out by value so its block can be freed here.
        char *t_bytes = ZVExternalStringCopyText(t_text, t_utf8, &t_length);
        ZVValueRelease(t_text);
        if (t_bytes == nullptr)
        {
            t_error = kZVExternalErrorOutOfMemory;
            break;
        }
        if (t_type == kZVExternalValueNativeChar)
        {
            *static_cast<char *>(r_value) = t_bytes[0];
            free(t_bytes);
        }
        else if (t_type == kZVExternalValueString)
        {
            // Native text stays in the variable's buffer until the next such fetch.
            t_variable->KeepBuffer(0, t_bytes);
            *static_cast<ZVExternalString *>(r_value) = {t_bytes, t_length};
        }
        else if (t_type == kZVExternalValueCString)
        {
            // A C string has no separate length, so text with a zero byte inside would reach the
            // library cut short. For "a", NUL, "b" strlen gives 1 against a length of 3, and the
            // fetch fails instead. The counted forms carry the length and need no such test.
            if (strlen(t_bytes) != t_length)
            {
                free(t_bytes);
                t_error = kZVExternalErrorStringHasNul;
                break;
            }
            // Counted text uses buffer 0 and C strings use buffer 1, so fetching one native form
            // does not replace the pointer last returned for the other.
            t_variable->KeepBuffer(1, t_bytes);
            *static_cast<const char **>(r_value) = t_bytes;
        }
        else if (t_type == kZVExternalValueUTF8String)
            *static_cast<ZVExternalString *>(r_value) = {t_bytes, t_length};
        else
        {
            if (strlen(t_bytes) != t_length)
            {
                free(t_bytes);
                t_error = kZVExternalErrorStringHasNul;
                break;
            }
            *static_cast<const char **>(r_value) = t_bytes;
        }
        break;
    }
    case kZVExternalValueUTF16String:
    case kZVExternalValueUTF16CString:
    {
        ZVStringRef t_text = nullptr;
        t_error = TextOf(t_value, p_options, t_text);
        if (t_error != kZVExternalErrorNone)
            break;
        byte_t *t_bytes = nullptr;
        uint32_t t_count = 0;
        bool t_ok = ZVStringConvertToBytes(t_text, kZVStringEncodingUTF16LE, false, t_bytes, t_count);
        ZVValueRelease(t_text);
        // The bytes are moved into a malloc block with room for one more 16-bit unit as the
        // terminator. The library receives this block, while the converter's own buffer goes back
        // through ZVMemoryDeallocate.
        uint16_t *t_units = t_ok ? static_cast<uint16_t *>(malloc(t_count + 2)) : nullptr;
        if (t_units == nullptr)
        {
            ZVMemoryDeallocate(t_bytes);
            t_error = kZVExternalErrorOutOfMemory;
            break;
        }
        memcpy(t_units, t_bytes, t_count);
        // Byte counts become unit counts here: "abc" is 6 bytes, so the block has 8, the
        // terminator goes to index 3 and the reported length is 3.
        t_units[t_count / 2] = 0;
        ZVMemoryDeallocate(t_bytes);
        if (t_type == kZVExternalValueUTF16String)
            *static_cast<ZVExternalUTF16String *>(r_value) = {t_units, t_count / 2};
        else
            *static_cast<const uint16_t **>(r_value) = t_units;
        break;
    }
    default:
        t_error = kZVExternalErrorInvalidValueType;
    }
    ZVValueRelease(t_value);
    return t_error;
}

Error VariableAppend(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_value)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    if (p_value == nullptr)
        return kZVExternalErrorNoValue;
    ZVValueRef t_current = nullptr;
    if (!Var(p_variable)->GetValue(t_current))
        return kZVExternalErrorFailed;
    ZVStringRef t_text = nullptr;
    // The current value is turned into text first, so appending always leaves a string. With
    // number format 3, a variable holding 12 becomes "125" after the integer 5 is appended. An
    // array has no text and is refused before anything changes.
    Error t_error = TextOf(t_current, p_options, t_text);
    ZVValueRelease(t_current);
    if (t_error != kZVExternalErrorNone)
        return t_error;
    ZVStringRef t_tail = nullptr;
    uint32_t t_type = TypeOf(p_options);
    // Booleans and numbers are formatted straight from the C value, so reals follow the options'
    // number format and integers print as plain digits. The other types go through a script value
    // first.
    switch (t_type)
    {
    case kZVExternalValueBoolean:
        t_error = ZVStringCreateWithCString(*static_cast<const bool *>(p_value) ? "true" : "false", t_tail)
                      ? kZVExternalErrorNone
                      : kZVExternalErrorOutOfMemory;
        break;
    case kZVExternalValueInteger:
        t_error = ZVStringFormat(t_tail, "%d", *static_cast<const int32_t *>(p_value)) ? kZVExternalErrorNone
                                                                                       : kZVExternalErrorOutOfMemory;
        break;
    case kZVExternalValueCardinal:
        t_error = ZVStringFormat(t_tail, "%u", *static_cast<const uint32_t *>(p_value)) ? kZVExternalErrorNone
                                                                                        : kZVExternalErrorOutOfMemory;
        break;
    case kZVExternalValueReal:
        t_error = FormatReal(*static_cast<const double *>(p_value), p_options, t_tail) ? kZVExternalErrorNone
                                                                                      : kZVExternalErrorOutOfMemory;
        break;
    default:
    {
        // A variable given as the tail takes this route, so one that holds an array fails in
        // TextOf. Unknown type codes are refused by ValueFromPointer.
        ZVValueRef t_value = nullptr;
        t_error = ValueFromPointer(t_type, p_value, t_value);
        if (t_error == kZVExternalErrorNone)
            t_error = TextOf(t_value, p_options, t_tail);
        ZVValueRelease(t_value);
    }
    }
    ZVStringRef t_joined = nullptr;
    // The variable is written only after both halves have been joined, so a failed tail leaves it
    // as it was.
    if (t_error == kZVExternalErrorNone)
        t_error = ZVStringCreateWithStrings(t_text, t_tail, t_joined) && Var(p_variable)->SetValue(t_joined)
                      ? kZVExternalErrorNone
                      : kZVExternalErrorOutOfMemory;
    ZVValueRelease(t_text);
    ZVValueRelease(t_tail);
    ZVValueRelease(t_joined);
    return t_error;
}

// Fills its slot in the interface table and answers that it is not implemented, without looking at
// its arguments.
Error VariablePrepend(ZVExternalVariableRef, uint32_t, const void *)
{
    return kZVExternalErrorNotImplemented;
}

// Like prepending, this holds a table slot and reports that it is not implemented.
Error VariableEdit(ZVExternalVariableRef, uint32_t, void *)
{
    return kZVExternalErrorNotImplemented;
}

Error VariableCountKeys(ZVExternalVariableRef p_variable, uint32_t *r_count)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    if (r_count == nullptr)
        return kZVExternalErrorNoValue;
    ZVValueRef t_value = nullptr;
    if (!Var(p_variable)->GetValue(t_value))
        return kZVExternalErrorFailed;
    // The count is written only on success. An empty value has 0 keys, while other text or a
    // number is an error, since it has no keys to count.
    Error t_error = kZVExternalErrorNone;
    if (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeArray)
        *r_count = ZVArrayGetCount(static_cast<ZVArrayRef>(t_value));
    else if (IsEmptyValue(t_value))
        *r_count = 0;
    else
        t_error = kZVExternalErrorNotAnArray;
    ZVValueRelease(t_value);
    return t_error;
}

Error DeliverKey(ZVExternalVariable *p_variable, ZVNameRef p_key, uint32_t p_options, void *r_key)
{
    // The key's text goes through the same conversions as fetched values, so a key "12" can be
    // read as an integer and a key "abc" asked for as one returns the parser's error. The text
    // belongs to the name and is not released here.
    ZVStringRef t_text = ZVNameGetString(p_key);
    uint32_t t_type = TypeOf(p_options);
    switch (t_type)
    {
    // As with a fetch, the library supplies the variable that receives the key.
    case kZVExternalValueVariable:
        return Var(*static_cast<ZVExternalVariableRef *>(r_key))->SetValue(t_text) ? kZVExternalErrorNone
                                                                                  : kZVExternalErrorOutOfMemory;
    // Stricter than a fetch on one side and looser on the other: only "true" in any case gives
    // true, and every other key gives false without an error.
    case kZVExternalValueBoolean:
        *static_cast<bool *>(r_key) = ZVStringIsEqualTo(t_text, ZVSTR("true"), kZVStringOptionCaseless);
        return kZVExternalErrorNone;
    case kZVExternalValueInteger:
    case kZVExternalValueCardinal:
        return FetchInteger(t_text, p_options, t_type == kZVExternalValueCardinal, r_key);
    case kZVExternalValueReal:
        return FetchReal(t_text, p_options, *static_cast<double *>(r_key));
    case kZVExternalValueString:
    case kZVExternalValueCString:
    case kZVExternalValueUTF8CString:
    {
        // Native keys stay in the iterated variable's buffer until its next such fetch, as fetched text
        // does; a UTF-8 key is a new block handed to the library, as a fetch's UTF-8 text is.
        uint32_t t_length = 0;
        char *t_bytes = ZVExternalStringCopyText(t_text, t_type == kZVExternalValueUTF8CString, &t_length);
        if (t_bytes == nullptr)
            return kZVExternalErrorOutOfMemory;
        if (t_type != kZVExternalValueUTF8CString)
            p_variable->KeepBuffer(t_type == kZVExternalValueString ? 0 : 1, t_bytes);
        if (t_type == kZVExternalValueString)
            *static_cast<ZVExternalString *>(r_key) = {t_bytes, t_length};
        else
            *static_cast<const char **>(r_key) = t_bytes;
        return kZVExternalErrorNone;
    }
    default:
        return kZVExternalErrorInvalidValueType;
    }
}

Error VariableIterateKeys(ZVExternalVariableRef p_variable, void **x_iterator, uint32_t p_options, void *r_key,
                          ZVExternalVariableRef *r_element)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    if (x_iterator == nullptr)
        return kZVExternalErrorNoIterator;
    ZVValueRef t_value = nullptr;
    if (!Var(p_variable)->GetValue(t_value))
        return kZVExternalErrorFailed;
    Error t_error = kZVExternalErrorNone;
    // An empty value ends the walk at once, with the iterator set to null and no error. Any other
    // value that is not an array also nulls the iterator but reports the error.
    if (ZVValueGetTypeCode(t_value) != kZVValueTypeCodeArray)
    {
        *x_iterator = nullptr;
        t_error = IsEmptyValue(t_value) ? kZVExternalErrorNone : kZVExternalErrorNotAnArray;
        ZVValueRelease(t_value);
        return t_error;
    }
    if (r_element == nullptr)
    {
        ZVValueRelease(t_value);
        return r_key == nullptr ? kZVExternalErrorNone : kZVExternalErrorNoVariable;
    }
    // The iterator is the array position itself stored in the pointer, so no iterator object
    // exists to allocate or free. A null iterator is position 0 and starts the walk.
    uint32_t t_position = uint32_t(reinterpret_cast<uintptr_t>(*x_iterator));
    ZVNameRef t_key = nullptr;
    ZVValueRef t_element = nullptr;
    if (ZVArrayIterate(static_cast<ZVArrayRef>(t_value), t_position, t_key, t_element))
    {
        // The element is delivered in a variable of its own that has no link to the array, so
        // storing into it does not change the array being walked.
        ZVExternalVariable *t_out = new (std::nothrow) ZVExternalValueVariable(true);
        if (t_out == nullptr || !t_out->SetValue(t_element))
            t_error = kZVExternalErrorOutOfMemory;
        else if (r_key != nullptr)
            t_error = DeliverKey(Var(p_variable), t_key, p_options, r_key);
        // The iterator moves on only when both element and key were delivered. If a key "abc" was
        // asked for as an integer, the library's position stays where it was and no element
        // variable is left behind.
        if (t_error == kZVExternalErrorNone)
        {
            *r_element = Ref(t_out);
            *x_iterator = reinterpret_cast<void *>(uintptr_t(t_position));
        }
        else
            delete t_out;
    }
    // Released only now because the key and element found above belong to this array.
    ZVValueRelease(t_value);
    return t_error;
}

Error KeyFromPointer(uint32_t p_options, const void *p_key, ZVNameRef &r_key)
{
    uint32_t t_type = TypeOf(p_options);
    // Keys may be given only as C strings, native or UTF-8, and p_key points at the char pointer
    // instead of the text itself. The type is tested before the pointer, so an unsupported type is
    // reported even when the key is null.
    if (t_type != kZVExternalValueCString && t_type != kZVExternalValueUTF8CString)
        return kZVExternalErrorInvalidValueType;
    if (p_key == nullptr)
        return kZVExternalErrorNoValue;
    ZVStringRef t_text = nullptr;
    if (!ZVExternalTextCreateString(*static_cast<const char *const *>(p_key), t_type == kZVExternalValueUTF8CString,
                                    t_text) ||
        !ZVNameCreateAndRelease(t_text, r_key))
        return kZVExternalErrorOutOfMemory;
    return kZVExternalErrorNone;
}

Error VariableRemoveKey(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_key)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    ZVNameRef t_key = nullptr;
    Error t_error = KeyFromPointer(p_options, p_key, t_key);
    if (t_error != kZVExternalErrorNone)
        return t_error;
    ZVValueRef t_value = nullptr;
    if (!Var(p_variable)->GetValue(t_value))
        t_error = kZVExternalErrorNoValue;
    else if (ZVValueGetTypeCode(t_value) != kZVValueTypeCodeArray)
        t_error = kZVExternalErrorNotAnArray;
    else
    {
        // The value read from the variable may be shared with other holders, so the key is taken
        // out of a mutable copy and the copy is stored back. Without the final store the variable
        // would keep its old array.
        ZVArrayRef t_copy = nullptr;
        t_error = ZVArrayMutableCopy(static_cast<ZVArrayRef>(t_value), t_copy) &&
                          ZVArrayRemoveValue(t_copy, CaseSensitive(p_options), t_key) && Var(p_variable)->SetValue(t_copy)
                      ? kZVExternalErrorNone
                      : kZVExternalErrorFailed;
        ZVValueRelease(t_copy);
    }
    ZVValueRelease(t_value);
    ZVValueRelease(t_key);
    return t_error;
}

Error VariableLookupKey(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_key, bool p_ensure,
                        ZVExternalVariableRef *r_element)
{
    if (p_variable == nullptr)
        return kZVExternalErrorNoVariable;
    if (r_element == nullptr)
        return kZVExternalErrorNoValue;
    ZVNameRef t_key = nullptr;
    Error t_error = KeyFromPointer(p_options, p_key, t_key);
    if (t_error != kZVExternalErrorNone)
        return t_error;
    ZVValueRef t_value = nullptr;
    if (!Var(p_variable)->GetValue(t_value))
    {
        ZVValueRelease(t_key);
        return kZVExternalErrorFailed;
    }
    // Works on a mutable copy, since a missing key may have to be added. An empty value becomes a
    // new array when the key is to be ensured; otherwise the lookup succeeds with a null element
    // and the variable stays as it is.
    ZVArrayRef t_array = nullptr;
    if (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeArray)
        ZVArrayMutableCopy(static_cast<ZVArrayRef>(t_value), t_array);
    else if (IsEmptyValue(t_value) && p_ensure)
        ZVArrayCreateMutable(t_array);
    else if (IsEmptyValue(t_value))
    {
        *r_element = nullptr;
        ZVValueRelease(t_value);
        ZVValueRelease(t_key);
        return kZVExternalErrorNone;
    }
    else
        t_error = kZVExternalErrorNotAnArray;
    ZVValueRelease(t_value);
    // One test for both ways of building the array: a failed copy and a failed creation each leave
    // the pointer null.
    if (t_error == kZVExternalErrorNone && t_array == nullptr)
        t_error = kZVExternalErrorOutOfMemory;
    if (t_error == kZVExternalErrorNone)
    {
        bool t_case = CaseSensitive(p_options);
        ZVValueRef t_element = nullptr;
        bool t_found = ZVArrayFetchValue(t_array, t_case, t_key, t_element);
        if (!t_found && p_ensure)
        {
            // A missing key is added, empty, to the variable.
            t_element = kZVEmptyString;
            // The enlarged array is written back at once, so the key exists in the variable even
            // if the library never stores to the element.
            t_found = ZVArrayStoreValue(t_array, t_case, t_key, kZVEmptyString) && Var(p_variable)->SetValue(t_array);
            if (!t_found)
                t_error = kZVExternalErrorOutOfMemory;
        }
        if (t_found && t_error == kZVExternalErrorNone)
        {
            // The library receives a separate variable holding the element's value. Changing it
            // does not change the array; the variable itself is written only in the branch above.
            ZVExternalVariable *t_out = new (std::nothrow) ZVExternalValueVariable(true);
            if (t_out == nullptr || !t_out->SetValue(t_element))
            {
                delete t_out;
                t_error = kZVExternalErrorOutOfMemory;
            }
            else
                *r_element = Ref(t_out);
        }
        else if (t_error == kZVExternalErrorNone)
            *r_element = nullptr;
    }
    // Held until the element has been placed in its own variable, because a found element belongs
    // to the array.
    ZVValueRelease(t_array);
    ZVValueRelease(t_key);
    return t_error;
}

// ---- Objects.

Error ObjectResolve(const char *p_expression, ZVExternalObjectRef *r_object)
{
    if (p_expression == nullptr)
        return kZVExternalErrorNoObjectExpression;
    // Without a place for the object the call succeeds at once, and the expression is not
    // resolved.
    if (r_object == nullptr)
        return kZVExternalErrorNone;
    ZVStringRef t_text = nullptr;
    if (!ZVExternalTextCreateString(p_expression, true, t_text))
        return kZVExternalErrorOutOfMemory;
    ZVObject *t_object = nullptr;
    bool t_found = ZVExternalResolveObject(t_text, t_object);
    ZVValueRelease(t_text);
    if (!t_found)
        return kZVExternalErrorNotAnObject;
    *r_object = NewObject(t_object);
    return *r_object != nullptr ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

Error ObjectExists(ZVExternalObjectRef p_object, bool *r_exists)
{
    if (p_object == nullptr)
        return kZVExternalErrorNoObject;
    // Answers from the handle, so an object deleted since the reference was made gives false and
    // not an error. A null result pointer is allowed.
    if (r_exists != nullptr)
        *r_exists = Obj(p_object)->handle.IsValid();
    return kZVExternalErrorNone;
}

Error ObjectRetain(ZVExternalObjectRef p_object)
{
    if (p_object == nullptr)
        return kZVExternalErrorNoObject;
    Obj(p_object)->references++;
    return kZVExternalErrorNone;
}

Error ObjectRelease(ZVExternalObjectRef p_object)
{
    if (p_object == nullptr)
        return kZVExternalErrorNoObject;
    // The cell is deleted with the library's last reference and must not be used afterwards. The
    // object it names is not deleted.
    if (--Obj(p_object)->references == 0)
        delete Obj(p_object);
    return kZVExternalErrorNone;
}

Error ObjectDispatch(ZVExternalObjectRef p_object, bool p_as_function, const char *p_message,
                     ZVExternalVariableRef *p_parameters, uint32_t p_count, uint32_t *r_status)
{
    if (p_object == nullptr)
        return kZVExternalErrorNoObject;
    if (p_message == nullptr)
        return kZVExternalErrorNoObjectMessage;
    if (p_parameters == nullptr && p_count != 0)
        return kZVExternalErrorNoObjectParameters;
    // The object is looked up afresh at each use, since it may have been deleted after the library
    // got its reference.
    ZVObject *t_object = Obj(p_object)->handle.Get();
    if (t_object == nullptr)
        return kZVExternalErrorObjectDoesNotExist;
    ZVStringRef t_text = nullptr;
    ZVNameRef t_name = nullptr;
    if (!ZVExternalTextCreateString(p_message, true, t_text) || !ZVNameCreateAndRelease(t_text, t_name))
        return kZVExternalErrorOutOfMemory;
    // Copies of the variables' values, in order.
    ZVParameter *t_first = nullptr, *t_last = nullptr;
    bool t_ok = true;
    for (uint32_t i = 0; t_ok && i < p_count; i++)
    {
        ZVParameter *t_parameter = new (std::nothrow) ZVParameter();
        ZVValueRef t_value = nullptr;
        // The tests run from left to right, so a null entry in the library's list is caught before
        // Var is applied to it. Any failure ends the loop and the message is not sent.
        t_ok = t_parameter != nullptr && p_parameters[i] != nullptr && Var(p_parameters[i])->GetValue(t_value);
        if (t_ok)
            t_parameter->SetValueRef(t_value);
        ZVValueRelease(t_value);
        if (t_parameter == nullptr)
            break;
        if (t_last != nullptr)
            t_last->SetNext(t_parameter);
        else
            t_first = t_parameter;
        // A parameter is linked in even when its value could not be read, so the cleanup loop
        // below frees it along with the rest.
        t_last = t_parameter;
    }
    Error t_error = kZVExternalErrorNone;
    if (t_ok)
    {
        ZVExecStatus t_status = t_object->Dispatch(p_as_function ? kZVScriptHandlerKindFunction
                                                                 : kZVScriptHandlerKindMessage,
                                                   t_name, t_first);
        // Not handled, passed and error come directly from the dispatch status. Any other status
        // counts as handled, unless the engine is aborting, which is reported as an exit. The
        // library may pass null if it does not want the status.
        if (r_status != nullptr)
            *r_status = t_status == kZVExecStatusNotHandled ? kZVExternalDispatchNotHandled
                        : t_status == kZVExecStatusPass     ? kZVExternalDispatchPassed
                        : t_status == kZVExecStatusError    ? kZVExternalDispatchError
                        : ZVEngineIsAborting()               ? kZVExternalDispatchExit
                                                            : kZVExternalDispatchHandled;
    }
    else
        t_error = kZVExternalErrorOutOfMemory;
    // The next pointer is read before the node is deleted. The list is freed whether or not the
    // message was sent.
    while (t_first != nullptr)
    {
        ZVParameter *t_next = t_first->GetNext();
        delete t_first;
        t_first = t_next;
    }
    ZVValueRelease(t_name);
    return t_error;
}

// Property names are one word; keys are quoted into the expression, so neither can add script of its own.
bool IsPropertyWord(const char *p_name)
{
    // The first character must be a letter or underscore, which also refuses an empty name because
    // its first character is the terminator. "my_prop2" passes, while "2prop" and "my prop" do
    // not.
    if (p_name == nullptr || !(isalpha((unsigned char)p_name[0]) || p_name[0] == '_'))
        return false;
    for (const char *t_char = p_name; *t_char != '\0'; t_char++)
        if (!(isalnum((unsigned char)*t_char) || *t_char == '_'))
            return false;
    return true;
}

// A script expression whose value is exactly the text: quoted runs joined with numToCodepoint for quotes
// and control characters.
std::string Literal(const std::string &p_text)
{
    std::string t_expression, t_run;
    // Closes the current run of plain characters as one quoted piece, joined with & unless it is
    // the first. An empty run adds nothing, so two quotes in a row do not produce a stray ""
    // between them.
    auto t_flush = [&]() {
        if (!t_run.empty())
        {
            t_expression += (t_expression.empty() ? "\"" : " & \"") + t_run + "\"";
            t_run.clear();
        }
    };
    // Characters are taken as unsigned so that the bytes of UTF-8 text, all above 127, stay in the
    // run. As signed values they would be negative and pass the test for control characters below
    // 32.
    for (unsigned char t_char : p_text)
    {
        if (t_char == '"' || t_char < 32 || t_char == 127)
        {
            // The pending run must go out before the character's code, or the pieces would be
            // joined out of order. The text say "hi" becomes "say " & numToCodepoint(34) & "hi" &
            // numToCodepoint(34).
            t_flush();
            t_expression += (t_expression.empty() ? "" : " & ") + std::string("numToCodepoint(") +
                            std::to_string(t_char) + ")";
        }
        else
            t_run += char(t_char);
    }
    t_flush();
    // Text with no characters still needs an expression, so it becomes a pair of quotes.
    return t_expression.empty() ? "\"\"" : t_expression;
}

// The checks both property functions make, then the property's reference as script text.
Error PropertyReference(ZVExternalObjectRef p_handle, const char *p_name, const char *p_key,
                        ZVExternalVariableRef p_value, std::string &r_reference)
{
    if (p_handle == nullptr)
        return kZVExternalErrorNoObject;
    if (p_name == nullptr)
        return kZVExternalErrorNoObjectPropertyName;
    if (p_value == nullptr)
        return kZVExternalErrorNoObjectPropertyValue;
    ZVObject *t_object = Obj(p_handle)->handle.Get();
    if (t_object == nullptr)
        return kZVExternalErrorObjectDoesNotExist;
    if (!IsPropertyWord(p_name))
        return kZVExternalErrorFailed;
    ZVStringRef t_id = nullptr;
    // The object is written into the script by its long id, so evaluating the text leads back to
    // the object behind the handle.
    if (!t_object->GetNames(kZVObjectNameFormLongId, t_id))
        return kZVExternalErrorOutOfMemory;
    char *t_id_text = ZVExternalStringCopyText(t_id, true);
    ZVValueRelease(t_id);
    if (t_id_text == nullptr)
        return kZVExternalErrorOutOfMemory;
    // A name "width" with no key gives: the width of, then the long id. With a key the literal
    // goes in brackets after the name, as in: the props["a"] of, then the id.
    r_reference = std::string("the ") + p_name;
    if (p_key != nullptr)
        r_reference += "[" + Literal(p_key) + "]";
    r_reference += std::string(" of ") + t_id_text;
    free(t_id_text);
    return kZVExternalErrorNone;
}

Error ObjectGet(ZVExternalObjectRef p_object, const char *p_name, const char *p_key, uint32_t,
                ZVExternalVariableRef p_value)
{
    std::string t_reference;
    Error t_error = PropertyReference(p_object, p_name, p_key, p_value, t_reference);
    if (t_error != kZVExternalErrorNone)
        return t_error;
    ZVStringRef t_text = nullptr;
    ZVValueRef t_value = nullptr;
    // The property is read by evaluating its reference as script, and the value goes to the
    // library's variable only if that worked. A failure in any of the three steps is reported as
    // the same general error.
    bool t_ok = ZVExternalTextCreateString(t_reference.c_str(), true, t_text) && ZVExternalEvaluate(t_text, t_value) &&
                Var(p_value)->SetValue(t_value);
    ZVValueRelease(t_text);
    ZVValueRelease(t_value);
    return t_ok ? kZVExternalErrorNone : kZVExternalErrorFailed;
}

Error ObjectSet(ZVExternalObjectRef p_object, const char *p_name, const char *p_key, uint32_t p_options,
                ZVExternalVariableRef p_value)
{
    std::string t_reference;
    Error t_error = PropertyReference(p_object, p_name, p_key, p_value, t_reference);
    if (t_error != kZVExternalErrorNone)
        return t_error;
    ZVValueRef t_value = nullptr;
    ZVStringRef t_value_text = nullptr;
    if (!Var(p_value)->GetValue(t_value))
        return kZVExternalErrorFailed;
    // The value has to be written into a statement, so it is turned into text first. Numbers
    // follow the options' format, and an array has no text and makes the call fail.
    t_error = TextOf(t_value, p_options, t_value_text);
    ZVValueRelease(t_value);
    if (t_error != kZVExternalErrorNone)
        return kZVExternalErrorFailed;
    char *t_bytes = ZVExternalStringCopyText(t_value_text, true);
    ZVValueRelease(t_value_text);
    if (t_bytes == nullptr)
        return kZVExternalErrorOutOfMemory;
    // Produces a complete statement, such as: set the width of, the long id, then: to "100".
    // Literal makes a single expression of the value even when it contains quotes or line breaks.
    std::string t_statement = "set " + t_reference + " to " + Literal(t_bytes);
    free(t_bytes);
    ZVStringRef t_text = nullptr;
    bool t_ok = ZVExternalTextCreateString(t_statement.c_str(), true, t_text) && ZVExternalExecute(t_text);
    ZVValueRelease(t_text);
    return t_ok ? kZVExternalErrorNone : kZVExternalErrorFailed;
}

Error ObjectUpdate(ZVExternalObjectRef p_object, uint32_t, const int32_t *)
{
    if (p_object == nullptr)
        return kZVExternalErrorNoObject;
    ZVObject *t_object = Obj(p_object)->handle.Get();
    if (t_object == nullptr)
        return kZVExternalErrorObjectDoesNotExist;
    // Controls redraw whole: a part of one is redrawn with it.
    if (t_object->GetType() >= kZVChunkTypeGroup)
        static_cast<ZVControl *>(t_object)->Redraw();
    return kZVExternalErrorNone;
}

// ---- Waiting, the main thread and queries.

Error RunOnMainThread(ZVExternalThreadCallback p_callback, void *p_context, uint32_t p_options)
{
    // Either of the bits in 0x30 makes the callback run at once on the calling thread, before this
    // function returns. They cannot be combined with other bits, so 0x10 runs the callback and
    // 0x11 is refused.
    if ((p_options & 0x30) != 0)
    {
        if ((p_options & ~uint32_t(0x30)) != 0)
            return kZVExternalErrorNotImplemented;
        p_callback(p_context);
        return kZVExternalErrorNone;
    }
    // At least one of bits 1 and 4 must be set. Since each of them clears a flag below, a
    // notification that is both blocking and safe is never queued.
    if ((p_options & 0x05) == 0)
        return kZVExternalErrorNotImplemented;
    // Options of 1 give a safe notification that does not block, 4 gives a blocking one that is
    // not safe, and 5 gives neither. Bit 2 adds the cancel flag to any of these.
    bool t_blocking = (p_options & 1) == 0;
    bool t_safe = (p_options & 4) == 0;
    bool t_cancel = (p_options & 2) != 0;
    return ZVNotifyPush(reinterpret_cast<void (*)()>(p_callback), p_context, t_blocking, t_safe, t_cancel)
               ? kZVExternalErrorNone
               : kZVExternalErrorOutOfMemory;
}

Error WaitRun(void *, uint32_t p_options)
{
    // The wait is given a limit of 60.0, and WaitBreak pings the screen's wait. Bit 1 of the
    // options is passed through as a flag. With no screen there is nothing to wait on, and the
    // call returns success at once.
    if (g_engine.screen != nullptr)
        g_engine.screen->Wait(60.0, (p_options & 1) != 0, true);
    return kZVExternalErrorNone;
}

Error WaitBreak(void *)
{
    if (g_engine.screen != nullptr)
        g_engine.screen->PingWait();
    return kZVExternalErrorNone;
}

Error InterfaceQuery(uint32_t p_query, void *r_result)
{
    if (p_query != 2)
        return kZVExternalErrorInvalidInterfaceQuery;
    if (r_result == nullptr)
        return kZVExternalErrorNoValue;
    // Answers with the inverse of the largest display scale, so a scale of 2 gives 0.5. Without a
    // screen, or with a scale that is not positive, the answer is 1, which also avoids a division
    // by zero.
    double t_scale = g_engine.screen != nullptr ? g_engine.screen->GetMaxDisplayScale() : 1.0;
    *static_cast<double *>(r_result) = t_scale > 0 ? 1.0 / t_scale : 1.0;
    return kZVExternalErrorNone;
}

Error ContextEvaluate(const char *p_expression, uint32_t, void *, void *, ZVExternalVariableRef p_result)
{
    if (p_expression == nullptr)
        return kZVExternalErrorNoValue;
    if (p_result == nullptr)
        return kZVExternalErrorNoVariable;
    ZVStringRef t_text = nullptr;
    ZVValueRef t_value = nullptr;
    // The chain stops at the first failure, so the result variable is written only after the
    // expression has been evaluated. Options and the two untyped pointers are ignored.
    bool t_ok = ZVExternalTextCreateString(p_expression, true, t_text) && ZVExternalEvaluate(t_text, t_value) &&
                Var(p_result)->SetValue(t_value);
    ZVValueRelease(t_text);
    ZVValueRelease(t_value);
    return t_ok ? kZVExternalErrorNone : kZVExternalErrorFailed;
}

Error ContextExecute(const char *p_statements, uint32_t, void *, void *)
{
    if (p_statements == nullptr)
        return kZVExternalErrorNoValue;
    ZVStringRef t_text = nullptr;
    bool t_ok = ZVExternalTextCreateString(p_statements, true, t_text) && ZVExternalExecute(t_text);
    ZVValueRelease(t_text);
    return t_ok ? kZVExternalErrorNone : kZVExternalErrorFailed;
}

// The running handler's "it" and the engine's result, as reference variables.
ZVExternalVariable *s_it = nullptr;
// Made on the first query for the result and then reused. It refers to the engine's result
// variable through a container, so later queries can return the same reference.
ZVExternalVariable *s_result = nullptr;

// Wraps an object in a new handle for the library, which owns its single reference. When there is
// no object the caller's chosen error is returned, so each query can say what was lacking.
Error DeliverObject(ZVObject *p_object, void *r_result, Error p_none)
{
    if (p_object == nullptr)
        return p_none;
    ZVExternalObjectRef t_handle = NewObject(p_object);
    if (t_handle == nullptr)
        return kZVExternalErrorOutOfMemory;
    *static_cast<ZVExternalObjectRef *>(r_result) = t_handle;
    return kZVExternalErrorNone;
}

Error ContextQuery(uint32_t p_query, uint32_t p_options, void *r_result)
{
    ZVExecContext *t_context = Context();
    // The result pointer is checked here for every query. The context is checked only by the
    // queries that use it, so the target, the default stack and the default card can be asked for
    // without one.
    if (r_result == nullptr)
        return kZVExternalErrorNoValue;
    switch (p_query)
    {
    case kZVExternalContextMe:
        if (t_context == nullptr)
            return kZVExternalErrorFailed;
        return DeliverObject(t_context->GetObject(), r_result, kZVExternalErrorOutOfMemory);
    case kZVExternalContextTarget:
        return DeliverObject(ZVEngineGetTargetObject(), r_result, kZVExternalErrorNoObject);
    case kZVExternalContextResult:
        if (s_result == nullptr)
        {
            ZVVariable *t_variable = ZVExecGetResultVariable();
            ZVContainer *t_container = t_variable != nullptr ? new (std::nothrow) ZVContainer() : nullptr;
            if (t_container == nullptr)
                return kZVExternalErrorFailed;
            t_container->SetVariable(t_variable);
            s_result = new (std::nothrow) ZVExternalReferenceVariable(t_container);
            if (s_result == nullptr)
            {
                // The container is deleted here only because no variable was made to hold it.
                delete t_container;
                return kZVExternalErrorOutOfMemory;
            }
        }
        *static_cast<ZVExternalVariableRef *>(r_result) = Ref(s_result);
        return kZVExternalErrorNone;
    case kZVExternalContextIt:
        // Set only while Handle is running a library function whose context has an "it"; at any
        // other time the query fails. The reference is given out without retaining it, and Handle
        // releases the variable after the call.
        if (s_it == nullptr)
            return kZVExternalErrorFailed;
        *static_cast<ZVExternalVariableRef *>(r_result) = Ref(s_it);
        return kZVExternalErrorNone;
    case kZVExternalContextCaseSensitive:
    case kZVExternalContextConvertOctals:
    case kZVExternalContextWholeMatches:
        if (t_context == nullptr)
            return kZVExternalErrorFailed;
        *static_cast<bool *>(r_result) = p_query == kZVExternalContextCaseSensitive ? t_context->GetCaseSensitive()
                                         : p_query == kZVExternalContextConvertOctals
                                             ? t_context->GetConvertOctals()
                                             : t_context->GetWholeMatches();
        return kZVExternalErrorNone;
    case kZVExternalContextItemDelimiter:
    case kZVExternalContextLineDelimiter:
    case kZVExternalContextColumnDelimiter:
    case kZVExternalContextRowDelimiter:
    {
        if (t_context == nullptr)
            return kZVExternalErrorFailed;
        ZVStringRef t_delimiter = p_query == kZVExternalContextItemDelimiter     ? t_context->GetItemDelimiter()
                                  : p_query == kZVExternalContextLineDelimiter   ? t_context->GetLineDelimiter()
                                  : p_query == kZVExternalContextColumnDelimiter ? t_context->GetColumnDelimiter()
                                                                                 : t_context->GetRowDelimiter();
        uint32_t t_type = TypeOf(p_options);
        // Only the text types make sense for a delimiter. The check treats the string types as one
        // unbroken range of constants plus the native character, so it depends on how those
        // constants are ordered.
        if (t_type < kZVExternalValueString || (t_type > kZVExternalValueUTF16CString && t_type != kZVExternalValueNativeChar))
            return kZVExternalErrorInvalidValueType;
        // Through a created variable, so every text form is the fetch's own.
        ZVExternalValueVariable t_holder(true);
        t_holder.Retain();
        if (!t_holder.SetValue(t_delimiter))
            return kZVExternalErrorOutOfMemory;
        Error t_error = VariableFetch(Ref(&t_holder), p_options, r_result);
        // Only the two native text forms point into the holder, which ends with this block. UTF-8
        // and UTF-16 fetches already give the library blocks of its own, and a native character
        // was copied by value.
        if (t_error == kZVExternalErrorNone && (t_type == kZVExternalValueString || t_type == kZVExternalValueCString))
        {
            // The holder's buffer goes with it: hand the library a copy of its own.
            const char *t_text = t_type == kZVExternalValueString ? static_cast<ZVExternalString *>(r_result)->buffer
                                                                  : *static_cast<const char **>(r_result);
            char *t_copy = strdup(t_text);
            if (t_type == kZVExternalValueString)
                static_cast<ZVExternalString *>(r_result)->buffer = t_copy;
            else
                *static_cast<const char **>(r_result) = t_copy;
        }
        return t_error;
    }
    case kZVExternalContextDefaultStack:
    {
        ZVObject *t_stack = ZVEngineGetDefaultStack();
        return DeliverObject(t_stack, r_result, kZVExternalErrorNoDefaultStack);
    }
    case kZVExternalContextDefaultCard:
    {
        ZVObject *t_stack = ZVEngineGetDefaultStack();
        // Checked before the cast, because the current card is asked of the stack itself. A
        // missing stack and a missing card give different errors.
        if (t_stack == nullptr)
            return kZVExternalErrorNoDefaultStack;
        return DeliverObject(static_cast<ZVStack *>(t_stack)->GetCurrentCard(), r_result, kZVExternalErrorNoObject);
    }
    case kZVExternalContextUnicodeIsAvailable:
        *static_cast<bool *>(r_result) = true;
        return kZVExternalErrorNone;
    default:
        return kZVExternalErrorInvalidContextQuery;
    }
}

Error ContextQueryLegacy(uint32_t p_query, void *r_result)
{
    // This form has no options argument, so delimiters are asked for as one native character and
    // r_result must point at a char. With options of 0 the type check in ContextQuery would decide
    // the matter instead. The range test relies on the four delimiter queries being consecutive
    // constants.
    if (p_query >= kZVExternalContextItemDelimiter && p_query <= kZVExternalContextRowDelimiter)
        return ContextQuery(p_query, kZVExternalValueNativeChar, r_result);
    return ContextQuery(p_query, 0, r_result);
}

// The library calls these by their position in the structure, so the order here must match the
// declaration of ZVExternalInterface exactly. Two functions with the same signature could be
// swapped without a compile error. The table is static, so the pointer given to the library stays
// valid between calls.
const ZVExternalInterface s_interface = {
    7,
    RunOnMainThread,
    ContextQueryLegacy,
    VariableCreate,
    VariableRetain,
    VariableRelease,
    VariableQuery,
    VariableClear,
    VariableExchange,
    VariableStore,
    VariableFetch,
    VariableAppend,
    VariablePrepend,
    VariableEdit,
    VariableCountKeys,
    VariableIterateKeys,
    VariableRemoveKey,
    VariableLookupKey,
    ObjectResolve,
    ObjectExists,
    ObjectRetain,
    ObjectRelease,
    ObjectDispatch,
    WaitRun,
    WaitBreak,
    ObjectGet,
    ObjectSet,
    InterfaceQuery,
    ObjectUpdate,
    ContextEvaluate,
    ContextExecute,
    ContextQuery,
};

} // namespace

const ZVExternalInterface *ZVDescribedExternal::GetInterface()
{
    return &s_interface;
}

const char *ZVDescribedExternal::GetName() const
{
    // Usable before Prepare and with a description that has no name; both give an empty string,
    // never null.
    return m_description != nullptr && m_description->name != nullptr ? m_description->name : "";
}

ZVExternalHandlerType ZVDescribedExternal::GetHandlerType(uint32_t p_index) const
{
    // Anything not marked as a command counts as a function. The index is not checked, so it has
    // to come from ListHandlers or be known to lie inside the table.
    return m_description->handlers[p_index].type == kZVExternalHandlerCommand ? kZVExternalHandlerTypeCommand
                                                                               : kZVExternalHandlerTypeFunction;
}

bool ZVDescribedExternal::ListHandlers(ListCallback p_callback, void *p_context) const
{
    // A library without a description or a table has nothing to list, which counts as success.
    // False is returned only when the callback asks to stop.
    if (m_description == nullptr || m_description->handlers == nullptr)
        return true;
    // The table has no count and ends at the first entry whose type is 0. Unnamed entries are
    // skipped but still take up an index: if the middle one of three has no name, the callback
    // receives 0 and 2, which remain valid positions for Handle.
    for (uint32_t i = 0; m_description->handlers[i].type != 0; i++)
        if (m_description->handlers[i].name != nullptr &&
            !p_callback(p_context, GetHandlerType(i), m_description->handlers[i].name, i))
            return false;
    return true;
}

bool ZVDescribedExternal::Prepare()
{
    // The describe symbol is required. Without it, or when it returns null, this fails and
    // m_description stays null. The description is kept as a pointer into what the library
    // returned, so it has to remain in place while this object uses it.
    auto t_describe = reinterpret_cast<ZVExternalDescribeFunction>(LookupSymbol("ZVExternalDescribe"));
    m_description = t_describe != nullptr ? t_describe() : nullptr;
    return m_description != nullptr;
}

bool ZVDescribedExternal::Initialize()
{
    // Optional for the library: with no such symbol there is nothing to prepare and the result is
    // success. If it exists, its return value decides.
    auto t_initialize = reinterpret_cast<ZVExternalInitializeFunction>(LookupSymbol("ZVExternalInitialize"));
    return t_initialize == nullptr || t_initialize(&s_interface);
}

void ZVDescribedExternal::Finalize()
{
    // Also optional, and it reports nothing back.
    if (auto t_finalize = reinterpret_cast<ZVExternalFinalizeFunction>(LookupSymbol("ZVExternalFinalize")))
        t_finalize();
}

ZVExecStatus ZVDescribedExternal::Handle(ZVObject *, ZVExternalHandlerType p_type, uint32_t p_index,
                                         ZVParameter *p_parameters)
{
    const ZVExternalHandlerEntry &t_entry = m_description->handlers[p_index];
    // The entry must match the kind of call being made, so a command cannot be called as a
    // function. Returning not handled, instead of an error, tells the caller that this entry did
    // not take the call.
    if (t_entry.type != uint32_t(p_type) || t_entry.handler == nullptr)
        return kZVExecStatusNotHandled;
    ZVExecContext *t_context = Context();
    if (t_context == nullptr)
        return kZVExecStatusError;

    // A parameter that is a script variable is passed by reference; any other as a copy of its value.
    std::vector<ZVExternalVariable *> t_parameters;
    bool t_ok = true;
    for (ZVParameter *t_parameter = p_parameters; t_ok && t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        ZVExternalVariable *t_variable = nullptr;
        ZVContainer *t_container = new (std::nothrow) ZVContainer();
        // Tries for a container first, because only a reference lets the library's stores reach
        // the script's own variable. Failure here is normal for parameters such as literals.
        if (t_container != nullptr && t_parameter->EvalContainer(*t_context, *t_container))
            t_variable = new (std::nothrow) ZVExternalReferenceVariable(t_container);
        else
        {
            delete t_container;
            // The failed attempt at a container may have left an error status on the context. It
            // is reset before the value is copied, so an ordinary literal does not look like a
            // script error.
            t_context->SetStatus(kZVExecStatusNormal);
            ZVValueRef t_value = nullptr;
            t_ok = t_parameter->CopyValue(*t_context, t_value);
            if (t_ok)
            {
                t_variable = new (std::nothrow) ZVExternalValueVariable(false);
                if (t_variable != nullptr)
                    t_variable->SetValue(t_value);
            }
            ZVValueRelease(t_value);
        }
        // Failure to copy the value or to allocate the variable ends the loop. What has been built
        // so far is in the vector and is released below.
        t_ok = t_ok && t_variable != nullptr;
        if (t_variable != nullptr)
            t_parameters.push_back(t_variable);
    }
    // Skipped when a parameter failed, so the one null test that follows covers both a bad
    // parameter and a failed allocation.
    ZVExternalValueVariable *t_result = t_ok ? new (std::nothrow) ZVExternalValueVariable(false) : nullptr;
    if (t_result == nullptr)
    {
        for (ZVExternalVariable *t_variable : t_parameters)
            t_variable->Release();
        return kZVExecStatusError;
    }

    // "it" of the running handler, for the call.
    ZVExternalVariable *t_outer_it = s_it;
    ZVExternalVariable *t_it = nullptr;
    if (ZVVarRef *t_it_reference = t_context->GetItReference())
    {
        ZVContainer *t_container = new (std::nothrow) ZVContainer();
        if (t_container != nullptr && t_it_reference->EvalContainer(*t_context, *t_container))
            t_it = new (std::nothrow) ZVExternalReferenceVariable(t_container);
        else
            delete t_container;
    }
    // Assigned even when null, so a handler without an "it" does not see the one belonging to an
    // outer call.
    s_it = t_it;

    std::vector<ZVExternalVariableRef> t_refs;
    // The library expects one contiguous array of opaque references in parameter order. The vector
    // only repeats the pointers; t_parameters keeps them for the release at the end.
    for (ZVExternalVariable *t_variable : t_parameters)
        t_refs.push_back(Ref(t_variable));
    bool t_success = t_entry.handler(t_refs.data(), uint32_t(t_refs.size()), Ref(t_result));

    // Restored before the variable is released, so s_it never points at a variable that has been
    // given up.
    s_it = t_outer_it;
    if (t_it != nullptr)
        t_it->Release();
    // The value is taken out before the result variable is released. It serves both outcomes: the
    // result on success and the error hint on failure.
    ZVValueRef t_value = nullptr;
    t_result->GetValue(t_value);
    ZVExecStatus t_status = kZVExecStatusNormal;
    if (t_success)
        t_context->SetResult(t_value);
    else
    {
        ZVStringRef t_hint = nullptr;
        // The hint has to be text. A result that has none, such as an array, is replaced by the
        // empty string, retained so that the release below stays balanced.
        if (TextOf(t_value, 0, t_hint) != kZVExternalErrorNone)
            t_hint = static_cast<ZVStringRef>(ZVValueRetain(kZVEmptyString));
        t_context->Throw(kExecErrorExternalHandler, t_hint);
        ZVValueRelease(t_hint);
        t_status = kZVExecStatusError;
    }
    ZVValueRelease(t_value);
    t_result->Release();
    // Gives up this call's references to the parameters after the library has returned and its
    // result has been delivered.
    for (ZVExternalVariable *t_variable : t_parameters)
        t_variable->Release();
    return t_status;
}
