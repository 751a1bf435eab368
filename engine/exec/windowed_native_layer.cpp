// A native layer whose view lives in the stack's window, placed there by the screen.
#include "engine/exec/windowed_native_layer.h"

#include <new>
#include <vector>

#include "engine/drawing/context.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/native_layer.h"
#include "engine/objects/object.h"
#include "engine/objects/object_visitor.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/stack.h"
#include "graphics/image.h"
#include "graphics/raster.h"

namespace
{

class ZVWindowedNativeLayer : public ZVNativeLayer
{
  public:
    ZVWindowedNativeLayer(ZVObject *p_owner, void *p_view) : ZVNativeLayer(p_owner), m_view(p_view) {}
    ~ZVWindowedNativeLayer() override { Unplace(); }
    void *GetNativeView() const override { return m_view; }

  protected:
    // A view placed anew comes up in its control's layer, not over every view placed before it.
    void DoAttach() override
    {
        Place();
        DoRelayer();
    }
    void DoDetach() override { Unplace(); }
    // The screen's picture of the view, drawn where the view is: what a picture of the card (a snapshot)
    // shows of it. A hidden view is drawn by nobody (the toolkit draws only what shows), so the control's own
    // content stays, as for a view that cannot be drawn.
    bool DoPaint(ZVContext *p_context) override
    {
        if (!m_placed || !ShouldShow() || g_engine.screen == nullptr || m_area.width == 0 || m_area.height == 0)
            return false;
        ZVImageBitmap *t_bitmap = nullptr;
        if (!g_engine.screen->SnapshotNativeView(m_view, m_area.width, m_area.height, t_bitmap))
            return false;
        ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                              t_bitmap->pixels};
        ZVImageDescriptor t_image;
        bool t_made = ZVGImageCreateWithRaster(t_raster, t_image.image);
        ZVImageBitmapDestroy(t_bitmap);
        if (!t_made)
            return false;
        p_context->DrawImage(t_image, 0, 0, m_area.width, m_area.height, m_area.x, m_area.y);
        ZVGImageRelease(t_image.image);
        return true;
    }
    void DoSetVisible(bool) override { Place(); }
    // Called before the base stores the rectangle, so the layer keeps the one it was given.
    void DoSetGeometry(const ZVRectangle &p_rect) override
    {
        m_area = p_rect;
        Place();
    }
    // The visible part of the card: the view shows only inside it.
    void DoSetViewportGeometry(const ZVRectangle &p_viewport) override
    {
        m_viewport = p_viewport;
        Place();
    }
    // Among the views of the window, the view goes just above the view of the nearest object below its
    // control among the control's siblings (at the bottom when none has one), so views overlap as their
    // controls do. Only the current card's views are in the window.
    void DoRelayer() override
    {
        if (!m_placed || g_engine.screen == nullptr || !OnCurrentCard())
            return;
        ZVObject *t_owner = GetOwner()->GetOwner();
        if (t_owner == nullptr)
            return;
        SiblingsBelow t_below(GetOwner(), t_owner);
        t_owner->VisitChildren(kZVVisitStyleDepthFirst, 0, &t_below);
        // Nearest first; one whose view is not in this window (not placed) is passed over.
        for (auto t_each = t_below.views.rbegin(); t_each != t_below.views.rend(); ++t_each)
            if (g_engine.screen->RestackNativeView(m_view, *t_each))
                return;
        g_engine.screen->RestackNativeView(m_view, nullptr);
    }

  private:
    // The views of the control's siblings below it, bottom first (the children of one owner, visited in
    // layer order; a group's own children are not its siblings).
    struct SiblingsBelow : ZVObjectVisitor
    {
        SiblingsBelow(ZVObject *p_control, ZVObject *p_owner) : control(p_control), owner(p_owner) {}
        bool OnObject(ZVObject *p_object) override
        {
            if (p_object == control)
                return false;
            if (p_object->GetOwner() == owner && p_object->GetNativeLayer() != nullptr &&
                p_object->GetNativeLayer()->IsOpen() && p_object->GetNativeLayer()->GetNativeView() != nullptr)
                views.push_back(p_object->GetNativeLayer()->GetNativeView());
            return true;
        }
        ZVObject *control;
        ZVObject *owner;
        std::vector<void *> views;
    };

    // Whether the control is on its stack's current card (inside groups or not).
    bool OnCurrentCard() const
    {
        ZVObject *t_card = GetOwner();
        while (t_card != nullptr && t_card->GetType() != kZVChunkTypeCard)
            t_card = t_card->GetOwner();
        ZVObjectHandle t_stack = GetOwner()->GetStack();
        return t_card != nullptr && t_stack.IsValid() && ZVStackGetCurrentCard(t_stack.Get()) == t_card;
    }

    // The window of the owner's stack, or null while it has none (not open, or no user interface).
    void *StackWindow() const
    {
        ZVObjectHandle t_handle = GetOwner()->GetStack();
        ZVStack *t_stack = t_handle.IsValid() ? ZVStackFromObject(t_handle.Get()) : nullptr;
        return t_stack != nullptr ? t_stack->GetWindow() : nullptr;
    }

    // Puts the view at the rectangle last applied (a deferred one waits until it is applied), shown only
    // while the control is open and the layer shows.
    void Place()
    {
        void *t_window = StackWindow();
        if (!IsOpen() || t_window == nullptr || g_engine.screen == nullptr)
            return;
        m_placed = g_engine.screen->PlaceNativeView(t_window, m_view, m_area, m_viewport, ShouldShow()) || m_placed;
    }

    void Unplace()
    {
        if (!m_placed || g_engine.screen == nullptr)
            return;
        g_engine.screen->RemoveNativeView(m_view);
        m_placed = false;
    }

    void *m_view;
    ZVRectangle m_area = {0, 0, 0, 0};
    ZVRectangle m_viewport = {0, 0, 0, 0};
    bool m_placed = false;
};

} // namespace

ZVNativeLayer *ZVWindowedNativeLayerCreate(ZVObject *p_owner, void *p_view)
{
    return new (std::nothrow) ZVWindowedNativeLayer(p_owner, p_view);
}
