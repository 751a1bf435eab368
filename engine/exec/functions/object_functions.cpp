/*
 * Parses and evaluates the functions whose arguments are object references, points or special
 * words. ZVObjectFunctionCreate picks the node by id, Parse fills its child fields from the script
 * point, and Eval resolves those children, calls an engine routine and stores the answer in
 * r_value. Eval uses the required children without null checks, so it may run only after a Parse
 * that succeeded. Children belong to their node, whose destructor also frees what a Parse that
 * stopped halfway had already stored.
 */
#include "engine/exec/functions/object_functions.h"

#include <new>

#include "engine/exec/exec_arrays.h"
#include "engine/exec/exec_messaging.h"
#include "engine/objects/object.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/string.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorMeasureTextText = 73;
// The ids named ParseError go to g_parse_errors with a script point, and those named ExecError go
// to the execution context. They are two separate number ranges, so equal numbers in the two
// groups need not mean the same error.
constexpr uint32_t kZVParseErrorFunctionObject = 142;
constexpr uint32_t kZVParseErrorIntersectArguments = 202;
constexpr uint32_t kZVParseErrorKeysArray = 209;
constexpr uint32_t kZVParseErrorMeWithThe = 242;
constexpr uint32_t kZVParseErrorSelectedButtonFamily = 367;
constexpr uint32_t kZVParseErrorSelectedButtonObject = 368;
constexpr uint32_t kZVParseErrorValueExpression = 440;
constexpr uint32_t kZVParseErrorValueObject = 441;
constexpr uint32_t kZVParseErrorWithinObject = 451;
constexpr uint32_t kZVParseErrorWithinPoint = 452;
constexpr uint32_t kZVExecErrorSelectedButtonFamily = 526;
constexpr uint32_t kZVParseErrorMeasureTextObject = 531;
constexpr uint32_t kZVParseErrorMeasureTextText = 532;
constexpr uint32_t kZVParseErrorMeasureTextMode = 533;
constexpr uint32_t kZVExecErrorWithinPoint = 628;
constexpr uint32_t kZVExecErrorIntersectThresholdValue = 747;

namespace
{

// These ids repeat the literals given to ZV_OBJECT_FUNCTION_CLASS in the header. Eval switches on
// m_id, so an id changed in one place only would end in its default branch.
constexpr uint32_t kExists = 64;
constexpr uint32_t kOwner = 159;
constexpr uint32_t kTextHeightSum = 236;
constexpr uint32_t kSelectedChunk = 194;
constexpr uint32_t kSelectedLine = 197;
constexpr uint32_t kSelectedLoc = 198;
constexpr uint32_t kSelectedText = 199;

// Takes the next token only when it has the wanted type; otherwise the point is backed up, so a
// caller can try one alternative after another. A Next that gives no normal status also answers
// false, so callers cannot tell the end of the input from a different token.
bool SkipTokenType(ZVScriptPoint &x_point, ZVTokenType p_type)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    if (t_type == p_type)
        return true;
    x_point.Backup();
    return false;
}

// The same match-or-back-up rule as SkipTokenType, for words that are compared by their text. The
// token has to be an identifier, so a quoted "family" does not count as the word.
bool SkipWord(ZVScriptPoint &x_point, const char *p_word)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs(p_word))
        return true;
    x_point.Backup();
    return false;
}

// Adds the parse error at the point; the answer is the status a failed parse returns.
ZVParseStatus ParseError(ZVScriptPoint &x_point, uint16_t p_error)
{
    g_parse_errors.AddAtPoint(p_error, x_point);
    return kZVParseStatusError;
}

// Matches by token class in the factors table and not by spelling.
bool SkipOf(ZVScriptPoint &x_point)
{
    return x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) == kZVParseStatusNormal;
}

// An object reference; null (nothing added) when it does not parse.
ZVChunk *ParseObject(ZVScriptPoint &x_point, ZVExpression *p_parent)
{
    // The parent is set only after the parse succeeded, and a node that failed is deleted here, so
    // the caller gets either a complete child or null. Adding the error is left to the caller,
    // which knows which argument was wanted.
    ZVExpression *t_node = ZVNewChunk(false);
    if (t_node == nullptr)
        return nullptr;
    if (t_node->Parse(x_point, false) != kZVParseStatusNormal)
    {
        delete t_node;
        return nullptr;
    }
    t_node->SetParent(p_parent);
    return static_cast<ZVChunk *>(t_node);
}

