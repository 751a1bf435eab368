// The graphic's stack-file record (tag 18) and its share of the extended block. The layout is in
// graphic.h; every count read is checked against what the stream still holds before it is allocated.
#include <cstring>
#include <new>

#include "engine/controls/graphic.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "engine/objects/io_try.h"

namespace
{
// Font-flag bits: the label is stored as UTF-16; the object's text is Unicode.
constexpr uint8_t kLabelIsUnicode = 0x40;
// Load also takes this bit to mean that the label is stored as UTF-16.
constexpr uint8_t kTextIsUnicode = 0x80;

// Before this format a graphic had no antialiasing; up to it arrows had no size of their own, and before
// it lines always carried a dash block.
constexpr uint32_t kVersionArrowSize = 1400;

// Save and Load both use this to decide whether an old-format record carries a dash block, so the
// two sides must give the same answer for a style.
bool HasPointList(uint32_t p_style)
{
    return p_style == kZVGraphicStylePolygon || p_style == kZVGraphicStyleCurve || p_style == kZVGraphicStyleLine;
}

// Restores a flag word bit however the write ends.
class FlagScope
{
  public:
    // Remembers the flag's value before clearing it. With p_clear false the object does nothing at
    // either end.
    FlagScope(ZVGraphic *p_graphic, uint32_t p_mask, bool p_clear)
        : m_graphic(p_graphic), m_mask(p_mask), m_was(p_graphic->GetFlag(p_mask)), m_active(p_clear)
    {
        if (m_active)
            m_graphic->SetFlag(m_mask, false);
    }
    ~FlagScope()
    {
        if (m_active)
            m_graphic->SetFlag(m_mask, m_was);
    }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

  private:
    ZVGraphic *m_graphic;
    uint32_t m_mask;
    bool m_was;
    bool m_active;
};

ZVIOStatus WritePoints(ZVStreamRef p_stream, const ZVPoint *p_points, uint32_t p_count, int16_t p_dx, int16_t p_dy)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVPoint t_point = p_points[i];
        // An x of -32768 marks a break and is written unshifted; adding an offset of 10 would turn
        // it into -32758, an ordinary coordinate.
        if (t_point.x != -32768)
            t_point = ZVPoint{int16_t(t_point.x + p_dx), int16_t(t_point.y + p_dy)};
        ZV_TRY(ZVIOWriteInt16(p_stream, t_point.x));
        ZV_TRY(ZVIOWriteInt16(p_stream, t_point.y));
    }
    return kZVIOStatusNormal;
}

// A count of items of the size that the stream must still hold.
bool Fits(ZVStreamRef p_stream, uint32_t p_count, uint32_t p_size)
{
    // A stream that cannot say how much it holds passes the test. The product is formed in 64 bits
    // so that a large count cannot wrap: 65535 points of 4 bytes need 262140.
    size_t t_available;
    return !ZVStreamGetAvailableForRead(p_stream, t_available) || uint64_t(p_count) * p_size <= t_available;
}

// Returns an array the caller owns, or null with a count of 0. The results are filled in at the
// end, and a read that fails halfway frees the array first.
ZVIOStatus ReadPoints(ZVStreamRef p_stream, ZVPoint *&r_points, uint16_t &r_count)
{
    uint16_t t_count;
    ZV_TRY(ZVIOReadUInt16(p_stream, t_count));
    r_points = nullptr;
    r_count = 0;
    if (t_count == 0)
        return kZVIOStatusNormal;
    if (!Fits(p_stream, t_count, 4))
        return kZVIOStatusError;
    ZVPoint *t_points;
    if (!ZVMemoryNewArray(t_count, t_points))
        return kZVIOStatusError;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVIOStatus t_status = ZVIOReadInt16(p_stream, t_points[i].x);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOReadInt16(p_stream, t_points[i].y);
        if (t_status != kZVIOStatusNormal)
        {
            ZVMemoryDeleteArray(t_points);
            return t_status;
        }
    }
    r_points = t_points;
    r_count = t_count;
    return kZVIOStatusNormal;
}
} // namespace

