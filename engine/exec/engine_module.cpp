// The engine module: script objects (weak handles to engine objects), their properties, owners and
// children, messages sent and posted to them, and script executed in them, for module code.
#include "engine/exec/engine_module.h"

#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "engine/exec/exec_interface.h"
#include "engine/exec/extension_loader.h"
#include "engine/exec/widget_event_manager.h"
#include "engine/exec/widget_object.h"
#include "engine/controls/control.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/extension_services.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/property_table.h"
#include "engine/objects/object_visitor.h"
#include "engine/objects/redraw.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_handler.h"
#include "engine/stacks/stack.h"
#include "foundation/string_edit.h"
#include "engine/runtime/main_loop.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/token.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"

ZVTypeInfoRef kZVEngineScriptObjectTypeInfo = nullptr;

namespace
{

struct ScriptObject
{
    ZVObjectHandle handle;
    uint32_t part;
};

ZVTypeInfoRef s_does_not_exist = nullptr;
ZVTypeInfoRef s_no_context = nullptr;
uint32_t s_no_script_access = 0;
bool s_handled = false;

ScriptObject &Of(ZVValueRef p_value)
{
    return *static_cast<ScriptObject *>(ZVCustomValueGetContentsPtr(static_cast<ZVCustomValueRef>(p_value)));
}

void Destroy(ZVValueRef p_value)
{
    Of(p_value).~ScriptObject();
}

bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return Of(p_value).handle.Get() == Of(p_other).handle.Get() && Of(p_value).part == Of(p_other).part;
}

uint32_t Hash(ZVValueRef p_value)
{
    ZVObject *t_object = Of(p_value).handle.Get();
    return ZVHashBytes(&t_object, sizeof(t_object)) ^ Of(p_value).part;
}

bool Describe(ZVValueRef p_value, ZVStringRef &r_description)
{
    ZVObject *t_object = Of(p_value).handle.Get();
    if (t_object == nullptr)
        return ZVStringFormat(r_description, "<deleted script object>");
    ZVAutoRelease<ZVStringRef> t_name;
    if (!t_object->GetNames(kZVObjectNameFormLongName, t_name.Out()))
        return false;
    return ZVStringFormat(r_description, "<script object %@>", t_name.Get());
}

bool CopySame(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    r_copy = p_release ? p_value : ZVValueRetain(p_value);
    return true;
}

const ZVCustomTypeCallbacks kCallbacks = {0, Destroy, CopySame, Equal, Hash, Describe, nullptr, nullptr};

bool Guard()
{
    if (s_no_script_access == 0)
        return true;
    ZVEngineModuleInitialize();
    return ZVErrorCreateAndThrow(s_no_context, nullptr);
}

// The object of a script object, or null with ScriptObjectDoesNotExistError pending.
ZVObject *Existing(ZVValueRef p_object)
{
    ZVObject *t_object = p_object != nullptr ? Of(p_object).handle.Get() : nullptr;
    if (t_object == nullptr)
        ZVErrorCreateAndThrow(s_does_not_exist, nullptr);
    return t_object;
}

bool ScriptError()
{
    return ZVErrorThrowGeneric(ZVSTR("script error"));
}

} // namespace

// The default target: the current widget's host, else the default stack's current card.
ZVObject *ZVEngineGetDefaultTarget()
{
    if (ZVValueRef t_widget = ZVWidgetGetCurrent())
        if (ZVObject *t_host = ZVWidgetGetHost(t_widget))
            return t_host;
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    if (t_stack == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("no default stack"));
        return nullptr;
    }
    ZVObject *t_card = t_stack->GetStackCurrentCard();
    return t_card != nullptr ? t_card : t_stack;
}

