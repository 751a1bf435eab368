// The externals a stack uses and the handlers they offer, sorted by name (compared caselessly) so that a
// message the stack did not handle is looked up with one binary search. When two externals offer a name,
// the one added first answers.
#pragma once

#include <string>
#include <vector>

#include "engine/objects/exec_status.h"
#include "extensions/external.h"

class ZVExternalHandlerList
{
  public:
    ZVExternalHandlerList() = default;
    ~ZVExternalHandlerList();
    ZVExternalHandlerList(const ZVExternalHandlerList &) = delete;
    ZVExternalHandlerList &operator=(const ZVExternalHandlerList &) = delete;

    // Loads the library and adds its handlers; false with the reason when it could not be loaded or used.
    bool AddLibrary(ZVStringRef p_path, ZVStringRef &r_reason);
    bool IsEmpty() const { return m_handlers.empty(); }
    bool HasExternals() const { return !m_externals.empty(); }
    // The externals' names, or the names of the handlers of one type in name order, one a line.
    std::string ListExternals() const;
    std::string ListHandlers(ZVExternalHandlerType p_type) const;
    bool HasHandler(const std::string &p_name, ZVExternalHandlerType p_type) const;
    // 10 (not handled) for a name no external offers.
    ZVExecStatus Handle(ZVObject *p_object, ZVExternalHandlerType p_type, const std::string &p_name,
                        ZVParameter *p_parameters);

  private:
    struct Entry
    {
        std::string key;
        std::string name;
        uint16_t external;
        uint16_t handler;
    };
    // The position of the key, or where it would go.
    size_t Find(const std::string &p_key, bool &r_found) const;

    std::vector<ZVExternal *> m_externals;
    std::vector<Entry> m_handlers;
};

// The caseless key of a handler name.
std::string ZVExternalHandlerKey(const std::string &p_name);
