// The variable-reference node: names a variable in a script, with optional subscripts (x[k1][k2]). It
// evaluates to the element's value or resolves to a container.
//
// Globals, msg, each and script locals are held directly; handler locals and parameters by their number in
// the handler, because each invocation of a handler has its own variables.
#pragma once

#include <cstdint>

#include "engine/script/expression.h"
#include "engine/script/script_handler.h"
#include "engine/script/variable.h"

class ZVScriptHandler;

// Parse errors of subscripts.
enum : uint16_t
{
    kZVParseErrorSubscript = 442,
    kZVParseErrorNoRightBracket = 443,
};
// Execution error of a subscript that gives no key.
constexpr uint32_t kZVExecErrorSubscript = 620;

class ZVVarRef : public ZVExpression
{
  public:
    // A reference to the variable itself.
    explicit ZVVarRef(ZVVariable *p_variable);
    // A handler's local (or, with p_is_parameter, its parameter) by number.
    ZVVarRef(ZVScriptHandler *p_owner, uint16_t p_index, bool p_is_parameter);
    // A script local of a handler list by number (resolved per object in behavior scripts).
    static ZVVarRef *CreateScriptLocal(ZVVariable *p_variable, uint16_t p_index);
    ~ZVVarRef() override;

    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    // A whole variable holding a plain number or a number value, or an element holding a number value under
    // one subscript whose index or name is at hand.
    bool EvalReadyReal(ZVExecContext &x_context, double &r_real) override;
    ZVValueRef PeekText(ZVExecContext &x_context) override;
    bool EvalContainer(ZVExecContext &x_context, ZVContainer &r_container) override;
    ZVVarRef *GetRootVarRef() override { return this; }
    bool Describe(ZVStringRef x_text) const override;

    // While the next token is "[": an expression (commas allowed) and "]".
    ZVParseStatus ParseSubscripts(ZVScriptPoint &x_point);

    bool SetExecValue(ZVExecContext &x_context, const ZVExecValue &p_value, ZVVariableModifyMode p_mode);
    bool ReplaceRange(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_start, uint32_t p_end);
    bool DeleteRange(ZVExecContext &x_context, uint32_t p_start, uint32_t p_end);
    bool Remove(ZVExecContext &x_context);

    // Direct access without subscripts.
    ZVVariable *GetVariable(ZVExecContext &x_context);
    // The variable when the reference names all of it (no subscripts, and a parameter bound to a whole
    // variable), else null: reads and stores of it need no container. A handler's local or a variable held
    // directly is answered inline.
    ZVVariable *GetWholeVariable(ZVExecContext &x_context)
    {
        if (m_subscript_count != 0)
            return nullptr;
        if (!m_is_parameter && !m_is_script_local)
            return m_owner != nullptr ? m_owner->GetLocalVariable(m_index) : m_variable;
        return GetWholeSpecialVariable(x_context);
    }
    bool SetNativeChars(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count);
    // Appends native text to a whole variable whose text is its own, changeable native string (r_done);
    // anything else is left to the caller (r_done false, nothing changed). False when the text could not
    // grow.
    bool AppendNativeChars(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count, bool &r_done);
    void ClearVariable(ZVExecContext &x_context);
    void ClearLiteralName(ZVExecContext &x_context);
    // The running handler's container of this parameter and its keys (null and none otherwise).
    ZVContainer *GetParameterContainer(ZVExecContext &x_context);
    void GetParameterPath(ZVExecContext &x_context, const ZVNameRef *&r_keys, uint32_t &r_count);

    ZVScriptHandler *GetOwner() const { return m_owner; }
    uint16_t GetIndex() const { return m_index; }
    bool IsParameter() const { return m_is_parameter; }
    bool IsScriptLocal() const { return m_is_script_local; }
    uint8_t GetSubscriptCount() const { return m_subscript_count; }
    // The variable held directly (null for handler locals and parameters).
    ZVVariable *GetDirectVariable() const { return m_variable; }
    ZVExpression *GetSubscript(uint32_t p_index) const;

  private:
    // GetWholeVariable of a parameter or a script local.
    ZVVariable *GetWholeSpecialVariable(ZVExecContext &x_context);
    bool EvalReadyElementReal(ZVExecContext &x_context, double &r_real);
    bool AddSubscript(ZVExpression *p_subscript);
    // Turns one subscript value into keys, expanding sequences.
    bool AddKeysForValue(ZVExecContext &x_context, ZVValueRef p_value, ZVContainer &x_container, uint32_t p_depth);
    bool AddKeyForValue(ZVExecContext &x_context, ZVVariable *p_variable, ZVValueRef p_value, ZVContainer &x_container,
                        bool &r_slot_fetched);

    ZVVariable *m_variable;
    ZVScriptHandler *m_owner;
    // One subscript is held directly, several in an owned array.
    union
    {
        ZVExpression *m_subscript;
        ZVExpression **m_subscripts;
    };
    uint16_t m_index;
    uint8_t m_subscript_count;
    bool m_is_parameter;
    bool m_is_script_local;
};
