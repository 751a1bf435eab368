/*
 * Parses, evaluates and prints the operator nodes of an expression tree. ZVNewOperator makes a
 * node from its table id, and the node's Parse then reads the words that belong to the operator
 * itself; the status it returns says whether an operand is still to come (normal) or the form is
 * complete (break). Eval passes the operand nodes, not yet evaluated, to the functions held in
 * g_zv_operator_services; groups, the comma and arithmetic on numbers at hand are worked out here
 * instead. Until the exec layer installs its bodies in that table, its entries only raise an
 * error. The ready-number walk shares one static depth counter among all nodes.
 */
#include "engine/script/operator.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/objects/chunk_type.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/factories.h"
#include "engine/script/functions/function.h"
#include "engine/script/operator_services.h"
#include "engine/script/recursion.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// Execution errors of the comma's two sides.
constexpr uint32_t kZVExecErrorCommaLeft = 118;
constexpr uint32_t kZVExecErrorCommaRight = 119;
constexpr uint32_t kZVExecErrorGrouping = 239;
constexpr uint16_t kZVParseErrorNoWith = 473;
// The function word "keys" after "is among".
constexpr uint32_t kZVFunctionKeys = 103;

namespace
{

// The rows carry no id of their own, so their order must match ZVOperatorId exactly; a row put in
// the middle would shift the rank and the printed form of every operator after it.
struct OperatorRow
{
    // Higher means tighter: "*" has 11, "+" has 10, "and" has 3 and "or" has 2.
    uint8_t rank;
    // Set for the operators with no left operand. "-" is not marked here, as its use as a sign is
    // recorded per node by MakeSign.
    bool unary;
    const char *symbol;
};

// Indexed by operator id.
const OperatorRow kOperatorRows[kZVOperatorCount + 1] = {
    {kZVRankOperand, false, ""}, // 0: none
    {1, true, "("},              // grouping
    {13, true, "not"},
    {13, true, "bitnot"},
    {12, false, "^"},
    {13, true, "there is"},
    {11, false, "*"},
    {11, false, "/"},
    {11, false, "div"},
    {11, false, "mod"},
    {10, false, "+"},
    {10, false, "-"},
    {9, false, "&"},
    {9, false, "&&"},
    {8, false, "<"},
    {8, false, "<="},
    {8, false, ">="},
    {8, false, ">"},
    {8, false, "contains"},
    {7, false, "<>"},
    {7, false, "="},
    {7, false, "is"},
    {6, false, "bitand"},
    {5, false, "bitxor"},
    {4, false, "bitor"},
    {3, false, "and"},
    {2, false, "or"},
    {11, false, "wrap"},
    {8, false, "begins with"},
    {8, false, "ends with"},
};

// Reads a token and keeps it when it is the word; otherwise the point is as before.
bool SkipWord(ZVScriptPoint &x_point, const char *p_word)
{
    ZVTokenType t_type;
    // Backup is called only after a Next that succeeded.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    // The type is tested as well as the text, so a token of another kind with the same letters is
    // given back.
    if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs(p_word))
        return true;
    x_point.Backup();
    return false;
}

// Reads a token and answers its row in the table; otherwise the point is as before.
const ZVTokenEntry *SkipTableWord(ZVScriptPoint &x_point, uint32_t p_table)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return nullptr;
    const ZVTokenEntry *t_row = nullptr;
    // Null covers both a token that could not be read and a word that is not in the table; a
    // caller that must tell them apart has to look ahead first, as ZVThereOperator::Parse does.
    if (t_type == kZVTokenTypeIdentifier && x_point.Lookup(p_table, t_row) == kZVParseStatusNormal)
        return t_row;
    x_point.Backup();
    return nullptr;
}

} // namespace

uint32_t ZVOperatorGetRank(uint32_t p_id)
{
    // Ids run from 0 to 29 and the table has 30 rows, so the count itself is a valid index. Id 30
    // gets the rank of an operand, the same as id 0.
    return p_id <= kZVOperatorCount ? kOperatorRows[p_id].rank : kZVRankOperand;
}

