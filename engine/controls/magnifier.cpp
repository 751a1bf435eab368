// The magnifier control: its record, the engine's magnifier and magnified image, and the mouse input it
// hands to the image.
#include "engine/controls/magnifier.h"
#include "engine/controls/control_kinds.h"

#include <new>

#include "engine/objects/object_record.h"
#include "engine/objects/paint_services.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"

namespace
{
// The open magnifier and the image it magnifies.
ZVObjectHandle s_magnifier;
// Both are handles, not bare pointers, so Get yields null once nothing is held and callers test
// for that. The image is set and cleared only through ZVMagnifierSetMagnifiedImage.
ZVObjectHandle s_magnified_image;
} // namespace

const ZVPropertyTable kZVMagnifierPropertyTable = {&kZVControlPropertyTable, 0, nullptr};

// Copies the control part alone: m_entered starts at 0 in the copy, and the copy does not become
// the open magnifier until its own Open runs.
ZVMagnifier::ZVMagnifier(const ZVMagnifier &p_source) : ZVControl(p_source) {}

ZVMagnifier::~ZVMagnifier()
{
    // Another magnifier may have opened since and taken the handle, so it is released only when it
    // still names this one.
    if (s_magnifier.Get() == this)
        s_magnifier.Release();
}

// Tag 16 and the object part; a magnifier has no property sets in its record.
ZVIOStatus ZVMagnifier::Save(ZVStreamRef p_stream, uint32_t, bool p_force_extended, uint32_t p_version)
{
    ZVIOStatus t_status = ZVIOWriteUInt8(p_stream, kZVStackFileTagMagnifier);
    // A failed tag write ends the record here, since an object part without its tag could not be
    // recognized on reading.
    if (t_status != kZVIOStatusNormal)
        return t_status;
    return ZVObjectSave(this, p_stream, false, p_force_extended, p_version);
}

ZVIOStatus ZVMagnifier::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    return ZVObjectLoad(this, p_stream, p_version);
}

void ZVMagnifier::Open()
{
    ZVControl::Open();
    // The last magnifier opened wins; an earlier one that is still open loses the handle without
    // being told.
    s_magnifier.Set(this);
    m_entered = 0;
}

void ZVMagnifier::Close()
{
    // The image leaves magnify mode before the handle is released, so code run by end_magnify can
    // still reach this control through ZVMagnifierGetOpen.
    ZVControl::Close();
    if (ZVObject *t_image = s_magnified_image.Get())
        g_zv_paint_services->end_magnify(t_image);
    if (s_magnifier.Get() == this)
        s_magnifier.Release();
}

bool ZVMagnifier::FocusNext()
{
    return false;
}

bool ZVMagnifier::FocusPrevious()
{
    return false;
}

bool ZVMagnifier::MouseMove(int32_t p_x, int32_t p_y)
{
    ZVObject *t_image = s_magnified_image.Get();
    if (t_image == nullptr)
        return false;
    // The cursor follows the image's stack's tool through the stack window, which keeps it itself.
    m_entered = 1;
    return g_zv_paint_services->magnify_mouse_move(t_image, p_x, p_y);
}

void ZVMagnifier::MouseRelease(uint32_t)
{
    // Undoes the mark MouseMove sets, so HasEntered is true only between a move over a magnified
    // image and the next release.
    m_entered = 0;
}

bool ZVMagnifier::MouseDown(uint32_t p_button)
{
    ZVObject *t_image = s_magnified_image.Get();
    return t_image != nullptr && g_zv_paint_services->magnify_mouse_down(t_image, p_button);
}

bool ZVMagnifier::MouseUp(uint32_t p_button)
{
    ZVObject *t_image = s_magnified_image.Get();
    return t_image != nullptr && g_zv_paint_services->magnify_mouse_up(t_image, p_button);
}

bool ZVMagnifier::DoubleDown(uint32_t p_button)
{
    ZVObject *t_image = s_magnified_image.Get();
    return t_image != nullptr && g_zv_paint_services->magnify_double_down(t_image, p_button);
}

bool ZVMagnifier::DoubleUp(uint32_t p_button)
{
    ZVObject *t_image = s_magnified_image.Get();
    return t_image != nullptr && g_zv_paint_services->magnify_double_up(t_image, p_button);
}

void ZVMagnifier::Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool, bool)
{
    // With no magnified image nothing is painted at all, not even a background.
    if (ZVObject *t_image = s_magnified_image.Get())
        g_zv_paint_services->magnify_draw(t_image, p_context, p_dirty);
}

ZVControl *ZVMagnifier::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    ZVMagnifier *t_copy = new (std::nothrow) ZVMagnifier(*this);
    // Without p_attach the copy belongs to no owner yet and the caller must place or delete it. A
    // null return means the allocation failed.
    if (t_copy != nullptr && p_attach)
        t_copy->Attach(p_placement, p_invisible);
    return t_copy;
}

// ---- Free forms.

ZVMagnifier *ZVMagnifierCast(ZVObject *p_object)
{
    // The property table is checked as well as the type number, because the static_cast below is
    // valid only for a real ZVMagnifier.
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeMagnifier ||
        p_object->GetPropertyTable() != &kZVMagnifierPropertyTable)
        return nullptr;
    return static_cast<ZVMagnifier *>(p_object);
}

ZVObject *ZVMagnifierGetOpen()
{
    return s_magnifier.Get();
}

ZVObject *ZVMagnifierGetMagnifiedImage()
{
    return s_magnified_image.Get();
}

void ZVMagnifierSetMagnifiedImage(ZVObject *p_image)
{
    if (p_image != nullptr)
        s_magnified_image.Set(p_image);
    else
        s_magnified_image.Release();
}

ZVControl *ZVMagnifierCreate()
{
    return new (std::nothrow) ZVMagnifier();
}
