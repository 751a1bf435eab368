// Layers: the renderer context over each layer's bitmap, its own clip list, and layer begin and end.
#include <algorithm>
#include <cmath>
#include <new>

#include "graphics/cairo_bridge.h"
#include "graphics/context_private.h"
#include "graphics/exact_rounding.h"
#include "graphics/effect_blur.h"
#include "graphics/path_private.h"
#include "graphics/shared_libraries.h"

// Manages a stack of bitmap layers, each with its own cairo context, clip list and saves. Saves
// and clips are recorded first and reach cairo late, through the sync functions, in their original
// order; a whole-pixel clip box answers most questions about the clip without asking cairo.
// Beginning a layer either counts a skipped level or creates a bitmap just large enough for what
// can show, then pushes a fresh state. Ending it unwinds to the marked state, composites the
// bitmap onto the layer below and destroys it, so begins and ends must pair up.
bool ZVGLayerCreate(int32_t p_width, int32_t p_height, ZVGLayer *&r_layer)
{
    cairo_surface_t *t_surface = g_cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p_width, p_height);
    if (g_cairo.cairo_surface_status(t_surface) != CAIRO_STATUS_SUCCESS)
    {
        g_cairo.cairo_surface_destroy(t_surface);
        return false;
    }
    cairo_t *t_cr = g_cairo.cairo_create(t_surface);
    ZVGLayer *t_layer = new (std::nothrow) ZVGLayer();
    // cairo_create reports failure through the context's status, not null, so both allocations are
    // tested together and undone together; deleting a null layer does nothing.
    if (t_layer == nullptr || g_cairo.cairo_status(t_cr) != CAIRO_STATUS_SUCCESS)
    {
        delete t_layer;
        g_cairo.cairo_destroy(t_cr);
        g_cairo.cairo_surface_destroy(t_surface);
        return false;
    }
    t_layer->surface = t_surface;
    t_layer->cr = t_cr;
    ZVGLayerStartClipBox(t_layer);
    r_layer = t_layer;
    return true;
}

// With no clip in force the drawable area is the whole bitmap, known exactly.
void ZVGLayerStartClipBox(ZVGLayer *p_layer)
{
    p_layer->clip_box = {true, 0, 0, g_cairo.cairo_image_surface_get_width(p_layer->surface),
                         g_cairo.cairo_image_surface_get_height(p_layer->surface)};
}

// Releases the paths its clip list holds along with the cairo objects. It does not unlink the
// layer, so the context must already point elsewhere.
void ZVGLayerDestroy(ZVGLayer *p_layer)
{
    for (ZVGClipEntry &t_entry : p_layer->clips)
        ZVGPathRelease(t_entry.device_path);
    g_cairo.cairo_destroy(p_layer->cr);
    g_cairo.cairo_surface_destroy(p_layer->surface);
    delete p_layer;
}

void ZVGLayerSave(ZVGLayer *p_layer)
{
    // Held back: the renderer is given it only when its state is about to change.
    p_layer->saves.push_back(p_layer->clips.size());
    try
    {
        p_layer->saved_clip_boxes.push_back(p_layer->clip_box);
    }
    catch (const std::bad_alloc &)
    {
        // Without the saved box the restore cannot tell the clip: from now on the renderer is asked.
        p_layer->saved_clip_boxes.clear();
        p_layer->clip_box.known = false;
    }
}

void ZVGLayerRestore(ZVGLayer *p_layer)
{
    // A layer with nothing saved ignores the restore.
    if (p_layer->saves.empty())
        return;
    // Equal counts mean cairo has been given the newest save and must undo it. Otherwise that save
    // was still held back, and so were the clips recorded after it, so dropping them from the
    // lists is enough: with two saves and one applied, the inner restore never touches cairo.
    if (p_layer->applied_saves == p_layer->saves.size())
    {
        g_cairo.cairo_restore(p_layer->cr);
        p_layer->applied_saves--;
    }
    size_t t_count = p_layer->saves.back();
    p_layer->saves.pop_back();
    for (size_t i = t_count; i < p_layer->clips.size(); i++)
        ZVGPathRelease(p_layer->clips[i].device_path);
    p_layer->clips.resize(t_count);
    // Cairo can hold no more clips than remain in the list. If 3 were applied and the save was
    // made at 1, the count returns to 1, and the next clip added is sent rather than skipped.
    p_layer->applied_clips = std::min(p_layer->applied_clips, t_count);
    // Boxes are missing only where saving one failed; the clip after this restore must then be
    // asked of cairo.
    if (p_layer->saved_clip_boxes.empty())
        p_layer->clip_box.known = false;
    else
    {
        p_layer->clip_box = p_layer->saved_clip_boxes.back();
        p_layer->saved_clip_boxes.pop_back();
    }
}

