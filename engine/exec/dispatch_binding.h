// Binding the actual parameters of one handler call. A call node's parameters are shared by every running
// instance of its handler, and a recursive call binds them again while the outer call's handler still runs:
// the binding keeps what each parameter held before and puts it back afterwards, so the outer call releases
// exactly the containers it made.
#pragma once

#include <cstdint>

#include "engine/script/container.h"

class ZVExecContext;
class ZVParameter;
class ZVContainer;

// One parameter: a container designator by reference (a new container, deleted by the caller), anything else
// evaluated to its value with p_error as the code of a failure.
bool ZVDispatchBindParameter(ZVExecContext &x_context, ZVParameter *p_parameter, uint32_t p_error);

class ZVDispatchBinding
{
  public:
    explicit ZVDispatchBinding(ZVParameter *p_parameters) : m_parameters(p_parameters), m_saved(m_inline) {}
    // Deletes the containers made by Bind and gives each parameter it reached back what it held before.
    ~ZVDispatchBinding();
    ZVDispatchBinding(const ZVDispatchBinding &) = delete;
    ZVDispatchBinding &operator=(const ZVDispatchBinding &) = delete;

    // Once, right after construction.
    bool Bind(ZVExecContext &x_context, uint32_t p_error);

  private:
    static constexpr uint32_t kInline = 8;
    // Containers of by-reference parameters live here while few are needed; beyond that on the heap.
    static constexpr uint32_t kInlineContainers = 4;
    // Inline: a by-reference actual of a call with few of them lives in the binding itself.
    ZVContainer *NewContainer()
    {
        if (m_used < kInlineContainers) [[likely]]
            return new (m_storage[m_used++]) ZVContainer();
        return NewHeapContainer();
    }
    static ZVContainer *NewHeapContainer();
    void DeleteContainer(ZVContainer *p_container)
    {
        if (p_container == nullptr)
            return;
        auto *t_bytes = reinterpret_cast<unsigned char *>(p_container);
        if (t_bytes >= m_storage[0] && t_bytes < m_storage[0] + sizeof(m_storage))
            p_container->~ZVContainer();
        else
            DeleteHeapContainer(p_container);
    }
    static void DeleteHeapContainer(ZVContainer *p_container);
    // Moves the remembered containers to the heap when a call has more than kInline parameters; false when
    // memory runs out.
    bool SaveBeyondInline();

    ZVParameter *m_parameters;
    // The parameters Bind has reached (each first remembered, then bound).
    uint32_t m_bound = 0;
    ZVContainer *m_inline[kInline];
    // What each reached parameter held before; null when there was no room to remember past kInline.
    ZVContainer **m_saved;
    alignas(void *) unsigned char m_storage[kInlineContainers][sizeof(void *) * 16];
    uint32_t m_used = 0;
};
