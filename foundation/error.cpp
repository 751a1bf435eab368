// Error values, the foundation's error types and the pending-error slot.
#include "foundation/error.h"

#include <cstring>

#include "foundation/array.h"
#include "foundation/error_private.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"

// Errors are counted values that join a type info to a message, an optional info array and a list
// of backtrace levels. The creation forms all end in ZVErrorCreateWithMessage, which expands the
// template against the info array at once, so later changes to the array leave the message alone.
// Throwing puts a retained error into the slot, replacing what was there, and returns false for
// the failing caller to pass on; catching moves it out again. ZVErrorInitialize has to run before
// the type globals and the ready-made out-of-memory error can be used, and ZVErrorFinalize gives
// them up.
ZVTypeInfoRef kZVOutOfMemoryErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVGenericErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVUnboundTypeErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVUnimplementedErrorTypeInfo = nullptr;

namespace
{
// The slot owns the reference it holds.
ZVErrorRef s_pending_error = nullptr;

// Made at start-up so that reporting a failed allocation never allocates.
ZVErrorRef s_out_of_memory_error = nullptr;

// Appends the text between two positions of the template as it stands.
bool ZVErrorAppendRun(ZVStringRef p_target, ZVStringRef p_template, uint32_t p_from, uint32_t p_to)
{
    // Two placeholders side by side, or one at the very start, leave an empty run; it succeeds
    // without touching the target.
    if (p_to <= p_from)
        return true;
    return ZVStringAppendSubstring(p_target, p_template, ZVRangeMake(p_from, p_to - p_from));
}

// Appends the value held under the key (looked up caselessly), as "%@" prints it; nothing when absent.
bool ZVErrorAppendPlaceholder(ZVStringRef p_target, ZVStringRef p_template, uint32_t p_from, uint32_t p_to,
                              ZVArrayRef p_info)
{
    // An error made without info still formats: its placeholders simply vanish from the message.
    if (p_info == nullptr)
        return true;
    ZVStringRef t_key_string;
    if (!ZVStringCopySubstring(p_template, ZVRangeMake(p_from, p_to - p_from), t_key_string))
        return false;
    ZVNameRef t_key;
    if (!ZVNameCreateAndRelease(t_key_string, t_key))
    {
        // ZVNameCreateAndRelease consumes the string only when it succeeds, so the failure path
        // releases it here.
        ZVValueRelease(t_key_string);
        return false;
    }
    ZVAutoRelease<ZVNameRef> t_key_owner(t_key);
    ZVValueRef t_value;
    // A missing key is not a failure. The false passed here asks for the caseless lookup, although
    // ZVErrorBuildInfo stores its keys case-sensitively.
    if (!ZVArrayFetchValue(p_info, false, t_key, t_value))
        return true;
    // The value is printed into the target and not scanned again, so a "%" or "%{" inside it
    // reaches the message unchanged.
    return ZVStringAppendFormat(p_target, "%@", t_value);
}

// Forms a message from a template: "%{key}" inserts the info value under key, "%%" is one percent sign, any
// other "%" stands for itself. A placeholder left open at the end keeps its key text without the "%{".
bool ZVErrorFormatMessage(ZVStringRef p_template, ZVArrayRef p_info, ZVStringRef &r_message)
{
    ZVAutoRelease<ZVStringRef> t_message;
    if (!ZVStringCreateMutable(0, t_message.Out()))
        return false;

    uint32_t t_length = ZVStringGetLength(p_template);
    uint32_t t_run_start = 0;
    uint32_t i = 0;
    // From t_run_start to i lies plain text not yet copied; it is flushed at each "%" and once
    // more after the loop. With "100%% of %{what}", the "%" at 3 flushes "100", one "%" is added
    // and the run restarts at 5; the "%" at 9 then flushes " of ".
    while (i < t_length)
    {
        if (ZVStringGetCharAtIndex(p_template, i) != '%')
        {
            i++;
            continue;
        }
        if (!ZVErrorAppendRun(t_message, p_template, t_run_start, i))
            return false;

        // At least one character must follow the brace: a template ending in "%{" fails this test
        // and the next one, and so keeps both characters as they stand.
        if (i + 2 < t_length && ZVStringGetCharAtIndex(p_template, i + 1) == '{')
        {
            uint32_t t_key_start = i + 2;
            uint32_t t_key_end = t_key_start;
            while (t_key_end < t_length && ZVStringGetCharAtIndex(p_template, t_key_end) != '}')
                t_key_end++;
            if (t_key_end == t_length)
            {
                if (!ZVErrorAppendRun(t_message, p_template, t_key_start, t_length))
                    return false;
                // Moving the run start to the end as well makes the flush after the loop a no-op,
                // so the key text is not appended twice.
                t_run_start = i = t_length;
                break;
            }
            if (!ZVErrorAppendPlaceholder(t_message, p_template, t_key_start, t_key_end, p_info))
                return false;
            t_run_start = i = t_key_end + 1;
        }
        else if (i + 1 < t_length && ZVStringGetCharAtIndex(p_template, i + 1) == '%')
        {
            if (!ZVStringAppendNativeChar(t_message, '%'))
                return false;
            t_run_start = i = i + 2;
        }
        else
        {
            // Copied as it stands: the run restarts at the percent sign itself.
            t_run_start = i;
            i++;
        }
    }
    if (!ZVErrorAppendRun(t_message, p_template, t_run_start, t_length))
        return false;

    return ZVStringCopyAndRelease(t_message.Take(), r_message);
}

// The info array of the key-and-value forms: each pair stored case-sensitively, null values skipped.
bool ZVErrorBuildInfo(va_list p_args, ZVArrayRef &r_info)
{
    ZVAutoRelease<ZVArrayRef> t_info;
    if (!ZVArrayCreateMutable(t_info.Out()))
        return false;
    for (;;)
    {
        // The key is read before its value because the ending null key has no value after it;
        // reading another argument there would run past the list.
        const char *t_key_chars = va_arg(p_args, const char *);
        if (t_key_chars == nullptr)
            break;
        // The value is taken off the list even when it is then skipped, which keeps the following
        // pairs in step.
        ZVValueRef t_value = va_arg(p_args, ZVValueRef);
        if (t_value == nullptr)
            continue;
        ZVAutoRelease<ZVNameRef> t_key;
        if (!ZVNameCreateWithNativeChars(t_key_chars, uint32_t(strlen(t_key_chars)), t_key.Out()))
            return false;
        if (!ZVArrayStoreValue(t_info, true, t_key, t_value))
            return false;
    }
    r_info = t_info.Take();
    return true;
}

// Common end of the key-and-value forms. The info array built here is released on return; the
// error keeps it alive through the reference it retains. Starting and ending the argument list is
// left to the caller.
bool ZVErrorCreateWithMessageAndInfoV(ZVErrorRef &r_error, ZVTypeInfoRef p_type, ZVStringRef p_message,
                                      va_list p_args)
{
    ZVAutoRelease<ZVArrayRef> t_info;
    if (!ZVErrorBuildInfo(p_args, t_info.Out()))
        return false;
    return ZVErrorCreateWithMessage(p_type, p_message, t_info, r_error);
}

// Throws a newly made error so that the slot holds its only reference.
bool ZVErrorThrowAndRelease(ZVErrorRef p_error)
{
    // The throw retains the error, so the creator's reference has to be dropped afterwards; in the
    // other order the error could be destroyed before it reached the slot.
    ZVErrorThrow(p_error);
    ZVValueRelease(p_error);
    return false;
}

// Gives back what ZVErrorCreateWithMessage and ZVErrorUnwind stored: the references of the record
// itself, then the levels one by one with their targets.
void ZVErrorDestroy(ZVValueRef p_value)
{
    __ZVError *t_error = static_cast<__ZVError *>(ZVValueHeader(p_value));
    ZVValueRelease(t_error->type);
    ZVValueRelease(t_error->message);
    ZVValueRelease(t_error->info);
    __ZVErrorLevel *t_level = t_error->backtrace;
    while (t_level != nullptr)
    {
        // The link is read before the level holding it is deleted.
        __ZVErrorLevel *t_next = t_level->next;
        ZVValueRelease(t_level->target);
        ZVMemoryDelete(t_level);
        t_level = t_next;
    }
}

// Errors are alike when their types are: message, info and backtrace tell occurrences apart, not errors.
bool ZVErrorIsEqualTo(ZVValueRef p_left, ZVValueRef p_right)
{
    return ZVValueIsEqualTo(static_cast<ZVErrorRef>(p_left)->type, static_cast<ZVErrorRef>(p_right)->type);
}

// Equal values need equal hashes, and equality looks at the type alone; one constant for all
// errors meets that.
uint32_t ZVErrorHash(ZVValueRef)
{
    return 0;
}

// An error describes itself by its finished message, without type or backtrace.
bool ZVErrorCopyDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    return ZVStringCopy(static_cast<ZVErrorRef>(p_value)->message, r_description);
}

