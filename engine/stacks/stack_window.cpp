// The engine side of a stack's window: opening in a window mode with its placement and its messages,
// closing, re-creating the window, iconifying, the title, the menu bar, the tool and cursor as the stack
// sees them, and the view geometry kept as data.
//
// The plain screen of this host has no windows: the steps that would create, show, move or retitle a
// platform window have nothing to act on, so they are steps without effect, while the mode, the title
// text, the rectangle and the message order are kept exactly so that scripts read them back.
#include <algorithm>
#include <cstring>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/input_services.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_list.h"
#include "engine/script/debugger.h"
#include "engine/script/error_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/menubar.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/stacks/stack.h"
#include "engine/media/image.h"
#include "engine/media/image_window_shape.h"
#include "engine/stacks/stack_private.h"
#include "engine/stacks/tooltip_stack.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/screen.h"

// ---- Engine counts kept by the stacks.

static uint32_t s_iconified_count = 0;
static uint32_t s_busy_count = 0;

uint32_t ZVStackGetIconifiedCount()
{
    return s_iconified_count;
}

uint32_t ZVStackGetBusyCount()
{
    return s_busy_count;
}

// ---- Modes.

uint32_t ZVStack::GetMode() const
{
    if (!IsOpen())
        return kZVWindowModeClosed;
    if (IsIconified())
        return kZVWindowModeIconified;
    return m_mode;
}

uint32_t ZVStack::GetOwnMode() const
{
    if (IsOpen())
        return m_mode;
    uint32_t t_style = GetStyle();
    return t_style == 0 ? uint32_t(kZVWindowModeTopLevel) : t_style + 2;
}

// The kinds of placement of the modes.
static bool ZVWindowModeIsMenuLike(uint32_t p_mode)
{
    return p_mode > kZVWindowModeSheet;
}

// The look and feel under which an option menu drops like a pulldown instead of opening over its button.
constexpr uint32_t kZVLookAndFeelDropDownOptions = 5;

// The menus that are kept on their display once placed: pulldowns, popups, cascades and options that open
// over their button.
static bool ZVWindowModeStaysOnDisplay(uint32_t p_mode)
{
    return p_mode == kZVWindowModePulldown || p_mode == kZVWindowModePopup || p_mode == kZVWindowModeCascade ||
           (p_mode == kZVWindowModeOption && g_engine.look_and_feel != kZVLookAndFeelDropDownOptions);
}

void ZVStack::Open()
{
    OpenInMode(m_rect, kZVWindowModeOwn, nullptr, 0, 0);
}

// The pre-open or open messages in order; false when one ended in an error while the card stayed.
static bool ZVStackSendOpenMessages(ZVStack *p_stack, ZVCard *p_card, bool p_pre)
{
    if (p_card->Message(ZVNAME(p_pre ? "preOpenStack" : "openStack")) == kZVExecStatusError &&
        p_stack->GetCurrentCard() == p_card)
        return false;
    if (p_stack->GetCurrentCard() != p_card)
        return true;
    if (!p_card->OpenBackgrounds(p_pre, nullptr) && p_stack->GetCurrentCard() == p_card)
        return false;
    if (p_stack->GetCurrentCard() != p_card)
        return true;
    if (p_card->Message(ZVNAME(p_pre ? "preOpenCard" : "openCard")) == kZVExecStatusError &&
        p_stack->GetCurrentCard() == p_card)
        return false;
    if (p_stack->GetCurrentCard() != p_card)
        return true;
    if (!p_card->OpenControls(p_pre) && p_stack->GetCurrentCard() == p_card)
        return false;
    return true;
}

