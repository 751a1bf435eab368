// Sending a message, the base class's part of the path, one object's behaviors and own script, front
// scripts, handler calls from scripts and the engine-wide state the path keeps.
#include "engine/script/message_path.h"

#include <new>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/handler_generation.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/property_table.h"
#include "engine/script/abort_check_services.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/handler_dispatch.h"
#include "engine/script/handler_call.h"
#include "engine/script/handler_list.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_hooks.h"
#include "engine/script/variable.h"
#include "foundation/number.h"
#include "engine/runtime/screen.h"

// ---- Engine-wide state.

bool g_engine_exit_to_top = false;
bool g_engine_message_messages = false;
static bool s_passed = false;
static ZVObjectHandle s_error_dialog_receiver;

static const char *const kZVHandlerKindNames[8] = {"undefined", "message", "function", "getprop",
                                                   "setprop",   "before",  "after",    "private"};

const char *ZVScriptHandlerKindName(uint32_t p_kind)
{
    return p_kind < 8 ? kZVHandlerKindNames[p_kind] : kZVHandlerKindNames[0];
}

void ZVEngineSetExitToTop(bool p_flag)
{
    g_engine_exit_to_top = p_flag;
}

void ZVEngineSetMessageMessages(bool p_flag)
{
    g_engine_message_messages = p_flag;
}

ZVObject *ZVEngineGetErrorDialogReceiver()
{
    return s_error_dialog_receiver.Get();
}

void ZVEngineSetErrorDialogReceiver(ZVObject *p_object)
{
    s_error_dialog_receiver.Set(p_object);
}

ZVObject *ZVEngineGetErrorObject()
{
    return g_exec_errors.GetErrorObject();
}

void ZVEngineSetErrorObject(ZVObject *p_object)
{
    g_exec_errors.SetErrorObject(p_object);
}

void ZVEngineForgetErrorObject(ZVObject *p_object)
{
    ZVObject *t_error = g_exec_errors.GetErrorObject();
    if (t_error == nullptr || t_error == p_object)
        g_exec_errors.SetErrorObject(nullptr);
    ZVObject *t_receiver = s_error_dialog_receiver.Get();
    if (t_receiver == nullptr || t_receiver == p_object)
        s_error_dialog_receiver.Release();
}

bool ZVEngineGetPassedFlag()
{
    return s_passed;
}

void ZVEngineClearPassedFlag()
{
    s_passed = false;
}

void ZVEngineSetPassedFlag(bool p_flag)
{
    s_passed = p_flag;
}

void ZVMessagePathResetState()
{
    g_engine_exit_to_top = false;
    g_engine.dynamic_path = false;
    g_engine.lock_messages = false;
    g_engine.lock_error_dialogs = false;
    s_error_dialog_receiver.Release();
    g_exec_errors.SetErrorObject(nullptr);
    ZVEngineSetTarget(nullptr, nullptr);
}

// ---- Helpers.

// A status that lets the message go on along the path.
static inline bool ZVStatusContinues(ZVExecStatus p_status)
{
    return p_status == kZVExecStatusPass || p_status == kZVExecStatusNotHandled;
}

// The next step's status replaces the running one, except that a pass is not undone by a later
// "not handled".
static inline ZVExecStatus ZVStatusCombine(ZVExecStatus p_so_far, ZVExecStatus p_next)
{
    if (p_next == kZVExecStatusNotHandled && p_so_far == kZVExecStatusPass)
        return kZVExecStatusPass;
    return p_next;
}

static uint32_t ZVCurrentToolFor(ZVObject *p_stack)
{
    return p_stack != nullptr ? p_stack->GetCurrentTool(nullptr) : g_engine.tool;
}

// The engine's default stack, target and dynamic-path flag around one send.
class ZVMessageFrame
{
  public:
    ZVMessageFrame()
        : m_default_stack(ZVEngineGetDefaultStack()), m_target(ZVEngineGetTargetObject()),
          m_target_part(ZVEngineGetTargetPart()), m_dynamic_path(g_engine.dynamic_path)
    {
    }

