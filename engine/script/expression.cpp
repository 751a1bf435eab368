/*
 * Supplies the behaviour that expression tree nodes share: teardown, fallback answers for
 * evaluation and description, evaluation into a requested storage kind, and the parsers that read
 * operands from a script point. The fixed-arity parsers funnel into ParseArgumentsInRange, which
 * gathers nodes through ParseArgumentList and hands them out only once their number is known to
 * fit. Functions with a "the" form switch on p_the between a parenthesised list and an operand
 * after "of". Parse failures travel back as a status, with most lines added to g_parse_errors on
 * the spot, while evaluation failures are kept in the execution context. Parsed nodes pass to the
 * caller through the output references, and partly read lists are deleted here.
 */
#include "engine/script/expression.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

ZVExpression::ZVExpression()
    : m_line(0), m_column(0), m_rank(kZVRankOperand), m_parent(nullptr), m_left(nullptr), m_right(nullptr)
{
}

// Owns both operands, so a node that is to outlive its parent must first be detached with TakeLeft
// or TakeRight.
ZVExpression::~ZVExpression()
{
    // A tree may be as deep as its text is long (a chain of 100,000 operators): the operands are taken
    // apart one level at a time on a list threaded through the parent links, so that no delete recurses.
    ZVExpression *t_pending = nullptr;
    auto t_hold = [&t_pending](ZVExpression *p_node) {
        if (p_node == nullptr)
            return;
        // The parent link is overwritten as the "next" link of the pending list, which costs no
        // allocation. From here on no node of the tree may be asked for its real parent.
        p_node->m_parent = t_pending;
        t_pending = p_node;
    };
    t_hold(m_left);
    t_hold(m_right);
    while (t_pending != nullptr)
    {
        ZVExpression *t_node = t_pending;
        // Read the next link before holding the operands, since t_hold pushes onto t_pending. For
        // a node with operands A and B, the list becomes B, A, then whatever was pending before.
        t_pending = t_node->m_parent;
        t_hold(t_node->m_left);
        t_hold(t_node->m_right);
        // With both operands cleared, the delete below re-enters this destructor with nothing to
        // hold, so its loop ends at once and the depth stays at one nested call.
        t_node->m_left = nullptr;
        t_node->m_right = nullptr;
        delete t_node;
    }
}

ZVParseStatus ZVExpression::Parse(ZVScriptPoint &x_point, bool)
{
    InitPosition(x_point);
    return kZVParseStatusNormal;
}

// Fallback for a node without its own evaluation: it throws, with the node's description as
// detail, and leaves the result slot untouched. EvalTyped notices this through the context's error
// state, as Eval returns nothing.
void ZVExpression::Eval(ZVExecContext &x_context, ZVExecValue &)
{
    fprintf(stderr, "ERROR: eval method for expression not implemented properly\n");
    ZVAutoRelease<ZVStringRef> t_text;
    // A description that can't be built is dropped rather than reported, so the throw below still
    // happens, only without its text.
    if (!ZVStringCreateMutable(0, t_text.Out()) || !Describe(t_text.Get()))
        t_text.Reset();
    x_context.Throw(kZVExecErrorNoFunctionHandler, t_text.Get());
}

// False means that no real is at hand, not that evaluation failed: nothing is thrown, and the
// output is not written.
bool ZVExpression::EvalReadyReal(ZVExecContext &, double &)
{
    return false;
}

ZVValueRef ZVExpression::PeekText(ZVExecContext &)
{
    return nullptr;
}

// By default a node denotes no container. The refusal throws nothing, so reporting it is left to
// the caller.
bool ZVExpression::EvalContainer(ZVExecContext &, ZVContainer &)
{
    return false;
}

ZVVarRef *ZVExpression::GetRootVarRef()
{
    return nullptr;
}

bool ZVExpression::Describe(ZVStringRef x_text) const
{
    return ZVStringAppendFormat(x_text, "<node>");
}