uint32_t ZVStack::OpenInMode(const ZVRectangle &p_rect, uint32_t p_mode, ZVStack *p_parent, uint32_t p_position,
                             uint32_t p_alignment)
{
    if (GetState(kZVStackStateOpening | kZVStackStateClosing | kZVStackStateBeingDeleted))
        return 1;

    if (g_dispatcher != nullptr)
        g_dispatcher->UnqueueStackToDestroy(this);

    uint32_t t_mode = p_mode == kZVWindowModeOwn ? GetOwnMode() : p_mode;
    if (t_mode == kZVWindowModeTopLevel && GetCantModify())
        t_mode = kZVWindowModeTopLevelLocked;

    ZVObjectHandle t_self = GetHandle();
    if (IsOpen())
    {
        if (t_mode == m_mode && p_parent == nullptr)
        {
            // Brought forward without closing and without any message: an iconified window comes back
            // (the screen's step, so no "uniconifyStack"), a deferred one waits for its reshape, any
            // other is raised.
            if (IsIconified())
            {
                SetState(kZVStackStateIconified, false);
                if (s_iconified_count > 0)
                    s_iconified_count -= 1;
            }
            else if (GetState(kZVStackStateDefer) || ZVRedrawIsScreenLocked())
            {
                SetState(kZVStackStateReshapePending, true);
                ZVRedrawMarkScreenDirty();
            }
            else
                RaiseWindow();
            g_stack_list.BringToTop(this);
            if (GetFlag(kZVStackFlagDynamicPaths) && m_current_card != nullptr)
                g_engine.dynamic_card.Set(m_current_card);
            return 1;
        }
        Close();
        if (!t_self.IsValid())
            return 0;
    }

    if (GetState(kZVStackStateBorrowedWindow))
        m_mode = t_mode;
    if ((t_mode != m_mode || p_parent != nullptr) && m_window != nullptr)
    {
        UnrealizeWindow();
        DestroyWindow(false);
        ZVValueRelease(m_cached_title);
        m_cached_title = nullptr;
    }
    m_window_position = p_position;
    m_mode = t_mode;
    m_window_alignment = p_alignment;
    if (p_parent != nullptr)
        SetParentStack(p_parent);
    ZVStack *t_parent = GetParentStack();

    if (m_window == nullptr)
    {
        SetViewRect(m_rect);
        RealizeWindowIfNeeded();
    }

    // A stack with substacks was resolved after loading: it only counts up.
    if (m_substacks != nullptr && GetFlag2(kZVStackFlag2SubstacksResolved))
        m_open_count += 1;
    else
        ZVObject::Open();

    // Placement against the reference rectangle.
    ZVRectangle t_ref = p_rect;
    switch (t_mode)
    {
    case kZVWindowModeTopLevel:
    case kZVWindowModeTopLevelLocked:
        ZVEngineSetLastTopLevelStack(this);
        break;
    case kZVWindowModeModal:
    case kZVWindowModeSheet:
    case kZVWindowModeModalLike:
        m_rect = ZVU_center_rect(t_ref, m_rect.width, m_rect.height);
        break;
    case kZVWindowModePopup:
        if (p_position == kZVWindowPositionExactRect)
            m_rect = t_ref;
        else
        {
            // The top-left corner at the pointer; the plain screen's pointer is at its origin.
            m_rect.x = 0;
            m_rect.y = 0;
        }
        break;
    case kZVWindowModeCascade:
        m_rect.x = int16_t(t_ref.x - 4 + t_ref.width);
        m_rect.y = int16_t(t_ref.y - 4);
        break;
    case kZVWindowModePulldown:
    case kZVWindowModeCombobox:
    case kZVWindowModeMenuLike:
        m_rect.x = t_ref.x;
        m_rect.y = int16_t(t_ref.y + t_ref.height);
        break;
    case kZVWindowModeOption:
        if (g_engine.look_and_feel == kZVLookAndFeelDropDownOptions)
        {
            m_rect.x = t_ref.x;
            m_rect.y = int16_t(t_ref.y + t_ref.height);
            break;
        }
        m_rect.x = int16_t(t_ref.x + (int32_t(t_ref.width) - int32_t(m_rect.width)) / 2);
        m_rect.y = int16_t(t_ref.y + t_ref.height / 2 - m_menu_item_position);
        break;
    case kZVWindowModeDrawer:
        if (t_parent != nullptr)
        {
            const ZVRectangle &t_prect = t_parent->GetRect();
            switch (p_position)
            {
            case kZVWindowPositionRight:
                if (m_rect.height > t_prect.height)
                    m_rect.height = t_prect.height;
                m_rect.x = int16_t(t_prect.x + t_prect.width + 18);
                m_rect.y = int16_t(t_prect.y + (int32_t(t_prect.height) - m_rect.height) / 2);
                break;
            case kZVWindowPositionTop:
                if (m_rect.width > t_prect.width)
                    m_rect.width = t_prect.width;
                m_rect.x = int16_t(t_prect.x + (int32_t(t_prect.width) - m_rect.width) / 2);
                m_rect.y = int16_t(t_prect.y - 25 - m_rect.height);
                break;
            case kZVWindowPositionBottom:
                if (m_rect.width > t_prect.width)
                    m_rect.width = t_prect.width;
                m_rect.x = int16_t(t_prect.x + (int32_t(t_prect.width) - m_rect.width) / 2);
                m_rect.y = int16_t(t_prect.y + t_prect.height + 25);
                break;
            default:
                if (m_rect.height > t_prect.height)
                    m_rect.height = t_prect.height;
                m_rect.x = int16_t(t_prect.x - 18 - m_rect.width);
                m_rect.y = int16_t(t_prect.y + (int32_t(t_prect.height) - m_rect.height) / 2);
                break;
            }
        }
        break;
    default:
        break;
    }

    EnsureCard();
    ZVCard *t_card = m_current_card;

    ZVRedrawLockScreen();
    RecordOwnerWindow();
    g_stack_list.Add(this);
    t_card->Open();
    ZVRectangle t_content = GetContentRect();
    t_card->ResizeAndRedraw(t_content.width, t_content.height);

    ZVExecutionState t_saved;
    uint16_t t_lock;
    ZVRedrawSaveScreenLock(t_lock);
    ZVRedrawUnlockScreen();
    ZVU_save_execution_state(t_saved);
    ZVRedrawRestoreScreenLock(t_lock);
    if (t_mode >= kZVWindowModeModeless)
    {
        ZVU_reset_execution_state(false);
        ZVRedrawRestoreScreenLock(t_lock);
    }

    SetState(kZVStackStateOpening, true);
    if (GetFlag(kZVStackFlagDynamicPaths))
        g_engine.dynamic_card.Set(t_card);

    bool t_pre_ok = ZVStackSendOpenMessages(this, t_card, true);
    if (!t_self.IsValid())
        return 0;
    if (!t_pre_ok)
    {
        UpdateRectFromWindow();
        SetState(kZVStackStateOpening | kZVStackStateDefer | kZVObjectStateKeyFocused, false);
        DirtyAll();
        ZVRedrawUnlockScreen();
        ShowWindow(ZVWindowModeIsMenuLike(t_mode));
        if (t_mode >= kZVWindowModeModeless)
        {
            ZVU_restore_execution_state(t_saved);
            ZVRedrawUnlockScreen();
        }
        return 0;
    }

    // Menu-like windows stay inside their display's work area (a screen that reports no displays keeps
    // them as they are); a menu stack records its full height first and fixes its size limits to what it
    // got, so a menu taller than the work area scrolls its content.
    if (ZVWindowModeStaysOnDisplay(t_mode))
    {
        if (IsMenu() && m_menu_height == 0)
            m_menu_height = m_rect.height;
        FitMenuToWorkArea(t_mode, t_ref);
        if (IsMenu())
            m_min_height = m_max_height = m_rect.height;
    }

    UpdateMenuBarScroll();
    SetState(kZVStackStateWindowMove, true);
    UpdateRectFromWindow();
    SetState(kZVStackStateWindowMove, false);
    ZVRedrawUnlockScreen();

    if (m_current_card == t_card)
    {
        if (t_mode == kZVWindowModeTopLevel || t_mode == kZVWindowModeTopLevelLocked)
            g_recent_cards.AddCard(t_card);
        DirtyAll();
        MarkTitleStale();
    }
    if (IsOpen() && GetFlag(kZVObjectFlagVisible))
    {
        DirtyAll();
        ShowWindow(ZVWindowModeIsMenuLike(t_mode));
        ConfigureView(false);
    }
    // The title is written now so that it reads back at once (the update step would do it later).
    UpdateWindowTitle();

    uint32_t t_result = 1;
    ZVCard *t_open_card = m_current_card;
    if (t_open_card != nullptr && !ZVStackSendOpenMessages(this, t_open_card, false))
        t_result = 0;
    if (!t_self.IsValid())
        return 0;
    SetState(kZVStackStateOpening, false);
    if (t_result == 0)
    {
        if (t_mode >= kZVWindowModeModeless)
        {
            ZVU_restore_execution_state(t_saved);
            ZVRedrawUnlockScreen();
        }
        return 0;
    }
    ResetCursor(true);

    if (t_mode == kZVWindowModeModal || t_mode == kZVWindowModeSheet)
    {
        // A modal window holds the script that opened it until the window closes. Without a screen
        // nothing could ever close it, so the open returns at once and the stack stays open in its mode.
        bool t_waited = false;
        while (g_engine.screen != nullptr && t_self.IsValid() && IsOpen() &&
               (m_mode == kZVWindowModeModal || m_mode == kZVWindowModeSheet) && !ZVEngineGetQuit())
        {
            t_waited = true;
            ZVU_reset_execution_state(false);
            g_engine.screen->HandlePendingSignals();
            if (g_engine.screen->Wait(10.0, true, true))
            {
                g_exec_errors.Add(kZVExecErrorStackModalAborted, 0, 0);
                t_result = 0;
                break;
            }
        }
        if (!t_self.IsValid())
            return t_result;
        if (t_result == 1)
        {
            if (t_waited)
                m_mode = kZVWindowModeClosed;
        }
        else
        {
            Close();
            DestroyIfUnused();
        }
    }

    if (t_mode >= kZVWindowModeModeless && t_self.IsValid())
    {
        ZVU_restore_execution_state(t_saved);
        ZVRedrawUnlockScreen();
    }
    return t_result;
}