namespace
{
// The device pixels of a path that is one rectangle on whole pixels, moved by the offset; false for any
// other path.
bool PixelRectangleOf(ZVGPathRef p_path, float p_dx, float p_dy, int32_t (&r_box)[4])
{
    // Accepts exactly a move and three lines, with an optional close; clipping closes the outline
    // anyway.
    if (p_path == nullptr || p_path->points.size() != 4 || p_path->verbs.size() < 4 || p_path->verbs.size() > 5 ||
        p_path->verbs[0] != kZVGPathInstructionMoveTo)
        return false;
    for (size_t i = 1; i < 4; i++)
        if (p_path->verbs[i] != kZVGPathInstructionLineTo)
            return false;
    if (p_path->verbs.size() == 5 && p_path->verbs[4] != kZVGPathInstructionCloseSubpath)
        return false;
    double x[4], y[4];
    for (size_t i = 0; i < 4; i++)
    {
        x[i] = double(p_path->points[i].x) + p_dx;
        y[i] = double(p_path->points[i].y) + p_dy;
        // NaN fails the floor comparison because it equals nothing. The 1e7 bound rejects
        // infinities and keeps the int32_t casts below in range.
        if (x[i] != ZVGFloor(x[i]) || y[i] != ZVGFloor(y[i]) || std::fabs(x[i]) > 1e7 || std::fabs(y[i]) > 1e7)
            return false;
    }
    // Axis-aligned: the corners alternate between changing x and changing y.
    bool t_horizontal_first = y[0] == y[1];
    // Checks all four edges, including the one from the last corner to the first. For (0,0),
    // (10,0), (10,5), (0,5), edges 0 and 2 must keep y and edges 1 and 3 must keep x.
    for (size_t i = 0; i < 4; i++)
    {
        size_t j = (i + 1) % 4;
        bool t_horizontal = (i % 2 == 0) == t_horizontal_first;
        if (t_horizontal ? y[i] != y[j] : x[i] != x[j])
            return false;
    }
    // The outline may start at any corner and run either way, so the sides come from minima and
    // maxima.
    r_box[0] = int32_t(std::min({x[0], x[1], x[2], x[3]}));
    r_box[1] = int32_t(std::min({y[0], y[1], y[2], y[3]}));
    r_box[2] = int32_t(std::max({x[0], x[1], x[2], x[3]}));
    r_box[3] = int32_t(std::max({y[0], y[1], y[2], y[3]}));
    return true;
}
} // namespace

cairo_matrix_t ZVGLayerGetMatrix(ZVGLayer *p_layer)
{
    cairo_matrix_t t_matrix;
    g_cairo.cairo_get_matrix(p_layer->cr, &t_matrix);
    return t_matrix;
}