// Evaluates into a slot of whatever kind the node produces, then converts that to the kind asked
// for. r_storage must point to the plain C type belonging to p_type, for example an int32_t for
// kZVExecValueTypeInt. On false the context holds the error and r_storage must not be relied on.
bool ZVExpression::EvalTyped(ZVExecContext &x_context, ZVExecValueType p_type, void *r_storage)
{
    // Checked before going one level deeper, so that a deeply nested tree ends in a script error
    // instead of overrunning the machine stack.
    if (x_context.ThrowIfStackExhausted())
        return false;
    // The slot starts as kind 0 so that the release on the error path is harmless when Eval threw
    // before storing anything.
    ZVExecValue t_value = ZVExecValueMakeNone();
    Eval(x_context, t_value);
    if (x_context.HasError())
    {
        ZVExecValueRelease(t_value);
        return false;
    }
    // Passing the slot's address as its storage works because the union is the first member of
    // ZVExecValue. The conversion consumes the value even when it fails, so releasing t_value
    // afterwards would release the reference twice.
    return ZVExecTypeConvert(x_context, t_value.type, &t_value, p_type, r_storage);
}

void ZVExpression::InitPosition(ZVScriptPoint &p_point)
{
    m_line = p_point.GetLine();
    m_column = p_point.GetTokenColumn();
}

// Hands the operand over to the caller, who must delete it or attach it elsewhere. Clearing the
// member keeps the destructor from deleting it too; the operand's own parent link is not changed.
ZVExpression *ZVExpression::TakeLeft()
{
    ZVExpression *t_node = m_left;
    m_left = nullptr;
    return t_node;
}

ZVExpression *ZVExpression::TakeRight()
{
    ZVExpression *t_node = m_right;
    m_right = nullptr;
    return t_node;
}

// ---- Argument parsers.

// Reads a token and keeps it when it has the type; otherwise the point is as before.
static bool SkipTokenOfType(ZVScriptPoint &x_point, ZVTokenType p_type)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    if (t_type == p_type)
        return true;
    x_point.Backup();
    return false;
}

// Clears each entry after deleting it, so the array holds no dangling pointers.
void ZVExpression::DeleteArguments(ZVExpression **p_arguments, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        delete p_arguments[i];
        p_arguments[i] = nullptr;
    }
}

// Reads "(" expression, expression, ... ")" and returns normally with r_count owned nodes; "()"
// gives a count of 0. On each failure an error line is added, the nodes gathered so far are
// deleted and the count returns to 0, so the caller has nothing to free.
ZVParseStatus ZVExpression::ParseArgumentList(ZVScriptPoint &x_point, ZVExpression *r_arguments[kZVMaxArguments],
                                              uint32_t &r_count)
{
    // Done before any token is consumed, so the node's position is where the point stood ahead of
    // the parenthesis.
    InitPosition(x_point);
    r_count = 0;
    if (!SkipTokenOfType(x_point, kZVTokenTypeLeftParen))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNoLeftParen, x_point);
        return kZVParseStatusError;
    }
    if (SkipTokenOfType(x_point, kZVTokenTypeRightParen))
        return kZVParseStatusNormal;

    for (;;)
    {
        ZVExpression *t_argument = nullptr;
        if (ZVScriptPointParseExpression(x_point, false, false, t_argument) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorBadArgument, x_point);
            DeleteArguments(r_arguments, r_count);
            r_count = 0;
            return kZVParseStatusError;
        }
        // Tested after parsing, so a list of exactly kZVMaxArguments is accepted. One more is read
        // first and, having no place in the array, must be deleted separately.
        if (r_count == kZVMaxArguments)
        {
            delete t_argument;
            g_parse_errors.AddAtPoint(kZVParseErrorTooManyArguments, x_point);
            DeleteArguments(r_arguments, r_count);
            r_count = 0;
            return kZVParseStatusError;
        }
        r_arguments[r_count++] = t_argument;

        ZVTokenType t_type;
        if (x_point.Next(t_type) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorTooManyArguments, x_point);
            DeleteArguments(r_arguments, r_count);
            r_count = 0;
            return kZVParseStatusError;
        }
        if (t_type == kZVTokenTypeRightParen)
            return kZVParseStatusNormal;
        if (t_type != kZVTokenTypeComma)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorBadArgumentSeparator, x_point);
            DeleteArguments(r_arguments, r_count);
            r_count = 0;
            return kZVParseStatusError;
        }
    }
}