void ZVStack::Close()
{
    if (!IsOpen())
        return;
    ZVRedrawLockScreen();
    ZVObjectHandle t_self = GetHandle();

    if (IsMenu() && m_menu_height != 0)
    {
        ScrollContent(-int32_t(m_menu_scroll), false);
        m_rect.height = m_menu_height;
        m_min_height = m_max_height = m_menu_height;
    }
    if (GetState(kZVStackStateClosing))
    {
        SetState(kZVStackStateClosing, false);
        ZVRedrawUnlockScreen();
        return;
    }
    ZVStackStopEditingGroup(this);
    SetState(kZVStackStateClosing, true);

    ZVCard *t_card = m_current_card;
    if (t_card != nullptr)
    {
        t_card->CloseControls();
        if (t_self.IsValid() && m_current_card == t_card)
            t_card->Message(ZVNAME("closeCard"));
        if (t_self.IsValid() && m_current_card == t_card)
            t_card->CloseBackgrounds(nullptr);
        if (t_self.IsValid() && m_current_card == t_card)
            t_card->Message(ZVNAME("closeStack"));
        if (!t_self.IsValid())
        {
            ZVRedrawUnlockScreen();
            return;
        }
        SetState(kZVStackStateRestoreFocus, false);
        if (m_current_card != nullptr)
            m_current_card->Close();
    }

    if (IsIconified())
        SetIconified(false);
    if (g_zv_input_services->get_mouse_stack() == this)
        s_busy_count = 0;
    if (!IsIconified())
        g_stack_list.Remove(this);

    if (m_window != nullptr && !GetState(kZVStackStateBorrowedWindow) && GetFlag(kZVStackFlagDestroyWindow) &&
        !IsHomeStack())
    {
        UnrealizeWindow();
        DestroyWindow(false);
        m_cursor = nullptr;
        ZVValueRelease(m_cached_title);
        m_cached_title = nullptr;
        SetState(kZVStackStateEngineLocation, false);
    }
    // A window kept for the next open is hidden. Without a window the shape is only held while open;
    // opening builds it again.
    if (m_window != nullptr && g_engine.screen != nullptr)
        g_engine.screen->HideStackWindow(m_window);
    if (m_window == nullptr)
        ReleaseWindowShape();

    if (m_substacks != nullptr && GetFlag2(kZVStackFlag2SubstacksResolved))
    {
        if (m_open_count > 0)
            m_open_count -= 1;
    }
    else
        ZVObject::Close();
    if (!IsOpen())
        m_mode = kZVWindowModeClosed;

    m_effect_snapshot = nullptr;
    SetState(kZVStackStateWindowMove | kZVStackStateClosing | kZVObjectStateKeyFocused, false);
    ZVRedrawUnlockScreen();
}