namespace
{

// The property id of a name that is a property keyword (with the short, abbreviated and long forms of
// name, id and owner), or 0 for a custom property.
uint32_t PropertyIdOf(ZVStringRef p_name)
{
    char *t_text = nullptr;
    if (!ZVStringConvertToCString(p_name, t_text))
    {
        ZVErrorReset();
        return 0;
    }
    // One or two words.
    char *t_second = strchr(t_text, ' ');
    uint32_t t_first_length = t_second != nullptr ? uint32_t(t_second - t_text) : uint32_t(strlen(t_text));
    uint32_t t_id = 0;
    const ZVTokenEntry *t_entry = ZVTokenTableFind(kZVTokenTableFactors, t_text, t_first_length);
    if (t_entry != nullptr && t_entry->token_class == kZVTokenClassProperty)
    {
        t_id = t_entry->id;
        if (t_second != nullptr)
        {
            while (*t_second == ' ')
                t_second++;
            const ZVTokenEntry *t_next = ZVTokenTableFind(kZVTokenTableFactors, t_second, uint32_t(strlen(t_second)));
            bool t_modifier = t_id == 1 || t_id == 2 || t_id == 3;
            if (t_modifier && t_next != nullptr && t_next->token_class == kZVTokenClassProperty &&
                (t_next->id == 217 || t_next->id == 221 || t_next->id == 357))
                t_id += t_next->id;
            else
                t_id = 0;
        }
    }
    ZVMemoryDeallocate(t_text);
    return t_id;
}

// Each argument converted to the script world, as a parameter chain (null for none).
bool MakeChain(ZVExecContext &x_context, ZVProperListRef p_arguments, ZVParameter *&r_chain)
{
    r_chain = nullptr;
    uint32_t t_count = p_arguments != nullptr ? ZVProperListGetLength(p_arguments) : 0;
    if (t_count == 0)
        return true;
    ZVValueRef *t_values = nullptr;
    if (!ZVMemoryNewArray(t_count, t_values))
        return false;
    bool t_ok = true;
    uint32_t t_made = 0;
    for (; t_ok && t_made < t_count; t_made++)
    {
        t_values[t_made] = ZVValueRetain(ZVProperListFetchElementAtIndex(p_arguments, t_made));
        t_ok = ZVExtensionConvertToScriptValue(x_context, t_values[t_made]);
    }
    t_ok = t_ok && ZVParameterChainCreateWithValues(t_values, t_count, r_chain);
    for (uint32_t i = 0; i < t_made; i++)
        ZVValueRelease(t_values[i]);
    ZVMemoryDeleteArray(t_values);
    return t_ok;
}

void GiveResult(ZVValueRef &r_result)
{
    ZVValueRef t_value = nullptr;
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr || !t_result->CopyValueRef(t_value))
        t_value = ZVValueRetain(kZVNull);
    ZVValueRef t_old = r_result;
    r_result = t_value;
    ZVValueRelease(t_old);
}

void Send(bool p_is_function, ZVStringRef p_message, ZVObject *p_target, ZVProperListRef p_arguments,
          ZVValueRef &r_result)
{
    ZVExecContext t_context(p_target, nullptr, nullptr);
    ZVParameter *t_chain = nullptr;
    ZVNameRef t_name = nullptr;
    if (!MakeChain(t_context, p_arguments, t_chain) || !ZVNameCreate(p_message, t_name))
    {
        ZVParameterChainDelete(t_chain);
        return;
    }
    ZVObjectHandle t_target(p_target);
    ZVExecStatus t_status = p_is_function ? p_target->Dispatch(2, t_name, t_chain) : p_target->Message(t_name, t_chain, true, true);
    ZVParameterChainDelete(t_chain);
    ZVValueRelease(t_name);
    s_handled = t_status != kZVExecStatusNotHandled && t_status != kZVExecStatusPass;
    if (t_status == kZVExecStatusError)
    {
        // The script's own error is reported as scripts see it; the module sees "script error".
        if (t_target.IsValid())
            t_target.Get()->SendErrorDialog();
        ScriptError();
        return;
    }
    GiveResult(r_result);
}

} // namespace

ZVTypeInfoRef ZVEngineScriptObjectTypeInfo()
{
    ZVEngineModuleInitialize();
    return kZVEngineScriptObjectTypeInfo;
}

bool ZVEngineModuleInitialize()
{
    if (kZVEngineScriptObjectTypeInfo != nullptr)
        return true;
    return ZVNamedErrorTypeInfoCreate(ZVNAME("com.quorvane.engine.ScriptObjectDoesNotExistError"), ZVNAME("engine"),
                                      ZVSTR("object does not exist"), s_does_not_exist) &&
           ZVNamedErrorTypeInfoCreate(ZVNAME("com.quorvane.engine.ScriptObjectNoContextError"), ZVNAME("engine"),
                                      ZVSTR("script access not allowed"), s_no_context) &&
           ZVNamedCustomTypeInfoCreate(ZVNAME("com.quorvane.engine.ScriptObject"), kZVNullTypeInfo, &kCallbacks,
                                       kZVEngineScriptObjectTypeInfo);
}

// The types stay for the process, as the widget module's do.
void ZVEngineModuleFinalize() {}

void ZVEngineBeginNoScriptAccess()
{
    s_no_script_access++;
}

void ZVEngineEndNoScriptAccess()
{
    if (s_no_script_access > 0)
        s_no_script_access--;
}

bool ZVEngineIsScriptAccessAllowed()
{
    return s_no_script_access == 0;
}

bool ZVEngineScriptObjectCreate(ZVObject *p_object, uint32_t p_part, ZVValueRef &r_object)
{
    if (!ZVEngineModuleInitialize())
        return false;
    ZVCustomValueRef t_value = nullptr;
    if (!ZVValueCreateCustom(kZVEngineScriptObjectTypeInfo, sizeof(ScriptObject), t_value))
        return false;
    ScriptObject *t_object = new (ZVCustomValueGetContentsPtr(t_value)) ScriptObject();
    t_object->handle = ZVObjectHandle(p_object);
    t_object->part = p_part;
    r_object = t_value;
    return true;
}

