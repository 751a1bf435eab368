// "return": a value for "the result", plainly, for value, for error, or with a URL result.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

enum : uint16_t
{
    kZVParseErrorReturnValue = 351,
    kZVParseErrorReturnForInHandler = 573,
    kZVParseErrorReturnFor = 574,
};

// Chosen by Parse from the words after the value; Exec uses it to pick the setter.
enum ZVReturnMode : uint8_t
{
    kZVReturnModePlain = 0,
    kZVReturnModeForValue = 1,
    kZVReturnModeForError = 2,
    kZVReturnModeURLResult = 3,
};

class ZVReturn : public ZVStatement
{
  public:
    // Null pointers let the destructor run after a parse that failed early.
    ZVReturn() : m_value(nullptr), m_url_result(nullptr), m_mode(kZVReturnModePlain) {}
    ~ZVReturn() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
    ZVReturnMode GetMode() const { return m_mode; }
    ZVExpression *GetValue() const { return m_value; }

  private:
    ZVExpression *m_value;
    // Null unless a "with urlresult" clause was read; owned, like m_value.
    ZVExpression *m_url_result;
    ZVReturnMode m_mode;
};
