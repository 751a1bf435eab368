// Regions over pixman's banded region arithmetic.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "foundation/memory.h"
#include "graphics/region_private.h"
#include "graphics/shared_libraries.h"

namespace
{
// Rectangles whose far edge passes the 32-bit range are cut at it; an empty or negative size is empty.
bool BoxOf(const ZVGIntegerRectangle &p_rect, pixman_box32_t &r_box)
{
    // The sums are taken in 64 bits because a far edge can pass the 32-bit range and would wrap to
    // the wrong side. With x 2147483000 and width 1000 the right edge is 2147484000, cut to
    // 2147483647, which leaves a box 647 wide.
    int64_t t_right = int64_t(p_rect.x) + p_rect.width, t_bottom = int64_t(p_rect.y) + p_rect.height;
    r_box = {p_rect.x, p_rect.y, int32_t(std::min<int64_t>(t_right, INT32_MAX)),
             int32_t(std::min<int64_t>(t_bottom, INT32_MAX))};
    return r_box.x2 > r_box.x1 && r_box.y2 > r_box.y1;
}
} // namespace

bool ZVGRegionCreate(ZVGRegionRef &r_region)
{
    ZVGRegion *t_region;
    // The library is opened before the record is made, so a missing pixman allocates nothing. The
    // functions below that work on a region call through g_pixman without opening it again,
    // relying on this step. r_region is written only on success.
    if (!ZVGSharedLibraryOpen(kZVGSharedLibraryPixman) || !ZVMemoryNew(t_region))
        return false;
    g_pixman.pixman_region32_init(&t_region->region);
    r_region = t_region;
    return true;
}

void ZVGRegionDestroy(ZVGRegionRef p_region)
{
    if (p_region == nullptr)
        return;
    // Pixman's own storage goes first, while the record that points to it still exists.
    g_pixman.pixman_region32_fini(&p_region->region);
    ZVMemoryDelete(p_region);
}

bool ZVGRegionIsEmpty(ZVGRegionRef p_region)
{
    // Null is tested before the call, so a null region never reaches g_pixman, whose table may
    // still be unfilled.
    return p_region == nullptr || !g_pixman.pixman_region32_not_empty(&p_region->region);
}

ZVGIntegerRectangle ZVGRegionGetBounds(ZVGRegionRef p_region)
{
    if (ZVGRegionIsEmpty(p_region))
        return {0, 0, 0, 0};
    const pixman_box32_t *t_box = g_pixman.pixman_region32_extents(&p_region->region);
    // Boxes are half-open: x2 and y2 lie one past the last pixel, so a box from x 10 to 25 is 15
    // wide, with 24 its last column.
    return {t_box->x1, t_box->y1, uint32_t(t_box->x2 - t_box->x1), uint32_t(t_box->y2 - t_box->y1)};
}

bool ZVGRegionSetEmpty(ZVGRegionRef p_region)
{
    if (p_region == nullptr)
        return false;
    g_pixman.pixman_region32_clear(&p_region->region);
    return true;
}

bool ZVGRegionSetRect(ZVGRegionRef p_region, const ZVGIntegerRectangle &p_rect)
{
    if (p_region == nullptr)
        return false;
    pixman_box32_t t_box;
    // Clearing first turns the union below into a replacement. An empty rectangle skips the union
    // and leaves the region empty.
    g_pixman.pixman_region32_clear(&p_region->region);
    if (BoxOf(p_rect, t_box))
        g_pixman.pixman_region32_union_rect(&p_region->region, &p_region->region, t_box.x1, t_box.y1,
                                            uint32_t(t_box.x2 - t_box.x1), uint32_t(t_box.y2 - t_box.y1));
    return true;
}

bool ZVGRegionSetRegion(ZVGRegionRef p_region, ZVGRegionRef p_other)
{
    if (p_region == nullptr || p_other == nullptr)
        return false;
    return g_pixman.pixman_region32_copy(&p_region->region, &p_other->region);
}

bool ZVGRegionAddRect(ZVGRegionRef p_region, const ZVGIntegerRectangle &p_rect)
{
    if (p_region == nullptr)
        return false;
    pixman_box32_t t_box;
    // Adding an empty rectangle changes nothing and counts as success, unlike in
    // ZVGRegionIntersectRect, where it empties the region.
    if (!BoxOf(p_rect, t_box))
        return true;
    // The region is both source and destination. Pixels it already holds are not held twice, as
    // pixman keeps its boxes disjoint.
    return g_pixman.pixman_region32_union_rect(&p_region->region, &p_region->region, t_box.x1, t_box.y1,
                                               uint32_t(t_box.x2 - t_box.x1), uint32_t(t_box.y2 - t_box.y1));
}

