// The canvas: a drawing context with a stack of drawing states. Property writes are recorded in change
// flags and applied to the context, in a fixed order, just before the next drawing operation; the state
// stack moves with the context's own save and layer stack.
#include <cmath>
#include <new>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "graphics/platform_text_draw.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// One bit for each group of context settings that may be out of date. Stippling and image quality
// have no bit because they travel with the paint, the dash phase travels with the dashes, and the
// font is read afresh whenever text is drawn.
enum : uint16_t
{
    kChangedPaint = 1u << 0,
    kChangedFillRule = 1u << 1,
    kChangedAntialias = 1u << 2,
    kChangedOpacity = 1u << 3,
    kChangedBlendMode = 1u << 4,
    kChangedStrokeWidth = 1u << 5,
    kChangedJoinStyle = 1u << 6,
    kChangedCapStyle = 1u << 7,
    kChangedMiterLimit = 1u << 8,
    kChangedDashes = 1u << 9,
    // All ten bits above, 0 to 9. A new flag must be added here too, or Pop and ZVCanvasCreate
    // will not cause its setting to be applied.
    kChangedAll = 0x3FF,
};

// One level of the state stack. Each level owns its own references to paint, font and dashes, so a
// plain copy of the struct must be followed by retains, as Push does. The enumerated fields hold
// indexes into the module's name tables.
struct State
{
    ZVValueRef paint;
    int32_t fill_rule;
    bool antialias;
    float opacity;
    int32_t blend_mode;
    bool stippled;
    int32_t image_quality;
    ZVValueRef font;
    float stroke_width;
    int32_t join_style;
    int32_t cap_style;
    float miter_limit;
    ZVProperListRef dashes;
    float dash_phase;
    // Pushed by a layer begin (ended on the way out), else by a save (restored).
    bool layer;
};

// The payload of a canvas value. Entries 0 to current of states are live, and entry 0 is the base
// that Pop never removes.
struct Canvas
{
    // Describes the gap between the current state and the context, not between two states;
    // ApplyChanges closes the gap and sets it to 0.
    uint16_t changes;
    State *states;
    uint32_t capacity;
    uint32_t current;
    ZVGContextRef context;
    // The graphics paint last built from the state's paint, owned here and null when there is
    // none. It is rebuilt only when kChangedPaint is set.
    ZVGPaintRef realised;
};

// Owns a reference to the canvas that scripts see as the current one, or is null outside drawing.
ZVValueRef s_current = nullptr;

Canvas &Of(ZVValueRef p_canvas)
{
    return ZVCanvasPayload<Canvas>(p_canvas);
}

// The reference points into the states array and becomes stale when Push grows that array, so
// fetch it again after a Push.
State &StateOf(ZVValueRef p_canvas)
{
    Canvas &t_canvas = Of(p_canvas);
    return t_canvas.states[t_canvas.current];
}

// Clearing the struct leaves null references behind, so the slot can be overwritten by a later
// Push without leaking or releasing twice.
void ReleaseState(State &x_state)
{
    ZVValueRelease(x_state.paint);
    ZVValueRelease(x_state.font);
    ZVValueRelease(x_state.dashes);
    x_state = {};
}

void Destroy(ZVValueRef p_value)
{
    Canvas &t_canvas = Of(p_value);
    // The loop includes current itself: a canvas with only its base state has current 0 and still
    // one state to release.
    if (t_canvas.states != nullptr)
        for (uint32_t i = 0; i <= t_canvas.current; i++)
            ReleaseState(t_canvas.states[i]);
    ZVMemoryDeleteArray(t_canvas.states);
    if (t_canvas.realised != nullptr)
        ZVGPaintRelease(t_canvas.realised);
    ZVGContextRelease(t_canvas.context);
}

// Two canvases are equal only if they are the same object, and Hash agrees by hashing the pointer,
// not the contents. Contents change with every drawing call, so they could not give a stable hash.
bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return p_value == p_other;
}

uint32_t Hash(ZVValueRef p_value)
{
    return ZVHashBytes(&p_value, sizeof(p_value));
}

// Duplicates the top state and makes the copy current. The change flags stay as they are, because
// the copy has the same values and whatever was still waiting to be applied is still waiting. On
// failure nothing has changed.
bool Push(Canvas &x_canvas)
{
    // With the starting capacity of 5, indexes 0 to 4 fit; a push at current 4 finds 4 + 1 >= 5
    // and grows the array to 10.
    if (x_canvas.current + 1 >= x_canvas.capacity)
    {
        uint32_t t_capacity = x_canvas.capacity * 2;
        State *t_states = nullptr;
        if (!ZVMemoryNewArray(t_capacity, t_states))
            return false;
        // The references move to the new array along with the bytes, so they are neither retained
        // here nor released with the old array.
        for (uint32_t i = 0; i <= x_canvas.current; i++)
            t_states[i] = x_canvas.states[i];
        ZVMemoryDeleteArray(x_canvas.states);
        x_canvas.states = t_states;
        x_canvas.capacity = t_capacity;
    }
    State &t_copy = x_canvas.states[x_canvas.current + 1];
    t_copy = x_canvas.states[x_canvas.current];
    // From here two levels hold the same objects and each will release them once, hence one more
    // reference for each.
    ZVValueRetain(t_copy.paint);
    ZVValueRetain(t_copy.font);
    ZVValueRetain(t_copy.dashes);
    x_canvas.current++;
    return true;
}

