// The installer build's mode hooks. Most answer a constant; the rest read engine state.
#include "installer/mode_hooks.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/script/exec_context.h"
#include "engine/commands/statement_factory.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "foundation/string.h"
#include "platform/program.h"
#include "platform/system_front_end.h"

// ---- Identity and start-up

uint32_t ZVModeGetCode()
{
    return kZVModeCodeInstaller;
}

const char *ZVModeGetEnvironment()
{
    return ZVEngineHasNoUserInterface() ? "installer command line" : "installer";
}

void ZVModeAttachConsole() {}

void ZVModeEarlyStartup() {}

bool ZVModeSetsArgumentZero()
{
    return true;
}

bool ZVModeKeepsCommandLine()
{
    return true;
}

bool ZVModeImportsEnvironment()
{
    return true;
}

bool ZVModeOpensCommandLineStacks()
{
    return false;
}

bool ZVModeSupportsHighDpi()
{
    return true;
}

bool ZVModeSetsDpiAwareness()
{
    return true;
}

bool ZVModeGetStartupErrorText(ZVStringRef &r_title, ZVStringRef &r_message)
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

void ZVModeShutdownHook() {}

// ---- Stacks, windows and files

bool ZVModeUsesPlatformWindows()
{
    return true;
}

// The screens of this host keep no cursors of their own to reload.
void ZVModeResetCursors() {}

void *ZVModeGetParentWindow()
{
    ZVStack *t_default = static_cast<ZVStack *>(ZVEngineGetDefaultStack());
    if (t_default != nullptr && t_default->GetWindow() != nullptr)
        return t_default->GetWindow();
    return nullptr;
}

ZVIOStatus ZVModeCheckSaveTarget(ZVObject *p_stack, ZVStringRef)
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

bool ZVModeGetResourcesFolder(ZVStringRef &r_folder)
{
    return ZVSystemGetStandardFolder(ZVSTR("resources"), r_folder);
}

bool ZVModeGetRelaunchName(ZVStringRef &r_name)
{
    ZVObject *t_default = ZVEngineGetDefaultStack();
    if (t_default == nullptr)
        return false;
    r_name = static_cast<ZVStringRef>(ZVValueRetain(ZVNameGetString(t_default->GetName())));
    return t_default->HasMessageHandler(ZVNAME("relaunch"));
}

bool ZVModeOpenStackAllowed()
{
    return true;
}

bool ZVModeCheckStackTrailer()
{
    return false;
}

bool ZVModeStackForwardsToOwner()
{
    return false;
}

bool ZVModeParsesScriptOnSet(uint32_t p_id)
{
    return p_id != 0;
}

// ---- Script language and services

ZVStatement *ZVModeCreateStatement(int16_t)
{
    return nullptr;
}

ZVExpression *ZVModeCreateFunction(uint32_t)
{
    return nullptr;
}

uint32_t ZVModeDoInBrowser(ZVExecContext &x_context, ZVStringRef)
{
    x_context.Throw(702);
    return 0;
}

bool ZVModeCanAccessHost(ZVStringRef)
{
    return false;
}

bool ZVModeFeedsRandomPool()
{
    return false;
}

void ZVModeWaitHook() {}

void ZVModeActivateIme(ZVObject *, bool) {}

void ZVModeConfigureIme(ZVObject *, bool, int32_t, int32_t) {}
