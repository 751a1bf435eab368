// The execution context: the state that the statements and expressions of one running handler share. It
// names the object whose script runs and the scope in which names resolve, holds the delimiters, number
// format and comparison options that conversions obey, the line and column for error reports, and the
// status that tells every caller whether to go on.
//
// Execution bodies never throw: they record an error line through the context and set its status to
// error, and every caller tests HasError after each evaluation and adds its own line on top, so that the
// execution error list reads as a trace from the innermost failure outwards.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/objects/geometry.h"
#include "engine/objects/object_handle.h"
#include "engine/script/exec_value.h"
#include "engine/script/expression.h"
#include "foundation/string.h"
#include "foundation/value.h"

class ZVObject;
class ZVParentScriptUse;
class ZVScriptHandlerList;
class ZVScriptHandler;
class ZVExpression;
class ZVVariable;
class ZVVarRef;
class ZVParameter;
struct ZVExecEnumTypeInfo;

// The flag bits of the context.
constexpr uint8_t kZVExecFlagConvertOctals = 1u << 0;
constexpr uint8_t kZVExecFlagWholeMatches = 1u << 1;
constexpr uint8_t kZVExecFlagUseSystemDate = 1u << 2;
constexpr uint8_t kZVExecFlagUseUnicode = 1u << 3;

// The comparison-option bits: set while formSensitive / caseSensitive is false.
constexpr uint32_t kZVExecOptionFormInsensitive = 1u << 0;
constexpr uint32_t kZVExecOptionCaseless = 1u << 1;

// How the result was last set: the return statement's for value and for error forms set 1 and 2, every
// other setter 0.
enum ZVExecReturnMode : uint32_t
{
    kZVExecReturnModePlain = 0,
    kZVExecReturnModeValue = 1,
    kZVExecReturnModeError = 2,
};

// Execution error numbers of the context.
constexpr uint32_t kZVExecErrorDoAborted = 160;
constexpr uint32_t kZVExecErrorDoBadStatement = 161;
constexpr uint32_t kZVExecErrorDoStatementFailed = 162;
constexpr uint32_t kZVExecErrorDoBadLine = 165;
constexpr uint32_t kZVExecErrorDoNotIdentifier = 166;
constexpr uint32_t kZVExecErrorDoNotCommand = 167;
constexpr uint32_t kZVExecErrorEvalText = 831;
constexpr uint32_t kZVExecErrorSecureDisk = 679;
constexpr uint32_t kZVExecErrorSecureNetwork = 680;
constexpr uint32_t kZVExecErrorSecureProcess = 681;
constexpr uint32_t kZVExecErrorSecurePrinting = 684;
constexpr uint32_t kZVExecErrorSecurePrivacy = 685;

