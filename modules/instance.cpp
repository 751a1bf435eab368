// Module instances: the values of a module's variables and the context its handlers run in, and the
// handler values that stand for its handlers.
//
// A handler value points at its instance without owning it, and the instance's cache owns the value. When
// the instance dies it cuts every cached value loose (clears its instance) before releasing it, so a value
// that a script kept beyond its instance fails cleanly instead of reaching freed memory, and its release
// never gives back a reference it did not take.
#include <cstring>

#include "foundation/error.h"
#include "foundation/handler.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"
#include "modules/script_private.h"

namespace
{

// The context behind each handler value made here. It pairs a definition with the instance to run
// it in and holds no reference to either.
struct HandlerContext
{
    // Null once the value has been cut loose. The callbacks test this before anything else, so
    // clearing it is enough to disable the value.
    ZVScriptInstanceRef instance;
    // Read only after instance has been found non-null: a live instance holds a reference to its
    // module, and the definition comes from that module.
    ZVScriptDefinition *definition;
};

void HandlerRelease(void *p_context)
{
    // The value never owned its instance (see above); by the time the value goes it has been cut loose.
    static_cast<HandlerContext *>(p_context)->instance = nullptr;
}

// Runs when a script calls the handler value. It forwards to the same call path as a call by name,
// with the arguments and result passed through untouched.
bool HandlerInvoke(void *p_context, ZVValueRef *x_arguments, uint32_t p_count, ZVValueRef &r_result)
{
    HandlerContext *t_context = static_cast<HandlerContext *>(p_context);
    if (t_context->instance == nullptr)
        return ZVErrorThrowGeneric(ZVSTR("handler of a module instance that no longer exists"));
    // Foreign handlers can have a handler value, since the cache does not filter by kind, but
    // calling one through it ends in this error.
    if (t_context->definition->kind == kZVScriptDefinitionKindForeignHandler)
        return ZVErrorThrowGeneric(ZVSTR("out-of-frame indirect foreign handler calls not yet supported"));
    return ZVScriptCallHandlerOfInstance(t_context->instance, t_context->definition, x_arguments, p_count,
                                         r_result);
}

// Builds the text as module name, dot, definition name, so a handler "b" in module "a" gives
// "a.b". A value that was cut loose has no module to ask and gets a fixed text instead.
bool HandlerDescribe(void *p_context, ZVStringRef &r_description)
{
    HandlerContext *t_context = static_cast<HandlerContext *>(p_context);
    if (t_context->instance == nullptr)
        return ZVStringFormat(r_description, "<handler>");
    ZVScriptModuleRef t_module = t_context->instance->module;
    return ZVStringFormat(r_description, "%@.%@", t_module->name,
                          ZVScriptGetDefinitionName(t_module, t_context->definition));
}

// Answers false to every query and leaves the output pointer untouched.
bool HandlerQuery(void *, ZVHandlerQueryType, void *)
{
    return false;
}

// The address of this table also serves as the mark of a module handler value:
// ZVScriptIsModuleHandlerValue compares against it. There must therefore be just one such table,
// used for every value created here.
const ZVHandlerCallbacks kHandlerCallbacks = {
    sizeof(HandlerContext), HandlerRelease, HandlerInvoke, HandlerDescribe, HandlerQuery,
};

// Looks up a property by name and returns null when there is none to use; the get and set paths
// both turn that null into a "property not found" error. The cast relies on the lookup having been
// asked for the property kind.
ZVScriptDefinition *FindProperty(ZVScriptInstanceRef p_instance, ZVNameRef p_name)
{
    ZVScriptModuleRef t_module = p_instance->module;
    ZVScriptDefinition *t_definition = ZVScriptLookupDefinition(t_module, p_name, kZVScriptDefinitionKindProperty);
    // A property without a getter cannot pass validation; one that slipped in is treated as not found.
    if (t_definition != nullptr && reinterpret_cast<ZVScriptPropertyDefinition *>(t_definition)->getter == 0)
        return nullptr;
    return t_definition;
}

} // namespace

