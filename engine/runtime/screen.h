// The engine's interface to the display and to event waiting, in its plain form: the screen of a session
// without a user interface. It has one 1-by-1 display and no windows; what it does for real is keep the
// queue of pending messages, wait while delivering them, and parse colours.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/objects/geometry.h"
#include "foundation/value.h"
#include "graphics/color_transform.h"

class ZVObject;
class ZVParameter;
class ZVPrinter;
class ZVImageBitmap;
// The queue and the moves are the engine's own; the screen keeps them behind pointers so that a host
// screen needs nothing of the engine beyond geometry and values.
struct ZVPendingMessage;
class ZVPendingMessageList;
class ZVScreenRegion;
struct pollfd;

// The desktop's own choosers.
enum ZVScreenChooserKind : uint32_t
{
    kZVScreenChooseFile,
    kZVScreenChooseFiles,
    kZVScreenChooseFolder,
    kZVScreenChooseFolders,
    kZVScreenChooseSaveFile,
};

// What a chooser came to: the desktop has none, the user cancelled, or chose.
enum ZVScreenChooserOutcome : uint32_t
{
    kZVScreenChooserNone,
    kZVScreenChooserCancelled,
    kZVScreenChooserChosen,
};

// One display: its index, its whole rectangle and its work area (without task bars), in logical
// coordinates, and its pixel scale.
struct ZVDisplayInfo
{
    uint32_t index;
    ZVRectangle viewport;
    ZVRectangle workarea;
    float pixel_scale;
};

// What a stack asks of its window beyond its rectangle: its mode and decorations (the stack's word and
// whether it was set explicitly), whether the user may size it and within which limits, whether clicks go
// through it, whether it has a standard frame at all, and the window it belongs to (null for none).
struct ZVScreenWindowStyle
{
    uint32_t mode;
    bool explicit_decorations;
    uint16_t decorations;
    bool resizable;
    bool ignore_mouse_events;
    bool standard_window;
    uint16_t min_width;
    uint16_t min_height;
    uint16_t max_width;
    uint16_t max_height;
    void *owner;
};

// What a decoded image says of its colours: calibrated chromaticities and gamma, sRGB, or an ICC profile.
using ZVColorSpaceInfo = ZVGColorSpace;

class ZVScreen
{
  public:
    ZVScreen();
    virtual ~ZVScreen();
    ZVScreen(const ZVScreen &) = delete;
    ZVScreen &operator=(const ZVScreen &) = delete;

    // ---- Set-up.

    virtual bool Open();
    virtual bool Close();
    // Capability flags of features 1, 2 and 3: none here.
    virtual bool HasFeature(uint32_t p_feature);
    // "internal" or "system", caselessly.
    virtual bool SetBeepSound(ZVStringRef p_sound);
    // The beep sound, "system" when unset (not retained).
    virtual const char *GetBeepSound();

    // ---- Pointer, windows and look.

    virtual void GrabPointer(void *p_window);
    virtual void UngrabPointer();
    // The printer of this screen; none here.
    virtual ZVPrinter *CreatePrinter();
    // The ten values of the current look and feel that the scrollbar drawing reads, or null (here).
    virtual const uint16_t *DescribeLookAndFeel();
    // True when the user asked to interrupt the running script since the last check.
    virtual bool CheckAbortKey();

    // ---- Waiting.

    // Runs the event loop until the duration ends, or an event arrives when p_any_event is set, or the
    // engine aborts: pending actions, due pending messages (scripted ones only when dispatching) and, with
    // nothing due, a sleep. Returns true when the wait was aborted.
    virtual bool Wait(double p_duration, bool p_dispatch, bool p_any_event);
    // Wakes a wait in progress; safe from any thread.
    virtual void PingWait();
    // The platform's own events (a windowed screen's display connection), polled by the wait beside its
    // sources: the screen appends what to poll and answers when it next needs a pass (infinity for never);
    // after the poll it handles what is ready and answers whether it did anything. The plain screen has none.
    virtual double PreparePlatformPoll(std::vector<pollfd> &x_set, double p_now, bool p_dispatch);
    virtual bool HandlePlatformPoll(const pollfd *p_set, uint32_t p_count, bool p_dispatch);

