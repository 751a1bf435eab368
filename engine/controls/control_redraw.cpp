// The redraw requests of controls. A change marks the area it affects on the stack (its dirty rectangle)
// and, when the stack renders through a tile cache, invalidates the cache layer that holds the control:
// a scenery layer by device rectangle, a sprite in its own coordinates. Nothing is drawn here.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/controls/control.h"
#include "engine/controls/group.h"
#include "engine/objects/drawing_services.h"
#include "engine/objects/tile_cache_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/selection_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"

namespace
{

ZVStack *StackOf(ZVControl *p_control)
{
    ZVObjectHandle t_stack = p_control->GetStack();
    return ZVStackFromObject(t_stack.Get());
}

void *TileCacheOf(ZVStack *p_stack)
{
    if (p_stack == nullptr)
        return nullptr;
    void *t_cache = p_stack->GetView().tile_cache;
    return t_cache != nullptr && g_zv_tile_cache_services->is_valid(t_cache) ? t_cache : nullptr;
}

bool IsEmpty(const ZVRectangle &p_rect)
{
    return p_rect.width == 0 || p_rect.height == 0;
}

// A group's rectangle as far as it clips what lies in it: grown by its bitmap effects.
ZVRectangle ClipRectOf(ZVControl *p_group)
{
    return g_zv_drawing_services->bitmap_effects_grow_rect(p_group, p_group->GetRect());
}

// Whether the request concerns the control at all, and whether the stack's rectangle is to be marked.
bool RedrawWanted(ZVControl *p_control, bool &r_visible)
{
    if (!p_control->IsOpen())
        return false;
    r_visible = p_control->IsVisible(true) || p_control->GetShowInvisibles();
    return r_visible || p_control->IsSprite();
}

// The rectangle of a control relative to its (content) origin, as a sprite holds it.
ZVRectangle32 RelativeTo(const ZVRectangle32 &p_rect, const ZVRectangle32 &p_origin)
{
    return ZVRectangle32{p_rect.x - p_origin.x, p_rect.y - p_origin.y, p_rect.width, p_rect.height};
}

ZVRectangle GrowBy(const ZVRectangle &p_rect, int32_t p_amount)
{
    return ZVU_reduce_rect(p_rect, -p_amount);
}

// The selection handles sit centred on the rectangle's edges: a handle's size around it covers them.
void DirtySelectionHandles(ZVControl *p_control, const ZVRectangle &p_rect)
{
    if (!p_control->GetState(kZVControlStateSelected))
        return;
    ZVRedrawInvalidateStackRect(p_control, GrowBy(p_rect, g_engine.selection_handle_size));
}

} // namespace

// ---- Requests.

void ZVControl::Redraw()
{
    bool t_visible;
    if (!RedrawWanted(this, t_visible))
        return;
    if (IsScrollingLayer())
        RedrawDynamicLayer(GetLayerRect(), t_visible);
    else
        RedrawInvalidateRect(GetEffectiveRect(), t_visible);
}

void ZVControl::RedrawRect(const ZVRectangle &p_rect)
{
    bool t_visible;
    if (!RedrawWanted(this, t_visible))
        return;
    RedrawInvalidateRect(g_zv_drawing_services->bitmap_effects_grow_rect(this, p_rect), t_visible);
}

void ZVControl::RedrawGrown(int32_t p_amount)
{
    RedrawRect(GrowBy(m_rect, p_amount));
}

void ZVControl::SetRectAndRedraw(const ZVRectangle &p_rect, bool p_size_changed)
{
    if (!IsOpen())
    {
        SetRectangle(p_rect);
        return;
    }
    ZVRectangle t_old_rect = m_rect;
    ZVRectangle t_old_effective = GetEffectiveRect();
    bool t_size_changed = p_size_changed;
    if (!IsScrollingLayer() && (p_rect.width != m_rect.width || p_rect.height != m_rect.height))
        t_size_changed = true;
    SetRectangle(p_rect);
    bool t_visible = IsVisible(true) || GetShowInvisibles();
    if (!t_visible && !IsSprite())
        return;
    RedrawLayerChange(t_visible ? t_old_effective : ZVRectangle{0, 0, 0, 0}, t_size_changed, t_visible);
    if (t_visible)
    {
        DirtySelectionHandles(this, t_old_rect);
        DirtySelectionHandles(this, m_rect);
    }
}

