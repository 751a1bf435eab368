// The stack's object lists and ids, its substacks (SetSubstacks and the main-stack bookkeeping), menu
// stacks, and the helpers behind the decoration, link-colour and group-list properties.
#include <cstring>
#include <new>
#include <vector>

#include "engine/media/audio_clip.h"
#include "engine/media/video_clip.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/input_services.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/property_table.h"
#include "engine/objects/property_id.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_list.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_handler.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_private.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "engine/runtime/system_front_end.h"
#include "engine/runtime/screen.h"
#include "engine/controls/button.h"

// ---- Lists and ids.

uint32_t ZVStack::NewObjectId()
{
    m_id += 1;
    return m_id;
}

void ZVStack::AppendControl(ZVObject *p_control)
{
    p_control->AppendTo(m_controls);
}

static void ZVStackAppendClip(ZVStack *p_stack, ZVObject *&x_list, ZVObject *p_clip, const char *p_message)
{
    p_clip->AppendTo(x_list);
    ZVStackAssignCardId(p_stack, p_clip);
    p_clip->SetOwner(p_stack);
    p_clip->Message(ZVNAME(p_message));
}

void ZVStack::AppendAudioClip(ZVObject *p_clip)
{
    ZVStackAppendClip(this, m_audio_clips, p_clip, "newAudioclip");
}

void ZVStack::AppendVideoClip(ZVObject *p_clip)
{
    ZVStackAppendClip(this, m_video_clips, p_clip, "newVideoclip");
}

void ZVStack::RemoveAudioClip(ZVObject *p_clip)
{
    p_clip->Message(ZVNAME("deleteAudioclip"));
    p_clip->RemoveFrom(m_audio_clips);
}

void ZVStack::RemoveVideoClip(ZVObject *p_clip)
{
    p_clip->Message(ZVNAME("deleteVideoclip"));
    p_clip->RemoveFrom(m_video_clips);
}

void ZVStack::AppendSubstack(ZVStack *p_substack)
{
    p_substack->AppendTo(m_substacks);
    p_substack->SetOwner(this);
}

void ZVStack::RemoveSubstack(ZVStack *p_substack)
{
    p_substack->RemoveFrom(m_substacks);
}

namespace
{
// New objects of the stack take its next id without the id property's checks and messages.
struct ZVStackIdAccess : ZVObject
{
    static void Set(ZVObject *p_object, uint32_t p_id) { p_object->*(&ZVStackIdAccess::m_id) = p_id; }
};
} // namespace

void ZVStackSetObjectId(ZVObject *p_object, uint32_t p_id)
{
    ZVStackIdAccess::Set(p_object, p_id);
}

void ZVStackAssignCardId(ZVStack *p_stack, ZVObject *p_object)
{
    if (p_object->GetId() == 0)
        ZVStackSetObjectId(p_object, p_stack->NewObjectId());
}

// ---- Substacks.

// The stack's name as a value for messages (the empty string without a name).
static ZVStringRef ZVStackNameString(ZVObject *p_stack)
{
    return p_stack != nullptr && p_stack->GetName() != nullptr ? ZVNameGetString(p_stack->GetName())
                                                               : kZVEmptyString;
}

