// union, intersect, difference and symmetric difference of a variable's array with another array.
#pragma once

#include <cstdint>

#include "engine/script/generic_node.h"

class ZVExpression;
class ZVVarRef;

enum ZVSetOperationKind : uint8_t
{
    kZVSetOperationUnion = 1,
    kZVSetOperationUnionRecursively = 2,
    kZVSetOperationIntersect = 3,
    kZVSetOperationIntersectRecursively = 4,
    kZVSetOperationDifference = 5,
    kZVSetOperationSymmetricDifference = 6,
};

// Built on the generic statement so that it keeps the command id and the variant the factory set, as every
// command that shares a class does; the variant is the kind (1, 3, 5 or 6).
class ZVSetOperation : public ZVGenericStatement
{
  public:
    ZVSetOperation(int16_t p_command, uint32_t p_kind)
        : ZVGenericStatement(p_command, p_kind), m_kind(ZVSetOperationKind(p_kind))
    {
    }
    ~ZVSetOperation() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVSetOperationKind m_kind;
    // The source is a variable, or (only with "into") an expression.
    ZVVarRef *m_source_variable = nullptr;
    ZVExpression *m_source = nullptr;
    ZVExpression *m_operand = nullptr;
    ZVVarRef *m_destination = nullptr;
};