// False at the base state.
bool Pop(Canvas &x_canvas)
{
    if (x_canvas.current == 0)
        return false;
    ReleaseState(x_canvas.states[x_canvas.current]);
    x_canvas.current--;
    // The context may still carry settings applied for the level just removed, or lack ones never
    // applied before a save. Marking everything makes the next drawing call send the uncovered
    // state in full.
    x_canvas.changes = kChangedAll;
    return true;
}

// Brings the context in line with the current state, sending just the settings whose bit is set.
// It has to run before anything that draws or begins a layer; setters only record, so without it
// their values would have no effect.
void ApplyChanges(ZVValueRef p_canvas)
{
    Canvas &t_canvas = Of(p_canvas);
    State &t_state = t_canvas.states[t_canvas.current];
    ZVGContextRef t_context = t_canvas.context;
    if (t_canvas.changes & kChangedPaint)
    {
        if (t_canvas.realised != nullptr)
            ZVGPaintRelease(t_canvas.realised);
        t_canvas.realised = nullptr;
        // The paint is built from the context and the image quality as they are now, which is why
        // changes to either can make a pattern stale. If building fails, the context is given a
        // null paint instead of the old one.
        if (!ZVCanvasPaintCreateZVGPaint(t_state.paint, t_context, t_state.image_quality, t_canvas.realised))
            t_canvas.realised = nullptr;
        ZVGContextSetFillPaint(t_context, t_canvas.realised);
        ZVGContextSetStrokePaint(t_context, t_canvas.realised);
        // Sent together with the paint, so a change of stippling is passed on by marking the paint
        // as changed.
        int32_t t_style = t_state.stippled ? kZVGFillStyleStippled : kZVGFillStylePlain;
        ZVGContextSetFillStyle(t_context, t_style);
        ZVGContextSetStrokeStyle(t_context, t_style);
    }
    if (t_canvas.changes & kChangedFillRule)
        ZVGContextSetFillRule(t_context, t_state.fill_rule);
    if (t_canvas.changes & kChangedAntialias)
        ZVGContextSetShouldAntialias(t_context, t_state.antialias);
    if (t_canvas.changes & kChangedOpacity)
        ZVGContextSetOpacity(t_context, t_state.opacity);
    if (t_canvas.changes & kChangedBlendMode)
        ZVGContextSetBlendMode(t_context, t_state.blend_mode);
    if (t_canvas.changes & kChangedStrokeWidth)
        ZVGContextSetStrokeWidth(t_context, t_state.stroke_width);
    if (t_canvas.changes & kChangedJoinStyle)
        ZVGContextSetStrokeJoinStyle(t_context, t_state.join_style);
    if (t_canvas.changes & kChangedCapStyle)
        ZVGContextSetStrokeCapStyle(t_context, t_state.cap_style);
    if (t_canvas.changes & kChangedMiterLimit)
        ZVGContextSetStrokeMiterLimit(t_context, t_state.miter_limit);
    if (t_canvas.changes & kChangedDashes)
    {
        uint32_t t_count = ZVProperListGetLength(t_state.dashes);
        // Up to 64 dash lengths fit on the stack; a list of 65 or more is put in a heap array,
        // which is freed after the call.
        float t_lengths[64];
        float *t_dashes = t_count <= 64 ? t_lengths : nullptr;
        if (t_dashes != nullptr || ZVMemoryNewArray(t_count, t_dashes))
        {
            for (uint32_t i = 0; i < t_count; i++)
            {
                // Preset to 0 so that an element that yields no number still gives a defined
                // length.
                double t_length = 0;
                ZVCanvasNumberOfElement(ZVProperListFetchElementAtIndex(t_state.dashes, i), t_length);
                t_dashes[i] = float(t_length);
            }
            ZVGContextSetStrokeDashes(t_context, t_state.dash_phase, t_dashes, t_count);
            if (t_dashes != t_lengths)
                ZVMemoryDeleteArray(t_dashes);
        }
        else
            ZVErrorReset();
    }
    t_canvas.changes = 0;
}

// Pattern paints are the ones rebuilt after a transform or an image quality change; for other
// paints the extra work is skipped.
void MarkPaintIfPattern(ZVValueRef p_canvas)
{
    if (ZVCanvasValueIsOfType(StateOf(p_canvas).paint, kZVCanvasPatternTypeInfo))
        Of(p_canvas).changes |= kChangedPaint;
}

// If the rectangle cannot be created, the caller's variable keeps its old value.
void GiveRect(const ZVGRectangle &p_rect, ZVValueRef &r_rect)
{
    ZVValueRef t_rect = nullptr;
    if (ZVCanvasRectangleCreateWithZVGRectangle(p_rect, t_rect))
        ZVCanvasGive(t_rect, r_rect);
}

