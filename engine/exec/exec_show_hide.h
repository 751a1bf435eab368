// The bodies of show, hide, lock, unlock, the visual effects queue and the window-mode commands.
//
// The screen lock is a count: lock screen adds one, unlock screen takes one away and, at zero, plays the
// queued visual effects. The other locks are flags of the engine. Without a user interface the menu bar
// and the task bar have nothing to show or hide, and the message box is a stack like any other.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObject;
struct ZVVisualEffectRequest;

enum : uint32_t
{
    kZVExecErrorVisualInterrupted = 240,
    kZVExecErrorHideEffect = 245,
    kZVExecErrorShowEffect = 543,
    kZVExecErrorUnlockEffect = 613,
};

// ---- Show and hide.

// Sets the object's visible property (through its property table, so its own rules apply).
void ZVInterfaceExecHideObject(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part);
// With a point the loc is set first; an error there leaves the visibility alone.
void ZVInterfaceExecShowObject(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                               const ZVPoint *p_at);
// The effect is queued and played over the object's rectangle; while the screen is locked the plain
// show or hide is done.
void ZVInterfaceExecHideObjectWithEffect(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                                         const ZVVisualEffectRequest &p_effect);
void ZVInterfaceExecShowObjectWithEffect(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                                         const ZVPoint *p_at, const ZVVisualEffectRequest &p_effect);
void ZVInterfaceExecShowGroups(ZVExecContext &x_context);
void ZVInterfaceExecHideGroups(ZVExecContext &x_context);
void ZVInterfaceExecShowMenuBar(ZVExecContext &x_context);
void ZVInterfaceExecHideMenuBar(ZVExecContext &x_context);
void ZVInterfaceExecShowTaskBar(ZVExecContext &x_context);
void ZVInterfaceExecHideTaskBar(ZVExecContext &x_context);
void ZVInterfaceExecShowMessageBox(ZVExecContext &x_context);
void ZVInterfaceExecHideMessageBox(ZVExecContext &x_context);
void ZVInterfaceExecShowAllCards(ZVExecContext &x_context);
void ZVInterfaceExecShowMarkedCards(ZVExecContext &x_context);
void ZVInterfaceExecShowCards(ZVExecContext &x_context, uint32_t p_count);

// ---- Lock and unlock.

void ZVInterfaceExecLockColormap(ZVExecContext &x_context);
void ZVInterfaceExecUnlockColormap(ZVExecContext &x_context);
void ZVInterfaceExecLockCursor(ZVExecContext &x_context);
void ZVInterfaceExecUnlockCursor(ZVExecContext &x_context);
void ZVInterfaceExecLockMenus(ZVExecContext &x_context);
void ZVInterfaceExecUnlockMenus(ZVExecContext &x_context);
void ZVInterfaceExecLockMoves(ZVExecContext &x_context);
void ZVInterfaceExecUnlockMoves(ZVExecContext &x_context);
void ZVInterfaceExecLockRecent(ZVExecContext &x_context);
void ZVInterfaceExecUnlockRecent(ZVExecContext &x_context);
void ZVInterfaceExecLockScreen(ZVExecContext &x_context);
void ZVInterfaceExecUnlockScreen(ZVExecContext &x_context);
void ZVInterfaceExecUnlockScreenWithEffect(ZVExecContext &x_context, const ZVVisualEffectRequest &p_effect);
// Only when the screen is not locked yet: the rectangle (the default stack's card rectangle when null)
// becomes the effect rectangle; then the screen is locked.
void ZVInterfaceExecLockScreenForEffect(ZVExecContext &x_context, const ZVRectangle *p_rect);
void ZVPasteboardExecLockClipboard(ZVExecContext &x_context);
void ZVPasteboardExecUnlockClipboard(ZVExecContext &x_context);

// The rectangle the last "lock screen for visual effect" took, and whether one is held (it is dropped
// once the queued effects play).
bool ZVInterfaceGetEffectRect(ZVRectangle &r_rect);
// Whether the clipboard and the colormap are locked.
bool ZVInterfaceIsClipboardLocked();
bool ZVInterfaceIsColormapLocked();

// ---- Visual effects.

// Queues the effect for the next card change or unlock (the request is copied).
void ZVInterfaceExecVisualEffect(ZVExecContext &x_context, const ZVVisualEffectRequest &p_effect);
// The name of the most recently queued effect that has not played (null when none); for tests and the
// effect player.
ZVStringRef ZVInterfaceGetQueuedEffectName();

// ---- Window modes. The window steps do nothing here: opening sends the open messages and sets the mode.

void ZVInterfaceExecOpenStack(ZVExecContext &x_context, ZVObject *p_stack, uint32_t p_mode);
void ZVInterfaceExecOpenStackByName(ZVExecContext &x_context, ZVStringRef p_name, uint32_t p_mode);
void ZVInterfaceExecSheetStack(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_parent,
                               bool p_this_window);
void ZVInterfaceExecSheetStackByName(ZVExecContext &x_context, ZVStringRef p_name, ZVStringRef p_parent,
                                     bool p_this_window);
void ZVInterfaceExecDrawerStack(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_parent,
                                bool p_this_window, uint32_t p_edge, uint32_t p_alignment);
void ZVInterfaceExecDrawerStackByName(ZVExecContext &x_context, ZVStringRef p_name, ZVStringRef p_parent,
                                      bool p_this_window, uint32_t p_edge, uint32_t p_alignment);
void ZVInterfaceExecPopupStack(ZVExecContext &x_context, ZVObject *p_stack, const ZVPoint *p_at, uint32_t p_mode);
void ZVInterfaceExecPopupStackByName(ZVExecContext &x_context, ZVStringRef p_name, const ZVPoint *p_at,
                                     uint32_t p_mode);
void ZVInterfaceExecPopupButton(ZVExecContext &x_context, ZVObject *p_button, const ZVPoint *p_at);
void ZVInterfaceExecPopupWidget(ZVExecContext &x_context, ZVNameRef p_kind, const ZVPoint *p_at,
                                ZVArrayRef p_properties);
