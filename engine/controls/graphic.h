// The graphic control (type 55): a vector shape drawn from a few numbers and a list of points. Its style is
// a rectangle, rounded rectangle, polygon, curve (free-hand points), oval (or arc), regular polygon or
// line; it can be filled, stroked with a line size, dash pattern, cap and join, carry arrow heads and a
// marker shape repeated at each vertex, be painted with fill and stroke gradients and show its label. It
// resizes by scaling its points (from a scaling reference kept at the first resize, so that repeated
// resizes do not add up rounding), hit-tests by its shape and lets the user drag its points or gradient
// handles through an edit tool.
//
// Points are in card coordinates; an entry whose x is -32768 is a break between sub-shapes.
//
// Record (tag 18, big-endian), after the object part:
//   angle u16 | line size u16 | by style: roundrect round radius u16; polygon marker line size u16,
//   marker count u16, markers (i16 x, i16 y), then as curve; curve and line arrow size u16, point count
//   u16, points (i16 x, i16 y, moved by the saving origin except breaks); oval start angle u16, arc angle
//   u16; regular poly sides u16 | [dash count u16, dash bytes] with the dash flag | [label] with the label
//   flag | custom property sets.
// Extended data: a tag header whose tag is the set of what follows (1 miter limit f32, 2 fill gradient,
// 4 stroke gradient, 8 margins i16 x 4) and whose length is their size, then the object's block.
#pragma once

#include <vector>

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/controls/gradient_fill.h"
#include "engine/objects/object_kind.h"
#include "foundation/string.h"

class ZVGraphicEditTool;

// Style values of the flag word's low three bits.
enum ZVGraphicStyle : uint32_t
{
    kZVGraphicStyleRectangle = 0,
    kZVGraphicStyleRoundRect = 1,
    kZVGraphicStylePolygon = 2,
    kZVGraphicStyleCurve = 3,
    kZVGraphicStyleOval = 4,
    kZVGraphicStyleRegular = 5,
    kZVGraphicStyleLine = 6,
    // Script values only: text is a rectangle without a line showing its name, arc an oval of 90 degrees.
    kZVGraphicStyleText = 7,
    kZVGraphicStyleArc = 8,
};

// The graphic's bits of the object flag word (stored in the file).
constexpr uint32_t kZVGraphicFlagStyleMask = 0x7;
constexpr uint32_t kZVGraphicFlagFilled = 0x40;
constexpr uint32_t kZVGraphicFlagAlignCenter = 0x200;
constexpr uint32_t kZVGraphicFlagAlignRight = 0x400;
constexpr uint32_t kZVGraphicFlagRoundCap = 0x4000;
constexpr uint32_t kZVGraphicFlagJoinMask = 0x18000;
constexpr uint32_t kZVGraphicFlagJoinRound = 0x8000;
constexpr uint32_t kZVGraphicFlagJoinMiter = 0x10000;
constexpr uint32_t kZVGraphicFlagJoinBevel = 0x18000;
constexpr uint32_t kZVGraphicFlagMarkerDrawn = 0x20000;
constexpr uint32_t kZVGraphicFlagMarkerFilled = 0x40000;
constexpr uint32_t kZVGraphicFlagDontResize = 0x80000;
constexpr uint32_t kZVGraphicFlagDashes = 0x100000;
constexpr uint32_t kZVGraphicFlagStartArrow = 0x200000;
constexpr uint32_t kZVGraphicFlagEndArrow = 0x400000;
constexpr uint32_t kZVGraphicFlagShowName = 0x800000;
constexpr uint32_t kZVGraphicFlagAntialiased = 0x1000000;
constexpr uint32_t kZVGraphicFlagLabel = 0x2000000;
constexpr uint32_t kZVGraphicFlagSquareCap = 0x4000000;
constexpr uint32_t kZVGraphicFlagFillRuleMask = 0x30000000;
constexpr uint32_t kZVGraphicFlagFillRuleNone = 0x10000000;
constexpr uint32_t kZVGraphicFlagFillRuleNonZero = 0x20000000;
constexpr uint32_t kZVGraphicFlagFillRuleEvenOdd = 0x30000000;

// The state bit of a graphic being drawn out point by point.
constexpr uint32_t kZVGraphicStateAddingPoints = 0x2000;

// Script enumerations of the caps, joins and fill rules.
constexpr uint32_t kZVGraphicCapButt = 1;
constexpr uint32_t kZVGraphicCapRound = 2;
constexpr uint32_t kZVGraphicCapSquare = 3;
constexpr uint32_t kZVGraphicJoinRound = 0;
constexpr uint32_t kZVGraphicJoinMiter = 1;
constexpr uint32_t kZVGraphicJoinBevel = 2;
constexpr uint32_t kZVGraphicFillRuleNone = 0;
constexpr uint32_t kZVGraphicFillRuleNonZero = 1;
constexpr uint32_t kZVGraphicFillRuleEvenOdd = 2;

