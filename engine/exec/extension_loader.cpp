// The extension loader. Entries are kept newest first; the table from public handler names to the entry
// answering them is rebuilt lazily after the list changes, so the most recently loaded extension wins a
// name several define.
#include "engine/exec/extension_loader.h"

#include "engine/exec/control_structures.h"
#include "engine/exec/engine_module.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/extension_services.h"
#include "engine/exec/library_mapping.h"
#include "engine/exec/windowed_native_layer.h"
#include "engine/objects/library_mapping_services.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/container.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/recursion.h"
#include "engine/script/secure_mode.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/record.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/system.h"
#include "foundation/system_library.h"
#include "foundation/type_conversion.h"
#include "foundation/typeinfo.h"

namespace
{

// Each entry owns one reference to its name, folder, module and instance, and FreeEntry gives them
// all back. A pointer copied into an entry must therefore be retained first, or handed over as
// ZVExtensionRegister does with the instance it has just created.
struct Entry
{
    Entry *next;
    ZVNameRef name;
    // Null until ZVExtensionLoadFromData resolves a resource folder for the entry;
    // GetCurrentResourcePath turns null into the empty string.
    ZVStringRef folder;
    ZVScriptModuleRef module;
    // Null for a module that is not a library, such as a widget. Such an entry is listed and can
    // be unloaded, but FindHandler passes over it.
    ZVScriptInstanceRef instance;
};

// Head of the list and its newest entry. ZVExtensionRegister puts new entries here, and
// ZVExtensionLoadFromData relies on that to reach the entry it has just registered.
Entry *s_entries = nullptr;
// Set once the script runtime is up, before the built-in libraries are registered, and cleared by
// ZVExtensionFinalize so that a later load starts everything again.
bool s_started = false;

// The values ZVExtensionHandleMessage returns: 10 when no entry answers the name or no script
// context is running, 1 when the call and the copying back of its values succeeded, 0 for a
// failure on the way.
constexpr uint32_t kStatusError = 0;
constexpr uint32_t kStatusHandled = 1;
constexpr uint32_t kStatusNotHandled = 10;
// Thrown while matching a message's parameters to the handler's signature, so a call that ends in
// one of these three has not reached the module.
constexpr uint32_t kExecErrorTooFewParameters = 885;
constexpr uint32_t kExecErrorTooManyParameters = 886;
constexpr uint32_t kExecErrorParameterNotConvertible = 899;
// The parts of one module error as ZVExtensionCatchError throws them: domain and message once,
// then file, line and column for each backtrace level.
constexpr uint32_t kExecErrorModuleDomain = 863;
constexpr uint32_t kExecErrorModuleMessage = 864;
constexpr uint32_t kExecErrorModuleFile = 865;
constexpr uint32_t kExecErrorModuleLine = 866;
constexpr uint32_t kExecErrorModuleColumn = 897;

// The entry must already be off the list, since nothing here unlinks it. The instance goes before
// the module it was made from.
void FreeEntry(Entry *p_entry)
{
    ZVScriptReleaseInstance(p_entry->instance);
    ZVScriptReleaseModule(p_entry->module);
    ZVValueRelease(p_entry->name);
    ZVValueRelease(p_entry->folder);
    ZVMemoryDelete(p_entry);
}

// The pending error's message as the result, or the fallback when none is pending.
void ResultFromError(ZVExecContext &x_context, const char *p_fallback)
{
    // Catching takes the pending error away and hands over a reference, so it is released once its
    // message has been set as the result. The failure then reaches the script as a result text and
    // leaves no error pending.
    ZVErrorRef t_error = nullptr;
    if (ZVErrorCatch(t_error) && t_error != nullptr)
    {
        x_context.SetResult(ZVErrorGetMessage(t_error));
        ZVValueRelease(t_error);
        return;
    }
    x_context.SetResultNativeString(p_fallback);
}

// The newest entry (in list order) whose module has a public handler of the name.
Entry *FindHandler(ZVNameRef p_name)
{
    for (Entry *t_entry = s_entries; t_entry != nullptr; t_entry = t_entry->next)
    {
        // Without an instance there is nothing to call the handler on, so a widget's public
        // handlers do not answer messages.
        if (t_entry->instance == nullptr)
            continue;
        // The signature only serves to ask whether the handler exists; ZVExtensionHandleMessage
        // queries it again for the entry returned. The walk stops at the first match, so of two
        // entries defining the same name the later loaded one answers.
        ZVTypeInfoRef t_signature = nullptr;
        if (ZVScriptQueryHandlerSignatureOfModule(t_entry->module, p_name, t_signature))
            return t_entry;
    }
    return nullptr;
}

// Callback for the enumeration of built-in modules in ZVExtensionInitialize. A module that is
// passed over returns true, as skipping it is no failure.
bool RegisterBuiltin(void *, ZVScriptModuleRef p_module)
{
    // Built-in libraries are loaded extensions from the start; a built-in widget (the browser) is found by
    // its name when a control binds to it, and lists among the loaded extensions only once loaded as one
    // (nor is it read at start-up: reading the built-in modules was most of a start's work).
    if (p_module == nullptr || !ZVScriptIsModuleALibrary(p_module))
        return true;
    // At start-up no script runs: the registration's reasons have no result to go to.
    ZVExecContext *t_context = ZVExecGetCallingContext();
    // With a script running, as when the first load starts the loader, the reason for a failed
    // registration becomes that script's result.
    if (t_context != nullptr)
        return ZVExtensionRegister(*t_context, p_module);
    ZVExecContext t_startup(nullptr, nullptr, nullptr);
    return ZVExtensionRegister(t_startup, p_module);
}

// Converts the elements and copies the array on the first one that changes, so an array already
// fit for scripts comes back as itself with one more reference. The walk runs over p_array while
// the stores go to t_copy, so storing cannot disturb the iteration. On success r_value holds a
// reference the caller owns.
bool ConvertArrayToScript(ZVExecContext &x_context, ZVArrayRef p_array, ZVValueRef &r_value)
{
    ZVArrayRef t_copy = nullptr;
    uint32_t t_position = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_element = nullptr;
    while (ZVArrayIterate(p_array, t_position, t_key, t_element))
    {
        // The conversion replaces its argument in place and releases the old value, so it works on
        // a reference of its own and leaves the array's element alone.
        ZVValueRef t_converted = ZVValueRetain(t_element);
        if (!ZVExtensionConvertToScriptValue(x_context, t_converted))
        {
            ZVValueRelease(t_converted);
            ZVValueRelease(t_copy);
            return false;
        }
        // A changed pointer is the sign of a changed value. With the elements 1, "a" and a list,
        // the first two keep their pointers and no copy is made; the list turns into a new array,
        // and the copy taken then already holds the first two.
        if (t_converted != t_element && t_copy == nullptr && !ZVArrayMutableCopy(p_array, t_copy))
        {
            ZVValueRelease(t_converted);
            return false;
        }
        if (t_copy != nullptr && !ZVArrayStoreValue(t_copy, true, t_key, t_converted))
        {
            ZVValueRelease(t_converted);
            ZVValueRelease(t_copy);
            return false;
        }
        ZVValueRelease(t_converted);
    }
    if (t_copy == nullptr)
    {
        r_value = ZVValueRetain(p_array);
        return true;
    }
    ZVArrayRef t_result = nullptr;
    if (!ZVArrayCopyAndRelease(t_copy, t_result))
        return false;
    r_value = t_result;
    return true;
}

// One element of a list or record on its way to a script: converted, then stored by p_store; on failure
// the array being filled is released.
template <typename Store>
bool StoreConverted(ZVExecContext &x_context, ZVArrayRef p_array, ZVValueRef p_element, Store p_store)
{
    // The element is borrowed from the list or record being read, so the conversion gets its own
    // reference, released again whether or not the store succeeded.
    ZVValueRef t_element = ZVValueRetain(p_element);
    bool t_ok = ZVExtensionConvertToScriptValue(x_context, t_element) && p_store(t_element);
    ZVValueRelease(t_element);
    if (!t_ok)
        ZVValueRelease(p_array);
    return t_ok;
}

// The filled array, made immutable, takes the place of the value.
bool ReplaceWithArray(ZVArrayRef p_array, ZVValueRef &x_value)
{
    ZVArrayRef t_result = nullptr;
    if (!ZVArrayCopyAndRelease(p_array, t_result))
        return false;
    // The old value is released only after the immutable copy exists, so a failure leaves x_value
    // as it was. Callers read a list or record borrowed from x_value up to this point and must not
    // touch it afterwards.
    ZVValueRelease(x_value);
    x_value = t_result;
    return true;
}

} // namespace

