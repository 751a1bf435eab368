/*
 * Supplies the fallback table behind the extensions seam, so that callers can use its function
 * pointers without a module runtime. Start-up succeeds, descriptions are null and messages pass
 * through.
 */
#include "engine/objects/extension_services.h"

#include "engine/objects/native_layer.h"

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


static uint32_t DefaultHandleMessage(ZVNameRef, ZVParameter *)
{
    // 10 means not handled, so the message counts as untouched rather than as failed, which would
    // be 0.
    return 10;
}

static void DefaultFinalize()
{
}

static constexpr ZVExtensionServices kDefaults = {
    DefaultInitialize,
    DefaultGetCurrentResourcePath,
    DefaultDescribeObjectScript,
    ZVHeadlessNativeLayerCreate,
    DefaultHandleMessage,
    DefaultFinalize,
};

constinit ZVSeam<ZVExtensionServices> g_zv_extension_services("extensions", kDefaults);