void ZVStack::Reopen()
{
    if (GetState(kZVStackStateBorrowedWindow))
        return;
    // The mode follows a style change made while open.
    if (IsOpen() && GetStyle() != 0)
        m_mode = GetStyle() + 2;
    UpdateView();
    if (m_window == nullptr)
    {
        // Without a window to re-create, the shape is made again in its place.
        if (IsOpen())
            UpdateWindowShape();
        MarkTitleStale();
        return;
    }
    UnrealizeWindow();
    OnDetach();
    DestroyWindow(false);
    ZVValueRelease(m_cached_title);
    m_cached_title = nullptr;
    ZVRedrawLockScreen();
    if (RealizeWindow())
        OnAttach();
    RecordOwnerWindow();
    ZVRedrawUnlockScreen();
    SyncRectFromWindow(true);
    MarkTitleStale();
    if (GetFlag(kZVObjectFlagVisible))
        ShowWindow(ZVWindowModeIsMenuLike(m_mode));
}

// ---- The platform window: the screen's (the plain screen makes none).

bool ZVStack::RealizeWindow()
{
    // Without a window the stack still holds the shape its window would take.
    UpdateWindowShape();
    if (m_window == nullptr && g_engine.screen != nullptr)
    {
        m_window = g_engine.screen->CreateStackWindow(this, m_rect, m_mode);
        m_owner_stack.Release();
        if (m_window != nullptr)
            ApplyWindowStyle(true);
        // A new window starts opaque: a blend level set before it was made applies now.
        m_window_opacity = m_opacity;
        if (m_window != nullptr && m_opacity < 100)
            SetWindowOpacity(uint8_t(uint32_t(m_opacity) * 255 / 100));
    }
    return m_window != nullptr;
}

bool ZVStack::RealizeWindowIfNeeded()
{
    if (m_window == nullptr && RealizeWindow())
    {
        OnAttach();
        LoadExternals();
    }
    else if (m_window == nullptr)
        // A screen without windows still loads the stack's externals, as a hidden window would.
        LoadExternals();
    return m_window != nullptr;
}

void ZVStack::UnrealizeWindow()
{
    ReleaseWindowShape();
    if (m_window != nullptr)
        NotifyAttachments(kZVStackAttachmentEventReleased);
}

void ZVStack::DestroyWindow(bool)
{
    if (m_window == nullptr)
        return;
    OnDetach();
    if (g_engine.screen != nullptr)
        g_engine.screen->DestroyStackWindow(m_window);
    m_window = nullptr;
}

void ZVStack::ShowWindow(bool p_menu_like)
{
    if (m_window == nullptr || g_engine.screen == nullptr)
        return;
    // A menu-like window was made before its place against the button was known.
    if (p_menu_like)
        g_engine.screen->SetStackWindowRect(m_window, m_rect);
    g_engine.screen->ShowStackWindow(m_window);
}

bool ZVStack::AdoptWindow(void *p_window)
{
    // The screen can report the content of no outside window here.
    (void)p_window;
    return false;
}

bool ZVStack::TakeOverWindow(ZVStack *p_other)
{
    if (p_other == nullptr || p_other == this)
        return false;
    p_other->OnDetach();
    ZVCard *t_card = p_other->m_current_card;
    if (t_card != nullptr)
    {
        if (!t_card->CloseControls() || t_card->Message(ZVNAME("closeCard")) == kZVExecStatusError ||
            !t_card->CloseBackgrounds(nullptr) || t_card->Message(ZVNAME("closeStack")) == kZVExecStatusError)
            return false;
    }
    if (m_window != nullptr)
    {
        DestroyWindow(false);
        m_cursor = nullptr;
        ZVValueRelease(m_cached_title);
        m_cached_title = nullptr;
    }
    m_window = p_other->m_window;
    m_icon_id = p_other->m_icon_id;
    p_other->m_window = nullptr;
    // Windows that hung on the other's window now hang on this one.
    if (g_dispatcher != nullptr)
    {
        struct Reparent
        {
            ZVStack *from;
            ZVStack *to;
        } t_reparent{p_other, this};
        g_dispatcher->ForEachStack(
            [](ZVStack *p_stack, void *p_context) {
                Reparent *t_context = static_cast<Reparent *>(p_context);
                if (p_stack->GetParentStack() == t_context->from)
                    p_stack->SetParentStack(t_context->to);
                return true;
            },
            &t_reparent);
    }

    const uint32_t t_flags = kZVStackFlagStyleMask | kZVObjectFlagVisible | kZVStackFlagAlwaysBuffer |
                             kZVStackFlagCantModify | kZVStackFlagDecorations | kZVStackFlagResizable;
    m_flags = (m_flags & ~t_flags) | (p_other->m_flags & t_flags);
    m_state = p_other->m_state & ~(kZVStackStateOpening | kZVStackStateClosing | kZVStackStateBeingDeleted);
    m_decorations = p_other->m_decorations;
    m_rect = p_other->m_rect;
    m_min_width = p_other->m_min_width;
    m_min_height = p_other->m_min_height;
    m_max_width = p_other->m_max_width;
    m_max_height = p_other->m_max_height;
    m_mode = p_other->m_mode;
    p_other->m_mode = kZVWindowModeClosed;
    m_vertical_scroll = 0;
    m_effect_snapshot = p_other->m_effect_snapshot;
    p_other->m_effect_snapshot = nullptr;
    CopyView(*p_other);
    OnAttach();
    return true;
}

void *ZVStack::GetWindow() const
{
    return IsOpen() && !IsIconified() ? m_window : nullptr;
}