// Gives the caller a reference to an instance. A widget module gets a new instance on every call,
// while any other kind shares one instance for as long as that instance lives.
bool ZVScriptCreateInstanceOfModule(ZVScriptModuleRef p_module, ZVScriptInstanceRef &r_instance)
{
    if (!ZVScriptIsModuleUsable(p_module))
        return false;
    if (p_module->module_kind != kZVScriptModuleKindWidget && p_module->shared_instance != nullptr)
    {
        r_instance = ZVScriptRetainInstance(p_module->shared_instance);
        return true;
    }
    ZVScriptObjectRef t_object = nullptr;
    if (!ZVScriptCreateObject(kZVScriptObjectKindInstance, sizeof(__ZVScriptInstance), t_object))
        return false;
    ZVScriptInstanceRef t_instance = reinterpret_cast<ZVScriptInstanceRef>(t_object);
    // One slot per module variable. Nothing else has been set up yet at this point, so a failure
    // only has the bare object to give back.
    if (!ZVMemoryNewArray(p_module->variable_count, t_instance->slots, t_instance->slot_count))
    {
        ZVMemoryDelete(t_object);
        return false;
    }
    // The instance keeps its module alive, because slots, definitions and types are all looked up
    // through it later.
    t_instance->module = ZVScriptRetainModule(p_module);
    for (uint32_t i = 0; i < p_module->definition_count; i++)
    {
        if (p_module->definitions[i]->kind != kZVScriptDefinitionKindVariable)
            continue;
        ZVScriptVariableDefinition *t_variable = reinterpret_cast<ZVScriptVariableDefinition *>(p_module->definitions[i]);
        // A type without a default leaves its slot unset. Reading a property backed by a null slot
        // then reports that it was used before being assigned.
        ZVValueRef t_default = ZVTypeInfoGetDefault(p_module->types[t_variable->type]->typeinfo);
        if (t_default != nullptr)
            t_instance->slots[t_variable->slot_index] = ZVValueRetain(t_default);
    }
    // The module's pointer takes no reference. Retaining here would form a cycle, as the instance
    // already retains the module; instead the destroy function clears the pointer.
    if (p_module->module_kind != kZVScriptModuleKindWidget)
        p_module->shared_instance = t_instance;
    r_instance = t_instance;
    return true;
}

// Gives back what the instance holds: slot values, cached handler values and the module reference.
// The memory of the instance object itself is not freed here.
void ZVScriptInstanceDestroy(ZVScriptInstanceRef p_instance)
{
    for (uint32_t i = 0; i < p_instance->slot_count; i++)
        ZVValueRelease(p_instance->slots[i]);
    ZVMemoryDeleteArray(p_instance->slots);
    // The cached values no longer hold this instance (see above): cut them loose before releasing them.
    for (uint32_t i = 0; i < p_instance->handler_count; i++)
    {
        HandlerContext *t_context = static_cast<HandlerContext *>(ZVHandlerGetContext(p_instance->handlers[i].value));
        t_context->instance = nullptr;
        ZVValueRelease(p_instance->handlers[i].value);
    }
    ZVMemoryDeleteArray(p_instance->handlers);
    // The comparison matters for widget instances, which are never recorded as shared. Clearing
    // the pointer makes the next create call build a fresh instance instead of retaining a dead
    // one.
    if (p_instance->module->shared_instance == p_instance)
        p_instance->module->shared_instance = nullptr;
    // Must come last, since this may drop the final reference to the module and the step above
    // still writes to it.
    ZVScriptReleaseModule(p_instance->module);
}

ZVScriptInstanceRef ZVScriptRetainInstance(ZVScriptInstanceRef p_instance)
{
    ZVScriptRetainObject(&p_instance->header);
    return p_instance;
}

// Accepts null and does nothing then, unlike the retain function, which needs a valid instance.
void ZVScriptReleaseInstance(ZVScriptInstanceRef p_instance)
{
    if (p_instance != nullptr)
        ZVScriptReleaseObject(&p_instance->header);
}

// The pointer is only stored. Destroying the instance does not touch it, so whatever it points at
// has to be managed by the code that set it.
void ZVScriptSetInstanceHostPtr(ZVScriptInstanceRef p_instance, void *p_host)
{
    p_instance->host = p_host;
}

void *ZVScriptGetInstanceHostPtr(ZVScriptInstanceRef p_instance)
{
    return p_instance->host;
}

// The module is not retained for the caller, so it is only sure to last as long as the instance
// does.
ZVScriptModuleRef ZVScriptGetModuleOfInstance(ZVScriptInstanceRef p_instance)
{
    return p_instance->module;
}

