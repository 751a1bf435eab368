// Object data, construction, copy and lifetime.
#include "engine/objects/object.h"
#include "engine/objects/native_layer.h"

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_handle_cells.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/extension_services.h"
#include "engine/objects/font_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/pattern_services.h"
#include "engine/objects/socket_services.h"
#include "engine/objects/stack_object_services.h"
#include "engine/script/error_list.h"
#include "engine/script/handler_list.h"
#include "foundation/memory.h"

// Builds, copies, opens, closes, detaches and destroys the base script object, keeping its
// retained values, arrays and weak handle in step. Open and Close nest through m_open_count: the
// first opening acquires the font and patterns, and the last closing gives them back. For a
// deletion, RemoveReferences detaches the object before ScheduleDelete hands it to the pools, and
// the destructor later closes what is still open and frees what the object owns. The array loops
// rely on m_color_count and m_pattern_count, so a count may be set only once its arrays exist.
ZVObject::ZVObject() : ZVObject(ZVObjectNamedByRecord{})
{
    // The delegated constructor leaves m_name null, so there is no old name to release before this
    // assignment.
    m_name = ZVValueRetain(kZVEmptyName);
}

// Leaves m_name null for the record reader to fill, while the script and tooltip already hold the
// empty string.
ZVObject::ZVObject(ZVObjectNamedByRecord)
{
    m_script = ZVValueRetain(kZVEmptyString);
    m_tooltip = ZVValueRetain(kZVEmptyString);
    m_handle = ZVObjectHandleCreateCell(this);
    // A new object has not been moved to an outer pool.
    m_pool = ZVDeletedObjectsReferenceCurrentPool();
}

// The copy starts closed, with id 0 and no font, handlers or native layer, because those members
// keep their defaults. An id is drawn at its first opening.
ZVObject::ZVObject(const ZVObject &p_source) : ZVListNode(p_source)
{
    m_handle = ZVObjectHandle::Create(this);
    ZVDeletedObjectsOnObjectCreated(this);

    // Only the owner handle is copied. The copy is not linked into the owner's list here; whoever
    // places it must do that.
    if (p_source.m_owner.IsValid())
        m_owner = p_source.m_owner;
    else
        m_owner.Set(ZVEngineGetDefaultStack());

    m_name = ZVValueRetain(p_source.m_name);
    m_script = ZVValueRetain(p_source.m_script);
    m_tooltip = ZVValueRetain(p_source.m_tooltip);

    m_flags = p_source.m_flags;
    m_rect = p_source.m_rect;
    m_text_height = p_source.m_text_height;
    m_border_width = p_source.m_border_width;
    m_shadow_offset = p_source.m_shadow_offset;
    m_ink = p_source.m_ink;
    m_extra_flags = p_source.m_extra_flags;
    m_opacity = p_source.m_opacity;
    m_alt_id = p_source.m_alt_id;
    m_theme = p_source.m_theme;
    m_theme_class = p_source.m_theme_class;
    // The copy has not been entered in the selected list. With this bit kept, its Close or
    // destructor would try to take it out.
    m_state = p_source.m_state & ~kZVObjectStateSelected;

    // Memory running out leaves the copy without the colours or patterns it could not hold, and with the
    // mask bits to match, so that mask and arrays always agree.
    uint16_t t_color_bits = p_source.m_color_mask & 0xff;
    // Low byte for colours, high byte for patterns. With a mask of 0x0103, colours give 0x03 and
    // patterns 0x0100; if only the pattern array cannot be allocated, the copy ends with 0x0003.
    uint16_t t_pattern_bits = p_source.m_color_mask & 0xff00;
    if (p_source.m_color_count != 0)
    {
        if (ZVMemoryNewArray(p_source.m_color_count, m_colors) &&
            ZVMemoryNewArray(p_source.m_color_count, m_color_names))
        {
            // Set only after both allocations succeed, so the destructor's loop over the names
            // never runs on a missing array.
            m_color_count = p_source.m_color_count;
            for (uint16_t i = 0; i < m_color_count; i++)
            {
                m_colors[i] = p_source.m_colors[i];
                m_color_names[i] =
                    p_source.m_color_names[i] != nullptr ? ZVValueRetain(p_source.m_color_names[i]) : nullptr;
            }
        }
        else
        {
            ZVMemoryDeleteArray(m_colors);
            m_colors = nullptr;
            t_color_bits = 0;
        }
    }
    if (p_source.m_pattern_count != 0)
    {
        if (ZVMemoryNewArray(p_source.m_pattern_count, m_patterns))
        {
            m_pattern_count = p_source.m_pattern_count;
            // Only the ids: the copy acquires its own patterns when it is opened.
            for (uint16_t i = 0; i < m_pattern_count; i++)
                m_patterns[i] = ZVObjectPattern{p_source.m_patterns[i].image_id, nullptr};
        }
        else
            t_pattern_bits = 0;
    }
    m_color_mask = t_color_bits | t_pattern_bits;

    m_font_flags = p_source.m_font_flags;
    // Needs both a flag bit and a source block; otherwise the three attribute bits are cleared and
    // the unicode bits stay. Flags 0x85 copy the font and the size but not the style, and become
    // 0x80 if the block cannot be allocated.
    if ((m_font_flags & kZVObjectFontFlagHasAttributes) != 0 && p_source.m_font_attributes != nullptr)
    {
        if (ZVMemoryNew(m_font_attributes))
        {
            if ((m_font_flags & kZVObjectFontFlagHasFont) != 0)
                m_font_attributes->text_font = ZVValueRetain(p_source.m_font_attributes->text_font);
            if ((m_font_flags & kZVObjectFontFlagHasStyle) != 0)
                m_font_attributes->text_style = p_source.m_font_attributes->text_style;
            if ((m_font_flags & kZVObjectFontFlagHasSize) != 0)
                m_font_attributes->text_size = p_source.m_font_attributes->text_size;
        }
        else
            m_font_flags &= ~kZVObjectFontFlagHasAttributes;
    }
    else
        m_font_flags &= ~kZVObjectFontFlagHasAttributes;

    // Only the secured-script bit carries over. The parent-script and pool-moved bits describe the
    // source's own situation, so flags 0x7 become 0x1.
    m_object_flags = p_source.m_object_flags & kZVObjectObjectFlagSecuredScript;

    CopyCustomPropertySets(p_source);
    if (p_source.m_parent_script != nullptr)
        ZVParentScriptUseClone(p_source.m_parent_script, this, m_parent_script);
}

