// The operator-precedence parser of expressions.
//
// Operands are linked below the current operator; an operator is inserted by climbing from the current
// node while the nodes above bind at least as tightly, so equal ranks group from the left. "^" is the one
// exception and groups from the right. An open "(" has the lowest rank and so stops every climb; once
// closed it has the operand rank and counts as a single operand.
#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/factories.h"
#include "engine/script/handler_call.h"
#include "engine/script/literal.h"
#include "engine/script/operator.h"
#include "engine/script/recursion.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/type_conversion.h"

// The property that "url" names after "the".
constexpr uint32_t kZVPropertyIdURL = 662;
constexpr uint32_t kZVChunkTypeURL = 30;

namespace
{

// Builds one tree in a single pass. Run reads a token, Token sends it to the step for its class,
// and the step links a node and sets m_expect_operand, which decides how the next token is read.
// Operands and unary operators hang below m_current through LinkOperand and LinkOperator; binary
// operators and commas rearrange the tree through Insert. Parentheses do not recurse: each is a
// node in the same tree, counted in m_depth.
class ZVExpressionParser
{
  public:
    ZVExpressionParser(ZVScriptPoint &x_point, bool p_single_factor, bool p_comma_allowed)
        : m_point(x_point), m_single_factor(p_single_factor), m_caller_comma_allowed(p_comma_allowed),
          m_comma_allowed(p_comma_allowed)
    {
    }
    // Frees the partial tree after a failure. Only linked nodes are reached, so a step that fails
    // before linking must delete its node itself. After success Run has cleared m_root and nothing
    // is deleted.
    ~ZVExpressionParser() { delete m_root; }

    ZVParseStatus Run(ZVExpression *&r_root);

  private:
    // What a step tells Run. kDone means the token that ended the expression was put back for the
    // caller to read; kFailed means the parse is over and no unlinked node is left behind.
    enum Step
    {
        kContinue,
        kDone,
        kFailed,
    };

    Step Token(ZVTokenType p_type);
    Step Factor(ZVTokenType p_type);
    Step Identifier();
    Step TheIdentifier();
    Step Function(uint32_t p_id);
    Step Chunk();
    Step Property();
    Step UnaryOperator(uint32_t p_id, bool p_is_paren);
    Step BinaryOperator(uint32_t p_id);
    Step Sign(uint32_t p_id);
    Step CloseParen();

    // Returning the error and kFailed together lets a step end in one statement. The position is
    // the point's current one, so a Backup before the call changes where the error is placed.
    Step Fail(uint16_t p_error)
    {
        g_parse_errors.AddAtPoint(p_error, m_point);
        return kFailed;
    }
    // Makes the node an operand; false (node deleted) when memory ran out or the slot was taken.
    void LinkOperand(ZVExpression *p_node);
    Step LinkOperator(ZVExpression *p_node);
    Step Insert(ZVExpression *p_operator);
    Step OperandDone(ZVExpression *p_node)
    {
        LinkOperand(p_node);
        m_the = false;
        m_expect_operand = false;
        return kContinue;
    }
    Step Literal(ZVValueRef p_value)
    {
        // A null literal is reported here, so OperandDone can rely on a node being there.
        ZVExpression *t_node = ZVLiteralCreate(p_value);
        if (t_node == nullptr)
            return Fail(kZVParseErrorNotAFactor);
        t_node->InitPosition(m_point);
        return OperandDone(t_node);
    }

