// A card's reference to one of its controls.
#include "engine/objects/control_reference.h"

#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_object_services.h"
#include "foundation/stream.h"

// The cached handle has to be dropped because GetControlHandle looks the id up only when that
// handle is invalid; kept, it would go on answering with the former control.
void ZVControlRef::SetId(uint32_t p_id)
{
    m_control.Release();
    m_control_id = p_id;
}

// Null clears the cached control and makes the id 0.
void ZVControlRef::SetControl(ZVObject *p_control)
{
    m_control.Set(p_control);
    m_control_id = p_control != nullptr ? p_control->GetId() : 0;
}

ZVObjectHandle ZVControlRef::GetControlHandle()
{
    // A control that died is asked for again as well: one brought back by undo has a new handle.
    if (!m_control.IsValid())
    {
        // Without a card there is nothing to ask, and the invalid handle is returned as it is. A
        // lookup that finds nothing is repeated at the next call.
        ZVObject *t_card = m_card.Get();
        if (t_card != nullptr)
        {
            ZVObjectHandle t_stack = t_card->GetStack();
            if (t_stack.IsValid())
                m_control.Set(g_zv_stack_object_services->stack_find_control_by_id(t_stack.Get(), kZVChunkTypeControl,
                                                                                   m_control_id, true));
            else
                m_control.Release();
        }
    }
    return m_control;
}

ZVObject *ZVControlRef::GetControl()
{
    return GetControlHandle().Get();
}

bool ZVControlRef::Visit(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor)
{
    ZVObject *t_control = GetControl();
    if (t_control == nullptr)
        return true;
    return t_control->Visit(p_style, p_part, p_visitor);
}

// The caller has already read the tag byte that Save writes. A failed read leaves the id and the
// cache as they were.
ZVIOStatus ZVControlRef::Load(ZVStreamRef p_stream)
{
    uint32_t t_id;
    if (!ZVStreamReadUInt32(p_stream, t_id))
        return kZVIOStatusError;
    SetId(t_id);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVControlRef::Save(ZVStreamRef p_stream) const
{
    return ZVStreamWriteUInt8(p_stream, kZVControlRefTag) && ZVStreamWriteUInt32(p_stream, m_control_id)
               ? kZVIOStatusNormal
               : kZVIOStatusError;
}
