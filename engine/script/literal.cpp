/*
 * Implements the expression node for a constant, which keeps one reference to its value and hands
 * it out in the form the evaluator asks for. Eval gives a retained value, while PeekText lends the
 * text without retaining it. The number and the sole letter are worked out on first request and
 * then cached in the node.
 */
#include "engine/script/literal.h"

#include <new>

#include "engine/script/exec_context.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

ZVLiteral::ZVLiteral(ZVValueRef p_value)
    : m_value(ZVValueRetain(p_value)), m_is_null(ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNull)
{
}

ZVLiteral::~ZVLiteral()
{
    ZVValueRelease(m_value);
}

// The value came with the constructor, so no token is read and only the position is recorded.
ZVParseStatus ZVLiteral::Parse(ZVScriptPoint &x_point, bool)
{
    InitPosition(x_point);
    return kZVParseStatusNormal;
}

// The caller receives its own reference and must release it.
void ZVLiteral::Eval(ZVExecContext &, ZVExecValue &r_value)
{
    r_value.storage_bits = 0;
    r_value.valueref_value = m_is_null ? nullptr : ZVValueRetain(m_value);
    r_value.type = kZVExecValueTypeValueRef;
}

// The text is borrowed: it stays valid only as long as this node does.
ZVValueRef ZVLiteral::PeekText(ZVExecContext &)
{
    if (m_is_null || m_value == nullptr)
        return nullptr;
    ZVValueTypeCode t_code = ZVValueGetTypeCode(m_value);
    return t_code == kZVValueTypeCodeString || t_code == kZVValueTypeCodeName ? m_value : nullptr;
}

void ZVLiteral::FindSoleLetter()
{
    // Set before the checks, so a miss is remembered too and the search runs once.
    m_letter_state = 2;
    // The text PeekText gives.
    ZVStringRef t_string = nullptr;
    if (!m_is_null && m_value != nullptr)
    {
        ZVValueTypeCode t_code = ZVValueGetTypeCode(m_value);
        if (t_code == kZVValueTypeCodeName)
            t_string = ZVNameGetString(ZVNameRef(m_value));
        else if (t_code == kZVValueTypeCodeString)
            t_string = ZVStringRef(m_value);
    }
    unichar_t t_unit;
    bool t_has_number;
    double t_number;
    // "x" passes and gives state 1; "ab" and "5" stay at state 2.
    if (t_string != nullptr && ZVStringGetSoleUnit(t_string, t_unit, t_has_number, t_number) && !t_has_number &&
        ((t_unit >= 'a' && t_unit <= 'z') || (t_unit >= 'A' && t_unit <= 'Z')))
    {
        m_letter = t_unit;
        m_letter_state = 1;
    }
}

bool ZVLiteral::EvalReadyReal(ZVExecContext &, double &r_real)
{
    // A text's number may be cached after the parse (by its first conversion): asked again until then.
    if (!m_real_ready)
        m_real_ready = ZVExecValueFetchReadyReal(m_value, m_real);
    r_real = m_real;
    return m_real_ready;
}

bool ZVLiteral::Describe(ZVStringRef x_text) const
{
    switch (ZVValueGetTypeCode(m_value))
    {
    case kZVValueTypeCodeName:
        return ZVStringAppendFormat(x_text, "%@", ZVNameGetString(ZVNameRef(m_value)));
    case kZVValueTypeCodeString:
        return ZVStringAppendFormat(x_text, "%@", ZVStringRef(m_value));
    default:
    {
        ZVStringRef t_description = nullptr;
        // The description is a new reference, released once its text has been appended.
        if (!ZVValueCopyDescription(m_value, t_description))
            return false;
        bool t_ok = ZVStringAppendFormat(x_text, "%@", t_description);
        ZVValueRelease(t_description);
        return t_ok;
    }
    }
}

ZVExpression *ZVLiteralCreate(ZVValueRef p_value)
{
    return new (std::nothrow) ZVLiteral(p_value);
}