void GiveString(ZVStringRef p_string, ZVStringRef &r_string)
{
    // ZVCanvasGive works on a ZVValueRef variable, so the string reference is passed through a
    // local of that type and written back.
    ZVValueRef t_result = r_string;
    // A missing name is reported as the empty string, so the result is never null.
    ZVCanvasGive(ZVValueRetain(p_string != nullptr ? p_string : kZVEmptyString), t_result);
    r_string = static_cast<ZVStringRef>(t_result);
}

// Shared by the setters whose value is a word. The member pointer says which field takes the index
// and the flag says what to apply later. An unknown word leaves both state and flags untouched and
// raises no error.
void SetNamed(ZVCanvasNameTable p_table, ZVStringRef p_name, int32_t State::*p_field, uint16_t p_flag,
              ZVValueRef p_canvas)
{
    int32_t t_index = 0;
    if (!ZVCanvasNameLookup(p_table, p_name, t_index))
        return;
    StateOf(p_canvas).*p_field = t_index;
    Of(p_canvas).changes |= p_flag;
}

// Transforms go to the context at once instead of waiting for ApplyChanges, because the current
// transform lives there and not in State.
void Concat(ZVValueRef p_canvas, const ZVGAffineTransform &p_m)
{
    ZVGContextConcatTransform(Of(p_canvas).context, p_m);
    MarkPaintIfPattern(p_canvas);
}

ZVGPoint PointOf(ZVValueRef p_point)
{
    ZVGPoint t_point;
    ZVCanvasPointToZVGPoint(p_point, t_point);
    return t_point;
}

// Paints the path the context has collected so far. The settings are applied before the context's
// Begin, so they are in force when it opens.
void Draw(ZVValueRef p_canvas, bool p_stroke)
{
    ApplyChanges(p_canvas);
    ZVGContextRef t_context = Of(p_canvas).context;
    ZVGContextBegin(t_context, false);
    if (p_stroke)
        ZVGContextStroke(t_context);
    else
        ZVGContextFill(t_context);
    ZVGContextEnd(t_context);
}

// Opens a layer that ends with p_effect. Settings are applied first, so the context has those of
// the state outside the layer when it begins.
void BeginEffectLayer(ZVValueRef p_effect, bool p_effect_only, ZVValueRef p_canvas)
{
    ApplyChanges(p_canvas);
    // Leaving here before the context is touched keeps the two stacks level: no state was pushed,
    // so no layer may be begun.
    if (!Push(Of(p_canvas)))
        return;
    StateOf(p_canvas).layer = true;
    ZVGLayerEffects t_effects;
    ZVCanvasEffectFillLayerEffects(p_effect, p_effect_only, t_effects);
    ZVGContextRef t_context = Of(p_canvas).context;
    // The layer is limited to the current clip.
    ZVGContextBeginWithEffects(t_context, ZVGContextGetClipBounds(t_context), t_effects);
}

// Draws from the given x and y, which ZVCanvasFillTextAligned computes as the left edge and the
// baseline.
void DrawText(ZVStringRef p_text, float p_x, float p_y, ZVValueRef p_canvas)
{
    ApplyChanges(p_canvas);
    ZVGPlatformFontRequest t_request;
    // Taken from the state at the moment of drawing, so setting a font needs no change flag.
    ZVCanvasFontGetRequest(StateOf(p_canvas).font, t_request);
    const unichar_t *t_chars = ZVStringGetCharPtr(p_text);
    if (t_chars == nullptr)
    {
        ZVErrorThrowOutOfMemory();
        return;
    }
    ZVGContextDrawPlatformText(Of(p_canvas).context, t_request, t_chars, ZVStringGetLength(p_text), p_x, p_y, false);
}

} // namespace

const ZVCustomTypeCallbacks kZVCanvasCanvasCallbacks = {1, Destroy, ZVCanvasCopySame, Equal, Hash, nullptr, nullptr,
                                                        nullptr};

// Builds a canvas around p_context with one base state and every change flag set, so the first
// drawing call overrides whatever settings the context came with. The caller keeps its own
// reference to the context.
bool ZVCanvasCreate(ZVGContextRef p_context, ZVValueRef &r_canvas)
{
    ZVValueRef t_font = nullptr, t_paint = nullptr;
    ZVProperListRef t_dashes = nullptr;
    // The default font is borrowed: the error paths below do not release it, and the state takes a
    // reference of its own.
    if (!ZVCanvasDefaultFont(t_font))
        return false;
    // This call has no result to test, so a paint that is still null is the sign of failure.
    ZVCanvasSolidPaintMakeWithColor(ZVCanvasDefaultColor(), t_paint);
    if (t_paint == nullptr)
        return false;
    if (!ZVProperListCreate(nullptr, 0, t_dashes))
    {
        ZVValueRelease(t_paint);
        return false;
    }
    State *t_states = nullptr;
    ZVCustomValueRef t_value = nullptr;
    // The custom value is created last, so no failure path ever has to release a canvas whose
    // payload is not filled in.
    if (!ZVMemoryNewArray(5, t_states) || !ZVValueCreateCustom(kZVCanvasTypeInfo, sizeof(Canvas), t_value))
    {
        ZVMemoryDeleteArray(t_states);
        ZVValueRelease(t_paint);
        ZVValueRelease(t_dashes);
        return false;
    }
    // Starts as fill rule "non zero", antialiased, opacity 1, "source over", not stippled,
    // "medium" quality, stroke width 0, "bevel" joins, "butt" caps, miter limit 0 and no dashes.
    // The state takes over the local references to paint and dashes.
    t_states[0] = {t_paint, 0, true, 1, 2, false, 2, ZVValueRetain(t_font), 0, 0, 0, 0, t_dashes, 0, false};
    Canvas &t_canvas = Of(t_value);
    t_canvas = {kChangedAll, t_states, 5, 0, ZVGContextRetain(p_context), nullptr};
    r_canvas = t_value;
    return true;
}

