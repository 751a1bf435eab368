#include "engine/commands/network_statements.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_network.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function.h"
#include "engine/script/script_point.h"
#include "foundation/name.h"

namespace
{

constexpr uint16_t kZVParseErrorAccept = 4;
constexpr uint16_t kZVParseErrorAcceptVerification = 259;
constexpr uint32_t kZVExecErrorAccept = 4;

bool ParseExpression(ZVScriptPoint &x_point, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(x_point, true, false, r_expression) == kZVParseStatusNormal;
}

} // namespace

ZVAccept::~ZVAccept()
{
    delete m_port;
    delete m_message;
}

ZVParseStatus ZVAccept::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandTakeWord(x_point, "secure"))
        m_secure = true;
    else if (ZVCommandTakeWord(x_point, "datagram"))
        m_datagram = true;
    if (!ZVCommandTakeWord(x_point, "connections") || !ZVCommandTakeWord(x_point, "on") ||
        !ZVCommandTakeWord(x_point, "port") || !ParseExpression(x_point, m_port) ||
        !ZVCommandTakeWord(x_point, "with") || !ZVCommandTakeWord(x_point, "message") ||
        !ParseExpression(x_point, m_message))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorAccept, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (!ZVCommandTakeWord(x_point, "verification"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorAcceptVerification, x_point);
            return kZVParseStatusError;
        }
        m_verify = true;
    }
    else if (ZVCommandTakeWord(x_point, "without") && ZVCommandTakeWord(x_point, "verification"))
        m_verify = false;
    return kZVParseStatusNormal;
}

void ZVAccept::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    uint32_t t_port;
    ZVAutoRelease<ZVNameRef> t_message;
    if (!x_context.EvalExprAsUInt(m_port, kZVExecErrorAccept, t_port))
        return;
    if (t_port > 65535)
    {
        x_context.Throw(kZVExecErrorAccept);
        return;
    }
    if (!x_context.EvalExprAsName(m_message, kZVExecErrorAccept, t_message.Out()))
        return;
    if (m_secure)
    {
        // A secure listener would hand out plain connections unless a server certificate were configured,
        // and this host has no setting for one: the listener is refused rather than run in plain text.
        x_context.ClearResult();
        x_context.SetItToEmpty();
        x_context.SetResultNativeString("can't accept secure connections: no server certificate is configured");
        return;
    }
    if (m_datagram)
    {
        ZVFunctionBodyUnavailable(x_context, "ZVNetworkExecAcceptDatagramConnectionsOnPort");
        return;
    }
    ZVNetworkExecAcceptConnectionsOnPort(x_context, uint16_t(t_port), t_message.Get());
}
