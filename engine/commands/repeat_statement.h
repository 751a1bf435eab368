// "repeat" in all its forms: forever, a count, for, for each, until, while and with, and the body up to
// "end repeat".
#pragma once

#include <cstdint>

#include "engine/exec/compiled_block.h"
#include "engine/script/statement.h"

class ZVVarRef;

enum : uint16_t
{
    kZVParseErrorRepeatStatement = 319,
    kZVParseErrorRepeatForm = 320,
    kZVParseErrorRepeatNoLine = 321,
    kZVParseErrorRepeatLexical = 322,
    kZVParseErrorRepeatNextLine = 323,
    kZVParseErrorRepeatKeyword = 325,
    kZVParseErrorRepeatBodyEnd = 326,
    kZVParseErrorRepeatEnd = 327,
    kZVParseErrorRepeatStart = 328,
    kZVParseErrorRepeatVariable = 330,
    kZVParseErrorRepeatDown = 331,
    kZVParseErrorRepeatAfterVariable = 332,
    kZVParseErrorRepeatNoIn = 333,
    kZVParseErrorRepeatNotStatement = 334,
    kZVParseErrorRepeatNoEquals = 335,
    kZVParseErrorRepeatNotTo = 336,
    kZVParseErrorRepeatNoTo = 337,
    kZVParseErrorRepeatNoVariable = 338,
    kZVParseErrorRepeatWrongEnd = 339,
};

// The form words (the ids of the repeat-form table).
enum ZVRepeatForm : uint32_t
{
    kZVRepeatFormEach = 1,
    kZVRepeatFormFor = 2,
    kZVRepeatFormForever = 3,
    kZVRepeatFormStep = 4,
    kZVRepeatFormUntil = 5,
    kZVRepeatFormWhile = 6,
    kZVRepeatFormWith = 7,
    kZVRepeatFormTimes = 8,
};

class ZVRepeat : public ZVStatement
{
  public:
    ZVRepeat();
    ~ZVRepeat() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    ZVRepeatForm GetForm() const { return m_form; }
    uint32_t GetUnit() const { return m_unit; }
    ZVStatement *GetBody() const { return m_body; }
    ZVVarRef *GetVariable() const { return m_variable; }
    ZVExpression *GetStart() const { return m_start; }
    ZVExpression *GetEnd() const { return m_end; }
    ZVExpression *GetStep() const { return m_step; }
    double GetStepValue() const { return m_step_value; }

  private:
    ZVParseStatus ParseForm(ZVScriptPoint &x_point, bool &r_rest_ignored);
    ZVParseStatus ParseFor(ZVScriptPoint &x_point);
    ZVParseStatus ParseWith(ZVScriptPoint &x_point, bool &r_rest_ignored);
    ZVParseStatus ParseLoopVariable(ZVScriptPoint &x_point, uint16_t p_missing);
    ZVParseStatus ParseBody(ZVScriptPoint &x_point);

    // For the each form: the container; count and for: the count; until and while: the condition.
    ZVRepeatForm m_form;
    ZVExpression *m_expression;
    ZVVarRef *m_variable;
    ZVExpression *m_start;
    ZVExpression *m_end;
    ZVExpression *m_step;
    double m_step_value;
    uint32_t m_unit;
    ZVStatement *m_body;
    // The with form's body compiled on its first run.
    ZVCompiledBody m_compiled_body;
};