ZVExpression *ParseFactor(ZVScriptPoint &x_point, ZVExpression *p_parent, bool p_single)
{
    ZVExpression *t_node = nullptr;
    if (ZVScriptPointParseExpression(x_point, p_single, false, t_node) != kZVParseStatusNormal)
    {
        // The parser may have set t_node before it failed, so it is deleted here; deleting null
        // does nothing.
        delete t_node;
        return nullptr;
    }
    t_node->SetParent(p_parent);
    return t_node;
}

// Uses up the caller's reference to p_result on both paths, so callers must not release it again.
// After an error, or with a null result, r_value stays as it was.
void StoreString(ZVExecContext &x_context, ZVStringRef p_result, ZVExecValue &r_value)
{
    if (!x_context.HasError() && p_result != nullptr)
        r_value = ZVExecValueMakeString(p_result);
    ZVValueRelease(p_result);
}

// On an error r_value is left alone, so a default false is not mistaken for an answer.
void StoreBool(ZVExecContext &x_context, bool p_result, ZVExecValue &r_value)
{
    if (!x_context.HasError())
        r_value = ZVExecValueMakeBool(p_result);
}

// Resolves a chunk as an object; on failure the code is added (none for 0) and the answer is false.
bool Resolve(ZVExecContext &x_context, ZVChunk *p_chunk, uint32_t p_code, bool p_optional, ZVObject *&r_object,
             uint32_t &r_part)
{
    // Both outputs are reset first, so callers may pass uninitialised variables.
    r_object = nullptr;
    r_part = 0;
    bool t_found = p_optional ? p_chunk->GetObjectOptional(x_context, r_object, r_part, true)
                              : p_chunk->GetObject(x_context, r_object, r_part, true);
    // A lookup that reports success still counts as failed when the object is null or an error is
    // pending. Callers can therefore use r_object without a check of their own after true.
    if (t_found && r_object != nullptr && !x_context.HasError())
        return true;
    if (p_code != 0)
        x_context.Throw(p_code);
    else
        x_context.SetStatus(kZVExecStatusError);
    return false;
}

} // namespace

// ---- Object argument functions.

ZVFuncObjectArgument::~ZVFuncObjectArgument()
{
    // ZVChunk is only declared in the header, so the destructors that delete one are defined here,
    // where chunk.h gives the full type.
    delete m_object;
}

ZVExpression *ZVFuncObjectArgument::GetSlot(uint32_t) const
{
    return m_object;
}

// Decides both what Parse accepts and whether m_object may be null in Eval. The other three ids
// always have an object after a successful Parse.
bool ZVFuncObjectArgument::IsObjectOptional() const
{
    return m_id == kSelectedChunk || m_id == kSelectedLine || m_id == kSelectedLoc || m_id == kSelectedText;
}

ZVParseStatus ZVFuncObjectArgument::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    // "of" is tried before the parenthesis and commits to an object, even for the selected
    // functions: "the selectedText of" with nothing after it is an error, not the form without an
    // object.
    if (SkipOf(x_point))
    {
        m_object = ParseObject(x_point, this);
        if (m_object == nullptr)
            return ParseError(x_point, kZVParseErrorFunctionObject);
        return kZVParseStatusNormal;
    }
    // "the selectedText" alone ends here with m_object null. The test needs p_the, so without
    // "the" and without "of" a parenthesis is still required.
    if (IsObjectOptional() && p_the)
        return kZVParseStatusNormal;
    if (!SkipTokenType(x_point, kZVTokenTypeLeftParen))
        return ParseError(x_point, kZVParseErrorNoLeftParen);
    // The empty pair, as in selectedText(), is another form without an object. It has to be tested
    // before ParseObject, which would fail on the closing parenthesis.
    if (IsObjectOptional() && SkipTokenType(x_point, kZVTokenTypeRightParen))
        return kZVParseStatusNormal;
    m_object = ParseObject(x_point, this);
    if (m_object == nullptr)
        return ParseError(x_point, kZVParseErrorFunctionObject);
    if (!SkipTokenType(x_point, kZVTokenTypeRightParen))
        return ParseError(x_point, kZVParseErrorTooManyArguments);
    return kZVParseStatusNormal;
}