void *ZVStack::GetParentWindow()
{
    ZVStack *t_parent = GetParentStack();
    return t_parent != nullptr ? t_parent->GetWindow() : nullptr;
}

void ZVStack::SetParentStack(ZVStack *p_stack)
{
    m_parent_stack.Set(p_stack);
}

ZVStack *ZVStack::GetParentStack()
{
    if (m_parent_stack.IsBound() && !m_parent_stack.IsValid())
        m_parent_stack.Release();
    return static_cast<ZVStack *>(m_parent_stack.Get());
}

void ZVStack::RecordOwnerWindow()
{
    if (m_window == nullptr || !IsOpen())
        return;
    if (!m_owner_stack.IsValid())
    {
        // The window belongs to the default stack's, or, for the default stack itself, to the top stack's.
        ZVStack *t_owner = ZVStackFromObject(ZVEngineGetDefaultStack());
        if (t_owner == this)
            t_owner = ZVStackFromObject(g_stack_list.GetTopStack());
        if (t_owner != nullptr && t_owner != this && t_owner->GetWindow() != nullptr)
            m_owner_stack.Set(t_owner);
    }
    ApplyWindowStyle(false);
}

void ZVStack::UpdateRectFromWindow() {}

void ZVStack::UpdateWindowStyle()
{
    ApplyWindowStyle(false);
}

void ZVStack::ApplyWindowStyle(bool p_shape)
{
    if (m_window == nullptr || g_engine.screen == nullptr)
        return;
    ZVStack *t_owner = m_owner_stack.IsValid() ? ZVStackFromObject(m_owner_stack.Get()) : nullptr;
    ZVScreenWindowStyle t_style = {m_mode,
                                   HasExplicitDecorations(),
                                   m_decorations,
                                   GetFlag(kZVStackFlagResizable),
                                   GetFlag2(kZVStackFlag2IgnoreMouseEvents),
                                   HasStandardWindow(),
                                   m_min_width,
                                   m_min_height,
                                   m_max_width,
                                   m_max_height,
                                   t_owner != nullptr ? t_owner->GetWindow() : nullptr};
    g_engine.screen->SetStackWindowStyle(m_window, t_style);
    if (!p_shape)
        return;
    if (m_window_shape == nullptr)
        g_engine.screen->SetStackWindowShape(m_window, nullptr, nullptr, 0, 0, 0);
    else if (m_window_shape->IsRegion())
        g_engine.screen->SetStackWindowShape(m_window, m_window_shape->region, nullptr, m_window_shape->width,
                                             m_window_shape->height, 0);
    else
        g_engine.screen->SetStackWindowShape(m_window, nullptr, m_window_shape->alpha, m_window_shape->width,
                                             m_window_shape->height, m_window_shape->stride);
}

void ZVStack::EnableWindow(bool p_enabled)
{
    m_window_enabled = p_enabled;
}

void ZVStack::SetWindowOpacity(uint8_t p_opacity)
{
    if (m_window != nullptr && g_engine.screen != nullptr)
        g_engine.screen->SetStackWindowOpacity(m_window, p_opacity);
}

void ZVStack::UpdateWindowShape()
{
    ReleaseWindowShape();
    if (m_window_shape_id == 0)
        return;
    ZVImage *t_image = ZVImageCast(ZVStackFindObjectByIdInFamily(this, kZVChunkTypeImage, m_window_shape_id));
    if (t_image == nullptr)
        return;
    // The image is opened only to read its pixels: it hears no messages meanwhile.
    ZVObjectHandle t_handle = t_image->GetHandle();
    bool t_quiet = t_image->GetState(kZVObjectStateNoMessages);
    t_image->SetState(kZVObjectStateNoMessages, true);
    t_image->Open();
    ZVWindowShape *t_shape = t_image->CreateWindowShape(m_view.scale_factor * m_view.backing_scale);
    if (t_handle.IsValid())
    {
        t_image->Close();
        t_image->SetState(kZVObjectStateNoMessages, t_quiet);
    }
    if (t_shape != nullptr)
        SetWindowShape(t_shape);
}

void ZVStack::SetWindowShape(ZVWindowShape *p_shape)
{
    ReleaseWindowShape();
    m_window_shape = p_shape;
    // A window made already takes the new shape (and the frame a mask shape goes without).
    ApplyWindowStyle(true);
    DirtyAll();
}

void ZVStack::ReleaseWindowShape()
{
    delete m_window_shape;
    m_window_shape = nullptr;
}

// ---- Iconifying.

void ZVStack::SetIconified(bool p_iconified)
{
    if (p_iconified)
        Iconify();
    else
        Uniconify();
}

void ZVStack::Iconify()
{
    if (IsIconified())
        return;
    if (ZVTooltipStack *t_tip = ZVTooltipStackGet())
        t_tip->Hide();
    SetState(kZVStackStateIconified, true);
    s_iconified_count += 1;
    g_stack_list.BringToTop(nullptr);
    if (m_current_card != nullptr)
        m_current_card->Message(ZVNAME("iconifyStack"));
}

void ZVStack::Uniconify()
{
    if (!IsIconified())
        return;
    SetState(kZVStackStateIconified, false);
    if (s_iconified_count > 0)
        s_iconified_count -= 1;
    g_stack_list.BringToTop(this);
    if (m_current_card != nullptr)
        m_current_card->Message(ZVNAME("uniconifyStack"));
    DirtyAll();
    ResetCursor(true);
    MarkTitleStale();
    ZVRedrawMarkScreenDirty();
}

// ---- Title and menu bar.

