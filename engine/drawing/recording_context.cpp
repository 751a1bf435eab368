/*
 * Turns drawing calls into lines of text in m_calls, in call order, without producing pixels.
 * Alongside the text, m_state follows the origin, clip, ink, opacity and pen, and Save and Restore
 * stack and unstack it. Shape calls work out a box in the caller's coordinates and pass it to
 * RecordShape, which moves it to absolute coordinates and also lists the call in m_outside when
 * the box crosses the clip. Text and DrawSegments go straight to Record and are not tested. The
 * outcome of that test therefore depends on the translations, clips and pen width set before the
 * shape.
 */
#include "engine/drawing/recording_context.h"

#include <algorithm>
#include <cstdio>

#include "engine/drawing/pattern.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{

// The position is signed and the size unsigned, matching the fields' 16-bit ranges; 64 characters
// hold the longest result.
std::string Rect(const ZVRectangle &p_rect)
{
    char t_text[64];
    snprintf(t_text, sizeof(t_text), "%d,%d,%u,%u", p_rect.x, p_rect.y, p_rect.width, p_rect.height);
    return t_text;
}

std::string Points(const ZVPoint *p_points, uint16_t p_count)
{
    std::string t_text;
    for (uint16_t i = 0; i < p_count; i++)
    {
        if (i > 0)
            t_text += " ";
        t_text += std::to_string(p_points[i].x) + "," + std::to_string(p_points[i].y);
    }
    return t_text;
}

// Lines run through pixel centres, so a point covers its pixel; a filled polygon's vertices are its edges
// (p_edges): it reaches up to them, not past them.
void PointBounds(const ZVPoint *p_points, uint16_t p_count, int32_t &r_l, int32_t &r_t, int32_t &r_r, int32_t &r_b,
                 bool p_edges = false)
{
    // Starting from inverted extremes lets the first point set all four sides.
    r_l = r_t = INT32_MAX;
    r_r = r_b = INT32_MIN;
    for (uint16_t i = 0; i < p_count; i++)
    {
        r_l = std::min<int32_t>(r_l, p_points[i].x);
        r_t = std::min<int32_t>(r_t, p_points[i].y);
        // A line from (0,5) to (9,5) gives 0 to 10 by 5 to 6, so a level line still has height;
        // with p_edges the same points give 0 to 9 and no height.
        r_r = std::max<int32_t>(r_r, p_points[i].x + (p_edges ? 0 : 1));
        r_b = std::max<int32_t>(r_b, p_points[i].y + (p_edges ? 0 : 1));
    }
}

const char *Inside(bool p_inside)
{
    return p_inside ? " inside" : "";
}

} // namespace

ZVRecordingContext::ZVRecordingContext(const ZVRectangle &p_clip)
{
    // The clip is kept as edges, right and bottom exclusive, in the coordinates in force before
    // any Translate; the origin starts at 0,0.
    m_state = {p_clip.x,        p_clip.y, p_clip.x + int32_t(p_clip.width), p_clip.y + int32_t(p_clip.height),
               0,               0,        kZVInkSrcCopy,                    255,
               0,               0,        1,                                2};
}

// Empties both lists but leaves m_state and the saved states alone, so clip and origin carry on
// into the next recording.
void ZVRecordingContext::Clear()
{
    m_calls.clear();
    m_outside.clear();
}

void ZVRecordingContext::Record(std::string p_call)
{
    m_calls.push_back(std::move(p_call));
}

// Takes the box before translation. With origin 10,0 and pen width 4, a box from 0 to 20 across is
// tested as 8 to 32; against a clip ending at 30 it is listed as outside.
void ZVRecordingContext::RecordShape(std::string p_call, int32_t p_left, int32_t p_top, int32_t p_right,
                                     int32_t p_bottom)
{
    // A stroke of width w reaches w / 2 beyond its path on either side.
    int32_t t_grow = m_state.width / 2;
    int32_t l = p_left + m_state.dx - t_grow, t = p_top + m_state.dy - t_grow;
    int32_t r = p_right + m_state.dx + t_grow, b = p_bottom + m_state.dy + t_grow;
    // An empty box is not reported. Touching the clip's edge is allowed; going one pixel past any
    // side is enough to be listed.
    if (r > l && b > t &&
        (l < m_state.clip_left || t < m_state.clip_top || r > m_state.clip_right || b > m_state.clip_bottom))
        m_outside.push_back(p_call);
    // The move comes last because m_outside needs its own copy of the text first.
    Record(std::move(p_call));
}

