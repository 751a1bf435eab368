// The statements that only leave a status: exit (repeat, switch, the handler, to top), next repeat, pass
// (and pass to top) and break.
#pragma once

#include "engine/objects/exec_status.h"
#include "engine/script/statement.h"

enum : uint16_t
{
    kZVParseErrorExitTarget = 97,
    kZVParseErrorExitToNothing = 98,
    kZVParseErrorNextNothing = 255,
    kZVParseErrorNextNotRepeat = 256,
    kZVParseErrorPassName = 269,
    kZVParseErrorPassInPrivate = 472,
};

class ZVExit : public ZVStatement
{
  public:
    ZVExit() : m_target(kZVExecStatusExitHandler) {}
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
    // 3 exit repeat, 4 exit handler, 5 exit switch, 6 exit to top.
    ZVExecStatus GetTarget() const { return m_target; }

  private:
    ZVExecStatus m_target;
};

class ZVNextRepeat : public ZVStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
};

class ZVPass : public ZVStatement
{
  public:
    ZVPass() : m_to_top(false) {}
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
    bool IsToTop() const { return m_to_top; }

  private:
    bool m_to_top;
};

class ZVBreak : public ZVStatement
{
  public:
    void Exec(ZVExecContext &x_context) override;
};
