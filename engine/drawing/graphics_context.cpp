/*
 * Draws lines, shapes, text and images through one ZVG library context, and keeps beside it the
 * few state values that the library is not asked for. The setters pass a value on and also store
 * what later drawing depends on: line width decides how far inside shapes are inset, line style
 * and dashes decide how a path is stroked, and the tracked opacity decides whether text may use a
 * ready mask. Shape methods begin a fresh path, add geometry from the free path builders, then
 * stroke or fill it. Text goes from the string to a character range, then to runs by typeface,
 * then to a mask or outlines. Line attributes must therefore be set before the shapes that rely on
 * them, and Save with Restore, and Begin with End, must be paired for the tracked values to stay
 * known.
 */
#include "engine/drawing/graphics_context.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <vector>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "engine/drawing/text_faces.h"
#include "engine/drawing/text_masks.h"
#include "graphics/platform_text_draw.h"

namespace
{

constexpr double kPi = 3.14159265358979323846;

// The points of a polygon or polyline moved into user space: on the stack for the short shapes that most
// are (bevels, arrows, marks).
class PointBuffer
{
  public:
    explicit PointBuffer(uint16_t p_count)
    {
        // Up to 16 points stay in the inline array and 17 or more go to the heap. The heap vector
        // is sized once here and never grows, so a pointer from data() holds for as long as the
        // buffer lives.
        if (p_count > std::size(m_inline))
            m_heap.resize(p_count);
    }
    ZVGPoint &operator[](size_t i) { return data()[i]; }
    // An empty vector is what marks the inline case, so m_heap must stay empty unless it holds the
    // points.
    ZVGPoint *data() { return m_heap.empty() ? m_inline : m_heap.data(); }

  private:
    ZVGPoint m_inline[16];
    std::vector<ZVGPoint> m_heap;
};

ZVGRectangle Floats(const ZVRectangle &p_rect)
{
    return {float(p_rect.x), float(p_rect.y), float(p_rect.width), float(p_rect.height)};
}

ZVGRectangle Inset(const ZVRectangle &p_rect, float p_offset)
{
    // Both sides move in, so the size shrinks by twice the offset. A 4 wide rectangle inset by 3
    // gets width 0 and not -2; ZVContextAddArcPath relies on that exact zero to drop empty shapes.
    return {p_rect.x + p_offset, p_rect.y + p_offset, std::max(0.0f, p_rect.width - 2 * p_offset),
            std::max(0.0f, p_rect.height - 2 * p_offset)};
}

// Outward to whole device pixels, and back to user space.
ZVGRectangle SnapToDevice(ZVGContextRef p_context, const ZVGRectangle &p_rect)
{
    // With a device scale of 1.5, a span from 1 to 4 maps to 1.5 to 6, widens to 1 to 6, and
    // returns as about 0.67 to 4. The edges are rounded separately and the size is taken from
    // them, because rounding the width itself could miss the far edge.
    ZVGAffineTransform t_device = ZVGContextGetDeviceTransform(p_context);
    ZVGRectangle t_mapped = ZVGRectangleApplyAffineTransform(p_rect, t_device);
    float t_left = std::floor(t_mapped.x), t_top = std::floor(t_mapped.y);
    float t_right = std::ceil(t_mapped.x + t_mapped.width), t_bottom = std::ceil(t_mapped.y + t_mapped.height);
    ZVGRectangle t_snapped = {t_left, t_top, t_right - t_left, t_bottom - t_top};
    return ZVGRectangleApplyAffineTransform(t_snapped, ZVGAffineTransformInvert(t_device));
}

ZVRectangle ClampRect(const ZVGRectangle &p_rect)
{
    // The edges move outward to whole units: x -0.5 with width 10 becomes x -1 and width 11. The
    // clamps come before the casts because converting a floating value that does not fit the
    // integer type is undefined.
    double t_left = std::floor(p_rect.x), t_top = std::floor(p_rect.y);
    double t_right = std::ceil(double(p_rect.x) + p_rect.width), t_bottom = std::ceil(double(p_rect.y) + p_rect.height);
    ZVRectangle t_rect;
    t_rect.x = int16_t(std::clamp(t_left, -32768.0, 32767.0));
    t_rect.y = int16_t(std::clamp(t_top, -32768.0, 32767.0));
    t_rect.width = uint16_t(std::clamp(t_right - t_left, 0.0, 65535.0));
    t_rect.height = uint16_t(std::clamp(t_bottom - t_top, 0.0, 65535.0));
    return t_rect;
}

// One piece of an arc from s to e degrees on half-pixel units (cx, cy, rx, ry).
void AddArcPiece(ZVGContextRef p_context, int32_t p_cx, int32_t p_cy, int32_t p_rx, int32_t p_ry, uint32_t p_s,
                 uint32_t p_e, bool p_first)
{
    int32_t t_kx, t_ky;
    // Both branches find how far the control points lie from the end points along the tangents.
    // 36195/65536 is about 0.5523, which is what the general formula 4/3 tan(angle/4) gives for 90
    // degrees. For 45 degrees the factor is about 0.265, so a radius of 100 gives 26.
    if (p_e - p_s == 90)
    {
        t_kx = int32_t(int64_t(p_rx) * 36195 / 65536);
        t_ky = int32_t(int64_t(p_ry) * 36195 / 65536);
    }
    else
    {
        double t = 4 * std::tan((double(p_e) - p_s) * kPi / 720);
        t_kx = int32_t(p_rx * t / 3);
        t_ky = int32_t(p_ry * t / 3);
    }
    double t_s = p_s * kPi / 180, t_e = p_e * kPi / 180;
    double t_sx = p_cx + p_rx * std::cos(t_s), t_sy = p_cy - p_ry * std::sin(t_s);
    double t_ex = p_cx + p_rx * std::cos(t_e), t_ey = p_cy - p_ry * std::sin(t_e);
    // Later pieces carry on from the current point. Moving again would start a new subpath and
    // break the outline into separate curves, which joins, dashes and closing would all show.
    if (p_first)
        ZVGContextMoveTo(p_context, {int32_t(t_sx) * 0.5f, int32_t(t_sy) * 0.5f});
    // The casts cut every coordinate to a whole number of half pixels before the 0.5 brings it
    // back to user units. The next piece computes its start from the same angle but does not use
    // it to move, so the pieces stay joined.
    ZVGPoint t_c1 = {int32_t(t_sx - t_kx * std::sin(t_s)) * 0.5f, int32_t(t_sy - t_ky * std::cos(t_s)) * 0.5f};
    ZVGPoint t_c2 = {int32_t(t_ex + t_kx * std::sin(t_e)) * 0.5f, int32_t(t_ey + t_ky * std::cos(t_e)) * 0.5f};
    ZVGContextCubicTo(p_context, t_c1, t_c2, {int32_t(t_ex) * 0.5f, int32_t(t_ey) * 0.5f});
}

} // namespace

