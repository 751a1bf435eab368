// The rubber-banded shapes of the paint tools (line, rectangle, rounded rectangle, oval, regular polygon),
// the pencil, and the stroke and fill of the curve and polygon paths, drawn by the graphics library on a
// context over the bitmap's own premultiplied pixels.
//
// Pixel geometry: a shape rectangle holds both of its corner pixels. Fills cover whole pixels (the path
// runs along pixel edges); strokes run through pixel centres, so a 1-pixel outline lands on exactly one
// row or column of pixels instead of half-covering two.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/media/image.h"
#include "engine/media/image_bitmap_operations.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object_properties.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "graphics/context.h"
#include "graphics/image.h"
#include "graphics/path.h"

namespace
{

// Draws shapes straight into m_bitmap while the mouse moves, undoing the previous step each time.
// BeginShape must come first: it sets the anchor and copies the bitmap to m_stroke_start. Each
// step of a line, rectangle, oval or regular polygon then works out the new shape, restores the
// area of the old and new shapes from that copy, and draws again through FillShapePath and
// StrokeShapePath. The pencil and curve segments restore nothing, so what they draw stays. The
// shape's rectangle in g_zv_paint_state carries over from one step to the next, and the drawing
// steps return the area to redraw in card coordinates.
constexpr double kPi = 3.14159265358979323846;

uint32_t Modifiers()
{
    return ZVEngineGetMouseState().modifiers;
}

// Returns null for a bitmap without pixels or when the library can't make the context, so callers
// test it before drawing. They also release it, and the bitmap has to outlive it.
ZVGContextRef OpenContext(ZVImageBitmap *p_bitmap)
{
    ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, p_bitmap->width, p_bitmap->height, p_bitmap->stride,
                          p_bitmap->pixels};
    ZVGContextRef t_context = nullptr;
    if (p_bitmap->width == 0 || p_bitmap->height == 0 || !ZVGContextCreateWithRaster(t_raster, t_context))
        return nullptr;
    return t_context;
}

// The image of a brush or pen pattern (stored id), as a library image; null for none.
ZVGImageRef PatternImage(uint32_t p_stored)
{
    // Both of these ids mean that no pattern is set, and SetPaint then falls back to the plain
    // colour, as it does when the image isn't found or has no area.
    if (p_stored == kZVBuiltInPatternOffset || p_stored == 0)
        return nullptr;
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVImage *t_image = t_stack != nullptr ? ZVImageCast(ZVStackFindObjectById(t_stack, kZVChunkTypeImage, p_stored))
                                          : nullptr;
    ZVImageBitmap *t_bitmap = nullptr;
    if (t_image == nullptr || t_image->GetRect().width == 0 || t_image->GetRect().height == 0)
        return nullptr;
    if (t_image->GetRep() == nullptr)
    {
        // An image without content is a transparent pattern of its size, as every pattern user sees it.
        if (!ZVImageBitmapCreate(t_image->GetRect().width, t_image->GetRect().height, t_bitmap))
            return nullptr;
        ZVImageBitmapClear(t_bitmap);
    }
    else if (!t_image->CopyBitmapAtSize(t_image->GetRect().width, t_image->GetRect().height, t_bitmap))
        return nullptr;
    // The pattern's pixels are described as unpremultiplied, unlike those in OpenContext, so the
    // two raster formats must not be swapped.
    ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                          t_bitmap->pixels};
    ZVGImageRef t_result = nullptr;
    if (!ZVGImageCreateWithRaster(t_raster, t_result))
        t_result = nullptr;
    ZVImageBitmapDestroy(t_bitmap);
    return t_result;
}