bool ZVOperatorIsUnary(uint32_t p_id)
{
    return p_id <= kZVOperatorCount && kOperatorRows[p_id].unary;
}

const char *ZVOperatorGetSymbol(uint32_t p_id)
{
    // Never null: an unknown id gives an empty string, which lets Describe read the first
    // character without a test.
    return p_id <= kZVOperatorCount ? kOperatorRows[p_id].symbol : "";
}

ZVOperator::ZVOperator(uint32_t p_id) : m_id(p_id)
{
    // Only the starting rank: MakeSign and the "is in" form of ZVIsOperator::Parse replace it
    // later.
    m_rank = ZVOperatorGetRank(p_id);
}

ZVParseStatus ZVOperator::Parse(ZVScriptPoint &x_point, bool)
{
    // The keyword has been read by the caller. Most operators have no further words, so nothing is
    // consumed here and the point stays at the right operand.
    InitPosition(x_point);
    // "begins" and "ends" are operators only with their "with".
    if ((m_id == kZVOperatorBeginsWith || m_id == kZVOperatorEndsWith) &&
        x_point.Skip(kZVTokenTableRepeatForms, kZVTokenClassNone, 7) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNoWith, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVOperator::MakeSign()
{
    // A minus moves from rank 10 to the sign's 13, above "*" at 11 and "^" at 12. From then on
    // evaluation ignores any left operand and works with 0 in its place.
    m_sign = true;
    m_rank = kZVRankSign;
}

// The operators the ready-number walk is inside. Past the most, the walk gives up and Eval takes the chain
// level by level: otherwise a chain that cannot be had ready (an operand that is no number, or a chain too
// deep for the stack) is walked again from every level, in time quadratic in its length.
static uint32_t s_ready_real_depth = 0;
// The first operator of a walk sees depth 0 and the 64th sees 63, so a chain is refused at its
// 65th operator. Groups count as levels too, since they pass through EvalReadyReal like the rest.
constexpr uint32_t kZVReadyRealMostDepth = 64;
// With the limit of 64, the stack is looked at on depths 0, 8, 16 and so on up to 56.
constexpr uint32_t kZVReadyRealStackLookEvery = 8;

// False means only that the number is not ready; no error is raised here, and the caller must then
// evaluate the node in full.
bool ZVOperator::EvalReadyReal(ZVExecContext &x_context, double &r_real)
{
    // Too deep to tell here: Eval does the work, and fails with the recursion error. The stack is looked at
    // every eight levels: the few small frames between two looks stay well inside the margin it keeps.
    if (s_ready_real_depth >= kZVReadyRealMostDepth ||
        (s_ready_real_depth % kZVReadyRealStackLookEvery == 0 && x_context.IsStackNearlyExhausted()))
        return false;
    // The one call sits between the two changes, so whichever way ReadyReal returns, the shared
    // counter goes back to its old value. A return added between them would leave it too high and
    // in time switch the walk off.
    s_ready_real_depth++;
    bool t_ready = ReadyReal(x_context, r_real);
    s_ready_real_depth--;
    return t_ready;
}

bool ZVOperator::ReadyReal(ZVExecContext &x_context, double &r_real)
{
    // A group adds nothing to the number, so its content answers straight into r_real.
    if (m_id == kZVOperatorGrouping)
        return m_right != nullptr && m_right->EvalReadyReal(x_context, r_real);
    if (m_id != kZVOperatorTimes && m_id != kZVOperatorOver && m_id != kZVOperatorPlus && m_id != kZVOperatorMinus &&
        m_id != kZVOperatorDiv && m_id != kZVOperatorMod)
        return false;
    // A sign, or a missing left operand, stands for 0 on the left, as in Eval.
    double t_left = 0.0, t_right;
    // The left side is tried first, and if it is not ready the right side is not walked at all. A
    // sign or an absent left operand skips the left call and keeps 0.0, so -5 is worked out as 0 -
    // 5, and a sign before 0 gives plain 0, not negative zero.
    if (m_right == nullptr || (!m_sign && m_left != nullptr && !m_left->EvalReadyReal(x_context, t_left)) ||
        !m_right->EvalReadyReal(x_context, t_right))
        return false;
    double t_result;
    switch (m_id)
    {
    case kZVOperatorTimes:
        t_result = t_left * t_right;
        break;
    case kZVOperatorOver:
        // No test for zero is needed: 1 / 0 gives infinity and 0 / 0 gives NaN, and both are
        // turned away by the finite test below.
        t_result = t_left / t_right;
        break;
    case kZVOperatorDiv:
        // Truncates toward zero, so -7 div 2 is -3, not -4.
        t_result = ZVOperatorReadyDiv(t_left, t_right);
        break;
    case kZVOperatorMod:
        // The sign follows the dividend: -7 mod 2 is -1 and 7 mod -2 is 1. A zero divisor goes to
        // fmod, whose NaN is then refused below.
        t_result = ZVOperatorReadyRemainder(t_left, t_right);
        break;
    case kZVOperatorPlus:
        t_result = t_left + t_right;
        break;
    default:
        t_result = t_left - t_right;
        break;
    }
    // What is not finite may be an error (a zero divisor, an overflow): Eval's checked form decides.
    if (!std::isfinite(t_result))
        return false;
    // Written only once the result is known to be good, so a refused calculation leaves the
    // caller's value alone.
    r_real = t_result;
    return true;
}

// The bodies of the operators other than grouping. Kept out of Eval so that the frame of a nested group,
// which recurses through Eval alone, stays as small as it was when Eval called the bodies directly.
[[gnu::noinline]] static void EvalBody(ZVExecContext &x_context, ZVOperator *p_node, ZVExecValue &r_value)
{
    // The operands are handed on as nodes and may be null, for example the left one of "not".
    uint32_t t_id = p_node->GetOperatorId();
    ZVExpression *t_left = p_node->GetLeft();
    ZVExpression *t_right = p_node->GetRight();
    switch (t_id)
    {
    case kZVOperatorTimes:
    case kZVOperatorOver:
    case kZVOperatorDiv:
    case kZVOperatorMod:
    case kZVOperatorPlus:
    case kZVOperatorMinus:
    case kZVOperatorWrap:
    {
        // A chain of numbers at hand is worked out here; anything else (an operand to evaluate, an array, a
        // result that is not finite) takes the full path, which reads the operands again from the start.
        double t_real;
        // ReadyReal would refuse "wrap" as well; testing the id first just saves the call.
        if (t_id != kZVOperatorWrap && p_node->EvalReadyReal(x_context, t_real))
        {
            // The value is a double even when both operands are whole: 2 + 3 gives 5.0.
            r_value = ZVExecValueMakeDouble(t_real);
            return;
        }
        // A sign passes null for its left operand, so the body sees it as an operator with nothing
        // on the left.
        g_zv_operator_services->arithmetic(x_context, t_id, p_node->IsSign() ? nullptr : t_left, t_right, r_value);
        return;
    }
    case kZVOperatorPower:
        g_zv_operator_services->power(x_context, t_left, t_right, r_value);
        return;
    case kZVOperatorConcat:
    case kZVOperatorConcatSpace:
        g_zv_operator_services->concat(x_context, t_id == kZVOperatorConcatSpace, t_left, t_right, r_value);
        return;
    case kZVOperatorLessThan:
    case kZVOperatorLessThanEqual:
    case kZVOperatorGreaterThanEqual:
    case kZVOperatorGreaterThan:
    case kZVOperatorEqual:
    case kZVOperatorNotEqual:
        g_zv_operator_services->comparison(x_context, t_id, t_left, t_right, r_value);
        return;
    case kZVOperatorAnd:
    case kZVOperatorOr:
    case kZVOperatorNot:
        // Since nodes and not values are passed, it is the body that decides whether the right
        // side of "and" or "or" is evaluated at all.
        g_zv_operator_services->logical(x_context, t_id, t_left, t_right, r_value);
        return;
    case kZVOperatorContains:
    case kZVOperatorBeginsWith:
    case kZVOperatorEndsWith:
        // False keeps the operands in their written order; "is in" calls the same function with
        // true.
        g_zv_operator_services->text_test(x_context, t_id, false, t_left, t_right, r_value);
        return;
    case kZVOperatorBitAnd:
    case kZVOperatorBitOr:
    case kZVOperatorBitXor:
    case kZVOperatorBitNot:
        g_zv_operator_services->bits(x_context, t_id, t_left, t_right, r_value);
        return;
    // Grouping, "is" and "there is" have no case of their own: Eval deals with a group before
    // calling here, and the other two classes override Eval.
    default:
        break;
    }
    // Only an id outside the table reaches here; the factory never makes such a node.
    x_context.SetStatus(kZVExecStatusError);
}

void ZVOperator::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    // Must come before any descent: nested groups recurse through this method, one frame for each
    // bracket, so this test is what ends a nesting too deep for the stack with an error.
    if (x_context.ThrowIfStackExhausted())
        return;
    if (m_id == kZVOperatorGrouping)
    {
        // A group's value is its content's, kind and all.
        if (m_right == nullptr)
        {
            x_context.Throw(kZVExecErrorGrouping);
            return;
        }
        m_right->Eval(x_context, r_value);
        // The group's own error is raised on top of the one from its content. In ((x)) with a
        // failing x, the inner group does this first and the outer one then does the same.
        if (x_context.HasError())
            x_context.Throw(kZVExecErrorGrouping);
        return;
    }
    EvalBody(x_context, this, r_value);
}

bool ZVOperator::Describe(ZVStringRef x_text) const
{
    // A group prints only its content, because every other operator already puts brackets around
    // itself. An empty group prints nothing and still succeeds.
    if (m_id == kZVOperatorGrouping)
        return m_right == nullptr || m_right->Describe(x_text);

    const char *t_symbol = ZVOperatorGetSymbol(m_id);
    const char *t_form = GetFormText();
    // Looks at the first character only. Symbols made of signs are printed tight, as in (1+2),
    // while words are set apart, as in (a and b).
    bool t_word = t_symbol[0] >= 'a' && t_symbol[0] <= 'z';
    if (!ZVStringAppendFormat(x_text, "("))
        return false;
    // The text is built up piece by piece, so after a false return x_text may hold the beginning
    // of the description.
    if (m_left != nullptr && !m_left->Describe(x_text))
        return false;
    // The space before a word depends on a left operand and the one after it on a right operand,
    // so "not" prints as (not a) with no gap after the bracket. The form text brings its own
    // leading space.
    if (!ZVStringAppendFormat(x_text, "%s%s%s%s", t_word && m_left != nullptr ? " " : "", t_symbol,
                              t_form != nullptr ? t_form : "", t_word && m_right != nullptr ? " " : ""))
        return false;
    if (m_right != nullptr && !m_right->Describe(x_text))
        return false;
    return ZVStringAppendFormat(x_text, ")");
}

// Parse errors of "is" and "there".
constexpr uint16_t kZVParseErrorIsAmong = 203;
constexpr uint16_t kZVParseErrorIsType = 204;
constexpr uint16_t kZVParseErrorIsNothing = 205;
constexpr uint16_t kZVParseErrorIsNoToken = 206;
constexpr uint16_t kZVParseErrorStrictlyArticle = 562;
constexpr uint16_t kZVParseErrorStrictlyBinary = 563;
constexpr uint16_t kZVParseErrorStrictlyType = 564;
constexpr uint16_t kZVParseErrorThereNoIs = 417;
constexpr uint16_t kZVParseErrorThereNothing = 418;
constexpr uint16_t kZVParseErrorThereOperand = 416;
constexpr uint32_t kZVFunctionWithin = 258;
constexpr uint32_t kZVChunkTypeElements = 72;

ZVParseStatus ZVIsOperator::ParseStrictly(ZVScriptPoint &x_point)
{
    // The form is set before anything is checked, and "strictly" has already been read. Each
    // SkipWord that does not match gives its token back, so the alternatives can be tried one
    // after another at the same point.
    m_form = kZVIsFormStrictly;
    // "nothing" is accepted without an article; it is in the table below too, so "is strictly a
    // nothing" gives the same type.
    if (SkipWord(x_point, "nothing"))
    {
        m_type = kZVStrictNothing;
        return kZVParseStatusBreak;
    }
    // The article is not matched to the word after it: "a integer" parses just like "an integer".
    if (!SkipWord(x_point, "a") && !SkipWord(x_point, "an"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorStrictlyArticle, x_point);
        return kZVParseStatusError;
    }
    // Handled outside the table because it takes two words. Once "binary" is read, anything but
    // "string" is an error.
    if (SkipWord(x_point, "binary"))
    {
        if (!SkipWord(x_point, "string"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorStrictlyBinary, x_point);
            return kZVParseStatusError;
        }
        m_type = kZVStrictBinaryString;
        return kZVParseStatusBreak;
    }
    static const struct
    {
        const char *word;
        uint32_t type;
    } kTypes[] = {{"nothing", kZVStrictNothing}, {"boolean", kZVStrictBoolean}, {"logical", kZVStrictBoolean},
                  {"array", kZVStrictArray},     {"string", kZVStrictString},   {"integer", kZVStrictInteger},
                  {"real", kZVStrictReal}};
    // "logical" and "boolean" share one type id, so the node does not keep which word was written.
    for (const auto &t_row : kTypes)
        if (SkipWord(x_point, t_row.word))
        {
            m_type = t_row.type;
            return kZVParseStatusBreak;
        }
    g_parse_errors.AddAtPoint(kZVParseErrorStrictlyType, x_point);
    return kZVParseStatusError;
}

ZVParseStatus ZVIsOperator::ParseAmong(ZVScriptPoint &x_point)
{
    // The article is optional, so the result is ignored.
    SkipWord(x_point, "the");
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorIsNoToken, x_point);
        return kZVParseStatusError;
    }
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Lookup(kZVTokenTableFactors, t_row) != kZVParseStatusNormal)
        t_row = nullptr;
    bool t_keys = t_row != nullptr && t_row->token_class == kZVTokenClassFunction && t_row->id == kZVFunctionKeys;
    // The range test depends on the numeric order of the chunk ids from line to byte; a new chunk
    // id placed between them would be accepted here as well.
    bool t_plural = t_row != nullptr && t_row->token_class == kZVTokenClassPluralChunk &&
                    t_row->id != kZVChunkTypeElements &&
                    ((t_row->id >= kZVChunkTypeLine && t_row->id <= kZVChunkTypeByte));
    if (!t_keys && !t_plural)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorIsAmong, x_point);
        return kZVParseStatusError;
    }
    // t_row cannot be null here: either flag is true only when the lookup found an entry.
    m_chunk = t_keys ? kZVAmongKeys : t_row->id;
    // Being among the characters of a text is treated as being contained in it, so "b" is among
    // the chars of "abc" takes the path of "b" is in "abc".
    m_form = m_chunk == kZVChunkTypeCharacter ? kZVIsFormIn : kZVIsFormAmong;
    x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0);
    if (!t_keys)
        return kZVParseStatusNormal;

    // The keys of a clipboard property complete the operator: there is no right operand.
    ZVScriptPoint t_saved(x_point);
    if (!SkipWord(x_point, "the"))
        return kZVParseStatusNormal;
    const ZVTokenEntry *t_property = nullptr;
    if (x_point.Next(t_type) == kZVParseStatusNormal &&
        x_point.Lookup(kZVTokenTableFactors, t_property) == kZVParseStatusNormal &&
        t_property->token_class == kZVTokenClassProperty &&
        (t_property->id == 118 || t_property->id == 123 || (t_property->id >= 736 && t_property->id <= 739)))
    {
        // Replaces the "among" form set above, and m_chunk now holds a property id in place of a
        // chunk type.
        m_form = kZVIsFormClipboardKeys;
        m_chunk = t_property->id;
        return kZVParseStatusBreak;
    }
    // Gives back "the" and the word after it, which are the start of an ordinary right operand.
    x_point.Assign(t_saved);
    return kZVParseStatusNormal;
}