    // A saved stack that has been deleted meanwhile is not put back; an engine that had no default stack
    // gets none back.
    void RestoreDefaultStack()
    {
        if (!m_default_stack.IsBound() || m_default_stack.IsValid())
            ZVEngineSetDefaultStack(m_default_stack.Get());
    }
    bool HadLiveDefaultStack() const { return m_default_stack.IsValid(); }
    void RestoreTarget()
    {
        ZVObject *t_target = m_target.Get();
        ZVEngineSetTarget(t_target, t_target != nullptr ? m_target_part : nullptr);
        g_engine.dynamic_path = m_dynamic_path;
    }

  private:
    ZVObjectHandle m_default_stack;
    ZVObjectHandle m_target;
    ZVObject *m_target_part;
    bool m_dynamic_path;
};

// ---- Sending.

ZVExecStatus ZVObjectMessage(ZVObject *p_object, ZVNameRef p_name, ZVParameter *p_parameters,
                             bool p_change_default, bool p_sent, bool p_force)
{
    ZVObjectHandle t_stack = p_object->GetStack();

    // Undeliverable messages change nothing at all.
    if (g_engine.lock_messages || g_engine_exit_to_top || !p_object->GetMessagesEnabled() ||
        !p_object->GetOwnerHandle().IsValid())
        return kZVExecStatusNotHandled;
    if (p_object->GetFlag(kZVObjectFlagDisabled) && !p_sent && !p_force &&
        ZVCurrentToolFor(t_stack.Get()) == kZVToolBrowse)
        return kZVExecStatusNotHandled;

    // A handler that deletes its receiver must leave it readable here: the receiver waits one pool further
    // out, which the draining done by nested waits does not reach.
    ZVDeletedObjectPool *t_saved_pool = ZVDeletedObjectsMoveToOuterPool(p_object);

    ZVMessageFrame t_frame;
    if (p_change_default)
    {
        if (t_stack.IsValid())
            ZVEngineSetDefaultStack(t_stack.Get());
        ZVEngineSetTarget(p_object, nullptr);
    }
    g_engine.dynamic_path = false;

    ZVObjectHandle t_self = p_object->GetHandle();
    ZVExecStatus t_status;
    if (g_engine.screen != nullptr && g_engine.screen->CheckAbortKey())
    {
        ZVEngineSetErrorObject(p_object);
        t_status = kZVExecStatusError;
    }
    else
    {
        g_zv_abort_check_services->start(0.5);
        ZVDebugResetContextIndex();
        t_status = ZVMessagePathSendToFrontScripts(kZVScriptHandlerKindMessage, p_name, p_parameters);
        // A stack stopped in the debugger hears nothing until it is let go.
        ZVObject *t_stopped = ZVDebugGetStoppedStack();
        if (ZVStatusContinues(t_status))
        {
            if (!t_self.IsValid())
                t_status = kZVExecStatusNormal;
            else if (t_stopped == nullptr || t_stopped != t_stack.Get())
                t_status = ZVStatusCombine(
                    t_status, p_object->Handle(kZVScriptHandlerKindMessage, p_name, p_parameters, p_object));
        }
    }

    // A stack that a sent message's handler made the default stays the default.
    bool t_keep_new_default = p_sent && p_change_default && ZVEngineGetDefaultStack() != t_stack.Get();
    if (!t_keep_new_default)
        t_frame.RestoreDefaultStack();
    t_frame.RestoreTarget();
    ZVDeletedObjectsRestorePool(p_object, t_saved_pool);

    if (t_status == kZVExecStatusError && g_error_suppression == 0 && g_exec_try_depth == 0)
    {
        if (ZVEngineHasNoUserInterface())
        {
            ZVMessagePathWriteExecutionError(p_object);
            // The line reported the errors of this message; a sent message leaves them to its sender.
            if (!p_sent)
                g_exec_errors.Clear();
        }
        else if (!p_sent)
            ZVObjectSendErrorDialog(p_object);
        return kZVExecStatusError;
    }
    if (!p_sent)
    {
        ZVVariable *t_result = ZVExecGetResultVariable();
        if (t_result != nullptr)
            t_result->Clear();
    }
    return t_status;
}