    // ---- Stack windows. A windowed screen makes a platform window for each stack that opens, with the
    // stack's rectangle as its content on the screen; the plain screen makes none, so stacks keep their
    // windows as data. The window is the screen's own handle.

    virtual void *CreateStackWindow(ZVObject *p_stack, const ZVRectangle &p_rect, uint32_t p_mode);
    virtual void DestroyStackWindow(void *p_window);
    virtual void ShowStackWindow(void *p_window);
    virtual void HideStackWindow(void *p_window);
    virtual void SetStackWindowTitle(void *p_window, ZVStringRef p_title);
    // Moves and sizes the content to the rectangle (screen coordinates).
    virtual void SetStackWindowRect(void *p_window, const ZVRectangle &p_rect);
    // The top rows of the stack's card (p_height of them, 0 for none) are its menu bar: the window shows
    // them as a bar above the content rectangle, which SetStackWindowRect gives.
    virtual void SetStackWindowMenuBar(void *p_window, uint16_t p_height);
    // Where the content lies on the screen now; false without a window.
    virtual bool GetStackWindowRect(void *p_window, ZVRectangle &r_rect);
    // Opacity 0 (clear) to 255 (opaque).
    virtual void SetStackWindowOpacity(void *p_window, uint8_t p_opacity);
    // The area (stack coordinates) is drawn again on the next pass of the wait.
    virtual void InvalidateStackWindow(void *p_window, const ZVRectangle &p_area);
    // The window's frame, level, taskbar entry, size limits, owner and input follow the style.
    virtual void SetStackWindowStyle(void *p_window, const ZVScreenWindowStyle &p_style);
    // The window shows only its shape: a region of content pixels, or an alpha plane (width by height, rows
    // of p_stride bytes) it is blended through; neither for no shape. The screen keeps its own copy.
    virtual void SetStackWindowShape(void *p_window, const ZVScreenRegion *p_region, const uint8_t *p_alpha,
                                     uint32_t p_width, uint32_t p_height, uint32_t p_stride);
    // A view of the host's toolkit (a browser's, say) shown inside the window at the rectangle (stack
    // coordinates), or hidden there; placing it again moves it. Only its part inside p_clip (the visible
    // part of the card) shows. Removing it gives it back to the parent it had before. The plain screen has no
    // windows to hold one: false.
    virtual bool PlaceNativeView(void *p_window, void *p_view, const ZVRectangle &p_rect, const ZVRectangle &p_clip,
                                 bool p_visible);
    virtual void RemoveNativeView(void *p_view);
    // Puts a placed view just above p_below in its window's order of views, or below every other view when
    // p_below is null, without moving, sizing or showing it; false when either is not placed in the same
    // window (the plain screen places none).
    virtual bool RestackNativeView(void *p_view, void *p_below);
    // A picture of a view placed in a window, drawn at the size with every pixel opaque, for drawing the view
    // into a context; false when it cannot be had (the plain screen has no views).
    virtual bool SnapshotNativeView(void *p_view, uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap);
    // The display connection of the windowing system (an X display), for externals that draw on their
    // own; false without one.
    virtual bool GetNativeDisplay(void *&r_display);

    // ---- The backdrop: a window behind the stacks' over the first display, filled with the colour, or
    // tiled with the pattern (one tile, premultiplied, copied) from its top-left when there is one. The
    // plain screen has none.
    virtual void SetBackdrop(bool p_shown, const ZVColor &p_color, const ZVImageBitmap *p_pattern);

