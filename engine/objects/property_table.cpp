// Property lookup along the class chain, the table-property dispatch, and the getProp and setProp messages
// of custom properties.
#include "engine/objects/property_table.h"

#include <cstring>

#include "engine/objects/widget_services.h"

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/token.h"
#include "engine/script/variable.h"

const ZVPropertyTable kZVEmptyPropertyTable = {nullptr, 0, nullptr};

// ---- Lookup.

// The first row of the id in one table, or the row count when there is none.
static uint32_t FirstRowOfId(const ZVPropertyTable *p_table, uint32_t p_property)
{
    uint32_t t_low = 0;
    uint32_t t_high = p_table->count;
    while (t_low < t_high)
    {
        uint32_t t_middle = t_low + (t_high - t_low) / 2;
        if (p_table->rows[t_middle].id < p_property)
            t_low = t_middle + 1;
        else
            t_high = t_middle;
    }
    return t_low;
}

const ZVPropertyInfo *ZVPropertyTableFind(const ZVPropertyTable *p_table, uint32_t p_property, bool p_effective,
                                          bool p_array, uint32_t p_chunk_kind)
{
    for (const ZVPropertyTable *t_table = p_table; t_table != nullptr; t_table = t_table->parent)
    {
        for (uint32_t i = FirstRowOfId(t_table, p_property); i < t_table->count; i++)
        {
            const ZVPropertyInfo &t_row = t_table->rows[i];
            if (t_row.id != p_property)
                break;
            if ((!t_row.has_effective || t_row.effective == p_effective) && t_row.array == p_array &&
                t_row.chunk_kind == p_chunk_kind)
                return &t_row;
        }
    }
    return nullptr;
}

bool ZVPropertyTableIsSorted(const ZVPropertyTable *p_table)
{
    for (uint32_t i = 1; i < p_table->count; i++)
        if (p_table->rows[i - 1].id > p_table->rows[i].id)
            return false;
    return true;
}

// ---- Table properties.

// The class chain first, then the extra table. A class that answers no table of its own has the object's.
static const ZVPropertyInfo *FindObjectRow(ZVObject *p_object, uint32_t p_property, bool p_effective, bool p_array)
{
    const ZVPropertyTable *t_table = p_object->GetPropertyTable();
    if (t_table == nullptr)
        t_table = &kZVObjectPropertyTable;
    const ZVPropertyInfo *t_row =
        ZVPropertyTableFind(t_table, p_property, p_effective, p_array, kZVPropertyChunkKindObject);
    if (t_row != nullptr)
        return t_row;
    const ZVPropertyTable *t_extra = p_object->GetExtraPropertyTable();
    if (t_extra == nullptr)
        return nullptr;
    return ZVPropertyTableFind(t_extra, p_property, p_effective, p_array, kZVPropertyChunkKindObject);
}

// A widget's module may have a property of an engine property's name (a browser's url or htmlText),
// which the widget answers where its class has no row: the first of the property's words the module has.
template <typename Ask> static ZVWidgetPropertyAnswer AskWidgetModule(ZVObject *p_object, uint32_t p_property, Ask p_ask)
{
    if (p_object->GetType() != kZVChunkTypeWidget)
        return kZVWidgetPropertyNotMine;
    uint32_t t_position = 0;
    const char *t_word = nullptr;
    while (ZVTokenNextPropertyWord(p_property, t_position, t_word))
    {
        ZVNameRef t_key = nullptr;
        if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(t_word), uint32_t(strlen(t_word)), t_key))
            return kZVWidgetPropertyFailed;
        ZVWidgetPropertyAnswer t_answer = p_ask(t_key);
        ZVValueRelease(t_key);
        if (t_answer != kZVWidgetPropertyNotMine)
            return t_answer;
    }
    return kZVWidgetPropertyNotMine;
}

static bool IsArrayForm(ZVNameRef p_index)
{
    return p_index != nullptr && !ZVNameIsEmpty(p_index);
}