    ZVScriptPoint &m_point;
    bool m_single_factor;
    bool m_caller_comma_allowed;
    bool m_comma_allowed;
    // Owned by the parser until Run hands it over. Insert must update it whenever an operator
    // takes the place of the topmost node.
    ZVExpression *m_root = nullptr;
    // The node the next one attaches to: the latest operator, or the first operand while there is
    // no operator yet. It does not move down to later operands: after "1+2" it is the "+", with 2
    // in its right slot.
    ZVExpression *m_current = nullptr;
    // True at the start and after an operator that still lacks its right side. It tells a sign
    // from a subtraction, and a missing operand from a finished expression.
    bool m_expect_operand = true;
    // Set by the word "the" and read by the step that handles the following word. OperandDone
    // clears it, so it covers one operand.
    bool m_the = false;
    // Parentheses opened by this parser and not yet closed. A ")" met at 0 belongs to the caller,
    // for instance to an argument list.
    uint32_t m_depth = 0;
};

bool IsOperatorToken(ZVTokenType p_type)
{
    // The right parenthesis counts as an operator so that, coming after a complete operand, it
    // still reaches CloseParen through Factor.
    return p_type == kZVTokenTypeOperator || p_type == kZVTokenTypeMinus || p_type == kZVTokenTypeRightParen;
}

// A property reference parsed at the point with its errors held back; null, and the point where it was,
// when the words there are not one.
ZVExpression *TryProperty(ZVScriptPoint &x_point, bool p_the)
{
    // The property parser may have consumed several tokens before it gives up, more than a Backup
    // is used for here, so the whole point is copied and put back.
    ZVScriptPoint t_saved(x_point);
    ZVExpression *t_property = ZVNewProperty();
    if (t_property != nullptr)
    {
        ZVParseStatus t_status;
        {
            // The inner braces end the suppression right after Parse, so errors that the caller
            // adds later are recorded again.
            ZVErrorSuppression t_quiet;
            t_status = t_property->Parse(x_point, p_the);
        }
        if (t_status == kZVParseStatusNormal)
            return t_property;
        delete t_property;
    }
    x_point.Assign(t_saved);
    return nullptr;
}

} // namespace

ZVParseStatus ZVExpressionParser::Run(ZVExpression *&r_root)
{
    ZVTokenType t_type;
    ZVParseStatus t_status = m_point.Next(t_type);
    if (t_status != kZVParseStatusNormal)
    {
        // An error status gets no further entry here; only a plain end of input is reported as an
        // incomplete expression.
        if (t_status != kZVParseStatusError)
            g_parse_errors.AddAtPoint(kZVParseErrorIncomplete, m_point);
        return kZVParseStatusError;
    }

    for (;;)
    {
        Step t_step = Token(t_type);
        if (t_step == kFailed)
            return kZVParseStatusError;
        if (t_step == kDone)
            break;

        // Tested before the next token is read, so what follows the factor stays unread. For
        // "(1+2)*3" the parse goes on after 1 because m_depth is 1, and stops after ")" with "*"
        // left for the caller. After "the" or a sign an operand is still due, so the loop
        // continues.
        if (m_single_factor && !m_expect_operand && m_depth == 0)
            break;

        t_status = m_point.Next(t_type);
        if (t_status == kZVParseStatusError)
            return kZVParseStatusError;
        if (t_status != kZVParseStatusNormal)
        {
            // The missing operand is tested before the open parenthesis: "(1+" is reported as
            // incomplete, "(1" as unclosed.
            if (m_expect_operand)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorIncomplete, m_point);
                return kZVParseStatusError;
            }
            if (m_depth > 0)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorUnclosedParen, m_point);
                return kZVParseStatusError;
            }
            break;
        }
    }

    if (m_root == nullptr)
        return kZVParseStatusError;
    // Ownership passes to the caller; without clearing m_root the destructor would delete the tree
    // just returned.
    r_root = m_root;
    m_root = nullptr;
    return kZVParseStatusNormal;
}

ZVExpressionParser::Step ZVExpressionParser::Token(ZVTokenType p_type)
{
    if (m_expect_operand || IsOperatorToken(p_type))
    {
        switch (p_type)
        {
        case kZVTokenTypeNumber:
        {
            ZVNameRef t_name = m_point.GetToken();
            double t_number;
            if (!ZVTypeConvertStringToReal(ZVNameGetString(t_name), t_number, false))
                return Fail(kZVParseErrorBadNumber);
            // The number is cached in the name's string, so evaluation never converts it again.
            ZVStringSetNumericValue(ZVNameGetString(t_name), t_number);
            return Literal(t_name);
        }
        case kZVTokenTypeQuote:
            return Literal(m_point.GetToken());
        case kZVTokenTypeComma:
            // An open parenthesis always allows commas, so the empty item below arises only
            // outside parentheses, where returning kDone cannot skip an unclosed one.
            if (m_comma_allowed)
                return Fail(kZVParseErrorOperandExpected);
            {
                // An empty item: the caller reads the comma.
                m_point.Backup();
                Step t_step = Literal(kZVEmptyName);
                return t_step == kFailed ? kFailed : kDone;
            }
        default:
            return Factor(p_type);
        }
    }

    if (p_type == kZVTokenTypeComma && m_comma_allowed)
    {
        ZVExpression *t_comma = new (std::nothrow) ZVCommaOperator();
        if (t_comma == nullptr)
            return Fail(kZVParseErrorNoLeftOperand);
        t_comma->InitPosition(m_point);
        // Insert deletes the comma node when it fails, so it must not be deleted again here.
        Step t_step = Insert(t_comma);
        if (t_step != kContinue)
            return t_step;
        m_expect_operand = true;
        return kContinue;
    }
    if (p_type == kZVTokenTypeIdentifier)
    {
        const ZVTokenEntry *t_row;
        // After a complete operand, a word continues the expression only if the factor table lists
        // it as an operator. Any other word ends the expression outside parentheses and is an
        // error inside them.
        if (m_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal &&
            (t_row->token_class == kZVTokenClassUnaryOperator || t_row->token_class == kZVTokenClassBinaryOperator))
            return Factor(p_type);
    }
    if (m_depth == 0)
    {
        m_point.Backup();
        return kDone;
    }
    return Fail(kZVParseErrorInParens);
}

