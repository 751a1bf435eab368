// The windowed screen moving the pointer for a script: the device is warped and the window system sends
// the moves it makes, so the engine hears them as it hears the user's.
#include "desktop/gtk_library.h"
#include "desktop/gtk_screen.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"

bool ZVGtkScreen::SetMouse(const ZVPoint &p_point)
{
    if (!IsLive())
        return false;
    // Wayland lets no client move the pointer: GDK's warp does nothing there.
    if (!ZVDesktopDisplayIsX11())
    {
        if (ZVVariable *t_result = ZVExecGetResultVariable())
            t_result->SetNativeCharsFromString("pointer warping is not supported under Wayland");
        return false;
    }
    using DeviceWarp = void (*)(GdkDevice *, GdkScreen *, gint, gint);
    using DefaultScreen = GdkScreen *(*)();
    DeviceWarp t_warp = reinterpret_cast<DeviceWarp>(ZVDesktopFindGtkSymbol("gdk_device_warp"));
    DefaultScreen t_default = reinterpret_cast<DefaultScreen>(ZVDesktopFindGtkSymbol("gdk_screen_get_default"));
    GdkDisplay *t_display = g_gtk.gdk_display_get_default();
    GdkSeat *t_seat = t_display != nullptr ? g_gtk.gdk_display_get_default_seat(t_display) : nullptr;
    GdkDevice *t_pointer = t_seat != nullptr ? g_gtk.gdk_seat_get_pointer(t_seat) : nullptr;
    GdkScreen *t_screen = t_default != nullptr ? t_default() : nullptr;
    if (t_warp == nullptr || t_pointer == nullptr || t_screen == nullptr)
        return false;
    t_warp(t_pointer, t_screen, p_point.x, p_point.y);
    return true;
}