// Reports success every time, so the caller goes on to draw; clip and origin are unchanged.
bool ZVRecordingContext::Begin(bool p_force)
{
    Record(std::string("Begin") + (p_force ? " force" : ""));
    return true;
}

// Names which effects are present, not their settings. The layer's rectangle goes into the text
// and does not alter the clip.
bool ZVRecordingContext::BeginWithEffects(const ZVGLayerEffects &p_effects, const ZVRectangle &p_rect)
{
    std::string t_text = "BeginWithEffects " + Rect(p_rect);
    if (p_effects.has_drop_shadow)
        t_text += " dropShadow";
    if (p_effects.has_inner_shadow)
        t_text += " innerShadow";
    if (p_effects.has_outer_glow)
        t_text += " outerGlow";
    if (p_effects.has_inner_glow)
        t_text += " innerGlow";
    if (p_effects.has_color_overlay)
        t_text += " colorOverlay";
    Record(t_text);
    return true;
}

void ZVRecordingContext::End()
{
    Record("End");
}

void ZVRecordingContext::Save()
{
    // Copies the whole state, so clip, origin, ink, opacity and pen come back together on Restore.
    m_saved.push_back(m_state);
    Record("Save");
}

void ZVRecordingContext::Restore()
{
    // A Restore without a matching Save keeps the current state but is still recorded, so the
    // imbalance shows in the text.
    if (!m_saved.empty())
    {
        m_state = m_saved.back();
        m_saved.pop_back();
    }
    Record("Restore");
}

void ZVRecordingContext::ClipToRect(const ZVRectangle &p_rect)
{
    // The rectangle is moved to absolute coordinates before it is intersected, so a later
    // Translate does not shift the clip. A clip of 0 to 100 met by 50 to 150 leaves 50 to 100.
    int32_t l = p_rect.x + m_state.dx, t = p_rect.y + m_state.dy;
    m_state.clip_left = std::max(m_state.clip_left, l);
    m_state.clip_top = std::max(m_state.clip_top, t);
    m_state.clip_right = std::min(m_state.clip_right, l + int32_t(p_rect.width));
    m_state.clip_bottom = std::min(m_state.clip_bottom, t + int32_t(p_rect.height));
    Record("ClipToRect " + Rect(p_rect));
}

// Replaces the clip instead of intersecting, so it can widen what an earlier ClipToRect narrowed;
// the rectangle is still relative to the current origin.
void ZVRecordingContext::SetClip(const ZVRectangle &p_rect)
{
    m_state.clip_left = p_rect.x + m_state.dx;
    m_state.clip_top = p_rect.y + m_state.dy;
    m_state.clip_right = m_state.clip_left + p_rect.width;
    m_state.clip_bottom = m_state.clip_top + p_rect.height;
    Record("SetClip " + Rect(p_rect));
}

ZVRectangle ZVRecordingContext::GetClip()
{
    // Answers in the caller's current coordinates: after Translate 10,0 an absolute clip starting
    // at 0 is returned with x -10.
    int32_t l = m_state.clip_left - m_state.dx, t = m_state.clip_top - m_state.dy;
    // Clips that do not overlap leave right below left; the size is then reported as 0.
    int32_t w = std::max(0, m_state.clip_right - m_state.clip_left);
    int32_t h = std::max(0, m_state.clip_bottom - m_state.clip_top);
    // The state is 32-bit and the rectangle 16-bit, so values are limited to the range rather than
    // wrapped.
    return {int16_t(std::clamp(l, -32768, 32767)), int16_t(std::clamp(t, -32768, 32767)),
            uint16_t(std::min(w, 65535)), uint16_t(std::min(h, 65535))};
}

void ZVRecordingContext::Translate(int16_t p_dx, int16_t p_dy)
{
    // Offsets add up across calls until Restore brings back the saved origin.
    m_state.dx += p_dx;
    m_state.dy += p_dy;
    Record("Translate " + std::to_string(p_dx) + "," + std::to_string(p_dy));
}

void ZVRecordingContext::SetQuality(uint32_t p_quality)
{
    Record("SetQuality " + std::to_string(p_quality));
}

void ZVRecordingContext::SetFunction(uint32_t p_ink)
{
    m_state.ink = p_ink;
    Record("SetFunction " + std::to_string(p_ink));
}

void ZVRecordingContext::SetOpacity(uint8_t p_opacity)
{
    m_state.opacity = p_opacity;
    Record("SetOpacity " + std::to_string(p_opacity));
}