void ZVFuncObjectArgument::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    // exists passes the chunk on unresolved. Resolve would turn a missing object into an error,
    // while here it has to be able to give false.
    if (m_id == kExists)
    {
        bool t_result = false;
        ZVInterfaceEvalExists(x_context, m_object, t_result);
        StoreBool(x_context, t_result, r_value);
        return;
    }
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    ZVStringRef t_result = nullptr;
    switch (m_id)
    {
    case kOwner:
        // Code 0: a failed lookup sets the error status without adding an entry of its own.
        if (!Resolve(x_context, m_object, 0, false, t_object, t_part))
            return;
        ZVEngineEvalOwner(x_context, t_object, t_part, t_result);
        break;
    case kTextHeightSum:
    {
        // The answer is an integer, so this case stores it itself and returns instead of leaving
        // the switch for StoreString.
        if (!Resolve(x_context, m_object, 590, false, t_object, t_part))
            return;
        int32_t t_sum = 0;
        ZVInterfaceEvalTextHeightSum(x_context, t_object, t_part, t_sum);
        if (!x_context.HasError())
            r_value = ZVExecValueMakeInt(t_sum);
        return;
    }
    case kSelectedChunk:
    case kSelectedLine:
    case kSelectedLoc:
    case kSelectedText:
        // Null means that the script named no object, so the variants without an object argument
        // run. This must come before Resolve, which calls through the chunk without a null check.
        if (m_object == nullptr)
        {
            if (m_id == kSelectedChunk)
                ZVInterfaceEvalSelectedChunk(x_context, t_result);
            else if (m_id == kSelectedLine)
                ZVInterfaceEvalSelectedLine(x_context, t_result);
            else if (m_id == kSelectedLoc)
                ZVInterfaceEvalSelectedLoc(x_context, t_result);
            else
                ZVInterfaceEvalSelectedText(x_context, t_result);
            break;
        }
        // Only selectedText uses the optional lookup. Even then a null object ends with 525,
        // because Resolve refuses null whichever lookup ran.
        if (!Resolve(x_context, m_object, 525, m_id == kSelectedText, t_object, t_part))
            return;
        if (m_id == kSelectedChunk)
            ZVInterfaceEvalSelectedChunkOf(x_context, t_object, t_part, t_result);
        else if (m_id == kSelectedLine)
            ZVInterfaceEvalSelectedLineOf(x_context, t_object, t_part, t_result);
        else if (m_id == kSelectedLoc)
            ZVInterfaceEvalSelectedLocOf(x_context, t_object, t_part, t_result);
        else
            ZVInterfaceEvalSelectedTextOf(x_context, t_object, t_part, t_result);
        break;
    default:
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    StoreString(x_context, t_result, r_value);
}

// ---- within.

ZVFuncWithin::~ZVFuncWithin()
{
    delete m_object;
    delete m_point;
}

ZVParseStatus ZVFuncWithin::Parse(ZVScriptPoint &x_point, bool)
{
    SkipKeyword(x_point);
    if (!SkipTokenType(x_point, kZVTokenTypeLeftParen))
        return ParseError(x_point, kZVParseErrorNoLeftParen);
    m_object = ParseObject(x_point, this);
    if (m_object == nullptr)
        return ParseError(x_point, kZVParseErrorWithinObject);
    // The short circuit keeps ParseFactor from running without a comma, so a missing comma and a
    // bad point both report the within point error.
    if (!SkipTokenType(x_point, kZVTokenTypeComma) || (m_point = ParseFactor(x_point, this, true)) == nullptr)
        return ParseError(x_point, kZVParseErrorWithinPoint);
    if (!SkipTokenType(x_point, kZVTokenTypeRightParen))
        return ParseError(x_point, kZVParseErrorTooManyArguments);
    return kZVParseStatusNormal;
}

