/*
 * Carries out script commands that change what the screen shows: showing and hiding, locks, visual
 * effects and opening stacks in window modes. The commands are mostly thin and meet in a few
 * helpers: show and hide end in a write of the visible property, and the window commands end in
 * OpenInMode with a rectangle taken from another stack, the target object or a given point. Forms
 * that take a stack's name look it up and continue in the form that takes the object. Failures
 * reach the script as a thrown error, an error status or a text in the result, depending on the
 * command.
 */
#include "engine/exec/exec_show_hide.h"
#include "engine/objects/interface_settings.h"

#include <cstring>
#include <new>

#include "engine/commands/window_statements.h"
#include "engine/controls/button.h"
#include "engine/exec/extension_loader.h"
#include "engine/exec/popup_widgets.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/event_queue.h"
#include "foundation/error.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/stack_services.h"
#include "engine/objects/object.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_list.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/stacks/stack_visual_effects.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// Thrown by ZVInterfaceExecPopupStack when there is no target object to open over.
constexpr uint32_t kZVExecErrorMenuTarget = 894;

// The engine-wide state of these commands that no other object keeps.
struct ShowHideState
{
    // A flag, not a count: one unlock undoes several locks.
    bool clipboard_locked;
    // The rectangle below means something only while this is true.
    bool has_effect_rect;
    ZVRectangle effect_rect;
    // The name of the last effect queued; it stands while the redraw queue holds effects.
    ZVStringRef queued_effect;
};

// Starts with nothing locked, no rectangle and no name. queued_effect owns a reference, so code
// that replaces it must release the old one.
ShowHideState s_state = {};

// The effect rectangle and the remembered effect go once the queue has been played.
void ForgetPlayedEffects()
{
    // While effects wait in the queue both stay as they are, so this can be called at points where
    // playing may or may not have happened.
    if (ZVRedrawCountVisualEffects() != 0)
        return;
    s_state.has_effect_rect = false;
    ZVValueRelease(s_state.queued_effect);
    // Cleared so that the next call does not release the same reference a second time.
    s_state.queued_effect = nullptr;
}

// May be null; callers that use the stack itself test for that, while the lookups by name are
// passed the result as it is.
ZVStack *DefaultStack()
{
    return ZVStackFromObject(ZVEngineGetDefaultStack());
}

void SetVisible(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, bool p_visible)
{
    // Going through the property setter lets a refusal land in x_context, and p_part reaches the
    // setter unchanged.
    ZVObjectSetBooleanProp(p_object, x_context, p_part, kZVPropertyIdVisible, false, p_visible);
}

// Plays the effects queued for the object's stack over its rectangle.
void PlayEffects(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    // An object without a stack plays nothing. Effects may then still be queued, in which case the
    // call below leaves the remembered state alone.
    if (t_stack.IsValid())
        g_zv_stack_services->play_visual_effects(t_stack.Get());
    ForgetPlayedEffects();
}

void ShowOrHideWithEffect(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, const ZVPoint *p_at,
                          bool p_show, const ZVVisualEffectRequest &p_effect)
{
    // With the screen already locked the change is made plainly and p_effect is dropped, not
    // queued for the later unlock.
    if (ZVRedrawIsScreenLocked())
    {
        if (p_show)
            ZVInterfaceExecShowObject(x_context, p_object, p_part, p_at);
        else
            ZVInterfaceExecHideObject(x_context, p_object, p_part);
        return;
    }
    // The move comes before the snapshot, so it is not part of what the effect animates. If it
    // fails, nothing is queued and the object is not shown.
    if (p_show && p_at != nullptr)
    {
        ZVObjectSetPointProp(p_object, x_context, p_part, kZVPropertyIdLocation, false, p_at);
        if (x_context.HasError())
            return;
    }
    ZVInterfaceExecVisualEffect(x_context, p_effect);
    // Guards p_object across the property write: after it, the pointer is used again only if this
    // handle is still valid.
    ZVObjectHandle t_object(p_object);
    ZVObjectHandle t_stack = p_object->GetStack();
    // The snapshot has to be taken while the old visibility stands. A stack passes no rectangle;
    // other objects limit the snapshot to their own.
    if (t_stack.IsValid())
        ZVStackSnapshotForEffects(t_stack.Get(), p_object->GetType() == kZVChunkTypeStack ? nullptr : &p_object->GetRect());
    // The lock spans just the visibility change. The plain unlock is used here, not the one with
    // effects, because PlayEffects plays them afterwards.
    ZVRedrawLockScreen();
    SetVisible(x_context, p_object, p_part, p_show);
    ZVRedrawUnlockScreen();
    if (t_object.IsValid())
        PlayEffects(p_object);
}

