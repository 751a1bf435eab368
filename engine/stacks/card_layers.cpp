// The card's side of the tile cache: keeping the cache's layers in step when controls enter or leave the
// card's layer order, and declaring the card's layers of each frame.
//
// A control's layer id is its layer's number (scenery) or sprite id in the last frame. Scenery numbers run
// front to back over the frame without gaps, and a scenery tile caches a run of consecutive numbers, so a
// control that appears between two layers invalidates the tiles whose run spans that place; one that goes
// invalidates the tiles that hold it. A new control keeps layer id 0 until the next frame numbers it: an id
// borrowed from a neighbour would let the next frame match cached tiles that lack the new control.
#include <algorithm>
#include <cmath>

#include "engine/controls/control.h"
#include "engine/controls/group.h"
#include "engine/objects/drawing_services.h"
#include "engine/objects/tile_cache_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/redraw.h"
#include "engine/objects/tile_cache_services.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/card_layers.h"

namespace
{

constexpr uint32_t kInkSrcCopy = 3;
constexpr uint32_t kInkBlendSrcOver = 29;

ZVStack *StackOfObject(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return ZVStackFromObject(t_stack.Get());
}

ZVRectangle32 Intersect(const ZVRectangle32 &p_a, const ZVRectangle32 &p_b)
{
    int64_t t_left = std::max(p_a.x, p_b.x);
    int64_t t_top = std::max(p_a.y, p_b.y);
    int64_t t_right = std::min(int64_t(p_a.x) + p_a.width, int64_t(p_b.x) + p_b.width);
    int64_t t_bottom = std::min(int64_t(p_a.y) + p_a.height, int64_t(p_b.y) + p_b.height);
    if (t_right <= t_left || t_bottom <= t_top)
        return ZVRectangle32{0, 0, 0, 0};
    return ZVRectangle32{int32_t(t_left), int32_t(t_top), int32_t(t_right - t_left), int32_t(t_bottom - t_top)};
}

ZVGroup *GroupOf(ZVControl *p_control)
{
    return p_control->GetType() == kZVChunkTypeGroup ? ZVGroupCast(p_control) : nullptr;
}

// Each child of a group, first to last (bottom to top).
template <typename F> void ForEachChild(ZVControl *p_control, F &&p_visit)
{
    ZVGroup *t_group = GroupOf(p_control);
    ZVControl *t_head = t_group != nullptr ? t_group->GetControlsHead() : nullptr;
    if (t_head == nullptr)
        return;
    ZVControl *t_child = t_head;
    do
    {
        p_visit(t_child);
        t_child = static_cast<ZVControl *>(t_child->Next());
    } while (t_child != t_head);
}

// Each child from the top down: the order in which layers are declared.
template <typename F> void ForEachChildTopDown(ZVControl *p_control, F &&p_visit)
{
    ZVGroup *t_group = GroupOf(p_control);
    ZVControl *t_head = t_group != nullptr ? t_group->GetControlsHead() : nullptr;
    if (t_head == nullptr)
        return;
    ZVControl *t_child = static_cast<ZVControl *>(t_head->Prev());
    for (;;)
    {
        ZVControl *t_below = static_cast<ZVControl *>(t_child->Prev());
        p_visit(t_child);
        if (t_child == t_head)
            break;
        t_child = t_below;
    }
}

void ResetLayerTree(ZVControl *p_control)
{
    p_control->ResetLayer();
    ForEachChild(p_control, [](ZVControl *p_child) { ResetLayerTree(p_child); });
}

// The cache forgets every layer of a control that leaves, and of the controls inside it.
void RemoveLayerTree(void *p_cache, ZVStack *p_stack, ZVControl *p_control)
{
    ForEachChild(p_control, [&](ZVControl *p_child) { RemoveLayerTree(p_cache, p_stack, p_child); });
    uint32_t t_id = p_control->GetLayer().id;
    if (t_id != 0)
    {
        if (p_control->IsSprite())
            g_zv_tile_cache_services->remove_sprite(p_cache, t_id);
        else
            g_zv_tile_cache_services->remove_scenery(p_cache, t_id,
                                                     ZVStackRectToDeviceRect(p_stack, p_control->GetEffectiveRect()));
    }
    p_control->ResetLayer();
}

// ---- Draw callbacks: the cache's context is the object.

void DrawControl(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    static_cast<ZVControl *>(p_object)->Draw(p_context, p_dirty, false, false);
}

// A sprite holds the control in its own coordinates: the dirty rectangle arrives relative to the control's
// (content) origin.
void DrawControlSprite(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    ZVControl *t_control = static_cast<ZVControl *>(p_object);
    ZVRectangle t_origin = t_control->IsScrollingLayer() ? t_control->GetLayerRect() : t_control->GetEffectiveRect();
    ZVRectangle t_dirty = ZVU_set_rect32(int32_t(p_dirty.x) + t_origin.x, int32_t(p_dirty.y) + t_origin.y,
                                         p_dirty.width, p_dirty.height);
    g_zv_drawing_services->context_begin_sprite(p_context, -int32_t(t_origin.x), -int32_t(t_origin.y), t_dirty);
    t_control->Draw(p_context, t_dirty, true, true);
}

void DrawCardBackground(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    g_zv_drawing_services->card_draw_background(static_cast<ZVCard *>(p_object), p_context, p_dirty);
}

void DrawCardForeground(ZVObject *p_object, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    g_zv_drawing_services->card_draw_foreground(static_cast<ZVCard *>(p_object), p_context, p_dirty);
}

bool SceneryCallback(void *p_object, void *p_gcontext, const ZVRectangle32 *p_rect)
{
    return ZVRedrawRenderLayer(DrawControl, static_cast<ZVObject *>(p_object), p_gcontext, *p_rect, false);
}

bool SpriteCallback(void *p_object, void *p_gcontext, const ZVRectangle32 *p_rect)
{
    return ZVRedrawRenderLayer(DrawControlSprite, static_cast<ZVObject *>(p_object), p_gcontext, *p_rect, true);
}

bool BackgroundCallback(void *p_card, void *p_gcontext, const ZVRectangle32 *p_rect)
{
    return ZVRedrawRenderLayer(DrawCardBackground, static_cast<ZVObject *>(p_card), p_gcontext, *p_rect, false);
}

bool ForegroundCallback(void *p_card, void *p_gcontext, const ZVRectangle32 *p_rect)
{
    return ZVRedrawRenderLayer(DrawCardForeground, static_cast<ZVObject *>(p_card), p_gcontext, *p_rect, false);
}

} // namespace

