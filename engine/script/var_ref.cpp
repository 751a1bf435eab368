#include "engine/script/var_ref.h"

#include <cmath>
#include <new>
#include <typeinfo>

#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/operator.h"
#include "engine/script/operator_services.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// A sequence nested in a sequence is expanded too; this bounds the nesting a subscript may have.
constexpr uint32_t kZVMaxSubscriptNesting = 64;
constexpr uint32_t kZVMaxSubscripts = 255;

// The index a subscript stands for when it is a variable reference whose number is at hand (a whole
// variable, or an element, holding a number) and that number is a whole one in the index range. Converting
// the number would give the index's name, so the key is that name, made without boxing the number. Any
// other subscript (a literal, whose text may be "01", an expression, a text) answers false.
static bool s_ready_subscript_index(ZVExecContext &x_context, ZVExpression *p_subscript, int32_t &r_index)
{
    if (p_subscript->GetRootVarRef() != p_subscript)
        return false;
    double t_real;
    if (!p_subscript->EvalReadyReal(x_context, t_real) || !(t_real >= -2147483648.0 && t_real <= 2147483647.0) ||
        std::trunc(t_real) != t_real)
        return false;
    r_index = int32_t(t_real);
    return true;
}

// The name a subscript stands for when it is a whole variable holding a name (a key given by "repeat for
// each key", mostly): the key is that name, as the conversion of the name would give. Null otherwise.
static ZVNameRef s_ready_subscript_name(ZVExecContext &x_context, ZVExpression *p_subscript)
{
    if (p_subscript->GetRootVarRef() != p_subscript)
        return nullptr;
    ZVVariable *t_whole = static_cast<ZVVarRef *>(p_subscript)->GetWholeVariable(x_context);
    return t_whole == nullptr ? nullptr : t_whole->PeekName();
}

// Whether the subscript is a join of two operands ("&" or "&&"), whose text the join can hand over as bytes.
static bool s_is_join(ZVExpression *p_subscript)
{
    if (typeid(*p_subscript) != typeid(ZVOperator))
        return false;
    ZVOperator *t_node = static_cast<ZVOperator *>(p_subscript);
    return (t_node->GetOperatorId() == kZVOperatorConcat || t_node->GetOperatorId() == kZVOperatorConcatSpace) &&
           t_node->GetLeft() != nullptr && t_node->GetRight() != nullptr;
}

namespace
{

// What the joined text of a subscript became: the key, made by the array the variable holds, or (when the
// variable holds no array once the operands are evaluated) the text, which then becomes a key as any other.
struct JoinedSubscript
{
    ZVVariable *variable;
    ZVNameRef key = nullptr;
    ZVStringRef text = nullptr;
    bool key_failed = false;
};

bool s_take_joined_subscript(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count, void *p_context)
{
    JoinedSubscript &t_joined = *static_cast<JoinedSubscript *>(p_context);
    if (t_joined.variable->IsArray() && !t_joined.variable->IsLiteralName())
    {
        t_joined.key_failed = !ZVArrayCreateKeyWithNativeChars(t_joined.variable->GetExecValue().arrayref_value,
                                                               p_chars, p_count, t_joined.key);
        return !t_joined.key_failed;
    }
    if (!ZVStringCreateWithNativeChars(p_chars, p_count, t_joined.text))
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return false;
    }
    return true;
}

} // namespace

ZVVarRef::ZVVarRef(ZVVariable *p_variable)
    : m_variable(p_variable), m_owner(nullptr), m_subscript(nullptr), m_index(0), m_subscript_count(0),
      m_is_parameter(false), m_is_script_local(false)
{
}

ZVVarRef::ZVVarRef(ZVScriptHandler *p_owner, uint16_t p_index, bool p_is_parameter)
    : m_variable(nullptr), m_owner(p_owner), m_subscript(nullptr), m_index(p_index), m_subscript_count(0),
      m_is_parameter(p_is_parameter), m_is_script_local(false)
{
}

ZVVarRef *ZVVarRef::CreateScriptLocal(ZVVariable *p_variable, uint16_t p_index)
{
    ZVVarRef *t_node = new (std::nothrow) ZVVarRef(p_variable);
    if (t_node != nullptr)
    {
        t_node->m_index = p_index;
        t_node->m_is_script_local = true;
    }
    return t_node;
}

