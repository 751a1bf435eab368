// Point values: {x, y}.
#include "foundation/hash.h"
#include "foundation/string_format.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// Compares the payload as raw bytes, so 0 and -0 count as different coordinates.
bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return ZVCanvasEqualBytes(p_value, p_other, sizeof(ZVGPoint));
}

// Covers the same bytes as Equal, which keeps equal points on equal hashes; a change to one needs
// the same change in the other.
uint32_t Hash(ZVValueRef p_value)
{
    return ZVHashBytes(ZVCanvasPayloadPtr(p_value), sizeof(ZVGPoint));
}

bool Describe(ZVValueRef p_value, ZVStringRef &r_description)
{
    const ZVGPoint &t_point = ZVCanvasPayload<ZVGPoint>(p_value);
    return ZVStringFormat(r_description, "(%g, %g)", double(t_point.x), double(t_point.y));
}

// Points are changed by replacement: a new value is made and stored, so other holders of the old
// one don't see the change. If making it fails, the variable keeps its point.
void Replace(const ZVGPoint &p_point, ZVValueRef &x_point)
{
    ZVValueRef t_new = nullptr;
    if (ZVCanvasPointCreateWithZVGPoint(p_point, t_new))
        ZVCanvasStore(t_new, x_point);
}

} // namespace

// No destroy callback: the payload is two plain floats and owns nothing, which is also why no
// retain function is passed when a point is made.
const ZVCustomTypeCallbacks kZVCanvasPointCallbacks = {0, nullptr, ZVCanvasCopySame, Equal, Hash, Describe, nullptr,
                                                       nullptr};

bool ZVCanvasPointCreateWithZVGPoint(const ZVGPoint &p_point, ZVValueRef &r_point)
{
    return ZVCanvasMakeInterned(kZVCanvasPointTypeInfo, &p_point, sizeof(p_point), nullptr, r_point);
}

void ZVCanvasPointToZVGPoint(ZVValueRef p_point, ZVGPoint &r_point)
{
    r_point = ZVCanvasPayload<ZVGPoint>(p_point);
}

void ZVCanvasPointMake(float p_x, float p_y, ZVValueRef &r_point)
{
    ZVValueRef t_point = nullptr;
    if (ZVCanvasPointCreateWithZVGPoint({p_x, p_y}, t_point))
        ZVCanvasGive(t_point, r_point);
}

// Takes exactly two numbers, x then y, and narrows them from double to float. A bad list leaves
// r_point unwritten.
void ZVCanvasPointMakeWithList(ZVProperListRef p_list, ZVValueRef &r_point)
{
    double t_xy[2];
    if (ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorPointListFormat, t_xy))
        ZVCanvasPointMake(float(t_xy[0]), float(t_xy[1]), r_point);
}

void ZVCanvasPointGetX(ZVValueRef p_point, float &r_value)
{
    r_value = ZVCanvasPayload<ZVGPoint>(p_point).x;
}

void ZVCanvasPointGetY(ZVValueRef p_point, float &r_value)
{
    r_value = ZVCanvasPayload<ZVGPoint>(p_point).y;
}

void ZVCanvasPointSetX(float p_value, ZVValueRef &x_point)
{
    // A copy, not a reference, so that the edit doesn't reach the shared payload.
    ZVGPoint t_point = ZVCanvasPayload<ZVGPoint>(x_point);
    t_point.x = p_value;
    Replace(t_point, x_point);
}

void ZVCanvasPointSetY(float p_value, ZVValueRef &x_point)
{
    ZVGPoint t_point = ZVCanvasPayload<ZVGPoint>(x_point);
    t_point.y = p_value;
    Replace(t_point, x_point);
}