ZVGBlendMode ZVInkToBlendMode(uint32_t p_ink)
{
    static const uint8_t kModes[50] = {0,  29, 30, 2,  32, 33, 10, 35, 36, 37, 38, 39, 40, 41, 42, 43, 2,
                                       2,  44, 45, 46, 47, 48, 49, 50, 51, 0,  52, 53, 2,  6,  3,  7,  4,
                                       8,  5,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19, 21, 20, 22, 23};
    // Just the low byte selects the mode, so 0x105 reads entry 5. Values from 50 up have no entry
    // and fall back to normal blending instead of reading past the table.
    uint32_t t_ink = p_ink & 0xFF;
    return t_ink < 50 ? ZVGBlendMode(kModes[t_ink]) : kZVGBlendModeNormal;
}

ZVGRectangle ZVContextStrokeRect(const ZVRectangle &p_rect, uint16_t p_line_width, bool p_inside)
{
    // A zero width line is inset by half a pixel whether or not p_inside is set, which puts it
    // through pixel centres. Otherwise the inset is half the line width, so a 3 wide inside stroke
    // moves in by 1.5 and its outer edge lies on the rectangle.
    float t_offset = p_line_width == 0 ? 0.5f : (p_inside ? p_line_width / 2.0f : 0.0f);
    return Inset(p_rect, t_offset);
}

ZVGRectangle ZVContextFillRect(const ZVRectangle &p_rect, uint16_t p_line_width, bool p_inside)
{
    // Differs from ZVContextStrokeRect for a zero width line outside: the fill then keeps the full
    // rectangle. When p_inside is set, fill and stroke get the same rectangle, so a filled shape
    // and its outline share one geometry.
    float t_offset = !p_inside ? 0.0f : (p_line_width == 0 ? 0.5f : p_line_width / 2.0f);
    return Inset(p_rect, t_offset);
}

// Appends an arc of the ellipse that fits p_rect, in degrees. It does not begin a path, so the
// caller must. A sector is joined to the centre and closed; a plain arc is left open unless it
// goes all the way round.
void ZVContextAddArcPath(ZVGContextRef p_context, const ZVGRectangle &p_rect, uint32_t p_start, uint32_t p_angle,
                         bool p_sector)
{
    if (p_rect.width == 0 || p_rect.height == 0 || p_angle == 0)
        return;
    // More than one full turn is cut to 360, so the outline is not laid over itself.
    uint32_t t_angle = std::min(p_angle, 360u);
    uint32_t t_start = p_start % 360;
    // The centre and radii are in half pixels, which keeps the centre of an odd sized rectangle
    // whole. A rectangle at 10 with width 5 has its centre at 25 half pixels, or 12.5, and a
    // radius of 5 half pixels, or 2.5.
    int32_t t_cx = int32_t(2 * p_rect.x + p_rect.width), t_cy = int32_t(2 * p_rect.y + p_rect.height);
    int32_t t_rx = int32_t(p_rect.width), t_ry = int32_t(p_rect.height);
    uint32_t t_left = t_angle;
    bool t_first = true;
    while (t_left > 0)
    {
        // Pieces end at multiples of 90 degrees, so none is longer than a quarter turn and the
        // curve has end points at the extremes of the ellipse. Start 30 with angle 100 gives 30 to
        // 90, then 90 to 130. t_start may pass 360 here, which sine and cosine accept.
        uint32_t t_piece = std::min(t_left, 90 - t_start % 90);
        AddArcPiece(p_context, t_cx, t_cy, t_rx, t_ry, t_start, t_start + t_piece, t_first);
        t_first = false;
        t_start += t_piece;
        t_left -= t_piece;
    }
    if (p_sector)
    {
        ZVGContextLineTo(p_context, {t_cx * 0.5f, t_cy * 0.5f});
        ZVGContextCloseSubpath(p_context);
    }
    else if (t_angle == 360)
        ZVGContextCloseSubpath(p_context);
}

// Appends a closed rectangle with rounded corners, clockwise from the right end of the top edge.
// The final close draws the top edge itself.
void ZVContextAddRoundRectPath(ZVGContextRef p_context, const ZVGRectangle &p_rect, float p_radius)
{
    int32_t X = int32_t(2 * p_rect.x), Y = int32_t(2 * p_rect.y), W = int32_t(2 * p_rect.width),
            H = int32_t(2 * p_rect.height), R = int32_t(2 * p_radius);
    // The radius is limited separately across and down to half of that side, so opposite corners
    // meet but never overlap. A 10 wide rectangle with radius 8 has W 20 and R 16, so rx becomes
    // 10 half pixels, or 5.
    int32_t rx = std::min(R, W / 2), ry = std::min(R, H / 2);
    // The same quarter-turn factor as in AddArcPiece, about 0.5523. The 64-bit product is needed
    // because a radius above roughly 59000 half pixels would overflow 32 bits.
    int32_t kx = int32_t(int64_t(rx) * 36195 / 65536), ky = int32_t(int64_t(ry) * 36195 / 65536);
    auto P = [](int32_t x, int32_t y) { return ZVGPoint{x * 0.5f, y * 0.5f}; };
    ZVGContextMoveTo(p_context, P(X + W - rx, Y));
    ZVGContextCubicTo(p_context, P(X + W - rx + kx, Y), P(X + W, Y + ry - ky), P(X + W, Y + ry));
    ZVGContextLineTo(p_context, P(X + W, Y + H - ry));
    ZVGContextCubicTo(p_context, P(X + W, Y + H - ry + ky), P(X + W - rx + kx, Y + H), P(X + W - rx, Y + H));
    ZVGContextLineTo(p_context, P(X + rx, Y + H));
    ZVGContextCubicTo(p_context, P(X + rx - kx, Y + H), P(X, Y + H - ry + ky), P(X, Y + H - ry));
    ZVGContextLineTo(p_context, P(X, Y + ry));
    ZVGContextCubicTo(p_context, P(X, Y + ry - ky), P(X + rx - kx, Y), P(X + rx, Y));
    ZVGContextCloseSubpath(p_context);
}