ZVObject::~ZVObject()
{
    // Each Close lowers the count by one, so the loop ends. Called from a destructor, Close and
    // its OnClose resolve to this class's versions, not to a subclass override.
    while (m_open_count != 0)
        Close();

    if (m_font_attributes != nullptr)
    {
        // The font name was retained only where this bit was set, so the bit decides the release
        // too. Bit and field must change together.
        if ((m_font_flags & kZVObjectFontFlagHasFont) != 0)
            ZVValueRelease(m_font_attributes->text_font);
        ZVMemoryDelete(m_font_attributes);
        m_font_attributes = nullptr;
    }
    m_font_flags &= ~kZVObjectFontFlagHasAttributes;

    if (m_parent_script != nullptr)
    {
        ZVParentScriptUseRelease(m_parent_script);
        m_parent_script = nullptr;
    }

    ZVEngineForgetErrorObject(this);

    // Close clears this bit for an object that was open, so this catches one that was selected
    // while closed.
    if (GetState(kZVObjectStateSelected))
        ZVSelectedListRemove(this, false);
    g_zv_socket_services->close_for_object(this);
    ZVUndoListRemove(this);

    // Unlike Close, this drops the list even when it holds script-local values, as nothing can use
    // them any more.
    DestroyHandlerList();
    for (uint16_t i = 0; i < m_color_count; i++)
        ZVValueRelease(m_color_names[i]);
    ZVMemoryDeleteArray(m_colors);
    ZVMemoryDeleteArray(m_color_names);
    m_colors = nullptr;
    m_color_names = nullptr;
    m_color_count = 0;
    ZVValueRelease(m_script);
    m_script = nullptr;
    for (uint16_t i = 0; i < m_pattern_count; i++)
        if (m_patterns[i].pattern != nullptr)
            g_zv_pattern_services->release(m_patterns[i].pattern);
    ZVMemoryDeleteArray(m_patterns);
    m_patterns = nullptr;
    m_pattern_count = 0;
    FreeCustomPropertySets();
    ZVValueRelease(m_tooltip);
    m_tooltip = nullptr;

    // RemoveReferences clears this bit after its own flush, so an object detached earlier is not
    // flushed a second time.
    if ((m_object_flags & kZVObjectObjectFlagParentScript) != 0)
        ZVParentScriptFlushObject(this);

    delete m_native_layer;
    m_native_layer = nullptr;

    ZVObjectHandle::Clear(m_handle);
    m_handle = nullptr;

    ZVDeletedObjectsOnObjectDestroyed(this);

    ZVValueRelease(m_name);
    m_name = nullptr;
    m_owner.Release();
}