void ZVFuncWithin::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVObject *t_object;
    uint32_t t_part;
    // The object is resolved before the point is evaluated, so when both are bad only 627 is added
    // here.
    if (!Resolve(x_context, m_object, 627, false, t_object, t_part))
        return;
    ZVPoint t_point;
    if (!x_context.EvalExprAsPoint(m_point, kZVExecErrorWithinPoint, t_point))
        return;
    bool t_result = false;
    ZVInterfaceEvalWithin(x_context, t_object, t_part, t_point, t_result);
    StoreBool(x_context, t_result, r_value);
}

// ---- intersect.

ZVFuncIntersect::~ZVFuncIntersect()
{
    delete m_first;
    delete m_second;
    delete m_threshold;
}

// Each child is stored in its field as soon as it is parsed. After a failure at the second object,
// m_first is already owned by the node and goes with it.
ZVParseStatus ZVFuncIntersect::Parse(ZVScriptPoint &x_point, bool)
{
    SkipKeyword(x_point);
    if (!SkipTokenType(x_point, kZVTokenTypeLeftParen))
        return ParseError(x_point, kZVParseErrorNoLeftParen);
    if ((m_first = ParseObject(x_point, this)) == nullptr || !SkipTokenType(x_point, kZVTokenTypeComma) ||
        (m_second = ParseObject(x_point, this)) == nullptr)
        return ParseError(x_point, kZVParseErrorIntersectArguments);
    // The threshold is optional, but a comma commits to one: intersect(a, b) leaves m_threshold
    // null, while intersect(a, b,) is an error.
    if (SkipTokenType(x_point, kZVTokenTypeComma) && (m_threshold = ParseFactor(x_point, this, false)) == nullptr)
        return ParseError(x_point, kZVParseErrorIntersectArguments);
    if (!SkipTokenType(x_point, kZVTokenTypeRightParen))
        return ParseError(x_point, kZVParseErrorTooManyArguments);
    return kZVParseStatusNormal;
}

void ZVFuncIntersect::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVObject *t_first, *t_second;
    uint32_t t_first_part, t_second_part;
    // Both objects share code 267, so the code does not tell which one failed. The second is not
    // looked up when the first fails.
    if (!Resolve(x_context, m_first, 267, false, t_first, t_first_part) ||
        !Resolve(x_context, m_second, 267, false, t_second, t_second_part))
        return;
    bool t_result = false;
    // A missing threshold calls a different routine and is not replaced by a default value.
    if (m_threshold == nullptr)
        ZVInterfaceEvalIntersect(x_context, t_first, t_first_part, t_second, t_second_part, t_result);
    else
    {
        // The threshold is passed on as text, so which words or numbers it allows is not decided
        // here.
        ZVAutoRelease<ZVStringRef> t_threshold;
        if (!x_context.EvalExprAsString(m_threshold, kZVExecErrorIntersectThresholdValue, t_threshold.Out()))
            return;
        ZVInterfaceEvalIntersectWithThreshold(x_context, t_first, t_first_part, t_second, t_second_part,
                                              t_threshold.Get(), t_result);
    }
    StoreBool(x_context, t_result, r_value);
}

// ---- selectedbutton.

ZVFuncSelectedButton::~ZVFuncSelectedButton()
{
    delete m_family;
    delete m_object;
}

ZVParseStatus ZVFuncSelectedButton::Parse(ZVScriptPoint &x_point, bool)
{
    SkipKeyword(x_point);
    // "of" is required, so this function has no form with parentheses.
    if (!SkipOf(x_point))
        return ParseError(x_point, kZVParseErrorNoOf);
    // The layer word is optional. A card word and no word at all both leave m_background false,
    // which is why the result of the last SkipWord is ignored. "of bg family 2 of card 1" sets
    // m_background, takes 2 as the family and card 1 as the object.
    if (SkipWord(x_point, "background") || SkipWord(x_point, "bg") || SkipWord(x_point, "bkgnd"))
        m_background = true;
    else if (!SkipWord(x_point, "card") && !SkipWord(x_point, "cd") && !SkipWord(x_point, "cards"))
        SkipWord(x_point, "cds");
    if (!SkipWord(x_point, "family"))
        return ParseError(x_point, kZVParseErrorSelectedButtonFamily);
    if ((m_family = ParseFactor(x_point, this, true)) == nullptr)
        return ParseError(x_point, kZVParseErrorBadArgument);
    // A second "of" is optional, but once it is read an object must follow.
    if (SkipOf(x_point) && (m_object = ParseObject(x_point, this)) == nullptr)
        return ParseError(x_point, kZVParseErrorSelectedButtonObject);
    return kZVParseStatusNormal;
}