void ZVEngineExecResolveScriptObject(ZVStringRef p_reference, ZVValueRef &r_object)
{
    if (!Guard())
        return;
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    ZVObject *t_card = t_stack != nullptr ? t_stack->GetStackCurrentCard() : nullptr;
    ZVExecContext t_context(t_card != nullptr ? t_card : t_stack, nullptr, nullptr);
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    if (!ZVInterfaceResolveObjectText(t_context, p_reference, t_object, t_part))
        t_object = nullptr, t_part = 0;
    ZVValueRef t_value = nullptr;
    if (ZVEngineScriptObjectCreate(t_object, t_object != nullptr ? t_part : 0, t_value))
    {
        ZVValueRelease(r_object);
        r_object = t_value;
    }
}

void ZVEngineEvalScriptObjectExists(ZVValueRef p_object, bool &r_exists)
{
    r_exists = Of(p_object).handle.IsValid();
}

void ZVEngineEvalScriptObjectDoesNotExist(ZVValueRef p_object, bool &r_missing)
{
    r_missing = !Of(p_object).handle.IsValid();
}

bool ZVEngineGetPropertyOfObject(ZVExecContext &x_context, ZVStringRef p_property, ZVObject *p_object,
                                 uint32_t p_part, ZVValueRef &r_value)
{
    uint32_t t_id = PropertyIdOf(p_property);
    ZVExecValue t_value = ZVExecValueMakeNone();
    bool t_ok;
    if (t_id != 0)
        t_ok = ZVObjectGetProp(p_object, x_context, p_part, t_id, nullptr, false, t_value);
    else
    {
        ZVNameRef t_key = nullptr;
        if (!ZVNameCreate(p_property, t_key))
            return false;
        t_ok = ZVObjectGetCustomProp(p_object, x_context, ZVObjectGetCurrentPropertySetName(p_object), t_key, nullptr,
                                     0, t_value);
        ZVValueRelease(t_key);
    }
    ZVExecStatus t_status = x_context.GetStatus();
    if (!t_ok || t_status == kZVExecStatusError || t_status == kZVExecStatusNotHandled ||
        t_status == kZVExecStatusNotFound)
    {
        ZVExecValueRelease(t_value);
        return ScriptError();
    }
    // The conversion takes the value over; a value that does not convert gives nothing.
    ZVValueRef t_ref = nullptr;
    if (!ZVExecTypeConvert(x_context, t_value.type, &t_value, kZVExecValueTypeValueRef, &t_ref))
    {
        ZVErrorReset();
        t_ref = nullptr;
    }
    ZVValueRelease(r_value);
    r_value = t_ref;
    return true;
}

bool ZVEngineSetPropertyOfObject(ZVExecContext &x_context, ZVStringRef p_property, ZVObject *p_object,
                                 uint32_t p_part, ZVValueRef p_value)
{
    ZVValueRef t_script = ZVValueRetain(p_value != nullptr ? p_value : kZVNull);
    if (!ZVExtensionConvertToScriptValue(x_context, t_script))
    {
        ZVValueRelease(t_script);
        return false;
    }
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.type = kZVExecValueTypeValueRef;
    t_value.valueref_value = t_script;
    uint32_t t_id = PropertyIdOf(p_property);
    bool t_ok;
    if (t_id != 0)
        t_ok = ZVObjectSetProp(p_object, x_context, p_part, t_id, nullptr, false, t_value);
    else
    {
        ZVNameRef t_key = nullptr;
        t_ok = ZVNameCreate(p_property, t_key) &&
               ZVObjectSetCustomProp(p_object, x_context, ZVObjectGetCurrentPropertySetName(p_object), t_key, nullptr,
                                     0, t_value);
        ZVValueRelease(t_key);
    }
    ZVValueRelease(t_script);
    ZVExecStatus t_status = x_context.GetStatus();
    if (!t_ok || t_status == kZVExecStatusError || t_status == kZVExecStatusNotHandled ||
        t_status == kZVExecStatusNotFound)
        return ScriptError();
    return true;
}

void ZVEngineExecGetPropertyOfScriptObject(ZVStringRef p_property, ZVValueRef p_object, ZVValueRef &r_value)
{
    if (!Guard())
        return;
    ZVObject *t_object = Existing(p_object);
    if (t_object == nullptr)
        return;
    ZVExecContext t_context(ZVEngineGetDefaultStack(), nullptr, nullptr);
    ZVEngineGetPropertyOfObject(t_context, p_property, t_object, Of(p_object).part, r_value);
}

void ZVEngineExecSetPropertyOfScriptObject(ZVValueRef p_value, ZVStringRef p_property, ZVValueRef p_object)
{
    if (!Guard())
        return;
    ZVObject *t_object = Existing(p_object);
    if (t_object == nullptr)
        return;
    ZVExecContext t_context(ZVEngineGetDefaultStack(), nullptr, nullptr);
    ZVEngineSetPropertyOfObject(t_context, p_property, t_object, Of(p_object).part, p_value);
}

void ZVEngineEvalOwnerOfScriptObject(ZVValueRef p_object, ZVValueRef &r_owner)
{
    ZVObject *t_object = Existing(p_object);
    if (t_object == nullptr)
        return;
    // A main stack has no owner.
    bool t_main = t_object->GetType() == kZVChunkTypeStack && t_object->IsMainStack();
    ZVObject *t_owner = t_main ? nullptr : t_object->GetOwner();
    ZVValueRef t_value = nullptr;
    if (ZVEngineScriptObjectCreate(t_owner, Of(p_object).part, t_value))
    {
        ZVValueRelease(r_owner);
        r_owner = t_value;
    }
}