// The stack the window-mode commands open over: the default stack when it is open and visible, else the
// top stack, else the stack itself.
ZVStack *ReferenceStack(ZVStack *p_stack)
{
    // The result is null only if p_stack is, so callers read its rectangle without a test.
    ZVStack *t_default = DefaultStack();
    if (t_default != nullptr && t_default->IsOpen() && t_default->GetFlag(kZVObjectFlagVisible))
        return t_default;
    // Unlike the default stack, the top stack is asked only whether it is visible, not whether it
    // is open.
    ZVStack *t_top = ZVStackFromObject(ZVEngineGetTopStack());
    if (t_top != nullptr && t_top->GetFlag(kZVObjectFlagVisible))
        return t_top;
    return p_stack;
}

// The parent of a sheet or drawer; false (with "can't find stack" in the result) for a named parent that
// does not exist.
bool ParentStack(ZVExecContext &x_context, ZVStack *p_stack, ZVStringRef p_parent, ZVStack *&r_parent)
{
    // True with a null parent is a valid answer: it comes when the stack is itself the default
    // stack, or when there is neither a default nor a top stack. Callers then use the stack's own
    // rectangle.
    r_parent = nullptr;
    ZVStack *t_default = DefaultStack();
    if (p_parent != nullptr && !ZVStringIsEmpty(p_parent))
    {
        // Two lookups: first from the default stack with the string, then through the dispatcher
        // with a name made from it. If the name cannot be made, the parent counts as not found.
        r_parent = ZVStackFindStackByString(t_default, p_parent);
        if (r_parent == nullptr && g_dispatcher != nullptr)
        {
            ZVAutoRelease<ZVNameRef> t_name;
            if (ZVNameCreate(p_parent, t_name.Out()))
                r_parent = g_dispatcher->FindStackByName(t_name.Get());
        }
        if (r_parent == nullptr)
        {
            // No error is thrown, so the result is where the script can see why nothing opened.
            x_context.SetResultNativeString("can't find stack");
            return false;
        }
        return true;
    }
    // Leaves the parent null, as the default stack would otherwise become its own parent.
    if (p_stack == t_default)
        return true;
    // An open default stack comes first, then the top stack; a default stack that is not open is
    // used only when there is no top stack.
    if (t_default != nullptr && t_default->IsOpen())
        r_parent = t_default;
    else if (ZVStack *t_top = ZVStackFromObject(ZVEngineGetTopStack()))
        r_parent = t_top;
    else
        r_parent = t_default;
    return true;
}

ZVStack *StackByName(ZVExecContext &x_context, ZVStringRef p_name)
{
    // The same two lookups as in ParentStack. On null the result text is already set, so callers
    // simply do nothing.
    ZVStack *t_stack = ZVStackFindStackByString(DefaultStack(), p_name);
    if (t_stack == nullptr && g_dispatcher != nullptr)
    {
        ZVAutoRelease<ZVNameRef> t_name;
        if (ZVNameCreate(p_name, t_name.Out()))
            t_stack = g_dispatcher->FindStackByName(t_name.Get());
    }
    if (t_stack == nullptr)
        x_context.SetResultNativeString("can't find stack");
    return t_stack;
}

