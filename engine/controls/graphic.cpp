// The graphic control: life, fields, the mapping of caps, joins and fill rules to flag bits, edit tools
// and the shape-aware hit test.
#include "engine/controls/graphic.h"
#include "engine/controls/control_kinds.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/controls/graphic_edit_tool.h"
#include "engine/objects/engine_globals.h"
#include "foundation/memory.h"
#include "foundation/name.h"

namespace
{
template <typename T> bool CopyArray(const T *p_source, uint32_t p_count, T *&r_copy)
{
    r_copy = nullptr;
    if (p_source == nullptr || p_count == 0)
        return true;
    if (!ZVMemoryNewArray(p_count, r_copy))
        return false;
    memcpy(r_copy, p_source, p_count * sizeof(T));
    return true;
}
} // namespace

ZVGraphic::ZVGraphic()
{
    SetFlag(kZVObjectFlagTraversalOn | kZVObjectFlagOpaque | kZVObjectFlagShowBorder, false);
    SetFlag(kZVGraphicFlagAlignCenter | kZVGraphicFlagRoundCap | kZVGraphicFlagAntialiased |
                kZVGraphicFlagFillRuleNone,
            true);
}

ZVGraphic::ZVGraphic(const ZVGraphic &p_source)
    : ZVControl(p_source), m_line_size(p_source.m_line_size), m_angle(p_source.m_angle),
      m_start_angle(p_source.m_start_angle), m_arc_angle(p_source.m_arc_angle),
      m_round_radius(p_source.m_round_radius), m_arrow_size(p_source.m_arrow_size),
      m_poly_sides(p_source.m_poly_sides), m_marker_line_size(p_source.m_marker_line_size),
      m_miter_limit(p_source.m_miter_limit)
{
    // A copy that runs out of memory loses the lists it could not copy rather than sharing them.
    if (CopyArray(p_source.m_dashes, p_source.m_dash_count, m_dashes))
        m_dash_count = m_dashes != nullptr ? p_source.m_dash_count : 0;
    if (CopyArray(p_source.m_points, p_source.m_point_count, m_points))
        m_point_count = m_points != nullptr ? p_source.m_point_count : 0;
    if (CopyArray(p_source.m_marker_points, p_source.m_marker_count, m_marker_points))
        m_marker_count = m_marker_points != nullptr ? p_source.m_marker_count : 0;
    if (p_source.m_label != nullptr)
        m_label = ZVValueRetain(p_source.m_label);
    m_fill_gradient = ZVGradientFillCopy(p_source.m_fill_gradient);
    m_stroke_gradient = ZVGradientFillCopy(p_source.m_stroke_gradient);
}

ZVGraphic::~ZVGraphic()
{
    ZVMemoryDeleteArray(m_dashes);
    ZVMemoryDeleteArray(m_vertex_cache);
    ZVMemoryDeleteArray(m_points);
    ZVMemoryDeleteArray(m_marker_points);
    ZVMemoryDeleteArray(m_reference_points);
    if (m_label != nullptr)
        ZVValueRelease(m_label);
    ZVGradientFillDelete(m_fill_gradient);
    ZVGradientFillDelete(m_stroke_gradient);
    delete m_edit_tool;
}

ZVControl *ZVGraphic::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    ZVGraphic *t_copy = new (std::nothrow) ZVGraphic(*this);
    if (t_copy != nullptr && p_attach)
        t_copy->Attach(p_placement, p_invisible);
    return t_copy;
}

// ---- Fields.

void ZVGraphic::ReplacePoints(ZVPoint *p_points, uint16_t p_count)
{
    if (p_points != m_points)
        ZVMemoryDeleteArray(m_points);
    m_points = p_count != 0 ? p_points : nullptr;
    if (p_count == 0 && p_points != nullptr)
        ZVMemoryDeleteArray(p_points);
    m_point_count = p_count;
    DropScalingReference();
}

void ZVGraphic::ReplaceMarkerPoints(ZVPoint *p_points, uint16_t p_count)
{
    if (p_points != m_marker_points)
        ZVMemoryDeleteArray(m_marker_points);
    m_marker_points = p_count != 0 ? p_points : nullptr;
    if (p_count == 0 && p_points != nullptr)
        ZVMemoryDeleteArray(p_points);
    m_marker_count = p_count;
}

void ZVGraphic::ReplaceDashes(uint8_t *p_dashes, uint16_t p_count)
{
    if (p_dashes != m_dashes)
        ZVMemoryDeleteArray(m_dashes);
    m_dashes = p_count != 0 ? p_dashes : nullptr;
    if (p_count == 0 && p_dashes != nullptr)
        ZVMemoryDeleteArray(p_dashes);
    m_dash_count = p_count;
}

