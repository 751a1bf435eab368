#include "extensions/external_handler_list.h"

#include <cctype>
#include <cstdio>

std::string ZVExternalHandlerKey(const std::string &p_name)
{
    std::string t_key = p_name;
    for (char &t_char : t_key)
        t_char = char(tolower((unsigned char)t_char));
    return t_key;
}

ZVExternalHandlerList::~ZVExternalHandlerList()
{
    for (ZVExternal *t_external : m_externals)
        ZVExternal::Release(t_external);
}

size_t ZVExternalHandlerList::Find(const std::string &p_key, bool &r_found) const
{
    size_t t_low = 0, t_high = m_handlers.size();
    while (t_low < t_high)
    {
        size_t t_middle = (t_low + t_high) / 2;
        int t_order = m_handlers[t_middle].key.compare(p_key);
        if (t_order == 0)
        {
            r_found = true;
            return t_middle;
        }
        if (t_order < 0)
            t_low = t_middle + 1;
        else
            t_high = t_middle;
    }
    r_found = false;
    return t_low;
}

bool ZVExternalHandlerList::AddLibrary(ZVStringRef p_path, ZVStringRef &r_reason)
{
    ZVExternal *t_external = ZVExternal::Load(p_path, r_reason);
    if (t_external == nullptr)
        return false;
    // The handler table's indexes are 16 bits wide.
    if (m_externals.size() >= 0xffff)
    {
        ZVExternal::Release(t_external);
        return false;
    }
    struct Adding
    {
        ZVExternalHandlerList *list;
        ZVExternal *external;
        uint16_t index;
    } t_adding = {this, t_external, uint16_t(m_externals.size())};
    t_external->ListHandlers(
        [](void *p_context, ZVExternalHandlerType, const char *p_name, uint32_t p_index) {
            Adding *t_context = static_cast<Adding *>(p_context);
            std::string t_key = ZVExternalHandlerKey(p_name);
            bool t_found = false;
            size_t t_at = t_context->list->Find(t_key, t_found);
            if (t_found)
            {
                // The external added first keeps the name.
                const Entry &t_kept = t_context->list->m_handlers[t_at];
                fprintf(stderr, "external \"%s\": handler \"%s\" is already offered by \"%s\", which keeps it\n",
                        t_context->external->GetName(), p_name,
                        t_context->list->m_externals[t_kept.external]->GetName());
            }
            else if (p_index <= 0xffff)
                t_context->list->m_handlers.insert(t_context->list->m_handlers.begin() + long(t_at),
                                                   Entry{t_key, p_name, t_context->index, uint16_t(p_index)});
            return true;
        },
        &t_adding);
    m_externals.push_back(t_external);
    return true;
}

std::string ZVExternalHandlerList::ListExternals() const
{
    std::string t_lines;
    for (ZVExternal *t_external : m_externals)
        t_lines += (t_lines.empty() ? "" : "\n") + std::string(t_external->GetName());
    return t_lines;
}

std::string ZVExternalHandlerList::ListHandlers(ZVExternalHandlerType p_type) const
{
    std::string t_lines;
    for (const Entry &t_entry : m_handlers)
        if (m_externals[t_entry.external]->GetHandlerType(t_entry.handler) == p_type)
            t_lines += (t_lines.empty() ? "" : "\n") + t_entry.name;
    return t_lines;
}

bool ZVExternalHandlerList::HasHandler(const std::string &p_name, ZVExternalHandlerType p_type) const
{
    bool t_found = false;
    size_t t_at = Find(ZVExternalHandlerKey(p_name), t_found);
    return t_found && m_externals[m_handlers[t_at].external]->GetHandlerType(m_handlers[t_at].handler) == p_type;
}

ZVExecStatus ZVExternalHandlerList::Handle(ZVObject *p_object, ZVExternalHandlerType p_type, const std::string &p_name,
                                           ZVParameter *p_parameters)
{
    bool t_found = false;
    size_t t_at = Find(ZVExternalHandlerKey(p_name), t_found);
    if (!t_found)
        return kZVExecStatusNotHandled;
    const Entry &t_entry = m_handlers[t_at];
    return m_externals[t_entry.external]->Handle(p_object, p_type, t_entry.handler, p_parameters);
}
