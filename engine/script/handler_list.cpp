#include "engine/script/handler_list.h"

#include <algorithm>
#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/script/declaration.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/factories.h"
#include "engine/script/literal.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/statement.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// The id of "private" among the handler keywords.
constexpr uint32_t kZVHandlerKeywordPrivate = 7;

ZVScriptHandlerList::ZVScriptHandlerList()
    : m_kinds{}, m_owner(nullptr), m_locals(nullptr), m_locals_tail(nullptr), m_globals(nullptr),
      m_constants(nullptr), m_global_count(0), m_constant_count(0), m_local_count(0), m_initial_values(nullptr),
      m_initial_capacity(0), m_set_aside(nullptr), m_remap(nullptr), m_remap_count(0)
{
}

ZVScriptHandlerList::~ZVScriptHandlerList()
{
    Clear();
    DeleteLocals(m_set_aside);
    ZVMemoryDeleteArray(m_remap);
}

void ZVScriptHandlerList::DeleteLocals(LocalNode *p_head)
{
    while (p_head != nullptr)
    {
        LocalNode *t_next = p_head->next;
        delete p_head->variable;
        delete p_head;
        p_head = t_next;
    }
}

void ZVScriptHandlerList::Clear()
{
    for (Kind &t_kind : m_kinds)
    {
        for (uint32_t i = 0; i < t_kind.count; i++)
            delete t_kind.handlers[i];
        ZVMemoryDeleteArray(t_kind.handlers);
        t_kind.handlers = nullptr;
        t_kind.count = 0;
    }
    DeleteLocals(m_locals);
    m_locals = m_locals_tail = nullptr;
    for (uint32_t i = 0; i < m_local_count; i++)
        ZVValueRelease(m_initial_values[i]);
    ZVMemoryDeleteArray(m_initial_values);
    m_initial_values = nullptr;
    m_initial_capacity = 0;
    m_local_count = 0;
    ZVMemoryDeleteArray(m_globals);
    m_globals = nullptr;
    m_global_count = 0;
    for (uint32_t i = 0; i < m_constant_count; i++)
    {
        ZVValueRelease(m_constants[i].name);
        ZVValueRelease(m_constants[i].value);
    }
    ZVMemoryDeleteArray(m_constants);
    m_constants = nullptr;
    m_constant_count = 0;
}

bool ZVScriptHandlerList::AppendHandler(ZVScriptHandler *p_handler)
{
    Kind &t_kind = m_kinds[p_handler->GetKind() - 1];
    uint32_t t_count = t_kind.count;
    if (!ZVMemoryResizeArray(t_count + 1, t_kind.handlers, t_count))
        return false;
    t_kind.handlers[t_kind.count++] = p_handler;
    return true;
}

// The caseless search key of a name: names that differ only in case share it.
static bool HandlerBefore(ZVScriptHandler *p_left, ZVScriptHandler *p_right)
{
    return ZVNameGetCaselessSearchKey(p_left->GetName()) < ZVNameGetCaselessSearchKey(p_right->GetName());
}

void ZVScriptHandlerList::SortHandlers()
{
    for (Kind &t_kind : m_kinds)
        std::sort(t_kind.handlers, t_kind.handlers + t_kind.count, HandlerBefore);
}

bool ZVScriptHandlerList::ParseString(ZVObject *p_object, ZVStringRef p_script)
{
    ZVScriptParserEnsureScope();
    if (!g_parse_errors.IsEmpty())
        g_parse_errors.Clear();
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(p_object, this, p_script);
    extern bool ZVScriptHandlerListParsePoint(ZVScriptHandlerList * x_list, ZVObject * p_object,
                                              ZVScriptPoint & x_point);
    return ZVScriptHandlerListParsePoint(this, p_object, t_point);
}

bool ZVScriptHandlerList::Parse(ZVObject *p_object, ZVDataRef p_script)
{
    ZVScriptParserEnsureScope();
    if (!g_parse_errors.IsEmpty())
        g_parse_errors.Clear();
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromData(p_object, this, p_script);
    extern bool ZVScriptHandlerListParsePoint(ZVScriptHandlerList * x_list, ZVObject * p_object,
                                              ZVScriptPoint & x_point);
    return ZVScriptHandlerListParsePoint(this, p_object, t_point);
}

// The body of both Parse forms, once the point exists.
bool ZVScriptHandlerListParsePoint(ZVScriptHandlerList *x_list, ZVObject *p_object, ZVScriptPoint &x_point)
{
    return x_list->ParsePoint(p_object, x_point);
}
