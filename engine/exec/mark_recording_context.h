// The mark recorder: a drawing context that draws nothing and keeps each drawing call as a mark, with the
// clip, the fill and the stroke in force when it was made. A printed card is drawn into one by the ordinary
// drawing code; the printing device then puts the marks on its page, natively where it can, and replays the
// rest onto an off-screen context (Replay) to place them as pictures.
//
// Marks are in card coordinates (the recorder applies its own translation as it records). Opacity and ink
// layers and effect layers become group marks holding the marks drawn inside them.
#pragma once

#include <memory>
#include <vector>

#include "engine/drawing/context.h"

enum ZVMarkKind : uint32_t
{
    kZVMarkLine = 1,
    kZVMarkPolygon = 2,
    kZVMarkText = 3,
    kZVMarkRectangle = 4,
    kZVMarkRoundRectangle = 5,
    kZVMarkArc = 6,
    kZVMarkImage = 7,
    kZVMarkGroup = 11,
    kZVMarkPath = 13,
    // A segment list: one stroke over every segment.
    kZVMarkSegments = 14,
};

// What a mark is painted with: the last of the colour, the pattern or the gradient that was set, as a
// drawing context takes them (a colour set after a pattern replaces it; the fill style stays as set).
enum ZVMarkPaint : uint8_t
{
    kZVMarkPaintColor = 0,
    kZVMarkPaintPattern = 1,
    kZVMarkPaintGradient = 2,
    kZVMarkPaintStipple = 3,
};

// The paint a mark takes; the gradient is a copy the mark owns.
struct ZVMarkFill
{
    uint8_t paint = kZVMarkPaintColor;
    int16_t style = kZVFillSolid;
    ZVColor color = {0, 0, 0};
    ZVPattern *pattern = nullptr;
    int16_t origin_x = 0, origin_y = 0;
    ZVContextGradient gradient;
    std::vector<uint16_t> gradient_offsets;
    std::vector<uint32_t> gradient_colors;
};

struct ZVMarkStroke
{
    uint16_t width = 0, style = kZVLineStyleSolid, cap = kZVCapButt, join = kZVJoinBevel;
    std::vector<uint8_t> dashes;
    uint16_t dash_phase = 0;
    double miter_limit = 10.0;
};

struct ZVPrintMark
{
    ZVMarkKind kind;
    ZVRectangle clip;
    // A stroked mark has a stroke; a filled one does not. Both take their paint from the fill.
    std::shared_ptr<const ZVMarkStroke> stroke;
    std::shared_ptr<const ZVMarkFill> fill;
    // For text drawn as image text, the box's paint.
    std::shared_ptr<const ZVMarkFill> background;

    // Line (x1, y1, x2, y2 in the rectangle's four fields as coordinates), rectangle shapes, arcs.
    ZVRectangle rect = {0, 0, 0, 0};
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint16_t corner = 0, start = 0, angle = 0;
    bool inside = false;
    // Arcs: a pie segment (closed) or open.
    bool closed = false;
    // Polygons and segment lists (segments as rectangles of two points).
    std::vector<ZVPoint> points;
    std::vector<ZVRectangle> segments;
    // Paths: the commands (end included) and their 24.8 points.
    std::vector<uint8_t> commands;
    std::vector<int32_t> path_points;
    bool even_odd = false;
    // Text: the whole string (retained), the range drawn, its font (family retained) and the baseline
    // origin.
    ZVStringRef text = nullptr;
    uint32_t text_start = 0, text_length = 0;
    ZVContextFont font;
    float text_x = 0;
    int16_t text_y = 0;
    bool image_text = false, piecewise = false, right_to_left = false;
    // Images: the descriptor (its image retained), the source part and where it lands.
    ZVImageDescriptor image;
    int16_t sx = 0, sy = 0, dx = 0, dy = 0;
    uint16_t width = 0, height = 0;
    // Groups: their marks, opacity, ink and effects (copied).
    std::vector<std::unique_ptr<ZVPrintMark>> children;
    uint8_t opacity = 255;
    uint32_t ink = kZVInkSrcCopy;
    bool has_effects = false;
    ZVGLayerEffects effects;
    ZVRectangle effects_rect = {0, 0, 0, 0};

    ~ZVPrintMark();
};

class ZVMarkRecordingContext : public ZVContext
{
  public:
    // The clip starts as the part of the card being printed.
    explicit ZVMarkRecordingContext(const ZVRectangle &p_clip);
    ~ZVMarkRecordingContext() override;
    ZVMarkRecordingContext(const ZVMarkRecordingContext &) = delete;
    ZVMarkRecordingContext &operator=(const ZVMarkRecordingContext &) = delete;