void ZVFuncSelectedButton::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    int32_t t_family;
    // The family is evaluated before the object is resolved, so a family that is not an integer
    // gives 526 and the object is not looked up.
    if (!x_context.EvalExprAsInt(m_family, kZVExecErrorSelectedButtonFamily, t_family))
        return;
    ZVStringRef t_result = nullptr;
    if (m_object != nullptr)
    {
        ZVObject *t_object;
        uint32_t t_part;
        if (!Resolve(x_context, m_object, 527, false, t_object, t_part))
            return;
        ZVInterfaceEvalSelectedButtonOf(x_context, m_background, t_family, t_object, t_part, t_result);
    }
    else
        ZVInterfaceEvalSelectedButton(x_context, m_background, t_family, t_result);
    StoreString(x_context, t_result, r_value);
}

// ---- value.

ZVFuncValue::~ZVFuncValue()
{
    delete m_text;
    delete m_object;
}

ZVParseStatus ZVFuncValue::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    // "the value of x" takes one expression and cannot name an object; only the form with
    // parentheses reads a second argument.
    if (p_the)
    {
        if (ParseOfExpression(x_point, true, m_text) != kZVParseStatusNormal)
            return ParseError(x_point, kZVParseErrorValueExpression);
        // ParseOfExpression fills m_text without going through ParseFactor, so the parent has to
        // be set here.
        m_text->SetParent(this);
        return kZVParseStatusNormal;
    }
    if (!SkipTokenType(x_point, kZVTokenTypeLeftParen))
        return ParseError(x_point, kZVParseErrorNoLeftParen);
    if ((m_text = ParseFactor(x_point, this, false)) == nullptr)
        return ParseError(x_point, kZVParseErrorValueExpression);
    // A closing parenthesis here means there is no second argument, and m_object stays null.
    if (SkipTokenType(x_point, kZVTokenTypeRightParen))
        return kZVParseStatusNormal;
    if (!SkipTokenType(x_point, kZVTokenTypeComma))
        return ParseError(x_point, kZVParseErrorTooManyArguments);
    if ((m_object = ParseObject(x_point, this)) == nullptr)
        return ParseError(x_point, kZVParseErrorValueObject);
    if (SkipTokenType(x_point, kZVTokenTypeRightParen) || SkipTokenType(x_point, kZVTokenTypeComma))
        return kZVParseStatusNormal;
    return ParseError(x_point, kZVParseErrorTooManyArguments);
}

void ZVFuncValue::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.EvalOptionalExprAsStringWithDefault(m_text, kZVEmptyString, 617, t_text.Out()))
        return;
    ZVValueRef t_result = nullptr;
    // With empty text the object is not even resolved, so an object that does not exist raises no
    // 619 in that case.
    if (m_object != nullptr && !ZVStringIsEmpty(t_text.Get()))
    {
        ZVObject *t_object;
        uint32_t t_part;
        if (!Resolve(x_context, m_object, 619, false, t_object, t_part))
            return;
        ZVEngineEvalValueWithObject(x_context, t_text.Get(), t_object, t_result);
    }
    else
        ZVEngineEvalValue(x_context, t_text.Get(), t_result);
    if (x_context.HasError())
    {
        // The result may have been set before the error arose, so it is released here. On success
        // it goes to ZVFunctionStoreValue, and this method does not release it.
        ZVValueRelease(t_result);
        return;
    }
    ZVFunctionStoreValue(t_result, r_value);
}

// ---- measuretext.

ZVFuncMeasureText::~ZVFuncMeasureText()
{
    delete m_text;
    delete m_object;
    delete m_mode;
}