bool ZVStack::SetSubstacks(ZVExecContext &x_context, ZVStringRef p_text)
{
    ZVStack *t_old = m_substacks;
    m_substacks = nullptr;
    bool t_had = t_old != nullptr;

    ZVRange *t_lines = nullptr;
    uint32_t t_line_count = 0;
    if (!ZVStringBreakIntoChunks(p_text, '\n', kZVStringOptionExact, t_lines, t_line_count))
    {
        m_substacks = t_old;
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }

    ZVAutoRelease<ZVStringRef> t_unknown;
    // "mainStackChanged" goes out once the list is whole: a handler run in the middle would see the old
    // substacks detached and could change the list being built.
    struct MovedStack
    {
        ZVObjectHandle stack;
        ZVStringRef former_name;
    };
    std::vector<MovedStack> t_moved;
    for (uint32_t i = 0; i < t_line_count; i++)
    {
        if (t_lines[i].length == 0)
            continue;
        ZVAutoRelease<ZVStringRef> t_line;
        ZVAutoRelease<ZVNameRef> t_name;
        if (!ZVStringCopySubstring(p_text, t_lines[i], t_line.Out()) ||
            !ZVNameCreate(t_line.Get(), t_name.Out()))
            continue;

        // An old substack of that name is taken back as it is.
        ZVStack *t_taken = nullptr;
        if (t_old != nullptr)
        {
            ZVStack *t_each = t_old;
            do
            {
                if (t_each->GetName() != nullptr && ZVNameIsEqualToCaseless(t_each->GetName(), t_name.Get()))
                {
                    t_taken = t_each;
                    break;
                }
                t_each = static_cast<ZVStack *>(t_each->Next());
            } while (t_each != t_old);
        }
        if (t_taken != nullptr)
        {
            t_taken->RemoveFrom(t_old);
            t_taken->AppendTo(m_substacks);
            continue;
        }

        ZVStack *t_found = g_dispatcher != nullptr ? g_dispatcher->FindStackByName(t_name.Get()) : nullptr;
        if (t_found == nullptr || t_found == this)
        {
            if (t_unknown.Get() == nullptr)
                t_unknown.Reset(ZVValueRetain(t_line.Get()));
            continue;
        }
        // A main stack is copied and the original stays a main stack; a substack of another stack moves
        // over as it is.
        ZVObject *t_former_main = t_found->IsMainStack() ? t_found : t_found->GetOwner();
        ZVAutoRelease<ZVStringRef> t_former_name(ZVValueRetain(ZVStackNameString(t_former_main)));
        ZVStack *t_stack;
        if (t_found->IsMainStack())
        {
            t_stack = ZVStackClone(*t_found);
            if (t_stack == nullptr)
                continue;
            t_stack->SetName(t_found->GetName());
        }
        else
        {
            t_stack = t_found;
            ZVStackDetachFromOwner(t_stack);
        }
        AppendSubstack(t_stack);
        t_moved.push_back(MovedStack{t_stack->GetHandle(), t_former_name.Take()});
    }
    ZVMemoryDeleteArray(t_lines);

    // Old substacks not named go, through the deletion pools: a handler of one of them may be what set
    // the list, and it is freed only once nothing runs in it any more.
    while (t_old != nullptr)
    {
        ZVStack *t_stack = t_old;
        t_stack->RemoveFrom(t_old);
        t_stack->SetState(kZVStackStateBeingDeleted, true);
        t_stack->RemoveReferences();
        t_stack->ScheduleDelete(false);
    }

    bool t_has = m_substacks != nullptr;
    if (!t_had && t_has)
        ResolveAfterLoad(false);
    else if (t_had && !t_has)
        UnresolveAfterLoad(true);
    ZVRedrawDirtyAllStacks();

    ZVObjectHandle t_self = GetHandle();
    for (MovedStack &t_each : t_moved)
    {
        ZVObject *t_stack = t_each.stack.Get();
        if (t_stack != nullptr && t_self.IsValid())
            t_stack->MessageWithTwoValues(ZVNAME("mainStackChanged"), t_each.former_name, ZVStackNameString(this));
        ZVValueRelease(t_each.former_name);
    }

    if (t_unknown.Get() != nullptr)
    {
        x_context.Throw(kZVExecErrorStackNoSubstack, t_unknown.Get());
        return false;
    }
    return true;
}

void ZVStackDetachFromOwner(ZVStack *p_stack)
{
    ZVStack *t_main = ZVStackFromObject(p_stack->GetOwner());
    if (t_main != nullptr && t_main != p_stack && !p_stack->IsMainStack())
    {
        bool t_in_list = false;
        if (t_main->GetSubstacks() != nullptr)
        {
            ZVStack *t_each = t_main->GetSubstacks();
            do
            {
                if (t_each == p_stack)
                {
                    t_in_list = true;
                    break;
                }
                t_each = static_cast<ZVStack *>(t_each->Next());
            } while (t_each != t_main->GetSubstacks());
        }
        if (t_in_list)
        {
            t_main->RemoveSubstack(p_stack);
            if (t_main->GetSubstacks() == nullptr)
                t_main->UnresolveAfterLoad(true);
        }
        return;
    }
    if (g_dispatcher == nullptr)
        return;
    if (g_dispatcher->IsTransientStack(p_stack))
        g_dispatcher->RemoveTransientStack(p_stack);
    else if (g_dispatcher->IsMainStack(p_stack))
        g_dispatcher->RemoveMainStack(p_stack);
}

