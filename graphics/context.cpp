// Drawing contexts: creation, the state stack, clipping, transforms, settings and the pending path.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "graphics/cairo_bridge.h"
#include "graphics/context_private.h"
#include "graphics/image_private.h"
#include "graphics/path_private.h"
#include "graphics/region_private.h"
#include "graphics/shared_libraries.h"

namespace
{
// A context becomes invalid when an operation on it fails and stays so: the later assignments that
// could make it true again are reached after this check has passed. Drawing calls on a null or
// invalid context therefore do nothing.
bool IsLive(ZVGContextRef p_context)
{
    return p_context != nullptr && p_context->valid;
}

// Follows the below links from the current layer down to the bottom one, which holds the surface
// the context was created on. The context must have at least one layer.
ZVGLayer *BaseLayer(ZVGContextRef p_context)
{
    ZVGLayer *t_layer = p_context->layer;
    while (t_layer->below != nullptr)
        t_layer = t_layer->below;
    return t_layer;
}

// States freed by restores, kept for the next saves: a drawing saves and restores around nearly every
// control it draws.
struct StatePool
{
    // Slots 0 to count - 1 hold pooled states. Their paint and dash pointers are stale, since
    // ReleaseState has already given those references up.
    ZVGContextState *free[32];
    uint32_t count = 0;
    ~StatePool()
    {
        while (count > 0)
            delete free[--count];
    }
};

// One pool per thread needs no locking. A state may be taken from one thread's pool and put back
// in another's, because each one is a plain heap object.
thread_local StatePool t_state_pool;

// Gives a member-by-member copy, from the pool when it has one and from the heap otherwise; null
// when memory runs out. The paints and dashes are copied as bare pointers, so the caller has to
// retain them, as ZVGContextStatePush does.
ZVGContextState *NewState(const ZVGContextState &p_from)
{
    if (t_state_pool.count == 0)
        return new (std::nothrow) ZVGContextState(p_from);
    // The assignment that follows overwrites every stale pointer left in the pooled state.
    ZVGContextState *t_state = t_state_pool.free[--t_state_pool.count];
    *t_state = p_from;
    return t_state;
}

// Gives up the state's references and then the state itself. It must already be unlinked from the
// context, since the next NewState on this thread may hand it out again.
void ReleaseState(ZVGContextState *p_state)
{
    ZVGPaintRelease(p_state->fill_paint);
    ZVGPaintRelease(p_state->stroke_paint);
    ZVGDashesRelease(p_state->dashes);
    // At 32 pooled states the pool is full and further ones are deleted, which bounds what a
    // deeply nested drawing leaves behind.
    if (t_state_pool.count < std::size(t_state_pool.free))
        t_state_pool.free[t_state_pool.count++] = p_state;
    else
        delete p_state;
}

float Clamp01(float p_value)
{
    // Written as a negated test so that NaN, for which every comparison is false, also gives 0.
    // Thus -0.5 and NaN give 0, 0.3 stays 0.3 and 7 gives 1.
    if (!(p_value > 0))
        return 0;
    return p_value >= 1 ? 1 : p_value;
}

// Takes over p_surface whatever the outcome: on success the base layer owns it, on failure it is
// destroyed here, so callers must not destroy it afterwards. r_context is written on success only.
bool CreateOnSurface(cairo_surface_t *p_surface, ZVGContextRef &r_context)
{
    // Cairo reports a failed creation through a surface in an error state, not a null pointer, and
    // such a surface may still be passed to destroy.
    if (g_cairo.cairo_surface_status(p_surface) != CAIRO_STATUS_SUCCESS)
    {
        g_cairo.cairo_surface_destroy(p_surface);
        return false;
    }
    ZVGContext *t_context = new (std::nothrow) ZVGContext();
    ZVGContextState *t_state = new (std::nothrow) ZVGContextState();
    ZVGLayer *t_layer = new (std::nothrow) ZVGLayer();
    // cairo_create takes its own reference to the surface, which is why the failure branch
    // destroys both the drawing context and the surface. It too answers an object in an error
    // state when it fails.
    cairo_t *t_cr = g_cairo.cairo_create(p_surface);
    if (t_context == nullptr || t_state == nullptr || t_layer == nullptr ||
        g_cairo.cairo_status(t_cr) != CAIRO_STATUS_SUCCESS)
    {
        // Any of the three may be null here, which delete accepts.
        delete t_context;
        delete t_state;
        delete t_layer;
        g_cairo.cairo_destroy(t_cr);
        g_cairo.cairo_surface_destroy(p_surface);
        return false;
    }
    *t_state = {};
    // Both parts start as identity, matching the matrix of a fresh cairo_t, so user space is the
    // surface's pixels until a transform is set.
    t_state->base_transform = t_state->user_transform = ZVGAffineTransformMakeIdentity();
    t_state->opacity = 1;
    t_state->blend_mode = kZVGBlendModeNormal;
    // The state holds a reference of its own even to the shared default paint, because
    // ReleaseState releases whatever paint it finds.
    t_state->fill_paint = ZVGPaintRetain(kZVGDefaultPaint);
    t_state->fill_opacity = 1;
    t_state->stroke_opacity = 1;
    t_layer->surface = p_surface;
    t_layer->cr = t_cr;
    ZVGLayerStartClipBox(t_layer);
    t_context->state = t_state;
    t_context->layer = t_layer;
    t_context->path = nullptr;
    t_context->valid = true;
    // This first reference belongs to the caller, who gives it up with ZVGContextRelease.
    t_context->references = 1;
    r_context = t_context;
    return true;
}

// Replaces the part of the transform set since the last save and hands cairo the whole matrix,
// base and user together. The base part is left alone, so a caller can't undo what was in force at
// the save.
void SetUserTransform(ZVGContextRef p_context, const ZVGAffineTransform &p_user)
{
    p_context->state->user_transform = p_user;
    cairo_matrix_t t_matrix =
        ZVGAffineTransformToCairoMatrix(ZVGAffineTransformConcat(p_context->state->base_transform, p_user));
    // The restore of a save held back would not undo the new matrix.
    ZVGLayerSyncSaves(p_context->layer);
    g_cairo.cairo_set_matrix(p_context->layer->cr, &t_matrix);
}

// Puts the new transform after the current user transform, in the same position the user transform
// has after the base. It makes the live check for the public calls that use it.
void ConcatUser(ZVGContextRef p_context, const ZVGAffineTransform &p_transform)
{
    if (IsLive(p_context))
        SetUserTransform(p_context, ZVGAffineTransformConcat(p_context->state->user_transform, p_transform));
}

// Adds a clip given as a path in user space: kept in the layer's pixels, then applied. The path given is
// the caller's own, taken over.
void AddOwnClip(ZVGContextRef p_context, ZVGPathRef p_path, bool p_replace, bool p_even_odd, bool p_user_space)
{
    ZVGLayer *t_layer = p_context->layer;
    ZVGPathRef t_device = p_path;
    // The path is changed in place, which is why it has to be the caller's own copy. Once in
    // pixels the clip no longer depends on the matrix, so later transforms leave it where it is.
    if (p_user_space)
        ZVGPathTransform(t_device, ZVGAffineTransformFromCairoMatrix(ZVGLayerGetMatrix(t_layer)));
    // The antialias setting is captured now; changing it later doesn't affect a clip already
    // added.
    ZVGClipEntry t_entry = {t_device, p_replace, p_context->state->antialias, p_even_odd};
    try
    {
        // From here the layer's list holds the path's reference. If the list can't grow, the path
        // is released and no clip is applied, so the list and the clips in force stay in step.
        t_layer->clips.push_back(t_entry);
    }
    catch (const std::bad_alloc &)
    {
        ZVGPathRelease(t_device);
        return;
    }
    ZVGLayerAddClip(t_layer, t_entry);
}

// Copies the path first, because AddOwnClip transforms and keeps what it is given. The caller's
// path is left unchanged and still belongs to the caller.
void AddClip(ZVGContextRef p_context, ZVGPathRef p_user_path, bool p_replace, bool p_even_odd, bool p_user_space)
{
    ZVGPathRef t_device;
    ZVGPathMutableCopy(p_user_path, t_device);
    if (t_device != nullptr)
        AddOwnClip(p_context, t_device, p_replace, p_even_odd, p_user_space);
}

// Builds a path of one rectangle and gives it straight to AddOwnClip, saving the copy AddClip
// would make. The rectangle is in user space, so under a rotation the clip is a rotated rectangle.
void AddRectClip(ZVGContextRef p_context, const ZVGRectangle &p_rect, bool p_replace)
{
    ZVGPathRef t_path;
    if (!ZVGPathCreateMutable(t_path))
        return;
    ZVGPathAddRectangle(t_path, p_rect);
    // The path's validity shows whether adding the rectangle worked; an invalid path is dropped
    // here and no clip is added.
    if (!ZVGPathIsValid(t_path))
    {
        ZVGPathRelease(t_path);
        return;
    }
    AddOwnClip(p_context, t_path, p_replace, false, true);
}

// Turns the region's boxes into one path that is already in the layer's pixels, so no transform is
// applied. An empty region still adds a clip, one whose path has no rectangles.
void AddRegionClip(ZVGContextRef p_context, ZVGRegionRef p_region, bool p_replace)
{
    ZVGPathRef t_path;
    if (!ZVGPathCreateMutable(t_path))
        return;
    int t_count = 0;
    const pixman_box32_t *t_boxes = g_pixman.pixman_region32_rectangles(&p_region->region, &t_count);
    // Boxes are stored as edges and rectangles as origin and size: a box from (10, 20) to (30, 50)
    // becomes {10, 20, 20, 30}.
    for (int i = 0; i < t_count; i++)
        ZVGPathAddRectangle(t_path, {float(t_boxes[i].x1), float(t_boxes[i].y1), float(t_boxes[i].x2 - t_boxes[i].x1),
                                     float(t_boxes[i].y2 - t_boxes[i].y1)});
    // AddOwnClip reads the antialias setting from the state, so it is switched off for the one
    // call and put back afterwards.
    bool t_antialias = p_context->state->antialias;
    // Whole pixels need no coverage.
    p_context->state->antialias = false;
    AddClip(p_context, t_path, p_replace, false, false);
    p_context->state->antialias = t_antialias;
    // AddClip made its own copy, so this path is still ours to release.
    ZVGPathRelease(t_path);
}

// Makes the pending path when none is; false (and the context invalid) when that fails.
bool PendingPath(ZVGContextRef p_context)
{
    if (!IsLive(p_context))
        return false;
    // Reuses the emptied path that ZVGContextDropPath set aside, so that a drawing made of many
    // small shapes doesn't allocate a path for each.
    if (p_context->path == nullptr && p_context->spare_path != nullptr)
    {
        p_context->path = p_context->spare_path;
        p_context->spare_path = nullptr;
        return true;
    }
    if (p_context->path == nullptr && !ZVGPathCreateMutable(p_context->path))
    {
        p_context->valid = false;
        return false;
    }
    return true;
}

// Carries a failure in the path over to the context. It must follow PendingPath, which ensures
// that there is a path to ask.
void AfterPathChange(ZVGContextRef p_context)
{
    p_context->valid = ZVGPathIsValid(p_context->path);
}

// Takes over one reference to p_paint, even when the context is null or invalid, in which case the
// reference is released. Null means no paint. The member pointer lets the fill and the stroke
// share this code.
void SetPaint(ZVGContextRef p_context, ZVGPaintRef ZVGContextState::*p_field, ZVGPaintRef p_paint)
{
    if (!IsLive(p_context))
    {
        ZVGPaintRelease(p_paint);
        return;
    }
    ZVGPaintRelease(p_context->state->*p_field);
    p_context->state->*p_field = p_paint;
}

// A paint made for the fill or the stroke: one that could not be made fails the context.
void SetMadePaint(ZVGContextRef p_context, ZVGPaintRef ZVGContextState::*p_field, bool p_made, ZVGPaintRef p_paint)
{
    // The context is marked here without a live check, so null has to be tested separately.
    if (!p_made)
    {
        if (p_context != nullptr)
            p_context->valid = false;
        return;
    }
    SetPaint(p_context, p_field, p_paint);
}

// A solid paint is a colour and nothing more: one already set to the colour is kept, and one the other
// field holds is shared, so that setting the same colour for the fill and the stroke makes one paint.
void SetSolidPaint(ZVGContextRef p_context, ZVGPaintRef ZVGContextState::*p_field,
                   ZVGPaintRef ZVGContextState::*p_other, float p_red, float p_green, float p_blue, float p_alpha)
{
    if (!IsLive(p_context))
        return;
    // Colours are compared in packed form, so two sets of float components that pack to the same
    // word count as the same colour.
    uint32_t t_color = ZVGPaintPackSolidColor(p_red, p_green, p_blue, p_alpha), t_held;
    ZVGContextState *s = p_context->state;
    // Either field may hold no paint, after ZVGContextSetFillNone for example, or a pattern or
    // gradient; neither may match a solid colour here.
    if (ZVGPaintGetSolidColor(s->*p_field, t_held) && t_held == t_color)
        return;
    if (ZVGPaintGetSolidColor(s->*p_other, t_held) && t_held == t_color)
    {
        SetPaint(p_context, p_field, ZVGPaintRetain(s->*p_other));
        return;
    }
    // Looks among recently made solid paints, so that a drawing alternating between a few colours
    // doesn't make a paint at each change.
    for (ZVGPaintRef t_kept : p_context->kept_solid_paints)
        if (ZVGPaintGetSolidColor(t_kept, t_held) && t_held == t_color)
        {
            SetPaint(p_context, p_field, ZVGPaintRetain(t_kept));
            return;
        }
    ZVGPaintRef t_paint = nullptr;
    bool t_made = ZVGPaintCreateWithSolidColor(p_red, p_green, p_blue, p_alpha, t_paint);
    if (t_made)
    {
        // The slots are filled in turn and the one made longest ago is replaced; finding a kept
        // paint doesn't renew its place. With 4 slots, for example, the fifth new colour would
        // take the first slot.
        ZVGPaintRef &t_slot = p_context->kept_solid_paints[p_context->next_kept_solid_paint];
        p_context->next_kept_solid_paint = (p_context->next_kept_solid_paint + 1) % ZVGContext::kKeptSolidPaints;
        ZVGPaintRelease(t_slot);
        // The slot gets a reference of its own, while the one from creation passes to the state
        // through SetMadePaint. Replacing the slot later thus leaves a paint in use alive.
        t_slot = ZVGPaintRetain(t_paint);
    }
    SetMadePaint(p_context, p_field, t_made, t_paint);
}

// Compares phase, count and each length exactly, with no tolerance. Lengths {4, 2} at phase 0 and
// at phase 1 are different patterns.
bool SameDashes(ZVGDashesRef p_dashes, float p_phase, const float *p_lengths, uint32_t p_count)
{
    // No pattern is an empty one from the start.
    if (p_dashes == nullptr)
        return p_count == 0 && p_phase == 0;
    return ZVGDashesGetPhase(p_dashes) == p_phase && ZVGDashesGetCount(p_dashes) == p_count &&
           std::equal(p_lengths, p_lengths + p_count, ZVGDashesGetLengths(p_dashes));
}

// Callers must have checked that the context is live. p_lengths may point into the dashes now set,
// as it does from ZVGContextSetStrokeDashPhase.
void SetDashes(ZVGContextRef p_context, float p_phase, const float *p_lengths, uint32_t p_count)
{
    // The same pattern again changes nothing.
    if (SameDashes(p_context->state->dashes, p_phase, p_lengths, p_count))
        return;
    ZVGDashesRef t_dashes;
    // The new pattern is made before the old one is released, because p_lengths may belong to the
    // old one. A failure leaves the old pattern set and makes the context invalid.
    if (!ZVGDashesCreate(p_phase, p_lengths, p_count, t_dashes))
    {
        p_context->valid = false;
        return;
    }
    ZVGDashesRelease(p_context->state->dashes);
    p_context->state->dashes = t_dashes;
}
} // namespace

