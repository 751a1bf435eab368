/*
 * Parses and evaluates script functions that work on text and binary values: offsets of one text
 * in another, encodings, format, binary packing, pattern matching and a fast path for length. A
 * factory turns a function id into a node, Parse fills the node's slots or parameter list, and
 * Eval reads them later, so Eval relies on the argument counts Parse has enforced. Eval converts
 * its arguments, raising an error id and stopping at the first failure, then hands them to a
 * ZVStringsEval body. A result is stored only when the context holds no error, so r_value is left
 * untouched after a failure.
 */
#include "engine/exec/functions/string_functions.h"

#include <new>
#include <typeinfo>
#include <vector>

#include "engine/exec/exec_binary.h"
#include "engine/exec/exec_strings.h"
#include "engine/exec/regex.h"
#include "engine/script/chunk.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/script_point.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/error.h"
#include "foundation/string.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorBinaryDecodeFormat = 48;
constexpr uint32_t kZVExecErrorBinaryEncodeFormat = 51;
constexpr uint32_t kZVExecErrorFormatArgument = 218;
constexpr uint32_t kZVExecErrorMatchSubject = 300;
constexpr uint32_t kZVExecErrorMatchPattern = 301;
constexpr uint32_t kZVExecErrorOffsetPart = 365;
constexpr uint32_t kZVExecErrorOffsetWhole = 366;
constexpr uint32_t kZVExecErrorUniDecodeValue = 609;
constexpr uint32_t kZVExecErrorUniEncodeValue = 611;
constexpr uint32_t kZVExecErrorTextDecodeValue = 832;
constexpr uint32_t kZVExecErrorTextEncodeValue = 835;

namespace
{

constexpr uint32_t kFunctionFormat = 78;
constexpr uint32_t kFunctionBinaryEncode = 17;
constexpr uint32_t kFunctionBinaryDecode = 16;
constexpr uint32_t kFunctionTextDecode = 234;
constexpr uint32_t kFunctionTextEncode = 235;
constexpr uint32_t kFunctionUniDecode = 247;
constexpr uint32_t kFunctionUniEncode = 248;

// Values evaluated for one call, released together.
struct ValueList
{
    // The list owns one reference per entry, so an Eval that returns early still releases what it
    // has gathered.
    std::vector<ZVValueRef> values;
    ~ValueList()
    {
        for (ZVValueRef t_value : values)
            ZVValueRelease(t_value);
    }
};

// The parameter's value as a value reference (the empty string for an empty parameter).
bool EvalParameterValue(ZVExecContext &x_context, ZVParameter *p_parameter, ZVValueRef &r_value)
{
    // Evaluation gives a tagged value of whatever type the expression yields; the conversion then
    // brings it to a value reference. On success the caller owns r_value and has to release it.
    ZVExecValue t_value = ZVExecValueMakeNone();
    if (!p_parameter->Eval(x_context, t_value))
        return false;
    return ZVExecTypeConvert(x_context, t_value.type, &t_value, kZVExecValueTypeValueRef, &r_value);
}

// Stores a value into the container the parameter designates; false (the code added) when it is none.
bool StoreIntoParameter(ZVExecContext &x_context, ZVParameter *p_parameter, ZVValueRef p_value, uint32_t p_code)
{
    // Both failures, no container and a refused store, raise the same p_code. p_value is not
    // released here: the callers keep their reference and release it after the last store.
    ZVContainer t_container;
    if (!p_parameter->EvalContainer(x_context, t_container))
    {
        x_context.Throw(p_code);
        return false;
    }
    if (!t_container.SetValue(x_context, p_value, kZVVariableModeReplace))
    {
        x_context.Throw(p_code);
        return false;
    }
    return true;
}

} // namespace

// ---- Chunk offsets.

ZVFuncChunkOffset::~ZVFuncChunkOffset()
{
    // An omitted third argument leaves a null slot, which delete ignores.
    for (ZVExpression *t_slot : m_slots)
        delete t_slot;
}

ZVParseStatus ZVFuncChunkOffset::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    return ParseForm(x_point, p_the, kZVFunctionFormTwoOrThree, 258, false, m_slots, 3);
}

