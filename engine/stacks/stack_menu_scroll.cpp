// Menu windows that do not fit on their display: a menu-like window is kept inside its display's work
// area, a menu stack taller than that keeps its full height as content and scrolls it, and keyboard focus
// moves bring the focused item clear of the 16-pixel scroll strips at the window's edges.
#include <algorithm>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"

namespace
{

// The rows at each edge of a scrolled menu window taken by a scroll strip.
constexpr int32_t kStripHeight = 16;
// The distance a menu window keeps from the work area's edges.
constexpr int32_t kWorkAreaInset = 8;

int16_t ClampToInt16(int32_t p_value)
{
    return int16_t(std::clamp<int32_t>(p_value, INT16_MIN, INT16_MAX));
}

} // namespace

void ZVStack::ScrollContent(int32_t p_delta, bool p_redraw)
{
    if (p_delta == 0)
        return;
    ZVObject *t_head = GetControls();
    if (t_head != nullptr)
    {
        ZVObject *t_control = t_head;
        do
        {
            ZVRectangle t_rect = t_control->GetRect();
            t_rect.y = ClampToInt16(int32_t(t_rect.y) + p_delta);
            t_control->SetRectangle(t_rect);
            t_control = static_cast<ZVObject *>(t_control->Next());
        } while (t_control != t_head);
    }
    m_menu_scroll = ClampToInt16(int32_t(m_menu_scroll) + p_delta);
    if (p_redraw)
        DirtyAll();
}

void ZVStack::ScrollToFocusedObject()
{
    if (!IsMenu() || m_menu_height == 0 || !IsOpen())
        return;
    ZVCard *t_card = GetCurrentCard();
    ZVObject *t_focused = t_card != nullptr ? t_card->GetKeyboardFocusedObject() : nullptr;
    if (t_focused == nullptr)
        return;
    const ZVRectangle &t_rect = t_focused->GetRect();
    int32_t t_height = m_rect.height;
    int32_t t_content_end = int32_t(m_menu_scroll) + m_menu_height;
    int32_t t_top = t_rect.y, t_bottom = int32_t(t_rect.y) + t_rect.height;
    if (t_height < t_content_end && t_bottom > t_height - kStripHeight)
    {
        // Up by what brings the bottom to the lower strip, never past the end of the content.
        int32_t t_up = std::min(t_bottom - (t_height - kStripHeight), t_content_end - t_height);
        ScrollContent(-t_up, true);
    }
    else if (m_menu_scroll < 0 && t_top < kStripHeight)
        ScrollContent(std::min(kStripHeight - t_top, -int32_t(m_menu_scroll)), true);
}

namespace
{

// Auto-scroll directions: up and down at the key repeat rate, fast (at the sync rate) past the edge.
enum : uint8_t
{
    kScrollNone = 0,
    kScrollUp = 3,
    kScrollDown = 4,
    kScrollUpFast = 5,
    kScrollDownFast = 6,
};

// What the content still has below the window's bottom.
int32_t HiddenBelow(const ZVStack *p_stack)
{
    if (p_stack->GetMenuHeight() == 0)
        return 0;
    return std::max(0, int32_t(p_stack->GetMenuScroll()) + int32_t(p_stack->GetMenuHeight()) -
                           int32_t(p_stack->GetRect().height));
}

} // namespace

bool ZVStack::AutoScrollMenu(int32_t p_x, int32_t p_y)
{
    if (!IsMenu() || !IsOpen() || (HiddenBelow(this) == 0 && m_menu_scroll >= 0))
        return false;
    int32_t t_height = m_rect.height;
    uint8_t t_direction = kScrollNone;
    if (p_x < int32_t(m_rect.width))
    {
        if (m_menu_scroll < 0 && p_y < 8)
            t_direction = p_y < 0 ? kScrollUpFast : kScrollUp;
        else if (HiddenBelow(this) > 0 && p_y >= t_height - kStripHeight)
            t_direction = p_y >= t_height ? kScrollDownFast : kScrollDown;
    }
    if (t_direction == kScrollNone)
    {
        if (m_scroll_direction != kScrollNone)
            ZVScreenCancelMessages(this, kZVNameInternal);
        m_scroll_direction = kScrollNone;
        return false;
    }
    bool t_running = m_scroll_direction != kScrollNone;
    m_scroll_direction = t_direction;
    if (!t_running)
        StepMenuAutoScroll();
    return true;
}

