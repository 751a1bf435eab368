// String lists: elements turned into text and joined with a delimiter, kept as one mutable string.
#include "foundation/list.h"

#include "foundation/list_private.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

ZVListRef kZVEmptyList = nullptr;

static inline ZVStringRef ZVListRetainString(ZVStringRef p_string)
{
    return static_cast<ZVStringRef>(ZVValueRetain(static_cast<ZVValueRef>(p_string)));
}

// The joined text, or the empty string while nothing has been appended.
static inline ZVStringRef ZVListGetText(ZVListRef p_list)
{
    return p_list->text != nullptr ? p_list->text : kZVEmptyString;
}

// The record takes its own reference to the delimiter, so the caller keeps its own. The text must
// start out null, which is what marks an empty list.
static bool ZVListCreateRecord(uint32_t p_flags, ZVStringRef p_delimiter, ZVListRef &r_list)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeList, sizeof(__ZVList), t_value))
        return false;
    ZVListRef t_list = static_cast<ZVListRef>(t_value);
    t_list->flags |= p_flags;
    t_list->delimiter = ZVListRetainString(p_delimiter);
    r_list = t_list;
    return true;
}

bool ZVListCreateMutable(char_t p_delimiter, ZVListRef &r_list)
{
    ZVStringRef t_delimiter;
    if (!ZVStringCreateWithNativeChars(&p_delimiter, 1, t_delimiter))
        return false;
    bool t_success = ZVListCreateRecord(kZVListFlagMutable, t_delimiter, r_list);
    // The record holds its own reference by now, or was never made, so this one goes either way.
    ZVValueRelease(t_delimiter);
    return t_success;
}

bool ZVListCreateMutable(ZVStringRef p_delimiter, ZVListRef &r_list)
{
    return ZVListCreateRecord(kZVListFlagMutable, p_delimiter, r_list);
}

bool ZVListIsMutable(ZVListRef p_list)
{
    return (p_list->flags & kZVListFlagMutable) != 0;
}

bool ZVListIsEmpty(ZVListRef p_list)
{
    return p_list->text == nullptr;
}

// Appends one element: the delimiter (before all but the first), then what the writer adds. A failure takes
// the text back to where it was, so a list never ends in a dangling delimiter.
template <typename Writer> static bool ZVListAppendElement(ZVListRef p_list, Writer p_write)
{
    if (!ZVListIsMutable(p_list))
        return false;
    bool t_first = p_list->text == nullptr;
    if (t_first && !ZVStringCreateMutable(0, p_list->text))
        return false;
    // The length before the delimiter goes in. With "a,b" the mark is 3; if the delimiter is added
    // and the writer then fails, everything from 3 on is removed and "a,b" is left.
    uint32_t t_mark = ZVStringGetLength(p_list->text);
    if ((t_first || ZVStringAppend(p_list->text, p_list->delimiter)) && p_write(p_list->text))
        return true;
    if (t_first)
    {
        // The text goes back to null, not to an empty string, because ZVListIsEmpty tests for null
        // and the next append must again count as the first.
        ZVValueRelease(p_list->text);
        p_list->text = nullptr;
    }
    else
        ZVStringRemove(p_list->text, ZVRangeMake(t_mark, UINT32_MAX));
    return false;
}

// The text that stands for a value in a list, retained.
static bool ZVListCopyElementText(ZVValueRef p_value, ZVStringRef &r_text)
{
    if (p_value == kZVTrue)
    {
        r_text = ZVListRetainString(kZVTrueString);
        return true;
    }
    if (p_value == kZVFalse)
    {
        r_text = ZVListRetainString(kZVFalseString);
        return true;
    }
    // Null is given its type code here instead of being asked for it, and ends in the default case
    // with the "%@" form.
    switch (p_value == nullptr ? kZVValueTypeCodeNull : ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeString:
        r_text = ZVListRetainString(static_cast<ZVStringRef>(p_value));
        return true;
    case kZVValueTypeCodeName:
        r_text = ZVListRetainString(ZVNameGetString(static_cast<ZVNameRef>(p_value)));
        return true;
    case kZVValueTypeCodeList:
        // An immutable copy, since the list may be the one being appended to.
        return ZVListCopyAsString(static_cast<ZVListRef>(p_value), r_text);
    default:
        return ZVStringFormat(r_text, "%@", p_value);
    }
}

// The value becomes text before the list is touched, so a failed conversion changes nothing. A
// list "a,b" appended to itself is copied first and gives "a,b,a,b".
bool ZVListAppend(ZVListRef p_list, ZVValueRef p_value)
{
    if (!ZVListIsMutable(p_list))
        return false;
    ZVStringRef t_text;
    if (!ZVListCopyElementText(p_value, t_text))
        return false;
    bool t_success = ZVListAppendElement(p_list, [&](ZVStringRef x_text) { return ZVStringAppend(x_text, t_text); });
    ZVValueRelease(t_text);
    return t_success;
}

// Writes straight into the joined text. A count of zero still adds an element: "a", "" and "b"
// joined with "," give "a,,b".
bool ZVListAppendNativeChars(ZVListRef p_list, const char_t *p_chars, uint32_t p_count)
{
    return ZVListAppendElement(p_list,
                               [&](ZVStringRef x_text) { return ZVStringAppendNativeChars(x_text, p_chars, p_count); });
}

