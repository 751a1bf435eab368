/*
 * Holds the text, pointer position and card of one tip and turns them into a small popup window.
 * SetTip stores the text and MouseMoved the place; both arm a delayed message, Timer receives it,
 * and ShowTip measures the text and opens the window. ShowTip needs the text and a card, so a text
 * set before any move waits for the pointer. RenderTip paints the open window with the font that
 * ShowTip left in m_font and splits the lines the same way. The functions at the end hook creation
 * and card closing into the windowed screen services.
 */
#include "engine/stacks/tooltip_stack.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/controls/control_theme_drawing.h"
#include "engine/drawing/graphics_context.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/stack_services.h"
#include "engine/objects/theme_services.h"
#include "engine/objects/windowed_screen_services.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/text/font_cache.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "graphics/graphics.h"

namespace
{

// The stack constructed last; its destructor sets this back to null.
ZVTooltipStack *s_instance = nullptr;

// Side of the square handed to OpenInMode as anchor; the pointer is its top left corner, not its
// centre.
constexpr int16_t kAnchorSize = 16;
// Pixels between lines and around the text.
constexpr int32_t kLineGap = 3;
// Added once to the widest line. RenderTip draws at x 4, so a line of 100 pixels gives a window
// 108 wide with 4 free on each side.
constexpr int32_t kTextInset = 8;
constexpr uint32_t kBackColorProperty = 240;

// The new value is retained before the old one is released, so passing the value already in the
// slot cannot free it midway.
void Replace(ZVStringRef &x_slot, ZVStringRef p_value)
{
    ZVStringRef t_old = x_slot;
    x_slot = ZVValueRetain(p_value);
    ZVValueRelease(t_old);
}

// Measures the text line by line and fails only when a line cannot be copied. An empty text counts
// as one line and "ab\n" as two, the second empty.
bool LineWidths(ZVFont *p_font, ZVStringRef p_text, int32_t &r_widest, uint32_t &r_lines)
{
    r_widest = 0;
    r_lines = 0;
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_start = 0;
    // The index runs one past the last character so that the final line, which has no newline
    // after it, is closed too. The length test comes first and keeps that index from being read.
    for (uint32_t i = 0; i <= t_length; i++)
    {
        if (i < t_length && ZVStringGetCharAtIndex(p_text, i) != '\n')
            continue;
        ZVAutoRelease<ZVStringRef> t_line;
        if (!ZVStringCopySubstring(p_text, ZVRange{t_start, i - t_start}, t_line.Out()))
            return false;
        r_widest = std::max(r_widest, ZVFontMeasureText(p_font, t_line.Get()));
        r_lines += 1;
        t_start = i + 1;
    }
    return true;
}

} // namespace

ZVTooltipStack::ZVTooltipStack()
{
    // Nothing the tooltip does may reach a script: neither the stack nor its card hears messages.
    SetState(kZVObjectStateNoMessages, true);
    if (EnsureCard())
        GetCards()->SetState(kZVObjectStateNoMessages, true);
    SetSizeLimits(1, 1, GetMaxWidth(), GetMaxHeight());
    m_tip = ZVValueRetain(kZVEmptyString);
    s_instance = this;
}

ZVTooltipStack::~ZVTooltipStack()
{
    // A stack constructed later may have taken the pointer over; it must keep it.
    if (s_instance == this)
        s_instance = nullptr;
    if (g_dispatcher != nullptr)
        g_dispatcher->RemoveTransientStack(this);
    // Pending timers of a deleted object are skipped by the screen; the screen may be gone already.
    if (m_font != nullptr)
        ZVFontRelease(m_font);
    ZVValueRelease(m_tip);
}

void ZVTooltipStack::CancelTimers()
{
    if (g_engine.screen != nullptr)
        g_engine.screen->CancelMessages(this, nullptr);
}

void ZVTooltipStack::Schedule(ZVNameRef p_name, uint32_t p_delay_ms)
{
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(this, p_name, p_delay_ms);
}

void ZVTooltipStack::CloseWindow()
{
    if (IsOpen())
        Close();
}

// The comparison is exact, so a change of case alone counts as a new text. A null text is treated
// as an empty one. For a new text m_shown is reset, which lets the window open again.
void ZVTooltipStack::SetTip(ZVStringRef p_text)
{
    if (p_text == nullptr)
        p_text = kZVEmptyString;
    if (ZVStringIsEqualTo(m_tip, p_text, kZVStringOptionExact))
        return;
    if (ZVStringIsEmpty(p_text))
    {
        Clear();
        return;
    }
    Replace(m_tip, p_text);
    m_shown = false;
    if (!IsTipOpen())
    {
        // A delay of 0 arms no opening, here or in MouseMoved.
        if (g_engine.tooltip_delay != 0)
            Schedule(kZVNameInternal, g_engine.tooltip_delay);
        return;
    }
    // Open over another control: the new text shows at once.
    CloseWindow();
    // ShowTip may still refuse, for instance when the card is gone. The old window is closed by
    // then and m_shown is false, so the next move arms the delay again.
    ShowTip();
}