ZVParseStatus ZVFuncMeasureText::Parse(ZVScriptPoint &x_point, bool)
{
    SkipKeyword(x_point);
    if (!SkipTokenType(x_point, kZVTokenTypeLeftParen))
        return ParseError(x_point, kZVParseErrorNoLeftParen);
    if ((m_text = ParseFactor(x_point, this, true)) == nullptr)
        return ParseError(x_point, kZVParseErrorMeasureTextText);
    // A missing comma and a bad object give the same error, as the object is required.
    if (!SkipTokenType(x_point, kZVTokenTypeComma) || (m_object = ParseObject(x_point, this)) == nullptr)
        return ParseError(x_point, kZVParseErrorMeasureTextObject);
    // Without a third argument m_mode stays null, and Eval passes that difference on.
    if (SkipTokenType(x_point, kZVTokenTypeRightParen))
        return kZVParseStatusNormal;
    if (!SkipTokenType(x_point, kZVTokenTypeComma))
        return ParseError(x_point, kZVParseErrorTooManyArguments);
    if ((m_mode = ParseFactor(x_point, this, true)) == nullptr)
        return ParseError(x_point, kZVParseErrorMeasureTextMode);
    if (SkipTokenType(x_point, kZVTokenTypeRightParen) || SkipTokenType(x_point, kZVTokenTypeComma))
        return kZVParseStatusNormal;
    return ParseError(x_point, kZVParseErrorTooManyArguments);
}

void ZVFuncMeasureText::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVObject *t_object;
    uint32_t t_part;
    // The object comes first, so neither the text nor the mode is evaluated when it cannot be
    // resolved.
    if (!Resolve(x_context, m_object, 797, true, t_object, t_part))
        return;
    ZVAutoRelease<ZVStringRef> t_text, t_mode;
    if (!x_context.EvalExprAsString(m_text, kZVExecErrorMeasureTextText, t_text.Out()) ||
        !x_context.EvalOptionalExprAsStringWithDefault(m_mode, kZVEmptyString, 73, t_mode.Out()))
        return;
    ZVStringRef t_result = nullptr;
    // An absent mode goes on as null and not as the default string, so the callee can tell "no
    // mode given" from a mode expression that came out empty. The default only lets the evaluation
    // above succeed when m_mode is null.
    ZVTextEvalMeasureText(x_context, t_object, t_part, t_text.Get(), m_mode != nullptr ? t_mode.Get() : nullptr,
                          m_unicode, t_result);
    StoreString(x_context, t_result, r_value);
}

// ---- keys.

ZVFuncKeys::~ZVFuncKeys()
{
    delete m_array;
}

ZVParseStatus ZVFuncKeys::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    // A parenthesis is tried only without "the". So keys(x), keys of x and the keys of x all
    // parse, while "the keys(x)" stops with the missing "of" error.
    bool t_paren = !p_the && SkipTokenType(x_point, kZVTokenTypeLeftParen);
    if (!t_paren && !SkipOf(x_point))
        return ParseError(x_point, kZVParseErrorNoOf);
    // Looking ahead takes up to two tokens, "the" and the word after it, so a copy of the point is
    // kept to return to.
    ZVScriptPoint t_saved(x_point);
    if (SkipWord(x_point, "the"))
    {
        ZVTokenType t_type;
        const ZVTokenEntry *t_row = nullptr;
        // The order of the tests matters: t_row is read only after Lookup succeeded. The accepted
        // ids have to match the cases in Eval, whose default branch takes whatever is left, here
        // 739.
        bool t_found = x_point.Next(t_type) == kZVParseStatusNormal &&
                       x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal &&
                       t_row->token_class == kZVTokenClassProperty &&
                       (t_row->id == 118 || t_row->id == 123 || (t_row->id >= 736 && t_row->id <= 739));
        if (t_found)
            m_property = t_row->id;
        else
            // Any other "the" starts the array factor (the keys of the commandArguments).
            x_point.Assign(t_saved);
    }
    // After a successful Parse either m_property is nonzero or m_array is set, not both. Eval
    // relies on this when it uses m_array for property 0.
    if (m_property == 0 && (m_array = ParseFactor(x_point, this, true)) == nullptr)
        return ParseError(x_point, kZVParseErrorKeysArray);
    if (t_paren)
        SkipTokenType(x_point, kZVTokenTypeRightParen);
    return kZVParseStatusNormal;
}