void ZVGraphic::DropScalingReference()
{
    ZVMemoryDeleteArray(m_reference_points);
    m_reference_points = nullptr;
    m_reference_rect = ZVRectangle{0, 0, 0, 0};
}

void ZVGraphic::DropVertexCache()
{
    ZVMemoryDeleteArray(m_vertex_cache);
    m_vertex_cache = nullptr;
    m_vertex_count = 0;
}

ZVStringRef ZVGraphic::GetLabel() const
{
    if (m_label != nullptr && !ZVStringIsEmpty(m_label))
        return m_label;
    return GetName() != nullptr ? ZVNameGetString(GetName()) : kZVEmptyString;
}

void ZVGraphic::SetLabel(ZVStringRef p_label)
{
    ZVStringRef t_old = m_label;
    m_label = p_label != nullptr && !ZVStringIsEmpty(p_label) ? ZVValueRetain(p_label) : nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}

void ZVGraphic::ReplaceGradient(bool p_stroke, ZVGradientFill *p_gradient)
{
    ZVGradientFill *&t_slot = p_stroke ? m_stroke_gradient : m_fill_gradient;
    if (t_slot == p_gradient)
        return;
    // A gradient tool on the gradient that goes away ends with it: it would edit freed memory otherwise.
    uint32_t t_mode = p_stroke ? kZVGraphicEditModeStrokeGradient : kZVGraphicEditModeFillGradient;
    if (m_edit_tool != nullptr && m_edit_tool->GetKind() == t_mode)
        ReplaceEditTool(nullptr);
    ZVGradientFillDelete(t_slot);
    t_slot = p_gradient;
}

// ---- Caps, joins and fill rules.

uint32_t ZVGraphic::GetJoinStyle() const
{
    switch (GetFlags() & kZVGraphicFlagJoinMask)
    {
    case kZVGraphicFlagJoinMiter:
        return kZVGraphicJoinMiter;
    case kZVGraphicFlagJoinBevel:
        return kZVGraphicJoinBevel;
    default:
        return kZVGraphicJoinRound;
    }
}

void ZVGraphic::SetJoinStyle(uint32_t p_join)
{
    static const uint32_t kBits[] = {kZVGraphicFlagJoinRound, kZVGraphicFlagJoinMiter, kZVGraphicFlagJoinBevel};
    if (p_join > kZVGraphicJoinBevel)
        return;
    m_flags = (m_flags & ~kZVGraphicFlagJoinMask) | kBits[p_join];
}

uint32_t ZVGraphic::GetCapStyle() const
{
    if (GetFlag(kZVGraphicFlagRoundCap))
        return kZVGraphicCapRound;
    if (GetFlag(kZVGraphicFlagSquareCap))
        return kZVGraphicCapSquare;
    return kZVGraphicCapButt;
}

void ZVGraphic::SetCapStyle(uint32_t p_cap)
{
    if (p_cap < kZVGraphicCapButt || p_cap > kZVGraphicCapSquare)
        return;
    SetFlag(kZVGraphicFlagRoundCap | kZVGraphicFlagSquareCap, false);
    if (p_cap == kZVGraphicCapRound)
        SetFlag(kZVGraphicFlagRoundCap, true);
    else if (p_cap == kZVGraphicCapSquare)
        SetFlag(kZVGraphicFlagSquareCap, true);
}

uint32_t ZVGraphic::GetFillRule() const
{
    switch (GetFlags() & kZVGraphicFlagFillRuleMask)
    {
    case kZVGraphicFlagFillRuleNonZero:
        return kZVGraphicFillRuleNonZero;
    case kZVGraphicFlagFillRuleEvenOdd:
        return kZVGraphicFillRuleEvenOdd;
    default:
        return kZVGraphicFillRuleNone;
    }
}

void ZVGraphic::SetFillRule(uint32_t p_rule)
{
    static const uint32_t kBits[] = {kZVGraphicFlagFillRuleNone, kZVGraphicFlagFillRuleNonZero,
                                     kZVGraphicFlagFillRuleEvenOdd};
    if (p_rule > kZVGraphicFillRuleEvenOdd)
        return;
    m_flags = (m_flags & ~kZVGraphicFlagFillRuleMask) | kBits[p_rule];
}

// ---- Edit tools.

ZVObject *ZVGraphic::GetCard()
{
    for (ZVObject *t_owner = GetOwner(); t_owner != nullptr; t_owner = t_owner->GetOwner())
        if (t_owner->GetType() == kZVChunkTypeCard || t_owner->GetType() == kZVChunkTypeStack)
            return t_owner;
    return nullptr;
}

void ZVGraphic::DirtyEditToolHandles()
{
    if (m_edit_tool == nullptr || !IsOpen())
        return;
    ZVRectangle t_rect = m_edit_tool->GetHandlesRect();
    if (t_rect.width != 0 && t_rect.height != 0)
        ZVRedrawInvalidateStackRect(this, t_rect);
}

