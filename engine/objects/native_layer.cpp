/*
 * Turns a control's events into calls on the platform view. Visibility and tool changes meet in
 * ShouldShow, and UpdateVisibility then applies the kept geometry or starts deferring it. While
 * deferring, geometry events only overwrite the deferred rectangles, so the last one wins. A new
 * layer starts out deferring.
 */
#include "engine/objects/native_layer.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties_private.h"

void ZVNativeLayer::OnOpen()
{
    m_open = true;
    DoAttach();
}

void ZVNativeLayer::OnClose()
{
    m_open = false;
    DoDetach();
}

void ZVNativeLayer::ApplyDeferred()
{
    if (!m_defer)
        return;
    DoSetViewportGeometry(m_deferred_viewport);
    DoSetGeometry(m_deferred_rect);
    m_viewport = m_deferred_viewport;
    m_rect = m_deferred_rect;
    m_defer = false;
}

bool ZVNativeLayer::OnPaint(ZVContext *p_context)
{
    // A drawable layer can still be deferring, as a new one is, so pending geometry goes in before
    // the paint.
    if (m_can_render)
        ApplyDeferred();
    return DoPaint(p_context);
}

void ZVNativeLayer::OnGeometryChanged(const ZVRectangle &p_rect)
{
    if (m_defer)
    {
        m_deferred_rect = p_rect;
        return;
    }
    DoSetGeometry(p_rect);
    m_rect = p_rect;
}

void ZVNativeLayer::ReapplyGeometry()
{
    DoSetGeometry(m_rect);
}

void ZVNativeLayer::OnViewportGeometryChanged(const ZVRectangle &p_viewport)
{
    if (m_defer)
    {
        m_deferred_viewport = p_viewport;
        return;
    }
    DoSetViewportGeometry(p_viewport);
    m_viewport = p_viewport;
}

void ZVNativeLayer::OnVisibilityChanged(bool p_visible)
{
    // Compared before and after, since visibility alone does not decide: without a live tool the
    // view stays hidden and nothing is called.
    bool t_was = ShouldShow();
    m_visible = p_visible;
    if (ShouldShow() != t_was)
        UpdateVisibility();
}

void ZVNativeLayer::OnToolChanged(uint32_t p_tool)
{
    bool t_was = ShouldShow();
    m_live_tool = p_tool == kZVToolBrowse || p_tool == kZVToolHelp;
    if (ShouldShow() != t_was)
        UpdateVisibility();
    if (m_owner != nullptr)
        ZVObjectRedraw(m_owner);
}

void ZVNativeLayer::OnLayerChanged()
{
    DoRelayer();
}

void ZVNativeLayer::SetCanRenderToContext(bool p_flag)
{
    if (m_can_render == p_flag)
        return;
    m_can_render = p_flag;
    UpdateVisibility();
}

void ZVNativeLayer::UpdateVisibility()
{
    bool t_show = ShouldShow();
    if (t_show || m_can_render)
        ApplyDeferred();
    else if (!m_defer)
    {
        // Seeded with the current geometry, so that when only one rectangle changes while hidden,
        // ApplyDeferred does not bring back an outdated value for the other.
        m_defer = true;
        m_deferred_rect = m_rect;
        m_deferred_viewport = m_viewport;
    }
    // Comes after ApplyDeferred, so a view being shown already has its latest geometry.
    DoSetVisible(t_show);
}
