/*
 * Answers for a program without a widget layer. Calls that return a bool say false, notices do
 * nothing, and property requests go back to the control. The table at the end hands these
 * functions to the seam.
 */
#include "engine/objects/widget_services.h"

namespace
{

bool NoBind(ZVObject *, ZVStringRef, ZVValueRef, ZVValueRef &r_root)
{
    // Cleared even on failure, so the caller does not read an unset reference.
    r_root = nullptr;
    return false;
}

bool NoState(ZVValueRef, ZVValueRef &r_state)
{
    r_state = nullptr;
    return false;
}

bool NoPaint(ZVValueRef, ZVGContextRef)
{
    return false;
}

void NoNotice(ZVObject *, ZVWidgetNotice, bool) {}

bool NoMove(ZVObject *, int32_t, int32_t)
{
    return false;
}

bool NoButton(ZVObject *, uint32_t)
{
    return false;
}

bool NoUp(ZVObject *, uint32_t, bool)
{
    return false;
}

void NoRelease(ZVObject *) {}

void NoTimer(ZVObject *, ZVParameter *) {}

ZVWidgetPropertyAnswer NoGet(ZVObject *, ZVExecContext &, ZVNameRef, ZVExecValue &)
{
    return kZVWidgetPropertyNotMine;
}

ZVWidgetPropertyAnswer NoSet(ZVObject *, ZVExecContext &, ZVNameRef, const ZVExecValue &)
{
    return kZVWidgetPropertyNotMine;
}

// Matched to the fields by position: NoButton serves both mouse_down and key_down, NoMove both
// mouse_move and hit_test.
constexpr ZVWidgetServices kDefaults = {NoBind, NoState, NoPaint, NoNotice, NoMove,    NoButton, NoUp,
                                        NoRelease, NoButton, NoTimer, NoMove, NoGet, NoSet};

} // namespace

constinit ZVSeam<ZVWidgetServices> g_zv_widget_services("widgets", kDefaults);