// ---- Where the layers live.

void *ZVCard::LayerCache() const
{
    ZVStack *t_stack = ZVStackFromObject(GetStackObject());
    if (t_stack == nullptr || !IsOpen() || t_stack->GetCurrentCard() != this)
        return nullptr;
    void *t_cache = t_stack->GetView().tile_cache;
    return t_cache != nullptr && g_zv_tile_cache_services->is_valid(t_cache) ? t_cache : nullptr;
}

namespace
{

// The control that follows a control's own children in layer order.
ZVControl *NextAfterSubtree(ZVControl *p_control)
{
    ZVControl *t_last = p_control;
    for (ZVGroup *t_group = GroupOf(t_last); t_group != nullptr && t_group->GetControlsHead() != nullptr;
         t_group = GroupOf(t_last))
        t_last = static_cast<ZVControl *>(t_group->GetControlsHead()->Prev());
    return ZVControlNextInLayerOrder(t_last);
}

} // namespace

ZVCard::LayerLeave ZVCard::LeavingLayerOrder(ZVObject *p_object)
{
    ZVControl *t_control = ZVControlCast(p_object);
    if (t_control == nullptr || LayerCache() == nullptr)
        return LayerLeave{nullptr, nullptr, nullptr};
    return LayerLeave{t_control, ZVControlPreviousInLayerOrder(t_control), NextAfterSubtree(t_control)};
}

void ZVCard::EnteredLayerOrder(ZVObject *p_object)
{
    ZVControl *t_control = ZVControlCast(p_object);
    if (t_control == nullptr || LayerCache() == nullptr)
        return;
    LayerAdded(t_control, ZVControlPreviousInLayerOrder(t_control), NextAfterSubtree(t_control));
}

uint32_t ZVCard::SceneryLayerBehind(ZVControl *p_below) const
{
    for (ZVControl *t_control = p_below; t_control != nullptr;
         t_control = ZVControlPreviousInLayerOrder(t_control))
    {
        if (t_control->IsSprite() || t_control->IsContainerLayer())
            continue;
        if (t_control->GetLayer().id != 0)
            return t_control->GetLayer().id;
    }
    return m_background_layer_id;
}

