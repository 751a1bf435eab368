#include "engine/text/field_caret_place.h"

#include <algorithm>

#include "engine/controls/control.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object_handle.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/name_constants.h"
#include "engine/text/field.h"
#include "engine/text/field_caret_blink.h"
#include "engine/text/field_composition.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"

namespace
{

constexpr int32_t kCaretWidth = 1;

// Where the drop caret was last placed, so that drawing shows it where the pointer was tracked.
struct DropCaret
{
    ZVObjectHandle field;
    int32_t index = 0;
};
DropCaret s_drop;

bool Cut(ZVFieldCaretRect &x_rect, const ZVFieldCaretRect &p_bounds)
{
    int32_t t_left = std::max(x_rect.x, p_bounds.x), t_top = std::max(x_rect.y, p_bounds.y);
    int32_t t_right = std::min(x_rect.x + x_rect.width, p_bounds.x + p_bounds.width);
    int32_t t_bottom = std::min(x_rect.y + x_rect.height, p_bounds.y + p_bounds.height);
    if (t_right <= t_left || t_bottom <= t_top)
        return false;
    x_rect = ZVFieldCaretRect{t_left, t_top, t_right - t_left, t_bottom - t_top};
    return true;
}

// A caret rectangle as the field places it: grown over the pixels the line's caret leaves free above and
// below it (two for a list's focus line outside the Windows 95 look), then cut to the content rectangle.
bool Place(ZVField *p_field, ZVFieldCaretRect &x_rect, int32_t p_grow)
{
    x_rect.y -= p_grow;
    x_rect.height += 2 * p_grow;
    return Cut(x_rect, ZVFieldGetContentRect(p_field));
}


// The drop caret before the index on the card, grown to its line's height but not yet cut.
bool DropCaretLine(ZVField *p_field, int32_t p_index, ZVFieldCaretRect &r_rect)
{
    int32_t t_x = 0, t_y = 0, t_height = 0;
    if (!ZVFieldGetPointOfIndex(p_field, p_index, t_x, t_y, t_height))
        return false;
    r_rect = ZVFieldCaretRect{t_x, t_y, kCaretWidth, std::max(0, t_height)};
    return true;
}

// Scrolls a placed caret into the content rectangle: a line cut at the top comes down to a pixel below
// it, one cut at the bottom rises until its bottom is the content's; sideways the caret is kept between
// the text's left edge and the content's right edge.
void ScrollIntoView(ZVField *p_field, const ZVFieldCaretRect &p_caret)
{
    ZVFieldCaretRect t_view = ZVFieldGetContentRect(p_field);
    int32_t t_bottom = p_caret.y + p_caret.height, t_view_bottom = t_view.y + t_view.height;
    if (p_caret.y <= t_view.y && t_bottom < t_view_bottom)
        p_field->VScroll(p_caret.y - (t_view.y + 1), true);
    else if (t_bottom > t_view_bottom)
        p_field->VScroll(t_bottom - t_view_bottom, true);
    int32_t t_left = t_view.x + p_field->GetLeftMargin() - 2, t_right = t_view.x + t_view.width;
    if (p_caret.x < t_left)
        p_field->HScroll(p_caret.x - t_left, true);
    else if (p_caret.x + p_caret.width > t_right)
        p_field->HScroll(p_caret.x + p_caret.width - t_right, true);
}

bool PointerOutsideContent(ZVField *p_field)
{
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    ZVFieldCaretRect t_view = ZVFieldGetContentRect(p_field);
    return t_mouse.mouse_x < t_view.x || t_mouse.mouse_x >= t_view.x + t_view.width || t_mouse.mouse_y < t_view.y ||
           t_mouse.mouse_y >= t_view.y + t_view.height;
}

// Places the drop caret under the pointer and scrolls it into view. While the pointer stays over the
// field but outside its text, the field goes on scrolling every syncRate milliseconds.
void TrackPointer(ZVField *p_field)
{
    int32_t t_index = ZVFieldIndexUnderPointer(p_field);
    s_drop.field.Set(p_field);
    s_drop.index = t_index;
    ZVFieldCaretRect t_caret;
    if (DropCaretLine(p_field, t_index, t_caret))
        ScrollIntoView(p_field, t_caret);
    p_field->Redraw();
    if (g_engine.screen != nullptr)
    {
        g_engine.screen->CancelMessages(p_field, kZVNameInternal2);
        if (PointerOutsideContent(p_field))
            g_engine.screen->DelayMessage(p_field, kZVNameInternal2, g_engine.sync_rate);
    }
}

// The drop caret: one line-high caret before the index, with no affinity of its own.
bool DropCaretRect(ZVField *p_field, ZVFieldShownCaret &r_caret)
{
    ZVFieldCaretRect t_rect;
    if (!DropCaretLine(p_field, ZVFieldGetDropCaretIndex(p_field), t_rect) ||
        !Cut(t_rect, ZVFieldGetContentRect(p_field)))
        return false;
    r_caret.rects[0] = t_rect;
    r_caret.count = 1;
    return true;
}

// The focus line's row (as a line's caret rectangle, a pixel in at its top and bottom), placed, and then
// widened across the content rectangle less an inset on either side.
bool ListFrameRect(ZVField *p_field, ZVFieldShownCaret &r_caret)
{
    if (p_field->GetState(kZVFieldStateMenuList))
        return false;
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    ZVParagraph *t_focus = p_field->GetFocusParagraph();
    if (t_head == nullptr || t_focus == nullptr)
        return false;
    ZVFieldMeasureTextHeight(p_field);
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    int32_t t_x = 0, t_y = 0;
    ZVFieldGetTextOrigin(p_field, t_x, t_y);
    // The focus paragraph is looked for among the shown ones: one left over from other text shows nothing.
    ZVParagraph *t_paragraph = t_head;
    while (t_paragraph != t_focus)
    {
        t_y += ZVParagraphGetHeight(t_paragraph, t_head, t_fixed);
        t_paragraph = t_paragraph->NextParagraph();
        if (t_paragraph == t_head)
            return false;
    }
    if (t_focus->GetLength() == 0 || t_focus->IsHidden())
        return false;
    bool t_windows = g_engine.look_and_feel == kZVLookAndFeelWindows95;
    int32_t t_height = ZVParagraphGetHeight(t_focus, t_head, t_fixed);
    ZVFieldCaretRect t_content = ZVFieldGetContentRect(p_field);
    ZVFieldCaretRect t_rect = {t_content.x, t_y + 1, t_content.width, std::max(0, t_height - 2)};
    if (!Place(p_field, t_rect, t_windows ? 1 : 2))
        return false;
    int32_t t_inset = t_windows ? 2 : 1;
    t_rect.x = t_content.x + t_inset;
    t_rect.width = t_content.width - 2 * t_inset;
    if (t_rect.width <= 0)
        return false;
    r_caret.rects[0] = t_rect;
    r_caret.count = 1;
    return true;
}

bool TextCaretRects(ZVField *p_field, ZVFieldShownCaret &r_caret)
{
    if (!ZVFieldCaretBlinkIsShown(p_field))
        return false;
    ZVFieldCaretRect t_rects[2];
    // While composed text is shown the caret stands at the composition's cursor.
    int32_t t_composing = 0;
    uint32_t t_count = ZVFieldGetCompositionCaret(p_field, t_composing)
                           ? ZVFieldGetCaretRectsAt(p_field, t_composing, t_rects)
                           : ZVFieldGetCaretRects(p_field, t_rects);
    // Each half is placed on its own; one cut away leaves the other.
    for (uint32_t i = 0; i < t_count; i++)
        if (Place(p_field, t_rects[i], 1))
            r_caret.rects[r_caret.count++] = t_rects[i];
    return r_caret.count != 0;
}

} // namespace

