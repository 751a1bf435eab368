#include "engine/script/operator.h"

#include <cstdio>
#include <new>

#include "engine/exec/exec_operators.h"
#include "engine/objects/chunk_type.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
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

struct OperatorRow
{
    uint8_t rank;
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
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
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
    if (t_type == kZVTokenTypeIdentifier && x_point.Lookup(p_table, t_row) == kZVParseStatusNormal)
        return t_row;
    x_point.Backup();
    return nullptr;
}

} // namespace

uint32_t ZVOperatorGetRank(uint32_t p_id)
{
    return p_id <= kZVOperatorCount ? kOperatorRows[p_id].rank : kZVRankOperand;
}

bool ZVOperatorIsUnary(uint32_t p_id)
{
    return p_id <= kZVOperatorCount && kOperatorRows[p_id].unary;
}

const char *ZVOperatorGetSymbol(uint32_t p_id)
{
    return p_id <= kZVOperatorCount ? kOperatorRows[p_id].symbol : "";
}

ZVOperator::ZVOperator(uint32_t p_id) : m_id(p_id)
{
    m_rank = ZVOperatorGetRank(p_id);
}

ZVParseStatus ZVOperator::Parse(ZVScriptPoint &x_point, bool)
{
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
    m_sign = true;
    m_rank = kZVRankSign;
}

void ZVOperator::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    switch (m_id)
    {
    case kZVOperatorGrouping:
        // A group's value is its content's, kind and all.
        if (m_right == nullptr)
        {
            x_context.Throw(kZVExecErrorGrouping);
            return;
        }
        m_right->Eval(x_context, r_value);
        if (x_context.HasError())
            x_context.Throw(kZVExecErrorGrouping);
        return;
    case kZVOperatorTimes:
    case kZVOperatorOver:
    case kZVOperatorDiv:
    case kZVOperatorMod:
    case kZVOperatorPlus:
    case kZVOperatorMinus:
    case kZVOperatorWrap:
        ZVOperatorEvalArithmetic(x_context, m_id, m_sign ? nullptr : m_left, m_right, r_value);
        return;
    case kZVOperatorPower:
        ZVOperatorEvalPower(x_context, m_left, m_right, r_value);
        return;
    case kZVOperatorConcat:
    case kZVOperatorConcatSpace:
        ZVOperatorEvalConcat(x_context, m_id == kZVOperatorConcatSpace, m_left, m_right, r_value);
        return;
    case kZVOperatorLessThan:
    case kZVOperatorLessThanEqual:
    case kZVOperatorGreaterThanEqual:
    case kZVOperatorGreaterThan:
    case kZVOperatorEqual:
    case kZVOperatorNotEqual:
        ZVOperatorEvalComparison(x_context, m_id, m_left, m_right, r_value);
        return;
    case kZVOperatorAnd:
    case kZVOperatorOr:
    case kZVOperatorNot:
        ZVOperatorEvalLogical(x_context, m_id, m_left, m_right, r_value);
        return;
    case kZVOperatorContains:
    case kZVOperatorBeginsWith:
    case kZVOperatorEndsWith:
        ZVOperatorEvalTextTest(x_context, m_id, false, m_left, m_right, r_value);
        return;
    case kZVOperatorBitAnd:
    case kZVOperatorBitOr:
    case kZVOperatorBitXor:
    case kZVOperatorBitNot:
        ZVOperatorEvalBits(x_context, m_id, m_left, m_right, r_value);
        return;
    default:
        break;
    }
    // "there is" needs the file and object lookups, which are not built yet.
    fprintf(stderr, "ERROR: eval method for expression not implemented properly\n");
    x_context.SetStatus(kZVExecStatusError);
}

bool ZVOperator::Describe(ZVStringRef x_text) const
{
    if (m_id == kZVOperatorGrouping)
        return m_right == nullptr || m_right->Describe(x_text);

    const char *t_symbol = ZVOperatorGetSymbol(m_id);
    const char *t_form = GetFormText();
    bool t_word = t_symbol[0] >= 'a' && t_symbol[0] <= 'z';
    if (!ZVStringAppendFormat(x_text, "("))
        return false;
    if (m_left != nullptr && !m_left->Describe(x_text))
        return false;
    if (!ZVStringAppendFormat(x_text, "%s%s%s%s", t_word && m_left != nullptr ? " " : "", t_symbol,
                              t_form != nullptr ? t_form : "", t_word && m_right != nullptr ? " " : ""))
        return false;
    if (m_right != nullptr && !m_right->Describe(x_text))
        return false;
    return ZVStringAppendFormat(x_text, ")");
}

