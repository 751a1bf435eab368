/*
 * Fills the control seam for an engine without controls. The calls that change or draw do nothing,
 * those that return an object give null and those that return a bool give false, so a caller has
 * to be ready for each of these answers.
 */
#include "engine/objects/control_services.h"

static void DefaultObjectSetRectAndRedraw(ZVObject *, const ZVRectangle &, bool)
{
}

static void DefaultObjectNotifyOwningGroup(ZVObject *)
{
}

static ZVObject *DefaultControlCopy(ZVObject *)
{
    return nullptr;
}

static bool DefaultControlHasBitmapEffects(ZVObject *)
{
    return false;
}

static void DefaultButtonActivate(ZVObject *, const ZVAccelerator &, bool, uint32_t)
{
}

static void DefaultGraphicColorWillChange(ZVObject *, uint32_t)
{
}

static bool DefaultWidgetDeleteKeepingState(ZVObject *, bool)
{
    return false;
}

static void DefaultFieldUnselect(ZVObject *, bool, bool)
{
}

static bool DefaultImageGetEncodedData(ZVObject *, ZVDataRef &)
{
    // r_data is left untouched, so a caller may read it only after a true answer.
    return false;
}

static void DefaultGroupRemoveControl(ZVObject *, ZVObject *, bool)
{
}

static ZVObject *DefaultGroupTakeSpare()
{
    return nullptr;
}

static ZVObject *DefaultGroupCloneTemplate()
{
    return nullptr;
}

static void DefaultGroupReparent(ZVObject *, ZVObject *, ZVObject *)
{
}

static void DefaultPlayerSyncNativeVisibility()
{
}

// Initialised by position, so the order must follow the members of ZVControlServices; two entries
// of the same signature could change places with no compile error.
static constexpr ZVControlServices kDefaults = {
    DefaultObjectSetRectAndRedraw,
    DefaultObjectNotifyOwningGroup,
    DefaultControlCopy,
    DefaultControlHasBitmapEffects,
    DefaultButtonActivate,
    DefaultGraphicColorWillChange,
    DefaultWidgetDeleteKeepingState,
    DefaultFieldUnselect,
    DefaultImageGetEncodedData,
    DefaultGroupRemoveControl,
    DefaultGroupTakeSpare,
    DefaultGroupCloneTemplate,
    DefaultGroupReparent,
    DefaultPlayerSyncNativeVisibility,
};

constinit ZVSeam<ZVControlServices> g_zv_control_services("controls", kDefaults);
