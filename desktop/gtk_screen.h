// The screen of a program with a user interface on this host: GTK 3 over GDK gives the display, its
// monitors and scale, and one top-level window for each open stack; the engine draws the stack's card into
// its window itself (cairo, through the card renderer) and hears the window's input through the engine
// event queue, so input that comes while the engine may not dispatch waits there in order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/runtime/screen.h"

class ZVGtkScreen : public ZVScreen
{
  public:
    ZVGtkScreen();
    ~ZVGtkScreen() override;

    // Opens GTK (on first use) and the display; false with "cannot open display" (or the library's own
    // error) pending.
    bool Open() override;
    bool Close() override;

    uint32_t GetWidth() override;
    uint32_t GetHeight() override;
    bool CachesDisplayInfo() override;
    bool ListDisplays(bool p_effective, std::vector<ZVDisplayInfo> &r_displays) override;
    // GDK draws every window at its display's scale. Under X11 one scale holds for the whole display, and
    // GDK can be made to use another: switching puts each window again at its stack's rectangle, now in
    // the new scale's pixels. Under Wayland the compositor gives each display its scale: no switching.
    bool ScalesPixels() override;
    double GetSystemPixelScale() override;
    bool CanSetPixelScaling() override;
    bool SetPixelScaling(bool p_use) override;

    double PreparePlatformPoll(std::vector<pollfd> &x_set, double p_now, bool p_dispatch) override;
    bool HandlePlatformPoll(const pollfd *p_set, uint32_t p_count, bool p_dispatch) override;

    void *CreateStackWindow(ZVObject *p_stack, const ZVRectangle &p_rect, uint32_t p_mode) override;
    void DestroyStackWindow(void *p_window) override;
    void ShowStackWindow(void *p_window) override;
    void HideStackWindow(void *p_window) override;
    void SetStackWindowTitle(void *p_window, ZVStringRef p_title) override;
    void SetStackWindowRect(void *p_window, const ZVRectangle &p_rect) override;
    bool GetStackWindowRect(void *p_window, ZVRectangle &r_rect) override;
    void SetStackWindowMenuBar(void *p_window, uint16_t p_height) override;
    void SetStackWindowOpacity(void *p_window, uint8_t p_opacity) override;
    void InvalidateStackWindow(void *p_window, const ZVRectangle &p_area) override;
    void SetStackWindowStyle(void *p_window, const ZVScreenWindowStyle &p_style) override;
    void SetBackdrop(bool p_shown, const ZVColor &p_color, const ZVImageBitmap *p_pattern) override;
    void SetStatusIcon(const ZVImageBitmap *p_icon, ZVStringRef p_menu, ZVStringRef p_tooltip) override;
    void SetStackWindowShape(void *p_window, const ZVScreenRegion *p_region, const uint8_t *p_alpha, uint32_t p_width,
                             uint32_t p_height, uint32_t p_stride) override;
    bool PlaceNativeView(void *p_window, void *p_view, const ZVRectangle &p_rect, const ZVRectangle &p_clip,
                         bool p_visible) override;
    void RemoveNativeView(void *p_view) override;
    bool RestackNativeView(void *p_view, void *p_below) override;
    bool SnapshotNativeView(void *p_view, uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap) override;
    bool GetNativeDisplay(void *&r_display) override;

    bool SnapshotScreen(const ZVRectangle *p_area, ZVImageBitmap *&r_bitmap) override;
    // To sRGB through the graphics library's colour management (Little CMS, opened on first use); the
    // display's own profile is not asked for, so decoded pictures are sRGB whatever the monitor. A failure
    // makes none and the decoder keeps its pixels.
    void *CreateColorTransform(const ZVColorSpaceInfo &p_space) override;
    bool ApplyColorTransform(void *p_transform, uint32_t *x_pixels, uint32_t p_width, uint32_t p_height,
                             uint32_t p_stride) override;
    void ReleaseColorTransform(void *p_transform) override;
    bool QueryPointer(ZVPoint &r_point, uint32_t &r_buttons, uint32_t &r_modifiers) override;
    bool SetMouse(const ZVPoint &p_point) override;
    bool QueryKeysDown(std::vector<uint32_t> &r_keys) override;

    ZVScreenChooserOutcome ChooseFiles(ZVScreenChooserKind p_kind, ZVStringRef p_title, ZVStringRef p_prompt,
                                       ZVStringRef p_initial, ZVStringRef &r_paths) override;
    ZVScreenChooserOutcome ChooseColor(ZVStringRef p_title, const ZVColor &p_initial, ZVColor &r_color) override;

  private:
    // Gives a window the hints and shape its style and shape make.
    void ApplyStyle(void *p_window);
    // Whether the display is there: false once closed, or lost (noted here the first time it is seen).
    bool IsLive();

    // Puts the window at its stack's place (under Wayland a popup's relative to its parent's).
    void MoveWindow(void *p_window);
    // The backdrop's place: the first display's work area (less a strip, for a panel that hides).
    ZVRectangle BackdropRect();

    bool m_open = false;
    // The stack windows, for putting them again in place when the scale changes.
    std::vector<void *> m_windows;
    // Once the scale is set here GDK no longer follows the display's: the display's, as it was then.
    bool m_scale_set = false;
    int m_display_scale = 1;
    // The file descriptors the main context asked to poll in this pass, and its priority.
    uint32_t m_polled = 0;
    int m_priority = 0;
    bool m_prepared = false;
};

// The toolkit's widget of a stack window of this screen (for the benchmarks, which drive it directly).
void *ZVDesktopGetStackWindowWidget(void *p_window);

// The desktop's seams: the windowed screen (made when a user interface is asked for).
void ZVDesktopInstallSeams();