bool ZVStack::ComputeWindowTitle(ZVStringRef &r_title)
{
    ZVStringRef t_base = !ZVStringIsEmpty(m_label) ? m_label : ZVNameGetString(GetName());
    if (m_edited_group != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_group;
        if (!m_edited_group->GetNames(kZVObjectNameFormShortName, t_group.Out()))
            return false;
        return ZVStringFormat(r_title, "%@ (%s \"%@\")", t_base, "background", t_group.Get());
    }
    if (!ZVStringIsEmpty(m_label))
        return ZVStringCopy(m_label, r_title);
    uint32_t t_count = CountChildren(kZVChunkTypeCard, nullptr);
    if (m_mode == kZVWindowModeTopLevel || m_mode == kZVWindowModeTopLevelLocked)
    {
        bool t_editable = m_mode == kZVWindowModeTopLevel;
        if (t_count <= 1)
            return t_editable ? ZVStringFormat(r_title, "%@ *", t_base) : ZVStringCopy(t_base, r_title);
        uint32_t t_number = GetCardNumber(m_current_card);
        return t_editable ? ZVStringFormat(r_title, "%@ (%u) *", t_base, t_number)
                          : ZVStringFormat(r_title, "%@ (%u)", t_base, t_number);
    }
    return ZVStringCopy(t_base, r_title);
}

void ZVStack::UpdateWindowTitle()
{
    // The title is worked out for an open, named stack; retitling the window is the screen's step, which
    // has no window here.
    if (!IsOpen() || ZVNameIsEmpty(GetName()))
        return;
    ZVAutoRelease<ZVStringRef> t_title;
    if (!ComputeWindowTitle(t_title.Out()))
        return;
    if (m_cached_title == nullptr || !ZVStringIsEqualTo(m_cached_title, t_title.Get(), kZVStringOptionExact))
    {
        ZVValueRelease(m_cached_title);
        m_cached_title = t_title.Take();
    }
    if (m_window != nullptr && g_engine.screen != nullptr)
        g_engine.screen->SetStackWindowTitle(m_window, m_cached_title);
    SetState(kZVStackStateTitleStale, false);
}

void ZVStack::MarkTitleStale()
{
    SetState(kZVStackStateTitleStale, true);
    ZVValueRelease(m_cached_title);
    m_cached_title = nullptr;
    ZVRedrawMarkScreenDirty();
}

void ZVStack::UpdateMenuBar()
{
    // Only the stack with the focus names the menu bar; on the plain screen no window has the focus and
    // the top stack stands for it. Locked menus wait for the unlock, which refreshes the menu bar.
    // Whether the stack's window shows a bar does not depend on the focus.
    UpdateMenuBarScroll();
    bool t_focused = GetState(kZVObjectStateKeyFocused) || ZVEngineGetTopStack() == this;
    if (!IsOpen() || !t_focused || g_engine.lock_menus)
        return;
    ZVNameRef t_name = GetMenubar();
    uint32_t t_mode = GetMode();
    ZVObject *t_group = nullptr;
    if (t_name != nullptr && !ZVNameIsEmpty(t_name) &&
        (!GetState(kZVStackStateEditMenus) || t_mode > kZVWindowModeSheet || t_mode == kZVWindowModePalette))
        t_group = ZVStackFindObjectByName(this, kZVChunkTypeGroup, t_name);
    ZVMenubarSetCurrent(t_group, this);
    ZVMenubarUpdate();
}

ZVObject *ZVStack::GetWindowMenuBarGroup()
{
    // Document and dialog windows have a bar; palettes, menus and lists do not. The bar shows the group as
    // the current card holds it, so a card without the group has none.
    bool t_barred = m_mode == kZVWindowModeTopLevel || m_mode == kZVWindowModeTopLevelLocked ||
                    m_mode == kZVWindowModeModeless || m_mode == kZVWindowModeModal;
    ZVNameRef t_name = GetMenubar();
    if (!IsOpen() || !t_barred || t_name == nullptr || ZVNameIsEmpty(t_name) || GetState(kZVStackStateEditMenus))
        return nullptr;
    ZVObject *t_group = ZVStackFindObjectByName(this, kZVChunkTypeGroup, t_name);
    if (t_group == nullptr || !t_group->IsOpen() || t_group->GetStack().Get() != this)
        return nullptr;
    return t_group;
}

void ZVStack::UpdateMenuBarScroll(ZVObject *p_going)
{
    int32_t t_scroll = 0;
    ZVObject *t_group = GetWindowMenuBarGroup();
    if (t_group != nullptr && t_group != p_going)
    {
        // The bar reaches down to the group's bottom; the content keeps at least one row.
        ZVRectangle t_bar = t_group->GetRect();
        int32_t t_content = int32_t(m_rect.height) + m_vertical_scroll;
        t_scroll = std::clamp(int32_t(t_bar.y) + int32_t(t_bar.height), 0, std::max(t_content - 1, 0));
    }
    if (t_scroll == m_vertical_scroll)
        return;
    // The card keeps its size and its place on the screen: what the bar takes comes off the top of the
    // stack's rectangle.
    int32_t t_delta = t_scroll - m_vertical_scroll;
    m_vertical_scroll = t_scroll;
    m_rect.y = int16_t(std::clamp(int32_t(m_rect.y) + t_delta, -32768, 32767));
    m_rect.height = uint16_t(int32_t(m_rect.height) - t_delta);
    SetViewRect(m_rect);
    if (m_window != nullptr && g_engine.screen != nullptr)
    {
        g_engine.screen->SetStackWindowMenuBar(m_window, uint16_t(t_scroll));
        g_engine.screen->SetStackWindowRect(m_window, m_rect);
    }
    SignalPropertyChanged(264);
    DirtyAll();
}