ZVGraphicsContext::ZVGraphicsContext(ZVGContextRef p_context) : m_context(ZVGContextRetain(p_context))
{
    // A scaled or turned device cannot show crisp unantialiased edges: it always antialiases.
    ZVGAffineTransform t_device = ZVGContextGetDeviceTransform(m_context);
    // A fractional device offset counts too, since whole user coordinates then fall between device
    // pixels. This is decided once here, so a later change of the device transform is not taken
    // into account.
    m_antialias_forced = t_device.a != 1 || t_device.b != 0 || t_device.c != 0 || t_device.d != 1 ||
                         t_device.tx != std::floor(t_device.tx) || t_device.ty != std::floor(t_device.ty);
    if (m_antialias_forced)
        ZVGContextSetShouldAntialias(m_context, true);
    // -1 stands for not known: the context may have come with either setting, and it is not asked.
    m_antialias = m_antialias_forced ? 1 : -1;
    ZVGContextSetStrokeWidth(m_context, 0);
}

ZVGraphicsContext::~ZVGraphicsContext()
{
    // Gives back the references taken in the constructor and in SetFillStyle. The dash array
    // belongs to this object alone.
    ZVPatternRelease(m_pattern);
    ZVGContextRelease(m_context);
    delete[] m_dashes;
}

// The antialiasing is followed through saves and layers: a layer that was not really opened keeps a
// change made inside it, one that was gives it back, so a change inside a layer leaves it unknown.
// So is the library's opacity: a layer starts at full opacity whether it is opened (it starts afresh) or
// not (it is skipped only at full opacity).
void ZVGraphicsContext::EnterLayer()
{
    // The values must be pushed before the opacity is changed, because End compares against and
    // returns to what held outside the layer. An opacity of -1, not known, stays so inside the
    // layer.
    m_layer_tracked.push_back({m_antialias, m_tracked_opacity});
    if (m_tracked_opacity >= 0)
        m_tracked_opacity = 255;
}

bool ZVGraphicsContext::Begin(bool p_force)
{
    EnterLayer();
    ZVGContextBegin(m_context, p_force);
    return true;
}

bool ZVGraphicsContext::BeginWithEffects(const ZVGLayerEffects &p_effects, const ZVRectangle &p_rect)
{
    EnterLayer();
    ZVGContextBeginWithEffects(m_context, Floats(p_rect), p_effects);
    return true;
}

void ZVGraphicsContext::End()
{
    ZVGContextEnd(m_context);
    // An End without a matching Begin has nothing to go back to, so both values become unknown
    // instead of keeping a guess.
    if (m_layer_tracked.empty())
    {
        m_antialias = -1;
        m_tracked_opacity = -1;
        return;
    }
    Tracked t_before = m_layer_tracked.back();
    m_layer_tracked.pop_back();
    // An unchanged setting is right whether or not the layer was opened. With opacity 128 outside
    // and untouched inside, the value here is 255 and 128 comes back; if it was set to 128 inside,
    // it becomes -1, and DrawTextMask then declines until the opacity is known again.
    if (t_before.antialias != m_antialias)
        m_antialias = -1;
    // Still at full opacity: the layer's end leaves what was before it. Changed: it depends on whether the
    // layer was opened.
    m_tracked_opacity = m_tracked_opacity == 255 ? t_before.opacity : int16_t(-1);
}

void ZVGraphicsContext::Save()
{
    // Saves and layers have separate stacks, so the order in which the two kinds are closed must
    // mirror the order in which they were opened.
    m_saved_tracked.push_back({m_antialias, m_tracked_opacity});
    ZVGContextSave(m_context);
}

void ZVGraphicsContext::Restore()
{
    ZVGContextRestore(m_context);
    if (m_saved_tracked.empty())
    {
        m_antialias = -1;
        m_tracked_opacity = -1;
        return;
    }
    m_antialias = m_saved_tracked.back().antialias;
    m_tracked_opacity = m_saved_tracked.back().opacity;
    m_saved_tracked.pop_back();
}

void ZVGraphicsContext::ClipToRect(const ZVRectangle &p_rect)
{
    ZVGContextClipToRect(m_context, Floats(p_rect));
}

void ZVGraphicsContext::SetClip(const ZVRectangle &p_rect)
{
    // Rounded outward on the device, so a clip edge that falls inside a pixel takes in the whole
    // pixel. ClipToRect passes its rectangle on unrounded.
    ZVGContextSetClipToRect(m_context, SnapToDevice(m_context, Floats(p_rect)));
}

ZVRectangle ZVGraphicsContext::GetClip()
{
    // Because of the outward rounding, a clip with fractional edges reads back slightly larger
    // than it is.
    return ClampRect(ZVGContextGetClipBounds(m_context));
}

void ZVGraphicsContext::Translate(int16_t p_dx, int16_t p_dy)
{
    ZVGContextTranslate(m_context, p_dx, p_dy);
}

void ZVGraphicsContext::SetQuality(uint32_t p_quality)
{
    // Quality 1 turns antialiasing on and any other value turns it off. On a device where it is
    // forced the request is dropped, so m_antialias does not change here.
    if (!m_antialias_forced)
    {
        ZVGContextSetShouldAntialias(m_context, p_quality == 1);
        m_antialias = p_quality == 1 ? 1 : 0;
    }
}

void ZVGraphicsContext::SetFunction(uint32_t p_ink)
{
    // Keeps the same low byte that ZVInkToBlendMode looks at.
    m_ink = uint8_t(p_ink);
    ZVGContextSetBlendMode(m_context, ZVInkToBlendMode(p_ink));
}

void ZVGraphicsContext::SetOpacity(uint8_t p_opacity)
{
    // m_opacity is the value last asked for. m_tracked_opacity follows what the library holds
    // through saves and layers, and may become unknown.
    m_opacity = p_opacity;
    m_tracked_opacity = p_opacity;
    ZVGContextSetOpacity(m_context, p_opacity / 255.0f);
}

void ZVGraphicsContext::SetForeground(const ZVColor &p_color)
{
    // Just the high byte of each 16-bit component is used: 0x80FF gives 128/255 and 0xFFFF gives
    // 1. Fill and stroke are both set, so outlines and filled shapes take the same colour. No
    // field of this object changes, so a library save and restore undoes it completely.
    float t_red = (p_color.red >> 8) / 255.0f, t_green = (p_color.green >> 8) / 255.0f,
          t_blue = (p_color.blue >> 8) / 255.0f;
    ZVGContextSetFillRGBAColor(m_context, t_red, t_green, t_blue, 1);
    ZVGContextSetStrokeRGBAColor(m_context, t_red, t_green, t_blue, 1);
}