// Converts in place: on success x_value owns the script form, on failure an error is thrown. A
// null pointer counts as the null value but stays a null pointer, which is why
// ZVExtensionHandleMessage substitutes kZVNull before using what comes back. Containers are
// converted to their full depth, since each element passes through here again.
bool ZVExtensionConvertToScriptValue(ZVExecContext &x_context, ZVValueRef &x_value)
{
    ZVValueRef t_value = x_value != nullptr ? x_value : kZVNull;
    switch (ZVValueGetTypeCode(t_value))
    {
    case kZVValueTypeCodeNull:
    case kZVValueTypeCodeBoolean:
    case kZVValueTypeCodeNumber:
    case kZVValueTypeCodeName:
    case kZVValueTypeCodeString:
    case kZVValueTypeCodeData:
        return true;
    case kZVValueTypeCodeArray:
    {
        ZVValueRef t_converted = nullptr;
        if (!ConvertArrayToScript(x_context, static_cast<ZVArrayRef>(t_value), t_converted))
            return false;
        ZVValueRelease(x_value);
        x_value = t_converted;
        return true;
    }
    case kZVValueTypeCodeProperList:
    {
        ZVProperListRef t_list = static_cast<ZVProperListRef>(t_value);
        ZVArrayRef t_array = nullptr;
        if (!ZVArrayCreateMutable(t_array))
            return false;
        // Lists count from 0 and script arrays from 1, so the element at index 0 is stored under
        // key 1. A list of "a" and "b" becomes an array with "a" at 1 and "b" at 2.
        for (uint32_t i = 0; i < ZVProperListGetLength(t_list); i++)
            if (!StoreConverted(x_context, t_array, ZVProperListFetchElementAtIndex(t_list, i),
                                [&](ZVValueRef p_element) {
                                    return ZVArrayStoreValueAtIndex(t_array, int32_t(i + 1), p_element);
                                }))
                return false;
        return ReplaceWithArray(t_array, x_value);
    }
    case kZVValueTypeCodeRecord:
    {
        // An array keyed by field name, each value converted in turn.
        ZVRecordRef t_record = static_cast<ZVRecordRef>(t_value);
        ZVArrayRef t_array = nullptr;
        if (!ZVArrayCreateMutable(t_array))
            return false;
        uint32_t t_position = 0;
        ZVNameRef t_field = nullptr;
        ZVValueRef t_field_value = nullptr;
        // A field without a value is stored as kZVNull, so the array has a key for each field the
        // iteration yields.
        while (ZVRecordIterate(t_record, t_position, t_field, t_field_value))
            if (!StoreConverted(x_context, t_array, t_field_value != nullptr ? t_field_value : kZVNull,
                                [&](ZVValueRef p_element) {
                                    return ZVArrayStoreValue(t_array, false, t_field, p_element);
                                }))
                return false;
        return ReplaceWithArray(t_array, x_value);
    }
    case kZVValueTypeCodeForeignValue:
    {
        ZVValueRef t_bridged = nullptr;
        if (!ZVScriptBridgeValue(t_value, t_bridged))
            return false;
        // Bridging may hand back a value that is still foreign. Without this check the call below
        // would come straight back to this case, so it is treated as having no script form.
        if (ZVValueGetTypeCode(t_bridged) == kZVValueTypeCodeForeignValue)
        {
            ZVValueRelease(t_bridged);
            break;
        }
        ZVValueRelease(x_value);
        x_value = t_bridged;
        // The bridged value may itself be a list or a record, so it goes through the conversion
        // once more.
        return ZVExtensionConvertToScriptValue(x_context, x_value);
    }
    default:
        break;
    }
    return ZVErrorThrowGenericWithMessage(ZVSTR("%{reason}"), "reason", ZVSTR("unrepresentable value"), nullptr);
}