// Openings nest: after two calls to Open and one to Close the count is 1 and the font and patterns
// are still held. Only the step from 0 to 1 does any work.
void ZVObject::Open()
{
    m_open_count += 1;
    if (m_open_count != 1)
        return;

    // An object without an owner keeps id 0 and gets another chance the next time it goes from
    // closed to open.
    if (m_id == 0 && m_owner.IsValid())
    {
        ZVObjectHandle t_stack = GetStack();
        if (t_stack.IsValid())
            m_id = g_zv_stack_object_services->stack_new_object_id(t_stack.Get());
    }
    ZVObjectComputeFont(this, m_font);
    for (uint16_t i = 0; i < m_pattern_count; i++)
        m_patterns[i].pattern = g_zv_pattern_services->acquire(m_patterns[i].image_id, this);
    // Comes last, so that the hook finds the id, font and patterns already in place.
    OnOpen();
}

void ZVObject::Close()
{
    // An extra Close is ignored; without this test the unsigned count would wrap to a huge value
    // and the object would seem open.
    if (m_open_count == 0)
        return;
    m_open_count -= 1;
    if (m_open_count != 0)
        return;

    // The count is already 0 here, so IsOpen answers false inside the hook, though the font and
    // patterns are still held.
    OnClose();
    if (GetState(kZVObjectStateGrab))
        EndMouseGrab(false, true);
    for (uint16_t i = 0; i < m_pattern_count; i++)
    {
        if (m_patterns[i].pattern != nullptr)
            g_zv_pattern_services->release(m_patterns[i].pattern);
        // The null marks the pattern as given back, so the destructor's loop skips it. The image
        // id stays for the next Open.
        m_patterns[i].pattern = nullptr;
    }
    if (m_font != nullptr)
    {
        g_zv_font_services->release(m_font);
        m_font = nullptr;
    }
    if (GetState(kZVObjectStateSelected))
    {
        ZVSelectedListRemove(this, false);
        // Cleared along with the removal, so that the destructor does not remove the object from
        // the list again.
        SetState(kZVObjectStateSelected, false);
    }
    g_zv_input_services->forget_mouse_object(this);

    // A closed object is parsed again when needed, but script-local values must survive closing, and a
    // running handler needs its list.
    if (m_busy_count == 0 && m_handlers != nullptr && m_handlers->GetScriptLocalCount() == 0)
        DestroyHandlerList();
}

// Cuts the object off without freeing its contents: name, script and properties stay, so a
// deletion can be undone and RenewHandle can supply a new cell.
void ZVObject::RemoveReferences()
{
    if ((m_listener_flags & kZVObjectListenerFlagInIdCache) != 0)
    {
        // The stack is found through the owner, so the owner link must still stand when this runs.
        ZVObjectHandle t_stack = GetStack();
        if (t_stack.IsValid())
            ZVStackUncacheObjectId(t_stack.Get(), this);
        m_listener_flags &= ~kZVObjectListenerFlagInIdCache;
    }
    ZVScreenCancelMessages(this, nullptr);
    ZVU_script_rings_remove_object(this);
    ZVDebugClearBreakpoints(this);
    if ((m_object_flags & kZVObjectObjectFlagParentScript) != 0)
    {
        ZVParentScriptFlushObject(this);
        m_object_flags &= ~kZVObjectObjectFlagParentScript;
    }
    // Handles taken earlier answer null from here on. The null member is what tells RenewHandle to
    // make a new cell.
    ZVObjectHandle::Clear(m_handle);
    m_handle = nullptr;
}

// Nothing is destroyed on the spot; the object goes when its pool is drained, so code still
// running can read it until then.
void ZVObject::ScheduleDelete(bool p_keep)
{
    if (!p_keep)
        ZVDeletedObjectsOnObjectDeleted(this);
}

// Requires a live owner, no running handler or message, and no popup or grab on the object. A
// refusal also adds an execution error, so this is not a silent query.
bool ZVObject::IsDeletable()
{
    if (m_owner.IsValid() && m_busy_count == 0 && !ZVEngineIsPopupOrGrabObject(this))
        return true;
    ZVAutoRelease<ZVStringRef> t_name;
    // If the long name cannot be built, the error is still recorded, just without a name.
    if (GetNames(kZVObjectNameFormLongName, t_name.Out()))
        g_exec_errors.AddWithValue(kZVExecErrorObjectNotDeletable, 0, 0, t_name.Get());
    else
        g_exec_errors.Add(kZVExecErrorObjectNotDeletable, 0, 0);
    return false;
}

