/*
 * Stands in when no exec layer is installed: the count is zero and a lookup gives null whatever
 * the index.
 */
#include "engine/objects/used_stack_services.h"

static uint32_t DefaultEngineGetUsedStackCount()
{
    return 0;
}

static ZVObject *DefaultEngineGetUsedStack(uint32_t)
{
    return nullptr;
}

static constexpr ZVUsedStackServices kDefaults = {
    DefaultEngineGetUsedStackCount,
    DefaultEngineGetUsedStack,
};

constinit ZVSeam<ZVUsedStackServices> g_zv_used_stack_services("used stacks", kDefaults);