namespace
{

// The string form of a script value; false (no error) when it has none. An integer keeps its value cached on
// the text; a real is written in the context's number format.
bool StringForm(ZVExecContext &x_context, ZVValueRef p_value, ZVStringRef &r_string, bool &r_failed)
{
    // There are three outcomes: true with a string the caller must release, false with r_failed
    // set for a real failure, and false with r_failed clear when the type has no string form.
    // Callers return !t_failed on false, which turns the last case into "no error, not converted".
    r_failed = false;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeString:
        r_string = static_cast<ZVStringRef>(ZVValueRetain(p_value));
        return true;
    case kZVValueTypeCodeName:
        r_string = ZVValueRetain(ZVNameGetString(static_cast<ZVNameRef>(p_value)));
        return true;
    case kZVValueTypeCodeBoolean:
        r_string = ZVValueRetain(ZVSTR(p_value == kZVTrue ? "true" : "false"));
        return true;
    case kZVValueTypeCodeNumber:
    {
        ZVNumberRef t_number = static_cast<ZVNumberRef>(p_value);
        // An integer gets its decimal text with the number cached on it; for 42 that is the text
        // "42" carrying the value 42.0. Any other number is formatted by the context, so its text
        // depends on the running script's settings.
        bool t_ok = ZVNumberIsInteger(t_number)
                        ? ZVStringFormat(r_string, "%d", ZVNumberFetchAsInteger(t_number)) &&
                              ZVStringSetNumericValue(r_string, ZVNumberFetchAsReal(t_number))
                        : x_context.FormatReal(ZVNumberFetchAsReal(t_number), r_string);
        r_failed = !t_ok;
        return t_ok;
    }
    case kZVValueTypeCodeData:
        // Marked as failed before the attempt and cleared after it, so the early return reports a
        // real failure and not a missing string form.
        r_failed = true;
        if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVDataGetBytePtr(static_cast<ZVDataRef>(p_value))),
                                             ZVDataGetLength(static_cast<ZVDataRef>(p_value)), r_string))
            return false;
        r_failed = false;
        return true;
    // Null and arrays read as empty text. The conversions built on this depend on it: null for an
    // optional number becomes "" and from there null again, while for a required number it does
    // not fit.
    case kZVValueTypeCodeNull:
    case kZVValueTypeCodeArray:
        r_string = ZVValueRetain(ZVSTR(""));
        return true;
    default:
        return false;
    }
}

// Takes over the caller's reference to p_value, so a borrowed value must be retained before it is
// passed. Where the new value is read out of the old one, as with a name's string, that retain
// also has to come before the release here.
void Replace(ZVValueRef &x_slot, ZVValueRef p_value)
{
    ZVValueRelease(x_slot);
    x_slot = p_value;
}

// The "any" conversion: a name becomes its string and an array has its elements converted so, copied on the
// first change; it never refuses.
bool ConvertAny(ZVValueRef &x_value)
{
    // Returns false only when copying or storing in an array fails. Nested arrays are handled by
    // the recursion, so a name at any depth becomes a string, while numbers, data and other values
    // pass through unchanged.
    ZVValueTypeCode t_code = ZVValueGetTypeCode(x_value);
    if (t_code == kZVValueTypeCodeName)
    {
        Replace(x_value, ZVValueRetain(ZVNameGetString(static_cast<ZVNameRef>(x_value))));
        return true;
    }
    if (t_code != kZVValueTypeCodeArray)
        return true;
    ZVArrayRef t_array = static_cast<ZVArrayRef>(x_value);
    ZVArrayRef t_copy = nullptr;
    uint32_t t_position = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_element = nullptr;
    while (ZVArrayIterate(t_array, t_position, t_key, t_element))
    {
        ZVValueRef t_converted = ZVValueRetain(t_element);
        bool t_ok = ConvertAny(t_converted);
        // The copy is made from the whole source array at the first changed element, so elements
        // already passed are in it and unchanged ones need no store.
        if (t_ok && t_converted != t_element)
            t_ok = (t_copy != nullptr || ZVArrayMutableCopy(t_array, t_copy)) &&
                   ZVArrayStoreValue(t_copy, true, t_key, t_converted);
        ZVValueRelease(t_converted);
        if (!t_ok)
        {
            ZVValueRelease(t_copy);
            return false;
        }
    }
    if (t_copy == nullptr)
        return true;
    ZVArrayRef t_result = nullptr;
    if (!ZVArrayCopyAndRelease(t_copy, t_result))
        return false;
    Replace(x_value, t_result);
    return true;
}

// The array conversion: an array gets the "any" conversion, a value with a string form the empty array.
bool ConvertToArray(ZVExecContext &x_context, ZVValueRef &x_value, bool &r_converted)
{
    // An array stays an array, and a text such as "abc" is replaced by the empty array and counts
    // as converted. A value without a string form, such as a record, leaves r_converted false with
    // no error.
    r_converted = false;
    if (ZVValueGetTypeCode(x_value) == kZVValueTypeCodeArray)
        return (r_converted = ConvertAny(x_value));
    ZVStringRef t_string = nullptr;
    bool t_failed = false;
    if (!StringForm(x_context, x_value, t_string, t_failed))
        return !t_failed;
    ZVValueRelease(t_string);
    Replace(x_value, ZVValueRetain(kZVEmptyArray));
    return (r_converted = true);
}

} // namespace

