// What a handler call node asks of the message path: the handler a name resolves to in the running script, and the
// call itself (binding the parameters, then sending along the path). The exec layer owns the message path and installs
// it (ZVScriptTablesInstallSeams). Without it (the default) no handler is found and a call fails with an error that
// says the message path is not available.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObject;
class ZVParameter;
class ZVScriptHandler;
class ZVScriptHandlerList;

// What a call node remembers of the handler its last call reached: the receiver's own public handler, found
// first on the path. It stands for the path's search only while the handler generation is unchanged and the
// receiver and its list are the same; a generation of 0 remembers nothing.
class ZVVarRef;
class ZVVariable;
class ZVHandlerCompiledForm;

// The most actuals a call may have for a compiled handler body to read them straight from the caller.
constexpr uint32_t kZVCallSiteMostActuals = 4;

struct ZVCallSite
{
    uint64_t generation = 0;
    ZVObject *object = nullptr;
    ZVScriptHandlerList *list = nullptr;
    ZVScriptHandler *handler = nullptr;
    // The call's actuals as a compiled body reads them, looked at once: each a reference to a whole variable
    // of the caller (kZVCallSiteActualsWhole), or not all so (kZVCallSiteActualsOther).
    uint8_t actuals_kind = 0;
    uint8_t actual_count = 0;
    ZVVarRef *actuals[kZVCallSiteMostActuals] = {};
    // What the last compiled call from a compiled loop's passes found (the body and the actuals' variables),
    // good while the loop's frame holds the same quiet mark (ZVCompiledFrame::calm): nothing but compiled
    // steps has run in that frame since, so nothing the call checks can have changed. 0: nothing kept.
    uint64_t calm = 0;
    const ZVHandlerCompiledForm *form = nullptr;
    ZVVariable *variables[kZVCallSiteMostActuals] = {};
};
enum : uint8_t
{
    kZVCallSiteActualsUnknown = 0,
    kZVCallSiteActualsWhole = 1,
    kZVCallSiteActualsOther = 2,
};

struct ZVHandlerDispatchServices
{
    // The handler of the kind and name in the script of the object that owns the running script; null when none.
    ZVScriptHandler *(*find_handler)(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name);
    // Binds the parameters and dispatches the message or function call (to p_private when given); the outcome is left
    // in the context. x_site (null for none) is the call node's memory of the handler it reached, read and renewed.
    void (*call)(ZVExecContext &x_context, ZVScriptHandler *p_private, ZVParameter *p_parameters, ZVNameRef p_name,
                 uint32_t p_line, uint32_t p_column, bool p_hook, bool p_function, ZVCallSite *x_site);
    // A function call's number when the site's remembered handler works it out at once from numbers at hand
    // with no effect but the one the call has anyway (the result, as the general path leaves it): true with
    // the call made, false with nothing done.
    bool (*ready_call)(ZVExecContext &x_context, ZVParameter *p_parameters, uint32_t p_line, uint32_t p_column,
                       ZVCallSite &x_site, double &r_real);
};

extern ZVSeam<ZVHandlerDispatchServices> g_zv_handler_dispatch_services;
