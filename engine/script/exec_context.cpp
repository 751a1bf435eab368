// The execution context: construction, errors, typed evaluations, the result and "it", secure-mode
// checks and the global state kept beside the contexts. The per-kind conversions live with the
// conversion routine in exec_value.cpp.
#include "engine/script/exec_context.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/script/container.h"
#include "engine/script/debugger.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/factories.h"
#include "engine/script/handler_call.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/property_type.h"
#include "engine/script/recursion.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/secure_mode.h"
#include "engine/script/statement.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "engine/runtime/screen.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/system_file.h"

#include <new>
#include <type_traits>

// ---- Global state.

ZVVariable *g_zv_result_variable = nullptr;
// Says how the value in the result variable is meant: plain, a value or an error. It is set
// together with the result, so code that saves or swaps one has to think of the other.
ZVExecReturnMode g_zv_return_mode = kZVExecReturnModePlain;
// Borrowed: the context belongs to whoever set it, and it has to be replaced or cleared before
// that context ends.
static ZVExecContext *s_calling_context = nullptr;
// Above 0 while a try is active. ZVDebugIsEngagedForErrors reads it to keep the debugger out of
// failures that the script handles itself.
int32_t g_exec_try_depth = 0;

// The variable is made on first use, and the global stays null until then. Further calls give the
// same variable.
ZVVariable *ZVExecMakeResultVariable()
{
    if (g_zv_result_variable == nullptr)
        ZVVariableCreate(ZVNAME("the result"), g_zv_result_variable);
    return g_zv_result_variable;
}

// Swaps without deleting. The caller owns the variable that comes back and has to reinstall or
// delete it, because ZVExecFinalizeGlobals deletes only the one installed at that moment.
ZVVariable *ZVExecSetResultVariable(ZVVariable *p_variable)
{
    ZVVariable *t_old = g_zv_result_variable;
    g_zv_result_variable = p_variable;
    return t_old;
}

ZVExecContext *ZVExecGetCallingContext()
{
    return s_calling_context;
}

void ZVExecSetCallingContext(ZVExecContext *p_context)
{
    s_calling_context = p_context;
}

// The pointers are nulled as well as deleted, so a later ZVExecMakeResultVariable makes a new
// variable instead of returning a deleted one.
void ZVExecFinalizeGlobals()
{
    delete g_zv_result_variable;
    g_zv_result_variable = nullptr;
    g_zv_return_mode = kZVExecReturnModePlain;
    s_calling_context = nullptr;
    ZVVariableFinalizeGlobals();
}

// ---- Construction.

// The foundation's comma, tab and line end live as long as the engine runs: a context holding one (as every
// new context does, one per handler call) takes no reference to it. Any other delimiter is retained.
static bool IsSharedDelimiter(ZVStringRef p_delimiter)
{
    // Compared by pointer, not by content. Another string that also holds just a comma is not
    // shared and is counted like any custom delimiter.
    return p_delimiter == kZVCommaString || p_delimiter == kZVTabString || p_delimiter == kZVLineEndString;
}

static void DropDelimiter(ZVStringRef p_delimiter)
{
    if (!IsSharedDelimiter(p_delimiter))
        ZVValueRelease(p_delimiter);
}

// The four members keep their old pointers afterwards. Use it only where the context is going away
// or the members are set anew; a second call would release custom delimiters twice.
void ZVExecContext::DropDelimiters()
{
    DropDelimiter(m_item_delimiter);
    DropDelimiter(m_column_delimiter);
    DropDelimiter(m_line_delimiter);
    DropDelimiter(m_row_delimiter);
}

// Retain first, drop second: when the slot already holds the same custom string with a single
// reference, the other order would free it before it is stored again. A null delimiter becomes the
// empty string, which is not one of the shared three and is therefore counted.
static void AssignDelimiter(ZVStringRef &x_slot, ZVStringRef p_delimiter)
{
    ZVStringRef t_new = p_delimiter != nullptr ? p_delimiter : kZVEmptyString;
    if (!IsSharedDelimiter(t_new))
        ZVValueRetain(t_new);
    DropDelimiter(x_slot);
    x_slot = t_new;
}

// The status is copied along with the settings. A caller that wants to run statements in the copy
// has to set it back to normal, as DoScript does; otherwise an earlier error would look like one
// of the new run.
void ZVExecContext::CopyFrom(const ZVExecContext &p_other)
{
    m_status = p_other.m_status;
    m_object = p_other.m_object;
    m_part = p_other.m_part;
    m_parent_script = p_other.m_parent_script;
    m_handler_list = p_other.m_handler_list;
    m_handler = p_other.m_handler;
    // Each context owns its delimiters: the other's are retained before ours are let go, so that copying a
    // context onto itself or onto one that shares them keeps them alive.
    AssignDelimiter(m_item_delimiter, p_other.m_item_delimiter);
    AssignDelimiter(m_column_delimiter, p_other.m_column_delimiter);
    AssignDelimiter(m_line_delimiter, p_other.m_line_delimiter);
    AssignDelimiter(m_row_delimiter, p_other.m_row_delimiter);
    m_nf_width = p_other.m_nf_width;
    m_nf_trailing = p_other.m_nf_trailing;
    m_nf_forced = p_other.m_nf_forced;
    m_cutoff = p_other.m_cutoff;
    m_line = p_other.m_line;
    m_column = p_other.m_column;
    m_options = p_other.m_options;
    m_flags = p_other.m_flags;
}

void ZVExecContext::SetItemDelimiter(ZVStringRef p_delimiter)
{
    AssignDelimiter(m_item_delimiter, p_delimiter);
}

void ZVExecContext::SetColumnDelimiter(ZVStringRef p_delimiter)
{
    AssignDelimiter(m_column_delimiter, p_delimiter);
}

void ZVExecContext::SetLineDelimiter(ZVStringRef p_delimiter)
{
    AssignDelimiter(m_line_delimiter, p_delimiter);
}

void ZVExecContext::SetRowDelimiter(ZVStringRef p_delimiter)
{
    AssignDelimiter(m_row_delimiter, p_delimiter);
}

// The option bit has the opposite sense of the flag: it is set for caseless comparison, so asking
// for case sensitivity clears it. SetFormSensitive works the same way with its own bit.
void ZVExecContext::SetCaseSensitive(bool p_flag)
{
    if (p_flag)
        m_options &= ~kZVExecOptionCaseless;
    else
        m_options |= kZVExecOptionCaseless;
}

void ZVExecContext::SetFormSensitive(bool p_flag)
{
    if (p_flag)
        m_options &= ~kZVExecOptionFormInsensitive;
    else
        m_options |= kZVExecOptionFormInsensitive;
}