// Opens a stack in a mode over a rectangle; the default stack of before comes back for modes above 1.
void OpenInMode(ZVExecContext &x_context, ZVStack *p_stack, const ZVRectangle &p_rect, uint32_t p_mode,
                ZVStack *p_parent, uint32_t p_position, uint32_t p_alignment)
{
    // Held as a handle because the stack may be gone by the time opening returns.
    ZVObjectHandle t_default(ZVEngineGetDefaultStack());
    // Tracing is off while the stack opens and must be put back afterwards, so no early return may
    // be added before that line.
    bool t_trace = g_debug.tracing;
    g_debug.tracing = false;
    // Modes above this one bring the screen up to date and then reset its lock before opening; a
    // lock the script had set does not last through the command.
    if (p_mode > kZVWindowModeTopLevelLocked)
    {
        ZVRedrawUpdateScreen();
        ZVRedrawResetScreenLock();
    }
    bool t_pushed = ZVDebugContextStackPush(&x_context);
    p_stack->EnsureCard();
    uint32_t t_done = p_stack->OpenInMode(p_rect, p_mode, p_parent, p_position, p_alignment);
    // Popped only after a push that worked; otherwise the pop would take an entry that belongs to
    // another caller.
    if (t_pushed)
        ZVDebugContextStackPop();
    g_debug.tracing = t_trace;
    // A return of 0 is the failure to open; the default stack is still restored below.
    if (t_done == 0)
        x_context.SetStatus(kZVExecStatusError);
    // Restored only if it still exists and has really changed. For the lower modes, a default
    // stack changed by opening stays changed.
    if (p_mode > kZVWindowModeTopLevelLocked && t_default.IsValid() && t_default.Get() != ZVEngineGetDefaultStack())
        ZVEngineSetDefaultStack(t_default.Get());
}

uint32_t CountCards(ZVStack *p_stack, bool p_marked_only)
{
    uint32_t t_count = 0;
    ZVCard *t_head = p_stack->GetCards();
    // A stack with no cards must leave here, since the loop below reads the card before it tests
    // anything.
    if (t_head == nullptr)
        return 0;
    ZVCard *t_card = t_head;
    // The cards form a ring, so the walk ends on coming back to the head. Testing last gets the
    // head counted too: a single card is its own next and the loop runs once. With three cards of
    // which one is marked, the answer is 1 for marked cards and 3 otherwise.
    do
    {
        if (!p_marked_only || t_card->IsMarked())
            t_count++;
        t_card = static_cast<ZVCard *>(t_card->Next());
    } while (t_card != t_head);
    return t_count;
}

uint16_t ClampCount(uint32_t p_count)
{
    // StepCards is given 16 bits. A count of 70000 becomes 65535 here, where a bare cast would
    // wrap it to 4464.
    return p_count > 65535 ? uint16_t(65535) : uint16_t(p_count);
}

} // namespace

// ---- Show and hide.

void ZVInterfaceExecHideObject(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part)
{
    SetVisible(x_context, p_object, p_part, false);
}

void ZVInterfaceExecShowObject(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, const ZVPoint *p_at)
{
    // The location is set first, so the object appears at its new place. An error there leaves the
    // visibility as it was.
    if (p_at != nullptr)
    {
        ZVObjectSetPointProp(p_object, x_context, p_part, kZVPropertyIdLocation, false, p_at);
        if (x_context.HasError())
            return;
    }
    SetVisible(x_context, p_object, p_part, true);
}

void ZVInterfaceExecHideObjectWithEffect(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                                         const ZVVisualEffectRequest &p_effect)
{
    ShowOrHideWithEffect(x_context, p_object, p_part, nullptr, false, p_effect);
}

void ZVInterfaceExecShowObjectWithEffect(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                                         const ZVPoint *p_at, const ZVVisualEffectRequest &p_effect)
{
    ShowOrHideWithEffect(x_context, p_object, p_part, p_at, true, p_effect);
}

void ZVInterfaceExecShowGroups(ZVExecContext &)
{
    // No group object is touched: this is an engine-wide flag, and since it can affect the look of
    // more than one stack, all of them are marked for redraw.
    g_engine.underline_links = true;
    ZVRedrawDirtyAllStacks();
}

