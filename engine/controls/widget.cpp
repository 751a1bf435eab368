// The widget control: kind, saved state, its record and its one property.
#include "engine/controls/widget.h"

#include <new>

#include "engine/controls/control_kinds.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "engine/objects/typed_value.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "engine/objects/io_try.h"

namespace
{
template <typename T> void Assign(T &x_slot, T p_value)
{
    if (p_value != nullptr)
        ZVValueRetain(p_value);
    if (x_slot != nullptr)
        ZVValueRelease(x_slot);
    x_slot = p_value;
}

bool SameKey(ZVDataRef p_left, ZVDataRef p_right)
{
    if (p_left == nullptr || p_right == nullptr)
        return p_left == p_right;
    return ZVDataIsEqualTo(p_left, p_right);
}
} // namespace

ZVWidget::ZVWidget() = default;

ZVWidget::ZVWidget(const ZVWidget &p_source) : ZVObjectKind(p_source) {}

ZVWidget::~ZVWidget()
{
    Assign(m_kind, static_cast<ZVNameRef>(nullptr));
    Assign(m_kind_text, static_cast<ZVStringRef>(nullptr));
    Assign(m_saved_state, static_cast<ZVValueRef>(nullptr));
    ForgetStateBytes();
}

void ZVWidget::ForgetStateBytes()
{
    Assign(m_state_bytes, static_cast<ZVDataRef>(nullptr));
    Assign(m_state_key, static_cast<ZVDataRef>(nullptr));
}

uint32_t ZVWidget::GetMinimumFileVersion() const
{
    return kZVWidgetMinimumFileVersion;
}

void ZVWidget::Draw(ZVContext *, const ZVRectangle &, bool, bool) {}

ZVControl *ZVWidget::HitTest(int32_t, int32_t)
{
    return nullptr;
}

bool ZVWidget::IntersectsRect(const ZVRectangle &p_rect)
{
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return false;
    ZVRectangle t_meet = ZVU_intersect_rect(m_rect, p_rect);
    return t_meet.width != 0 && t_meet.height != 0;
}

ZVControl *ZVWidget::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    ZVWidget *t_copy = new (std::nothrow) ZVWidget(*this);
    if (t_copy == nullptr)
        return nullptr;
    if (p_attach)
        t_copy->Attach(p_placement, p_invisible);
    // Unbound, the widget's state is its saved one: the copy takes it along rather than binding to none.
    t_copy->Bind(m_kind_text, m_saved_state);
    if (m_state_bytes != nullptr)
    {
        Assign(t_copy->m_state_bytes, m_state_bytes);
        Assign(t_copy->m_state_key, m_state_key);
    }
    return t_copy;
}

void ZVWidget::Bind(ZVStringRef p_kind, ZVValueRef p_state)
{
    // The module would be looked up here; there is no module runtime, so the bind fails and the control
    // keeps the state it was given.
    Assign(m_kind_text, p_kind);
    ZVNameRef t_kind = nullptr;
    if (p_kind != nullptr && ZVNameCreate(p_kind, t_kind))
    {
        Assign(m_kind, t_kind);
        ZVValueRelease(t_kind);
    }
    else
        Assign(m_kind, static_cast<ZVNameRef>(nullptr));
    Assign(m_saved_state, p_state);
}

bool ZVWidget::DeleteKeepingState(bool)
{
    // An unbound widget already holds its state: nothing needs capturing before the delete.
    return Delete();
}

ZVIOStatus ZVWidget::Save(ZVStreamRef p_stream, uint32_t, bool p_force_extended, uint32_t p_version)
{
    if (p_version < kZVWidgetMinimumFileVersion)
        return kZVIOStatusNormal;
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagWidget));
    ZV_TRY(ZVObjectSave(this, p_stream, false, p_force_extended, p_version));
    ZV_TRY(ZVIOWriteString(p_stream, m_kind_text != nullptr ? m_kind_text : kZVEmptyString));
    if (m_state_bytes != nullptr && SameKey(m_state_key, ZVStackSecurityGetKey()))
        ZV_TRY(ZVIOWriteBytes(p_stream, ZVDataGetBytePtr(m_state_bytes), 1, ZVDataGetLength(m_state_bytes)));
    else
        ZV_TRY(ZVIOWriteValue(p_stream, m_saved_state != nullptr ? m_saved_state : kZVNull));
    return ZVObjectSavePropertySetRecords(this, p_stream, p_version);
}

ZVIOStatus ZVWidget::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    // The kind as text: a name would give back whichever spelling of it the engine met first.
    ZVAutoRelease<ZVStringRef> t_kind;
    ZV_TRY(ZVIOReadString(p_stream, t_kind.Out()));
    uint64_t t_start = 0, t_end = 0;
    bool t_positioned = ZVStreamTell(p_stream, t_start);
    ZVValueRef t_state = nullptr;
    ZV_TRY(ZVIOReadValue(p_stream, t_state));
    ZVAutoRelease<ZVValueRef> t_state_holder(t_state);
    ForgetStateBytes();
    // The bytes of the value as they stand, when the stream can give them again.
    if (t_positioned && ZVStreamTell(p_stream, t_end) && t_end > t_start && t_end - t_start <= UINT32_MAX &&
        ZVStreamSeek(p_stream, t_start))
    {
        uint32_t t_length = uint32_t(t_end - t_start);
        byte_t *t_bytes;
        if (!ZVMemoryAllocate(t_length, t_bytes))
            return kZVIOStatusError;
        ZVDataRef t_data = nullptr;
        if (ZVIOReadBytes(p_stream, t_bytes, t_length) != kZVIOStatusNormal ||
            !ZVDataCreateWithBytesAndRelease(t_bytes, t_length, t_data))
        {
            ZVMemoryDeallocate(t_bytes);
            return kZVIOStatusError;
        }
        m_state_bytes = t_data;
        Assign(m_state_key, ZVStackSecurityGetKey());
    }
    Bind(t_kind.Get(), ZVValueGetTypeCode(t_state) == kZVValueTypeCodeNull ? nullptr : t_state);
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

// ---- Property table.

namespace
{
void GetKindProperty(ZVExecContext &, void *p_target, ZVStringRef &r_kind)
{
    ZVWidget *t_widget = static_cast<ZVWidget *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
    ZVStringRef t_text = t_widget->GetKind() != nullptr ? ZVNameGetString(t_widget->GetKind()) : kZVEmptyString;
    r_kind = ZVValueRetain(t_text);
}

const ZVPropertyInfo kZVWidgetPropertyRows[] = {
    {kZVPropertyIdKind, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetKindProperty), nullptr, false,
     false, kZVPropertyChunkKindObject},
};
} // namespace

extern const ZVPropertyTable kZVWidgetPropertyTable = {&kZVControlPropertyTable, 1, kZVWidgetPropertyRows};

ZVWidget *ZVWidgetCast(ZVObject *p_object)
{
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeWidget ||
        p_object->GetPropertyTable() != &kZVWidgetPropertyTable)
        return nullptr;
    return static_cast<ZVWidget *>(p_object);
}

// ---- Makers and the engine's hooks.

ZVControl *ZVWidgetCreate()
{
    return new (std::nothrow) ZVWidget();
}

bool ZVWidgetDeleteKeepingState(ZVObject *p_widget, bool p_undoable)
{
    if (ZVWidget *t_widget = ZVWidgetCast(p_widget))
        return t_widget->DeleteKeepingState(p_undoable);
    return p_widget->Delete();
}