// The return value tells whether the attempt ran without error; r_converted tells whether the
// value fitted the type. A misfit is therefore true with r_converted false, and callers must check
// both. x_value is replaced in place and can already hold an intermediate form, such as the array
// made on the way to a record, when the value turns out not to fit.
bool ZVExtensionTryConvertFromScriptValue(ZVExecContext &x_context, ZVTypeInfoRef p_type, ZVValueRef &x_value,
                                          bool &r_converted)
{
    r_converted = false;
    if (x_value == nullptr)
        x_value = ZVValueRetain(kZVNull);
    ZVResolvedTypeInfo t_resolved;
    if (!ZVTypeInfoResolve(p_type, t_resolved))
        return false;
    ZVTypeInfoRef t_type = t_resolved.type;
    ZVValueTypeCode t_code = ZVValueGetTypeCode(x_value);
    // Both sides are resolved before they are compared, so an optional type or another wrapper
    // that resolves to a built-in type matches it. Whether it was optional remains in
    // t_resolved.is_optional.
    auto t_is = [&](ZVTypeInfoRef p_builtin) {
        ZVResolvedTypeInfo t_other;
        return ZVTypeInfoResolve(p_builtin, t_other) && t_other.type == t_type;
    };
    if (t_is(kZVAnyTypeInfo))
        return (r_converted = ConvertAny(x_value));
    ZVStringRef t_string = nullptr;
    bool t_failed = false;
    if (t_is(kZVBooleanTypeInfo))
    {
        if (t_code == kZVValueTypeCodeBoolean)
            return r_converted = true;
        if (!StringForm(x_context, x_value, t_string, t_failed))
            return !t_failed;
        // Empty text becomes null for an optional boolean. For a required one it matches neither
        // word below, so r_converted stays false. "TRUE" and "true" both give kZVTrue, while "yes"
        // or "1" do not fit.
        if (ZVStringGetLength(t_string) == 0 && t_resolved.is_optional)
            Replace(x_value, ZVValueRetain(kZVNull)), r_converted = true;
        else if (ZVStringIsEqualToCString(t_string, "true", kZVStringOptionCaseless))
            Replace(x_value, ZVValueRetain(kZVTrue)), r_converted = true;
        else if (ZVStringIsEqualToCString(t_string, "false", kZVStringOptionCaseless))
            Replace(x_value, ZVValueRetain(kZVFalse)), r_converted = true;
        ZVValueRelease(t_string);
        return true;
    }
    if (t_is(kZVNumberTypeInfo))
    {
        if (t_code == kZVValueTypeCodeNumber)
            return r_converted = true;
        if (!StringForm(x_context, x_value, t_string, t_failed))
            return !t_failed;
        // Empty text is settled before parsing: null for an optional number, a misfit for a
        // required one.
        if (ZVStringGetLength(t_string) == 0)
        {
            if (t_resolved.is_optional)
                Replace(x_value, ZVValueRetain(kZVNull)), r_converted = true;
            ZVValueRelease(t_string);
            return true;
        }
        // Parsed as the script language reads numbers, octals as the context says.
        double t_real = 0;
        bool t_parsed = ZVTypeConvertStringToReal(t_string, t_real, x_context.GetConvertOctals());
        ZVValueRelease(t_string);
        // Text that is not a number is a misfit, not an error, unless the parser itself left an
        // error pending.
        if (!t_parsed)
            return !ZVErrorIsPending();
        ZVNumberRef t_number = nullptr;
        if (!ZVNumberCreateWithReal(t_real, t_number))
            return false;
        Replace(x_value, t_number);
        return r_converted = true;
    }
    if (t_is(kZVStringTypeInfo))
    {
        // A string is not passed through early as in the other branches, because StringForm just
        // adds a reference to it. Arrays and null become "" here, so they do fit a string
        // parameter.
        if (!StringForm(x_context, x_value, t_string, t_failed))
            return !t_failed;
        Replace(x_value, t_string);
        return r_converted = true;
    }
    if (t_is(kZVDataTypeInfo))
    {
        if (t_code == kZVValueTypeCodeData)
            return r_converted = true;
        if (!StringForm(x_context, x_value, t_string, t_failed))
            return !t_failed;
        char_t *t_chars = nullptr;
        uint32_t t_count = 0;
        ZVDataRef t_data = nullptr;
        // The bytes are those of the text in the native encoding, so the number 12 becomes the two
        // characters "1" and "2" and not a binary integer. Both temporaries are released before
        // the outcome is looked at.
        bool t_ok = ZVStringConvertToNative(t_string, t_chars, t_count) &&
                    ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_chars), t_count, t_data);
        ZVMemoryDeallocate(t_chars);
        ZVValueRelease(t_string);
        if (!t_ok)
            return false;
        Replace(x_value, t_data);
        return r_converted = true;
    }
    if (t_is(kZVArrayTypeInfo))
        return ConvertToArray(x_context, x_value, r_converted);
    if (t_is(kZVProperListTypeInfo))
    {
        if (t_code == kZVValueTypeCodeProperList)
            return r_converted = true;
        bool t_array = false;
        if (!ConvertToArray(x_context, x_value, t_array))
            return false;
        if (!t_array)
            return true;
        // Plain text also arrives here, since ConvertToArray has made it the empty array. Passing
        // "abc" for a list parameter therefore gives the empty list.
        if (ZVArrayIsEmpty(static_cast<ZVArrayRef>(x_value)))
        {
            Replace(x_value, ZVValueRetain(kZVEmptyProperList));
            return r_converted = true;
        }
        // Only a sequence, keys exactly 1 to N, is a list; its elements come in key order.
        ZVProperListRef t_list = nullptr;
        if (!ZVArrayConvertToProperList(static_cast<ZVArrayRef>(x_value), t_list))
            return false;
        // Keys 1 and 3, or a key that is not a number, yield no list; that is a misfit without an
        // error.
        if (t_list == nullptr)
            return true;
        Replace(x_value, t_list);
        return r_converted = true;
    }
    if (ZVTypeInfoIsRecord(t_type))
    {
        // A record already of this type passes as it is, before the array route, which a record
        // could not take because it has no string form.
        if (ZVValueGetTypeInfo(x_value) == p_type || ZVValueGetTypeInfo(x_value) == t_type)
            return r_converted = true;
        bool t_array = false;
        if (!ConvertToArray(x_context, x_value, t_array))
            return false;
        if (!t_array)
            return true;
        // Every field present (caselessly), no other key, and each value fitting its field's type.
        ZVArrayRef t_source = static_cast<ZVArrayRef>(x_value);
        uint32_t t_fields = ZVRecordTypeInfoGetFieldCount(t_type);
        // Equal counts together with every field being found below rule out extra keys. For the
        // fields x and y, an array with x, y and z stops here with 3 against 2, and one with x and
        // z passes here but stops at the missing y.
        if (ZVArrayGetCount(t_source) != t_fields)
            return true;
        ZVRecordRef t_record = nullptr;
        if (!ZVRecordCreateMutable(t_type, t_record))
            return false;
        for (uint32_t i = 0; i < t_fields; i++)
        {
            ZVNameRef t_name = ZVRecordTypeInfoGetFieldName(t_type, i);
            ZVValueRef t_field = nullptr;
            if (!ZVArrayFetchValue(t_source, false, t_name, t_field))
            {
                ZVValueRelease(t_record);
                return true;
            }
            // The field's value is converted through a separate reference, so the source array
            // keeps its element even when a later field does not fit.
            ZVValueRef t_converted = ZVValueRetain(t_field);
            bool t_fits = false;
            bool t_ok = ZVExtensionTryConvertFromScriptValue(x_context, ZVRecordTypeInfoGetFieldType(t_type, i),
                                                             t_converted, t_fits);
            if (t_ok && t_fits)
                t_ok = ZVRecordStoreValue(t_record, t_name, t_converted);
            ZVValueRelease(t_converted);
            if (!t_ok || !t_fits)
            {
                ZVValueRelease(t_record);
                // Returns true for a field that did not fit and false for an error, which passes
                // the distinction between misfit and failure on to the caller.
                return t_ok;
            }
        }
        ZVRecordRef t_result = nullptr;
        if (!ZVRecordCopyAndRelease(t_record, t_result))
            return false;
        Replace(x_value, t_result);
        return r_converted = true;
    }
    if (ZVTypeInfoIsForeign(t_type))
    {
        if (ZVValueGetTypeInfo(x_value) == p_type)
            return r_converted = true;
        const ZVForeignTypeDescriptor *t_descriptor = ZVForeignTypeInfoGetDescriptor(t_type);
        // A foreign type that bridges to nothing cannot be built from a script value, so it
        // accepts just a value already of that type.
        if (t_descriptor->bridge_type == nullptr || t_descriptor->bridge_type == kZVNullTypeInfo)
            return true;
        bool t_bridged = false;
        // Conversion takes two steps, first to the type the descriptor bridges to and then by
        // export to the foreign type. For a type bridging to numbers, the text "5" becomes the
        // number 5 and is then exported.
        if (!ZVExtensionTryConvertFromScriptValue(x_context, t_descriptor->bridge_type, x_value, t_bridged))
            return false;
        if (!t_bridged)
            return true;
        ZVForeignValueRef t_foreign = nullptr;
        if (!ZVForeignValueExport(t_type, x_value, t_foreign))
            return false;
        Replace(x_value, t_foreign);
        return r_converted = true;
    }
    // Handler, custom and other types have no script form; only a value of that very type passes.
    r_converted = ZVValueGetTypeInfo(x_value) == p_type;
    return true;
}