ZVParseStatus ZVIsOperator::Parse(ZVScriptPoint &x_point, bool)
{
    InitPosition(x_point);
    // Read before all the forms, so a single flag serves each of them: "is not in", "is not
    // strictly a", "is not among" and plain "is not".
    if (SkipWord(x_point, "not"))
        m_not = true;
    if (SkipWord(x_point, "strictly"))
        return ParseStrictly(x_point);

    ZVTokenType t_type;
    // Even a plain "is" needs something after it, so the lack of a token is reported here and not
    // left to the operand.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorIsNothing, x_point);
        return kZVParseStatusError;
    }
    if (t_type == kZVTokenTypeIdentifier)
    {
        const ZVTokenEntry *t_row = nullptr;
        if (x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal)
        {
            if (t_row->token_class == kZVTokenClassIn)
            {
                m_form = kZVIsFormIn;
                // Lifts "is in" from the 7 of "is" and "=" to 8, the rank of "contains", whose
                // test it shares.
                m_rank = 8;
                return kZVParseStatusNormal;
            }
            if (t_row->token_class == kZVTokenClassFunction && t_row->id == kZVFunctionWithin)
            {
                m_form = kZVIsFormWithin;
                return kZVParseStatusNormal;
            }
        }
        const ZVTokenEntry *t_word = nullptr;
        // The same token is looked up in a second table. Its rows are used in three groups: id 0
        // for the articles, id 1 for "among", and ids from 2 up for type names.
        if (x_point.Lookup(kZVTokenTableTypeNames, t_word) == kZVParseStatusNormal)
        {
            if (t_word->id == 1)
                return ParseAmong(x_point);
            if (t_word->id == 0)
            {
                // "a" or "an" and a type name.
                if (x_point.Next(t_type) != kZVParseStatusNormal)
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorIsNoToken, x_point);
                    return kZVParseStatusError;
                }
                const ZVTokenEntry *t_name = nullptr;
                // After the article there is no way back: a word that is no type name is an error,
                // not a plain "is" with "a" as its operand. The id test also refuses a second
                // article or "among" in this place.
                if (t_type != kZVTokenTypeIdentifier ||
                    x_point.Lookup(kZVTokenTableTypeNames, t_name) != kZVParseStatusNormal || t_name->id < 2)
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorIsType, x_point);
                    return kZVParseStatusError;
                }
                // The name with id 10 is accepted only together with a following "string".
                if (t_name->id == 10 && !SkipWord(x_point, "string"))
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorIsType, x_point);
                    return kZVParseStatusError;
                }
                m_form = kZVIsFormType;
                m_type = t_name->id;
                return kZVParseStatusBreak;
            }
        }
    }
    // The token belongs to the right operand. In "x is 5" the 5 is read, matches no form and is
    // given back, and the node keeps the plain form.
    x_point.Backup();
    return kZVParseStatusNormal;
}