const ZVValueTypeOps kZVErrorOps = {
    ZVErrorDestroy, nullptr, ZVErrorIsEqualTo, ZVErrorHash, ZVErrorCopyDescription, nullptr, nullptr,
};

// Walks p_level links from the innermost level and gives null when the list ends first. For level
// 1 the count drops from 1 to 0 with one step taken, and the loop stops on the second level.
__ZVErrorLevel *ZVErrorLevelAt(ZVErrorRef p_error, uint32_t p_level)
{
    __ZVErrorLevel *t_level = p_error->backtrace;
    while (t_level != nullptr && p_level-- != 0)
        t_level = t_level->next;
    return t_level;
}

// Wraps the C strings and registers the type under the domain "runtime", whose 7 characters are
// counted by hand. The temporaries are released on return whichever step failed.
bool ZVErrorRegisterType(const char *p_name, const char *p_template, ZVTypeInfoRef &r_type)
{
    ZVAutoRelease<ZVNameRef> t_name, t_domain;
    ZVAutoRelease<ZVStringRef> t_template;
    if (!ZVNameCreateWithNativeChars(p_name, uint32_t(strlen(p_name)), t_name.Out()) ||
        !ZVNameCreateWithNativeChars("runtime", 7, t_domain.Out()) ||
        !ZVStringCreateWithCString(p_template, t_template.Out()))
        return false;
    return ZVNamedErrorTypeInfoCreate(t_name, t_domain, t_template, r_type);
}
} // namespace

