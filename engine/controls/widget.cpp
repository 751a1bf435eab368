// The widget control: kind, saved state, its record and its one property.
#include "engine/controls/widget.h"

#include "engine/objects/native_layer.h"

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
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/undo_list.h"
#include "engine/objects/widget_services.h"
#include "engine/controls/control_drawing.h"
#include "engine/drawing/context.h"
#include "engine/drawing/graphics_context.h"
#include "engine/script/parameter.h"

namespace
{
// Retains the new value before it releases the old one, so assigning the value a slot already
// holds cannot drop its last reference in between. A null value just empties the slot.
template <typename T> void Assign(T &x_slot, T p_value)
{
    if (p_value != nullptr)
        ZVValueRetain(p_value);
    if (x_slot != nullptr)
        ZVValueRelease(x_slot);
    x_slot = p_value;
}

// Two absent keys count as the same key, and an absent key never matches a present one. The null
// test comes first, so the byte comparison only ever gets two real values.
bool SameKey(ZVDataRef p_left, ZVDataRef p_right)
{
    if (p_left == nullptr || p_right == nullptr)
        return p_left == p_right;
    return ZVDataIsEqualTo(p_left, p_right);
}
} // namespace

ZVWidget::ZVWidget() = default;

ZVWidget::ZVWidget(const ZVWidget &p_source) : ZVControl(p_source) {}

ZVWidget::~ZVWidget()
{
    // The widget goes first, while the kind and the saved state are still in place. After that
    // each slot is emptied through Assign, which gives up the reference the slot holds.
    ReleaseWidget();
    Assign(m_kind, static_cast<ZVNameRef>(nullptr));
    Assign(m_kind_text, static_cast<ZVStringRef>(nullptr));
    Assign(m_saved_state, static_cast<ZVValueRef>(nullptr));
    ForgetStateBytes();
}

// The bytes and their key are only meaningful as a pair, so they are dropped together.
void ZVWidget::ForgetStateBytes()
{
    Assign(m_state_bytes, static_cast<ZVDataRef>(nullptr));
    Assign(m_state_key, static_cast<ZVDataRef>(nullptr));
}

uint32_t ZVWidget::GetMinimumFileVersion() const
{
    return kZVWidgetMinimumFileVersion;
}

void ZVWidget::ReleaseWidget()
{
    // The member is cleared before the reference is given up, so that code reached from the
    // release already finds the control unbound.
    ZVValueRef t_widget = m_widget;
    m_widget = nullptr;
    ZVValueRelease(t_widget);
}

bool ZVWidget::IsLive()
{
    if (m_widget == nullptr)
        return false;
    uint32_t t_tool = GetCurrentTool(this);
    return t_tool == kZVToolBrowse || t_tool == kZVToolHelp;
}

// The caller owns the reference it gets and must release it. While bound, the answer is asked of
// the module each time, and a failed save gives null rather than falling back to m_saved_state.
ZVValueRef ZVWidget::CopyState() const
{
    if (m_widget == nullptr)
        return m_saved_state != nullptr ? ZVValueRetain(m_saved_state) : nullptr;
    ZVValueRef t_state = nullptr;
    if (!g_zv_widget_services->save_state(m_widget, t_state))
        return nullptr;
    return t_state;
}

void ZVWidget::Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    // Only a type 0 context may be cast to ZVGraphicsContext. With any other type the pointer
    // stays null, so even a bound widget draws the placeholder in a recording context.
    ZVGraphicsContext *t_graphics = p_context->GetType() == 0 ? static_cast<ZVGraphicsContext *>(p_context) : nullptr;
    if (m_widget != nullptr && t_graphics != nullptr)
    {
        g_zv_widget_services->paint(m_widget, t_graphics->GetGContext());
        // A view that can be drawn into a context is drawn over the widget's own content; one that
        // cannot (or has no window to draw from) leaves that content as it is.
        if (ZVNativeLayer *t_layer = GetNativeLayer(); t_layer != nullptr && t_layer->GetCanRenderToContext())
            t_layer->OnPaint(p_context);
    }
    else
    {
        // The placeholder: the background colour over white in the opaque stipple.
        ZVColor t_color;
        ZVObjectGetEffectiveColor(this, kZVObjectColorBack, t_color);
        p_context->SetForeground(t_color);
        p_context->SetBackground(ZVColor{0xFFFF, 0xFFFF, 0xFFFF});
        p_context->SetFillStyle(kZVFillOpaqueStippled, nullptr, 0, 0);
        // Fills only the part of the control inside the dirty rectangle.
        ZVRectangle t_area = ZVU_intersect_rect(m_rect, p_dirty);
        p_context->FillRect(t_area, false);
        // Puts the context back to a black background and a solid fill, so the stipple does not
        // carry over into what is drawn next.
        p_context->SetBackground(ZVColor{0, 0, 0});
        p_context->SetFillStyle(kZVFillSolid, nullptr, 0, 0);
    }
    ZVControlDrawEnd(this, p_context, p_isolated);
}

