// The array, type and type-convert modules: arrays keyed caselessly by names, type tests, and strings split
// into or joined from lists. Every change to an array is made on a copy that then replaces the target.
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "modules/standard/standard.h"

namespace
{

// Hands the caller's reference over to r_result and releases what was there. Borrowed values, such
// as those from ZVArrayIterate, must be retained by the caller first. T is deduced from both
// arguments, so they must have the same static type.
template <typename T> void Deliver(T p_value, T &r_result)
{
    ZVValueRelease(r_result);
    r_result = p_value;
}

// Gives an unset reference the form of an explicit nothing value; the result is borrowed, not
// retained.
ZVValueRef OrNull(ZVValueRef p_value)
{
    return p_value != nullptr ? p_value : kZVNull;
}

// Keys or values, in the array's own order.
void Gather(ZVArrayRef p_array, bool p_keys, ZVProperListRef &r_list)
{
    ZVProperListRef t_list = nullptr;
    if (!ZVProperListCreateMutable(t_list))
        return;
    uint32_t t_position = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_value = nullptr;
    // A failed push stops the loop through t_ok, so a partly filled list is released at the end
    // and r_list keeps its old value.
    bool t_ok = true;
    while (t_ok && ZVArrayIterate(p_array, t_position, t_key, t_value))
        t_ok = ZVProperListPushElementOntoBack(t_list, p_keys ? ZVValueRef(ZVNameGetString(t_key)) : t_value);
    ZVProperListRef t_result = nullptr;
    if (t_ok && ZVProperListCopyAndRelease(t_list, t_result))
        return Deliver(t_result, r_list);
    if (!t_ok)
        ZVValueRelease(t_list);
}

// The change is made on the target itself when it is a changeable array no one else holds (the interpreter
// hands a uniquely held inout array over), else on a changeable copy that then replaces it and stays
// changeable: a run of stores into one variable is linear in the array it builds.
bool Change(ZVArrayRef &x_target, ZVNameRef p_key, ZVValueRef p_value)
{
    // Both tests are needed: writing in place with a second holder would change that holder's
    // array too, and an immutable array can't be written at all. A null p_value selects removal,
    // so a caller that wants to store nothing has to pass kZVNull.
    if (ZVArrayIsMutable(x_target) && ZVValueGetRetainCount(x_target) == 1)
        return p_value != nullptr ? ZVArrayStoreValue(x_target, false, p_key, p_value)
                                  : ZVArrayRemoveValue(x_target, false, p_key);
    ZVArrayRef t_copy = nullptr;
    if (!ZVArrayMutableCopy(x_target, t_copy))
        return false;
    bool t_ok = p_value != nullptr ? ZVArrayStoreValue(t_copy, false, p_key, p_value)
                                   : ZVArrayRemoveValue(t_copy, false, p_key);
    if (t_ok)
    {
        // The target is replaced after the change has succeeded; on failure the copy is dropped
        // and x_target still refers to the old array.
        Deliver(t_copy, x_target);
        return true;
    }
    ZVValueRelease(t_copy);
    return false;
}

// Matches the exact type code, and a null reference matches none, so the type tests built on it
// give false for an unset value.
bool TypeIs(ZVValueRef p_value, ZVValueTypeCode p_code)
{
    return p_value != nullptr && ZVValueGetTypeCode(p_value) == p_code;
}

} // namespace

void ZVArrayEvalKeysOf(ZVArrayRef p_array, ZVProperListRef &r_list)
{
    Gather(p_array, true, r_list);
}

void ZVArrayEvalElementsOf(ZVArrayRef p_array, ZVProperListRef &r_list)
{
    Gather(p_array, false, r_list);
}

void ZVArrayEvalNumberOfElementsIn(ZVArrayRef p_array, uint32_t &r_count)
{
    r_count = ZVArrayGetCount(p_array);
}

void ZVArrayEvalIsAmongTheElementsOf(ZVValueRef p_needle, ZVArrayRef p_array, bool &r_result)
{
    // Set first because the loop reads it as its stop condition: the scan ends at the first equal
    // element, and an empty array gives false.
    r_result = false;
    uint32_t t_position = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_value = nullptr;
    // A null needle is compared as kZVNull, so searching for nothing finds an element that was
    // stored as nothing.
    while (!r_result && ZVArrayIterate(p_array, t_position, t_key, t_value))
        r_result = ZVValueIsEqualTo(OrNull(p_needle), t_value);
}