// ---- Group lists.

bool ZVStack::GetGroupList(ZVExecContext &, uint32_t p_property, ZVStringRef &r_text)
{
    bool t_ids = p_property == kZVStackPropBackgroundIds || p_property == kZVStackPropSharedGroupIds;
    bool t_shared = p_property == kZVStackPropSharedGroupIds || p_property == kZVStackPropSharedGroupNames;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    ZVObject *t_list = GetControlList();
    bool t_first = true;
    if (t_list != nullptr)
    {
        ZVObject *t_control = t_list;
        do
        {
            if (t_control->GetType() == kZVChunkTypeGroup &&
                (t_shared ? t_control->GetFlag(kZVGroupFlagShared) : !t_control->GetFlag(kZVGroupFlagNotBackground)))
            {
                if (!t_first && !ZVStringAppendNativeChar(t_text.Get(), '\n'))
                    return false;
                t_first = false;
                bool t_ok;
                if (t_ids)
                    t_ok = ZVStringAppendFormat(t_text.Get(), "%u", t_control->GetId());
                else
                {
                    ZVAutoRelease<ZVStringRef> t_name;
                    t_ok = t_control->GetNames(kZVObjectNameFormShortName, t_name.Out()) &&
                           ZVStringAppend(t_text.Get(), t_name.Get());
                }
                if (!t_ok)
                    return false;
            }
            t_control = static_cast<ZVObject *>(t_control->Next());
        } while (t_control != t_list);
    }
    return ZVStringCopy(t_text.Get(), r_text);
}

void ZVStack::RaiseWindow()
{
    // The plain screen has no windows to raise: the request is a step without effect here.
}

// ---- Menu stacks.

// The look-and-feel settings that change how a menu stack is framed.
constexpr uint32_t kZVLookAndFeelRaisedFieldMenus = 2;
constexpr uint32_t kZVLookAndFeelFlatMenus = 4;

void ZVStack::InitMenuStack(ZVObject *p_controls, uint16_t p_width, uint16_t p_height)
{
    m_option_flags |= kZVStackOptionMenu;
    Recompute();
    // A menu keeps the size it is given: no size limits of its own (the same flag bit says resizable).
    SetFlag(kZVStackFlagResizable, false);
    m_rect.width = p_width;
    m_rect.height = p_height;
    m_min_width = m_max_width = p_width;
    m_min_height = m_max_height = p_height;

    m_controls = p_controls;
    while (m_cards != nullptr)
    {
        ZVCard *t_card = m_cards;
        t_card->RemoveFrom(m_cards);
        delete t_card;
    }
    m_current_card = nullptr;
    ZVCard *t_card = MakeFirstCard();
    // Out of memory: the stack keeps its controls, on no card, and the menu shows nothing.
    if (t_card == nullptr)
        return;
    t_card->SetFlag(kZVObjectFlagShowBorder, true);
    SetStringPropQuiet(kZVPropertyIdColors, kZVEmptyString);
    // The plain screen has no native theme, so only the look-and-feel rules apply: a field menu, except
    // under look and feel 2, and every menu under look and feel 4 get a thin flat border.
    bool t_field = p_controls != nullptr && p_controls->GetType() == kZVChunkTypeField;
    bool t_flat_look = g_engine.look_and_feel == kZVLookAndFeelFlatMenus;
    if ((t_field && g_engine.look_and_feel != kZVLookAndFeelRaisedFieldMenus) || t_flat_look)
    {
        t_card->SetStringPropQuiet(kZVStackPropBorderWidth, ZVSTR("1"));
        t_card->SetStringPropQuiet(kZVStackPropThreeD, ZVSTR("false"));
    }
    t_card->SetSize(p_width, p_height);
    if (p_controls != nullptr)
    {
        ZVObject *t_control = p_controls;
        do
        {
            ZVObject *t_next = static_cast<ZVObject *>(t_control->Next());
            ZVStackSetObjectId(t_control, NewObjectId());
            t_control->Recompute();
            t_card->AddObjectRef(t_control);
            t_control = t_next;
        } while (t_control != p_controls);
    }
}