void ZVRecordingContext::SetForeground(const ZVColor &p_color)
{
    char t_text[48];
    // Each 16-bit channel is written by its high byte, so 65535 reads as 255 and colours differing
    // in the low byte alone give the same text.
    snprintf(t_text, sizeof(t_text), "SetForeground %d,%d,%d", p_color.red >> 8, p_color.green >> 8,
             p_color.blue >> 8);
    Record(t_text);
}

void ZVRecordingContext::SetBackground(const ZVColor &p_color)
{
    char t_text[48];
    snprintf(t_text, sizeof(t_text), "SetBackground %d,%d,%d", p_color.red >> 8, p_color.green >> 8,
             p_color.blue >> 8);
    Record(t_text);
}

void ZVRecordingContext::SetDashes(uint16_t p_phase, const uint8_t *p_lengths, uint16_t p_count)
{
    std::string t_text = "SetDashes " + std::to_string(p_phase);
    // With a count of 0 the lengths are not read and the line holds just the phase.
    for (uint16_t i = 0; i < p_count; i++)
        t_text += (i == 0 ? " " : ",") + std::to_string(p_lengths[i]);
    Record(t_text);
}

void ZVRecordingContext::SetLineAttributes(uint16_t p_width, uint16_t p_style, uint16_t p_cap, uint16_t p_join)
{
    m_state.width = p_width;
    m_state.style = p_style;
    // Bits 2 and 3 are dropped from the stored cap, while the text keeps the value as passed: a
    // cap of 5 is recorded as 5 but read back through GetLineAttributes as 1.
    m_state.cap = uint16_t(p_cap & ~0xC);
    m_state.join = p_join;
    Record("SetLineAttributes " + std::to_string(p_width) + "," + std::to_string(p_style) + "," +
           std::to_string(p_cap) + "," + std::to_string(p_join));
}

void ZVRecordingContext::GetLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap, uint16_t &r_join)
{
    r_width = m_state.width;
    r_style = m_state.style;
    r_cap = m_state.cap;
    r_join = m_state.join;
}

void ZVRecordingContext::SetMiterLimit(double p_limit)
{
    // The fraction is cut off, so 10.5 is recorded as 10.
    Record("SetMiterLimit " + std::to_string(int(p_limit)));
}

// Null means no gradient. Otherwise the kind and the number of stops are written, and the pointer
// is not kept.
void ZVRecordingContext::SetGradient(const ZVContextGradient *p_gradient)
{
    if (p_gradient == nullptr)
        Record("SetGradient none");
    else
        Record("SetGradient " + std::to_string(p_gradient->kind) + " stops " + std::to_string(p_gradient->count));
}

void ZVRecordingContext::DrawLine(int16_t p_x1, int16_t p_y1, int16_t p_x2, int16_t p_y2)
{
    ZVPoint t_points[2] = {{p_x1, p_y1}, {p_x2, p_y2}};
    int32_t l, t, r, b;
    PointBounds(t_points, 2, l, t, r, b);
    RecordShape("DrawLine " + Points(t_points, 2), l, t, r, b);
}

void ZVRecordingContext::DrawLines(const ZVPoint *p_points, uint16_t p_count, bool p_closed)
{
    int32_t l, t, r, b;
    PointBounds(p_points, p_count, l, t, r, b);
    RecordShape("DrawLines " + Points(p_points, p_count) + (p_closed ? " closed" : ""), l, t, r, b);
}

// Each rectangle is a segment in disguise: x,y is one end and width,height the other. The casts
// bring back negative coordinates held in the unsigned fields, so 65531 reads as -5.
void ZVRecordingContext::DrawSegments(const ZVRectangle *p_segments, uint16_t p_count)
{
    std::string t_text = "DrawSegments";
    for (uint16_t i = 0; i < p_count; i++)
        t_text += " " + std::to_string(p_segments[i].x) + "," + std::to_string(p_segments[i].y) + "-" +
                  std::to_string(int16_t(p_segments[i].width)) + "," + std::to_string(int16_t(p_segments[i].height));
    Record(t_text);
}

void ZVRecordingContext::DrawText(float p_x, int16_t p_y, ZVStringRef p_text, const ZVContextFont &p_font,
                                  bool p_image, bool p_right_to_left)
{
    char *t_text = nullptr;
    std::string t_string;
    // Null text or a failed conversion still records the call, with empty quotes.
    if (p_text != nullptr && ZVStringConvertToCString(p_text, t_text))
    {
        t_string = t_text;
        // The converted buffer belongs to this call and is freed once its content has been copied.
        ZVMemoryDeallocate(t_text);
    }
    char t_head[64];
    snprintf(t_head, sizeof(t_head), "DrawText %g,%d \"", p_x, p_y);
    Record(t_head + t_string + "\" size " + std::to_string(p_font.size) + (p_image ? " image" : "") +
           (p_right_to_left ? " rtl" : ""));
}

