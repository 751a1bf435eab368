/*
 * Turns drawing calls into a tree of marks and can later play a mark back onto another drawing
 * context. The drawing methods go through NewMark, which hangs a mark with the current clip and
 * shared paint under the innermost open group, then fill in the geometry with the translation
 * already applied. Begin and End open and close groups on the level stack. Fill, stroke and
 * background are copy-on-write, so a setter must go through the Mutable methods, or it would
 * repaint marks already made. Replay walks the tree, and GetBounds measures one mark without
 * drawing it.
 */
#include "engine/exec/mark_recording_context.h"

#include <algorithm>
#include <climits>

#include "engine/drawing/pattern.h"
#include "foundation/string.h"
#include "graphics/image.h"

namespace
{

// Works in 32 bits so that adding a width to an x cannot wrap. {0, 0, 100, 50} and {80, 40, 50,
// 50} meet in {80, 40, 20, 10}. Rectangles that only touch or lie apart give zero width and
// height, which NewMark reads as clipped away.
ZVRectangle Intersect(const ZVRectangle &a, const ZVRectangle &b)
{
    int32_t l = std::max<int32_t>(a.x, b.x), t = std::max<int32_t>(a.y, b.y);
    int32_t r = std::min<int32_t>(a.x + a.width, b.x + b.width), bo = std::min<int32_t>(a.y + a.height, b.y + b.height);
    if (r <= l || bo <= t)
        return ZVRectangle{int16_t(l), int16_t(t), 0, 0};
    return ZVRectangle{int16_t(l), int16_t(t), uint16_t(r - l), uint16_t(bo - t)};
}

} // namespace

// Gives back the references that DrawTextRange and DrawImage took. Child marks go with their
// unique_ptrs, and the shared fill, stroke and background only when the last holder lets go.
ZVPrintMark::~ZVPrintMark()
{
    ZVValueRelease(text);
    ZVValueRelease(font.family);
    if (image.image != nullptr)
        ZVGImageRelease(image.image);
}

namespace
{
// A fill's pattern goes with the last mark that shares the state.
void ReleaseFill(ZVMarkFill *p_fill)
{
    // ZVMarkFill has no destructor that releases its pattern, so every shared fill must be created
    // with this function as its deleter.
    ZVPatternRelease(p_fill->pattern);
    delete p_fill;
}
} // namespace

ZVMarkRecordingContext::ZVMarkRecordingContext(const ZVRectangle &p_clip) : m_source(p_clip), m_clip(p_clip)
{
    m_root.kind = kZVMarkGroup;
    m_root.clip = p_clip;
    // The bottom level points at the member m_root, which stays put because the recorder cannot be
    // copied. End never pops this level, so m_levels.back() is valid throughout.
    m_levels.push_back(Level{&m_root, 0, p_clip});
}

ZVMarkRecordingContext::~ZVMarkRecordingContext() = default;

ZVRectangle ZVMarkRecordingContext::Moved(const ZVRectangle &p_rect) const
{
    return ZVRectangle{int16_t(p_rect.x + m_dx), int16_t(p_rect.y + m_dy), p_rect.width, p_rect.height};
}

ZVPoint ZVMarkRecordingContext::Moved(ZVPoint p_point) const
{
    // A break is a marker between runs of points, not a place; moving it would turn it into an
    // ordinary vertex.
    if (ZVPointIsBreak(p_point))
        return p_point;
    return ZVPoint{int16_t(p_point.x + m_dx), int16_t(p_point.y + m_dy)};
}

// A use count above one means some mark holds this state too. The returned reference is good for
// changes made at once; once a mark takes the state, the next change must ask again.
ZVMarkFill &ZVMarkRecordingContext::MutableFill()
{
    // A state that a mark took is that mark's: the change goes to a fresh copy.
    if (m_fill == nullptr)
        m_fill = std::shared_ptr<ZVMarkFill>(new ZVMarkFill, ReleaseFill);
    else if (m_fill.use_count() > 1)
    {
        ZVMarkFill *t_copy = new ZVMarkFill(*m_fill);
        // The struct copy duplicates only the raw pointer. Both fills will release the pattern in
        // their deleter, so the copy needs a reference of its own.
        ZVPatternRetain(t_copy->pattern);
        m_fill = std::shared_ptr<ZVMarkFill>(t_copy, ReleaseFill);
    }
    return *m_fill;
}

