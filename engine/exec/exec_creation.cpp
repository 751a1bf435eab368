#include "engine/exec/exec_creation.h"

#include "engine/controls/widget.h"
#include "engine/controls/control_kinds.h"

#include <cstring>
#include <new>

#include "engine/commands/stack_statements.h"
#include "engine/controls/button.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/stacks/object_templates.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"
#include "engine/script/exec_value.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_private.h"
#include "engine/stacks/stack_security.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

namespace
{

// The names of the control kinds, for the error that refuses a kind the engine has no class for.
const char *ControlTypeName(uint32_t p_type)
{
    switch (p_type)
    {
    case kZVChunkTypeGroup:
        return "group";
    case kZVChunkTypeButton:
        return "button";
    case kZVChunkTypeMenu:
        return "menu";
    case kZVChunkTypeScrollbar:
        return "scrollbar";
    case kZVChunkTypePlayer:
        return "player";
    case kZVChunkTypeImage:
        return "image";
    case kZVChunkTypeGraphic:
        return "graphic";
    case kZVChunkTypeEPS:
        return "eps";
    case kZVChunkTypeWidget:
        return "widget";
    case kZVChunkTypeField:
        return "field";
    default:
        return "object";
    }
}

void ThrowWithText(ZVExecContext &x_context, uint32_t p_error, const char *p_text)
{
    ZVAutoRelease<ZVStringRef> t_hint;
    if (ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_text), uint32_t(strlen(p_text)),
                                      t_hint.Out()))
        x_context.Throw(p_error, t_hint.Get());
    else
        x_context.Throw(p_error);
}

void SetNameIfGiven(ZVObject *p_object, ZVStringRef p_name)
{
    if (p_name == nullptr || ZVStringIsEmpty(p_name))
        return;
    ZVAutoRelease<ZVNameRef> t_name;
    if (ZVNameCreate(p_name, t_name.Out()))
        p_object->SetName(t_name.Get());
}

void SetItToLongId(ZVExecContext &x_context, ZVObject *p_object)
{
    ZVAutoRelease<ZVStringRef> t_id;
    if (p_object->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}

// Puts the remembered default stack back when it still exists.
class DefaultStackScope
{
  public:
    DefaultStackScope() : m_saved(ZVEngineGetDefaultStack()) {}
    ~DefaultStackScope()
    {
        if (m_saved.IsValid())
            ZVEngineSetDefaultStack(m_saved.Get());
    }
    DefaultStackScope(const DefaultStackScope &) = delete;
    DefaultStackScope &operator=(const DefaultStackScope &) = delete;

  private:
    ZVObjectHandle m_saved;
};

// A stack whose password protection has not been lifted refuses copies into or out of it.
bool IsLockedByPassword(ZVStack *p_stack)
{
    return p_stack != nullptr && p_stack->IsPasswordProtected() && !p_stack->IsUnlocked();
}

// A new main stack copied from the template stack; the invisible form hides the template for the copy
// only. Without a template (it could not be made) a default stack stands in for it.
ZVStack *NewStackFromTemplate(bool p_invisible)
{
    ZVStack *t_template = ZVEngineGetTemplateStack();
    ZVStack *t_stand_in = nullptr;
    if (t_template == nullptr)
    {
        t_stand_in = ZVStackCreate();
        if (t_stand_in == nullptr)
            return nullptr;
        t_template = t_stand_in;
    }
    bool t_was_visible = t_template->GetFlag(kZVObjectFlagVisible);
    if (p_invisible)
        t_template->SetFlag(kZVObjectFlagVisible, false);
    // The newStack handler may reset the template stack, deleting this one.
    ZVObjectHandle t_handle(t_template);
    ZVStack *t_stack = t_template->NewStack();
    if (t_stand_in != nullptr)
        delete t_stand_in;
    else if (t_handle.IsValid())
        t_template->SetFlag(kZVObjectFlagVisible, t_was_visible);
    if (t_stack != nullptr)
        t_stack->EnsureCard();
    return t_stack;
}

} // namespace