ZVVarRef::~ZVVarRef()
{
    if (m_subscript_count == 1)
        delete m_subscript;
    else if (m_subscript_count > 1)
    {
        for (uint32_t i = 0; i < m_subscript_count; i++)
            delete m_subscripts[i];
        ZVMemoryDeleteArray(m_subscripts);
    }
}

ZVExpression *ZVVarRef::GetSubscript(uint32_t p_index) const
{
    return m_subscript_count == 1 ? m_subscript : m_subscripts[p_index];
}

bool ZVVarRef::AddSubscript(ZVExpression *p_subscript)
{
    if (m_subscript_count == 0)
    {
        m_subscript = p_subscript;
        m_subscript_count = 1;
        return true;
    }
    ZVExpression **t_array = nullptr;
    if (!ZVMemoryNewArray(uint32_t(m_subscript_count) + 1, t_array))
        return false;
    for (uint32_t i = 0; i < m_subscript_count; i++)
        t_array[i] = GetSubscript(i);
    t_array[m_subscript_count] = p_subscript;
    if (m_subscript_count > 1)
        ZVMemoryDeleteArray(m_subscripts);
    m_subscripts = t_array;
    m_subscript_count++;
    return true;
}

ZVParseStatus ZVVarRef::ParseSubscripts(ZVScriptPoint &x_point)
{
    for (;;)
    {
        ZVTokenType t_type;
        if (x_point.Next(t_type) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        if (t_type != kZVTokenTypeLeftBracket)
        {
            x_point.Backup();
            return kZVParseStatusNormal;
        }
        ZVExpression *t_subscript = nullptr;
        if (m_subscript_count == kZVMaxSubscripts ||
            ZVScriptPointParseExpression(x_point, false, true, t_subscript) != kZVParseStatusNormal)
        {
            delete t_subscript;
            g_parse_errors.AddAtPoint(kZVParseErrorSubscript, x_point);
            return kZVParseStatusError;
        }
        if (!AddSubscript(t_subscript))
        {
            delete t_subscript;
            g_parse_errors.AddAtPoint(kZVParseErrorSubscript, x_point);
            return kZVParseStatusError;
        }
        if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeRightBracket)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorNoRightBracket, x_point);
            return kZVParseStatusError;
        }
    }
}

ZVVariable *ZVVarRef::GetVariable(ZVExecContext &x_context)
{
    if (m_is_parameter)
    {
        ZVContainer *t_container = GetParameterContainer(x_context);
        return t_container != nullptr ? t_container->GetVariable() : nullptr;
    }
    if (m_is_script_local && x_context.GetParentScript() != nullptr)
    {
        ZVVariable *t_variable = ZVParentScriptUseGetVariable(x_context.GetParentScript(), m_index);
        if (t_variable != nullptr)
            return t_variable;
    }
    if (m_owner != nullptr)
        return m_owner->GetLocalVariable(m_index);
    return m_variable;
}

ZVContainer *ZVVarRef::GetParameterContainer(ZVExecContext &)
{
    if (!m_is_parameter || m_owner == nullptr)
        return nullptr;
    return m_owner->GetParameterContainer(m_index);
}

void ZVVarRef::GetParameterPath(ZVExecContext &x_context, const ZVNameRef *&r_keys, uint32_t &r_count)
{
    ZVContainer *t_container = GetParameterContainer(x_context);
    if (t_container == nullptr)
    {
        r_keys = nullptr;
        r_count = 0;
        return;
    }
    t_container->GetPath(r_keys, r_count);
}