bool ZVObjectGetProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                     ZVNameRef p_index, bool p_effective, ZVExecValue &r_value)
{
    bool t_array = IsArrayForm(p_index);
    const ZVPropertyInfo *t_row = FindObjectRow(p_object, p_property, p_effective, t_array);
    if (t_row == nullptr && !t_array)
    {
        ZVWidgetPropertyAnswer t_widget = AskWidgetModule(p_object, p_property, [&](ZVNameRef p_key) {
            return g_zv_widget_services->get_property(p_object, x_context, p_key, r_value);
        });
        if (t_widget != kZVWidgetPropertyNotMine)
            return t_widget == kZVWidgetPropertyDone;
    }
    if (t_row == nullptr || t_row->getter == nullptr)
    {
        g_exec_errors.Add(kZVExecErrorPropertyNotReadable, 0, 0);
        return false;
    }
    ZVObjectPropertyTarget t_target = {p_object, p_part, t_array ? p_index : nullptr};
    ZVExecFetchProperty(x_context, t_row, &t_target, r_value);
    return !x_context.HasError();
}

bool ZVObjectSetProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                     ZVNameRef p_index, bool p_effective, const ZVExecValue &p_value)
{
    bool t_array = IsArrayForm(p_index);
    const ZVPropertyInfo *t_row = FindObjectRow(p_object, p_property, p_effective, t_array);
    if (t_row == nullptr && !t_array)
    {
        ZVWidgetPropertyAnswer t_widget = AskWidgetModule(p_object, p_property, [&](ZVNameRef p_key) {
            return g_zv_widget_services->set_property(p_object, x_context, p_key, p_value);
        });
        if (t_widget != kZVWidgetPropertyNotMine)
            return t_widget == kZVWidgetPropertyDone;
    }
    if (t_row == nullptr || t_row->setter == nullptr)
    {
        g_exec_errors.Add(kZVExecErrorPropertyNotWritable, 0, 0);
        return false;
    }
    ZVObjectPropertyTarget t_target = {p_object, p_part, t_array ? p_index : nullptr};
    ZVExecStoreProperty(x_context, t_row, &t_target, p_value);
    return !x_context.HasError();
}

// ---- The getProp and setProp messages.

namespace
{
// Makes the object's stack the default stack and the object the target for the duration of a send, and
// pushes the context on the debugger's stack; everything is put back when the scope ends. The saved default stack is
// restored only while it still exists: a handler may have deleted it.
class ZVPropertyMessageScope
{
  public:
    ZVPropertyMessageScope(ZVObject *p_object, ZVExecContext &x_context)
        : m_old_stack(ZVEngineGetDefaultStack()), m_old_target(ZVEngineGetTargetObject()),
          m_old_part(ZVEngineGetTargetPart())
    {
        ZVObjectHandle t_stack = p_object->GetStack();
        if (t_stack.IsValid())
            ZVEngineSetDefaultStack(t_stack.Get());
        ZVEngineSetTarget(p_object, nullptr);
        m_pushed = ZVDebugContextStackPush(&x_context);
    }
    ~ZVPropertyMessageScope()
    {
        ZVObject *t_old_stack = m_old_stack.Get();
        if (t_old_stack != nullptr && t_old_stack != ZVEngineGetDefaultStack())
            ZVEngineSetDefaultStack(t_old_stack);
        // The old target may have gone too; an empty target is what remains of it then.
        ZVObject *t_target = m_old_target.Get();
        ZVEngineSetTarget(t_target, t_target != nullptr ? m_old_part : nullptr);
        if (m_pushed)
            ZVDebugContextStackPop();
    }
    ZVPropertyMessageScope(const ZVPropertyMessageScope &) = delete;
    ZVPropertyMessageScope &operator=(const ZVPropertyMessageScope &) = delete;

