// add, subtract, multiply and divide: a container's number (or array) combined with an operand and
// stored back.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVExpression;

// Shares one class; the operation is the operator id (10 add, 11 subtract, 6 multiply, 7 divide).
class ZVArithmeticStatement : public ZVStatement
{
  public:
    explicit ZVArithmeticStatement(uint32_t p_operation) : m_operation(p_operation) {}
    ~ZVArithmeticStatement() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    uint32_t GetOperation() const { return m_operation; }

  private:
    uint32_t m_operation;
    ZVExpression *m_operand = nullptr;
    ZVExpression *m_destination = nullptr;
};
