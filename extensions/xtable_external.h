// The classic externals interface: a library that exports "getXtable" receives the engine's table of 59
// callbacks and answers its name, its handler table and its free function. Handlers take their arguments as
// text and answer a result text, a pass flag and an error flag.
#pragma once

#include "extensions/external.h"
#include "extensions/external_interface.h"

class ZVXtableExternal : public ZVExternal
{
  public:
    ZVXtableExternal() = default;
    ~ZVXtableExternal() override = default;

    const char *GetName() const override { return m_name != nullptr ? m_name : ""; }
    ZVExternalHandlerType GetHandlerType(uint32_t p_index) const override;
    bool ListHandlers(ListCallback p_callback, void *p_context) const override;
    ZVExecStatus Handle(ZVObject *p_object, ZVExternalHandlerType p_type, uint32_t p_index,
                        ZVParameter *p_parameters) override;
    bool Prepare() override;
    bool Initialize() override { return true; }
    void Finalize() override;

    // The engine's callback table, as handed to every library.
    static ZVXCallback *GetCallbacks();

  private:
    const char *m_name = nullptr;
    ZVXTableEntry *m_table = nullptr;
    ZVXFreeFunction m_free = nullptr;
    ZVXShutdownFunction m_shutdown = nullptr;
};