    // ---- The status icon in the desktop's notification area: the icon's picture (null removes it), the
    // menu's text and the tooltip. The plain screen has none.
    virtual void SetStatusIcon(const ZVImageBitmap *p_icon, ZVStringRef p_menu, ZVStringRef p_tooltip);

    // ---- Operating-system signals.

    // Sends "signal" with "1" to the current card of the default stack once per pending signal of the
    // first kind, then "signal" with "2" per pending signal of the second kind.
    void HandlePendingSignals();
    // Counts one signal of kind 1 or 2; async-signal-safe (called from the handlers of SIGUSR1 and SIGUSR2).
    static void RaiseSignal(uint32_t p_kind);
    // Routes SIGUSR1 and SIGUSR2 to the two kinds.
    static void InstallSignalHandlers();

    // ---- Pending messages.

    // The entry goes after every entry due at the same time or earlier; it takes a new id. Safe from any
    // thread: the queue's lock is waited for as long as it takes (a message is never dropped for want of
    // the lock), and a wait in progress is woken.
    bool AddPendingMessage(ZVObject *p_object, ZVNameRef p_name, double p_due, ZVParameter *p_parameters,
                           uint32_t &r_id);
    // Up to two values (the second only with the first), due now.
    bool AddPendingMessageWithArgs(ZVObject *p_object, ZVNameRef p_name, ZVValueRef p_first,
                                   ZVValueRef p_second);
    // Cancels the object's pending messages of the name and adds an engine-internal one due after the delay.
    bool DelayMessage(ZVObject *p_object, ZVNameRef p_name, uint32_t p_delay_ms);
    // Removes the object's entries (of the name, when given), and every entry whose object is gone.
    void CancelMessages(ZVObject *p_object, ZVNameRef p_name);
    bool CancelMessageById(uint32_t p_id);
    uint32_t CountPendingMessages() const;
    const ZVPendingMessage &GetPendingMessage(uint32_t p_index) const;
    // Delivers at most one due message and answers whether it did; r_next becomes the earliest time
    // something is due.
    bool HandlePendingMessages(double p_now, double &x_next, bool p_dispatch);

    // ---- Run-loop actions: callbacks that every wait runs on each of its passes (and the shutdown once
    // more). Adding a registered callback and context again counts one more reference; removing drops one.

    bool AddRunloopAction(void (*p_callback)(void *), void *p_context);
    void RemoveRunloopAction(void (*p_callback)(void *), void *p_context);
    // Newest registration first. An action may add or remove actions (itself included) while it runs.
    void RunRunloopActions();

    // ---- Listener callbacks (the debugger runs them before it sends a debugger message).

    bool AddListenerCallback(void (*p_callback)(void *), void *p_context);
    void RunListenerCallbacks();

    // ---- Displays.

    // The screen's size in pixels: 1 by 1 here.
    virtual uint32_t GetWidth();
    virtual uint32_t GetHeight();
    // Whether the display list is worth keeping between calls: not here.
    virtual bool CachesDisplayInfo();
    // The displays the platform reports (effective: the geometry scripts see, else the logical one); false
    // when it reports none, as here.
    virtual bool ListDisplays(bool p_effective, std::vector<ZVDisplayInfo> &r_displays);
    // The display list, kept while the screen caches it and it was read with the same flag. A screen that
    // lists no displays has one: its width by its height at the origin, at scale 1.
    const std::vector<ZVDisplayInfo> &GetDisplays(bool p_effective);
    // The largest pixel scale of the displays (1 with none).
    double GetMaxDisplayScale();

    // ---- Pixel scaling: whether the windows are drawn at the displays' pixel scale, the scale they are
    // drawn at when they are, and switching it while the program runs. The plain screen draws no windows:
    // it does not scale, at 1, and cannot switch.