// Edit modes (the kinds of the edit tools).
constexpr uint32_t kZVGraphicEditModeNone = 0;
constexpr uint32_t kZVGraphicEditModeFillGradient = 1;
constexpr uint32_t kZVGraphicEditModeStrokeGradient = 2;
constexpr uint32_t kZVGraphicEditModePolygon = 3;

// The most entries a point list holds.
constexpr uint32_t kZVGraphicMaxPoints = 65535;
// The most points a graphic drawn out with the mouse collects.
constexpr uint32_t kZVGraphicMaxDrawnPoints = 3500;

// Execution errors of the graphic properties.
constexpr uint32_t kZVExecErrorGraphicBadDash = 233;
constexpr uint32_t kZVExecErrorGraphicTooManyPoints = 896;

// Bits of the extended data's tag.
constexpr uint32_t kZVGraphicExtendedMiterLimit = 1;
constexpr uint32_t kZVGraphicExtendedFillGradient = 2;
constexpr uint32_t kZVGraphicExtendedStrokeGradient = 4;
constexpr uint32_t kZVGraphicExtendedMargins = 8;

// The graphic property table (parent: the control table).
extern const ZVPropertyTable kZVGraphicPropertyTable;
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicStyleTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicFillRuleTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicEditModeTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicCapStyleTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceGraphicJoinStyleTypeInfo;

class ZVGraphic : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeGraphic, "graphic", &kZVGraphicPropertyTable, &ZVObjectVisitor::OnGraphic)

  public:
    // A rectangle of line size 1, no traversal, not opaque, no border; centred label, round cap,
    // antialiased, fill rule none.
    ZVGraphic();
    // Every field but the vertex cache, the scaling reference and the edit tool; gradients copied without
    // their references.
    ZVGraphic(const ZVGraphic &p_source);
    ~ZVGraphic() override;

    // ---- Records (graphic_record.cpp).

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;
    ZVIOStatus SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version) override;
    ZVIOStatus LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length) override;

    // ---- Mouse (graphic_mouse.cpp).

    bool MouseMove(int32_t p_x, int32_t p_y) override;
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;

    // ---- Control operations.

    void SetRect(const ZVRectangle &p_rect) override;
    // The shape in its style, line and fill, with its arrows and label (graphic_drawing.cpp).
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;
    bool IntersectsRect(const ZVRectangle &p_rect) override;
    void FlipHorizontal() override;
    void FlipVertical() override;

    // ---- Geometry (graphic_geometry.cpp).

    // The control rectangle from the points (polygon, curve and line, unless dontResize).
    void ComputeRect();
    // Between the bounding box of the points and the control rectangle: line width, caps, joins, arrows
    // and markers.
    ZVRectangle GetOuterRect(const ZVRectangle &p_box) const;
    ZVRectangle GetInnerRect(const ZVRectangle &p_rect) const;
    // The marker shape at each vertex of a polygon (graphic_drawing.cpp).
    void DrawMarkers(ZVContext *p_context, const std::vector<ZVPoint> &p_points);
    // Closes every run of a polygon's point list (a copy of its first point after its last); false when the
    // list would pass 65,535 entries (it is then left alone). x_points comes from the ZVMemory calls.
    bool ClosePolygons(ZVPoint *&x_points, uint16_t &x_count);
    // The point tool's move of one point; with p_finish the shape is tidied and redrawn.
    void SetPoint(uint32_t p_index, int16_t p_x, int16_t p_y, bool p_finish);
    // The points of the present shape: corners, rounded corners, the oval's outline, the regular polygon or
    // the point list. The array comes from the ZVMemory calls.
    bool GetEffectivePoints(ZVPoint *&r_points, uint32_t &r_count);
    // The vertices of the regular style from the control rectangle (poly sides + 1 entries).
    bool GetRegularPoints(ZVPoint *&r_points, uint32_t &r_count) const;
    // The gradient follows a move or resize of the graphic to the new rectangle.
    void ScaleGradient(ZVGradientFill *p_gradient, const ZVRectangle &p_rect);
    // After a property change: the areas redrawn, an owning group told.
    void RedrawAfterChange(const ZVRectangle &p_old_rect);

    // ---- Fields.

    uint32_t GetStyle() const { return GetFlags() & kZVGraphicFlagStyleMask; }
    void SetStyleBits(uint32_t p_style) { m_flags = (m_flags & ~kZVGraphicFlagStyleMask) | (p_style & 7); }
    uint16_t GetLineSize() const { return m_line_size; }
    void SetLineSize(uint16_t p_size) { m_line_size = p_size; }
    int16_t GetAngle() const { return m_angle; }
    void SetAngle(int16_t p_angle) { m_angle = p_angle; }
    uint16_t GetStartAngle() const { return m_start_angle; }
    void SetStartAngle(uint16_t p_angle) { m_start_angle = p_angle; }
    uint16_t GetArcAngle() const { return m_arc_angle; }
    void SetArcAngle(uint16_t p_angle) { m_arc_angle = p_angle; }
    uint16_t GetRoundRadius() const { return m_round_radius; }
    void SetRoundRadius(uint16_t p_radius) { m_round_radius = p_radius; }
    uint16_t GetArrowSize() const { return m_arrow_size; }
    void SetArrowSize(uint16_t p_size) { m_arrow_size = p_size; }
    uint16_t GetPolySides() const { return m_poly_sides; }
    void SetPolySides(uint16_t p_sides) { m_poly_sides = p_sides; }
    uint16_t GetMarkerLineSize() const { return m_marker_line_size; }
    void SetMarkerLineSize(uint16_t p_size) { m_marker_line_size = p_size; }
    float GetMiterLimit() const { return m_miter_limit; }
    void SetMiterLimit(float p_limit) { m_miter_limit = p_limit; }

    const ZVPoint *GetPoints() const { return m_points; }
    uint16_t GetPointCount() const { return m_point_count; }
    // Takes the array (from the ZVMemory calls) and drops the scaling reference.
    void ReplacePoints(ZVPoint *p_points, uint16_t p_count);
    const ZVPoint *GetMarkerPoints() const { return m_marker_points; }
    uint16_t GetMarkerCount() const { return m_marker_count; }
    void ReplaceMarkerPoints(ZVPoint *p_points, uint16_t p_count);
    const uint8_t *GetDashes() const { return m_dashes; }
    uint16_t GetDashCount() const { return m_dash_count; }
    void ReplaceDashes(uint8_t *p_dashes, uint16_t p_count);
    bool HasScalingReference() const { return m_reference_points != nullptr; }
    void DropScalingReference();
    void DropVertexCache();
    const ZVPoint *GetVertexCache() const { return m_vertex_cache; }
    uint16_t GetVertexCacheCount() const { return m_vertex_count; }

    // The label as stored (null for none); GetLabel answers the name when the label is empty.
    ZVStringRef GetStoredLabel() const { return m_label; }
    ZVStringRef GetLabel() const;
    // Retains the text; an empty text clears it.
    void SetLabel(ZVStringRef p_label);

    ZVGradientFill *GetFillGradient() const { return m_fill_gradient; }
    ZVGradientFill *GetStrokeGradient() const { return m_stroke_gradient; }
    // Takes the gradient (null removes); the old one is deleted.
    void ReplaceGradient(bool p_stroke, ZVGradientFill *p_gradient);

    uint32_t GetJoinStyle() const;
    void SetJoinStyle(uint32_t p_join);
    uint32_t GetCapStyle() const;
    void SetCapStyle(uint32_t p_cap);
    uint32_t GetFillRule() const;
    void SetFillRule(uint32_t p_rule);

    ZVGraphicEditTool *GetEditTool() const { return m_edit_tool; }
    // Takes the tool (null ends the edit mode); the old one is deleted. Handle areas are marked dirty.
    void ReplaceEditTool(ZVGraphicEditTool *p_tool);
    // Marks the edit tool's handle area dirty on the card.
    void DirtyEditToolHandles();
    uint32_t GetEditMode() const;

  private:
    // The same g as GetOuterRect grows the box by.
    int32_t GetStrokeGrowth() const;
    bool GetMarkerBox(ZVRectangle32 &r_box) const;
    bool HitTestShape(const ZVRectangle &p_hit);
    // The owning card (null when there is none).
    ZVObject *GetCard();

    uint16_t m_line_size = 1;
    int16_t m_angle = 0;
    uint16_t m_start_angle = 0;
    uint16_t m_arc_angle = 360;
    uint16_t m_round_radius = 15;
    uint16_t m_arrow_size = 3;
    uint16_t m_poly_sides = 4;
    uint16_t m_dash_count = 0;
    uint16_t m_vertex_count = 0;
    uint16_t m_point_count = 0;
    uint16_t m_marker_count = 0;
    uint16_t m_marker_line_size = 1;
    uint8_t *m_dashes = nullptr;
    ZVPoint *m_vertex_cache = nullptr;
    ZVPoint *m_points = nullptr;
    ZVPoint *m_marker_points = nullptr;
    ZVPoint *m_reference_points = nullptr;
    ZVRectangle m_reference_rect{0, 0, 0, 0};
    ZVStringRef m_label = nullptr;
    ZVGradientFill *m_fill_gradient = nullptr;
    ZVGradientFill *m_stroke_gradient = nullptr;
    ZVGraphicEditTool *m_edit_tool = nullptr;
    float m_miter_limit = 10.0f;
    // The point new vertices start from while the graphic is drawn out.
    ZVPoint m_anchor{0, 0};
};

// ---- Free forms.

// The graphic behind an object pointer; null for anything else.
ZVGraphic *ZVGraphicCast(ZVObject *p_object);
// Before the colour or pattern of an index is set: a graphic deletes its fill gradient for the back colour
// (1) and its stroke gradient for the fore colour (0). Nothing for other objects.
void ZVGraphicColorWillChange(ZVObject *p_object, uint32_t p_index);
