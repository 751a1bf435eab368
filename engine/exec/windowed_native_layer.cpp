// A native layer whose view lives in the stack's window, placed there by the screen.
#include "engine/exec/windowed_native_layer.h"

#include <new>

#include "engine/drawing/context.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/native_layer.h"
#include "engine/objects/object.h"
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
    void DoAttach() override { Place(); }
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
    void DoRelayer() override {}

  private:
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