ZVControl *ZVWidget::HitTest(int32_t p_x, int32_t p_y)
{
    // Tests for a bound widget rather than for IsLive, so the control can still be hit while a
    // tool other than browse or help is active.
    if (m_widget == nullptr || (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()))
        return nullptr;
    // A disabled widget lets the pointer through in the browse tool only; under other tools it can
    // still be hit.
    if (GetFlag(kZVObjectFlagDisabled) && GetCurrentTool(this) == kZVToolBrowse)
        return nullptr;
    return g_zv_widget_services->hit_test(this, p_x, p_y) ? this : nullptr;
}

bool ZVWidget::MouseMove(int32_t p_x, int32_t p_y)
{
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return false;
    if (!IsLive())
        return ZVControl::MouseMove(p_x, p_y);
    // Comes after the IsLive test on purpose: a disabled widget ignores the pointer when live, but
    // still gets the control's own handling under the other tools.
    if (GetFlag(kZVObjectFlagDisabled))
        return false;
    return g_zv_widget_services->mouse_move(this, p_x, p_y);
}

bool ZVWidget::MouseDown(uint32_t p_button)
{
    // While the grab state is set, the press belongs to the control's own handling, even if the
    // widget is live. MouseUp makes the same test, so both halves of a click take the same route
    // as long as the state holds.
    if (GetState(kZVObjectStateGrab) || !IsLive())
        return ZVControl::MouseDown(p_button);
    // The service's answer is dropped and the press always counts as handled. DoubleDown and
    // DoubleUp, by contrast, return what the service answers.
    g_zv_widget_services->mouse_down(this, p_button);
    return true;
}

bool ZVWidget::MouseUp(uint32_t p_button)
{
    if (GetState(kZVObjectStateGrab) || !IsLive())
        return ZVControl::MouseUp(p_button);
    g_zv_widget_services->mouse_up(this, p_button, false);
    return true;
}

void ZVWidget::MouseRelease(uint32_t p_button)
{
    if (!IsLive())
    {
        ZVControl::MouseRelease(p_button);
        return;
    }
    // The last argument tells the service that this is a release and not an ordinary mouse up, for
    // which MouseUp and DoubleUp pass false.
    g_zv_widget_services->mouse_up(this, p_button, true);
}

bool ZVWidget::DoubleDown(uint32_t p_button)
{
    if (!IsLive())
        return ZVControl::DoubleDown(p_button);
    return g_zv_widget_services->mouse_down(this, p_button);
}

bool ZVWidget::DoubleUp(uint32_t p_button)
{
    if (!IsLive())
        return ZVControl::DoubleUp(p_button);
    return g_zv_widget_services->mouse_up(this, p_button, false);
}

// The widget gets the key code but not the text. A key it does not take goes on to the control
// with both.
bool ZVWidget::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    // The wheel keys reach the widget under the pointer and still go on as not handled.
    if (IsLive() && g_zv_widget_services->key_down(this, p_key))
        return true;
    return ZVControl::KeyDown(p_text, p_key);
}

void ZVWidget::Timer(ZVNameRef p_name, ZVParameter *p_parameters)
{
    // The "internal" timer, in any letter case, is the widget's own. Other names, and this one
    // while unbound, go to the control.
    if (m_widget != nullptr && ZVNameIsEqualToCaseless(p_name, ZVNAME("internal")))
    {
        g_zv_widget_services->timer(this, p_parameters);
        return;
    }
    ZVControl::Timer(p_name, p_parameters);
}

void ZVWidget::OnOpen()
{
    // The widget is told before the control's own opening, and OnClose tells it after the
    // control's own closing, so the two notices enclose the control's handling. The flag says
    // whether the browse tool is active.
    if (m_widget != nullptr)
        g_zv_widget_services->notice(this, kZVWidgetNoticeOpen, GetCurrentTool(this) == kZVToolBrowse);
    ZVControl::OnOpen();
}

void ZVWidget::OnClose()
{
    ZVControl::OnClose();
    if (m_widget != nullptr)
        g_zv_widget_services->notice(this, kZVWidgetNoticeClose, false);
}

void ZVWidget::ToolChanged(uint32_t p_tool)
{
    // As in the handlers that follow, the control updates itself first, so the widget gets its
    // notice once that handling is done.
    ZVControl::ToolChanged(p_tool);
    if (m_widget != nullptr)
        g_zv_widget_services->notice(this, kZVWidgetNoticeTool, p_tool == kZVToolBrowse);
}