// Ends the pending path, leaving none. A small path is emptied and kept as the spare for
// PendingPath; others are released.
void ZVGContextDropPath(ZVGContextRef p_context)
{
    ZVGPathRef t_path = p_context->path;
    p_context->path = nullptr;
    if (t_path == nullptr)
        return;
    // A path with another owner can't be emptied without changing it for that owner, and an
    // immutable one can't be built on again. The limit of 64 elements of capacity stops one large
    // path from holding its memory for the context's lifetime.
    if (t_path->references != 1 || !t_path->is_mutable || t_path->points.capacity() > 64 ||
        t_path->verbs.capacity() > 64 || p_context->spare_path != nullptr)
    {
        ZVGPathRelease(t_path);
        return;
    }
    // Clearing a vector keeps its capacity, which is what makes the spare worth having.
    t_path->verbs.clear();
    t_path->points.clear();
    t_path->valid = true;
    p_context->spare_path = t_path;
}

// Puts a copy of the current state on top of the stack. On failure nothing has changed, and
// ZVGContextSave then makes the context invalid.
bool ZVGContextStatePush(ZVGContextRef p_context)
{
    ZVGContextState *t_state = NewState(*p_context->state);
    if (t_state == nullptr)
        return false;
    // The whole matrix in force becomes the new base and the user part starts again from identity.
    // After translating by 10 and saving, ZVGContextResetTransform goes back to the translation by
    // 10, not to the surface's origin.
    t_state->base_transform = ZVGAffineTransformFromCairoMatrix(ZVGLayerGetMatrix(p_context->layer));
    t_state->user_transform = ZVGAffineTransformMakeIdentity();
    // The copy brought over bare pointers; each state on the stack needs its own references
    // because ReleaseState releases them for each.
    ZVGPaintRetain(t_state->fill_paint);
    ZVGPaintRetain(t_state->stroke_paint);
    ZVGDashesRetain(t_state->dashes);
    t_state->layer_start = false;
    t_state->previous = p_context->state;
    p_context->state = t_state;
    return true;
}