ZVMarkFill &ZVMarkRecordingContext::MutableBackground()
{
    if (m_background == nullptr)
    {
        m_background = std::shared_ptr<ZVMarkFill>(new ZVMarkFill, ReleaseFill);
        // The background starts white, unlike the fill, whose colour starts black.
        m_background->color = ZVColor{0xFFFF, 0xFFFF, 0xFFFF};
    }
    else if (m_background.use_count() > 1)
        m_background = std::shared_ptr<ZVMarkFill>(new ZVMarkFill(*m_background), ReleaseFill);
    return *m_background;
}

// A copy keeps the settings the caller does not touch, so changing the width after a mark was
// drawn leaves the dashes and miter limit in force.
ZVMarkStroke &ZVMarkRecordingContext::MutableStroke()
{
    if (m_stroke == nullptr)
        m_stroke = std::make_shared<ZVMarkStroke>();
    else if (m_stroke.use_count() > 1)
        m_stroke = std::make_shared<ZVMarkStroke>(*m_stroke);
    return *m_stroke;
}

// Only an empty clip rejects a mark; the geometry is not tested, so a shape wholly outside the
// clip is still recorded. The returned pointer stays valid while more marks are added, because the
// children vector moves its unique_ptrs and not the marks themselves. The open levels depend on
// that too.
ZVPrintMark *ZVMarkRecordingContext::NewMark(ZVMarkKind p_kind, bool p_stroked, const ZVRectangle &)
{
    if (m_clip.width == 0 || m_clip.height == 0)
        return nullptr;
    auto t_mark = std::make_unique<ZVPrintMark>();
    t_mark->kind = p_kind;
    t_mark->clip = m_clip;
    // Marks share the states in force; only a change copies one (Mutable...).
    if (p_stroked)
    {
        // A stroke must exist even if no line attribute was ever set, since Replay tells a drawn
        // shape from a filled one by whether the mark has a stroke.
        if (m_stroke == nullptr)
            MutableStroke();
        t_mark->stroke = m_stroke;
    }
    if (m_fill == nullptr)
        MutableFill();
    t_mark->fill = m_fill;
    ZVPrintMark *t_raw = t_mark.get();
    m_levels.back().group->children.push_back(std::move(t_mark));
    return t_raw;
}

// ---- Layers become groups.

bool ZVMarkRecordingContext::Begin(bool p_force)
{
    Level &t_top = m_levels.back();
    // With full opacity and a plain ink there is nothing to composite, so the call is only
    // counted. Begin at opacity 128 makes a group; a plain Begin inside it sets nesting to 1. The
    // first End takes nesting back to 0, and the second pops the group and restores opacity 128.
    if (!p_force && m_opacity == 255 && (m_ink == kZVInkSrcCopy || m_ink == kZVInkBlendSrcOver))
    {
        t_top.nesting++;
        return true;
    }
    ZVPrintMark *t_group = NewMark(kZVMarkGroup, false, m_clip);
    if (t_group == nullptr)
    {
        t_top.nesting++;
        return true;
    }
    // A group paints nothing itself. Dropping the fill keeps Replay from applying it and gives up
    // a share that could force a needless copy at the next change.
    t_group->fill.reset();
    t_group->opacity = m_opacity;
    t_group->ink = m_ink;
    m_levels.push_back(Level{t_group, 0, m_clip});
    // Inside the group, marks draw plain; the group composites them.
    m_opacity = 255;
    m_ink = kZVInkSrcCopy;
    return true;
}

bool ZVMarkRecordingContext::BeginWithEffects(const ZVGLayerEffects &p_effects, const ZVRectangle &p_rect)
{
    ZVPrintMark *t_group = NewMark(kZVMarkGroup, false, m_clip);
    if (t_group == nullptr)
    {
        // Clipped away: nothing to composite, but the caller's End still comes.
        m_levels.back().nesting++;
        return true;
    }
    t_group->fill.reset();
    t_group->opacity = m_opacity;
    t_group->ink = m_ink;
    t_group->has_effects = true;
    t_group->effects = p_effects;
    // The effects rectangle is stored in card coordinates like any other geometry, so a later
    // Translate does not shift it.
    t_group->effects_rect = Moved(p_rect);
    m_levels.push_back(Level{t_group, 0, m_clip});
    m_opacity = 255;
    m_ink = kZVInkSrcCopy;
    return true;
}

// Must be called once for each Begin or BeginWithEffects, also when those made no group. Counted
// calls are used up before a group is closed, and an End too many at the root does nothing.
void ZVMarkRecordingContext::End()
{
    Level &t_top = m_levels.back();
    if (t_top.nesting > 0)
    {
        t_top.nesting--;
        return;
    }
    if (m_levels.size() == 1)
        return;
    // The group mark doubles as the store for the opacity and ink that were in force before it was
    // opened, since Begin reset both for the contents. They are read before the level goes.
    m_opacity = t_top.group->opacity;
    m_ink = t_top.group->ink;
    m_levels.pop_back();
}

