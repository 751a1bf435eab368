// Rectangle values: {x, y, width, height}; x and y are the left and top.
#include "foundation/hash.h"
#include "foundation/proper_list.h"
#include "foundation/string_format.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// Equality and Hash run over the same payload bytes, so two rectangles that compare equal also
// hash equal, which interning depends on. Both must keep covering the same size.
bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return ZVCanvasEqualBytes(p_value, p_other, sizeof(ZVGRectangle));
}

uint32_t Hash(ZVValueRef p_value)
{
    return ZVHashBytes(ZVCanvasPayloadPtr(p_value), sizeof(ZVGRectangle));
}

// Prints two corners rather than the size: {10, 20, 30, 40} reads "<rectangle (10, 20) - (40,
// 60)>".
bool Describe(ZVValueRef p_value, ZVStringRef &r_description)
{
    const ZVGRectangle &t_rect = ZVCanvasPayload<ZVGRectangle>(p_value);
    return ZVStringFormat(r_description, "<rectangle (%g, %g) - (%g, %g)>", double(t_rect.x), double(t_rect.y),
                          double(t_rect.x + t_rect.width), double(t_rect.y + t_rect.height));
}

// Returns a copy of the payload. Values are interned and so shared, which is why the setters edit
// this copy and make a new value from it instead of writing to the payload.
ZVGRectangle Of(ZVValueRef p_rect)
{
    return ZVCanvasPayload<ZVGRectangle>(p_rect);
}

// Common end of the setters. When the new value cannot be made, x_rect keeps the value it had.
void Replace(const ZVGRectangle &p_rect, ZVValueRef &x_rect)
{
    ZVValueRef t_new = nullptr;
    if (ZVCanvasRectangleCreateWithZVGRectangle(p_rect, t_new))
        ZVCanvasStore(t_new, x_rect);
}

} // namespace

const ZVCustomTypeCallbacks kZVCanvasRectangleCallbacks = {0,       nullptr,  ZVCanvasCopySame, Equal, Hash,
                                                           Describe, nullptr, nullptr};

bool ZVCanvasRectangleCreateWithZVGRectangle(const ZVGRectangle &p_rect, ZVValueRef &r_rect)
{
    return ZVCanvasMakeInterned(kZVCanvasRectangleTypeInfo, &p_rect, sizeof(p_rect), nullptr, r_rect);
}

void ZVCanvasRectangleGetZVGRectangle(ZVValueRef p_rect, ZVGRectangle &r_rect)
{
    r_rect = Of(p_rect);
}

// Turns edges into a size: 10, 20, 40, 60 is stored as {10, 20, 30, 40}. The edges are not put in
// order, so a right edge smaller than the left gives a negative width.
void ZVCanvasRectangleMakeWithLTRB(float p_left, float p_top, float p_right, float p_bottom, ZVValueRef &r_rect)
{
    ZVValueRef t_rect = nullptr;
    if (ZVCanvasRectangleCreateWithZVGRectangle({p_left, p_top, p_right - p_left, p_bottom - p_top}, t_rect))
        ZVCanvasGive(t_rect, r_rect);
}

// The list must hold exactly four numbers, in the order left, top, right, bottom. Otherwise the
// format error is left pending and r_rect is not touched.
void ZVCanvasRectangleMakeWithList(ZVProperListRef p_list, ZVValueRef &r_rect)
{
    double t_ltrb[4];
    if (ZVCanvasReadNumberList(p_list, 4, kZVCanvasErrorRectangleListFormat, t_ltrb))
        ZVCanvasRectangleMakeWithLTRB(float(t_ltrb[0]), float(t_ltrb[1]), float(t_ltrb[2]), float(t_ltrb[3]), r_rect);
}

void ZVCanvasRectangleGetLeft(ZVValueRef p_rect, float &r_value)
{
    r_value = Of(p_rect).x;
}

void ZVCanvasRectangleGetTop(ZVValueRef p_rect, float &r_value)
{
    r_value = Of(p_rect).y;
}

void ZVCanvasRectangleGetRight(ZVValueRef p_rect, float &r_value)
{
    r_value = Of(p_rect).x + Of(p_rect).width;
}

void ZVCanvasRectangleGetBottom(ZVValueRef p_rect, float &r_value)
{
    r_value = Of(p_rect).y + Of(p_rect).height;
}

void ZVCanvasRectangleGetWidth(ZVValueRef p_rect, float &r_value)
{
    r_value = Of(p_rect).width;
}

void ZVCanvasRectangleGetHeight(ZVValueRef p_rect, float &r_value)
{
    r_value = Of(p_rect).height;
}

void ZVCanvasRectangleSetLeft(float p_value, ZVValueRef &x_rect)
{
    ZVGRectangle t_rect = Of(x_rect);
    t_rect.x = p_value;
    Replace(t_rect, x_rect);
}

void ZVCanvasRectangleSetTop(float p_value, ZVValueRef &x_rect)
{
    ZVGRectangle t_rect = Of(x_rect);
    t_rect.y = p_value;
    Replace(t_rect, x_rect);
}

// The right and bottom move the rectangle: its size is kept.
void ZVCanvasRectangleSetRight(float p_value, ZVValueRef &x_rect)
{
    ZVGRectangle t_rect = Of(x_rect);
    // Setting the right of {10, 20, 30, 40} to 100 gives x = 100 - 30 = 70, with the width still
    // 30.
    t_rect.x = p_value - t_rect.width;
    Replace(t_rect, x_rect);
}

void ZVCanvasRectangleSetBottom(float p_value, ZVValueRef &x_rect)
{
    ZVGRectangle t_rect = Of(x_rect);
    t_rect.y = p_value - t_rect.height;
    Replace(t_rect, x_rect);
}

// The left stays put, so the right edge moves: a width of 50 on {10, 20, 30, 40} takes the right
// from 40 to 60.
void ZVCanvasRectangleSetWidth(float p_value, ZVValueRef &x_rect)
{
    ZVGRectangle t_rect = Of(x_rect);
    t_rect.width = p_value;
    Replace(t_rect, x_rect);
}

void ZVCanvasRectangleSetHeight(float p_value, ZVValueRef &x_rect)
{
    ZVGRectangle t_rect = Of(x_rect);
    t_rect.height = p_value;
    Replace(t_rect, x_rect);
}