// Unlinks the top state before freeing it. Popping the first state leaves none, which is right
// only while the context is being destroyed; ZVGContextRestore guards against it.
void ZVGContextStatePop(ZVGContextRef p_context)
{
    ZVGContextState *t_state = p_context->state;
    p_context->state = t_state->previous;
    ReleaseState(t_state);
}

bool ZVGContextCreate(uint32_t p_width, uint32_t p_height, bool p_alpha, ZVGContextRef &r_context)
{
    // Cairo takes signed int sizes, so larger values would turn negative in the conversions below.
    // The library has to be open before anything is called through g_cairo. Sizes cairo itself
    // refuses are caught by CreateOnSurface.
    if (p_width > INT32_MAX || p_height > INT32_MAX || !ZVGSharedLibraryOpen(kZVGSharedLibraryCairo))
        return false;
    return CreateOnSurface(g_cairo.cairo_image_surface_create(p_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                              int(p_width), int(p_height)),
                           r_context);
}

// Draws straight into the caller's pixels without copying them, so they must stay in place until
// the context is gone. p_stride is in the raster's terms and is passed on unchanged.
bool ZVGContextCreateWithPixels(uint32_t p_width, uint32_t p_height, uint32_t p_stride, void *p_pixels, bool p_alpha,
                                ZVGContextRef &r_context)
{
    ZVGRaster t_raster = {p_alpha ? kZVGRasterFormatPremultipliedARGB : kZVGRasterFormatXRGB, p_width, p_height,
                          p_stride, p_pixels};
    return ZVGContextCreateWithRaster(t_raster, r_context);
}