// ---- Clip and state.

void ZVMarkRecordingContext::Save()
{
    // Only the clip and translation are saved. Colours, fill, stroke, ink and opacity stay as last
    // set when Restore runs.
    m_saved.push_back(Saved{m_clip, m_dx, m_dy});
}

void ZVMarkRecordingContext::Restore()
{
    if (m_saved.empty())
        return;
    m_clip = m_saved.back().clip;
    m_dx = m_saved.back().dx;
    m_dy = m_saved.back().dy;
    m_saved.pop_back();
}

void ZVMarkRecordingContext::ClipToRect(const ZVRectangle &p_rect)
{
    // Can only narrow the clip; SetClip starts again from m_source and so can widen it. Both take
    // the rectangle in the caller's translated coordinates.
    m_clip = Intersect(m_clip, Moved(p_rect));
}

void ZVMarkRecordingContext::SetClip(const ZVRectangle &p_rect)
{
    // Never wider than the part being printed.
    m_clip = Intersect(m_source, Moved(p_rect));
}

ZVRectangle ZVMarkRecordingContext::GetClip()
{
    // The clip is held in card coordinates, so the translation is taken off again. With a
    // translation of 10, a clip at x 30 is reported at 20, and passing that to SetClip gives 30
    // back.
    return ZVRectangle{int16_t(m_clip.x - m_dx), int16_t(m_clip.y - m_dy), m_clip.width, m_clip.height};
}

void ZVMarkRecordingContext::Translate(int16_t p_dx, int16_t p_dy)
{
    // Translations add up, and marks already recorded keep their place because their coordinates
    // were moved when they were made.
    m_dx += p_dx;
    m_dy += p_dy;
}

void ZVMarkRecordingContext::SetForeground(const ZVColor &p_color)
{
    ZVMarkFill &t_fill = MutableFill();
    t_fill.color = p_color;
    // A new colour takes over from a pattern or gradient, but a stipple stays, as it is painted in
    // the foreground colour. The style and pattern fields are kept, so GetFillStyle still reports
    // them.
    if (t_fill.paint == kZVMarkPaintPattern || t_fill.paint == kZVMarkPaintGradient)
        t_fill.paint = kZVMarkPaintColor;
}

void ZVMarkRecordingContext::SetBackground(const ZVColor &p_color)
{
    MutableBackground().color = p_color;
}

void ZVMarkRecordingContext::SetDashes(uint16_t p_phase, const uint8_t *p_lengths, uint16_t p_count)
{
    ZVMarkStroke &t_stroke = MutableStroke();
    t_stroke.dash_phase = p_phase;
    // The lengths are copied and replace the earlier ones. A count of zero empties the list, and
    // ApplyStroke then sends no dashes.
    t_stroke.dashes.assign(p_lengths, p_lengths + p_count);
}

void ZVMarkRecordingContext::SetLineAttributes(uint16_t p_width, uint16_t p_style, uint16_t p_cap, uint16_t p_join)
{
    ZVMarkStroke &t_stroke = MutableStroke();
    t_stroke.width = p_width;
    t_stroke.style = p_style;
    t_stroke.cap = p_cap;
    t_stroke.join = p_join;
}

void ZVMarkRecordingContext::GetLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap,
                                               uint16_t &r_join)
{
    // These are the values a fresh ZVMarkStroke starts with, so asking before anything was set
    // agrees with what a mark would record, without creating a stroke.
    if (m_stroke == nullptr)
    {
        r_width = 0;
        r_style = kZVLineStyleSolid;
        r_cap = kZVCapButt;
        r_join = kZVJoinBevel;
        return;
    }
    r_width = m_stroke->width;
    r_style = m_stroke->style;
    r_cap = m_stroke->cap;
    r_join = m_stroke->join;
}

void ZVMarkRecordingContext::SetMiterLimit(double p_limit)
{
    MutableStroke().miter_limit = p_limit;
}