void ZVIsOperator::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    switch (m_form)
    {
    case kZVIsFormPlain:
        // Negation is done by choosing the opposite operator, so the result needs no change
        // afterwards.
        g_zv_operator_services->comparison(x_context, m_not ? kZVOperatorNotEqual : kZVOperatorEqual, m_left, m_right, r_value);
        return;
    case kZVIsFormType:
        // The forms that Parse ends with break have a single operand, and it is read from m_right,
        // not m_left; the tested value has to be linked on that side.
        g_zv_operator_services->is_a(x_context, m_type, m_not, m_right, r_value);
        return;
    case kZVIsFormStrictly:
        g_zv_operator_services->is_strictly(x_context, m_type, m_not, m_right, r_value);
        return;
    case kZVIsFormClipboardKeys:
        g_zv_operator_services->is_among_clipboard_keys(x_context, m_chunk, m_not, m_right, r_value);
        return;
    case kZVIsFormWithin:
        g_zv_operator_services->is_within(x_context, m_not, m_left, m_right, r_value);
        return;
    case kZVIsFormAmong:
        g_zv_operator_services->is_among(x_context, m_chunk, m_not, m_left, m_right, r_value);
        return;
    case kZVIsFormIn:
        // Asks "contains" with the sides exchanged: "b" is in "abc" tests whether "abc" contains
        // "b". The operands are still passed as written, and the true flag marks the exchange.
        g_zv_operator_services->text_test(x_context, kZVOperatorContains, true, m_left, m_right, r_value);
        // The shared test takes no negation flag, so the answer is turned round here, and only
        // when there is no error and the value really is a boolean.
        if (m_not && !x_context.HasError() && r_value.type == kZVExecValueTypeBool)
            r_value.bool_value = !r_value.bool_value;
        return;
    }
}