void ZVEngineExecSendToScriptObjectWithArguments(bool p_is_function, ZVStringRef p_message, ZVValueRef p_object,
                                                 ZVProperListRef p_arguments, ZVValueRef &r_result)
{
    if (!Guard())
        return;
    if (ZVObject *t_object = Existing(p_object))
        Send(p_is_function, p_message, t_object, p_arguments, r_result);
}

void ZVEngineExecSendToScriptObject(bool p_is_function, ZVStringRef p_message, ZVValueRef p_object,
                                    ZVValueRef &r_result)
{
    ZVEngineExecSendToScriptObjectWithArguments(p_is_function, p_message, p_object, nullptr, r_result);
}

void ZVEngineExecSendWithArguments(bool p_is_function, ZVStringRef p_message, ZVProperListRef p_arguments,
                                   ZVValueRef &r_result)
{
    if (!Guard())
        return;
    if (ZVObject *t_target = ZVEngineGetDefaultTarget())
        Send(p_is_function, p_message, t_target, p_arguments, r_result);
}

void ZVEngineExecSend(bool p_is_function, ZVStringRef p_message, ZVValueRef &r_result)
{
    ZVEngineExecSendWithArguments(p_is_function, p_message, nullptr, r_result);
}

namespace
{

void Queue(ZVStringRef p_message, ZVObject *p_target, ZVProperListRef p_arguments)
{
    if (g_engine.screen == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("no message queue"));
        return;
    }
    ZVExecContext t_context(p_target, nullptr, nullptr);
    ZVParameter *t_chain = nullptr;
    ZVNameRef t_name = nullptr;
    if (!MakeChain(t_context, p_arguments, t_chain) || !ZVNameCreate(p_message, t_name))
    {
        ZVParameterChainDelete(t_chain);
        return;
    }
    uint32_t t_id = 0;
    if (!g_engine.screen->AddPendingMessage(p_target, t_name, ZVSystemGetTime(), t_chain, t_id))
        ZVParameterChainDelete(t_chain);
    ZVValueRelease(t_name);
}

} // namespace

void ZVEngineExecPostToScriptObjectWithArguments(ZVStringRef p_message, ZVValueRef p_object,
                                                 ZVProperListRef p_arguments)
{
    if (!Guard())
        return;
    if (ZVObject *t_object = Existing(p_object))
        Queue(p_message, t_object, p_arguments);
}

void ZVEngineExecPostToScriptObject(ZVStringRef p_message, ZVValueRef p_object)
{
    ZVEngineExecPostToScriptObjectWithArguments(p_message, p_object, nullptr);
}

void ZVEngineExecPostWithArguments(ZVStringRef p_message, ZVProperListRef p_arguments)
{
    // A child widget posts to its parent widget: "On" and the message, called at once.
    ZVValueRef t_current = ZVWidgetGetCurrent();
    if (t_current != nullptr && ZVWidgetGetOwner(t_current) != nullptr)
    {
        ZVStringRef t_handler = nullptr;
        ZVNameRef t_name = nullptr;
        if (!ZVStringFormat(t_handler, "On%@", p_message) || !ZVNameCreate(t_handler, t_name))
        {
            ZVValueRelease(t_handler);
            return;
        }
        ZVValueRelease(t_handler);
        ZVValueRef t_saved = ZVWidgetEventSetTarget(t_current);
        ZVValueRef t_owner = ZVValueRetain(ZVWidgetGetOwner(t_current));
        ZVWidgetCallHandlerWithList(t_owner, t_name, p_arguments);
        ZVValueRelease(t_owner);
        ZVWidgetEventSetTarget(t_saved);
        ZVValueRelease(t_name);
        return;
    }
    if (ZVObject *t_target = ZVEngineGetDefaultTarget())
        Queue(p_message, t_target, p_arguments);
}

void ZVEngineExecPost(ZVStringRef p_message)
{
    ZVEngineExecPostWithArguments(p_message, nullptr);
}

void ZVEngineEvalMessageWasHandled(bool &r_handled)
{
    r_handled = s_handled;
}

void ZVEngineEvalMessageWasNotHandled(bool &r_not_handled)
{
    r_not_handled = !s_handled;
}

void ZVEngineExecExecuteScriptInScriptObject(ZVStringRef p_script, ZVValueRef p_object, ZVValueRef &r_result)
{
    if (!Guard())
        return;
    ZVObject *t_object = Existing(p_object);
    if (t_object == nullptr)
        return;
    ZVObjectHandle t_handle(t_object);
    if (!t_object->ExecuteMessageScript(p_script, nullptr))
    {
        if (t_handle.IsValid())
            t_object->SendErrorDialog();
        ScriptError();
        return;
    }
    GiveResult(r_result);
}