void ZVMarkRecordingContext::SetFillStyle(int16_t p_style, ZVPattern *p_pattern, int16_t p_x, int16_t p_y)
{
    ZVMarkFill &t_fill = MutableFill();
    // A pattern fill without a pattern is a plain one.
    if (p_style == kZVFillTiled && p_pattern == nullptr)
        p_style = kZVFillSolid, p_x = 0, p_y = 0;
    ZVPattern *t_old = t_fill.pattern;
    // The new pattern is retained before the old one is released, because both may be the same
    // object and the release could otherwise free it.
    t_fill.pattern = ZVPatternRetain(p_pattern);
    ZVPatternRelease(t_old);
    t_fill.style = p_style;
    // The origin is stored in card coordinates and GetFillStyle subtracts the translation again.
    // An origin of 4 under a translation of 10 is held as 14 and read back as 4.
    t_fill.origin_x = int16_t(p_x + m_dx);
    t_fill.origin_y = int16_t(p_y + m_dy);
    t_fill.paint = p_style == kZVFillTiled                                      ? kZVMarkPaintPattern
                   : p_style == kZVFillStippled || p_style == kZVFillOpaqueStippled ? kZVMarkPaintStipple
                                                                                  : kZVMarkPaintColor;
}

void ZVMarkRecordingContext::GetFillStyle(int16_t &r_style, ZVPattern *&r_pattern, int16_t &r_x, int16_t &r_y)
{
    if (m_fill == nullptr)
    {
        r_style = 0, r_pattern = nullptr, r_x = 0, r_y = 0;
        return;
    }
    r_style = m_fill->style;
    // Handed out without a retain: the fill still owns it, so the pointer may go stale after the
    // next change of fill.
    r_pattern = m_fill->pattern;
    r_x = int16_t(m_fill->origin_x - m_dx);
    r_y = int16_t(m_fill->origin_y - m_dy);
}

void ZVMarkRecordingContext::SetGradient(const ZVContextGradient *p_gradient)
{
    // A gradient without stops or kind is ignored, and the paint in force stays as it was.
    if (p_gradient == nullptr || p_gradient->kind == 0 || p_gradient->count == 0)
        return;
    ZVMarkFill &t_fill = MutableFill();
    t_fill.paint = kZVMarkPaintGradient;
    t_fill.gradient = *p_gradient;
    t_fill.gradient.from = Moved(p_gradient->from);
    t_fill.gradient.to = Moved(p_gradient->to);
    t_fill.gradient.via = Moved(p_gradient->via);
    t_fill.gradient_offsets.assign(p_gradient->offsets, p_gradient->offsets + p_gradient->count);
    t_fill.gradient_colors.assign(p_gradient->colors, p_gradient->colors + p_gradient->count);
    // The struct copy above still points at the caller's arrays. These two lines aim it at the
    // fill's own vectors, and must come after the assigns, which may move the storage.
    t_fill.gradient.offsets = t_fill.gradient_offsets.data();
    t_fill.gradient.colors = t_fill.gradient_colors.data();
}

// ---- Marks.

void ZVMarkRecordingContext::DrawLine(int16_t p_x1, int16_t p_y1, int16_t p_x2, int16_t p_y2)
{
    // A null mark means the clip is empty and the call leaves no trace. The other drawing methods
    // guard their NewMark in the same way.
    if (ZVPrintMark *t_mark = NewMark(kZVMarkLine, true, m_clip))
    {
        t_mark->x1 = int16_t(p_x1 + m_dx), t_mark->y1 = int16_t(p_y1 + m_dy);
        t_mark->x2 = int16_t(p_x2 + m_dx), t_mark->y2 = int16_t(p_y2 + m_dy);
    }
}

void ZVMarkRecordingContext::DrawLines(const ZVPoint *p_points, uint16_t p_count, bool p_closed)
{
    if (p_count == 0)
        return;
    if (ZVPrintMark *t_mark = NewMark(kZVMarkPolygon, true, m_clip))
    {
        for (uint16_t i = 0; i < p_count; i++)
            t_mark->points.push_back(Moved(p_points[i]));
        t_mark->closed = p_closed;
    }
}

void ZVMarkRecordingContext::DrawSegments(const ZVRectangle *p_segments, uint16_t p_count)
{
    if (p_count == 0)
        return;
    if (ZVPrintMark *t_mark = NewMark(kZVMarkSegments, true, m_clip))
        for (uint16_t i = 0; i < p_count; i++)
        {
            ZVRectangle t_segment = p_segments[i];
            t_segment.x = int16_t(t_segment.x + m_dx);
            t_segment.y = int16_t(t_segment.y + m_dy);
            // Width and height hold the segment's second point, not a size, so they move with the
            // translation as well. {10, 20, 30, 40} moved by (5, 5) becomes {15, 25, 35, 45}. The
            // cast to int16_t keeps negative coordinates right.
            t_segment.width = uint16_t(int16_t(t_segment.width) + m_dx);
            t_segment.height = uint16_t(int16_t(t_segment.height) + m_dy);
            t_mark->segments.push_back(t_segment);
        }
}

