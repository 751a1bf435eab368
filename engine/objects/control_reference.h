// A card's reference to one of its controls: an entry of the card's object list. It stores the control's
// id, which is what stack files keep, and caches the control's handle once resolved through the card's
// stack; a control that was deleted leaves the id in place and the reference answering null.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/list_node.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/object_visitor.h"
#include "foundation/value.h"

class ZVObject;

// The tag byte of a control reference in a stack file.
constexpr uint8_t kZVControlRefTag = 7;

class ZVControlRef : public ZVListNode
{
  public:
    ZVControlRef() = default;
    ZVControlRef(const ZVControlRef &) = delete;
    ZVControlRef &operator=(const ZVControlRef &) = delete;
    // Releases both handles; the node destructor unlinks it.
    ~ZVControlRef() override = default;

    uint32_t GetId() const { return m_control_id; }
    // Forgets the cached control and takes the id.
    void SetId(uint32_t p_id);
    // Caches the control and takes its id.
    void SetControl(ZVObject *p_control);
    void SetCard(ZVObject *p_card) { m_card.Set(p_card); }
    ZVObject *GetCard() const { return m_card.Get(); }
    void ClearCache() { m_control.Release(); }

    // The cached control's handle; with none cached (or the cached one dead), the card's stack is asked
    // for a control of the id and its answer (possibly none) is cached.
    ZVObjectHandle GetControlHandle();
    // The control while it exists, else null.
    ZVObject *GetControl();
    // The control's own visit; true (go on) when the control is gone.
    bool Visit(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor);

    // The record after its tag byte: the id, big-endian.
    ZVIOStatus Load(ZVStreamRef p_stream);
    // The tag byte 7 and the id.
    ZVIOStatus Save(ZVStreamRef p_stream) const;

    ZVControlRef *NextRef() const { return static_cast<ZVControlRef *>(Next()); }

  private:
    uint32_t m_control_id = 0;
    ZVObjectHandle m_control;
    ZVObjectHandle m_card;
};