void ZVFuncKeys::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVStringRef t_result = nullptr;
    switch (m_property)
    {
    case 0:
    {
        // What is not an array has no keys: the empty array, not an error.
        ZVAutoRelease<ZVArrayRef> t_array;
        x_context.EvalExprAsArrayOrEmpty(m_array, t_array.Out());
        // t_array can still be null after the evaluation, and the shared empty array then takes
        // its place.
        ZVArraysEvalKeys(x_context, t_array.Get() != nullptr ? t_array.Get() : kZVEmptyArray, t_result);
        break;
    }
    case 118:
        ZVPasteboardEvalDragboardKeys(x_context, t_result);
        break;
    case 123:
        ZVPasteboardEvalClipboardKeys(x_context, t_result);
        break;
    case 736:
        ZVPasteboardEvalRawClipboardKeys(x_context, t_result);
        break;
    case 737:
        ZVPasteboardEvalRawDragboardKeys(x_context, t_result);
        break;
    case 738:
        ZVPasteboardEvalFullClipboardKeys(x_context, t_result);
        break;
    default:
        ZVPasteboardEvalFullDragboardKeys(x_context, t_result);
        break;
    }
    StoreString(x_context, t_result, r_value);
}

// ---- me and target.

ZVParseStatus ZVFuncMe::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    // "the me" is refused, and no parentheses are read after the bare word.
    if (p_the)
        return ParseError(x_point, kZVParseErrorMeWithThe);
    return kZVParseStatusNormal;
}

void ZVFuncMe::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVStringRef t_result = nullptr;
    ZVEngineEvalMe(x_context, t_result);
    StoreString(x_context, t_result, r_value);
}

ZVParseStatus ZVFuncTarget::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    // "the target" and target() both leave m_bare false and give the target itself. Only the word
    // alone sets it, and Eval then asks for the contents.
    if (p_the)
        return kZVParseStatusNormal;
    if (SkipTokenType(x_point, kZVTokenTypeLeftParen))
    {
        if (!SkipTokenType(x_point, kZVTokenTypeRightParen))
            return ParseError(x_point, kZVParseErrorTooManyArguments);
        return kZVParseStatusNormal;
    }
    m_bare = true;
    return kZVParseStatusNormal;
}

void ZVFuncTarget::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVStringRef t_result = nullptr;
    if (m_bare)
        ZVEngineEvalTargetContents(x_context, t_result);
    else
        ZVEngineEvalTarget(x_context, t_result);
    StoreString(x_context, t_result, r_value);
}

// Null means an id that this file does not handle, or a failed allocation; the two look the same
// to the caller. The new node belongs to the caller. 271 and 272 share one class and differ only
// in the Unicode flag.
ZVExpression *ZVObjectFunctionCreate(uint32_t p_id)
{
    switch (p_id)
    {
    case kExists:
        return new (std::nothrow) ZVFuncExists();
    case kOwner:
        return new (std::nothrow) ZVFuncOwner();
    case kTextHeightSum:
        return new (std::nothrow) ZVFuncTextHeightSum();
    case kSelectedChunk:
        return new (std::nothrow) ZVFuncSelectedChunk();
    case kSelectedLine:
        return new (std::nothrow) ZVFuncSelectedLine();
    case kSelectedLoc:
        return new (std::nothrow) ZVFuncSelectedLoc();
    case kSelectedText:
        return new (std::nothrow) ZVFuncSelectedText();
    case 258:
        return new (std::nothrow) ZVFuncWithin();
    case 99:
        return new (std::nothrow) ZVFuncIntersect();
    case 193:
        return new (std::nothrow) ZVFuncSelectedButton();
    case 252:
        return new (std::nothrow) ZVFuncValue();
    case 271:
        return new (std::nothrow) ZVFuncMeasureText(false);
    case 272:
        return new (std::nothrow) ZVFuncMeasureText(true);
    case 103:
        return new (std::nothrow) ZVFuncKeys();
    case 124:
        return new (std::nothrow) ZVFuncMe();
    case 220:
        return new (std::nothrow) ZVFuncTarget();
    default:
        return nullptr;
    }
}