// Accepts p_minimum to p_count arguments and stores them in order. With a range of 2 to 3, "(a,
// b)" fills two outputs and leaves the third null, which is how callers recognise an omitted
// argument.
ZVParseStatus ZVExpression::ParseArgumentsInRange(ZVScriptPoint &x_point, uint32_t p_minimum,
                                                  ZVExpression **const *r_outputs, uint32_t p_count)
{
    // Cleared up front so that the outputs are null on every failure path as well.
    for (uint32_t i = 0; i < p_count; i++)
        *r_outputs[i] = nullptr;
    ZVExpression *t_arguments[kZVMaxArguments] = {};
    uint32_t t_count = 0;
    if (ParseArgumentList(x_point, t_arguments, t_count) != kZVParseStatusNormal)
        return kZVParseStatusError;
    // A wrong count adds no error line here, unlike the failures inside ParseArgumentList; only
    // the status tells the caller.
    if (t_count < p_minimum || t_count > p_count)
    {
        DeleteArguments(t_arguments, t_count);
        return kZVParseStatusError;
    }
    for (uint32_t i = 0; i < t_count; i++)
        *r_outputs[i] = t_arguments[i];
    return kZVParseStatusNormal;
}

ZVParseStatus ZVExpression::ParseNoArguments(ZVScriptPoint &x_point)
{
    // The null output array is never read, because a count of 0 keeps both loops over it from
    // running.
    return ParseArgumentsInRange(x_point, 0, nullptr, 0);
}

ZVParseStatus ZVExpression::ParseTwoArguments(ZVScriptPoint &x_point, ZVExpression *&r_first, ZVExpression *&r_second)
{
    ZVExpression **t_outputs[] = {&r_first, &r_second};
    return ParseArgumentsInRange(x_point, 2, t_outputs, 2);
}

ZVParseStatus ZVExpression::ParseTwoOrThreeArguments(ZVScriptPoint &x_point, ZVExpression *&r_first,
                                                     ZVExpression *&r_second, ZVExpression *&r_third)
{
    ZVExpression **t_outputs[] = {&r_first, &r_second, &r_third};
    return ParseArgumentsInRange(x_point, 2, t_outputs, 3);
}

ZVParseStatus ZVExpression::ParseThreeArguments(ZVScriptPoint &x_point, ZVExpression *&r_first,
                                                ZVExpression *&r_second, ZVExpression *&r_third)
{
    ZVExpression **t_outputs[] = {&r_first, &r_second, &r_third};
    return ParseArgumentsInRange(x_point, 3, t_outputs, 3);
}

ZVParseStatus ZVExpression::ParseFourOrFiveArguments(ZVScriptPoint &x_point, ZVExpression *&r_first,
                                                     ZVExpression *&r_second, ZVExpression *&r_third,
                                                     ZVExpression *&r_fourth, ZVExpression *&r_fifth)
{
    ZVExpression **t_outputs[] = {&r_first, &r_second, &r_third, &r_fourth, &r_fifth};
    return ParseArgumentsInRange(x_point, 4, t_outputs, 5);
}

ZVParseStatus ZVExpression::ParseSixArguments(ZVScriptPoint &x_point, ZVExpression *&r_first,
                                              ZVExpression *&r_second, ZVExpression *&r_third,
                                              ZVExpression *&r_fourth, ZVExpression *&r_fifth,
                                              ZVExpression *&r_sixth)
{
    ZVExpression **t_outputs[] = {&r_first, &r_second, &r_third, &r_fourth, &r_fifth, &r_sixth};
    return ParseArgumentsInRange(x_point, 6, t_outputs, 6);
}

// The next token is "of" (or "on"); it is consumed.
static bool SkipOf(ZVScriptPoint &x_point)
{
    return x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) == kZVParseStatusNormal;
}