// With a handler, its answer is final and the handler list is not asked here. The list is searched
// only by contexts that run outside a handler. r_reference is null when there is neither.
bool ZVExecContext::FindVariable(ZVNameRef p_name, ZVVarRef *&r_reference)
{
    r_reference = nullptr;
    if (m_handler != nullptr)
        return m_handler->FindVariable(p_name, r_reference) == kZVParseStatusNormal;
    if (m_handler_list != nullptr)
        return m_handler_list->FindScriptVariable(p_name, false, r_reference) == kZVParseStatusNormal;
    return false;
}

// ---- Errors.

void ZVExecContext::Throw(uint32_t p_error, ZVValueRef p_hint)
{
    // The line and column are those the context holds at the moment, so they must be up to date
    // before something that can throw. The status turns to error even when the list is suppressed
    // or frozen and drops the line, so execution still stops.
    g_exec_errors.AddWithValue(uint16_t(p_error), m_line, m_column, p_hint);
    m_status = kZVExecStatusError;
}

void ZVExecContext::ThrowWithNumber(uint32_t p_error, uint32_t p_number)
{
    g_exec_errors.AddWithNumber(uint16_t(p_error), m_line, m_column, p_number);
    m_status = kZVExecStatusError;
}

// The thrown text replaces whatever the list held and freezes it. The handler levels that fail on
// the way out still add their lines, but those are ignored, so the catcher sees exactly the thrown
// text. If the value has no text form, the list is not replaced but the status is an error all the
// same.
void ZVExecContext::UserThrow(ZVValueRef p_value)
{
    ZVStringRef t_text;
    if (ConvertToString(p_value, t_text))
    {
        g_exec_errors.SetMessage(t_text, true);
        ZVValueRelease(t_text);
    }
    m_status = kZVExecStatusError;
}

// Returns false so that a failing evaluation can record its line and leave in one step with
// "return LegacyThrow(...)".
bool ZVExecContext::LegacyThrow(uint32_t p_error)
{
    g_exec_errors.Add(uint16_t(p_error), m_line, m_column);
    m_status = kZVExecStatusError;
    return false;
}

// ---- Array elements.

// The element under the key, borrowed; a missing one fails with the status and no line.
static bool FetchElement(ZVExecContext &x_context, ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                         ZVValueRef &r_value)
{
    // A null array counts like a missing key. The value handed out still belongs to the array, so
    // it must not be released and must be converted before the array can change.
    if (p_array != nullptr && ZVArrayFetchValue(p_array, p_case_sensitive, p_key, r_value))
        return true;
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// Tests without touching the status, so the optional forms can ask for a key whose absence is no
// error.
static bool HasElement(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive)
{
    ZVValueRef t_value;
    return p_array != nullptr && ZVArrayFetchValue(p_array, p_case_sensitive, p_key, t_value);
}

// The order of the two calls matters: t_value is set only when the fetch succeeded. The typed
// forms below follow the same pattern, and what they give back is the caller's to release.
bool ZVExecContext::CopyElementAsBoolean(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                         ZVBooleanRef &r_value)
{
    ZVValueRef t_value;
    return FetchElement(*this, p_array, p_key, p_case_sensitive, t_value) && ConvertToBoolean(t_value, r_value);
}

bool ZVExecContext::CopyElementAsString(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                        ZVStringRef &r_value)
{
    ZVValueRef t_value;
    return FetchElement(*this, p_array, p_key, p_case_sensitive, t_value) && ConvertToString(t_value, r_value);
}

bool ZVExecContext::CopyElementAsNumber(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                        ZVNumberRef &r_value)
{
    ZVValueRef t_value;
    return FetchElement(*this, p_array, p_key, p_case_sensitive, t_value) && ConvertToNumber(t_value, r_value);
}

// Goes through a number object, so whatever converts to a number is accepted, and the result is
// then read as a 32-bit integer. On failure r_value is left alone.
bool ZVExecContext::CopyElementAsInteger(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                         int32_t &r_value)
{
    ZVNumberRef t_number;
    if (!CopyElementAsNumber(p_array, p_key, p_case_sensitive, t_number))
        return false;
    r_value = ZVNumberFetchAsInteger(t_number);
    ZVValueRelease(t_number);
    return true;
}

bool ZVExecContext::CopyElementAsUnsignedInteger(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                                 uint32_t &r_value)
{
    ZVNumberRef t_number;
    if (!CopyElementAsNumber(p_array, p_key, p_case_sensitive, t_number))
        return false;
    r_value = ZVNumberFetchAsUnsignedInteger(t_number);
    ZVValueRelease(t_number);
    return true;
}

// The same route as for integers, but the fraction is kept.
bool ZVExecContext::CopyElementAsReal(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, double &r_value)
{
    ZVNumberRef t_number;
    if (!CopyElementAsNumber(p_array, p_key, p_case_sensitive, t_number))
        return false;
    r_value = ZVNumberFetchAsReal(t_number);
    ZVValueRelease(t_number);
    return true;
}

bool ZVExecContext::CopyElementAsArray(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                       ZVArrayRef &r_value)
{
    ZVValueRef t_value;
    return FetchElement(*this, p_array, p_key, p_case_sensitive, t_value) && ConvertToArray(t_value, r_value, false);
}

// The lines of a text as an array keyed 1 to N, each optionally resolved as a script path.
static bool SplitLines(ZVExecContext &x_context, ZVStringRef p_text, bool p_resolve, ZVArrayRef &r_array)
{
    // The text "a", line feed, "b" gives an array with "a" under 1 and "b" under 2. One path that
    // cannot be resolved makes the whole list fail.
    uint32_t t_count;
    ZVStringRef *t_lines;
    if (!ZVExecParseStringList(p_text, '\n', t_count, t_lines))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    ZVArrayRef t_array;
    bool t_success = ZVArrayCreateMutable(t_array);
    for (uint32_t i = 0; t_success && i < t_count; i++)
    {
        // t_resolved releases its string at the end of each round, so the line needs a reference
        // of its own here: ZVExecStringListFree lets go of the original ones later.
        ZVAutoRelease<ZVStringRef> t_resolved;
        if (p_resolve)
            t_success = ZVSystemResolvePath(t_lines[i], t_resolved.Out());
        else
            t_resolved.Reset(ZVValueRetain(t_lines[i]));
        // The loop counts from 0 and the array from 1. The test of t_success comes first so that a
        // path that did not resolve is not stored.
        t_success = t_success && ZVArrayStoreValueAtIndex(t_array, int32_t(i + 1), t_resolved);
    }
    ZVExecStringListFree(t_lines, t_count);
    // On success the mutable array is consumed and r_array holds the result; that is why the
    // release below belongs to the failure branch.
    if (t_success)
        t_success = ZVArrayCopyAndRelease(t_array, r_array);
    if (!t_success)
    {
        ZVValueRelease(t_array);
        x_context.SetStatus(kZVExecStatusError);
    }
    return t_success;
}

bool ZVExecContext::CopyElementAsLineList(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                          ZVArrayRef &r_value)
{
    // The text is only needed for splitting and is released on return, whichever of the two steps
    // fails.
    ZVAutoRelease<ZVStringRef> t_text;
    return CopyElementAsString(p_array, p_key, p_case_sensitive, t_text.Out()) &&
           SplitLines(*this, t_text, false, r_value);
}

bool ZVExecContext::CopyElementAsFilePath(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                          ZVStringRef &r_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!CopyElementAsString(p_array, p_key, p_case_sensitive, t_text.Out()))
        return false;
    // ZVSystemResolvePath does not know the context, so the status has to be set here. As for a
    // missing key, no line is added to the error list.
    if (!ZVSystemResolvePath(t_text, r_value))
    {
        m_status = kZVExecStatusError;
        return false;
    }
    return true;
}

