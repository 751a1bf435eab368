#include "engine/script/error_list.h"
#include "engine/exec/exec_put.h"

#include "engine/exec/exec_operators.h"
#include "engine/exec/output_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/script/debugger.h"
#include "engine/script/message_path.h"
#include "engine/script/property_type.h"
#include "engine/script/exec_context.h"
#include "engine/script/literal.h"
#include "engine/script/property_ref.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include <cstring>
#include <typeinfo>

#include "engine/script/operator.h"
#include "engine/script/recursion.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace
{
bool PutNumberAtJoinedKey(ZVExecContext &x_context, ZVVarRef *p_variable, double p_number);
} // namespace

void ZVEngineExecPutIntoVariable(ZVExecContext &x_context, ZVVarRef *p_variable, uint32_t p_preposition,
                                 ZVExecValue &x_value)
{
    // A number replacing the variable or an element goes in unboxed: the variable boxes it, as this would,
    // only when it is read as a value.
    if (x_value.type == kZVExecValueTypeDouble && p_preposition != 1 && p_preposition != 4)
    {
        // A subscript that is an operand (a variable, a literal, a call, a group) is no join: it goes on at once.
        if (p_variable->GetSubscriptCount() == 1 && p_variable->GetSubscript(0)->GetRank() != kZVRankOperand &&
            PutNumberAtJoinedKey(x_context, p_variable, x_value.double_value))
            return;
        p_variable->SetExecValue(x_context, x_value, kZVVariableModeReplace);
        return;
    }
    // A number added to the text goes in as the text it would be turned into there (the numberFormat's),
    // made once here rather than boxed first; after a variable holding its own native text it is written
    // straight onto the end of that text.
    if (x_value.type == kZVExecValueTypeDouble)
    {
        ZVRealText t_chars;
        // A failed conversion sets the status alone, as the context's formatter does.
        if (!ZVU_format_real_chars(t_chars, x_value.double_value, x_context.GetNumberFormatWidth(),
                                   x_context.GetNumberFormatTrailing(), x_context.GetNumberFormatForced()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        if (p_preposition == 1)
        {
            bool t_done = false;
            if (!p_variable->AppendNativeChars(x_context, t_chars.GetChars(), t_chars.GetLength(), t_done))
            {
                x_context.Throw(kZVExecErrorOutOfMemory);
                return;
            }
            if (t_done)
                return;
        }
        ZVStringRef t_text;
        if (!ZVU_real_text_to_string(t_chars, x_value.double_value, t_text))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        x_value.storage_bits = 0;
        x_value.valueref_value = t_text;
        x_value.type = kZVExecValueTypeValueRef;
    }
    // The variable copies what it keeps; the value goes in as a reference of the kind its type names.
    if (x_value.type != kZVExecValueTypeValueRef &&
        !ZVExecValueConvertInPlace(x_context, x_value, kZVExecValueTypeValueRef))
        return;
    ZVExecValueFromValueRef(x_value, x_value.valueref_value != nullptr ? x_value.valueref_value
                                                                       : ZVValueRetain(kZVNull));
    ZVVariableModifyMode t_mode = p_preposition == 1   ? kZVVariableModeAppend
                                  : p_preposition == 4 ? kZVVariableModePrepend
                                                       : kZVVariableModeReplace;
    p_variable->SetExecValue(x_context, x_value, t_mode);
}

namespace
{

bool AppendJoinedText(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count, void *p_variable)
{
    ZVVarRef *t_variable = static_cast<ZVVarRef *>(p_variable);
    bool t_done = false;
    if (!t_variable->AppendNativeChars(x_context, p_chars, p_count, t_done))
        return false;
    if (t_done)
        return true;
    // Any other variable takes the text as the put of the joined string would give it.
    ZVStringRef t_text;
    if (!ZVStringCreateWithNativeChars(p_chars, p_count, t_text))
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return false;
    }
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.stringref_value = t_text;
    t_value.type = kZVExecValueTypeStringRef;
    ZVEngineExecPutIntoVariable(x_context, t_variable, 1, t_value);
    ZVExecValueRelease(t_value);
    return true;
}

} // namespace

namespace
{

// The native characters of a text at hand (PeekText's) that cannot change (a literal's, or a string a
// variable holds and shares); null for anything else.
const char_t *UnchangingNativeChars(ZVValueRef p_text, uint32_t &r_length)
{
    if (p_text == nullptr)
        return nullptr;
    ZVStringRef t_string = ZVValueGetTypeCode(p_text) == kZVValueTypeCodeName ? ZVNameGetString(ZVNameRef(p_text))
                                                                               : ZVStringRef(p_text);
    if (ZVStringIsMutable(t_string) || !ZVStringIsNative(t_string))
        return nullptr;
    return ZVStringGetNativeCharPtrAndLength(t_string, r_length);
}

} // namespace

namespace
{

bool WriteFormattedNumberText(ZVExecContext &x_context, double p_real, bool p_space, char_t *x_buffer,
                              uint32_t p_room, uint32_t &x_count);

// Writes the text a join writes for a plain number (the number under the numberFormat) at x_count in the
// buffer, after a space when p_space. False when the text does not fit or the formatter cannot (the join
// then reports it).
bool WriteNumberText(ZVExecContext &x_context, double p_real, bool p_space, char_t *x_buffer, uint32_t p_room,
                     uint32_t &x_count)
{
    uint32_t t_space = p_space ? 1 : 0;
    // A whole number's digits (a counter's, most often) go straight into the buffer.
    if (p_room - x_count >= t_space)
        if (uint32_t t_length = ZVU_format_whole_chars(
                p_real, x_context.GetNumberFormatWidth(), x_context.GetNumberFormatTrailing(),
                x_context.GetNumberFormatForced(), x_buffer + x_count + t_space, p_room - x_count - t_space))
        {
            if (p_space)
                x_buffer[x_count] = ' ';
            x_count += t_space + t_length;
            return true;
        }
    return WriteFormattedNumberText(x_context, p_real, p_space, x_buffer, p_room, x_count);
}

// WriteNumberText for any number, through the general formatter.
[[gnu::noinline]] bool WriteFormattedNumberText(ZVExecContext &x_context, double p_real, bool p_space,
                                                char_t *x_buffer, uint32_t p_room, uint32_t &x_count)
{
    ZVRealText t_text;
    if (!ZVU_format_real_chars(t_text, p_real, x_context.GetNumberFormatWidth(),
                               x_context.GetNumberFormatTrailing(), x_context.GetNumberFormatForced()))
        return false;
    uint32_t t_space = p_space ? 1 : 0;
    if (t_text.GetLength() + t_space > p_room - x_count)
        return false;
    if (p_space)
        x_buffer[x_count++] = ' ';
    std::memcpy(x_buffer + x_count, t_text.GetChars(), t_text.GetLength());
    x_count += t_text.GetLength();
    return true;
}

// The same for a whole variable holding a plain number; false for any other node.
[[gnu::noinline]] bool WritePlainNumber(ZVExecContext &x_context, ZVExpression *p_node, bool p_space, char_t *x_buffer,
                                         uint32_t p_room, uint32_t &x_count)
{
    ZVVarRef *t_reference = p_node->GetRootVarRef();
    if (t_reference == nullptr || static_cast<ZVExpression *>(t_reference) != p_node)
        return false;
    ZVVariable *t_whole = t_reference->GetWholeVariable(x_context);
    double t_real;
    if (t_whole == nullptr || !t_whole->PeekPlainNumber(t_real))
        return false;
    return WriteNumberText(x_context, t_real, p_space, x_buffer, p_room, x_count);
}

} // namespace

namespace
{

// The text a join writes for an operand that is at hand (a literal or a whole variable holding a native text,
// or a whole variable holding a plain number), at x_count in the buffer, after a space when p_space. False
// (nothing read but the operand) for any other operand or when it does not fit.
bool WriteOperandAtHand(ZVExecContext &x_context, ZVExpression *p_node, bool p_space, char_t *x_buffer,
                        uint32_t p_room, uint32_t &x_count)
{
    ZVValueRef t_text = p_node->PeekText(x_context);
    if (t_text == nullptr)
        return WritePlainNumber(x_context, p_node, p_space, x_buffer, p_room, x_count);
    ZVStringRef t_string = ZVValueGetTypeCode(t_text) == kZVValueTypeCodeName ? ZVNameGetString(ZVNameRef(t_text))
                                                                             : ZVStringRef(t_text);
    if (!ZVStringIsNative(t_string))
        return false;
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(t_string, t_length);
    uint32_t t_space = p_space ? 1 : 0;
    if (t_length + t_space > p_room - x_count)
        return false;
    if (p_space)
        x_buffer[x_count++] = ' ';
    std::memcpy(x_buffer + x_count, t_chars, t_length);
    x_count += t_length;
    return true;
}

// "put <number> into <array>[<a> & <b>]" with the key made from the operands at hand: the number is stored as
// the general path stores it (boxed; the notice of the assignment; a failed store is silent). False with
// nothing done when the key cannot be made so or memory runs out first: the general path then does it all.
[[gnu::noinline]] bool PutNumberAtJoinedKey(ZVExecContext &x_context, ZVVarRef *p_variable, double p_number)
{
    ZVOperator *t_join = ZVOperatorAsJoin(p_variable->GetSubscript(0));
    if (t_join == nullptr || p_variable->IsParameter())
        return false;
    ZVVariable *t_variable = p_variable->GetVariable(x_context);
    ZVNameRef t_key = nullptr;
    if (!ZVEngineMakeJoinedElementKey(x_context, t_variable, t_join, nullptr, 0, nullptr, t_key))
        return false;
    ZVNumberRef t_number = nullptr;
    if (!ZVNumberCreateWithReal(p_number, t_number))
    {
        ZVValueRelease(t_key);
        return false;
    }
    bool t_stored = ZVArrayStoreValue(t_variable->GetExecValue().arrayref_value, x_context.GetCaseSensitive(), t_key,
                                      t_number);
    ZVValueRelease(t_number);
    ZVValueRelease(t_key);
    if (t_stored)
        t_variable->SyncEnvironment(x_context);
    return true;
}

} // namespace

const char_t *ZVEngineLiteralNativeChars(ZVExpression *p_node, uint32_t &r_length)
{
    if (typeid(*p_node) != typeid(ZVLiteral))
        return nullptr;
    // The text PeekText gives.
    ZVValueRef t_value = static_cast<ZVLiteral *>(p_node)->GetValue();
    ZVValueTypeCode t_code = t_value != nullptr ? ZVValueGetTypeCode(t_value) : kZVValueTypeCodeNull;
    if (t_code != kZVValueTypeCodeString && t_code != kZVValueTypeCodeName)
        return nullptr;
    return UnchangingNativeChars(t_value, r_length);
}

bool ZVEngineMakeJoinedElementKey(ZVExecContext &x_context, ZVVariable *p_variable, ZVOperator *p_join,
                                  const char_t *p_left_chars, uint32_t p_left_length, const double *p_right_number,
                                  ZVNameRef &r_key)
{
    if (p_variable == nullptr || !p_variable->IsArray() || p_variable->IsLiteralName())
        return false;
    ZVArrayRef t_array = p_variable->GetExecValue().arrayref_value;
    // Near the stack's end the general path reports the limit.
    if (!ZVArrayIsMutable(t_array) || ZVValueGetRetainCount(t_array) != 1 || x_context.IsStackNearlyExhausted())
        return false;
    constexpr uint32_t kMost = 256;
    char_t t_chars[kMost];
    uint32_t t_count = 0;
    bool t_space = p_join->GetOperatorId() == kZVOperatorConcatSpace;
    if (p_left_chars != nullptr && p_left_length <= kMost)
    {
        std::memcpy(t_chars, p_left_chars, p_left_length);
        t_count = p_left_length;
    }
    else if (!WriteOperandAtHand(x_context, p_join->GetLeft(), false, t_chars, kMost, t_count))
        return false;
    if (!(p_right_number != nullptr
              ? WriteNumberText(x_context, *p_right_number, t_space, t_chars, kMost, t_count)
              : WriteOperandAtHand(x_context, p_join->GetRight(), t_space, t_chars, kMost, t_count)))
        return false;
    return ZVArrayCreateKeyWithNativeChars(t_array, t_chars, t_count, r_key);
}

void ZVEngineGetJoinChain(ZVExpression *p_value, ZVJoinChain &r_chain)
{
    r_chain = ZVJoinChain();
    // A literal alone is a chain of one part; any other operand alone is not at hand.
    bool t_more = ZVOperatorIsJoin(p_value);
    if (!t_more && typeid(*p_value) != typeid(ZVLiteral))
        return;
    // An operand that is itself a join (in brackets) is not at hand.
    ZVJoinChain t_chain;
    ZVExpression *t_node = p_value;
    while (t_more)
    {
        if (t_chain.count == ZVJoinChain::kMostParts - 1)
            return;
        ZVOperator *t_join = static_cast<ZVOperator *>(t_node);
        // An operand with operands of its own (arithmetic, a bracket) is never at hand: the general join
        // takes the chain before any text is read.
        if (t_join->GetRight()->GetLeft() != nullptr || t_join->GetRight()->GetRight() != nullptr)
            return;
        t_chain.parts[t_chain.count] = t_join->GetRight();
        t_chain.spaced[t_chain.count] = t_join->GetOperatorId() == kZVOperatorConcatSpace;
        t_chain.count++;
        t_node = t_join->GetLeft();
        t_more = ZVOperatorIsJoin(t_node);
    }
    t_chain.parts[t_chain.count] = t_node;
    t_chain.spaced[t_chain.count] = false;
    t_chain.count++;
    // A literal's value never changes: its native text is read once.
    for (uint32_t i = 0; i < t_chain.count; i++)
    {
        if (typeid(*t_chain.parts[i]) != typeid(ZVLiteral))
            continue;
        // The text PeekText gives.
        ZVValueRef t_value = static_cast<ZVLiteral *>(t_chain.parts[i])->GetValue();
        ZVValueTypeCode t_code = t_value != nullptr ? ZVValueGetTypeCode(t_value) : kZVValueTypeCodeNull;
        if (t_code == kZVValueTypeCodeString || t_code == kZVValueTypeCodeName)
            t_chain.chars[i] = UnchangingNativeChars(t_value, t_chain.lengths[i]);
    }
    r_chain = t_chain;
}

namespace
{

// The texts at hand onto the variable's own native text: false (nothing done) when it has none.
bool AppendAtHand(ZVExecContext &x_context, ZVVarRef *p_variable, const char_t *p_chars, uint32_t p_count)
{
    // Near the stack's end the general path reports the limit.
    if (ZVStackIsNearlyExhausted())
        return false;
    bool t_done = false;
    if (!p_variable->AppendNativeChars(x_context, p_chars, p_count, t_done))
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return true;
    }
    return t_done;
}

} // namespace