// Hands the previous canvas, with its reference, to the caller, who must return it through
// ZVCanvasRestoreCurrent. Used in pairs this way, drawing can nest. If creation fails there is no
// current canvas, but the previous one is still returned.
ZVValueRef ZVCanvasCreateAndMakeCurrent(ZVGContextRef p_context)
{
    ZVValueRef t_previous = s_current;
    s_current = nullptr;
    if (!ZVCanvasCreate(p_context, s_current))
        s_current = nullptr;
    return t_previous;
}

// Takes ownership of p_canvas, which may be null, and releases the canvas that was current.
void ZVCanvasRestoreCurrent(ZVValueRef p_canvas)
{
    ZVValueRef t_old = s_current;
    s_current = p_canvas;
    ZVValueRelease(t_old);
}

ZVGContextRef ZVCanvasGetContext(ZVValueRef p_canvas)
{
    return Of(p_canvas).context;
}

void ZVCanvasThisCanvas(ZVValueRef &r_canvas)
{
    if (s_current == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("no current canvas"));
        return;
    }
    // Retained because the caller receives a reference of its own, separate from the one in
    // s_current.
    ZVCanvasGive(ZVValueRetain(s_current), r_canvas);
}

// Ignores its argument, so assigning to the current canvas changes nothing.
void ZVCanvasPretendToAssignToThisCanvas(ZVValueRef) {}

// Reads the size with the scale reader, so one number gives a square: {100} makes 100 by 100.
// Fractions round up, and {99.2, 50} makes 100 by 50.
void ZVCanvasNewCanvasWithSize(ZVProperListRef p_size, ZVValueRef &r_canvas)
{
    double t_size[2];
    if (!ZVCanvasReadScaleList(p_size, kZVCanvasErrorScaleListFormat, t_size))
        return;
    double t_width = std::ceil(t_size[0]), t_height = std::ceil(t_size[1]);
    // A bitmap has at least one pixel a side and fits the sizes the graphics library counts in.
    ZVGContextRef t_context = nullptr;
    // Tested as a negated "in range", which also turns away NaN. The test comes first, so the
    // conversions to uint32_t see only values from 1 to 32767.
    if (!(t_width >= 1 && t_height >= 1 && t_width <= 32767 && t_height <= 32767) ||
        !ZVGContextCreate(uint32_t(t_width), uint32_t(t_height), false, t_context))
    {
        // Clears any error left by the context creation, so that only the general one below is
        // reported.
        ZVErrorReset();
        ZVErrorThrowGeneric(ZVSTR("could not create gcontext"));
        return;
    }
    ZVValueRef t_canvas = nullptr;
    if (ZVCanvasCreate(t_context, t_canvas))
        ZVCanvasGive(t_canvas, r_canvas);
    // A canvas that was created holds its own reference, so this one is released in both cases.
    ZVGContextRelease(t_context);
}

void ZVCanvasGetPixelWidthOfCanvas(ZVValueRef p_canvas, uint32_t &r_width)
{
    r_width = ZVGContextGetWidth(Of(p_canvas).context);
}

void ZVCanvasGetPixelHeightOfCanvas(ZVValueRef p_canvas, uint32_t &r_height)
{
    r_height = ZVGContextGetHeight(Of(p_canvas).context);
}

// Produces tightly packed rows of four bytes per pixel. Without pixel data or memory it returns
// early and r_data keeps its old value.
void ZVCanvasGetPixelDataOfCanvas(ZVValueRef p_canvas, ZVDataRef &r_data)
{
    ZVGContextRef t_context = Of(p_canvas).context;
    uint32_t t_width = ZVGContextGetWidth(t_context), t_height = ZVGContextGetHeight(t_context);
    uint32_t t_stride = ZVGContextGetStride(t_context);
    const byte_t *t_pixels = static_cast<const byte_t *>(ZVGContextGetPixelData(t_context));
    // Widened before multiplying. The largest bitmap ZVCanvasNewCanvasWithSize allows, 32767 by
    // 32767, needs 4294705156 bytes, which still just fits the 32-bit length used below.
    size_t t_size = size_t(t_width) * t_height * 4;
    byte_t *t_bytes = nullptr;
    if (t_pixels == nullptr || !ZVMemoryAllocate(t_size + 1, t_bytes))
        return;
    // Each little-endian 0xAARRGGBB word is written alpha first.
    for (uint32_t y = 0; y < t_height; y++)
        for (uint32_t x = 0; x < t_width; x++)
        {
            // Input rows are a stride apart, output rows just 4 * width. For width 2 and stride
            // 16, the pixel at x 1, y 1 is read at byte 20 and written at byte 12.
            const byte_t *t_in = t_pixels + size_t(y) * t_stride + 4 * size_t(x);
            byte_t *t_out = t_bytes + 4 * (size_t(y) * t_width + x);
            t_out[0] = t_in[3];
            t_out[1] = t_in[2];
            t_out[2] = t_in[1];
            t_out[3] = t_in[0];
        }
    ZVDataRef t_data = nullptr;
    if (!ZVDataCreateWithBytesAndRelease(t_bytes, uint32_t(t_size), t_data))
    {
        // The data object takes over the buffer only on success, so after a failure it must be
        // freed here.
        ZVMemoryDeallocate(t_bytes);
        return;
    }
    ZVValueRef t_old = r_data;
    r_data = t_data;
    ZVValueRelease(t_old);
}

