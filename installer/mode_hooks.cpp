// The installer build's answers to the mode questions. Most answer a constant; the rest read engine state.
#include "installer/mode_hooks.h"
#include "installer/installer_startup.h"
#include "installer/installer_statements.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/commands/statement_factory.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/system_front_end.h"

namespace
{

// ---- Identity and start-up

uint32_t InstallerGetCode()
{
    return kZVModeCodeInstaller;
}

const char *InstallerGetEnvironment()
{
    return ZVEngineHasNoUserInterface() ? "installer command line" : "installer";
}

void InstallerAttachConsole() {}

void InstallerEarlyStartup() {}

bool InstallerSetsArgumentZero()
{
    return true;
}

bool InstallerKeepsCommandLine()
{
    return true;
}

bool InstallerImportsEnvironment()
{
    return true;
}

bool InstallerOpensCommandLineStacks()
{
    return false;
}

bool InstallerSupportsHighDpi()
{
    return true;
}

bool InstallerSetsDpiAwareness()
{
    return true;
}

bool InstallerGetStartupErrorText(ZVStringRef &r_title, ZVStringRef &r_message)
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    ZVValueRef t_value = t_result != nullptr ? t_result->GetValueRef() : nullptr;
    if (!ZVStringCreateWithCString("Initialization Error", r_title))
        return false;
    if (t_value != nullptr && ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString)
    {
        r_message = static_cast<ZVStringRef>(ZVValueRetain(t_value));
        return true;
    }
    if (!ZVStringCreateWithCString("unknown reason", r_message))
    {
        ZVValueRelease(r_title);
        return false;
    }
    return true;
}

void InstallerShutdownHook() {}

// ---- Stacks, windows and files

bool InstallerUsesPlatformWindows()
{
    return true;
}

// The screens of this host keep no cursors of their own to reload.
void InstallerResetCursors() {}

void *InstallerGetParentWindow()
{
    ZVStack *t_default = static_cast<ZVStack *>(ZVEngineGetDefaultStack());
    if (t_default != nullptr && t_default->GetWindow() != nullptr)
        return t_default->GetWindow();
    return nullptr;
}

ZVIOStatus InstallerCheckSaveTarget(ZVObject *p_stack, ZVStringRef)
{
    // The project stack lives in the program: there is no file to write it back to.
    if (p_stack != nullptr && g_dispatcher != nullptr && p_stack == g_dispatcher->GetHomeStack())
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        if (t_result != nullptr)
            t_result->SetNativeCharsFromString("can't save into installer");
        return kZVIOStatusError;
    }
    return kZVIOStatusNormal;
}

bool InstallerGetResourcesFolder(ZVStringRef &r_folder)
{
    return ZVSystemGetStandardFolder(ZVSTR("resources"), r_folder);
}

bool InstallerGetRelaunchName(ZVStringRef &r_name)
{
    ZVObject *t_default = ZVEngineGetDefaultStack();
    if (t_default == nullptr)
        return false;
    r_name = static_cast<ZVStringRef>(ZVValueRetain(ZVNameGetString(t_default->GetName())));
    return t_default->HasMessageHandler(ZVNAME("relaunch"));
}

bool InstallerOpenStackAllowed()
{
    return true;
}

bool InstallerCheckStackTrailer()
{
    return false;
}

bool InstallerStackForwardsToOwner()
{
    return false;
}

bool InstallerParsesScriptOnSet(uint32_t p_id)
{
    return p_id != 0;
}

// ---- Script language and services

ZVStatement *InstallerCreateStatement(int16_t)
{
    return nullptr;
}

ZVExpression *InstallerCreateFunction(uint32_t)
{
    return nullptr;
}

uint32_t InstallerDoInBrowser(ZVExecContext &x_context, ZVStringRef)
{
    x_context.Throw(702);
    return 0;
}

bool InstallerCanAccessHost(ZVStringRef)
{
    return false;
}

bool InstallerFeedsRandomPool()
{
    return false;
}

void InstallerWaitHook() {}

void InstallerActivateIme(ZVObject *, bool) {}

void InstallerConfigureIme(ZVObject *, bool, int32_t, int32_t) {}

constexpr ZVModeServices kInstallerMode = {
    InstallerGetCode,
    InstallerGetEnvironment,
    InstallerAttachConsole,
    InstallerEarlyStartup,
    InstallerSetsArgumentZero,
    InstallerKeepsCommandLine,
    InstallerImportsEnvironment,
    InstallerOpensCommandLineStacks,
    InstallerSupportsHighDpi,
    InstallerSetsDpiAwareness,
    InstallerGetStartupErrorText,
    InstallerShutdownHook,
    InstallerUsesPlatformWindows,
    InstallerResetCursors,
    InstallerGetParentWindow,
    InstallerCheckSaveTarget,
    InstallerGetResourcesFolder,
    InstallerGetRelaunchName,
    InstallerOpenStackAllowed,
    InstallerCheckStackTrailer,
    InstallerStackForwardsToOwner,
    InstallerParsesScriptOnSet,
    InstallerCreateStatement,
    InstallerCreateFunction,
    InstallerDoInBrowser,
    InstallerCanAccessHost,
    InstallerFeedsRandomPool,
    InstallerWaitHook,
    InstallerActivateIme,
    InstallerConfigureIme,
    ZVInstallerStartup,
    ZVModeInternalVerbTable,
};

} // namespace

void ZVInstallerInstallSeams()
{
    g_zv_mode_services.Install(kInstallerMode);
}
