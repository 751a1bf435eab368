// Colour values: {red, green, blue, alpha}, stored as given (no clamping).
#include "foundation/hash.h"
#include "foundation/proper_list.h"
#include "foundation/string_format.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// Keeps a colour as four floats in an interned custom value and gives it equality, hashing, a
// description and per-component access. Makers from numbers or from a list all end in
// ZVCanvasColorCreateRGBA, the one place where the value is built. Setters don't edit a payload in
// place: SetComponent copies it, changes one field and stores a newly made value in the caller's
// variable. When making a value fails, the caller's variable is not assigned.
struct RGBA
{
    float red, green, blue, alpha;
};

// Equal and Hash both cover all sizeof(RGBA) bytes, so equal colours hash alike. That relies on
// the struct being four floats with no padding between them; a new member must keep this true.
bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return ZVCanvasEqualBytes(p_value, p_other, sizeof(RGBA));
}

uint32_t Hash(ZVValueRef p_value)
{
    return ZVHashBytes(ZVCanvasPayloadPtr(p_value), sizeof(RGBA));
}

bool Describe(ZVValueRef p_value, ZVStringRef &r_description)
{
    const RGBA &t_color = ZVCanvasPayload<RGBA>(p_value);
    // Alpha is left out of the text from 1 upwards: {1, 0, 0, 1} reads "<color: 1, 0, 0>", while
    // {1, 0, 0, 0.5} reads "<color: 1, 0, 0, 0.5>".
    if (t_color.alpha >= 1)
        return ZVStringFormat(r_description, "<color: %g, %g, %g>", double(t_color.red), double(t_color.green),
                              double(t_color.blue));
    return ZVStringFormat(r_description, "<color: %g, %g, %g, %g>", double(t_color.red), double(t_color.green),
                          double(t_color.blue), double(t_color.alpha));
}

// A component equal to the old one leaves the variable as it is.
void SetComponent(float RGBA::*p_field, float p_value, ZVValueRef &x_color)
{
    RGBA t_color = ZVCanvasPayload<RGBA>(x_color);
    if (t_color.*p_field == p_value)
        return;
    t_color.*p_field = p_value;
    ZVValueRef t_new = nullptr;
    if (ZVCanvasColorCreateRGBA(t_color.red, t_color.green, t_color.blue, t_color.alpha, t_new))
        ZVCanvasStore(t_new, x_color);
}

} // namespace

// The destroy slot is null because the payload is plain floats and holds no references.
const ZVCustomTypeCallbacks kZVCanvasColorCallbacks = {0, nullptr, ZVCanvasCopySame, Equal, Hash, Describe, nullptr,
                                                       nullptr};

bool ZVCanvasColorCreateRGBA(float p_red, float p_green, float p_blue, float p_alpha, ZVValueRef &r_color)
{
    RGBA t_color = {p_red, p_green, p_blue, p_alpha};
    return ZVCanvasMakeInterned(kZVCanvasColorTypeInfo, &t_color, sizeof(t_color), nullptr, r_color);
}

void ZVCanvasColorMakeRGBA(float p_red, float p_green, float p_blue, float p_alpha, ZVValueRef &r_color)
{
    ZVValueRef t_color = nullptr;
    if (ZVCanvasColorCreateRGBA(p_red, p_green, p_blue, p_alpha, t_color))
        ZVCanvasGive(t_color, r_color);
}

// Takes three or four numbers; {1, 0, 0} becomes red 1, green 0, blue 0, alpha 1, since the last
// slot of t_rgba starts at 1 and a three-number list doesn't overwrite it.
void ZVCanvasColorMakeWithList(ZVProperListRef p_list, ZVValueRef &r_color)
{
    // A null list counts as length 0 and so ends in the list format error below.
    uint32_t t_length = p_list != nullptr ? ZVProperListGetLength(p_list) : 0;
    double t_rgba[4] = {0, 0, 0, 1};
    if (t_length != 3 && t_length != 4)
    {
        ZVCanvasThrow(kZVCanvasErrorColorListFormat);
        return;
    }
    if (ZVCanvasReadNumberList(p_list, t_length, kZVCanvasErrorColorListFormat, t_rgba))
        ZVCanvasColorMakeRGBA(float(t_rgba[0]), float(t_rgba[1]), float(t_rgba[2]), float(t_rgba[3]), r_color);
}

void ZVCanvasColorGetRed(ZVValueRef p_color, float &r_value)
{
    r_value = ZVCanvasPayload<RGBA>(p_color).red;
}

void ZVCanvasColorGetGreen(ZVValueRef p_color, float &r_value)
{
    r_value = ZVCanvasPayload<RGBA>(p_color).green;
}

void ZVCanvasColorGetBlue(ZVValueRef p_color, float &r_value)
{
    r_value = ZVCanvasPayload<RGBA>(p_color).blue;
}

void ZVCanvasColorGetAlpha(ZVValueRef p_color, float &r_value)
{
    r_value = ZVCanvasPayload<RGBA>(p_color).alpha;
}

void ZVCanvasColorSetRed(float p_value, ZVValueRef &x_color)
{
    SetComponent(&RGBA::red, p_value, x_color);
}

void ZVCanvasColorSetGreen(float p_value, ZVValueRef &x_color)
{
    SetComponent(&RGBA::green, p_value, x_color);
}

void ZVCanvasColorSetBlue(float p_value, ZVValueRef &x_color)
{
    SetComponent(&RGBA::blue, p_value, x_color);
}

void ZVCanvasColorSetAlpha(float p_value, ZVValueRef &x_color)
{
    SetComponent(&RGBA::alpha, p_value, x_color);
}