void ZVInterfaceExecHideGroups(ZVExecContext &)
{
    g_engine.underline_links = false;
    ZVRedrawDirtyAllStacks();
}

// The plain screen has neither a menu bar nor a task bar to show or hide.
void ZVInterfaceExecShowMenuBar(ZVExecContext &) {}
void ZVInterfaceExecHideMenuBar(ZVExecContext &) {}
void ZVInterfaceExecShowTaskBar(ZVExecContext &) {}
void ZVInterfaceExecHideTaskBar(ZVExecContext &) {}

void ZVInterfaceExecShowMessageBox(ZVExecContext &x_context)
{
    ZVStack *t_box = ZVStackFindStackByNameFrom(DefaultStack(), ZVNAME("Message Box"));
    // Without a stack of that name the command does nothing and reports nothing. The rectangle is
    // the reference stack's, or the box's own when no other stack qualifies.
    if (t_box != nullptr)
        OpenInMode(x_context, t_box, ReferenceStack(t_box)->GetRect(), kZVWindowModePalette, nullptr, 0, 0);
}

void ZVInterfaceExecHideMessageBox(ZVExecContext &)
{
    ZVStack *t_box = ZVStackFindStackByNameFrom(DefaultStack(), ZVNAME("Message Box"));
    if (t_box != nullptr && t_box->IsOpen())
        t_box->Close();
}

void ZVInterfaceExecShowAllCards(ZVExecContext &)
{
    // The number of steps equals the number of cards, counted afresh for each call and capped by
    // ClampCount.
    if (ZVStack *t_stack = DefaultStack())
        t_stack->StepCards(ClampCount(CountCards(t_stack, false)));
}

void ZVInterfaceExecShowMarkedCards(ZVExecContext &)
{
    ZVStack *t_stack = DefaultStack();
    if (t_stack == nullptr)
        return;
    uint32_t t_count = CountCards(t_stack, true);
    // With no marked card there is nothing to step to, so the stack is not put into the
    // marked-only state at all.
    if (t_count == 0)
        return;
    // Stepping may take the stack away; the handle decides whether its state can still be put
    // back.
    ZVObjectHandle t_handle(t_stack);
    // The earlier state is restored instead of simply cleared, so a stack that was already limited
    // to marked cards stays so.
    bool t_was = t_stack->GetState(kZVStackStateMarkedOnly);
    t_stack->SetState(kZVStackStateMarkedOnly, true);
    t_stack->StepCards(ClampCount(t_count));
    if (t_handle.IsValid())
        t_stack->SetState(kZVStackStateMarkedOnly, t_was);
}

void ZVInterfaceExecShowCards(ZVExecContext &, uint32_t p_count)
{
    if (ZVStack *t_stack = DefaultStack())
        t_stack->StepCards(ClampCount(p_count));
}

// ---- Lock and unlock.

void ZVInterfaceExecLockColormap(ZVExecContext &)
{
    // A plain flag, as are those for the cursor, the menus and the recent list: locking twice and
    // unlocking once leaves it unlocked.
    g_interface_settings.lock_colormap = true;
}

void ZVInterfaceExecUnlockColormap(ZVExecContext &)
{
    g_interface_settings.lock_colormap = false;
}

void ZVInterfaceExecLockCursor(ZVExecContext &)
{
    g_engine.lock_cursor = true;
}

void ZVInterfaceExecUnlockCursor(ZVExecContext &)
{
    // Cleared before the reset, so that the cursor is set again with the lock already off.
    g_engine.lock_cursor = false;
    if (ZVStack *t_stack = DefaultStack())
        t_stack->ResetCursor(true);
}

void ZVInterfaceExecLockMenus(ZVExecContext &)
{
    g_engine.lock_menus = true;
}

void ZVInterfaceExecUnlockMenus(ZVExecContext &)
{
    // Cleared first, so the menu bar is refreshed with the lock already off.
    g_engine.lock_menus = false;
    ZVScreenRefreshMenuBar();
}

