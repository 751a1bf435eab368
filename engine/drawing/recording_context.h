// A drawing context that draws nothing and keeps every call as one line of text ("FillRect 10,10,4,4
// inside"), with the clip it was made under: tests compare the lines with the calls a control should make,
// and any shape drawn wholly or partly outside the clip is counted.
#pragma once

#include <string>
#include <vector>

#include "engine/drawing/context.h"

class ZVRecordingContext : public ZVContext
{
  public:
    explicit ZVRecordingContext(const ZVRectangle &p_clip = {-32768, -32768, 65535, 65535});
    ~ZVRecordingContext() override;
    ZVRecordingContext(const ZVRecordingContext &) = delete;
    ZVRecordingContext &operator=(const ZVRecordingContext &) = delete;

    const std::vector<std::string> &GetCalls() const { return m_calls; }
    // The calls whose shape reaches outside the clip in force when they were made.
    const std::vector<std::string> &GetOutsideClip() const { return m_outside; }
    void Clear();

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
    void SetQuality(uint32_t p_quality) override;
    void SetFunction(uint32_t p_ink) override;
    uint32_t GetFunction() override { return m_state.ink; }
    void SetOpacity(uint8_t p_opacity) override;
    uint8_t GetOpacity() override { return m_state.opacity; }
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
    struct State
    {
        // In the recorder's own (untranslated) coordinates.
        int32_t clip_left, clip_top, clip_right, clip_bottom;
        int32_t dx, dy;
        uint32_t ink;
        uint8_t opacity;
        uint16_t width, style, cap, join;
    };

    void Record(std::string p_call);
    // Records the call and checks its bounds (in the moved coordinates) against the clip.
    void RecordShape(std::string p_call, int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom);

    std::vector<std::string> m_calls;
    std::vector<std::string> m_outside;
    State m_state;
    std::vector<State> m_saved;
    // The fill pattern is held while it is the context's.
    ZVPattern *m_pattern = nullptr;
    int16_t m_fill_style = 0, m_pattern_x = 0, m_pattern_y = 0;
};