// ---- Properties.

void ZVCanvasGetPaint(ZVValueRef p_canvas, ZVValueRef &r_paint)
{
    ZVCanvasGive(ZVValueRetain(StateOf(p_canvas).paint), r_paint);
}

void ZVCanvasSetPaint(ZVValueRef p_paint, ZVValueRef p_canvas)
{
    State &t_state = StateOf(p_canvas);
    ZVValueRef t_old = t_state.paint;
    // The new paint is retained before the old one is released, so setting the paint that is
    // already in place cannot destroy it in between.
    t_state.paint = ZVValueRetain(p_paint);
    ZVValueRelease(t_old);
    Of(p_canvas).changes |= kChangedPaint;
}

void ZVCanvasGetFillRuleAsString(ZVValueRef p_canvas, ZVStringRef &r_rule)
{
    GiveString(ZVCanvasNameOf(kZVCanvasNamesFillRule, StateOf(p_canvas).fill_rule), r_rule);
}

void ZVCanvasSetFillRuleAsString(ZVStringRef p_rule, ZVValueRef p_canvas)
{
    SetNamed(kZVCanvasNamesFillRule, p_rule, &State::fill_rule, kChangedFillRule, p_canvas);
}

void ZVCanvasGetAntialias(ZVValueRef p_canvas, bool &r_value)
{
    r_value = StateOf(p_canvas).antialias;
}

void ZVCanvasSetAntialias(bool p_value, ZVValueRef p_canvas)
{
    StateOf(p_canvas).antialias = p_value;
    Of(p_canvas).changes |= kChangedAntialias;
}

void ZVCanvasGetOpacity(ZVValueRef p_canvas, float &r_value)
{
    r_value = StateOf(p_canvas).opacity;
}

void ZVCanvasSetOpacity(float p_value, ZVValueRef p_canvas)
{
    StateOf(p_canvas).opacity = p_value;
    Of(p_canvas).changes |= kChangedOpacity;
}

void ZVCanvasGetBlendModeAsString(ZVValueRef p_canvas, ZVStringRef &r_mode)
{
    GiveString(ZVCanvasNameOf(kZVCanvasNamesBlendMode, StateOf(p_canvas).blend_mode), r_mode);
}

void ZVCanvasSetBlendModeAsString(ZVStringRef p_mode, ZVValueRef p_canvas)
{
    SetNamed(kZVCanvasNamesBlendMode, p_mode, &State::blend_mode, kChangedBlendMode, p_canvas);
}

void ZVCanvasGetStippled(ZVValueRef p_canvas, bool &r_value)
{
    r_value = StateOf(p_canvas).stippled;
}

void ZVCanvasSetStippled(bool p_value, ZVValueRef p_canvas)
{
    StateOf(p_canvas).stippled = p_value;
    // A solid paint picks up the new style at the next drawing call. With other paints the value
    // is stored and goes to the context when the paint is next applied.
    if (ZVCanvasValueIsOfType(StateOf(p_canvas).paint, kZVCanvasSolidPaintTypeInfo))
        Of(p_canvas).changes |= kChangedPaint;
}

void ZVCanvasGetImageResizeQualityAsString(ZVValueRef p_canvas, ZVStringRef &r_quality)
{
    GiveString(ZVCanvasNameOf(kZVCanvasNamesImageQuality, StateOf(p_canvas).image_quality), r_quality);
}

// Does not use SetNamed because no flag belongs to image quality: images get it as an argument
// when drawn, and a pattern paint has to be rebuilt with it.
void ZVCanvasSetImageResizeQualityAsString(ZVStringRef p_quality, ZVValueRef p_canvas)
{
    int32_t t_quality = 0;
    if (!ZVCanvasNameLookup(kZVCanvasNamesImageQuality, p_quality, t_quality))
        return;
    StateOf(p_canvas).image_quality = t_quality;
    MarkPaintIfPattern(p_canvas);
}

void ZVCanvasGetStrokeWidth(ZVValueRef p_canvas, float &r_value)
{
    r_value = StateOf(p_canvas).stroke_width;
}

void ZVCanvasSetStrokeWidth(float p_value, ZVValueRef p_canvas)
{
    StateOf(p_canvas).stroke_width = p_value;
    Of(p_canvas).changes |= kChangedStrokeWidth;
}