  private:
    ZVObjectHandle m_old_stack;
    ZVObjectHandle m_old_target;
    ZVObject *m_old_part;
    bool m_pushed = false;
};
} // namespace

// The message and first parameter of a custom property: the key alone, or the set name with the key.
static void MessageOfProperty(ZVNameRef p_set, ZVNameRef p_key, ZVNameRef &r_message, ZVNameRef &r_parameter)
{
    if (p_set == nullptr || ZVNameIsEmpty(p_set))
    {
        r_message = p_key;
        r_parameter = kZVEmptyName;
    }
    else
    {
        r_message = p_set;
        r_parameter = p_key;
    }
}

// Whether the message may go out at all: not while messages are locked, and not back into the handler
// that is running for this object under the same name (a getProp handler reading its own property).
static bool MaySend(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_message)
{
    if (g_engine.lock_messages)
        return false;
    if (x_context.GetObject() == p_object && x_context.GetHandler() != nullptr &&
        ZVNameIsEqualToCaseless(ZVScriptHandlerGetName(x_context.GetHandler()), p_message))
        return false;
    return true;
}

// The front scripts, then the object itself while it still exists.
static ZVExecStatus SendPropertyMessage(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_kind,
                                        ZVNameRef p_message, const ZVValueRef *p_values, uint32_t p_count)
{
    ZVParameter *t_parameters;
    if (!ZVParameterChainCreateWithValues(p_values, p_count, t_parameters))
    {
        x_context.SetStatus(kZVExecStatusError);
        return kZVExecStatusError;
    }
    ZVObjectHandle t_self = p_object->GetHandle();
    // A handler that deletes the object must leave it readable here: it waits one pool further out, which
    // the draining done by nested waits does not reach.
    ZVDeletedObjectPool *t_saved_pool = ZVDeletedObjectsMoveToOuterPool(p_object);
    ZVExecStatus t_status;
    {
        ZVPropertyMessageScope t_scope(p_object, x_context);
        t_status = ZVU_send_to_front_scripts(p_message, t_parameters, p_kind);
        if (t_status == kZVExecStatusNotHandled || t_status == kZVExecStatusPass)
        {
            if (t_self.IsValid())
                t_status = p_object->Handle(p_kind, p_message, t_parameters, p_object);
            else
                t_status = kZVExecStatusNormal;
        }
    }
    ZVDeletedObjectsRestorePool(p_object, t_saved_pool);
    ZVParameterChainDelete(t_parameters);
    return t_status;
}

ZVExecStatus ZVObjectSendGetProp(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_set, ZVNameRef p_key,
                                 ZVExecValue &r_value)
{
    ZVNameRef t_message, t_parameter;
    MessageOfProperty(p_set, p_key, t_message, t_parameter);
    if (!MaySend(p_object, x_context, t_message))
        return kZVExecStatusNotHandled;
    ZVValueRef t_values[1] = {t_parameter};
    ZVExecStatus t_status = SendPropertyMessage(p_object, x_context, kZVHandlerKindGetProp, t_message, t_values, 1);
    if (t_status != kZVExecStatusNormal)
        return t_status;
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr || !t_result->CopyValue(x_context, r_value))
        return kZVExecStatusError;
    return kZVExecStatusNormal;
}

ZVExecStatus ZVObjectSendSetProp(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_set, ZVNameRef p_key,
                                 ZVValueRef p_value)
{
    ZVNameRef t_message, t_parameter;
    MessageOfProperty(p_set, p_key, t_message, t_parameter);
    if (!MaySend(p_object, x_context, t_message))
        return kZVExecStatusNotHandled;
    ZVValueRef t_values[2] = {t_parameter, p_value};
    return SendPropertyMessage(p_object, x_context, kZVHandlerKindSetProp, t_message, t_values, 2);
}

// ---- Custom properties.