void ZVStack::SetMenuItemPosition(uint32_t p_item, uint16_t p_default)
{
    m_menu_item_position = p_default;
    if (m_current_card == nullptr)
        return;
    ZVObject *t_button = m_current_card->GetObjectByNumber(p_item, kZVChunkTypeButton, kZVCardLayerAny);
    if (t_button != nullptr)
    {
        const ZVRectangle &t_rect = t_button->GetRect();
        m_menu_item_position = uint16_t(t_rect.y + t_rect.height / 2);
    }
}

// The text and number a chosen menu item gives: a field's selected line or a button's name or label.
static void ZVStackMenuItemOf(ZVCard *p_card, ZVObject *p_object, ZVStringRef &r_text, uint32_t &r_item)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (p_object->GetType() == kZVChunkTypeButton && !ZVNameIsEmpty(p_object->GetName()) &&
        ZVButtonGetMenuNameFlag(p_object))
        t_text.Reset(ZVValueRetain(ZVNameGetString(p_object->GetName())));
    else if (p_object->GetType() == kZVChunkTypeField)
        ZVFieldCopySelectedText(p_object, t_text.Out());
    else
        ZVStackGetObjectStringProp(p_object, kZVStackPropLabel, t_text.Out());
    r_text = t_text.Get() != nullptr ? t_text.Take() : ZVValueRetain(kZVEmptyString);
    uint32_t t_count = 0;
    if (p_object->GetType() == kZVChunkTypeField)
        r_item = ZVFieldGetFirstHilitedLine(p_object);
    else if (p_card->CountObjects(kZVChunkTypeControl, kZVCardLayerAny, p_object, t_count, false))
        r_item = t_count;
    else
        r_item = 0;
}

ZVExecStatus ZVStack::MenuMouseRelease(uint32_t p_button, ZVStringRef &r_text, uint32_t &r_item)
{
    r_text = nullptr;
    r_item = 0;
    if (m_current_card == nullptr)
        return kZVExecStatusNotHandled;
    ZVObject *t_object = m_current_card->GetMouseFocusedObject();
    if (t_object == nullptr)
        t_object = m_current_card->GetKeyboardFocusedObject();
    if (t_object != nullptr && (t_object->GetType() == kZVChunkTypeField ||
                                (t_object->GetType() == kZVChunkTypeButton && !ZVButtonIsCascade(t_object))))
        ZVStackMenuItemOf(m_current_card, t_object, r_text, r_item);
    return m_current_card->MouseUp(p_button) ? kZVExecStatusNormal : kZVExecStatusNotHandled;
}

bool ZVStack::MenuKeyDown(ZVStringRef p_text, uint32_t p_key, ZVStringRef &r_label, uint32_t &r_item)
{
    r_label = nullptr;
    r_item = 0;
    if (m_current_card == nullptr)
        return false;
    if (!IsMenu())
        return m_current_card->KeyDown(p_text, p_key);
    ZVObject *t_object = m_current_card->GetKeyboardFocusedObject();
    if (t_object != nullptr)
        ZVStackMenuItemOf(m_current_card, t_object, r_label, r_item);
    bool t_handled = m_current_card->KeyDown(p_text, p_key);
    m_current_card->KeyUnfocus();
    return t_handled;
}

void ZVStack::FindMenuItemByAccelerator(uint32_t p_key, ZVStringRef &r_text, bool &r_disabled)
{
    r_text = nullptr;
    r_disabled = false;
    if (m_controls != nullptr)
    {
        uint32_t t_modifiers = g_zv_input_services->get_modifier_state();
        ZVObject *t_control = m_controls;
        do
        {
            uint32_t t_key;
            uint8_t t_control_modifiers;
            if (ZVButtonGetAccelerator(t_control, t_key, t_control_modifiers) && t_key == p_key &&
                t_control_modifiers == t_modifiers)
            {
                if (!ZVNameIsEmpty(t_control->GetName()) && ZVButtonGetMenuNameFlag(t_control))
                    r_text = ZVValueRetain(ZVNameGetString(t_control->GetName()));
                else
                    ZVStackGetObjectStringProp(t_control, kZVStackPropLabel, r_text);
                r_disabled = t_control->GetFlag(kZVObjectFlagDisabled);
                return;
            }
            ZVStack *t_menu = ZVButtonIsCascade(t_control) ? ZVStackFromObject(ZVButtonGetMenuStack(t_control))
                                                           : nullptr;
            if (t_menu != nullptr && t_menu != this)
            {
                ZVAutoRelease<ZVStringRef> t_found;
                t_menu->FindMenuItemByAccelerator(p_key, t_found.Out(), r_disabled);
                if (!ZVStringIsEmpty(t_found.Get()))
                {
                    ZVAutoRelease<ZVStringRef> t_label;
                    ZVStackGetObjectStringProp(t_control, kZVStackPropLabel, t_label.Out());
                    if (ZVStringFormat(r_text, "%@|%@", t_label.Get() != nullptr ? t_label.Get() : kZVEmptyString,
                                       t_found.Get()))
                        return;
                }
            }
            t_control = static_cast<ZVObject *>(t_control->Next());
        } while (t_control != m_controls);
    }
    r_text = ZVValueRetain(kZVEmptyString);
}

