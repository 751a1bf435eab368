// Redraw requests and the screen lock.
//
// Nothing is drawn when an object changes: a change marks the area it affects dirty on its stack, which
// sets the engine's screen-dirty flag. While scripts or the engine hold the screen locked, or updates are
// held back, dirty areas only accumulate; as soon as neither holds and something is dirty, a screen update
// is requested through the pending-actions word, and the main loop performs it, once for all the requests
// made since the last update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/chunk_type.h"
#include "engine/objects/geometry.h"

class ZVObject;

// ---- Screen lock.

bool ZVRedrawIsScreenLocked();
// The count saturates at 65535: a lock beyond that is not counted, so that it never wraps to 0 and
// unlocks the screen behind the lockers' backs.
void ZVRedrawLockScreen();
// Nothing at 0; otherwise one lock fewer, and an update is requested when the last one goes. Returns the
// new count.
uint16_t ZVRedrawUnlockScreen();
// As ZVRedrawUnlockScreen, but the last unlock first has the default stack play the queued visual effects.
uint16_t ZVRedrawUnlockScreenWithEffects();
void ZVRedrawResetScreenLock();
uint16_t ZVRedrawGetScreenLockCount();
// Script runs keep the count across a run and put it back afterwards.
void ZVRedrawSaveScreenLock(uint16_t &r_count);
void ZVRedrawRestoreScreenLock(uint16_t p_count);

// ---- Dirty flag and held-back updates.

bool ZVRedrawIsScreenDirty();
void ZVRedrawMarkScreenDirty();
// Every open stack redraws everything.
void ZVRedrawDirtyAllStacks();
bool ZVRedrawIsUpdateAllowed();
void ZVRedrawSuppressUpdates();
void ZVRedrawAllowUpdates();

// ---- Performing.

// Nothing while locked, clean or held back. Otherwise every open stack, from the last opened, brings its
// window up to date, and the dirty flag is cleared.
void ZVRedrawUpdateScreen();
// Runs the pending actions with only the update bit, when that bit is set.
void ZVRedrawUpdateScreenIfNeeded();

// ---- Visual effects recorded while the screen is locked, played by the stack when it is unlocked.

// One queued effect: the numbers of its words (kind, direction, speed, target image) and its sound's name
// (empty for none).
struct ZVVisualEffectSpec
{
    uint32_t effect = 0;
    uint32_t direction = 0;
    uint32_t speed = 0;
    uint32_t image = 0;
    std::string sound;
};

void ZVRedrawQueueVisualEffect(const ZVVisualEffectSpec &p_effect);
// An effect with no kind: it lasts its time and paints nothing.
void ZVRedrawQueueVisualEffect();
uint32_t ZVRedrawCountVisualEffects();
// Empties the queue and answers how many there were.
uint32_t ZVRedrawTakeVisualEffects();
// Empties the queue into r_effects, in the order queued (the stack that plays them calls it).
void ZVRedrawTakeVisualEffectQueue(std::vector<ZVVisualEffectSpec> &r_effects);

// ---- Requests on behalf of objects.

// Asks the object's stack to mark a rectangle dirty.
void ZVRedrawInvalidateStackRect(ZVObject *p_object, const ZVRectangle &p_rect);

// ---- Layer modes: how a control is placed in its card's tile-cache frame.

enum ZVLayerMode : uint8_t
{
    kZVLayerModeStatic = 0,
    kZVLayerModeDynamic = 1,
    kZVLayerModeScrolling = 2,
    kZVLayerModeContainer = 3,
};

// Layer flag bits that the mode computation owns; bits 0, 6 and 7 belong to the control.
constexpr uint8_t kZVLayerFlagEffectsOpaque = 1u << 1;
constexpr uint8_t kZVLayerFlagOpaqueSprite = 1u << 2;
constexpr uint8_t kZVLayerFlagOpaque = 1u << 3;
constexpr uint8_t kZVLayerFlagSprite = 1u << 4;
constexpr uint8_t kZVLayerFlagClipped = 1u << 5;
constexpr uint8_t kZVLayerFlagsComputed =
    kZVLayerFlagEffectsOpaque | kZVLayerFlagOpaqueSprite | kZVLayerFlagOpaque | kZVLayerFlagSprite;

// Bit 0 of the layer-state byte: the effective mode must be recomputed.
constexpr uint8_t kZVLayerStateDirty = 1u << 0;

// The layer fields of a control.
struct ZVControlLayer
{
    uint32_t id;
    uint8_t state;
    // Bits 0-2 the mode the script asked for, bits 3-5 the effective one.
    uint8_t word;
    uint8_t flags;
    ZVRectangle content_rect;
};

inline uint8_t ZVControlLayerGetRequestedMode(const ZVControlLayer &p_layer)
{
    return p_layer.word & 7;
}
inline uint8_t ZVControlLayerGetEffectiveMode(const ZVControlLayer &p_layer)
{
    return (p_layer.word >> 3) & 7;
}

// What the mode computation reads of the control.
struct ZVLayerFacts
{
    ZVChunkType type;
    uint32_t flags;
    uint8_t ink;
    bool has_effects;
    // The bitmap effects leave the control opaque when it is.
    bool effects_allow_opaque;
    bool focus_border_hidden;
    // Groups: the group sets its own back colour.
    bool has_back_color;
    // Buttons: the style number.
    uint32_t button_style;
    // Images: the paintCompression value of the current representation.
    uint32_t image_compression;
};

// Forgets the layer: effective mode and computed flags cleared, layer dirty, no layer id.
void ZVControlLayerReset(ZVControlLayer &x_layer);
// The effective mode: the stored one while the layer is not dirty, else computed from the facts and, with
// p_store, written back with its flags (the layer is then clean).
ZVLayerMode ZVControlLayerComputeMode(const ZVLayerFacts &p_facts, ZVControlLayer &x_layer, bool p_store);

// ---- Drawing a tile-cache layer.

class ZVContext;
struct ZVRectangle32;
// Draws an object's part of a layer: the dirty rectangle is in stack coordinates.
typedef void (*ZVRedrawLayerDraw)(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_dirty);

// ---- What the redraw requests need of the open-stack list (stack_list.cpp).

uint32_t ZVStackListCountOpen();
// Index 0 is the first opened.
ZVObject *ZVStackListGetOpen(uint32_t p_index);