void ZVCanvasGetFont(ZVValueRef p_canvas, ZVValueRef &r_font)
{
    ZVCanvasGive(ZVValueRetain(StateOf(p_canvas).font), r_font);
}

// Sets no flag, since both text functions read the font straight from the state.
void ZVCanvasSetFont(ZVValueRef p_font, ZVValueRef p_canvas)
{
    State &t_state = StateOf(p_canvas);
    ZVValueRef t_old = t_state.font;
    t_state.font = ZVValueRetain(p_font);
    ZVValueRelease(t_old);
}

void ZVCanvasGetJoinStyleAsString(ZVValueRef p_canvas, ZVStringRef &r_style)
{
    GiveString(ZVCanvasNameOf(kZVCanvasNamesJoinStyle, StateOf(p_canvas).join_style), r_style);
}

void ZVCanvasSetJoinStyleAsString(ZVStringRef p_style, ZVValueRef p_canvas)
{
    SetNamed(kZVCanvasNamesJoinStyle, p_style, &State::join_style, kChangedJoinStyle, p_canvas);
}

void ZVCanvasGetCapStyleAsString(ZVValueRef p_canvas, ZVStringRef &r_style)
{
    GiveString(ZVCanvasNameOf(kZVCanvasNamesCapStyle, StateOf(p_canvas).cap_style), r_style);
}

void ZVCanvasSetCapStyleAsString(ZVStringRef p_style, ZVValueRef p_canvas)
{
    SetNamed(kZVCanvasNamesCapStyle, p_style, &State::cap_style, kChangedCapStyle, p_canvas);
}

void ZVCanvasGetMiterLimit(ZVValueRef p_canvas, float &r_value)
{
    r_value = StateOf(p_canvas).miter_limit;
}

void ZVCanvasSetMiterLimit(float p_value, ZVValueRef p_canvas)
{
    StateOf(p_canvas).miter_limit = p_value;
    Of(p_canvas).changes |= kChangedMiterLimit;
}

void ZVCanvasGetDashes(ZVValueRef p_canvas, ZVProperListRef &r_dashes)
{
    ZVValueRef t_result = r_dashes;
    ZVCanvasGive(ZVValueRetain(StateOf(p_canvas).dashes), t_result);
    r_dashes = static_cast<ZVProperListRef>(t_result);
}

void ZVCanvasSetDashes(ZVProperListRef p_dashes, ZVValueRef p_canvas)
{
    uint32_t t_count = ZVProperListGetLength(p_dashes);
    // The whole list is checked before anything is stored, so a single element that is not a
    // number leaves the old dashes in force, with no error raised.
    for (uint32_t i = 0; i < t_count; i++)
        if (ZVValueGetTypeCode(ZVProperListFetchElementAtIndex(p_dashes, i)) != kZVValueTypeCodeNumber)
            return;
    State &t_state = StateOf(p_canvas);
    ZVProperListRef t_old = t_state.dashes;
    t_state.dashes = ZVValueRetain(p_dashes);
    ZVValueRelease(t_old);
    Of(p_canvas).changes |= kChangedDashes;
}

void ZVCanvasGetDashPhase(ZVValueRef p_canvas, float &r_value)
{
    r_value = StateOf(p_canvas).dash_phase;
}

void ZVCanvasSetDashPhase(float p_value, ZVValueRef p_canvas)
{
    StateOf(p_canvas).dash_phase = p_value;
    // Phase and lengths reach the context in one call, so they share a flag.
    Of(p_canvas).changes |= kChangedDashes;
}

void ZVCanvasGetClipBounds(ZVValueRef p_canvas, ZVValueRef &r_rect)
{
    GiveRect(ZVGContextGetClipBounds(Of(p_canvas).context), r_rect);
}

// ---- Operations.

void ZVCanvasTransform(ZVValueRef p_transform, ZVValueRef p_canvas)
{
    Concat(p_canvas, ZVCanvasTransformGetZVGAffineTransform(p_transform));
}

void ZVCanvasScale(float p_sx, float p_sy, ZVValueRef p_canvas)
{
    Concat(p_canvas, ZVGAffineTransformMakeScale(p_sx, p_sy));
}

// {2} scales both axes by 2. A malformed list has already raised its error in the reader, and the
// transform stays unchanged.
void ZVCanvasScaleWithList(ZVProperListRef p_list, ZVValueRef p_canvas)
{
    double t_scale[2];
    if (ZVCanvasReadScaleList(p_list, kZVCanvasErrorScaleListFormat, t_scale))
        ZVCanvasScale(float(t_scale[0]), float(t_scale[1]), p_canvas);
}

void ZVCanvasRotate(float p_degrees, ZVValueRef p_canvas)
{
    Concat(p_canvas, ZVGAffineTransformMakeRotation(p_degrees));
}

void ZVCanvasTranslate(float p_dx, float p_dy, ZVValueRef p_canvas)
{
    Concat(p_canvas, ZVGAffineTransformMakeTranslation(p_dx, p_dy));
}

void ZVCanvasTranslateWithList(ZVProperListRef p_list, ZVValueRef p_canvas)
{
    double t_delta[2];
    if (ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorTranslationListFormat, t_delta))
        ZVCanvasTranslate(float(t_delta[0]), float(t_delta[1]), p_canvas);
}