bool ZVNamedErrorTypeInfoCreate(ZVNameRef p_name, ZVNameRef p_domain, ZVStringRef p_message,
                                ZVTypeInfoRef &r_type)
{
    // Both type infos are held by auto-releasing owners, so a name that cannot be bound leaves
    // nothing behind and r_type is not written.
    ZVAutoRelease<ZVTypeInfoRef> t_type, t_named;
    if (!ZVErrorTypeInfoCreate(p_domain, p_message, t_type.Out()) || !ZVNamedTypeInfoCreate(p_name, t_named.Out()) ||
        !ZVNamedTypeInfoBind(t_named, t_type))
        return false;
    r_type = t_named.Take();
    return true;
}

// The type's own template serves as the message; the overload with a message lets the caller
// override it.
bool ZVErrorCreate(ZVTypeInfoRef p_type, ZVArrayRef p_info, ZVErrorRef &r_error)
{
    return ZVErrorCreateWithMessage(p_type, ZVErrorTypeInfoGetMessage(p_type), p_info, r_error);
}

bool ZVErrorCreateWithMessage(ZVTypeInfoRef p_type, ZVStringRef p_message, ZVArrayRef p_info,
                              ZVErrorRef &r_error)
{
    // A type that is no error type has no template: its errors have an empty message.
    if (p_message == nullptr)
        p_message = kZVEmptyString;
    // The message is formed before the record is created, so a formatting failure never leaves a
    // half-filled error to be destroyed.
    ZVAutoRelease<ZVStringRef> t_message;
    if (!ZVErrorFormatMessage(p_message, p_info, t_message.Out()))
        return false;
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeError, sizeof(__ZVError), t_value))
        return false;
    __ZVError *t_error = static_cast<__ZVError *>(ZVValueHeader(t_value));
    // The type and the info are shared with the caller and therefore retained, while the message
    // was made here and its reference moves into the record.
    t_error->type = ZVValueRetain(p_type);
    t_error->message = t_message.Take();
    t_error->info = p_info != nullptr ? ZVValueRetain(p_info) : nullptr;
    r_error = t_error;
    return true;
}

bool ZVErrorCreateS(ZVErrorRef &r_error, ZVTypeInfoRef p_type, ...)
{
    va_list t_args;
    va_start(t_args, p_type);
    bool t_success = ZVErrorCreateV(r_error, p_type, t_args);
    va_end(t_args);
    return t_success;
}

bool ZVErrorCreateV(ZVErrorRef &r_error, ZVTypeInfoRef p_type, va_list p_args)
{
    return ZVErrorCreateWithMessageAndInfoV(r_error, p_type, ZVErrorTypeInfoGetMessage(p_type), p_args);
}

