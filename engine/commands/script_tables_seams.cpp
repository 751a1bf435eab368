/*
 * Fills the service tables through which the script core calls the exec layer and installs them in
 * their globals. Most entries point straight at exec functions; handler calls go through
 * CallHandler, which first tries a compiled call and otherwise falls back to CallThroughPath. That
 * fallback binds the parameters, consults the call site for a remembered handler and dispatches
 * along the message path.
 */
#include "engine/commands/script_tables_seams.h"

#include "engine/commands/statement_factory.h"
#include "engine/exec/call_site.h"
#include "engine/exec/compiled_handler.h"
#include "engine/exec/dispatch_binding.h"
#include "engine/exec/exec_messaging.h"
#include "engine/exec/exec_operators.h"
#include "engine/exec/exec_urls.h"
#include "engine/exec/functions/function_table.h"
#include "engine/exec/global_property_table.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_dispatch.h"
#include "engine/script/message_path.h"
#include "engine/script/operator_services.h"
#include "engine/script/script_tables.h"

namespace
{

// The entries are matched to the struct's members by position, so their order must follow its
// declaration.
constexpr ZVScriptTablesServices kScriptTables = {
    ZVStatementFactoryCreate,
    ZVFunctionTableCreate,
    ZVGlobalPropertyTableFind,
    ZVFunctionTableEvalModified,
};

// Binds the parameters and dispatches; the outcome is in the context.
[[gnu::noinline]] void CallThroughPath(ZVExecContext &x_context, ZVScriptHandler *p_private, ZVParameter *p_parameters,
                                       ZVNameRef p_name, uint32_t p_line, uint32_t p_column, bool p_hook,
                                       bool p_function, ZVCallSite *x_site)
{
    // The binding must outlive the dispatch below, which uses the same parameters. Since this
    // function is kept out of line, a call completed by the compiled route does not need stack
    // space for it.
    ZVDispatchBinding t_binding(p_parameters);
    if (!t_binding.Bind(x_context, p_function ? kZVExecErrorCallFunctionParameter : kZVExecErrorCallCommandParameter))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The parameters are bound first: evaluating them may run handlers that change what the call reaches.
    ZVScriptHandler *t_remembered = nullptr;
    // A private handler is already known to the caller, so only calls without one consult the
    // site.
    if (x_site != nullptr && p_private == nullptr)
    {
        t_remembered = ZVCallSiteRemembered(x_context, *x_site);
        if (t_remembered == nullptr)
        {
            // Nothing usable is remembered, so the site is reset before the dispatch. The watch
            // passes the site along only when the receiver comes first on the path.
            x_site->generation = 0;
            if (ZVCallSiteReceiverComesFirst(x_context.GetObject()))
                ZVMessagePathWatchOwnHandler(x_context.GetObject(), x_site);
        }
    }
    ZVEngineExecDispatchWithContext(x_context, p_private, p_parameters, p_name, p_line, p_column, p_hook, p_function,
                                    t_remembered);
    // Take the watch off once the dispatch is over, so that it does not keep pointing at this
    // call's site.
    if (x_site != nullptr && t_remembered == nullptr)
        ZVMessagePathWatchOwnHandler(nullptr, nullptr);
}

// True from ZVCompiledCallRun means the call is finished. On false the full route binds and
// dispatches from the start, so the compiled route must not have begun the handler by then.
void CallHandler(ZVExecContext &x_context, ZVScriptHandler *p_private, ZVParameter *p_parameters, ZVNameRef p_name,
                 uint32_t p_line, uint32_t p_column, bool p_hook, bool p_function, ZVCallSite *x_site)
{
    // A remembered handler with a compiled body whose actuals are the caller's whole variables: reading them
    // runs nothing, so the handler found now is the one a binding first would reach.
    if (x_site != nullptr && p_private == nullptr &&
        ZVCompiledCallRun(x_context, *x_site, p_parameters, p_line, p_column, p_function))
        return;
    CallThroughPath(x_context, p_private, p_parameters, p_name, p_line, p_column, p_hook, p_function, x_site);
}

constexpr ZVHandlerDispatchServices kHandlerDispatch = {ZVEngineFindDispatchHandler, CallHandler,
                                                         ZVCompiledCallReadyAnywhere};

constexpr ZVUrlServices kUrls = {ZVNetworkGetUrl, ZVNetworkPutIntoUrl};

// Also matched by position: swapping two entries with the same signature would still compile and
// send one operator to another's function.
constexpr ZVOperatorServices kOperators = {
    ZVOperatorEvalArithmetic,
    ZVOperatorEvalPower,
    ZVOperatorEvalConcat,
    ZVOperatorEvalComparison,
    ZVOperatorEvalLogical,
    ZVOperatorEvalTextTest,
    ZVOperatorEvalBits,
    ZVOperatorEvalIsA,
    ZVOperatorEvalIsAmong,
    ZVOperatorEvalIsStrictly,
    ZVOperatorEvalIsAmongClipboardKeys,
    ZVOperatorEvalIsWithin,
    ZVOperatorEvalThereIs,
    ZVOperatorEvalJoinToSink,
};

} // namespace

// The tables are constants with static storage, so they stay valid for as long as the globals may
// refer to them.
void ZVScriptTablesInstallSeams()
{
    g_zv_script_tables_services.Install(kScriptTables);
    g_zv_handler_dispatch_services.Install(kHandlerDispatch);
    g_zv_url_services.Install(kUrls);
    g_zv_operator_services.Install(kOperators);
}