void ZVInterfaceExecCreateStack(ZVExecContext &x_context, ZVObject *p_main_stack, ZVStringRef p_name,
                                bool p_invisible)
{
    ZVStack *t_stack = nullptr;
    {
        DefaultStackScope t_scope;
        t_stack = NewStackFromTemplate(p_invisible);
        if (t_stack == nullptr)
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        ZVObjectHandle t_handle(t_stack);
        ZVEngineSetDefaultStack(t_stack);
        t_stack->Open();
        if (!t_handle.IsValid())
            return;
        if (p_main_stack != nullptr)
        {
            // The main stack is named through the property, whose setter moves the stack into that family.
            ZVNameRef t_name = p_main_stack->GetName();
            ZVObjectSetStringProp(t_stack, x_context, 0, kZVPropertyIdMainStack, false,
                                  t_name != nullptr ? ZVNameGetString(t_name) : kZVEmptyString);
            if (x_context.HasError())
            {
                if (t_handle.IsValid() && g_dispatcher != nullptr)
                    g_dispatcher->DestroyStack(t_stack, true);
                x_context.SetStatus(kZVExecStatusNormal);
                x_context.Throw(kZVExecErrorCreateMainStack);
                return;
            }
        }
    }
    SetNameIfGiven(t_stack, p_name);
    SetItToLongId(x_context, t_stack);
}

void ZVInterfaceExecCreateStackWithGroup(ZVExecContext &x_context, ZVObject *p_group, ZVStringRef p_name,
                                         bool p_invisible)
{
    // The copy of the group is the group class's operation; without it no stack is made.
    ZVObject *t_copy = ZVControlClone(p_group);
    if (t_copy == nullptr)
    {
        ThrowWithText(x_context, kZVExecErrorCreateMainStack, "group");
        return;
    }
    ZVStack *t_stack = nullptr;
    {
        DefaultStackScope t_scope;
        t_stack = NewStackFromTemplate(p_invisible);
        if (t_stack == nullptr)
        {
            delete t_copy;
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        ZVObjectHandle t_source_stack = p_group->GetStack();
        if (t_source_stack.IsValid())
            t_stack->SetRect(t_source_stack.Get()->GetRect());
        ZVEngineSetDefaultStack(t_stack);
        t_copy->SetOwner(t_stack);
        ZVStackSetObjectId(t_copy, t_stack->NewObjectId());
        t_stack->AppendControl(t_copy);
        if (ZVCard *t_card = t_stack->GetCurrentCard())
            t_card->AddObjectRef(t_copy);
        t_stack->Open();
    }
    SetNameIfGiven(t_stack, p_name);
    SetItToLongId(x_context, t_stack);
}

void ZVInterfaceExecCreateScriptOnlyStack(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVStack *t_stack = nullptr;
    if (!ZVStackSecurityCreateStack(t_stack) || t_stack == nullptr)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    t_stack->SetScriptOnly(true);
    if (g_dispatcher != nullptr)
    {
        g_dispatcher->AppendMainStack(t_stack);
        t_stack->SetOwner(g_dispatcher->GetHomeStack() != nullptr ? static_cast<ZVObject *>(g_dispatcher->GetHomeStack())
                                                                   : static_cast<ZVObject *>(g_dispatcher));
    }
    t_stack->EnsureCard();
    ZVObjectHandle t_handle(t_stack);
    t_stack->Message(kZVNameNewStack);
    if (!t_handle.IsValid())
        return;
    t_stack->SetFlag(kZVObjectFlagVisible, false);
    t_stack->SetFileName(nullptr);
    SetNameIfGiven(t_stack, p_name);
    t_stack->Open();
    if (t_handle.IsValid())
        SetItToLongId(x_context, t_stack);
}

void ZVInterfaceExecCreateCardInStack(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_name)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack != nullptr ? p_stack : ZVEngineGetDefaultStack());
    if (t_stack == nullptr)
    {
        ZVInterfaceExecCreateCard(x_context, p_name);
        return;
    }
    if (t_stack->GetCantModify())
    {
        x_context.Throw(kZVExecErrorCreateCantModify);
        return;
    }
    if (t_stack->IsEditingGroup())
        ZVStackStopEditingGroup(t_stack);
    if (p_stack == nullptr)
    {
        ZVInterfaceExecCreateCard(x_context, p_name);
        return;
    }
    DefaultStackScope t_scope;
    ZVEngineSetDefaultStack(t_stack);
    ZVInterfaceExecCreateCard(x_context, p_name);
}