bool ZVErrorCreateWithMessageS(ZVErrorRef &r_error, ZVTypeInfoRef p_type, ZVStringRef p_message, ...)
{
    va_list t_args;
    va_start(t_args, p_message);
    bool t_success = ZVErrorCreateWithMessageV(r_error, p_type, p_message, t_args);
    va_end(t_args);
    return t_success;
}

// The message given here is itself a template: placeholders and "%%" in it are expanded as in a
// type's own template.
bool ZVErrorCreateWithMessageV(ZVErrorRef &r_error, ZVTypeInfoRef p_type, ZVStringRef p_message,
                               va_list p_args)
{
    return ZVErrorCreateWithMessageAndInfoV(r_error, p_type, p_message, p_args);
}

bool ZVErrorCreateAndThrow(ZVTypeInfoRef p_type, ...)
{
    va_list t_args;
    va_start(t_args, p_type);
    ZVErrorRef t_error;
    bool t_success = ZVErrorCreateV(t_error, p_type, t_args);
    va_end(t_args);
    // t_error is set only on success. When creation fails nothing is thrown here, and the caller
    // receives the same false as after a throw.
    if (!t_success)
        return false;
    return ZVErrorThrowAndRelease(t_error);
}

bool ZVErrorCreateAndThrowWithMessage(ZVTypeInfoRef p_type, ZVStringRef p_message, ...)
{
    va_list t_args;
    va_start(t_args, p_message);
    ZVErrorRef t_error;
    bool t_success = ZVErrorCreateWithMessageV(t_error, p_type, p_message, t_args);
    va_end(t_args);
    if (!t_success)
        return false;
    return ZVErrorThrowAndRelease(t_error);
}

// The reason travels as an info value into the type's "%{reason}" template, so "50% off" is
// reported exactly so.
bool ZVErrorThrowGeneric(ZVStringRef p_reason)
{
    return ZVErrorCreateAndThrow(kZVGenericErrorTypeInfo, "reason", p_reason, nullptr);
}

// Unlike ZVErrorThrowGeneric, the text is expanded as a template: "100%% done" becomes "100%
// done".
bool ZVErrorThrowGenericWithMessage(ZVStringRef p_message, ...)
{
    va_list t_args;
    va_start(t_args, p_message);
    ZVErrorRef t_error;
    bool t_success = ZVErrorCreateWithMessageV(t_error, kZVGenericErrorTypeInfo, p_message, t_args);
    va_end(t_args);
    if (!t_success)
        return false;
    return ZVErrorThrowAndRelease(t_error);
}

bool ZVErrorThrowUnimplemented(ZVStringRef p_reason)
{
    return ZVErrorCreateAndThrow(kZVUnimplementedErrorTypeInfo, "reason", p_reason, nullptr);
}

bool ZVErrorThrowUnboundType(ZVTypeInfoRef p_named_type)
{
    // The name fills the "%{type}" placeholder of the registered template.
    return ZVErrorCreateAndThrow(kZVUnboundTypeErrorTypeInfo, "type", ZVNamedTypeInfoGetName(p_named_type),
                                 nullptr);
}

bool ZVErrorThrowOutOfMemory()
{
    // Before start-up has made the error there is nothing to report with; the caller's false still tells.
    if (s_out_of_memory_error == nullptr)
        return false;
    // The same error object is thrown each time; the slot merely retains it, and
    // s_out_of_memory_error keeps its own reference for the next throw.
    return ZVErrorThrow(s_out_of_memory_error);
}

bool ZVErrorThrow(ZVErrorRef p_error)
{
    // Retained before the old one goes, so rethrowing the pending error keeps it alive.
    ZVValueRetain(p_error);
    // If p_error is already pending with a count of 1, the retain makes it 2 and this release
    // brings it back to 1.
    ZVValueRelease(s_pending_error);
    s_pending_error = p_error;
    return false;
}

// Moves the slot's reference to the caller, who must release it, so no count changes. With nothing
// pending r_error is not written.
bool ZVErrorCatch(ZVErrorRef &r_error)
{
    if (s_pending_error == nullptr)
        return false;
    r_error = s_pending_error;
    s_pending_error = nullptr;
    return true;
}

// The result lives only as long as the slot or someone else holds it: a caller that needs it past
// the next throw or reset must retain it.
ZVErrorRef ZVErrorPeek()
{
    return s_pending_error;
}

bool ZVErrorIsPending()
{
    return s_pending_error != nullptr;
}