ZVIOStatus ZVGraphic::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    bool t_has_label = m_label != nullptr && !ZVStringIsEmpty(m_label);
    // The flag must be right before ZVControl::Save, because Load consults it after
    // ZVControl::Load to learn whether a label follows.
    SetFlag(kZVGraphicFlagLabel, t_has_label);
    // The bit is only ever set here: a reader of an older file told it how the label was stored.
    if (t_has_label && !ZVStringCanBeNative(m_label))
        m_font_flags |= kLabelIsUnicode;
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagGraphic));
    {
        // Writes the antialiased flag as off for formats that lack it. The inner block ends the
        // scope right after the control part, so the graphic gets its flag back even when ZV_TRY
        // returns early.
        FlagScope t_antialias(this, kZVGraphicFlagAntialiased, p_version < kZVStackFileVersion2700);
        // Uses the same tests as SaveExtended: if something there is set, the control has to be
        // told that an extended block is needed.
        bool t_extended = p_force_extended || m_fill_gradient != nullptr || m_stroke_gradient != nullptr ||
                          m_miter_limit != 10.0f || !MarginsAreDefault();
        ZV_TRY(ZVControl::Save(p_stream, p_part, t_extended, p_version));
    }
    ZV_TRY(ZVIOWriteUInt16(p_stream, uint16_t(m_angle)));
    ZV_TRY(ZVIOWriteUInt16(p_stream, m_line_size));
    uint32_t t_style = GetStyle();
    // Load has to read the same words in the same order. A polygon writes its marker part and
    // falls through to the arrow size and points; 3 markers take 2 + 2 + 12 bytes, marker line
    // size and count included.
    switch (t_style)
    {
    case kZVGraphicStyleRoundRect:
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_round_radius));
        break;
    case kZVGraphicStylePolygon:
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_marker_line_size));
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_marker_count));
        ZV_TRY(WritePoints(p_stream, m_marker_points, m_marker_count, 0, 0));
        [[fallthrough]];
    case kZVGraphicStyleCurve:
    case kZVGraphicStyleLine:
    {
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_arrow_size));
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_point_count));
        int16_t t_dx, t_dy;
        // The points are shifted by the saving origin, whereas the marker points above are written
        // with an offset of 0.
        ZVObjectGetSavingOrigin(t_dx, t_dy);
        ZV_TRY(WritePoints(p_stream, m_points, m_point_count, t_dx, t_dy));
        break;
    }
    case kZVGraphicStyleOval:
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_start_angle));
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_arc_angle));
        break;
    case kZVGraphicStyleRegular:
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_poly_sides));
        break;
    default:
        break;
    }
    // The oldest readers take a dash block after every point list, flagged or not.
    if (GetFlag(kZVGraphicFlagDashes) || (p_version < kVersionArrowSize && HasPointList(t_style)))
    {
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_dash_count));
        if (m_dash_count != 0)
            ZV_TRY(ZVIOWriteBytes(p_stream, m_dashes, 1, m_dash_count));
    }
    if (t_has_label)
    {
        // The older form depends on the encoding bit in m_font_flags, which was settled before
        // ZVControl::Save ran.
        if (p_version >= kZVStackFileVersion7000)
            ZV_TRY(ZVIOWriteString(p_stream, m_label));
        else
            ZV_TRY(ZVIOWriteStringLegacyUnicode(p_stream, m_label, 2, (m_font_flags & kLabelIsUnicode) != 0));
    }
    return ZVObjectSavePropertySetRecords(this, p_stream, p_version);
}