void ZVInterfaceExecCreateControl(ZVExecContext &x_context, ZVStringRef p_name, uint32_t p_type,
                                  ZVObject *p_container, bool p_invisible)
{
    ZVObject *t_stack_object = p_container != nullptr ? p_container->GetStack().Get() : ZVEngineGetDefaultStack();
    ZVStack *t_stack = ZVStackFromObject(t_stack_object);
    // A template takes no controls: copies of it would name them in stacks that do not hold them.
    if ((t_stack != nullptr && t_stack->GetCantModify()) || ZVObjectIsEngineTemplate(p_container))
    {
        x_context.Throw(kZVExecErrorCreateCantModify);
        return;
    }
    // Every kind the command names is copied from its template: menus from the button's, backgrounds from
    // the group's. A kind this build withholds is refused as if it had no class.
    uint32_t t_kind_type = p_type == kZVChunkTypeMenu         ? uint32_t(kZVChunkTypeButton)
                           : p_type == kZVChunkTypeBackground ? uint32_t(kZVChunkTypeGroup)
                                                              : p_type;
    if (ZVTemplateKindOfType(t_kind_type) == 0 || !ZVChunkTypeIsControl(t_kind_type) ||
        (ZVControlGetWithheldKinds() & ZVControlKindBit(t_kind_type)) != 0)
    {
        ThrowWithText(x_context, kZVExecErrorCreateMainStack, ControlTypeName(p_type));
        return;
    }
    ZVObject *t_owner = p_container != nullptr && ZVGroupCast(p_container) != nullptr ? p_container : nullptr;
    if (t_owner == nullptr)
        t_owner = p_container != nullptr && ZVCardCast(p_container) != nullptr
                      ? p_container
                      : (t_stack != nullptr ? static_cast<ZVObject *>(t_stack->GetCurrentCard()) : nullptr);
    // The template itself is left alone: the copy is what becomes invisible and gets the owner.
    ZVControl *t_control = t_owner != nullptr ? ZVTemplateCopyControl(t_kind_type) : nullptr;
    if (t_control == nullptr)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // A menu is a button with the look of a menu item.
    if (p_type == kZVChunkTypeMenu)
        if (ZVButton *t_button = ZVButtonCast(t_control))
            t_button->SetMenuItemLook();
    t_control->SetOwner(t_owner);
    t_control->Attach(1, p_invisible);
    // The script names the new control by its id next (`it` is its long id): with the id cached at once,
    // that lookup does not scan every control of the card, which made creating controls quadratic.
    if (ZVStack *t_home = ZVStackFromObject(t_control->GetStack().Get()))
        t_home->CacheObjectId(t_control);
    if (p_name != nullptr && !ZVStringIsEmpty(p_name))
    {
        ZVAutoRelease<ZVNameRef> t_name;
        if (ZVNameCreate(p_name, t_name.Out()))
            t_control->SetName(t_name.Get());
    }
    SetItToLongId(x_context, t_control);
}

void ZVInterfaceExecCreateWidget(ZVExecContext &x_context, ZVStringRef p_name, ZVNameRef p_kind,
                                 ZVObject *p_container, bool p_invisible)
{
    ZVObject *t_stack_object = p_container != nullptr ? p_container->GetStack().Get() : ZVEngineGetDefaultStack();
    ZVStack *t_stack = ZVStackFromObject(t_stack_object);
    if ((t_stack != nullptr && t_stack->GetCantModify()) || ZVObjectIsEngineTemplate(p_container))
    {
        x_context.Throw(kZVExecErrorCreateCantModify);
        return;
    }
    ZVObject *t_owner = p_container != nullptr && ZVGroupCast(p_container) != nullptr ? p_container : nullptr;
    if (t_owner == nullptr)
        t_owner = p_container != nullptr && ZVCardCast(p_container) != nullptr
                      ? p_container
                      : (t_stack != nullptr ? static_cast<ZVObject *>(t_stack->GetCurrentCard()) : nullptr);
    ZVWidget *t_widget = t_owner != nullptr ? ZVWidgetCast(ZVWidgetCreate()) : nullptr;
    if (t_widget == nullptr)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    t_widget->SetOwner(t_owner);
    t_widget->Attach(1, p_invisible);
    if (p_name != nullptr && !ZVStringIsEmpty(p_name))
    {
        ZVAutoRelease<ZVNameRef> t_name;
        if (ZVNameCreate(p_name, t_name.Out()))
            t_widget->SetName(t_name.Get());
    }
    // Bound once it is on its card, so that an open card opens the widget's tree at once. A kind whose
    // module is not loaded leaves the placeholder.
    t_widget->Bind(p_kind != nullptr ? ZVNameGetString(p_kind) : kZVEmptyString, nullptr);
    SetItToLongId(x_context, t_widget);
}

