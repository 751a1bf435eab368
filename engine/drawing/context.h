// The engine's drawing interface: every object draws itself through a ZVContext, in the engine's own
// vocabulary (16-bit rectangles and points, 16-bit colour channels, ink numbers, opacity 0-255, line
// attributes). ZVGraphicsContext draws onto a graphics-library context; ZVRecordingContext keeps the calls
// as text, so tests can check what a control asked for, call by call.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"
#include "graphics/context.h"

// What text is drawn in: the platform font's family, pixel size and text style word (weight in the low
// nibble, width in the next, 0x100 italic, 0x200 oblique), with its ascent and descent for the box behind
// image text.
typedef void (*ZVContextPieceCallback)(void *p_context, uint32_t p_start, uint32_t p_length);
typedef void (*ZVContextTextBreaker)(const unichar_t *p_chars, uint32_t p_start, uint32_t p_length,
                                     bool p_right_to_left, ZVContextPieceCallback p_callback, void *p_context);

struct ZVContextFont
{
    ZVStringRef family = nullptr;
    uint16_t size = 12;
    uint16_t style = 0x55;
    float ascent = 0;
    float descent = 0;
    // How the font cuts text into the pieces it measures; piecewise text is drawn in those pieces (in one
    // piece when the font has no breaker).
    ZVContextTextBreaker break_text = nullptr;
};

// A vector path as the engine keeps it: command bytes (1 move, 2 line, 3 cubic, 4 quadratic, 5 close, 0
// end) and x, y pairs in 24.8 fixed point.
struct ZVContextPath
{
    const uint8_t *commands = nullptr;
    uint32_t command_count = 0;
    const int32_t *points = nullptr;
    uint32_t point_count = 0;
};

struct ZVPattern;

// Fill styles: 0 solid, 1 the pattern, 2 stippled, 3 opaque stippled.
constexpr int16_t kZVFillSolid = 0;
constexpr int16_t kZVFillTiled = 1;
constexpr int16_t kZVFillStippled = 2;
constexpr int16_t kZVFillOpaqueStippled = 3;

// An image to draw: premultiplied library image, an optional transform about the destination origin, an
// optional centre rectangle for nine-part stretching, the filter and the pixel density.
struct ZVImageDescriptor
{
    uint32_t flags = 0;
    ZVGAffineTransform transform = {1, 0, 0, 1, 0, 0};
    ZVGRectangle centre = {0, 0, 0, 0};
    ZVGImageFilter filter = 0;
    float x_scale = 1;
    float y_scale = 1;
    ZVGImageRef image = nullptr;
};

constexpr uint32_t kZVImageDescriptorHasTransform = 1;
constexpr uint32_t kZVImageDescriptorHasCentre = 2;

// The gradient a fill takes: the engine kind (0 none, 3 linear, 4 radial, 5 conical, 6 diamond, 7 spiral,
// 8 xy, 9 sqrtxy), the three points, the stops (offsets 0-65535, colours 0xAARRGGBB).
struct ZVContextGradient
{
    uint32_t kind = 0;
    uint32_t quality = 0;
    bool mirror = false;
    bool wrap = false;
    uint32_t repeat = 1;
    ZVPoint from = {0, 0}, to = {0, 0}, via = {0, 0};
    uint32_t count = 0;
    const uint16_t *offsets = nullptr;
    const uint32_t *colors = nullptr;
};

// Line styles, caps and joins as the engine numbers them.
constexpr uint16_t kZVLineStyleSolid = 0;
constexpr uint16_t kZVLineStyleDashed = 1;
constexpr uint16_t kZVCapButt = 1;
constexpr uint16_t kZVCapRound = 2;
constexpr uint16_t kZVCapSquare = 3;
constexpr uint16_t kZVJoinRound = 0;
constexpr uint16_t kZVJoinMiter = 1;
constexpr uint16_t kZVJoinBevel = 2;

// Inks that objects use by name.
constexpr uint8_t kZVInkClear = 0;
constexpr uint8_t kZVInkSrcCopy = 3;
constexpr uint8_t kZVInkSrcXor = 6;
constexpr uint8_t kZVInkBlendSrcOver = 29;
constexpr uint8_t kZVInkBlendMultiply = 39;

// The blend mode of an ink number (numbers 50-255 draw source-over).
ZVGBlendMode ZVInkToBlendMode(uint32_t p_ink);

class ZVContext
{
  public:
    virtual ~ZVContext() = default;