// p_inside shows in the text but does not change the box that is tested; the same holds for the
// other shapes that take it.
void ZVRecordingContext::DrawRect(const ZVRectangle &p_rect, bool p_inside)
{
    RecordShape("DrawRect " + Rect(p_rect) + Inside(p_inside), p_rect.x, p_rect.y, p_rect.x + p_rect.width,
                p_rect.y + p_rect.height);
}

void ZVRecordingContext::FillRect(const ZVRectangle &p_rect, bool p_inside)
{
    RecordShape("FillRect " + Rect(p_rect) + Inside(p_inside), p_rect.x, p_rect.y, p_rect.x + p_rect.width,
                p_rect.y + p_rect.height);
}

void ZVRecordingContext::FillPolygon(const ZVPoint *p_points, uint16_t p_count)
{
    int32_t l, t, r, b;
    // Vertices count as edges here, so a polygon ending exactly on the clip's right side is not
    // pushed past it by an extra pixel.
    PointBounds(p_points, p_count, l, t, r, b, true);
    RecordShape("FillPolygon " + Points(p_points, p_count), l, t, r, b);
}

void ZVRecordingContext::DrawRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside)
{
    RecordShape("DrawRoundRect " + Rect(p_rect) + " " + std::to_string(p_corner) + Inside(p_inside), p_rect.x,
                p_rect.y, p_rect.x + p_rect.width, p_rect.y + p_rect.height);
}

void ZVRecordingContext::FillRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside)
{
    RecordShape("FillRoundRect " + Rect(p_rect) + " " + std::to_string(p_corner) + Inside(p_inside), p_rect.x,
                p_rect.y, p_rect.x + p_rect.width, p_rect.y + p_rect.height);
}

// The box is the full rectangle whatever the angles, so a short arc can be listed as outside
// although the part it draws lies within the clip.
void ZVRecordingContext::DrawArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside)
{
    RecordShape("DrawArc " + Rect(p_rect) + " " + std::to_string(p_start) + "," + std::to_string(p_angle) +
                    Inside(p_inside),
                p_rect.x, p_rect.y, p_rect.x + p_rect.width, p_rect.y + p_rect.height);
}

void ZVRecordingContext::DrawSegment(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside)
{
    RecordShape("DrawSegment " + Rect(p_rect) + " " + std::to_string(p_start) + "," + std::to_string(p_angle) +
                    Inside(p_inside),
                p_rect.x, p_rect.y, p_rect.x + p_rect.width, p_rect.y + p_rect.height);
}

void ZVRecordingContext::FillArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside)
{
    RecordShape("FillArc " + Rect(p_rect) + " " + std::to_string(p_start) + "," + std::to_string(p_angle) +
                    Inside(p_inside),
                p_rect.x, p_rect.y, p_rect.x + p_rect.width, p_rect.y + p_rect.height);
}

void ZVRecordingContext::DrawImage(const ZVImageDescriptor &p_image, int16_t p_sx, int16_t p_sy, uint16_t p_width,
                                   uint16_t p_height, int16_t p_dx, int16_t p_dy)
{
    // A descriptor without an image is recorded as 0x0.
    int32_t t_w = p_image.image != nullptr ? ZVGImageGetWidth(p_image.image) : 0;
    int32_t t_h = p_image.image != nullptr ? ZVGImageGetHeight(p_image.image) : 0;
    // The tested box is the destination at the requested size; it is not cut down to the image's
    // own width and height.
    RecordShape("DrawImage " + std::to_string(t_w) + "x" + std::to_string(t_h) + " from " + std::to_string(p_sx) +
                    "," + std::to_string(p_sy) + " size " + std::to_string(p_width) + "," +
                    std::to_string(p_height) + " at " + std::to_string(p_dx) + "," + std::to_string(p_dy),
                p_dx, p_dy, p_dx + p_width, p_dy + p_height);
}

// Gives back the reference SetFillStyle may have taken; a null pattern is accepted.
ZVRecordingContext::~ZVRecordingContext()
{
    ZVPatternRelease(m_pattern);
}

