// The constant node: one retained value. Numbers are held as the token's name with the number cached in
// its string, quoted and unquoted literals as names, constants as their interned values.
#pragma once

#include "engine/script/expression.h"

class ZVLiteral : public ZVExpression
{
  public:
    // Retains the value.
    explicit ZVLiteral(ZVValueRef p_value);
    ~ZVLiteral() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    // The value, retained, as kind 1.
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    // The number cached in the value (numbers, and texts once their number is cached).
    bool EvalReadyReal(ZVExecContext &x_context, double &r_real) override;
    ZVValueRef PeekText(ZVExecContext &x_context) override;
    bool Describe(ZVStringRef x_text) const override;

    ZVValueRef GetValue() const { return m_value; }
    // PeekText's text when it is one ASCII letter holding no number, with the letter: no conversion reads
    // such a text as a number, so a comparison with it is decided by units. Null for any other literal.
    ZVValueRef PeekSoleLetter(unichar_t &r_letter)
    {
        if (m_letter_state == 0)
            FindSoleLetter();
        if (m_letter_state != 1)
            return nullptr;
        r_letter = m_letter;
        return m_value;
    }

  private:
    void FindSoleLetter();

    ZVValueRef m_value;
    // The constant's number, once it is known: a literal's value never changes, nor does a cached number.
    double m_real = 0.0;
    bool m_real_ready = false;
    // PeekSoleLetter's answer, once it is known (0 before, 1 a letter, 2 none).
    uint8_t m_letter_state = 0;
    unichar_t m_letter = 0;
    // The null value goes out as an empty slot of kind 1.
    bool m_is_null;
};

// A new literal of the value, or null when memory runs out.
ZVExpression *ZVLiteralCreate(ZVValueRef p_value);