    // A layer for opacity and ink (or always, when forced); each begin takes one End.
    virtual bool Begin(bool p_force) = 0;
    // A layer composited with the effects; the rectangle is the shape the effects follow.
    virtual bool BeginWithEffects(const ZVGLayerEffects &p_effects, const ZVRectangle &p_rect) = 0;
    virtual void End() = 0;
    // 0 a graphics context, 2 a recording one.
    virtual int32_t GetType() = 0;

    virtual void Save() = 0;
    virtual void Restore() = 0;
    // Intersects the clip with the rectangle.
    virtual void ClipToRect(const ZVRectangle &p_rect) = 0;
    // Replaces the clip, snapped outward to device pixels.
    virtual void SetClip(const ZVRectangle &p_rect) = 0;
    virtual ZVRectangle GetClip() = 0;
    virtual void Translate(int16_t p_dx, int16_t p_dy) = 0;
    virtual void SetQuality(uint32_t p_quality) = 0;

    virtual void SetFunction(uint32_t p_ink) = 0;
    virtual uint32_t GetFunction() = 0;
    virtual void SetOpacity(uint8_t p_opacity) = 0;
    virtual uint8_t GetOpacity() = 0;
    virtual void SetForeground(const ZVColor &p_color) = 0;
    virtual void SetBackground(const ZVColor &p_color) = 0;
    virtual void SetDashes(uint16_t p_phase, const uint8_t *p_lengths, uint16_t p_count) = 0;
    virtual void SetLineAttributes(uint16_t p_width, uint16_t p_style, uint16_t p_cap, uint16_t p_join) = 0;
    virtual void GetLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap, uint16_t &r_join) = 0;
    virtual void SetMiterLimit(double p_limit) = 0;
    // The paint fills and strokes take: with style 1 the pattern's image tiled from the origin (the pattern
    // retained), otherwise plain or stippled.
    virtual void SetFillStyle(int16_t p_style, ZVPattern *p_pattern, int16_t p_x, int16_t p_y) = 0;
    virtual void GetFillStyle(int16_t &r_style, ZVPattern *&r_pattern, int16_t &r_x, int16_t &r_y) = 0;
    // A gradient with no kind or no stops changes nothing.
    virtual void SetGradient(const ZVContextGradient *p_gradient) = 0;

    virtual void DrawLine(int16_t p_x1, int16_t p_y1, int16_t p_x2, int16_t p_y2) = 0;
    virtual void DrawLines(const ZVPoint *p_points, uint16_t p_count, bool p_closed) = 0;
    virtual void DrawSegments(const ZVRectangle *p_segments, uint16_t p_count) = 0;
    // y is the baseline; with p_image the background colour fills the text's box first.
    virtual void DrawText(float p_x, int16_t p_y, ZVStringRef p_text, const ZVContextFont &p_font, bool p_image,
                          bool p_right_to_left) = 0;
    // The units [start, start + length) of the text; piecewise, in the pieces the font's breaker yields.
    virtual void DrawTextRange(float p_x, int16_t p_y, ZVStringRef p_text, uint32_t p_start, uint32_t p_length,
                               const ZVContextFont &p_font, bool p_image, bool p_piecewise,
                               bool p_right_to_left) = 0;
    virtual void DrawRect(const ZVRectangle &p_rect, bool p_inside) = 0;
    virtual void FillRect(const ZVRectangle &p_rect, bool p_inside) = 0;
    virtual void FillPolygon(const ZVPoint *p_points, uint16_t p_count) = 0;
    virtual void DrawRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside) = 0;
    virtual void FillRoundRect(const ZVRectangle &p_rect, uint16_t p_corner, bool p_inside) = 0;
    virtual void DrawArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside) = 0;
    virtual void DrawSegment(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside) = 0;
    virtual void FillArc(const ZVRectangle &p_rect, uint16_t p_start, uint16_t p_angle, bool p_inside) = 0;
    virtual void DrawPath(const ZVContextPath &p_path) = 0;
    virtual void FillPath(const ZVContextPath &p_path, bool p_even_odd) = 0;
    // Draws the part of the image from (sx, sy) of the size so that it lands at (dx, dy).
    virtual void DrawImage(const ZVImageDescriptor &p_image, int16_t p_sx, int16_t p_sy, uint16_t p_width,
                           uint16_t p_height, int16_t p_dx, int16_t p_dy) = 0;

    virtual uint32_t GetDepth() = 0;
};

// Rectangles as the stroke and fill rules adjust them for a line width (exposed for their checks).
ZVGRectangle ZVContextStrokeRect(const ZVRectangle &p_rect, uint16_t p_line_width, bool p_inside);
ZVGRectangle ZVContextFillRect(const ZVRectangle &p_rect, uint16_t p_line_width, bool p_inside);