ZVIOStatus ZVGraphic::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    // The flags, font flags and style tested below come from the control part, so it has to be
    // read first.
    ZV_TRY(ZVControl::Load(p_stream, p_version));
    if (p_version < kZVStackFileVersion2700)
        SetFlag(kZVGraphicFlagAntialiased, false);
    // Must precede the label, whose older form is decoded according to this bit.
    if ((m_font_flags & kTextIsUnicode) != 0)
        m_font_flags |= kLabelIsUnicode;
    uint16_t t_word;
    ZV_TRY(ZVIOReadUInt16(p_stream, t_word));
    m_angle = int16_t(t_word);
    ZV_TRY(ZVIOReadUInt16(p_stream, m_line_size));
    uint32_t t_style = GetStyle();
    switch (t_style)
    {
    case kZVGraphicStyleRoundRect:
        ZV_TRY(ZVIOReadUInt16(p_stream, m_round_radius));
        break;
    case kZVGraphicStylePolygon:
    {
        ZV_TRY(ZVIOReadUInt16(p_stream, m_marker_line_size));
        ZVPoint *t_markers;
        uint16_t t_count;
        ZV_TRY(ReadPoints(p_stream, t_markers, t_count));
        // Handed over before the points are read, so the graphic owns the markers even if a later
        // read fails.
        ReplaceMarkerPoints(t_markers, t_count);
        [[fallthrough]];
    }
    case kZVGraphicStyleCurve:
    case kZVGraphicStyleLine:
    {
        ZV_TRY(ZVIOReadUInt16(p_stream, m_arrow_size));
        ZVPoint *t_points;
        uint16_t t_count;
        ZV_TRY(ReadPoints(p_stream, t_points, t_count));
        ReplacePoints(t_points, t_count);
        // The word is read above even for these formats, because it is in the record, but its
        // value gives way to the fixed size 3.
        if (p_version <= kVersionArrowSize)
            m_arrow_size = 3;
        break;
    }
    case kZVGraphicStyleOval:
        ZV_TRY(ZVIOReadUInt16(p_stream, m_start_angle));
        ZV_TRY(ZVIOReadUInt16(p_stream, m_arc_angle));
        break;
    case kZVGraphicStyleRegular:
        ZV_TRY(ZVIOReadUInt16(p_stream, m_poly_sides));
        break;
    default:
        break;
    }
    if (GetFlag(kZVGraphicFlagDashes) || (p_version < kVersionArrowSize && HasPointList(t_style)))
    {
        uint16_t t_count;
        ZV_TRY(ZVIOReadUInt16(p_stream, t_count));
        uint8_t *t_dashes = nullptr;
        if (t_count != 0)
        {
            if (!Fits(p_stream, t_count, 1) || !ZVMemoryNewArray(t_count, t_dashes))
                return kZVIOStatusError;
            ZVIOStatus t_status = ZVIOReadBytes(p_stream, t_dashes, t_count);
            if (t_status != kZVIOStatusNormal)
            {
                ZVMemoryDeleteArray(t_dashes);
                return t_status;
            }
            SetFlag(kZVGraphicFlagDashes, true);
            // A pattern of zeros gets a count of 0, as in SetDashes; the loop stops at the first
            // entry that is not 0.
            bool t_all_zero = true;
            for (uint32_t i = 0; i < t_count && t_all_zero; i++)
                t_all_zero = t_dashes[i] == 0;
            if (t_all_zero)
                t_count = 0;
        }
        ReplaceDashes(t_dashes, t_count);
    }
    if (GetFlag(kZVGraphicFlagLabel))
    {
        ZVStringRef t_label = nullptr;
        if (p_version >= kZVStackFileVersion7000)
            ZV_TRY(ZVIOReadString(p_stream, t_label));
        else
            ZV_TRY(ZVIOReadStringLegacyUnicode(p_stream, 2, (m_font_flags & kLabelIsUnicode) != 0, t_label));
        SetLabel(t_label);
        if (t_label != nullptr)
            ZVValueRelease(t_label);
    }
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

ZVIOStatus ZVGraphic::SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version)
{
    // The length is announced ahead of the data, so it is added up first and must match the writes
    // below. A changed miter limit and changed margins give 4 + 8 = 12.
    uint32_t t_flags = 0, t_length = 0;
    if (m_miter_limit != 10.0f)
        t_flags |= kZVGraphicExtendedMiterLimit, t_length += 4;
    if (m_fill_gradient != nullptr)
        t_flags |= kZVGraphicExtendedFillGradient, t_length += ZVGradientFillMeasure(m_fill_gradient);
    if (m_stroke_gradient != nullptr)
        t_flags |= kZVGraphicExtendedStrokeGradient, t_length += ZVGradientFillMeasure(m_stroke_gradient);
    if (!MarginsAreDefault())
        t_flags |= kZVGraphicExtendedMargins, t_length += 8;
    ZV_TRY(x_stream.WriteTag(t_flags, t_length));
    if ((t_flags & kZVGraphicExtendedMiterLimit) != 0)
    {
        // Copies the float's bits into an integer of the same size, so the value is stored exactly
        // and not converted.
        uint32_t t_bits;
        memcpy(&t_bits, &m_miter_limit, 4);
        ZV_TRY(x_stream.WriteUInt32(t_bits));
    }
    if (m_fill_gradient != nullptr)
        ZV_TRY(ZVGradientFillWrite(m_fill_gradient, x_stream));
    if (m_stroke_gradient != nullptr)
        ZV_TRY(ZVGradientFillWrite(m_stroke_gradient, x_stream));
    if ((t_flags & kZVGraphicExtendedMargins) != 0)
    {
        ZV_TRY(x_stream.WriteUInt16(uint16_t(m_left_margin)));
        ZV_TRY(x_stream.WriteUInt16(uint16_t(m_top_margin)));
        ZV_TRY(x_stream.WriteUInt16(uint16_t(m_right_margin)));
        ZV_TRY(x_stream.WriteUInt16(uint16_t(m_bottom_margin)));
    }
    return ZVObjectSaveExtended(this, x_stream, p_parts, p_version);
}

