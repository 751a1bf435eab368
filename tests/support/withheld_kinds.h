// Withholds control kinds for the length of a scope, so that the stack-file readers keep their records as
// bytes as they do for a kind this build has no class for.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"

class ScopedWithheldKinds
{
  public:
    explicit ScopedWithheldKinds(uint32_t p_mask) : m_saved(ZVControlGetWithheldKinds())
    {
        ZVControlSetWithheldKinds(p_mask);
    }
    ~ScopedWithheldKinds() { ZVControlSetWithheldKinds(m_saved); }
    ScopedWithheldKinds(const ScopedWithheldKinds &) = delete;
    ScopedWithheldKinds &operator=(const ScopedWithheldKinds &) = delete;

  private:
    uint32_t m_saved;
};