// The machine stack pointer (a frame's lowest address), read without making the caller keep a frame.
inline uintptr_t ZVExecCurrentStackPointer()
{
#if defined(__x86_64__)
    uintptr_t t_pointer;
    asm volatile("mov %%rsp, %0" : "=r"(t_pointer));
    return t_pointer;
#elif defined(__aarch64__)
    uintptr_t t_pointer;
    asm volatile("mov %0, sp" : "=r"(t_pointer));
    return t_pointer;
#else
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

class ZVExecContext
{
  public:
    // Inline: every handler call makes one. The shared delimiters a new context starts with take no reference.
    ZVExecContext(ZVObject *p_object, ZVScriptHandlerList *p_handler_list, ZVScriptHandler *p_handler)
        : m_status(kZVExecStatusNormal), m_object(p_object), m_part(0), m_parent_script(nullptr),
          m_handler_list(p_handler_list), m_handler(p_handler), m_item_delimiter(kZVCommaString),
          m_column_delimiter(kZVTabString), m_line_delimiter(kZVLineEndString), m_row_delimiter(kZVLineEndString),
          m_nf_width(8), m_nf_trailing(6), m_nf_forced(0), m_cutoff(35), m_line(0), m_column(0),
          m_options(kZVStringOptionCaselessNormalised), m_flags(0)
    {
    }
    ~ZVExecContext()
    {
        // The delimiters every new context starts with, left as they were (the common case).
        if (m_item_delimiter != kZVCommaString || m_column_delimiter != kZVTabString ||
            m_line_delimiter != kZVLineEndString || m_row_delimiter != kZVLineEndString)
            DropDelimiters();
    }
    ZVExecContext(const ZVExecContext &) = delete;
    ZVExecContext &operator=(const ZVExecContext &) = delete;

    // Copies every field. The copy owns its delimiters: it retains the other's and releases its own.
    void CopyFrom(const ZVExecContext &p_other);

    // ---- State.

    ZVExecStatus GetStatus() const { return m_status; }
    void SetStatus(ZVExecStatus p_status) { m_status = p_status; }
    // Error, not handled or not found.
    bool HasError() const
    {
        return m_status == kZVExecStatusError || m_status == kZVExecStatusNotHandled ||
               m_status == kZVExecStatusNotFound;
    }

    ZVObject *GetObject() const { return m_object; }
    void SetObject(ZVObject *p_object) { m_object = p_object; }
    uint32_t GetPart() const { return m_part; }
    void SetPart(uint32_t p_part) { m_part = p_part; }
    ZVParentScriptUse *GetParentScript() const { return m_parent_script; }
    void SetParentScript(ZVParentScriptUse *p_use) { m_parent_script = p_use; }
    ZVScriptHandlerList *GetHandlerList() const { return m_handler_list; }
    void SetHandlerList(ZVScriptHandlerList *p_list) { m_handler_list = p_list; }
    ZVScriptHandler *GetHandler() const { return m_handler; }
    void SetHandler(ZVScriptHandler *p_handler) { m_handler = p_handler; }

    // Borrowed; the setters retain the new text and release the old.
    ZVStringRef GetItemDelimiter() const { return m_item_delimiter; }
    ZVStringRef GetColumnDelimiter() const { return m_column_delimiter; }
    ZVStringRef GetLineDelimiter() const { return m_line_delimiter; }
    ZVStringRef GetRowDelimiter() const { return m_row_delimiter; }
    void SetItemDelimiter(ZVStringRef p_delimiter);
    void SetColumnDelimiter(ZVStringRef p_delimiter);
    void SetLineDelimiter(ZVStringRef p_delimiter);
    void SetRowDelimiter(ZVStringRef p_delimiter);

    uint16_t GetNumberFormatWidth() const { return m_nf_width; }
    uint16_t GetNumberFormatTrailing() const { return m_nf_trailing; }
    uint16_t GetNumberFormatForced() const { return m_nf_forced; }
    void SetNumberFormat(uint16_t p_width, uint16_t p_trailing, uint16_t p_forced)
    {
        m_nf_width = p_width;
        m_nf_trailing = p_trailing;
        m_nf_forced = p_forced;
    }
    uint16_t GetCutOff() const { return m_cutoff; }
    void SetCutOff(uint16_t p_cutoff) { m_cutoff = p_cutoff; }

    uint32_t GetLine() const { return m_line; }
    uint32_t GetColumn() const { return m_column; }
    void SetLineAndColumn(uint32_t p_line, uint32_t p_column)
    {
        m_line = p_line;
        m_column = p_column;
    }

    // Comparison options as string options: 3 caseless and form-insensitive, 0 exact.
    ZVStringOptions GetStringComparisonOptions() const { return ZVStringOptions(m_options); }
    void SetStringComparisonOptions(uint32_t p_options) { m_options = p_options & 3; }
    bool GetCaseSensitive() const { return (m_options & kZVExecOptionCaseless) == 0; }
    void SetCaseSensitive(bool p_flag);
    bool GetFormSensitive() const { return (m_options & kZVExecOptionFormInsensitive) == 0; }
    void SetFormSensitive(bool p_flag);

    uint8_t GetFlags() const { return m_flags; }
    bool GetConvertOctals() const { return (m_flags & kZVExecFlagConvertOctals) != 0; }
    void SetConvertOctals(bool p_flag) { SetFlag(kZVExecFlagConvertOctals, p_flag); }
    bool GetWholeMatches() const { return (m_flags & kZVExecFlagWholeMatches) != 0; }
    void SetWholeMatches(bool p_flag) { SetFlag(kZVExecFlagWholeMatches, p_flag); }
    bool GetUseSystemDate() const { return (m_flags & kZVExecFlagUseSystemDate) != 0; }
    void SetUseSystemDate(bool p_flag) { SetFlag(kZVExecFlagUseSystemDate, p_flag); }
    bool GetUseUnicode() const { return (m_flags & kZVExecFlagUseUnicode) != 0; }
    void SetUseUnicode(bool p_flag) { SetFlag(kZVExecFlagUseUnicode, p_flag); }

    // Resolves a name in the running handler, or among the handler list's script variables when no handler
    // runs; false when the name is unknown.
    bool FindVariable(ZVNameRef p_name, ZVVarRef *&r_reference);

    // ---- Errors.

    // Adds {error, line, column, hint} to the execution error list; status error.
    void Throw(uint32_t p_error, ZVValueRef p_hint = nullptr);
    // The depth check of nested evaluation: when the machine stack is nearly used up, throws the recursion
    // error and answers true. Inline: every block and operand asks. The context remembers the band of the
    // stack it last found safe (from the bound of the full check), so a step inside that band costs one
    // comparison of the stack pointer; anything outside it takes the full check.
    bool ThrowIfStackExhausted()
    {
        if (!IsStackNearlyExhausted()) [[likely]]
            return false;
        return ThrowStackExhausted();
    }
    // A context called from p_caller starts with the band the caller found safe: a band is of one stack, and
    // anything outside it still takes the full check.
    void InheritStackBand(const ZVExecContext &p_caller)
    {
        m_stack_safe_low = p_caller.m_stack_safe_low;
        m_stack_safe_high = p_caller.m_stack_safe_high;
    }
    // Whether the band the context last found safe holds p_room bytes of stack below the caller's position
    // (false when the context has found no band yet): every depth check within them would pass.
    bool HasStackRoomInBand(uintptr_t p_room) const
    {
        uintptr_t t_here = ZVExecCurrentStackPointer();
        return t_here > p_room && t_here - p_room >= m_stack_safe_low && t_here < m_stack_safe_high;
    }
    // The same test without the error (ZVStackIsNearlyExhausted through the remembered band).
    bool IsStackNearlyExhausted()
    {
        uintptr_t t_here = ZVExecCurrentStackPointer();
        if (t_here >= m_stack_safe_low && t_here < m_stack_safe_high) [[likely]]
            return false;
        return IsStackNearlyExhaustedSlow();
    }
    void ThrowWithNumber(uint32_t p_error, uint32_t p_number);
    // The script's own throw: the error list's text becomes the value and the list is frozen; status error.
    void UserThrow(ZVValueRef p_value);

    // ---- Per-kind conversions of a value reference. None consumes its input; each answers false and leaves
    // the status error when the value does not convert, adding no error line.

    bool ConvertToBoolean(ZVValueRef p_value, ZVBooleanRef &r_boolean);
    bool ConvertToString(ZVValueRef p_value, ZVStringRef &r_string);
    bool ConvertToMutableString(ZVValueRef p_value, ZVStringRef &r_string);
    bool ConvertToName(ZVValueRef p_value, ZVNameRef &r_name);
    bool ConvertToData(ZVValueRef p_value, ZVDataRef &r_data);
    // An empty value gives the empty array, an array itself; other values fail when strict, and otherwise
    // give the empty array when they have a text form.
    bool ConvertToArray(ZVValueRef p_value, ZVArrayRef &r_array, bool p_strict = false);
    bool ConvertToNumber(ZVValueRef p_value, ZVNumberRef &r_number);
    bool ConvertToInteger(ZVValueRef p_value, int32_t &r_integer);
    bool ConvertToUnsignedInteger(ZVValueRef p_value, uint32_t &r_integer);
    bool ConvertToReal(ZVValueRef p_value, double &r_real);
    bool ConvertToBool(ZVValueRef p_value, bool &r_bool);
    bool ConvertToChar(ZVValueRef p_value, char_t &r_char);
    bool ConvertToPoint(ZVValueRef p_value, ZVPoint &r_point);
    bool ConvertToColor(ZVValueRef p_value, ZVColor &r_color);
    // Width and height are raised to 1 when right - left or bottom - top is smaller.
    bool ConvertToRectangle(ZVValueRef p_value, ZVRectangle &r_rectangle);

    // Always succeed, leaving the status as it was; the flag tells whether the value converted.
    void TryConvertToUnsignedInteger(ZVValueRef p_value, bool &r_converted, uint32_t &r_integer);
    void TryConvertToReal(ZVValueRef p_value, bool &r_converted, double &r_real);
    void TryConvertToPoint(ZVValueRef p_value, bool &r_converted, ZVPoint &r_point);
    // Width and height are right - left and bottom - top as they are (kept to 16 bits).
    void TryConvertToRectangle(ZVValueRef p_value, bool &r_converted, ZVRectangle &r_rectangle);
    void TryConvertToColor(ZVValueRef p_value, bool &r_converted, ZVColor &r_color);

    // For arithmetic that also takes arrays: the slot becomes a double or an array. A double (the common
    // case) is answered here, without a call.
    bool ConvertExecValueToDoubleOrArray(ZVExecValue &x_value)
    {
        return x_value.type == kZVExecValueTypeDouble || ConvertSlotToDoubleOrArray(x_value);
    }

    // ---- Formatting.

    bool FormatReal(double p_real, ZVStringRef &r_string);
    bool FormatInteger(int32_t p_integer, ZVStringRef &r_string);
    bool FormatUnsignedInteger(uint32_t p_integer, ZVStringRef &r_string);
    bool FormatColor(const ZVColor &p_color, ZVStringRef &r_string);

    // ---- Array elements. The first group fails when the key is missing; the Opt forms give a default.

    bool CopyElementAsBoolean(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, ZVBooleanRef &r_value);
    bool CopyElementAsString(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, ZVStringRef &r_value);
    bool CopyElementAsNumber(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, ZVNumberRef &r_value);
    bool CopyElementAsInteger(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, int32_t &r_value);
    bool CopyElementAsUnsignedInteger(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                      uint32_t &r_value);
    bool CopyElementAsReal(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, double &r_value);
    bool CopyElementAsArray(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, ZVArrayRef &r_value);
    // The string split at line feeds, keyed 1 to N.
    bool CopyElementAsLineList(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, ZVArrayRef &r_value);
    bool CopyElementAsFilePath(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, ZVStringRef &r_value);
    bool CopyElementAsFilePathList(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                   ZVArrayRef &r_value);
    bool CopyElementAsEnum(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                           const ZVExecEnumTypeInfo *p_info, int32_t &r_value);
    bool CopyOptElementAsBoolean(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                 ZVBooleanRef &r_value);
    bool CopyOptElementAsString(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, ZVStringRef &r_value);
    bool CopyOptElementAsLineList(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                  ZVArrayRef &r_value);
    bool CopyOptElementAsFilePath(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                  ZVStringRef &r_value);
    bool CopyOptElementAsFilePathList(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive,
                                      ZVArrayRef &r_value);
    bool CopyOptElementAsArray(ZVArrayRef p_array, ZVNameRef p_key, bool p_case_sensitive, ZVArrayRef &r_value);

    // ---- Typed evaluation. Each evaluates the expression to its kind; when the status is then error, not
    // handled or not found it adds {error, line, column} without a hint, sets the status to error and answers
    // false. A missing optional expression is never an error: the default (or null) stands in.

    // Inline: every operand of every statement comes through here.
    bool EvalExprAsExecValue(ZVExpression *p_expr, uint32_t p_error, ZVExecValue &r_value)
    {
        r_value = ZVExecValueMakeNone();
        if (ThrowIfStackExhausted())
            return false;
        p_expr->Eval(*this, r_value);
        return !HasError() || EvalFailed(p_error, r_value);
    }
    // EvalExprAsExecValue, then the slot as a double or an array (ConvertExecValueToDoubleOrArray), with the
    // one error number for either failure. A node that knows its number hands it over without a slot.
    bool EvalExprAsDoubleOrArray(ZVExpression *p_expr, uint32_t p_error, ZVExecValue &r_value)
    {
        double t_real;
        if (p_expr->EvalReadyReal(*this, t_real))
        {
            r_value = ZVExecValueMakeDouble(t_real);
            return true;
        }
        if (!EvalExprAsExecValue(p_expr, p_error, r_value))
            return false;
        if (!ConvertExecValueToDoubleOrArray(r_value))
        {
            Throw(p_error);
            return false;
        }
        return true;
    }
    // The shared body of the unsigned, integer and double forms.
    bool EvalExprAsKind(ZVExpression *p_expr, uint32_t p_error, ZVExecValueType p_type, void *r_storage);

    bool EvalExprAsValue(ZVExpression *p_expr, uint32_t p_error, ZVValueRef &r_value);
    bool EvalOptionalExprAsValueWithDefault(ZVExpression *p_expr, ZVValueRef p_default, uint32_t p_error,
                                            ZVValueRef &r_value);
    bool EvalExprAsBoolean(ZVExpression *p_expr, uint32_t p_error, ZVBooleanRef &r_value);
    bool EvalOptionalExprAsBooleanWithDefault(ZVExpression *p_expr, ZVBooleanRef p_default, uint32_t p_error,
                                              ZVBooleanRef &r_value);
    bool EvalExprAsString(ZVExpression *p_expr, uint32_t p_error, ZVStringRef &r_value);
    bool EvalOptionalExprAsString(ZVExpression *p_expr, uint32_t p_error, ZVStringRef &r_value);
    bool EvalOptionalExprAsStringWithDefault(ZVExpression *p_expr, ZVStringRef p_default, uint32_t p_error,
                                             ZVStringRef &r_value);
    bool EvalExprAsMutableString(ZVExpression *p_expr, uint32_t p_error, ZVStringRef &r_value);
    bool EvalExprAsName(ZVExpression *p_expr, uint32_t p_error, ZVNameRef &r_value);
    bool EvalOptionalExprAsName(ZVExpression *p_expr, uint32_t p_error, ZVNameRef &r_value);
    bool EvalOptionalExprAsNameWithDefault(ZVExpression *p_expr, ZVNameRef p_default, uint32_t p_error,
                                           ZVNameRef &r_value);
    bool EvalExprAsData(ZVExpression *p_expr, uint32_t p_error, ZVDataRef &r_value);
    bool EvalOptionalExprAsData(ZVExpression *p_expr, uint32_t p_error, ZVDataRef &r_value);
    bool EvalOptionalExprAsDataWithDefault(ZVExpression *p_expr, ZVDataRef p_default, uint32_t p_error,
                                           ZVDataRef &r_value);
    bool EvalExprAsArray(ZVExpression *p_expr, uint32_t p_error, ZVArrayRef &r_value);
    bool EvalOptionalExprAsArray(ZVExpression *p_expr, uint32_t p_error, ZVArrayRef &r_value);
    bool EvalOptionalExprAsArrayWithDefault(ZVExpression *p_expr, ZVArrayRef p_default, uint32_t p_error,
                                            ZVArrayRef &r_value);
    // A failed evaluation or conversion gives the empty array, adds no line and leaves the status normal.
    void EvalExprAsArrayOrEmpty(ZVExpression *p_expr, ZVArrayRef &r_value);
    bool EvalExprAsNumber(ZVExpression *p_expr, uint32_t p_error, ZVNumberRef &r_value);
    bool EvalOptionalExprAsNumberWithDefault(ZVExpression *p_expr, ZVNumberRef p_default, uint32_t p_error,
                                             ZVNumberRef &r_value);
    bool EvalExprAsUInt(ZVExpression *p_expr, uint32_t p_error, uint32_t &r_value);
    bool EvalOptionalExprAsUIntWithDefault(ZVExpression *p_expr, uint32_t p_default, uint32_t p_error,
                                           uint32_t &r_value);
    // An empty value is an error instead of 0.
    bool EvalExprAsStrictUInt(ZVExpression *p_expr, uint32_t p_error, uint32_t &r_value);
    bool EvalExprAsInt(ZVExpression *p_expr, uint32_t p_error, int32_t &r_value);
    bool EvalOptionalExprAsIntWithDefault(ZVExpression *p_expr, int32_t p_default, uint32_t p_error,
                                          int32_t &r_value);
    bool EvalExprAsStrictInt(ZVExpression *p_expr, uint32_t p_error, int32_t &r_value);
    bool EvalExprAsBool(ZVExpression *p_expr, uint32_t p_error, bool &r_value);
    bool EvalOptionalExprAsBoolWithDefault(ZVExpression *p_expr, bool p_default, uint32_t p_error, bool &r_value);
    // True exactly when the text is "true" caselessly; any other text is false, not an error.
    bool EvalExprAsNonStrictBool(ZVExpression *p_expr, uint32_t p_error, bool &r_value);
    bool EvalExprAsDouble(ZVExpression *p_expr, uint32_t p_error, double &r_value);
    bool EvalOptionalExprAsDoubleWithDefault(ZVExpression *p_expr, double p_default, uint32_t p_error,
                                             double &r_value);
    bool EvalExprAsChar(ZVExpression *p_expr, uint32_t p_error, char_t &r_value);
    bool EvalOptionalExprAsCharWithDefault(ZVExpression *p_expr, char_t p_default, uint32_t p_error,
                                           char_t &r_value);
    bool EvalExprAsPoint(ZVExpression *p_expr, uint32_t p_error, ZVPoint &r_value);
    // A missing expression sets x_value to p_default (null for none); a present one fills *x_value.
    bool EvalOptionalExprAsPoint(ZVExpression *p_expr, ZVPoint *p_default, uint32_t p_error, ZVPoint *&x_value);
    bool EvalExprAsColor(ZVExpression *p_expr, uint32_t p_error, ZVColor &r_value);
    bool EvalOptionalExprAsColor(ZVExpression *p_expr, ZVColor *p_default, uint32_t p_error, ZVColor *&x_value);
    // A value that is no colour records the error line, gives no colour (x_value null) and leaves the status
    // normal.
    bool EvalOptionalExprAsColorOrNone(ZVExpression *p_expr, uint32_t p_error, ZVColor *&x_value);
    bool EvalExprAsRectangle(ZVExpression *p_expr, uint32_t p_error, ZVRectangle &r_value);
    bool EvalOptionalExprAsRectangle(ZVExpression *p_expr, ZVRectangle *p_default, uint32_t p_error,
                                     ZVRectangle *&x_value);

    // ---- Evaluations that offer the debugger a retry before they fail (the control structures use them).

    bool EvalExprAsValueWithRetry(ZVExpression *p_expr, uint32_t p_line, uint32_t p_column, uint32_t p_error,
                                  ZVValueRef &r_value);
    bool EvalExprAsDoubleWithRetry(ZVExpression *p_expr, uint32_t p_line, uint32_t p_column, uint32_t p_error,
                                   double &r_value);
    // True when the text equals "true" caselessly, false for any other text.
    bool EvalExprAsTrueWithRetry(ZVExpression *p_expr, uint32_t p_line, uint32_t p_column, uint32_t p_error,
                                 bool &r_value);
    bool EvalParameterWithRetry(ZVParameter *p_parameter, uint32_t p_line, uint32_t p_column, uint32_t p_error,
                                ZVExecValue &r_value);
    bool StoreIntoContainerWithRetry(ZVExpression *p_container, const ZVExecValue &p_value, uint32_t p_line,
                                     uint32_t p_column, uint32_t p_error);

    // ---- The result and "it".

    void ClearResult();
    void SetResult(ZVValueRef p_value);
    void SetResultForValue(ZVValueRef p_value);
    void SetResultForError(ZVValueRef p_value);
    void SetResultNativeString(const char *p_cstring);
    void SetResultNativeString(const char_t *p_chars, uint32_t p_count);
    void SetResultReal(double p_real);
    void SetResultBoolean(bool p_flag);
    // The running handler's reference to its "it" variable; null when no handler runs.
    ZVVarRef *GetItReference();
    // Replace "it"; nothing happens when no handler runs.
    void SetIt(ZVValueRef p_value);
    void SetItToEmpty();
    void SetItFromExecValue(const ZVExecValue &p_value);

    // ---- Secure mode: true when allowed; otherwise the error line {code, 0, 0} and status error.

    bool CheckDiskAccess();
    bool CheckNetworkAccess();
    bool CheckProcessAccess();
    bool CheckPrintingAccess();
    bool CheckPrivacyAccess();

    // ---- Running text.

    // Runs the text as statements in this context's scope, reporting at the given line and column.
    static void DoScript(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_line, uint32_t p_column);
    // A text that holds exactly one expression, evaluated in the context.
    static bool EvalTextAsExpression(ZVExecContext &x_context, ZVStringRef p_text, ZVValueRef &r_value);
    static bool EvalTextAsExecValue(ZVExecContext &x_context, ZVStringRef p_text, ZVExecValue &r_value);
    // A retained handle of the calling context's object (empty when there is none).
    bool GetCallingObjectHandle(ZVObjectHandle &r_handle);
    // Releases the failed evaluation's value, then throws the error with the context's line; false (the
    // ending of EvalExprAsExecValue, for an evaluation made another way).
    bool EvalFailed(uint32_t p_error, ZVExecValue &x_value);

  private:
    // Releases the delimiters that are not the shared ones.
    void DropDelimiters();
    void SetFlag(uint8_t p_flag, bool p_on) { m_flags = p_on ? uint8_t(m_flags | p_flag) : uint8_t(m_flags & ~p_flag); }
    // The error line of a failed typed evaluation; false always.
    bool LegacyThrow(uint32_t p_error);
    // The strict forms: an empty value is the error, not 0.
    bool EvalExprAsStrict(ZVExpression *p_expr, uint32_t p_error, ZVExecValueType p_kind, void *r_value);
    bool ConvertSlotToDoubleOrArray(ZVExecValue &x_value);
    bool EvalTyped(ZVExpression *p_expr, uint32_t p_error, ZVExecValueType p_type, void *r_storage);
    bool CheckSecurity(bool (*p_check)(uint32_t p_line, uint32_t p_column));
    // The debugger's offer of a retry after a failed evaluation: true when the evaluation should run again.
    bool OfferRetry(uint32_t p_line, uint32_t p_column, uint32_t p_error);
    void SetResultWithMode(ZVValueRef p_value, ZVExecReturnMode p_mode);
    bool IsStackNearlyExhaustedSlow();
    // Throws the recursion error; true.
    bool ThrowStackExhausted();

    ZVExecStatus m_status;
    ZVObject *m_object;
    uint32_t m_part;
    ZVParentScriptUse *m_parent_script;
    ZVScriptHandlerList *m_handler_list;
    ZVScriptHandler *m_handler;
    ZVStringRef m_item_delimiter;
    ZVStringRef m_column_delimiter;
    ZVStringRef m_line_delimiter;
    ZVStringRef m_row_delimiter;
    uint16_t m_nf_width;
    uint16_t m_nf_trailing;
    uint16_t m_nf_forced;
    uint16_t m_cutoff;
    uint32_t m_line;
    uint32_t m_column;
    uint32_t m_options;
    uint8_t m_flags;
    // The band of the machine stack found safe: empty until the first check.
    uintptr_t m_stack_safe_low = UINTPTR_MAX;
    uintptr_t m_stack_safe_high = 0;
};

// ---- Global state beside the contexts.

// "the result": one global variable, made on first use (null when memory runs out). The debugger puts a
// variable of its own in its place while it runs (SetResultVariable hands back the previous one).
// Inline: every handler call reads and sets them.
extern ZVVariable *g_zv_result_variable;
extern ZVExecReturnMode g_zv_return_mode;
// Makes the result variable on its first need.
ZVVariable *ZVExecMakeResultVariable();
inline ZVVariable *ZVExecGetResultVariable()
{
    return g_zv_result_variable != nullptr ? g_zv_result_variable : ZVExecMakeResultVariable();
}
ZVVariable *ZVExecSetResultVariable(ZVVariable *p_variable);
inline ZVExecReturnMode ZVExecGetReturnMode()
{
    return g_zv_return_mode;
}
inline void ZVExecSetReturnMode(ZVExecReturnMode p_mode)
{
    g_zv_return_mode = p_mode;
}
// While a handler called from a script statement runs: the context of that statement.
ZVExecContext *ZVExecGetCallingContext();
void ZVExecSetCallingContext(ZVExecContext *p_context);
// Deletes the result variable and the globals (engine shutdown, tests).
void ZVExecFinalizeGlobals();

// The try depth: raised by the try statement while its block runs. The debugger is offered failed
// evaluations only while no try block runs.
extern int32_t g_exec_try_depth;

// The running handler's name (borrowed); the empty name for none. Defined with the handlers.
ZVNameRef ZVScriptHandlerGetName(ZVScriptHandler *p_handler);

// Whether failures are offered to the debugger: tracing is on or a breakpoint is set, no try block runs
// and error dialogs are not locked.
bool ZVDebugIsEngagedForErrors();

// ---- What the context needs of the debugger (debugger.cpp) and the platform layer (system_front_end.cpp).

// The error hook: true when the failed step should be tried again.
bool ZVDebugBreakOnError(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column, uint32_t p_error);

// The platform's resolution of a script path to an absolute one; false on failure, with no error recorded.
bool ZVSystemResolvePath(ZVStringRef p_path, ZVStringRef &r_path);