// Reads the parts in the order SaveExtended writes them: miter limit, fill gradient, stroke
// gradient, margins. The flags tell which are present, and the rest of p_length goes to the
// object's own part.
ZVIOStatus ZVGraphic::LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length)
{
    if (p_length == 0)
        return ZVObjectLoadExtended(this, x_stream, p_version, 0);
    uint32_t t_flags, t_length, t_header_length;
    ZV_TRY(x_stream.ReadBlockTag(p_length, t_flags, t_length, t_header_length));
    // Consumption is counted from here, after the header. With a length of 12 and 4 bytes read,
    // the margins fit exactly: 4 + 8 = 12.
    uint32_t t_start = x_stream.GetConsumed();
    // Each part must lie inside the record the header announced.
    auto t_fits = [&](uint32_t p_size) { return x_stream.GetConsumed() - t_start + p_size <= t_length; };
    if ((t_flags & kZVGraphicExtendedMiterLimit) != 0)
    {
        if (!t_fits(4))
            return kZVIOStatusError;
        uint32_t t_bits;
        ZV_TRY(x_stream.ReadUInt32(t_bits));
        memcpy(&m_miter_limit, &t_bits, 4);
    }
    for (uint32_t t_flag : {kZVGraphicExtendedFillGradient, kZVGraphicExtendedStrokeGradient})
    {
        if ((t_flags & t_flag) == 0)
            continue;
        if (!t_fits(kZVGradientFillHeaderSize))
            return kZVIOStatusError;
        // A gradient to read into. It belongs to this function until ReplaceGradient, so a failed
        // read has to delete it.
        ZVGradientFill *t_gradient = ZVGradientFillCreateDefault(m_rect);
        if (t_gradient == nullptr)
            return kZVIOStatusError;
        ZVIOStatus t_status = ZVGradientFillRead(t_gradient, x_stream);
        // The header test above covers just the fixed part, so this second test fails the load if
        // reading the whole gradient ran past the record.
        if (t_status == kZVIOStatusNormal && !t_fits(0))
            t_status = kZVIOStatusError;
        if (t_status != kZVIOStatusNormal)
        {
            ZVGradientFillDelete(t_gradient);
            return t_status;
        }
        ReplaceGradient(t_flag == kZVGraphicExtendedStrokeGradient, t_gradient);
    }
    if ((t_flags & kZVGraphicExtendedMargins) != 0)
    {
        if (!t_fits(8))
            return kZVIOStatusError;
        uint16_t t_margins[4];
        for (uint16_t &t_margin : t_margins)
            ZV_TRY(x_stream.ReadUInt16(t_margin));
        // The stream holds left, top, right, bottom, while StoreMargins is given left, right, top,
        // bottom, hence the indices 0, 2, 1, 3.
        StoreMargins(int16_t(t_margins[0]), int16_t(t_margins[2]), int16_t(t_margins[1]), int16_t(t_margins[3]));
    }
    ZV_TRY(x_stream.Skip(t_length));
    // With a p_length of 100, a header of 4 and a record of 12, the object part is left 84 bytes.
    return ZVObjectLoadExtended(this, x_stream, p_version, p_length - t_length - t_header_length);
}