// ---- Layer order changes.

void ZVCard::LayerAdded(ZVControl *p_control, ZVControl *p_previous, ZVControl *)
{
    void *t_cache = LayerCache();
    if (p_control == nullptr || t_cache == nullptr)
        return;
    ZVStack *t_stack = ZVStackFromObject(GetStackObject());
    ResetLayerTree(p_control);
    p_control->ComputeLayerMode(true);
    ZVRectangle t_rect = p_control->GetEffectiveRect();
    // A sprite has tiles of its own: the next frame makes them. Scenery appears inside the cached runs.
    if (!p_control->IsSprite())
    {
        uint32_t t_behind = SceneryLayerBehind(p_previous);
        if (t_behind != 0)
            g_zv_tile_cache_services->insert_scenery(t_cache, t_behind, ZVStackRectToDeviceRect(t_stack, t_rect));
    }
    t_stack->DirtyRect(t_rect);
}

void ZVCard::LayerRemoved(ZVControl *p_control, ZVControl *, ZVControl *)
{
    void *t_cache = LayerCache();
    if (p_control == nullptr || t_cache == nullptr)
        return;
    ZVStack *t_stack = ZVStackFromObject(GetStackObject());
    ZVRectangle t_rect = p_control->GetEffectiveRect();
    RemoveLayerTree(t_cache, t_stack, p_control);
    t_stack->DirtyRect(t_rect);
}

// ---- Frames.

void ZVCard::ResetControlLayers()
{
    ZVControlRef *t_head = m_objects;
    if (t_head == nullptr)
        return;
    ZVControlRef *t_entry = t_head;
    do
    {
        if (ZVControl *t_control = ZVControlCast(t_entry->GetControl()))
            ResetLayerTree(t_control);
        t_entry = t_entry->NextRef();
    } while (t_entry != t_head);
}

void ZVCard::RenderTileLayers()
{
    void *t_cache = LayerCache();
    if (t_cache == nullptr)
        return;
    ZVStack *t_stack = ZVStackFromObject(GetStackObject());
    // After a flush no id of the last frame means anything: every layer is declared as new.
    if (g_zv_tile_cache_services->is_flushed(t_cache))
        ResetControlLayers();
    ZVRectangle32 t_visible = ZVStackRectToDeviceRect(t_stack, GetRect());

    // Front to back, as the cache takes them: the foreground, the controls from the top, the background.
    ZVTileCacheLayer t_layer{};
    t_layer.id = m_foreground_layer_id;
    t_layer.rect = t_visible;
    t_layer.clip = t_visible;
    t_layer.opaque = false;
    t_layer.opacity = 255;
    t_layer.ink = kInkBlendSrcOver;
    t_layer.callback = ForegroundCallback;
    t_layer.context = this;
    g_zv_tile_cache_services->render_scenery(t_cache, &t_layer);
    m_foreground_layer_id = t_layer.id;

    if (m_objects != nullptr)
    {
        ZVControlRef *t_entry = static_cast<ZVControlRef *>(m_objects->Prev());
        for (;;)
        {
            ZVControlRef *t_below = static_cast<ZVControlRef *>(t_entry->Prev());
            if (ZVControl *t_control = ZVControlCast(t_entry->GetControl()))
                RenderControlLayer(t_cache, t_control, t_visible);
            if (t_entry == m_objects)
                break;
            t_entry = t_below;
        }
    }

    t_layer = ZVTileCacheLayer{};
    t_layer.id = m_background_layer_id;
    t_layer.rect = t_visible;
    t_layer.clip = t_visible;
    t_layer.opaque = true;
    t_layer.opacity = 255;
    t_layer.ink = kInkBlendSrcOver;
    t_layer.callback = BackgroundCallback;
    t_layer.context = this;
    g_zv_tile_cache_services->render_scenery(t_cache, &t_layer);
    m_background_layer_id = t_layer.id;
}