ZVExpressionParser::Step ZVExpressionParser::Factor(ZVTokenType p_type)
{
    const ZVTokenEntry *t_row = nullptr;
    if (m_point.Lookup(kZVTokenTableFactors, t_row) != kZVParseStatusNormal)
        t_row = nullptr;

    ZVTokenClass t_class = t_row != nullptr ? t_row->token_class : kZVTokenClassNone;
    uint32_t t_id = t_row != nullptr ? t_row->id : 0;
    // Only after "the" is this word handed to Property; without it, the word keeps its table class
    // and starts a chunk.
    if (m_the && t_class == kZVTokenClassChunk && t_id == kZVChunkTypeURL)
    {
        t_class = kZVTokenClassProperty;
        t_id = kZVPropertyIdURL;
    }

    if (t_row == nullptr)
    {
        if (m_the)
            return TheIdentifier();
        if (p_type != kZVTokenTypeIdentifier)
            return Fail(kZVParseErrorNotAFactor);
        return Identifier();
    }

    switch (t_class)
    {
    case kZVTokenClassThe:
        // No node is made and an operand stays due, so even a single-factor parse reads on to the
        // word after "the".
        m_the = true;
        return kContinue;
    case kZVTokenClassChunk:
        return Chunk();
    case kZVTokenClassFunction:
        return Function(t_id);
    case kZVTokenClassUnaryOperator:
        return UnaryOperator(t_id, false);
    case kZVTokenClassLeftParen:
        return UnaryOperator(t_id, true);
    case kZVTokenClassBinaryOperator:
        return BinaryOperator(t_id);
    case kZVTokenClassSign:
        return Sign(t_id);
    case kZVTokenClassRightParen:
        return CloseParen();
    case kZVTokenClassProperty:
        return Property();
    default:
        m_point.Backup();
        return Fail(kZVParseErrorNotAFactor);
    }
}

ZVExpressionParser::Step ZVExpressionParser::Identifier()
{
    ZVExpression *t_constant = nullptr;
    // Constants are looked up first, so a constant's name wins over a function handler or variable
    // of the same name.
    if (m_point.LookupConstant(t_constant) == kZVParseStatusNormal)
    {
        t_constant->InitPosition(m_point);
        return OperandDone(t_constant);
    }

    // The name outlives the peek at the next token, which replaces the point's token.
    ZVNameRef t_name = ZVValueRetain(m_point.GetToken());
    // Taken before the peek, because reading the next token moves the point away from the name.
    uint32_t t_line = m_point.GetLine();
    uint32_t t_column = m_point.GetTokenColumn();

    ZVTokenType t_next = kZVTokenTypeNone;
    bool t_has_next = m_point.Next(t_next) == kZVParseStatusNormal;
    if (t_has_next)
        m_point.Backup();

    ZVExpression *t_node = nullptr;
    // A "(" makes the name a function call even if a variable of that name exists. The parenthesis
    // was put back, so the call's own Parse reads it.
    if (t_has_next && t_next == kZVTokenTypeLeftParen)
    {
        t_node = new (std::nothrow) ZVFunctionCall(t_name);
        ZVValueRelease(t_name);
        if (t_node == nullptr)
            return Fail(kZVParseErrorNotAFactor);
        if (t_node->Parse(m_point, false) != kZVParseStatusNormal)
        {
            delete t_node;
            return Fail(kZVParseErrorNotAFactor);
        }
        return OperandDone(t_node);
    }

    ZVVarRef *t_reference = nullptr;
    if (m_point.FindVariable(t_name, t_reference) != kZVParseStatusNormal)
    {
        t_reference = nullptr;
        // With explicit variables on, an unknown name is an error; otherwise it is created, by a
        // different call when a "[" follows.
        if (g_engine.explicit_variables)
        {
            ZVValueRelease(t_name);
            return Fail(kZVParseErrorBadNumber);
        }
        ZVParseStatus t_status;
        if (t_has_next && t_next == kZVTokenTypeLeftBracket)
            t_status = m_point.FindOrCreateVariable(t_name, kZVEmptyName, t_reference);
        else
            t_status = m_point.FindOrCreateLiteralVariable(t_name, t_reference);
        // A failed creation is turned into a null reference, so the name is released once below
        // and a single test covers the failure.
        if (t_status != kZVParseStatusNormal)
            t_reference = nullptr;
    }
    ZVValueRelease(t_name);
    if (t_reference == nullptr)
        return Fail(kZVParseErrorNotAFactor);

    t_reference->SetPosition(t_line, t_column);
    if (t_reference->ParseSubscripts(m_point) != kZVParseStatusNormal)
    {
        delete t_reference;
        return kFailed;
    }
    return OperandDone(t_reference);
}