// A colour or pattern paint; while the right button draws, the shape's pixels are cleared instead.
void SetPaint(ZVGContextRef p_context, bool p_fill, bool p_brush)
{
    // Erasing is decided here, before brush, pen or pattern is looked at, so it works the same for
    // fills and strokes. In clear mode the shape only says which pixels to empty, and the white
    // colour doesn't show.
    if (g_zv_paint_state.right_button)
    {
        ZVGContextSetBlendMode(p_context, kZVGBlendModeClear);
        if (p_fill)
            ZVGContextSetFillRGBAColor(p_context, 1, 1, 1, 1);
        else
            ZVGContextSetStrokeRGBAColor(p_context, 1, 1, 1, 1);
        return;
    }
    // p_brush picks whose paint is used and p_fill picks where it is set, so the two are
    // independent: a pencil click fills with the pen's paint, and an outline can take the brush's.
    const ZVColor &t_color = p_brush ? g_engine.brush_color : g_engine.pen_color;
    ZVGImageRef t_pattern = PatternImage(p_brush ? g_engine.brush_pattern : g_engine.pen_pattern);
    if (t_pattern != nullptr)
    {
        if (p_fill)
            ZVGContextSetFillPattern(p_context, t_pattern, ZVGAffineTransformMakeIdentity(), 0);
        else
            ZVGContextSetStrokePattern(p_context, t_pattern, ZVGAffineTransformMakeIdentity(), 0);
        // PatternImage hands over a reference that belongs to this function, so it is released
        // once the context has been given the pattern.
        ZVGImageRelease(t_pattern);
        return;
    }
    // Colour channels run from 0 to 65535 and the library takes 0 to 1, so 65535 becomes 1.0 and
    // 13107 becomes 0.2.
    float t_red = t_color.red / 65535.0f, t_green = t_color.green / 65535.0f, t_blue = t_color.blue / 65535.0f;
    if (p_fill)
        ZVGContextSetFillRGBAColor(p_context, t_red, t_green, t_blue, 1);
    else
        ZVGContextSetStrokeRGBAColor(p_context, t_red, t_green, t_blue, 1);
}

void ApplyStrokeAttributes(ZVGContextRef p_context)
{
    if (g_engine.dashes != nullptr && g_engine.dash_count != 0)
    {
        float t_lengths[256];
        // The local array holds 256 lengths, and a longer dash list is cut to its first 256.
        uint32_t t_count = g_engine.dash_count < 256 ? g_engine.dash_count : 256;
        for (uint32_t i = 0; i < t_count; i++)
            t_lengths[i] = g_engine.dashes[i];
        ZVGContextSetStrokeDashes(p_context, 0, t_lengths, t_count);
    }
    if (g_engine.round_ends)
        ZVGContextSetStrokeCapStyle(p_context, kZVGCapStyleRound);
    else
    {
        ZVGContextSetStrokeCapStyle(p_context, kZVGCapStyleSquare);
        ZVGContextSetStrokeJoinStyle(p_context, kZVGJoinStyleMiter);
        ZVGContextSetStrokeMiterLimit(p_context, 1.0f);
    }
    uint16_t t_size = g_interface_settings.line_size;
    // Line size 0 still gives a 1-pixel stroke here, which is what lines and curves get.
    // Rectangles, ovals and regular polygons test for 0 themselves and skip the outline.
    ZVGContextSetStrokeWidth(p_context, t_size == 0 ? 1.0f : float(t_size));
}

// The points may come in any order, and both are inside the result, hence the + 1: (7, 5) and (3,
// 5) give x = 3, y = 5, width 5 and height 1.
ZVRectangle RectOfPoints(int32_t p_x1, int32_t p_y1, int32_t p_x2, int32_t p_y2)
{
    int32_t t_left = p_x1 < p_x2 ? p_x1 : p_x2, t_top = p_y1 < p_y2 ? p_y1 : p_y2;
    return ZVU_set_rect32(t_left, t_top, std::abs(p_x2 - p_x1) + 1, std::abs(p_y2 - p_y1) + 1);
}

void SnapPoint(ZVPoint &x_point)
{
    ZVU_snap_to_grid(x_point.x);
    ZVU_snap_to_grid(x_point.y);
}

// With Shift: the angle snapped to a multiple of 360/slices degrees.
ZVPoint SnapAngle(ZVPoint p_anchor, ZVPoint p_point)
{
    double t_dx = p_point.x - p_anchor.x, t_dy = p_point.y - p_anchor.y;
    double t_r = std::sqrt(t_dx * t_dx + t_dy * t_dy);
    double t_a = std::atan2(t_dy, t_dx);
    // With 8 slices the step is 45 degrees. Zero slices count as one, which avoids dividing by
    // zero and leaves a single direction, angle 0.
    double t_s = 2 * kPi / (g_engine.slices == 0 ? 1 : g_engine.slices);
    // Adding half a step before the floor picks the nearest multiple. A point at (10, 3) from the
    // anchor lies at about 16.7 degrees; with 45-degree steps it snaps to 0 and, keeping its
    // distance of 10.44, lands on (10, 0).
    double t_snapped = std::floor((t_a + t_s / 2) / t_s) * t_s;
    return ZVPoint{int16_t(p_anchor.x + int32_t(std::cos(t_snapped) * t_r)),
                   int16_t(p_anchor.y + int32_t(std::sin(t_snapped) * t_r))};
}

