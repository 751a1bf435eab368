// One parsed handler of an object's script: its name, declared parameters, locals, handler-level globals
// and constants, and its statement list. A handler can run recursively: each invocation has its own
// parameter containers and local variables, and the previous invocation's are saved around it.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/script/token.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVScriptPoint;
class ZVScriptHandlerList;
class ZVStatement;
class ZVExpression;
class ZVVariable;
class ZVVarRef;
class ZVContainer;
class ZVParameter;

enum ZVScriptHandlerKind : uint32_t
{
    kZVScriptHandlerKindNone = 0,
    kZVScriptHandlerKindMessage = 1,
    kZVScriptHandlerKindFunction = 2,
    kZVScriptHandlerKindGetProp = 3,
    kZVScriptHandlerKindSetProp = 4,
    kZVScriptHandlerKindBefore = 5,
    kZVScriptHandlerKindAfter = 6,
};
constexpr uint32_t kZVScriptHandlerKindCount = 6;

// Parse errors of handlers.
enum : uint16_t
{
    kZVParseErrorBadStatement = 166,
    kZVParseErrorWrongEnd = 167,
    kZVParseErrorNoEnd = 168,
    kZVParseErrorBadHandlerName = 169,
    kZVParseErrorBadParameter = 170,
    kZVParseErrorNoBody = 171,
    kZVParseErrorNotCommand = 173,
    kZVParseErrorEndNoName = 174,
    kZVParseErrorNoHandlerName = 175,
    kZVParseErrorBlockKeyword = 176,
    kZVParseErrorDuplicateParameter = 493,
};
// Execution errors of handlers.
constexpr uint32_t kZVExecErrorStatement = 241;
constexpr uint32_t kZVExecErrorBinding = 242;

// A form of a handler's body made by the layer that runs calls (which owns what it holds); the handler keeps
// it, made on the body's first call, and deletes it with itself.
class ZVHandlerCompiledForm
{
  public:
    virtual ~ZVHandlerCompiledForm() = default;
};

class ZVScriptHandler
{
  public:
    ZVScriptHandler(ZVScriptHandlerKind p_kind, bool p_private);
    // Deletes the statements and releases every name, value and constant.
    ~ZVScriptHandler();
    ZVScriptHandler(const ZVScriptHandler &) = delete;
    ZVScriptHandler &operator=(const ZVScriptHandler &) = delete;