ZVExecStatus ZVObjectMessageWithNumbers(ZVObject *p_object, ZVNameRef p_name, const double *p_numbers,
                                        uint32_t p_count)
{
    ZVValueRef t_values[4] = {nullptr, nullptr, nullptr, nullptr};
    if (p_count > 4)
        p_count = 4;
    bool t_ok = true;
    for (uint32_t i = 0; t_ok && i < p_count; i++)
    {
        ZVNumberRef t_number;
        t_ok = ZVNumberCreateWithReal(p_numbers[i], t_number);
        if (t_ok)
            t_values[i] = t_number;
    }
    ZVParameter *t_chain = nullptr;
    ZVExecStatus t_status = kZVExecStatusError;
    if (t_ok && ZVParameterChainCreateWithValues(t_values, p_count, t_chain))
    {
        t_status = ZVObjectMessage(p_object, p_name, t_chain, true, false, false);
        ZVParameterChainDelete(t_chain);
    }
    for (uint32_t i = 0; i < p_count; i++)
        ZVValueRelease(t_values[i]);
    return t_status;
}

ZVExecStatus ZVObjectDispatch(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    ZVMessageFrame t_frame;
    if (t_stack.IsValid())
        ZVEngineSetDefaultStack(t_stack.Get());
    ZVEngineSetTarget(p_object, nullptr);

    ZVObjectHandle t_self = p_object->GetHandle();
    ZVExecStatus t_status = ZVMessagePathSendToFrontScripts(p_kind, p_name, p_parameters);
    g_engine.dynamic_path = g_engine.dynamic_card.IsValid();
    if (ZVStatusContinues(t_status) && t_self.IsValid())
        t_status = ZVStatusCombine(t_status, p_object->Handle(p_kind, p_name, p_parameters, p_object));
    else if (ZVStatusContinues(t_status))
        t_status = kZVExecStatusNormal;

    // Only a default stack that the path left as it set it goes back, and only to a stack that exists.
    if (t_stack.IsValid() && ZVEngineGetDefaultStack() == t_stack.Get() && t_frame.HadLiveDefaultStack())
        t_frame.RestoreDefaultStack();
    t_frame.RestoreTarget();
    return t_status;
}

// ---- One object's part of the path.

ZVExecStatus ZVObjectHandleBase(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters,
                                ZVObject *p_pass_from)
{
    ZVExecStatus t_status = ZVObjectHandleSelf(p_object, p_kind, p_name, p_parameters);
    if (p_pass_from != nullptr && ZVStatusContinues(t_status))
    {
        ZVObject *t_owner = p_object->GetOwner();
        if (t_owner != nullptr)
            t_status = ZVStatusCombine(t_status, t_owner->Handle(p_kind, p_name, p_parameters, p_object));
    }
    if (t_status == kZVExecStatusError && g_exec_errors.GetErrorObject() == nullptr)
        g_exec_errors.SetErrorObject(p_object);
    return t_status;
}

// The object's own public handler of the kind and name, or null.
static ZVScriptHandler *ZVFindPublicHandler(ZVScriptHandlerList *p_list, uint32_t p_kind, ZVNameRef p_name)
{
    if (p_list == nullptr)
        return nullptr;
    ZVScriptHandler *t_handler = p_list->FindInKind(ZVScriptHandlerKind(p_kind), p_name);
    if (t_handler == nullptr || t_handler->IsPrivate())
        return nullptr;
    return t_handler;
}

// Whether the object has a behavior that resolves to an object.
static bool ZVHasLiveBehavior(ZVObject *p_object)
{
    if (p_object->GetParentScript() == nullptr)
        return false;
    p_object->ResolveParentScript();
    ZVParentScriptUse *t_use = p_object->GetParentScript();
    return t_use != nullptr && ZVParentScriptUseGetObject(t_use) != nullptr;
}

// A call site waiting to learn the handler its receiver's own part finds.
static ZVObject *s_watched_object = nullptr;
static ZVCallSite *s_watching_site = nullptr;
// A receiver whose own part has run already (ZVObjectHandleRemembered) and the status it ended with: its next
// ZVObjectHandleSelf answers that status at once, so that its Handle goes on from there.
static ZVObject *s_resumed_object = nullptr;
static ZVExecStatus s_resumed_status = kZVExecStatusNotHandled;

void ZVMessagePathWatchOwnHandler(ZVObject *p_object, ZVCallSite *x_site)
{
    s_watched_object = x_site != nullptr ? p_object : nullptr;
    s_watching_site = p_object != nullptr ? x_site : nullptr;
}