// With Shift: square, on the point's side of the anchor.
ZVPoint MakeSquare(ZVPoint p_anchor, ZVPoint p_point)
{
    // The shorter distance sets the side: an offset of (-30, 10) becomes (-10, 10).
    int32_t t_dx = p_point.x - p_anchor.x, t_dy = p_point.y - p_anchor.y;
    if (std::abs(t_dy) < std::abs(t_dx))
        p_point.x = int16_t(p_anchor.x + (t_dx < 0 ? -std::abs(t_dy) : std::abs(t_dy)));
    else
        p_point.y = int16_t(p_anchor.y + (t_dy < 0 ? -std::abs(t_dx) : std::abs(t_dx)));
    return p_point;
}

} // namespace

// Gives code outside this unit the same brush fill as the shapes, including the clearing done for
// the right button.
void ZVMutableImageRepSetBrushPaint(ZVGContextRef p_context)
{
    SetPaint(p_context, true, true);
}

void ZVMutableImageRep::BeginShape()
{
    m_state |= kZVMutableRepInProgress;
    SnapPoint(m_current);
    m_anchor = m_current;
    ZVPoint t_point = ImagePoint(m_anchor);
    // The rectangle starts as the anchor's own pixel, so the first step has a valid old area to
    // join with the new one.
    g_zv_paint_state.shape_rect = ZVRectangle{t_point.x, t_point.y, 1, 1};
    DropStrokeStart();
    ZVImageBitmapCopy(m_bitmap, m_stroke_start);
}

// Takes an area in image coordinates and puts back the pixels from before the shape began. Without
// a stored copy it does nothing.
void ZVMutableImageRep::RestoreFromStrokeStart(const ZVRectangle &p_area)
{
    if (m_stroke_start == nullptr)
        return;
    int32_t x = p_area.x, y = p_area.y, w = p_area.width, h = p_area.height;
    // A shape can be dragged past the image's edge, so the area is cut to the bitmap before any
    // row is addressed. The copy has to be the same size as m_bitmap, because the same offsets are
    // used in both.
    ZVImageBitmapClipRect(m_bitmap, x, y, w, h);
    if (w == 0 || h == 0)
        return;
    for (int32_t r = 0; r < h; r++)
        std::memcpy(m_bitmap->Row(uint32_t(y + r)) + x, m_stroke_start->Row(uint32_t(y + r)) + x, size_t(w) * 4);
    ZVImageBitmapCheckTransparency(m_bitmap);
}

// The far corner and the point of the shape being dragged (image coordinates), after snapping.
ZVRectangle ZVMutableImageRep::TrackShapeRect(bool p_snap_angle)
{
    SnapPoint(m_current);
    ZVRectangle t_old = g_zv_paint_state.shape_rect;
    ZVPoint t_point = m_current;
    if ((Modifiers() & kZVModifierShift) != 0)
        t_point = p_snap_angle ? SnapAngle(m_anchor, t_point) : MakeSquare(m_anchor, t_point);
    ZVPoint t_far = m_anchor;
    if (g_engine.centered)
        t_far = ZVPoint{int16_t(2 * m_anchor.x - t_point.x), int16_t(2 * m_anchor.y - t_point.y)};
    ZVPoint t_a = ImagePoint(t_far), t_b = ImagePoint(t_point);
    // The rectangle loses the direction of the drag, so both end points are kept as well;
    // DrawLineShape needs them to tell one diagonal from the other.
    g_zv_paint_state.shape_rect = RectOfPoints(t_a.x, t_a.y, t_b.x, t_b.y);
    m_shape_from = t_a;
    m_shape_to = t_b;
    // A stroke reaches past the rectangle by half its width. Size 5 gives 5 / 2 + 1 = 3 pixels,
    // enough for the 2 pixels it covers on either side of the centre row.
    int32_t t_grow = g_interface_settings.line_size / 2 + 1;
    ZVRectangle t_changed = ZVU_reduce_rect(ZVU_union_rect(t_old, g_zv_paint_state.shape_rect), -t_grow);
    t_changed.width += 1;
    t_changed.height += 1;
    // The restore must come before the caller draws, and its area includes the old rectangle, or
    // parts of the previous step would stay in the bitmap.
    RestoreFromStrokeStart(t_changed);
    return ZVU_offset_rect(t_changed, m_image_rect.x, m_image_rect.y);
}

