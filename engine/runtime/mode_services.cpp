#include "engine/runtime/mode_services.h"

#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"

namespace
{

uint32_t DefaultGetCode()
{
    return kZVModeCodeEngine;
}

const char *DefaultGetEnvironment()
{
    return ZVEngineHasNoUserInterface() ? "command line" : "standalone application";
}

void DefaultAttachConsole() {}

void DefaultEarlyStartup() {}

bool DefaultSetsArgumentZero()
{
    return true;
}

bool DefaultKeepsCommandLine()
{
    return true;
}

bool DefaultImportsEnvironment()
{
    return true;
}

bool DefaultOpensCommandLineStacks()
{
    return false;
}

bool DefaultSupportsHighDpi()
{
    return true;
}

bool DefaultSetsDpiAwareness()
{
    return true;
}

bool DefaultGetStartupErrorText(ZVStringRef &, ZVStringRef &)
{
    return false;
}

void DefaultShutdownHook() {}

bool DefaultUsesPlatformWindows()
{
    return true;
}

void DefaultResetCursors() {}

void *DefaultGetParentWindow()
{
    return nullptr;
}

ZVIOStatus DefaultCheckSaveTarget(ZVObject *, ZVStringRef)
{
    return kZVIOStatusNormal;
}

bool DefaultGetResourcesFolder(ZVStringRef &)
{
    return false;
}

bool DefaultGetRelaunchName(ZVStringRef &)
{
    return false;
}

bool DefaultOpenStackAllowed()
{
    return true;
}

bool DefaultCheckStackTrailer()
{
    return false;
}

bool DefaultStackForwardsToOwner()
{
    return false;
}

bool DefaultParsesScriptOnSet(uint32_t p_id)
{
    return p_id != 0;
}

ZVStatement *DefaultCreateStatement(int16_t)
{
    return nullptr;
}

ZVExpression *DefaultCreateFunction(uint32_t)
{
    return nullptr;
}

uint32_t DefaultDoInBrowser(ZVExecContext &x_context, ZVStringRef)
{
    x_context.Throw(702);
    return 0;
}

bool DefaultCanAccessHost(ZVStringRef)
{
    return false;
}

bool DefaultFeedsRandomPool()
{
    return false;
}

void DefaultWaitHook() {}

void DefaultActivateIme(ZVObject *, bool) {}

void DefaultConfigureIme(ZVObject *, bool, int32_t, int32_t) {}

constexpr ZVModeServices kDefaults = {
    DefaultGetCode,
    DefaultGetEnvironment,
    DefaultAttachConsole,
    DefaultEarlyStartup,
    DefaultSetsArgumentZero,
    DefaultKeepsCommandLine,
    DefaultImportsEnvironment,
    DefaultOpensCommandLineStacks,
    DefaultSupportsHighDpi,
    DefaultSetsDpiAwareness,
    DefaultGetStartupErrorText,
    DefaultShutdownHook,
    DefaultUsesPlatformWindows,
    DefaultResetCursors,
    DefaultGetParentWindow,
    DefaultCheckSaveTarget,
    DefaultGetResourcesFolder,
    DefaultGetRelaunchName,
    DefaultOpenStackAllowed,
    DefaultCheckStackTrailer,
    DefaultStackForwardsToOwner,
    DefaultParsesScriptOnSet,
    DefaultCreateStatement,
    DefaultCreateFunction,
    DefaultDoInBrowser,
    DefaultCanAccessHost,
    DefaultFeedsRandomPool,
    DefaultWaitHook,
    DefaultActivateIme,
    DefaultConfigureIme,
};

} // namespace

constinit ZVSeam<ZVModeServices> g_zv_mode_services("mode", kDefaults);
