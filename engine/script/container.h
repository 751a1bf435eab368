// A resolved assignment target: a variable and a path of array keys (x[k1][k2] has the keys k1, k2). Made
// at run time by the evalcontainer operation of an expression; the variable is not owned, the keys are.
#pragma once

#include <cstdint>

#include "engine/script/exec_value.h"
#include "engine/script/variable.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVExpression;

class ZVContainer
{
  public:
    // The key slots past the count are never read, so they are left as they are.
    ZVContainer() : m_key_count(0), m_heap_keys(nullptr), m_heap_capacity(0), m_variable(nullptr) {}
    // Releases the keys.
    ~ZVContainer()
    {
        if (m_key_count != 0 || m_heap_keys != nullptr)
            ClearKeys();
    }
    ZVContainer(const ZVContainer &) = delete;
    ZVContainer &operator=(const ZVContainer &) = delete;

    // Containers made on the heap (one per parameter of each handler call) have pooled records; placement
    // in storage of the caller's stays as it is.
    static void *operator new(size_t p_size, const std::nothrow_t &) noexcept;
    static void *operator new(size_t, void *p_storage) noexcept { return p_storage; }
    static void operator delete(void *p_record, size_t p_size) noexcept;

    ZVVariable *GetVariable() const { return m_variable; }
    void SetVariable(ZVVariable *p_variable) { m_variable = p_variable; }
    // Retains the key; false when memory runs out.
    bool AddKey(ZVNameRef p_key);
    void ClearKeys();
    uint32_t GetKeyCount() const { return m_key_count; }
    void GetPath(const ZVNameRef *&r_keys, uint32_t &r_count) const;

    // The element's value, retained.
    bool CopyValue(ZVExecContext &x_context, ZVValueRef &r_value);
    // The element as a value reference, or with no keys a copy of the whole execution value.
    bool GetExecValue(ZVExecContext &x_context, ZVExecValue &r_value);
    bool SetValue(ZVExecContext &x_context, ZVValueRef p_value, ZVVariableModifyMode p_mode);
    bool SetExecValue(ZVExecContext &x_context, const ZVExecValue &p_value, ZVVariableModifyMode p_mode);
    bool ReplaceRange(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_start, uint32_t p_end);
    bool DeleteRange(ZVExecContext &x_context, uint32_t p_start, uint32_t p_end);
    bool Remove(ZVExecContext &x_context);
    // Caseless; a variable that still holds its own name drops it first.
    bool Replace(ZVValueRef p_value);
    bool Clear();
    bool SetReal(double p_value);
    // The element's value, not retained (null when missing).
    ZVValueRef GetValueRef();

  private:
    static constexpr uint32_t kInlineKeys = 6;

    const ZVNameRef *Keys() const { return m_heap_keys != nullptr ? m_heap_keys : m_keys; }
    bool CaseSensitive(ZVExecContext &x_context) const;
    void DropLiteralName();

    uint32_t m_key_count;
    ZVNameRef m_keys[kInlineKeys];
    // From the seventh key on every key lives here; the capacity starts at 8 and grows by 8.
    ZVNameRef *m_heap_keys;
    uint32_t m_heap_capacity;
    ZVVariable *m_variable;
};

// Resolves the expression as a container and stores into it; false when it designates none.
bool ZVContainerSetFromExpression(ZVExpression *p_expression, ZVExecContext &x_context, ZVValueRef p_value,
                                  ZVVariableModifyMode p_mode);