    // The handler keyword has been read.
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_is_property);
    // Runs one invocation with the actual parameters; answers the final status.
    ZVExecStatus Execute(ZVExecContext &x_context, ZVParameter *p_parameters);

    // ---- Names.
    // Locals, parameters, handler globals, "$" names, then the handler list's script variables.
    ZVParseStatus FindVariable(ZVNameRef p_name, ZVVarRef *&r_node);
    // p_initial: the value, or null for none (the local then holds its own name).
    ZVParseStatus AddLocal(ZVNameRef p_name, ZVValueRef p_initial, ZVVarRef *&r_node);
    bool AddGlobal(ZVNameRef p_name);
    bool AddConstant(ZVNameRef p_name, ZVValueRef p_value);
    // The handler's constants, then the list's: 1 with a new literal, or 4.
    ZVParseStatus FindConstant(ZVNameRef p_name, ZVExpression *&r_node);
    // The current token is a parameter name; "@" marks it by reference.
    ZVParseStatus ParseParameterName(ZVScriptPoint &x_point);

    // ---- The running invocation.
    // 0: the handler's name; beyond the live containers: the empty string. Retained.
    bool GetParameterValue(ZVExecContext &x_context, uint32_t p_index, ZVValueRef &r_value);
    uint32_t GetParameterCount() const { return m_passed_count; }
    // A local of the running invocation is made the first time it is reached ("it" mostly never is), with
    // the value it would have had from the start: its declared initial value or its own name.
    ZVVariable *GetLocalVariable(uint32_t p_index)
    {
        if (p_index >= m_live_local_count || m_live_locals == nullptr)
            return nullptr;
        ZVVariable *t_variable = m_live_locals[p_index];
        return t_variable != nullptr ? t_variable : MakeLiveLocalOnDemand(p_index);
    }
    ZVContainer *GetParameterContainer(uint32_t p_index) const
    {
        return p_index < m_live_parameter_count && m_live_parameters != nullptr ? m_live_parameters[p_index]
                                                                               : nullptr;
    }
    ZVVarRef *GetItVarRef() const { return m_it; }

    // ---- Name lists (comma-separated).
    bool GetVariableNames(bool p_include_globals, ZVStringRef &r_list);
    bool GetParameterNames(ZVStringRef &r_list);
    bool GetLocalNames(ZVStringRef &r_list);
    bool GetGlobalNames(ZVStringRef &r_list);

    // ---- Facts.
    ZVNameRef GetName() const { return m_name; }
    ZVScriptHandlerKind GetKind() const { return m_kind; }
    bool IsPrivate() const { return m_private; }
    bool IsPropertyHandler() const { return m_is_property; }
    bool HasKeyParameter() const { return m_has_key; }
    uint32_t GetFirstLine() const { return m_first_line; }
    uint32_t GetLastLine() const { return m_last_line; }
    int16_t GetDepth() const { return m_depth; }
    ZVScriptHandlerList *GetHandlerList() const { return m_list; }
    ZVStatement *GetStatements() const { return m_statements; }
    // The compiled form of the body, once it was tried (null when the body has none).
    bool HasTriedCompiledForm() const { return m_compiled_tried; }
    ZVHandlerCompiledForm *GetCompiledForm() const { return m_compiled; }
    // Takes p_form (null: the body has none); tried once per handler.
    void SetCompiledForm(ZVHandlerCompiledForm *p_form)
    {
        delete m_compiled;
        m_compiled = p_form;
        m_compiled_tried = true;
    }
    uint16_t GetDeclaredParameterCount() const { return m_parameter_count; }
    uint16_t GetDeclaredLocalCount() const { return m_local_count; }
    bool IsParameterByReference(uint32_t p_index) const;
    // The handler's own constants, in declaration order.
    uint32_t GetConstantCount() const { return m_constant_count; }
    ZVNameRef GetConstantName(uint32_t p_index) const { return m_constants[p_index].name; }
    ZVValueRef GetConstantValue(uint32_t p_index) const { return m_constants[p_index].value; }
    // Declared names by number; null beyond the declared ones.
    ZVNameRef GetParameterName(uint32_t p_index) const;
    ZVNameRef GetLocalName(uint32_t p_index) const;

    struct Local
    {
        ZVNameRef name;
        ZVValueRef initial; // null: none
    };
    struct Parameter
    {
        ZVNameRef name;
        bool by_reference;
    };
    struct Constant
    {
        ZVNameRef name;
        ZVValueRef value;
    };

  private:
    bool MakeLiveLocal(uint32_t p_index, ZVVariable *&r_variable);
    // Null when memory runs out; the slot then stays empty, to be tried again at the next reach.
    ZVVariable *MakeLiveLocalOnDemand(uint32_t p_index);
    void RunTrace(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column);

    ZVScriptHandlerList *m_list;
    ZVStatement *m_statements;
    ZVVariable **m_live_locals;
    ZVVariable **m_globals;
    ZVContainer **m_live_parameters;
    Local *m_locals;
    Parameter *m_parameters;
    Constant *m_constants;
    uint16_t m_global_count;
    uint16_t m_passed_count;
    uint16_t m_live_parameter_count;
    uint16_t m_local_count;
    uint16_t m_parameter_count;
    uint16_t m_constant_count;
    // The live locals of the running invocation exist for the first m_live_local_count declared locals.
    uint16_t m_live_local_count;
    // The live locals' array lives in the running invocation's frame (a local declared while it runs moves
    // it to the heap).
    bool m_live_locals_in_frame = false;
    int16_t m_depth;
    uint32_t m_first_line;
    uint32_t m_last_line;
    ZVNameRef m_name;
    bool m_is_property;
    bool m_has_key;
    bool m_private;
    ZVScriptHandlerKind m_kind;
    ZVVarRef *m_it;
    // The containers (each with its variable, named for its parameter and emptied) of the first by-value
    // parameters of the last invocation that ended, taken again by the next: a call mostly needs the same ones.
    static constexpr uint32_t kSpareParameters = 4;
    ZVContainer *m_spare_parameters[kSpareParameters] = {};
    ZVHandlerCompiledForm *m_compiled = nullptr;
    bool m_compiled_tried = false;
};

// The letters of the handler listings, by kind (M F G S B A).
char ZVScriptHandlerKindLetter(ZVScriptHandlerKind p_kind);