ZVExpressionParser::Step ZVExpressionParser::TheIdentifier()
{
    // The word is put back because a property parses its own name. If that attempt fails,
    // TryProperty restores this same place and the Next below reads the word again.
    m_point.Backup();
    if (ZVExpression *t_property = TryProperty(m_point, true))
        return OperandDone(t_property);

    ZVTokenType t_type;
    if (m_point.Next(t_type) != kZVParseStatusNormal || m_point.GetTokenLength() == 0)
        return Fail(kZVParseErrorNotAFactor);
    // An unknown word after "the" calls the function handler of that name without arguments.
    ZVExpression *t_call = new (std::nothrow) ZVFunctionCall(m_point.GetToken());
    if (t_call == nullptr)
        return Fail(kZVParseErrorNotAFactor);
    t_call->Parse(m_point, true);
    return OperandDone(t_call);
}

ZVExpressionParser::Step ZVExpressionParser::Function(uint32_t p_id)
{
    ZVExpression *t_node = ZVNewFunction(p_id);
    if (t_node == nullptr)
        return Fail(kZVParseErrorFunction);

    // Copied before the Backup, so that restoring it makes the function word the current token
    // again, ready for GetToken.
    ZVScriptPoint t_saved(m_point);
    m_point.Backup();
    if (t_node->Parse(m_point, m_the) == kZVParseStatusNormal)
        return OperandDone(t_node);
    delete t_node;
    // Falling back to a plain name is allowed only without "the" and with an empty error list. If
    // parsing the arguments recorded an error, that error must surface instead of the word quietly
    // becoming a name.
    if (m_the || !g_parse_errors.IsEmpty())
        return Fail(kZVParseErrorFunction);

    // A function word without its arguments is a name: a variable, or the word itself.
    m_point.Assign(t_saved);
    ZVNameRef t_name = ZVValueRetain(m_point.GetToken());
    ZVVarRef *t_reference = nullptr;
    // Outside a handler no variable is looked up, and the word becomes a literal unless explicit
    // variables are on.
    if (m_point.GetHandler() != nullptr && m_point.FindVariable(t_name, t_reference) == kZVParseStatusNormal)
    {
        ZVValueRelease(t_name);
        t_reference->InitPosition(m_point);
        if (t_reference->ParseSubscripts(m_point) != kZVParseStatusNormal)
        {
            delete t_reference;
            return kFailed;
        }
        return OperandDone(t_reference);
    }
    if (g_engine.explicit_variables)
    {
        ZVValueRelease(t_name);
        return Fail(kZVParseErrorBadNumber);
    }
    Step t_step = Literal(t_name);
    ZVValueRelease(t_name);
    return t_step;
}

ZVExpressionParser::Step ZVExpressionParser::Chunk()
{
    ZVExpression *t_chunk = ZVNewChunk(false);
    if (t_chunk == nullptr)
        return Fail(kZVParseErrorChunk);
    // The chunk node reads its own keyword, so the token goes back first.
    m_point.Backup();
    if (t_chunk->Parse(m_point, m_the) != kZVParseStatusNormal)
    {
        delete t_chunk;
        return Fail(kZVParseErrorChunk);
    }
    return OperandDone(t_chunk);
}