void ZVWidget::LayerChanged()
{
    ZVControl::LayerChanged();
    if (m_widget != nullptr)
        g_zv_widget_services->notice(this, kZVWidgetNoticeLayer, false);
}

void ZVWidget::VisibilityChanged(bool p_visible)
{
    ZVControl::VisibilityChanged(p_visible);
    if (m_widget != nullptr)
        g_zv_widget_services->notice(this, kZVWidgetNoticeVisibility, p_visible);
}

void ZVWidget::GeometryChanged()
{
    ZVControl::GeometryChanged();
    if (m_widget != nullptr)
        g_zv_widget_services->notice(this, kZVWidgetNoticeGeometry, false);
}

void ZVWidget::Recompute()
{
    ZVControl::Recompute();
    if (m_widget != nullptr)
        g_zv_widget_services->notice(this, kZVWidgetNoticeRecompute, false);
}

bool ZVWidget::Delete()
{
    // A refused deletion leaves the widget bound and running; it is released only after the
    // control has really been deleted.
    if (!ZVControl::Delete())
        return false;
    ReleaseWidget();
    return true;
}

void ZVWidget::Undo(ZVUndoRecord *p_record)
{
    ZVControl::Undo(p_record);
    // A deletion undone: the widget comes back with the state it had when it was deleted.
    if (p_record != nullptr && p_record->kind == 3 && m_widget == nullptr)
    {
        // Bind rewrites both of these members, so its arguments are held by references of their
        // own until it returns. If binding fails again, Bind stores the same state back for a
        // later attempt.
        ZVAutoRelease<ZVStringRef> t_kind(m_kind_text != nullptr ? ZVValueRetain(m_kind_text) : nullptr);
        ZVAutoRelease<ZVValueRef> t_state(m_saved_state != nullptr ? ZVValueRetain(m_saved_state) : nullptr);
        Bind(t_kind.Get(), t_state.Get());
    }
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
    // The copy binds with this widget's state: the saved one while unbound.
    ZVAutoRelease<ZVValueRef> t_state(CopyState());
    t_copy->Bind(m_kind_text, t_state.Get());
    if (m_widget == nullptr && m_state_bytes != nullptr)
    {
        // An unbound original hands on its file bytes and their key too, so that a copy that stays
        // unbound saves the same bytes. This follows Bind, which would forget them if it
        // succeeded.
        Assign(t_copy->m_state_bytes, m_state_bytes);
        Assign(t_copy->m_state_key, m_state_key);
    }
    return t_copy;
}

// Lets go of the old widget first, then records the kind even if binding fails, so that the
// control still knows and saves which module it wants. On success the live widget becomes the only
// source of the state; on failure p_state is kept as the saved state, with null meaning none.
void ZVWidget::Bind(ZVStringRef p_kind, ZVValueRef p_state)
{
    ReleaseWidget();
    Assign(m_kind_text, p_kind);
    ZVNameRef t_kind = nullptr;
    if (p_kind != nullptr && ZVNameCreate(p_kind, t_kind))
    {
        Assign(m_kind, t_kind);
        // Assign took its own reference to the name, so the one from ZVNameCreate is given up
        // here.
        ZVValueRelease(t_kind);
    }
    else
        Assign(m_kind, static_cast<ZVNameRef>(nullptr));
    // The module runs the widget from here; a module that is missing or fails leaves the control unbound,
    // keeping the state it was given.
    ZVValueRef t_root = nullptr;
    if (p_kind != nullptr && g_zv_widget_services->bind(this, p_kind, p_state, t_root) && t_root != nullptr)
    {
        // Takes over the reference the service returned, without a further retain; ReleaseWidget
        // gives it up later.
        m_widget = t_root;
        // The state now lives in the widget, so the saved value and the file bytes would only go
        // stale.
        Assign(m_saved_state, static_cast<ZVValueRef>(nullptr));
        ForgetStateBytes();
        // A widget bound while the control is already open would otherwise miss the notice that
        // OnOpen sends.
        if (IsOpen())
            g_zv_widget_services->notice(this, kZVWidgetNoticeOpen, GetCurrentTool(this) == kZVToolBrowse);
        return;
    }
    Assign(m_saved_state, p_state);
}

bool ZVWidget::DeleteKeepingState(bool)
{
    // The state as it is now, for undo to bring back.
    ZVValueRef t_state = m_widget != nullptr ? CopyState() : nullptr;
    if (!Delete())
    {
        ZVValueRelease(t_state);
        return false;
    }
    if (t_state != nullptr)
    {
        Assign(m_saved_state, t_state);
        ZVValueRelease(t_state);
    }
    return true;
}