// ---- Accelerators and menu buttons.

bool ZVStack::AddAccelerator(ZVObject *p_control, uint32_t p_key)
{
    if (p_control == nullptr)
        return false;
    if (m_accelerator_count == UINT16_MAX)
        return ZVErrorThrowOutOfMemory();
    ZVObjectHandle t_handle(p_control);
    if (!t_handle.IsValid())
        return false;
    uint32_t t_count = m_accelerator_count;
    if (!ZVMemoryResizeArray(t_count + 1, m_accelerators, t_count))
        return false;
    m_accelerators[m_accelerator_count] = ZVStackAccelerator{ZVU_fold_key_code(p_key),
                                                             ZVObjectHandle::Retain(t_handle.GetCell())};
    m_accelerator_count = uint16_t(t_count);
    return true;
}

void ZVStack::RemoveAccelerator(ZVObject *p_control)
{
    for (uint16_t i = 0; i < m_accelerator_count; i++)
        if (ZVObjectHandle::Get(m_accelerators[i].target) == p_control)
        {
            ZVObjectHandle::Release(m_accelerators[i].target);
            for (uint16_t j = i; j + 1 < m_accelerator_count; j++)
                m_accelerators[j] = m_accelerators[j + 1];
            m_accelerator_count -= 1;
            return;
        }
}

ZVObject *ZVStack::FindAccelerator(uint32_t p_key) const
{
    uint32_t t_key = ZVU_fold_key_code(p_key);
    for (uint16_t i = 0; i < m_accelerator_count; i++)
        if (m_accelerators[i].key == t_key && ZVObjectHandle::IsValid(m_accelerators[i].target))
            return ZVObjectHandle::Get(m_accelerators[i].target);
    return nullptr;
}

bool ZVStack::HandleAcceleratorKey(uint32_t p_key)
{
    uint32_t t_key = ZVU_fold_key_code(p_key);
    for (uint16_t i = 0; i < m_accelerator_count; i++)
    {
        ZVObject *t_control = ZVObjectHandle::Get(m_accelerators[i].target);
        if (m_accelerators[i].key != t_key || t_control == nullptr || !t_control->IsVisible(true) ||
            t_control->GetFlag(kZVObjectFlagDisabled))
            continue;
        // The button's script may change the table while it runs: nothing of it is read afterwards.
        ZVAccelerator t_record{t_key, uint8_t(g_zv_input_services->get_modifier_state()), t_control, this};
        ZVButtonActivate(t_control, t_record, true, p_key);
        return true;
    }
    return false;
}

void ZVStack::FreeAccelerators()
{
    for (uint16_t i = 0; i < m_accelerator_count; i++)
        ZVObjectHandle::Release(m_accelerators[i].target);
    ZVMemoryDeleteArray(m_accelerators);
    m_accelerators = nullptr;
    m_accelerator_count = 0;
}

bool ZVStack::AddMenuButton(ZVObject *p_button)
{
    if (p_button == nullptr)
        return false;
    if (m_menu_button_count == UINT16_MAX)
        return ZVErrorThrowOutOfMemory();
    uint32_t t_count = m_menu_button_count;
    if (!ZVMemoryResizeArray(t_count + 1, m_menu_buttons, t_count))
        return false;
    m_menu_buttons[m_menu_button_count] = p_button;
    m_menu_button_count = uint16_t(t_count);
    return true;
}