// In the "the" form a missing "of" is a normal result with a null argument. In the other form the
// parentheses are required, but may be empty.
ZVParseStatus ZVExpression::ParseOptionalArgument(ZVScriptPoint &x_point, bool p_the, ZVExpression *&r_argument)
{
    r_argument = nullptr;
    if (!p_the)
    {
        ZVExpression **t_outputs[] = {&r_argument};
        return ParseArgumentsInRange(x_point, 0, t_outputs, 1);
    }
    InitPosition(x_point);
    if (!SkipOf(x_point))
        return kZVParseStatusNormal;
    if (ZVScriptPointParseExpression(x_point, false, false, r_argument) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorBadArgument, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

ZVParseStatus ZVExpression::ParseOneArgument(ZVScriptPoint &x_point, bool p_the, ZVExpression *&r_argument)
{
    r_argument = nullptr;
    if (p_the)
        return ParseOfExpression(x_point, true, r_argument);
    ZVExpression **t_outputs[] = {&r_argument};
    return ParseArgumentsInRange(x_point, 1, t_outputs, 1);
}

// The "of" form can supply only the first argument, so r_second stays null there.
ZVParseStatus ZVExpression::ParseUpToTwoArguments(ZVScriptPoint &x_point, bool p_the, ZVExpression *&r_first,
                                                  ZVExpression *&r_second)
{
    r_first = r_second = nullptr;
    if (p_the)
        return ParseOptionalArgument(x_point, true, r_first);
    ZVExpression **t_outputs[] = {&r_first, &r_second};
    return ParseArgumentsInRange(x_point, 0, t_outputs, 2);
}

ZVParseStatus ZVExpression::ParseOneOrTwoArguments(ZVScriptPoint &x_point, bool p_the, ZVExpression *&r_first,
                                                   ZVExpression *&r_second)
{
    r_first = r_second = nullptr;
    if (p_the)
        return ParseOfExpression(x_point, true, r_first);
    ZVExpression **t_outputs[] = {&r_first, &r_second};
    return ParseArgumentsInRange(x_point, 1, t_outputs, 2);
}

// p_required serves twice: it decides whether a missing "of" is an error, and it is passed on to
// the expression parser, where ParseOptionalArgument passes false.
ZVParseStatus ZVExpression::ParseOfExpression(ZVScriptPoint &x_point, bool p_required, ZVExpression *&r_node)
{
    InitPosition(x_point);
    r_node = nullptr;
    if (!SkipOf(x_point))
    {
        if (!p_required)
            return kZVParseStatusNormal;
        g_parse_errors.AddAtPoint(kZVParseErrorNoOf, x_point);
        return kZVParseStatusError;
    }
    if (ZVScriptPointParseExpression(x_point, p_required, false, r_node) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorBadArgument, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// Builds a linked list of parameters owned by the caller. "()" gives a null list, and "(a,)" gives
// two entries, the second one unparsed. On failure the list is deleted and r_list is null.
ZVParseStatus ZVExpression::ParseParameterList(ZVScriptPoint &x_point, ZVParameter *&r_list)
{
    InitPosition(x_point);
    r_list = nullptr;
    if (!SkipTokenOfType(x_point, kZVTokenTypeLeftParen))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNoLeftParen, x_point);
        return kZVParseStatusError;
    }
    if (SkipTokenOfType(x_point, kZVTokenTypeRightParen))
        return kZVParseStatusNormal;

    ZVParameter *t_tail = nullptr;
    auto t_append = [&](ZVParameter *p_parameter) {
        if (t_tail == nullptr)
            r_list = p_parameter;
        else
            t_tail->SetNext(p_parameter);
        t_tail = p_parameter;
    };
    // Must run while r_list still reaches every parameter made so far, since that head is the only
    // thing it deletes.
    auto t_fail = [&](uint16_t p_error) {
        g_parse_errors.AddAtPoint(p_error, x_point);
        ZVParameterListDelete(r_list);
        r_list = nullptr;
        return kZVParseStatusError;
    };

    for (;;)
    {
        ZVParameter *t_parameter = new (std::nothrow) ZVParameter();
        if (t_parameter == nullptr)
            return t_fail(kZVParseErrorBadArgument);
        // Linked in before it is parsed, so that a failing Parse leaves the parameter for t_fail
        // to delete with the rest.
        t_append(t_parameter);
        // A comma right before ")" leaves this parameter empty.
        if (SkipTokenOfType(x_point, kZVTokenTypeRightParen))
            return kZVParseStatusNormal;
        if (t_parameter->Parse(x_point) != kZVParseStatusNormal)
            return t_fail(kZVParseErrorBadArgument);

        ZVTokenType t_type;
        if (x_point.Next(t_type) != kZVParseStatusNormal)
            return t_fail(kZVParseErrorTooManyArguments);
        if (t_type == kZVTokenTypeRightParen)
            return kZVParseStatusNormal;
        if (t_type != kZVTokenTypeComma)
            return t_fail(kZVParseErrorBadArgumentSeparator);
    }
}

// Gives the caller its own copy of the node's description; a null node gives an empty text. If
// building the text fails, r_text is not written.
bool ZVExpressionCopyDescription(const ZVExpression *p_node, ZVStringRef &r_text)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    if (p_node != nullptr && !p_node->Describe(t_text))
    {
        ZVValueRelease(t_text);
        return false;
    }
    return ZVStringCopyAndRelease(t_text, r_text);
}
