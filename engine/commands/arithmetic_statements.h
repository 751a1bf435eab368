// add, subtract, multiply and divide: a container's number (or array) combined with an operand and
// stored back.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVExpression;
class ZVVarRef;

// Shares one class; the operation is the operator id (10 add, 11 subtract, 6 multiply, 7 divide).
class ZVArithmeticStatement : public ZVStatement
{
  public:
    explicit ZVArithmeticStatement(uint32_t p_operation) : m_operation(p_operation) {}
    ~ZVArithmeticStatement() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    uint32_t GetOperation() const { return m_operation; }
    ZVExpression *GetOperand() const { return m_operand; }
    // The destination's chunk.
    ZVExpression *GetDestination() const { return m_destination; }

  private:
    // The destination's root variable when it names a plain variable, else null; the shape of a parsed
    // chunk never changes, so it is worked out once, on the first run.
    ZVVarRef *PlainVariable();
    // Every form but a ready number combined with a whole variable holding a plain number; p_ready says
    // that the operand's number is already known (p_real), else the operand is evaluated here.
    void ExecGeneral(ZVExecContext &x_context, bool p_ready, double p_real);

    uint32_t m_operation;
    ZVExpression *m_operand = nullptr;
    ZVExpression *m_destination = nullptr;
    ZVVarRef *m_plain_variable = nullptr;
    bool m_destination_checked = false;
};