    // The root group: every mark made, in drawing order, groups holding theirs.
    const ZVPrintMark &GetRoot() const { return m_root; }
    const ZVRectangle &GetSourceRect() const { return m_source; }
    // Draws one mark (a group with its children) onto another context, in the same coordinates. A context
    // that draws at p_scale pixels a point (above 1) takes hairlines one point wide, as paper does.
    static void Replay(const ZVPrintMark &p_mark, ZVContext *p_target, double p_scale = 1);
    // The part of the card a mark can touch: its shape's box (with its stroke) within its clip.
    static ZVRectangle GetBounds(const ZVPrintMark &p_mark);

    bool Begin(bool p_force) override;
    bool BeginWithEffects(const ZVGLayerEffects &p_effects, const ZVRectangle &p_rect) override;
    void End() override;
    int32_t GetType() override { return 2; }
    void Save() override;
    void Restore() override;
    void ClipToRect(const ZVRectangle &p_rect) override;
    void SetClip(const ZVRectangle &p_rect) override;
    ZVRectangle GetClip() override;
    void Translate(int16_t p_dx, int16_t p_dy) override;
    void SetQuality(uint32_t) override {}
    void SetFunction(uint32_t p_ink) override { m_ink = p_ink; }
    uint32_t GetFunction() override { return m_ink; }
    void SetOpacity(uint8_t p_opacity) override { m_opacity = p_opacity; }
    uint8_t GetOpacity() override { return m_opacity; }
    void SetForeground(const ZVColor &p_color) override;
    void SetBackground(const ZVColor &p_color) override;
    void SetDashes(uint16_t p_phase, const uint8_t *p_lengths, uint16_t p_count) override;
    void SetLineAttributes(uint16_t p_width, uint16_t p_style, uint16_t p_cap, uint16_t p_join) override;
    void GetLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap, uint16_t &r_join) override;
    void SetMiterLimit(double p_limit) override;
    void SetFillStyle(int16_t p_style, ZVPattern *p_pattern, int16_t p_x, int16_t p_y) override;
    void GetFillStyle(int16_t &r_style, ZVPattern *&r_pattern, int16_t &r_x, int16_t &r_y) override;
    void SetGradient(const ZVContextGradient *p_gradient) override;
    void DrawLine(int16_t p_x1, int16_t p_y1, int16_t p_x2, int16_t p_y2) override;
    void DrawLines(const ZVPoint *p_points, uint16_t p_count, bool p_closed) override;
    void DrawSegments(const ZVRectangle *p_segments, uint16_t p_count) override;
    void DrawText(float p_x, int16_t p_y, ZVStringRef p_text, const ZVContextFont &p_font, bool p_image,
                  bool p_right_to_left) override;
    void DrawTextRange(float p_x, int16_t p_y, ZVStringRef p_text, uint32_t p_start, uint32_t p_length,
                       const ZVContextFont &p_font, bool p_image, bool p_piecewise, bool p_right_to_left) override;
    void DrawRect(const ZVRectangle &p_rect, bool p_inside) override;
    void FillRect(const ZVRectangle &p_rect, bool p_inside) override;
    void FillPolygon(const ZVPoint *p_points, uint16_t p_count) override;
    void DrawRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside) override;
    void FillRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside) override;
    void DrawArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside) override;
    void DrawSegment(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside) override;
    void FillArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside) override;
    void DrawPath(const ZVContextPath &p_path) override;
    void FillPath(const ZVContextPath &p_path, bool p_even_odd) override;
    void DrawImage(const ZVImageDescriptor &p_image, int16_t p_sx, int16_t p_sy, uint16_t p_width,
                   uint16_t p_height, int16_t p_dx, int16_t p_dy) override;
    uint32_t GetDepth() override { return 32; }

  private:
    struct Saved
    {
        ZVRectangle clip;
        int32_t dx, dy;
    };
    struct Level
    {
        ZVPrintMark *group;
        // Begins that made no group of their own (nothing to composite), ended without popping one.
        uint32_t nesting;
        ZVRectangle clip;
    };

    // A new mark in the current group, with the state in force; null when it is clipped away entirely.
    ZVPrintMark *NewMark(ZVMarkKind p_kind, bool p_stroked, const ZVRectangle &p_bounds);
    ZVMarkFill &MutableFill();
    ZVMarkFill &MutableBackground();
    ZVMarkStroke &MutableStroke();
    ZVRectangle Moved(const ZVRectangle &p_rect) const;
    ZVPoint Moved(ZVPoint p_point) const;

    ZVPrintMark m_root;
    ZVRectangle m_source;
    ZVRectangle m_clip;
    int32_t m_dx = 0, m_dy = 0;
    uint32_t m_ink = kZVInkSrcCopy;
    uint8_t m_opacity = 255;
    // States are shared by the marks that took them; a change after a mark took one makes a fresh copy.
    std::shared_ptr<ZVMarkFill> m_fill, m_background;
    std::shared_ptr<ZVMarkStroke> m_stroke;
    std::vector<Saved> m_saved;
    std::vector<Level> m_levels;
};