void ZVInterfaceExecClone(ZVExecContext &x_context, ZVObject *p_object, ZVStringRef p_name, bool p_invisible)
{
    DefaultStackScope t_scope;
    ZVObject *t_clone = nullptr;
    uint32_t t_type = p_object->GetType();
    if (t_type == kZVChunkTypeStack)
    {
        ZVStack *t_source = ZVStackFromObject(p_object);
        if (t_source == nullptr)
        {
            x_context.Throw(kZVExecErrorCloneCannot);
            return;
        }
        ZVStack *t_stack = t_source->NewStack();
        if (t_stack == nullptr)
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        ZVObjectHandle t_handle(t_stack);
        if (p_name == nullptr || ZVStringIsEmpty(p_name))
        {
            ZVAutoRelease<ZVStringRef> t_copy_name;
            ZVStringRef t_short = t_source->GetName() != nullptr ? ZVNameGetString(t_source->GetName()) : kZVEmptyString;
            ZVAutoRelease<ZVNameRef> t_name;
            if (ZVStringFormat(t_copy_name.Out(), "Copy of %@", t_short) && ZVNameCreate(t_copy_name.Get(), t_name.Out()))
                t_stack->SetName(t_name.Get());
        }
        ZVEngineSetDefaultStack(t_stack);
        if (p_invisible)
            t_stack->SetFlag(kZVObjectFlagVisible, false);
        t_stack->EnsureCard();
        t_stack->Open();
        if (!t_handle.IsValid())
            return;
        t_clone = t_stack;
    }
    else if (t_type == kZVChunkTypeCard)
    {
        ZVCard *t_card = ZVCardCast(p_object);
        ZVStack *t_stack = ZVStackFromObject(t_card != nullptr ? t_card->GetStackObject() : nullptr);
        ZVStack *t_default = ZVStackFromObject(ZVEngineGetDefaultStack());
        if (t_card == nullptr || t_stack == nullptr)
        {
            x_context.Throw(kZVExecErrorCloneCannot);
            return;
        }
        if (t_stack->GetCantModify() || (t_default != nullptr && t_default != t_stack && t_default->GetCantModify()) ||
            (t_default != t_stack && (IsLockedByPassword(t_stack) || IsLockedByPassword(t_default))))
        {
            x_context.Throw(kZVExecErrorCloneNotModifiable);
            return;
        }
        if (t_stack->IsEditingGroup())
            ZVStackStopEditingGroup(t_stack);
        ZVCard *t_copy = t_card->Clone(true, true, t_stack);
        if (t_copy == nullptr)
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        t_clone = t_copy;
    }
    else if (ZVChunkTypeIsControl(t_type) && ZVObjectIsEngineTemplate(p_object))
    {
        // A template lies in no card or group for its copy to join: the copy goes where a created control
        // of the kind would, on the default stack's current card.
        ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
        if (t_stack != nullptr && t_stack->GetCantModify())
        {
            x_context.Throw(kZVExecErrorCloneNotModifiable);
            return;
        }
        ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
        ZVControl *t_copy = t_card != nullptr ? ZVTemplateCopyControl(t_type) : nullptr;
        if (t_copy == nullptr)
        {
            ThrowWithText(x_context, kZVExecErrorCloneCannot, ControlTypeName(t_type));
            return;
        }
        t_copy->SetOwner(t_card);
        t_copy->Attach(1, p_invisible);
        t_clone = t_copy;
    }
    else if (ZVChunkTypeIsControl(t_type))
    {
        ZVObjectHandle t_stack_handle = p_object->GetStack();
        ZVStack *t_stack = ZVStackFromObject(t_stack_handle.Get());
        if (t_stack != nullptr && t_stack->GetCantModify())
        {
            x_context.Throw(kZVExecErrorCloneNotModifiable);
            return;
        }
        if (t_type == kZVChunkTypeGroup && t_stack != nullptr && t_stack->GetEditedGroup() == p_object)
        {
            x_context.Throw(kZVExecErrorCloneCannot);
            return;
        }
        // The copy of a control is its class's operation, placed where the original is; a control whose
        // class gives none is refused.
        ZVControl *t_control = ZVControlCast(p_object);
        ZVControl *t_copy = t_control != nullptr ? t_control->Clone(true, 0, p_invisible) : nullptr;
        if (t_copy == nullptr)
        {
            ThrowWithText(x_context, kZVExecErrorCloneCannot, ControlTypeName(t_type));
            return;
        }
        t_clone = t_copy;
    }
    else
    {
        x_context.Throw(kZVExecErrorCloneCannot);
        return;
    }
    if (p_name != nullptr && !ZVStringIsEmpty(p_name))
        SetNameIfGiven(t_clone, p_name);
    SetItToLongId(x_context, t_clone);
}