namespace
{
// The clip as the renderer takes it.
void ApplyToRenderer(ZVGLayer *p_layer, const ZVGClipEntry &p_entry, float p_dx, float p_dy, bool p_antialias)
{
    cairo_t *t_cr = p_layer->cr;
    cairo_matrix_t t_matrix;
    g_cairo.cairo_get_matrix(t_cr, &t_matrix);
    // Clip paths are stored in device pixels, so the drawing matrix must be out of the way while
    // the path is laid down; only the offset applies. The matrix is put back at the end, or later
    // drawing would lose its transform.
    g_cairo.cairo_identity_matrix(t_cr);
    g_cairo.cairo_translate(t_cr, p_dx, p_dy);
    // Cairo can only shrink a clip by intersection, so a replacing clip must first clear the old
    // one.
    if (p_entry.replace)
        g_cairo.cairo_reset_clip(t_cr);
    g_cairo.cairo_new_path(t_cr);
    ZVGPathToCairo(p_entry.device_path, t_cr);
    g_cairo.cairo_set_fill_rule(t_cr, p_entry.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Remembered because the setting also governs drawing, not just this clip.
    cairo_antialias_t t_antialias = g_cairo.cairo_get_antialias(t_cr);
    g_cairo.cairo_set_antialias(t_cr, p_antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    g_cairo.cairo_clip(t_cr);
    g_cairo.cairo_set_antialias(t_cr, t_antialias);
    g_cairo.cairo_set_matrix(t_cr, &t_matrix);
}

// Keeps the box exact for as long as the clips are whole-pixel rectangles. Such edges have no
// partial coverage, so antialiasing makes no difference to them. Any other path makes the box
// unknown until a replacing clip or a restore brings back a known one.
void UpdateClipBox(ZVGLayer *p_layer, const ZVGClipEntry &p_entry, float p_dx, float p_dy)
{
    ZVGLayer::ClipBox &B = p_layer->clip_box;
    if (p_entry.replace)
        ZVGLayerStartClipBox(p_layer);
    int32_t t_box[4];
    if (!B.known || !PixelRectangleOf(p_entry.device_path, p_dx, p_dy, t_box))
        B.known = false;
    else
    {
        // Clips intersect: a box spanning 0 to 100 cut by a rectangle spanning 20 to 150 leaves 20
        // to 100.
        B.left = std::max(B.left, t_box[0]);
        B.top = std::max(B.top, t_box[1]);
        B.right = std::min(B.right, t_box[2]);
        B.bottom = std::min(B.bottom, t_box[3]);
        // Nothing left: the renderer's extents of an empty clip are all zero.
        if (B.left >= B.right || B.top >= B.bottom)
            B = {true, 0, 0, 0, 0};
    }
}
} // namespace

// Goes to cairo at once, bypassing the held-back list. Neither clips nor applied_clips changes
// here; a caller that wants the clip recorded must update both, as ZVGContextBegin does.
void ZVGLayerApplyClip(ZVGLayer *p_layer, const ZVGClipEntry &p_entry, float p_dx, float p_dy, bool p_antialias)
{
    ApplyToRenderer(p_layer, p_entry, p_dx, p_dy, p_antialias);
    UpdateClipBox(p_layer, p_entry, p_dx, p_dy);
}

// Expects the entry to be in the layer's list already, since it only updates the box. While the
// box stays known cairo need not hear of the clip; once it is unknown, the whole list is sent.
void ZVGLayerAddClip(ZVGLayer *p_layer, const ZVGClipEntry &p_entry)
{
    UpdateClipBox(p_layer, p_entry, 0, 0);
    if (!p_layer->clip_box.known)
        ZVGLayerSyncClips(p_layer);
}

namespace
{
// Gives the renderer the clips before the given count.
void ApplyClipsUpTo(ZVGLayer *p_layer, size_t p_count)
{
    for (size_t i = p_layer->applied_clips; i < p_count; i++)
        ApplyToRenderer(p_layer, p_layer->clips[i], 0, 0, p_layer->clips[i].antialias);
    // The maximum keeps the count from falling when a save was recorded before clips that are
    // already applied.
    p_layer->applied_clips = std::max(p_layer->applied_clips, p_count);
}
} // namespace

void ZVGLayerSyncSaves(ZVGLayer *p_layer)
{
    // Each save in turn, after the clips made before it.
    for (; p_layer->applied_saves < p_layer->saves.size(); p_layer->applied_saves++)
    {
        // A save stores how many clips preceded it. For clip A, save, clip B the stored count is
        // 1, so cairo gets A, then the save, then B, and a restore removes only B.
        ApplyClipsUpTo(p_layer, p_layer->saves[p_layer->applied_saves]);
        g_cairo.cairo_save(p_layer->cr);
    }
}

// Must run before anything is drawn through cairo with the recorded clip. Saves go first, because
// clips newer than the last save have to land inside it.
void ZVGLayerSyncClips(ZVGLayer *p_layer)
{
    ZVGLayerSyncSaves(p_layer);
    ApplyClipsUpTo(p_layer, p_layer->clips.size());
}

void ZVGLayerGetDeviceClip(ZVGLayer *p_layer, int32_t &r_left, int32_t &r_top, int32_t &r_right, int32_t &r_bottom)
{
    if (p_layer->clip_box.known)
    {
        r_left = p_layer->clip_box.left, r_top = p_layer->clip_box.top;
        r_right = p_layer->clip_box.right, r_bottom = p_layer->clip_box.bottom;
        return;
    }
    ZVGLayerSyncClips(p_layer);
    cairo_t *t_cr = p_layer->cr;
    cairo_matrix_t t_matrix;
    g_cairo.cairo_get_matrix(t_cr, &t_matrix);
    // Extents are reported in user space, so the identity matrix is needed to get device pixels.
    g_cairo.cairo_identity_matrix(t_cr);
    double x1, y1, x2, y2;
    g_cairo.cairo_clip_extents(t_cr, &x1, &y1, &x2, &y2);
    g_cairo.cairo_set_matrix(t_cr, &t_matrix);
    int32_t t_width = g_cairo.cairo_image_surface_get_width(p_layer->surface);
    int32_t t_height = g_cairo.cairo_image_surface_get_height(p_layer->surface);
    // Rounds outward so partly covered pixels count: 10.3 to 20.6 becomes 10 to 21. Using r_left
    // and r_top as lower bounds keeps the width and height from going negative.
    r_left = std::clamp(int32_t(std::floor(x1)), 0, t_width);
    r_top = std::clamp(int32_t(std::floor(y1)), 0, t_height);
    r_right = std::clamp(int32_t(std::ceil(x2)), r_left, t_width);
    r_bottom = std::clamp(int32_t(std::ceil(y2)), r_top, t_height);
}

namespace
{
bool IsLive(ZVGContextRef p_context)
{
    return p_context != nullptr && p_context->valid;
}

// Uses 64 bits so that shifting and growing device rectangles cannot wrap at the 32-bit limits
// before the final range check.
struct IntRect
{
    int64_t left, top, right, bottom;
};

// The smallest rectangle around both, which can include pixels that are in neither.
IntRect Union(const IntRect &a, const IntRect &b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Disjoint inputs give a rectangle whose left is beyond its right; nothing normalises it, so
// callers must test before using it as a size.
IntRect Intersect(const IntRect &a, const IntRect &b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

IntRect Offset(const IntRect &a, int64_t dx, int64_t dy)
{
    return {a.left + dx, a.top + dy, a.right + dx, a.bottom + dy};
}

// Stands in for a layer that would change nothing: the count makes the matching ZVGContextEnd
// return early, while drawing carries on in the current layer.
void Skip(ZVGContextRef p_context)
{
    p_context->layer->nesting++;
}

// Starts the new layer's state and links it in; the renderer context is ready.
void Enter(ZVGContextRef p_context, ZVGLayer *p_layer, int32_t p_left, int32_t p_top)
{
    ZVGLayerSave(p_layer);
    // The mark goes on the outer state, before the new one is pushed; ZVGContextEnd pops until it
    // meets it again.
    p_context->state->layer_start = true;
    ZVGLayer *t_below = p_context->layer;
    p_layer->below = t_below;
    p_layer->origin_x = p_left;
    p_layer->origin_y = p_top;
    p_context->layer = p_layer;
    if (!ZVGContextStatePush(p_context))
    {
        // Undoes the mark and the link before destroying the layer, so the context is not left
        // pointing at freed memory.
        p_context->state->layer_start = false;
        p_context->layer = t_below;
        ZVGLayerDestroy(p_layer);
        p_context->valid = false;
        return;
    }
    // The outer opacity and blend mode apply once, when the finished layer is composited.
    // Inheriting them would count them twice: 0.5 would come out as 0.25.
    p_context->state->opacity = 1;
    p_context->state->blend_mode = kZVGBlendModeNormal;
}

// Magnitudes of a size and an offset mapped through the linear part of the matrix. A mirroring transform
// turns a mapped size negative; an effect's reach is its magnitude.
ZVGSize MappedSize(float p_size, const ZVGAffineTransform &p_matrix)
{
    ZVGSize t_size = ZVGSizeApplyAffineTransform({p_size, p_size}, p_matrix);
    return {ZVGEffectReach(std::fabs(t_size.width)), ZVGEffectReach(std::fabs(t_size.height))};
}

// Keeps the signs, unlike MappedSize, because an offset's direction matters.
ZVGSize MappedOffset(float p_dx, float p_dy, const ZVGAffineTransform &p_matrix)
{
    ZVGSize t_offset = ZVGSizeApplyAffineTransform({p_dx, p_dy}, p_matrix);
    return {ZVGEffectReach(t_offset.width), ZVGEffectReach(t_offset.height)};
}
} // namespace

void ZVGContextBegin(ZVGContextRef p_context, bool p_isolated)
{
    if (!IsLive(p_context))
        return;
    // Without isolation, full opacity in normal mode would composite to the same result as drawing
    // directly, so no bitmap is made.
    if (!p_isolated && p_context->state->opacity == 1 && p_context->state->blend_mode == kZVGBlendModeNormal)
    {
        Skip(p_context);
        return;
    }
    ZVGLayer *t_old = p_context->layer;
    int32_t l, t, r, b;
    ZVGLayerGetDeviceClip(t_old, l, t, r, b);
    // Nothing can show through an empty clip, and a bitmap of no size would be of no use.
    if (l >= r || t >= b)
    {
        Skip(p_context);
        return;
    }
    ZVGLayer *t_layer;
    if (!ZVGLayerCreate(r - l, b - t, t_layer))
    {
        p_context->valid = false;
        return;
    }
    // The clips below still bound what the layer may show: replayed without coverage, in the new pixels.
    for (const ZVGClipEntry &t_entry : t_old->clips)
        ZVGLayerApplyClip(t_layer, t_entry, float(-l), float(-t), false);
    cairo_matrix_t t_matrix = ZVGLayerGetMatrix(t_old), t_offset, t_total;
    g_cairo.cairo_matrix_init_translate(&t_offset, -l, -t);
    // Applies the old matrix first and the shift second, so a point that fell on device column l +
    // 5 now falls on column 5 of the new bitmap.
    g_cairo.cairo_matrix_multiply(&t_total, &t_matrix, &t_offset);
    g_cairo.cairo_set_matrix(t_layer->cr, &t_total);
    // The replayed clips are the layer's own from now on (their paths shared, moved to the new pixels).
    for (const ZVGClipEntry &t_entry : t_old->clips)
    {
        ZVGClipEntry t_copy = t_entry;
        // Overwrites the pointer copied from the old entry. Each layer releases the paths in its
        // own list, so sharing the pointer without a reference would release it twice.
        ZVGPathMutableCopy(t_entry.device_path, t_copy.device_path);
        if (t_copy.device_path == nullptr)
            continue;
        ZVGPathTransform(t_copy.device_path, ZVGAffineTransformMakeTranslation(float(-l), float(-t)));
        // Edge coverage is left to the clip below, which acts when the layer is composited;
        // applying it here as well would turn a half-covered edge pixel into a quarter.
        t_copy.antialias = false;
        t_layer->clips.push_back(t_copy);
    }
    // All of them were given to its renderer as they were replayed.
    t_layer->applied_clips = t_layer->clips.size();
    Enter(p_context, t_layer, l, t);
}

// Sizes the bitmap to the part of the shape that matters: what is visible, plus hidden parts whose
// shadow or glow reaches into view. The old clips are not replayed into it, since they would cut
// away those hidden source pixels; they still bound the result at compositing.
void ZVGContextBeginWithEffects(ZVGContextRef p_context, const ZVGRectangle &p_shape, const ZVGLayerEffects &p_effects)
{
    if (!IsLive(p_context))
        return;
    ZVGLayer *t_old = p_context->layer;
    ZVGAffineTransform t_matrix = ZVGAffineTransformFromCairoMatrix(ZVGLayerGetMatrix(t_old));
    int32_t vl, vt, vr, vb;
    ZVGLayerGetDeviceClip(t_old, vl, vt, vr, vb);
    IntRect V = {vl, vt, vr, vb};
    ZVGRectangle t_shape = ZVGRectangleApplyAffineTransform(p_shape, t_matrix);
    // A mirroring transform maps the shape to a rectangle of negative size: the same pixels, normalised.
    if (t_shape.width < 0)
        t_shape.x += t_shape.width, t_shape.width = -t_shape.width;
    if (t_shape.height < 0)
        t_shape.y += t_shape.height, t_shape.height = -t_shape.height;
    IntRect S = {int64_t(std::floor(t_shape.x)), int64_t(std::floor(t_shape.y)),
                 int64_t(std::ceil(t_shape.x + t_shape.width)), int64_t(std::ceil(t_shape.y + t_shape.height))};
    IntRect N = Intersect(V, S);
    // Widens a rectangle by the effect's mapped size, because a blur draws on neighbours that far
    // away, then limits it to the shape and adds it to the needed area.
    auto t_grow = [&](const IntRect &R, float p_size) {
        ZVGSize z = MappedSize(p_size, t_matrix);
        int64_t zx = int64_t(std::ceil(z.width)), zy = int64_t(std::ceil(z.height));
        N = Union(N, Intersect(S, {R.left - zx, R.top - zy, R.right + zx, R.bottom + zy}));
    };
    if (p_effects.has_drop_shadow)
    {
        ZVGSize o = MappedOffset(p_effects.drop_shadow.x_offset, p_effects.drop_shadow.y_offset, t_matrix);
        int64_t cx = int64_t(std::ceil(o.width)), cy = int64_t(std::ceil(o.height));
        int64_t fx = int64_t(std::floor(o.width)), fy = int64_t(std::floor(o.height));
        // Finds where the shifted shape is visible and moves that back to its source. With a view
        // of 0 to 100, a shape at 110 to 150 and an offset of -20, the shadow shows at 90 to 100,
        // so source columns 110 to 120 are needed. Floor and ceiling both count because an offset
        // of 2.5 touches columns 2 and 3.
        IntRect R = Union(Offset(Intersect(V, Offset(S, cx, cy)), -cx, -cy),
                          Offset(Intersect(V, Offset(S, fx, fy)), -fx, -fy));
        t_grow(R, p_effects.drop_shadow.size);
    }
    if (p_effects.has_inner_shadow)
    {
        ZVGSize o = MappedOffset(p_effects.inner_shadow.x_offset, p_effects.inner_shadow.y_offset, t_matrix);
        IntRect VS = Intersect(V, S);
        // An inner shadow shows only inside the shape, so the search starts from the visible part
        // of the shape and steps back by the offset.
        IntRect R = Union(Offset(VS, -int64_t(std::ceil(o.width)), -int64_t(std::ceil(o.height))),
                          Offset(VS, -int64_t(std::floor(o.width)), -int64_t(std::floor(o.height))));
        t_grow(R, p_effects.inner_shadow.size);
    }
    if (p_effects.has_outer_glow)
        t_grow(Intersect(V, S), p_effects.outer_glow.size);
    if (p_effects.has_inner_glow)
        t_grow(Intersect(V, S), p_effects.inner_glow.size);
    N = Intersect(N, S);
    // An empty area needs no bitmap. The other tests keep the size and origin within the 32-bit
    // values that the layer and cairo take.
    if (N.left >= N.right || N.top >= N.bottom || N.right - N.left > INT32_MAX || N.bottom - N.top > INT32_MAX ||
        N.left < INT32_MIN || N.top < INT32_MIN)
    {
        Skip(p_context);
        return;
    }
    ZVGLayer *t_layer;
    if (!ZVGLayerCreate(int32_t(N.right - N.left), int32_t(N.bottom - N.top), t_layer))
    {
        p_context->valid = false;
        return;
    }
    cairo_matrix_t t_old_matrix = ZVGLayerGetMatrix(t_old), t_offset, t_total;
    g_cairo.cairo_matrix_init_translate(&t_offset, double(-N.left), double(-N.top));
    g_cairo.cairo_matrix_multiply(&t_total, &t_old_matrix, &t_offset);
    g_cairo.cairo_set_matrix(t_layer->cr, &t_total);
    // Selects the effects branch in ZVGContextEnd, which reads the copy of the settings stored
    // next.
    t_layer->flags = kZVGLayerFlagEffects;
    t_layer->effects = p_effects;
    Enter(p_context, t_layer, int32_t(N.left), int32_t(N.top));
}

void ZVGContextEnd(ZVGContextRef p_context)
{
    if (!IsLive(p_context))
        return;
    ZVGLayer *t_layer = p_context->layer;
    // Skipped levels are always closed before the layer they were opened in, so the counter alone
    // pairs them up.
    if (t_layer->nesting > 0)
    {
        t_layer->nesting--;
        return;
    }
    // The bottom layer was not opened by a begin, so a surplus end leaves it in place.
    if (t_layer->below == nullptr)
        return;
    // Also discards states pushed inside the layer and never popped. This happens while the layer
    // is still current; the switch to the one below follows.
    while (!p_context->state->layer_start)
        ZVGContextStatePop(p_context);
    p_context->state->layer_start = false;
    ZVGLayer *t_below = t_layer->below;
    p_context->layer = t_below;
    // Clips may still be held back on the layer below, and the composite must be cut by all of
    // them.
    ZVGLayerSyncClips(t_below);
    float t_opacity = p_context->state->opacity;
    ZVGBlendMode t_mode = p_context->state->blend_mode;
    // Opacity is cut down to a whole step of 1/255: 0.5 gives 127 / 255, about 0.498.
    double t_alpha = double(int(t_opacity * 255)) / 255.0;
    cairo_operator_t t_operator = ZVGBlendModeToCairoOperator(t_mode);
    cairo_t *t_cr = t_below->cr;
    g_cairo.cairo_surface_flush(t_layer->surface);
    int32_t t_width = g_cairo.cairo_image_surface_get_width(t_layer->surface);
    int32_t t_height = g_cairo.cairo_image_surface_get_height(t_layer->surface);
    if ((t_layer->flags & kZVGLayerFlagEffects) == 0)
    {
        ZVGLayerNoteOperator(t_below, t_operator);
        // Confines the identity matrix, extra clip, source and operator to this composite.
        g_cairo.cairo_save(t_cr);
        g_cairo.cairo_identity_matrix(t_cr);
        // The bitmap's own rectangle bounds the composite, whatever the operator.
        g_cairo.cairo_rectangle(t_cr, t_layer->origin_x, t_layer->origin_y, t_width, t_height);
        g_cairo.cairo_clip(t_cr);
        g_cairo.cairo_set_source_surface(t_cr, t_layer->surface, t_layer->origin_x, t_layer->origin_y);
        g_cairo.cairo_set_operator(t_cr, t_operator);
        g_cairo.cairo_paint_with_alpha(t_cr, t_alpha);
        g_cairo.cairo_restore(t_cr);
    }
    else
    {
        // The effects' passes draw under operators of their own.
        t_below->opaque = false;
        // Opacity and blend mode must act on the layer and its effects as one picture. Applied to
        // each pass separately, overlapping passes would show through one another, so they are
        // first drawn into a group.
        bool t_group = t_opacity != 1 || t_mode != kZVGBlendModeNormal;
        if (t_group)
            g_cairo.cairo_push_group(t_cr);
        ZVGDeviceBounds t_drawn;
        ZVGLayerCompositeEffects(t_layer, t_below, t_drawn);
        if (t_group)
        {
            g_cairo.cairo_pop_group_to_source(t_cr);
            g_cairo.cairo_save(t_cr);
            g_cairo.cairo_identity_matrix(t_cr);
            // The group is as large as the clip; an operator such as source-in would clear every pixel of it
            // that the layer and its effects left transparent. Only what they drew is composited.
            g_cairo.cairo_rectangle(t_cr, t_drawn.left, t_drawn.top, std::max(t_drawn.right - t_drawn.left, 0),
                                    std::max(t_drawn.bottom - t_drawn.top, 0));
            g_cairo.cairo_clip(t_cr);
            g_cairo.cairo_set_operator(t_cr, t_operator);
            g_cairo.cairo_paint_with_alpha(t_cr, t_alpha);
            g_cairo.cairo_restore(t_cr);
        }
    }
    // The context already points to the layer below, so nothing in it refers to this one any more.
    ZVGLayerDestroy(t_layer);
}