void ZVMarkRecordingContext::DrawText(float p_x, int16_t p_y, ZVStringRef p_text, const ZVContextFont &p_font,
                                      bool p_image, bool p_right_to_left)
{
    if (p_text == nullptr)
        return;
    DrawTextRange(p_x, p_y, p_text, 0, ZVStringGetLength(p_text), p_font, p_image, false, p_right_to_left);
}

void ZVMarkRecordingContext::DrawTextRange(float p_x, int16_t p_y, ZVStringRef p_text, uint32_t p_start,
                                           uint32_t p_length, const ZVContextFont &p_font, bool p_image,
                                           bool p_piecewise, bool p_right_to_left)
{
    if (p_text == nullptr || p_length == 0 || ZVStringGetLength(p_text) == 0)
        return;
    if (ZVPrintMark *t_mark = NewMark(kZVMarkText, false, m_clip))
    {
        // The mark keeps the whole string and a range into it, so several ranges of one string
        // share it instead of copying characters.
        t_mark->text = ZVValueRetain(p_text);
        t_mark->text_start = p_start;
        t_mark->text_length = p_length;
        t_mark->font = p_font;
        // Overwrites the plain pointer copied with the font by a retained one, which the mark's
        // destructor releases.
        t_mark->font.family = p_font.family != nullptr ? ZVValueRetain(p_font.family) : nullptr;
        t_mark->text_x = p_x + m_dx;
        t_mark->text_y = int16_t(p_y + m_dy);
        t_mark->image_text = p_image;
        t_mark->piecewise = p_piecewise;
        t_mark->right_to_left = p_right_to_left;
        if (p_image)
        {
            // Image text paints a box behind the glyphs, so it needs a background even if none was
            // set; the default is white.
            if (m_background == nullptr)
                MutableBackground();
            t_mark->background = m_background;
        }
    }
}

namespace
{
void SetShape(ZVPrintMark *p_mark, const ZVRectangle &p_rect, bool p_inside)
{
    p_mark->rect = p_rect;
    p_mark->inside = p_inside;
}
} // namespace

void ZVMarkRecordingContext::DrawRect(const ZVRectangle &p_rect, bool p_inside)
{
    if (ZVPrintMark *t_mark = NewMark(kZVMarkRectangle, true, m_clip))
        SetShape(t_mark, Moved(p_rect), p_inside);
}

void ZVMarkRecordingContext::FillRect(const ZVRectangle &p_rect, bool p_inside)
{
    // Same kind as DrawRect but without a stroke, which is how Replay knows to fill it. The other
    // Draw and Fill pairs work the same way.
    if (ZVPrintMark *t_mark = NewMark(kZVMarkRectangle, false, m_clip))
        SetShape(t_mark, Moved(p_rect), p_inside);
}

void ZVMarkRecordingContext::FillPolygon(const ZVPoint *p_points, uint16_t p_count)
{
    if (p_count == 0)
        return;
    if (ZVPrintMark *t_mark = NewMark(kZVMarkPolygon, false, m_clip))
    {
        for (uint16_t i = 0; i < p_count; i++)
            t_mark->points.push_back(Moved(p_points[i]));
        t_mark->closed = true;
    }
}

void ZVMarkRecordingContext::DrawRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside)
{
    if (ZVPrintMark *t_mark = NewMark(kZVMarkRoundRectangle, true, m_clip))
        SetShape(t_mark, Moved(p_rect), p_inside), t_mark->corner = p_corner;
}

void ZVMarkRecordingContext::FillRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside)
{
    if (ZVPrintMark *t_mark = NewMark(kZVMarkRoundRectangle, false, m_clip))
        SetShape(t_mark, Moved(p_rect), p_inside), t_mark->corner = p_corner;
}

void ZVMarkRecordingContext::DrawArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside)
{
    if (ZVPrintMark *t_mark = NewMark(kZVMarkArc, true, m_clip))
        SetShape(t_mark, Moved(p_rect), p_inside), t_mark->start = p_start, t_mark->angle = p_angle;
}

void ZVMarkRecordingContext::DrawSegment(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle,
                                         bool p_inside)
{
    if (ZVPrintMark *t_mark = NewMark(kZVMarkArc, true, m_clip))
    {
        SetShape(t_mark, Moved(p_rect), p_inside), t_mark->start = p_start, t_mark->angle = p_angle;
        // Closed sets a pie segment apart from the open curve of DrawArc; both are stroked arcs
        // otherwise.
        t_mark->closed = true;
    }
}