    virtual bool ScalesPixels();
    virtual double GetSystemPixelScale();
    virtual bool CanSetPixelScaling();
    // False, nothing changed, when the screen cannot switch.
    virtual bool SetPixelScaling(bool p_use);
    // The display whose work area overlaps the rectangle most; with no overlap, the one whose work area's
    // centre lies nearest the rectangle's centre; the first on ties. Null only without displays.
    const ZVDisplayInfo *GetNearestDisplay(const ZVRectangle &p_rect);

    // ---- The desktop's standard dialogs, run modally until answered. Paths are native text; several
    // come one per line. The plain screen has none.

    virtual ZVScreenChooserOutcome ChooseFiles(ZVScreenChooserKind p_kind, ZVStringRef p_title, ZVStringRef p_prompt,
                                               ZVStringRef p_initial, ZVStringRef &r_paths);
    virtual ZVScreenChooserOutcome ChooseColor(ZVStringRef p_title, const ZVColor &p_initial, ZVColor &r_color);

    // ---- The live pointer and keyboard.

    // Where the pointer is on the screen, the buttons held (bit 0 the first) and the modifier word (bit 0
    // Shift, 1 Control, 2 Alt, 7 Caps Lock), read from the window system now; false without one, as here.
    virtual bool QueryPointer(ZVPoint &r_point, uint32_t &r_buttons, uint32_t &r_modifiers);
    // Moves the pointer to the screen point; the window system then reports the move as it reports the
    // user's. False without one, as here, where nothing moves.
    virtual bool SetMouse(const ZVPoint &p_point);
    // The key codes of every key held down now, in the window system's order; false without one, as here.
    virtual bool QueryKeysDown(std::vector<uint32_t> &r_keys);

    // ---- Pictures of the screen.

    // The screen's pixels in the area (screen coordinates; the whole screen when null) as a bitmap the
    // caller owns; false when this screen has no picture of itself, as here.
    virtual bool SnapshotScreen(const ZVRectangle *p_area, ZVImageBitmap *&r_bitmap);

    // ---- Colour transforms of decoded images.

    // A transform from the colour space an image carries to sRGB, or null when this screen makes none, as
    // here: the decoder then keeps the pixels as decoded.
    virtual void *CreateColorTransform(const ZVColorSpaceInfo &p_space);
    // Converts 32-bit rows in place (stride in bytes); false, pixels unchanged, when nothing was converted.
    virtual bool ApplyColorTransform(void *p_transform, uint32_t *x_pixels, uint32_t p_width, uint32_t p_height,
                                     uint32_t p_stride);
    // Null is allowed.
    virtual void ReleaseColorTransform(void *p_transform);

    // ---- Colour at a point.

    // The pixel at a point of the screen (of a window, relative to its stack, when given); false without a
    // picture of the screen, as here.
    virtual bool SnapshotPixel(ZVObject *p_window, int32_t p_x, int32_t p_y, ZVColor &r_color);
    // The colour at the point: the pixel's, else the standard black. With r_color it is written there;
    // without, it becomes the brush colour when Control is held (p_modifiers bit 1), else the pen colour,
    // and that colour's pattern is dropped.
    void PickColorAtPoint(ZVObject *p_window, int32_t p_x, int32_t p_y, uint32_t p_modifiers, ZVColor *r_color);

    // ---- Window shapes.

    // The region of the pixels whose alpha is not 0, from 0xAARRGGBB rows of p_stride bytes; the caller
    // owns it (and the windowed screen applies it). False when it cannot be made.
    static bool CreateRegionFromBitmap(uint32_t p_width, uint32_t p_height, uint32_t p_stride,
                                       const uint32_t *p_pixels, ZVScreenRegion *&r_region);

    // ---- Moves of objects along paths (the move command).

