// Font values: a name, bold and italic bits and a size, with the face the text services match for them;
// and the measuring of text.
#include <cmath>

#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "graphics/platform_text_draw.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// Builds font values from a name, style bits and a size, each holding the platform face matched
// for them, and measures text with that face. Makers go through Give and setters through Replace;
// both call Make, so changing one attribute matches a new face and leaves the old value alone. The
// measuring functions read the face from the value, or from the font a canvas holds. This variable
// caches the default font, made on first request and kept until ZVCanvasReleaseDefaultFont.
ZVValueRef s_default_font = nullptr;

// Releases the two references that RetainPayload takes, the name and the face.
void Destroy(ZVValueRef p_value)
{
    ZVCanvasFontPayload &t_font = ZVCanvasPayload<ZVCanvasFontPayload>(p_value);
    ZVValueRelease(t_font.name);
    ZVGPlatformFontRelease(t_font.font);
}

// The face is not compared, since it follows from the other three fields. Names differing just in
// case are equal, so "Helvetica" and "HELVETICA" with the same style and size are one font.
bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    const ZVCanvasFontPayload &t_a = ZVCanvasPayload<ZVCanvasFontPayload>(p_value);
    const ZVCanvasFontPayload &t_b = ZVCanvasPayload<ZVCanvasFontPayload>(p_other);
    return t_a.style == t_b.style && t_a.size == t_b.size &&
           ZVStringIsEqualTo(t_a.name, t_b.name, kZVStringOptionCaseless);
}

uint32_t Hash(ZVValueRef p_value)
{
    // Names compare caselessly, so only the style and size take part: equal fonts must hash alike.
    const ZVCanvasFontPayload &t_font = ZVCanvasPayload<ZVCanvasFontPayload>(p_value);
    return ZVHashBytes(&t_font.size, sizeof(t_font.size)) ^ t_font.style;
}

void RetainPayload(void *p_payload)
{
    ZVCanvasFontPayload *t_font = static_cast<ZVCanvasFontPayload *>(p_payload);
    ZVValueRetain(t_font->name);
    ZVGPlatformFontRetain(t_font->font);
}

// Style bit 1 means bold and bit 2 italic. Style 3 thus asks for weight 7 with italic on, and
// style 0 for weight 5 with italic off.
ZVGPlatformFontRequest RequestOf(ZVStringRef p_name, uint32_t p_style, float p_size)
{
    ZVGPlatformFontRequest t_request;
    t_request.family = p_name;
    t_request.size = p_size;
    t_request.weight = (p_style & 1) != 0 ? 7 : 5;
    t_request.italic = (p_style & 2) != 0;
    return t_request;
}

// Every font maker goes through here: the face is matched once, when the value is made.
bool Make(ZVStringRef p_name, uint32_t p_style, float p_size, ZVValueRef &r_font)
{
    ZVGPlatformFontRef t_face = nullptr;
    if (!ZVGPlatformFontCreate(RequestOf(p_name, p_style, p_size), t_face))
    {
        // An error already raised during matching is kept, as it says more than the general one.
        if (!ZVErrorIsPending())
            ZVErrorThrowGeneric(ZVSTR("font not available"));
        return false;
    }
    ZVCanvasFontPayload t_payload = {p_name, p_style, p_size, t_face};
    bool t_made = ZVCanvasMakeInterned(kZVCanvasFontTypeInfo, &t_payload, sizeof(t_payload), RetainPayload, r_font);
    // The reference from ZVGPlatformFontCreate belongs to this function and is dropped whether or
    // not the value was made; a font value holds its own through RetainPayload.
    ZVGPlatformFontRelease(t_face);
    return t_made;
}

void Give(ZVStringRef p_name, uint32_t p_style, float p_size, ZVValueRef &r_font)
{
    ZVValueRef t_font = nullptr;
    if (Make(p_name, p_style, p_size, t_font))
        ZVCanvasGive(t_font, r_font);
}

// The name often comes from the font in x_font itself, so the new value is made before the
// variable is overwritten. If no face can be matched, the variable keeps its font.
void Replace(ZVStringRef p_name, uint32_t p_style, float p_size, ZVValueRef &x_font)
{
    ZVValueRef t_font = nullptr;
    if (Make(p_name, p_style, p_size, t_font))
        ZVCanvasStore(t_font, x_font);
}

