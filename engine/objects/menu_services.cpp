#include "engine/objects/menu_services.h"

static bool DefaultCascadeMouseDown(ZVObject *, int32_t, int32_t, uint32_t)
{
    return false;
}

static bool DefaultCascadeMouseUp(ZVObject *, uint32_t)
{
    return false;
}

static ZVObject *DefaultGetCascadeParent(ZVObject *)
{
    return nullptr;
}

static ZVObject *DefaultGetMenuBar()
{
    return nullptr;
}

static ZVObject *DefaultGetMenuBarStack()
{
    return nullptr;
}

static constexpr ZVMenuServices kDefaults = {
    DefaultCascadeMouseDown,
    DefaultCascadeMouseUp,
    DefaultGetCascadeParent,
    DefaultGetMenuBar,
    DefaultGetMenuBarStack,
};

constinit ZVSeam<ZVMenuServices> g_zv_menu_services("menus", kDefaults);