ZVExpressionParser::Step ZVExpressionParser::Property()
{
    m_point.Backup();
    if (ZVExpression *t_property = TryProperty(m_point, m_the))
        return OperandDone(t_property);
    ZVTokenType t_type;
    // TryProperty left the point before the word, so it is read once more to serve as the literal
    // or as the error's position.
    m_point.Next(t_type);
    if (m_the || g_engine.explicit_variables)
        return Fail(kZVParseErrorProperty);
    return Literal(m_point.GetToken());
}

void ZVExpressionParser::LinkOperand(ZVExpression *p_node)
{
    if (m_root == nullptr)
    {
        m_root = p_node;
        m_current = p_node;
        return;
    }
    // m_current stays on the operator, so the next Insert compares ranks with that operator and
    // can take this operand out of its right slot.
    p_node->SetParent(m_current);
    m_current->SetRight(p_node);
}

ZVExpressionParser::Step ZVExpressionParser::LinkOperator(ZVExpression *p_node)
{
    if (m_root == nullptr)
        m_root = p_node;
    else
    {
        // The node is deleted here on failure, so callers just return the step. Overwriting a
        // filled slot would lose the operand in it, since SetRight does not delete.
        if (m_current->GetRight() != nullptr)
        {
            delete p_node;
            return Fail(kZVParseErrorRightFilled);
        }
        p_node->SetParent(m_current);
        m_current->SetRight(p_node);
    }
    m_current = p_node;
    return kContinue;
}

ZVExpressionParser::Step ZVExpressionParser::UnaryOperator(uint32_t p_id, bool p_is_paren)
{
    ZVExpression *t_node = ZVNewOperator(p_id);
    if (t_node == nullptr)
        return Fail(kZVParseErrorOperandExpected);
    ZVParseStatus t_status = t_node->Parse(m_point, m_the);
    if (t_status == kZVParseStatusError)
    {
        delete t_node;
        return kFailed;
    }
    Step t_step = LinkOperator(t_node);
    if (t_step != kContinue)
        return t_step;
    if (p_is_paren)
    {
        m_depth++;
        // Inside parentheses commas join items whatever the caller asked for; CloseParen restores
        // the caller's choice.
        m_comma_allowed = true;
    }
    // A break status means the operator has read its own operand, so none is due and the next
    // token is taken as a continuation.
    m_expect_operand = t_status != kZVParseStatusBreak;
    return kContinue;
}

ZVExpressionParser::Step ZVExpressionParser::Insert(ZVExpression *p_operator)
{
    if (m_current == nullptr)
    {
        delete p_operator;
        return Fail(kZVParseErrorNoLeftOperand);
    }
    uint32_t t_rank = p_operator->GetRank();
    // The new operator binds tighter, so it takes over the right operand. In "1+2*3" the "*" takes
    // 2 from the "+" as its left side and becomes the right side of the "+", giving 1+(2*3).
    if (m_current->GetRank() < t_rank)
    {
        ZVExpression *t_operand = m_current->TakeRight();
        p_operator->SetLeft(t_operand);
        if (t_operand != nullptr)
            t_operand->SetParent(p_operator);
        p_operator->SetParent(m_current);
        m_current->SetRight(p_operator);
    }
    else
    {
        // Climbs past everything that binds at least as tightly. In "1-2-3" the second "-" finds
        // the first at equal rank and wraps it, giving (1-2)-3.
        while (m_current->GetParent() != nullptr && m_current->GetParent()->GetRank() >= t_rank)
            m_current = m_current->GetParent();
        // For "2^3^4" the second "^" takes 3 from the first instead of wrapping it, giving
        // 2^(3^4).
        if (m_current->GetRank() == kZVRankPower && t_rank == kZVRankPower)
        {
            ZVExpression *t_operand = m_current->TakeRight();
            p_operator->SetLeft(t_operand);
            if (t_operand != nullptr)
                t_operand->SetParent(p_operator);
            p_operator->SetParent(m_current);
            m_current->SetRight(p_operator);
        }
        else
        {
            // The parent is read before m_current is relinked. The operator takes m_current's
            // place under it, or becomes the root when there is none; skipping the root update
            // would cut the operator off from the result.
            ZVExpression *t_parent = m_current->GetParent();
            p_operator->SetLeft(m_current);
            m_current->SetParent(p_operator);
            p_operator->SetParent(t_parent);
            if (t_parent != nullptr)
                t_parent->SetRight(p_operator);
            else
                m_root = p_operator;
        }
    }
    m_current = p_operator;
    return kContinue;
}