namespace
{

// The default target as a script object, for the forms that run script without naming one.
bool DefaultTargetObject(ZVValueRef &r_object)
{
    if (!Guard())
        return false;
    ZVObject *t_target = ZVEngineGetDefaultTarget();
    return t_target != nullptr && ZVEngineScriptObjectCreate(t_target, 0, r_object);
}

} // namespace

void ZVEngineExecExecuteScript(ZVStringRef p_script, ZVValueRef &r_result)
{
    ZVValueRef t_object = nullptr;
    if (!DefaultTargetObject(t_object))
        return;
    ZVEngineExecExecuteScriptInScriptObject(p_script, t_object, r_result);
    ZVValueRelease(t_object);
}

// ---- Children and the caller.

namespace
{

// Collects the direct children of one object: a visited object below one already kept is a grandchild.
class ChildCollector : public ZVObjectVisitor
{
  public:
    explicit ChildCollector(ZVObject *p_parent) : m_parent(p_parent) {}
    bool OnObject(ZVObject *p_object) override
    {
        for (ZVObject *t_owner = p_object->GetOwner(); t_owner != nullptr && t_owner != m_parent;
             t_owner = t_owner->GetOwner())
            for (ZVObject *t_kept : m_children)
                if (t_kept == t_owner)
                    return true;
        m_children.push_back(p_object);
        return true;
    }
    std::vector<ZVObject *> m_children;

  private:
    ZVObject *m_parent;
};

} // namespace

void ZVEngineEvalChildrenOfScriptObject(ZVValueRef p_object, ZVProperListRef &r_children)
{
    ZVObject *t_object = Existing(p_object);
    if (t_object == nullptr)
        return;
    ChildCollector t_collector(t_object);
    t_object->VisitChildren(kZVVisitStyleDepthFirst, Of(p_object).part, &t_collector);
    ZVProperListRef t_list = nullptr;
    if (!ZVProperListCreateMutable(t_list))
        return;
    for (ZVObject *t_child : t_collector.m_children)
    {
        ZVValueRef t_value = nullptr;
        bool t_ok = ZVEngineScriptObjectCreate(t_child, 0, t_value) && ZVProperListPushElementOntoBack(t_list, t_value);
        ZVValueRelease(t_value);
        if (!t_ok)
        {
            ZVValueRelease(t_list);
            return;
        }
    }
    ZVValueRelease(r_children);
    r_children = t_list;
}

void ZVEngineEvalCaller(ZVValueRef &r_object)
{
    ZVExecContext *t_context = ZVExecGetCallingContext();
    ZVValueRef t_value = nullptr;
    if (ZVEngineScriptObjectCreate(t_context != nullptr ? t_context->GetObject() : nullptr, 0, t_value))
    {
        ZVValueRelease(r_object);
        r_object = t_value;
    }
}

void ZVEngineExecExecuteScriptInScriptObjectWithArguments(ZVStringRef p_script, ZVValueRef p_object,
                                                          ZVProperListRef p_arguments, ZVValueRef &r_result)
{
    if (!Guard())
        return;
    ZVObject *t_object = Existing(p_object);
    if (t_object == nullptr)
        return;
    ZVExecContext t_context(t_object, nullptr, nullptr);
    ZVParameter *t_chain = nullptr;
    if (!MakeChain(t_context, p_arguments, t_chain))
        return;
    ZVObjectHandle t_handle(t_object);
    ZVRedrawLockScreen();
    bool t_ok = t_object->ExecuteMessageScript(p_script, t_chain);
    ZVRedrawUnlockScreen();
    ZVParameterChainDelete(t_chain);
    if (!t_ok)
    {
        if (t_handle.IsValid())
            t_object->SendErrorDialog();
        ScriptError();
        return;
    }
    GiveResult(r_result);
}

void ZVEngineExecExecuteScriptWithArguments(ZVStringRef p_script, ZVProperListRef p_arguments, ZVValueRef &r_result)
{
    ZVValueRef t_object = nullptr;
    if (!DefaultTargetObject(t_object))
        return;
    ZVEngineExecExecuteScriptInScriptObjectWithArguments(p_script, t_object, p_arguments, r_result);
    ZVValueRelease(t_object);
}

// ---- The log: lines gathered until the event queue runs, then one "logChanged" with all of them.

namespace
{

ZVStringRef s_log = nullptr;
bool s_flush_scheduled = false;

class LogFlush : public ZVEngineEventObject
{
  public:
    void Destroy() override { delete this; }
    void Run() override
    {
        s_flush_scheduled = false;
        ZVStringRef t_text = s_log;
        s_log = nullptr;
        if (t_text == nullptr)
            return;
        ZVObject *t_stack = ZVEngineGetDefaultStack();
        ZVObject *t_card = t_stack != nullptr ? t_stack->GetStackCurrentCard() : nullptr;
        if (t_card != nullptr)
            t_card->MessageWithValue(ZVNAME("logChanged"), t_text);
        ZVValueRelease(t_text);
    }
};

void AppendToLog(ZVStringRef p_line)
{
    if (s_log == nullptr && !ZVStringCreateMutable(0, s_log))
        return;
    if (!ZVStringIsEmpty(s_log) && !ZVStringAppendNativeChars(s_log, reinterpret_cast<const char_t *>("\n"), 1))
        return;
    if (!ZVStringAppend(s_log, p_line))
        return;
    if (s_flush_scheduled)
        return;
    LogFlush *t_flush = new (std::nothrow) LogFlush();
    if (t_flush == nullptr)
        return;
    if (!ZVEventQueuePostObject(t_flush))
    {
        delete t_flush;
        return;
    }
    s_flush_scheduled = true;
}

bool Describe(ZVValueRef p_value, const char *p_fallback, ZVStringRef &r_text)
{
    if (ZVValueCopyDescription(p_value != nullptr ? p_value : kZVNull, r_text))
        return true;
    ZVErrorReset();
    return ZVStringCreateWithCString(p_fallback, r_text);
}

} // namespace