void ZVArrayEvalIsAmongTheKeysOfCaseless(ZVStringRef p_key, bool p_is_not, ZVArrayRef p_array, bool &r_result)
{
    // Keys are looked up as names, so the string is first turned into one. If that fails the
    // handler returns with r_result untouched.
    ZVNameRef t_key = nullptr;
    if (!ZVNameCreate(p_key, t_key))
        return;
    ZVValueRef t_ignored = nullptr;
    // Presence is the fetch's own return value; the value fetched is ignored and not released, as
    // it still belongs to the array. For a key that exists, p_is_not turns true into false.
    r_result = ZVArrayFetchValue(p_array, false, t_key, t_ignored) != p_is_not;
    ZVValueRelease(t_key);
}

void ZVArrayFetchElementOfCaseless(ZVStringRef p_key, ZVArrayRef p_array, ZVValueRef &r_value)
{
    ZVNameRef t_key = nullptr;
    if (!ZVNameCreate(p_key, t_key))
        return;
    ZVValueRef t_value = nullptr;
    if (ZVArrayFetchValue(p_array, false, t_key, t_value))
        Deliver(ZVValueRetain(t_value), r_value);
    else
        ZVErrorThrowGeneric(ZVSTR("array key does not exist"));
    // Reached whether the key was found or not, so the name made above is released after a
    // missing-key error too.
    ZVValueRelease(t_key);
}

void ZVArrayStoreElementOfCaseless(ZVValueRef p_value, ZVStringRef p_key, ZVArrayRef &x_target)
{
    ZVNameRef t_key = nullptr;
    if (!ZVNameCreate(p_key, t_key))
        return;
    // OrNull matters here: a null reference passed straight through would make Change remove the
    // key instead of storing nothing under it.
    Change(x_target, t_key, OrNull(p_value));
    ZVValueRelease(t_key);
}

void ZVArrayDeleteElementOfCaseless(ZVStringRef p_key, ZVArrayRef &x_target)
{
    ZVNameRef t_key = nullptr;
    if (!ZVNameCreate(p_key, t_key))
        return;
    // The null value is how Change is told to remove the key.
    Change(x_target, t_key, nullptr);
    ZVValueRelease(t_key);
}

void ZVArrayEvalEmpty(ZVArrayRef &r_array)
{
    Deliver(ZVValueRetain(kZVEmptyArray), r_array);
}

// One step of a for-each loop. ZVArrayIterate keeps its place in x_position, so the caller must
// start it at 0 and leave it alone between steps. At the end r_element keeps the last element
// delivered.
bool ZVArrayRepeatForEachElement(uint32_t &x_position, ZVValueRef &r_element, ZVArrayRef p_array)
{
    ZVNameRef t_key = nullptr;
    ZVValueRef t_value = nullptr;
    if (!ZVArrayIterate(p_array, x_position, t_key, t_value))
        return false;
    Deliver(ZVValueRetain(t_value), r_element);
    return true;
}

bool ZVArrayRepeatForEachKey(uint32_t &x_position, ZVStringRef &r_key, ZVArrayRef p_array)
{
    ZVNameRef t_key = nullptr;
    ZVValueRef t_value = nullptr;
    if (!ZVArrayIterate(p_array, x_position, t_key, t_value))
        return false;
    // The loop variable receives the key's string rather than the name itself, retained because
    // the string belongs to the name.
    Deliver(ZVValueRetain(ZVNameGetString(t_key)), r_key);
    return true;
}

// Empty strings, names, data, arrays and lists are empty; nothing is not.
void ZVTypeEvalIsEmpty(ZVValueRef p_value, bool &r_result)
{
    // A null reference is treated as the null type code and so reaches the default case, which
    // also covers numbers and booleans.
    switch (p_value != nullptr ? ZVValueGetTypeCode(p_value) : kZVValueTypeCodeNull)
    {
    case kZVValueTypeCodeString:
        r_result = ZVStringGetLength(static_cast<ZVStringRef>(p_value)) == 0;
        break;
    case kZVValueTypeCodeName:
        r_result = ZVNameIsEmpty(static_cast<ZVNameRef>(p_value));
        break;
    case kZVValueTypeCodeData:
        r_result = ZVDataIsEmpty(static_cast<ZVDataRef>(p_value));
        break;
    case kZVValueTypeCodeArray:
        r_result = ZVArrayIsEmpty(static_cast<ZVArrayRef>(p_value));
        break;
    case kZVValueTypeCodeProperList:
        r_result = ZVProperListIsEmpty(static_cast<ZVProperListRef>(p_value));
        break;
    default:
        r_result = false;
        break;
    }
}

