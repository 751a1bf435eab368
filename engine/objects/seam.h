// A seam: the table of operations through which one part of the engine reaches a service that another part
// provides, and that a program may not have (drawing, fonts, sockets, clipboards, the windowed screen, the
// module runtime, ...). The caller sees the table's type and a default table that answers as the missing
// service does; the owner installs its own table once at start-up, before anything runs a script. Nothing
// here is decided by the linker: which body runs is the table that was installed last.
//
// A seam is a constant-initialised global, so it holds its default before any constructor has run, and a
// call through it is one load and an indirect call.
#pragma once

#include <cstddef>

class ZVSeamBase
{
  public:
    constexpr ZVSeamBase(const char *p_name, const void *p_defaults)
        : m_name(p_name), m_defaults(p_defaults), m_current(p_defaults)
    {
    }
    ZVSeamBase(const ZVSeamBase &) = delete;
    ZVSeamBase &operator=(const ZVSeamBase &) = delete;

    const char *GetName() const { return m_name; }
    bool IsDefault() const { return m_current == m_defaults; }

  protected:
    const char *m_name;
    const void *m_defaults;
    const void *m_current;
};

template <typename Ops> class ZVSeam : public ZVSeamBase
{
  public:
    constexpr ZVSeam(const char *p_name, const Ops &p_defaults) : ZVSeamBase(p_name, &p_defaults) {}

    const Ops &Get() const { return *static_cast<const Ops *>(m_current); }
    const Ops *operator->() const { return static_cast<const Ops *>(m_current); }
    const Ops &GetDefaults() const { return *static_cast<const Ops *>(m_defaults); }

    // The table must outlive every call through the seam: owners install constant tables.
    void Install(const Ops &p_ops) { m_current = &p_ops; }
    void Restore() { m_current = m_defaults; }
};

// Installs a table for the length of a scope and puts back the one before: tests put recording or fake
// services in through the same seam that the owner uses.
template <typename Ops> class ZVSeamScope
{
  public:
    ZVSeamScope(ZVSeam<Ops> &x_seam, const Ops &p_ops) : m_seam(x_seam), m_saved(&x_seam.Get())
    {
        x_seam.Install(p_ops);
    }
    ~ZVSeamScope() { m_seam.Install(*m_saved); }
    ZVSeamScope(const ZVSeamScope &) = delete;
    ZVSeamScope &operator=(const ZVSeamScope &) = delete;

  private:
    ZVSeam<Ops> &m_seam;
    const Ops *m_saved;
};
