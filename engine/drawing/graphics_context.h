// The engine drawing context over a graphics-library context: each operation becomes library calls, with
// half-pixel offsets for strokes, arcs and rounded corners as Bezier paths on half-pixel units, and inks as
// blend modes.
#pragma once

#include <vector>

#include "engine/drawing/context.h"
#include "engine/drawing/pattern.h"
#include "graphics/path.h"
#include "graphics/platform_text.h"

class ZVGraphicsContext : public ZVContext
{
  public:
    // Takes one reference on the library context.
    explicit ZVGraphicsContext(ZVGContextRef p_context);
    ~ZVGraphicsContext() override;

    ZVGContextRef GetGContext() const { return m_context; }

    bool Begin(bool p_force) override;
    bool BeginWithEffects(const ZVGLayerEffects &p_effects, const ZVRectangle &p_rect) override;
    void End() override;
    int32_t GetType() override { return 0; }
    void Save() override;
    void Restore() override;
    void ClipToRect(const ZVRectangle &p_rect) override;
    void SetClip(const ZVRectangle &p_rect) override;
    ZVRectangle GetClip() override;
    void Translate(int16_t p_dx, int16_t p_dy) override;
    void SetQuality(uint32_t p_quality) override;
    void SetFunction(uint32_t p_ink) override;
    uint32_t GetFunction() override { return m_ink; }
    void SetOpacity(uint8_t p_opacity) override;
    uint8_t GetOpacity() override { return m_opacity; }
    void SetForeground(const ZVColor &p_color) override;
    void SetBackground(const ZVColor &p_color) override { m_background = p_color; }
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
    void StrokeOffsetPath(float p_offset);
    float DrawInFaces(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count, float p_x,
                      float p_y, bool p_right_to_left, bool p_advance);
    bool DrawTextMask(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count, float p_x,
                      float p_y, bool p_right_to_left);
    void DrawNinePart(const ZVImageDescriptor &p_image, float p_ox, float p_oy, float p_iw, float p_ih, float p_kx,
                      float p_ky);

    ZVGContextRef m_context;
    ZVColor m_background = {0, 0, 0};
    uint8_t m_ink = kZVInkSrcCopy;
    uint8_t m_opacity = 255;
    uint16_t m_line_width = 0, m_line_style = 0, m_cap = 1, m_join = 2;
    double m_miter_limit = 0;
    ZVPattern *m_pattern = nullptr;
    int32_t m_pattern_x = 0, m_pattern_y = 0;
    int16_t m_fill_style = 0;
    float m_dash_phase = 0;
    float *m_dashes = nullptr;
    uint32_t m_dash_count = 0;
    bool m_antialias_forced = false;
    // The library's antialiasing (-1 unknown, 0 off, 1 on) and opacity (-1 unknown, else 0-255) as far as
    // they are known here, followed through saves and layers; text masks are used only when both are known.
    struct Tracked
    {
        int8_t antialias;
        int16_t opacity;
    };
    void EnterLayer();
    int8_t m_antialias = -1;
    int16_t m_tracked_opacity = -1;
    std::vector<Tracked> m_saved_tracked, m_layer_tracked;
};

// The arc (or, with p_sector, the sector) path of the rectangle on half-pixel units, added to the
// context's pending path; nothing for an empty rectangle or a zero angle.
void ZVContextAddArcPath(ZVGContextRef p_context, const ZVGRectangle &p_rect, uint32_t p_start, uint32_t p_angle,
                         bool p_sector);
void ZVContextAddRoundRectPath(ZVGContextRef p_context, const ZVGRectangle &p_rect, float p_radius);
// The engine path as a library path: each 24.8 coordinate rounded down to half a pixel. False (nothing
// made) when the path cannot be created or its commands run past its points.
bool ZVContextPathToLibraryPath(const ZVContextPath &p_path, ZVGPathRef &r_path);
