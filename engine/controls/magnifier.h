// The magnifier control (type 57): an enlarged view of the image being edited in magnify mode, which
// passes its mouse input to that image's editing code. Its stack-file record is tag 16 and the object part
// alone.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/objects/object_kind.h"

// The control's properties and none of its own.
extern const ZVPropertyTable kZVMagnifierPropertyTable;

class ZVMagnifier : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeMagnifier, "control", &kZVMagnifierPropertyTable, &ZVObjectVisitor::OnControl)

  public:
    ZVMagnifier() = default;
    ZVMagnifier(const ZVMagnifier &p_source);
    ~ZVMagnifier() override;

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;

    // Opening makes this the engine's magnifier; closing ends magnify mode and forgets it.
    void Open() override;
    void Close() override;
    // The magnifier takes no keyboard focus.
    bool FocusNext() override;
    bool FocusPrevious() override;
    // The mouse goes to the magnified image; without one it is not handled.
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    void MouseRelease(uint32_t p_button) override;
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;

    bool HasEntered() const { return m_entered != 0; }

  private:
    uint16_t m_entered = 0;
};

// The magnifier behind an object pointer; null for anything else.
ZVMagnifier *ZVMagnifierCast(ZVObject *p_object);
// The open magnifier, and the image being edited in magnify mode (null: none). The image editing code
// sets the image when it enters magnify mode and clears it when it leaves.
ZVObject *ZVMagnifierGetOpen();
ZVObject *ZVMagnifierGetMagnifiedImage();
void ZVMagnifierSetMagnifiedImage(ZVObject *p_image);
