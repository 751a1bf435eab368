// The declaration statements: global, local and constant. They act while parsing, declaring their names
// in the handler being parsed or, at script level, in the handler list; running them does nothing.
#pragma once

#include "engine/script/statement.h"

enum : uint16_t
{
    kZVParseErrorConstantValue = 57,
    kZVParseErrorGlobalName = 148,
    kZVParseErrorLocalName = 219,
    kZVParseErrorLocalValue = 220,
    kZVParseErrorDeclarationSeparator = 399,
    kZVParseErrorGlobalShadows = 555,
};

class ZVGlobal : public ZVStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
};

// A local or, with the constant flag, a constant declaration.
class ZVLocal : public ZVStatement
{
  public:
    explicit ZVLocal(bool p_constant) : m_constant(p_constant) {}
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
    bool IsConstant() const { return m_constant; }

  private:
    bool m_constant;
};