void ZVMarkRecordingContext::FillArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside)
{
    if (ZVPrintMark *t_mark = NewMark(kZVMarkArc, false, m_clip))
    {
        SetShape(t_mark, Moved(p_rect), p_inside), t_mark->start = p_start, t_mark->angle = p_angle;
        t_mark->closed = true;
    }
}

namespace
{
void CopyPath(ZVPrintMark *p_mark, const ZVContextPath &p_path, int32_t p_dx, int32_t p_dy)
{
    p_mark->commands.assign(p_path.commands, p_path.commands + p_path.command_count);
    // Points are stored flat as x, y pairs, hence two entries for each.
    p_mark->path_points.resize(size_t(p_path.point_count) * 2);
    for (uint32_t i = 0; i < p_path.point_count; i++)
    {
        // Path coordinates are 24.8 fixed point, so a whole unit is 256: a translation of 3 adds
        // 768.
        p_mark->path_points[2 * i] = p_path.points[2 * i] + p_dx * 256;
        p_mark->path_points[2 * i + 1] = p_path.points[2 * i + 1] + p_dy * 256;
    }
}
} // namespace

void ZVMarkRecordingContext::DrawPath(const ZVContextPath &p_path)
{
    if (ZVPrintMark *t_mark = NewMark(kZVMarkPath, true, m_clip))
        CopyPath(t_mark, p_path, m_dx, m_dy);
}

void ZVMarkRecordingContext::FillPath(const ZVContextPath &p_path, bool p_even_odd)
{
    if (ZVPrintMark *t_mark = NewMark(kZVMarkPath, false, m_clip))
    {
        CopyPath(t_mark, p_path, m_dx, m_dy);
        t_mark->even_odd = p_even_odd;
    }
}

void ZVMarkRecordingContext::DrawImage(const ZVImageDescriptor &p_image, int16_t p_sx, int16_t p_sy,
                                       uint16_t p_width, uint16_t p_height, int16_t p_dx, int16_t p_dy)
{
    if (p_image.image == nullptr)
        return;
    if (ZVPrintMark *t_mark = NewMark(kZVMarkImage, false, m_clip))
    {
        // An image brings its own pixels and needs no paint. Unlike the shapes, it carries its own
        // ink and opacity, so it can be blended without a group around it.
        t_mark->fill.reset();
        t_mark->image = p_image;
        // The descriptor copy does not add a reference to the image; this one is released by the
        // mark's destructor.
        ZVGImageRetain(p_image.image);
        t_mark->sx = p_sx, t_mark->sy = p_sy, t_mark->width = p_width, t_mark->height = p_height;
        t_mark->dx = int16_t(p_dx + m_dx), t_mark->dy = int16_t(p_dy + m_dy);
        t_mark->ink = m_ink;
        t_mark->opacity = m_opacity;
    }
}

// ---- Replay onto another context.

namespace
{
// In the order that leaves the target with the same paint: the colour last unless a pattern or gradient
// came after it.
void ApplyFill(const ZVMarkFill &p_fill, ZVContext *p_target)
{
    if (p_fill.paint == kZVMarkPaintColor || p_fill.paint == kZVMarkPaintStipple)
    {
        // A colour set after a pattern leaves the tiled style in the fill. Sending the style first
        // and the colour second repeats that history, so the target ends up with the colour.
        p_target->SetFillStyle(p_fill.style, p_fill.pattern, p_fill.origin_x, p_fill.origin_y);
        p_target->SetForeground(p_fill.color);
        return;
    }
    p_target->SetForeground(p_fill.color);
    p_target->SetFillStyle(p_fill.style, p_fill.pattern, p_fill.origin_x, p_fill.origin_y);
    if (p_fill.paint == kZVMarkPaintGradient)
        p_target->SetGradient(&p_fill.gradient);
}

void ApplyStroke(const ZVMarkStroke &p_stroke, ZVContext *p_target, bool p_widen)
{
    // Width 0 is a hairline. On a target drawing at scale 4 it becomes one unit wide; at scale 1
    // it stays 0.
    p_target->SetLineAttributes(p_stroke.width == 0 && p_widen ? 1 : p_stroke.width, p_stroke.style, p_stroke.cap,
                                p_stroke.join);
    p_target->SetMiterLimit(p_stroke.miter_limit);
    if (!p_stroke.dashes.empty())
        p_target->SetDashes(p_stroke.dash_phase, p_stroke.dashes.data(), uint16_t(p_stroke.dashes.size()));
}
} // namespace

