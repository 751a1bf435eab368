// Strings and characters of the standard modules.
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "modules/standard/standard.h"

namespace
{

// Hands an owned string to a result slot, releasing what the slot held and adding no retain. The
// functions below build the new string completely before calling it, which matters for the put
// functions, where the slot's old string is also a source of the new one. If a step fails they
// return without calling it, so the slot keeps its previous value.
void Deliver(ZVStringRef p_string, ZVStringRef &r_result)
{
    ZVValueRelease(r_result);
    r_result = p_string;
}

} // namespace

void ZVStringEvalConcatenate(ZVStringRef p_left, ZVStringRef p_right, ZVStringRef &r_result)
{
    ZVStringRef t_string = nullptr;
    if (ZVStringCreateWithStrings(p_left, p_right, t_string))
        Deliver(t_string, r_result);
}

void ZVStringEvalConcatenateWithSpace(ZVStringRef p_left, ZVStringRef p_right, ZVStringRef &r_result)
{
    ZVStringRef t_string = nullptr;
    if (ZVStringCreateWithStringsAndSeparator(u' ', p_left, p_right, t_string))
        Deliver(t_string, r_result);
}

void ZVStringExecPutStringBefore(ZVStringRef p_value, ZVStringRef &x_target)
{
    ZVStringRef t_string = nullptr;
    // A target that is null or holds something other than a string counts as empty text. The
    // literal is only read here, so it needs no retain.
    ZVStringRef t_target = x_target != nullptr && ZVValueGetTypeCode(x_target) == kZVValueTypeCodeString ? x_target : ZVSTR("");
    if (ZVStringCreateWithStrings(p_value, t_target, t_string))
        Deliver(t_string, x_target);
}

void ZVStringExecPutStringAfter(ZVStringRef p_value, ZVStringRef &x_target)
{
    ZVStringRef t_target = x_target != nullptr && ZVValueGetTypeCode(x_target) == kZVValueTypeCodeString ? x_target : ZVSTR("");
    // A changeable string no one else holds grows in place; any other target is copied once into a
    // changeable string, so that a run of appends to one variable is linear in the text it builds.
    if (t_target == x_target && t_target != p_value && ZVStringIsMutable(t_target) &&
        ZVValueGetRetainCount(t_target) == 1)
    {
        ZVStringAppend(t_target, p_value);
        return;
    }
    ZVStringRef t_string = nullptr;
    if (!ZVStringMutableCopy(t_target, t_string))
        return;
    // The copy is delivered while still changeable, so the next append to the same variable can
    // grow it in place. If the append fails, the copy is dropped and the target keeps its text.
    if (!ZVStringAppend(t_string, p_value))
    {
        ZVValueRelease(t_string);
        return;
    }
    Deliver(t_string, x_target);
}

void ZVStringEvalLowercaseOf(ZVStringRef p_string, ZVStringRef &r_result)
{
    ZVStringRef t_copy = nullptr;
    if (!ZVStringMutableCopy(p_string, t_copy))
        return;
    ZVStringRef t_result = nullptr;
    // The case change needs a changeable string, so it works on a copy and leaves p_string as it
    // was. ZVStringCopyAndRelease uses up the copy on success; the release below is reached only
    // when one of the two steps failed.
    if (ZVStringLowercase(t_copy, nullptr) && ZVStringCopyAndRelease(t_copy, t_result))
        return Deliver(t_result, r_result);
    ZVValueRelease(t_copy);
}

void ZVStringEvalUppercaseOf(ZVStringRef p_string, ZVStringRef &r_result)
{
    ZVStringRef t_copy = nullptr;
    if (!ZVStringMutableCopy(p_string, t_copy))
        return;
    ZVStringRef t_result = nullptr;
    if (ZVStringUppercase(t_copy, nullptr) && ZVStringCopyAndRelease(t_copy, t_result))
        return Deliver(t_result, r_result);
    ZVValueRelease(t_copy);
}

void ZVStringEvalIsEqualTo(ZVStringRef p_left, ZVStringRef p_right, bool &r_result)
{
    r_result = ZVStringIsEqualTo(p_left, p_right, kZVStringOptionExact);
}

void ZVStringEvalIsLessThan(ZVStringRef p_left, ZVStringRef p_right, bool &r_result)
{
    r_result = ZVStringCompareTo(p_left, p_right, kZVStringOptionExact) < 0;
}

void ZVStringEvalEmpty(ZVStringRef &r_result)
{
    Deliver(ZVValueRetain(ZVSTR("")), r_result);
}

// A code point is at most 0x10FFFF; anything above has no UTF-16 form and is refused.
void ZVStringEvalCharWithCode(uint32_t p_code, ZVStringRef &r_result)
{
    if (p_code > 0x10FFFF)
    {
        ZVErrorThrowGeneric(ZVSTR("code out of range"));
        return;
    }
    unichar_t t_units[2];
    uint32_t t_count = 1;
    if (p_code < 0x10000)
        t_units[0] = unichar_t(p_code);
    else
    {
        // Subtracting 0x10000 leaves 20 bits, split ten and ten over a surrogate pair. For 0x1F600
        // the rest is 0xF600: the high part 0x3D gives 0xD83D and the low part 0x200 gives 0xDE00.
        t_units[0] = unichar_t(0xD800 + ((p_code - 0x10000) >> 10));
        t_units[1] = unichar_t(0xDC00 + ((p_code - 0x10000) & 0x3FF));
        t_count = 2;
    }
    ZVStringRef t_string = nullptr;
    if (ZVStringCreateWithChars(t_units, t_count, t_string))
        Deliver(t_string, r_result);
}

void ZVStringEvalCodeOfChar(ZVStringRef p_string, uint32_t &r_code)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    if (t_length == 1)
    {
        r_code = ZVStringGetCharAtIndex(p_string, 0);
        return;
    }
    if (t_length == 2)
    {
        unichar_t t_high = ZVStringGetCharAtIndex(p_string, 0);
        unichar_t t_low = ZVStringGetCharAtIndex(p_string, 1);
        // Two units count as one code only as a high surrogate followed by a low one. Other pairs,
        // empty strings and longer strings fall through to the error and leave r_code unchanged.
        if (t_high >= 0xD800 && t_high <= 0xDBFF && t_low >= 0xDC00 && t_low <= 0xDFFF)
        {
            // Reverses the split in ZVStringEvalCharWithCode: 0xD83D and 0xDE00 give 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            r_code = 0x10000 + ((uint32_t(t_high) - 0xD800) << 10) + (uint32_t(t_low) - 0xDC00);
            return;
        }
    }
    ZVErrorThrowGeneric(ZVSTR("not a single code character"));
}
