// The scrollbar's geometry: the orientation and value-label extent of its layout, the track, the thumb
// for a position, and the part of the bar under the mouse. No native theme is built, so the engine's own
// geometry serves every look.
#include <cmath>

#include "engine/controls/scrollbar.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "foundation/string.h"

namespace
{
constexpr uint32_t kLookMacintosh = 4;

// The smallest proportional thumb along the track.
constexpr int32_t kMinimumThumb = 8;
// A fixed thumb's length when thumbs are not proportional.
constexpr int32_t kFixedThumb = 17;
// The thumb of a scale under Motif, and of every vertical scale.
constexpr int32_t kScaleThumb = 30;

bool IsMotif()
{
    return g_engine.look_and_feel == kZVLookAndFeelMotif;
}

// No native theme exists here, so the Macintosh look is always the one without a theme.
bool IsMacintosh()
{
    return g_engine.look_and_feel == kLookMacintosh;
}

ZVRectangle Inset(const ZVRectangle &p_rect, int32_t p_by)
{
    int32_t t_width = p_rect.width - 2 * p_by;
    int32_t t_height = p_rect.height - 2 * p_by;
    return ZVRectangle{int16_t(p_rect.x + p_by), int16_t(p_rect.y + p_by), uint16_t(t_width > 0 ? t_width : 0),
                       uint16_t(t_height > 0 ? t_height : 0)};
}

uint32_t LabelLength(ZVStringRef p_label)
{
    return p_label != nullptr ? ZVStringGetLength(p_label) : 0;
}
} // namespace

void ZVScrollbar::Layout()
{
    m_flags &= ~kZVScrollbarFlagOrientationMask;
    if (m_rect.height < m_rect.width)
        m_flags |= kZVScrollbarOrientationHorizontal;
    bool t_horizontal = IsHorizontal();
    if (!GetFlag(kZVScrollbarFlagShowValue))
    {
        m_label_extent = t_horizontal ? m_rect.height : m_rect.width;
        return;
    }
    if (t_horizontal)
    {
        m_label_extent = m_rect.height;
        if (IsMotif())
        {
            ZVRectangle t_text = ZVObjectMeasureText(this, ZVSTR("0"));
            m_label_extent = uint16_t(m_rect.height > t_text.height ? m_rect.height - t_text.height : 0);
        }
        return;
    }
    uint32_t t_chars = m_format_width > 0 ? m_format_width : 1;
    if (LabelLength(m_start_label) > t_chars)
        t_chars = LabelLength(m_start_label);
    uint32_t t_end_chars = m_end_label == nullptr || ZVStringIsEmpty(m_end_label) ? 5 : LabelLength(m_end_label);
    if (t_end_chars > t_chars)
        t_chars = t_end_chars;
    ZVRectangle t_zero = ZVObjectMeasureText(this, ZVSTR("0"));
    // The label's share of the width, in the 16-bit arithmetic the layout has always used.
    int16_t w = int16_t(m_rect.width > 0 ? m_rect.width : 1);
    int16_t g = int16_t(t_chars * t_zero.width);
    m_label_extent = uint16_t(int16_t(w - int16_t(g * (w - g)) / w - g));
}

ZVRectangle ZVScrollbar::GetTrackRect() const
{
    ZVRectangle t_track = m_rect;
    if (!GetFlag(kZVScrollbarFlagShowValue))
        return t_track;
    if (IsHorizontal())
    {
        if (IsMotif())
        {
            t_track.y = int16_t(m_rect.y + m_rect.height - m_label_extent);
            t_track.height = m_label_extent;
        }
    }
    else
        t_track.width = m_label_extent;
    return t_track;
}