void ZVStack::RemoveMenuButton(ZVObject *p_button)
{
    for (uint16_t i = 0; i < m_menu_button_count; i++)
        if (m_menu_buttons[i] == p_button)
        {
            for (uint16_t j = i; j + 1 < m_menu_button_count; j++)
                m_menu_buttons[j] = m_menu_buttons[j + 1];
            m_menu_button_count -= 1;
            return;
        }
}

void ZVStack::InstallCardAccelerators(ZVStack *p_target)
{
    if (m_current_card != nullptr)
        m_current_card->InstallAccelerators(p_target);
}

void ZVStack::RemoveCardAccelerators(ZVStack *p_target)
{
    if (m_current_card != nullptr)
        m_current_card->RemoveAccelerators(p_target);
}

// ---- Decorations and link colours.

// The decoration bit a single-decoration property sets; 0 for other properties.
uint16_t ZVStackDecorationBitForProperty(uint32_t p_property)
{
    switch (p_property)
    {
    case kZVStackPropShadow:
        return kZVDecorationNoShadow;
    case kZVStackPropCloseBox:
        return kZVDecorationClose;
    case kZVStackPropZoomBox:
    case kZVStackPropMaximizeBox:
        return kZVDecorationMaximize;
    case kZVStackPropMetal:
        return kZVDecorationMetal;
    case kZVStackPropSystemWindow:
        return kZVDecorationSystem;
    case kZVStackPropLiveResizing:
        return kZVDecorationLiveResizing;
    case kZVStackPropMinimizeBox:
    case kZVStackPropCollapseBox:
        return kZVDecorationMinimize;
    default:
        return 0;
    }
}

void ZVStack::SetDecoration(uint32_t p_property, bool p_flag)
{
    uint16_t t_bit = ZVStackDecorationBitForProperty(p_property);
    if (t_bit == 0)
        return;
    if (!HasExplicitDecorations())
    {
        SetFlag(kZVStackFlagDecorations, true);
        m_decorations = kZVDecorationsExplicitDefault;
    }
    // A shadow is the absence of the noshadow bit.
    bool t_set = p_property == kZVStackPropShadow ? !p_flag : p_flag;
    m_decorations = t_set ? uint16_t(m_decorations | t_bit) : uint16_t(m_decorations & ~t_bit);
    if (IsOpen())
        Reopen();
}

void ZVStackLinkAttributesCopy(const ZVStackLinkAttributes &p_source, ZVStackLinkAttributes &r_copy)
{
    r_copy = p_source;
    r_copy.color_name = p_source.color_name != nullptr ? ZVValueRetain(p_source.color_name) : nullptr;
    r_copy.hilite_color_name = p_source.hilite_color_name != nullptr ? ZVValueRetain(p_source.hilite_color_name) : nullptr;
    r_copy.visited_color_name =
        p_source.visited_color_name != nullptr ? ZVValueRetain(p_source.visited_color_name) : nullptr;
}

void ZVStackLinkAttributesFree(ZVStackLinkAttributes &x_record)
{
    ZVValueRelease(x_record.color_name);
    ZVValueRelease(x_record.hilite_color_name);
    ZVValueRelease(x_record.visited_color_name);
    x_record.color_name = x_record.hilite_color_name = x_record.visited_color_name = nullptr;
}

// The engine's default link attributes, built from the engine globals on each read.
static ZVStackLinkAttributes s_default_link_attributes;

const ZVStackLinkAttributes *ZVStack::GetLinkColorRecord() const
{
    if (m_link_attributes != nullptr)
        return m_link_attributes;
    s_default_link_attributes.color = g_engine.link_color;
    s_default_link_attributes.hilite_color = g_engine.link_hilite_color;
    s_default_link_attributes.visited_color = g_engine.link_visited_color;
    s_default_link_attributes.color_name = nullptr;
    s_default_link_attributes.hilite_color_name = nullptr;
    s_default_link_attributes.visited_color_name = nullptr;
    s_default_link_attributes.underline = g_engine.underline_links;
    return &s_default_link_attributes;
}

void ZVStack::ClearLinkAttributes()
{
    if (m_link_attributes == nullptr)
        return;
    ZVStackLinkAttributesFree(*m_link_attributes);
    ZVMemoryDelete(m_link_attributes);
    m_link_attributes = nullptr;
}