ZVRectangle ZVMutableImageRep::DrawLineShape(bool p_centered_form)
{
    bool t_centered = g_engine.centered;
    // TrackShapeRect reads the global centred setting, so it is switched off for the call when the
    // line must start at the anchor, then put back.
    if (!p_centered_form)
        g_engine.centered = false;
    ZVRectangle t_changed = TrackShapeRect(true);
    g_engine.centered = t_centered;
    ZVGPathRef t_path = nullptr;
    // The previous line has already been wiped at this point, so the area is returned for
    // redrawing even though nothing new was drawn.
    if (!ZVGPathCreateMutable(t_path))
        return t_changed;
    ZVGPathMoveTo(t_path, ZVGPoint{m_shape_from.x + 0.5f, m_shape_from.y + 0.5f});
    ZVGPathLineTo(t_path, ZVGPoint{m_shape_to.x + 0.5f, m_shape_to.y + 0.5f});
    StrokeShapePath(t_path);
    ZVGPathRelease(t_path);
    return t_changed;
}

// Rectangle, rounded rectangle and oval: the shape rectangle, filled and then outlined.
ZVRectangle ZVMutableImageRep::DrawRectangleShape(uint32_t p_kind)
{
    ZVRectangle t_changed = TrackShapeRect(false);
    const ZVRectangle &r = g_zv_paint_state.shape_rect;
    uint16_t t_size = g_interface_settings.line_size;
    for (int t_pass = 0; t_pass < 2; t_pass++)
    {
        // Pass 0 fills over whole pixels, pass 1 strokes through the edge pixels' centres.
        if ((t_pass == 0 && !g_engine.filled) || (t_pass == 1 && t_size == 0))
            continue;
        // For a shape at x = 10 and 5 wide, the fill runs from 10 to 15, while the outline runs
        // from 10.5 to 14.5, through the centres of pixel columns 10 and 14.
        float t_inset = t_pass == 0 ? 0.0f : 0.5f;
        ZVGRectangle t_rect = {r.x + t_inset, r.y + t_inset, r.width - 2 * t_inset, r.height - 2 * t_inset};
        ZVGPathRef t_path = nullptr;
        if (!ZVGPathCreateMutable(t_path))
            break;
        if (p_kind == kZVPaintToolRectangle)
            ZVGPathAddRectangle(t_path, t_rect);
        else if (p_kind == kZVPaintToolRoundRect)
        {
            float t_radius = float(g_engine.round_radius);
            ZVGPathAddRoundedRectangle(t_path, t_rect, ZVGSize{t_radius, t_radius});
        }
        else
        {
            ZVGPoint t_centre = {t_rect.x + t_rect.width / 2, t_rect.y + t_rect.height / 2};
            ZVGSize t_radii = {t_rect.width / 2, t_rect.height / 2};
            uint32_t t_arc = g_engine.arc_angle;
            // Whole turns are drawn as a plain ellipse, without the lines to the centre that a
            // sector has. An arc of 0 is not a whole turn and goes to the sector branch.
            if (t_arc != 0 && t_arc % 360 == 0)
                ZVGPathAddEllipse(t_path, t_centre, t_radii, 0);
            else
            {
                // Angles are subtracted from 360 to reverse their direction: start 90 with arc 90
                // gives a sector from 180 to 270 degrees.
                float t_end = 360.0f - float(g_engine.start_angle);
                ZVGPathAddSector(t_path, t_centre, t_radii, 0, t_end - float(t_arc), t_end);
            }
        }
        if (t_pass == 0)
            FillShapePath(t_path);
        else
            StrokeShapePath(t_path);
        ZVGPathRelease(t_path);
    }
    return t_changed;
}