    // Starts moving the object along the points (two at least), replacing a move it already had: the object
    // is placed at once with its centre on the first point. A duration of 0 moves at moveSpeed pixels per
    // second (0 counting as 1), and the duration that takes is written back. False for fewer than two points.
    bool StartMove(ZVObject *p_object, const ZVPoint *p_points, uint32_t p_count, double &x_duration,
                   bool p_no_message);
    // Ends the object's move without a message; with p_finish the object lands centred on the path's end.
    void StopMove(ZVObject *p_object, bool p_finish);
    bool IsMoving(ZVObject *p_object) const;
    // The long ids of the moving objects that still exist, one per line.
    bool ListMovingObjects(ZVStringRef &r_list);
    // Places every moving object where its path has brought it by now; a finished move ends with
    // "moveStopped" (queued while messages are locked). Nothing happens while moves are locked, and the
    // time they stay locked does not count. r_next becomes the time of the next step (syncRate later).
    void HandleMoves(double p_now, double &x_next);
    bool HasMoves() const;

    // ---- Colours.

    // Three integers (8-bit channels, widened by 257; beyond 0-255 held at the nearer end), one integer
    // picking a palette entry (clamped to 1-256), or what LookupColorName knows. False for anything else; no
    // error is recorded. r_name is the text itself when it was a name or "#" form, null when it was numbers
    // (the caller owns it).
    static bool ParseColorWithName(ZVStringRef p_text, ZVColor &r_color, ZVStringRef &r_name);
    static bool ParseColor(ZVStringRef p_text, ZVColor &r_color);
    // "#" with 1 to 4 hexadecimal digits per channel, or a colour name (case and white space ignored).
    static bool LookupColorName(ZVStringRef p_text, ZVColor &r_color);
    // Every colour name, one per line, in table order.
    static bool GetColorNames(ZVStringRef &r_names);
    // Entry 0-255 of the fixed 256-colour palette that indexed pictures fall back on; black beyond it.
    static void GetPaletteColor(uint32_t p_index, ZVColor &r_color);

    // ---- Standard colours.

    const ZVColor &GetWhite() const { return m_white; }
    const ZVColor &GetBlack() const { return m_black; }
    const ZVColor &GetGray() const { return m_gray; }
    const ZVColor &GetLightGray() const { return m_light_gray; }

  private:
    struct ListenerCallback
    {
        void (*callback)(void *);
        void *context;
        bool called;
        ListenerCallback *next;
    };

    struct RunloopAction
    {
        void (*callback)(void *);
        void *context;
        // 0 marks an action removed while the actions ran; it is freed once they are done.
        uint32_t references;
        RunloopAction *next;
    };

    void SweepRunloopActions();

    // One move: the path, the segment being travelled (from its start point towards its end point, the
    // object's top-left being the point less half its size) and when the segment began and how long it takes.
    struct Move;
    void StartSegment(Move &x_move, uint32_t p_segment, double p_start, double p_duration);
    std::vector<Move> m_moves;
    std::vector<ZVDisplayInfo> m_displays;
    bool m_displays_read = false;
    bool m_displays_effective = false;
    // When moves were found locked (0 while they run): the locked time is added to every move's start.
    double m_moves_locked_at = 0;

    bool InsertMessage(ZVPendingMessage &x_message);
    void RemoveMessageAt(uint32_t p_index);

    // Guards the pending messages: any thread may add one. Recursive, since a delivered message may add
    // or cancel others; it is never held while a message runs.
    std::recursive_mutex m_messages_lock;
    std::unique_ptr<ZVPendingMessageList> m_messages;
    uint32_t m_message_id = 0;
    ListenerCallback *m_listeners = nullptr;
    RunloopAction *m_runloop_actions = nullptr;
    uint32_t m_running_actions = 0;
    bool m_beep_internal = false;
    bool m_beep_set = false;
    ZVColor m_white;
    ZVColor m_black;
    ZVColor m_gray;
    ZVColor m_light_gray;
};

// The engine clock, in seconds.
double ZVSystemGetTime();
// The screen's pending messages of an object (of the name, when given) are dropped; nothing without a
// screen.
void ZVScreenCancelMessages(ZVObject *p_object, ZVNameRef p_name);