void ZVGraphic::ReplaceEditTool(ZVGraphicEditTool *p_tool)
{
    DirtyEditToolHandles();
    delete m_edit_tool;
    m_edit_tool = p_tool;
    DirtyEditToolHandles();
}

uint32_t ZVGraphic::GetEditMode() const
{
    return m_edit_tool != nullptr ? m_edit_tool->GetKind() : kZVGraphicEditModeNone;
}

// ---- Hit test.

bool ZVGraphic::IntersectsRect(const ZVRectangle &p_hit)
{
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return false;
    ZVRectangle t_r = ZVU_intersect_rect(p_hit, m_rect);
    if (t_r.width == 0 || t_r.height == 0)
        return false;
    if (GetState(kZVControlStateSelected) || t_r.width > 2 || t_r.height > 2)
        return true;
    if (m_edit_tool != nullptr && m_edit_tool->HitTestHandle(t_r.x, t_r.y) != -1)
        return true;
    return HitTestShape(p_hit);
}

bool ZVGraphic::HitTestShape(const ZVRectangle &p_hit)
{
    int32_t t_px = p_hit.x, t_py = p_hit.y;
    bool t_filled = GetFlag(kZVGraphicFlagFilled);
    switch (GetStyle())
    {
    case kZVGraphicStyleRectangle:
    case kZVGraphicStyleRoundRect:
    {
        if (t_filled)
            return true;
        int32_t t_band = m_line_size + (GetFlag(kZVObjectFlagShowBorder) ? GetBorderWidth() : 0);
        return !ZVU_point_in_rect(ZVU_reduce_rect(m_rect, t_band), t_px, t_py);
    }
    case kZVGraphicStylePolygon:
    case kZVGraphicStyleCurve:
        if (m_point_count < 2)
            return true;
        if (t_filled && ZVU_point_in_polygon(m_points, m_point_count, t_px, t_py))
            return true;
        return ZVU_point_near_polyline(m_points, m_point_count, t_px, t_py, m_line_size);
    case kZVGraphicStyleLine:
        return ZVU_point_near_polyline(m_points, m_point_count, t_px, t_py, m_line_size);
    case kZVGraphicStyleOval:
    {
        if (m_rect.width <= 4 || m_rect.height <= 4)
            return true;
        double t_rx = (m_rect.width >> 1) + 1, t_ry = (m_rect.height >> 1) + 1;
        double t_cx = m_rect.x + t_rx, t_cy = m_rect.y + t_ry;
        double t_dx = std::fabs(t_px - t_cx), t_dy = std::fabs(t_py - t_cy);
        if ((t_dx / t_rx) * (t_dx / t_rx) + (t_dy / t_ry) * (t_dy / t_ry) > 1)
            return false;
        if (t_filled)
            return true;
        double t_irx = t_rx - m_line_size - 2, t_iry = t_ry - m_line_size - 2;
        if (t_irx <= 0 || t_iry <= 0)
            return true;
        return (t_dx / t_irx) * (t_dx / t_irx) + (t_dy / t_iry) * (t_dy / t_iry) > 1;
    }
    case kZVGraphicStyleRegular:
    {
        // The vertices are built here when drawing has not built them yet.
        if (m_vertex_cache == nullptr)
        {
            ZVPoint *t_points;
            uint32_t t_count;
            if (!GetRegularPoints(t_points, t_count))
                return false;
            m_vertex_cache = t_points;
            m_vertex_count = uint16_t(t_count);
        }
        if (ZVU_point_near_polyline(m_vertex_cache, m_vertex_count, t_px, t_py, m_line_size))
            return true;
        return t_filled && ZVU_point_in_polygon(m_vertex_cache, m_vertex_count, t_px, t_py);
    }
    default:
        return false;
    }
}

// ---- Free forms.

ZVGraphic *ZVGraphicCast(ZVObject *p_object)
{
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeGraphic ||
        p_object->GetPropertyTable() != &kZVGraphicPropertyTable)
        return nullptr;
    return static_cast<ZVGraphic *>(p_object);
}

void ZVGraphicColorWillChange(ZVObject *p_object, uint32_t p_index)
{
    ZVGraphic *t_graphic = ZVGraphicCast(p_object);
    if (t_graphic == nullptr || (p_index != kZVObjectColorFore && p_index != kZVObjectColorBack))
        return;
    bool t_stroke = p_index == kZVObjectColorFore;
    if ((t_stroke ? t_graphic->GetStrokeGradient() : t_graphic->GetFillGradient()) == nullptr)
        return;
    t_graphic->ReplaceGradient(t_stroke, nullptr);
    t_graphic->Redraw();
}

ZVControl *ZVGraphicCreate()
{
    return new (std::nothrow) ZVGraphic();
}