// Arguments are evaluated in the order skip, part, whole, not in slot order. That order decides
// which error is raised when several arguments are bad, and the order of any side effects.
void ZVFuncChunkOffset::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    uint32_t t_skip = 0;
    if (!x_context.EvalOptionalExprAsUIntWithDefault(m_slots[2], 0, 364, t_skip))
        return;
    uint32_t t_result = 0;
    // Bytes are searched in data, so neither operand is turned into text first; the other chunk
    // types need strings, and the body is told which chunk to count by m_type.
    if (m_type == kZVChunkTypeByte)
    {
        ZVAutoRelease<ZVDataRef> t_needle, t_data;
        if (!x_context.EvalExprAsData(m_slots[0], kZVExecErrorOffsetPart, t_needle.Out()) ||
            !x_context.EvalExprAsData(m_slots[1], kZVExecErrorOffsetWhole, t_data.Out()))
            return;
        ZVStringsEvalByteOffset(x_context, t_needle.Get(), t_data.Get(), t_skip, t_result);
    }
    else
    {
        ZVAutoRelease<ZVStringRef> t_needle, t_text;
        if (!x_context.EvalExprAsString(m_slots[0], kZVExecErrorOffsetPart, t_needle.Out()) ||
            !x_context.EvalExprAsString(m_slots[1], kZVExecErrorOffsetWhole, t_text.Out()))
            return;
        ZVStringsEvalChunkOffset(x_context, m_type, t_needle.Get(), t_text.Get(), t_skip, t_result);
    }
    if (!x_context.HasError())
        r_value = ZVExecValueMakeUInt(t_result);
}

// ---- Encodings.

ZVFuncEncoding::~ZVFuncEncoding()
{
    delete m_value;
    delete m_encoding;
}

ZVParseStatus ZVFuncEncoding::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    // The two text functions have a parse code each, while unidecode and uniencode share 432.
    uint16_t t_code = m_id == kFunctionTextDecode ? 542 : m_id == kFunctionTextEncode ? 543 : 432;
    ZVExpression *t_slots[2];
    ZVParseStatus t_status = ParseForm(x_point, p_the, kZVFunctionFormOneOrTwo, t_code, false, t_slots, 2);
    // The node takes over both expressions and its destructor deletes them. A null m_encoding
    // means that the argument was left out, which Eval tests for.
    m_value = t_slots[0];
    m_encoding = t_slots[1];
    return t_status;
}

