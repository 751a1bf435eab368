// "try" with its "catch" and "finally" parts, and "throw", which raises a script's own error text.
#pragma once

#include "engine/script/statement.h"

class ZVVarRef;

enum : uint16_t
{
    kZVParseErrorCatchVariable = 219,
    kZVParseErrorThrowValue = 419,
    kZVParseErrorTryStatement = 425,
    kZVParseErrorTryLexical = 426,
    kZVParseErrorTryNotStatement = 427,
    kZVParseErrorTryEnd = 428,
};

// Owns its three statement lists and the catch variable; a part that the script leaves out stays
// null.
class ZVTry : public ZVStatement
{
  public:
    ZVTry() : m_try(nullptr), m_catch(nullptr), m_finally(nullptr), m_catch_variable(nullptr) {}
    ~ZVTry() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // Called once the word catch has been read. It reports its own parse error, so Parse just
    // passes the failure on.
    ZVParseStatus ParseCatchVariable(ZVScriptPoint &x_point);

    ZVStatement *m_try;
    ZVStatement *m_catch;
    ZVStatement *m_finally;
    ZVVarRef *m_catch_variable;
};

class ZVThrow : public ZVStatement
{
  public:
    ZVThrow() : m_value(nullptr) {}
    ~ZVThrow() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // Owned here, and null until Parse runs.
    ZVExpression *m_value;
};