bool ZVEngineExecPutTextsAtHandAfterVariable(ZVExecContext &x_context, const ZVJoinChain &p_chain,
                                             ZVVarRef *p_variable)
{
    if (p_chain.count == 0)
        return false;
    // A literal alone goes straight from its own text.
    if (p_chain.count == 1 && p_chain.chars[0] != nullptr)
        return AppendAtHand(x_context, p_variable, p_chain.chars[0], p_chain.lengths[0]);
    // The text is gathered first, so that the variable grows by all of it or not at all, whatever the
    // operands share with it. Reading them has no effects, so the general path may still take over.
    constexpr uint32_t kMost = 256;
    char_t t_buffer[kMost];
    uint32_t t_count = 0;
    for (uint32_t i = p_chain.count; i-- > 0;)
    {
        uint32_t t_length = p_chain.lengths[i];
        const char_t *t_chars = p_chain.chars[i];
        if (t_chars == nullptr)
        {
            ZVValueRef t_text = p_chain.parts[i]->PeekText(x_context);
            t_chars = UnchangingNativeChars(t_text, t_length);
            if (t_chars == nullptr)
            {
                if (t_text != nullptr ||
                    !WritePlainNumber(x_context, p_chain.parts[i], p_chain.spaced[i], t_buffer, kMost, t_count))
                    return false;
                continue;
            }
        }
        uint32_t t_space = p_chain.spaced[i] ? 1 : 0;
        if (t_length + t_space > kMost - t_count)
            return false;
        if (t_space != 0)
            t_buffer[t_count++] = ' ';
        std::memcpy(t_buffer + t_count, t_chars, t_length);
        t_count += t_length;
    }
    return AppendAtHand(x_context, p_variable, t_buffer, t_count);
}

