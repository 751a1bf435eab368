// The network commands that are not stream commands: accept (a listener) and the ciphers' encrypt and
// decrypt.
#pragma once

#include "engine/script/statement.h"

class ZVExpression;

// accept [secure | datagram] connections on port p with message m [with | without verification]
class ZVAccept : public ZVStatement
{
  public:
    ZVAccept() = default;
    ~ZVAccept() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_port = nullptr;
    ZVExpression *m_message = nullptr;
    bool m_secure = false;
    bool m_datagram = false;
    bool m_verify = true;
};