// Climbs owner by owner until a class that overrides this answers, or until an object has no live
// owner, which yields the default stack.
ZVObjectHandle ZVObject::GetStack()
{
    ZVObject *t_owner = m_owner.Get();
    if (t_owner != nullptr)
        return t_owner->GetStack();
    return ZVObjectHandle(ZVEngineGetDefaultStack());
}

ZVObject *ZVObject::GetStackCurrentCard() const
{
    return nullptr;
}

ZVStringRef ZVObject::GetStackFileName() const
{
    return nullptr;
}

// Looks at the direct owner only: an object with no owner, or one owned by something other than a
// stack, answers true.
bool ZVObject::IsMainStack() const
{
    ZVObject *t_owner = GetOwner();
    return t_owner == nullptr || t_owner->GetType() != kZVChunkTypeStack;
}

bool ZVObject::IsUnlocked() const
{
    return true;
}

uint32_t ZVObject::GetCurrentTool(ZVObject *)
{
    return g_engine.tool;
}

void ZVObject::ResetCursor(bool)
{
}

void ZVObject::SetName(ZVNameRef p_name)
{
    ZVNameRef t_old = m_name;
    // Retain comes before release: if p_name is the name already held, releasing first could free
    // it while it is still needed.
    m_name = ZVValueRetain(p_name);
    ZVValueRelease(t_old);
}

// The new name is complete before the old one is released, so a failure at either step returns
// false with the old name intact.
bool ZVObject::SetNameFromCString(const char *p_name)
{
    ZVStringRef t_string;
    if (!ZVStringCreateWithCString(p_name, t_string))
        return false;
    ZVNameRef t_name;
    if (!ZVNameCreateAndRelease(t_string, t_name))
    {
        // Released here only on failure; on success the call above has taken over the string.
        ZVValueRelease(t_string);
        return false;
    }
    ZVValueRelease(m_name);
    m_name = t_name;
    return true;
}

bool ZVObject::HasName(ZVNameRef p_name) const
{
    return ZVNameIsEqualToCaseless(m_name, p_name);
}

void ZVObject::SetScriptText(ZVStringRef p_script)
{
    ZVStringRef t_old = m_script;
    // Same order as in SetName, so passing in the current script is harmless.
    m_script = ZVValueRetain(p_script);
    ZVValueRelease(t_old);
}

void ZVObject::SetRectangle(const ZVRectangle &p_rect)
{
    // GeometryChanged is given no rectangle, so the new one must be stored first.
    SetRect(p_rect);
    GeometryChanged();
}

bool ZVObject::SetNativeLayer(void *p_view)
{
    // The old layer goes before the new one is made, so a failed creation leaves the object with
    // no layer rather than the former one.
    delete m_native_layer;
    m_native_layer = nullptr;
    if (p_view == nullptr)
        return true;
    m_native_layer = g_zv_extension_services->native_layer_create(this, p_view);
    if (m_native_layer == nullptr)
        return false;
    // The new layer learns where it is and what it may show.
    m_native_layer->OnGeometryChanged(GetNativeLayerRect(m_rect));
    m_native_layer->OnViewportGeometryChanged(GetNativeLayerViewport());
    m_native_layer->OnVisibilityChanged(GetFlag(kZVObjectFlagVisible));
    m_native_layer->OnToolChanged(GetCurrentTool(this));
    // An object already open will not run its opening again for this layer, so the layer is told
    // here, after its geometry, visibility and tool are known.
    if (IsOpen())
        m_native_layer->OnOpen();
    return true;
}

ZVObject *ZVObject::GetParentScriptObject() const
{
    if (m_parent_script == nullptr)
        return nullptr;
    return ZVParentScriptUseGetObject(m_parent_script);
}

// Does nothing while a cell exists, so handles in use stay valid; only a detached object gets a
// new cell.
bool ZVObject::RenewHandle()
{
    if (m_handle != nullptr)
        return true;
    m_handle = ZVObjectHandle::Create(this);
    return m_handle != nullptr;
}

// A source without property sets counts as success and leaves m_props as it is.
bool ZVObject::CopyCustomPropertySets(const ZVObject &p_source)
{
    if (p_source.m_props == nullptr)
        return true;
    return ZVCustomPropertySetsCopy(p_source.m_props, m_props);
}

void ZVObject::FreeCustomPropertySets()
{
    if (m_props != nullptr)
        ZVCustomPropertySetsFree(m_props);
    m_props = nullptr;
}

// Deleting null is harmless, so callers need not check. The null pointer also makes a later
// handler lookup parse the script again.
void ZVObject::DestroyHandlerList()
{
    delete m_handlers;
    m_handlers = nullptr;
}