void ZVEngineExecPutJoinAfterVariable(ZVExecContext &x_context, ZVExpression *p_join, ZVVarRef *p_variable,
                                      uint32_t p_value_error)
{
    // The put's evaluation of its value: the stack check, the node, the value error after a failure.
    if (x_context.ThrowIfStackExhausted())
        return;
    ZVExecValue t_value = ZVExecValueMakeNone();
    bool t_sunk = false;
    ZVOperatorEvalJoinToSink(x_context, p_join, AppendJoinedText, p_variable, t_value, t_sunk);
    if (x_context.HasError())
    {
        // A failure inside the join leaves the variable as it was; one of the append itself is the put's.
        if (!t_sunk)
            x_context.EvalFailed(p_value_error, t_value);
        return;
    }
    if (!t_sunk)
        ZVEngineExecPutIntoVariable(x_context, p_variable, 1, t_value);
    ZVExecValueRelease(t_value);
}

bool ZVEngineReplaceVariableRange(ZVExecContext &x_context, ZVVarRef *p_variable, ZVValueRef p_value,
                                  uint32_t p_start, uint32_t p_finish)
{
    return p_variable->ReplaceRange(x_context, p_value, p_start, p_finish);
}

namespace
{

// The output may fail after its value was stored: the message box's "msgchanged" send can fail (the
// recursion check, a failing handler) and leave only the status error.
void Output(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_mode)
{
    if (!g_zv_output_services->output(x_context, p_value, p_mode) || x_context.HasError())
        x_context.Throw(kZVExecErrorPutOutput);
}

// UTF-16 code units in the data, as a string.
bool UnicodeText(ZVExecContext &x_context, ZVDataRef p_data, ZVStringRef &r_text)
{
    uint32_t t_count = ZVDataGetLength(p_data) / 2;
    if (!ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(ZVDataGetBytePtr(p_data)), t_count, r_text))
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return false;
    }
    return true;
}

} // namespace