void ZVEngineExecLog(ZVValueRef p_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (Describe(p_value, "<unknown>", t_text.Out()))
        AppendToLog(t_text.Get());
}

void ZVEngineExecLogWithValues(ZVStringRef p_format, ZVProperListRef p_values)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return;
    uint32_t t_length = ZVStringGetLength(p_format);
    uint32_t t_next = 0;
    uint32_t t_count = p_values != nullptr ? ZVProperListGetLength(p_values) : 0;
    for (uint32_t i = 0; i < t_length; i++)
    {
        if (ZVStringGetCharAtIndex(p_format, i) == '%' && i + 1 < t_length &&
            ZVStringGetCharAtIndex(p_format, i + 1) == '@')
        {
            ZVAutoRelease<ZVStringRef> t_value;
            bool t_ok = t_next < t_count
                            ? Describe(ZVProperListFetchElementAtIndex(p_values, t_next), "<unknown>", t_value.Out())
                            : ZVStringCreateWithCString("<overflow>", t_value.Out());
            t_next++;
            if (!t_ok || !ZVStringAppend(t_text.Get(), t_value.Get()))
                return;
            i++;
            continue;
        }
        if (!ZVStringAppendSubstring(t_text.Get(), p_format, ZVRange{i, 1}))
            return;
    }
    AppendToLog(t_text.Get());
}

// ---- The run loop, for module code: callbacks and handles travel as pointers.

namespace
{

struct RunloopAction
{
    void (*callback)(void *);
    void *context;
};

} // namespace

void ZVEngineModuleAddRunloopAction(void *p_callback, void *p_context, void *&r_action)
{
    if (p_callback == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("no run loop callback"));
        return;
    }
    RunloopAction *t_action = new (std::nothrow) RunloopAction{reinterpret_cast<void (*)(void *)>(p_callback), p_context};
    if (t_action == nullptr || !ZVEngineAddRunloopAction(t_action->callback, p_context))
    {
        delete t_action;
        ZVErrorThrowGeneric(ZVSTR("no run loop"));
        return;
    }
    r_action = t_action;
}

void ZVEngineModuleRemoveRunloopAction(void *p_action)
{
    RunloopAction *t_action = static_cast<RunloopAction *>(p_action);
    if (t_action == nullptr)
        return;
    ZVEngineRemoveRunloopAction(t_action->callback, t_action->context);
    delete t_action;
}

void ZVEngineModuleRunloopWait()
{
    if (g_engine.screen == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("no run loop"));
        return;
    }
    ZVEngineRunloopWait();
}

void ZVEngineModuleRunloopBreakWait()
{
    ZVEngineRunloopBreakWait();
}

// ---- The running script's delimiters.

namespace
{

void GiveDelimiter(ZVStringRef (ZVExecContext::*p_get)() const, const char *p_default, ZVStringRef &r_delimiter)
{
    ZVExecContext *t_context = ZVExecGetCallingContext();
    ZVStringRef t_value = nullptr;
    if (t_context != nullptr)
        t_value = ZVValueRetain((t_context->*p_get)());
    else if (!ZVStringCreateWithCString(p_default, t_value))
        return;
    ZVValueRelease(r_delimiter);
    r_delimiter = t_value;
}

} // namespace

void ZVEngineEvalTheColumnDelimiter(ZVStringRef &r_delimiter)
{
    GiveDelimiter(&ZVExecContext::GetColumnDelimiter, "\t", r_delimiter);
}

void ZVEngineEvalTheRowDelimiter(ZVStringRef &r_delimiter)
{
    GiveDelimiter(&ZVExecContext::GetRowDelimiter, "\n", r_delimiter);
}

void ZVEngineEvalTheLineDelimiter(ZVStringRef &r_delimiter)
{
    GiveDelimiter(&ZVExecContext::GetLineDelimiter, "\n", r_delimiter);
}

void ZVEngineEvalTheItemDelimiter(ZVStringRef &r_delimiter)
{
    GiveDelimiter(&ZVExecContext::GetItemDelimiter, ",", r_delimiter);
}

// ---- Script descriptions.