// The strict form for callers that need the value: a misfit, which the function above reports
// without an error, is thrown as one here.
bool ZVExtensionConvertFromScriptValue(ZVExecContext &x_context, ZVTypeInfoRef p_type, ZVValueRef &x_value)
{
    bool t_converted = false;
    if (!ZVExtensionTryConvertFromScriptValue(x_context, p_type, x_value, t_converted))
        return false;
    if (!t_converted)
        return ZVErrorThrowGenericWithMessage(ZVSTR("%{reason}"), "reason", ZVSTR("cannot convert value"), nullptr);
    return true;
}

// A module error keeps its domain and message even when it has no backtrace level.
uint32_t ZVExtensionCatchError(ZVExecContext &x_context)
{
    // Moves the pending module error onto the context as script errors. It returns kStatusError on
    // both paths, so a caller can return its result directly; with nothing to catch, the context's
    // status is left untouched.
    ZVErrorRef t_error = nullptr;
    if (!ZVErrorCatch(t_error) || t_error == nullptr)
        return kStatusError;
    ZVStringRef t_message = ZVErrorGetMessage(t_error);
    // The runtime reports an abort and exhausted recursion as ordinary errors with fixed reasons.
    // These are recognised by exact text and thrown first as the engine's own error codes, ahead
    // of the module details. The message is borrowed from t_error, so the error is released after
    // the last use.
    if (ZVStringIsEqualToCString(t_message, kZVScriptAbortedReason, kZVStringOptionExact))
        x_context.Throw(kZVExecErrorLoopAbortKey);
    else if (ZVStringIsEqualToCString(t_message, kZVScriptRecursionReason, kZVStringOptionExact))
        x_context.Throw(kZVExecErrorRecursionLimit);
    x_context.Throw(kExecErrorModuleDomain, ZVErrorGetDomain(t_error));
    x_context.Throw(kExecErrorModuleMessage, ZVErrorGetMessage(t_error));
    for (uint32_t i = 0; i < ZVErrorGetDepth(t_error); i++)
    {
        x_context.Throw(kExecErrorModuleFile, ZVErrorGetTargetAtLevel(t_error, i));
        x_context.ThrowWithNumber(kExecErrorModuleLine, ZVErrorGetRowAtLevel(t_error, i));
        x_context.ThrowWithNumber(kExecErrorModuleColumn, ZVErrorGetColumnAtLevel(t_error, i));
    }
    ZVValueRelease(t_error);
    x_context.SetStatus(kZVExecStatusError);
    return kStatusError;
}

bool ZVExtensionShouldStopRun()
{
    // The abort flag is looked at first, so the screen is asked only when no abort is recorded.
    // Running without a screen is allowed and then the flag alone decides.
    return ZVEngineGetAbort() || (g_engine.screen != nullptr && g_engine.screen->CheckAbortKey());
}

uint64_t ZVExtensionRecursionRoom()
{
    // With recursion checking off, the stack size in use takes the place of the configured limit.
    // At a limit of 1000 with 400 used the room is 600; with 1200 used it is 0, because the
    // unsigned subtraction would otherwise wrap to a huge number.
    uint64_t t_limit = g_engine.check_recursion ? g_engine.recursion_limit : ZVEngineGetStackSizeInUse();
    uint64_t t_used = ZVRecursionGetStackUsed();
    return t_used < t_limit ? t_limit - t_used : 0;
}