// One class serves four functions, told apart by m_id. The text pair evaluates the value before
// the encoding; the Unicode pair evaluates the language before the value.
void ZVFuncEncoding::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    if (m_id == kFunctionTextDecode || m_id == kFunctionTextEncode)
    {
        bool t_decode = m_id == kFunctionTextDecode;
        ZVAutoRelease<ZVValueRef> t_value;
        // Decoding starts from data and encoding from a string. Both go through the same value
        // holder by way of the casts, so a single release covers either kind.
        if (t_decode ? !x_context.EvalExprAsData(m_value, kZVExecErrorTextDecodeValue, reinterpret_cast<ZVDataRef &>(t_value.Out()))
                     : !x_context.EvalExprAsString(m_value, kZVExecErrorTextEncodeValue, reinterpret_cast<ZVStringRef &>(t_value.Out())))
            return;
        ZVAutoRelease<ZVStringRef> t_encoding;
        // Without a second argument the encoding is "native". A failure here raises 833 for
        // decoding and 836 for encoding.
        if (!x_context.EvalOptionalExprAsStringWithDefault(m_encoding, ZVSTR("native"), t_decode ? 833 : 836,
                                                           t_encoding.Out()))
            return;
        if (t_decode)
        {
            // The body fills a plain reference, not a holder, so it must be released by hand
            // whether or not the result was stored.
            ZVStringRef t_text = nullptr;
            ZVStringsEvalTextDecode(x_context, t_encoding.Get(), ZVDataRef(t_value.Get()), t_text);
            if (!x_context.HasError())
                r_value = ZVExecValueMakeString(t_text);
            ZVValueRelease(t_text);
        }
        else
        {
            ZVDataRef t_data = nullptr;
            ZVStringsEvalTextEncode(x_context, t_encoding.Get(), ZVStringRef(t_value.Get()), t_data);
            if (!x_context.HasError())
                r_value = ZVExecValueMakeValueRef(t_data);
            ZVValueRelease(t_data);
        }
        return;
    }

    // unidecode and uniencode read the language first.
    bool t_decode = m_id == kFunctionUniDecode;
    ZVAutoRelease<ZVNameRef> t_language;
    if (!x_context.EvalOptionalExprAsNameWithDefault(m_encoding, kZVEmptyName, t_decode ? 608 : 610,
                                                     t_language.Out()))
        return;
    // The presence of the argument picks the path, not its value: a language expression that
    // evaluates to the empty name still counts as a language.
    bool t_has_language = m_encoding != nullptr;
    if (t_decode)
    {
        ZVAutoRelease<ZVDataRef> t_data;
        if (!x_context.EvalExprAsData(m_value, kZVExecErrorUniDecodeValue, t_data.Out()))
            return;
        // The result type depends on the argument: with a language the decoded result is data,
        // without one it is a string.
        if (t_has_language)
        {
            ZVDataRef t_out = nullptr;
            ZVStringsEvalUniDecodeFromEncoding(x_context, t_data.Get(), t_language.Get(), t_out);
            if (!x_context.HasError())
                r_value = ZVExecValueMakeValueRef(t_out);
            ZVValueRelease(t_out);
        }
        else
        {
            ZVStringRef t_out = nullptr;
            ZVStringsEvalUniDecode(x_context, t_data.Get(), t_out);
            if (!x_context.HasError())
                r_value = ZVExecValueMakeString(t_out);
            ZVValueRelease(t_out);
        }
        return;
    }
    // The value is evaluated once in its own type, because only the test below settles whether it
    // is needed as data or as a string. Evaluating it anew in each form could repeat side effects.
    ZVAutoRelease<ZVValueRef> t_value;
    if (!x_context.EvalExprAsValue(m_value, kZVExecErrorUniEncodeValue, t_value.Out()))
        return;
    ZVDataRef t_out = nullptr;
    if (t_has_language)
    {
        ZVAutoRelease<ZVDataRef> t_data;
        // With a language the input is taken as data. A failed conversion raises the same 611 as a
        // failed evaluation, so scripts see one error for a bad value.
        if (!x_context.ConvertToData(t_value.Get(), t_data.Out()))
        {
            x_context.Throw(kZVExecErrorUniEncodeValue);
            return;
        }
        ZVStringsEvalUniEncodeToEncoding(x_context, t_data.Get(), t_language.Get(), t_out);
    }
    else
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.ConvertToString(t_value.Get(), t_text.Out()))
        {
            x_context.Throw(kZVExecErrorUniEncodeValue);
            return;
        }
        ZVStringsEvalUniEncode(x_context, t_text.Get(), t_out);
    }
    // Both branches leave their result in t_out, so storing and releasing are shared here. The
    // early returns above come before any body has filled it.
    if (!x_context.HasError())
        r_value = ZVExecValueMakeValueRef(t_out);
    ZVValueRelease(t_out);
}

// ---- Parameter lists.

ZVFuncParameters::~ZVFuncParameters()
{
    ZVParameterListDelete(m_parameters);
}

