// set: a property (of an object, or a global one) to a value.
#pragma once

#include "engine/script/statement.h"

class ZVExpression;

class ZVSet : public ZVStatement
{
  public:
    ZVSet() = default;
    ~ZVSet() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_property = nullptr;
    ZVExpression *m_value = nullptr;
};