// Cached, sorted by the definition's address; not retained for the caller.
bool ZVScriptGetHandlerValueOfInstance(ZVScriptInstanceRef p_instance, ZVScriptDefinition *p_definition,
                                       ZVHandlerRef &r_value)
{
    // Binary search over the half-open range from t_low to t_high. On a miss t_low is the place
    // where the new entry keeps the order. With definitions at 0x10, 0x20 and 0x40 and a search
    // for 0x30, t_mid is 1, then 2, and the search ends with t_low at 2.
    uint32_t t_low = 0;
    uint32_t t_high = p_instance->handler_count;
    while (t_low < t_high)
    {
        uint32_t t_mid = (t_low + t_high) / 2;
        if (p_instance->handlers[t_mid].definition == p_definition)
        {
            r_value = p_instance->handlers[t_mid].value;
            return true;
        }
        if (reinterpret_cast<uintptr_t>(p_instance->handlers[t_mid].definition) < reinterpret_cast<uintptr_t>(p_definition))
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    // A null type means the definition is of a kind that cannot be called, and nothing has been
    // created or cached yet.
    ZVScriptHandlerType *t_type = ZVScriptGetHandlerTypeOfDefinition(p_instance->module, p_definition);
    if (t_type == nullptr)
        return ZVErrorThrowGeneric(ZVSTR("definition is not a handler"));
    HandlerContext t_context = {p_instance, p_definition};
    ZVHandlerRef t_value = nullptr;
    if (!ZVHandlerCreate(t_type->typeinfo, &kHandlerCallbacks, &t_context, t_value))
        return false;
    // The resize updates handler_count, so the old count is kept for working out how many entries
    // to shift.
    uint32_t t_count = p_instance->handler_count;
    if (!ZVMemoryResizeArray(t_count + 1, p_instance->handlers, p_instance->handler_count))
    {
        // The value never reached the cache, so the reference from its creation is dropped here,
        // cut loose first as in the destroy function.
        static_cast<HandlerContext *>(ZVHandlerGetContext(t_value))->instance = nullptr;
        ZVValueRelease(t_value);
        return false;
    }
    // Opens a gap at t_low. The ranges overlap, which is why this is memmove. With 3 old entries
    // and t_low at 2, one entry moves from index 2 to index 3.
    memmove(&p_instance->handlers[t_low + 1], &p_instance->handlers[t_low],
            (t_count - t_low) * sizeof(ZVScriptHandlerValueEntry));
    p_instance->handlers[t_low].definition = p_definition;
    // The cache takes over the reference from creation; the caller gets the same pointer without
    // one of its own.
    p_instance->handlers[t_low].value = t_value;
    r_value = t_value;
    return true;
}

bool ZVScriptIsModuleHandlerValue(ZVHandlerRef p_value)
{
    return ZVHandlerGetCallbacks(p_value) == &kHandlerCallbacks;
}

// Returns false, with both outputs unchanged and no error thrown, for a foreign value and for one
// that was cut loose. On success the instance is handed out without a reference.
bool ZVScriptGetInstanceAndDefinitionOfHandlerValue(ZVHandlerRef p_value, ZVScriptInstanceRef &r_instance,
                                                    ZVScriptDefinition *&r_definition)
{
    if (!ZVScriptIsModuleHandlerValue(p_value))
        return false;
    HandlerContext *t_context = static_cast<HandlerContext *>(ZVHandlerGetContext(p_value));
    if (t_context->instance == nullptr)
        return false;
    r_instance = t_context->instance;
    r_definition = t_context->definition;
    return true;
}

// Reads through the getter, which may be a variable or a handler. On success through a variable
// the caller owns a reference to the result.
bool ZVScriptGetPropertyOfInstance(ZVScriptInstanceRef p_instance, ZVNameRef p_property, ZVValueRef &r_value)
{
    ZVScriptModuleRef t_module = p_instance->module;
    ZVScriptDefinition *t_definition = FindProperty(p_instance, p_property);
    if (t_definition == nullptr)
        return ZVScriptThrowError(kZVScriptErrorPropertyNotFound, "module", t_module->name, "property", p_property,
                                  nullptr);
    ZVScriptPropertyDefinition *t_property = reinterpret_cast<ZVScriptPropertyDefinition *>(t_definition);
    // Getter and setter numbers count from one, with zero meaning none: a getter of 3 is
    // definitions[2]. FindProperty has already ruled out zero.
    ZVScriptDefinition *t_getter = t_module->definitions[t_property->getter - 1];
    if (t_getter->kind == kZVScriptDefinitionKindVariable)
    {
        ZVValueRef t_value = p_instance->slots[reinterpret_cast<ZVScriptVariableDefinition *>(t_getter)->slot_index];
        if (t_value == nullptr)
            return ZVScriptThrowError(kZVScriptErrorPropertyUsedBeforeAssigned, "module", t_module->name, "property",
                                      ZVScriptGetDefinitionName(t_module, t_definition), nullptr);
        r_value = ZVValueRetain(t_value);
        return true;
    }
    if (t_getter->kind == kZVScriptDefinitionKindHandler)
        return ZVScriptCallHandlerOfInstance(p_instance, t_getter, nullptr, 0, r_value);
    // A getter that is neither a variable nor a handler reads as the null value rather than as an
    // error.
    r_value = ZVValueRetain(kZVNull);
    return true;
}

// Finds the type the setter expects, checks the value against it, and only then stores or calls,
// so a mismatched value changes nothing.
bool ZVScriptSetPropertyOfInstance(ZVScriptInstanceRef p_instance, ZVNameRef p_property, ZVValueRef p_value)
{
    ZVScriptModuleRef t_module = p_instance->module;
    ZVScriptDefinition *t_definition = FindProperty(p_instance, p_property);
    if (t_definition == nullptr)
        return ZVScriptThrowError(kZVScriptErrorPropertyNotFound, "module", t_module->name, "property", p_property,
                                  nullptr);
    ZVScriptPropertyDefinition *t_property = reinterpret_cast<ZVScriptPropertyDefinition *>(t_definition);
    // A zero setter marks a read-only property. This check also protects the subtraction below
    // from wrapping round.
    if (t_property->setter == 0)
        return ZVScriptThrowError(kZVScriptErrorCannotSetReadOnlyProperty, "module", t_module->name, "property",
                                  ZVScriptGetDefinitionName(t_module, t_definition), nullptr);
    ZVScriptDefinition *t_setter = t_module->definitions[t_property->setter - 1];
    ZVTypeInfoRef t_type = nullptr;
    if (t_setter->kind == kZVScriptDefinitionKindVariable)
        t_type = t_module->types[reinterpret_cast<ZVScriptVariableDefinition *>(t_setter)->type]->typeinfo;
    else if (t_setter->kind == kZVScriptDefinitionKindHandler)
    {
        ZVScriptHandlerType *t_handler_type = ZVScriptGetHandlerTypeOfDefinition(t_module, t_setter);
        if (t_handler_type->parameter_count == 0)
            return false;
        // For a handler setter the type of its first parameter is the one the value must conform
        // to.
        t_type = t_module->types[t_handler_type->parameters[0].type]->typeinfo;
    }
    else
        return false;
    if (!ZVTypeInfoConforms(ZVValueGetTypeInfo(p_value), t_type))
    {
        // The conformance check can itself fail with an error. That error is kept instead of being
        // replaced by a type mismatch.
        if (ZVErrorIsPending())
            return false;
        return ZVScriptThrowError(kZVScriptErrorPropertyValueType, "module", t_module->name, "property",
                                  ZVScriptGetDefinitionName(t_module, t_definition), "type", t_type, "value", p_value,
                                  nullptr);
    }
    if (t_setter->kind == kZVScriptDefinitionKindVariable)
    {
        ZVValueRef &t_slot = p_instance->slots[reinterpret_cast<ZVScriptVariableDefinition *>(t_setter)->slot_index];
        ZVValueRef t_old = t_slot;
        // The new value is retained and stored before the old one is released. If both are the
        // same value, releasing first could destroy it.
        t_slot = ZVValueRetain(p_value);
        ZVValueRelease(t_old);
        return true;
    }
    // The array is handed over as in-out, so it holds its own reference, and the release after the
    // call acts on whatever the slot contains by then. The setter's result is discarded.
    ZVValueRef t_arguments[1] = {ZVValueRetain(p_value)};
    ZVValueRef t_result = nullptr;
    bool t_success = ZVScriptCallHandlerOfInstance(p_instance, t_setter, t_arguments, 1, t_result);
    ZVValueRelease(t_arguments[0]);
    ZVValueRelease(t_result);
    return t_success;
}

// Only the handler kind is looked up, so a foreign handler of that name counts as not found and
// raises the error.
bool ZVScriptCallHandlerOfInstanceByName(ZVScriptInstanceRef p_instance, ZVNameRef p_handler,
                                         ZVValueRef *x_arguments, uint32_t p_count, ZVValueRef &r_result)
{
    ZVScriptDefinition *t_definition =
        ZVScriptLookupDefinition(p_instance->module, p_handler, kZVScriptDefinitionKindHandler);
    if (t_definition == nullptr)
        return ZVScriptThrowError(kZVScriptErrorHandlerNotFound, "module", p_instance->module->name, "handler",
                                  p_handler, nullptr);
    return ZVScriptCallHandlerOfInstance(p_instance, t_definition, x_arguments, p_count, r_result);
}

// For optional handlers: a missing one is a success with a null result and no error, so callers
// must be ready for null even when this returns true. A handler that exists but fails still
// returns its failure.
bool ZVScriptCallHandlerOfInstanceIfFound(ZVScriptInstanceRef p_instance, ZVNameRef p_handler,
                                          ZVValueRef *x_arguments, uint32_t p_count, ZVValueRef &r_result)
{
    ZVScriptDefinition *t_definition =
        ZVScriptLookupDefinition(p_instance->module, p_handler, kZVScriptDefinitionKindHandler);
    if (t_definition == nullptr)
    {
        r_result = nullptr;
        return true;
    }
    return ZVScriptCallHandlerOfInstance(p_instance, t_definition, x_arguments, p_count, r_result);
}