bool ZVObjectGetCustomProp(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_set, ZVNameRef p_key,
                           const ZVNameRef *, uint32_t p_path_length, ZVExecValue &r_value)
{
    if (p_path_length != 0)
        return false;
    // A bound widget answers its module's properties of the default set itself.
    if (p_object->GetType() == kZVChunkTypeWidget && (p_set == nullptr || ZVNameIsEmpty(p_set)))
    {
        ZVWidgetPropertyAnswer t_widget = g_zv_widget_services->get_property(p_object, x_context, p_key, r_value);
        if (t_widget != kZVWidgetPropertyNotMine)
            return t_widget == kZVWidgetPropertyDone;
    }
    ZVExecValue t_answer = ZVExecValueMakeNone();
    ZVExecStatus t_status = ZVObjectSendGetProp(p_object, x_context, p_set, p_key, t_answer);
    if (t_status == kZVExecStatusNormal)
    {
        // The handler's answer as any value.
        ZVValueRef t_value;
        if (!ZVExecTypeConvert(x_context, t_answer.type, &t_answer, kZVExecValueTypeValueRef, &t_value))
            return false;
        r_value = ZVExecValueMakeNone();
        r_value.valueref_value = t_value;
        r_value.type = kZVExecValueTypeValueRef;
        return true;
    }
    ZVExecValueRelease(t_answer);
    if (t_status != kZVExecStatusNotHandled && t_status != kZVExecStatusPass)
        return false;

    // The handler passed or nobody answered: the stored value, or empty.
    ZVCustomPropertySet *t_set;
    ZVValueRef t_stored;
    if (ZVObjectFindCustomPropertySet(p_object, p_set, false, t_set) &&
        ZVCustomPropertySetFetchValue(t_set, x_context, p_key, t_stored))
    {
        r_value = ZVExecValueMakeNone();
        r_value.valueref_value = ZVValueRetain(t_stored);
        r_value.type = kZVExecValueTypeValueRef;
    }
    else
        r_value = ZVExecValueMakeString(kZVEmptyString);
    return true;
}

bool ZVObjectSetCustomProp(ZVObject *p_object, ZVExecContext &x_context, ZVNameRef p_set, ZVNameRef p_key,
                           const ZVNameRef *, uint32_t p_path_length, const ZVExecValue &p_value)
{
    if (p_path_length != 0)
        return false;
    if (p_object->GetType() == kZVChunkTypeWidget && (p_set == nullptr || ZVNameIsEmpty(p_set)))
    {
        ZVWidgetPropertyAnswer t_widget = g_zv_widget_services->set_property(p_object, x_context, p_key, p_value);
        if (t_widget != kZVWidgetPropertyNotMine)
            return t_widget == kZVWidgetPropertyDone;
    }
    ZVValueRef t_raw;
    if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypeValueRef, &t_raw))
        return false;
    ZVAutoRelease<ZVValueRef> t_value(t_raw);
    ZVObjectHandle t_self = p_object->GetHandle();
    ZVExecStatus t_status = ZVObjectSendSetProp(p_object, x_context, p_set, p_key, t_value.Get());
    if (t_status != kZVExecStatusNotHandled && t_status != kZVExecStatusPass)
        return t_status == kZVExecStatusNormal;
    // A handler that deleted the object took its sets with it.
    if (!t_self.IsValid())
        return false;
    ZVCustomPropertySet *t_set;
    return ZVObjectEnsureCustomPropertySet(p_object, p_set, false, t_set) &&
           ZVCustomPropertySetStoreValue(t_set, x_context, p_key, t_value.Get());
}

// ---- Typed conveniences.

// Reads the property and converts it to the kind; the fetched value is consumed either way.
static bool GetPropAs(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                      bool p_effective, ZVExecValueType p_kind, void *r_storage)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    if (!ZVObjectGetProp(p_object, x_context, p_part, p_property, nullptr, p_effective, t_value))
    {
        ZVExecValueRelease(t_value);
        return false;
    }
    return ZVExecTypeConvert(x_context, t_value.type, &t_value, p_kind, r_storage);
}

bool ZVObjectGetBooleanProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                            bool p_effective, bool &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypeBool, &r_value);
}

bool ZVObjectGetIntegerProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                            bool p_effective, int32_t &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypeInt, &r_value);
}

bool ZVObjectGetUnsignedProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                             bool p_effective, uint32_t &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypeUInt, &r_value);
}

bool ZVObjectGetDoubleProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                           bool p_effective, double &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypeDouble, &r_value);
}

bool ZVObjectGetNumberProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                           bool p_effective, ZVNumberRef &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypeNumberRef, &r_value);
}

bool ZVObjectGetStringProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                           bool p_effective, ZVStringRef &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypeStringRef, &r_value);
}

bool ZVObjectGetArrayProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, ZVArrayRef &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypeArrayRef, &r_value);
}

bool ZVObjectGetValueProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, ZVValueRef &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypeValueRef, &r_value);
}

bool ZVObjectGetPointProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, ZVPoint &r_value)
{
    return GetPropAs(p_object, x_context, p_part, p_property, p_effective, kZVExecValueTypePoint, &r_value);
}

static void SetPropFrom(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                        bool p_effective, const ZVExecValue &p_value)
{
    if (!ZVObjectSetProp(p_object, x_context, p_part, p_property, nullptr, p_effective, p_value))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVObjectSetBooleanProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                            bool p_effective, bool p_value)
{
    SetPropFrom(p_object, x_context, p_part, p_property, p_effective, ZVExecValueMakeBool(p_value));
}

void ZVObjectSetIntegerProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                            bool p_effective, int32_t p_value)
{
    SetPropFrom(p_object, x_context, p_part, p_property, p_effective, ZVExecValueMakeInt(p_value));
}

void ZVObjectSetUnsignedProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                             bool p_effective, uint32_t p_value)
{
    SetPropFrom(p_object, x_context, p_part, p_property, p_effective, ZVExecValueMakeUInt(p_value));
}

void ZVObjectSetStringProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                           bool p_effective, ZVStringRef p_value)
{
    ZVExecValue t_value = ZVExecValueMakeString(p_value);
    SetPropFrom(p_object, x_context, p_part, p_property, p_effective, t_value);
    ZVExecValueRelease(t_value);
}

void ZVObjectSetValueProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, ZVValueRef p_value)
{
    ZVExecValue t_value = ZVExecValueMakeValueRef(p_value);
    SetPropFrom(p_object, x_context, p_part, p_property, p_effective, t_value);
    ZVExecValueRelease(t_value);
}

void ZVObjectSetDataProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                         bool p_effective, ZVDataRef p_value)
{
    // Borrowed: the slot is not released, so the caller's reference stays the only one.
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.dataref_value = p_value;
    t_value.type = kZVExecValueTypeDataRef;
    SetPropFrom(p_object, x_context, p_part, p_property, p_effective, t_value);
}

void ZVObjectSetPointProp(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_property,
                          bool p_effective, const ZVPoint *p_value)
{
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.point_value = *p_value;
    t_value.type = kZVExecValueTypePoint;
    SetPropFrom(p_object, x_context, p_part, p_property, p_effective, t_value);
}

// ---- Neutral defaults of what the dispatch needs of parts not built yet.

static ZVObjectHandle s_target_object;
static ZVObject *s_target_part = nullptr;

ZVObject *ZVEngineGetTargetObject()
{
    return s_target_object.Get();
}

ZVObject *ZVEngineGetTargetPart()
{
    return s_target_object.IsValid() ? s_target_part : nullptr;
}

void ZVEngineSetTarget(ZVObject *p_object, ZVObject *p_part)
{
    s_target_object.Set(p_object);
    s_target_part = p_part;
}