ZVParseStatus ZVFuncParameters::Parse(ZVScriptPoint &x_point, bool)
{
    SkipKeyword(x_point);
    // A format or pattern carries its own backslash escapes, so a quote written as \" must not end the
    // literal; the point reads normally again once the list ends, parsed or not.
    uint32_t t_id = GetFunctionId();
    bool t_escapes = t_id == 78 || t_id == 118 || t_id == 119;
    // The earlier state is saved, not assumed to be off: for a format nested in another format's
    // list, the inner call must put back true, or the rest of the outer list would be read without
    // escapes.
    bool t_was_escaping = x_point.HasBackslashEscapes();
    if (t_escapes)
        x_point.SetBackslashEscapes(true);
    ZVParseStatus t_status = ParseParameterList(x_point, m_parameters);
    if (t_escapes)
        x_point.SetBackslashEscapes(t_was_escaping);
    // This check lets the Eval methods use m_parameters without a null test. With a minimum of 2,
    // matchtext given one parameter has a well-formed list but still fails, since 1 < 2. Either
    // failure reports m_code, and parameters already read stay with the node until its destructor.
    if (t_status != kZVParseStatusNormal || GetParameterCount() < m_minimum)
    {
        AddParseError(x_point, m_code, true);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// The count is not kept but found by walking the list, so each call costs time in proportion to
// its length.
uint32_t ZVFuncParameters::GetParameterCount() const
{
    uint32_t t_count = 0;
    for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        t_count++;
    return t_count;
}

ZVExpression *ZVFuncParameters::GetSlot(uint32_t p_index) const
{
    // Steps one link per index: for index 2 in a list A, B, C it moves to B, then to C, and stops
    // as the index has reached 0. An index past the end runs off the list and gives null.
    ZVParameter *t_parameter = m_parameters;
    while (t_parameter != nullptr && p_index-- > 0)
        t_parameter = t_parameter->GetNext();
    return t_parameter != nullptr ? t_parameter->GetExpression() : nullptr;
}

// The first parameter is the format and the rest are its values, evaluated left to right. A format
// with no values is accepted and passes a count of 0.
void ZVFuncFormat::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVStringRef> t_format;
    if (!m_parameters->EvalAsString(x_context, t_format.Out()))
    {
        x_context.Throw(kZVExecErrorFormatArgument);
        return;
    }
    ValueList t_values;
    for (ZVParameter *t_parameter = m_parameters->GetNext(); t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        ZVValueRef t_value = nullptr;
        if (!EvalParameterValue(x_context, t_parameter, t_value))
        {
            x_context.Throw(kZVExecErrorFormatArgument);
            return;
        }
        // From here the list owns the value. If the third value fails to evaluate, the first two
        // are released on return.
        t_values.values.push_back(t_value);
    }
    ZVStringRef t_result = nullptr;
    ZVStringsEvalFormat(x_context, t_format.Get(), t_values.values.data(), uint32_t(t_values.values.size()), t_result);
    if (!x_context.HasError())
        r_value = ZVExecValueMakeString(t_result);
    ZVValueRelease(t_result);
}

// Works as format does, but the result is data, and a bad value raises a different error from a
// bad format.
void ZVFuncBinaryEncode::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVStringRef> t_format;
    if (!m_parameters->EvalAsString(x_context, t_format.Out()))
    {
        x_context.Throw(kZVExecErrorBinaryEncodeFormat);
        return;
    }
    ValueList t_values;
    for (ZVParameter *t_parameter = m_parameters->GetNext(); t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        ZVValueRef t_value = nullptr;
        if (!EvalParameterValue(x_context, t_parameter, t_value))
        {
            x_context.Throw(kZVExecErrorBinaryEncodeNoValue);
            return;
        }
        t_values.values.push_back(t_value);
    }
    ZVDataRef t_data = nullptr;
    ZVStringsEvalBinaryEncode(x_context, t_format.Get(), t_values.values.data(), uint32_t(t_values.values.size()),
                              t_data);
    if (!x_context.HasError())
        r_value = ZVExecValueMakeValueRef(t_data);
    ZVValueRelease(t_data);
}

