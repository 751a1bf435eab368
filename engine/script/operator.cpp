#include "engine/script/operator.h"

#include <cstdio>
#include <new>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// Execution errors of the comma's two sides.
constexpr uint32_t kZVExecErrorCommaLeft = 118;
constexpr uint32_t kZVExecErrorCommaRight = 119;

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
    return kZVParseStatusNormal;
}

void ZVOperator::MakeSign()
{
    m_sign = true;
    m_rank = kZVRankSign;
}

void ZVOperator::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    // A group's value is its content's.
    if (m_id == kZVOperatorGrouping && m_right != nullptr)
    {
        m_right->Eval(x_context, r_value);
        return;
    }
    // Combining the operands belongs to the operator classes that replace these nodes.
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