// The computation runs along the bar's axis: "along" is x and width for a horizontal bar, y and height for
// a vertical one, and "across" the other pair.
ZVRectangle ZVScrollbar::GetThumbRect(double p_position) const
{
    bool t_horizontal = IsHorizontal();
    bool t_scale = GetFlag(kZVScrollbarFlagScale);
    ZVRectangle t_track = GetTrackRect();
    if (GetFlag(kZVObjectFlagShowBorder) && !(t_horizontal && t_scale && !IsMotif()))
        t_track = Inset(t_track, IsMacintosh() ? 1 : m_border_width);

    int32_t t_along_start = t_horizontal ? t_track.x : t_track.y;
    int32_t t_along_length = t_horizontal ? t_track.width : t_track.height;
    int32_t t_across_start = t_horizontal ? t_track.y : t_track.x;
    int32_t t_across_length = t_horizontal ? t_track.height : t_track.width;

    auto t_make = [&](int32_t p_start, int32_t p_length, int32_t p_cross_start, int32_t p_cross_length) {
        if (p_length < 0)
            p_length = 0;
        if (p_cross_length < 0)
            p_cross_length = 0;
        if (t_horizontal)
            return ZVRectangle{int16_t(p_start), int16_t(p_cross_start), uint16_t(p_length), uint16_t(p_cross_length)};
        return ZVRectangle{int16_t(p_cross_start), int16_t(p_start), uint16_t(p_cross_length), uint16_t(p_length)};
    };

    // A plain bar too stubby for a thumb (its thickness three times or more its length), or with a thumb
    // of size 0, shows none.
    int32_t t_thickness = t_horizontal ? m_rect.height : m_rect.width;
    int32_t t_length_of_bar = t_horizontal ? m_rect.width : m_rect.height;
    if (!t_scale && (m_thumb_size == 0.0 || t_thickness * 3 >= t_length_of_bar))
        return t_make(t_along_start, 0, t_across_start, 0);

    double b = m_end_value - m_start_value;
    double t_offset = p_position - m_start_value;
    if (t_scale)
    {
        int32_t t_length, t_cross = t_across_length;
        int32_t t_cross_start = t_across_start;
        if (!t_horizontal || IsMotif())
            t_length = kScaleThumb;
        else if (IsMacintosh())
        {
            t_length = 15;
            t_cross = 16;
            t_along_length -= 11;
            t_along_start += 7;
        }
        else
        {
            t_length = t_across_length > 25 ? 11 : t_across_length * 11 / 26;
            t_cross = t_across_length > 25 ? 20 : t_across_length - 6;
        }
        int32_t t_start = t_along_start;
        if (b != 0.0)
            t_start += int32_t((t_along_length - t_length) * t_offset / b);
        return t_make(t_start, t_length, t_cross_start, t_cross);
    }

    int32_t t_arrow = t_across_length;
    if (g_engine.proportional_thumbs)
    {
        int32_t t_left0 = t_along_start + t_arrow;
        int32_t t_usable = t_along_length - 2 * t_arrow + 1;
        double t_span = std::fabs(b);
        if (b == 0.0 || m_thumb_size == t_span)
            return t_make(t_left0, t_usable - 1, t_across_start, t_across_length);
        int32_t t_start = t_left0 + int32_t(t_offset * t_usable / b);
        int32_t t_length = int32_t(m_thumb_size * t_usable / t_span);
        int32_t t_minimum = IsMacintosh() ? t_arrow : kMinimumThumb;
        if (t_length < t_minimum)
        {
            t_start -= int32_t((m_thumb_size + t_offset) * (t_minimum - t_length) / t_span);
            if (t_start < t_left0)
                t_start = t_left0;
            t_length = t_minimum;
        }
        return t_make(t_start, t_length, t_across_start, t_across_length);
    }
    double t_divisor = b < 0.0 ? b + m_thumb_size : b - m_thumb_size;
    int32_t t_start = t_along_start + t_arrow;
    if (t_divisor != 0.0)
        t_start += int32_t((t_along_length - 2 * t_arrow - kFixedThumb) * t_offset / t_divisor);
    return t_make(t_start, kFixedThumb, t_across_start, t_across_length);
}

ZVScrollbarPart ZVScrollbar::HitPart(double &r_mouse_position)
{
    bool t_horizontal = IsHorizontal();
    ZVRectangle t_track = GetTrackRect();
    int32_t t_start = t_horizontal ? t_track.x : t_track.y;
    int32_t t_length = t_horizontal ? t_track.width : t_track.height;
    int32_t t_thickness = t_horizontal ? t_track.height : t_track.width;
    int32_t a = GetFlag(kZVScrollbarFlagScale) ? 0 : t_thickness - 1;
    int32_t t_mouse = t_horizontal ? m_last_mouse.x : m_last_mouse.y;

    int32_t t_usable = t_length - 2 * a;
    r_mouse_position =
        std::fabs(m_end_value - m_start_value) * (t_mouse - t_start - a) / double(t_usable > 1 ? t_usable : 1);

    if (t_mouse < t_start + a)
        return kZVScrollbarPartLineDecrease;
    if (t_mouse >= t_start + t_length - a)
        return kZVScrollbarPartLineIncrease;
    ZVRectangle t_thumb = GetThumbRect(m_position);
    int32_t t_thumb_start = t_horizontal ? t_thumb.x : t_thumb.y;
    int32_t t_thumb_length = t_horizontal ? t_thumb.width : t_thumb.height;
    if (t_mouse < t_thumb_start)
        return kZVScrollbarPartPageDecrease;
    if (t_mouse >= t_thumb_start + t_thumb_length)
        return kZVScrollbarPartPageIncrease;
    return kZVScrollbarPartThumb;
}

ZVRectangle ZVScrollbarThumbRect(const ZVScrollbar *p_scrollbar, double p_position)
{
    return p_scrollbar->GetThumbRect(p_position);
}