void ZVControl::RedrawForRect(const ZVRectangle &p_old_rect, bool p_size_changed)
{
    bool t_visible;
    if (!RedrawWanted(this, t_visible))
        return;
    // The effective rectangle the control had there: the same growth as its present one.
    ZVRectangle t_effective = GetEffectiveRect();
    int32_t t_dx = int32_t(p_old_rect.x) - m_rect.x;
    int32_t t_dy = int32_t(p_old_rect.y) - m_rect.y;
    int32_t t_dw = int32_t(p_old_rect.width) - m_rect.width;
    int32_t t_dh = int32_t(p_old_rect.height) - m_rect.height;
    ZVRectangle t_old = ZVU_set_rect32(t_effective.x + t_dx, t_effective.y + t_dy,
                                       std::max(0, int32_t(t_effective.width) + t_dw),
                                       std::max(0, int32_t(t_effective.height) + t_dh));
    RedrawLayerChange(t_visible ? t_old : ZVRectangle{0, 0, 0, 0}, p_size_changed, t_visible);
}

void ZVControl::RedrawVisibilityChange(const ZVRectangle &p_old_rect)
{
    if (!IsOpen())
        return;
    RedrawLayerChange(p_old_rect, true, true);
}

void ZVControl::RedrawEffectArea(const ZVRectangle &p_old_rect)
{
    bool t_visible;
    if (!RedrawWanted(this, t_visible))
        return;
    // New effects can change the control's layer mode: the cache places it afresh.
    m_layer.state |= kZVLayerStateDirty;
    RedrawLayerChange(p_old_rect, true, t_visible);
}

// A group's content is its whole layer when it scrolls, else its area: what Redraw covers.
void ZVControl::RedrawContent()
{
    Redraw();
}

void ZVControl::ScrollLayer(int32_t p_dx, int32_t p_dy)
{
    bool t_visible;
    if (!RedrawWanted(this, t_visible))
        return;
    ZVStack *t_stack = StackOf(this);
    void *t_cache = TileCacheOf(t_stack);
    if (t_cache != nullptr && IsScrollingLayer() && m_layer.id != 0)
    {
        g_zv_tile_cache_services->scroll_sprite(t_cache, m_layer.id, p_dx, p_dy);
        // The sprite moved its pixels; the window still has to show them.
        if (t_visible)
            ZVStackDirtyRect(t_stack, GetEffectiveRect());
        return;
    }
    RedrawContent();
}

// ---- The invalidation paths.

void ZVControl::RedrawInvalidateRect(const ZVRectangle &p_rect, bool p_dirty_stack)
{
    ZVRectangle t_rect = p_rect;
    ZVControl *t_layer_control = this;
    ZVStack *t_stack = StackOf(this);
    void *t_cache = TileCacheOf(t_stack);

    // Up through the enclosing groups: each clips what can show of the area, until one has a tile-cache
    // layer of its own or scrolls (its sprite then takes the request).
    ZVObject *t_owner = GetOwner();
    while (t_owner != nullptr && t_owner->GetType() == kZVChunkTypeGroup)
    {
        ZVControl *t_group = ZVControlCast(t_owner);
        if (t_group == nullptr)
            break;
        t_rect = ZVU_intersect_rect(t_rect, ClipRectOf(t_group));
        if (t_group->IsScrollingLayer())
        {
            t_group->RedrawDynamicLayer(t_rect, p_dirty_stack);
            return;
        }
        if (t_cache != nullptr && t_group->m_layer.id != 0)
        {
            t_layer_control = t_group;
            break;
        }
        t_owner = t_group->GetOwner();
    }
    if (IsEmpty(t_rect))
        return;

    if (t_cache != nullptr && t_layer_control->m_layer.id != 0)
    {
        ZVRectangle32 t_device = ZVStackRectToDeviceRect(t_stack, t_rect);
        if (t_layer_control->IsSprite())
        {
            ZVRectangle32 t_origin = ZVStackRectToDeviceRect(t_stack, t_layer_control->GetEffectiveRect());
            g_zv_tile_cache_services->invalidate_sprite(t_cache, t_layer_control->m_layer.id,
                                                        RelativeTo(t_device, t_origin));
        }
        else
            g_zv_tile_cache_services->invalidate_scenery(t_cache, t_device);
    }
    if (p_dirty_stack && t_stack != nullptr)
        ZVStackDirtyRect(t_stack, t_rect);
}