// The anchor is the polygon's centre and the pointer is its first corner; the others follow at
// equal angles on the same radius. Shift snaps the angle of the first corner.
ZVRectangle ZVMutableImageRep::DrawRegularPolygon()
{
    ZVRectangle t_old = g_zv_paint_state.shape_rect;
    double t_dx = m_current.x - m_anchor.x, t_dy = m_current.y - m_anchor.y;
    double t_r = std::sqrt(t_dx * t_dx + t_dy * t_dy);
    double t_a = t_r == 0 ? 0 : std::atan2(t_dy, t_dx);
    bool t_shift = (Modifiers() & kZVModifierShift) != 0;
    if (t_shift)
    {
        double t_s = 2 * kPi / (g_engine.slices == 0 ? 1 : g_engine.slices);
        t_a = std::floor((t_a + t_s / 2) / t_s) * t_s;
    }
    uint32_t t_sides = g_engine.poly_sides < 3 ? 3 : g_engine.poly_sides;
    ZVPoint t_anchor = ImagePoint(m_anchor);
    ZVGPathRef t_path = nullptr;
    if (!ZVGPathCreateMutable(t_path))
        return ZVRectangle{0, 0, 0, 0};
    int32_t t_left = INT32_MAX, t_top = INT32_MAX, t_right = INT32_MIN, t_bottom = INT32_MIN;
    for (uint32_t k = 0; k < t_sides; k++)
    {
        int32_t x, y;
        // Without Shift the first corner is taken straight from the pointer, so rounding through
        // sine and cosine can't move it off that pixel.
        if (k == 0 && !t_shift)
        {
            ZVPoint t_point = ImagePoint(m_current);
            x = t_point.x;
            y = t_point.y;
        }
        else
        {
            // Four sides with radius 10 and t_a = 0 put corners at (10, 0), (0, 10), (-10, 0) and
            // (0, -10) from the centre, so the bounds are 21 x 21.
            double t_angle = t_a + k * 2 * kPi / t_sides;
            x = t_anchor.x + int32_t(std::cos(t_angle) * t_r);
            y = t_anchor.y + int32_t(std::sin(t_angle) * t_r);
        }
        ZVGPoint t_vertex = {x + 0.5f, y + 0.5f};
        if (k == 0)
            ZVGPathMoveTo(t_path, t_vertex);
        else
            ZVGPathLineTo(t_path, t_vertex);
        t_left = std::min(t_left, x);
        t_top = std::min(t_top, y);
        t_right = std::max(t_right, x);
        t_bottom = std::max(t_bottom, y);
    }
    ZVGPathCloseSubpath(t_path);
    g_zv_paint_state.shape_rect = RectOfPoints(t_left, t_top, t_right, t_bottom);
    int32_t t_grow = g_interface_settings.line_size / 2 + 1;
    ZVRectangle t_changed = ZVU_reduce_rect(ZVU_union_rect(t_old, g_zv_paint_state.shape_rect), -t_grow);
    // This waits until the new bounds are known but comes before the fill and stroke, which it
    // would otherwise wipe.
    RestoreFromStrokeStart(t_changed);
    if (g_engine.filled)
        FillShapePath(t_path);
    if (g_interface_settings.line_size != 0)
        StrokeShapePath(t_path);
    ZVGPathRelease(t_path);
    return ZVU_offset_rect(t_changed, m_image_rect.x, m_image_rect.y);
}