void ZVInterfaceExecLockMoves(ZVExecContext &)
{
    ZVScreenSetLockMoves(true);
}

void ZVInterfaceExecUnlockMoves(ZVExecContext &)
{
    ZVScreenSetLockMoves(false);
}

void ZVInterfaceExecLockRecent(ZVExecContext &)
{
    g_engine.lock_recent = true;
}

void ZVInterfaceExecUnlockRecent(ZVExecContext &)
{
    g_engine.lock_recent = false;
}

void ZVInterfaceExecLockScreen(ZVExecContext &)
{
    ZVRedrawLockScreen();
}

void ZVInterfaceExecUnlockScreen(ZVExecContext &)
{
    ZVRedrawUnlockScreenWithEffects();
    // If effects are still queued after the unlock, the remembered name stays.
    ForgetPlayedEffects();
}

void ZVInterfaceExecUnlockScreenWithEffect(ZVExecContext &x_context, const ZVVisualEffectRequest &p_effect)
{
    // Queued before the unlock, because the unlock is what plays the queue; in the other order
    // this effect would miss it.
    ZVInterfaceExecVisualEffect(x_context, p_effect);
    ZVInterfaceExecUnlockScreen(x_context);
}

void ZVInterfaceExecLockScreenForEffect(ZVExecContext &, const ZVRectangle *p_rect)
{
    // A second lock for an effect keeps the first one's rectangle: only the outermost lock snapshots.
    if (!ZVRedrawIsScreenLocked())
    {
        // The rectangle given wins, then the current card's, then the default stack's. With none
        // of these it stays all zero, yet is still recorded.
        ZVRectangle t_rect{};
        if (p_rect != nullptr)
            t_rect = *p_rect;
        else if (ZVStack *t_stack = DefaultStack())
        {
            ZVCard *t_card = t_stack->GetCurrentCard();
            t_rect = t_card != nullptr ? t_card->GetRect() : t_stack->GetRect();
        }
        s_state.effect_rect = t_rect;
        s_state.has_effect_rect = true;
        // Taken before the lock below. It receives the caller's rectangle as given, so null is
        // passed on even where effect_rect holds the card's.
        if (ZVStack *t_stack = DefaultStack())
            ZVStackSnapshotForEffects(t_stack, p_rect);
    }
    // Reached whether or not the screen was locked, so a nested call adds its own lock. The test
    // above has to come first: after this line the screen would look locked to it.
    ZVRedrawLockScreen();
}

void ZVPasteboardExecLockClipboard(ZVExecContext &)
{
    s_state.clipboard_locked = true;
}

void ZVPasteboardExecUnlockClipboard(ZVExecContext &)
{
    s_state.clipboard_locked = false;
}

bool ZVInterfaceGetEffectRect(ZVRectangle &r_rect)
{
    // On false r_rect is left untouched, so the caller must not read it.
    if (!s_state.has_effect_rect)
        return false;
    r_rect = s_state.effect_rect;
    return true;
}

bool ZVInterfaceIsClipboardLocked()
{
    return s_state.clipboard_locked;
}

bool ZVInterfaceIsColormapLocked()
{
    return g_interface_settings.lock_colormap;
}

// ---- Visual effects.

void ZVInterfaceExecVisualEffect(ZVExecContext &, const ZVVisualEffectRequest &p_effect)
{
    ForgetPlayedEffects();
    ZVVisualEffectSpec t_spec;
    t_spec.effect = p_effect.effect;
    t_spec.direction = p_effect.direction;
    t_spec.speed = p_effect.speed;
    t_spec.image = p_effect.image;
    // If no C string can be had for the sound, the spec keeps its default one and the effect is
    // queued all the same.
    if (p_effect.sound != nullptr)
        if (const char *t_sound = ZVStringGetCString(p_effect.sound))
            t_spec.sound = t_sound;
    ZVRedrawQueueVisualEffect(t_spec);
    ZVValueRelease(s_state.queued_effect);
    // Retained so that the name outlives the request. An effect without a name leaves null here.
    s_state.queued_effect = p_effect.name != nullptr ? static_cast<ZVStringRef>(ZVValueRetain(p_effect.name)) : nullptr;
}

