// combine and split: a variable's array turned into delimited text, or its text into an array.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVExpression;
class ZVVarRef;

enum ZVCombineForm : uint8_t
{
    kZVCombineFormDelimiters = 0,
    kZVCombineFormByRow = 1,
    kZVCombineFormByColumn = 2,
};

class ZVCombine : public ZVStatement
{
  public:
    // p_combine: "combine"; otherwise "split".
    explicit ZVCombine(bool p_combine) : m_combine(p_combine) {}
    ~ZVCombine() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVVarRef *m_variable = nullptr;
    ZVExpression *m_delimiter = nullptr;
    ZVExpression *m_second = nullptr;
    ZVCombineForm m_form = kZVCombineFormDelimiters;
    bool m_as_set = false;
    bool m_combine;
};
