// A group: its back colour when opaque, the children in ring order clipped to the content, its embedded
// scrollbars, and its border with the label (or name) set into the top edge.
#include <algorithm>

#include "engine/controls/control_drawing.h"
#include "engine/controls/control_theme_drawing.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/text/font_cache.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// When the two rectangles miss each other or merely touch, the result has both sizes at 0, which
// is what Draw tests before it paints. For example {0, 0, 10, 10} and {10, 0, 5, 5} give l = 10
// and r = 10, so {10, 0, 0, 0}.
ZVRectangle Intersection(const ZVRectangle &a, const ZVRectangle &b)
{
    // The edges are worked out in 32 bits because a 16-bit x plus a 16-bit width can pass the
    // 16-bit range.
    int32_t l = std::max<int32_t>(a.x, b.x), t = std::max<int32_t>(a.y, b.y);
    int32_t r = std::min<int32_t>(a.x + a.width, b.x + b.width), bo = std::min<int32_t>(a.y + a.height, b.y + b.height);
    if (r <= l || bo <= t)
        return {int16_t(l), int16_t(t), 0, 0};
    return {int16_t(l), int16_t(t), uint16_t(r - l), uint16_t(bo - t)};
}

} // namespace

void ZVGroup::Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite)
{
    ZVRectangle t_rect = GetRect();
    // A sprite takes the whole dirty rectangle for its children, without the cut to the content
    // rectangle.
    ZVRectangle t_area = p_sprite ? p_dirty : Intersection(p_dirty, GetContentRect());
    ZVControlDrawBegin(this, p_context, p_isolated);
    // The menubar group of its stack is the theme's menu bar under the native look.
    ZVThemeWidget t_bar;
    t_bar.type = kZVThemeWidgetMenuBar;
    // The empty branch is intended: the last condition does the drawing. If the theme declines,
    // control falls to the plain fill for an opaque group.
    if (g_engine.look_and_feel == kZVLookAndFeelNative && ZVControlIsMenubarGroup(this) &&
        ZVControlDrawThemed(p_context, t_bar, t_rect))
    {
    }
    else if (GetFlag(kZVObjectFlagOpaque))
    {
        ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
        p_context->FillRect(t_rect, false);
    }
    if (t_area.width != 0 && t_area.height != 0)
    {
        // Save and Restore bracket the clip so that it does not carry over to the scrollbars and
        // the frame.
        p_context->Save();
        p_context->ClipToRect(t_area);
        ZVControl *t_head = GetControlsHead();
        ZVControl *t_child = t_head;
        // The ring has no null end, so the walk stops on meeting the head again, and an empty
        // group must be kept out of the loop.
        if (t_child != nullptr)
            do
            {
                if (t_child->IsOpen() && (t_child->GetFlag(kZVObjectFlagVisible) || GetShowInvisibles()))
                    t_child->Draw(p_context, t_area, false, false);
                t_child = static_cast<ZVControl *>(t_child->Next());
            } while (t_child != t_head);
        p_context->Restore();
    }
    // The embedded bars lie over the children's edges, under the frame.
    ZVRectangle t_bars = Intersection(p_dirty, t_rect);
    // The bars are clipped against the group's full rectangle, not the content rectangle that
    // bounds the children.
    if (t_bars.width != 0 && t_bars.height != 0 && (GetHScrollbar() != nullptr || GetVScrollbar() != nullptr))
    {
        p_context->Save();
        p_context->ClipToRect(t_bars);
        for (ZVControl *t_bar : {GetHScrollbar(), GetVScrollbar()})
            if (t_bar != nullptr && t_bar->IsOpen())
            {
                ZVRectangle t_part = Intersection(t_bars, t_bar->GetRect());
                if (t_part.width != 0 && t_part.height != 0)
                    t_bar->Draw(p_context, t_part, false, false);
            }
        p_context->Restore();
    }
    // The label sits in the top border, the border broken behind it.
    ZVStringRef t_label = nullptr;
    // A null or empty label falls back to the name, and a group without either leaves t_label
    // null.
    if (GetFlag(kZVGroupFlagShowName))
        t_label = GetLabel() != nullptr && !ZVStringIsEmpty(GetLabel())
                      ? GetLabel()
                      : (GetName() != nullptr ? ZVNameGetString(GetName()) : nullptr);
    if (GetFlag(kZVObjectFlagShowBorder))
    {
        ZVRectangle t_frame = t_rect;
        ZVRectangle t_measure = {0, 0, 0, 0};
        if (t_label != nullptr && !ZVStringIsEmpty(t_label))
        {
            t_measure = ZVObjectMeasureText(this, t_label);
            // The frame's top moves down by half the text height while its bottom stays put. With
            // y = 100, height 60 and text 15 high, the half is 7 and the frame runs from 107 with
            // height 53. The clamp to 0 keeps a very short group from wrapping the unsigned
            // height.
            int32_t t_half = t_measure.height / 2;
            t_frame = {t_rect.x, int16_t(t_rect.y + t_half), t_rect.width,
                       uint16_t(std::max(0, int32_t(t_rect.height) - t_half))};
        }
        // The native look's theme draws the frame when it can.
        ZVThemeWidget t_widget;
        t_widget.type = kZVThemeWidgetGroupBox;
        t_widget.state = ZVControlThemeState(this);
        if (!ZVControlDrawThemed(p_context, t_widget, t_frame))
            ZVControlDrawFrame(this, p_context, t_frame, true);
        if (t_measure.height > 0)
        {
            // This follows the frame, since the filled box is what breaks the border line behind
            // the text. A zero height means that there was no label to measure.
            ZVRectangle t_box = {int16_t(t_rect.x + 8), t_rect.y, uint16_t(t_measure.width + 4), t_measure.height};
            ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
            p_context->FillRect(t_box, false);
            ZVControlDrawLabel(this, p_context, t_box, t_label, 1, GetFlag(kZVObjectFlagDisabled));
        }
    }
    else if (t_label != nullptr)
    {
        ZVRectangle t_measure = ZVObjectMeasureText(this, t_label);
        ZVControlDrawLabel(this, p_context,
                           {int16_t(t_rect.x + 8), t_rect.y, uint16_t(t_measure.width + 4), t_measure.height},
                           t_label, 1, GetFlag(kZVObjectFlagDisabled));
    }
    ZVControlDrawFocusBorder(this, p_context, t_rect);
    ZVControlDrawEnd(this, p_context, p_isolated);
}
