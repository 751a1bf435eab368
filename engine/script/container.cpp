/*
 * Reads and writes the place an expression designates: a variable, or an element reached through a
 * path of array keys. The variable must be set before use; operations hand it Keys() and the key
 * count, and a count of zero means the whole variable. The operations that change the target first
 * run DropLiteralName, while reads leave the literal name in place. Those given a context use its
 * case setting or pass it on; Replace, Clear and SetReal have none and match keys caselessly. The
 * two functions at the end let an expression fill a container on the stack, then store through it.
 */
#include "engine/script/container.h"

#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"

using ZVContainerPool = ZVRecordPool<sizeof(ZVContainer), 256>;

// A record of another size (a subclass) goes to the allocator.
void *ZVContainer::operator new(size_t p_size, const std::nothrow_t &) noexcept
{
    return p_size == sizeof(ZVContainer) ? ZVContainerPool::Allocate() : ::operator new(p_size, std::nothrow);
}

void ZVContainer::operator delete(void *p_record, size_t p_size) noexcept
{
    // Makes the same choice by size as operator new, so that a record goes back to the pool or the
    // allocator it came from.
    if (p_size == sizeof(ZVContainer))
        ZVContainerPool::Release(p_record);
    else
        ::operator delete(p_record);
}

void ZVContainer::ClearKeys()
{
    // Taken before the heap array is freed, since Keys() picks the heap or the inline slots by
    // m_heap_keys. The inline slots are not wiped: a count of zero puts them out of reach.
    const ZVNameRef *t_keys = Keys();
    for (uint32_t i = 0; i < m_key_count; i++)
        ZVValueRelease(t_keys[i]);
    ZVMemoryDeleteArray(m_heap_keys);
    m_heap_keys = nullptr;
    m_heap_capacity = 0;
    m_key_count = 0;
}

bool ZVContainer::AddKey(ZVNameRef p_key)
{
    if (m_heap_keys == nullptr && m_key_count < kInlineKeys)
    {
        m_keys[m_key_count++] = ZVValueRetain(p_key);
        return true;
    }
    if (m_heap_keys == nullptr || m_key_count == m_heap_capacity)
    {
        // The first heap array has 8 slots. When the ninth key arrives, count and capacity are
        // both 8, so the loop below takes the capacity to 16.
        uint32_t t_capacity = m_heap_capacity == 0 ? 8 : m_heap_capacity;
        while (t_capacity <= m_key_count)
            t_capacity += 8;
        ZVNameRef *t_keys = nullptr;
        // On failure the container is unchanged: the old keys are still in place and the new one
        // has not been retained.
        if (!ZVMemoryNewArray(t_capacity, t_keys))
            return false;
        // Keys() still gives the old array here, because m_heap_keys is set only after the copy.
        // The references move with the pointers, so nothing is retained or released again.
        const ZVNameRef *t_old = Keys();
        for (uint32_t i = 0; i < m_key_count; i++)
            t_keys[i] = t_old[i];
        ZVMemoryDeleteArray(m_heap_keys);
        m_heap_keys = t_keys;
        m_heap_capacity = t_capacity;
    }
    m_heap_keys[m_key_count++] = ZVValueRetain(p_key);
    return true;
}

void ZVContainer::GetPath(const ZVNameRef *&r_keys, uint32_t &r_count) const
{
    // The array is lent, not copied: a later AddKey may move the keys to another array, and
    // ClearKeys releases them.
    r_keys = Keys();
    r_count = m_key_count;
}

bool ZVContainer::CaseSensitive(ZVExecContext &x_context) const
{
    return x_context.GetCaseSensitive();
}

bool ZVContainer::CopyValue(ZVExecContext &x_context, ZVValueRef &r_value)
{
    return m_variable->CopyValueAtPath(Keys(), m_key_count, CaseSensitive(x_context), r_value);
}

bool ZVContainer::GetExecValue(ZVExecContext &x_context, ZVExecValue &r_value)
{
    if (m_key_count == 0)
        return m_variable->CopyValue(x_context, r_value);
    ZVValueRef t_value = nullptr;
    if (!CopyValue(x_context, t_value))
        return false;
    // CopyValue gave a retained value; that reference passes to r_value without another retain.
    r_value = ZVExecValueMakeNone();
    r_value.valueref_value = t_value;
    r_value.type = kZVExecValueTypeValueRef;
    return true;
}

bool ZVContainer::SetValue(ZVExecContext &x_context, ZVValueRef p_value, ZVVariableModifyMode p_mode)
{
    DropLiteralName();
    bool t_ok;
    if (p_mode == kZVVariableModeReplace)
        t_ok = m_variable->StoreAtPath(Keys(), m_key_count, CaseSensitive(x_context), p_value);
    else
        t_ok = m_variable->Modify(x_context, p_value, Keys(), m_key_count, p_mode);
    if (t_ok)
        m_variable->SyncEnvironment(x_context);
    return t_ok;
}

