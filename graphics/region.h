// Regions: sets of whole pixels kept as y-x banded rectangles (rows of equal-height bands, each a sorted
// run of disjoint rectangles, touching neighbours merged). A region belongs to its creator, who destroys it.
#pragma once

#include "graphics/geometry.h"

typedef struct ZVGRegion *ZVGRegionRef;
typedef bool (*ZVGRegionIterateCallback)(void *p_context, const ZVGIntegerRectangle &p_rect);

bool ZVGRegionCreate(ZVGRegionRef &r_region);
void ZVGRegionDestroy(ZVGRegionRef p_region);
// True for null too.
bool ZVGRegionIsEmpty(ZVGRegionRef p_region);
// All zero for null.
ZVGIntegerRectangle ZVGRegionGetBounds(ZVGRegionRef p_region);
// Every operation answers false only for a null region or a failed allocation.
bool ZVGRegionSetEmpty(ZVGRegionRef p_region);
bool ZVGRegionSetRect(ZVGRegionRef p_region, const ZVGIntegerRectangle &p_rect);
bool ZVGRegionSetRegion(ZVGRegionRef p_region, ZVGRegionRef p_other);
bool ZVGRegionAddRect(ZVGRegionRef p_region, const ZVGIntegerRectangle &p_rect);
bool ZVGRegionIntersectRect(ZVGRegionRef p_region, const ZVGIntegerRectangle &p_rect);
bool ZVGRegionAddRegion(ZVGRegionRef p_region, ZVGRegionRef p_other);
bool ZVGRegionIntersectRegion(ZVGRegionRef p_region, ZVGRegionRef p_other);
bool ZVGRegionOffset(ZVGRegionRef p_region, int32_t p_dx, int32_t p_dy);
// Bands top to bottom, left to right within a band.
bool ZVGRegionIterate(ZVGRegionRef p_region, ZVGRegionIterateCallback p_callback, void *p_context);
bool ZVGRegionCopy(ZVGRegionRef p_region, ZVGRegionRef &r_copy);
// Under a rotation or skew, the pixels whose centres lie inside the transformed outline; else every
// rectangle's transformed integer bounds.
bool ZVGRegionCopyWithTransform(ZVGRegionRef p_region, const ZVGAffineTransform &p_transform, ZVGRegionRef &r_copy);