// Makes the stack's own record from the engine defaults when it has none; false only for memory.
static bool ZVStackEnsureLinkAttributes(ZVStack *p_stack, ZVStackLinkAttributes *&x_record)
{
    if (x_record != nullptr)
        return true;
    const ZVStackLinkAttributes *t_defaults = p_stack->GetLinkColorRecord();
    ZVStackLinkAttributes t_copy;
    ZVStackLinkAttributesCopy(*t_defaults, t_copy);
    if (!ZVMemoryNew(x_record))
    {
        ZVStackLinkAttributesFree(t_copy);
        return false;
    }
    *x_record = t_copy;
    return true;
}

void ZVStack::SetLinkColor(uint32_t p_property, const ZVInterfaceNamedColor &p_color)
{
    // An empty name drops the whole record: every link property returns to the engine's default.
    if (p_color.name != nullptr && ZVStringIsEmpty(p_color.name))
    {
        ClearLinkAttributes();
        DirtyAll();
        return;
    }
    if (!ZVStackEnsureLinkAttributes(this, m_link_attributes))
        return;
    ZVColor *t_slot = &m_link_attributes->color;
    ZVStringRef *t_name_slot = &m_link_attributes->color_name;
    if (p_property == kZVStackPropLinkHiliteColor)
    {
        t_slot = &m_link_attributes->hilite_color;
        t_name_slot = &m_link_attributes->hilite_color_name;
    }
    else if (p_property == kZVStackPropLinkVisitedColor)
    {
        t_slot = &m_link_attributes->visited_color;
        t_name_slot = &m_link_attributes->visited_color_name;
    }
    *t_slot = p_color.color;
    ZVStringRef t_old = *t_name_slot;
    *t_name_slot = p_color.name != nullptr ? ZVValueRetain(p_color.name) : nullptr;
    ZVValueRelease(t_old);
    DirtyAll();
}

void ZVStack::SetUnderlineLinks(const bool *p_value)
{
    if (p_value == nullptr)
        ClearLinkAttributes();
    else if (ZVStackEnsureLinkAttributes(this, m_link_attributes))
        m_link_attributes->underline = *p_value;
    DirtyAll();
}

// ---- Small helpers of the stack's sources.

void ZVStackFreeStackFiles(ZVStackFilePair *&x_pairs, uint16_t &x_count)
{
    for (uint16_t i = 0; i < x_count; i++)
    {
        ZVValueRelease(x_pairs[i].stack_name);
        ZVValueRelease(x_pairs[i].file);
    }
    ZVMemoryDeleteArray(x_pairs);
    x_pairs = nullptr;
    x_count = 0;
}

bool ZVStackGetObjectStringProp(ZVObject *p_object, uint32_t p_property, ZVStringRef &r_text)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    r_text = nullptr;
    if (ZVObjectGetStringProp(p_object, t_context, 0, p_property, false, r_text))
        return true;
    r_text = nullptr;
    return false;
}

ZVObject *ZVStackCloneClip(ZVObject *p_clip)
{
    ZVObject *t_copy = nullptr;
    if (ZVAudioClip *t_audio = ZVAudioClipCast(p_clip))
        t_copy = new (std::nothrow) ZVAudioClip(*t_audio);
    else if (ZVVideoClip *t_video = ZVVideoClipCast(p_clip))
        t_copy = new (std::nothrow) ZVVideoClip(*t_video);
    if (t_copy != nullptr)
        ZVStackSetObjectId(t_copy, p_clip->GetId());
    return t_copy;
}

bool ZVStackFileExists(ZVStringRef p_path)
{
    return ZVSystemExists(p_path, true);
}

void ZVStackGetParseErrorPosition(uint32_t &r_line, uint32_t &r_column)
{
    g_parse_errors.GetFirstPosition(r_line, r_column);
}

bool ZVStackHandlerListIsEmpty(ZVScriptHandlerList *p_list)
{
    for (uint32_t t_kind = kZVScriptHandlerKindMessage; t_kind <= kZVScriptHandlerKindCount; t_kind++)
        if (p_list->GetHandlerCount(ZVScriptHandlerKind(t_kind)) != 0)
            return false;
    return true;
}

// ---- What menu stacks need of buttons and fields, which are not built yet. Neutral bodies that give way
// to their owners' definitions.