// Each move first drops the pending messages, so the delay counts from the last move: with a delay
// of 500 ms, moves at 0 and 300 ms open the tip at 800 ms.
void ZVTooltipStack::MouseMoved(int32_t p_x, int32_t p_y, ZVCard *p_card)
{
    CancelTimers();
    m_x = int16_t(p_x);
    m_y = int16_t(p_y);
    m_card.Set(p_card);
    if (ZVStringIsEmpty(m_tip))
        return;
    // An open tip has its display time restarted. A closed one is armed only if it has not been
    // shown for this text; otherwise the move schedules nothing.
    if (IsTipOpen())
        Schedule(kZVNameInternal2, g_engine.tooltip_duration);
    else if (!m_shown && g_engine.tooltip_delay != 0)
        Schedule(kZVNameInternal, g_engine.tooltip_delay);
}

// Dropping the font makes the next ShowTip create it anew from the engine's current tooltip font
// and size. m_shown is left alone, so a tip that was already open does not return for the same
// text.
void ZVTooltipStack::Hide()
{
    if (m_font != nullptr)
    {
        ZVFontRelease(m_font);
        m_font = nullptr;
    }
    CancelTimers();
    CloseWindow();
}

void ZVTooltipStack::Clear()
{
    if (ZVStringIsEmpty(m_tip))
        return;
    m_shown = false;
    // While the stack is already closing, a Clear reached from within that close must not start a
    // second one.
    if (!GetState(kZVStackStateClosing))
        CloseWindow();
    CancelTimers();
    Replace(m_tip, kZVEmptyString);
}

// Without its card ShowTip returns early, until the next move supplies another. A different card
// is left in place.
void ZVTooltipStack::ForgetCard(ZVCard *p_card)
{
    if (m_card.Get() == p_card)
        m_card.Release();
}

// Only two names are scheduled here, so whatever is not the opening message closes the window.
void ZVTooltipStack::Timer(ZVNameRef p_name, ZVParameter *)
{
    if (ZVNameIsEqualToCaseless(p_name, kZVNameInternal))
        ShowTip();
    else
        CloseWindow();
}

// Each check that fails returns without touching m_shown, so a tip that was refused can be tried
// again on a later move.
void ZVTooltipStack::ShowTip()
{
    ZVCard *t_card = static_cast<ZVCard *>(m_card.Get());
    if (ZVStringIsEmpty(m_tip) || t_card == nullptr)
        return;
    const ZVRectangle &t_card_rect = t_card->GetRect();
    // The right and bottom edges are exclusive: a card at x 0 with width 400 accepts 0 to 399.
    if (m_x < t_card_rect.x || m_y < t_card_rect.y || m_x >= t_card_rect.x + t_card_rect.width ||
        m_y >= t_card_rect.y + t_card_rect.height)
        return;
    ZVStack *t_target = ZVStackFromObject(t_card->GetStackObject());
    if (t_target == nullptr)
        return;
    // Without window focus events the front document stack counts as focused.
    bool t_focused = t_target->GetState(kZVObjectStateKeyFocused) || ZVEngineGetTopStack() == t_target;
    // A palette shows tips without having the focus; a stack in another mode must be focused.
    if (t_target->GetMode() != kZVWindowModePalette && !t_focused)
        return;

    ZVRectangle t_anchor = g_zv_stack_services->stack_to_window_rect(
        t_target, ZVRectangle{m_x, m_y, uint16_t(kAnchorSize), uint16_t(kAnchorSize)});
    // The plain screen puts a window's content at its stack's rectangle.
    t_anchor.x = int16_t(t_anchor.x + t_target->GetRect().x);
    t_anchor.y = int16_t(t_anchor.y + t_target->GetRect().y);
    SetOwner(g_dispatcher);
    SetSizeLimits(1, 1, GetMaxWidth(), GetMaxHeight());

    // If the colour string cannot be made, the tip still opens with the back colour it had.
    ZVAutoRelease<ZVStringRef> t_color;
    if (ZVStringCreateWithCString(g_engine.tooltip_color, t_color.Out()))
        SetStringPropQuiet(kBackColorProperty, t_color.Get());

    // The font is kept from one showing to the next, until Hide or the destructor releases it.
    if (m_font == nullptr)
    {
        ZVAutoRelease<ZVNameRef> t_name;
        if (!ZVNameCreateWithNativeChars(g_engine.tooltip_font,
                                         uint32_t(std::strlen(g_engine.tooltip_font)), t_name.Out()) ||
            !ZVFontCreate(t_name.Get(), 0, g_engine.tooltip_size, m_font))
            return;
    }
    int32_t t_widest = 0;
    uint32_t t_lines = 0;
    if (!LineWidths(m_font, m_tip, t_widest, t_lines))
        return;
    int32_t t_line_height = int32_t(ZVFontGetAscent(m_font) + ZVFontGetDescent(m_font));
    // Every line takes its own height plus the gap: two lines with ascent 12 and descent 4 give 2
    // * (16 + 3) = 38. Both sizes are clamped below because the rectangle holds 16 bits, and a
    // larger value would wrap.
    int32_t t_height = int32_t(t_lines) * (t_line_height + kLineGap);
    ZVRectangle &t_rect = *GetRectPointer();
    t_rect.width = uint16_t(std::clamp(t_widest + kTextInset, 1, 65535));
    t_rect.height = uint16_t(std::clamp(t_height, 1, 65535));

    OpenInMode(t_anchor, kZVWindowModeMenuLike, nullptr, 0, 0);
    m_shown = true;
}