bool ZVGContextCreateWithRaster(const ZVGRaster &p_raster, ZVGContextRef &r_context)
{
    cairo_surface_t *t_surface;
    if (!ZVGRasterToCairoSurface(p_raster, kZVGRasterModeNoCopy, t_surface))
        return false;
    // A context draws 32-bit pixels only.
    if (g_cairo.cairo_image_surface_get_format(t_surface) == CAIRO_FORMAT_A8)
    {
        // CreateOnSurface hasn't taken the surface over yet, so it is destroyed here.
        g_cairo.cairo_surface_destroy(t_surface);
        return false;
    }
    return CreateOnSurface(t_surface, r_context);
}

ZVGContextRef ZVGContextRetain(ZVGContextRef p_context)
{
    if (p_context != nullptr)
        p_context->references++;
    return p_context;
}

// Gives up one reference and, with the last, frees everything the context owns. Null is allowed.
void ZVGContextRelease(ZVGContextRef p_context)
{
    if (p_context == nullptr || --p_context->references != 0)
        return;
    // Saves left without a restore are cleared here, as are layers left open below, from the top
    // one down.
    while (p_context->state != nullptr)
        ZVGContextStatePop(p_context);
    while (p_context->layer != nullptr)
    {
        ZVGLayer *t_layer = p_context->layer;
        // The link is read before the layer holding it is destroyed.
        p_context->layer = t_layer->below;
        ZVGLayerDestroy(t_layer);
    }
    ZVGPathRelease(p_context->path);
    ZVGPathRelease(p_context->spare_path);
    for (ZVGPaintRef t_kept : p_context->kept_solid_paints)
        ZVGPaintRelease(t_kept);
    delete p_context;
}

bool ZVGContextIsValid(ZVGContextRef p_context)
{
    return IsLive(p_context);
}

// Answers the bottom layer's pixels, so drawing in a layer still open above it isn't included. An
// invalid context still gives its pixels; null gives null.
void *ZVGContextGetPixelData(ZVGContextRef p_context)
{
    if (p_context == nullptr)
        return nullptr;
    ZVGLayer *t_base = BaseLayer(p_context);
    // The caller may write anything through the pointer.
    t_base->opaque = false;
    cairo_surface_t *t_surface = t_base->surface;
    // Flushing finishes any drawing cairo has pending, which has to happen before its pixels are
    // accessed directly.
    g_cairo.cairo_surface_flush(t_surface);
    return g_cairo.cairo_image_surface_get_data(t_surface);
}

