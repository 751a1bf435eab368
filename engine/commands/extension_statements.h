// load extension from file|data EXPR [with resource path EXPR], and unload extension EXPR.
#pragma once

#include "engine/script/statement.h"

class ZVExpression;

class ZVLoadExtension : public ZVStatement
{
  public:
    ~ZVLoadExtension() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    bool m_from_data = false;
    ZVExpression *m_source = nullptr;
    ZVExpression *m_resources = nullptr;
};

class ZVUnloadExtension : public ZVStatement
{
  public:
    ~ZVUnloadExtension() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_name = nullptr;
};