void ZVEngineExecGet(ZVExecContext &x_context, const ZVExecValue &p_value)
{
    x_context.SetItFromExecValue(p_value);
}

void ZVEngineExecSet(ZVExecContext &x_context, ZVProperty *p_property, const ZVExecValue &p_value)
{
    p_property->Set(x_context, p_value);
    if (x_context.HasError())
        x_context.Throw(kZVExecErrorSetProperty);
}

void ZVEngineExecPutOutput(ZVExecContext &x_context, ZVStringRef p_text)
{
    Output(x_context, p_text, kZVOutputModePlain);
}

void ZVEngineExecPutUnicodeOutput(ZVExecContext &x_context, ZVDataRef p_data)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (UnicodeText(x_context, p_data, t_text.Out()))
        Output(x_context, t_text.Get(), kZVOutputModePlain);
}

void ZVEngineExecPutHeader(ZVExecContext &x_context, ZVStringRef p_text, bool p_new)
{
    Output(x_context, p_text, p_new ? kZVOutputModeNewHeader : kZVOutputModeHeader);
}

void ZVEngineExecPutContent(ZVExecContext &x_context, ZVStringRef p_text)
{
    Output(x_context, p_text, kZVOutputModeContent);
}

void ZVEngineExecPutUnicodeContent(ZVExecContext &x_context, ZVDataRef p_data)
{
    Output(x_context, p_data, kZVOutputModeContent);
}

