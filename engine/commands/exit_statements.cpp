/*
 * Turns exit, next repeat, pass and break into requests to the control-structure services. Parsing
 * decides the kind of leaving: ZVExit stores a status in m_target and ZVPass a flag in m_to_top,
 * and Exec hands over that choice without evaluating anything. ZVExit and ZVNextRepeat read their
 * words through the same exit-target table. ZVExit and ZVPass also compare a word with the name of
 * the handler being parsed, which ties them to the handler held by the script point.
 */
#include "engine/commands/exit_statements.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/control_structures.h"
#include "engine/script/error_list.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_point.h"
#include "foundation/name.h"

namespace
{

// The ids of the exit-target table.
constexpr uint32_t kExitTargetTop = 1;
constexpr uint32_t kExitTargetRepeat = 2;
constexpr uint32_t kExitTargetSwitch = 3;
constexpr uint32_t kExitTargetTo = 4;

// The current token names the handler being parsed.
bool TokenIsHandlerName(ZVScriptPoint &x_point)
{
    // Outside a handler, or in one that has no name yet, the answer is false. The comparison
    // ignores case.
    ZVScriptHandler *t_handler = x_point.GetHandler();
    return t_handler != nullptr && t_handler->GetName() != nullptr &&
           ZVNameIsEqualToCaseless(x_point.GetToken(), t_handler->GetName());
}

} // namespace

ZVParseStatus ZVExit::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorExitTarget);
    const ZVTokenEntry *t_row = nullptr;
    // The table is tried before the handler's name, so "exit repeat" leaves the loop even inside a
    // handler called "repeat".
    if (x_point.Lookup(kZVTokenTableExitTargets, t_row) == kZVParseStatusNormal)
    {
        switch (t_row->id)
        {
        case kExitTargetRepeat:
            m_target = kZVExecStatusExitRepeat;
            return kZVParseStatusNormal;
        case kExitTargetSwitch:
            m_target = kZVExecStatusExitSwitch;
            return kZVParseStatusNormal;
        case kExitTargetTop:
            m_target = kZVExecStatusExitAllHandlers;
            return kZVParseStatusNormal;
        case kExitTargetTo:
            if (x_point.Next(t_type) != kZVParseStatusNormal)
                return ZVCommandFail(x_point, kZVParseErrorExitToNothing);
            // After "to" only the row for the top is accepted: "exit to repeat" fails although
            // "repeat" is in the table. The lookup overwrites t_row, which is no longer needed for
            // the first word.
            if (x_point.Lookup(kZVTokenTableExitTargets, t_row) != kZVParseStatusNormal || t_row->id != kExitTargetTop)
                return ZVCommandFail(x_point, kZVParseErrorExitTarget);
            m_target = kZVExecStatusExitAllHandlers;
            return kZVParseStatusNormal;
        // A row with another id is not a target by itself; its word may still be the handler's
        // name, which is tested below.
        default:
            break;
        }
    }
    if (!TokenIsHandlerName(x_point))
        return ZVCommandFail(x_point, kZVParseErrorExitTarget);
    m_target = kZVExecStatusExitHandler;
    return kZVParseStatusNormal;
}

void ZVExit::Exec(ZVExecContext &x_context)
{
    ZVEngineExecExit(x_context, m_target);
}

ZVParseStatus ZVNextRepeat::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorNextNothing);
    const ZVTokenEntry *t_row = nullptr;
    // The row is read only after a successful lookup. The table also holds the switch and top
    // targets, so the id must be checked: "next switch" is refused.
    if (x_point.Lookup(kZVTokenTableExitTargets, t_row) != kZVParseStatusNormal || t_row->id != kExitTargetRepeat)
        return ZVCommandFail(x_point, kZVParseErrorNextNotRepeat);
    return kZVParseStatusNormal;
}

void ZVNextRepeat::Exec(ZVExecContext &x_context)
{
    ZVEngineExecNextRepeat(x_context);
}

ZVParseStatus ZVPass::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    // The name must be that of the enclosing handler. Passing this test also proves that the point
    // has a handler, which the next check uses without a null test.
    if (x_point.Next(t_type) != kZVParseStatusNormal || !TokenIsHandlerName(x_point))
        return ZVCommandFail(x_point, kZVParseErrorPassName);
    // A private handler is reached by calls only, so there is nothing to pass the message on to.
    if (x_point.GetHandler()->IsPrivate())
        return ZVCommandFail(x_point, kZVParseErrorPassInPrivate);
    // The name alone makes a complete statement, with m_to_top left false.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    if (t_type != kZVTokenTypeIdentifier || !x_point.TokenIs("to"))
    {
        // A word other than "to" belongs to whatever reads the line next, so it is put back.
        x_point.Backup();
        return kZVParseStatusNormal;
    }
    // The word after "to" is not examined.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorPassName);
    m_to_top = true;
    return kZVParseStatusNormal;
}

void ZVPass::Exec(ZVExecContext &x_context)
{
    if (m_to_top)
        ZVEngineExecPassToTop(x_context);
    else
        ZVEngineExecPass(x_context);
}

void ZVBreak::Exec(ZVExecContext &x_context)
{
    ZVEngineExecBreak(x_context);
}
