#include "engine/objects/extension_services.h"

static bool DefaultInitialize()
{
    return true;
}

static bool DefaultGetCurrentResourcePath(ZVStringRef &)
{
    return false;
}

static bool DefaultDescribeObjectScript(ZVObject *, ZVValueRef &r_description)
{
    r_description = ZVValueRetain(kZVNull);
    return true;
}

static void DefaultNativeLayerDestroy(ZVNativeLayer *)
{
}

static void DefaultNativeLayerAttach(ZVNativeLayer *)
{
}

static void DefaultNativeLayerDetach(ZVNativeLayer *)
{
}

static uint32_t DefaultHandleMessage(ZVNameRef, ZVParameter *)
{
    return 10;
}

static void DefaultFinalize()
{
}

static constexpr ZVExtensionServices kDefaults = {
    DefaultInitialize,
    DefaultGetCurrentResourcePath,
    DefaultDescribeObjectScript,
    DefaultNativeLayerDestroy,
    DefaultNativeLayerAttach,
    DefaultNativeLayerDetach,
    DefaultHandleMessage,
    DefaultFinalize,
};

constinit ZVSeam<ZVExtensionServices> g_zv_extension_services("extensions", kDefaults);
