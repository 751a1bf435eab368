// "switch": an optional value, then one body whose "case" and "default" lines mark where running starts.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

enum : uint16_t
{
    kZVParseErrorSwitchCase = 409,
    kZVParseErrorSwitchValue = 410,
    kZVParseErrorSwitchStatement = 411,
    kZVParseErrorSwitchLexical = 412,
    kZVParseErrorSwitchNotStatement = 413,
    kZVParseErrorSwitchEnd = 414,
};

class ZVSwitch : public ZVStatement
{
  public:
    ZVSwitch();
    ~ZVSwitch() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    uint16_t GetCaseCount() const { return m_case_count; }
    // -1 when no default line was parsed.
    int16_t GetDefaultOffset() const { return m_default; }
    // p_index must be below GetCaseCount(); it is not checked here.
    uint16_t GetCaseOffset(uint16_t p_index) const { return m_offsets[p_index]; }

  private:
    bool AddCase(ZVExpression *p_case, uint16_t p_offset);

    ZVExpression *m_value;
    // Owned expressions; entry i belongs with entry i of m_offsets.
    ZVExpression **m_cases;
    uint16_t *m_offsets;
    uint16_t m_case_count;
    // Slots allocated in each array, never below m_case_count.
    uint32_t m_case_capacity;
    int16_t m_default;
    // Owned list shared by the cases and the default, so it is freed once, as a whole.
    ZVStatement *m_body;
};