ZVIOStatus ZVWidget::Save(ZVStreamRef p_stream, uint32_t, bool p_force_extended, uint32_t p_version)
{
    // Reports success with nothing written, not even the tag, so an older format simply has no
    // record of this widget.
    if (p_version < kZVWidgetMinimumFileVersion)
        return kZVIOStatusNormal;
    // Load does not read this tag, so the stream must already stand past it when Load is called.
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagWidget));
    ZV_TRY(ZVObjectSave(this, p_stream, false, p_force_extended, p_version));
    ZV_TRY(ZVIOWriteString(p_stream, m_kind_text != nullptr ? m_kind_text : kZVEmptyString));
    if (m_widget != nullptr)
    {
        // A bound widget saves what its module's "OnSave" gives.
        ZVAutoRelease<ZVValueRef> t_state(CopyState());
        ZV_TRY(ZVIOWriteValue(p_stream, t_state.Get() != nullptr ? t_state.Get() : kZVNull));
    }
    else if (m_state_bytes != nullptr && SameKey(m_state_key, ZVStackSecurityGetKey()))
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
    // Notes where the state value starts, so its raw bytes can be read a second time once its end
    // is known.
    bool t_positioned = ZVStreamTell(p_stream, t_start);
    ZVValueRef t_state = nullptr;
    ZV_TRY(ZVIOReadValue(p_stream, t_state));
    ZVAutoRelease<ZVValueRef> t_state_holder(t_state);
    ForgetStateBytes();
    // The bytes of the value as they stand, when the stream can give them again.
    if (t_positioned && ZVStreamTell(p_stream, t_end) && t_end > t_start && t_end - t_start <= UINT32_MAX &&
        ZVStreamSeek(p_stream, t_start))
    {
        // For example, a value from position 100 to 140 gives 40 bytes: the stream goes back to
        // 100, and reading them leaves it at 140 again, where the property sets begin.
        uint32_t t_length = uint32_t(t_end - t_start);
        byte_t *t_bytes;
        if (!ZVMemoryAllocate(t_length, t_bytes))
            return kZVIOStatusError;
        ZVDataRef t_data = nullptr;
        // On success the new data value takes over the buffer, so it is freed here only when the
        // read or the creation fails.
        if (ZVIOReadBytes(p_stream, t_bytes, t_length) != kZVIOStatusNormal ||
            !ZVDataCreateWithBytesAndRelease(t_bytes, t_length, t_data))
        {
            ZVMemoryDeallocate(t_bytes);
            return kZVIOStatusError;
        }
        // The slot was emptied above, so the reference from creation is stored directly, without
        // Assign's extra retain.
        m_state_bytes = t_data;
        Assign(m_state_key, ZVStackSecurityGetKey());
    }
    // Save writes a null value for "no state", and it is turned back into a null pointer here. The
    // bytes are stored before this call because a successful Bind has to forget them.
    Bind(t_kind.Get(), ZVValueGetTypeCode(t_state) == kZVValueTypeCodeNull ? nullptr : t_state);
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

// ---- Property table.

namespace
{
void GetKindProperty(ZVExecContext &, void *p_target, ZVStringRef &r_kind)
{
    ZVWidget *t_widget = static_cast<ZVWidget *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
    // Reports the name, not m_kind_text, so the spelling can differ from the one that is saved. A
    // control without a kind gives the empty string.
    ZVStringRef t_text = t_widget->GetKind() != nullptr ? ZVNameGetString(t_widget->GetKind()) : kZVEmptyString;
    // Retained because the caller receives a reference of its own.
    r_kind = ZVValueRetain(t_text);
}

// The kind has a getter and no setter, so it can be read but not changed through this table.
const ZVPropertyInfo kZVWidgetPropertyRows[] = {
    {kZVPropertyIdKind, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetKindProperty), nullptr, false,
     false, kZVPropertyChunkKindObject},
};
} // namespace

// Chained to the control's table, with a count that must match the number of rows above. The
// address also serves ZVWidgetCast as an identity check.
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
    // The new control has no kind and is unbound until Load or Bind; null when memory runs out.
    return new (std::nothrow) ZVWidget();
}

// An object that is not a widget is deleted in the ordinary way, so callers need not check the
// type first.
bool ZVWidgetDeleteKeepingState(ZVObject *p_widget, bool p_undoable)
{
    if (ZVWidget *t_widget = ZVWidgetCast(p_widget))
        return t_widget->DeleteKeepingState(p_undoable);
    return p_widget->Delete();
}