bool ZVContainer::SetExecValue(ZVExecContext &x_context, const ZVExecValue &p_value, ZVVariableModifyMode p_mode)
{
    DropLiteralName();
    // A plain number replacing one element of an array the variable alone holds, changeable: the number
    // boxed once and stored, as the general store does it (which boxes it, takes the array as it is and
    // stores the number's copy, itself), then the same notice of the assignment.
    if (p_mode == kZVVariableModeReplace && m_key_count == 1 && p_value.type == kZVExecValueTypeDouble &&
        m_variable->IsArray())
    {
        ZVArrayRef t_array = m_variable->GetExecValue().arrayref_value;
        // The store below changes the array in place. With a second holder the change would show
        // there too, so a shared or immutable array takes the general way.
        if (ZVArrayIsMutable(t_array) && ZVValueGetRetainCount(t_array) == 1)
        {
            ZVNumberRef t_number = nullptr;
            if (!ZVNumberCreateWithReal(p_value.double_value, t_number))
                return false;
            bool t_stored = ZVArrayStoreValue(t_array, CaseSensitive(x_context), Keys()[0], t_number);
            ZVValueRelease(t_number);
            if (t_stored)
                m_variable->SyncEnvironment(x_context);
            return t_stored;
        }
    }
    return m_variable->SetExecValueAtPath(x_context, p_value, Keys(), m_key_count, p_mode);
}

bool ZVContainer::ReplaceRange(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_start, uint32_t p_end)
{
    DropLiteralName();
    return m_variable->ReplaceRange(x_context, p_value, p_start, p_end, Keys(), m_key_count);
}

bool ZVContainer::DeleteRange(ZVExecContext &x_context, uint32_t p_start, uint32_t p_end)
{
    DropLiteralName();
    return m_variable->DeleteRange(x_context, p_start, p_end, Keys(), m_key_count);
}

bool ZVContainer::Remove(ZVExecContext &x_context)
{
    DropLiteralName();
    return m_variable->Remove(x_context, Keys(), m_key_count);
}

// Run ahead of each change, so that the name never becomes part of the value: appending "x" to an
// unassigned foo must give "x", not "foox".
void ZVContainer::DropLiteralName()
{
    // A variable made for an unquoted literal reads as its name until it is first assigned.
    if (m_variable->IsLiteralName())
    {
        m_variable->SetIsLiteralName(false);
        m_variable->Clear();
    }
}

bool ZVContainer::Replace(ZVValueRef p_value)
{
    DropLiteralName();
    return m_variable->StoreAtPath(Keys(), m_key_count, false, p_value);
}

bool ZVContainer::Clear()
{
    return Replace(kZVEmptyString);
}

bool ZVContainer::SetReal(double p_value)
{
    if (m_key_count == 0)
    {
        // With no keys the double goes straight into the variable, and no number object has to be
        // made.
        DropLiteralName();
        m_variable->SetReal(p_value);
        return true;
    }
    ZVNumberRef t_number = nullptr;
    if (!ZVNumberCreateWithReal(p_value, t_number))
        return false;
    bool t_ok = Replace(t_number);
    ZVValueRelease(t_number);
    return t_ok;
}

ZVValueRef ZVContainer::GetValueRef()
{
    if (m_key_count == 0)
        return m_variable->GetValueRef();
    ZVValueRef t_whole = m_variable->GetValueRef();
    // The cast to an array holds only after this test; a path into a plain value finds nothing.
    if (!m_variable->IsArray() || t_whole == nullptr)
        return nullptr;
    ZVValueRef t_value = nullptr;
    if (!ZVArrayFetchValueOnPath(ZVArrayRef(t_whole), false, Keys(), m_key_count, t_value))
        return nullptr;
    return t_value;
}

bool ZVContainerSetFromExpression(ZVExpression *p_expression, ZVExecContext &x_context, ZVValueRef p_value,
                                  ZVVariableModifyMode p_mode)
{
    ZVContainer t_container;
    if (!p_expression->EvalContainer(x_context, t_container))
        return false;
    return t_container.SetValue(x_context, p_value, p_mode);
}

bool ZVExpressionStoreExecValue(ZVExpression *p_container, ZVExecContext &x_context, const ZVExecValue &p_value)
{
    ZVContainer t_container;
    if (!p_container->EvalContainer(x_context, t_container))
        return false;
    return t_container.SetExecValue(x_context, p_value, kZVVariableModeReplace);
}