uint32_t ZVGContextGetWidth(ZVGContextRef p_context)
{
    return p_context == nullptr ? 0 : uint32_t(g_cairo.cairo_image_surface_get_width(BaseLayer(p_context)->surface));
}

uint32_t ZVGContextGetHeight(ZVGContextRef p_context)
{
    return p_context == nullptr ? 0 : uint32_t(g_cairo.cairo_image_surface_get_height(BaseLayer(p_context)->surface));
}

uint32_t ZVGContextGetStride(ZVGContextRef p_context)
{
    return p_context == nullptr ? 0 : uint32_t(g_cairo.cairo_image_surface_get_stride(BaseLayer(p_context)->surface));
}

// Asks about the current layer's format, which has no alpha channel when it is RGB24.
// ZVGContextIsKnownOpaque instead uses a flag on the contents and answers true for the base layer
// only.
bool ZVGContextIsLayerOpaque(ZVGContextRef p_context)
{
    return p_context != nullptr &&
           g_cairo.cairo_image_surface_get_format(p_context->layer->surface) == CAIRO_FORMAT_RGB24;
}

bool ZVGContextIsKnownOpaque(ZVGContextRef p_context)
{
    return IsLive(p_context) && p_context->layer->below == nullptr && p_context->layer->opaque;
}

// Makes the image from the current layer, unlike ZVGContextGetPixelData, which reads the bottom
// one.
bool ZVGContextCopyImage(ZVGContextRef p_context, ZVGImageRef &r_image)
{
    if (!IsLive(p_context))
        return false;
    g_cairo.cairo_surface_flush(p_context->layer->surface);
    return ZVGImageCreateWithCairoSurface(p_context->layer->surface, r_image);
}

// Saves twice over: the layer keeps its side and the state stack gets a copy of the settings. The
// two must stay paired with ZVGContextRestore.
void ZVGContextSave(ZVGContextRef p_context)
{
    if (!IsLive(p_context))
        return;
    ZVGLayerSave(p_context->layer);
    p_context->valid = ZVGContextStatePush(p_context);
}

void ZVGContextRestore(ZVGContextRef p_context)
{
    if (!IsLive(p_context))
        return;
    // The first state has no previous one, so a restore without a save makes the context invalid
    // and leaves that state in place.
    ZVGContextState *t_previous = p_context->state->previous;
    if (t_previous == nullptr)
    {
        p_context->valid = false;
        return;
    }
    // The state directly above one marked layer_start isn't popped here; in that case only the
    // layer's side is restored.
    if (!t_previous->layer_start)
        ZVGContextStatePop(p_context);
    ZVGLayerRestore(p_context->layer);
}

void ZVGContextSetFlatness(ZVGContextRef p_context, float p_flatness)
{
    if (IsLive(p_context))
        p_context->state->flatness = p_flatness;
}

// Applies to clips added from now on as well, since AddOwnClip records the setting with each clip.
void ZVGContextSetShouldAntialias(ZVGContextRef p_context, bool p_antialias)
{
    if (IsLive(p_context))
        p_context->state->antialias = p_antialias;
}

void ZVGContextSetOpacity(ZVGContextRef p_context, float p_opacity)
{
    if (IsLive(p_context))
        p_context->state->opacity = Clamp01(p_opacity);
}

void ZVGContextSetBlendMode(ZVGContextRef p_context, ZVGBlendMode p_mode)
{
    if (IsLive(p_context))
        p_context->state->blend_mode = p_mode;
}

void ZVGContextClipToRect(ZVGContextRef p_context, const ZVGRectangle &p_rect)
{
    if (IsLive(p_context))
        AddRectClip(p_context, p_rect, false);
}

// Marks the clip as replacing those before it, where ZVGContextClipToRect adds to them.
void ZVGContextSetClipToRect(ZVGContextRef p_context, const ZVGRectangle &p_rect)
{
    if (IsLive(p_context))
        AddRectClip(p_context, p_rect, true);
}

// The path is copied, so the caller may change or release it afterwards. The fill rule in the
// state isn't used: this clip is non-zero, while ZVGContextClip follows the state.
void ZVGContextClipToPath(ZVGContextRef p_context, ZVGPathRef p_path)
{
    if (IsLive(p_context) && ZVGPathIsValid(p_path))
        AddClip(p_context, p_path, false, false, true);
}

// Takes the region in user space. With an identity matrix it is already in pixels and is used
// directly; otherwise a transformed copy is made, used and destroyed.
void ZVGContextClipToRegion(ZVGContextRef p_context, ZVGRegionRef p_region)
{
    if (!IsLive(p_context) || p_region == nullptr)
        return;
    cairo_matrix_t t_matrix = ZVGLayerGetMatrix(p_context->layer);
    if (t_matrix.xx == 1 && t_matrix.yx == 0 && t_matrix.xy == 0 && t_matrix.yy == 1 && t_matrix.x0 == 0 &&
        t_matrix.y0 == 0)
    {
        AddRegionClip(p_context, p_region, false);
        return;
    }
    ZVGRegionRef t_copy;
    if (!ZVGRegionCopyWithTransform(p_region, ZVGAffineTransformFromCairoMatrix(t_matrix), t_copy))
        return;
    AddRegionClip(p_context, t_copy, false);
    ZVGRegionDestroy(t_copy);
}

