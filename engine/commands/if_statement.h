// "if": a condition and two statement lists. Either branch is a single statement on the line of its
// "then" or "else", or a block of lines ended by "else" or "end if".
#pragma once

#include "engine/exec/exec_operators.h"
#include "engine/script/statement.h"

enum : uint16_t
{
    kZVParseErrorIfCondition = 184,
    kZVParseErrorIfNextLine = 185,
    kZVParseErrorIfStatement = 186,
    kZVParseErrorIfLexical = 187,
    kZVParseErrorIfNotStatement = 188,
    kZVParseErrorIfNoThen = 189,
    kZVParseErrorIfEnd = 190,
};

class ZVIf : public ZVStatement
{
  public:
    ZVIf() : m_condition(nullptr), m_then(nullptr), m_else(nullptr) {}
    ~ZVIf() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    ZVExpression *GetCondition() const { return m_condition; }
    ZVStatement *GetThen() const { return m_then; }
    ZVStatement *GetElse() const { return m_else; }
    // The condition's letter form (its left null when the condition has another), looked for once.
    const ZVLetterCondition &GetLetterCondition()
    {
        if (!m_letter_sought)
        {
            ZVOperatorGetLetterCondition(m_condition, m_letter);
            m_letter_sought = true;
        }
        return m_letter;
    }

  private:
    // The part after "then" or "else": a statement on the same line (the whole part), or lines up to
    // "else" (then-part only) or "end if". r_single tells which.
    ZVParseStatus ParsePart(ZVScriptPoint &x_point, bool p_then, ZVStatement *&r_list, bool &r_single,
                            bool &r_else_follows);

    ZVExpression *m_condition;
    ZVStatement *m_then;
    ZVStatement *m_else;
    // The condition's letter form, looked for on the first run.
    ZVLetterCondition m_letter;
    bool m_letter_sought = false;
};