ZVStringRef ZVInterfaceGetQueuedEffectName()
{
    // Drops the name first if the effects have been played since it was set. The result is
    // borrowed and may be null: a caller that keeps it beyond the next effect command must retain
    // it.
    ForgetPlayedEffects();
    return s_state.queued_effect;
}

// ---- Window modes.

void ZVInterfaceExecOpenStack(ZVExecContext &x_context, ZVObject *p_stack, uint32_t p_mode)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr)
    {
        // An object that is not a stack is an error here, while the sheet, drawer and popup forms
        // return without one.
        x_context.Throw(kZVExecErrorSubwindowTarget);
        return;
    }
    OpenInMode(x_context, t_stack, ReferenceStack(t_stack)->GetRect(), p_mode, nullptr, 0, 0);
}

void ZVInterfaceExecOpenStackByName(ZVExecContext &x_context, ZVStringRef p_name, uint32_t p_mode)
{
    // An unknown name ends the command here with the result set by StackByName and no error
    // thrown.
    if (ZVStack *t_stack = StackByName(x_context, p_name))
        ZVInterfaceExecOpenStack(x_context, t_stack, p_mode);
}

void ZVInterfaceExecSheetStack(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_parent, bool)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    ZVStack *t_parent = nullptr;
    // When ParentStack fails, it has already put the reason in the result.
    if (t_stack == nullptr || !ParentStack(x_context, t_stack, p_parent, t_parent))
        return;
    OpenInMode(x_context, t_stack, (t_parent != nullptr ? t_parent : t_stack)->GetRect(), kZVWindowModeSheet,
               t_parent, 0, 0);
}

void ZVInterfaceExecSheetStackByName(ZVExecContext &x_context, ZVStringRef p_name, ZVStringRef p_parent,
                                     bool p_this_window)
{
    if (ZVStack *t_stack = StackByName(x_context, p_name))
        ZVInterfaceExecSheetStack(x_context, t_stack, p_parent, p_this_window);
}

void ZVInterfaceExecDrawerStack(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_parent, bool,
                                uint32_t p_edge, uint32_t p_alignment)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    ZVStack *t_parent = nullptr;
    if (t_stack == nullptr || !ParentStack(x_context, t_stack, p_parent, t_parent))
        return;
    // The edge travels as OpenInMode's position argument; sheets pass 0 for both position and
    // alignment.
    OpenInMode(x_context, t_stack, (t_parent != nullptr ? t_parent : t_stack)->GetRect(), kZVWindowModeDrawer,
               t_parent, p_edge, p_alignment);
}

void ZVInterfaceExecDrawerStackByName(ZVExecContext &x_context, ZVStringRef p_name, ZVStringRef p_parent,
                                      bool p_this_window, uint32_t p_edge, uint32_t p_alignment)
{
    if (ZVStack *t_stack = StackByName(x_context, p_name))
        ZVInterfaceExecDrawerStack(x_context, t_stack, p_parent, p_this_window, p_edge, p_alignment);
}

void ZVInterfaceExecPopupStack(ZVExecContext &x_context, ZVObject *p_stack, const ZVPoint *p_at, uint32_t p_mode)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr)
        return;
    // The menu stack opens over the target object's rectangle unless a point replaces it, so a
    // target is needed even when a point is given.
    ZVObject *t_target = ZVEngineGetTargetObject();
    if (t_target == nullptr)
    {
        x_context.Throw(kZVExecErrorMenuTarget);
        return;
    }
    ZVObjectHandle t_target_stack = t_target->GetStack();
    // A stack cannot pop up over an object that lies in that same stack.
    if (t_target_stack.Get() == t_stack)
    {
        x_context.Throw(kZVExecErrorSubwindowTarget);
        return;
    }
    // Without a pointer grab to take there is nothing to pop up over; the menu opens at the point given.
    ZVRectangle t_rect = t_target->GetRect();
    // A point counts only in popup mode; in other modes it is ignored and the target's rectangle
    // is used. A stack 200 wide and 300 high popped up at 100,50 gets the rectangle
    // 100,50,200,300, with the position value that asks for exactly that.
    uint32_t t_position = 0;
    if (p_at != nullptr && p_mode == kZVWindowModePopup)
    {
        t_rect = ZVRectangle{p_at->x, p_at->y, t_stack->GetRect().width, t_stack->GetRect().height};
        t_position = kZVWindowPositionExactRect;
    }
    OpenInMode(x_context, t_stack, t_rect, p_mode, nullptr, t_position, 0);
}

