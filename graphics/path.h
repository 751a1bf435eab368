// Paths: subpaths of lines and curves that contexts fill, stroke and clip with. A path records its first
// failed operation in a valid flag (later changes are ignored), can be frozen by a copy and then shared,
// and is reference-counted with a plain count. Curves are kept as given (quadratics and cubics); ovals,
// arcs and rounded corners are built from cubic pieces, so every path iterates completely. Angles are in
// degrees unless a parameter says radians.
#pragma once

#include <cstdint>

#include "graphics/geometry.h"

typedef struct ZVGPath *ZVGPathRef;

// Instructions of ZVGPathIterate.
enum
{
    kZVGPathInstructionEnd = 0,
    kZVGPathInstructionMoveTo = 1,
    kZVGPathInstructionLineTo = 2,
    kZVGPathInstructionCubicTo = 3,
    kZVGPathInstructionQuadraticTo = 4,
    kZVGPathInstructionCloseSubpath = 5,
};
typedef bool (*ZVGPathIterateCallback)(void *p_context, uint32_t p_instruction, const ZVGPoint *p_points,
                                       uint32_t p_count);

bool ZVGPathCreateMutable(ZVGPathRef &r_path);
ZVGPathRef ZVGPathRetain(ZVGPathRef p_path);
void ZVGPathRelease(ZVGPathRef p_path);
bool ZVGPathIsValid(ZVGPathRef p_path);
// These three take non-null paths.
bool ZVGPathIsMutable(ZVGPathRef p_path);
bool ZVGPathIsEmpty(ZVGPathRef p_path);
bool ZVGPathIsEqualTo(ZVGPathRef p_path, ZVGPathRef p_other);

// An immutable path with the same content (a frozen input is shared); null for a null or invalid input.
void ZVGPathCopy(ZVGPathRef p_path, ZVGPathRef &r_copy);
void ZVGPathCopyAndRelease(ZVGPathRef p_path, ZVGPathRef &r_copy);
void ZVGPathMutableCopy(ZVGPathRef p_path, ZVGPathRef &r_copy);
void ZVGPathMutableCopyAndRelease(ZVGPathRef p_path, ZVGPathRef &r_copy);
// The subpaths numbered first to last (each move starts one; the first is 0).
bool ZVGPathCopySubpaths(ZVGPathRef p_path, uint32_t p_first, uint32_t p_last, ZVGPathRef &r_copy);

// Building: nothing on a null or invalid path; on a frozen path nothing, and the path becomes invalid. A
// coordinate that is not finite makes the path invalid too.
void ZVGPathAddRectangle(ZVGPathRef p_path, const ZVGRectangle &p_rect);
void ZVGPathAddRoundedRectangle(ZVGPathRef p_path, const ZVGRectangle &p_rect, const ZVGSize &p_corner_radii);
void ZVGPathAddEllipse(ZVGPathRef p_path, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation);
void ZVGPathAddArc(ZVGPathRef p_path, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                   float p_start_angle, float p_end_angle);
void ZVGPathAddSector(ZVGPathRef p_path, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                      float p_start_angle, float p_end_angle);
void ZVGPathAddSegment(ZVGPathRef p_path, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                       float p_start_angle, float p_end_angle);
void ZVGPathAddLine(ZVGPathRef p_path, const ZVGPoint &p_from, const ZVGPoint &p_to);
void ZVGPathAddPolygon(ZVGPathRef p_path, const ZVGPoint *p_points, uint32_t p_count);
void ZVGPathAddPolyline(ZVGPathRef p_path, const ZVGPoint *p_points, uint32_t p_count);
void ZVGPathAddPath(ZVGPathRef p_path, ZVGPathRef p_other);
void ZVGPathMoveTo(ZVGPathRef p_path, const ZVGPoint &p_point);
void ZVGPathLineTo(ZVGPathRef p_path, const ZVGPoint &p_point);
void ZVGPathQuadraticTo(ZVGPathRef p_path, const ZVGPoint &p_control, const ZVGPoint &p_end);
void ZVGPathCubicTo(ZVGPathRef p_path, const ZVGPoint &p_control1, const ZVGPoint &p_control2, const ZVGPoint &p_end);
void ZVGPathCloseSubpath(ZVGPathRef p_path);
// The elliptical arc of the vector-graphics path syntax from the current point to end.
void ZVGPathArcTo(ZVGPathRef p_path, const ZVGSize &p_radii, float p_rotation, bool p_large_arc, bool p_sweep,
                  const ZVGPoint &p_end);
// An elliptical arc to end whose centre and direction continue the incoming direction best.
void ZVGPathArcToBestFit(ZVGPathRef p_path, const ZVGSize &p_radii, float p_rotation, const ZVGPoint &p_end);
// A rounded corner at corner of the given radius, then a line to end.
void ZVGPathArcToTangent(ZVGPathRef p_path, const ZVGPoint &p_corner, const ZVGPoint &p_end, float p_radius);

bool ZVGPathTransform(ZVGPathRef p_path, const ZVGAffineTransform &p_transform);
// Of every point, control points included.
bool ZVGPathGetBoundingBox(ZVGPathRef p_path, ZVGRectangle &r_bounds);
bool ZVGPathGetCurrentPoint(ZVGPathRef p_path, ZVGPoint &r_point);
bool ZVGPathGetPreviousPoint(ZVGPathRef p_path, ZVGPoint &r_point);
// Calls back for each segment with its new points, then once with instruction 0; false when a callback is.
bool ZVGPathIterate(ZVGPathRef p_path, ZVGPathIterateCallback p_callback, void *p_context);
