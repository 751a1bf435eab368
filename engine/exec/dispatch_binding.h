// Binding the actual parameters of one handler call. A call node's parameters are shared by every running
// instance of its handler, and a recursive call binds them again while the outer call's handler still runs:
// the binding keeps what each parameter held before and puts it back afterwards, so the outer call releases
// exactly the containers it made.
#pragma once

#include <cstdint>

class ZVExecContext;
class ZVParameter;
class ZVContainer;

// One parameter: a container designator by reference (a new container, deleted by the caller), anything else
// evaluated to its value with p_error as the code of a failure.
bool ZVDispatchBindParameter(ZVExecContext &x_context, ZVParameter *p_parameter, uint32_t p_error);

class ZVDispatchBinding
{
  public:
    explicit ZVDispatchBinding(ZVParameter *p_parameters);
    // Deletes the containers made by Bind and gives each parameter back what it held before.
    ~ZVDispatchBinding();
    ZVDispatchBinding(const ZVDispatchBinding &) = delete;
    ZVDispatchBinding &operator=(const ZVDispatchBinding &) = delete;

    bool Bind(ZVExecContext &x_context, uint32_t p_error);

  private:
    static constexpr uint32_t kInline = 8;
    // Containers of by-reference parameters live here while few are needed; beyond that on the heap.
    static constexpr uint32_t kInlineContainers = 4;
    ZVContainer *NewContainer();
    void DeleteContainer(ZVContainer *p_container);

    ZVParameter *m_parameters;
    uint32_t m_count;
    ZVContainer *m_inline[kInline];
    ZVContainer **m_saved;
    alignas(void *) unsigned char m_storage[kInlineContainers][sizeof(void *) * 16];
    uint32_t m_used;
};