namespace
{

constexpr const char *kHandlerTypes[] = {"command", "function", "getprop", "setprop", "before", "after"};

// A proper list of the names of a comma-separated name list (names hold no commas).
bool ListOfNames(ZVStringRef p_names, ZVProperListRef &r_list)
{
    ZVAutoRelease<ZVProperListRef> t_list;
    if (!ZVProperListCreateMutable(t_list.Out()))
        return false;
    uint32_t t_length = ZVStringGetLength(p_names);
    uint32_t t_start = 0;
    for (uint32_t i = 0; t_length > 0 && i <= t_length; i++)
    {
        if (i < t_length && ZVStringGetCharAtIndex(p_names, i) != ',')
            continue;
        ZVAutoRelease<ZVStringRef> t_name;
        if (!ZVStringCopySubstring(p_names, ZVRangeMake(t_start, i - t_start), t_name.Out()) ||
            !ZVProperListPushElementOntoBack(t_list, t_name.Get()))
            return false;
        t_start = i + 1;
    }
    r_list = t_list.Take();
    return true;
}

// Stores a handler's comma-separated name list (from the getter) under the key as a proper list.
bool StoreNames(ZVArrayRef p_array, const char *p_key, ZVScriptHandler *p_handler,
                bool (ZVScriptHandler::*p_get)(ZVStringRef &))
{
    ZVAutoRelease<ZVStringRef> t_names;
    ZVAutoRelease<ZVProperListRef> t_list;
    return (p_handler->*p_get)(t_names.Out()) && ListOfNames(t_names, t_list.Out()) &&
           ZVArrayStoreValue(p_array, false, ZVNAME(p_key), t_list.Get());
}

bool StoreNumber(ZVArrayRef p_array, const char *p_key, uint32_t p_value)
{
    ZVAutoRelease<ZVNumberRef> t_number;
    return ZVNumberCreateWithUnsignedInteger(p_value, t_number.Out()) &&
           ZVArrayStoreValue(p_array, false, ZVNAME(p_key), t_number.Get());
}

bool DescribeHandler(ZVScriptHandler *p_handler, bool p_include_private, ZVArrayRef &r_entry)
{
    ZVAutoRelease<ZVArrayRef> t_entry;
    if (!ZVArrayCreateMutable(t_entry.Out()))
        return false;
    bool t_ok = ZVArrayStoreValue(t_entry, false, ZVNAME("type"), ZVSTR(kHandlerTypes[p_handler->GetKind() - 1])) &&
                ZVArrayStoreValue(t_entry, false, ZVNAME("is_private"), p_handler->IsPrivate() ? kZVTrue : kZVFalse);
    t_ok = t_ok && StoreNames(t_entry, "parameters", p_handler, &ZVScriptHandler::GetParameterNames) &&
           StoreNumber(t_entry, "start_line", p_handler->GetFirstLine()) &&
           StoreNumber(t_entry, "end_line", p_handler->GetLastLine());
    if (t_ok && p_include_private)
    {
        ZVAutoRelease<ZVArrayRef> t_constants;
        t_ok = StoreNames(t_entry, "globals", p_handler, &ZVScriptHandler::GetGlobalNames) &&
               StoreNames(t_entry, "locals", p_handler, &ZVScriptHandler::GetLocalNames) &&
               ZVArrayCreateMutable(t_constants.Out());
        for (uint32_t i = 0; t_ok && i < p_handler->GetConstantCount(); i++)
            t_ok = ZVArrayStoreValue(t_constants, false, p_handler->GetConstantName(i), p_handler->GetConstantValue(i));
        t_ok = t_ok && ZVArrayStoreValue(t_entry, false, ZVNAME("constants"), t_constants.Get());
    }
    if (!t_ok)
        return false;
    r_entry = t_entry.Take();
    return true;
}

struct Describer
{
    bool include_private;
    ZVArrayRef handlers;
};

bool DescribeEach(void *p_context, ZVScriptHandlerKind, ZVScriptHandler *p_handler)
{
    Describer &t_describer = *static_cast<Describer *>(p_context);
    if (p_handler->IsPrivate() && !t_describer.include_private)
        return true;
    ZVAutoRelease<ZVArrayRef> t_entry;
    return DescribeHandler(p_handler, t_describer.include_private, t_entry.Out()) &&
           ZVArrayStoreValue(t_describer.handlers, false, p_handler->GetName(), t_entry.Get());
}

bool StoreConstant(void *p_context, ZVNameRef p_name, ZVValueRef p_value)
{
    return ZVArrayStoreValue(static_cast<ZVArrayRef>(p_context), false, p_name, p_value);
}

bool AppendVariableName(void *p_context, ZVVariable *p_variable)
{
    return ZVProperListPushElementOntoBack(static_cast<ZVProperListRef>(p_context),
                                           ZVNameGetString(p_variable->GetName()));
}

bool StoreVariables(ZVArrayRef p_array, const char *p_key, ZVScriptHandlerList *p_list,
                    bool (ZVScriptHandlerList::*p_enumerate)(ZVScriptHandlerList::VariableCallback, void *))
{
    ZVAutoRelease<ZVProperListRef> t_names;
    return ZVProperListCreateMutable(t_names.Out()) &&
           (p_list == nullptr || (p_list->*p_enumerate)(AppendVariableName, t_names.Get())) &&
           ZVArrayStoreValue(p_array, false, ZVNAME(p_key), t_names.Get());
}

} // namespace