// The region is already in the layer's pixels, so the current transform is ignored.
void ZVGContextClipToDeviceRegion(ZVGContextRef p_context, ZVGRegionRef p_region)
{
    if (IsLive(p_context) && p_region != nullptr)
        AddRegionClip(p_context, p_region, false);
}

void ZVGContextSetClipToDeviceRegion(ZVGContextRef p_context, ZVGRegionRef p_region)
{
    if (IsLive(p_context) && p_region != nullptr)
        AddRegionClip(p_context, p_region, true);
}

ZVGRectangle ZVGContextGetDeviceClipBounds(ZVGContextRef p_context)
{
    if (p_context == nullptr)
        return {0, 0, 0, 0};
    int32_t l, t, r, b;
    ZVGLayerGetDeviceClip(p_context->layer, l, t, r, b);
    // The layer answers edges, turned here into origin and size: l = 10 and r = 30 give x 10 and
    // width 20.
    return {float(l), float(t), float(r - l), float(b - t)};
}

// Maps the device bounds back to user space through the inverse matrix. With a scale of 2, device
// bounds of 100 by 50 at the origin come back as 50 by 25.
ZVGRectangle ZVGContextGetClipBounds(ZVGContextRef p_context)
{
    if (p_context == nullptr)
        return {0, 0, 0, 0};
    cairo_matrix_t t_matrix = ZVGLayerGetMatrix(p_context->layer);
    // A matrix that flattens the plane, such as a scale of 0, has no inverse, and the answer is
    // then an empty rectangle. The inversion is done in place on the local copy.
    if (g_cairo.cairo_matrix_invert(&t_matrix) != CAIRO_STATUS_SUCCESS)
        return {0, 0, 0, 0};
    return ZVGRectangleApplyAffineTransform(ZVGContextGetDeviceClipBounds(p_context),
                                            ZVGAffineTransformFromCairoMatrix(t_matrix));
}

// Replaces the transforms made since the last save, not those before it: translate by 10, save,
// then set a translation by 5, and the origin lands at 15.
void ZVGContextSetTransform(ZVGContextRef p_context, const ZVGAffineTransform &p_transform)
{
    if (IsLive(p_context))
        SetUserTransform(p_context, p_transform);
}

void ZVGContextConcatTransform(ZVGContextRef p_context, const ZVGAffineTransform &p_transform)
{
    ConcatUser(p_context, p_transform);
}

void ZVGContextRotate(ZVGContextRef p_context, float p_angle)
{
    ConcatUser(p_context, ZVGAffineTransformMakeRotation(p_angle));
}

void ZVGContextTranslate(ZVGContextRef p_context, float p_dx, float p_dy)
{
    ConcatUser(p_context, ZVGAffineTransformMakeTranslation(p_dx, p_dy));
}

void ZVGContextScale(ZVGContextRef p_context, float p_sx, float p_sy)
{
    ConcatUser(p_context, ZVGAffineTransformMakeScale(p_sx, p_sy));
}

void ZVGContextResetTransform(ZVGContextRef p_context)
{
    if (IsLive(p_context))
        SetUserTransform(p_context, ZVGAffineTransformMakeIdentity());
}

// The full matrix from user space to the layer's pixels, base part included, so it generally
// differs from the one last passed to ZVGContextSetTransform.
ZVGAffineTransform ZVGContextGetDeviceTransform(ZVGContextRef p_context)
{
    if (p_context == nullptr)
        return ZVGAffineTransformMakeIdentity();
    return ZVGAffineTransformFromCairoMatrix(ZVGLayerGetMatrix(p_context->layer));
}

void ZVGContextSetFillRule(ZVGContextRef p_context, ZVGFillRule p_rule)
{
    if (IsLive(p_context))
        p_context->state->fill_rule = p_rule;
}

void ZVGContextSetFillOpacity(ZVGContextRef p_context, float p_opacity)
{
    if (IsLive(p_context))
        p_context->state->fill_opacity = Clamp01(p_opacity);
}

void ZVGContextSetFillPaint(ZVGContextRef p_context, ZVGPaintRef p_paint)
{
    // The retain comes before SetPaint releases the old paint, so setting the paint already in
    // place can't free it. The caller keeps its own reference.
    SetPaint(p_context, &ZVGContextState::fill_paint, ZVGPaintRetain(p_paint));
}

void ZVGContextSetFillNone(ZVGContextRef p_context)
{
    SetPaint(p_context, &ZVGContextState::fill_paint, nullptr);
}

void ZVGContextSetFillRGBAColor(ZVGContextRef p_context, float p_red, float p_green, float p_blue, float p_alpha)
{
    // The stroke field is passed as the other one, so a fill in the stroke's colour shares its
    // paint.
    SetSolidPaint(p_context, &ZVGContextState::fill_paint, &ZVGContextState::stroke_paint, p_red, p_green, p_blue,
                  p_alpha);
}

void ZVGContextSetFillPattern(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGAffineTransform &p_transform,
                              ZVGImageFilter p_filter)
{
    ZVGPaintRef t_paint = nullptr;
    // The result is kept in a variable because the order in which arguments are evaluated isn't
    // fixed: with the creation written inside the next call, t_paint could be read before it was
    // set.
    bool t_made = ZVGPaintCreateWithPattern(p_image, p_transform, p_filter, t_paint);
    SetMadePaint(p_context, &ZVGContextState::fill_paint, t_made, t_paint);
}