bool ZVExtensionInitialize()
{
    // The program starts the system layer and the runtime before the engine; a host that did not (a test
    // of the engine alone) gets them started here, on the first load at the latest.
    if (kZVSLibraryTypeInfo == nullptr && !ZVSInitialize())
        return false;
    if (!ZVScriptInitialize())
        return false;
    s_started = true;
    // These callbacks link the script runtime to the engine for loading libraries, stopping a run
    // and limiting recursion. They are set before the built-in libraries are registered, since
    // registering creates instances of them.
    ZVScriptSetLoadLibraryCallback(ZVExtensionResolveLibrary);
    ZVScriptSetAbortCallback(ZVExtensionShouldStopRun);
    ZVScriptSetRecursionLimitCallback(ZVExtensionRecursionRoom);
    return ZVScriptForEachBuiltinLibrary(RegisterBuiltin, nullptr);
}

// For callers that need the loader running but load nothing themselves; once s_started is set it
// does no further work.
bool ZVExtensionEnsureStarted()
{
    return s_started || ZVExtensionInitialize();
}

void ZVExtensionFinalize()
{
    while (s_entries != nullptr)
    {
        // The head moves on before the entry is freed, so the list does not contain an entry whose
        // references are being released. Entries go newest first, which frees an extension before
        // those registered earlier.
        Entry *t_entry = s_entries;
        s_entries = t_entry->next;
        FreeEntry(t_entry);
    }
    ZVScriptSetAbortCallback(nullptr);
    ZVScriptSetRecursionLimitCallback(nullptr);
    s_started = false;
}

// Puts the module at the front of the list. On failure the reason is left as the context's result
// and false is returned. Names are not compared with those already listed, so a second module of
// the same name hides the older one from lookups and is the first that ZVExtensionUnload finds.
bool ZVExtensionRegister(ZVExecContext &x_context, ZVScriptModuleRef p_module)
{
    if (!ZVScriptEnsureModuleIsUsable(p_module))
    {
        ResultFromError(x_context, "module is not usable");
        return false;
    }
    ZVScriptInstanceRef t_instance = nullptr;
    // Libraries get their one instance here, which answers every message sent to the extension.
    // Other modules are registered without one.
    if (ZVScriptIsModuleALibrary(p_module) && !ZVScriptCreateInstanceOfModule(p_module, t_instance))
    {
        ZVErrorReset();
        x_context.SetResultNativeString("could not instantiate module");
        return false;
    }
    Entry *t_entry = nullptr;
    if (!ZVMemoryNew(t_entry))
    {
        ZVScriptReleaseInstance(t_instance);
        ResultFromError(x_context, "out of memory");
        return false;
    }
    t_entry->name = ZVValueRetain(ZVScriptGetNameOfModule(p_module));
    // The entry takes its own reference to the module, so the caller keeps its own and must still
    // release it, as ZVExtensionLoadFromData does for everything it read.
    t_entry->module = ZVScriptRetainModule(p_module);
    t_entry->instance = t_instance;
    t_entry->next = s_entries;
    s_entries = t_entry;
    return true;
}

void ZVExtensionLoadFromData(ZVExecContext &x_context, ZVDataRef p_data, ZVStringRef p_resource_folder)
{
    // Permission is checked before the runtime is started and before any byte of the data is read.
    if (!ZVSecureModeCanLoadExtension())
    {
        x_context.SetResultNativeString("no permission to load module");
        return;
    }
    if (!s_started && !ZVExtensionInitialize())
    {
        ResultFromError(x_context, "failed to load module");
        return;
    }
    ZVScriptModuleRef *t_modules = nullptr;
    uint32_t t_count = 0;
    bool t_read = ZVScriptCreateModulesFromData(p_data, t_modules, t_count);
    if (!t_read || t_count == 0)
        ResultFromError(x_context, "failed to load module");
    else
    {
        // The first module is the extension and the others are its support modules, whose names
        // must begin with the first one's name and a dot. For a main module org.demo,
        // org.demo.util is accepted and org.demonstration is not. One bad name refuses the whole
        // load before anything is registered.
        ZVStringRef t_prefix = nullptr;
        bool t_prefixes = ZVStringFormat(t_prefix, "%@.", ZVScriptGetNameOfModule(t_modules[0]));
        for (uint32_t i = 1; t_prefixes && i < t_count; i++)
            t_prefixes = ZVStringBeginsWith(ZVNameGetString(ZVScriptGetNameOfModule(t_modules[i])), t_prefix,
                                            kZVStringOptionCaselessNormalised);
        ZVValueRelease(t_prefix);
        if (!t_prefixes)
        {
            // t_prefixes is also false when the prefix could not be built. A pending error tells
            // that case from a name that does not match, which raises no error and gets the
            // message below.
            if (ZVErrorIsPending())
                ResultFromError(x_context, "");
            else
            {
                ZVStringRef t_message = nullptr;
                if (ZVStringFormat(t_message, "failed to load modules: support modules' names did not begin with '%@'",
                                   ZVScriptGetNameOfModule(t_modules[0])))
                {
                    x_context.SetResult(t_message);
                    ZVValueRelease(t_message);
                }
            }
        }
        else if (ZVExtensionRegister(x_context, t_modules[0]) && p_resource_folder != nullptr)
        {
            ZVStringRef t_resolved = nullptr;
            if (ZVSystemResolvePath(p_resource_folder, t_resolved))
            {
                ZVValueRelease(s_entries->folder);
                s_entries->folder = t_resolved;
            }
        }
    }
    // Gives back the references from reading the data. A registered main module lives on through
    // the reference its entry took.
    for (uint32_t i = 0; i < t_count; i++)
        ZVScriptReleaseModule(t_modules[i]);
    ZVMemoryDeleteArray(t_modules);
}

