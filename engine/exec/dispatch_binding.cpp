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

ZVContainer *ZVDispatchBinding::NewContainer()
{
    if (m_used < kInlineContainers)
        return new (m_storage[m_used++]) ZVContainer();
    return new (std::nothrow) ZVContainer();
}

void ZVDispatchBinding::DeleteContainer(ZVContainer *p_container)
{
    if (p_container == nullptr)
        return;
    auto *t_bytes = reinterpret_cast<unsigned char *>(p_container);
    if (t_bytes >= m_storage[0] && t_bytes < m_storage[0] + sizeof(m_storage))
        p_container->~ZVContainer();
    else
        delete p_container;
}

ZVDispatchBinding::ZVDispatchBinding(ZVParameter *p_parameters)
    : m_parameters(p_parameters), m_count(0), m_saved(m_inline), m_used(0)
{
    // Few parameters (the common call) are remembered in one walk.
    ZVParameter *t_parameter = p_parameters;
    for (; t_parameter != nullptr && m_count < kInline; t_parameter = t_parameter->GetNext())
        m_inline[m_count++] = t_parameter->GetContainer();
    if (t_parameter == nullptr)
        return;
    for (; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        m_count++;
    m_saved = new (std::nothrow) ZVContainer *[m_count];
    // Without the room to remember them the outer containers are lost, never deleted twice.
    if (m_saved == nullptr)
    {
        m_saved = m_inline;
        m_count = 0;
        return;
    }
    uint32_t i = 0;
    for (t_parameter = p_parameters; t_parameter != nullptr && i < m_count; t_parameter = t_parameter->GetNext(), i++)
        m_saved[i] = t_parameter->GetContainer();
}

ZVDispatchBinding::~ZVDispatchBinding()
{
    uint32_t i = 0;
    for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext(), i++)
    {
        ZVContainer *t_container = t_parameter->GetContainer();
        t_parameter->ClearValue();
        DeleteContainer(t_container);
        if (i < m_count)
            t_parameter->SetContainer(m_saved[i]);
    }
    if (m_saved != m_inline)
        delete[] m_saved;
}

bool ZVDispatchBinding::Bind(ZVExecContext &x_context, uint32_t p_error)
{
    for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        if (!BindParameter(
                x_context, t_parameter, p_error, [this]() { return NewContainer(); },
                [this](ZVContainer *p_container) { DeleteContainer(p_container); }))
            return false;
    return true;
}