void ZVEngineExecPutMarkup(ZVExecContext &x_context, ZVStringRef p_text)
{
    Output(x_context, p_text, kZVOutputModeMarkup);
}

void ZVEngineExecPutUnicodeMarkup(ZVExecContext &x_context, ZVDataRef p_data)
{
    Output(x_context, p_data, kZVOutputModeMarkup);
}

void ZVEngineExecPutBinary(ZVExecContext &x_context, ZVDataRef p_data)
{
    Output(x_context, p_data, kZVOutputModeBinary);
}

void ZVEngineExecPutCookie(ZVExecContext &, ZVStringRef, ZVValueRef, uint32_t, ZVStringRef, ZVStringRef, bool, bool)
{
}

void ZVEngineExecPutTagText(ZVExecContext &x_context, ZVStringRef p_text)
{
    if (!g_zv_output_services->output(x_context, p_text, kZVOutputModePlain))
        ZVEngineSetExitToTop(true);
}

// ---- Server properties.

namespace
{
const ZVExecEnumTypeElement kErrorModes[] = {
    {"", 0, false}, {"quiet", 1, false}, {"inline", 2, false}, {"stderr", 3, false}, {"debugger", 4, false},
};
const ZVExecEnumTypeElement kLineEndings[] = {{"lf", 0, false}, {"cr", 1, false}, {"crlf", 2, false}};
const ZVExecEnumTypeElement kTextEncodings[] = {
    {"windows-1252", 0, false}, {"windows", 0, false}, {"macintosh", 1, false}, {"macroman", 1, false},
    {"mac", 1, false},          {"iso-8859-1", 2, false}, {"linux", 2, false},  {"utf-8", 3, false},
    {"utf8", 3, false},         {"native", 0, false},
};
} // namespace

const ZVExecEnumTypeInfo kZVServerErrorModeTypeInfo = {"Server.ErrorMode", 5, kErrorModes};
const ZVExecEnumTypeInfo kZVServerOutputLineEndingsTypeInfo = {"Server.OutputLineEndings", 3, kLineEndings};
const ZVExecEnumTypeInfo kZVServerOutputTextEncodingTypeInfo = {"Server.OutputTextEncoding", 10, kTextEncodings};

void ZVServerGetErrorMode(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = 0;
}

void ZVServerGetOutputLineEndings(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = 2;
}

void ZVServerGetOutputTextEncoding(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = 0;
}

void ZVServerSetEnum(ZVExecContext &, void *, int32_t) {}

void ZVServerGetEmptyString(ZVExecContext &, void *, ZVStringRef &r_value)
{
    r_value = ZVStringRef(ZVValueRetain(kZVEmptyString));
}

void ZVServerSetString(ZVExecContext &, void *, ZVStringRef) {}

void ZVServerGetSessionLifetime(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = 0;
}

void ZVServerSetSessionLifetime(ZVExecContext &, void *, uint32_t) {}