bool ZVGRegionIntersectRect(ZVGRegionRef p_region, const ZVGIntegerRectangle &p_rect)
{
    if (p_region == nullptr)
        return false;
    pixman_box32_t t_box;
    if (!BoxOf(p_rect, t_box))
    {
        // Nothing is common with an empty rectangle, so the region must be cleared; returning
        // early as ZVGRegionAddRect does would leave the old pixels in place.
        g_pixman.pixman_region32_clear(&p_region->region);
        return true;
    }
    return g_pixman.pixman_region32_intersect_rect(&p_region->region, &p_region->region, t_box.x1, t_box.y1,
                                                   uint32_t(t_box.x2 - t_box.x1), uint32_t(t_box.y2 - t_box.y1));
}

bool ZVGRegionAddRegion(ZVGRegionRef p_region, ZVGRegionRef p_other)
{
    if (p_region == nullptr || p_other == nullptr)
        return false;
    return g_pixman.pixman_region32_union(&p_region->region, &p_region->region, &p_other->region);
}

bool ZVGRegionIntersectRegion(ZVGRegionRef p_region, ZVGRegionRef p_other)
{
    if (p_region == nullptr || p_other == nullptr)
        return false;
    return g_pixman.pixman_region32_intersect(&p_region->region, &p_region->region, &p_other->region);
}

bool ZVGRegionOffset(ZVGRegionRef p_region, int32_t p_dx, int32_t p_dy)
{
    if (p_region == nullptr)
        return false;
    g_pixman.pixman_region32_translate(&p_region->region, p_dx, p_dy);
    return true;
}

bool ZVGRegionIterate(ZVGRegionRef p_region, ZVGRegionIterateCallback p_callback, void *p_context)
{
    if (p_region == nullptr)
        return false;
    int t_count = 0;
    // The boxes are the region's own storage, not a copy, so the callback must not change the
    // region while it is being walked. An empty region gives a count of 0: no calls, and true.
    const pixman_box32_t *t_boxes = g_pixman.pixman_region32_rectangles(&p_region->region, &t_count);
    for (int i = 0; i < t_count; i++)
    {
        ZVGIntegerRectangle t_rect = {t_boxes[i].x1, t_boxes[i].y1, uint32_t(t_boxes[i].x2 - t_boxes[i].x1),
                                      uint32_t(t_boxes[i].y2 - t_boxes[i].y1)};
        // A false from the callback ends the walk at once and is passed on, so the caller gets the
        // same answer as for a null region.
        if (!p_callback(p_context, t_rect))
            return false;
    }
    return true;
}

bool ZVGRegionCopy(ZVGRegionRef p_region, ZVGRegionRef &r_copy)
{
    if (p_region == nullptr)
        return false;
    ZVGRegionRef t_copy;
    if (!ZVGRegionCreate(t_copy))
        return false;
    // The new region is handed out only once it is filled; on failure it is destroyed here and
    // r_copy keeps its old value.
    if (!ZVGRegionSetRegion(t_copy, p_region))
    {
        ZVGRegionDestroy(t_copy);
        return false;
    }
    r_copy = t_copy;
    return true;
}