bool ZVExecContext::CopyElementAsFilePathList(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                              ZVArrayRef &r_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    return CopyElementAsString(p_array, p_key, p_case_sensitive, t_text.Out()) &&
           SplitLines(*this, t_text, true, r_value);
}

bool ZVExecContext::CopyElementAsEnum(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                      const ZVExecEnumTypeInfo *p_info, int32_t &r_value)
{
    ZVValueRef t_value;
    if (!FetchElement(*this, p_array, p_key, p_case_sensitive, t_value))
        return false;
    // The enum parser takes an execution value, so the element is wrapped in one. The release
    // below lets go of the wrapper's reference while the array keeps its own.
    ZVExecValue t_slot = ZVExecValueMakeValueRef(t_value);
    bool t_success = ZVExecParseEnum(*this, p_info, t_slot, r_value);
    ZVExecValueRelease(t_slot);
    return t_success;
}

// A missing element is the type's empty value; a present one is converted as when it is required.
template <typename T>
static bool CopyOptElement(ZVExecContext &x_context, bool (ZVExecContext::*p_copy)(ZVArrayRef, ZVNameRef, bool, T &),
                           std::type_identity_t<T> p_empty, ZVArrayRef p_array, ZVNameRef p_key,
                           bool p_case_sensitive, T &r_value)
{
    // Only absence gives the empty value. An element that is present but does not convert is an
    // error as usual, so a mistyped option is not silently replaced. The default is retained
    // because the caller releases r_value in both cases.
    if (!HasElement(p_array, p_key, p_case_sensitive))
    {
        r_value = ZVValueRetain(p_empty);
        return true;
    }
    return (x_context.*p_copy)(p_array, p_key, p_case_sensitive, r_value);
}

bool ZVExecContext::CopyOptElementAsBoolean(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                            ZVBooleanRef &r_value)
{
    // The default is the false value, so a caller sees no difference between a missing option and
    // one that is set to false.
    return CopyOptElement(*this, &ZVExecContext::CopyElementAsBoolean, kZVFalse, p_array, p_key, p_case_sensitive,
                          r_value);
}

bool ZVExecContext::CopyOptElementAsString(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                           ZVStringRef &r_value)
{
    return CopyOptElement(*this, &ZVExecContext::CopyElementAsString, kZVEmptyString, p_array, p_key, p_case_sensitive,
                          r_value);
}

bool ZVExecContext::CopyOptElementAsLineList(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                             ZVArrayRef &r_value)
{
    // A missing key gives an empty array, so callers can loop over the result without a test for
    // null.
    return CopyOptElement(*this, &ZVExecContext::CopyElementAsLineList, kZVEmptyArray, p_array, p_key, p_case_sensitive,
                          r_value);
}

bool ZVExecContext::CopyOptElementAsFilePath(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                             ZVStringRef &r_value)
{
    return CopyOptElement(*this, &ZVExecContext::CopyElementAsFilePath, kZVEmptyString, p_array, p_key,
                          p_case_sensitive, r_value);
}

bool ZVExecContext::CopyOptElementAsFilePathList(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                                 ZVArrayRef &r_value)
{
    return CopyOptElement(*this, &ZVExecContext::CopyElementAsFilePathList, kZVEmptyArray, p_array, p_key,
                          p_case_sensitive, r_value);
}

bool ZVExecContext::CopyOptElementAsArray(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                          ZVArrayRef &r_value)
{
    return CopyOptElement(*this, &ZVExecContext::CopyElementAsArray, kZVEmptyArray, p_array, p_key, p_case_sensitive,
                          r_value);
}

// ---- Typed evaluation.

// A missing default stays missing.
template <typename T> static T RetainOrNull(T p_value)
{
    // Keeps null away from ZVValueRetain. Callers that pass no default get null back and have to
    // test for it.
    return p_value != nullptr ? ZVValueRetain(p_value) : nullptr;
}

// A missing optional expression gives the default (retained; a null default stays null); a present one is
// evaluated as when it is required.
template <typename T>
static bool EvalOptionalRef(ZVExecContext &x_context, bool (ZVExecContext::*p_eval)(ZVExpression *, uint32_t, T &),
                            ZVExpression *p_expr, std::type_identity_t<T> p_default, uint32_t p_error, T &r_value)
{
    // A null expression means that the script left the optional part out. p_default has a
    // non-deduced type, so that T comes from the evaluation method and from r_value, and nullptr
    // or a constant can be passed as the default.
    if (p_expr == nullptr)
    {
        r_value = RetainOrNull(p_default);
        return true;
    }
    // p_eval is one of the required forms of this class, which records p_error itself on failure;
    // nothing is added here.
    return (x_context.*p_eval)(p_expr, p_error, r_value);
}

// The same for a plain value, which the default is copied into.
template <typename T>
static bool EvalOptionalScalar(ZVExecContext &x_context, bool (ZVExecContext::*p_eval)(ZVExpression *, uint32_t, T &),
                               ZVExpression *p_expr, std::type_identity_t<T> p_default, uint32_t p_error, T &r_value)
{
    if (p_expr == nullptr)
    {
        r_value = p_default;
        return true;
    }
    return (x_context.*p_eval)(p_expr, p_error, r_value);
}

// For callers that hold a value they can no longer use: it is released and the error recorded in
// one step, so that "return EvalFailed(...)" leaks nothing.
bool ZVExecContext::EvalFailed(uint32_t p_error, ZVExecValue &x_value)
{
    ZVExecValueRelease(x_value);
    return LegacyThrow(p_error);
}

// Returns true for "yes, exhausted", the opposite of LegacyThrow. EvalTyped tests for true and
// then gives up.
bool ZVExecContext::ThrowStackExhausted()
{
    Throw(kZVExecErrorRecursionLimit);
    return true;
}

bool ZVExecContext::IsStackNearlyExhaustedSlow()
{
    // The real test comes first. Only when there is room left is a band of addresses around the
    // current stack pointer remembered in the context, so that later checks can compare against
    // the two limits. If no band is to be had, the former limits stay.
    if (ZVStackIsNearlyExhausted())
        return true;
    uintptr_t t_low, t_high;
    if (ZVStackGetSafeBand(ZVExecCurrentStackPointer(), t_low, t_high))
    {
        m_stack_safe_low = t_low;
        m_stack_safe_high = t_high;
    }
    return false;
}