void ZVTypeEvalIsNotEmpty(ZVValueRef p_value, bool &r_result)
{
    // Plain negation of the test above, so nothing, numbers and booleans count as not empty.
    ZVTypeEvalIsEmpty(p_value, r_result);
    r_result = !r_result;
}

void ZVTypeEvalIsNotDefined(ZVValueRef p_value, bool &r_result)
{
    // Built on the test in builtin_support.cpp, so both forms agree on what counts as undefined: a
    // null reference or kZVNull.
    ZVTypeEvalIsDefined(p_value, r_result);
    r_result = !r_result;
}

void ZVTypeEvalIsABoolean(ZVValueRef p_value, bool &r_result)
{
    r_result = TypeIs(p_value, kZVValueTypeCodeBoolean);
}

void ZVTypeEvalIsANumber(ZVValueRef p_value, bool &r_result)
{
    r_result = TypeIs(p_value, kZVValueTypeCodeNumber);
}

void ZVTypeEvalIsAString(ZVValueRef p_value, bool &r_result)
{
    r_result = TypeIs(p_value, kZVValueTypeCodeString);
}

void ZVTypeEvalIsAData(ZVValueRef p_value, bool &r_result)
{
    r_result = TypeIs(p_value, kZVValueTypeCodeData);
}

void ZVTypeEvalIsAnArray(ZVValueRef p_value, bool &r_result)
{
    r_result = TypeIs(p_value, kZVValueTypeCodeArray);
}

void ZVTypeEvalIsAList(ZVValueRef p_value, bool &r_result)
{
    r_result = TypeIs(p_value, kZVValueTypeCodeProperList);
}

// Nothing equals an operand exactly when that operand is not defined.
void ZVNothingEvalIsNothingEqualTo(bool p_defined, bool &r_result)
{
    // The operand itself isn't passed, just whether it is defined, so these handlers need no value
    // comparison.
    r_result = !p_defined;
}

void ZVNothingEvalIsEqualToNothing(bool p_defined, bool &r_result)
{
    r_result = !p_defined;
}

void ZVNothingEvalIsNothingNotEqualTo(bool p_defined, bool &r_result)
{
    r_result = p_defined;
}

void ZVNothingEvalIsNotEqualToNothing(bool p_defined, bool &r_result)
{
    r_result = p_defined;
}

void ZVNothingEvalIsNothingEqualToNothing(bool &r_result)
{
    r_result = true;
}

void ZVNothingEvalIsNothingNotEqualToNothing(bool &r_result)
{
    r_result = false;
}

void ZVTypeConvertExecSplitStringByDelimiter(ZVStringRef p_string, ZVStringRef p_delimiter, ZVProperListRef &r_list)
{
    ZVProperListRef t_list = nullptr;
    // The delimiter is matched exactly, so a letter used as delimiter doesn't split at its other
    // case. If the split fails, r_list is left as it was.
    if (ZVStringSplitByDelimiter(p_string, p_delimiter, kZVStringOptionExact, t_list))
        Deliver(t_list, r_list);
}

void ZVTypeConvertExecCombineListWithDelimiter(ZVProperListRef p_list, ZVStringRef p_delimiter, ZVStringRef &r_string)
{
    // Checked before the loop because the elements are cast to strings without a further test. One
    // element of another type refuses the list as a whole, and nothing is delivered.
    if (!ZVProperListIsListOfType(p_list, kZVValueTypeCodeString))
    {
        ZVErrorThrowGeneric(ZVSTR("cannot combine list with non-string elements"));
        return;
    }
    ZVStringRef t_string = nullptr;
    if (!ZVStringCreateMutable(0, t_string))
        return;
    bool t_ok = true;
    // The delimiter goes in front of each element but the first, so n elements get n - 1
    // delimiters: a, b and c joined with "-" give "a-b-c".
    for (uint32_t i = 0; t_ok && i < ZVProperListGetLength(p_list); i++)
        t_ok = (i == 0 || ZVStringAppend(t_string, p_delimiter)) &&
               ZVStringAppend(t_string, static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(p_list, i)));
    ZVStringRef t_result = nullptr;
    if (t_ok && ZVStringCopyAndRelease(t_string, t_result))
        return Deliver(t_result, r_string);
    if (!t_ok)
        ZVValueRelease(t_string);
}