// Hard pixels: one square-capped, unsmoothed line 1 pixel wide from the anchor to the current point.
ZVRectangle ZVMutableImageRep::DrawPencilSegment()
{
    // The segment runs from m_anchor to m_current and m_anchor isn't moved here, so a continuous
    // stroke needs the anchor advanced between calls.
    ZVPoint t_from = ImagePoint(m_anchor), t_to = ImagePoint(m_current);
    ZVGContextRef t_context = OpenContext(m_bitmap);
    if (t_context != nullptr)
    {
        ZVGContextSetShouldAntialias(t_context, false);
        ZVGContextSetStrokeCapStyle(t_context, kZVGCapStyleSquare);
        ZVGContextSetStrokeWidth(t_context, 1.0f);
        if (t_from.x == t_to.x && t_from.y == t_to.y)
        {
            // A click sets the one pixel (a line of no length strokes nothing).
            SetPaint(t_context, true, false);
            ZVGContextAddRectangle(t_context, ZVGRectangle{float(t_from.x), float(t_from.y), 1, 1});
            ZVGContextFill(t_context);
        }
        else
        {
            SetPaint(t_context, false, false);
            ZVGContextAddLine(t_context, ZVGPoint{t_from.x + 0.5f, t_from.y + 0.5f},
                              ZVGPoint{t_to.x + 0.5f, t_to.y + 0.5f});
            ZVGContextStroke(t_context);
        }
        ZVGContextRelease(t_context);
        ZVImageBitmapCheckTransparency(m_bitmap);
    }
    return RectOfPoints(m_anchor.x, m_anchor.y, m_current.x, m_current.y);
}

// Each call opens its own context, so the clear mode or paint set for one pass can't carry over to
// the next. The path still belongs to the caller.
void ZVMutableImageRep::FillShapePath(ZVGPathRef p_path)
{
    ZVGContextRef t_context = OpenContext(m_bitmap);
    if (t_context == nullptr)
        return;
    SetPaint(t_context, true, true);
    ZVGContextAddPath(t_context, p_path);
    ZVGContextFill(t_context);
    ZVGContextRelease(t_context);
    ZVImageBitmapCheckTransparency(m_bitmap);
}

void ZVMutableImageRep::StrokeShapePath(ZVGPathRef p_path)
{
    ZVGContextRef t_context = OpenContext(m_bitmap);
    if (t_context == nullptr)
        return;
    ApplyStrokeAttributes(t_context);
    // With Alt the outline takes the brush's paint.
    SetPaint(t_context, false, (Modifiers() & kZVModifierOption) != 0);
    ZVGContextAddPath(t_context, p_path);
    ZVGContextStroke(t_context);
    ZVGContextRelease(t_context);
    ZVImageBitmapCheckTransparency(m_bitmap);
}

// The points are used as image coordinates without conversion, whereas FinishCurve converts its
// stored points with ImagePoint.
void ZVMutableImageRep::StrokeCurveSegment(ZVPoint p_from, ZVPoint p_to)
{
    ZVGPathRef t_path = nullptr;
    if (!ZVGPathCreateMutable(t_path))
        return;
    ZVGPathMoveTo(t_path, ZVGPoint{p_from.x + 0.5f, p_from.y + 0.5f});
    ZVGPathLineTo(t_path, ZVGPoint{p_to.x + 0.5f, p_to.y + 0.5f});
    StrokeShapePath(t_path);
    ZVGPathRelease(t_path);
}

// The curve or polygon whole: filled when asked and it has more than two points, then outlined.
void ZVMutableImageRep::FinishCurve()
{
    ZVPaintState &s = g_zv_paint_state;
    if (s.points != nullptr && s.point_count > 0)
    {
        ZVGPathRef t_path = nullptr;
        if (ZVGPathCreateMutable(t_path))
        {
            for (uint32_t i = 0; i < s.point_count; i++)
            {
                ZVPoint t_point = ImagePoint(s.points[i]);
                ZVGPoint t_vertex = {t_point.x + 0.5f, t_point.y + 0.5f};
                if (i == 0)
                    ZVGPathMoveTo(t_path, t_vertex);
                ZVGPathLineTo(t_path, t_vertex);
            }
            // Two points enclose no area. Closing the path here also adds the closing side to the
            // outline below, while an unfilled curve stays open.
            if (g_engine.filled && s.point_count > 2)
            {
                ZVGPathCloseSubpath(t_path);
                FillShapePath(t_path);
            }
            StrokeShapePath(t_path);
            ZVGPathRelease(t_path);
        }
    }
    // The points are given up even if no path could be made. Clearing the pointer, capacity and
    // count together lets the next curve start from nothing and keeps the freed memory from being
    // used again.
    std::free(s.points);
    s.points = nullptr;
    s.point_capacity = 0;
    s.point_count = 0;
    RedrawAll();
}