void ZVStackMenuBarGroupChanged(ZVObject *p_group, bool p_going)
{
    // Any group of the menubar's name may be the bar; one going away is no longer found, so its name is
    // what tells.
    ZVStack *t_stack = ZVStackFromObject(p_group->GetStack().Get());
    if (t_stack == nullptr || !t_stack->IsOpen() || t_stack->GetMenubar() == nullptr || p_group->GetName() == nullptr ||
        !ZVNameIsEqualToCaseless(t_stack->GetMenubar(), p_group->GetName()))
        return;
    t_stack->UpdateMenuBarScroll(p_going ? p_group : nullptr);
}

// ---- Rectangles and resizing.

void ZVStack::SyncRectFromWindow(bool p_notify)
{
    if (ZVRedrawIsScreenLocked() || GetState(kZVStackStateApplyingReshape) || m_window == nullptr || !IsOpen())
        return;
    ZVRectangle t_rect;
    if (!GetStackRect(t_rect))
        return;
    bool t_changed = false;
    if (t_rect.width > 0 && t_rect.height > 0 && (t_rect.width != m_rect.width || t_rect.height != m_rect.height))
    {
        uint16_t t_old_width = m_rect.width, t_old_height = m_rect.height;
        m_rect.width = t_rect.width;
        m_rect.height = t_rect.height;
        ApplyResize(t_old_width, uint16_t(t_old_height + m_vertical_scroll));
        t_changed = true;
    }
    if (!(t_rect.x == -1 && t_rect.y == -1) && (t_rect.x != m_rect.x || t_rect.y != m_rect.y))
    {
        m_rect.x = t_rect.x;
        m_rect.y = t_rect.y;
        if (p_notify)
        {
            SetState(kZVStackStateEngineLocation, true);
            SignalPropertyChanged(264);
            if (m_current_card != nullptr)
                m_current_card->MessageWithTwoNumbers(ZVNAME("moveStack"), m_rect.x, m_rect.y);
        }
        t_changed = true;
    }
    if (t_changed)
        ForEachSubstackOwnedBy(
            [](ZVStack *p_substack, void *p_notify_flag) {
                p_substack->SyncRectFromWindow(*static_cast<bool *>(p_notify_flag));
                return true;
            },
            &p_notify);
}

void ZVStack::ApplyResize(uint16_t p_old_width, uint16_t p_old_height)
{
    ZVRedrawLockScreen();
    ZVRectangle t_content = GetContentRect();
    if (m_current_card != nullptr &&
        (t_content.width != m_current_card->GetRect().width || t_content.height != m_current_card->GetRect().height))
    {
        m_current_card->ResizeAndRedraw(t_content.width, t_content.height);
        m_current_card->SignalPropertyChanged(264);
        SignalPropertyChanged(264);
        m_current_card->MessageWithFourNumbers(ZVNAME("resizeStack"), t_content.width,
                                               double(t_content.height) + m_vertical_scroll, p_old_width,
                                               p_old_height);
    }
    ZVRedrawUnlockScreen();
}

void ZVStack::SetRect(const ZVRectangle &p_rect)
{
    ZVRectangle t_old = m_rect;
    // A new rectangle ends menu scrolling: the controls go back to their places first.
    ScrollContent(-int32_t(m_menu_scroll), false);
    m_menu_height = 0;
    uint16_t t_width = p_rect.width, t_height = p_rect.height;
    ClampToSizeLimits(t_width, t_height);
    m_rect = ZVRectangle{p_rect.x, p_rect.y, t_width, t_height};
    SetViewRect(m_rect);
    if (m_window != nullptr && g_engine.screen != nullptr && !GetState(kZVStackStateApplyingReshape))
        g_engine.screen->SetStackWindowRect(m_window, m_rect);
    if (IsOpen() && (t_old.width != m_rect.width || t_old.height != m_rect.height))
        ApplyResize(t_old.width, t_old.height);
}

bool ZVStack::GetStackRect(ZVRectangle &r_rect) const
{
    // Without a window the content seen by the stack is its own rectangle.
    if (m_window != nullptr && g_engine.screen != nullptr && g_engine.screen->GetStackWindowRect(m_window, r_rect))
        return true;
    r_rect = m_rect;
    return true;
}

ZVRectangle ZVStack::GetContentRect() const
{
    return ZVRectangle{0, 0, m_rect.width, uint16_t(m_rect.height + m_vertical_scroll)};
}

void ZVStack::ClampToSizeLimits(uint16_t &x_width, uint16_t &x_height) const
{
    if (x_width > m_max_width)
        x_width = m_max_width;
    if (x_width < m_min_width)
        x_width = m_min_width;
    if (x_height > m_max_height)
        x_height = m_max_height;
    if (x_height < m_min_height)
        x_height = m_min_height;
}

// ---- Visibility and the update step.

void ZVStack::SetVisible(ZVExecContext &, bool p_visible)
{
    bool t_changed = ChangeFlag(kZVObjectFlagVisible, p_visible);
    if (IsOpen() && !GetState(kZVStackStateClosing))
    {
        if (p_visible)
        {
            MarkTitleStale();
            ShowWindow(ZVWindowModeIsMenuLike(m_mode));
        }
    }
    if (t_changed && m_window_shape_id != 0)
        DirtyAll();
}

