#include "engine/script/error_list.h"
#include "engine/exec/dispatch_binding.h"

#include <new>

#include "engine/script/container.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/parameter.h"

namespace
{
// The shared body: p_new and p_delete make and free the container of a by-reference parameter.
template <typename New, typename Delete>
bool BindParameter(ZVExecContext &x_context, ZVParameter *p_parameter, uint32_t p_error, New p_new, Delete p_delete)
{
    ZVExpression *t_expression = p_parameter->GetExpression();
    p_parameter->SetContainer(nullptr);
    if (t_expression != nullptr && t_expression->GetRootVarRef() != nullptr)
    {
        ZVContainer *t_container = p_new();
        if (t_container == nullptr)
        {
            x_context.Throw(kZVExecErrorOutOfMemory);
            return false;
        }
        if (t_expression->EvalContainer(x_context, *t_container) && !x_context.HasError())
        {
            p_parameter->SetContainer(t_container);
            return true;
        }
        // A designator that resolves to no container (a chunk of a variable) goes by value.
        p_delete(t_container);
        x_context.SetStatus(kZVExecStatusNormal);
    }
    ZVExecValue t_value = ZVExecValueMakeNone();
    if (!x_context.EvalParameterWithRetry(p_parameter, p_parameter->GetLine(), p_parameter->GetColumn(), p_error,
                                          t_value))
        return false;
    p_parameter->SetExecValue(t_value);
    ZVExecValueRelease(t_value);
    return true;
}
} // namespace

bool ZVDispatchBindParameter(ZVExecContext &x_context, ZVParameter *p_parameter, uint32_t p_error)
{
    return BindParameter(
        x_context, p_parameter, p_error, []() { return new (std::nothrow) ZVContainer(); },
        [](ZVContainer *p_container) { delete p_container; });
}

static_assert(sizeof(ZVContainer) <= sizeof(void *) * 16, "a container fits its inline slot");

ZVContainer *ZVDispatchBinding::NewHeapContainer()
{
    return new (std::nothrow) ZVContainer();
}

void ZVDispatchBinding::DeleteHeapContainer(ZVContainer *p_container)
{
    delete p_container;
}

bool ZVDispatchBinding::SaveBeyondInline()
{
    // Past the inline slots every parameter's former container is remembered on the heap, all at once.
    uint32_t t_total = 0;
    for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        t_total++;
    ZVContainer **t_saved = new (std::nothrow) ZVContainer *[t_total];
    if (t_saved == nullptr)
        return false;
    uint32_t i = 0;
    for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext(), i++)
        t_saved[i] = i < kInline ? m_inline[i] : t_parameter->GetContainer();
    m_saved = t_saved;
    return true;
}

ZVDispatchBinding::~ZVDispatchBinding()
{
    // Only the parameters Bind reached hold what this binding made; the others still hold what they held.
    uint32_t i = 0;
    for (ZVParameter *t_parameter = m_parameters; i < m_bound; t_parameter = t_parameter->GetNext(), i++)
    {
        ZVContainer *t_container = t_parameter->GetContainer();
        t_parameter->ClearValue();
        DeleteContainer(t_container);
        if (m_saved != nullptr)
            t_parameter->SetContainer(m_saved[i]);
    }
    if (m_saved != m_inline)
        delete[] m_saved;
}

bool ZVDispatchBinding::Bind(ZVExecContext &x_context, uint32_t p_error)
{
    for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        if (m_bound < kInline)
            m_inline[m_bound] = t_parameter->GetContainer();
        else if (m_bound == kInline && m_saved == m_inline && !SaveBeyondInline())
            // Without the room to remember them the outer containers are lost, never deleted twice.
            m_saved = nullptr;
        m_bound++;
        if (!BindParameter(
                x_context, t_parameter, p_error, [this]() { return NewContainer(); },
                [this](ZVContainer *p_container) { DeleteContainer(p_container); }))
            return false;
    }
    return true;
}