// The parameters are the format, the data, then the variables to fill. The body writes into one
// result slot per variable, and the variables are touched only after it has finished without an
// error.
void ZVFuncBinaryDecode::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVStringRef> t_format;
    if (!m_parameters->EvalAsString(x_context, t_format.Out()))
    {
        x_context.Throw(kZVExecErrorBinaryDecodeFormat);
        return;
    }
    ZVParameter *t_data_parameter = m_parameters->GetNext();
    ZVAutoRelease<ZVDataRef> t_data;
    // Parse asks for just one parameter here, so the data can be absent; there are then no targets
    // either.
    if (t_data_parameter != nullptr)
    {
        ZVAutoRelease<ZVValueRef> t_value;
        if (!EvalParameterValue(x_context, t_data_parameter, t_value.Out()) ||
            !x_context.ConvertToData(t_value.Get(), t_data.Out()))
        {
            x_context.Throw(kZVExecErrorBinaryDecodeData);
            return;
        }
    }
    // Targets are gathered in list order so that result slot i belongs to target i.
    std::vector<ZVParameter *> t_targets;
    for (ZVParameter *t_parameter = t_data_parameter != nullptr ? t_data_parameter->GetNext() : nullptr;
         t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        t_targets.push_back(t_parameter);

    ValueList t_results;
    // Slots start as null, which tells a slot the body left unfilled from one holding a value; the
    // list releases what was filled.
    t_results.values.assign(t_targets.size(), nullptr);
    int32_t t_done = 0;
    ZVStringsEvalBinaryDecode(x_context, t_format.Get(), t_data.Get(), t_results.values.data(),
                              uint32_t(t_targets.size()), t_done);
    if (x_context.HasError())
        return;
    int32_t t_skipped = 0;
    // The body's count may differ from the number of targets, so both bound the loop and no slot
    // is read outside the vector.
    for (size_t i = 0; i < t_targets.size() && int32_t(i) < t_done; i++)
    {
        // An unfilled slot leaves its variable as it was and is taken off the returned count.
        if (t_results.values[i] == nullptr)
        {
            t_skipped++;
            continue;
        }
        // A failed store ends the call with error 45; variables stored before it keep their new
        // values.
        if (!StoreIntoParameter(x_context, t_targets[i], t_results.values[i], 45))
            return;
    }
    // The result counts the values delivered: with three targets, t_done 3 and the second slot
    // null, two are stored and 3 - 1 = 2 is returned. A negative count, such as -1, gives 0.
    r_value = ZVExecValueMakeInt(t_done - t_skipped > 0 ? t_done - t_skipped : 0);
}

// Serves both matchtext and matchchunk, which differ only in the body called. The parameters are
// the subject, the pattern, then the variables that receive the captures.
void ZVFuncMatchText::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    // A data subject becomes a string byte by byte: each byte the character of the same code.
    ZVAutoRelease<ZVValueRef> t_subject_value;
    if (!EvalParameterValue(x_context, m_parameters, t_subject_value.Out()))
    {
        x_context.Throw(kZVExecErrorMatchSubject);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_subject;
    // The type must be tested before the general string conversion, which would otherwise handle
    // data too.
    if (ZVValueGetTypeCode(t_subject_value.Get()) == kZVValueTypeCodeData)
    {
        ZVDataRef t_data = ZVDataRef(t_subject_value.Get());
        if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVDataGetBytePtr(t_data)),
                                           ZVDataGetLength(t_data), t_subject.Out()))
        {
            x_context.Throw(kZVExecErrorMatchSubject);
            return;
        }
    }
    else if (!x_context.ConvertToString(t_subject_value.Get(), t_subject.Out()))
    {
        x_context.Throw(kZVExecErrorMatchSubject);
        return;
    }
    ZVParameter *t_pattern_parameter = m_parameters->GetNext();
    ZVAutoRelease<ZVStringRef> t_pattern;
    // No null test is needed, because Parse requires two parameters for this class.
    if (!t_pattern_parameter->EvalAsString(x_context, t_pattern.Out()))
    {
        x_context.Throw(kZVExecErrorMatchPattern);
        return;
    }
    std::vector<ZVParameter *> t_targets;
    for (ZVParameter *t_parameter = t_pattern_parameter->GetNext(); t_parameter != nullptr;
         t_parameter = t_parameter->GetNext())
        t_targets.push_back(t_parameter);
    // The vector holds plain references without an owner, so no path may return between the body
    // call and the release loop below.
    std::vector<ZVStringRef> t_outputs(t_targets.size(), nullptr);
    bool t_matched = false;
    if (m_chunk)
        ZVStringsEvalMatchChunk(x_context, t_subject.Get(), t_pattern.Get(), uint32_t(t_targets.size()),
                                t_outputs.data(), t_matched);
    else
        ZVStringsEvalMatchText(x_context, t_subject.Get(), t_pattern.Get(), uint32_t(t_targets.size()),
                               t_outputs.data(), t_matched);
    // Without a match the bodies give empty slots: a variable must never keep a capture of an earlier call.
    bool t_ok = !x_context.HasError();
    // A null slot is stored as the empty string, so each variable is overwritten. The first failed
    // store clears t_ok and stops the loop, leaving the later variables alone.
    if (t_ok)
        for (size_t i = 0; t_ok && i < t_targets.size(); i++)
            t_ok = StoreIntoParameter(x_context, t_targets[i],
                                      t_outputs[i] != nullptr ? ZVValueRef(t_outputs[i]) : ZVValueRef(kZVEmptyString),
                                      299);
    // Runs on failure as well, and only after the stores, which still need the references.
    for (ZVStringRef t_output : t_outputs)
        ZVValueRelease(t_output);
    // A failed match is an ordinary result, false; only an error leaves r_value unset.
    if (t_ok)
        r_value = ZVExecValueMakeBool(t_matched);
}