void ZVInterfaceExecPopupStackByName(ZVExecContext &x_context, ZVStringRef p_name, const ZVPoint *p_at,
                                     uint32_t p_mode)
{
    if (ZVStack *t_stack = StackByName(x_context, p_name))
        ZVInterfaceExecPopupStack(x_context, t_stack, p_at, p_mode);
}

void ZVInterfaceExecPopupButton(ZVExecContext &x_context, ZVObject *p_button, const ZVPoint *p_at)
{
    // A button's menu opens in the stack under the mouse; without one there is nowhere to show it.
    ZVButton *t_button = ZVButtonCast(p_button);
    // An object that is not a button gets the same error as a missing stack under the mouse.
    if (g_zv_input_services->get_mouse_stack() == nullptr || t_button == nullptr)
    {
        x_context.Throw(kZVExecErrorSubwindowButton);
        return;
    }
    // A button with no menu to show opens nothing.
    t_button->PopupMenu(p_at);
}

void ZVInterfaceExecPopupWidget(ZVExecContext &x_context, ZVNameRef p_kind, const ZVPoint *p_at,
                                ZVArrayRef p_properties)
{
    // What is required depends on the point: without one the mouse must be over a stack, as the
    // mouse position is used; with one there must be a target object.
    if (p_at == nullptr ? g_zv_input_services->get_mouse_stack() == nullptr : ZVEngineGetTargetObject() == nullptr)
    {
        x_context.Throw(kZVExecErrorSubwindowButton);
        return;
    }
    ZVPoint t_at = p_at != nullptr ? *p_at
                                   : ZVPoint{ZVEngineGetMouseState().mouse_x, ZVEngineGetMouseState().mouse_y};
    ZVValueRef t_result = nullptr;
    bool t_opened = ZVPopupWidgetRun(ZVNameGetString(p_kind), t_at, p_properties, t_result);
    // Takes over the reference to the answer and releases it on each way out of the function.
    ZVAutoRelease<ZVValueRef> t_owner(t_result);
    // Opening without an answer, whether null or kZVNull, is handled like not opening: it goes on
    // to the error check and then to the cancelled case.
    if (t_opened && t_result != nullptr && t_result != kZVNull)
    {
        // The widget's answer in the script's terms.
        ZVValueRef t_value = ZVValueRetain(t_result);
        // t_value has its own reference, released on both paths, so t_owner's release of the
        // unconverted answer stays balanced even if the conversion puts another value in its
        // place.
        if (ZVExtensionConvertToScriptValue(x_context, t_value))
        {
            x_context.SetIt(t_value);
            // An empty result marks success, which lets a script tell a widget that answered with
            // an empty value from one that was cancelled.
            x_context.SetResult(kZVEmptyString);
            ZVValueRelease(t_value);
            return;
        }
        // A failed conversion does not return here: a pending error is reported below, and without
        // one the popup counts as cancelled.
        ZVValueRelease(t_value);
    }
    // The module's error is the script's; else the popup was cancelled.
    if (ZVErrorIsPending())
    {
        // On this path the function itself sets neither the it variable nor the result.
        ZVExtensionCatchError(x_context);
        return;
    }
    x_context.SetItToEmpty();
    x_context.SetResultNativeString("Cancel");
}