// Recurses through groups, passing the scale on. Save and Restore bracket each mark, so its clip
// does not narrow the marks that follow.
void ZVMarkRecordingContext::Replay(const ZVPrintMark &p_mark, ZVContext *p_target, double p_scale)
{
    bool p_widen_hairlines = p_scale > 1;
    p_target->Save();
    p_target->ClipToRect(p_mark.clip);
    if (p_mark.fill != nullptr)
        ApplyFill(*p_mark.fill, p_target);
    if (p_mark.stroke != nullptr)
        ApplyStroke(*p_mark.stroke, p_target, p_widen_hairlines);
    else
        p_target->SetLineAttributes(0, kZVLineStyleSolid, kZVCapButt, kZVJoinBevel);
    // One kind can stand for several calls: the presence of a stroke chooses between drawing and
    // filling, and for a stroked arc closed chooses between DrawSegment and DrawArc.
    switch (p_mark.kind)
    {
    case kZVMarkLine:
        p_target->DrawLine(p_mark.x1, p_mark.y1, p_mark.x2, p_mark.y2);
        break;
    case kZVMarkPolygon:
        if (p_mark.stroke != nullptr)
            p_target->DrawLines(p_mark.points.data(), uint16_t(p_mark.points.size()), p_mark.closed);
        else
            p_target->FillPolygon(p_mark.points.data(), uint16_t(p_mark.points.size()));
        break;
    case kZVMarkSegments:
        p_target->DrawSegments(p_mark.segments.data(), uint16_t(p_mark.segments.size()));
        break;
    case kZVMarkText:
        // Only image text has a background; for other text the target's is left alone.
        if (p_mark.background != nullptr)
            p_target->SetBackground(p_mark.background->color);
        p_target->DrawTextRange(p_mark.text_x, p_mark.text_y, p_mark.text, p_mark.text_start, p_mark.text_length,
                                p_mark.font, p_mark.image_text, p_mark.piecewise, p_mark.right_to_left);
        break;
    case kZVMarkRectangle:
        if (p_mark.stroke != nullptr)
            p_target->DrawRect(p_mark.rect, p_mark.inside);
        else
            p_target->FillRect(p_mark.rect, p_mark.inside);
        break;
    case kZVMarkRoundRectangle:
        if (p_mark.stroke != nullptr)
            p_target->DrawRoundRect(p_mark.rect, p_mark.corner, p_mark.inside);
        else
            p_target->FillRoundRect(p_mark.rect, p_mark.corner, p_mark.inside);
        break;
    case kZVMarkArc:
        if (p_mark.stroke == nullptr)
            p_target->FillArc(p_mark.rect, p_mark.start, p_mark.angle, p_mark.inside);
        else if (p_mark.closed)
            p_target->DrawSegment(p_mark.rect, p_mark.start, p_mark.angle, p_mark.inside);
        else
            p_target->DrawArc(p_mark.rect, p_mark.start, p_mark.angle, p_mark.inside);
        break;
    case kZVMarkPath:
    {
        ZVContextPath t_path;
        // The path only borrows the mark's vectors for the call. Eight stored numbers make four
        // points.
        t_path.commands = p_mark.commands.data();
        t_path.command_count = uint32_t(p_mark.commands.size());
        t_path.points = p_mark.path_points.data();
        t_path.point_count = uint32_t(p_mark.path_points.size() / 2);
        if (p_mark.stroke != nullptr)
            p_target->DrawPath(t_path);
        else
            p_target->FillPath(t_path, p_mark.even_odd);
        break;
    }
    case kZVMarkImage:
        p_target->SetFunction(p_mark.ink);
        p_target->SetOpacity(p_mark.opacity);
        p_target->DrawImage(p_mark.image, p_mark.sx, p_mark.sy, p_mark.width, p_mark.height, p_mark.dx, p_mark.dy);
        // Ink and opacity go back to plain so that the next mark is not blended with this image's
        // settings.
        p_target->SetFunction(kZVInkSrcCopy);
        p_target->SetOpacity(255);
        break;
    case kZVMarkGroup:
    {
        // A layer is needed only when there is something to composite. A forced group with opacity
        // 255 and copy ink has its children drawn straight onto the target, and so does the root.
        bool t_layer = (p_mark.has_effects || p_mark.opacity != 255 ||
                                               (p_mark.ink != kZVInkSrcCopy && p_mark.ink != kZVInkBlendSrcOver));
        if (t_layer)
        {
            // Opacity and ink are set before the layer opens, as Begin takes them from the
            // context, and reset afterwards so the children are not blended a second time inside
            // it.
            p_target->SetOpacity(p_mark.opacity);
            p_target->SetFunction(p_mark.ink);
            bool t_begun = p_mark.has_effects ? p_target->BeginWithEffects(p_mark.effects, p_mark.effects_rect)
                                              : p_target->Begin(true);
            p_target->SetOpacity(255);
            p_target->SetFunction(kZVInkSrcCopy);
            // If no layer opened, the children and the End are skipped. The break leaves only the
            // switch, so the Restore at the bottom still runs.
            if (!t_begun)
                break;
        }
        for (const auto &t_child : p_mark.children)
            Replay(*t_child, p_target, p_scale);
        if (t_layer)
            p_target->End();
        break;
    }
    }
    p_target->Restore();
}