void ZVGraphicsContext::SetDashes(uint16_t p_phase, const uint8_t *p_lengths, uint16_t p_count)
{
    delete[] m_dashes;
    m_dashes = nullptr;
    // The count is zeroed before the allocation and set again after the array is filled, so it
    // never claims more entries than m_dashes holds. When memory runs out the object is left with
    // no dashes.
    m_dash_count = 0;
    m_dash_phase = p_phase;
    if (p_count > 0)
    {
        m_dashes = new (std::nothrow) float[p_count];
        if (m_dashes == nullptr)
            return;
        // A zero length becomes 0.01, so no entry handed to the library is zero.
        for (uint16_t i = 0; i < p_count; i++)
            m_dashes[i] = p_lengths[i] == 0 ? 0.01f : float(p_lengths[i]);
        m_dash_count = p_count;
    }
    // Under a solid line the pattern is just stored; SetLineAttributes passes it on when the
    // dashed style is chosen.
    if (m_line_style != kZVLineStyleSolid)
        ZVGContextSetStrokeDashes(m_context, m_dash_phase, m_dashes, m_dash_count);
}

void ZVGraphicsContext::SetLineAttributes(uint16_t p_width, uint16_t p_style, uint16_t p_cap, uint16_t p_join)
{
    m_line_width = p_width;
    m_line_style = p_style;
    // Bits 2 and 3 are dropped before the cap is compared or stored, so 5 is treated as 1, and
    // GetLineAttributes answers the reduced value.
    m_cap = uint16_t(p_cap & ~0xC);
    m_join = p_join;
    ZVGContextSetStrokeWidth(m_context, p_width);
    // An unknown cap leaves the library's cap style as it was, though the field still records it.
    // The join switch below works the same way.
    switch (m_cap)
    {
    case kZVCapButt:
        ZVGContextSetStrokeCapStyle(m_context, kZVGCapStyleButt);
        break;
    case kZVCapRound:
        ZVGContextSetStrokeCapStyle(m_context, kZVGCapStyleRound);
        break;
    case kZVCapSquare:
        ZVGContextSetStrokeCapStyle(m_context, kZVGCapStyleSquare);
        break;
    default:
        break;
    }
    // A solid line clears the library's dashes but leaves m_dashes alone, so going back to the
    // dashed style brings the same pattern back without a new SetDashes.
    if (p_style == kZVLineStyleSolid)
        ZVGContextSetStrokeDashes(m_context, 0, nullptr, 0);
    else if (p_style == kZVLineStyleDashed)
        ZVGContextSetStrokeDashes(m_context, m_dash_phase, m_dashes, m_dash_count);
    switch (p_join)
    {
    case kZVJoinRound:
        ZVGContextSetStrokeJoinStyle(m_context, kZVGJoinStyleRound);
        break;
    case kZVJoinMiter:
        ZVGContextSetStrokeJoinStyle(m_context, kZVGJoinStyleMiter);
        break;
    case kZVJoinBevel:
        ZVGContextSetStrokeJoinStyle(m_context, kZVGJoinStyleBevel);
        break;
    default:
        break;
    }
}

void ZVGraphicsContext::GetLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap, uint16_t &r_join)
{
    r_width = m_line_width;
    r_style = m_line_style;
    r_cap = m_cap;
    r_join = m_join;
}

void ZVGraphicsContext::SetMiterLimit(double p_limit)
{
    m_miter_limit = p_limit;
    ZVGContextSetStrokeMiterLimit(m_context, float(p_limit));
}

void ZVGraphicsContext::SetFillStyle(int16_t p_style, ZVPattern *p_pattern, int16_t p_x, int16_t p_y)
{
    ZVPatternRelease(m_pattern);
    m_pattern = nullptr;
    m_fill_style = p_style;
    if (p_style == kZVFillTiled && p_pattern != nullptr)
    {
        ZVGImageRef t_image = nullptr;
        ZVGAffineTransform t_transform;
        if (ZVPatternLockImage(p_pattern, ZVGContextGetDeviceTransform(m_context), t_image, t_transform))
        {
            // Moves the tile origin to (p_x, p_y) after the pattern's own transform. The image
            // stays locked until both the fill and the stroke paint have been given it.
            t_transform = ZVGAffineTransformPostTranslate(t_transform, p_x, p_y);
            ZVGImageFilter t_filter = ZVPatternGetFilter(p_pattern);
            ZVGContextSetFillPattern(m_context, t_image, t_transform, t_filter);
            ZVGContextSetStrokePattern(m_context, t_image, t_transform, t_filter);
            ZVPatternUnlockImage(p_pattern, t_image);
        }
        // Kept even when no image could be had, so the getter answers what was asked.
        m_pattern = ZVPatternRetain(p_pattern);
        m_pattern_x = p_x;
        m_pattern_y = p_y;
        return;
    }
    // A tiled style with no pattern also ends up here and paints plain. m_pattern stays null in
    // that case, while m_fill_style still answers tiled.
    int32_t t_paint = p_style == kZVFillStippled || p_style == kZVFillOpaqueStippled ? kZVGFillStyleStippled
                                                                                      : kZVGFillStylePlain;
    ZVGContextSetFillStyle(m_context, t_paint);
    ZVGContextSetStrokeStyle(m_context, t_paint);
}

void ZVGraphicsContext::GetFillStyle(int16_t &r_style, ZVPattern *&r_pattern, int16_t &r_x, int16_t &r_y)
{
    r_style = m_fill_style;
    // The pattern is handed out without a retain. A caller that needs it beyond the next
    // SetFillStyle or the life of this object must take its own reference.
    r_pattern = m_pattern;
    r_x = int16_t(m_pattern_x);
    r_y = int16_t(m_pattern_y);
}

void ZVGraphicsContext::SetGradient(const ZVContextGradient *p_gradient)
{
    // With no kind or no stops the current paint is left as it is.
    if (p_gradient == nullptr || p_gradient->kind == 0 || p_gradient->count == 0)
        return;
    ZVGGradientFunction t_function;
    switch (p_gradient->kind)
    {
    case 4:
        t_function = kZVGGradientFunctionRadial;
        break;
    case 5:
        t_function = kZVGGradientFunctionConical;
        break;
    case 6:
        t_function = kZVGGradientFunctionDiamond;
        break;
    case 7:
        t_function = kZVGGradientFunctionSpiral;
        break;
    case 8:
        t_function = kZVGGradientFunctionXY;
        break;
    case 9:
        t_function = kZVGGradientFunctionSqrtXY;
        break;
    default:
        t_function = kZVGGradientFunctionLinear;
        break;
    }
    // Offsets come as 16-bit fractions, so 0 maps to 0 and 65535 to exactly 1. The vector must
    // outlive both paint calls below, which read the same data.
    std::vector<float> t_offsets(p_gradient->count);
    for (uint32_t i = 0; i < p_gradient->count; i++)
        t_offsets[i] = p_gradient->offsets[i] / 65535.0f;
    const ZVPoint &f = p_gradient->from, &t = p_gradient->to, &v = p_gradient->via;
    // Maps the unit axes onto the three points. With from (10, 10), to (110, 10) and via (10, 60)
    // the matrix is 100, 0, 0, 50, 10, 10, so (0, 0) lands on from, (1, 0) on to and (0, 1) on
    // via.
    ZVGAffineTransform t_transform = {float(t.x - f.x), float(t.y - f.y), float(v.x - f.x),
                                      float(v.y - f.y), float(f.x),       float(f.y)};
    ZVGImageFilter t_filter = p_gradient->quality == 1 ? 2 : 0;
    ZVGContextSetFillGradient(m_context, t_function, t_offsets.data(), p_gradient->colors, p_gradient->count,
                              p_gradient->mirror, p_gradient->wrap, p_gradient->repeat, t_transform, t_filter);
    ZVGContextSetStrokeGradient(m_context, t_function, t_offsets.data(), p_gradient->colors, p_gradient->count,
                                p_gradient->mirror, p_gradient->wrap, p_gradient->repeat, t_transform, t_filter);
}

