// The variables a described external sees: opaque, reference-counted handles over a value of their own
// (parameters copied from expressions, the result, variables the library creates) or over a script
// container (a variable passed by reference, "it", the engine's result).
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVContainer;

class ZVExternalVariable
{
  public:
    ZVExternalVariable() = default;
    virtual ~ZVExternalVariable();
    ZVExternalVariable(const ZVExternalVariable &) = delete;
    ZVExternalVariable &operator=(const ZVExternalVariable &) = delete;

    virtual bool IsTemporary() const = 0;
    virtual bool IsTransient() const = 0;
    // A retained copy of the value (never null: an unset value reads as the empty string).
    virtual bool GetValue(ZVValueRef &r_value) = 0;
    virtual bool SetValue(ZVValueRef p_value) = 0;

    void Retain() { m_references++; }
    // Deletes the variable at the last reference.
    void Release();
    uint32_t GetReferences() const { return m_references; }

    // The buffer of the last string fetched in the given slot, replaced by the next one.
    void *KeepBuffer(uint32_t p_slot, void *p_block);

  private:
    uint32_t m_references = 1;
    void *m_buffers[2] = {nullptr, nullptr};
};

// A variable of its own value: a parameter's copy or the result (not temporary), or one the library made
// (temporary).
class ZVExternalValueVariable : public ZVExternalVariable
{
  public:
    explicit ZVExternalValueVariable(bool p_temporary) : m_temporary(p_temporary) {}
    ~ZVExternalValueVariable() override;
    bool IsTemporary() const override { return m_temporary; }
    bool IsTransient() const override { return true; }
    bool GetValue(ZVValueRef &r_value) override;
    bool SetValue(ZVValueRef p_value) override;

  private:
    bool m_temporary;
    ZVValueRef m_value = nullptr;
};

// A variable over a script container: what it reads and writes is the script's.
class ZVExternalReferenceVariable : public ZVExternalVariable
{
  public:
    // Takes over the container.
    explicit ZVExternalReferenceVariable(ZVContainer *p_container) : m_container(p_container) {}
    ~ZVExternalReferenceVariable() override;
    bool IsTemporary() const override { return false; }
    bool IsTransient() const override { return false; }
    bool GetValue(ZVValueRef &r_value) override;
    bool SetValue(ZVValueRef p_value) override;

  private:
    ZVContainer *m_container;
};