void ZVStack::UpdateStep()
{
    // The window is brought up to date here: what was marked is handed to the screen to show.
    if (m_window != nullptr && g_engine.screen != nullptr && m_dirty_rect.width != 0 && m_dirty_rect.height != 0)
        g_engine.screen->InvalidateStackWindow(m_window, m_dirty_rect);
    m_dirty_rect = ZVRectangle{0, 0, 0, 0};
    m_effect_snapshot = nullptr;
    if (GetState(kZVStackStateTitleStale))
        UpdateWindowTitle();
    // The opacity applied follows the blend level; 0 gives a fully opaque window.
    uint8_t t_opacity = m_opacity;
    if (t_opacity != m_window_opacity)
    {
        m_window_opacity = t_opacity;
        if (m_window != nullptr)
            SetWindowOpacity(uint8_t(uint32_t(t_opacity) * 255 / 100));
    }
}

// ---- Tool and cursor.

uint32_t ZVStack::GetCurrentTool(ZVObject *p_object)
{
    if (g_engine.tool == kZVToolHelp)
        return kZVToolHelp;
    if (GetMode() != kZVWindowModeTopLevel)
        return kZVToolBrowse;
    if (g_engine.tool != kZVToolPointer)
        return g_engine.tool;
    if (p_object != nullptr && !p_object->IsSelectable(true))
        return kZVToolBrowse;
    return kZVToolPointer;
}

uint32_t ZVStack::GetToolCursor()
{
    uint32_t t_tool = GetCurrentTool(this);
    if (m_controls != nullptr && m_controls->GetType() == kZVChunkTypeMagnifier)
        t_tool = g_engine.tool;
    switch (t_tool)
    {
    case 2:
    case 3:
    case 6:
    case 7:
    case kZVToolHelp:
    case 15:
    case kZVToolPointer:
    case 25:
        return t_tool;
    case kZVToolBrowse:
    case kZVToolBrowser:
        // The busy cursor while busy, else the browse cursor.
        return s_busy_count > 0 ? kZVStackCursorBusy : kZVStackCursorBrowse;
    default:
        return t_tool >= 2 && t_tool <= 26 ? kZVStackCursorDrawing : kZVStackCursorBrowse;
    }
}

void ZVStack::SetCursor(void *p_cursor, bool p_force)
{
    if (m_window == nullptr)
        return;
    if (p_cursor != m_cursor || p_force)
        m_cursor = p_cursor;
}

void ZVStack::ResetCursor(bool p_force)
{
    SetCursor(m_cursor, p_force);
}

void ZVStack::PushBusyCursor()
{
    if (!IsOpen())
        return;
    s_busy_count += 1;
    ResetCursor(true);
}

void ZVStack::RestoreCursor()
{
    if (!IsOpen())
        return;
    if (s_busy_count > 0)
        s_busy_count -= 1;
    ResetCursor(true);
}

void ZVStack::ResetCursorIfStandard()
{
    m_cursor = nullptr;
}

void ZVStack::ApplyStandardCursor()
{
    if (g_zv_input_services->get_mouse_stack() == this)
        m_cursor = nullptr;
}

// ---- The view, as data.

void ZVStack::InitView()
{
    m_view = ZVStackView{};
    m_view.fullscreen_mode = kZVStackFullscreenModeNone;
    m_view.transform[0] = 1.0f;
    m_view.transform[3] = 1.0f;
    m_view.scale_factor = 1.0f;
    m_view.backing_scale = 1.0f;
    m_view.requested_rect = m_rect;
    m_view.stack_rect = m_rect;
    m_view.window_rect = m_rect;
    m_view.view_rect = m_rect;
}

void ZVStack::CopyView(const ZVStack &p_source)
{
    m_view.fullscreen = p_source.m_view.fullscreen;
    m_view.fullscreen_mode = p_source.m_view.fullscreen_mode;
    m_view.scale_factor = p_source.m_view.scale_factor;
}

void ZVStack::FinalizeView()
{
    m_view.tile_cache = nullptr;
    m_view.redraw_region = nullptr;
}

void ZVStack::SetViewRect(const ZVRectangle &p_rect)
{
    m_view.requested_rect = p_rect;
    m_view.stack_rect = p_rect;
    m_view.window_rect = p_rect;
    m_view.view_rect = ZVRectangle{0, 0, p_rect.width, p_rect.height};
}

void ZVStack::UpdateView()
{
    SetViewRect(m_rect);
}

void ZVStack::ConfigureView(bool p_user_reshape)
{
    // The user moved or sized the window: the stack's rectangle follows, with moveStack and resizeStack.
    if (p_user_reshape && m_window != nullptr)
        SyncRectFromWindow(true);
}

bool ZVStack::IsViewScaled() const
{
    return m_view.scale_factor != 1.0f || GetFlag(kZVStackFlagFormatForPrinting);
}

void ZVStack::SetFullscreen(bool p_fullscreen)
{
    ChangeFlag2(kZVStackFlag2Fullscreen, p_fullscreen);
    m_view.fullscreen = p_fullscreen;
    if (IsOpen())
        Reopen();
}

void ZVStack::SetFullscreenMode(ZVStackFullscreenMode p_mode)
{
    m_view.fullscreen_mode = p_mode;
    UpdateView();
}

void ZVStack::SetScaleFactor(float p_scale)
{
    m_view.scale_factor = p_scale;
    UpdateView();
    if (IsOpen() && m_window_shape_id != 0)
        UpdateWindowShape();
}

void ZVStack::RecomputeFontsAndRedraw()
{
    Recompute();
    DirtyAll();
}

void ZVStack::DirtyAll()
{
    m_dirty_rect = ZVRectangle{0, 0, m_rect.width, m_rect.height};
    ZVRedrawMarkScreenDirty();
}

void ZVStack::DirtyRect(const ZVRectangle &p_rect)
{
    m_dirty_rect = ZVU_union_rect(m_dirty_rect, p_rect);
    ZVRedrawMarkScreenDirty();
}