// The common core of the typed evaluations: evaluate into a fresh value, then convert it into
// r_storage. That pointer is untyped, so p_type must match what it points to, such as a bool for
// kZVExecValueTypeBool; the compiler cannot check it. A reference stored there belongs to the
// caller.
bool ZVExecContext::EvalTyped(ZVExpression *p_expr, uint32_t p_error, ZVExecValueType p_type, void *r_storage)
{
    // Deeply nested expressions come through here again and again, so the stack is checked before
    // going deeper. In that case only the recursion error is recorded, not p_error.
    if (ThrowIfStackExhausted())
        return false;
    ZVExecValue t_value = ZVExecValueMakeNone();
    p_expr->Eval(*this, t_value);
    // An error raised inside the expression has already added its own line, and p_error comes
    // after it. So the list runs from the innermost cause outwards.
    if (HasError())
    {
        ZVExecValueRelease(t_value);
        return LegacyThrow(p_error);
    }
    // The conversion consumes the value, also when it fails.
    if (!ZVExecTypeConvert(*this, t_value.type, &t_value, p_type, r_storage) || HasError())
        return LegacyThrow(p_error);
    return true;
}

bool ZVExecContext::EvalExprAsKind(ZVExpression *p_expr, uint32_t p_error, ZVExecValueType p_type, void *r_storage)
{
    return EvalTyped(p_expr, p_error, p_type, r_storage);
}

bool ZVExecContext::EvalExprAsValue(ZVExpression *p_expr, uint32_t p_error, ZVValueRef &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeValueRef, &r_value);
}

// Unlike the other optional forms, a missing default does not come back as a null pointer: it
// becomes the null value kZVNull, so r_value can be used and released without a test.
bool ZVExecContext::EvalOptionalExprAsValueWithDefault(ZVExpression *p_expr, ZVValueRef p_default,
                                                       uint32_t p_error, ZVValueRef &r_value)
{
    if (p_expr == nullptr)
    {
        r_value = ZVValueRetain(p_default != nullptr ? p_default : kZVNull);
        return true;
    }
    return EvalExprAsValue(p_expr, p_error, r_value);
}

bool ZVExecContext::EvalExprAsBoolean(ZVExpression *p_expr, uint32_t p_error, ZVBooleanRef &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeBooleanRef, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsBooleanWithDefault(ZVExpression *p_expr, ZVBooleanRef p_default,
                                                         uint32_t p_error, ZVBooleanRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsBoolean, p_expr, p_default, p_error, r_value);
}

bool ZVExecContext::EvalExprAsString(ZVExpression *p_expr, uint32_t p_error, ZVStringRef &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeStringRef, &r_value);
}

// With no expression the result is true and r_value is a null pointer. That is how callers tell
// "not given" from an empty string. The name, data and array forms without a default do the same.
bool ZVExecContext::EvalOptionalExprAsString(ZVExpression *p_expr, uint32_t p_error, ZVStringRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsString, p_expr, nullptr, p_error, r_value);
}

bool ZVExecContext::EvalOptionalExprAsStringWithDefault(ZVExpression *p_expr, ZVStringRef p_default,
                                                        uint32_t p_error, ZVStringRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsString, p_expr, p_default, p_error, r_value);
}

bool ZVExecContext::EvalExprAsMutableString(ZVExpression *p_expr, uint32_t p_error, ZVStringRef &r_value)
{
    ZVStringRef t_string;
    if (!EvalExprAsString(p_expr, p_error, t_string))
        return false;
    // On success the copy has taken over t_string; when it fails the string is still ours and has
    // to be released before the error is recorded.
    if (!ZVStringMutableCopyAndRelease(t_string, r_value))
    {
        ZVValueRelease(t_string);
        return LegacyThrow(p_error);
    }
    return true;
}

bool ZVExecContext::EvalExprAsName(ZVExpression *p_expr, uint32_t p_error, ZVNameRef &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeNameRef, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsName(ZVExpression *p_expr, uint32_t p_error, ZVNameRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsName, p_expr, nullptr, p_error, r_value);
}

bool ZVExecContext::EvalOptionalExprAsNameWithDefault(ZVExpression *p_expr, ZVNameRef p_default, uint32_t p_error,
                                                      ZVNameRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsName, p_expr, p_default, p_error, r_value);
}

bool ZVExecContext::EvalExprAsData(ZVExpression *p_expr, uint32_t p_error, ZVDataRef &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeDataRef, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsData(ZVExpression *p_expr, uint32_t p_error, ZVDataRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsData, p_expr, nullptr, p_error, r_value);
}

bool ZVExecContext::EvalOptionalExprAsDataWithDefault(ZVExpression *p_expr, ZVDataRef p_default, uint32_t p_error,
                                                      ZVDataRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsData, p_expr, p_default, p_error, r_value);
}

bool ZVExecContext::EvalExprAsArray(ZVExpression *p_expr, uint32_t p_error, ZVArrayRef &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeArrayRef, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsArray(ZVExpression *p_expr, uint32_t p_error, ZVArrayRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsArray, p_expr, nullptr, p_error, r_value);
}

bool ZVExecContext::EvalOptionalExprAsArrayWithDefault(ZVExpression *p_expr, ZVArrayRef p_default,
                                                       uint32_t p_error, ZVArrayRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsArray, p_expr, p_default, p_error, r_value);
}

// Cannot fail: whatever goes wrong, the caller gets an empty array and a normal status. Lines that
// the evaluation added to the error list are not taken back.
void ZVExecContext::EvalExprAsArrayOrEmpty(ZVExpression *p_expr, ZVArrayRef &r_value)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    p_expr->Eval(*this, t_value);
    // A failed evaluation leaves the value to be released here, while a failed conversion has
    // already consumed it. Both then fall through to the empty array.
    if (HasError())
        ZVExecValueRelease(t_value);
    else if (ZVExecTypeConvert(*this, t_value.type, &t_value, kZVExecValueTypeArrayRef, &r_value))
        return;
    r_value = ZVValueRetain(kZVEmptyArray);
    m_status = kZVExecStatusNormal;
}