// A path moved off the pixel grid by half a pixel (lines through pixel centres) would cut each dash
// across two pixels: half-covered pixels throughout when antialiased, and one-pixel gaps closed up when
// not. The dash pattern moves back with the path, so its dashes start and end on whole pixels along
// straight runs.
void ZVGraphicsContext::StrokeOffsetPath(float p_offset)
{
    // True when the fraction is one half, as for 0.5 or 1.5 but not for 1. The tolerance absorbs
    // rounding in offsets found by float subtraction, as DrawRect does.
    bool t_half = std::fabs(p_offset - std::floor(p_offset) - 0.5f) < 1e-3f;
    if (!t_half || m_line_style != kZVLineStyleDashed || m_dash_count == 0)
    {
        ZVGContextStroke(m_context);
        return;
    }
    // The shifted phase holds for this one stroke; without the restore, later strokes on whole
    // coordinates would have their dashes moved as well.
    ZVGContextSave(m_context);
    ZVGContextSetStrokeDashPhase(m_context, m_dash_phase + 0.5f);
    ZVGContextStroke(m_context);
    ZVGContextRestore(m_context);
}

void ZVGraphicsContext::DrawLine(int16_t p_x1, int16_t p_y1, int16_t p_x2, int16_t p_y2)
{
    ZVGContextBeginPath(m_context);
    // Whole coordinates name pixels, and the half moves the line to their centres: (2, 3) becomes
    // (2.5, 3.5). The same half is passed on so that dashes can make up for it.
    ZVGContextAddLine(m_context, {p_x1 + 0.5f, p_y1 + 0.5f}, {p_x2 + 0.5f, p_y2 + 0.5f});
    StrokeOffsetPath(0.5f);
}

void ZVGraphicsContext::DrawLines(const ZVPoint *p_points, uint16_t p_count, bool p_closed)
{
    if (p_count == 0)
        return;
    if (p_count == 1)
    {
        // A single point shows as one stroked dot.
        ZVGContextSave(m_context);
        ZVGContextSetStrokeJoinStyle(m_context, kZVGJoinStyleMiter);
        ZVGContextSetStrokeCapStyle(m_context, kZVGCapStyleButt);
        ZVGContextSetStrokeMiterLimit(m_context, 4);
        ZVGContextBeginPath(m_context);
        ZVGContextAddDot(m_context, {p_points[0].x + 0.5f, p_points[0].y + 0.5f});
        ZVGContextStroke(m_context);
        ZVGContextRestore(m_context);
        return;
    }
    PointBuffer t_points(p_count);
    for (uint16_t i = 0; i < p_count; i++)
        t_points[i] = {p_points[i].x + 0.5f, p_points[i].y + 0.5f};
    // Polygon and polyline differ in the closing edge: three points give three sides when closed
    // and two when open. All of it is one path and one stroke, so corners are joined and dashes
    // run on round them.
    ZVGContextBeginPath(m_context);
    if (p_closed)
        ZVGContextAddPolygon(m_context, t_points.data(), p_count);
    else
        ZVGContextAddPolyline(m_context, t_points.data(), p_count);
    StrokeOffsetPath(0.5f);
}

void ZVGraphicsContext::DrawSegments(const ZVRectangle *p_segments, uint16_t p_count)
{
    ZVGContextBeginPath(m_context);
    for (uint16_t i = 0; i < p_count; i++)
    {
        // Each segment is (x1, y1) to (x2, y2) packed in a rectangle's four fields.
        ZVGContextMoveTo(m_context, {float(p_segments[i].x), float(p_segments[i].y)});
        // Width and height are unsigned fields that carry a signed end point. The cast through
        // int16_t brings negatives back, so 65535 is read as -1.
        ZVGContextLineTo(m_context, {float(int16_t(p_segments[i].width)), float(int16_t(p_segments[i].height))});
    }
    ZVGContextStroke(m_context);
}

void ZVGraphicsContext::DrawText(float p_x, int16_t p_y, ZVStringRef p_text, const ZVContextFont &p_font,
                                 bool p_image, bool p_right_to_left)
{
    if (p_text == nullptr)
        return;
    // The whole string: the range is cut to the text.
    DrawTextRange(p_x, p_y, p_text, 0, UINT32_MAX, p_font, p_image, false, p_right_to_left);
}

namespace
{

// Unpacks the style word: bits 0 to 3 are the weight, bits 4 to 7 the width, then one bit each for
// italic and oblique. 0x125 means weight 5, width 2, italic.
ZVGPlatformFontRequest RequestOf(const ZVContextFont &p_font)
{
    ZVGPlatformFontRequest t_request;
    t_request.family = p_font.family;
    t_request.size = p_font.size;
    t_request.weight = p_font.style & 0xF;
    t_request.width = (p_font.style >> 4) & 0xF;
    t_request.italic = (p_font.style & 0x100) != 0;
    t_request.oblique = (p_font.style & 0x200) != 0;
    return t_request;
}

// Collects the ranges reported by a font's break_text callback, which is a plain function and so
// gets the object back through its untyped context argument.
struct Pieces
{
    std::vector<std::pair<uint32_t, uint32_t>> list;
    static void Add(void *p_context, uint32_t p_start, uint32_t p_length)
    {
        static_cast<Pieces *>(p_context)->list.emplace_back(p_start, p_length);
    }
};

} // namespace

