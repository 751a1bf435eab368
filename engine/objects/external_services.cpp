/*
 * Supplies the fallback table behind the externals seam: creating a list fails, messages come back
 * as not handled, and a listing succeeds with an empty text.
 */
#include "engine/objects/external_services.h"

#include "foundation/string.h"

static bool DefaultCreateList(ZVStringRef, void *&r_list)
{
    // Cleared although the call fails, so the caller is not left with a stale pointer.
    r_list = nullptr;
    return false;
}

static ZVExecStatus DefaultHandle(void *, ZVObject *, uint32_t, ZVNameRef, ZVParameter *)
{
    return kZVExecStatusNotHandled;
}

static bool DefaultDescribe(void *, ZVExternalListing, ZVStringRef &r_text)
{
    r_text = ZVValueRetain(kZVEmptyString);
    return true;
}

static void DefaultDestroy(void *)
{
}

static void DefaultFinalize()
{
}

static constexpr ZVExternalServices kDefaults = {
    DefaultCreateList, DefaultHandle, DefaultDescribe, DefaultDestroy, DefaultFinalize,
};

constinit ZVSeam<ZVExternalServices> g_zv_external_services("externals", kDefaults);
