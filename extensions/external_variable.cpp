/*
 * Implements counted variable handles whose values live either in the handle or in a script
 * container. Reads hand out a retained value that the caller releases; null is turned into the
 * empty string in both directions.
 */
#include "extensions/external_variable.h"

#include <cstdlib>

#include "engine/script/container.h"
#include "engine/script/exec_context.h"
#include "foundation/string.h"

ZVExternalVariable::~ZVExternalVariable()
{
    free(m_buffers[0]);
    free(m_buffers[1]);
}

// The count starts at one for the creator, so the handle must not be touched after the last
// Release.
void ZVExternalVariable::Release()
{
    if (--m_references == 0)
        delete this;
}

void *ZVExternalVariable::KeepBuffer(uint32_t p_slot, void *p_block)
{
    // Frees the slot's earlier block, so pointers to it die here; p_slot must be 0 or 1.
    free(m_buffers[p_slot]);
    m_buffers[p_slot] = p_block;
    return p_block;
}

ZVExternalValueVariable::~ZVExternalValueVariable()
{
    ZVValueRelease(m_value);
}

bool ZVExternalValueVariable::GetValue(ZVValueRef &r_value)
{
    r_value = ZVValueRetain(m_value != nullptr ? m_value : ZVValueRef(kZVEmptyString));
    return true;
}

bool ZVExternalValueVariable::SetValue(ZVValueRef p_value)
{
    ZVValueRef t_old = m_value;
    // Retained before the old value is released, so storing the value already held cannot destroy
    // it.
    m_value = ZVValueRetain(p_value != nullptr ? p_value : ZVValueRef(kZVEmptyString));
    ZVValueRelease(t_old);
    return true;
}

ZVExternalReferenceVariable::~ZVExternalReferenceVariable()
{
    delete m_container;
}

bool ZVExternalReferenceVariable::GetValue(ZVValueRef &r_value)
{
    r_value = nullptr;
    ZVExecContext *t_context = ZVExecGetCallingContext();
    if (t_context == nullptr || m_container == nullptr || !m_container->CopyValue(*t_context, r_value))
        return false;
    if (r_value == nullptr)
        r_value = ZVValueRetain(kZVEmptyString);
    return true;
}

bool ZVExternalReferenceVariable::SetValue(ZVValueRef p_value)
{
    ZVExecContext *t_context = ZVExecGetCallingContext();
    return t_context != nullptr && m_container != nullptr &&
           m_container->SetValue(*t_context, p_value != nullptr ? p_value : ZVValueRef(kZVEmptyString),
                                 kZVVariableModeReplace);
}