ZVExpressionParser::Step ZVExpressionParser::BinaryOperator(uint32_t p_id)
{
    if (m_expect_operand)
        return Fail(kZVParseErrorOperandExpected);
    ZVExpression *t_node = ZVNewOperator(p_id);
    if (t_node == nullptr)
        return Fail(kZVParseErrorOperandExpected);
    t_node->InitPosition(m_point);
    ZVParseStatus t_status = t_node->Parse(m_point, m_the);
    if (t_status == kZVParseStatusError)
    {
        delete t_node;
        return kFailed;
    }
    Step t_step = Insert(t_node);
    if (t_step != kContinue)
        return t_step;
    if (t_status == kZVParseStatusBreak)
    {
        // The operator read its own right side; its left operand is what it tests.
        t_node->SetRight(t_node->TakeLeft());
        m_expect_operand = false;
    }
    else
        m_expect_operand = true;
    return kContinue;
}

ZVExpressionParser::Step ZVExpressionParser::Sign(uint32_t p_id)
{
    // A sign wherever an operand is due: at the start, in an empty "(", after an operator that lacks its
    // right side, and after a unary operator such as not.
    bool t_is_sign = m_expect_operand || m_current == nullptr ||
                     (m_current->GetRank() == kZVRankOpenParen && m_current->GetRight() == nullptr) ||
                     (m_current->GetRank() < kZVRankOperand && m_current->GetLeft() != nullptr &&
                      m_current->GetRight() == nullptr);
    // In "1--2" the first "-" follows a complete operand and is binary; the second finds an
    // operand due and becomes a sign below it.
    if (!t_is_sign)
        return BinaryOperator(p_id);

    ZVExpression *t_node = ZVNewOperator(p_id);
    if (t_node == nullptr)
        return Fail(kZVParseErrorOperandExpected);
    if (t_node->Parse(m_point, m_the) == kZVParseStatusError)
    {
        delete t_node;
        return kFailed;
    }
    // The cast requires ZVNewOperator to return a ZVOperator for every id the factor table gives
    // the sign class.
    static_cast<ZVOperator *>(t_node)->MakeSign();
    Step t_step = LinkOperator(t_node);
    if (t_step != kContinue)
        return t_step;
    m_expect_operand = true;
    return kContinue;
}

ZVExpressionParser::Step ZVExpressionParser::CloseParen()
{
    // This ")" was not opened here. It is put back for the caller, provided the expression before
    // it is complete.
    if (m_depth == 0)
    {
        if (m_expect_operand)
            return Fail(kZVParseErrorIncomplete);
        m_point.Backup();
        return kDone;
    }
    // Refuses "()" and "(1+)", where the latest node has nothing on its right.
    if (m_current == nullptr || m_current->GetRight() == nullptr)
        return Fail(kZVParseErrorIncomplete);
    // Parentheses already closed have the operand rank and are passed over, so the climb stops at
    // the innermost one still open.
    while (m_current->GetRank() != kZVRankOpenParen && m_current->GetParent() != nullptr)
        m_current = m_current->GetParent();
    m_depth--;
    // Only the outermost ")" restores the caller's rule. When the caller forbids commas, "(1,2),3"
    // joins 1 and 2 but ends at the second comma.
    if (m_depth == 0)
        m_comma_allowed = m_caller_comma_allowed;
    m_current->SetRank(kZVRankOperand);
    // Stepping up leaves the same state as after LinkOperand: the group is the right operand of
    // m_current. In "1+(2)*3" the "*" then takes the group from the "+". A group at the root stays
    // current, like a lone first operand.
    if (m_current->GetParent() != nullptr)
        m_current = m_current->GetParent();
    m_expect_operand = false;
    return kContinue;
}

ZVParseStatus ZVScriptPointParseExpression(ZVScriptPoint &x_point, bool p_single_factor, bool p_comma_allowed,
                                           ZVExpression *&r_root)
{
    ZVScriptParserEnsureScope();
    // Run sets the result only on success, so every failure leaves it null.
    r_root = nullptr;
    // Every nested expression (an argument, a subscript, a chunk's range) comes through here.
    if (ZVStackIsNearlyExhausted())
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNestedTooDeeply, x_point);
        return kZVParseStatusError;
    }
    ZVExpressionParser t_parser(x_point, p_single_factor, p_comma_allowed);
    return t_parser.Run(r_root);
}
