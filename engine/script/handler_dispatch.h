// What a handler call node asks of the message path: the handler a name resolves to in the running script, and the
// call itself (binding the parameters, then sending along the path). The exec layer owns the message path and installs
// it (ZVScriptTablesInstallSeams). Without it (the default) no handler is found and a call fails with an error that
// says the message path is not available.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVParameter;
class ZVScriptHandler;

struct ZVHandlerDispatchServices
{
    // The handler of the kind and name in the script of the object that owns the running script; null when none.
    ZVScriptHandler *(*find_handler)(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name);
    // Binds the parameters and dispatches the message or function call (to p_private when given); the outcome is left
    // in the context.
    void (*call)(ZVExecContext &x_context, ZVScriptHandler *p_private, ZVParameter *p_parameters, ZVNameRef p_name,
                 uint32_t p_line, uint32_t p_column, bool p_hook, bool p_function);
};

extern ZVSeam<ZVHandlerDispatchServices> g_zv_handler_dispatch_services;