void ZVErrorReset()
{
    ZVErrorRef t_error = s_pending_error;
    // The slot is emptied before the release, so it never points at an error that is being
    // destroyed.
    s_pending_error = nullptr;
    ZVValueRelease(t_error);
}

ZVTypeInfoRef ZVErrorGetTypeInfo(ZVErrorRef p_error)
{
    return p_error->type;
}

ZVNameRef ZVErrorGetDomain(ZVErrorRef p_error)
{
    return ZVErrorTypeInfoGetDomain(p_error->type);
}

// Null for an error created without an info array.
ZVArrayRef ZVErrorGetInfo(ZVErrorRef p_error)
{
    return p_error->info;
}

ZVStringRef ZVErrorGetMessage(ZVErrorRef p_error)
{
    return p_error->message;
}

uint32_t ZVErrorGetDepth(ZVErrorRef p_error)
{
    uint32_t t_depth = 0;
    for (__ZVErrorLevel *t_level = p_error->backtrace; t_level != nullptr; t_level = t_level->next)
        t_depth++;
    return t_depth;
}

// Null can also mean a level recorded without a target; compare with ZVErrorGetDepth to tell the
// two apart.
ZVValueRef ZVErrorGetTargetAtLevel(ZVErrorRef p_error, uint32_t p_level)
{
    __ZVErrorLevel *t_level = ZVErrorLevelAt(p_error, p_level);
    return t_level != nullptr ? t_level->target : nullptr;
}

uint32_t ZVErrorGetRowAtLevel(ZVErrorRef p_error, uint32_t p_level)
{
    __ZVErrorLevel *t_level = ZVErrorLevelAt(p_error, p_level);
    return t_level != nullptr ? t_level->row : 0;
}

uint32_t ZVErrorGetColumnAtLevel(ZVErrorRef p_error, uint32_t p_level)
{
    __ZVErrorLevel *t_level = ZVErrorLevelAt(p_error, p_level);
    return t_level != nullptr ? t_level->column : 0;
}

bool ZVErrorUnwind(ZVErrorRef p_error, ZVValueRef p_target, uint32_t p_row, uint32_t p_column)
{
    __ZVErrorLevel *t_level;
    if (!ZVMemoryNew(t_level))
        return false;
    // The level is filled completely before it is linked in, and the failed allocation above
    // returns with the list untouched.
    t_level->target = p_target != nullptr ? ZVValueRetain(p_target) : nullptr;
    t_level->row = p_row;
    t_level->column = p_column;

    // Following the address of each link, rather than the level, lets an empty list and a longer
    // one be extended by the same store.
    __ZVErrorLevel **t_end = &p_error->backtrace;
    while (*t_end != nullptr)
        t_end = &(*t_end)->next;
    *t_end = t_level;
    return true;
}

bool ZVErrorInitialize()
{
    // The operations are set before any error value exists. The chain then stops at the first
    // failure, and the out-of-memory error comes last because it needs its type info registered.
    ZVValueSetTypeOps(kZVValueTypeCodeError, &kZVErrorOps);
    return ZVErrorRegisterType("quorvane.lang.OutOfMemoryError", "out of memory", kZVOutOfMemoryErrorTypeInfo) &&
           ZVErrorRegisterType("quorvane.lang.GenericError", "%{reason}", kZVGenericErrorTypeInfo) &&
           ZVErrorRegisterType("quorvane.lang.UnboundTypeError", "attempt to use unbound named type %{type}",
                               kZVUnboundTypeErrorTypeInfo) &&
           ZVErrorRegisterType("quorvane.lang.UnimplementedError", "%{reason}", kZVUnimplementedErrorTypeInfo) &&
           ZVErrorCreate(kZVOutOfMemoryErrorTypeInfo, nullptr, s_out_of_memory_error);
}

void ZVErrorFinalize()
{
    // The pending error goes first, while the type infos it may refer to are still held by the
    // globals.
    ZVErrorReset();
    ZVValueRelease(s_out_of_memory_error);
    s_out_of_memory_error = nullptr;
    ZVTypeInfoRef *t_globals[] = {&kZVOutOfMemoryErrorTypeInfo, &kZVGenericErrorTypeInfo, &kZVUnboundTypeErrorTypeInfo,
                                  &kZVUnimplementedErrorTypeInfo};
    for (ZVTypeInfoRef *t_global : t_globals)
    {
        ZVValueRelease(*t_global);
        *t_global = nullptr;
    }
}