ZVExecStatus ZVObjectHandleSelf(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters)
{
    if (s_resumed_object != nullptr && s_resumed_object == p_object)
    {
        s_resumed_object = nullptr;
        return s_resumed_status;
    }
    ZVCallSite *t_site = nullptr;
    if (s_watched_object != nullptr && s_watched_object == p_object)
    {
        t_site = s_watching_site;
        ZVMessagePathWatchOwnHandler(nullptr, nullptr);
    }

    bool t_had_target = ZVEngineGetTargetObject() != nullptr;
    ZVObjectHandle t_self = p_object->GetHandle();
    p_object->RaiseBusyCount();
    p_object->ParseScript(true, false);

    bool t_has_behavior = ZVHasLiveBehavior(p_object);
    bool t_wraps = p_kind == kZVScriptHandlerKindMessage && t_has_behavior;
    ZVExecStatus t_result = kZVExecStatusNotHandled;
    do
    {
        if (t_wraps)
        {
            ZVExecStatus t_before = ZVObjectHandleBehaviors(p_object, kZVScriptHandlerKindBefore, p_name, p_parameters);
            if (t_before == kZVExecStatusError || t_before == kZVExecStatusExitAllHandlers)
            {
                t_result = t_before;
                break;
            }
        }

        // The script may have been replaced by a before handler: look the list up now.
        ZVExecStatus t_own = kZVExecStatusNotHandled;
        ZVScriptHandler *t_handler =
            t_self.IsValid() ? ZVFindPublicHandler(p_object->GetHandlerList(), p_kind, p_name) : nullptr;
        if (t_site != nullptr && !t_has_behavior && p_object->GetParentScript() == nullptr)
        {
            t_site->generation = t_handler != nullptr ? g_zv_handler_generation : 0;
            t_site->object = p_object;
            t_site->list = p_object->GetHandlerList();
            t_site->handler = t_handler;
        }
        if (t_handler != nullptr)
        {
            t_own = ZVObjectExecuteOwnHandler(p_object, t_handler, p_parameters);
            if (t_own == kZVExecStatusError)
            {
                t_result = t_own;
                break;
            }
        }

        if (t_has_behavior && ZVStatusContinues(t_own))
        {
            t_own = ZVStatusCombine(t_own, ZVObjectHandleBehaviors(p_object, p_kind, p_name, p_parameters));
            if (t_own == kZVExecStatusError)
            {
                t_result = t_own;
                break;
            }
        }

        ZVExecStatus t_after = kZVExecStatusNotHandled;
        if (t_wraps)
        {
            t_after = ZVObjectHandleBehaviors(p_object, kZVScriptHandlerKindAfter, p_name, p_parameters);
            if (t_after == kZVExecStatusError || t_after == kZVExecStatusExitAllHandlers)
            {
                t_result = t_after;
                break;
            }
        }

        // An after handler that handles the message does not change the outcome; but when the target went
        // away during the handlers, a message that would go on stops here.
        t_result = t_own;
        if (ZVStatusContinues(t_after) && t_had_target && ZVEngineGetTargetObject() == nullptr)
            t_result = kZVExecStatusNormal;
    } while (false);

    if (t_self.IsValid())
        p_object->LowerBusyCount();
    return t_result;
}

ZVExecStatus ZVObjectHandleRemembered(ZVObject *p_object, ZVScriptHandler *p_handler, uint32_t p_kind,
                                      ZVNameRef p_name, ZVParameter *p_parameters, const ZVExecContext &p_caller)
{
    // ZVObjectHandleSelf's steps for an object without behaviors whose own list holds the handler.
    bool t_had_target = ZVEngineGetTargetObject() != nullptr;
    ZVObjectHandle t_self = p_object->GetHandle();
    p_object->RaiseBusyCount();
    ZVExecStatus t_status = ZVObjectExecuteOwnHandlerFrom(p_object, p_handler, p_parameters, p_caller, t_self);
    if (t_status != kZVExecStatusError && t_had_target && ZVEngineGetTargetObject() == nullptr)
        t_status = kZVExecStatusNormal;
    if (t_self.IsValid())
        p_object->LowerBusyCount();

    // The rest of the object's Handle: a message that goes on is handed to it with its own part done.
    if (ZVStatusContinues(t_status))
    {
        ZVObject *t_saved_object = s_resumed_object;
        ZVExecStatus t_saved_status = s_resumed_status;
        s_resumed_object = p_object;
        s_resumed_status = t_status;
        t_status = p_object->Handle(p_kind, p_name, p_parameters, p_object);
        s_resumed_object = t_saved_object;
        s_resumed_status = t_saved_status;
        return t_status;
    }
    if (t_status == kZVExecStatusError && g_exec_errors.GetErrorObject() == nullptr)
        g_exec_errors.SetErrorObject(p_object);
    return t_status;
}