void ZVExtensionLoadFromFile(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef p_resource_folder)
{
    // Cleared first so that, after a load that succeeds, no text from an earlier command can be
    // mistaken for a failure.
    x_context.ClearResult();
    ZVStringRef t_resolved = nullptr;
    if (!ZVSystemResolvePath(p_path, t_resolved))
    {
        x_context.SetResultNativeString("can't open file");
        return;
    }
    ZVDataRef t_data = nullptr;
    bool t_loaded = ZVSystemLoadBinaryFile(t_resolved, t_data);
    ZVValueRelease(t_resolved);
    if (!t_loaded)
    {
        // The failure is reported through the result, so the pending error is dropped. If the
        // context has already left its normal status, that state is kept and no result is written
        // over it.
        ZVErrorReset();
        if (x_context.GetStatus() == kZVExecStatusNormal)
            x_context.SetResultNativeString("can't open file");
        return;
    }
    ZVExtensionLoadFromData(x_context, t_data, p_resource_folder);
    ZVValueRelease(t_data);
}

void ZVExtensionUnload(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVNameRef t_name = nullptr;
    if (!ZVNameCreate(p_name, t_name))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // t_link points at the pointer leading to the current entry, either the head or some entry's
    // next field, so unlinking works the same for the first entry as for a later one. Names are
    // compared caselessly and the newest match is taken.
    Entry **t_link = &s_entries;
    while (*t_link != nullptr && !ZVNameIsEqualToCaseless((*t_link)->name, t_name))
        t_link = &(*t_link)->next;
    ZVValueRelease(t_name);
    if (*t_link == nullptr)
    {
        x_context.SetResultNativeString("module not loaded");
        return;
    }
    Entry *t_entry = *t_link;
    // The entry and its own instance hold the module; a dependant holds the instance (its link keeps the
    // shared instance), so either count above those means another module or a script still uses it.
    uint32_t t_expected = ZVScriptIsModuleALibrary(t_entry->module) ? 2 : 1;
    bool t_instance_shared = t_entry->instance != nullptr &&
                             ZVScriptGetObjectRetainCount(reinterpret_cast<ZVScriptObjectRef>(t_entry->instance)) != 1;
    if (ZVScriptGetModuleRetainCount(t_entry->module) != t_expected || t_instance_shared)
    {
        x_context.SetResultNativeString("module in use");
        return;
    }
    *t_link = t_entry->next;
    FreeEntry(t_entry);
}

// Names in list order, newest first. r_list is set from the finished list, and a failure while
// filling it releases the partial list.
bool ZVExtensionListLoaded(ZVProperListRef &r_list)
{
    ZVProperListRef t_list = nullptr;
    if (!ZVProperListCreateMutable(t_list))
        return false;
    for (Entry *t_entry = s_entries; t_entry != nullptr; t_entry = t_entry->next)
        if (!ZVProperListPushElementOntoBack(t_list, t_entry->name))
        {
            ZVValueRelease(t_list);
            return false;
        }
    return ZVProperListCopyAndRelease(t_list, r_list);
}

void ZVExtensionGetLoadedExtensions(ZVExecContext &, void *, ZVStringRef &r_value)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateMutable(0, t_text))
        return;
    // One name per line, newest first. The line break goes before each name but the first, so the
    // text neither starts nor ends with an empty line, and with nothing loaded it is empty.
    for (Entry *t_entry = s_entries; t_entry != nullptr; t_entry = t_entry->next)
        ZVStringAppendFormat(t_text, t_entry == s_entries ? "%@" : "\n%@", t_entry->name);
    ZVStringCopyAndRelease(t_text, r_value);
}

// Installed as the runtime's callback for loading libraries. A mapping registered for this module
// takes precedence over one for the bare library name: module m asking for lib tries "m/lib"
// first, then "lib", and without either the name is loaded as given.
bool ZVExtensionResolveLibrary(ZVScriptModuleRef p_module, ZVStringRef p_name, ZVCustomValueRef &r_library)
{
    ZVStringRef t_key = nullptr;
    if (!ZVStringFormat(t_key, "%@/%@", ZVScriptGetNameOfModule(p_module), p_name))
        return false;
    ZVStringRef t_mapped = nullptr;
    ZVStringRef t_path = nullptr;
    // The lookup only tells whether a mapping exists; the mapped text is released unused and the
    // load gets the key with "./" in front, such as "./m/lib".
    if (g_zv_library_mapping_services->get_library_mapping(t_key, t_mapped))
        ZVStringFormat(t_path, "./%@", t_key);
    else if (g_zv_library_mapping_services->get_library_mapping(p_name, t_mapped))
        ZVStringFormat(t_path, "./%@", p_name);
    else
        t_path = static_cast<ZVStringRef>(ZVValueRetain(p_name));
    ZVValueRelease(t_mapped);
    ZVValueRelease(t_key);
    // The path is null when formatting it failed, so there is nothing to load.
    if (t_path == nullptr)
        return false;
    r_library = ZVU_library_load(t_path);
    ZVValueRelease(t_path);
    return r_library != nullptr;
}