void ZVControl::RedrawLayerChange(const ZVRectangle &p_old_rect, bool p_size_changed, bool p_dirty_stack)
{
    ZVRectangle t_new = IsVisible(true) || GetShowInvisibles() ? GetEffectiveRect() : ZVRectangle{0, 0, 0, 0};
    if (ZVRectangleIsEqual(p_old_rect, t_new))
    {
        if (!p_size_changed)
            return;
        if (IsScrollingLayer())
            RedrawDynamicLayer(GetLayerRect(), p_dirty_stack);
        else
            RedrawInvalidateRect(t_new, p_dirty_stack);
        return;
    }

    ZVStack *t_stack = StackOf(this);
    void *t_cache = TileCacheOf(t_stack);
    ZVObject *t_owner = GetOwner();
    bool t_on_card = t_owner == nullptr || t_owner->GetType() != kZVChunkTypeGroup;
    if (!t_on_card)
    {
        ZVControl *t_group = ZVControlCast(t_owner);
        t_on_card = t_group != nullptr && t_group->IsContainerLayer();
    }
    if (t_cache != nullptr && t_on_card)
    {
        // The control has a layer of its own: the cache moves it; the window shows both places anew.
        if (p_dirty_stack)
        {
            if (!IsEmpty(p_old_rect))
                ZVStackDirtyRect(t_stack, p_old_rect);
            if (!IsEmpty(t_new))
                ZVStackDirtyRect(t_stack, t_new);
        }
        if (m_layer.id == 0)
            return;
        if (!IsSprite())
        {
            g_zv_tile_cache_services->invalidate_scenery(t_cache, ZVStackRectToDeviceRect(t_stack, p_old_rect));
            g_zv_tile_cache_services->invalidate_scenery(t_cache, ZVStackRectToDeviceRect(t_stack, t_new));
        }
        else if (p_size_changed)
        {
            ZVRectangle32 t_whole = ZVStackRectToDeviceRect(t_stack, IsScrollingLayer() ? GetLayerRect() : t_new);
            g_zv_tile_cache_services->invalidate_sprite(t_cache, m_layer.id,
                                                        ZVRectangle32{0, 0, t_whole.width, t_whole.height});
        }
        return;
    }
    if (!IsEmpty(p_old_rect))
        RedrawInvalidateRect(p_old_rect, p_dirty_stack);
    if (!IsEmpty(t_new))
        RedrawInvalidateRect(t_new, p_dirty_stack);
}

void ZVControl::RedrawDynamicLayer(const ZVRectangle &p_rect, bool p_dirty_stack)
{
    if (IsEmpty(p_rect))
        return;
    ZVStack *t_stack = StackOf(this);
    void *t_cache = TileCacheOf(t_stack);
    if (t_cache != nullptr && m_layer.id != 0 && IsSprite())
    {
        ZVRectangle32 t_device = ZVStackRectToDeviceRect(t_stack, p_rect);
        ZVRectangle32 t_origin = ZVStackRectToDeviceRect(t_stack, GetLayerRect());
        g_zv_tile_cache_services->invalidate_sprite(t_cache, m_layer.id, RelativeTo(t_device, t_origin));
    }
    if (p_dirty_stack && t_stack != nullptr)
    {
        ZVRectangle t_visible = ZVU_intersect_rect(p_rect, m_rect);
        if (!IsEmpty(t_visible))
            ZVStackDirtyRect(t_stack, t_visible);
    }
}

// ---- Layer modes.

ZVLayerMode ZVControl::ComputeLayerMode(bool p_store)
{
    ZVLayerFacts t_facts{};
    t_facts.type = GetType();
    t_facts.flags = GetFlags();
    t_facts.ink = GetInk();
    t_facts.has_effects = m_effects_block != nullptr;
    t_facts.effects_allow_opaque = t_facts.has_effects && g_zv_drawing_services->bitmap_effects_allow_opaque(this);
    t_facts.focus_border_hidden = GetExtraFlag(kZVObjectExtraFlagNoFocusBorder);
    uint32_t t_slot;
    t_facts.has_back_color = ZVObjectGetColorSlot(this, kZVObjectColorBack, t_slot);
    if (t_facts.type == kZVChunkTypeButton)
        t_facts.button_style = ZVButtonGetStyle(this);
    if (t_facts.type == kZVChunkTypeImage)
        t_facts.image_compression = ZVImageGetPaintCompression(this);
    return ZVControlLayerComputeMode(t_facts, m_layer, p_store);
}

ZVRectangle ZVControl::GetLayerRect() const
{
    ZVRectangle t_rect = m_layer.content_rect;
    if (GetFlag(kZVObjectFlagOpaque))
        t_rect = ZVU_union_rect(t_rect, m_rect);
    return t_rect;
}

// ---- Layer order.

ZVObject *ZVGroupOutermost(ZVObject *p_object)
{
    ZVObject *t_outer = p_object;
    while (t_outer != nullptr)
    {
        ZVObject *t_owner = t_outer->GetOwner();
        if (t_owner == nullptr || t_owner->GetType() != kZVChunkTypeGroup)
            break;
        t_outer = t_owner;
    }
    return t_outer;
}