ZVFieldCaretRect ZVFieldGetContentRect(const ZVField *p_field)
{
    ZVRectangle t_rect = p_field->GetRect();
    int32_t t_border = p_field->GetBorderWidth();
    int32_t t_width = int32_t(t_rect.width) - 2 * t_border, t_height = int32_t(t_rect.height) - 2 * t_border;
    int32_t t_shadow = p_field->GetShadowOffset();
    if (p_field->GetFlag(kZVObjectFlagShadow) && t_shadow > 0 && t_shadow < t_rect.width && t_shadow < t_rect.height)
    {
        t_width -= t_shadow;
        t_height -= t_shadow;
    }
    int32_t t_bar = p_field->GetScrollbarWidth();
    if (p_field->GetHScrollbar() != nullptr && t_bar < t_rect.height)
        t_height -= t_bar - 1;
    if (p_field->GetVScrollbar() != nullptr && t_bar < t_rect.width)
        t_width -= t_bar - 1;
    return ZVFieldCaretRect{t_rect.x + t_border, t_rect.y + t_border, std::max(0, t_width), std::max(0, t_height)};
}

ZVFieldShownCaret ZVFieldGetShownCaret(ZVField *p_field)
{
    ZVFieldShownCaret t_caret;
    if (p_field == nullptr || !p_field->IsOpen() || p_field->GetCurrentParagraphs() == nullptr)
        return t_caret;
    bool t_locked = p_field->GetFlag(kZVFieldFlagLockText);
    bool t_shown = false;
    ZVFieldCaretKind t_kind = ZVFieldCaretKind::kNone;
    if (p_field->GetState(kZVFieldStateDropCaret) && !t_locked && !p_field->IsListField())
    {
        t_kind = ZVFieldCaretKind::kDrop;
        t_shown = DropCaretRect(p_field, t_caret);
    }
    else if (p_field->IsListField())
    {
        t_kind = ZVFieldCaretKind::kListFrame;
        t_shown = p_field->GetState(kZVControlStateFocused) && g_engine.look_and_feel != kZVLookAndFeelMacintosh &&
                  ListFrameRect(p_field, t_caret);
    }
    else if (!t_locked)
    {
        t_kind = ZVFieldCaretKind::kText;
        t_shown = TextCaretRects(p_field, t_caret);
    }
    if (!t_shown)
        return ZVFieldShownCaret{};
    t_caret.kind = t_kind;
    return t_caret;
}

void ZVFieldDropCaretFollow(ZVField *p_field)
{
    if (p_field != nullptr && p_field->GetState(kZVFieldStateDropCaret))
        TrackPointer(p_field);
}

bool ZVFieldDropCaretStep(ZVField *p_field)
{
    if (p_field == nullptr || !p_field->GetState(kZVFieldStateDropCaret))
        return false;
    if (p_field->IsOpen() && PointerOutsideContent(p_field))
        TrackPointer(p_field);
    return true;
}

int32_t ZVFieldGetDropCaretIndex(ZVField *p_field)
{
    // A field the pointer has not been followed over yet takes the pointer as it is.
    if (s_drop.field.Get() != p_field)
        return ZVFieldIndexUnderPointer(p_field);
    return s_drop.index;
}