// Calls the handler in four steps: convert the arguments, run the handler, write the out and inout
// values back, set the result. t_ok carries a failure past the remaining steps to the shared
// cleanup at the end, so a new step should clear t_ok and not return early.
uint32_t ZVExtensionHandleMessage(ZVNameRef p_message, ZVParameter *p_parameters)
{
    Entry *t_entry = FindHandler(p_message);
    if (t_entry == nullptr)
        return kStatusNotHandled;
    ZVExecContext *t_context = ZVExecGetCallingContext();
    if (t_context == nullptr)
        return kStatusNotHandled;
    ZVExecContext &x_context = *t_context;
    ZVTypeInfoRef t_signature = nullptr;
    ZVScriptQueryHandlerSignatureOfModule(t_entry->module, p_message, t_signature);
    uint32_t t_count = ZVHandlerTypeInfoGetParameterCount(t_signature);
    ZVValueRef *t_arguments = nullptr;
    // One slot more than needed keeps the size above zero for a handler without parameters. The
    // cleanup releases all t_count slots, filled or not, so the slots have to start out null.
    if (!ZVMemoryNewArray(t_count + 1, t_arguments))
        return kStatusError;
    bool t_ok = true;
    ZVParameter *t_parameter = p_parameters;
    for (uint32_t i = 0; t_ok && i < t_count; i++, t_parameter = t_parameter->GetNext())
    {
        // Leaving by break skips the loop's step, which would otherwise call GetNext on the null
        // parameter.
        if (t_parameter == nullptr)
        {
            x_context.Throw(kExecErrorTooFewParameters);
            t_ok = false;
            break;
        }
        // An out parameter has no incoming value, so the argument is not evaluated and its slot
        // stays empty for the handler to fill. It still uses up one of the script's parameters.
        if (ZVHandlerTypeInfoGetParameterMode(t_signature, i) == kZVHandlerTypeFieldModeOut)
            continue;
        ZVValueRef t_value = nullptr;
        if (!t_parameter->CopyValue(x_context, t_value) ||
            !ZVExtensionConvertFromScriptValue(x_context, ZVHandlerTypeInfoGetParameterType(t_signature, i), t_value))
        {
            ZVValueRelease(t_value);
            // The engine's own error code replaces the conversion error, which would otherwise
            // stay pending and be caught again at the end.
            ZVErrorReset();
            x_context.Throw(kExecErrorParameterNotConvertible);
            t_ok = false;
            break;
        }
        t_arguments[i] = t_value;
    }
    // After the loop t_parameter is the first argument beyond the signature. A handler with two
    // parameters called with three stops here, before it runs.
    if (t_ok && t_parameter != nullptr)
    {
        x_context.Throw(kExecErrorTooManyParameters);
        t_ok = false;
    }
    ZVValueRef t_result = nullptr;
    uint32_t t_status = kStatusHandled;
    if (t_ok && ZVScriptCallHandlerOfInstanceByName(t_entry->instance, p_message, t_arguments, t_count, t_result))
    {
        // The second walk starts again from the first parameter to pair each slot with its
        // argument. The checks above have shown that both have the same length, so no null test is
        // needed.
        t_parameter = p_parameters;
        for (uint32_t i = 0; t_ok && i < t_count; i++, t_parameter = t_parameter->GetNext())
        {
            if (ZVHandlerTypeInfoGetParameterMode(t_signature, i) == kZVHandlerTypeFieldModeIn)
                continue;
            t_ok = ZVExtensionConvertToScriptValue(x_context, t_arguments[i]);
            if (!t_ok)
                break;
            // A variable or an element of one takes the value; any other argument only holds it.
            ZVValueRef t_value = t_arguments[i] != nullptr ? t_arguments[i] : kZVNull;
            ZVContainer t_container;
            if (t_parameter->EvalContainer(x_context, t_container))
                t_ok = t_container.SetValue(x_context, t_value, kZVVariableModeReplace);
            else
                t_parameter->SetValueRefForContext(x_context, t_value);
        }
        // The result is set after the out values are stored, and only if all of them were. A
        // handler without a result value gives the script null.
        if (t_ok && ZVExtensionConvertToScriptValue(x_context, t_result))
            x_context.SetResult(t_result != nullptr ? t_result : kZVNull);
        else
            t_ok = false;
    }
    else if (t_ok)
        t_ok = false;
    if (!t_ok)
    {
        // A context already in error has its script errors, from the parameter checks or from
        // storing a value. Only a module error that is still pending is translated here.
        ZVExecStatus t_now = x_context.GetStatus();
        if (t_now != kZVExecStatusError && ZVErrorIsPending())
            ZVExtensionCatchError(x_context);
        t_status = kStatusError;
    }
    ZVValueRelease(t_result);
    for (uint32_t i = 0; i < t_count; i++)
        ZVValueRelease(t_arguments[i]);
    ZVMemoryDeleteArray(t_arguments);
    return t_status;
}

namespace
{

bool GetCurrentResourcePath(ZVStringRef &r_path)
{
    // Matches the running module by identity, not by name. A registered module without a folder
    // gives the empty string and true, while a module with no entry gives false, so callers can
    // tell the two apart.
    ZVScriptModuleRef t_module = ZVScriptGetCurrentModule();
    for (Entry *t_entry = s_entries; t_entry != nullptr; t_entry = t_entry->next)
        if (t_entry->module == t_module)
        {
            r_path = ZVValueRetain(t_entry->folder != nullptr ? t_entry->folder : ZVSTR(""));
            return true;
        }
    return false;
}

// The script description property: the whole description (private handlers and names too), as script
// values.
bool DescribeObjectScript(ZVObject *p_object, ZVValueRef &r_description)
{
    // The conversion may swap the array for a new one and releases the old one itself, so after it
    // t_value and not t_array holds the reference to release or hand over.
    ZVArrayRef t_array = nullptr;
    if (!ZVEngineDescribeObjectScript(p_object, true, t_array))
        return false;
    ZVValueRef t_value = t_array;
    ZVExecContext t_context(p_object, nullptr, nullptr);
    if (!ZVExtensionConvertToScriptValue(t_context, t_value))
    {
        ZVValueRelease(t_value);
        return false;
    }
    r_description = t_value;
    return true;
}

// A native layer places its view through the screen, which holds views only when it has windows.
ZVExtensionServices MakeServices()
{
    // Starts from the defaults, so a service not replaced here keeps its default behaviour. A new
    // member of ZVExtensionServices works without a change here unless the loader has to supply
    // it.
    ZVExtensionServices t_services = g_zv_extension_services.GetDefaults();
    t_services.native_layer_create = ZVWindowedNativeLayerCreate;
    t_services.describe_object_script = DescribeObjectScript;
    t_services.initialize = ZVExtensionInitialize;
    t_services.get_current_resource_path = GetCurrentResourcePath;
    t_services.handle_message = ZVExtensionHandleMessage;
    t_services.finalize = ZVExtensionFinalize;
    return t_services;
}

// Building the table changes nothing by itself; the engine uses these functions once
// ZVExtensionInstallSeams has installed it.
const ZVExtensionServices s_services = MakeServices();

} // namespace

// Has to run before the engine needs extensions, since until then its extension services are not
// the ones from this loader. It does not start the loader: that happens through the installed
// initialize service or on the first load.
void ZVExtensionInstallSeams()
{
    g_zv_extension_services.Install(s_services);
    ZVLibraryMappingInstallSeam();
}