const char *ZVIsOperator::GetFormText() const
{
    // The second index is the ZVIsForm value, so a new or moved form needs the same change in both
    // rows and in the size of 7.
    static const char *const kForms[2][7] = {
        {"", " in", " within", " among", " strictly", " a", " among the keys of"},
        {" not", " not in", " not within", " not among", " not strictly", " not a", " not among the keys of"},
    };
    return kForms[m_not ? 1 : 0][m_form];
}

ZVParseStatus ZVThereOperator::Parse(ZVScriptPoint &x_point, bool)
{
    InitPosition(x_point);
    // "there" alone is no operator; the "is" after it is consumed here as part of the keyword.
    if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassBinaryOperator, kZVOperatorIs) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorThereNoIs, x_point);
        return kZVParseStatusError;
    }
    // "not", or "no" in place of "not a".
    if (SkipWord(x_point, "not"))
        m_not = true;
    // The flag is set, not toggled, so "not" followed by "no" still negates once. With neither
    // "no" nor an article the point stays where it was.
    if (SkipWord(x_point, "no"))
        m_not = true;
    else if (!SkipWord(x_point, "a"))
        SkipWord(x_point, "an");

    // Looks ahead on a copy, so that having nothing left is reported while x_point still stands at
    // the operand.
    ZVScriptPoint t_peek(x_point);
    ZVTokenType t_type;
    if (t_peek.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorThereNothing, x_point);
        return kZVParseStatusError;
    }
    ZVExpression *t_operand = nullptr;
    const ZVTokenEntry *t_noun = SkipTableWord(x_point, kZVTokenTableCreateTargets);
    if (t_noun != nullptr)
    {
        // A noun is followed by an expression that gives its name; without a noun m_noun stays 0
        // and the operand is parsed as an object reference.
        m_noun = t_noun->id;
        if (ZVScriptPointParseExpression(x_point, true, false, t_operand) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorThereOperand, x_point);
            return kZVParseStatusError;
        }
    }
    else
    {
        t_operand = ZVNewChunk(false);
        if (t_operand == nullptr || t_operand->Parse(x_point, false) != kZVParseStatusNormal)
        {
            // Also reached when the allocation failed; deleting null does nothing, so one branch
            // serves both cases.
            delete t_operand;
            g_parse_errors.AddAtPoint(kZVParseErrorThereNothing, x_point);
            return kZVParseStatusError;
        }
    }
    // Linked only after the operand has parsed completely, so a failed parse leaves m_right as it
    // was.
    t_operand->SetParent(this);
    m_right = t_operand;
    return kZVParseStatusBreak;
}