// The reference points into the font value's payload, so it must not be used after that value is
// released.
const ZVCanvasFontPayload &Of(ZVValueRef p_font)
{
    return ZVCanvasPayload<ZVCanvasFontPayload>(p_font);
}

// The layout box of the text: {0, -ascent, width, ascent + descent}.
void GiveLayoutBounds(ZVStringRef p_text, ZVValueRef p_font, const float *p_transform, ZVValueRef &r_rect)
{
    const ZVCanvasFontPayload &t_font = Of(p_font);
    ZVGPlatformFontMetrics t_metrics;
    ZVGPlatformFontGetMetrics(t_font.font, t_metrics);
    // The length is passed in bytes, not characters. A null transform means the text is measured
    // without a device transform.
    float t_width = ZVGPlatformTextMeasure(t_font.font, ZVStringGetCharPtr(p_text),
                                           ZVStringGetLength(p_text) * uint32_t(sizeof(unichar_t)), p_transform);
    ZVValueRef t_rect = nullptr;
    // The origin is on the baseline with y growing downwards, hence the negative top. Ascent 9,
    // descent 3 and width 40 give {0, -9, 40, 12}.
    if (ZVCanvasRectangleCreateWithZVGRectangle({0, -t_metrics.ascent, t_width, t_metrics.ascent + t_metrics.descent},
                                                t_rect))
        ZVCanvasGive(t_rect, r_rect);
}

} // namespace

const ZVCustomTypeCallbacks kZVCanvasFontCallbacks = {0, Destroy, ZVCanvasCopySame, Equal, Hash, nullptr, nullptr,
                                                      nullptr};

// Hands out the cached font without retaining it, so callers must not release it. A failed attempt
// caches nothing, and the next call tries again.
bool ZVCanvasDefaultFont(ZVValueRef &r_font)
{
    if (s_default_font == nullptr && !Make(ZVSTR("Helvetica"), 0, 12, s_default_font))
        return false;
    r_font = s_default_font;
    return true;
}

void ZVCanvasReleaseDefaultFont()
{
    ZVValueRelease(s_default_font);
    // Clearing the pointer lets a later ZVCanvasDefaultFont make the font again instead of
    // returning a released one.
    s_default_font = nullptr;
}

// Rebuilds the same request that Make matched the face with.
void ZVCanvasFontGetRequest(ZVValueRef p_font, ZVGPlatformFontRequest &r_request)
{
    r_request = RequestOf(Of(p_font).name, Of(p_font).style, Of(p_font).size);
}

void ZVCanvasFontMake(ZVStringRef p_name, ZVValueRef &r_font)
{
    Give(p_name, 0, 12, r_font);
}

void ZVCanvasFontMakeWithStyle(ZVStringRef p_name, bool p_bold, bool p_italic, ZVValueRef &r_font)
{
    Give(p_name, (p_bold ? 1u : 0u) | (p_italic ? 2u : 0u), 12, r_font);
}

void ZVCanvasFontMakeWithSize(ZVStringRef p_name, bool p_bold, bool p_italic, float p_size, ZVValueRef &r_font)
{
    Give(p_name, (p_bold ? 1u : 0u) | (p_italic ? 2u : 0u), p_size, r_font);
}

void ZVCanvasFontGetName(ZVValueRef p_font, ZVStringRef &r_name)
{
    ZVValueRef t_result = r_name;
    ZVCanvasGive(ZVValueRetain(Of(p_font).name), t_result);
    r_name = static_cast<ZVStringRef>(t_result);
}

void ZVCanvasFontSetName(ZVStringRef p_name, ZVValueRef &x_font)
{
    Replace(p_name, Of(x_font).style, Of(x_font).size, x_font);
}

void ZVCanvasFontGetBold(ZVValueRef p_font, bool &r_bold)
{
    r_bold = (Of(p_font).style & 1) != 0;
}