// The bitmap has the size of the area, and the translation maps stack coordinates onto it: for an
// area at (10, 5), that point of the stack lands on pixel (0, 0).
ZVImageBitmap *ZVTooltipStack::RenderTip(const ZVRectangle &p_area)
{
    if (!IsTipOpen() || m_font == nullptr || p_area.width == 0 || p_area.height == 0)
        return nullptr;
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(p_area.width, p_area.height, t_bitmap))
        return nullptr;
    // Pixels that the drawing below does not reach stay zero.
    std::fill_n(t_bitmap->pixels, size_t(p_area.width) * p_area.height, 0u);
    ZVGContextRef t_gcontext;
    if (!ZVGContextCreateWithPixels(p_area.width, p_area.height, t_bitmap->stride, t_bitmap->pixels, true, t_gcontext))
    {
        ZVImageBitmapDestroy(t_bitmap);
        return nullptr;
    }
    ZVGContextTranslate(t_gcontext, -float(p_area.x), -float(p_area.y));
    {
        // The inner block ends this wrapper before the context underneath it is released.
        ZVGraphicsContext t_context(t_gcontext);
        t_context.SetQuality(0);
        t_context.SetOpacity(255);
        ZVRectangle t_rect = {0, 0, GetRect().width, GetRect().height};
        // Under the native look the theme draws the tip's background and gives its text colour.
        ZVThemeWidget t_widget;
        t_widget.type = kZVThemeWidgetTooltip;
        bool t_themed = ZVControlDrawThemed(&t_context, t_widget, t_rect);
        if (!t_themed)
        {
            ZVObjectSetForeground(this, &t_context, kZVObjectColorBack, false);
            t_context.FillRect(t_rect, false);
        }
        // Black is used when the theme did not draw the tip, and also when it drew it but supplies
        // no text colour.
        if (!t_themed || !g_zv_theme_services->prepare_tooltip_text(&t_context))
            t_context.SetForeground(ZVColor{0, 0, 0});
        int32_t t_h = int32_t(ZVFontGetAscent(m_font) + ZVFontGetDescent(m_font));
        uint32_t t_length = ZVStringGetLength(m_tip);
        uint32_t t_start = 0, t_line = 0;
        // Must split as LineWidths does, or the lines no longer fit the measured height. A line
        // that cannot be copied is left blank but still counted, so the later ones keep their
        // places.
        for (uint32_t i = 0; i <= t_length; i++)
        {
            if (i < t_length && ZVStringGetCharAtIndex(m_tip, i) != '\n')
                continue;
            ZVAutoRelease<ZVStringRef> t_text;
            if (ZVStringCopySubstring(m_tip, ZVRange{t_start, i - t_start}, t_text.Out()))
                ZVObjectDrawText(this, &t_context, 4, t_h + int32_t(t_line) * (t_h + kLineGap), t_text.Get(), m_font);
            t_line += 1;
            t_start = i + 1;
        }
        if (!t_themed)
            ZVObjectDrawBorder(this, &t_context, t_rect, 1);
    }
    ZVGContextRelease(t_gcontext);
    return t_bitmap;
}

ZVTooltipStack *ZVTooltipStackGet()
{
    // Both pointers must agree: a stack that was constructed but is not the one the engine holds
    // is not handed out.
    return s_instance != nullptr && g_engine.tooltip_stack.Get() == s_instance ? s_instance : nullptr;
}

ZVTooltipStack *ZVTooltipStackCreate()
{
    ZVTooltipStack *t_stack = new (std::nothrow) ZVTooltipStack();
    if (t_stack == nullptr)
        return nullptr;
    t_stack->SetName(ZVNAME("Tool Tip"));
    // The dispatcher owns its transient stacks and deletes them with itself.
    if (g_dispatcher != nullptr)
        g_dispatcher->AppendTransientStack(t_stack);
    return t_stack;
}

namespace
{

ZVObject *CreateTooltipStack()
{
    return ZVTooltipStackCreate();
}

// The cast pointer is only compared with the remembered card.
void TooltipCardClosed(ZVObject *p_card)
{
    if (ZVTooltipStack *t_tip = ZVTooltipStackGet())
        t_tip->ForgetCard(static_cast<ZVCard *>(p_card));
}

} // namespace

void ZVTooltipStackInstallSeams()
{
    // The screen part stays as it is (a window layer brings its own).
    const ZVWindowedScreenServices &t_current = g_zv_windowed_screen_services.Get();
    static ZVWindowedScreenServices s_services;
    // The whole table is copied before the two entries are replaced, so the other services stay as
    // installed.
    s_services = t_current;
    s_services.create_tooltip_stack = CreateTooltipStack;
    s_services.tooltip_card_closed = TooltipCardClosed;
    g_zv_windowed_screen_services.Install(s_services);
}