void ZVCanvasSaveState(ZVValueRef p_canvas)
{
    // Pending settings need not be applied first: their flags stay set for the copied state, and a
    // later Pop marks everything again.
    if (Push(Of(p_canvas)))
    {
        // Must be set explicitly, because Push copies the flag from the state below, which may
        // itself be a layer.
        StateOf(p_canvas).layer = false;
        ZVGContextSave(Of(p_canvas).context);
    }
}

// 0 means only the base state is left. Note the depth before running code that may leave states
// open, then pass it to ZVCanvasUnwindTo.
uint32_t ZVCanvasGetStateDepth(ZVValueRef p_canvas)
{
    return Of(p_canvas).current;
}

// Closes every state above p_depth, innermost first, each in the way it was opened. With depth 1
// noted, then a save and a layer begun, current is 3: the layer is ended, the save restored, and
// current is 1 again. A depth at or above the current one does nothing.
void ZVCanvasUnwindTo(ZVValueRef p_canvas, uint32_t p_depth)
{
    Canvas &t_canvas = Of(p_canvas);
    while (t_canvas.current > p_depth)
    {
        // Read before Pop, which clears the state and its layer flag with it.
        bool t_layer = t_canvas.states[t_canvas.current].layer;
        Pop(t_canvas);
        if (t_layer)
            ZVGContextEnd(t_canvas.context);
        else
            ZVGContextRestore(t_canvas.context);
    }
}

void ZVCanvasRestoreState(ZVValueRef p_canvas)
{
    // At the base state Pop returns false and the context is left alone, so a surplus restore has
    // no effect.
    if (Pop(Of(p_canvas)))
        ZVGContextRestore(Of(p_canvas).context);
}

void ZVCanvasBeginLayer(ZVValueRef p_canvas)
{
    // Applied before the push so that the context holds the outer settings when the layer begins.
    ApplyChanges(p_canvas);
    if (Push(Of(p_canvas)))
    {
        StateOf(p_canvas).layer = true;
        ZVGContextBegin(Of(p_canvas).context, true);
    }
}

void ZVCanvasBeginLayerWithEffect(ZVValueRef p_effect, ZVValueRef p_canvas)
{
    BeginEffectLayer(p_effect, false, p_canvas);
}

void ZVCanvasBeginEffectOnlyLayerWithEffect(ZVValueRef p_effect, ZVValueRef p_canvas)
{
    BeginEffectLayer(p_effect, true, p_canvas);
}

void ZVCanvasEndLayer(ZVValueRef p_canvas)
{
    // As with a restore, a call at the base state does nothing to the context.
    if (Pop(Of(p_canvas)))
        ZVGContextEnd(Of(p_canvas).context);
}

void ZVCanvasFill(ZVValueRef p_canvas)
{
    Draw(p_canvas, false);
}

void ZVCanvasFillPath(ZVValueRef p_path, ZVValueRef p_canvas)
{
    // The path is added to the one the context is already collecting, and the two are then filled
    // together.
    ZVGContextAddPath(Of(p_canvas).context, ZVCanvasPathGetZVGPath(p_path));
    Draw(p_canvas, false);
}

void ZVCanvasStroke(ZVValueRef p_canvas)
{
    Draw(p_canvas, true);
}

void ZVCanvasStrokePath(ZVValueRef p_path, ZVValueRef p_canvas)
{
    ZVGContextAddPath(Of(p_canvas).context, ZVCanvasPathGetZVGPath(p_path));
    Draw(p_canvas, true);
}

// Takes effect on the context immediately. The clip is not part of State, so it is undone by the
// context's own restore, not by the change flags.
void ZVCanvasClipToRect(ZVValueRef p_rect, ZVValueRef p_canvas)
{
    ZVGRectangle t_rect;
    ZVCanvasRectangleGetZVGRectangle(p_rect, t_rect);
    ZVGContextClipToRect(Of(p_canvas).context, t_rect);
}

void ZVCanvasClipToPath(ZVValueRef p_path, ZVValueRef p_canvas)
{
    ZVGContextClipToPath(Of(p_canvas).context, ZVCanvasPathGetZVGPath(p_path));
}

void ZVCanvasAddPath(ZVValueRef p_path, ZVValueRef p_canvas)
{
    ZVGContextAddPath(Of(p_canvas).context, ZVCanvasPathGetZVGPath(p_path));
}

// This and the following path calls build up the path inside the context, without touching State
// or the flags. Paint and stroke settings matter only when ZVCanvasFill or ZVCanvasStroke is
// called.
void ZVCanvasMoveTo(ZVValueRef p_point, ZVValueRef p_canvas)
{
    ZVGContextMoveTo(Of(p_canvas).context, PointOf(p_point));
}

void ZVCanvasLineTo(ZVValueRef p_point, ZVValueRef p_canvas)
{
    ZVGContextLineTo(Of(p_canvas).context, PointOf(p_point));
}

void ZVCanvasCurveThroughPoint(ZVValueRef p_control, ZVValueRef p_end, ZVValueRef p_canvas)
{
    ZVGContextQuadraticTo(Of(p_canvas).context, PointOf(p_control), PointOf(p_end));
}