void ZVCanvasFontSetBold(bool p_bold, ZVValueRef &x_font)
{
    // Changes just the bold bit and carries the others over: style 3 with bold turned off becomes
    // 2, still italic.
    Replace(Of(x_font).name, p_bold ? Of(x_font).style | 1u : Of(x_font).style & ~1u, Of(x_font).size, x_font);
}

void ZVCanvasFontGetItalic(ZVValueRef p_font, bool &r_italic)
{
    r_italic = (Of(p_font).style & 2) != 0;
}

void ZVCanvasFontSetItalic(bool p_italic, ZVValueRef &x_font)
{
    // Works as for bold, on bit 2: style 3 with italic turned off becomes 1.
    Replace(Of(x_font).name, p_italic ? Of(x_font).style | 2u : Of(x_font).style & ~2u, Of(x_font).size, x_font);
}

void ZVCanvasFontGetSize(ZVValueRef p_font, float &r_size)
{
    r_size = Of(p_font).size;
}

void ZVCanvasFontSetSize(float p_size, ZVValueRef &x_font)
{
    Replace(Of(x_font).name, Of(x_font).style, p_size, x_font);
}

void ZVCanvasFontMeasureTextTypographicBounds(ZVStringRef p_text, ZVValueRef p_font, ZVValueRef &r_rect)
{
    GiveLayoutBounds(p_text, p_font, nullptr, r_rect);
}

void ZVCanvasFontMeasureTextTypographicBoundsOnCanvas(ZVStringRef p_text, ZVValueRef p_canvas, ZVValueRef &r_rect)
{
    ZVValueRef t_font = nullptr;
    ZVCanvasGetFont(p_canvas, t_font);
    // With no font to measure in, r_rect is left as it was.
    if (t_font == nullptr)
        return;
    ZVGAffineTransform t_device = ZVGContextGetDeviceTransform(ZVCanvasGetContext(p_canvas));
    // Just the scale, rotation and skew part is passed on; the translation moves text without
    // changing its width.
    float t_linear[4] = {t_device.a, t_device.b, t_device.c, t_device.d};
    GiveLayoutBounds(p_text, t_font, t_linear, r_rect);
    ZVValueRelease(t_font);
}

void ZVCanvasFontMeasureTextImageBounds(ZVStringRef p_text, ZVValueRef p_font, ZVValueRef &r_rect)
{
    float t_bounds[4];
    // When the bounds can't be measured, the function returns without assigning r_rect and raises
    // no error of its own.
    if (!ZVGPlatformTextMeasureBounds(Of(p_font).font, ZVStringGetCharPtr(p_text),
                                      ZVStringGetLength(p_text) * uint32_t(sizeof(unichar_t)), t_bounds))
        return;
    ZVValueRef t_rect = nullptr;
    if (ZVCanvasRectangleCreateWithZVGRectangle({t_bounds[0], t_bounds[1], t_bounds[2], t_bounds[3]}, t_rect))
        ZVCanvasGive(t_rect, r_rect);
}

// The ink box is measured in the canvas's font at its own size: the bounds are user space, which the
// device transform's scale does not change beyond hinting.
void ZVCanvasFontMeasureTextImageBoundsOnCanvas(ZVStringRef p_text, ZVValueRef p_canvas, ZVValueRef &r_rect)
{
    ZVValueRef t_font = nullptr;
    ZVCanvasGetFont(p_canvas, t_font);
    if (t_font == nullptr)
        return;
    ZVCanvasFontMeasureTextImageBounds(p_text, t_font, r_rect);
    ZVValueRelease(t_font);
}

// The graphics library's font of the font value: this host's typeface handle (borrowed: the value keeps it).
void ZVCanvasFontGetHandle(ZVValueRef p_font, void *&r_handle)
{
    r_handle = Of(p_font).font;
}

// Packs two positions from -1 to 1 into one number, the horizontal in the low two bits and the
// vertical above them. (-1, -1) gives 0, (0, 0) gives 1 + 4 = 5 and (1, 1) gives 2 + 8 = 10.
// Inputs are not checked, and a horizontal value of 3 would spill into the vertical part.
void ZVCanvasAlignmentEvaluate(int32_t p_h, int32_t p_v, int32_t &r_alignment)
{
    r_alignment = (p_h + 1) + 4 * (p_v + 1);
}