ZVRectangle ZVMarkRecordingContext::GetBounds(const ZVPrintMark &p_mark)
{
    // The box starts inside out, so the first point added sets all four edges. If none is added, l
    // stays greater than r, which is tested below.
    int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    auto Add = [&](int32_t x, int32_t y) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    };
    switch (p_mark.kind)
    {
    case kZVMarkLine:
        Add(p_mark.x1, p_mark.y1), Add(p_mark.x2, p_mark.y2);
        break;
    case kZVMarkPolygon:
        for (const ZVPoint &p : p_mark.points)
            if (!ZVPointIsBreak(p))
                Add(p.x, p.y);
        break;
    case kZVMarkSegments:
        // The second point sits in the unsigned size fields: -5 is stored as 65531, and the cast
        // brings it back.
        for (const ZVRectangle &s : p_mark.segments)
            Add(s.x, s.y), Add(int16_t(s.width), int16_t(s.height));
        break;
    case kZVMarkRectangle:
    case kZVMarkRoundRectangle:
    case kZVMarkArc:
        Add(p_mark.rect.x, p_mark.rect.y), Add(p_mark.rect.x + p_mark.rect.width, p_mark.rect.y + p_mark.rect.height);
        break;
    case kZVMarkPath:
        // The shift rounds 24.8 values down and the extra 1 covers the fraction: 2688 is 10.5, so
        // the box takes in 10 to 11.
        for (size_t i = 0; i + 1 < p_mark.path_points.size(); i += 2)
            Add(p_mark.path_points[i] >> 8, p_mark.path_points[i + 1] >> 8), Add((p_mark.path_points[i] >> 8) + 1, (p_mark.path_points[i + 1] >> 8) + 1);
        break;
    case kZVMarkImage:
        Add(p_mark.dx, p_mark.dy), Add(p_mark.dx + p_mark.width, p_mark.dy + p_mark.height);
        // A transformed image can land anywhere within its clip.
        if (p_mark.image.flags & kZVImageDescriptorHasTransform)
            return p_mark.clip;
        break;
    default:
        // Text, groups and their effects reach as far as their clip lets them.
        return p_mark.clip;
    }
    // No point was added, as for a path without points or a polygon made only of breaks: the
    // result is an empty box at the clip's corner.
    if (l > r)
        return ZVRectangle{p_mark.clip.x, p_mark.clip.y, 0, 0};
    // Strokes, joins and antialiasing reach beyond the geometry.
    int32_t t_reach = 2 + (p_mark.stroke != nullptr ? p_mark.stroke->width + 1 : 0);
    // A stroke of width 3 gives a reach of 2 + 3 + 1 = 6, so a line from (10, 10) to (50, 10)
    // grows to 4..56 by 4..16 before clipping. This also gives flat lines a height. Unstroked
    // marks grow by 2.
    l -= t_reach, t -= t_reach, r += t_reach, b += t_reach;
    l = std::max<int32_t>(l, p_mark.clip.x), t = std::max<int32_t>(t, p_mark.clip.y);
    r = std::min<int32_t>(r, p_mark.clip.x + p_mark.clip.width), b = std::min<int32_t>(b, p_mark.clip.y + p_mark.clip.height);
    // The grown box may lie wholly outside the clip, and would then have a negative size that
    // wraps in the unsigned fields.
    if (r <= l || b <= t)
        return ZVRectangle{p_mark.clip.x, p_mark.clip.y, 0, 0};
    return ZVRectangle{int16_t(l), int16_t(t), uint16_t(r - l), uint16_t(b - t)};
}