// Draws the units in the faces that have them, run after run from the start point (rightward, or leftward
// from the right end); answers the advance when asked for it.
float ZVGraphicsContext::DrawInFaces(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text,
                                     uint32_t p_count, float p_x, float p_y, bool p_right_to_left, bool p_advance)
{
    // One list serves all calls and keeps its capacity between them. The loop below walks its own
    // copy, so refilling the shared list cannot change the runs being drawn.
    static std::vector<ZVContextFaceRun> s_runs;
    ZVContextSplitTextByFace(p_request, p_text, p_count, s_runs);
    // One run without a family of its own means the requested face has all the units. Just this
    // case can use a mask; a single run in another face takes the loop below.
    if (s_runs.size() <= 1 && (s_runs.empty() || s_runs[0].family == nullptr))
    {
        if (!DrawTextMask(p_request, p_text, p_count, p_x, p_y, p_right_to_left))
            ZVGContextDrawPlatformText(m_context, p_request, p_text, p_count, p_x, p_y, p_right_to_left);
        // Measuring is skipped when the caller does not need the advance, and the 0 returned then
        // means nothing.
        return p_advance ? ZVGPlatformTextMeasureForDrawing(p_request, p_text, p_count) : 0;
    }
    std::vector<ZVContextFaceRun> t_runs = s_runs;
    float x = p_x;
    for (const ZVContextFaceRun &t_run : t_runs)
    {
        ZVGPlatformFontRequest t_request = p_request;
        if (t_run.family != nullptr)
            t_request.family = t_run.family;
        // Each run starts where the measured advance of the last one ended. From the right at 100
        // with advances 30 and 20, the runs start at 100 and 70, and the result is 50; the advance
        // comes out positive in both directions.
        ZVGContextDrawPlatformText(m_context, t_request, p_text + t_run.start, t_run.length, x, p_y, p_right_to_left);
        float t_advance = ZVGPlatformTextMeasureForDrawing(t_request, p_text + t_run.start, t_run.length);
        x += p_right_to_left ? -t_advance : t_advance;
    }
    return p_right_to_left ? p_x - x : x - p_x;
}

// On whole device pixels, unscaled and unturned, the text's kept mask (always antialiased, as glyphs are) is
// landed in the fill paint: the pixels its outlines would give, without shaping and filling them again. A
// mask lands only as the outlines' fill does, with the fill's rounding (ZVGContextFillCoverageRaster): drawn as
// an image it would round some edge pixels otherwise, and under an operator that works outside the shape
// it would change the pixels round the glyphs, so that a text's later drawings would differ from its first.
// Where it cannot land so (another operator or paint, or a clip that cuts the text at a side), the outlines
// are filled every time.
bool ZVGraphicsContext::DrawTextMask(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text,
                                     uint32_t p_count, float p_x, float p_y, bool p_right_to_left)
{
    // A mask is drawn at the state's opacity, which outlines filled outside a layer do not take: only at
    // full opacity are the two the same.
    if (m_tracked_opacity != 255 || p_x != std::floor(p_x) || p_y != std::floor(p_y) ||
        !ZVGContextCanFillCoverage(m_context))
        return false;
    ZVGAffineTransform t = ZVGContextGetDeviceTransform(m_context);
    if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1 || t.tx != std::floor(t.tx) || t.ty != std::floor(t.ty))
        return false;
    ZVTextMask t_mask;
    // A false answer at any of these steps means nothing was drawn, and DrawInFaces then fills the
    // outlines. Returning false after drawing would paint the text twice.
    if (!ZVTextMaskFind(p_request, p_text, p_count, p_right_to_left, true, t_mask))
        return false;
    // A mask that was found but has no pixels counts as drawn, since there is nothing to fill.
    // Otherwise left and top place its corner relative to the text's start point.
    return t_mask.coverage.pixels == nullptr ||
           ZVGContextFillCoverageRaster(m_context, t_mask.coverage, p_x + t_mask.left, p_y + t_mask.top);
}

void ZVGraphicsContext::DrawTextRange(float p_x, int16_t p_y, ZVStringRef p_text, uint32_t p_start,
                                      uint32_t p_length, const ZVContextFont &p_font, bool p_image,
                                      bool p_piecewise, bool p_right_to_left)
{
    unichar_t *t_chars = nullptr;
    uint32_t t_count = 0;
    // On success t_chars is owned here and freed at the end, so any return added further down must
    // free it first.
    if (p_text == nullptr || !ZVStringConvertToUnicode(p_text, t_chars, t_count))
        return;
    // A range past the end of the text is cut to the text.
    uint32_t t_start = std::min(p_start, t_count);
    // The start is cut first, so the subtraction cannot wrap. In a text of 10 units, start 8 with
    // length 5 keeps 2, and start 12 keeps none. This also makes UINT32_MAX mean up to the end.
    uint32_t t_length = std::min(p_length, t_count - t_start);
    ZVGPlatformFontRequest t_request = RequestOf(p_font);
    if (p_image)
    {
        float t_width = ZVGPlatformTextMeasureForDrawing(t_request, t_chars + t_start, t_length);
        // The background colour goes in as the fill paint for the box and the restore brings the
        // text's paint back. The box is filled before any glyph, or it would cover them. With y
        // 20, ascent 12 and descent 4 it spans 8 to 24.
        ZVGContextSave(m_context);
        SetForeground(m_background);
        // Text drawn leftward has its start point at the right end, so the box begins one rounded
        // width to the left.
        float t_left = p_right_to_left ? p_x - std::ceil(t_width) : p_x;
        ZVRectangle t_box = {int16_t(t_left), int16_t(p_y - p_font.ascent), uint16_t(std::ceil(t_width)),
                             uint16_t(p_font.ascent + p_font.descent)};
        FillRect(t_box, false);
        ZVGContextRestore(m_context);
    }
    if (!p_piecewise || p_font.break_text == nullptr)
        DrawInFaces(t_request, t_chars + t_start, t_length, p_x, p_y, p_right_to_left, false);
    else
    {
        Pieces t_pieces;
        // The callback gets the whole text, and the starts it reports count from the beginning of
        // that text, not from the range.
        p_font.break_text(t_chars, t_start, t_length, p_right_to_left, Pieces::Add, &t_pieces);
        // In reading order from the start point: rightward, or leftward from the right end.
        std::sort(t_pieces.list.begin(), t_pieces.list.end());
        float x = p_x;
        for (const auto &[t_piece_start, t_piece_length] : t_pieces.list)
        {
            // Pieces must lie wholly within the range. For the range 4 to 10, a piece from 2 to 5
            // and one from 8 to 12 are both skipped and add no advance.
            if (t_piece_start < t_start || t_piece_start + t_piece_length > t_start + t_length)
                continue;
            float t_advance =
                DrawInFaces(t_request, t_chars + t_piece_start, t_piece_length, x, p_y, p_right_to_left, true);
            x += p_right_to_left ? -t_advance : t_advance;
        }
    }
    ZVMemoryDeallocate(t_chars);
}

void ZVGraphicsContext::DrawRect(const ZVRectangle &p_rect, bool p_inside)
{
    ZVGContextBeginPath(m_context);
    ZVGRectangle t_rect = ZVContextStrokeRect(p_rect, m_line_width, p_inside);
    ZVGContextAddRectangle(m_context, t_rect);
    // The offset is recovered from the rectangle really used: a 1 wide inside line gives 0.5 and
    // moves the dashes, a 2 wide one gives 1 and is stroked plainly.
    StrokeOffsetPath(t_rect.x - float(p_rect.x));
}