void ZVThereOperator::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    g_zv_operator_services->there_is(x_context, m_noun, m_not, m_right, r_value);
}

const char *ZVThereOperator::GetFormText() const
{
    return m_not ? " not" : "";
}

void ZVCommaOperator::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVStringRef t_left = nullptr;
    // On success this method has a string to release; the paths below must each release what has
    // been obtained so far.
    if (!x_context.EvalExprAsString(m_left, kZVExecErrorCommaLeft, t_left))
        return;
    ZVStringRef t_right = nullptr;
    if (!x_context.EvalExprAsString(m_right, kZVExecErrorCommaRight, t_right))
    {
        ZVValueRelease(t_left);
        return;
    }
    ZVStringRef t_joined = nullptr;
    // Texts "1" and "2" become "1,2". When the left side is itself a comma node, its text is
    // already joined, so 1,2,3 becomes "1,2,3".
    bool t_ok = ZVStringFormat(t_joined, "%@,%@", t_left, t_right);
    // Both inputs are released before the result is looked at, so the failing and the succeeding
    // path need no release of their own.
    ZVValueRelease(t_left);
    ZVValueRelease(t_right);
    if (!t_ok)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (x_context.HasError())
    {
        ZVValueRelease(t_joined);
        return;
    }
    // The joined string passes to r_value and is not released here; whoever takes the value has it
    // from now on.
    r_value.stringref_value = t_joined;
    r_value.type = kZVExecValueTypeStringRef;
}