void ZVStack::StepMenuAutoScroll()
{
    if (m_scroll_direction == kScrollNone || !IsOpen())
    {
        m_scroll_direction = kScrollNone;
        return;
    }
    // A step is one item: the height of the first control.
    ZVObject *t_first = GetControls();
    int32_t t_step = t_first != nullptr ? std::max<int32_t>(1, t_first->GetRect().height) : kStripHeight;
    bool t_up = m_scroll_direction == kScrollUp || m_scroll_direction == kScrollUpFast;
    int32_t t_room = t_up ? -int32_t(m_menu_scroll) : HiddenBelow(this);
    int32_t t_delta = std::min(t_step, t_room);
    if (t_delta > 0)
        ScrollContent(t_up ? t_delta : -t_delta, true);
    if (t_delta >= t_room)
    {
        // The end of the content: no step is left to come.
        ZVScreenCancelMessages(this, kZVNameInternal);
        m_scroll_direction = kScrollNone;
        return;
    }
    bool t_fast = m_scroll_direction == kScrollUpFast || m_scroll_direction == kScrollDownFast;
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(this, kZVNameInternal, t_fast ? g_engine.sync_rate : g_engine.repeat_rate);
}

void ZVStack::Timer(ZVNameRef p_name, ZVParameter *p_parameters)
{
    if (IsMenu() && ZVNameIsEqualToCaseless(p_name, kZVNameInternal))
    {
        StepMenuAutoScroll();
        return;
    }
    ZVObject::Timer(p_name, p_parameters);
}

bool ZVStack::FitMenuToWorkArea(uint32_t p_mode, const ZVRectangle &p_reference)
{
    // A screen that reports no displays gives no work area: the window keeps its place and size.
    std::vector<ZVDisplayInfo> t_listed;
    if (g_engine.screen == nullptr || !g_engine.screen->ListDisplays(false, t_listed) || t_listed.empty())
        return false;
    ZVRectangle t_centre{int16_t(int32_t(m_rect.x) + m_rect.width / 2), int16_t(int32_t(m_rect.y) + m_rect.height / 2),
                         1, 1};
    const ZVDisplayInfo *t_display = g_engine.screen->GetNearestDisplay(t_centre);
    if (t_display == nullptr)
        return false;
    const ZVRectangle &w = t_display->workarea;
    int32_t t_w_top = w.y, t_w_bottom = int32_t(w.y) + w.height;
    int32_t t_w_left = w.x, t_w_right = int32_t(w.x) + w.width;

    int32_t t_left = m_rect.x, t_top = m_rect.y, t_width = m_rect.width, t_height = m_rect.height;
    t_top = std::max(t_top, t_w_top + kWorkAreaInset);
    bool t_fixed = false;
    if (t_top + t_height > t_w_bottom - kWorkAreaInset)
    {
        t_fixed = true;
        if (t_height > int32_t(w.height) - 2 * kWorkAreaInset)
        {
            t_height = std::max(int32_t(w.height) - 2 * kWorkAreaInset, 1);
            t_top = t_w_top + kWorkAreaInset;
        }
        else
            t_top = t_w_bottom - kWorkAreaInset - t_height;
    }
    t_left = std::max(t_left, t_w_left + kWorkAreaInset);
    if (t_left + t_width > t_w_right - kWorkAreaInset)
        t_left = t_w_right - kWorkAreaInset - t_width;

    if (t_fixed && p_mode != kZVWindowModePopup)
    {
        int32_t t_ref_top = p_reference.y, t_ref_bottom = int32_t(p_reference.y) + p_reference.height;
        if (t_ref_top < t_w_top + int32_t(w.height) / 2)
        {
            // Below the reference, keeping the bottom edge.
            int32_t t_bottom = t_top + t_height;
            t_top = t_ref_bottom;
            t_height = std::max(t_bottom - t_top, 1);
        }
        else
        {
            t_top = t_ref_top - t_height;
            if (t_top < t_w_top + kWorkAreaInset)
            {
                t_top = t_w_top + kWorkAreaInset;
                t_height = std::max(t_ref_top - t_top, 1);
            }
        }
    }

    m_rect.x = ClampToInt16(t_left);
    m_rect.y = ClampToInt16(t_top);
    m_rect.height = uint16_t(std::clamp<int32_t>(t_height, 1, UINT16_MAX));
    return true;
}