namespace
{

// The first and last children of a group, or null for a control that holds none.
ZVControl *FirstChild(ZVControl *p_control)
{
    ZVGroup *t_group = p_control->GetType() == kZVChunkTypeGroup ? ZVGroupCast(p_control) : nullptr;
    return t_group != nullptr ? t_group->GetControlsHead() : nullptr;
}

ZVControl *LastChild(ZVControl *p_control)
{
    ZVControl *t_first = FirstChild(p_control);
    return t_first != nullptr ? static_cast<ZVControl *>(t_first->Prev()) : nullptr;
}

// The deepest last descendant: what a group's layer order ends with.
ZVControl *LastInOrder(ZVControl *p_control)
{
    ZVControl *t_last = p_control;
    while (ZVControl *t_child = LastChild(t_last))
        t_last = t_child;
    return t_last;
}

// The control's neighbour among its siblings (a group's ring, or the card's entries), or null at the end.
ZVControl *Sibling(ZVControl *p_control, bool p_next)
{
    ZVObject *t_owner = p_control->GetOwner();
    if (t_owner == nullptr)
        return nullptr;
    if (t_owner->GetType() == kZVChunkTypeGroup)
    {
        ZVControl *t_head = FirstChild(ZVControlCast(t_owner));
        if (t_head == nullptr)
            return nullptr;
        ZVControl *t_other = static_cast<ZVControl *>(p_next ? p_control->Next() : p_control->Prev());
        bool t_wrapped = p_next ? t_other == t_head : p_control == t_head;
        return t_wrapped ? nullptr : t_other;
    }
    if (t_owner->GetType() != kZVChunkTypeCard)
        return nullptr;
    ZVCard *t_card = static_cast<ZVCard *>(t_owner);
    ZVControlRef *t_head = t_card->GetObjectRefs();
    ZVControlRef *t_ref = t_card->FindObjectRef(p_control);
    if (t_head == nullptr || t_ref == nullptr)
        return nullptr;
    ZVControlRef *t_other = static_cast<ZVControlRef *>(p_next ? t_ref->Next() : t_ref->Prev());
    if (p_next ? t_other == t_head : t_ref == t_head)
        return nullptr;
    return ZVControlCast(t_other->GetControl());
}

} // namespace

ZVControl *ZVControlPreviousInLayerOrder(ZVControl *p_control)
{
    if (p_control == nullptr)
        return nullptr;
    ZVControl *t_previous = Sibling(p_control, false);
    if (t_previous != nullptr)
        return LastInOrder(t_previous);
    ZVObject *t_owner = p_control->GetOwner();
    // The first child follows its group.
    if (t_owner != nullptr && t_owner->GetType() == kZVChunkTypeGroup)
        return ZVControlCast(t_owner);
    return nullptr;
}

ZVControl *ZVControlNextInLayerOrder(ZVControl *p_control)
{
    if (p_control == nullptr)
        return nullptr;
    if (ZVControl *t_child = FirstChild(p_control))
        return t_child;
    for (ZVControl *t_control = p_control; t_control != nullptr;)
    {
        if (ZVControl *t_next = Sibling(t_control, true))
            return t_next;
        ZVObject *t_owner = t_control->GetOwner();
        t_control = t_owner != nullptr && t_owner->GetType() == kZVChunkTypeGroup ? ZVControlCast(t_owner) : nullptr;
    }
    return nullptr;
}

ZVRectangle32 ZVStackRectToDeviceRect(ZVStack *p_stack, const ZVRectangle &p_rect)
{
    static const float kIdentity[6] = {1, 0, 0, 1, 0, 0};
    const float *t = p_stack != nullptr ? p_stack->GetView().transform : nullptr;
    return ZVU_float_rect_integer_bounds(ZVU_transform_rect_bounds(t != nullptr ? t : kIdentity, float(p_rect.x),
                                                                   float(p_rect.y), float(p_rect.width),
                                                                   float(p_rect.height)));
}

// ---- The object form of the rectangle change, which the property setters and the selection use.

void ZVObjectSetRectAndRedraw(ZVObject *p_object, const ZVRectangle &p_rect, bool p_size_changed)
{
    if (ZVControl *t_control = ZVControlCast(p_object))
    {
        t_control->SetRectAndRedraw(p_rect, p_size_changed);
        return;
    }
    ZVRectangle t_old = p_object->GetRectangle(true);
    p_object->SetRectangle(p_rect);
    ZVRedrawInvalidateStackRect(p_object, t_old);
    ZVRedrawInvalidateStackRect(p_object, p_object->GetRectangle(true));
}
