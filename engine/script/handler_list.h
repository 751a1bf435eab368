// The parsed script of one object: its handlers grouped by kind, and the names declared at script level
// (script locals, script-level globals and constants). Also the text listing of available handlers.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/script/script_handler.h"
#include "engine/script/token.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;
class ZVVariable;
class ZVVarRef;
class ZVExpression;
class ZVScriptPoint;

// Parse errors of scripts.
enum : uint16_t
{
    kZVParseErrorScan = 163,
    kZVParseErrorScriptEnd = 164,
    kZVParseErrorHandler = 165,
    kZVParseErrorDeclaration = 172,
};

class ZVScriptHandlerList
{
  public:
    ZVScriptHandlerList();
    ~ZVScriptHandlerList();
    ZVScriptHandlerList(const ZVScriptHandlerList &) = delete;
    ZVScriptHandlerList &operator=(const ZVScriptHandlerList &) = delete;

    // Deletes every handler, script local, initial value, the globals array and the constants.
    void Clear();

    // UTF-16 script data ending with a zero unit. False with the parse errors listed; the list keeps what
    // was parsed before the error.
    bool Parse(ZVObject *p_object, ZVDataRef p_script);
    bool ParseString(ZVObject *p_object, ZVStringRef p_script);

    // 1 (normal) when found, 11 (not found) otherwise.
    ZVExecStatus Find(ZVScriptHandlerKind p_kind, ZVNameRef p_name, ZVScriptHandler *&r_handler);
    // Binary search of one kind on the caseless search key.
    ZVScriptHandler *FindInKind(ZVScriptHandlerKind p_kind, ZVNameRef p_name);
    // Linear caseless search (while parsing, before the arrays are sorted).

    ZVParseStatus FindScriptVariable(ZVNameRef p_name, bool p_skip_literal_locals, ZVVarRef *&r_node);
    // p_initial null: none.
    ZVParseStatus AddScriptLocal(ZVNameRef p_name, ZVValueRef p_initial, ZVVarRef *&r_node, bool p_initialise);
    bool AddGlobal(ZVNameRef p_name);
    bool AddConstant(ZVNameRef p_name, ZVValueRef p_value);
    ZVParseStatus FindConstant(ZVNameRef p_name, ZVExpression *&r_node);

    bool GetScriptLocalNames(ZVStringRef &r_list);
    bool GetGlobalNames(ZVStringRef &r_list);
    uint32_t GetGlobalCount() const { return m_global_count; }
    ZVVariable *GetGlobal(uint32_t p_index) const { return p_index < m_global_count ? m_globals[p_index] : nullptr; }
    uint32_t GetScriptLocalCount() const { return m_local_count; }
    // The script local by number (0-based), or null.
    ZVVariable *GetScriptLocal(uint32_t p_index) const;
    // The initial value recorded for a script local (null: none).
    ZVValueRef GetScriptLocalInitialValue(uint32_t p_index) const;

    uint32_t GetHandlerCount(ZVScriptHandlerKind p_kind) const;
    ZVScriptHandler *GetHandler(ZVScriptHandlerKind p_kind, uint32_t p_index) const;
    ZVObject *GetOwner() const { return m_owner; }

    // Appends one line per handler of the kind to x_lines (a mutable string, lines joined by line feeds),
    // skipping private ones unless asked. While p_name_owner is set, the first line listed carries the
    // owner's long id. Answers whether the owner still has to be named.
    bool ListHandlers(ZVExecContext &x_context, bool p_include_private, ZVScriptHandlerKind p_kind,
                      uint32_t &x_count, ZVStringRef x_lines, bool p_name_owner, ZVObject *p_owner);
    // The lines of the six kinds in kind order.
    bool ListAllHandlers(ZVExecContext &x_context, bool p_include_private, bool p_include_owner,
                         ZVStringRef &r_lines, uint32_t &r_count);

    // Enumerations; a callback stops them by answering false.
    typedef bool (*ConstantCallback)(void *p_context, ZVNameRef p_name, ZVValueRef p_value);
    typedef bool (*HandlerCallback)(void *p_context, ZVScriptHandlerKind p_kind, ZVScriptHandler *p_handler);
    typedef bool (*VariableCallback)(void *p_context, ZVVariable *p_variable);
    bool EnumerateConstants(ConstantCallback p_callback, void *p_context);
    bool EnumerateHandlers(HandlerCallback p_callback, void *p_context);
    bool EnumerateScriptLocals(VariableCallback p_callback, void *p_context);
    bool EnumerateGlobals(VariableCallback p_callback, void *p_context);

  private:
    struct Constant
    {
        ZVNameRef name;
        ZVValueRef value;
    };
    struct LocalNode
    {
        ZVVariable *variable;
        LocalNode *next;
    };

    bool ParsePoint(ZVObject *p_object, ZVScriptPoint &x_point);
    bool AppendHandler(ZVScriptHandler *p_handler);
    void SortHandlers();
    void DeleteLocals(LocalNode *p_head);

    struct Kind
    {
        uint32_t count;
        ZVScriptHandler **handlers;
        // Slots allocated; grows by doubling so that appending every handler of a script stays linear.
        uint32_t capacity;
    };
    Kind m_kinds[kZVScriptHandlerKindCount];
    ZVObject *m_owner;
    // Script locals in declaration order, newest at the tail.
    LocalNode *m_locals;
    LocalNode *m_locals_tail;
    ZVVariable **m_globals;
    Constant *m_constants;
    uint16_t m_global_count;
    uint16_t m_constant_count;
    uint16_t m_local_count;
    // One entry per script local: the initial value or null.
    ZVValueRef *m_initial_values;
    uint32_t m_initial_capacity;
    // During a re-parse that preserves variables: the old script locals, and the table from old numbers to
    // new ones.
    LocalNode *m_set_aside;
    int32_t *m_remap;
    uint32_t m_remap_count;
};
