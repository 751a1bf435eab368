// An external: a native library that adds commands and functions to the script language through one of
// two interfaces (the classic "getXtable" one and the described one). Each library is loaded once per engine
// run and stays in the engine-wide list until shut-down; a use count says how many handler lists hold it,
// and Initialize and Finalize bracket the times it is above 0.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "foundation/value.h"

class ZVObject;
class ZVParameter;

enum ZVExternalHandlerType : uint32_t
{
    kZVExternalHandlerTypeCommand = 1,
    kZVExternalHandlerTypeFunction = 2,
};

class ZVExternal
{
  public:
    // Called for each handler until it answers false.
    typedef bool (*ListCallback)(void *p_context, ZVExternalHandlerType p_type, const char *p_name,
                                 uint32_t p_index);

    ZVExternal() = default;
    virtual ~ZVExternal();
    ZVExternal(const ZVExternal &) = delete;
    ZVExternal &operator=(const ZVExternal &) = delete;

    virtual const char *GetName() const = 0;
    virtual ZVExternalHandlerType GetHandlerType(uint32_t p_index) const = 0;
    // False when the callback stopped the listing.
    virtual bool ListHandlers(ListCallback p_callback, void *p_context) const = 0;
    // 1 normal, 0 error, 8 pass, 10 not handled.
    virtual ZVExecStatus Handle(ZVObject *p_object, ZVExternalHandlerType p_type, uint32_t p_index,
                                ZVParameter *p_parameters) = 0;
    // The load-time handshake; false ends the load.
    virtual bool Prepare() = 0;
    virtual bool Initialize() = 0;
    virtual void Finalize() = 0;

    ZVCustomValueRef GetLibrary() const { return m_library; }
    ZVExternal *GetNext() const { return m_next; }

    // Loads the external of a library file (one more use), or answers null with the reason in r_reason
    // (retained; may stay null when memory ran out).
    static ZVExternal *Load(ZVStringRef p_path, ZVStringRef &r_reason);
    // One use less; at none, Finalize (the library stays loaded).
    static void Release(ZVExternal *p_external);
    // Destroys every external, newest first (engine shut-down).
    static void ShutDown();

  protected:
    void *LookupSymbol(const char *p_name) const;

  private:
    ZVExternal *m_next = nullptr;
    int32_t m_use_count = 0;
    ZVCustomValueRef m_library = nullptr;
    // The external's own word of the engine-wide list: whether its Prepare failed.
    bool m_prepare_failed = false;
};