void ZVRecordingContext::SetFillStyle(int16_t p_style, ZVPattern *p_pattern, int16_t p_x, int16_t p_y)
{
    ZVPatternRelease(m_pattern);
    m_pattern = nullptr;
    m_fill_style = p_style;
    // A pattern is retained, and its origin stored, just for the tiled style. A tiled style with
    // null still becomes the current style, but without a pattern.
    if (p_style == kZVFillTiled && p_pattern != nullptr)
    {
        m_pattern = ZVPatternRetain(p_pattern);
        m_pattern_x = p_x;
        m_pattern_y = p_y;
        Record("SetFillStyle 1 pattern at " + std::to_string(p_x) + "," + std::to_string(p_y));
        return;
    }
    Record("SetFillStyle " + std::to_string(p_style));
}

// The pattern is lent without an added reference, so a caller that keeps it must retain it. The
// origin has meaning when the pattern is not null.
void ZVRecordingContext::GetFillStyle(int16_t &r_style, ZVPattern *&r_pattern, int16_t &r_x, int16_t &r_y)
{
    r_style = m_fill_style;
    r_pattern = m_pattern;
    r_x = m_pattern_x;
    r_y = m_pattern_y;
}

void ZVRecordingContext::DrawTextRange(float p_x, int16_t p_y, ZVStringRef p_text, uint32_t p_start,
                                       uint32_t p_length, const ZVContextFont &p_font, bool p_image,
                                       bool p_piecewise, bool p_right_to_left)
{
    unichar_t *t_chars = nullptr;
    uint32_t t_count = 0;
    std::string t_string;
    if (p_text != nullptr && ZVStringConvertToUnicode(p_text, t_chars, t_count))
    {
        // Both values are limited by what is left, which avoids overflow in start plus length: for
        // 5 characters, start 3 with the largest length gives 3 to 5, and a start past the end
        // gives an empty range.
        uint32_t t_start = std::min(p_start, t_count), t_end = t_start + std::min(p_length, t_count - t_start);
        // Code units outside ASCII become one '?' each, so the quoted text keeps the range's
        // length.
        for (uint32_t i = t_start; i < t_end; i++)
            t_string += t_chars[i] < 0x80 ? char(t_chars[i]) : '?';
        ZVMemoryDeallocate(t_chars);
    }
    char t_head[64];
    snprintf(t_head, sizeof(t_head), "DrawTextRange %g,%d \"", p_x, p_y);
    Record(t_head + t_string + "\" size " + std::to_string(p_font.size) + (p_image ? " image" : "") +
           (p_piecewise ? " piecewise" : "") + (p_right_to_left ? " rtl" : ""));
}

namespace
{

// The path's commands in short ("M L C Q Z"), and its points' bounds in whole pixels.
std::string DescribePath(const ZVContextPath &p_path, int32_t &r_left, int32_t &r_top, int32_t &r_right,
                         int32_t &r_bottom)
{
    std::string t_text;
    // A zero command ends the list early, even before command_count.
    for (uint32_t i = 0; i < p_path.command_count && p_path.commands[i] != 0; i++)
    {
        static const char kLetters[] = "?MLCQZ";
        // Commands 1 to 5 pick their letter; higher values show as '?' instead of reading past the
        // table.
        t_text += p_path.commands[i] <= 5 ? kLetters[p_path.commands[i]] : '?';
    }
    r_left = r_top = INT32_MAX;
    r_right = r_bottom = INT32_MIN;
    for (uint32_t i = 0; i < p_path.point_count; i++)
    {
        // Coordinates are 24.8 fixed point and the shift rounds down: 640 is 2.5 and falls in
        // pixel 2, giving a right side of 3. Control points count as well, so the box can be
        // larger than the curve.
        int32_t x = p_path.points[2 * i] >> 8, y = p_path.points[2 * i + 1] >> 8;
        r_left = std::min(r_left, x);
        r_top = std::min(r_top, y);
        r_right = std::max(r_right, x + 1);
        r_bottom = std::max(r_bottom, y + 1);
    }
    // A path without points gets an all-zero box in place of the inverted starting values.
    if (p_path.point_count == 0)
        r_left = r_top = r_right = r_bottom = 0;
    return t_text;
}

} // namespace

void ZVRecordingContext::DrawPath(const ZVContextPath &p_path)
{
    int32_t l, t, r, b;
    std::string t_commands = DescribePath(p_path, l, t, r, b);
    RecordShape("DrawPath " + t_commands, l, t, r, b);
}

// The fill rule affects the text alone; the tested box is the same as for DrawPath.
void ZVRecordingContext::FillPath(const ZVContextPath &p_path, bool p_even_odd)
{
    int32_t l, t, r, b;
    std::string t_commands = DescribePath(p_path, l, t, r, b);
    RecordShape("FillPath " + t_commands + (p_even_odd ? " evenodd" : ""), l, t, r, b);
}
