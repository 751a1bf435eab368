/*
 * Fills the input seam with defaults that keep no state: a modifier word set through them is
 * dropped, and the next get still answers 0.
 */
#include "engine/objects/input_services.h"

static uint32_t DefaultGetModifierState()
{
    return 0;
}

static void DefaultSetModifierState(uint32_t)
{
}

static ZVObject *DefaultGetFocusedStack()
{
    return nullptr;
}

static ZVObject *DefaultGetMouseStack()
{
    return nullptr;
}

static ZVObject *DefaultGetFocusedField()
{
    return nullptr;
}

static void DefaultForgetMouseObject(ZVObject *)
{
}

static void DefaultSetDragSource(ZVObject *)
{
}

static void DefaultRefreshMouseState(ZVObject *)
{
}

// Entries match the struct by position; the three object getters share one signature, so swapping
// them would still compile.
static constexpr ZVInputServices kDefaults = {
    DefaultGetModifierState,
    DefaultSetModifierState,
    DefaultGetFocusedStack,
    DefaultGetMouseStack,
    DefaultGetFocusedField,
    DefaultForgetMouseObject,
    DefaultSetDragSource,
    DefaultRefreshMouseState,
};

constinit ZVSeam<ZVInputServices> g_zv_input_services("input", kDefaults);
