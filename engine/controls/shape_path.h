// The engine's own small vector path: a reference-counted, immutable list of drawing commands with their
// points, built whenever a shape has to travel as geometry (a graphic's point lists filled with a fill
// rule, the shapes of the printing recorder) rather than as a drawing-context call.
//
// Commands (one byte each): 0 end, 1 move to (1 point), 2 line to (1), 3 cubic to (3: two control points,
// then the end), 4 quadratic to (2), 5 close (0). A coordinate is a signed 32-bit value h * 128 where h
// counts half pixels, so v / 256 is the coordinate in pixels: an engine coordinate c is 256 c, or
// 256 c + 128 (the centre of the pixel) with the half-pixel adjustment strokes ask for.
//
// Header, commands (padded to a multiple of four bytes) and points share one allocation.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"

enum ZVPathCommand : uint8_t
{
    kZVPathCommandEnd = 0,
    kZVPathCommandMoveTo = 1,
    kZVPathCommandLineTo = 2,
    kZVPathCommandCubicTo = 3,
    kZVPathCommandQuadraticTo = 4,
    kZVPathCommandClose = 5,
};

// The break entry of a graphic's point list: an x of -32768 separates sub-shapes.
constexpr int16_t kZVPathBreakX = -32768;

class ZVPath
{
  public:
    ZVPath *Retain();
    // Frees the allocation with the last reference.
    void Release();
    // The commands including the end command, and the points they consume.
    void CountCommandsAndPoints(uint32_t &r_commands, uint32_t &r_points) const;
    const uint8_t *GetCommands() const { return m_commands; }
    // x, y pairs.
    const int32_t *GetPoints() const { return m_points; }
    uint32_t GetReferenceCount() const { return m_references; }

  private:
    friend ZVPath *ZVPathCreateFromArrays(const uint8_t *p_commands, uint32_t p_command_count,
                                          const int32_t *p_points, uint32_t p_point_count);
    ZVPath() = default;
    ~ZVPath() = default;

    uint32_t m_references;
    uint8_t *m_commands;
    int32_t *m_points;
};

// Every constructor returns a path with one reference that the caller releases; null when memory runs
// out. Point counts are of x, y pairs.
ZVPath *ZVPathCreateFromArrays(const uint8_t *p_commands, uint32_t p_command_count, const int32_t *p_points,
                               uint32_t p_point_count);
// The shared path of only the end command.
ZVPath *ZVPathCreateEmpty();
ZVPath *ZVPathCreateLine(int32_t p_x1, int32_t p_y1, int32_t p_x2, int32_t p_y2, bool p_adjust);
ZVPath *ZVPathCreatePolyline(const ZVPoint *p_points, uint32_t p_count, bool p_adjust);
ZVPath *ZVPathCreatePolygon(const ZVPoint *p_points, uint32_t p_count, bool p_adjust);
// Pairs of points, each a move and a line.
ZVPath *ZVPathCreateSegments(const ZVPoint *p_points, uint32_t p_segment_count, bool p_adjust);
// A graphic point list: a point after a break starts a new sub-path; one close at the end.
ZVPath *ZVPathCreateFromPoints(const ZVPoint *p_points, uint32_t p_count, bool p_adjust);
ZVPath *ZVPathCreateRectangle(const ZVRectangle &p_rect, bool p_adjust);
// Quarter-circle corners of the radius, with the cubic constant 36195/65536.
ZVPath *ZVPathCreateRoundedRectangle(const ZVRectangle &p_rect, uint32_t p_radius, bool p_adjust);
// The arc of the oval in the rectangle, in degrees counter-clockwise from three o'clock (y down); a closed
// oval for 360.
ZVPath *ZVPathCreateOval(const ZVRectangle &p_rect, uint32_t p_start_angle, uint32_t p_arc_angle, bool p_adjust);
// The arc closed through the centre.
ZVPath *ZVPathCreateSegment(const ZVRectangle &p_rect, uint32_t p_start_angle, uint32_t p_arc_angle,
                            bool p_adjust);
// A stroke of 1/128 pixel across the centre of the pixel.
ZVPath *ZVPathCreateDot(int32_t p_x, int32_t p_y);
ZVPath *ZVPathCreateScaled(const ZVPath *p_path, int32_t p_factor);
