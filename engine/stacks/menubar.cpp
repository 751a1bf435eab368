#include "engine/stacks/menubar.h"

#include "engine/objects/interface_settings.h"
#include "engine/objects/menu_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_handle.h"
#include "engine/script/debugger.h"

namespace
{

ZVObjectHandle s_current;
ZVObjectHandle s_stack;

} // namespace

ZVObject *ZVMenubarGetInUse()
{
    ZVObject *t_current = s_current.Get();
    return t_current != nullptr ? t_current : g_interface_settings.default_menubar.Get();
}

ZVObject *ZVMenubarGetStack()
{
    return s_current.Get() != nullptr ? s_stack.Get() : nullptr;
}

void ZVMenubarSetCurrent(ZVObject *p_group, ZVObject *p_stack)
{
    s_current.Set(p_group);
    s_stack.Set(p_group != nullptr ? p_stack : nullptr);
}

void ZVMenubarUpdate()
{
    // The group shown is the default one while it exists; a current group that was deleted is replaced
    // by it, so the menu bar never keeps a dead group.
    ZVObject *t_default = g_interface_settings.default_menubar.Get();
    if (s_current.Get() == nullptr && s_current.IsBound())
        ZVMenubarSetCurrent(t_default, nullptr);
}

void ZVMenubarInstallSeams()
{
    const ZVMenuServices &t_menus = g_zv_menu_services.Get();
    static ZVMenuServices s_menus;
    s_menus = t_menus;
    s_menus.get_menu_bar = ZVMenubarGetInUse;
    s_menus.get_menu_bar_stack = ZVMenubarGetStack;
    g_zv_menu_services.Install(s_menus);
    const ZVExecutionStateServices &t_state = g_zv_execution_state_services.Get();
    static ZVExecutionStateServices s_state;
    s_state = t_state;
    s_state.refresh_menu_bar = ZVMenubarUpdate;
    g_zv_execution_state_services.Install(s_state);
}