bool ZVEngineDescribeObjectScript(ZVObject *p_object, bool p_include_private, ZVArrayRef &r_description)
{
    ZVAutoRelease<ZVArrayRef> t_description;
    if (!ZVArrayCreateMutable(t_description.Out()))
        return false;
    // A script that does not parse is described by its validity alone; its errors are not reported here.
    bool t_valid = p_object->ParseScript(false, false);
    if (!ZVArrayStoreValue(t_description, false, ZVNAME("valid"), t_valid ? kZVTrue : kZVFalse))
        return false;
    if (t_valid)
    {
        ZVScriptHandlerList *t_list = p_object->GetHandlerList();
        ZVAutoRelease<ZVArrayRef> t_constants, t_handlers;
        bool t_ok = true;
        if (p_include_private)
            t_ok = ZVArrayCreateMutable(t_constants.Out()) &&
                   (t_list == nullptr || t_list->EnumerateConstants(StoreConstant, t_constants.Get())) &&
                   ZVArrayStoreValue(t_description, false, ZVNAME("constants"), t_constants.Get()) &&
                   StoreVariables(t_description, "locals", t_list, &ZVScriptHandlerList::EnumerateScriptLocals) &&
                   StoreVariables(t_description, "globals", t_list, &ZVScriptHandlerList::EnumerateGlobals);
        t_ok = t_ok && ZVArrayCreateMutable(t_handlers.Out());
        Describer t_describer = {p_include_private, t_handlers.Get()};
        t_ok = t_ok && (t_list == nullptr || t_list->EnumerateHandlers(DescribeEach, &t_describer)) &&
               ZVArrayStoreValue(t_description, false, ZVNAME("handlers"), t_handlers.Get());
        if (!t_ok)
            return false;
    }
    r_description = t_description.Take();
    return true;
}

void ZVEngineExecDescribeScriptOfScriptObject(ZVValueRef p_object, bool p_include_private, ZVArrayRef &r_description)
{
    ZVObject *t_object = Existing(p_object);
    ZVArrayRef t_description = nullptr;
    if (t_object == nullptr || !ZVEngineDescribeObjectScript(t_object, p_include_private, t_description))
        return;
    ZVValueRelease(r_description);
    r_description = t_description;
}

// ---- Modifier keys, the extension's folder and file paths.

void ZVEngineEvalKeyIsDown(uint32_t p_key, bool p_from_event, bool &r_down)
{
    static constexpr uint32_t kBits[] = {kZVModifierShift, kZVModifierControl, kZVModifierCommand,
                                         kZVModifierOption, kZVModifierCapsLock};
    r_down = p_key < std::size(kBits) && (ZVInterfaceQueryModifiers(p_from_event) & kBits[p_key]) != 0;
}

void ZVEngineEvalMyResourcesFolder(ZVValueRef &r_folder)
{
    ZVStringRef t_folder = nullptr;
    if (!g_zv_extension_services->get_current_resource_path(t_folder))
        return;
    if (ZVStringIsEmpty(t_folder))
    {
        ZVValueRelease(t_folder);
        return;
    }
    ZVValueRelease(r_folder);
    r_folder = t_folder;
}

namespace
{

// An absolute path as it is; else against the folder of the stack's file, then the current folder, else as
// it is.
void Resolve(ZVStringRef p_path, ZVObject *p_object, ZVStringRef &r_path)
{
    ZVStringRef t_resolved = nullptr;
    if (!ZVU_path_is_absolute(p_path))
    {
        ZVObjectHandle t_handle = p_object->GetStack();
        ZVStack *t_stack = t_handle.IsValid() ? ZVStackFromObject(t_handle.Get()) : nullptr;
        if (t_stack == nullptr || !t_stack->ResolveFilePath(p_path, t_resolved))
        {
            t_resolved = nullptr;
            if (!ZVSystemResolvePath(p_path, t_resolved))
                t_resolved = nullptr;
        }
        ZVErrorReset();
    }
    if (t_resolved == nullptr)
        t_resolved = static_cast<ZVStringRef>(ZVValueRetain(p_path));
    ZVValueRelease(r_path);
    r_path = t_resolved;
}

} // namespace

void ZVEngineExecResolveFilePath(ZVStringRef p_path, ZVStringRef &r_path)
{
    if (!Guard())
        return;
    if (ZVObject *t_target = ZVEngineGetDefaultTarget())
        Resolve(p_path, t_target, r_path);
}

void ZVEngineExecResolveFilePathRelativeToObject(ZVStringRef p_path, ZVValueRef p_object, ZVStringRef &r_path)
{
    if (!Guard())
        return;
    bool t_given = p_object != nullptr && p_object != kZVNull;
    ZVObject *t_object = t_given ? Existing(p_object) : ZVEngineGetDefaultTarget();
    if (t_object != nullptr)
        Resolve(p_path, t_object, r_path);
}