void ZVGraphicsContext::FillRect(const ZVRectangle &p_rect, bool p_inside)
{
    ZVGContextBeginPath(m_context);
    // The line width matters even to a fill: with p_inside set, the filled area shrinks by half
    // the current width.
    ZVGContextAddRectangle(m_context, ZVContextFillRect(p_rect, m_line_width, p_inside));
    ZVGContextFill(m_context);
}

void ZVGraphicsContext::FillPolygon(const ZVPoint *p_points, uint16_t p_count)
{
    if (p_count == 0)
        return;
    PointBuffer t_points(p_count);
    // The shift here is a quarter pixel, where DrawLines uses a half, so a fill and an outline of
    // the same points lie a quarter pixel apart.
    for (uint16_t i = 0; i < p_count; i++)
        t_points[i] = {p_points[i].x + 0.25f, p_points[i].y + 0.25f};
    ZVGContextBeginPath(m_context);
    ZVGContextAddPolygon(m_context, t_points.data(), p_count);
    ZVGContextFill(m_context);
}

void ZVGraphicsContext::DrawRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside)
{
    ZVGContextBeginPath(m_context);
    // p_corner is the full width of a corner's ellipse, so the radius is half of it: 5 gives 2.5,
    // which the path builder can hold exactly in half pixels.
    ZVContextAddRoundRectPath(m_context, ZVContextStrokeRect(p_rect, m_line_width, p_inside), p_corner / 2.0f);
    ZVGContextStroke(m_context);
}

void ZVGraphicsContext::FillRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside)
{
    ZVGContextBeginPath(m_context);
    ZVContextAddRoundRectPath(m_context, ZVContextFillRect(p_rect, m_line_width, p_inside), p_corner / 2.0f);
    ZVGContextFill(m_context);
}

void ZVGraphicsContext::DrawArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside)
{
    ZVGContextBeginPath(m_context);
    // If the inset rectangle is empty or the angle is 0, nothing is added, and the stroke works on
    // the empty path just begun. DrawSegment and FillArc take the same route but close the shape
    // through the centre.
    ZVContextAddArcPath(m_context, ZVContextStrokeRect(p_rect, m_line_width, p_inside), p_start, p_angle, false);
    ZVGContextStroke(m_context);
}

void ZVGraphicsContext::DrawSegment(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside)
{
    ZVGContextBeginPath(m_context);
    ZVContextAddArcPath(m_context, ZVContextStrokeRect(p_rect, m_line_width, p_inside), p_start, p_angle, true);
    ZVGContextStroke(m_context);
}

void ZVGraphicsContext::FillArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside)
{
    ZVGContextBeginPath(m_context);
    ZVContextAddArcPath(m_context, ZVContextFillRect(p_rect, m_line_width, p_inside), p_start, p_angle, true);
    ZVGContextFill(m_context);
}

// Turns a list of command bytes and a flat list of coordinates into a library path. On success the
// caller owns r_path and must release it; on failure r_path is left untouched and false is
// returned.
bool ZVContextPathToLibraryPath(const ZVContextPath &p_path, ZVGPathRef &r_path)
{
    ZVGPathRef t_path;
    if (!ZVGPathCreateMutable(t_path))
        return false;
    auto P = [&](uint32_t i) {
        // Coordinates are fixed point with 256 to the unit. The shift leaves half units and drops
        // the rest: 256 becomes 1.0 and 192, which is 0.75, becomes 0.5.
        return ZVGPoint{(p_path.points[2 * i] >> 7) * 0.5f, (p_path.points[2 * i + 1] >> 7) * 0.5f};
    };
    uint32_t t_point = 0;
    bool t_ok = true;
    for (uint32_t i = 0; i < p_path.command_count && t_ok; i++)
    {
        uint8_t t_command = p_path.commands[i];
        // Points used per command: 1 moves and 2 draws a line with one each, 3 is a cubic with
        // three, 4 a quadratic with two, and 5 closes with none. A 0 ends the list early and the
        // path so far is kept.
        uint32_t t_needs = t_command == 1 || t_command == 2 ? 1 : t_command == 3 ? 3 : t_command == 4 ? 2 : 0;
        if (t_command == 0)
            break;
        // Checked before any point is read. point_count counts pairs, so commands 1 and 3 need
        // four points in all, and a path that has three is refused as a whole.
        if (t_command > 5 || t_point + t_needs > p_path.point_count)
        {
            t_ok = false;
            break;
        }
        switch (t_command)
        {
        case 1:
            ZVGPathMoveTo(t_path, P(t_point));
            break;
        case 2:
            ZVGPathLineTo(t_path, P(t_point));
            break;
        case 3:
            ZVGPathCubicTo(t_path, P(t_point), P(t_point + 1), P(t_point + 2));
            break;
        case 4:
            ZVGPathQuadraticTo(t_path, P(t_point), P(t_point + 1));
            break;
        default:
            ZVGPathCloseSubpath(t_path);
            break;
        }
        t_point += t_needs;
    }
    if (!t_ok)
    {
        ZVGPathRelease(t_path);
        return false;
    }
    r_path = t_path;
    return true;
}

void ZVGraphicsContext::DrawPath(const ZVContextPath &p_path)
{
    ZVGPathRef t_path;
    if (!ZVContextPathToLibraryPath(p_path, t_path))
        return;
    ZVGContextBeginPath(m_context);
    ZVGContextAddPath(m_context, t_path);
    ZVGContextStroke(m_context);
    ZVGPathRelease(t_path);
}

void ZVGraphicsContext::FillPath(const ZVContextPath &p_path, bool p_even_odd)
{
    ZVGPathRef t_path;
    if (!ZVContextPathToLibraryPath(p_path, t_path))
        return;
    // The even-odd rule is set inside the save so that it does not carry over to later fills.
    // Without p_even_odd, the rule already in force is used.
    ZVGContextSave(m_context);
    if (p_even_odd)
        ZVGContextSetFillRule(m_context, kZVGFillRuleEvenOdd);
    ZVGContextBeginPath(m_context);
    ZVGContextAddPath(m_context, t_path);
    ZVGContextFill(m_context);
    ZVGContextRestore(m_context);
    ZVGPathRelease(t_path);
}