ZVParseStatus ZVIsOperator::Parse(ZVScriptPoint &x_point, bool)
{
    InitPosition(x_point);
    if (SkipWord(x_point, "not"))
        m_not = true;

    if (SkipWord(x_point, "in"))
        m_form = kZVIsFormIn;
    else if (SkipWord(x_point, "within"))
        m_form = kZVIsFormWithin;
    else if (SkipWord(x_point, "among"))
    {
        // is among the items of x: the chunk kind is part of the operator; the container follows.
        m_form = kZVIsFormAmong;
        SkipWord(x_point, "the");
        const ZVTokenEntry *t_row = SkipTableWord(x_point, kZVTokenTableFactors);
        if (t_row != nullptr && (t_row->token_class == kZVTokenClassPluralChunk ||
                                 t_row->token_class == kZVTokenClassChunk))
        {
            m_chunk = t_row->id;
            x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0);
        }
        else if (t_row != nullptr && t_row->token_class == kZVTokenClassFunction && t_row->id == kZVFunctionKeys)
        {
            m_chunk = kZVAmongKeys;
            x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0);
        }
        else if (t_row != nullptr)
            x_point.Backup();
    }
    else
    {
        bool t_strictly = SkipWord(x_point, "strictly");
        // "a" and "an" are ordinary words unless a type name follows them.
        ZVScriptPoint t_saved(x_point);
        bool t_article = SkipWord(x_point, "a") || SkipWord(x_point, "an");
        const ZVTokenEntry *t_type = SkipTableWord(x_point, kZVTokenTableTypeNames);
        if (t_type != nullptr && (t_article || t_strictly))
        {
            m_form = t_strictly ? kZVIsFormStrictly : kZVIsFormType;
            m_type = t_type->id;
            return kZVParseStatusBreak;
        }
        x_point.Assign(t_saved);
        if (t_strictly)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorNotAFactor, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

void ZVIsOperator::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    switch (m_form)
    {
    case kZVIsFormPlain:
        ZVOperatorEvalComparison(x_context, m_not ? kZVOperatorNotEqual : kZVOperatorEqual, m_left, m_right, r_value);
        return;
    case kZVIsFormType:
        ZVOperatorEvalIsA(x_context, m_type, m_not, m_right, r_value);
        return;
    case kZVIsFormAmong:
        if (m_chunk == kZVAmongKeys || m_chunk == kZVChunkTypeLine || m_chunk == kZVChunkTypeItem)
        {
            ZVOperatorEvalIsAmong(x_context, m_chunk, m_not, m_left, m_right, r_value);
            return;
        }
        // Among the characters is the same test as "is in".
        if (m_chunk != kZVChunkTypeCharacter)
            break;
        [[fallthrough]];
    case kZVIsFormIn:
        ZVOperatorEvalTextTest(x_context, kZVOperatorContains, true, m_left, m_right, r_value);
        if (m_not && !x_context.HasError() && r_value.type == kZVExecValueTypeBool)
            r_value.bool_value = !r_value.bool_value;
        return;
    default:
        break;
    }
    // Within, strictly and among other chunks need bodies that are not built yet.
    fprintf(stderr, "ERROR: eval method for expression not implemented properly\n");
    x_context.SetStatus(kZVExecStatusError);
}

const char *ZVIsOperator::GetFormText() const
{
    static const char *const kForms[2][6] = {
        {"", " in", " within", " among", " strictly", " a"},
        {" not", " not in", " not within", " not among", " not strictly", " not a"},
    };
    return kForms[m_not ? 1 : 0][m_form];
}

ZVParseStatus ZVThereOperator::Parse(ZVScriptPoint &x_point, bool)
{
    InitPosition(x_point);
    if (!SkipWord(x_point, "is"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNotAFactor, x_point);
        return kZVParseStatusError;
    }
    if (SkipWord(x_point, "not"))
        m_not = true;
    if (SkipWord(x_point, "no"))
        m_not = true;
    else if (!SkipWord(x_point, "a"))
        SkipWord(x_point, "an");

    ZVExpression *t_operand = nullptr;
    const ZVTokenEntry *t_noun = SkipTableWord(x_point, kZVTokenTableCreateTargets);
    if (t_noun != nullptr)
    {
        m_noun = t_noun->id;
        if (ZVScriptPointParseExpression(x_point, true, false, t_operand) != kZVParseStatusNormal)
            return kZVParseStatusError;
    }
    else
    {
        t_operand = ZVNewChunk(false);
        if (t_operand == nullptr || t_operand->Parse(x_point, false) != kZVParseStatusNormal)
        {
            delete t_operand;
            g_parse_errors.AddAtPoint(kZVParseErrorChunk, x_point);
            return kZVParseStatusError;
        }
    }
    t_operand->SetParent(this);
    m_right = t_operand;
    return kZVParseStatusBreak;
}

const char *ZVThereOperator::GetFormText() const
{
    return m_not ? " not" : "";
}

void ZVCommaOperator::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVStringRef t_left = nullptr;
    if (!x_context.EvalExprAsString(m_left, kZVExecErrorCommaLeft, t_left))
        return;
    ZVStringRef t_right = nullptr;
    if (!x_context.EvalExprAsString(m_right, kZVExecErrorCommaRight, t_right))
    {
        ZVValueRelease(t_left);
        return;
    }
    ZVStringRef t_joined = nullptr;
    bool t_ok = ZVStringFormat(t_joined, "%@,%@", t_left, t_right);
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
    r_value.stringref_value = t_joined;
    r_value.type = kZVExecValueTypeStringRef;
}

bool ZVCommaOperator::Describe(ZVStringRef x_text) const
{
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