void ZVCard::RenderControlLayer(void *p_cache, ZVControl *p_control, const ZVRectangle32 &p_visible)
{
    ZVStack *t_stack = ZVStackFromObject(GetStackObject());
    ZVLayerMode t_mode = p_control->ComputeLayerMode(true);
    const ZVControlLayer &t_state = p_control->GetLayer();

    ZVRectangle32 t_rect{0, 0, 0, 0};
    if (p_control->IsVisible(true) || p_control->GetShowInvisibles())
        t_rect = ZVStackRectToDeviceRect(
            t_stack, t_mode == kZVLayerModeScrolling ? p_control->GetLayerRect() : p_control->GetEffectiveRect());
    ZVRectangle32 t_clip = p_visible;
    if (t_mode == kZVLayerModeScrolling)
        t_clip = Intersect(t_clip, ZVStackRectToDeviceRect(t_stack, p_control->GetEffectiveRect()));
    if (p_control->HasLayerClip())
        t_clip = Intersect(t_clip, ZVStackRectToDeviceRect(t_stack, p_control->GetLayerClip()));

    // A container's children are layers of their own, in front of it.
    if (t_mode == kZVLayerModeContainer)
        ForEachChildTopDown(p_control, [&](ZVControl *p_child) { RenderControlLayer(p_cache, p_child, t_clip); });

    ZVTileCacheLayer t_layer{};
    t_layer.id = t_state.id;
    t_layer.opacity = uint32_t(std::min<uint32_t>(p_control->GetOpacity(), 100)) * 255 / 100;
    t_layer.ink = p_control->GetInk();
    t_layer.context = p_control;
    if (p_control->IsSprite())
    {
        t_layer.rect = t_rect;
        t_layer.clip = t_clip;
        t_layer.opaque = (t_state.flags & (kZVLayerFlagOpaqueSprite | (t_mode == kZVLayerModeScrolling ? kZVLayerFlagOpaque : 0))) != 0;
        t_layer.callback = SpriteCallback;
        g_zv_tile_cache_services->render_sprite(p_cache, &t_layer);
    }
    else
    {
        t_layer.rect = Intersect(t_rect, t_clip);
        t_layer.clip = t_layer.rect;
        t_layer.opaque = (t_state.flags & kZVLayerFlagOpaque) != 0;
        t_layer.callback = SceneryCallback;
        g_zv_tile_cache_services->render_scenery(p_cache, &t_layer);
    }
    p_control->GetLayer().id = t_layer.id;
}

// ---- Drawing a layer.

ZVRectangle ZVRedrawDeviceRectToStackRect(const float p_transform[6], const ZVRectangle32 &p_rect)
{
    float a = p_transform[0], b = p_transform[1], c = p_transform[2], d = p_transform[3];
    float tx = p_transform[4], ty = p_transform[5];
    float t_det = a * d - b * c;
    if (t_det == 0 || !std::isfinite(t_det))
        return ZVRectangle{0, 0, 0, 0};
    // The inverse of [a c tx; b d ty].
    float ia = d / t_det, ib = -b / t_det, ic = -c / t_det, id = a / t_det;
    float itx = -(ia * tx + ic * ty), ity = -(ib * tx + id * ty);
    const float t_inverse[6] = {ia, ib, ic, id, itx, ity};
    return ZVU_float_rect_to_rect(ZVU_transform_rect_bounds(t_inverse, float(p_rect.x), float(p_rect.y),
                                                            float(p_rect.width), float(p_rect.height)));
}

bool ZVRedrawRenderLayer(ZVRedrawLayerDraw p_draw, ZVObject *p_object, void *p_gcontext,
                         const ZVRectangle32 &p_rect, bool p_sprite)
{
    ZVStack *t_stack = StackOfObject(p_object);
    float t_transform[6] = {1, 0, 0, 1, 0, 0};
    if (t_stack != nullptr)
        std::copy(t_stack->GetView().transform, t_stack->GetView().transform + 6, t_transform);
    // A sprite's tiles have their own origin: only the scale applies.
    if (p_sprite)
        t_transform[4] = t_transform[5] = 0;

    g_zv_drawing_services->gcontext_save(p_gcontext);
    g_zv_drawing_services->gcontext_concat_transform(p_gcontext, t_transform);
    ZVContext *t_context = g_zv_drawing_services->context_create(p_gcontext);
    if (t_context != nullptr)
    {
        p_draw(p_object, t_context, ZVRedrawDeviceRectToStackRect(t_transform, p_rect));
        g_zv_drawing_services->context_destroy(t_context);
    }
    g_zv_drawing_services->gcontext_restore(p_gcontext);
    return t_context != nullptr;
}
