// Operator nodes: the 29 operators of the factor table and the comma the expression parser makes itself.
// They hold their operands and their rank; one class per parse form, with evaluation dispatched on the
// operator id to the bodies in engine/exec/exec_operators.h.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/script/expression.h"

// The operator ids of the factor table.
enum ZVOperatorId : uint32_t
{
    kZVOperatorNone = 0,
    kZVOperatorGrouping = 1,
    kZVOperatorNot = 2,
    kZVOperatorBitNot = 3,
    kZVOperatorPower = 4,
    kZVOperatorThere = 5,
    kZVOperatorTimes = 6,
    kZVOperatorOver = 7,
    kZVOperatorDiv = 8,
    kZVOperatorMod = 9,
    kZVOperatorPlus = 10,
    kZVOperatorMinus = 11,
    kZVOperatorConcat = 12,
    kZVOperatorConcatSpace = 13,
    kZVOperatorLessThan = 14,
    kZVOperatorLessThanEqual = 15,
    kZVOperatorGreaterThanEqual = 16,
    kZVOperatorGreaterThan = 17,
    kZVOperatorContains = 18,
    kZVOperatorNotEqual = 19,
    kZVOperatorEqual = 20,
    kZVOperatorIs = 21,
    kZVOperatorBitAnd = 22,
    kZVOperatorBitXor = 23,
    kZVOperatorBitOr = 24,
    kZVOperatorAnd = 25,
    kZVOperatorOr = 26,
    kZVOperatorWrap = 27,
    kZVOperatorBeginsWith = 28,
    kZVOperatorEndsWith = 29,
};

constexpr uint32_t kZVOperatorCount = 29;

// The rank of an operator id (14 for 0 and unknown ids).
uint32_t ZVOperatorGetRank(uint32_t p_id);
// Whether the operator takes only a right operand.
bool ZVOperatorIsUnary(uint32_t p_id);
// The printed form of the operator ("+", "and", "is not in", ...).
const char *ZVOperatorGetSymbol(uint32_t p_id);

// "div" and "mod" on numbers at hand, as every evaluation of ready numbers works them out. The remainder is
// fmod's answer: whole operands below 2^53 are exact as integers, whose remainder is the same number and far
// cheaper; a zero remainder takes the dividend's sign, as fmod's does.
inline double ZVOperatorReadyDiv(double p_left, double p_right)
{
    return std::trunc(p_left / p_right);
}
inline double ZVOperatorReadyRemainder(double p_left, double p_right)
{
    constexpr double kExact = 9007199254740992.0;
    if (std::fabs(p_left) < kExact && std::fabs(p_right) < kExact && p_right != 0.0)
    {
        int64_t t_left = int64_t(p_left), t_right = int64_t(p_right);
        if (double(t_left) == p_left && double(t_right) == p_right)
            return std::copysign(double(t_left % t_right), p_left);
    }
    return std::fmod(p_left, p_right);
}

class ZVOperator : public ZVExpression
{
  public:
    explicit ZVOperator(uint32_t p_id);
    // Answers 1: an operand follows.
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    // Groups, and + - * / with a finite result, over operands that know their numbers; no more than 64
    // operators deep, so that a long chain is not walked again from each of its levels.
    bool EvalReadyReal(ZVExecContext &x_context, double &r_real) override;
    bool Describe(ZVStringRef x_text) const override;

    uint32_t GetOperatorId() const { return m_id; }
    // A "+" or "-" the parser took as a sign: unary, rank 13.
    bool IsSign() const { return m_sign; }
    void MakeSign();

  protected:
    // The words after the keyword, for Describe.
    virtual const char *GetFormText() const { return nullptr; }

    uint32_t m_id;
    bool m_sign = false;

  private:
    bool ReadyReal(ZVExecContext &x_context, double &r_real);
};

// The forms of "is".
enum ZVIsForm : uint8_t
{
    kZVIsFormPlain = 0,    // is
    kZVIsFormIn,           // is in (also is among the chars of)
    kZVIsFormWithin,       // is within
    kZVIsFormAmong,        // is among the <chunks> of, is among the keys of
    kZVIsFormStrictly,     // is strictly <type>
    kZVIsFormType,         // is a|an <type>
    kZVIsFormClipboardKeys // is among the keys of the clipboarddata (and its kin)
};

// The types of "is strictly".
enum : uint32_t
{
    kZVStrictNothing = 0,
    kZVStrictInteger = 4,
    kZVStrictBoolean = 5,
    kZVStrictArray = 9,
    kZVStrictString = 11,
    kZVStrictBinaryString = 12,
    kZVStrictReal = 13,
};

// "is" with an optional "not", then "in", "within", "among", "strictly", "a"/"an" and a type name, or
// nothing more.
class ZVIsOperator : public ZVOperator
{
  public:
    ZVIsOperator() : ZVOperator(kZVOperatorIs) {}
    // Answers 5 when the form is complete without a right operand (a type, a clipboard property), else 1.
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

    bool IsNegated() const { return m_not; }
    ZVIsForm GetForm() const { return m_form; }
    // The type id of an is-a or is-strictly test.
    uint32_t GetTypeId() const { return m_type; }
    // The chunk type of an is-among test (74 for keys); the property id for the clipboard forms.
    uint32_t GetChunkType() const { return m_chunk; }

  protected:
    const char *GetFormText() const override;

  private:
    ZVParseStatus ParseStrictly(ZVScriptPoint &x_point);
    ZVParseStatus ParseAmong(ZVScriptPoint &x_point);

    bool m_not = false;
    ZVIsForm m_form = kZVIsFormPlain;
    uint32_t m_type = 0;
    uint32_t m_chunk = 0;
};

// "there is [not] [a|an]" followed by a noun of the there-is table (file, folder, directory, process, url)
// and one factor, or by an object reference.
class ZVThereOperator : public ZVOperator
{
  public:
    ZVThereOperator() : ZVOperator(kZVOperatorThere) {}
    // Answers 5: the operand has been parsed.
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

    bool IsNegated() const { return m_not; }
    // The noun's id in the there-is table (1 folder, 2 file, 3 process, 4 url), or 0 for an object reference.
    uint32_t GetNoun() const { return m_noun; }

  protected:
    const char *GetFormText() const override;

  private:
    bool m_not = false;
    uint32_t m_noun = 0;
};

// The comma between two items: joins their texts with a comma.
class ZVCommaOperator : public ZVExpression
{
  public:
    ZVCommaOperator() { m_rank = kZVRankComma; }
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    bool Describe(ZVStringRef x_text) const override;
};