bool ZVVarRef::AddKeysForValue(ZVExecContext &x_context, ZVValueRef p_value, ZVContainer &x_container,
                               uint32_t p_depth)
{
    ZVValueTypeCode t_code = ZVValueGetTypeCode(p_value);
    if (t_code == kZVValueTypeCodeName)
        return x_container.AddKey(ZVNameRef(p_value));
    if (t_code == kZVValueTypeCodeArray && !ZVArrayIsEmpty(ZVArrayRef(p_value)))
    {
        // A sequence (keys exactly 1 to N) stands for the path of its elements.
        ZVArrayRef t_array = ZVArrayRef(p_value);
        uint32_t t_count = ZVArrayGetCount(t_array);
        if (p_depth >= kZVMaxSubscriptNesting)
            return false;
        for (uint32_t i = 1; i <= t_count; i++)
        {
            ZVValueRef t_element = nullptr;
            if (!ZVArrayFetchValueAtIndex(t_array, int32_t(i), t_element))
                return false;
        }
        for (uint32_t i = 1; i <= t_count; i++)
        {
            ZVValueRef t_element = nullptr;
            ZVArrayFetchValueAtIndex(t_array, int32_t(i), t_element);
            if (!AddKeysForValue(x_context, t_element, x_container, p_depth + 1))
                return false;
        }
        return true;
    }
    ZVNameRef t_name = nullptr;
    if (!x_context.ConvertToName(p_value, t_name))
        return false;
    bool t_ok = x_container.AddKey(t_name);
    ZVValueRelease(t_name);
    return t_ok;
}

// The key of the sole subscript's value. A key made from a text is most often a new name: finding where it
// goes in the name table and then its slot in a large array are two cache misses, which the array's key
// maker overlaps (r_slot_fetched).
bool ZVVarRef::AddKeyForValue(ZVExecContext &x_context, ZVVariable *p_variable, ZVValueRef p_value,
                              ZVContainer &x_container, bool &r_slot_fetched)
{
    if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeString || !p_variable->IsArray() ||
        p_variable->IsLiteralName())
        return AddKeysForValue(x_context, p_value, x_container, 0);
    ZVNameRef t_name = nullptr;
    bool t_ok =
        ZVArrayCreateKey(p_variable->GetExecValue().arrayref_value, static_cast<ZVStringRef>(p_value), t_name) &&
        x_container.AddKey(t_name);
    ZVValueRelease(t_name);
    r_slot_fetched = true;
    return t_ok;
}

bool ZVVarRef::EvalContainer(ZVExecContext &x_context, ZVContainer &r_container)
{
    ZVVariable *t_variable;
    if (m_is_parameter)
    {
        ZVContainer *t_parameter = GetParameterContainer(x_context);
        if (t_parameter == nullptr)
            return false;
        const ZVNameRef *t_keys;
        uint32_t t_count;
        t_parameter->GetPath(t_keys, t_count);
        for (uint32_t i = 0; i < t_count; i++)
            if (!r_container.AddKey(t_keys[i]))
                return false;
        t_variable = t_parameter->GetVariable();
    }
    else
        t_variable = GetVariable(x_context);
    if (t_variable == nullptr)
        return false;

    bool t_slot_fetched = false;
    for (uint32_t i = 0; i < m_subscript_count; i++)
    {
        ZVExpression *t_subscript = GetSubscript(i);
        bool t_ok;
        int32_t t_index;
        ZVNameRef t_held_name;
        // The general path checks the stack before evaluating; near its end it reports what it reports.
        bool t_stack_ok = !x_context.IsStackNearlyExhausted();
        if (t_stack_ok && s_ready_subscript_index(x_context, t_subscript, t_index))
        {
            ZVNameRef t_name = nullptr;
            t_ok = ZVNameCreateWithIndex(t_index, t_name) && r_container.AddKey(t_name);
            ZVValueRelease(t_name);
        }
        else if (t_stack_ok && (t_held_name = s_ready_subscript_name(x_context, t_subscript)) != nullptr)
            t_ok = r_container.AddKey(t_held_name);
        else if (t_stack_ok && m_subscript_count == 1 && s_is_join(t_subscript))
        {
            // A key such as "k" & i: the joined bytes become the key (nearly always an existing or new name of
            // native text) without a string made of them first. The join is evaluated as the subscript's
            // evaluation evaluates it, with its errors.
            JoinedSubscript t_joined{t_variable};
            ZVExecValue t_joined_value = ZVExecValueMakeNone();
            bool t_sunk = false;
            g_zv_operator_services->join_to_sink(x_context, t_subscript, s_take_joined_subscript, &t_joined,
                                                 t_joined_value, t_sunk);
            ZVValueRef t_value = nullptr;
            if (x_context.HasError())
            {
                ZVValueRelease(t_joined.key);
                ZVValueRelease(t_joined.text);
                return x_context.EvalFailed(kZVExecErrorSubscript, t_joined_value);
            }
            if (t_sunk && t_joined.text == nullptr)
            {
                t_ok = !t_joined.key_failed && r_container.AddKey(t_joined.key);
                ZVValueRelease(t_joined.key);
                t_slot_fetched = true;
            }
            else
            {
                if (t_sunk)
                    t_value = t_joined.text;
                else if (!ZVExecTypeConvert(x_context, t_joined_value.type, &t_joined_value, kZVExecValueTypeValueRef,
                                            &t_value) ||
                         x_context.HasError())
                {
                    // The conversion consumed the value.
                    ZVExecValue t_none = ZVExecValueMakeNone();
                    return x_context.EvalFailed(kZVExecErrorSubscript, t_none);
                }
                t_ok = AddKeyForValue(x_context, t_variable, t_value, r_container, t_slot_fetched);
                ZVValueRelease(t_value);
            }
        }
        else
        {
            ZVValueRef t_value = nullptr;
            if (!x_context.EvalExprAsValue(t_subscript, kZVExecErrorSubscript, t_value))
                return false;
            if (i == 0 && m_subscript_count == 1)
                t_ok = AddKeyForValue(x_context, t_variable, t_value, r_container, t_slot_fetched);
            else
                t_ok = AddKeysForValue(x_context, t_value, r_container, 0);
            ZVValueRelease(t_value);
        }
        if (!t_ok)
        {
            x_context.SetStatus(kZVExecStatusNormal);
            x_context.Throw(kZVExecErrorSubscript);
            return false;
        }
    }
    // The element's slot is fetched while the caller goes on to the store or read, which reaches it a few
    // hundred instructions later: in a large table that is a cache miss hidden.
    if (m_subscript_count != 0 && !t_slot_fetched && t_variable->IsArray() && !t_variable->IsLiteralName())
    {
        const ZVNameRef *t_keys;
        uint32_t t_count;
        r_container.GetPath(t_keys, t_count);
        ZVArrayPrefetchKey(t_variable->GetExecValue().arrayref_value, t_keys[0]);
    }
    r_container.SetVariable(t_variable);
    return true;
}