void ZVGContextSetFillGradient(ZVGContextRef p_context, ZVGGradientFunction p_function, const float *p_offsets,
                               const uint32_t *p_colors, uint32_t p_count, bool p_mirror, bool p_wrap,
                               uint32_t p_repeats, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter)
{
    ZVGPaintRef t_paint = nullptr;
    bool t_made = ZVGPaintCreateWithGradient(p_function, p_offsets, p_colors, p_count, p_mirror, p_wrap, p_repeats,
                                             p_transform, p_filter, t_paint);
    // If the gradient couldn't be made, the fill paint stays as it was and the context becomes
    // invalid.
    SetMadePaint(p_context, &ZVGContextState::fill_paint, t_made, t_paint);
}

void ZVGContextSetFillStyle(ZVGContextRef p_context, int32_t p_style)
{
    if (IsLive(p_context))
        p_context->state->fill_style = p_style;
}

void ZVGContextSetStrokeOpacity(ZVGContextRef p_context, float p_opacity)
{
    if (IsLive(p_context))
        p_context->state->stroke_opacity = Clamp01(p_opacity);
}

void ZVGContextSetStrokePaint(ZVGContextRef p_context, ZVGPaintRef p_paint)
{
    SetPaint(p_context, &ZVGContextState::stroke_paint, ZVGPaintRetain(p_paint));
}

void ZVGContextSetStrokeNone(ZVGContextRef p_context)
{
    SetPaint(p_context, &ZVGContextState::stroke_paint, nullptr);
}

void ZVGContextSetStrokeRGBAColor(ZVGContextRef p_context, float p_red, float p_green, float p_blue, float p_alpha)
{
    SetSolidPaint(p_context, &ZVGContextState::stroke_paint, &ZVGContextState::fill_paint, p_red, p_green, p_blue,
                  p_alpha);
}

void ZVGContextSetStrokePattern(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGAffineTransform &p_transform,
                                ZVGImageFilter p_filter)
{
    ZVGPaintRef t_paint = nullptr;
    bool t_made = ZVGPaintCreateWithPattern(p_image, p_transform, p_filter, t_paint);
    SetMadePaint(p_context, &ZVGContextState::stroke_paint, t_made, t_paint);
}

void ZVGContextSetStrokeGradient(ZVGContextRef p_context, ZVGGradientFunction p_function, const float *p_offsets,
                                 const uint32_t *p_colors, uint32_t p_count, bool p_mirror, bool p_wrap,
                                 uint32_t p_repeats, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter)
{
    ZVGPaintRef t_paint = nullptr;
    bool t_made = ZVGPaintCreateWithGradient(p_function, p_offsets, p_colors, p_count, p_mirror, p_wrap, p_repeats,
                                             p_transform, p_filter, t_paint);
    SetMadePaint(p_context, &ZVGContextState::stroke_paint, t_made, t_paint);
}

void ZVGContextSetStrokeStyle(ZVGContextRef p_context, int32_t p_style)
{
    if (IsLive(p_context))
        p_context->state->stroke_style = p_style;
}

// The value is stored as given, with no clamping such as the opacities get; the same goes for the
// miter limit.
void ZVGContextSetStrokeWidth(ZVGContextRef p_context, float p_width)
{
    if (IsLive(p_context))
        p_context->state->stroke_width = p_width;
}

void ZVGContextSetStrokeMiterLimit(ZVGContextRef p_context, float p_limit)
{
    if (IsLive(p_context))
        p_context->state->miter_limit = p_limit;
}

void ZVGContextSetStrokeJoinStyle(ZVGContextRef p_context, ZVGJoinStyle p_style)
{
    if (IsLive(p_context))
        p_context->state->join_style = p_style;
}

void ZVGContextSetStrokeCapStyle(ZVGContextRef p_context, ZVGCapStyle p_style)
{
    if (IsLive(p_context))
        p_context->state->cap_style = p_style;
}

void ZVGContextSetStrokeDashes(ZVGContextRef p_context, float p_phase, const float *p_lengths, uint32_t p_count)
{
    if (IsLive(p_context))
        SetDashes(p_context, p_phase, p_lengths, p_count);
}

void ZVGContextSetStrokeDashPhase(ZVGContextRef p_context, float p_phase)
{
    if (!IsLive(p_context))
        return;
    ZVGDashesRef t_dashes = p_context->state->dashes;
    // Keeps the lengths and changes the phase alone. With no pattern set, a phase other than 0
    // makes a pattern with no lengths that holds the phase for a later
    // ZVGContextSetStrokeDashArray.
    SetDashes(p_context, p_phase, t_dashes != nullptr ? ZVGDashesGetLengths(t_dashes) : nullptr,
              t_dashes != nullptr ? ZVGDashesGetCount(t_dashes) : 0);
}

void ZVGContextSetStrokeDashArray(ZVGContextRef p_context, const float *p_lengths, uint32_t p_count)
{
    if (!IsLive(p_context))
        return;
    ZVGDashesRef t_dashes = p_context->state->dashes;
    // Keeps the phase and replaces the lengths; with no pattern set the phase is 0.
    SetDashes(p_context, t_dashes != nullptr ? ZVGDashesGetPhase(t_dashes) : 0, p_lengths, p_count);
}

// Wraps one change to the pending path: makes sure there is one, runs the call, then passes its
// validity to the context. The call is substituted as text, so p_context->path in it is read after
// PendingPath has set it. It expands to several statements with a bare return, so it belongs on
// its own in a void function that has a p_context.
#define ZVG_PENDING_PATH_OPERATION(p_call)                                                                             \
    if (!PendingPath(p_context))                                                                                       \
        return;                                                                                                        \
    p_call;                                                                                                            \
    AfterPathChange(p_context);