// Offers the length without a full evaluation. Returning false is not an error: it means no number
// is ready and the general path has to do the work; r_real is then left unset.
bool ZVFuncLength::EvalReadyReal(ZVExecContext &x_context, double &r_real)
{
    // Near the stack's end the general path reports the limit.
    ZVExpression *t_argument = ZVFuncTable::GetSlot(0);
    if (t_argument == nullptr || x_context.IsStackNearlyExhausted())
        return false;
    uint32_t t_count;
    // The typeid test demands exactly ZVChunk, not a class derived from it, and is what makes the
    // static_cast valid.
    if (typeid(*t_argument) == typeid(ZVChunk) &&
        static_cast<ZVChunk *>(t_argument)->MeasureSoleDelimitedAtHand(x_context, t_count))
    {
        r_real = double(t_count);
        return true;
    }
    // A text at hand is counted by the function's own body, as the value its evaluation would give.
    ZVValueRef t_text = t_argument->PeekText(x_context);
    // The peeked reference is only read and never released here, so the function must not be
    // changed to keep it.
    if (t_text == nullptr)
        return false;
    ZVStringRef t_string;
    switch (ZVValueGetTypeCode(t_text))
    {
    case kZVValueTypeCodeString:
        t_string = ZVStringRef(t_text);
        break;
    // A name carries its text as a string, which can be counted directly.
    case kZVValueTypeCodeName:
        t_string = ZVNameGetString(ZVNameRef(t_text));
        break;
    // Values of other types need a conversion to text first, which is left to the general path.
    default:
        return false;
    }
    // A native text has one unit per character.
    if (ZVStringIsNative(t_string))
    {
        // For example, a native "hello" gives 5.0 at once; other strings are counted by the body
        // below.
        r_real = double(ZVStringGetLength(t_string));
        return true;
    }
    int32_t t_length = 0;
    ZVStringsEvalLength(x_context, t_string, t_length);
    r_real = double(t_length);
    return true;
}

// The nothrow allocation means that null stands for running out of memory as well as for an id not
// listed. The caller owns the node. ZVFuncLength has no case here, since it is built from a table
// row and thunks, not from an id alone.
ZVExpression *ZVStringFunctionCreate(uint32_t p_id)
{
    switch (p_id)
    {
    case 107:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeLine);
    case 161:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeParagraph);
    case 201:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeSentence);
    case 102:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeItem);
    case 259:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeWord);
    case 244:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeTrueWord);
    case 241:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeToken);
    case 152:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeCharacter);
    case 37:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeCodepoint);
    case 38:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeCodeunit);
    case 19:
        return new (std::nothrow) ZVFuncChunkOffset(p_id, kZVChunkTypeByte);
    // The four ids share a class, so the id must reach the constructor: Parse and Eval branch on
    // it.
    case kFunctionTextDecode:
    case kFunctionTextEncode:
    case kFunctionUniDecode:
    case kFunctionUniEncode:
        return new (std::nothrow) ZVFuncEncoding(p_id);
    case kFunctionFormat:
        return new (std::nothrow) ZVFuncFormat();
    case kFunctionBinaryEncode:
        return new (std::nothrow) ZVFuncBinaryEncode();
    case kFunctionBinaryDecode:
        return new (std::nothrow) ZVFuncBinaryDecode();
    // 118 is the chunk form; the constructor maps the flag back to the same id, which Parse uses
    // to turn on backslash escapes.
    case 118:
    case 119:
        return new (std::nothrow) ZVFuncMatchText(p_id == 118);
    default:
        return nullptr;
    }
}