void ZVGraphicsContext::DrawImage(const ZVImageDescriptor &p_image, int16_t p_sx, int16_t p_sy, uint16_t p_width,
                                  uint16_t p_height, int16_t p_dx, int16_t p_dy)
{
    if (p_image.image == nullptr)
        return;
    // The corner where the whole image would lie so that source point (p_sx, p_sy) lands on (p_dx,
    // p_dy): source x 5 drawn at 20 puts the left edge at 15.
    float t_ox = float(p_dx - p_sx), t_oy = float(p_dy - p_sy);
    float t_iw = float(ZVGImageGetWidth(p_image.image)), t_ih = float(ZVGImageGetHeight(p_image.image));
    // A scale of 0 means none was given and counts as 1, which also keeps the divisions below from
    // dividing by zero.
    float t_kx = p_image.x_scale == 0 ? 1 : p_image.x_scale, t_ky = p_image.y_scale == 0 ? 1 : p_image.y_scale;
    // Stretching by nine parts works along the axes, so a transform that turns or slants sends the
    // image down the ordinary route instead.
    if ((p_image.flags & kZVImageDescriptorHasCentre) != 0 && p_image.transform.b == 0 && p_image.transform.c == 0)
    {
        DrawNinePart(p_image, t_ox, t_oy, t_iw, t_ih, t_kx, t_ky);
        return;
    }
    ZVGContextSave(m_context);
    // Set before the transform and scale below, so the box is in the caller's own units. With no
    // source offset the image is drawn whole and the given size is not used.
    if (p_sx != 0 || p_sy != 0)
        ZVGContextClipToRect(m_context, {float(p_dx), float(p_dy), float(p_width), float(p_height)});
    if (p_image.flags & kZVImageDescriptorHasTransform)
    {
        // The two opposite shifts make the transform act about the image's placed corner and not
        // about the origin of user space.
        ZVGAffineTransform t_m =
            ZVGAffineTransformConcat(p_image.transform, ZVGAffineTransformMakeTranslation(-t_ox, -t_oy));
        t_m = ZVGAffineTransformPostTranslate(t_m, t_ox, t_oy);
        ZVGContextConcatTransform(m_context, t_m);
    }
    if (t_kx != 1 || t_ky != 1)
    {
        // Shrinks about the same corner, so an image 64 pixels wide with scale 2 covers 32 units
        // while the draw call below still works in image pixels.
        ZVGContextTranslate(m_context, t_ox, t_oy);
        ZVGContextScale(m_context, 1 / t_kx, 1 / t_ky);
        ZVGContextTranslate(m_context, -t_ox, -t_oy);
    }
    ZVGContextDrawImage(m_context, p_image.image, {t_ox, t_oy, t_iw, t_ih}, p_image.filter);
    ZVGContextRestore(m_context);
}

// Draws the image as a grid of three by three: corners keep their size, edges stretch one way and
// the centre both ways. S cuts up the image and D cuts up the target.
void ZVGraphicsContext::DrawNinePart(const ZVImageDescriptor &p_image, float p_ox, float p_oy, float p_iw, float p_ih,
                                     float p_kx, float p_ky)
{
    ZVGContextSave(m_context);
    ZVGRectangle t_centre = p_image.centre;
    if (p_kx != 1 || p_ky != 1)
    {
        ZVGContextTranslate(m_context, p_ox, p_oy);
        ZVGContextScale(m_context, 1 / p_kx, 1 / p_ky);
        ZVGContextTranslate(m_context, -p_ox, -p_oy);
        // The centre is given in points; the image is in pixels.
        t_centre = {t_centre.x * p_kx, t_centre.y * p_ky, t_centre.width * p_kx, t_centre.height * p_ky};
    }
    // The centre grows outward to whole image pixels, so no source part begins or ends inside a
    // pixel.
    float t_sl = std::floor(t_centre.x), t_st = std::floor(t_centre.y);
    ZVGRectangle S = {t_sl, t_st, std::ceil(t_centre.x + t_centre.width) - t_sl,
                      std::ceil(t_centre.y + t_centre.height) - t_st};
    // Border sizes, held at 0 or more when the centre reaches past the image.
    float t_left = std::max(0.0f, S.x), t_top = std::max(0.0f, S.y);
    float t_right = std::max(0.0f, p_iw - (S.x + S.width)), t_bottom = std::max(0.0f, p_ih - (S.y + S.height));
    bool t_transform = (p_image.flags & kZVImageDescriptorHasTransform) != 0;
    // Only the two scale factors of the transform count, since DrawImage sends no turned or
    // slanted ones here. A 30 wide image with centre 10 to 20 and factor 2 has W 60, so its
    // columns of 10, 10 and 10 become 10, 40 and 10.
    float W = p_iw * (t_transform ? p_image.transform.a : 1), H = p_ih * (t_transform ? p_image.transform.d : 1);
    // The inner edges are snapped to device pixels and shared by neighbouring parts, so the seams
    // show neither gaps nor doubly covered pixels.
    ZVGRectangle D = SnapToDevice(m_context, {p_ox + t_left, p_oy + t_top, W - t_left - t_right,
                                              H - t_top - t_bottom});
    float ox = p_ox, oy = p_oy;
    float t_sr = S.x + S.width, t_sb = S.y + S.height, t_dr = D.x + D.width, t_db = D.y + D.height;
    // Row by row from the top left, as pairs of source rectangle in image pixels and target
    // rectangle in user space. Neighbours take their common edge from the same S and D values, so
    // a change to one part's edge must be made in the other as well.
    const ZVGRectangle t_parts[9][2] = {
        {{0, 0, S.x, S.y}, {ox, oy, D.x - ox, D.y - oy}},
        {{S.x, 0, S.width, S.y}, {D.x, oy, D.width, D.y - oy}},
        {{t_sr, 0, p_iw - t_sr, S.y}, {t_dr, oy, ox + W - t_dr, D.y - oy}},
        {{0, S.y, S.x, S.height}, {ox, D.y, D.x - ox, D.height}},
        {S, D},
        {{t_sr, S.y, p_iw - t_sr, S.height}, {t_dr, D.y, ox + W - t_dr, D.height}},
        {{0, t_sb, S.x, p_ih - t_sb}, {ox, t_db, D.x - ox, oy + H - t_db}},
        {{S.x, t_sb, S.width, p_ih - t_sb}, {D.x, t_db, D.width, oy + H - t_db}},
        {{t_sr, t_sb, p_iw - t_sr, p_ih - t_sb}, {t_dr, t_db, ox + W - t_dr, oy + H - t_db}},
    };
    // A centre reaching past the image leaves some parts empty or turned inside out: those are not drawn.
    for (const auto &t_part : t_parts)
        if (t_part[0].width > 0 && t_part[0].height > 0 && t_part[1].width > 0 && t_part[1].height > 0)
            ZVGContextDrawRectOfImage(m_context, p_image.image, t_part[0], t_part[1], p_image.filter);
    ZVGContextRestore(m_context);
}