void ZVGContextAddRectangle(ZVGContextRef p_context, const ZVGRectangle &p_rect)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathAddRectangle(p_context->path, p_rect));
}

void ZVGContextAddRoundedRectangle(ZVGContextRef p_context, const ZVGRectangle &p_rect, float p_x_radius,
                                   float p_y_radius)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathAddRoundedRectangle(p_context->path, p_rect, {p_x_radius, p_y_radius}));
}

void ZVGContextAddEllipse(ZVGContextRef p_context, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathAddEllipse(p_context->path, p_center, p_radii, p_rotation));
}

void ZVGContextAddArc(ZVGContextRef p_context, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                      float p_start_angle, float p_end_angle)
{
    ZVG_PENDING_PATH_OPERATION(
        ZVGPathAddArc(p_context->path, p_center, p_radii, p_rotation, p_start_angle, p_end_angle));
}

void ZVGContextAddSector(ZVGContextRef p_context, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                         float p_start_angle, float p_end_angle)
{
    ZVG_PENDING_PATH_OPERATION(
        ZVGPathAddSector(p_context->path, p_center, p_radii, p_rotation, p_start_angle, p_end_angle));
}

void ZVGContextAddSegment(ZVGContextRef p_context, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                          float p_start_angle, float p_end_angle)
{
    ZVG_PENDING_PATH_OPERATION(
        ZVGPathAddSegment(p_context->path, p_center, p_radii, p_rotation, p_start_angle, p_end_angle));
}

void ZVGContextAddLine(ZVGContextRef p_context, const ZVGPoint &p_from, const ZVGPoint &p_to)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathAddLine(p_context->path, p_from, p_to));
}

void ZVGContextAddPolygon(ZVGContextRef p_context, const ZVGPoint *p_points, uint32_t p_count)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathAddPolygon(p_context->path, p_points, p_count));
}

void ZVGContextAddPolyline(ZVGContextRef p_context, const ZVGPoint *p_points, uint32_t p_count)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathAddPolyline(p_context->path, p_points, p_count));
}

void ZVGContextAddPath(ZVGContextRef p_context, ZVGPathRef p_path)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathAddPath(p_context->path, p_path));
}

void ZVGContextAddDot(ZVGContextRef p_context, const ZVGPoint &p_point)
{
    // A dot is a square a quarter of a unit wide with the point as its corner, not its centre:
    // (10, 20) covers 10 to 10.25 across and 20 to 20.25 down.
    ZVG_PENDING_PATH_OPERATION(ZVGPathAddRectangle(p_context->path, {p_point.x, p_point.y, 0.25f, 0.25f}));
}

void ZVGContextMoveTo(ZVGContextRef p_context, const ZVGPoint &p_point)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathMoveTo(p_context->path, p_point));
}

void ZVGContextLineTo(ZVGContextRef p_context, const ZVGPoint &p_point)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathLineTo(p_context->path, p_point));
}

void ZVGContextQuadraticTo(ZVGContextRef p_context, const ZVGPoint &p_control, const ZVGPoint &p_end)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathQuadraticTo(p_context->path, p_control, p_end));
}

void ZVGContextCubicTo(ZVGContextRef p_context, const ZVGPoint &p_control1, const ZVGPoint &p_control2,
                       const ZVGPoint &p_end)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathCubicTo(p_context->path, p_control1, p_control2, p_end));
}

void ZVGContextArcTo(ZVGContextRef p_context, const ZVGSize &p_radii, float p_rotation, bool p_large_arc, bool p_sweep,
                     const ZVGPoint &p_end)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathArcTo(p_context->path, p_radii, p_rotation, p_large_arc, p_sweep, p_end));
}

void ZVGContextCloseSubpath(ZVGContextRef p_context)
{
    ZVG_PENDING_PATH_OPERATION(ZVGPathCloseSubpath(p_context->path));
}

// Starts an empty pending path. One already pending is an error and makes the context invalid. The
// call is optional before the Add functions, which start a path themselves.
void ZVGContextBeginPath(ZVGContextRef p_context)
{
    if (!IsLive(p_context))
        return;
    if (p_context->path != nullptr)
    {
        p_context->valid = false;
        return;
    }
    PendingPath(p_context);
}

void ZVGContextCopyPath(ZVGContextRef p_context, ZVGPathRef &r_path)
{
    // Cleared first, so the caller gets null on every failure.
    r_path = nullptr;
    if (!IsLive(p_context))
        return;
    if (p_context->path == nullptr)
    {
        p_context->valid = false;
        return;
    }
    // The pending path stays pending. Should the copy share the same object, ZVGContextDropPath
    // sees the extra reference and releases the path instead of emptying it.
    ZVGPathCopy(p_context->path, r_path);
    p_context->valid = r_path != nullptr;
}

// Uses up the pending path as a clip. With none pending it does nothing and the context stays
// valid, unlike ZVGContextCopyPath.
void ZVGContextClip(ZVGContextRef p_context)
{
    if (!IsLive(p_context) || p_context->path == nullptr)
        return;
    // AddClip works on a copy, so the pending path is untouched and can be emptied for reuse by
    // the next call. Any fill rule other than non-zero is taken as even-odd.
    AddClip(p_context, p_context->path, false, p_context->state->fill_rule != kZVGFillRuleNonZero, true);
    ZVGContextDropPath(p_context);
}