namespace
{
// The pixels whose centres lie inside the convex quadrilateral, added row by row within the clip rows.
void AddQuad(pixman_region32_t *p_target, const ZVGPoint p_quad[4], int32_t p_top, int32_t p_bottom)
{
    for (int32_t y = p_top; y < p_bottom; y++)
    {
        // Each row is sampled along the line through its pixel centres. A convex outline crosses
        // that line in a single span, so the smallest and largest crossing are enough to describe
        // it.
        double t_cy = y + 0.5, t_left = INFINITY, t_right = -INFINITY;
        for (int i = 0; i < 4; i++)
        {
            const ZVGPoint &a = p_quad[i], &b = p_quad[(i + 1) % 4];
            // One end of the edge must be at or above the line and the other strictly below. A
            // corner lying exactly on the line is thus treated alike for both its edges, and a
            // horizontal edge never passes, which keeps the division below from dividing by zero.
            if ((a.y <= t_cy && b.y > t_cy) || (b.y <= t_cy && a.y > t_cy))
            {
                // For the edge from (0, 0) to (4, 2) and row 0, the line is at 0.5 and the
                // crossing at 0 + 0.5 * 4 / 2 = 1.
                double t_x = a.x + (t_cy - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
                t_left = std::min(t_left, t_x);
                t_right = std::max(t_right, t_x);
            }
        }
        // A row the outline does not cross still has left at plus infinity and right at minus
        // infinity, so it is skipped here along with spans of no width.
        if (!(t_left < t_right))
            continue;
        // Pixel x is in when x + 0.5 lies in [left, right).
        double t_first = std::ceil(t_left - 0.5), t_end = std::ceil(t_right - 0.5);
        // A span from 1.2 to 3.6 gives 1 and 4, so pixels 1, 2 and 3 are added; one from 1.6 to
        // 2.4 holds no centre, gives 2 and 2, and adds nothing. The range tests come before the
        // casts, which are undefined for values an int32_t cannot hold.
        if (t_end > t_first && t_first > INT32_MIN && t_end < INT32_MAX)
            g_pixman.pixman_region32_union_rect(p_target, p_target, int32_t(t_first), y, uint32_t(t_end - t_first), 1);
    }
}
} // namespace

bool ZVGRegionCopyWithTransform(ZVGRegionRef p_region, const ZVGAffineTransform &p_transform, ZVGRegionRef &r_copy)
{
    if (p_region == nullptr)
        return false;
    ZVGRegionRef t_copy;
    if (!ZVGRegionCreate(t_copy))
        return false;
    int t_count = 0;
    const pixman_box32_t *t_boxes = g_pixman.pixman_region32_rectangles(&p_region->region, &t_count);
    // With b and c both zero, rectangles stay upright and are mapped whole by the loop at the end.
    // Otherwise each becomes a slanted quadrilateral and is filled by pixel centres.
    if (p_transform.b != 0 || p_transform.c != 0)
    {
        // The rectangles are disjoint, so their mapped quadrilaterals cover the mapped outline exactly.
        for (int i = 0; i < t_count; i++)
        {
            const pixman_box32_t &t_box = t_boxes[i];
            // The corners go round the rectangle in order, because AddQuad takes each corner and
            // the next as an edge; another order would give crossing edges.
            ZVGPoint t_quad[4] = {
                ZVGPointApplyAffineTransform({float(t_box.x1), float(t_box.y1)}, p_transform),
                ZVGPointApplyAffineTransform({float(t_box.x2), float(t_box.y1)}, p_transform),
                ZVGPointApplyAffineTransform({float(t_box.x2), float(t_box.y2)}, p_transform),
                ZVGPointApplyAffineTransform({float(t_box.x1), float(t_box.y2)}, p_transform),
            };
            float t_top = std::min({t_quad[0].y, t_quad[1].y, t_quad[2].y, t_quad[3].y});
            float t_bottom = std::max({t_quad[0].y, t_quad[1].y, t_quad[2].y, t_quad[3].y});
            if (!std::isfinite(t_top) || !std::isfinite(t_bottom) || t_top < INT32_MIN || t_bottom > INT32_MAX)
                continue;
            // Rounding outwards may pass rows whose centres miss the shape, and AddQuad skips
            // those: 0.6 to 2.2 gives rows 0 to 2, of which only row 1, centre 1.5, is filled.
            AddQuad(&t_copy->region, t_quad, int32_t(std::floor(t_top)), int32_t(std::ceil(t_bottom)));
        }
        r_copy = t_copy;
        return true;
    }
    for (int i = 0; i < t_count; i++)
    {
        ZVGIntegerRectangle t_rect = {t_boxes[i].x1, t_boxes[i].y1, uint32_t(t_boxes[i].x2 - t_boxes[i].x1),
                                      uint32_t(t_boxes[i].y2 - t_boxes[i].y1)};
        // Mapped bounds may overlap once rounded to whole pixels, so they are added one by one and
        // the union merges them. The boxes being read belong to p_region, which stays unchanged
        // while t_copy grows.
        if (!ZVGRegionAddRect(t_copy, ZVGIntegerRectangleApplyAffineTransform(t_rect, p_transform)))
        {
            ZVGRegionDestroy(t_copy);
            return false;
        }
    }
    r_copy = t_copy;
    return true;
}
