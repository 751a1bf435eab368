// The context record, its states and layers. Private to graphics/.
#pragma once

#include <cairo.h>

#include <vector>

#include "graphics/context.h"

struct ZVGContextState
{
    ZVGAffineTransform base_transform, user_transform;
    float opacity;
    ZVGBlendMode blend_mode;
    float flatness;
    bool antialias;
    ZVGPaintRef fill_paint;
    float fill_opacity;
    ZVGFillRule fill_rule;
    int32_t fill_style;
    ZVGPaintRef stroke_paint;
    float stroke_opacity, stroke_width;
    ZVGJoinStyle join_style;
    ZVGCapStyle cap_style;
    float miter_limit;
    ZVGDashesRef dashes;
    int32_t stroke_style;
    bool layer_start;
    ZVGContextState *previous;
};

// One clip as the layer's renderer received it: a path in the layer's pixels. The renderer cannot report
// its clip, so the layer keeps the list to replay it onto the layers begun over it.
struct ZVGClipEntry
{
    ZVGPathRef device_path;
    bool replace;
    bool antialias;
    bool even_odd;
};

enum
{
    kZVGLayerFlagEffects = 1,
};

struct ZVGLayer
{
    cairo_surface_t *surface;
    cairo_t *cr;
    uint32_t nesting;
    int32_t origin_x, origin_y;
    uint32_t flags;
    ZVGLayerEffects effects;
    ZVGLayer *below;
    std::vector<ZVGClipEntry> clips;
    // The clip count at each save, restored with it.
    std::vector<size_t> saves;
    // While every clip so far is a rectangle on whole device pixels (or there is none), the pixels they leave
    // {left, top, right, bottom}, so that drawing need not ask the renderer; with each save, what it was.
    struct ClipBox
    {
        bool known;
        int32_t left, top, right, bottom;
    };
    ClipBox clip_box{false, 0, 0, 0, 0};
    std::vector<ClipBox> saved_clip_boxes;
    // How many of the clips the renderer has been given. A rectangle clip is held back while the clip stays
    // known, since drawing straight into the pixels needs only the box; the renderer gets it before it draws
    // (a restore drops what was held back since, as it would drop the clip).
    size_t applied_clips = 0;
    // How many of the saves the renderer has been given, the first ones always: a save is held back until
    // the renderer's state is about to change (a clip given to it after the save, a new matrix), and then
    // given in its place among the clips. A restore of a save held back has nothing to undo in the
    // renderer.
    size_t applied_saves = 0;
    // Whether every pixel is known to be opaque: set by an opaque fill of the whole bitmap, kept by
    // source-over (which cannot lower an opaque pixel's alpha), dropped by any other operator and when the
    // pixels are handed out.
    bool opaque = false;
};

// Notes that the layer is drawn under the operator: any but source-over may leave pixels translucent.
inline void ZVGLayerNoteOperator(ZVGLayer *p_layer, cairo_operator_t p_operator)
{
    if (p_operator != CAIRO_OPERATOR_OVER)
        p_layer->opaque = false;
}

// Adds a clip entry already in the layer's list: held back from the renderer while the clip stays a known
// rectangle, else given to it with every clip held back before it.
void ZVGLayerAddClip(ZVGLayer *p_layer, const ZVGClipEntry &p_entry);
// Gives the renderer the clips and saves held back; called before anything draws through it.
void ZVGLayerSyncClips(ZVGLayer *p_layer);
// Gives the renderer the saves held back (with the clips before them); called before the renderer's
// matrix changes.
void ZVGLayerSyncSaves(ZVGLayer *p_layer);

// Starts a layer's known clip as its whole bitmap (a layer made without it asks the renderer).
void ZVGLayerStartClipBox(ZVGLayer *p_layer);

struct ZVGContext
{
    ZVGContextState *state;
    ZVGLayer *layer;
    ZVGPathRef path;
    bool valid;
    uint32_t references;
    // The last pending path drawn, emptied, kept for the next: most drawings build one short path per
    // shape.
    ZVGPathRef spare_path = nullptr;
    // The solid paints made last, each held once more here: a drawing turns back to a few colours again and
    // again (a control's face, its bevel's two sides, its text), and a solid paint never changes.
    static constexpr uint32_t kKeptSolidPaints = 4;
    ZVGPaintRef kept_solid_paints[kKeptSolidPaints] = {};
    uint32_t next_kept_solid_paint = 0;
};

// Whether masks may land eight pixels a step where the processor has the wide instructions (they may, at
// start); not, they land four at a time as on a processor without them, so both ways can be checked here.
void ZVGContextAllowWideMaskLanding(bool p_allow);
// Whether masks land eight pixels a step now: the processor runs the wide instructions and they are allowed.
bool ZVGContextLandsMasksWide();

// Ends the pending path: kept empty as the spare when nothing else holds it and it is short.
void ZVGContextDropPath(ZVGContextRef p_context);

// Shared between the context's sources.
bool ZVGContextStatePush(ZVGContextRef p_context);
void ZVGContextStatePop(ZVGContextRef p_context);
bool ZVGLayerCreate(int32_t p_width, int32_t p_height, ZVGLayer *&r_layer);
void ZVGLayerDestroy(ZVGLayer *p_layer);
void ZVGLayerSave(ZVGLayer *p_layer);
void ZVGLayerRestore(ZVGLayer *p_layer);
// Applies a clip entry (its path in the layer's pixels, moved by the offset) to the layer's renderer.
void ZVGLayerApplyClip(ZVGLayer *p_layer, const ZVGClipEntry &p_entry, float p_dx, float p_dy, bool p_antialias);
// The device pixels the current clip leaves, within the layer.
void ZVGLayerGetDeviceClip(ZVGLayer *p_layer, int32_t &r_left, int32_t &r_top, int32_t &r_right, int32_t &r_bottom);
cairo_matrix_t ZVGLayerGetMatrix(ZVGLayer *p_layer);
// Draws an 8-bit mask at device position (left, top) of the layer in a solid colour (alpha forced to 255)
// under the blend mode.
void ZVGLayerDrawMask(ZVGLayer *p_layer, cairo_surface_t *p_mask, int32_t p_left, int32_t p_top, uint32_t p_color,
                      ZVGBlendMode p_mode);
// Device pixels {left, top, right, bottom} that a drawing touched; empty while left >= right.
struct ZVGDeviceBounds
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    void Add(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom);
};

// The effect compositor of a layer that ends, drawing onto the layer below. Gives the device pixels it drew
// into: the layer's bitmap and every effect mask.
void ZVGLayerCompositeEffects(ZVGLayer *p_layer, ZVGLayer *p_below, ZVGDeviceBounds &r_drawn);
