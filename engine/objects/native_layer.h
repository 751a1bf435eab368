// A native layer: the platform view (a child window) a control shows in place of or over its drawn
// content. The base keeps what does not depend on the platform (whether the control is open and visible,
// whether its stack is in a live tool, whether the view can be drawn into a context, the view's rectangle
// and the visible part of the card) and decides when the view is shown, hidden or moved; the platform part
// does it. While a layer is hidden and cannot be drawn into a context, geometry changes are only kept, and
// applied when it shows or becomes drawable.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"

class ZVObject;
class ZVContext;

class ZVNativeLayer
{
  public:
    ZVNativeLayer(ZVObject *p_owner) : m_owner(p_owner) {}
    virtual ~ZVNativeLayer() = default;
    ZVNativeLayer(const ZVNativeLayer &) = delete;
    ZVNativeLayer &operator=(const ZVNativeLayer &) = delete;

    void OnOpen();
    void OnClose();
    // False when the view could not be drawn into the context.
    bool OnPaint(ZVContext *p_context);
    void OnGeometryChanged(const ZVRectangle &p_rect);
    void OnViewportGeometryChanged(const ZVRectangle &p_viewport);
    void ReapplyGeometry();
    void OnVisibilityChanged(bool p_visible);
    void OnToolChanged(uint32_t p_tool);
    void OnLayerChanged();

    virtual void *GetNativeView() const = 0;
    bool GetCanRenderToContext() const { return m_can_render; }
    void SetCanRenderToContext(bool p_flag);
    bool ShouldShow() const { return m_live_tool && m_visible; }
    bool IsOpen() const { return m_open; }
    const ZVRectangle &GetRect() const { return m_rect; }
    const ZVRectangle &GetViewport() const { return m_viewport; }
    bool IsDeferring() const { return m_defer; }

  protected:
    virtual void DoAttach() = 0;
    virtual void DoDetach() = 0;
    virtual bool DoPaint(ZVContext *p_context) = 0;
    virtual void DoSetVisible(bool p_visible) = 0;
    virtual void DoSetGeometry(const ZVRectangle &p_rect) = 0;
    virtual void DoSetViewportGeometry(const ZVRectangle &p_viewport) = 0;
    virtual void DoRelayer() = 0;

    ZVObject *GetOwner() const { return m_owner; }

  private:
    void UpdateVisibility();
    void ApplyDeferred();

    ZVObject *m_owner;
    bool m_open = false;
    bool m_visible = false;
    bool m_live_tool = false;
    bool m_can_render = true;
    ZVRectangle m_rect = {0, 0, 0, 0};
    ZVRectangle m_viewport = {0, 0, 0, 0};
    bool m_defer = true;
    ZVRectangle m_deferred_rect = {0, 0, 0, 0};
    ZVRectangle m_deferred_viewport = {0, 0, 0, 0};
};

// The layer of a program without a window system: the view is kept and answered, it is never shown, and
// a paint draws nothing and answers false, as for a view that cannot be drawn.
ZVNativeLayer *ZVHeadlessNativeLayerCreate(ZVObject *p_owner, void *p_view);
