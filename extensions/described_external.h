// The described externals interface: a library that exports "ZVExternalDescribe" describes its name and
// handlers, and receives on initialisation the engine's interface table (version 7) of typed access to
// variables, objects, properties, messages, evaluation and the main thread. Handlers take their arguments as
// variables (by reference when the script passed a variable) and fill a result variable.
#pragma once

#include "extensions/external.h"
#include "extensions/external_interface.h"

class ZVDescribedExternal : public ZVExternal
{
  public:
    ZVDescribedExternal() = default;
    ~ZVDescribedExternal() override = default;

    const char *GetName() const override;
    ZVExternalHandlerType GetHandlerType(uint32_t p_index) const override;
    bool ListHandlers(ListCallback p_callback, void *p_context) const override;
    ZVExecStatus Handle(ZVObject *p_object, ZVExternalHandlerType p_type, uint32_t p_index,
                        ZVParameter *p_parameters) override;
    bool Prepare() override;
    bool Initialize() override;
    void Finalize() override;

    static const ZVExternalInterface *GetInterface();

  private:
    const ZVExternalDescription *m_description = nullptr;
};