bool ZVExecContext::EvalExprAsNumber(ZVExpression *p_expr, uint32_t p_error, ZVNumberRef &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeNumberRef, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsNumberWithDefault(ZVExpression *p_expr, ZVNumberRef p_default,
                                                        uint32_t p_error, ZVNumberRef &r_value)
{
    return EvalOptionalRef(*this, &ZVExecContext::EvalExprAsNumber, p_expr, p_default, p_error, r_value);
}

bool ZVExecContext::EvalExprAsUInt(ZVExpression *p_expr, uint32_t p_error, uint32_t &r_value)
{
    return EvalExprAsKind(p_expr, p_error, kZVExecValueTypeUInt, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsUIntWithDefault(ZVExpression *p_expr, uint32_t p_default, uint32_t p_error,
                                                      uint32_t &r_value)
{
    return EvalOptionalScalar(*this, &ZVExecContext::EvalExprAsUInt, p_expr, p_default, p_error, r_value);
}

// The strict forms refuse what would silently read as 0: nothing at all, or an empty value.
static bool IsEmptyExecValue(const ZVExecValue &p_value)
{
    // The kind is tested before valueref_value is read, since that field has a meaning only for
    // the kinds that hold a reference. Numbers and booleans stored directly do not count as empty,
    // not even 0 or false.
    if (p_value.type == kZVExecValueTypeNone)
        return true;
    return ZVExecTypeIsValueRef(p_value.type) &&
           (p_value.valueref_value == nullptr || ZVValueIsEmpty(p_value.valueref_value));
}

// The value converted to the kind and consumed either way; false when it is empty or does not convert.
static bool ConvertStrict(ZVExecContext &x_context, ZVExecValue &x_value, ZVExecValueType p_kind, void *r_value)
{
    // An empty value is released here because the conversion, which would consume it, is not
    // reached. After this function the caller must not touch the value again, whatever the result.
    if (IsEmptyExecValue(x_value))
    {
        ZVExecValueRelease(x_value);
        return false;
    }
    return ZVExecTypeConvert(x_context, x_value.type, &x_value, p_kind, r_value);
}

// For places where leaving something out must be an error: an empty string is refused here, while
// "0" passes and gives 0.
bool ZVExecContext::EvalExprAsStrict(ZVExpression *p_expr, uint32_t p_error, ZVExecValueType p_kind, void *r_value)
{
    ZVExecValue t_value;
    // p_error is handed down to the evaluation, so it is added at this level only when the strict
    // conversion refuses the value.
    if (!EvalExprAsExecValue(p_expr, p_error, t_value))
        return false;
    if (!ConvertStrict(*this, t_value, p_kind, r_value))
        return LegacyThrow(p_error);
    return true;
}

bool ZVExecContext::EvalExprAsStrictUInt(ZVExpression *p_expr, uint32_t p_error, uint32_t &r_value)
{
    return EvalExprAsStrict(p_expr, p_error, kZVExecValueTypeUInt, &r_value);
}

bool ZVExecContext::EvalExprAsInt(ZVExpression *p_expr, uint32_t p_error, int32_t &r_value)
{
    return EvalExprAsKind(p_expr, p_error, kZVExecValueTypeInt, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsIntWithDefault(ZVExpression *p_expr, int32_t p_default, uint32_t p_error,
                                                     int32_t &r_value)
{
    return EvalOptionalScalar(*this, &ZVExecContext::EvalExprAsInt, p_expr, p_default, p_error, r_value);
}

bool ZVExecContext::EvalExprAsStrictInt(ZVExpression *p_expr, uint32_t p_error, int32_t &r_value)
{
    return EvalExprAsStrict(p_expr, p_error, kZVExecValueTypeInt, &r_value);
}

bool ZVExecContext::EvalExprAsBool(ZVExpression *p_expr, uint32_t p_error, bool &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeBool, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsBoolWithDefault(ZVExpression *p_expr, bool p_default, uint32_t p_error,
                                                      bool &r_value)
{
    return EvalOptionalScalar(*this, &ZVExecContext::EvalExprAsBool, p_expr, p_default, p_error, r_value);
}

// Accepts whatever has a text form: "true" in any mixture of cases gives true, and everything
// else, such as "yes" or an empty string, gives false without an error. An error is left only for
// a failed evaluation or a value without text.
bool ZVExecContext::EvalExprAsNonStrictBool(ZVExpression *p_expr, uint32_t p_error, bool &r_value)
{
    ZVStringRef t_string;
    if (!EvalExprAsString(p_expr, p_error, t_string))
        return false;
    r_value = ZVStringIsEqualTo(t_string, kZVTrueString, kZVStringOptionCaseless);
    ZVValueRelease(t_string);
    return true;
}

bool ZVExecContext::EvalExprAsDouble(ZVExpression *p_expr, uint32_t p_error, double &r_value)
{
    return EvalExprAsKind(p_expr, p_error, kZVExecValueTypeDouble, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsDoubleWithDefault(ZVExpression *p_expr, double p_default, uint32_t p_error,
                                                        double &r_value)
{
    return EvalOptionalScalar(*this, &ZVExecContext::EvalExprAsDouble, p_expr, p_default, p_error, r_value);
}

bool ZVExecContext::EvalExprAsChar(ZVExpression *p_expr, uint32_t p_error, char_t &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeChar, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsCharWithDefault(ZVExpression *p_expr, char_t p_default, uint32_t p_error,
                                                      char_t &r_value)
{
    return EvalOptionalScalar(*this, &ZVExecContext::EvalExprAsChar, p_expr, p_default, p_error, r_value);
}

bool ZVExecContext::EvalExprAsPoint(ZVExpression *p_expr, uint32_t p_error, ZVPoint &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypePoint, &r_value);
}

// x_value works both ways. On entry it must point to storage of the caller, which a present
// expression fills. Without an expression it is redirected to p_default, which may be null, and
// the storage stays untouched. The colour and rectangle forms follow the same rule.
bool ZVExecContext::EvalOptionalExprAsPoint(ZVExpression *p_expr, ZVPoint *p_default, uint32_t p_error,
                                            ZVPoint *&x_value)
{
    if (p_expr == nullptr)
    {
        x_value = p_default;
        return true;
    }
    return EvalExprAsPoint(p_expr, p_error, *x_value);
}

bool ZVExecContext::EvalExprAsColor(ZVExpression *p_expr, uint32_t p_error, ZVColor &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeColor, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsColor(ZVExpression *p_expr, ZVColor *p_default, uint32_t p_error,
                                            ZVColor *&x_value)
{
    if (p_expr == nullptr)
    {
        x_value = p_default;
        return true;
    }
    return EvalExprAsColor(p_expr, p_error, *x_value);
}

// As with the other pointer forms, x_value must point to storage on entry. A null pointer on
// return means "no colour", either because none was given or because the value is not one.
bool ZVExecContext::EvalOptionalExprAsColorOrNone(ZVExpression *p_expr, uint32_t p_error, ZVColor *&x_value)
{
    if (p_expr == nullptr)
    {
        x_value = nullptr;
        return true;
    }
    // Evaluated and converted in two steps to keep two failures apart: an expression that fails is
    // an error for the caller, a value that is no colour is not.
    ZVValueRef t_value;
    if (!EvalExprAsValue(p_expr, p_error, t_value))
        return false;
    bool t_converted = ConvertToColor(t_value, *x_value);
    ZVValueRelease(t_value);
    if (!t_converted)
    {
        // The line is kept for the record, but the caller goes on without a colour.
        g_exec_errors.Add(uint16_t(p_error), m_line, m_column);
        m_status = kZVExecStatusNormal;
        x_value = nullptr;
    }
    return true;
}

bool ZVExecContext::EvalExprAsRectangle(ZVExpression *p_expr, uint32_t p_error, ZVRectangle &r_value)
{
    return EvalTyped(p_expr, p_error, kZVExecValueTypeRectangle, &r_value);
}

bool ZVExecContext::EvalOptionalExprAsRectangle(ZVExpression *p_expr, ZVRectangle *p_default, uint32_t p_error,
                                                ZVRectangle *&x_value)
{
    if (p_expr == nullptr)
    {
        x_value = p_default;
        return true;
    }
    return EvalExprAsRectangle(p_expr, p_error, *x_value);
}

// ---- Evaluations with a debugger retry.

bool ZVExecContext::OfferRetry(uint32_t p_line, uint32_t p_column, uint32_t p_error)
{
    // Without an engaged debugger the answer is no and the status is left as it is, so the loops
    // below make a single attempt and then record their error.
    if (!ZVDebugIsEngagedForErrors())
        return false;
    bool t_retry = ZVDebugBreakOnError(*this, p_line, p_column, p_error);
    // The status is cleared whatever the answer. For a retry this is necessary: the next attempt
    // checks HasError and would fail at once on the old error. Without a retry, LegacyThrow sets
    // the error again.
    m_status = kZVExecStatusNormal;
    return t_retry;
}

// p_line and p_column go to the debugger only; the recorded error takes the position from the
// context. The other retry forms do the same.
bool ZVExecContext::EvalExprAsValueWithRetry(ZVExpression *p_expr, uint32_t p_line, uint32_t p_column,
                                             uint32_t p_error, ZVValueRef &r_value)
{
    do
    {
        // Made anew in each round. The previous one was either released after an error or consumed
        // by the conversion, so nothing carries over into the next attempt.
        ZVExecValue t_value = ZVExecValueMakeNone();
        p_expr->Eval(*this, t_value);
        if (HasError())
            ZVExecValueRelease(t_value);
        else if (ZVExecTypeConvert(*this, t_value.type, &t_value, kZVExecValueTypeValueRef, &r_value) && !HasError())
            return true;
    } while (OfferRetry(p_line, p_column, p_error));
    return LegacyThrow(p_error);
}

bool ZVExecContext::EvalExprAsDoubleWithRetry(ZVExpression *p_expr, uint32_t p_line, uint32_t p_column,
                                              uint32_t p_error, double &r_value)
{
    do
    {
        ZVExecValue t_value = ZVExecValueMakeNone();
        p_expr->Eval(*this, t_value);
        if (HasError())
            ZVExecValueRelease(t_value);
        else
        {
            bool t_converted = true;
            // A value that is already some kind of number skips the first conversion. Other values
            // are turned into a double in place, so the text "3.5" becomes 3.5 and is then read
            // out like a number.
            if (!ZVExecTypeIsNumber(t_value.type))
                t_converted = ZVExecValueConvertInPlace(*this, t_value, kZVExecValueTypeDouble);
            if (t_converted && !HasError())
            {
                // Whichever number kind it holds, read as a double.
                ZVExecTypeConvert(*this, t_value.type, &t_value, kZVExecValueTypeDouble, &r_value);
                return true;
            }
        }
    } while (OfferRetry(p_line, p_column, p_error));
    return LegacyThrow(p_error);
}

bool ZVExecContext::EvalExprAsTrueWithRetry(ZVExpression *p_expr, uint32_t p_line, uint32_t p_column,
                                            uint32_t p_error, bool &r_value)
{
    do
    {
        ZVExecValue t_value = ZVExecValueMakeNone();
        p_expr->Eval(*this, t_value);
        // Three outcomes: an error, a stored boolean that is used directly without making a
        // string, and any other kind that is compared as text. So "TRUE" counts as true, while "1"
        // counts as false.
        if (HasError())
            ZVExecValueRelease(t_value);
        else if (t_value.type == kZVExecValueTypeBool)
        {
            // A comparison's answer: its text would be "true" or "false".
            r_value = t_value.bool_value;
            return true;
        }
        else
        {
            ZVStringRef t_string;
            if (ZVExecTypeConvert(*this, t_value.type, &t_value, kZVExecValueTypeStringRef, &t_string) &&
                !HasError())
            {
                r_value = ZVStringIsEqualTo(t_string, kZVTrueString, kZVStringOptionCaseless);
                ZVValueRelease(t_string);
                return true;
            }
        }
    } while (OfferRetry(p_line, p_column, p_error));
    return LegacyThrow(p_error);
}

// On true r_value belongs to the caller. On failure it has been released, so the caller must not
// release it again.
bool ZVExecContext::EvalParameterWithRetry(ZVParameter *p_parameter, uint32_t p_line, uint32_t p_column,
                                           uint32_t p_error, ZVExecValue &r_value)
{
    do
    {
        r_value = ZVExecValueMakeNone();
        if (p_parameter->Eval(*this, r_value) && !HasError())
            return true;
        ZVExecValueRelease(r_value);
        // Parameter evaluation can report failure by its return value alone. The status is raised
        // so that the debugger is offered a context that is in error.
        if (!HasError())
            m_status = kZVExecStatusError;
    } while (OfferRetry(p_line, p_column, p_error));
    return LegacyThrow(p_error);
}

// p_value is not consumed, so the same value can be stored again in the next round and is still
// the caller's afterwards.
bool ZVExecContext::StoreIntoContainerWithRetry(ZVExpression *p_container, const ZVExecValue &p_value,
                                                uint32_t p_line, uint32_t p_column, uint32_t p_error)
{
    do
    {
        // The container is resolved again for each attempt, since the debugger may have changed
        // variables that the expression uses. The one of the failed attempt is gone by then.
        ZVContainer t_container;
        if (p_container->EvalContainer(*this, t_container) && !HasError() &&
            t_container.SetExecValue(*this, p_value, kZVVariableModeReplace) && !HasError())
            return true;
        if (!HasError())
            m_status = kZVExecStatusError;
    } while (OfferRetry(p_line, p_column, p_error));
    return LegacyThrow(p_error);
}

// ---- The result and "it".

void ZVExecContext::SetResultWithMode(ZVValueRef p_value, ZVExecReturnMode p_mode)
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    // Every handler call clears the result, which is mostly empty already: storing the empty string again
    // would change nothing.
    if (t_result != nullptr)
    {
        // An example: a function returned 3.5, so the result holds a double. The next handler call
        // clears it through the second branch. The call after that finds the empty string already
        // there and stores nothing. Other contents, such as a longer text, take the general
        // SetValue.
        const ZVExecValue &t_held = t_result->GetExecValue();
        // The empty string is recognised by pointer. A different string object without characters
        // fails this test and is stored the ordinary way, which is slower but gives the same
        // content. A null p_value counts as empty.
        bool t_already_empty = (p_value == nullptr || p_value == kZVEmptyString) &&
                               t_held.type == kZVExecValueTypeStringRef &&
                               t_held.stringref_value == kZVEmptyString && !t_result->IsLiteralName();
        // A number a function returned is let go without a copy of the empty string.
        if (t_already_empty)
            ;
        else if ((p_value == nullptr || p_value == kZVEmptyString) && t_held.type == kZVExecValueTypeDouble &&
                 !t_result->IsLiteralName())
            t_result->ReplaceWithImmutableString(*this, kZVEmptyString);
        else
            t_result->SetValue(p_value != nullptr ? p_value : kZVEmptyString);
    }
    // Outside the test for a variable on purpose: even when the store was skipped because the
    // result was empty already, an earlier mode such as error must not stay in force.
    g_zv_return_mode = p_mode;
}

void ZVExecContext::ClearResult()
{
    SetResultWithMode(kZVEmptyString, kZVExecReturnModePlain);
}

void ZVExecContext::SetResult(ZVValueRef p_value)
{
    SetResultWithMode(p_value, kZVExecReturnModePlain);
}

// Stores like SetResult but marks the result as a value; SetResultForError marks it as an error.
// Readers of g_zv_return_mode can tell the three apart although the variable looks the same.
void ZVExecContext::SetResultForValue(ZVValueRef p_value)
{
    SetResultWithMode(p_value, kZVExecReturnModeValue);
}

void ZVExecContext::SetResultForError(ZVValueRef p_value)
{
    SetResultWithMode(p_value, kZVExecReturnModeError);
}

void ZVExecContext::SetResultNativeString(const char *p_cstring)
{
    SetResultNativeString(p_cstring, ZVCStringLength(p_cstring));
}

void ZVExecContext::SetResultNativeString(const char_t *p_chars, uint32_t p_count)
{
    ZVAutoRelease<ZVStringRef> t_string;
    // If the string cannot be made, both the old result and its mode stay as they are.
    if (!ZVStringCreateWithNativeChars(p_chars, p_count, t_string.Out()))
        return;
    SetResult(t_string.Get());
}

// Writes the double straight into the variable, without a number object in between. That bypasses
// SetResultWithMode, so the mode has to be set here too.
void ZVExecContext::SetResultReal(double p_real)
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result != nullptr)
        t_result->SetReal(p_real);
    g_zv_return_mode = kZVExecReturnModePlain;
}

// The result becomes the text "true" or "false", not a boolean value.
void ZVExecContext::SetResultBoolean(bool p_flag)
{
    SetResult(p_flag ? kZVTrueString : kZVFalseString);
}

// Null outside a handler. Callers have to test for it, as SetItFromExecValue does.
ZVVarRef *ZVExecContext::GetItReference()
{
    if (m_handler == nullptr)
        return nullptr;
    return m_handler->GetItVarRef();
}

// "it" outside a handler has no variable: setting it then does nothing.
void ZVExecContext::SetIt(ZVValueRef p_value)
{
    // The wrapper is released below while p_value remains the caller's. A null value sets "it" to
    // empty.
    ZVExecValue t_value = ZVExecValueMakeValueRef(p_value != nullptr ? p_value : kZVEmptyString);
    SetItFromExecValue(t_value);
    ZVExecValueRelease(t_value);
}

void ZVExecContext::SetItToEmpty()
{
    SetIt(kZVEmptyString);
}

void ZVExecContext::SetItFromExecValue(const ZVExecValue &p_value)
{
    ZVVarRef *t_it = GetItReference();
    if (t_it != nullptr)
        t_it->SetExecValue(*this, p_value, kZVVariableModeReplace);
}

// ---- Secure mode.

// The failure is recorded at the statement that asked, so the handler's error names it.
bool ZVExecContext::CheckSecurity(bool (*p_check)(uint32_t p_line, uint32_t p_column))
{
    if (p_check(m_line, m_column))
        return true;
    m_status = kZVExecStatusError;
    return false;
}

bool ZVExecContext::CheckDiskAccess()
{
    // The checks below differ only in the function they pass on. Callers stop when the answer is
    // false, with the status already set to error.
    return CheckSecurity(ZVSecureModeCheckDisk);
}

bool ZVExecContext::CheckNetworkAccess()
{
    return CheckSecurity(ZVSecureModeCheckNetwork);
}

bool ZVExecContext::CheckProcessAccess()
{
    return CheckSecurity(ZVSecureModeCheckProcess);
}

bool ZVExecContext::CheckPrintingAccess()
{
    return CheckSecurity(ZVSecureModeCheckPrinting);
}

bool ZVExecContext::CheckPrivacyAccess()
{
    return CheckSecurity(ZVSecureModeCheckPrivacy);
}

// ---- Running text.

// Parses the text into a statement list; every error goes to the execution error list at the caller's
// line and column.
static bool ParseDoText(ZVScriptPoint &x_point, ZVStringRef p_text, uint32_t p_line, uint32_t p_column,
                        ZVStatement *&r_statements)
{
    // t_head owns the list and t_tail only marks where to append. r_statements is written on
    // success only, so the caller must not rely on it after a failure.
    ZVStatement *t_head = nullptr;
    ZVStatement *t_tail = nullptr;
    bool t_success = true;
    for (bool t_done = false; !t_done && t_success;)
    {
        ZVTokenType t_type;
        switch (x_point.Next(t_type))
        {
        // Ends of lines between statements are stepped over here, which is how a text with several
        // lines becomes one list.
        case kZVParseStatusEndOfLine:
            if (x_point.SkipToNextLine() == kZVParseStatusError)
            {
                g_exec_errors.AddWithValue(kZVExecErrorDoBadLine, p_line, p_column, p_text);
                t_success = false;
            }
            break;
        case kZVParseStatusEndOfScript:
            t_done = true;
            break;
        case kZVParseStatusNormal:
        {
            // A statement has to start with a word. A text such as "5 + 3" is refused here;
            // EvalTextAsExpression is the way to get its value.
            if (t_type != kZVTokenTypeIdentifier)
            {
                g_exec_errors.AddWithValue(kZVExecErrorDoNotIdentifier, p_line, p_column, x_point.GetTokenString());
                t_success = false;
                break;
            }
            ZVStatement *t_statement;
            const ZVTokenEntry *t_row;
            // A word in the command table must be of the command class to start a statement. A
            // word that is not in the table is taken as the name of a handler to call.
            if (x_point.Lookup(kZVTokenTableCommands, t_row) == kZVParseStatusNormal)
            {
                if (t_row->token_class != kZVTokenClassCommand)
                {
                    g_exec_errors.AddWithValue(kZVExecErrorDoNotCommand, p_line, p_column, x_point.GetTokenString());
                    t_success = false;
                    break;
                }
                t_statement = ZVNewStatement(int16_t(t_row->id));
            }
            else
                t_statement = new (std::nothrow) ZVHandlerCall(x_point.GetToken());
            // Both ways of making a statement can give null when there is no memory, which ends
            // the parse without a line in the error list.
            if (t_statement == nullptr)
            {
                t_success = false;
                break;
            }
            // Linked into the list before it is parsed, so when its Parse fails, deleting the list
            // below takes the half-parsed statement with it.
            if (t_tail == nullptr)
                t_head = t_statement;
            else
                t_tail->SetNext(t_statement);
            t_tail = t_statement;
            if (t_statement->Parse(x_point) != kZVParseStatusNormal)
            {
                g_exec_errors.AddWithValue(kZVExecErrorDoBadStatement, p_line, p_column, p_text);
                t_success = false;
            }
            break;
        }
        default:
            // A lexical error: the scanner has recorded it.
            t_success = false;
            break;
        }
    }
    if (!t_success)
    {
        ZVStatementListDelete(t_head);
        return false;
    }
    r_statements = t_head;
    return true;
}

// Works in two passes: the whole text is parsed before its first statement runs. A mistake in the
// third line therefore keeps the first two from having any effect.
void ZVExecContext::DoScript(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_line, uint32_t p_column)
{
    ZVScriptParserEnsureScope();
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointForContext(x_context, p_text);

    // The text is parsed as if explicitVariables were off, whatever the outcome.
    bool t_explicit = g_engine.explicit_variables;
    g_engine.explicit_variables = false;
    ZVStatement *t_statements = nullptr;
    bool t_parsed = ParseDoText(t_point, p_text, p_line, p_column, t_statements);
    g_engine.explicit_variables = t_explicit;
    if (!t_parsed)
    {
        x_context.m_status = kZVExecStatusError;
        return;
    }

    // A fresh context, so that the settings the text changes end with it.
    ZVExecContext t_fresh(x_context.m_object, x_context.m_handler_list, x_context.m_handler);
    t_fresh.CopyFrom(x_context);
    t_fresh.m_status = kZVExecStatusNormal;

    bool t_all_normal = true;
    // t_statements always points to the statement being run, with the rest linked behind it.
    // Deleting the list on an early exit therefore frees exactly what has not been freed yet.
    while (t_statements != nullptr)
    {
        ZVStatement *t_statement = t_statements;
        t_statement->Exec(t_fresh);
        if (t_fresh.m_status == kZVExecStatusError)
        {
            ZVStatementListDelete(t_statements);
            // Added after the lines of the failing statement, so the list reads from the cause out
            // to the text that contained it.
            g_exec_errors.AddWithValue(kZVExecErrorDoStatementFailed, p_line, p_column, p_text);
            x_context.m_status = kZVExecStatusError;
            return;
        }
        // The caller's status is left alone here. When the engine is aborting, its exit-to-top
        // flag remains set and stops the caller's own statements.
        if (ZVEngineIsAborting() || t_fresh.m_status != kZVExecStatusNormal)
        {
            // An exit, next, pass or return inside the text ends only the text.
            ZVStatementListDelete(t_statements);
            t_all_normal = false;
            break;
        }
        t_statements = t_statement->GetNext();
        // Unlinked before it is deleted, so that the statement cannot take the rest of the list
        // along, which is still to be run.
        t_statement->SetNext(nullptr);
        delete t_statement;
    }

    // The abort key is looked at once, after a text that ran to its end. Without a screen there is
    // no key to ask for.
    if (t_all_normal && g_engine.screen != nullptr && g_engine.screen->CheckAbortKey())
    {
        g_exec_errors.Add(kZVExecErrorDoAborted, p_line, p_column);
        x_context.m_status = kZVExecStatusError;
    }
}

// Parses the text as one expression that must reach the end of the text; nothing goes to the execution
// error list when it does not.
static bool ParseTextAsExpression(ZVExecContext &x_context, ZVStringRef p_text, ZVExpression *&r_expression)
{
    ZVScriptParserEnsureScope();
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointForContext(x_context, p_text);
    ZVExpression *t_expression = nullptr;
    // The partly built expression is deleted in both failure branches. r_expression is set on
    // success only and then belongs to the caller.
    if (ZVScriptPointParseExpression(t_point, false, true, t_expression) != kZVParseStatusNormal)
    {
        delete t_expression;
        return false;
    }
    ZVTokenType t_type;
    // Something left over after a complete expression, such as the second number in "3 4" or a
    // further line, makes the text not an expression.
    if (t_point.Next(t_type) != kZVParseStatusEndOfScript)
    {
        delete t_expression;
        return false;
    }
    r_expression = t_expression;
    return true;
}

// The conversion consumes t_value in either case, so nothing has to be released when it fails.
bool ZVExecContext::EvalTextAsExpression(ZVExecContext &x_context, ZVStringRef p_text, ZVValueRef &r_value)
{
    ZVExecValue t_value;
    if (!EvalTextAsExecValue(x_context, p_text, t_value))
        return false;
    return ZVExecTypeConvert(x_context, t_value.type, &t_value, kZVExecValueTypeValueRef, &r_value);
}

bool ZVExecContext::EvalTextAsExecValue(ZVExecContext &x_context, ZVStringRef p_text, ZVExecValue &r_value)
{
    // Set before parsing, so that r_value holds a defined, empty value even when the text turns
    // out not to be an expression.
    r_value = ZVExecValueMakeNone();
    ZVExpression *t_expression;
    if (!ParseTextAsExpression(x_context, p_text, t_expression))
    {
        // A text that does not parse sets the status without adding a line, so callers can try a
        // text and fall back. Compare the evaluation error below, which is recorded at the
        // context's position.
        x_context.m_status = kZVExecStatusError;
        return false;
    }
    t_expression->Eval(x_context, r_value);
    // The tree is needed for one evaluation only and is deleted before the error check, so both
    // ways out are covered.
    delete t_expression;
    if (x_context.HasError())
    {
        ZVExecValueRelease(r_value);
        g_exec_errors.Add(kZVExecErrorEvalText, x_context.m_line, x_context.m_column);
        x_context.m_status = kZVExecStatusError;
        return false;
    }
    return true;
}

// The handle is written in both cases: without a calling context it is set to null and the answer
// is false, so an old target cannot be left in it.
bool ZVExecContext::GetCallingObjectHandle(ZVObjectHandle &r_handle)
{
    ZVExecContext *t_calling = s_calling_context;
    r_handle = t_calling != nullptr ? t_calling->GetObject() : nullptr;
    return r_handle.Get() != nullptr;
}

// ---- The context as the object model's services reach it.

void ZVExecContextThrowError(ZVExecContext *p_context, uint32_t p_error)
{
    // Services of the object model may have no context to report to; the error is then dropped
    // without a trace.
    if (p_context != nullptr)
        p_context->Throw(p_error);
}

ZVObject *ZVExecContextGetObject(ZVExecContext *p_context)
{
    return p_context != nullptr ? p_context->GetObject() : nullptr;
}

bool ZVDebugIsEngagedForErrors()
{
    // All three conditions must hold: there is a debugger at work, no try is active that would
    // catch the error, and error dialogs are not locked. With a try depth of 1, OfferRetry returns
    // at once even while stepping.
    return ZVDebugIsTracingOrBreakpointSet() && g_exec_try_depth <= 0 && !g_engine.lock_error_dialogs;
}