bool ZVListAppendSubstring(ZVListRef p_list, ZVStringRef p_string, ZVRange p_range)
{
    if (!ZVListIsMutable(p_list))
        return false;
    // The string may be the list's own text, which the delimiter is about to extend.
    ZVStringRef t_string;
    if (!ZVStringCopy(p_string, t_string))
        return false;
    // "%*@" takes the address of a range and then the string, so the two arguments must stay in
    // this order.
    bool t_success = ZVListAppendElement(
        p_list, [&](ZVStringRef x_text) { return ZVStringAppendFormat(x_text, "%*@", &p_range, t_string); });
    ZVValueRelease(t_string);
    return t_success;
}

bool ZVListAppendFormatV(ZVListRef p_list, const char *p_format, va_list p_args)
{
    if (!ZVListIsMutable(p_list))
        return false;
    ZVStringRef t_text;
    // Formatting is finished before the list changes, so arguments that refer to this list show it
    // without the new delimiter. It uses up p_args, which the caller must not read again.
    if (!ZVStringFormatV(t_text, p_format, p_args))
        return false;
    bool t_success = ZVListAppendElement(p_list, [&](ZVStringRef x_text) { return ZVStringAppend(x_text, t_text); });
    ZVValueRelease(t_text);
    return t_success;
}

bool ZVListAppendFormat(ZVListRef p_list, const char *p_format, ...)
{
    va_list t_args;
    va_start(t_args, p_format);
    bool t_success = ZVListAppendFormatV(p_list, p_format, t_args);
    va_end(t_args);
    return t_success;
}

// An immutable list is its own copy and just gains a reference. A mutable one yields a new
// immutable record with copied text and the same delimiter.
bool ZVListCopy(ZVListRef p_list, ZVListRef &r_copy)
{
    if (!ZVListIsMutable(p_list))
    {
        r_copy = static_cast<ZVListRef>(ZVValueRetain(static_cast<ZVValueRef>(p_list)));
        return true;
    }
    // Stays null for an empty list, so that the copy counts as empty too.
    ZVStringRef t_text = nullptr;
    if (p_list->text != nullptr && !ZVStringCopy(p_list->text, t_text))
        return false;
    ZVListRef t_copy;
    if (!ZVListCreateRecord(0, p_list->delimiter, t_copy))
    {
        // No record owns the copied text yet, so it has to be released here.
        ZVValueRelease(t_text);
        return false;
    }
    t_copy->text = t_text;
    r_copy = t_copy;
    return true;
}

// Uses up the caller's reference on success only; after a failure the caller still owns the list.
bool ZVListCopyAndRelease(ZVListRef p_list, ZVListRef &r_copy)
{
    if (p_list->references == 1)
    {
        // With a single reference nobody else can notice the change, so the list is frozen in
        // place without copying its text. With two, the other holder must keep a mutable list,
        // hence the copy below.
        p_list->flags &= ~kZVListFlagMutable;
        r_copy = p_list;
        return true;
    }
    if (!ZVListCopy(p_list, r_copy))
        return false;
    ZVValueRelease(p_list);
    return true;
}

bool ZVListCopyAsString(ZVListRef p_list, ZVStringRef &r_string)
{
    return ZVStringCopy(ZVListGetText(p_list), r_string);
}

bool ZVListCopyAsStringAndRelease(ZVListRef p_list, ZVStringRef &r_string)
{
    // The list is released only once the string exists, so a failure leaves it with the caller.
    if (!ZVListCopyAsString(p_list, r_string))
        return false;
    ZVValueRelease(p_list);
    return true;
}

// ---- As a value.

static void ZVListDestroyOp(ZVValueRef p_value)
{
    ZVListRef t_list = static_cast<ZVListRef>(p_value);
    ZVValueRelease(t_list->delimiter);
    // Still null if nothing was ever appended.
    ZVValueRelease(t_list->text);
}

static bool ZVListImmutableCopyOp(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    ZVListRef t_copy;
    if (!(p_release ? ZVListCopyAndRelease(static_cast<ZVListRef>(p_value), t_copy)
                    : ZVListCopy(static_cast<ZVListRef>(p_value), t_copy)))
        return false;
    r_copy = t_copy;
    return true;
}

// Delimiters take no part: two lists are equal when they joined the same text.
static bool ZVListIsEqualToOp(ZVValueRef p_left, ZVValueRef p_right)
{
    // "a" and "b" joined with "," equal a list of the single element "a,b". A list with nothing
    // appended equals one holding an empty element, though ZVListIsEmpty tells them apart.
    return ZVStringIsEqualTo(ZVListGetText(static_cast<ZVListRef>(p_left)),
                             ZVListGetText(static_cast<ZVListRef>(p_right)), kZVStringOptionExact);
}

static uint32_t ZVListHashOp(ZVValueRef p_value)
{
    // Uses the same text and option as the equality above, so equal lists hash alike.
    return ZVStringHash(ZVListGetText(static_cast<ZVListRef>(p_value)), kZVStringOptionExact);
}

static bool ZVListCopyDescriptionOp(ZVValueRef p_value, ZVStringRef &r_description)
{
    return ZVValueCopyDescription(ZVListGetText(static_cast<ZVListRef>(p_value)), r_description);
}

static const ZVValueTypeOps s_list_ops = {
    ZVListDestroyOp, ZVListImmutableCopyOp, ZVListIsEqualToOp, ZVListHashOp, ZVListCopyDescriptionOp, nullptr,
    nullptr,
};

bool ZVListInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeList, &s_list_ops);
    // The line-end string must exist by now, since the list retains it. Flags of 0 make the list
    // immutable, so appending to this shared value returns false.
    return ZVListCreateRecord(0, kZVLineEndString, kZVEmptyList);
}

void ZVListFinalize()
{
    ZVValueRelease(kZVEmptyList);
    // Leaves no pointer to the released list, and a later initialise can set it again.
    kZVEmptyList = nullptr;
}