void ZVCanvasCurveThroughPoints(ZVValueRef p_control1, ZVValueRef p_control2, ZVValueRef p_end, ZVValueRef p_canvas)
{
    ZVGContextCubicTo(Of(p_canvas).context, PointOf(p_control1), PointOf(p_control2), PointOf(p_end));
}

void ZVCanvasClosePath(ZVValueRef p_canvas)
{
    ZVGContextCloseSubpath(Of(p_canvas).context);
}

// Maps the source part of the image onto the destination rectangle. Image quality is passed along
// directly; other settings, such as opacity and blend mode, reach the context through
// ApplyChanges.
void ZVCanvasDrawRectOfImage(ZVValueRef p_source, ZVValueRef p_image, ZVValueRef p_destination, ZVValueRef p_canvas)
{
    ZVGImageRef t_image = ZVCanvasImageGetZVGImage(p_image);
    if (!ZVGImageIsValid(t_image))
    {
        ZVCanvasThrow(kZVCanvasErrorImageRepGetGeometry);
        return;
    }
    ZVGRectangle t_source, t_destination;
    ZVCanvasRectangleGetZVGRectangle(p_source, t_source);
    ZVCanvasRectangleGetZVGRectangle(p_destination, t_destination);
    ApplyChanges(p_canvas);
    ZVGContextDrawRectOfImage(Of(p_canvas).context, t_image, t_source, t_destination,
                              StateOf(p_canvas).image_quality);
}

void ZVCanvasDrawImage(ZVValueRef p_image, ZVValueRef p_destination, ZVValueRef p_canvas)
{
    ZVGSize t_size = ZVGImageGetSize(ZVCanvasImageGetZVGImage(p_image));
    ZVValueRef t_source = nullptr;
    // A source rectangle covering the full image size, so the whole image is fitted to the
    // destination.
    if (!ZVCanvasRectangleCreateWithZVGRectangle({0, 0, t_size.width, t_size.height}, t_source))
        return;
    ZVCanvasDrawRectOfImage(t_source, p_image, p_destination, p_canvas);
    ZVValueRelease(t_source);
}

void ZVCanvasFillText(ZVStringRef p_text, ZVValueRef p_point, ZVValueRef p_canvas)
{
    ZVGPoint t_point = PointOf(p_point);
    DrawText(p_text, t_point.x, t_point.y, p_canvas);
}

void ZVCanvasFillTextAligned(ZVStringRef p_text, int32_t p_alignment, ZVValueRef p_rect, ZVValueRef p_canvas)
{
    // Bits 0 and 1 hold the horizontal choice and bits 2 and 3 the vertical one, each shifted to
    // -1, 0 or 1 for start, centre and end. For 9, 9 & 3 is 1, giving 0 (centre), and 9 >> 2 is 2,
    // giving 1 (bottom).
    int32_t t_h = (p_alignment & 3) - 1, t_v = ((p_alignment >> 2) & 3) - 1;
    ZVGRectangle t_rect;
    ZVCanvasRectangleGetZVGRectangle(p_rect, t_rect);
    ZVGPlatformFontRequest t_request;
    ZVCanvasFontGetRequest(StateOf(p_canvas).font, t_request);
    const unichar_t *t_chars = ZVStringGetCharPtr(p_text);
    if (t_chars == nullptr)
    {
        ZVErrorThrowOutOfMemory();
        return;
    }
    // Rounded up to a whole unit before it is used to place the text.
    float t_width = std::ceil(ZVGPlatformTextMeasureForDrawing(t_request, t_chars, ZVStringGetLength(p_text)));
    // Borrowed from the font in the state, so it is not released here.
    ZVGPlatformFontRef t_face = ZVCanvasPayload<ZVCanvasFontPayload>(StateOf(p_canvas).font).font;
    ZVGPlatformFontMetrics t_metrics;
    ZVGPlatformFontGetMetrics(t_face, t_metrics);
    // In a rectangle at x 10 with width 100, text 40 wide starts at 10, 40 or 70 for left, centre
    // and right. Text wider than the rectangle sticks out on both sides when centred.
    float t_x = t_rect.x + (t_h < 0 ? 0 : t_h == 0 ? (t_rect.width - t_width) / 2 : t_rect.width - t_width);
    // Gives the baseline, not the top of the text. With y 0, height 40, ascent 12 and descent 4,
    // the results are 12 for top, 12 + (40 - 16) / 2 = 24 for centre and 36 for bottom.
    float t_y = t_v < 0    ? t_rect.y + t_metrics.ascent
                : t_v == 0 ? t_rect.y + t_metrics.ascent + (t_rect.height - (t_metrics.ascent + t_metrics.descent)) / 2
                           : t_rect.y + t_rect.height - t_metrics.descent;
    DrawText(p_text, t_x, t_y, p_canvas);
}

void ZVCanvasMeasureText(ZVStringRef p_text, ZVValueRef p_canvas, ZVValueRef &r_rect)
{
    ZVCanvasFontMeasureTextTypographicBoundsOnCanvas(p_text, p_canvas, r_rect);
}
