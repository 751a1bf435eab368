// get: a value into "it".
#pragma once

#include "engine/script/statement.h"

class ZVExpression;

class ZVGet : public ZVStatement
{
  public:
    ZVGet() = default;
    ~ZVGet() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // Owned by the node: null until Parse fills it, and deleted by the destructor.
    ZVExpression *m_value = nullptr;
};