ZVVariable *ZVVarRef::GetWholeSpecialVariable(ZVExecContext &x_context)
{
    if (!m_is_parameter)
        return GetVariable(x_context);
    ZVContainer *t_parameter = GetParameterContainer(x_context);
    if (t_parameter == nullptr || t_parameter->GetKeyCount() != 0)
        return nullptr;
    return t_parameter->GetVariable();
}

void ZVVarRef::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    // A whole variable is read without building a container: the commonest read of all.
    ZVVariable *t_whole = GetWholeVariable(x_context);
    if (t_whole != nullptr)
    {
        if (!t_whole->CopyValue(x_context, r_value))
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVContainer t_container;
    if (!EvalContainer(x_context, t_container) || !t_container.GetExecValue(x_context, r_value))
        x_context.SetStatus(kZVExecStatusError);
}

ZVValueRef ZVVarRef::PeekText(ZVExecContext &x_context)
{
    ZVVariable *t_whole = GetWholeVariable(x_context);
    if (t_whole == nullptr || t_whole->IsLiteralName())
        return nullptr;
    const ZVExecValue &t_held = t_whole->GetExecValue();
    return t_held.type == kZVExecValueTypeStringRef ? ZVValueRef(t_held.stringref_value) : nullptr;
}

bool ZVVarRef::EvalReadyReal(ZVExecContext &x_context, double &r_real)
{
    ZVVariable *t_whole = GetWholeVariable(x_context);
    if (t_whole == nullptr)
        return EvalReadyElementReal(x_context, r_real);
    return t_whole->PeekReadyReal(r_real);
}

// An element of an array variable, under one subscript whose index or name is at hand, holding a number:
// its copy, which Eval would make, is the same immutable number. A missing element, any other value, a
// parameter (whose keys come first) and every other subscript leave the work to Eval.
bool ZVVarRef::EvalReadyElementReal(ZVExecContext &x_context, double &r_real)
{
    if (m_subscript_count != 1 || m_is_parameter)
        return false;
    ZVVariable *t_variable = GetVariable(x_context);
    if (t_variable == nullptr || !t_variable->IsArray() || t_variable->IsLiteralName() ||
        x_context.IsStackNearlyExhausted())
        return false;
    // A variable holding a name (a loop's key) has no number at hand, so its name is tried first.
    int32_t t_index;
    ZVNameRef t_key = s_ready_subscript_name(x_context, m_subscript);
    if (t_key == nullptr && s_ready_subscript_index(x_context, m_subscript, t_index))
        t_key = ZVNameLookupIndex(t_index);
    ZVValueRef t_element;
    if (t_key == nullptr || !ZVArrayFetchValue(t_variable->GetExecValue().arrayref_value,
                                               x_context.GetCaseSensitive(), t_key, t_element) ||
        ZVValueGetTypeCode(t_element) != kZVValueTypeCodeNumber)
        return false;
    r_real = ZVNumberFetchAsReal(ZVNumberRef(t_element));
    return true;
}

