// The base of every statement node and the shared parsing helpers that command classes call.
//
// A statement list is a singly linked chain through next, owned by its head's owner (a handler, or a block
// statement such as if, repeat, switch or try).
#pragma once

#include <cstdint>

#include "engine/objects/modifier_keys.h"
#include "engine/script/token.h"

class ZVExecContext;
class ZVScriptPoint;
class ZVExpression;
class ZVParameter;

// Parse error numbers of the statement helpers.
enum : uint16_t
{
    kZVParseErrorTarget = 391,
    kZVParseErrorDelay = 392,
    kZVParseErrorModifierKey = 393,
    kZVParseErrorStatementParameter = 394,
    kZVParseErrorParameterSeparator = 396,
    kZVParseErrorNoModifierKey = 397,
    kZVParseErrorAfterTarget = 398,
    kZVParseErrorParameterList = 399,
};

// The execution error of a command call that no handler takes. A statement without a class of its own has
// no handler either and fails with it, so that a script never goes on as if the command had run.
constexpr uint32_t kZVExecErrorNoCommandHandler = 573;

// The units of a delay, as the function ids of their words.
constexpr uint32_t kZVDelayUnitMilliseconds = 129;
constexpr uint32_t kZVDelayUnitSeconds = 192;
constexpr uint32_t kZVDelayUnitTicks = 237;


class ZVStatement
{
  public:
    ZVStatement();
    virtual ~ZVStatement();
    ZVStatement(const ZVStatement &) = delete;
    ZVStatement &operator=(const ZVStatement &) = delete;

    // The base records the position and answers 1.
    virtual ZVParseStatus Parse(ZVScriptPoint &x_point);
    // Leaves the outcome in the context's status. The base, for a statement class that forgot to replace it,
    // writes a line for the developer and fails with error 573.
    virtual void Exec(ZVExecContext &x_context);

    void InitPosition(ZVScriptPoint &p_point);
    uint32_t GetLine() const { return m_line; }
    uint32_t GetColumn() const { return m_column; }
    ZVStatement *GetNext() const { return m_next; }
    void SetNext(ZVStatement *p_next) { m_next = p_next; }

    // Zero or more chunk references joined by "and", up to the line end or before "else" or "to".
    ZVParseStatus ParseTargetList(ZVScriptPoint &x_point, bool p_destination, ZVExpression *&r_list);
    // Zero or more parameters separated by commas, up to the line end or before "else".
    ZVParseStatus ParseParameterList(ZVScriptPoint &x_point, ZVParameter *&r_list);
    // A comma list of modifier-key names; the bits are or-ed together.
    ZVParseStatus ParseModifierKeys(ZVScriptPoint &x_point, uint16_t &r_bits);
    // "in" expression [unit]; without "in" nothing is parsed (expression null, unit ticks).
    ZVParseStatus ParseDelay(ZVScriptPoint &x_point, ZVExpression *&r_delay, uint32_t &r_unit);

  protected:
    uint32_t m_line;
    uint32_t m_column;
    ZVStatement *m_next;
};

// Deletes every statement of a list.
void ZVStatementListDelete(ZVStatement *p_head);
// Deletes every chunk node of a list chained through the chunks' next link and clears the head.
void ZVChunkListDelete(ZVExpression *&x_head);
