// The engine and debugging commands: assert, breakpoint, quit, and the internal verbs reached through
// "_internal".
#pragma once

#include <cstdint>

#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVExpression;

enum : uint16_t
{
    kZVParseErrorInternalVerb = 494,
    kZVParseErrorInternalEnd = 496,
    kZVParseErrorAssert = 538,
    kZVParseErrorVectorPath = 301,
};
constexpr uint32_t kZVExecErrorVectorPath = 849;

enum ZVAssertKind : uint32_t
{
    kZVAssertPlain = 0,
    kZVAssertTrue = 1,
    kZVAssertFalse = 2,
    kZVAssertSuccess = 3,
    kZVAssertFailure = 4,
};

class ZVAssert : public ZVStatement
{
  public:
    ~ZVAssert() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_kind = kZVAssertPlain;
    ZVExpression *m_expression = nullptr;
};

class ZVBreakpoint : public ZVStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
};

class ZVQuit : public ZVStatement
{
  public:
    ~ZVQuit() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_code = nullptr;
};

class ZVInternal : public ZVStatement
{
  public:
    ~ZVInternal() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVStatement *m_verb = nullptr;
};

// A row of an internal verb table: the node for "_internal" first [second].
struct ZVInternalVerb
{
    const char *first;
    const char *second;
    ZVStatement *(*factory)();
};

// "_internal vectorpath getbbox" path: the path's bounds into the result.
class ZVInternalVectorPathBounds : public ZVStatement
{
  public:
    ~ZVInternalVectorPathBounds() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_path = nullptr;
};