bool ZVVarRef::SetExecValue(ZVExecContext &x_context, const ZVExecValue &p_value, ZVVariableModifyMode p_mode)
{
    ZVVariable *t_whole = GetWholeVariable(x_context);
    if (t_whole != nullptr)
    {
        // As a container store does: the variable stops reading as its own name.
        if (t_whole->IsLiteralName())
        {
            t_whole->SetIsLiteralName(false);
            t_whole->Clear();
        }
        return t_whole->SetExecValueAtPath(x_context, p_value, nullptr, 0, p_mode);
    }
    ZVContainer t_container;
    return EvalContainer(x_context, t_container) && t_container.SetExecValue(x_context, p_value, p_mode);
}

bool ZVVarRef::ReplaceRange(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_start, uint32_t p_end)
{
    ZVContainer t_container;
    return EvalContainer(x_context, t_container) && t_container.ReplaceRange(x_context, p_value, p_start, p_end);
}

bool ZVVarRef::DeleteRange(ZVExecContext &x_context, uint32_t p_start, uint32_t p_end)
{
    ZVContainer t_container;
    return EvalContainer(x_context, t_container) && t_container.DeleteRange(x_context, p_start, p_end);
}

bool ZVVarRef::Remove(ZVExecContext &x_context)
{
    ZVContainer t_container;
    return EvalContainer(x_context, t_container) && t_container.Remove(x_context);
}

bool ZVVarRef::SetNativeChars(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count)
{
    ZVVariable *t_variable = GetVariable(x_context);
    if (t_variable == nullptr)
        return false;
    t_variable->SetIsLiteralName(false);
    return t_variable->SetNativeChars(p_chars, p_count);
}

bool ZVVarRef::AppendNativeChars(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count, bool &r_done)
{
    r_done = false;
    ZVVariable *t_whole = GetWholeVariable(x_context);
    return t_whole == nullptr || t_whole->AppendNativeChars(x_context, p_chars, p_count, r_done);
}

void ZVVarRef::ClearVariable(ZVExecContext &x_context)
{
    ZVVariable *t_variable = GetVariable(x_context);
    if (t_variable != nullptr)
        t_variable->Clear();
}

void ZVVarRef::ClearLiteralName(ZVExecContext &x_context)
{
    ZVVariable *t_variable = GetVariable(x_context);
    if (t_variable != nullptr && t_variable->IsLiteralName())
    {
        t_variable->SetIsLiteralName(false);
        t_variable->Clear();
    }
}

bool ZVVarRef::Describe(ZVStringRef x_text) const
{
    ZVNameRef t_name = nullptr;
    if (m_variable != nullptr)
        t_name = m_variable->GetName();
    else if (m_owner != nullptr)
        t_name = m_is_parameter ? m_owner->GetParameterName(m_index) : m_owner->GetLocalName(m_index);
    if (!ZVStringAppendFormat(x_text, "%@", t_name != nullptr ? ZVNameGetString(t_name) : kZVEmptyString))
        return false;
    for (uint32_t i = 0; i < m_subscript_count; i++)
    {
        if (!ZVStringAppendFormat(x_text, "[") || !GetSubscript(i)->Describe(x_text) ||
            !ZVStringAppendFormat(x_text, "]"))
            return false;
    }
    return true;
}

// ---- The forward calls of variables and the execution context.

ZVVarRef *ZVVarRefCreateForVariable(ZVVariable *p_variable)
{
    return new (std::nothrow) ZVVarRef(p_variable);
}

ZVVariable *ZVVarRefGetVariable(ZVVarRef *p_reference, ZVExecContext &x_context)
{
    return p_reference != nullptr ? p_reference->GetVariable(x_context) : nullptr;
}