bool ZVCommaOperator::Describe(ZVStringRef x_text) const
{
    // Has its own version because the comma has no id and no row in the operator table to take a
    // symbol from.
    if (!ZVStringAppendFormat(x_text, "("))
        return false;
    if (m_left != nullptr && !m_left->Describe(x_text))
        return false;
    if (!ZVStringAppendFormat(x_text, ","))
        return false;
    if (m_right != nullptr && !m_right->Describe(x_text))
        return false;
    return ZVStringAppendFormat(x_text, ")");
}

ZVExpression *ZVNewOperator(uint32_t p_operator)
{
    // "is" and "there is" need their own classes for their extra words. Every allocation here is
    // nothrow, so the result may be null and has to be tested.
    switch (p_operator)
    {
    case kZVOperatorIs:
        return new (std::nothrow) ZVIsOperator();
    case kZVOperatorThere:
        return new (std::nothrow) ZVThereOperator();
    default:
        break;
    }
    // Id 0 and ids above 29 give a plain expression node, so the ZVOperator made below always has
    // a row in the table.
    if (p_operator == kZVOperatorNone || p_operator > kZVOperatorCount)
        return new (std::nothrow) ZVExpression();
    return new (std::nothrow) ZVOperator(p_operator);
}

namespace
{

// No operator bodies: every operator fails with an error that names what is missing.
template <typename... Operands> void Unavailable(ZVExecContext &x_context, Operands...)
{
    // One template fits all the signatures by naming the parameter types explicitly. r_value is
    // left untouched, so the raised error is the only outcome.
    ZVFunctionBodyUnavailable(x_context, "operator evaluation");
}

// Filled by position, so the order must follow the fields of ZVOperatorServices. Several fields
// share one signature, such as arithmetic, comparison, logical and bits, so the compiler would not
// notice two of them exchanged. A field added at the end without an entry here would be null.
constexpr ZVOperatorServices kOperatorDefaults = {
    Unavailable<uint32_t, ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<bool, ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, bool, ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, bool, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, bool, ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, bool, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, bool, ZVExpression *, ZVExecValue &>,
    Unavailable<bool, ZVExpression *, ZVExpression *, ZVExecValue &>,
    Unavailable<uint32_t, bool, ZVExpression *, ZVExecValue &>,
    Unavailable<ZVExpression *, ZVJoinTextSink, void *, ZVExecValue &, bool &>,
};

} // namespace

// constinit makes the compiler insist on initialization before any dynamic one, so the default
// table is in place even for code that runs in static constructors.
constinit ZVSeam<ZVOperatorServices> g_zv_operator_services("operators", kOperatorDefaults);