ZVExecStatus ZVObjectHandleBehaviors(ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name,
                                     ZVParameter *p_parameters)
{
    ZVExecStatus t_status = kZVExecStatusNotHandled;
    for (ZVParentScriptUse *t_use = p_object->GetParentScript(); t_use != nullptr;
         t_use = ZVParentScriptUseGetSuper(t_use))
    {
        ZVObject *t_behavior = ZVParentScriptUseGetObject(t_use);
        if (t_behavior == nullptr)
            continue;
        t_behavior->ParseScript(false, false);
        ZVScriptHandler *t_handler = ZVFindPublicHandler(t_behavior->GetHandlerList(), p_kind, p_name);
        if (t_handler == nullptr)
            continue;
        t_status = ZVStatusCombine(
            t_status, ZVObjectExecuteBehaviorHandler(p_object, t_use, t_behavior, t_handler, p_parameters));
        if (!ZVStatusContinues(t_status))
            break;
    }
    return t_status;
}

ZVExecStatus ZVMessagePathSendToFrontScripts(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters)
{
    return ZVU_send_to_front_scripts(p_name, p_parameters, p_kind);
}

void ZVObjectRemoveFromScriptRing(ZVObject *p_object, ZVScriptRing p_ring)
{
    ZVU_script_ring_remove(p_ring, p_object);
}

// ---- Handler calls from scripts.

namespace
{
// The containers made for parameters that go by reference, deleted after the call.
class ZVCallParameters
{
  public:
    explicit ZVCallParameters(ZVParameter *p_parameters) : m_parameters(p_parameters) {}
    ~ZVCallParameters()
    {
        for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        {
            ZVContainer *t_container = t_parameter->GetContainer();
            t_parameter->ClearValue();
            delete t_container;
        }
    }

    // Each parameter's container when its expression designates a variable, else its value.
    bool Evaluate(ZVExecContext &x_context)
    {
        for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        {
            ZVExpression *t_expression = t_parameter->GetExpression();
            if (t_expression != nullptr && t_expression->GetRootVarRef() != nullptr)
            {
                ZVContainer *t_container = new (std::nothrow) ZVContainer();
                if (t_container == nullptr)
                    return false;
                // The callee reads the value through the container, by value or by reference.
                if (t_parameter->EvalContainer(x_context, *t_container))
                {
                    t_parameter->SetContainer(t_container);
                    continue;
                }
                // A designator that resolves to no container goes by value.
                delete t_container;
                x_context.SetStatus(kZVExecStatusNormal);
            }
            ZVExecValue t_value = ZVExecValueMakeNone();
            if (!t_parameter->Eval(x_context, t_value))
                return false;
            t_parameter->SetExecValue(t_value);
            ZVExecValueRelease(t_value);
        }
        return true;
    }

  private:
    ZVParameter *m_parameters;
};
} // namespace

ZVExecStatus ZVMessagePathCallHandler(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name,
                                      ZVParameter *p_parameters)
{
    ZVObject *t_object = x_context.GetObject();
    if (t_object == nullptr)
        return kZVExecStatusNotHandled;
    if (g_engine.screen != nullptr && g_engine.screen->CheckAbortKey())
    {
        x_context.Throw(kZVExecErrorAbortKey);
        return kZVExecStatusError;
    }

    ZVCallParameters t_parameters(p_parameters);
    if (!t_parameters.Evaluate(x_context))
    {
        x_context.SetStatus(kZVExecStatusError);
        return kZVExecStatusError;
    }

    ZVExecContext *t_old_calling = ZVExecGetCallingContext();
    ZVExecSetCallingContext(&x_context);
    bool t_pushed = ZVDebugContextStackPush(&x_context);
    ZVExecStatus t_status = t_object->Handle(p_kind, p_name, p_parameters, t_object);
    if (t_pushed)
        ZVDebugContextStackPop();
    ZVExecSetCallingContext(t_old_calling);
    return t_status;
}
