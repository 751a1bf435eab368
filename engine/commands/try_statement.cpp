/*
 * Parses a try block into three separate statement lists and passes them to the engine, and does
 * the same for the single expression of a throw. While a try is being parsed, one pointer names
 * the list that takes new lines and another its last statement; both must move together whenever
 * catch or finally opens a part. The catching and raising itself is left to the engine calls in
 * the two Exec methods.
 */
#include "engine/commands/try_statement.h"

#include "engine/commands/block_parse.h"
#include "engine/commands/command_parsing.h"
#include "engine/exec/control_structures.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/token_ids.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/name.h"

namespace
{

const ZVBlockParseErrors kTryErrors = {
    kZVParseErrorTryStatement, kZVParseErrorTryLexical, kZVParseErrorTryNotStatement, kZVParseErrorTryEnd, 0,
};

} // namespace

ZVTry::~ZVTry()
{
    ZVStatementListDelete(m_try);
    ZVStatementListDelete(m_catch);
    ZVStatementListDelete(m_finally);
    delete m_catch_variable;
}

// Reads the name after catch. A variable that is already set means a second catch, which is
// refused here, so a try has at most one.
ZVParseStatus ZVTry::ParseCatchVariable(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    if (m_catch_variable != nullptr || x_point.Next(t_type) != kZVParseStatusNormal ||
        t_type != kZVTokenTypeIdentifier)
        return ZVCommandFail(x_point, kZVParseErrorCatchVariable);
    const ZVTokenEntry *t_row = nullptr;
    // A name that is already a factor or a constant can't serve as the variable, so for these two
    // lookups success is the failing case.
    if (x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorCatchVariable);
    ZVExpression *t_constant = nullptr;
    if (x_point.LookupConstant(t_constant) == kZVParseStatusNormal)
    {
        // LookupConstant hands over an expression although only its existence matters, so it is
        // deleted here.
        delete t_constant;
        return ZVCommandFail(x_point, kZVParseErrorCatchVariable);
    }
    if (x_point.FindOrCreateVariable(x_point.GetToken(), kZVEmptyName, m_catch_variable) != kZVParseStatusNormal ||
        m_catch_variable == nullptr)
    {
        // The destructor deletes this pointer, so it must not keep whatever the failed call left
        // in it.
        m_catch_variable = nullptr;
        return ZVCommandFail(x_point, kZVParseErrorCatchVariable);
    }
    return kZVParseStatusNormal;
}

ZVParseStatus ZVTry::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    // The word try stands alone on its line; a further token is an error.
    if (x_point.Next(t_type) == kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorTryEnd);

    // Lines go to the part that the last "catch" or "finally" opened.
    ZVStatement **t_part = &m_try;
    ZVStatement *t_tail = nullptr;
    for (;;)
    {
        const ZVTokenEntry *t_end = nullptr;
        ZVParseStatus t_status = ZVParseBlockLines(x_point, *t_part, t_tail, t_end, kTryErrors);
        if (t_status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (t_status != kZVParseStatusNormal)
            return kZVParseStatusError;
        switch (t_end->token_class)
        {
        case kZVTokenClassCatch:
            if (ParseCatchVariable(x_point) != kZVParseStatusNormal)
                return kZVParseStatusError;
            t_part = &m_catch;
            break;
        case kZVTokenClassFinally:
            t_part = &m_finally;
            break;
        case kZVTokenClassEnd:
        {
            const ZVTokenEntry *t_row = nullptr;
            if (x_point.Next(t_type) != kZVParseStatusNormal ||
                x_point.Lookup(kZVTokenTableCommands, t_row) != kZVParseStatusNormal ||
                t_row->token_class != kZVTokenClassCommand || t_row->id != uint32_t(kZVCommandIdTry))
                return ZVCommandFail(x_point, kZVParseErrorTryEnd);
            return kZVParseStatusNormal;
        }
        default:
            return ZVCommandFail(x_point, kZVParseErrorTryStatement);
        }
        // A part named twice goes on where it left off.
        t_tail = *t_part;
        // Only finally can come up twice, as a second catch has failed by now. A part that is
        // still empty leaves t_tail null, the same state in which the first part began.
        while (t_tail != nullptr && t_tail->GetNext() != nullptr)
            t_tail = t_tail->GetNext();
    }
}

void ZVTry::Exec(ZVExecContext &x_context)
{
    ZVEngineExecTry(x_context, m_try, m_catch, m_catch_variable, m_finally, m_line, m_column);
}

ZVThrow::~ZVThrow()
{
    delete m_value;
}

ZVParseStatus ZVThrow::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVScriptPointParseExpression(x_point, false, true, m_value) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorThrowValue);
    return kZVParseStatusNormal;
}

void ZVThrow::Exec(ZVExecContext &x_context)
{
    ZVEngineExecThrow(x_context, m_value);
}
