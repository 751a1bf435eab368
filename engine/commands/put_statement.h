// put: a value into, after or before a container, into the message box, or out (plain output and the
// server forms header, content, markup and binary).
#pragma once

#include <cstdint>

#include "engine/exec/exec_put.h"
#include "engine/script/statement.h"

class ZVExpression;
class ZVVarRef;

// The targets of put: the prepositions keep their factor-table ids.
enum ZVPutTarget : uint8_t
{
    kZVPutTargetOutput = 0,
    kZVPutTargetAfter = 1,
    kZVPutTargetBefore = 4,
    kZVPutTargetInto = 7,
    kZVPutTargetHeader = 15,
    kZVPutTargetNewHeader = 16,
    kZVPutTargetContent = 17,
    kZVPutTargetMarkup = 18,
    kZVPutTargetBinary = 19,
    kZVPutTargetCookie = 20,
};

enum : uint16_t
{
    kZVParseErrorPutDestination = 300,
    kZVParseErrorPutValue = 301,
    kZVParseErrorPutPreposition = 302,
};

constexpr uint32_t kZVExecErrorPutValue = 465;
constexpr uint32_t kZVExecErrorPutConvert = 85;

class ZVPut : public ZVStatement
{
  public:
    ZVPut() = default;
    ~ZVPut() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    ZVPutTarget GetTarget() const { return m_target; }
    ZVExpression *GetValue() const { return m_value; }
    // Null for the message box and the output forms.
    ZVExpression *GetDestination() const { return m_destination; }

  private:
    ZVParseStatus ParseCookie(ZVScriptPoint &x_point);
    // The destination's variable when it is a plain variable, else null; worked out on the first run, as
    // the shape of a parsed chunk never changes.
    ZVVarRef *PlainVariable();

    ZVExpression *m_value = nullptr;
    ZVExpression *m_cookie_name = nullptr;
    ZVExpression *m_cookie_path = nullptr;
    ZVExpression *m_cookie_domain = nullptr;
    ZVExpression *m_cookie_expiry = nullptr;
    bool m_secure = false;
    bool m_http_only = false;
    ZVExpression *m_destination = nullptr;
    ZVPutTarget m_target = kZVPutTargetOutput;
    bool m_unicode = false;
    bool m_destination_checked = false;
    // Whether the value is a join or a literal put after a plain variable (worked out at the first run).
    bool m_join_after_checked = false;
    bool m_join_after = false;
    // The value's operands when it is a chain of joins (or the literal alone), for the put of texts at hand.
    ZVJoinChain m_join_chain;
    ZVVarRef *m_plain_variable = nullptr;
};
