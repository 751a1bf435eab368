// The scrollbar's stack-file record.
//
// After tag 15 (all integers big-endian):
//   object part
//   [values]        flag 0x4000: (position - start) * k, thumb size * k, line increment * k, page
//                   increment * k as u16 each, truncated, k = 65535 / (end - start) (0 for an empty range)
//   [range, format] flags 0x4000 and 0x10000: the start and end labels (new-form strings from 7000, else
//                   legacy with a 2-byte prefix), then the number format's width, trailing and forced
//                   digits, u16 each
//   custom property sets
// A reader turns the labels into the start and end (a label that is no number reads as 0) and scales the
// four words back by (end - start) / 65535.
#include <cmath>
#include <cstdio>

#include "engine/controls/scrollbar.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "foundation/string.h"
#include "engine/objects/io_try.h"

namespace
{
// Files up to this format stored the rectangle with the focus border (and a horizontal value label's
// margin) inside it.
constexpr uint32_t kVersionOuterRect = 2000;
constexpr int32_t kValueLabelMargin = 4;

// A value scaled to the 16-bit word of the record. Reading divides by the same factor, so a word read
// back can come out a hair below its integer: that is snapped before truncating, or every round trip
// would lose one.
uint16_t ToWord(double p_value)
{
    double t_magnitude = std::fabs(p_value);
    double t_nearest = std::nearbyint(t_magnitude);
    if (std::fabs(t_magnitude - t_nearest) < 1e-6)
        t_magnitude = t_nearest;
    if (!(t_magnitude < 65535.0))
        return t_magnitude >= 65535.0 ? 65535 : 0;
    return uint16_t(t_magnitude);
}

// The label a range end is written with. A custom range with no label for this end (the other end or the
// number format made it custom) writes the value itself: an empty label reads back as 0, which would move
// an end that is not 0.
bool CopyLabelForSave(ZVStringRef p_label, double p_value, ZVStringRef &r_label)
{
    if ((p_label != nullptr && !ZVStringIsEmpty(p_label)) || p_value == 0.0)
    {
        r_label = ZVValueRetain(p_label != nullptr ? p_label : kZVEmptyString);
        return true;
    }
    char t_text[64];
    snprintf(t_text, sizeof(t_text), "%.17g", p_value);
    return ZVStringCreateWithCString(t_text, r_label);
}

double LabelValue(ZVStringRef p_label)
{
    double t_value;
    if (p_label == nullptr || !ZVU_parse_real_string(p_label, false, t_value))
        return 0.0;
    return t_value;
}
} // namespace

ZVIOStatus ZVScrollbar::Save(ZVStreamRef p_stream, uint32_t, bool p_force_extended, uint32_t p_version)
{
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagScrollbar));
    ZV_TRY(ZVObjectSave(this, p_stream, false, p_force_extended, p_version));
    if (GetFlag(kZVScrollbarFlagValues))
    {
        double t_span = m_end_value - m_start_value;
        double k = t_span == 0.0 ? 0.0 : 65535.0 / t_span;
        ZV_TRY(ZVIOWriteUInt16(p_stream, ToWord((m_position - m_start_value) * k)));
        ZV_TRY(ZVIOWriteUInt16(p_stream, ToWord(m_thumb_size * k)));
        ZV_TRY(ZVIOWriteUInt16(p_stream, ToWord(m_line_increment * k)));
        ZV_TRY(ZVIOWriteUInt16(p_stream, ToWord(m_page_increment * k)));
        if (GetFlag(kZVScrollbarFlagCustomRange))
        {
            bool t_new_form = p_version >= kZVStackFileVersion7000;
            ZVAutoRelease<ZVStringRef> t_start, t_end;
            if (!CopyLabelForSave(m_start_label, m_start_value, t_start.Out()) ||
                !CopyLabelForSave(m_end_label, m_end_value, t_end.Out()))
                return kZVIOStatusError;
            ZV_TRY(ZVIOWriteStringForm(p_stream, t_start.Get(), t_new_form, 2));
            ZV_TRY(ZVIOWriteStringForm(p_stream, t_end.Get(), t_new_form, 2));
            ZV_TRY(ZVIOWriteUInt16(p_stream, m_format_width));
            ZV_TRY(ZVIOWriteUInt16(p_stream, m_format_trailing));
            ZV_TRY(ZVIOWriteUInt16(p_stream, m_format_forced));
        }
    }
    return ZVObjectSavePropertySetRecords(this, p_stream, p_version);
}

ZVIOStatus ZVScrollbar::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    if (GetFlag(kZVScrollbarFlagValues))
    {
        uint16_t t_words[4];
        for (uint16_t &t_word : t_words)
            ZV_TRY(ZVIOReadUInt16(p_stream, t_word));
        if (GetFlag(kZVScrollbarFlagCustomRange))
        {
            bool t_new_form = p_version >= kZVStackFileVersion7000;
            ZVStringRef t_start = nullptr, t_end = nullptr;
            ZV_TRY(ZVIOReadStringForm(p_stream, t_new_form, 2, t_start));
            ZVIOStatus t_status = ZVIOReadStringForm(p_stream, t_new_form, 2, t_end);
            ZVAutoRelease<ZVStringRef> t_start_held(t_start);
            if (t_status != kZVIOStatusNormal)
                return t_status;
            ZVAutoRelease<ZVStringRef> t_end_held(t_end);
            StoreRangeEnd(false, LabelValue(t_start), t_start);
            StoreRangeEnd(true, LabelValue(t_end), t_end);
            ZV_TRY(ZVIOReadUInt16(p_stream, m_format_width));
            ZV_TRY(ZVIOReadUInt16(p_stream, m_format_trailing));
            ZV_TRY(ZVIOReadUInt16(p_stream, m_format_forced));
        }
        double t_factor = (m_end_value - m_start_value) / 65535.0;
        m_position = t_words[0] * t_factor + m_start_value;
        // The thumb is a size: a range running downwards gives it no sign.
        m_thumb_size = std::fabs(t_words[1] * t_factor);
        m_line_increment = t_words[2] * t_factor;
        m_page_increment = t_words[3] * t_factor;
    }
    if (p_version <= kVersionOuterRect)
    {
        int32_t t_inset = 0;
        if (GetFlag(kZVObjectFlagTraversalOn))
            t_inset += g_engine.focus_border_width;
        if (GetFlag(kZVScrollbarFlagShowValue) &&
            (m_flags & kZVScrollbarFlagOrientationMask) == kZVScrollbarOrientationHorizontal)
            t_inset += kValueLabelMargin;
        int32_t t_width = m_rect.width - 2 * t_inset, t_height = m_rect.height - 2 * t_inset;
        m_rect = ZVRectangle{int16_t(m_rect.x + t_inset), int16_t(m_rect.y + t_inset),
                             uint16_t(t_width > 0 ? t_width : 0), uint16_t(t_height > 0 ? t_height : 0)};
    }
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

