/*
 * Supplies the fallback behind the focus seam, which answers that no object has focus.
 */
#include "engine/objects/focus_services.h"

namespace
{

ZVObject *DefaultGetActiveFocusedObject()
{
    return nullptr;
}

constexpr ZVFocusServices kDefaults = {DefaultGetActiveFocusedObject};

} // namespace

constinit ZVSeam<ZVFocusServices> g_zv_focus_services("focus", kDefaults);
