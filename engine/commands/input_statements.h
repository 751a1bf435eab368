// The input simulation commands: click, drag and type.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVExpression;

enum : uint16_t
{
    kZVParseErrorClickButton = 45,
    kZVParseErrorClickPoint = 46,
    kZVParseErrorClickAt = 47,
    kZVParseErrorDragButton = 86,
    kZVParseErrorDragTo = 87,
    kZVParseErrorDragFrom = 88,
    kZVParseErrorDragNoFrom = 89,
    kZVParseErrorDragNoTo = 90,
    kZVParseErrorTypeText = 429,
};

enum : uint32_t
{
    kZVExecErrorClickButton = 99,
    kZVExecErrorClickPointValue = 100,
    kZVExecErrorDragButton = 172,
    kZVExecErrorDragTo = 173,
    kZVExecErrorDragFrom = 175,
    kZVExecErrorTypeText = 605,
};

// "click" ["with"] ["button" number] "at" point ["with" modifier keys]. A statement that names a button
// keeps it as its own default for later runs.
class ZVClick : public ZVStatement
{
  public:
    ~ZVClick() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_button = nullptr;
    ZVExpression *m_point = nullptr;
    uint16_t m_modifiers = 0;
    uint32_t m_last_button = 1;
};

// "drag" ["with"] ["button" number] "from" point "to" point ["with" modifier keys].
class ZVDrag : public ZVStatement
{
  public:
    ~ZVDrag() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_button = nullptr;
    ZVExpression *m_from = nullptr;
    ZVExpression *m_to = nullptr;
    uint16_t m_modifiers = 0;
};

// "type" text ["with" modifier keys].
class ZVType : public ZVStatement
{
  public:
    ~ZVType() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_text = nullptr;
    uint16_t m_modifiers = 0;
};
