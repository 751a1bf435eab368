/*
 * Parses and runs the statement that gives a property a value. Parse reads an optional "the", the
 * property, the word "to" and the value expression, with a separate error for each part that
 * fails. Exec evaluates the value, clears the result and hands property and value to
 * ZVEngineExecSet. Both nodes belong to the statement and are freed with it.
 */
#include "engine/commands/set_statement.h"

#include "engine/exec/exec_put.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/property_ref.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"

namespace
{
constexpr uint16_t kZVParseErrorSetValue = 372;
constexpr uint16_t kZVParseErrorSetProperty = 373;
constexpr uint16_t kZVParseErrorSetLexical = 374;
constexpr uint16_t kZVParseErrorSetNoTo = 375;
constexpr uint32_t kZVExecErrorSetValue = 534;
} // namespace

ZVSet::~ZVSet()
{
    delete m_property;
    delete m_value;
}

ZVParseStatus ZVSet::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    ZVParseStatus t_status = x_point.Next(t_type);
    if (t_status == kZVParseStatusError)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSetLexical, x_point);
        return kZVParseStatusError;
    }
    // The token was read only to catch a lexical error, so it is handed back for the property
    // parser.
    if (t_status == kZVParseStatusNormal)
        x_point.Backup();
    bool t_the = x_point.Skip(kZVTokenTableFactors, kZVTokenClassThe, 0) == kZVParseStatusNormal;

    m_property = ZVNewProperty();
    if (m_property == nullptr || m_property->Parse(x_point, t_the) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSetProperty, x_point);
        return kZVParseStatusError;
    }
    if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassTo, 0) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSetNoTo, x_point);
        return kZVParseStatusError;
    }
    if (ZVScriptPointParseExpression(x_point, false, true, m_value) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSetValue, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVSet::Exec(ZVExecContext &x_context)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    if (!x_context.EvalExprAsExecValue(m_value, kZVExecErrorSetValue, t_value))
        return;
    // Clearing waits until the value is evaluated, so an expression that reads the result still
    // sees the old one.
    x_context.ClearResult();
    // The cast relies on Parse filling m_property only from ZVNewProperty.
    ZVEngineExecSet(x_context, static_cast<ZVProperty *>(m_property), t_value);
    ZVExecValueRelease(t_value);
}
